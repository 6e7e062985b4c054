# The drawer's worst calls also run as a test of their own, with a 60 s timeout: each must stay
# bounded by the clip whatever its coordinates or radii.
add_test(NAME software_drawer_extremes_test COMMAND graphics_software_tests --gtest_filter=SoftwareDrawerExtremes.*
         WORKING_DIRECTORY "${CMAKE_BINARY_DIR}")
set_tests_properties(software_drawer_extremes_test PROPERTIES TIMEOUT 60)
