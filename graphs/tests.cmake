# The graphs tests sit beside their code in the sub-folders.
file(GLOB graphs_sub_tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/*/*_test.cpp")
target_sources(${name}_tests PRIVATE ${graphs_sub_tests})
