# Run at install time (install(CODE) includes it with MV_SPLIT set): splits the executable's debug
# symbols off the way Debian's packages do (dh_strip).
#   MV_SPLIT=strip: strips the installed copy MV_INSTALLED and links it to its debug file by
#                   name and checksum (.gnu_debuglink).
#   MV_SPLIT=debug: installs the debug file under MV_DEBUG_ROOT/.build-id/xx/rest.debug, where
#                   debuggers look a program's symbols up by its build ID.
# Both make the debug file from the built executable MV_BUILT with the same command, so the
# checksum the stripped copy carries is that of the file the debug package holds.
# The debug file is made in a folder of its own for each run, under MV_DEBUG_WORK, and named
# MV_DEBUG_NAME (the name the link records): installs and packagings of one build may run at
# once, and none may take its checksum while another is writing the file.
file(MAKE_DIRECTORY "${MV_DEBUG_WORK}")
execute_process(COMMAND mktemp -d "${MV_DEBUG_WORK}/split.XXXXXX" OUTPUT_VARIABLE work
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(MV_DEBUG_FILE "${work}/${MV_DEBUG_NAME}")
execute_process(COMMAND "${MV_OBJCOPY}" --only-keep-debug --compress-debug-sections
                        "${MV_BUILT}" "${MV_DEBUG_FILE}" COMMAND_ERROR_IS_FATAL ANY)

if(MV_SPLIT STREQUAL "strip")
  # The link is replaced, should the copy have been stripped before.
  execute_process(COMMAND "${MV_STRIP}" --remove-section=.comment --remove-section=.note
                          --remove-section=.gnu_debuglink
                          --strip-unneeded "${MV_INSTALLED}" COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND "${MV_OBJCOPY}" "--add-gnu-debuglink=${MV_DEBUG_FILE}"
                          "${MV_INSTALLED}" COMMAND_ERROR_IS_FATAL ANY)
elseif(MV_SPLIT STREQUAL "debug")
  execute_process(COMMAND "${MV_READELF}" --notes "${MV_BUILT}" OUTPUT_VARIABLE notes
                  COMMAND_ERROR_IS_FATAL ANY)
  if(NOT notes MATCHES "Build ID: ([0-9a-f][0-9a-f])([0-9a-f]+)")
    message(FATAL_ERROR "${MV_BUILT} has no build ID to file its debug symbols under")
  endif()
  set(target "${MV_DEBUG_ROOT}/.build-id/${CMAKE_MATCH_1}/${CMAKE_MATCH_2}.debug")
  message(STATUS "Installing: ${target}")
  get_filename_component(target_dir "${target}" DIRECTORY)
  file(MAKE_DIRECTORY "${target_dir}")
  file(COPY_FILE "${MV_DEBUG_FILE}" "${target}")
  file(CHMOD "${target}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
else()
  message(FATAL_ERROR "MV_SPLIT must be strip or debug, not '${MV_SPLIT}'")
endif()
file(REMOVE_RECURSE "${work}")
