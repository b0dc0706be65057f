# Writes the catalogues' template (OUTPUT) from the viewer's sources, its desktop entry and its
# AppStream metadata: every text marked with Tr or TrN, and each file's translatable fields.
# Locations name files only, so the template changes when a text does, not when a line moves.
# Run as cmake -DSOURCE_DIR=... -DOUTPUT=... -P MakeTemplate.cmake.
file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}"
     "${SOURCE_DIR}/app/*.cpp" "${SOURCE_DIR}/app/*.h"
     "${SOURCE_DIR}/window/*.cpp" "${SOURCE_DIR}/window/*.h"
     "${SOURCE_DIR}/controls/*.cpp" "${SOURCE_DIR}/controls/*.h"
     "${SOURCE_DIR}/platform/core/*.cpp" "${SOURCE_DIR}/platform/core/*.h"
     "${SOURCE_DIR}/platform/gtk/*.cpp" "${SOURCE_DIR}/platform/gtk/*.h"
     "${SOURCE_DIR}/reader/*.cpp" "${SOURCE_DIR}/reader/*.h")
list(SORT sources)
# The desktop entry and the metadata are templates the build fills with the bundle's names; the
# texts translated are the default bundle's (a vendor's own product name has no translation), so
# they are read from copies filled with those, under the templates' own names.
get_filename_component(filled "${OUTPUT}.data" ABSOLUTE)
file(REMOVE_RECURSE "${filled}")
set(MV_APP_ID org.manualviewer.Viewer)
set(MV_PACKAGE_NAME manual-viewer)
set(MV_BIN_COMMAND manual-viewer)
set(MV_PRODUCT_NAME_DESKTOP "User's Manual")
set(MV_PRODUCT_SUMMARY_DESKTOP "Read the product's user's manual")
set(MV_PRODUCT_NAME_XML "${MV_PRODUCT_NAME_DESKTOP}")
set(MV_PRODUCT_SUMMARY_XML "${MV_PRODUCT_SUMMARY_DESKTOP}")
set(MV_DEVELOPER_NAME_XML "The manual viewer developers")
set(MV_DESCRIPTION_XML "    <p>\n      A small viewer for the user's manual that ships with a product. It opens the manual's start page in one window and lets the reader move through the manual with its links.\n    </p>")
configure_file("${SOURCE_DIR}/data/viewer.desktop.in" "${filled}/data/viewer.desktop.in" @ONLY)
configure_file("${SOURCE_DIR}/data/viewer.metainfo.xml.in" "${filled}/data/viewer.metainfo.xml"
               @ONLY)

set(common --from-code=UTF-8 --add-location=file --package-name=manual-viewer
           --msgid-bugs-address=maintainers@manualviewer.org --output=${OUTPUT})
# xgettext run in `dir`, where the files it is given are named relative to it.
function(run_xgettext dir)
  execute_process(COMMAND xgettext ${ARGN} WORKING_DIRECTORY "${dir}"
                  RESULT_VARIABLE result ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "xgettext failed: ${errors}")
  endif()
endfunction()
run_xgettext("${SOURCE_DIR}" ${common} --language=C++ --keyword= --keyword=Tr --keyword=TrN:1,2 --keyword=TrLater
             --add-comments=Translators: ${sources})
run_xgettext("${filled}" ${common} --join-existing --language=Desktop data/viewer.desktop.in)
# The metadata's rules (metainfo.its) come with appstream; they go by the file's name.
run_xgettext("${filled}" ${common} --join-existing data/viewer.metainfo.xml)
file(REMOVE_RECURSE "${filled}")
# The header's date would change with every run: the template is the same file as long as its
# texts are.
file(READ "${OUTPUT}" template)
string(REGEX REPLACE "\"POT-Creation-Date: [^\"]*\"\n" "" template "${template}")
file(WRITE "${OUTPUT}" "${template}")
