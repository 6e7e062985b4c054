// The X11 window system: starting without a display (any environment) and on one (suites ending
// in "Display" run under Xvfb).

#include "gui/X11WindowSystem.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <unistd.h>
#include <cstdlib>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <filesystem>
#include <functional>

#include "core/Upward.h"
#include "core/YException.h"
#include "graphics/images/ImageFiles.h"
#include "gui/GuiTestSupport.h"
#include "gui/YClipboard.h"
#include "io/BindCompressionStreams.h"
#include "platform/X11Display.h"
#include "platform/X11DragSourceTestSupport.h"
#include "testsupport/DisplayWait.h"

// Xlib after GoogleTest, whose headers its macros would break.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

extern "C" char** environ;

class X11WindowSystemTest : public GuiSettingsTest {};
// Software windows: the GPU switch is off (GuiSettingsTest puts it back afterwards).
class X11WindowSystemDisplay : public GuiSettingsTest {
protected:
    void SetUp() override
    {
        GuiSettingsTest::SetUp();
        GpuEnabled = 0;
    }
};

}  // namespace

TEST_F(X11WindowSystemTest, ADisplayThatCannotBeOpenedStopsTheStartWithItsName)
{
    YWindowsModule module;
    try {
        GetGuiObject()->SetWindowSystem(std::make_unique<YX11WindowSystem>(":977"));
        FAIL() << "no exception";
    } catch (const YException& e) {
        EXPECT_EQ(e.message, YString("Could not open the X display :977."));
        EXPECT_EQ(e.code, 0);
    }
    EXPECT_EQ(GetGuiObject()->GetWindowSystem(), nullptr);
}

TEST_F(X11WindowSystemDisplay, TheSystemStartsOnTheDisplayThatDisplayNames)
{
    ASSERT_TRUE(IsDisplayNamed());
    YWindowsModule module;
    GetGuiObject()->SetWindowSystem(nullptr);  // none given: DISPLAY is set
    YWindowSystem* started = GetGuiObject()->GetWindowSystem();
    ASSERT_NE(started, nullptr);
    EXPECT_EQ(started->GetType(), X11WindowSystemType);
    YWindowSystemDescription description;
    started->GetDescription(description);
    EXPECT_EQ(description.reserved, 0);
    EXPECT_EQ(description.name, YString("X11 native window-system"));

    // With GLX the GL class exists beside the plain one; a window of either carries the
    // program's name as its WM_CLASS.
    auto* system = static_cast<YX11WindowSystem*>(started);
    const std::string plain = system->GetPlainClassName().ToUTF8StdString();
    ASSERT_EQ(plain.size(), 7u + 16u);
    EXPECT_EQ(plain.substr(0, 7), "YWindow");
    EXPECT_EQ(plain.find_first_not_of("0123456789ABCDEF", 7), std::string::npos);
    EXPECT_EQ(system->GetOpenGLClassName().ToUTF8StdString(), plain + "GL");
    TestGuiControl control(system);
    control.width = 64;
    control.height = 48;
    system->CreateNativeWindow(&control, YString("test"), {.position = YPoint{30, 40}, .size = YPoint{64, 48}});
    const auto window = static_cast<Window>(system->GetNativeHandle(&control));
    ASSERT_NE(window, 0u);
    Display* x = system->GetDisplay().GetXDisplay();
    ASSERT_NE(x, nullptr);
    XClassHint hint{};
    ASSERT_TRUE(XGetClassHint(x, window, &hint));
    EXPECT_EQ(std::string(hint.res_name), "gui_tests");
    EXPECT_EQ(std::string(hint.res_class), "gui_tests");
    XFree(hint.res_name);
    XFree(hint.res_class);
    system->CloseNativeWindow(&control);
}

