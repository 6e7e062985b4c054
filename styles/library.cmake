# The style library's sources live in its sub-folders (images/, ...) as well as in styles/
# itself: every direct sub-folder's *.cpp files except the tests.
file(GLOB styles_sub_sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/*/*.cpp")
foreach(f IN LISTS styles_sub_sources)
  if(f MATCHES "_test\\.cpp$")
    continue()
  endif()
  target_sources(${name} PRIVATE "${f}")
endforeach()
