# The vendor's translations of their product's name and summary: a folder (MV_PRODUCT_TRANSLATIONS)
# of gettext catalogues, one LANG.po a language, whose msgids are MV_PRODUCT_NAME and
# MV_PRODUCT_SUMMARY as configured (and, if they like, their MV_DESCRIPTION's paragraphs and
# MV_DEVELOPER_NAME). Included by po/CMakeLists.txt at configure time: each catalogue is merged
# before the viewer's own of its language into a folder of the build, from which msgfmt merges
# the translations into the desktop entry and the AppStream metadata; where both translate a
# text, the vendor's holds. Sets mv_desktop_po_dir and mv_desktop_po_files.
#   In: mv_languages (the viewer's own), MSGFMT.
find_program(MSGCAT msgcat REQUIRED)
find_program(MSGATTRIB msgattrib REQUIRED)
find_program(MSGGREP msggrep REQUIRED)

get_filename_component(mv_vendor_po "${MV_PRODUCT_TRANSLATIONS}" ABSOLUTE)
if(NOT IS_DIRECTORY "${mv_vendor_po}")
  message(FATAL_ERROR "MV_PRODUCT_TRANSLATIONS (${MV_PRODUCT_TRANSLATIONS}) is no folder")
endif()
file(GLOB mv_vendor_catalogues CONFIGURE_DEPENDS "${mv_vendor_po}/*.po")
if(NOT mv_vendor_catalogues)
  message(FATAL_ERROR "MV_PRODUCT_TRANSLATIONS (${MV_PRODUCT_TRANSLATIONS}) holds no catalogue: "
                      "write one LANG.po a language, such as de.po or pt_BR.po")
endif()

set(mv_desktop_po_dir "${CMAKE_CURRENT_BINARY_DIR}/product")
file(REMOVE_RECURSE "${mv_desktop_po_dir}")
file(MAKE_DIRECTORY "${mv_desktop_po_dir}")
set(mv_vendor_languages "")
foreach(catalogue IN LISTS mv_vendor_catalogues)
  get_filename_component(lang "${catalogue}" NAME_WE)
  if(NOT lang MATCHES "^[a-z][a-z][a-z]?(_[A-Z][A-Z])?(@[a-z]+)?$")
    message(FATAL_ERROR "${catalogue}: '${lang}' is no language code: name each catalogue after "
                        "its language, as de.po, pt_BR.po or sr@latin.po")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${catalogue}")
  execute_process(COMMAND "${MSGFMT}" --check --output-file=/dev/null "${catalogue}"
                  RESULT_VARIABLE result ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${catalogue} is no valid catalogue:\n${errors}")
  endif()
  # A catalogue whose texts are not the product's name or summary (a typo in a msgid, say)
  # would translate nothing the desktop shows.
  execute_process(COMMAND "${MSGATTRIB}" --translated --no-fuzzy "${catalogue}"
                  COMMAND "${MSGGREP}" -K -F -e "${MV_PRODUCT_NAME}" -e "${MV_PRODUCT_SUMMARY}"
                  OUTPUT_VARIABLE found RESULT_VARIABLE result)
  if(NOT result EQUAL 0 OR found STREQUAL "")
    message(FATAL_ERROR "${catalogue} translates neither MV_PRODUCT_NAME (${MV_PRODUCT_NAME}) nor "
                        "MV_PRODUCT_SUMMARY (${MV_PRODUCT_SUMMARY}): its msgids must be them as "
                        "configured")
  endif()
  list(APPEND mv_vendor_languages "${lang}")
endforeach()

set(mv_desktop_languages ${mv_languages} ${mv_vendor_languages})
list(REMOVE_DUPLICATES mv_desktop_languages)
set(mv_desktop_po_files "")
foreach(lang IN LISTS mv_desktop_languages)
  set(ours "${CMAKE_CURRENT_SOURCE_DIR}/${lang}.po")
  set(theirs "${mv_vendor_po}/${lang}.po")
  set(merged "${mv_desktop_po_dir}/${lang}.po")
  if(lang IN_LIST mv_vendor_languages AND lang IN_LIST mv_languages)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${ours}")
    execute_process(COMMAND "${MSGCAT}" --use-first --output-file=${merged} "${theirs}" "${ours}"
                    RESULT_VARIABLE result ERROR_VARIABLE errors)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "${theirs} cannot be merged with the viewer's ${lang}.po:\n${errors}")
    endif()
  elseif(lang IN_LIST mv_vendor_languages)
    configure_file("${theirs}" "${merged}" COPYONLY)
  else()
    configure_file("${ours}" "${merged}" COPYONLY)
  endif()
  list(APPEND mv_desktop_po_files "${merged}")
endforeach()
list(JOIN mv_desktop_languages "\n" mv_linguas)
file(WRITE "${mv_desktop_po_dir}/LINGUAS" "${mv_linguas}\n")
