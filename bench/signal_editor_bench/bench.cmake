# The built-in style's test helpers name the build tree.
target_compile_definitions(${name} PRIVATE QUARRIO_BINARY_DIR="${CMAKE_BINARY_DIR}")
