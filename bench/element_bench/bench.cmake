# The reference XML library, used only by this benchmark program.
pkg_check_modules(PUGI REQUIRED IMPORTED_TARGET pugixml)
target_link_libraries(${name} PRIVATE PkgConfig::PUGI)
