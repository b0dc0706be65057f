# The install layout a vendor ships: the executable and its Help folder side by side in
# PREFIX/lib/NAME, a command in PREFIX/bin, and the desktop entry, icons and metadata in
# PREFIX/share by the freedesktop conventions. NAME is the package name (MV_PACKAGE_NAME), the
# desktop's files are named by the application id (MV_APP_ID), so that two bundles share no file.
set(MV_MANUAL_DIR "${PROJECT_SOURCE_DIR}/sample/Help" CACHE PATH
    "Folder whose contents are installed as the viewer's Help folder")
# The viewer shows Help/Help.html, or Help/index.html where there is no Help.html, or the start
# page of a language folder (Help/de/index.html, reader/manual.h); a bundle with none would open on
# a page saying so.
file(GLOB mv_language_start_pages RELATIVE "${MV_MANUAL_DIR}" "${MV_MANUAL_DIR}/*/Help.html"
     "${MV_MANUAL_DIR}/*/index.html")
list(FILTER mv_language_start_pages INCLUDE REGEX "^[a-z][a-z][a-z]?([_-][A-Za-z0-9][A-Za-z0-9]+)?/")
if(NOT EXISTS "${MV_MANUAL_DIR}/Help.html" AND NOT EXISTS "${MV_MANUAL_DIR}/index.html"
   AND NOT mv_language_start_pages)
  message(FATAL_ERROR "MV_MANUAL_DIR (${MV_MANUAL_DIR}) has neither Help.html nor index.html, nor "
                      "a language folder with one (de/index.html): name the folder that holds the "
                      "manual's start page, Help.html or index.html, or its language folders")
endif()
set(MV_BUNDLE_DIR lib/${MV_PACKAGE_NAME})
set(MV_DOC_DIR share/doc/${MV_PACKAGE_NAME})

