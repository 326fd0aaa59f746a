# tarv_split_debug_info(<program>)
# Takes the debug information out of <program> after each link, as distributions do: it is kept in
# .debug/<program>.debug beside the program, which the program names (.gnu_debuglink) and where gdb
# looks for it. The program keeps its symbol table, so that a stack trace still names functions.
# The sanitizer build keeps it in the program, where the sanitizers' reports read it.
function(tarv_split_debug_info target)
  if(TARV_SANITIZE)
    return()
  endif()
  set(program $<TARGET_FILE:${target}>)
  set(folder $<TARGET_FILE_DIR:${target}>/.debug)
  set(debug_file ${folder}/$<TARGET_FILE_NAME:${target}>.debug)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND ${CMAKE_OBJCOPY} --only-keep-debug ${program} ${debug_file}
    COMMAND ${CMAKE_OBJCOPY} --strip-debug --add-gnu-debuglink=${debug_file} ${program}
    VERBATIM)
endfunction()