// Xvfb's OpenGL is Mesa's software rasteriser (the server offers GLX without direct rendering):
// with the GPU switch on and the tests' allowance unset, the window is a plain one painted by
// software, the switch keeps its value, the log says why once, and no GL driver (Mesa's GLX
// vendor library, a DRI driver, LLVM) is ever loaded into the process.
TEST_F(X11WindowSystemDisplay, OnASoftwareRasteriserTheWindowPaintsBySoftwareAndMesaStaysUnloaded)
{
    unsetenv("QUARRIO_ALLOW_SOFTWARE_GL");
    GpuEnabled = 1;
    static std::vector<std::string> logged;
    logged.clear();
    BindLogSink([](const YString& text) { logged.push_back(text.ToUTF8StdString()); });
    YWindowsModule module;
    auto made = std::make_unique<YX11WindowSystem>();
    YX11WindowSystem* system = made.get();
    module.InitGUI(nullptr, nullptr, std::move(made));
    EXPECT_TRUE(SoftwareRasteriserOnly.load());  // known at the start, before any window
    std::vector<std::unique_ptr<TestGuiControl>> windows;
    for (int32_t i = 0; i < 2; ++i) {
        auto& window = *windows.emplace_back(std::make_unique<TestGuiControl>(system));
        window.width = 40;
        window.height = 30;
        system->CreateNativeWindow(&window, YString("software"),
                                   {.position = YPoint{100 + 50 * i, 80}, .size = YPoint{40, 30}});
        GetGuiObject()->RegisterControl(&window);
        system->ShowWindow(&window);
    }
    Display* x = system->GetDisplay().GetXDisplay();
    for (const auto& window : windows) {
        const auto handle = static_cast<Window>(system->GetNativeHandle(window.get()));
        ASSERT_TRUE(testsupport::WaitUntil([&] { return testsupport::IsShownOnScreen(x, handle); },
                                           [&](int32_t ms) { system->GetDisplay().Wait(ms); }));
    }
    for (int32_t round = 0, quiet = 0; round < 50 && quiet < 2; ++round) {
        XSync(x, False);
        quiet = system->ProcessPendingMessages() == 0 ? quiet + 1 : 0;
    }
    for (const auto& window : windows) {
        const NativeWindowRecord* record = YNativeWindowSystem::FindRecord(window.get());
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->openGLDrawer.context, nullptr);
        EXPECT_TRUE(record->backBuffer.HasPixels());
        EXPECT_GE(window->paints, 1);
        // Of the plain class, on the screen's own visual, as no GL config was asked for.
        XWindowAttributes attributes{};
        ASSERT_TRUE(XGetWindowAttributes(x, static_cast<Window>(system->GetNativeHandle(window.get())), &attributes));
        EXPECT_EQ(attributes.visual, DefaultVisual(x, DefaultScreen(x)));
    }
    EXPECT_EQ(system->GetOpenGLClassName(), system->GetPlainClassName());
    EXPECT_EQ(GpuEnabled.load(), 1);
    EXPECT_EQ(logged,
              std::vector<std::string>{"GPU acceleration is off: the OpenGL renderer is a software rasteriser."});
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
        for (const char* driver : {"libGLX_mesa", "_dri.so", "libLLVM", "libgallium"})
            EXPECT_EQ(line.find(driver), std::string::npos) << line;
    windows.clear();
    BindLogSink(nullptr);
}

