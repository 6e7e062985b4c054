# A small program whose module the module tests run as a real process (exit codes, arguments,
# the resource-library file beside the executable).
add_executable(core_module_probe "${CMAKE_CURRENT_LIST_DIR}/testprograms/ModuleProbe.cpp")
target_link_libraries(core_module_probe PRIVATE ${name})
add_dependencies(${name}_tests core_module_probe)
target_compile_definitions(${name}_tests PRIVATE QUARRIO_MODULE_PROBE="$<TARGET_FILE:core_module_probe>")
