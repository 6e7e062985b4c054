# muparser directly: the reference of the formula evaluator (Debian's libmuparser-dev).
pkg_check_modules(MUPARSER REQUIRED IMPORTED_TARGET muparser)
target_link_libraries(${name} PRIVATE PkgConfig::MUPARSER)
