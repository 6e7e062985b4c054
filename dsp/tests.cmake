# The accuracy table prints SLEEF's errors beside those of the vector approximations.
find_path(SLEEF_INCLUDE_DIR sleef.h REQUIRED)
find_library(SLEEF_LIBRARY sleef REQUIRED)
target_include_directories(${name}_tests PRIVATE "${SLEEF_INCLUDE_DIR}")
target_link_libraries(${name}_tests PRIVATE "${SLEEF_LIBRARY}")