install(TARGETS manual-viewer RUNTIME DESTINATION ${MV_BUNDLE_DIR})
# The installed executable is stripped; its debug symbols go with the component `debug` (the
# package NAME-dbgsym), filed by build ID under PREFIX/lib/debug.
set(mv_split "
  set(MV_BUILT \"$<TARGET_FILE:manual-viewer>\")
  set(MV_DEBUG_WORK \"${PROJECT_BINARY_DIR}/debug-info\")
  set(MV_DEBUG_NAME \"${MV_PACKAGE_NAME}.debug\")
  set(MV_OBJCOPY \"${CMAKE_OBJCOPY}\")
  set(MV_STRIP \"${CMAKE_STRIP}\")
  set(MV_READELF \"${CMAKE_READELF}\")")
install(CODE "${mv_split}
  set(MV_SPLIT strip)
  set(MV_INSTALLED \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${MV_BUNDLE_DIR}/${MV_PACKAGE_NAME}\")
  include(\"${PROJECT_SOURCE_DIR}/cmake/SplitDebugInfo.cmake\")")
install(CODE "${mv_split}
  set(MV_SPLIT debug)
  set(MV_DEBUG_ROOT \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/lib/debug\")
  include(\"${PROJECT_SOURCE_DIR}/cmake/SplitDebugInfo.cmake\")
  # Debian's debug packages share their main package's documents through a link.
  set(doc \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/share/doc\")
  file(MAKE_DIRECTORY \"\${doc}\")
  file(CREATE_LINK ${MV_PACKAGE_NAME} \"\${doc}/${MV_PACKAGE_NAME}-dbgsym\" SYMBOLIC)"
  COMPONENT debug)
# The manual as it is, byte for byte, without what its tool left for itself: hidden files and
# folders (Sphinx's .buildinfo and .doctrees, a .git) and Sphinx's doctree pickles, wherever its
# doctrees were written. InstallManualLinks.cmake leaves out the same (cmake/ManualFiles.cmake).
install(DIRECTORY "${MV_MANUAL_DIR}/" DESTINATION ${MV_BUNDLE_DIR}/Help COMPONENT manual
        PATTERN ".*" EXCLUDE
        PATTERN "*.doctree" EXCLUDE
        REGEX "/\\.?doctrees/environment\\.pickle$" EXCLUDE)
install(CODE "
  set(MV_MANUAL_SOURCE \"${MV_MANUAL_DIR}\")
  set(MV_MANUAL_DEST \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${MV_BUNDLE_DIR}/Help\")
  include(\"${PROJECT_SOURCE_DIR}/cmake/InstallManualLinks.cmake\")
" COMPONENT manual)
# A relative link, so the bundle can move with its prefix; the program finds its Help folder
# through its own resolved path, not through the link.
install(CODE "
  set(bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin\")
  file(MAKE_DIRECTORY \"\${bin}\")
  file(CREATE_LINK ../${MV_BUNDLE_DIR}/${MV_PACKAGE_NAME} \"\${bin}/${MV_PACKAGE_NAME}\" SYMBOLIC)
  message(STATUS \"Installing: \${bin}/${MV_PACKAGE_NAME} -> ../${MV_BUNDLE_DIR}/${MV_PACKAGE_NAME}\")
  set(MV_COMMAND \"\${CMAKE_INSTALL_PREFIX}/bin/${MV_PACKAGE_NAME}\")
  include(\"${PROJECT_SOURCE_DIR}/cmake/DesktopExec.cmake\")
  set(MV_APP_ID \"${MV_APP_ID}\")
  set(MV_PRODUCT_NAME_DESKTOP [==[${MV_PRODUCT_NAME_DESKTOP}]==])
  set(MV_PRODUCT_SUMMARY_DESKTOP [==[${MV_PRODUCT_SUMMARY_DESKTOP}]==])
  configure_file(\"${MV_DESKTOP_TEMPLATE}\"
                 \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/share/applications/${MV_APP_ID}.desktop\"
                 @ONLY)
")
# Both with their translations merged in (po/).
install(FILES ${MV_METAINFO} DESTINATION share/metainfo)
foreach(size 16 24 32 48)
  install(FILES assets/icon-${size}.png DESTINATION share/icons/hicolor/${size}x${size}/apps
          RENAME ${MV_APP_ID}.png)
endforeach()
install(FILES assets/app.svg DESTINATION share/icons/hicolor/scalable/apps
        RENAME ${MV_APP_ID}.svg)
# The package's documents where Debian keeps them: the copyright in the machine-readable
# format (Copyright.cmake), and the changelog (Release.cmake) and the manual page compressed as
# policy asks (gzip -9, no time stamp, so that two builds of one source give the same file).
# Usage: mv_compressed(OUTPUT_GZ TEMPLATE TARGET): OUTPUT_GZ from the configured TEMPLATE.
function(mv_compressed gz template target)
  get_filename_component(name "${gz}" NAME_WLE)
  set(plain "${PROJECT_BINARY_DIR}/${name}")
  configure_file("${template}" "${plain}" @ONLY)
  add_custom_command(OUTPUT "${gz}" COMMAND gzip -9 -n -c "${plain}" > "${gz}"
                     DEPENDS "${plain}" VERBATIM)
  add_custom_target(${target} ALL DEPENDS "${gz}")
endfunction()
# The changelog (Release.cmake) under the name Debian gives it for the version.
set(mv_changelog_gz "${PROJECT_BINARY_DIR}/${MV_CHANGELOG_NAME}")
add_custom_command(OUTPUT "${mv_changelog_gz}"
                   COMMAND gzip -9 -n -c "${MV_CHANGELOG_FILE}" > "${mv_changelog_gz}"
                   DEPENDS "${MV_CHANGELOG_FILE}" VERBATIM)
add_custom_target(package-changelog ALL DEPENDS "${mv_changelog_gz}")
install(FILES "${MV_COPYRIGHT_FILE}" "${mv_changelog_gz}" DESTINATION ${MV_DOC_DIR})
set(mv_man_gz "${PROJECT_BINARY_DIR}/${MV_PACKAGE_NAME}.1.gz")
mv_compressed("${mv_man_gz}" "${PROJECT_SOURCE_DIR}/data/viewer.1.in" package-manual-page)
install(FILES "${mv_man_gz}" DESTINATION share/man/man1)
# Building the program alone makes all that its bundle installs.
add_dependencies(manual-viewer package-changelog package-manual-page)
# `--version` names the bundle's release, then the viewer's own version.
foreach(target manual-viewer manual-viewer-web-resources)
  if(TARGET ${target})
    target_compile_definitions(${target} PRIVATE MV_RELEASE_VERSION="${MV_RELEASE_VERSION_VALUE}")
  endif()
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${MV_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${MV_RELEASE_VERSION_VALUE})
# The whole Debian version, epoch and revision included, as Release.cmake checked it.
set(CPACK_DEBIAN_PACKAGE_VERSION ${MV_RELEASE_VERSION_VALUE})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "${MV_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${MV_PACKAGE_SYNOPSIS}")
set(CPACK_PACKAGE_DESCRIPTION "${MV_DESCRIPTION_DEBIAN}")
if(NOT MV_HOMEPAGE STREQUAL "")
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${MV_HOMEPAGE}")
endif()
set(CPACK_DEBIAN_PACKAGE_SECTION doc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Two packages, as Debian builds them: the viewer with its executable stripped, and its debug
# symbols in NAME-dbgsym. (CPack's own CPACK_DEBIAN_DEBUGINFO_PACKAGE writes absolute
# paths into that package's md5sums in CMake 3.25, which dpkg and lintian reject.)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_VIEWER_PACKAGE_NAME ${MV_PACKAGE_NAME})
# CPack puts the summary above each package's description.
set(CPACK_DEBIAN_VIEWER_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_DEBIAN_DEBUG_PACKAGE_NAME ${MV_PACKAGE_NAME}-dbgsym)
set(CPACK_DEBIAN_DEBUG_PACKAGE_SECTION debug)
set(CPACK_DEBIAN_DEBUG_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_DEBUG_PACKAGE_DEPENDS "${MV_PACKAGE_NAME} (= ${MV_RELEASE_VERSION_VALUE})")
set(CPACK_DEBIAN_DEBUG_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_DEBUG_DESCRIPTION
    "Debug symbols of the viewer's executable, which debuggers find by its build ID.")
include(CPack)
# The viewer's package holds the program and its manual; the debug symbols are a package of their
# own.
cpack_add_component_group(viewer)
cpack_add_component(Unspecified GROUP viewer)
cpack_add_component(manual GROUP viewer)
cpack_add_component(debug)
