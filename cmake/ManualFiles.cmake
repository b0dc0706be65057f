# Which files of a vendor's manual folder are not installed: what its documentation tool left for
# itself, never read by a page. Hidden files and folders (names beginning with a dot: Sphinx's
# .buildinfo and .doctrees, a version-control folder) and Sphinx's doctree pickles, which it
# writes beside the pages when told to keep its doctrees in the output (its "doctrees" folder).
# install(DIRECTORY) in Install.cmake leaves out the same with its patterns.
# Usage: mv_manual_leaves_out(ENTRY RESULT): ENTRY a path relative to the manual's folder; RESULT
# is set to TRUE or FALSE.
function(mv_manual_leaves_out entry result)
  set(out FALSE)
  if("/${entry}" MATCHES "/\\." OR entry MATCHES "\\.doctree$"
     OR "/${entry}" MATCHES "/\\.?doctrees/environment\\.pickle$")
    set(out TRUE)
  endif()
  set(${result} ${out} PARENT_SCOPE)
endfunction()
