# The bundle's prebuilt search index: once the program and its manual are installed, the installed
# program itself writes the manual's index beside the Help folder (Help.index), which every viewer
# of the bundle then maps from disk instead of reading every page at its first search
# (reader/search/prebuilt_index.h). A bundle installed without its program (the manual component
# alone) gets none, and its viewers read the pages as they would without one.
install(CODE "
  set(bundle \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${MV_BUNDLE_DIR}\")
  set(index \"\${bundle}/Help.index\")
  if(EXISTS \"\${bundle}/${MV_PACKAGE_NAME}\" AND IS_DIRECTORY \"\${bundle}/Help\")
    message(STATUS \"Installing: \${index}\")
    execute_process(COMMAND \"\${bundle}/${MV_PACKAGE_NAME}\" --write-index \"\${index}\"
                    RESULT_VARIABLE failed OUTPUT_QUIET)
    if(failed)
      message(FATAL_ERROR \"The manual's index could not be written to \${index}\")
    endif()
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${index}\")
  else()
    message(STATUS \"Not written (the program or its Help folder is not installed): \${index}\")
  endif()
" COMPONENT manual)
