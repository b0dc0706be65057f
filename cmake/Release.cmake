# The vendor's release: the version, the package's fields, the changelog and the copyright file
# their bundle ships with, each checked as Debian would check it before anything is built from
# it. Every option left empty keeps the viewer's own release (version 1.0.0 of 2026-12-20, its
# maintainer, description and changelog). README.md, "Shipping your manual", lists them.
set(MV_RELEASE_VERSION "" CACHE STRING
    "The bundle's version (Debian's [epoch:]upstream[-revision]); empty: the changelog's, else the viewer's")
set(MV_MAINTAINER "The manual viewer developers <maintainers@manualviewer.org>" CACHE STRING
    "The package's maintainer, as Name <address>")
set(MV_PACKAGE_SYNOPSIS "Viewer for a product's user's manual" CACHE STRING
    "The package's one-line description")
set(MV_DESCRIPTION
    "A small viewer for the user's manual that ships with a product. It opens the manual's start page in one window and lets the reader move through the manual with its links."
    CACHE STRING "The long description of the package and of the AppStream metadata, one paragraph")
set(MV_DESCRIPTION_FILE "" CACHE FILEPATH
    "A text file with the long description in paragraphs between empty lines; in place of MV_DESCRIPTION")
set(MV_HOMEPAGE "" CACHE STRING "The product's web page (https:// or http://); empty: none")
set(MV_DEVELOPER_NAME "The manual viewer developers" CACHE STRING
    "The developer the AppStream metadata names")
set(MV_CHANGELOG "" CACHE FILEPATH
    "A changelog in Debian's format; empty: one entry made from the version and the date")
set(MV_COPYRIGHT "" CACHE FILEPATH
    "Machine-readable (DEP-5) copyright paragraphs of the manual's files; empty: the sample's")
set(MV_PRODUCT_TRANSLATIONS "" CACHE PATH
    "A folder of LANG.po catalogues translating the product's name and summary")

set(MV_VIEWER_VERSION "${PROJECT_VERSION}")

# Refuses a value with a line break or another control character (mv_control_characters comes from
# Identity.cmake); `allow_newline` lets paragraphs through.
function(mv_refuse_control var allow_newline)
  set(chars "${mv_control_characters}")
  if(allow_newline)
    string(ASCII 10 nl)
    string(REPLACE "${nl}" "" chars "${chars}")
  endif()
  if("${${var}}" MATCHES "[${chars}]")
    message(FATAL_ERROR "${var} holds a line break or another control character")
  endif()
endfunction()

# The absolute path of the file the option `var` names, in `out`; stops the configure step when it
# names no file, and configures again when the file changes.
function(mv_vendor_file var out)
  get_filename_component(path "${${var}}" ABSOLUTE)
  if(NOT EXISTS "${path}" OR IS_DIRECTORY "${path}")
    message(FATAL_ERROR "${var} (${${var}}) is no file")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${path}")
  set(${out} "${path}" PARENT_SCOPE)
endfunction()

foreach(var MV_RELEASE_VERSION MV_MAINTAINER MV_PACKAGE_SYNOPSIS MV_HOMEPAGE MV_DEVELOPER_NAME)
  mv_refuse_control(${var} FALSE)
endforeach()
# A command line's -D carries no line break: paragraphs come in a file.
if(NOT MV_DESCRIPTION_FILE STREQUAL "")
  mv_vendor_file(MV_DESCRIPTION_FILE mv_description_path)
  file(READ "${mv_description_path}" MV_DESCRIPTION)
  string(REPLACE "\r" "" MV_DESCRIPTION "${MV_DESCRIPTION}")
  string(REPLACE "\t" " " MV_DESCRIPTION "${MV_DESCRIPTION}")
endif()
mv_refuse_control(MV_DESCRIPTION TRUE)
foreach(var MV_PACKAGE_SYNOPSIS MV_DESCRIPTION MV_DEVELOPER_NAME)
  string(STRIP "${${var}}" stripped)
  if(stripped STREQUAL "")
    message(FATAL_ERROR "${var} is empty: the package and its metadata show it")
  endif()
endforeach()

# Debian's version syntax (deb-version(7)), as dpkg parses it: an optional epoch of digits and ":",
# an upstream version beginning with a digit, and an optional revision after the last "-"; the
# upstream part may hold a "-" only with a revision and a ":" only with an epoch.
function(mv_check_debian_version what version)
  set(rest "${version}")
  set(colon "")
  if(rest MATCHES "^([0-9]+):(.*)$")
    set(rest "${CMAKE_MATCH_2}")
    set(colon ":")
  endif()
  set(hyphen "")
  set(revision_ok TRUE)
  if(rest MATCHES "^(.*)-([^-]*)$")
    set(rest "${CMAKE_MATCH_1}")
    set(hyphen "-")
    if(NOT CMAKE_MATCH_2 MATCHES "^[A-Za-z0-9.+~]+$")
      set(revision_ok FALSE)
    endif()
  endif()
  if(NOT revision_ok OR NOT rest MATCHES "^[0-9][A-Za-z0-9.+~${colon}${hyphen}]*$")
    message(FATAL_ERROR
      "${what} (${version}) is no Debian version: write [epoch:]upstream[-revision], the upstream "
      "version beginning with a digit and made of letters, digits and '.', '+', '~' (such as 2.1, "
      "2.1-1 or 1:2.1~beta1-2); the revision after the last '-' of letters, digits and '.', '+', '~'")
  endif()
