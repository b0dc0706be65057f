# Writes the catalogues' template (OUTPUT) from the viewer's sources, its desktop entry and its
# AppStream metadata: every text marked with Tr or TrN, and each file's translatable fields.
# Locations name files only, so the template changes when a text does, not when a line moves.
# Run as cmake -DSOURCE_DIR=... -DOUTPUT=... -P MakeTemplate.cmake.
file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}"
     "${SOURCE_DIR}/app/*.cpp" "${SOURCE_DIR}/app/*.h"
     "${SOURCE_DIR}/window/*.cpp" "${SOURCE_DIR}/window/*.h"
     "${SOURCE_DIR}/controls/*.cpp" "${SOURCE_DIR}/controls/*.h"
     "${SOURCE_DIR}/platform/core/*.cpp" "${SOURCE_DIR}/platform/core/*.h"
     "${SOURCE_DIR}/platform/gtk/*.cpp" "${SOURCE_DIR}/platform/gtk/*.h")
list(SORT sources)
file(GLOB desktop RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/data/*.desktop.in")
file(GLOB metainfo RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/data/*.metainfo.xml")

set(common --from-code=UTF-8 --add-location=file --package-name=manual-viewer
           --msgid-bugs-address=maintainers@manualviewer.org --output=${OUTPUT})
function(run_xgettext)
  execute_process(COMMAND xgettext ${ARGN} WORKING_DIRECTORY "${SOURCE_DIR}"
                  RESULT_VARIABLE result ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "xgettext failed: ${errors}")
  endif()
endfunction()
run_xgettext(${common} --language=C++ --keyword= --keyword=Tr --keyword=TrN:1,2 --keyword=TrLater
             --add-comments=Translators: ${sources})
run_xgettext(${common} --join-existing --language=Desktop ${desktop})
# The metadata's rules (metainfo.its) come with appstream.
run_xgettext(${common} --join-existing ${metainfo})
# The header's date would change with every run: the template is the same file as long as its
# texts are.
file(READ "${OUTPUT}" template)
string(REGEX REPLACE "\"POT-Creation-Date: [^\"]*\"\n" "" template "${template}")
file(WRITE "${OUTPUT}" "${template}")
