# The tests of the sub-folders sit beside their code; they join the list the suites are
# discovered from, so a display suite there gets its label too.
file(GLOB presets_sub_tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/*/*_test.cpp")
target_sources(${name}_tests PRIVATE ${presets_sub_tests})
list(APPEND tests ${presets_sub_tests})
