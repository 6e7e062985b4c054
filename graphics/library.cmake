# The graphics library's sources live in its sub-folders, lowest first base/ (the value types),
# bitmaps/, fonts/, images/, drawing/, text/, opengl/ (scripts/check-layers keeps that order):
# every direct sub-folder's *.cpp files except the tests, and except graphics/software, which is
# a library of its own.
file(GLOB graphics_sub_sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/*/*.cpp")
foreach(f IN LISTS graphics_sub_sources)
  file(RELATIVE_PATH rel "${CMAKE_CURRENT_LIST_DIR}" "${f}")
  if(rel MATCHES "^software/" OR rel MATCHES "_test\\.cpp$")
    continue()
  endif()
  target_sources(${name} PRIVATE "${f}")
endforeach()

# FreeType renders the fonts' glyphs. Like the image libraries, it is loaded on its first call
# (cmake/LazyLibraries.cmake): a silent run draws nothing.
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
quarrio_link_lazily(${name} PUBLIC PkgConfig::FREETYPE)

# The image file libraries that graphics/images reads and writes through.
pkg_check_modules(LIBPNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(LIBJPEG REQUIRED IMPORTED_TARGET libjpeg)
pkg_check_modules(LIBTIFF REQUIRED IMPORTED_TARGET libtiff-4)
find_package(GIF REQUIRED)
quarrio_link_lazily(${name} PUBLIC PkgConfig::LIBPNG PkgConfig::LIBJPEG PkgConfig::LIBTIFF GIF::GIF)

# The OpenGL drawer's real binding calls libGL, libGLU and GLEW.
pkg_check_modules(GL REQUIRED IMPORTED_TARGET gl glu glew)
target_link_libraries(${name} PUBLIC PkgConfig::GL)
