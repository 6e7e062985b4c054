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

# The style packages: the default one, which becomes the resource "ystyle" of the program's
# embedded resource library, and the second package that the tests load from a styles folder.
# Their fonts are DejaVu Sans and DejaVu Sans Bold of Debian's fonts-dejavu-core, embedded
# unmodified with the package's copyright text.
find_file(QUARRIO_DEJAVU_SANS DejaVuSans.ttf PATHS /usr/share/fonts/truetype/dejavu NO_DEFAULT_PATH REQUIRED)
find_file(QUARRIO_DEJAVU_SANS_BOLD DejaVuSans-Bold.ttf PATHS /usr/share/fonts/truetype/dejavu NO_DEFAULT_PATH REQUIRED)
find_file(QUARRIO_DEJAVU_COPYRIGHT copyright PATHS /usr/share/doc/fonts-dejavu-core NO_DEFAULT_PATH REQUIRED)
set(styles_fonts "${QUARRIO_DEJAVU_SANS}" "${QUARRIO_DEJAVU_SANS_BOLD}" "${QUARRIO_DEJAVU_COPYRIGHT}")
set(styles_font_resources
  --resource "fonts/DejaVuSans.ttf=${QUARRIO_DEJAVU_SANS}"
  --resource "fonts/DejaVuSans-Bold.ttf=${QUARRIO_DEJAVU_SANS_BOLD}"
  --resource "fonts/LICENSE=${QUARRIO_DEJAVU_COPYRIGHT}")
# A package made from <folder>/definition.xml and the art directly in <folder>/art.
function(quarrio_style_package output folder)
  file(GLOB art CONFIGURE_DEPENDS "${folder}/art/*.xml")
  add_custom_command(OUTPUT "${output}"
    COMMAND stylegen package --definition "${folder}/definition.xml" --art "${folder}/art"
      ${styles_font_resources} --output "${output}"
    DEPENDS stylegen "${folder}/definition.xml" ${art} ${styles_fonts}
    COMMENT "Making the style package ${output}" VERBATIM)
endfunction()

set(styles_default_package "${styles_generated}/Default.ystyle18")
quarrio_style_package("${styles_default_package}" "${CMAKE_SOURCE_DIR}/styles/default")
add_custom_command(OUTPUT "${styles_generated}/BuiltInResourceBlock.cpp"
  COMMAND stylegen embed --resource "ystyle=${styles_default_package}"
    --output "${styles_generated}/BuiltInResourceBlock.cpp"
  DEPENDS stylegen "${styles_default_package}"
  COMMENT "Embedding the built-in style" VERBATIM)
target_sources(${name} PRIVATE "${styles_generated}/BuiltInResourceBlock.cpp")

file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/styles/testdata")
set(styles_contrast_package "${CMAKE_BINARY_DIR}/styles/testdata/Contrast.ystyle18")
quarrio_style_package("${styles_contrast_package}" "${CMAKE_SOURCE_DIR}/styles/testdata/contrast")
add_custom_target(contrast_style_package ALL DEPENDS "${styles_contrast_package}")

# The tool's tests compare a second run with these outputs, and read the knob strips of the
# packages with the style's own layer reader.
if(TARGET stylegen_tests)
  add_dependencies(stylegen_tests ${name} contrast_style_package)
  target_link_libraries(stylegen_tests PRIVATE ${name})
  target_compile_definitions(stylegen_tests PRIVATE QUARRIO_DEJAVU_SANS="${QUARRIO_DEJAVU_SANS}"
    QUARRIO_DEJAVU_SANS_BOLD="${QUARRIO_DEJAVU_SANS_BOLD}" QUARRIO_DEJAVU_COPYRIGHT="${QUARRIO_DEJAVU_COPYRIGHT}")
endif()
