// The X11 window system on a private X server of its own (testsupport/PrivateXServer.h): what
// changes the root window's properties (the DPI in RESOURCE_MANAGER, _NET_WORKAREA) or needs a
// server of its own kind (without GLX, a 1920 x 1080 screen), so the display tests running at
// the same time on the shared Xvfb never see it. The suite's name ends in "Display": it runs
// with the display tests, where Xvfb exists.

#include "gui/X11WindowSystem.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <poll.h>

#include "graphics/images/ImageFiles.h"
#include "platform/GlxPlatform.h"
#include "platform/GlxTestWindow.h"
#include "gui/GuiTestSupport.h"
#include "platform/X11Display.h"
#include "testsupport/PrivateXServer.h"
#include "testsupport/TestProcess.h"

// Xlib after GoogleTest, whose headers its macros would break.
#include <GL/glx.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>

namespace {

std::vector<std::string>& Boxes()
{
    static std::vector<std::string> boxes;
    return boxes;
}

void RecordBox(const YString& text)
{
    Boxes().push_back(text.ToUTF8StdString());
}

class X11PrivateDisplay : public GuiSettingsTest {
protected:
    void TearDown() override
    {
        windows.clear();
        module.reset();
        BindFatalMessageBox(nullptr);
        if (x != nullptr)
            XCloseDisplay(x);
        server.reset();
        GuiSettingsTest::TearDown();
    }

    // The private server and the test's own connection to it, which sets the root's properties.
    void StartServer(const testsupport::PrivateXServerOptions& options = {})
    {
        server = std::make_unique<testsupport::PrivateXServer>(options);
        ASSERT_TRUE(server->IsRunning()) << server->GetError();
        x = XOpenDisplay(server->GetDisplayName().c_str());
        ASSERT_NE(x, nullptr);
    }
    void StartSystem()
    {
        module = std::make_unique<YWindowsModule>();
        auto made = std::make_unique<YX11WindowSystem>(server->GetDisplayName());
        system = made.get();
        module->InitGUI(nullptr, nullptr, std::move(made));
        ASSERT_EQ(GetGuiObject()->GetWindowSystem(), system);
        BindFatalMessageBox(&RecordBox);  // after InitGUI, which binds the native box
    }
    Display* SystemDisplay() { return system->GetDisplay().GetXDisplay(); }

