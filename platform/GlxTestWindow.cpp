/*
 * Opens an X connection, makes a window whose visual comes from a GLX config, and reads its pixels
 * back through the X server. CreateMappedGlxWindow hands out a window and a colormap that belong
 * to the caller, who gives both to DestroyMappedGlxWindow before closing the display. A successful
 * create returns once the window is exposed, so ReadWindowPixels can follow it.
 */
#include "platform/GlxTestWindow.h"

#include <GL/glx.h>
#include <X11/Xutil.h>

#include <chrono>
#include <thread>

namespace platform {

XDisplay* OpenTestDisplay()
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (Display* display = XOpenDisplay(nullptr))
            return display;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return nullptr;
}

void CloseTestDisplay(XDisplay* display)
{
    if (display != nullptr)
        XCloseDisplay(display);
}

XId CreateMappedGlxWindow(XDisplay* display, GlxConfig config, int32_t x, int32_t y, int32_t width, int32_t height,
                          XId& colormap)
{
    colormap = 0;
    XVisualInfo* info = glXGetVisualFromFBConfig(display, static_cast<GLXFBConfig>(config));
    if (info == nullptr)
        return 0;
    const Window root = RootWindow(display, info->screen);
    colormap = XCreateColormap(display, root, info->visual, AllocNone);
    XSetWindowAttributes attributes{};
    attributes.colormap = colormap;
    // The visual's depth may differ from the root window's; without a border pixel and colormap of
    // its own the window would then be refused with BadMatch.
    attributes.border_pixel = 0;
    attributes.background_pixel = 0;
    attributes.event_mask = StructureNotifyMask | ExposureMask;
    const Window window =
        XCreateWindow(display, root, x, y, unsigned(width), unsigned(height), 0, info->depth, InputOutput, info->visual,
                      CWColormap | CWBorderPixel | CWBackPixel | CWEventMask, &attributes);
    // The window takes its depth and visual from info, so info is freed only here, ahead of the
    // failure return.
    XFree(info);
    if (window == 0)
        return 0;
    // Where it is asked to be and undecorated, as the window system's windows are, so that a
    // window manager neither places it elsewhere nor frames it.
    XSizeHints hints{};
    hints.flags = USPosition | PPosition | PWinGravity;
    hints.x = x;
    hints.y = y;
    hints.win_gravity = StaticGravity;
    XSetWMNormalHints(display, window, &hints);
    const Atom motifHints = XInternAtom(display, "_MOTIF_WM_HINTS", False);
    // Xlib takes format 32 property data as an array of long, even where long has 64 bits.
    const long noDecorations[5] = {2, 0, 0, 0, 0};
    XChangeProperty(display, window, motifHints, motifHints, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(noDecorations), 5);
    XMapWindow(display, window);
    // Shown once its first expose arrives (a window manager maps it in its own time).
    XEvent event;
    do {
        // Flushes the map request and blocks; events of other types stay in the queue.
        XWindowEvent(display, window, ExposureMask, &event);
    } while (event.type != Expose);
    return window;
}

void DestroyMappedGlxWindow(XDisplay* display, XId window, XId colormap)
{
    if (window != 0)
        XDestroyWindow(display, window);
    if (colormap != 0)
        XFreeColormap(display, colormap);
    // Waits until the server has handled both requests; False keeps the events already queued.
    XSync(display, False);
}

std::vector<uint32_t> ReadWindowPixels(XDisplay* display, XId window, int32_t width, int32_t height)
{
    std::vector<uint32_t> pixels;
    XImage* image = XGetImage(display, window, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (image == nullptr)
        return pixels;
    // Scales one colour field to 0..255. With mask 0xF800 the shift is 11 and max is 31, so a
    // field of 16 gives 16 * 255 / 31 = 131. A zero mask returns early, as the shift loop would
    // find no set bit.
    auto channel = [](unsigned long value, unsigned long mask) -> uint32_t {
        if (mask == 0)
            return 0;
        int shift = 0;
        while (((mask >> shift) & 1) == 0)
            ++shift;
        const unsigned long max = mask >> shift;
        return uint32_t(((value & mask) >> shift) * 255 / max);
    };
    pixels.resize(size_t(width) * size_t(height));
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            pixels[size_t(y) * size_t(width) + size_t(x)] = 0xFF000000u | channel(p, image->red_mask) << 16 |
                                                            channel(p, image->green_mask) << 8 |
                                                            channel(p, image->blue_mask);
        }
    XDestroyImage(image);
    return pixels;
}

}  // namespace platform
