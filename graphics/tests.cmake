# The graphics tests sit beside their code in the sub-folders (graphics/software has its own
# test program).
file(GLOB graphics_sub_tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/*/*_test.cpp")
foreach(f IN LISTS graphics_sub_tests)
  file(RELATIVE_PATH rel "${CMAKE_CURRENT_LIST_DIR}" "${f}")
  if(rel MATCHES "^software/")
    continue()
  endif()
  target_sources(${name}_tests PRIVATE "${f}")
endforeach()