TEST_F(X11WindowSystemDisplay, ASoftwareWindowShowsThePatternPixelForPixel)
{
    YWindowsModule module;
    auto made = std::make_unique<YX11WindowSystem>();
    YX11WindowSystem* system = made.get();
    module.InitGUI(nullptr, nullptr, std::move(made));
    ASSERT_EQ(GetGuiObject()->GetWindowSystem(), system);
    constexpr int32_t W = 61, H = 37;
    TestGuiControl window(system);
    window.width = W;
    window.height = H;
    window.position = YPoint{1100, 80};
    system->CreateNativeWindow(&window, YString("pattern"), {.position = window.position, .size = YPoint{W, H}});
    GetGuiObject()->RegisterControl(&window);
    system->ShowWindow(&window);
    Display* x = system->GetDisplay().GetXDisplay();
    const auto handle = static_cast<Window>(system->GetNativeHandle(&window));
    // On the screen (a window manager maps it in its own time), then the first paint and
    // whatever the server's events cause, until nothing is left.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return testsupport::IsShownOnScreen(x, handle); },
                                       [&](int32_t ms) { system->GetDisplay().Wait(ms); }));
    for (int32_t round = 0, quiet = 0; round < 50 && quiet < 2; ++round) {
        XSync(x, False);
        quiet = system->ProcessPendingMessages() == 0 ? quiet + 1 : 0;
    }
    ASSERT_GE(window.paints, 1);
    const int32_t n = static_cast<int32_t>(window.messages.size());

    XImage* image = XGetImage(x, handle, 0, 0, W, H, AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    YBitmap shown(W, H), expected(W, H);
    int32_t differing = 0;
    for (int32_t py = 0; py < H; ++py) {
        for (int32_t px = 0; px < W; ++px) {
            shown.At(px, py) = 0xFF000000u | static_cast<uint32_t>(XGetPixel(image, px, py) & 0xFFFFFF);
            expected.At(px, py) = TestPatternPixel(px, py, n);
            differing += shown.At(px, py) != expected.At(px, py);
        }
    }
    XDestroyImage(image);
    const std::filesystem::path folder = std::filesystem::path(QUARRIO_BINARY_DIR) / "test-output" / "gui";
    std::filesystem::create_directories(folder);
    SavePNGFile(shown, YString::FromLatin1((folder / "window.png").string().c_str()));
    SavePNGFile(expected, YString::FromLatin1((folder / "expected.png").string().c_str()));
    EXPECT_EQ(differing, 0) << "pixels differing from the pattern (see test-output/gui/)";

    YBitmap shot;
    system->TakeScreenshot(&window, shot);
    ASSERT_EQ(shot.width, W);
    ASSERT_EQ(shot.height, H);
    int32_t shotDiffering = 0;
    for (int32_t py = 0; py < H; ++py)
        for (int32_t px = 0; px < W; ++px)
            shotDiffering += shot.At(px, py) != expected.At(px, py);
    EXPECT_EQ(shotDiffering, 0);
    system->CloseNativeWindow(&window);
    GetGuiObject()->UnregisterControl(&window);
}

// The window system keeps each window's rectangle: invalidating a window (which clips to its
// size) and reading its rectangle or its screen origin ask the server nothing, so a window at
// rest with a status row updating makes no round trip for it.
TEST_F(X11WindowSystemDisplay, InvalidatingAndReadingTheRectangleAskTheServerNothing)
{
    YWindowsModule module;
    auto made = std::make_unique<YX11WindowSystem>();
    YX11WindowSystem* system = made.get();
    module.InitGUI(nullptr, nullptr, std::move(made));
    TestGuiControl window(system);
    window.width = 90;
    window.height = 40;
    window.position = YPoint{1100, 200};
    system->CreateNativeWindow(&window, YString("kept"), {.position = window.position, .size = YPoint{90, 40}});
    GetGuiObject()->RegisterControl(&window);
    system->ShowWindow(&window);
    Display* x = system->GetDisplay().GetXDisplay();
    const auto handle = static_cast<Window>(system->GetNativeHandle(&window));
    const auto take = [&](int32_t ms) {
        XSync(x, False);
        if (system->ProcessPendingMessages() == 0)
            system->GetDisplay().Wait(ms);
    };
    ASSERT_TRUE(
        testsupport::WaitUntil([&] { return testsupport::IsShownOnScreen(x, handle) && window.paints > 0; }, take));
    testsupport::TakeFor(100, take);
    const int32_t paints = window.paints;

    XFlush(x);
    const unsigned long next = NextRequest(x);
    for (int32_t row = 0; row < 40; ++row)
        system->InvalidateWindowRect(&window, YRect{0, row, 89, row});
    EXPECT_EQ(system->GetWindowRect(&window), (YRect{1100, 200, 1189, 239}));
    EXPECT_EQ(system->GetDisplay().ClientToScreen(handle, {3, 4}), (platform::NativePoint{1103, 204}));
    EXPECT_EQ(NextRequest(x), next);
    // What was invalidated is painted, once.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return window.paints > paints; }, take));
    testsupport::TakeFor(100, take);
    EXPECT_EQ(window.paints, paints + 1);
    system->CloseNativeWindow(&window);
    GetGuiObject()->UnregisterControl(&window);
}

