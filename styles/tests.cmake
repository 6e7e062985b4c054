# The style tests sit beside their code in the sub-folders.
file(GLOB styles_sub_tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/*/*_test.cpp")
target_sources(${name}_tests PRIVATE ${styles_sub_tests})
