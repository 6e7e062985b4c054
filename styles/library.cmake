# The style library's sources live in its sub-folders (images/, ...) as well as in styles/
# itself: every direct sub-folder's *.cpp files except the tests.
file(GLOB styles_sub_sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/*/*.cpp")
foreach(f IN LISTS styles_sub_sources)
  if(f MATCHES "_test\\.cpp$")
    continue()
  endif()
  target_sources(${name} PRIVATE "${f}")
endforeach()

# The built-in style data: C++ sources that tools/stylegen writes into the build tree from the
# art in styles/default (styles/default/BuiltInStyle.h declares them).
set(styles_generated "${CMAKE_BINARY_DIR}/styles/default")
file(MAKE_DIRECTORY "${styles_generated}")
set(styles_art "${CMAKE_SOURCE_DIR}/styles/default/art")
file(GLOB styles_icon_art CONFIGURE_DEPENDS "${styles_art}/icons/*.xml")
file(GLOB styles_cursor_art CONFIGURE_DEPENDS "${styles_art}/cursors/*.xml")
add_custom_command(OUTPUT "${styles_generated}/BuiltInIcons.cpp"
  COMMAND stylegen icons "${styles_art}/icons" "${styles_generated}/BuiltInIcons.cpp"
  DEPENDS stylegen ${styles_icon_art}
  COMMENT "Drawing the built-in icons" VERBATIM)
add_custom_command(OUTPUT "${styles_generated}/BuiltInCursors.cpp"
  COMMAND stylegen cursors "${styles_art}/cursors" "${styles_generated}/BuiltInCursors.cpp"
  DEPENDS stylegen ${styles_cursor_art} "${styles_art}/cursors/order.txt"
  COMMENT "Drawing the built-in cursors" VERBATIM)
target_sources(${name} PRIVATE "${styles_generated}/BuiltInIcons.cpp" "${styles_generated}/BuiltInCursors.cpp")
# The tool's tests compare a second run with these outputs.
if(TARGET stylegen_tests)
  add_dependencies(stylegen_tests ${name})
endif()
