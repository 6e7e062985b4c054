/*
 * Wraps GLX and the Xlib calls around it, from a forecast of the renderer to configs, windows,
 * contexts and buffer swaps. A config from ChooseGlxConfig feeds the later visual, window and
 * context calls, which keeps a drawable and its context compatible. X reports a refused request
 * asynchronously, so the calls that create windows and contexts note the error count first and ask
 * RaisedXError afterwards. The calls that may bring in the GL driver pin the loaded libraries
 * before they look at their own result. Callers own the windows, colormaps and contexts they are
 * given and release them through the matching destroy functions.
 */
#include "platform/GlxPlatform.h"
#include "platform/X11Connection.h"

// libGL's own GLX functions (GLEW's glxew.h would turn them into pointers that stay null until
// glxewInit; that one call lives in GlxExtensions.cpp).
#include <GL/glx.h>
#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

namespace platform {

namespace {

GLXFBConfig Config(GlxConfig config)
{
    return static_cast<GLXFBConfig>(config);
}

// libGL loads the GL driver (and with it a compiler back end) when GLX first meets a display, and
// unloads it again when the last display closes. Loading it again costs as much as the first
// time, and once it is gone its static data is no longer there to be scanned by a leak check at
// exit, so everything it still points to reads as leaked. After each GLX call that may have
// loaded libraries, every library the process has loaded is made resident for the rest of its
// life. What is loaded is found from the loader's own list, so no driver path is assumed.
void KeepLoadedLibrariesResident()
{
    // The loader's count of libraries loaded so far, as of the last call; it is shared by all
    // callers in the process.
    static std::atomic<unsigned long long> seenLoads{0};
    unsigned long long loads = 0;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            *static_cast<unsigned long long*>(data) = info->dlpi_adds;
            // A nonzero result ends the walk: the counter is the same in each entry, so the first
            // one is enough.
            return 1;
        },
        &loads);
    // The exchange stores the new count and gives the old one in a single step. With 40 stored and
    // 40 read nothing was loaded since; with 43 read the libraries are pinned again.
    if (loads == seenLoads.exchange(loads))
        return;
    // The walk only collects names, and dlopen runs after it, so the loader is not entered again
    // while it goes through its list.
    std::vector<std::string> names;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            // The main program is listed with an empty name and needs no pinning.
            if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0')
                static_cast<std::vector<std::string>*>(data)->emplace_back(info->dlpi_name);
            return 0;
        },
        &names);
    // RTLD_NOLOAD only takes another reference to a library already loaded; RTLD_NODELETE keeps
    // it loaded after every reference is given back. The handle is kept on purpose.
    for (const std::string& name : names)
        dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

// Mesa's reading of a boolean switch: set only by one of its words for true.
bool DriverSwitchIsOn(const char* name)
{
    const char* value = std::getenv(name);
    if (value == nullptr)
        return false;
    std::string word(value);
    // Taking the byte as unsigned char matters: tolower is undefined for the negative values a
    // plain char can have.
    std::transform(word.begin(), word.end(), word.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return word == "1" || word == "true" || word == "y" || word == "yes";
}

bool HasGlxExtension(XDisplay* display, const char* name)
{
    const char* list = glXQueryExtensionsString(display, DefaultScreen(display));
    if (list == nullptr)
        return false;
    const size_t length = std::strlen(name);
    // A hit counts only as a whole word. Looking for "GLX_EXT_a" in "GLX_EXT_ab GLX_EXT_a", the
    // hit at 0 is followed by 'b' and passed over; the one at 11 stands between a space and the
    // end and is accepted.
    for (const char* at = std::strstr(list, name); at != nullptr; at = std::strstr(at + length, name)) {
        const bool starts = at == list || at[-1] == ' ';
        const bool ends = at[length] == '\0' || at[length] == ' ';
        if (starts && ends)
            return true;
    }
    return false;
}

}  // namespace

