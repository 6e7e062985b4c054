# System libraries of the platform layer beyond curl and threads (linked at the top level).
target_link_libraries(${name} PUBLIC OpenSSL::SSL OpenSSL::Crypto)
# libsodium: the secret box that keeps a remembered password.
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
target_link_libraries(${name} PUBLIC PkgConfig::SODIUM)
# The libraries below this one that only fonts, the keyring, the audio analysis and the window
# system need are loaded on their first call (cmake/LazyLibraries.cmake), so that a silent run
# does not map them.
# fontconfig: the system's font files and the files it offers for a family.
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
quarrio_link_lazily(${name} PUBLIC PkgConfig::FONTCONFIG)
# libsecret: the key of the remembered password in the desktop keyring. Private, so that GLib's
# headers stay out of every other folder's include path.
pkg_check_modules(LIBSECRET REQUIRED IMPORTED_TARGET libsecret-1)
quarrio_link_lazily(${name} PRIVATE PkgConfig::LIBSECRET)
# FFTW (single precision): the real FFT of the audio analysis.
pkg_check_modules(FFTW3F REQUIRED IMPORTED_TARGET fftw3f)
quarrio_link_lazily(${name} PUBLIC PkgConfig::FFTW3F)
# Xlib and GLX (with GLEW's GLX entry points): the OpenGL drawer's contexts.
pkg_check_modules(GLX REQUIRED IMPORTED_TARGET x11 gl glew)
target_link_libraries(${name} PUBLIC PkgConfig::GLX)
# The window system's X libraries: XInput2 (touch), Xcursor (image cursors), Xext (MIT-SHM),
# XRandR (monitors), XTest (the display tests' input).
pkg_check_modules(XWINDOW REQUIRED IMPORTED_TARGET xi xcursor xext xrandr xtst)
quarrio_link_lazily(${name} PUBLIC PkgConfig::XWINDOW)
