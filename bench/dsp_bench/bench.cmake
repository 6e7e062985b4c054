# The references of the vector kernels: SLEEF's AVX2 functions and plain loops, compiled by the
# compiler at its best for the same processor (contraction still off, as in the kernels).
find_path(SLEEF_INCLUDE_DIR sleef.h REQUIRED)
find_library(SLEEF_LIBRARY sleef REQUIRED)
target_include_directories(${name} PRIVATE "${SLEEF_INCLUDE_DIR}")
target_link_libraries(${name} PRIVATE "${SLEEF_LIBRARY}")
set_source_files_properties("${dir}/reference_loops.cpp" "${dir}/reference_loops_double.cpp" PROPERTIES COMPILE_OPTIONS "-O3;-march=x86-64-v3;-ffp-contract=off")
# Their loops and functions start where the kernels' do, and the benchmarks' own with them, so
# neither side's figure depends on where the linker places it: with loops aligned alone, the plain
# clamp loop of 256 floats ran 13.1 ns in one build and 23.4 in the next, where only another
# benchmark file had changed.
target_compile_options(${name} PRIVATE ${QUARRIO_LOOP_STARTS} ${QUARRIO_FUNCTION_STARTS})
