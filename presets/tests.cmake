# The tests of presets/window/ sit beside their code and join the presets' test program.
file(GLOB presets_window_tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/window/*_test.cpp")
target_sources(${name}_tests PRIVATE ${presets_window_tests})
list(APPEND tests ${presets_window_tests})
