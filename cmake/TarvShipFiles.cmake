# tarv_ship_files(<target> DESTINATION <folder> FILES <file>...)
# Copies each file (a path below the calling folder) into <folder> of the build's output, keeping only
# its name, whenever it changes; <target> stands for all of them, for programs to depend on.
function(tarv_ship_files target)
  cmake_parse_arguments(SHIP "" "DESTINATION" "FILES" ${ARGN})
  set(shipped_files "")
  foreach(file IN LISTS SHIP_FILES)
    get_filename_component(name ${file} NAME)
    set(shipped ${SHIP_DESTINATION}/${name})
    add_custom_command(OUTPUT ${shipped}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${SHIP_DESTINATION}
      COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_CURRENT_SOURCE_DIR}/${file} ${shipped}
      DEPENDS ${file})
    list(APPEND shipped_files ${shipped})
  endforeach()
  add_custom_target(${target} DEPENDS ${shipped_files})
endfunction()
