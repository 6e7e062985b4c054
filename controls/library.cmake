# The control library's sources live in its sub-folders (registry/, help/, ...) as well as in
# controls/ itself: every direct sub-folder's *.cpp files except the tests.
file(GLOB controls_sub_sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/*/*.cpp")
foreach(f IN LISTS controls_sub_sources)
  if(f MATCHES "_test\\.cpp$")
    continue()
  endif()
  target_sources(${name} PRIVATE "${f}")
endforeach()
