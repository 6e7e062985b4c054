# FFTW directly: the reference of the harmonic synthesis and of the smoothing convolution.
pkg_check_modules(FFTW3F_GENERATOR_BENCH REQUIRED IMPORTED_TARGET fftw3f)
target_link_libraries(${name} PRIVATE PkgConfig::FFTW3F_GENERATOR_BENCH)