    void SetResources(const std::string& text)
    {
        XChangeProperty(x, DefaultRootWindow(x), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
        XSync(x, False);
    }
    void SetCardinals(const char* name, const std::vector<long>& values)
    {
        XChangeProperty(x, DefaultRootWindow(x), XInternAtom(x, name, False), XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(values.data()), static_cast<int>(values.size()));
        XSync(x, False);
    }

    TestGuiControl& MakeWindow(YPoint at, YPoint size)
    {
        windows.push_back(std::make_unique<TestGuiControl>(system));
        TestGuiControl& window = *windows.back();
        window.width = size.x;
        window.height = size.y;
        window.position = at;
        system->CreateNativeWindow(&window, YString("private"), {.position = at, .size = size});
        GetGuiObject()->RegisterControl(&window);
        return window;
    }
    // Takes every message that the server has for the system once all the test's requests are
    // done: the test's connection is synchronised (the server has made the events of its
    // requests), then the system's (those events are read before the reply).
    void Settle()
    {
        XSync(x, False);
        for (int32_t round = 0, quiet = 0; round < 100 && quiet < 2; ++round) {
            XSync(SystemDisplay(), False);
            quiet = system->ProcessPendingMessages() == 0 ? quiet + 1 : 0;
        }
    }
    // Shows the window and pumps until its first paint is done.
    void ShowAndPaint(TestGuiControl& window)
    {
        system->ShowWindow(&window);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (window.paints == 0 && std::chrono::steady_clock::now() < end) {
            Settle();
            if (window.paints == 0) {
                pollfd fd{ConnectionNumber(SystemDisplay()), POLLIN, 0};
                poll(&fd, 1, 10);
            }
        }
        Settle();
        ASSERT_GE(window.paints, 1);
    }

    // A left and a right click inside the window by xdotool (XTest) on the private server, taken
    // with the paints they cause.
    void ClickInside(TestGuiControl& window)
    {
        const size_t before = window.messages.size();
        const std::string id = std::to_string(system->GetNativeHandle(&window));
        std::string output;
        ASSERT_EQ(
            testsupport::RunProgram({"xdotool", "mousemove", "--window", id, "10", "10", "click", "1", "click", "3"},
                                    {"DISPLAY=" + server->GetDisplayName()}, &output),
            0)
            << output;
        Settle();
        ASSERT_GT(window.messages.size(), before);
    }

    // The window's pixels on the server (XGetImage) and TakeScreenshot's bitmap against the
    // pattern P for the messages the window has had; writes window.png and expected.png under
    // test-output/gui/<folder>/; a failure names the count of differing pixels.
    void ExpectThePattern(TestGuiControl& window, const std::string& folderName)
    {
        const int32_t w = window.width, h = window.height;
        const int32_t n = static_cast<int32_t>(window.messages.size());
        const auto handle = static_cast<Window>(system->GetNativeHandle(&window));
        const std::vector<uint32_t> pixels = platform::ReadWindowPixels(SystemDisplay(), handle, w, h);
        ASSERT_EQ(pixels.size(), size_t(w) * size_t(h));
        YBitmap shown(w, h), expected(w, h);
        int32_t differing = 0;
        for (int32_t py = 0; py < h; ++py) {
            for (int32_t px = 0; px < w; ++px) {
                shown.At(px, py) = pixels[size_t(py) * size_t(w) + size_t(px)];
                expected.At(px, py) = TestPatternPixel(px, py, n);
                differing += shown.At(px, py) != expected.At(px, py);
            }
        }
        const std::filesystem::path folder =
            std::filesystem::path(QUARRIO_BINARY_DIR) / "test-output" / "gui" / folderName;
        std::filesystem::create_directories(folder);
        SavePNGFile(shown, YString::FromLatin1((folder / "window.png").string().c_str()));
        SavePNGFile(expected, YString::FromLatin1((folder / "expected.png").string().c_str()));
        EXPECT_EQ(differing, 0) << "pixels differing from the pattern (see test-output/gui/" << folderName << "/)";

        YBitmap shot;
        system->TakeScreenshot(&window, shot);
        ASSERT_EQ(shot.width, w);
        ASSERT_EQ(shot.height, h);
        int32_t shotDiffering = 0;
        for (int32_t py = 0; py < h; ++py)
            for (int32_t px = 0; px < w; ++px)
                shotDiffering += shot.At(px, py) != expected.At(px, py);
        EXPECT_EQ(shotDiffering, 0) << "screenshot pixels differing from the pattern";
    }

    std::unique_ptr<testsupport::PrivateXServer> server;
    Display* x = nullptr;  // the test's own connection
    std::unique_ptr<YWindowsModule> module;
    YX11WindowSystem* system = nullptr;
    std::vector<std::unique_ptr<TestGuiControl>> windows;
};

}  // namespace

TEST_F(X11PrivateDisplay, AChangedXftDpiReachesTheWindowsAsANewScale)
{
    ASSERT_NO_FATAL_FAILURE(StartServer());
    SetResources("Xft.antialias:\t1\nXft.dpi:\t96\n");
    GpuEnabled = 0;
    ASSERT_NO_FATAL_FAILURE(StartSystem());
    EXPECT_EQ(system->GetScaleFactor(), 1.0);
    TestGuiControl& window = MakeWindow({40, 40}, {64, 48});
    ASSERT_NO_FATAL_FAILURE(ShowAndPaint(window));
    TestGuiControl& hidden = MakeWindow({200, 40}, {32, 32});  // every window, shown or not
    EXPECT_EQ(system->GetWindowScale(&window), 1.0);
    window.scaleChanges.clear();
    hidden.scaleChanges.clear();

    SetResources("Xft.antialias:\t1\nXft.dpi:\t144\n");
    Settle();
    ASSERT_EQ(window.scaleChanges.size(), 1u);
    EXPECT_EQ(hidden.scaleChanges, window.scaleChanges);
    EXPECT_EQ(window.scaleChanges[0], std::make_pair(1.0, 1.5));
    EXPECT_EQ(system->GetWindowScale(&window), 1.5);
    EXPECT_EQ(window.ownScale, 1.5);

    // Another resource changes, the DPI stays: no new scale.
    SetResources("Xft.antialias:\t0\nXft.dpi:\t144\n");
    Settle();
    EXPECT_EQ(window.scaleChanges.size(), 1u);

    // Without the resources the DPI is 96 again.
    XDeleteProperty(x, DefaultRootWindow(x), XA_RESOURCE_MANAGER);
    Settle();
    ASSERT_EQ(window.scaleChanges.size(), 2u);
    EXPECT_EQ(window.scaleChanges[1], std::make_pair(1.5, 1.0));
    SetResources("Xft.dpi:\t144\n");
    Settle();
    ASSERT_EQ(window.scaleChanges.size(), 3u);

    // No usable DPI is 96 again; a window's scale has no lower bound.
    SetResources("Xft.dpi:\tlarge\n");
    Settle();
    ASSERT_EQ(window.scaleChanges.size(), 4u);
    EXPECT_EQ(window.scaleChanges[3], std::make_pair(1.5, 1.0));
    SetResources("Xft.dpi:\t72\n");
    Settle();
    ASSERT_EQ(window.scaleChanges.size(), 5u);
    EXPECT_EQ(window.scaleChanges[4], std::make_pair(1.0, 0.75));
}

TEST_F(X11PrivateDisplay, TheDpiAtTheStartGivesTheSystemScaleAtLeastOne)
{
    ASSERT_NO_FATAL_FAILURE(StartServer());
    GpuEnabled = 0;
    for (const auto& [resources, scale] : {std::pair<std::string, double>{"Xft.dpi:\t144\n", 1.5},
                                           {"Xft.dpi:\t72\n", 1.0},
                                           {"Xft.dpi:\t192\n", 2.0},
                                           {"", 1.0}}) {
        SetResources(resources);
        ASSERT_NO_FATAL_FAILURE(StartSystem());
        // A control without a window of its own or a scale gets the system scale; a new window
        // starts at it. The scale-factor operation stays 1.0.
        TestGuiControl bare;
        EXPECT_EQ(system->GetWindowScale(&bare), scale) << resources;
        TestGuiControl& window = MakeWindow({40, 40}, {64, 48});
        EXPECT_EQ(system->GetWindowScale(&window), scale) << resources;
        EXPECT_EQ(system->GetScaleFactor(), 1.0);
        windows.clear();
        module.reset();
    }
}

TEST_F(X11PrivateDisplay, TheWorkAreaBoundsAMaximisedWindow)
{
    ASSERT_NO_FATAL_FAILURE(StartServer({.width = 1920, .height = 1080}));
    GpuEnabled = 0;
    ASSERT_NO_FATAL_FAILURE(StartSystem());
    // Without _NET_WORKAREA the work area is the whole monitor.
    EXPECT_EQ(system->GetWorkAreaAt(std::nullopt), (YRect{0, 0, 1919, 1079}));
    SetCardinals("_NET_WORKAREA", {0, 0, 1920, 1040});
    SetCardinals("_NET_CURRENT_DESKTOP", {0});

    TestGuiControl& window = MakeWindow({100, 100}, {800, 600});
    ASSERT_NO_FATAL_FAILURE(ShowAndPaint(window));
    EXPECT_EQ(system->GetWorkArea(&window), (YRect{0, 0, 1919, 1039}));
    system->MaximizeWindow(&window);
    Settle();
    EXPECT_TRUE(system->IsWindowMaximized(&window));
    EXPECT_EQ(system->GetWindowRect(&window), (YRect{0, 0, 1919, 1039}));
    // On the server too, and the control took the new size.
    const auto handle = static_cast<Window>(system->GetNativeHandle(&window));
    XWindowAttributes attributes{};
    ASSERT_TRUE(XGetWindowAttributes(x, handle, &attributes));
    int rootX = -1, rootY = -1;
    Window child = 0;
    XTranslateCoordinates(x, handle, DefaultRootWindow(x), 0, 0, &rootX, &rootY, &child);
    EXPECT_EQ((std::vector<int>{rootX, rootY, attributes.width, attributes.height}),
              (std::vector<int>{0, 0, 1920, 1040}));
    EXPECT_EQ(window.width, 1920);
    EXPECT_EQ(window.height, 1040);

    // A second maximise keeps the first restore rectangle.
    system->MaximizeWindow(&window);
    Settle();
    system->RestoreWindow(&window);
    Settle();
    EXPECT_FALSE(system->IsWindowMaximized(&window));
    EXPECT_EQ(system->GetWindowRect(&window), (YRect{100, 100, 899, 699}));
    EXPECT_EQ(window.width, 800);
    EXPECT_EQ(window.height, 600);
}

TEST_F(X11PrivateDisplay, TheWorkAreaIsTheCurrentDesktopsCutToTheMonitor)
{
    ASSERT_NO_FATAL_FAILURE(StartServer({.width = 1920, .height = 1080}));
    GpuEnabled = 0;
    ASSERT_NO_FATAL_FAILURE(StartSystem());
    struct Case {
        std::vector<long> areas;
        std::vector<long> desktop;
        YRect expected;
    };
    const Case cases[] = {
        {{0, 0, 1920, 1040, 0, 40, 1920, 1040}, {1}, {0, 40, 1919, 1079}},  // the second desktop's
        {{0, 0, 1920, 1040, 0, 40, 1920, 1040}, {0}, {0, 0, 1919, 1039}},
        {{-100, 30, 4000, 1040}, {0}, {0, 30, 1919, 1069}},  // cut to the monitor
        {{0, 0, 1920, 1040}, {3}, {0, 0, 1919, 1079}},       // no area for the desktop: the monitor
        {{3000, 0, 100, 100}, {0}, {0, 0, 1919, 1079}},      // outside the monitor: the monitor
    };
    for (const Case& c : cases) {
        SetCardinals("_NET_WORKAREA", c.areas);
        SetCardinals("_NET_CURRENT_DESKTOP", c.desktop);
        Settle();  // the root's property notifications reach the system
        const YRect area = system->GetWorkAreaAt(std::nullopt);
        EXPECT_EQ(area, c.expected) << c.areas[0] << ", " << c.areas[1] << " desktop " << c.desktop[0];
        EXPECT_EQ(system->GetWorkAreaAt(YPoint{500, 500}), c.expected);
    }
}

TEST_F(X11PrivateDisplay, EachMonitorsWorkAreaIsItsPartOfTheDesktopsAndBoundsItsWindows)
{
    ASSERT_NO_FATAL_FAILURE(StartServer({.width = 1920, .height = 1080}));
    // Two monitors side by side (XRandR), the left one primary and holding the screen's output.
    const Window root = DefaultRootWindow(x);
    XRRScreenResources* resources = XRRGetScreenResources(x, root);
    ASSERT_NE(resources, nullptr);
    ASSERT_GE(resources->noutput, 1);
    const auto setMonitor = [&](const char* name, bool primary, int left, int width, RROutput output) {
        XRRMonitorInfo* monitor = XRRAllocateMonitor(x, output != 0 ? 1 : 0);
        monitor->name = XInternAtom(x, name, False);
        monitor->primary = primary;
        monitor->x = left;
        monitor->y = 0;
        monitor->width = width;
        monitor->height = 1080;
        monitor->mwidth = 254;
        monitor->mheight = 286;
        if (output != 0)
            monitor->outputs[0] = output;
        XRRSetMonitor(x, root, monitor);
        XRRFreeMonitors(monitor);
    };
    setMonitor("LEFT", true, 0, 960, resources->outputs[0]);
    setMonitor("RIGHT", false, 960, 960, 0);
    XRRFreeScreenResources(resources);
    // The desktop's work area leaves out a panel along the bottom of both.
    SetCardinals("_NET_WORKAREA", {0, 0, 1920, 1040});
    GpuEnabled = 0;
    ASSERT_NO_FATAL_FAILURE(StartSystem());

    EXPECT_EQ(system->GetWorkAreaAt(std::nullopt), (YRect{0, 0, 959, 1039}));  // the primary's
    EXPECT_EQ(system->GetWorkAreaAt(YPoint{1500, 500}), (YRect{960, 0, 1919, 1039}));
    EXPECT_EQ(system->GetWorkAreaAt(YPoint{100, 1075}), (YRect{0, 0, 959, 1039}));
    TestGuiControl& window = MakeWindow({1100, 100}, {400, 300});
    ASSERT_NO_FATAL_FAILURE(ShowAndPaint(window));
    EXPECT_EQ(system->GetWorkArea(&window), (YRect{960, 0, 1919, 1039}));
    system->MaximizeWindow(&window);
    Settle();
    EXPECT_EQ(system->GetWindowRect(&window), (YRect{960, 0, 1919, 1039}));
    EXPECT_EQ(window.width, 960);
    EXPECT_EQ(window.height, 1040);
    system->RestoreWindow(&window);
    Settle();
    EXPECT_EQ(system->GetWindowRect(&window), (YRect{1100, 100, 1499, 399}));

    // The monitors are kept from the server's notifications: asking again asks the server
    // nothing, and a new split of the screen is seen once its notification is read.
    const unsigned long before = NextRequest(SystemDisplay());
    EXPECT_EQ(system->GetWorkArea(&window), (YRect{960, 0, 1919, 1039}));
    EXPECT_EQ(system->GetWorkAreaAt(YPoint{100, 100}), (YRect{0, 0, 959, 1039}));
    EXPECT_EQ(NextRequest(SystemDisplay()), before);
    XRRDeleteMonitor(x, root, XInternAtom(x, "RIGHT", False));
    setMonitor("RIGHT", false, 1280, 640, 0);
    Settle();
    EXPECT_EQ(system->GetWorkArea(&window), (YRect{1280, 0, 1919, 1039}));
    EXPECT_EQ(system->GetWorkAreaAt(YPoint{1000, 500}), (YRect{0, 0, 959, 1039}));
}

namespace {

// OpenGL windows under Mesa's software renderer (llvmpipe) on a server with GLX.
class X11OpenGLPrivateDisplay : public X11PrivateDisplay, public ::testing::WithParamInterface<int32_t> {
protected:
    void SetUp() override
    {
        X11PrivateDisplay::SetUp();
        Boxes().clear();
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    }
};

}  // namespace

TEST_P(X11OpenGLPrivateDisplay, AnOpenGLWindowShowsThePatternPixelForPixel)
{
    ASSERT_NO_FATAL_FAILURE(StartServer());
    GpuEnabled = GetParam();  // 1: with frame buffer objects, 2: without
    ASSERT_NO_FATAL_FAILURE(StartSystem());
    TestGuiControl& window = MakeWindow({300, 200}, {61, 37});
    ASSERT_NE(YNativeWindowSystem::FindRecord(&window)->openGLDrawer.context, nullptr);
    EXPECT_EQ(window.CallCount("UseOpenGLPainter"), 1);
    EXPECT_TRUE(Boxes().empty());

    // The GL class, on the GLX layer's double-buffered visual.
    const auto handle = static_cast<Window>(system->GetNativeHandle(&window));
    EXPECT_TRUE(platform::WindowHasConfigVisual(x, platform::ChooseGlxConfig(x), handle));
    XWindowAttributes attributes{};
    ASSERT_TRUE(XGetWindowAttributes(x, handle, &attributes));
    XVisualInfo wanted{};
    wanted.visualid = XVisualIDFromVisual(attributes.visual);
    int count = 0;
    XVisualInfo* info = XGetVisualInfo(x, VisualIDMask, &wanted, &count);
    ASSERT_NE(info, nullptr);
    int doubleBuffered = 0;
    EXPECT_EQ(glXGetConfig(x, info, GLX_DOUBLEBUFFER, &doubleBuffered), 0);
    EXPECT_EQ(doubleBuffered, 1);
    XFree(info);

    ASSERT_NO_FATAL_FAILURE(ShowAndPaint(window));
    EXPECT_FALSE(YNativeWindowSystem::FindRecord(&window)->backBuffer.HasPixels());  // painted by OpenGL
    // Input repaints the window with the pattern for the messages seen so far.
    ASSERT_NO_FATAL_FAILURE(ClickInside(window));
    ExpectThePattern(window, GetParam() == 1 ? "opengl" : "opengl-without-framebuffers");
    EXPECT_EQ(GpuEnabled.load(), GetParam());
}

INSTANTIATE_TEST_SUITE_P(FrameBuffers, X11OpenGLPrivateDisplay, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int32_t>& info) {
                             return info.param == 1 ? std::string("WithFrameBuffers")
                                                    : std::string("WithoutFrameBuffers");
                         });

