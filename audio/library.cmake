# The codecs of the audio readers and the FLAC writer: libFLAC and libmad. libmad is loaded on
# its first call (cmake/LazyLibraries.cmake); libFLAC is linked as usual, since the writer reads
# its tables of state texts, which are data, not functions.
pkg_check_modules(FLAC REQUIRED IMPORTED_TARGET flac)
target_link_libraries(${name} PUBLIC PkgConfig::FLAC)
pkg_check_modules(MAD IMPORTED_TARGET mad)
if(MAD_FOUND)
  quarrio_link_lazily(${name} PUBLIC PkgConfig::MAD)
else()
  find_library(MAD_LIBRARY mad REQUIRED)
  quarrio_link_lazily(${name} PUBLIC "${MAD_LIBRARY}")
endif()
