# The install layout a vendor ships: the executable and its Help folder side by side in
# PREFIX/lib/manual-viewer, a command in PREFIX/bin, and the desktop entry, icons and metadata in
# PREFIX/share by the freedesktop conventions.
set(MV_MANUAL_DIR "${PROJECT_SOURCE_DIR}/sample/Help" CACHE PATH
    "Folder whose contents are installed as the viewer's Help folder")
# The viewer shows Help/Help.html; a bundle without it would open on a page saying so.
if(NOT EXISTS "${MV_MANUAL_DIR}/Help.html")
  message(FATAL_ERROR "MV_MANUAL_DIR (${MV_MANUAL_DIR}) has no Help.html: name the folder that "
                      "holds the manual's start page, Help.html")
endif()
set(MV_BUNDLE_DIR lib/manual-viewer)

install(TARGETS manual-viewer RUNTIME DESTINATION ${MV_BUNDLE_DIR})
# The installed executable is stripped; its debug symbols go with the component `debug` (the
# package manual-viewer-dbgsym), filed by build ID under PREFIX/lib/debug.
set(mv_split "
  set(MV_BUILT \"$<TARGET_FILE:manual-viewer>\")
  set(MV_DEBUG_FILE \"${PROJECT_BINARY_DIR}/debug-info/manual-viewer.debug\")
  set(MV_OBJCOPY \"${CMAKE_OBJCOPY}\")
  set(MV_STRIP \"${CMAKE_STRIP}\")
  set(MV_READELF \"${CMAKE_READELF}\")")
install(CODE "${mv_split}
  set(MV_SPLIT strip)
  set(MV_INSTALLED \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${MV_BUNDLE_DIR}/manual-viewer\")
  include(\"${PROJECT_SOURCE_DIR}/cmake/SplitDebugInfo.cmake\")")
install(CODE "${mv_split}
  set(MV_SPLIT debug)
  set(MV_DEBUG_ROOT \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/lib/debug\")
  include(\"${PROJECT_SOURCE_DIR}/cmake/SplitDebugInfo.cmake\")
  # Debian's debug packages share their main package's documents through a link.
  set(doc \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/share/doc\")
  file(MAKE_DIRECTORY \"\${doc}\")
  file(CREATE_LINK manual-viewer \"\${doc}/manual-viewer-dbgsym\" SYMBOLIC)"
  COMPONENT debug)
install(DIRECTORY "${MV_MANUAL_DIR}/" DESTINATION ${MV_BUNDLE_DIR}/Help COMPONENT manual)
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
  file(CREATE_LINK ../${MV_BUNDLE_DIR}/manual-viewer \"\${bin}/manual-viewer\" SYMBOLIC)
  message(STATUS \"Installing: \${bin}/manual-viewer -> ../${MV_BUNDLE_DIR}/manual-viewer\")
  set(MV_BIN_COMMAND \"\${CMAKE_INSTALL_PREFIX}/bin/manual-viewer\")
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
# format, and the changelog compressed as policy asks (gzip -9, no time stamp, so that two
# builds of one source give the same file).
set(mv_changelog_gz "${PROJECT_BINARY_DIR}/changelog.gz")
add_custom_command(OUTPUT "${mv_changelog_gz}"
                   COMMAND gzip -9 -n -c "${PROJECT_SOURCE_DIR}/data/changelog" > "${mv_changelog_gz}"
                   DEPENDS "${PROJECT_SOURCE_DIR}/data/changelog" VERBATIM)
add_custom_target(package-changelog ALL DEPENDS "${mv_changelog_gz}")
install(FILES data/copyright "${mv_changelog_gz}" DESTINATION share/doc/manual-viewer)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME manual-viewer)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "The manual viewer developers <maintainers@manualviewer.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Viewer for a product's user's manual")
set(CPACK_PACKAGE_DESCRIPTION
    "A small viewer for the user's manual that ships with a product. It opens the
manual's start page in one window and lets the reader move through the manual
with its links.")
set(CPACK_DEBIAN_PACKAGE_SECTION doc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Two packages, as Debian builds them: the viewer with its executable stripped, and its debug
# symbols in manual-viewer-dbgsym. (CPack's own CPACK_DEBIAN_DEBUGINFO_PACKAGE writes absolute
# paths into that package's md5sums in CMake 3.25, which dpkg and lintian reject.)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_VIEWER_PACKAGE_NAME manual-viewer)
# CPack puts the summary above each package's description.
set(CPACK_DEBIAN_VIEWER_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_DEBIAN_DEBUG_PACKAGE_NAME manual-viewer-dbgsym)
set(CPACK_DEBIAN_DEBUG_PACKAGE_SECTION debug)
set(CPACK_DEBIAN_DEBUG_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_DEBUG_PACKAGE_DEPENDS "manual-viewer (= ${PROJECT_VERSION})")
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
