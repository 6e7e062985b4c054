# The window's tests sit beside their code in presets/window/; they join the list the suites are
# discovered from, so a display suite there gets its label too.
file(GLOB presets_window_tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/window/*_test.cpp")
target_sources(${name}_tests PRIVATE ${presets_window_tests})
list(APPEND tests ${presets_window_tests})
# Every display suite here starts X servers of its own.
set(display_suites_on_private_servers ON)
