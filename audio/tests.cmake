# The reference libraries that the audio tests compare with (libsndfile writes and reads WAV,
# AIFF, FLAC and MP3; libmpg123 decodes MP3): tests and benchmarks only.
pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)
pkg_check_modules(MPG123 REQUIRED IMPORTED_TARGET libmpg123)
target_link_libraries(${name}_tests PRIVATE PkgConfig::SNDFILE PkgConfig::MPG123)
pkg_check_modules(SOXR REQUIRED IMPORTED_TARGET soxr)
target_link_libraries(${name}_tests PRIVATE PkgConfig::SOXR)
