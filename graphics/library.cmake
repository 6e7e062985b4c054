# The graphics library's sources live in its sub-folders (bitmaps/, fonts/, images/, text/,
# drawing/, ...): every direct sub-folder's *.cpp files except the tests, and except
# graphics/software, which is a library of its own.
file(GLOB graphics_sub_sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/*/*.cpp")
foreach(f IN LISTS graphics_sub_sources)
  file(RELATIVE_PATH rel "${CMAKE_CURRENT_LIST_DIR}" "${f}")
  if(rel MATCHES "^software/" OR rel MATCHES "_test\\.cpp$")
    continue()
  endif()
  target_sources(${name} PRIVATE "${f}")
endforeach()

# FreeType renders the fonts' glyphs.
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
target_link_libraries(${name} PUBLIC PkgConfig::FREETYPE)
