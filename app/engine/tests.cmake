# A small program that the file-item tests put into a package and run as its "execute" program.
add_executable(engine_exit_code_probe "${CMAKE_CURRENT_LIST_DIR}/testprograms/ExitCodeProbe.cpp")
add_dependencies(${name}_tests engine_exit_code_probe)
target_compile_definitions(${name}_tests PRIVATE QUARRIO_EXIT_CODE_PROBE="$<TARGET_FILE:engine_exit_code_probe>")
