# Checks the bundle's names before anything is built from them. The package name becomes file and
# folder names and the Debian package's name, the application id file names and the windows' class,
# so each must be what Debian and freedesktop.org allow: a name with a "/" or ".."
# would install outside the bundle's folders.

# Debian: lower-case letters, digits, "+", "-" and ".", at least two, beginning with a letter or a
# digit. The "-dbgsym" package and the folders are named after it.
if(NOT MV_PACKAGE_NAME MATCHES "^[a-z0-9][a-z0-9+.-]+$")
  message(FATAL_ERROR "MV_PACKAGE_NAME (${MV_PACKAGE_NAME}) is no Debian package name: use lower-case "
                      "letters, digits, '+', '-' and '.', beginning with a letter or a digit")
endif()

# freedesktop: at least two elements separated by dots, each of ASCII letters, digits, "_" and "-"
# and not beginning with a digit, 255 characters at most; AppStream also asks for no "-".
string(LENGTH "${MV_APP_ID}" mv_app_id_length)
if(NOT MV_APP_ID MATCHES "^[A-Za-z_][A-Za-z0-9_]*(\\.[A-Za-z_][A-Za-z0-9_]*)+$"
   OR mv_app_id_length GREATER 255)
  message(FATAL_ERROR "MV_APP_ID (${MV_APP_ID}) is no application id: use reverse-DNS form such as "
                      "com.example.ProductManual (ASCII letters, digits and '_', no element "
                      "beginning with a digit)")
endif()

# The texts go into a desktop entry line by line and into XML: a line break or a control
# character would end or break the entry, and an empty name leaves the desktop nothing to show.
string(ASCII 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 31 127
       mv_control_characters)
foreach(var MV_PRODUCT_NAME MV_PRODUCT_SUMMARY MV_CAPTION)
  if("${${var}}" MATCHES "[${mv_control_characters}]")
    message(FATAL_ERROR "${var} holds a line break or another control character")
  endif()
endforeach()
foreach(var MV_PRODUCT_NAME MV_PRODUCT_SUMMARY)
  if("${${var}}" STREQUAL "")
    message(FATAL_ERROR "${var} is empty: the desktop shows it")
  endif()
endforeach()

# The texts as they are written into the desktop entry (a backslash escaped) and into XML.
foreach(var MV_PRODUCT_NAME MV_PRODUCT_SUMMARY)
  string(REPLACE "\\" "\\\\" "${var}_DESKTOP" "${${var}}")
  string(REPLACE "&" "&amp;" xml "${${var}}")
  string(REPLACE "<" "&lt;" xml "${xml}")
  string(REPLACE ">" "&gt;" xml "${xml}")
  set("${var}_XML" "${xml}")
endforeach()

# The caption and the product's name as the texts of C++ string literals.
foreach(var MV_CAPTION MV_PRODUCT_NAME)
  string(REPLACE "\\" "\\\\" "${var}_C" "${${var}}")
  string(REPLACE "\"" "\\\"" "${var}_C" "${${var}_C}")
endforeach()

# The command's name in the manual page: upper case in its title, and with roff's minus sign for
# each hyphen, so the name can be searched for and copied.
string(TOUPPER "${MV_PACKAGE_NAME}" MV_PACKAGE_NAME_UPPER)
string(REPLACE "-" "\\-" MV_PACKAGE_NAME_UPPER "${MV_PACKAGE_NAME_UPPER}")
string(REPLACE "-" "\\-" MV_PACKAGE_NAME_ROFF "${MV_PACKAGE_NAME}")

# The release the bundle is: its version, the package's fields, changelog and copyright.
include("${CMAKE_CURRENT_LIST_DIR}/Release.cmake")
