# The references of the software drawer benchmarks: pixman's composites and fills over the same
# pixels.
pkg_check_modules(PIXMAN REQUIRED IMPORTED_TARGET pixman-1)
target_link_libraries(${name} PRIVATE PkgConfig::PIXMAN)