namespace {

// A TestGuiControl window on the X11 system, fed by xdotool (XTest). The suite's name ends in
// "InputDisplay": it runs apart from the other tests that send input or grab the pointer.
class X11WindowSystemInputDisplay : public GuiSettingsTest {
protected:
    void SetUp() override
    {
        GuiSettingsTest::SetUp();
        GpuEnabled = 0;  // a software window
        module = std::make_unique<YWindowsModule>();
        auto made = std::make_unique<YX11WindowSystem>();
        system = made.get();
        module->InitGUI(nullptr, nullptr, std::move(made));
        window = std::make_unique<TestGuiControl>(system);
        window->width = 100;
        window->height = 60;
        window->position = YPoint{900, 500};
        system->CreateNativeWindow(window.get(), YString("input"),
                                   {.position = window->position, .size = YPoint{100, 60}});
        GetGuiObject()->RegisterControl(window.get());
        system->ShowWindow(window.get());
        Display* x = system->GetDisplay().GetXDisplay();
        const auto handle = static_cast<Window>(system->GetNativeHandle(window.get()));
        ASSERT_TRUE(testsupport::WaitUntil([&] { return testsupport::IsShownOnScreen(x, handle); },
                                           [&](int32_t ms) { Pump(std::chrono::milliseconds(ms)); }));
        system->BringToFront(window.get());
        ASSERT_TRUE(testsupport::WaitUntil(
            [&] {
                Window focus = 0;
                int revert = 0;
                XGetInputFocus(x, &focus, &revert);
                return focus == handle;
            },
            [&](int32_t ms) { Pump(std::chrono::milliseconds(ms)); }));
        Pump(std::chrono::milliseconds(100));
        window->messages.clear();
    }
    // The test ends once the window manager has let the window go (see testsupport::IsManaged).
    void TearDown() override
    {
        const auto handle = static_cast<Window>(system->GetNativeHandle(window.get()));
        window.reset();
        Display* x = system->GetDisplay().GetXDisplay();
        XSync(x, False);
        EXPECT_TRUE(testsupport::WaitUntil([&] { return !testsupport::IsManaged(x, handle); },
                                           [&](int32_t ms) { Pump(std::chrono::milliseconds(ms)); }));
        module.reset();
        GuiSettingsTest::TearDown();
    }

    void Pump(std::chrono::milliseconds time)
    {
        Display* x = system->GetDisplay().GetXDisplay();
        const auto end = std::chrono::steady_clock::now() + time;
        while (std::chrono::steady_clock::now() < end) {
            XSync(x, False);
            if (system->ProcessPendingMessages() == 0) {
                pollfd fd{ConnectionNumber(x), POLLIN, 0};
                poll(&fd, 1, 10);
            }
        }
    }

    // Runs xdotool while the system takes its messages (characters off the key map come from
    // keys xdotool maps for the moment).
    void Xdotool(std::vector<std::string> arguments)
    {
        arguments.insert(arguments.begin(), "xdotool");
        std::vector<char*> argv;
        for (std::string& a : arguments)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        ASSERT_EQ(posix_spawnp(&pid, "xdotool", nullptr, nullptr, argv.data(), environ), 0);
        int status = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                FAIL() << "xdotool did not end";
            }
            Pump(std::chrono::milliseconds(10));
        }
        Pump(std::chrono::milliseconds(200));
    }

    // The messages of the given types, as (type, value) pairs.
    std::vector<std::pair<int32_t, int32_t>> Seen(std::initializer_list<int32_t> types) const
    {
        std::vector<std::pair<int32_t, int32_t>> seen;
        for (const ControlMessage& m : window->messages) {
            if (std::find(types.begin(), types.end(), m.type) == types.end())
                continue;
            const int32_t value = m.type == MessageWheel       ? m.wheelDelta
                                  : m.type == MessageCharacter ? m.character
                                                               : m.key;
            seen.emplace_back(m.type, value);
        }
        return seen;
    }

    std::unique_ptr<YWindowsModule> module;
    YX11WindowSystem* system = nullptr;
    std::unique_ptr<TestGuiControl> window;
};

using Pairs = std::vector<std::pair<int32_t, int32_t>>;

}  // namespace

TEST_F(X11WindowSystemInputDisplay, ClicksAndTheWheelArriveAsControlMessages)
{
    window->routeAnswers[MessageLeftDoubleClick] = 0;  // an untaken double click comes again as a press
    Xdotool({"mousemove", "910", "510", "click", "--repeat", "2", "--delay", "30", "1"});
    Xdotool({"click", "3", "click", "2", "click", "4", "click", "5"});
    EXPECT_EQ(Seen({0, 1, 2, 3, 4, 5, 6, 7, 8, 10}),
              (Pairs{{0, 0}, {3, 0}, {6, 0}, {0, 0}, {3, 0}, {1, 0}, {4, 0}, {2, 0}, {5, 0}, {10, 120}, {10, -120}}));
}

