# The end-to-end benchmark runs the program through the end-to-end harness and serves the demo
# catalogue. Those targets are made after bench/, so the link is decided at the end of the top
# folder; without them the program reports that there is nothing to compare.
function(quarrio_link_e2e_bench target)
  if(TARGET e2e_harness AND TARGET demo_catalog_support)
    target_link_libraries(${target} PRIVATE e2e_harness demo_catalog_support)
  else()
    target_compile_definitions(${target} PRIVATE QUARRIO_E2E_BENCH_UNAVAILABLE=1)
  endif()
endfunction()
# A deferred call reads its arguments when it runs, so the target's name is put in now.
cmake_language(EVAL CODE
  "cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]] CALL quarrio_link_e2e_bench [[${name}]])")