GlOutlook PredictGlOutlook(XDisplay* display)
{
    if (display == nullptr)
        return GlOutlook::NoGlx;
    InstallXErrorHandlers();
    int count = 0;
    // This asks the X server itself for its extension names, which keeps libGL and its driver out
    // of the forecast.
    char** names = XListExtensions(display, &count);
    bool glx = false;
    bool direct = false;
    for (int i = 0; i < count; ++i) {
        const std::string_view name(names[i]);
        glx = glx || name == "GLX";
        direct = direct || name == "DRI3" || name == "DRI2" || name == "NV-GLX";
    }
    if (names != nullptr)
        XFreeExtensionList(names);
    if (!glx)
        return GlOutlook::NoGlx;
    // Tested before the indirect switch, so with both set the answer is Software.
    if (DriverSwitchIsOn("LIBGL_ALWAYS_SOFTWARE"))
        return GlOutlook::Software;
    // Indirect rendering draws in the server, whose renderer only a context can name.
    if (DriverSwitchIsOn("LIBGL_ALWAYS_INDIRECT"))
        return GlOutlook::Unknown;
    // Direct rendering on offer does not prove a hardware driver, so that case stays Unknown until
    // a context is asked.
    return direct ? GlOutlook::Unknown : GlOutlook::Software;
}

bool IsSoftwareRendererName(std::string_view renderer)
{
    std::string lower(renderer);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    // Kept in lower case because they are searched for in the lowered text: "Software Rasterizer
    // (SWRAST)" matches through "swrast".
    static constexpr std::array<std::string_view, 3> software{"llvmpipe", "softpipe", "swrast"};
    return std::any_of(software.begin(), software.end(),
                       [&lower](std::string_view name) { return lower.find(name) != std::string::npos; });
}