TEST_F(X11PrivateDisplay, WithoutGlxAGpuWindowPaintsBySoftwareAndSaysSoOnce)
{
    ASSERT_NO_FATAL_FAILURE(StartServer({.glx = false}));
    GpuEnabled = 1;
    Boxes().clear();
    ASSERT_NO_FATAL_FAILURE(StartSystem());
    TestGuiControl& window = MakeWindow({300, 200}, {61, 37});
    EXPECT_EQ(GpuEnabled.load(), 0);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].rfind("Sorry, your system is out of GPU resources.", 0), 0u) << Boxes()[0];
    EXPECT_EQ(window.CallCount("UseOpenGLPainter"), 0);
    TestGuiControl& second = MakeWindow({400, 200}, {20, 20});
    EXPECT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(second.CallCount("UseOpenGLPainter"), 0);
    // Without GLX there is no GL class: every window is of the plain one.
    EXPECT_EQ(system->GetOpenGLClassName(), system->GetPlainClassName());

    ASSERT_NO_FATAL_FAILURE(ShowAndPaint(window));
    EXPECT_TRUE(YNativeWindowSystem::FindRecord(&window)->backBuffer.HasPixels());  // by software
    ASSERT_NO_FATAL_FAILURE(ClickInside(window));
    ExpectThePattern(window, "software-without-glx");
}
