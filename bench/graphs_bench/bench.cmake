# The built-in style's test helpers name the build tree.
target_compile_definitions(${name} PRIVATE QUARRIO_BINARY_DIR="${CMAKE_BINARY_DIR}")
# muparser directly: the reference of the expression tool (Debian's libmuparser-dev).
pkg_check_modules(MUPARSER REQUIRED IMPORTED_TARGET muparser)
target_link_libraries(${name} PRIVATE PkgConfig::MUPARSER)
