# The reference the presets benchmarks measure against (libzstd).
pkg_check_modules(PRESETS_BENCH_ZSTD REQUIRED IMPORTED_TARGET libzstd)
target_link_libraries(${name} PRIVATE PkgConfig::PRESETS_BENCH_ZSTD)
