# The reference of the style benchmark: zlib inflating the package's resources (FreeType comes
# with the graphics library).
find_package(ZLIB REQUIRED)
target_link_libraries(${name} PRIVATE ZLIB::ZLIB)
