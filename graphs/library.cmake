# The graphs library's sources live in its sub-folders as well as in graphs/ itself: editor/
# (the graph editor, its sources and grids), then the folders built on it. Every direct
# sub-folder's *.cpp files except the tests.
file(GLOB graphs_sub_sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/*/*.cpp")
foreach(f IN LISTS graphs_sub_sources)
  if(f MATCHES "_test\\.cpp$")
    continue()
  endif()
  target_sources(${name} PRIVATE "${f}")
endforeach()
