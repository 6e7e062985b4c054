# The standard windows' sources live in their sub-folders (dialogs/, progress/, tour/, editors/,
# ...) as well as in windows/ itself: every direct sub-folder's *.cpp files except the tests.
file(GLOB windows_sub_sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/*/*.cpp")
foreach(f IN LISTS windows_sub_sources)
  if(f MATCHES "_test\\.cpp$")
    continue()
  endif()
  target_sources(${name} PRIVATE "${f}")
endforeach()