TEST_F(X11WindowSystemInputDisplay, KeysAndCharactersArriveAndAnUntakenAltF4AsksToClose)
{
    window->routeAnswers[MessageKeyDown] = 0;  // no key is taken
    window->queryCloseAnswer = false;          // and the window stays
    Xdotool({"key", "F1", "ctrl+h", "alt+F4"});
    // Under a window manager Alt's release goes to its grab: Alt is not held all the same.
    EXPECT_EQ(system->GetKeyState() & platform::KeyStateAlt, 0);
    Xdotool({"type", "--delay", "150", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"});
    const Pairs keys = Seen({13, 14});
    const Pairs expectedKeys = {{13, 0x70}, {14, 0x70}, {13, 0x11}, {13, 0x48}, {14, 0x11}, {14, 0x48},
                                {13, 0x12}, {13, 0x73}, {14, 0x12}, {14, 0x73}, {13, 0x41}, {14, 0x41}};
    // A window manager keeps Alt+F4 for itself: the window hears Alt go down, never F4 nor Alt's
    // release, and the close request is the window manager's.
    const Pairs managedKeys = {{13, 0x70}, {14, 0x70}, {13, 0x11}, {13, 0x48}, {14, 0x11},
                               {14, 0x48}, {13, 0x12}, {13, 0x41}, {14, 0x41}};
    const bool managed = system->GetDisplay().HasWindowManager();
    EXPECT_EQ(keys, managed ? managedKeys : expectedKeys);
    EXPECT_EQ(Seen({15}), (Pairs{{15, 0x61}, {15, 0xE9}, {15, 0x20AC}, {15, 0xD83D}, {15, 0xDE00}}));
    if (managed)
        EXPECT_EQ(window->CallCount("QueryClose"), 1);  // one close request, not one per key
    else
        EXPECT_GE(window->CallCount("QueryClose"), 1);
    EXPECT_TRUE(system->IsWindowVisible(window.get()));
}

namespace {

// XDND drops from a test source on its own connection onto a TestGuiControl window of the X11
// system; waits are for the source's answers, each bounded.
class X11WindowSystemDropDisplay : public GuiSettingsTest {
protected:
    void SetUp() override
    {
        GuiSettingsTest::SetUp();
        GpuEnabled = 0;
        module = std::make_unique<YWindowsModule>();
        auto made = std::make_unique<YX11WindowSystem>();
        system = made.get();
        module->InitGUI(nullptr, nullptr, std::move(made));
    }
    void TearDown() override
    {
        module.reset();
        GuiSettingsTest::TearDown();
    }

    // Takes the system's messages and serves the source until done, at most 5 s.
    bool PumpBoth(platform::DragSource& source, const std::function<bool()>& done)
    {
        Display* x = system->GetDisplay().GetXDisplay();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline) {
            XSync(x, False);
            system->ProcessPendingMessages();
            while (source.Handle()) {
            }
            if (done())
                return true;
            pollfd fds[2] = {{ConnectionNumber(x), POLLIN, 0}, {ConnectionNumber(source.x), POLLIN, 0}};
            poll(fds, 2, 100);
        }
        return false;
    }

    std::unique_ptr<YWindowsModule> module;
    YX11WindowSystem* system = nullptr;
};

}  // namespace

TEST_F(X11WindowSystemDropDisplay, DropsReachTheControlWithTheirPathsAndItsAnswerGoesBack)
{
    struct Case {
        const char* name;
        bool acceptsDrops, controlTakes;
        bool status, finished;  // the source's answers
        std::vector<std::vector<std::string>> dropped;
    };
    const std::vector<std::string> paths = {"/tmp/a b/\xC3\xA9.txt", "/tmp/x%y"};
    const Case cases[] = {
        {"taken", true, true, true, true, {paths}},
        {"refused by the control", true, false, true, false, {paths}},
        {"not taking drops", false, true, false, false, {}},
    };
    int32_t row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestGuiControl window(system);
        window.width = 60;
        window.height = 40;
        window.position = YPoint{700, 300 + 60 * row++};
        window.acceptsDrops = c.acceptsDrops;
        window.dropAnswer = c.controlTakes;
        system->CreateNativeWindow(&window, YString("drop"), {.position = window.position, .size = YPoint{60, 40}});
        GetGuiObject()->RegisterControl(&window);
        system->ShowWindow(&window);
        const auto handle = static_cast<Window>(system->GetNativeHandle(&window));
        {
            platform::DragSource source(
                "file:///tmp/a%20b/%C3%A9.txt\r\nhttp://example.org/x\r\nfile:///tmp/x%25y\r\n");
            // The accept flag reaches the window after its first paint.
            ASSERT_TRUE(PumpBoth(source, [&] { return window.paints >= 1; }));
            source.Send(handle, "XdndEnter", 5l << 24, static_cast<long>(source.Atom("text/uri-list")), 0, 0);
            source.Send(handle, "XdndPosition", 0, (310l << 16) | 710, CurrentTime,
                        static_cast<long>(source.Atom("XdndActionCopy")));
            ASSERT_TRUE(PumpBoth(source, [&] { return source.status.has_value(); }));
            EXPECT_EQ(*source.status, c.status);
            source.Send(handle, "XdndDrop", 0, CurrentTime, 0, 0);
            ASSERT_TRUE(PumpBoth(source, [&] { return source.finished.has_value(); }));
            EXPECT_EQ(*source.finished, c.finished);
        }
        EXPECT_EQ(window.droppedPaths, c.dropped);
        system->CloseNativeWindow(&window);
        GetGuiObject()->UnregisterControl(&window);
    }
}

