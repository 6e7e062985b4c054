# The Presets window and its commands live in presets/window/: its *.cpp files except the tests.
file(GLOB presets_window_sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/window/*.cpp")
list(FILTER presets_window_sources EXCLUDE REGEX "_test\\.cpp$")
target_sources(${name} PRIVATE ${presets_window_sources})
