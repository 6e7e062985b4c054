#include "platform/GlxPlatform.h"

// libGL's own GLX functions (GLEW's glxew.h would turn them into pointers that stay null until
// glxewInit; that one call lives in GlxExtensions.cpp).
#include <GL/glx.h>

#include <mutex>

namespace platform {

namespace {

std::mutex errorLock;
std::string lastErrorText;
uint64_t errorCount = 0;  // errors recorded so far, to tell whether a request raised one

int RecordXError(Display* display, XErrorEvent* event)
{
    char text[256] = {};
    XGetErrorText(display, event->error_code, text, sizeof text - 1);
    std::lock_guard<std::mutex> guard(errorLock);
    lastErrorText = text;
    ++errorCount;
    return 0;
}

// The layer's handler, once; errors of this layer's requests are then recorded, not fatal.
void InstallErrorHandler()
{
    static const bool installed = [] {
        XSetErrorHandler(RecordXError);
        return true;
    }();
    (void)installed;
}

uint64_t ErrorCount()
{
    std::lock_guard<std::mutex> guard(errorLock);
    return errorCount;
}

// True when an X error arrived since the count was taken (after a round trip).
bool RaisedError(XDisplay* display, uint64_t countBefore)
{
    XSync(display, False);
    return ErrorCount() != countBefore;
}

GLXFBConfig Config(GlxConfig config)
{
    return static_cast<GLXFBConfig>(config);
}

}  // namespace

bool HasGlx13(XDisplay* display)
{
    InstallErrorHandler();
    int errorBase = 0, eventBase = 0, major = 0, minor = 0;
    if (display == nullptr || !glXQueryExtension(display, &errorBase, &eventBase))
        return false;
    if (!glXQueryVersion(display, &major, &minor))
        return false;
    return major > 1 || (major == 1 && minor >= 3);
}

GlxConfig ChooseGlxConfig(XDisplay* display)
{
    InstallErrorHandler();
    const int attributes[] = {GLX_X_RENDERABLE,
                              True,
                              GLX_DRAWABLE_TYPE,
                              GLX_WINDOW_BIT,
                              GLX_RENDER_TYPE,
                              GLX_RGBA_BIT,
                              GLX_DOUBLEBUFFER,
                              True,
                              GLX_RED_SIZE,
                              8,
                              GLX_GREEN_SIZE,
                              8,
                              GLX_BLUE_SIZE,
                              8,
                              GLX_DEPTH_SIZE,
                              16,
                              None};
    int count = 0;
    GLXFBConfig* configs = glXChooseFBConfig(display, DefaultScreen(display), attributes, &count);
    if (configs == nullptr)
        return nullptr;
    GlxConfig first = count > 0 ? configs[0] : nullptr;
    XFree(configs);
    return first;
}

bool GetGlxConfigVisual(XDisplay* display, GlxConfig config, XId& visualId, int& depth)
{
    XVisualInfo* info = glXGetVisualFromFBConfig(display, Config(config));
    if (info == nullptr)
        return false;
    visualId = info->visualid;
    depth = info->depth;
    XFree(info);
    return true;
}

bool WindowHasConfigVisual(XDisplay* display, GlxConfig config, XId window)
{
    XVisualInfo* info = glXGetVisualFromFBConfig(display, Config(config));
    if (info == nullptr)
        return false;
    const VisualID wanted = info->visualid;
    XFree(info);
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.visual == nullptr)
        return false;
    return XVisualIDFromVisual(attributes.visual) == wanted;
}

XId CreateHiddenGlxWindow(XDisplay* display, GlxConfig config, XId& colormap)
{
    InstallErrorHandler();
    colormap = 0;
    XVisualInfo* info = glXGetVisualFromFBConfig(display, Config(config));
    if (info == nullptr)
        return 0;
    const uint64_t before = ErrorCount();
    const Window root = RootWindow(display, info->screen);
    colormap = XCreateColormap(display, root, info->visual, AllocNone);
    XSetWindowAttributes attributes{};
    attributes.colormap = colormap;
    attributes.border_pixel = 0;
    const Window window = XCreateWindow(display, root, 0, 0, 1, 1, 0, info->depth, InputOutput, info->visual,
                                        CWColormap | CWBorderPixel, &attributes);
    XFree(info);
    if (window == 0 || RaisedError(display, before)) {
        DestroyHiddenGlxWindow(display, window, colormap);
        colormap = 0;
        return 0;
    }
    return window;
}

void DestroyHiddenGlxWindow(XDisplay* display, XId window, XId colormap)
{
    if (display == nullptr)
        return;
    if (window != 0)
        XDestroyWindow(display, window);
    if (colormap != 0)
        XFreeColormap(display, colormap);
}

XId CreateGlxWindow(XDisplay* display, GlxConfig config, XId window)
{
    InstallErrorHandler();
    const uint64_t before = ErrorCount();
    const GLXWindow drawable = glXCreateWindow(display, Config(config), window, nullptr);
    if (RaisedError(display, before)) {
        if (drawable != 0)
            glXDestroyWindow(display, drawable);
        return 0;
    }
    return drawable;
}

void DestroyGlxWindow(XDisplay* display, XId glxWindow)
{
    if (glxWindow != 0)
        glXDestroyWindow(display, glxWindow);
}

GlxContext CreateGlxContext(XDisplay* display, GlxConfig config, GlxContext share)
{
    InstallErrorHandler();
    const uint64_t before = ErrorCount();
    GLXContext context =
        glXCreateNewContext(display, Config(config), GLX_RGBA_TYPE, static_cast<GLXContext>(share), True);
    if (RaisedError(display, before) && context != nullptr) {
        glXDestroyContext(display, context);
        return nullptr;
    }
    return context;
}

void DestroyGlxContext(XDisplay* display, GlxContext context)
{
    if (context != nullptr)
        glXDestroyContext(display, static_cast<GLXContext>(context));
}

bool MakeGlxCurrent(XDisplay* display, XId drawable, GlxContext context)
{
    InstallErrorHandler();
    return glXMakeContextCurrent(display, drawable, drawable, static_cast<GLXContext>(context)) == True;
}

GlxCurrent GetGlxCurrent()
{
    GlxCurrent current;
    current.context = glXGetCurrentContext();
    if (current.context != nullptr) {
        current.display = glXGetCurrentDisplay();
        current.drawable = glXGetCurrentDrawable();
    }
    return current;
}

void SwapGlxBuffers(XDisplay* display, XId drawable)
{
    glXSwapBuffers(display, drawable);
}

std::string TakeXErrorText(XDisplay* display)
{
    InstallErrorHandler();
    if (display != nullptr)
        XSync(display, False);
    std::lock_guard<std::mutex> guard(errorLock);
    std::string text;
    text.swap(lastErrorText);
    return text;
}

}  // namespace platform
