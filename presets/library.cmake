# The presets' sources live in their sub-folders (style/, window/ ...) as well as in presets/
# itself: every direct sub-folder's *.cpp files except the tests.
file(GLOB presets_sub_sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/*/*.cpp")
list(FILTER presets_sub_sources EXCLUDE REGEX "_test\\.cpp$")
target_sources(${name} PRIVATE ${presets_sub_sources})
