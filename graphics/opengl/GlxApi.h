#pragma once
// GlxApi: the table of context operations the OpenGL drawer calls, next to GlApi's GL calls.
// The real binding (RealGlxApi) calls the GLX layer of platform/; the recording binding
// (RecordingGlx.h) answers from a script, so context creation, make-current failures and the
// restoring of the previous pair are tested without a display.
//
// Handles are the GLX layer's plain values: displays and configs and contexts as opaque
// pointers, windows and GLX windows as X ids (0 = none). GUI thread only.

#include "platform/GlxPlatform.h"

#include <cstdint>
#include <string>

struct GlxApi {
    bool (*HasGlx13)(platform::XDisplay* display);
    platform::GlxConfig (*ChooseConfig)(platform::XDisplay* display);
    bool (*WindowHasConfigVisual)(platform::XDisplay* display, platform::GlxConfig config, platform::XId window);
    platform::XId (*CreateHiddenWindow)(platform::XDisplay* display, platform::GlxConfig config,
                                        platform::XId& colormap);
    void (*DestroyHiddenWindow)(platform::XDisplay* display, platform::XId window, platform::XId colormap);
    platform::XId (*CreateGlxWindow)(platform::XDisplay* display, platform::GlxConfig config, platform::XId window);
    void (*DestroyGlxWindow)(platform::XDisplay* display, platform::XId glxWindow);
    platform::GlxContext (*CreateContext)(platform::XDisplay* display, platform::GlxConfig config,
                                          platform::GlxContext share);
    void (*DestroyContext)(platform::XDisplay* display, platform::GlxContext context);
    bool (*MakeCurrent)(platform::XDisplay* display, platform::XId drawable, platform::GlxContext context);
    platform::GlxCurrent (*GetCurrent)();
    void (*SwapBuffers)(platform::XDisplay* display, platform::XId drawable);
    uint32_t (*InitExtensions)();
    bool (*IsSoftwareRenderer)(platform::XDisplay* display, platform::XId drawable, platform::GlxContext context);
    std::string (*TakeXErrorText)(platform::XDisplay* display);
    bool (*HasCopySubBuffer)(platform::XDisplay* display);
    void (*CopySubBuffer)(platform::XDisplay* display, platform::XId drawable, int32_t x, int32_t y, int32_t width,
                          int32_t height);
};

// The binding to the GLX layer.
GlxApi& RealGlxApi();
