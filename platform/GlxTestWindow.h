#pragma once
// Display-test support of the GLX layer: the X connection a test opens, a mapped window with
// the GL config's visual (as the window system makes GPU windows), and the window's pixels as
// the X server holds them. Errors: null or 0 or false; nothing throws. Tests only.

#include "platform/GlxPlatform.h"

#include <cstdint>
#include <vector>

namespace platform {

// The display of $DISPLAY; an X server that resets when its last client leaves refuses
// connections for a moment, so this tries again for up to two seconds.
XDisplay* OpenTestDisplay();
void CloseTestDisplay(XDisplay* display);

// A window of the size at the position with the config's visual, mapped, and shown (its first
// expose seen). Tests of one server share its screen: a test that reads the window's pixels
// back from the server places its window where no other test's window lies.
XId CreateMappedGlxWindow(XDisplay* display, GlxConfig config, int32_t x, int32_t y, int32_t width, int32_t height,
                          XId& colormap);
void DestroyMappedGlxWindow(XDisplay* display, XId window, XId colormap);

// The window's pixels as 0xFFRRGGBB, top row first; empty on failure.
std::vector<uint32_t> ReadWindowPixels(XDisplay* display, XId window, int32_t width, int32_t height);

}  // namespace platform
