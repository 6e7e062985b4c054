# The standard windows' sources live in their sub-folders (dialogs/, progress/, tour/, editors/,
# ...) as well as in windows/ itself: every direct sub-folder's *.cpp files except the tests.
file(GLOB windows_sub_sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/*/*.cpp")
foreach(f IN LISTS windows_sub_sources)
  if(f MATCHES "_test\\.cpp$")
    continue()
  endif()
  target_sources(${name} PRIVATE "${f}")
endforeach()

# The file browser's built-in icons: a C++ source that tools/stylegen writes into the build tree
# from the art in windows/browser/art (windows/browser/BuiltInPathIcons.h declares it).
set(windows_generated "${CMAKE_BINARY_DIR}/windows/browser")
file(MAKE_DIRECTORY "${windows_generated}")
file(GLOB windows_path_icon_art CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/browser/art/*.xml")
add_custom_command(OUTPUT "${windows_generated}/BuiltInPathIcons.cpp"
  COMMAND stylegen pathicons "${CMAKE_CURRENT_LIST_DIR}/browser/art" "${windows_generated}/BuiltInPathIcons.cpp"
  DEPENDS stylegen ${windows_path_icon_art}
  COMMENT "Drawing the file browser's icons" VERBATIM)
target_sources(${name} PRIVATE "${windows_generated}/BuiltInPathIcons.cpp")
