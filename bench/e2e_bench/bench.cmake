# The end-to-end benchmark runs the program and serves the demo catalogue (bench/CMakeLists.txt).
cmake_language(EVAL CODE
  "cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]] CALL quarrio_link_e2e_bench [[${name}]])")
