# The reference of the tour spotlight benchmark: pixman's region clipping and OVER composites
# over the same pixels.
pkg_check_modules(PIXMAN REQUIRED IMPORTED_TARGET pixman-1)
target_link_libraries(${name} PRIVATE PkgConfig::PIXMAN)