endfunction()

# Debian's maintainer field: one contact, "Name <user@host>", which lintian and the archive parse
# as a mail address with a phrase. A comma would make two contacts of it.
set(mv_mail_user "[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+(\\.[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+)*")
set(mv_mail_host "[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?(\\.[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?)+")
if(NOT MV_MAINTAINER MATCHES "^([^<>,\"()@ ][^<>,\"()@]*[^<>,\"()@ ]|[^<>,\"()@ ]) <${mv_mail_user}@${mv_mail_host}>$")
  message(FATAL_ERROR
    "MV_MAINTAINER (${MV_MAINTAINER}) is no Debian maintainer: write one contact as "
    "Name <user@example.com>, the name without '<', '>', ',', '\"', '(', ')' or '@', and the "
    "address's host a domain name with a dot")
endif()

if(NOT MV_HOMEPAGE STREQUAL "" AND NOT MV_HOMEPAGE MATCHES "^https?://[^ <>\"]+$")
  message(FATAL_ERROR "MV_HOMEPAGE (${MV_HOMEPAGE}) is no web address: write https://...")
endif()

# The date of a time stamp (seconds since 1970, UTC), as `format` of string(TIMESTAMP) writes it.
function(mv_format_time out seconds format)
  set(saved "$ENV{SOURCE_DATE_EPOCH}")
  set(ENV{SOURCE_DATE_EPOCH} "${seconds}")
  string(TIMESTAMP text "${format}" UTC)
  set(ENV{SOURCE_DATE_EPOCH} "${saved}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The changelog the package ships, and from its latest entry the version and the release's date.
set(MV_CHANGELOG_FILE "${PROJECT_BINARY_DIR}/changelog")
if(NOT MV_CHANGELOG STREQUAL "")
  mv_vendor_file(MV_CHANGELOG mv_changelog_path)
  find_program(MV_DPKG_PARSECHANGELOG dpkg-parsechangelog)
  if(NOT MV_DPKG_PARSECHANGELOG)
    message(FATAL_ERROR "MV_CHANGELOG needs dpkg-parsechangelog (the Debian package dpkg-dev)")
  endif()
  # dpkg-parsechangelog reads what it can and warns of the rest: a warning is a changelog Debian's
  # tools and lintian would find fault with.
  execute_process(COMMAND "${MV_DPKG_PARSECHANGELOG}" -l "${mv_changelog_path}"
                  OUTPUT_VARIABLE mv_parsed ERROR_VARIABLE mv_parse_errors
                  RESULT_VARIABLE mv_parse_result)
  if(NOT mv_parse_result EQUAL 0 OR NOT mv_parse_errors STREQUAL ""
     OR NOT mv_parsed MATCHES "(^|\n)Version: ([^\n]+)\n")
    message(FATAL_ERROR "MV_CHANGELOG (${MV_CHANGELOG}) is no changelog in Debian's format "
                        "(deb-changelog(5)): ${mv_parse_errors}")
  endif()
  set(mv_changelog_version "${CMAKE_MATCH_2}")
  if(NOT mv_parsed MATCHES "\nTimestamp: ([0-9]+)\n")
    message(FATAL_ERROR "MV_CHANGELOG (${MV_CHANGELOG}): its latest entry has no date")
  endif()
  set(mv_changelog_time "${CMAKE_MATCH_1}")
  mv_check_debian_version("The latest entry of MV_CHANGELOG" "${mv_changelog_version}")
  if(NOT MV_RELEASE_VERSION STREQUAL "" AND NOT MV_RELEASE_VERSION STREQUAL mv_changelog_version)
    message(FATAL_ERROR "MV_RELEASE_VERSION (${MV_RELEASE_VERSION}) is not the version of the "
                        "latest entry of MV_CHANGELOG (${mv_changelog_version}): leave it empty or "
                        "make them one")
  endif()
  set(MV_RELEASE_VERSION_VALUE "${mv_changelog_version}")
  mv_format_time(MV_RELEASE_DATE "${mv_changelog_time}" "%Y-%m-%d")
  configure_file("${mv_changelog_path}" "${MV_CHANGELOG_FILE}" COPYONLY)
elseif(NOT MV_RELEASE_VERSION STREQUAL "")
  # One entry for the version, dated now (or at SOURCE_DATE_EPOCH, for a build that is to give the
  # same files again).
  mv_check_debian_version(MV_RELEASE_VERSION "${MV_RELEASE_VERSION}")
  set(MV_RELEASE_VERSION_VALUE "${MV_RELEASE_VERSION}")
  string(TIMESTAMP MV_RELEASE_DATE "%Y-%m-%d" UTC)
  string(TIMESTAMP mv_changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
  file(WRITE "${MV_CHANGELOG_FILE}.new"
       "${MV_PACKAGE_NAME} (${MV_RELEASE_VERSION}) stable; urgency=medium\n\n"
       "  * Release ${MV_RELEASE_VERSION}.\n\n"
       " -- ${MV_MAINTAINER}  ${mv_changelog_date}\n")
  configure_file("${MV_CHANGELOG_FILE}.new" "${MV_CHANGELOG_FILE}" COPYONLY)
else()
  # The viewer's own release.
  set(MV_RELEASE_VERSION_VALUE "${MV_VIEWER_VERSION}")
  set(MV_RELEASE_DATE 2026-12-20)
  configure_file("${PROJECT_SOURCE_DIR}/data/changelog.in" "${MV_CHANGELOG_FILE}" @ONLY)
endif()
# Debian names a package's changelog after its version: one with a revision is a Debian package
# of an upstream release (changelog.Debian.gz), one without is native (changelog.gz).
if(MV_RELEASE_VERSION_VALUE MATCHES "-[^-]*$")
  set(MV_CHANGELOG_NAME changelog.Debian.gz)
else()
  set(MV_CHANGELOG_NAME changelog.gz)
endif()

# The long description: paragraphs between empty lines, each joined into one line of text.
# A ";" would split CMake's lists: it waits as a control character, which no option may hold.
string(ASCII 1 mv_semicolon)
string(REPLACE ";" "${mv_semicolon}" mv_description "${MV_DESCRIPTION}")
string(REGEX REPLACE "\n[ \t]*\n[ \t\n]*" "\r" mv_description "${mv_description}")
string(REGEX REPLACE "[ \t\n]+" " " mv_description "${mv_description}")
string(STRIP "${mv_description}" mv_description)
string(REPLACE "\r" ";" mv_paragraphs "${mv_description}")
# For the package, each paragraph wrapped at 72 columns (CPack puts a blank before each line and
# a "." in each empty one); for the metadata, each a <p>.
set(MV_DESCRIPTION_DEBIAN "")
set(MV_DESCRIPTION_XML "")
foreach(paragraph IN LISTS mv_paragraphs)
  string(STRIP "${paragraph}" paragraph)
  if(paragraph STREQUAL "")
    continue()
  endif()
  if(NOT MV_DESCRIPTION_DEBIAN STREQUAL "")
    string(APPEND MV_DESCRIPTION_DEBIAN "\n\n")
    string(APPEND MV_DESCRIPTION_XML "\n")
  endif()
  string(REPLACE " " ";" words "${paragraph}")
  set(line "")
  foreach(word IN LISTS words)
    string(LENGTH "${line} ${word}" length)
    if(line STREQUAL "")
      set(line "${word}")
    elseif(length GREATER 72)
      string(APPEND MV_DESCRIPTION_DEBIAN "${line}\n")
      set(line "${word}")
    else()
      string(APPEND line " ${word}")
    endif()
  endforeach()
  string(APPEND MV_DESCRIPTION_DEBIAN "${line}")
  string(REPLACE "&" "&amp;" xml "${paragraph}")
  string(REPLACE "<" "&lt;" xml "${xml}")
  string(REPLACE ">" "&gt;" xml "${xml}")
  string(APPEND MV_DESCRIPTION_XML "    <p>\n      ${xml}\n    </p>")
endforeach()
string(REPLACE "${mv_semicolon}" ";" MV_DESCRIPTION_DEBIAN "${MV_DESCRIPTION_DEBIAN}")
string(REPLACE "${mv_semicolon}" ";" MV_DESCRIPTION_XML "${MV_DESCRIPTION_XML}")

string(REPLACE "&" "&amp;" MV_DEVELOPER_NAME_XML "${MV_DEVELOPER_NAME}")
string(REPLACE "<" "&lt;" MV_DEVELOPER_NAME_XML "${MV_DEVELOPER_NAME_XML}")
string(REPLACE ">" "&gt;" MV_DEVELOPER_NAME_XML "${MV_DEVELOPER_NAME_XML}")
set(MV_HOMEPAGE_XML "")
if(NOT MV_HOMEPAGE STREQUAL "")
  string(REPLACE "&" "&amp;" url "${MV_HOMEPAGE}")
  set(MV_HOMEPAGE_XML "\n  <url type=\"homepage\">${url}</url>")
endif()
# The manual page's footer shows the version, where roff reads a "-" as a hyphen.
string(REPLACE "-" "\\-" MV_RELEASE_VERSION_ROFF "${MV_RELEASE_VERSION_VALUE}")

include("${CMAKE_CURRENT_LIST_DIR}/Copyright.cmake")
