# Run at install time, after the manual's folder was copied: a relative symbolic link of the
# manual that leads out of its folder would dangle once installed, so it is replaced by what it
# leads to (a file, or a folder with its contents). Links within the folder, and absolute ones,
# stay links. What the install leaves out of a manual (ManualFiles.cmake) is left out here too.
# Expects MV_MANUAL_SOURCE (the manual's folder) and MV_MANUAL_DEST (its installed copy).
include("${CMAKE_CURRENT_LIST_DIR}/ManualFiles.cmake")
file(REAL_PATH "${MV_MANUAL_SOURCE}" source_real)
file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE "${MV_MANUAL_SOURCE}"
     "${MV_MANUAL_SOURCE}/*")
foreach(entry IN LISTS entries)
  set(link "${MV_MANUAL_SOURCE}/${entry}")
  mv_manual_leaves_out("${entry}" left_out)
  if(left_out OR NOT IS_SYMLINK "${link}")
    continue()
  endif()
  file(READ_SYMLINK "${link}" target)
  if(IS_ABSOLUTE "${target}" OR NOT EXISTS "${link}")
    continue()
  endif()
  file(REAL_PATH "${link}" real)
  string(FIND "${real}/" "${source_real}/" at)
  if(at EQUAL 0)
    continue()
  endif()
  set(installed "${MV_MANUAL_DEST}/${entry}")
  file(REMOVE "${installed}")
  if(IS_DIRECTORY "${real}")
    file(MAKE_DIRECTORY "${installed}")
    file(COPY "${real}/" DESTINATION "${installed}" PATTERN ".*" EXCLUDE PATTERN "*.doctree" EXCLUDE
         REGEX "/\\.?doctrees/environment\\.pickle$" EXCLUDE)
  else()
    file(COPY_FILE "${real}" "${installed}")
  endif()
  message(STATUS "Installing: ${installed} (from ${real}, where its link leads out of the manual)")
endforeach()

# A folder that held only what is left out (a "doctrees" folder in the output) is not installed
# empty; a folder the vendor left empty is. Deepest first, so that its parents follow.
list(SORT entries ORDER DESCENDING)
foreach(entry IN LISTS entries)
  set(source "${MV_MANUAL_SOURCE}/${entry}")
  set(installed "${MV_MANUAL_DEST}/${entry}")
  mv_manual_leaves_out("${entry}" left_out)
  if(left_out OR IS_SYMLINK "${source}" OR NOT IS_DIRECTORY "${source}"
     OR IS_SYMLINK "${installed}" OR NOT IS_DIRECTORY "${installed}")
    continue()
  endif()
  file(GLOB source_children "${source}/*" "${source}/.*")
  file(GLOB installed_children "${installed}/*" "${installed}/.*")
  if(source_children AND NOT installed_children)
    file(REMOVE_RECURSE "${installed}")
  endif()
endforeach()
