#pragma once
// The GLX layer: the context operations of the OpenGL drawer on an X display. Every call runs
// on the GUI thread, on the display its caller gives (the window system's connection; a test's
// own). Handles are passed as plain values so that no X or GLX header leaves this folder:
// configs and contexts as opaque pointers, windows and GLX windows as X ids (0 = none).
//
// Errors: functions answer false, null or 0 on failure; the text of the X error a request
// raised is kept by the process's X error handler and given by TakeXErrorText (X11Connection.h,
// installed at the first call of this layer). Nothing throws.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/NativeDisplay.h"
#include "platform/X11Connection.h"

struct _XDisplay;

namespace platform {

using XDisplay = ::_XDisplay;
using GlxConfig = void*;
using GlxContext = void*;
using XId = unsigned long;

// What the display's OpenGL will be, from the server's extension names and the GL driver's own
// environment switches alone: no GLX function is called, so no GL driver is loaded. Software
// where a client can render only on the processor: Mesa does so where the server offers no
// direct rendering (neither DRI3, DRI2 nor NVIDIA's GLX) or where LIBGL_ALWAYS_SOFTWARE asks it
// to. Unknown where a context must tell (IsSoftwareRenderer).
GlOutlook PredictGlOutlook(XDisplay* display);

// Whether a GL_RENDERER text names a software rasteriser: llvmpipe, softpipe or swrast, in any
// letter case.
bool IsSoftwareRendererName(std::string_view renderer);

// Whether the context renders on the processor: its GL_RENDERER names a software rasteriser, or
// GLX_MESA_query_renderer answers GLX_RENDERER_ACCELERATED_MESA with 0. The context is current
// on the drawable while it is asked; the pair current before is current again afterwards (none,
// when none was). False when the context cannot be made current.
bool IsSoftwareRenderer(XDisplay* display, XId drawable, GlxContext context);

// True when the display offers GLX 1.3 or later (the frame-buffer configs, GLX windows and
// contexts made from configs).
bool HasGlx13(XDisplay* display);

// The first frame-buffer config that renders RGBA into windows, double-buffered, with 8 bits of
// red, green and blue and a 16-bit depth buffer; null when there is none. The same config gives
// the visual of every window that is drawn with GL.
GlxConfig ChooseGlxConfig(XDisplay* display);
// The config's X visual id and depth; false when the config has no visual.
bool GetGlxConfigVisual(XDisplay* display, GlxConfig config, XId& visualId, int& depth);
// True when the window was made with the config's visual (X cannot change a window's visual).
bool WindowHasConfigVisual(XDisplay* display, GlxConfig config, XId window);

// An unmapped 1 by 1 InputOutput window with the config's visual and its own colormap, for the
// context that every window context shares. 0 on failure.
XId CreateHiddenGlxWindow(XDisplay* display, GlxConfig config, XId& colormap);
void DestroyHiddenGlxWindow(XDisplay* display, XId window, XId colormap);

// The GLX drawable of a window; 0 on failure.
XId CreateGlxWindow(XDisplay* display, GlxConfig config, XId window);
void DestroyGlxWindow(XDisplay* display, XId glxWindow);

// A compatibility (legacy) RGBA context from the config that shares the objects of share (null:
// none); null on failure.
GlxContext CreateGlxContext(XDisplay* display, GlxConfig config, GlxContext share);
void DestroyGlxContext(XDisplay* display, GlxContext context);

// Makes the context current on the drawable for drawing and reading; drawable 0 with a null
// context leaves none current. False on failure.
bool MakeGlxCurrent(XDisplay* display, XId drawable, GlxContext context);

// The pair current on the calling thread (display null when none is).
struct GlxCurrent {
    XDisplay* display = nullptr;
    XId drawable = 0;
    GlxContext context = nullptr;
};
GlxCurrent GetGlxCurrent();

void SwapGlxBuffers(XDisplay* display, XId drawable);
// Whether the display offers GLX_MESA_copy_sub_buffer, which brings a part of a drawable's back
// buffer to the screen without a swap (the rest of the front buffer stays as it was).
bool HasGlxCopySubBuffer(XDisplay* display);
// Copies the rectangle of the back buffer to the front; x and y are its lower left corner, counted
// from the drawable's lower left as GL counts. Nothing without the extension.
void CopyGlxSubBuffer(XDisplay* display, XId drawable, int32_t x, int32_t y, int32_t width, int32_t height);

// GLEW's GLX entry points for the current context; 0 on success, else GLEW's error code.
uint32_t InitGlxExtensions();

}  // namespace platform
