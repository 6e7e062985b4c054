# The style tests sit beside their code in the sub-folders.
file(GLOB styles_sub_tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/*/*_test.cpp")
target_sources(${name}_tests PRIVATE ${styles_sub_tests})
# The tests load the second style package from the build tree (styles/testdata/Contrast.ystyle18).
add_dependencies(${name}_tests contrast_style_package)
# The installed fonts that the packages embed, to compare with.
target_compile_definitions(${name}_tests PRIVATE QUARRIO_DEJAVU_SANS="${QUARRIO_DEJAVU_SANS}"
  QUARRIO_DEJAVU_SANS_BOLD="${QUARRIO_DEJAVU_SANS_BOLD}" QUARRIO_DEJAVU_COPYRIGHT="${QUARRIO_DEJAVU_COPYRIGHT}")
# Every display suite here starts X servers of its own.
set(display_suites_on_private_servers ON)