namespace {

// YClipboard on the X11 system against xclip. The suite's name ends in "ClipboardDisplay": it
// runs apart from the other tests that use the display's clipboard.
class X11WindowSystemClipboardDisplay : public GuiSettingsTest {
protected:
    void SetUp() override
    {
        GuiSettingsTest::SetUp();
        module = std::make_unique<YWindowsModule>();
        auto made = std::make_unique<YX11WindowSystem>();
        system = made.get();
        module->InitGUI(nullptr, nullptr, std::move(made));
    }
    void TearDown() override
    {
        module.reset();
        GuiSettingsTest::TearDown();
    }

    // Runs xclip on the clipboard selection to its end while the system takes its messages
    // (which serves our selection); its standard output.
    std::string Xclip(std::vector<std::string> arguments)
    {
        arguments.insert(arguments.begin(), {"xclip", "-selection", "clipboard"});
        std::vector<char*> argv;
        for (std::string& a : arguments)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        int out[2];
        EXPECT_EQ(pipe2(out, O_CLOEXEC), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        const int spawned = posix_spawnp(&pid, "xclip", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        EXPECT_EQ(spawned, 0);
        std::string text;
        Display* x = system->GetDisplay().GetXDisplay();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // xclip -i leaves a process behind that keeps the selection and our pipe's end: the
        // one started ends once it has forked.
        int status = 0;
        bool ended = false, open = true;
        while ((open || !ended) && std::chrono::steady_clock::now() < deadline) {
            system->ProcessPendingMessages();
            XSync(x, False);
            pollfd fds[2] = {{out[0], POLLIN, 0}, {ConnectionNumber(x), POLLIN, 0}};
            poll(fds, 2, 10);
            if (open && fds[0].revents != 0) {
                char buffer[4096];
                const ssize_t n = read(out[0], buffer, sizeof buffer);
                if (n > 0)
                    text.append(buffer, static_cast<size_t>(n));
                else
                    open = false;
            }
            if (!ended && waitpid(pid, &status, WNOHANG) == pid) {
                ended = true;
                if (arguments.size() > 3 && arguments[3] == "-i")
                    open = false;
            }
        }
        close(out[0]);
        EXPECT_TRUE(ended) << "xclip did not end";
        return text;
    }

    // Hands bytes to xclip, which takes the selection in a process of its own.
    void GiveToXclip(const std::string& bytes, const std::string& target = "")
    {
        YClipboard::SetText(YString("before"));  // ours first: its taking-over reaches us
        const std::string file =
            (std::filesystem::temp_directory_path() / ("x11clip-" + std::to_string(getpid()))).string();
        std::ofstream(file, std::ios::binary) << bytes;
        std::vector<std::string> arguments = {"-i"};
        if (!target.empty())
            arguments.insert(arguments.end(), {"-t", target});
        arguments.push_back(file);
        Xclip(arguments);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (system->GetDisplay().OwnsClipboard() && std::chrono::steady_clock::now() < deadline) {
            system->ProcessPendingMessages();
            pollfd fd{ConnectionNumber(system->GetDisplay().GetXDisplay()), POLLIN, 0};
            poll(&fd, 1, 10);
        }
        std::filesystem::remove(file);
        ASSERT_FALSE(system->GetDisplay().OwnsClipboard()) << "xclip did not take the selection";
    }

    std::unique_ptr<YWindowsModule> module;
    YX11WindowSystem* system = nullptr;
};

}  // namespace

TEST_F(X11WindowSystemClipboardDisplay, TextsGoBothWaysWithOtherClients)
{
    YClipboard::SetText(YString(u"Gr\u00FC\u00DFe \u20AC"));
    EXPECT_EQ(Xclip({"-o"}), "Gr\xC3\xBC\xC3\x9F"
                             "e \xE2\x82\xAC");
    GiveToXclip("x\r\ny\rz");
    EXPECT_EQ(YClipboard::GetText(), YString("x\ny\nz"));
    GiveToXclip("\xE9", "STRING");
    EXPECT_EQ(YClipboard::GetText(), YString(u"\u00E9"));

    Display* x = system->GetDisplay().GetXDisplay();
    XSetSelectionOwner(x, XInternAtom(x, "CLIPBOARD", False), None, CurrentTime);
    XSync(x, False);
    try {
        YClipboard::GetText();
        ADD_FAILURE() << "no exception";
    } catch (const YException& e) {
        EXPECT_EQ(e.message.ToUTF8StdString().rfind("No data present in clipboard. ", 0), 0u);
    }
}

namespace {

// 1 MiB of UTF-8 text whose characters of two, three and four bytes fall across every boundary
// of the transfer's pieces.
std::string MebibyteOfText()
{
    const std::string unit = "ab\xC3\xA9 \xE2\x82\xAC\xF0\x9F\x98\x80\n";
    std::string text;
    text.reserve(1024 * 1024);
    for (size_t i = 0; text.size() + unit.size() + 1 <= 1024 * 1024; ++i)
        text.append(unit, 0, unit.size()).append(1, static_cast<char>('a' + i % 26));
    text.append(1024 * 1024 - text.size(), 'z');
    return text;
}

}  // namespace

TEST_F(X11WindowSystemClipboardDisplay, AMebibyteOfTextGoesBothWays)
{
    const std::string text = MebibyteOfText();
    YClipboard::SetText(GuiText(text));
    const std::string read = Xclip({"-o"});
    EXPECT_EQ(read.size(), text.size());
    EXPECT_TRUE(read == text);
    // Back shifted by one byte, so that other characters fall across the pieces' boundaries.
    ASSERT_EQ(text.back(), 'z');
    const std::string back = "x" + text.substr(0, text.size() - 1);
    GiveToXclip(back);
    const std::string got = YClipboard::GetText().ToUTF8StdString();
    EXPECT_EQ(got.size(), back.size());
    EXPECT_TRUE(got == back);
}

TEST_F(X11WindowSystemClipboardDisplay, ElementTreesInBothFormsSurviveOtherClients)
{
    BindCompressionStreams();
    YElement tree;
    tree.name = YString("Preset");
    tree.SetAttribute(YKey(YString("Gain")), GuiText("-3 dB \xE2\x82\xAC"));
    YElement* child = tree.AddChild(YString("Knob"));
    child->SetAttribute(YKey(YString("Value")), YString("0.25"));
    for (bool compact : {true, false}) {
        SCOPED_TRACE(compact);
        YClipboard::SetElement(tree, compact);
        const std::string text = Xclip({"-o"});
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(text[0] == '$', compact);
        GiveToXclip(text);  // read back from the other client, not from our own copy
        YElement back;
        YClipboard::GetElement(back);
        EXPECT_EQ(back.GetName().ToUTF8StdString(), "Preset");
        EXPECT_EQ(back.GetAttributeText(YKey(YString("Gain"))).ToUTF8StdString(), "-3 dB \xE2\x82\xAC");
        ASSERT_NE(back.firstChild, nullptr);
        EXPECT_EQ(back.firstChild->GetName().ToUTF8StdString(), "Knob");
        EXPECT_EQ(back.firstChild->GetAttributeText(YKey(YString("Value"))).ToUTF8StdString(), "0.25");
    }
}
