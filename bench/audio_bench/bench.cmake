# The references of the audio benchmarks: libsndfile (WAV, AIFF and FLAC loading, and the
# fixtures), libmpg123 and plain libmad (MP3 decoding).
pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)
pkg_check_modules(MPG123 REQUIRED IMPORTED_TARGET libmpg123)
target_link_libraries(${name} PRIVATE PkgConfig::SNDFILE PkgConfig::MPG123)
# libsoxr: the resampling reference.
pkg_check_modules(SOXR REQUIRED IMPORTED_TARGET soxr)
target_link_libraries(${name} PRIVATE PkgConfig::SOXR)
# FFTW directly: the transform reference.
pkg_check_modules(FFTW3F_BENCH REQUIRED IMPORTED_TARGET fftw3f)
target_link_libraries(${name} PRIVATE PkgConfig::FFTW3F_BENCH)
