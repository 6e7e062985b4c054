# The file browser's benchmarks: each source file of this folder measures one part of the browser
# against the plain std::filesystem work it cannot do without, over folders made once per run by
# the browser's fixture builder (windows/browser/BrowserTestHelpers.h). The references need no
# library beyond the C++ library.
# The built-in style's test helpers name the build tree.
target_compile_definitions(${name} PRIVATE QUARRIO_BINARY_DIR="${CMAKE_BINARY_DIR}")
