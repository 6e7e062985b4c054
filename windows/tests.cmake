# The window tests sit beside their code in the sub-folders; they join the list the suites are
# discovered from, so a display suite there gets its label too.
file(GLOB windows_sub_tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/*/*_test.cpp")
target_sources(${name}_tests PRIVATE ${windows_sub_tests})
list(APPEND tests ${windows_sub_tests})
# Every display suite here starts X servers of its own.
set(display_suites_on_private_servers ON)
