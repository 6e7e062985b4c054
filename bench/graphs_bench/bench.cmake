# The built-in style's test helpers name the build tree.
target_compile_definitions(${name} PRIVATE QUARRIO_BINARY_DIR="${CMAKE_BINARY_DIR}")
# muparser directly: the reference of the expression tool (Debian's libmuparser-dev).
pkg_check_modules(MUPARSER REQUIRED IMPORTED_TARGET muparser)
target_link_libraries(${name} PRIVATE PkgConfig::MUPARSER)
# The reference's peak scan has its loops aligned as the peak kernel's are, so that its figure
# does not depend on where the linker places it.
set_source_files_properties("${dir}/graph_tools_bench.cpp" PROPERTIES COMPILE_OPTIONS "${QUARRIO_LOOP_STARTS}")
