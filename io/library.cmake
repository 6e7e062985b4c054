# The compressors of the compression streams.
find_package(ZLIB REQUIRED)
find_package(BZip2 REQUIRED)
pkg_check_modules(ZSTD REQUIRED IMPORTED_TARGET libzstd)
target_link_libraries(${name} PUBLIC ZLIB::ZLIB BZip2::BZip2 PkgConfig::ZSTD)
