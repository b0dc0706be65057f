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
set(MV_APP_ID org.manualviewer.Viewer)
set(MV_BUNDLE_DIR lib/manual-viewer)

if(TARGET manual-viewer)
  install(TARGETS manual-viewer RUNTIME DESTINATION ${MV_BUNDLE_DIR})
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
    configure_file(\"${PROJECT_SOURCE_DIR}/data/${MV_APP_ID}.desktop.in\"
                   \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/share/applications/${MV_APP_ID}.desktop\"
                   @ONLY)
  ")
  install(FILES data/${MV_APP_ID}.metainfo.xml DESTINATION share/metainfo)
  foreach(size 16 24 32 48)
    install(FILES assets/icon-${size}.png DESTINATION share/icons/hicolor/${size}x${size}/apps
            RENAME ${MV_APP_ID}.png)
  endforeach()
  install(FILES assets/app.svg DESTINATION share/icons/hicolor/scalable/apps
          RENAME ${MV_APP_ID}.svg)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME manual-viewer)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "The manual viewer developers <maintainers@manualviewer.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Viewer for a product's user's manual")
set(CPACK_DEBIAN_PACKAGE_SECTION doc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
include(CPack)
