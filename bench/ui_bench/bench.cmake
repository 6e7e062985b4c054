# The window benchmarks spawn the program, serve the demo catalogue and build the main window
# (bench/CMakeLists.txt).
cmake_language(EVAL CODE
  "cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]] CALL quarrio_link_e2e_bench [[${name}]])")
