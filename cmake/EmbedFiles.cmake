# mv_embed_files(<target> <symbol-prefix> <files...>)
# Compiles the given files into <target> as byte arrays, so the executable carries them and needs
# nothing beside it but its Help folder. Each file is looked up at run time by its base name
# through the function <symbol-prefix>_find(name), declared in "embedded_files.h".
function(mv_embed_files target prefix)
  set(out_dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_embedded)
  set(out_cpp ${out_dir}/${prefix}.cpp)
  set(inputs)
  foreach(f IN LISTS ARGN)
    get_filename_component(abs ${f} ABSOLUTE)
    list(APPEND inputs ${abs})
  endforeach()
  string(REPLACE ";" "|" joined "${inputs}")
  add_custom_command(
    OUTPUT ${out_cpp}
    COMMAND ${CMAKE_COMMAND} -DOUT=${out_cpp} -DPREFIX=${prefix} "-DINPUTS=${joined}"
            -P ${PROJECT_SOURCE_DIR}/cmake/EmbedFilesScript.cmake
    DEPENDS ${inputs} ${PROJECT_SOURCE_DIR}/cmake/EmbedFilesScript.cmake
    COMMENT "Embedding ${prefix} files"
    VERBATIM)
  target_sources(${target} PRIVATE ${out_cpp})
endfunction()