bool IsSoftwareRenderer(XDisplay* display, XId drawable, GlxContext context)
{
    // Noted before the switch below replaces it, so that the caller's pair can be made current
    // again at the end.
    const GlxCurrent before = GetGlxCurrent();
    if (!MakeGlxCurrent(display, drawable, context))
        return false;
    const GLubyte* renderer = glGetString(GL_RENDERER);
    bool software = renderer != nullptr && IsSoftwareRendererName(reinterpret_cast<const char*>(renderer));
    // The second question is put only when the name did not settle it. The extension is checked
    // first because glXGetProcAddressARB may return a pointer even for a function the display does
    // not support.
    if (!software && HasGlxExtension(display, "GLX_MESA_query_renderer")) {
        const auto query = reinterpret_cast<PFNGLXQUERYCURRENTRENDERERINTEGERMESAPROC>(
            glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXQueryCurrentRendererIntegerMESA")));
        // Starts as accelerated, so a query that fails is not read as software.
        unsigned int accelerated = 1;
        software = query != nullptr && query(GLX_RENDERER_ACCELERATED_MESA, &accelerated) && accelerated == 0;
    }
    // The earlier pair may belong to another display, so its own display is used; with no earlier
    // context the asked one is released instead.
    if (before.context != nullptr)
        MakeGlxCurrent(before.display, before.drawable, before.context);
    else
        MakeGlxCurrent(display, 0, nullptr);
    return software;
}

bool HasGlx13(XDisplay* display)
{
    InstallXErrorHandlers();
    int errorBase = 0, eventBase = 0, major = 0, minor = 0;
    if (display == nullptr || !glXQueryExtension(display, &errorBase, &eventBase))
        return false;
    const bool answered = glXQueryVersion(display, &major, &minor);
    // Comes before the return for a failed query, since the driver may have been loaded either
    // way.
    KeepLoadedLibrariesResident();
    if (!answered)
        return false;
    // 1.4 and 2.0 pass, 1.2 does not; the minor number counts only under major 1.
    return major > 1 || (major == 1 && minor >= 3);
}

GlxConfig ChooseGlxConfig(XDisplay* display)
{
    InstallXErrorHandlers();
    // Name and value pairs, ended by None. The sizes are minimums, so a config with a 24-bit depth
    // buffer also qualifies, and GLX returns the matches in its own order of preference.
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
    KeepLoadedLibrariesResident();
    if (configs == nullptr)
        return nullptr;
    // XFree releases only the array; the config handle taken from it remains usable.
    GlxConfig first = count > 0 ? configs[0] : nullptr;
    XFree(configs);
    return first;
}

bool GetGlxConfigVisual(XDisplay* display, GlxConfig config, XId& visualId, int& depth)
{
    XVisualInfo* info = glXGetVisualFromFBConfig(display, Config(config));
    if (info == nullptr)
        return false;
    // Both results are copied out before the info is freed; on failure the caller's variables are
    // left untouched.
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
    // Compares the server's visual ids, the value kept from the info freed above.
    return XVisualIDFromVisual(attributes.visual) == wanted;
}

XId CreateHiddenGlxWindow(XDisplay* display, GlxConfig config, XId& colormap)
{
    InstallXErrorHandlers();
    // Cleared first, so the caller has no stale id to free when there is no visual.
    colormap = 0;
    XVisualInfo* info = glXGetVisualFromFBConfig(display, Config(config));
    if (info == nullptr)
        return 0;
    const uint64_t before = GetXErrorCount();
    const Window root = RootWindow(display, info->screen);
    colormap = XCreateColormap(display, root, info->visual, AllocNone);
    XSetWindowAttributes attributes{};
    attributes.colormap = colormap;
    // The border pixel and the colormap are both given because the defaults come from the parent:
    // with a visual or depth other than the root's, the server would refuse the window with
    // BadMatch.
    attributes.border_pixel = 0;
    const Window window = XCreateWindow(display, root, 0, 0, 1, 1, 0, info->depth, InputOutput, info->visual,
                                        CWColormap | CWBorderPixel, &attributes);
    XFree(info);
    // Xlib picks the window id on the client side, so a nonzero id does not show that the server
    // accepted the request; the error count does.
    if (window == 0 || RaisedXError(display, before)) {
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
    InstallXErrorHandlers();
    const uint64_t before = GetXErrorCount();
    const GLXWindow drawable = glXCreateWindow(display, Config(config), window, nullptr);
    // As with the hidden window, a nonzero drawable alone is no proof of success.
    if (RaisedXError(display, before)) {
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
    InstallXErrorHandlers();
    const uint64_t before = GetXErrorCount();
    // The last argument asks for direct rendering; GLX may still give an indirect context where
    // direct is not available.
    GLXContext context =
        glXCreateNewContext(display, Config(config), GLX_RGBA_TYPE, static_cast<GLXContext>(share), True);
    KeepLoadedLibrariesResident();
    // A context that came with an X error is given back and reported as null; when it is null
    // already, the return below says the same.
    if (RaisedXError(display, before) && context != nullptr) {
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
    InstallXErrorHandlers();
    // The same drawable serves for drawing and reading. Drawable 0 with a null context is the GLX
    // way to release the current one.
    return glXMakeContextCurrent(display, drawable, drawable, static_cast<GLXContext>(context)) == True;
}

GlxCurrent GetGlxCurrent()
{
    GlxCurrent current;
    current.context = glXGetCurrentContext();
    // Without a context the display and drawable keep their empty defaults, which
    // IsSoftwareRenderer relies on when it restores the pair.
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

namespace {

using CopySubBufferFunction = void (*)(Display*, GLXDrawable, int, int, int, int);

CopySubBufferFunction CopySubBufferEntry()
{
    // Looked up once, at the first call, and kept for the process, a null result included.
    static const auto entry = reinterpret_cast<CopySubBufferFunction>(
        glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXCopySubBufferMESA")));
    return entry;
}

}  // namespace

bool HasGlxCopySubBuffer(XDisplay* display)
{
    // The extensions both sides offer; a name the client alone knows does not work on this display.
    const char* extensions = glXQueryExtensionsString(display, DefaultScreen(display));
    if (extensions == nullptr || CopySubBufferEntry() == nullptr)
        return false;
    const std::string_view names(extensions);
    const std::string_view wanted("GLX_MESA_copy_sub_buffer");
    // Looks for the name as a whole word. It has 24 characters, so a hit at 0 needs a space at 24
    // or the end of the list there; after a partial hit the search goes on one character further.
    for (size_t at = names.find(wanted); at != std::string_view::npos; at = names.find(wanted, at + 1)) {
        const size_t end = at + wanted.size();
        if ((at == 0 || names[at - 1] == ' ') && (end == names.size() || names[end] == ' '))
            return true;
    }
    return false;
}

void CopyGlxSubBuffer(XDisplay* display, XId drawable, int32_t x, int32_t y, int32_t width, int32_t height)
{
    // A null entry makes this call do nothing. The rectangle is passed on unchanged, so the caller
    // must already count y from the bottom.
    if (CopySubBufferFunction copy = CopySubBufferEntry())
        copy(display, drawable, x, y, width, height);
}

}  // namespace platform
