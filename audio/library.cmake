# The codecs of the audio readers and the FLAC writer: libFLAC and libmad.
pkg_check_modules(FLAC REQUIRED IMPORTED_TARGET flac)
pkg_check_modules(MAD IMPORTED_TARGET mad)
if(MAD_FOUND)
  target_link_libraries(${name} PUBLIC PkgConfig::FLAC PkgConfig::MAD)
else()
  find_library(MAD_LIBRARY mad REQUIRED)
  target_link_libraries(${name} PUBLIC PkgConfig::FLAC "${MAD_LIBRARY}")
endif()
