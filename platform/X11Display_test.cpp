// X11Display on a real display (suite names end in "Display": run under Xvfb). Input comes from
// xdotool (XTest); the suites that send it or grab the pointer end in "InputDisplay" and run
// one at a time. Waits are for events, each bounded. Shown windows keep apart from each other's
// and from the OpenGL drawer tests' windows (the top left corner and the bottom right one), whose
// pixels the server would otherwise draw over.

#include "platform/X11Display.h"

#include "platform/GlxPlatform.h"

#include "platform/X11Connection.h"

// GoogleTest before Xlib, whose macros (None, Success, ...) would break its headers.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "platform/X11DragSourceTestSupport.h"
#include "testsupport/DisplayWait.h"
#include "testsupport/PrivateXServer.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <functional>
#include <optional>
#include <csignal>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace platform;
using Code = NativeMessageCode;

namespace platform {

// Failures name the places and rectangles.
void PrintTo(const NativePoint& point, std::ostream* out)
{
    *out << point.x << "," << point.y;
}
void PrintTo(const NativeRect& rect, std::ostream* out)
{
    *out << "{" << rect.left << "," << rect.top << " - " << rect.right << "," << rect.bottom << "}";
}

}  // namespace platform

namespace {

struct Expected {
    Code code;
    int32_t key = 0;  // key or character
    uint8_t keyState = 0;
};

class X11WindowFixture : public ::testing::Test {
protected:
    std::unique_ptr<X11Display> display;
    NativeWindow window = 0;
    std::vector<NativeWindow> windows;  // made by MakeWindow
    std::vector<NativeMessage> received;

    void SetUp() override
    {
        display = X11Display::Open("");
        ASSERT_NE(display, nullptr);
        ASSERT_TRUE(display->RegisterWindowClass("YWindowTest", false));
    }
    // The windows go before the connection, and the test ends once the window manager has let
    // them go (see testsupport::IsManaged).
    void TearDown() override
    {
        for (NativeWindow made : windows)
            display->DestroyWindow(made);
        XSync(display->GetXDisplay(), False);
        EXPECT_TRUE(testsupport::WaitUntil(
            [&] {
                return std::none_of(windows.begin(), windows.end(), [&](NativeWindow made) {
                    return testsupport::IsManaged(display->GetXDisplay(), made);
                });
            },
            [&](int32_t ms) { Take(ms); }));
        display.reset();
    }

    // A shown window at the given place, focused and on top, with its first messages taken.
    void MakeWindow(NativeRect rect, bool inTaskBar = true)
    {
        NativeWindowParams params;
        params.className = "YWindowTest";
        params.title = "Test \xE2\x82\xAC";
        params.rect = rect;
        params.inTaskBar = inTaskBar;
        window = display->CreateWindow(params);
        ASSERT_NE(window, 0u);
        windows.push_back(window);
    }
    void ShowAndFocus()
    {
        display->ShowWindow(window, NativeShow::Normal);
        WaitShown();
        display->SetForeground(window);
        XSync(display->GetXDisplay(), False);
        ASSERT_TRUE(testsupport::WaitUntil([&] { return Focus() == window; }, [&](int32_t ms) { Take(ms); }));
        Pump([](const std::vector<NativeMessage>&) { return false; }, 100);
        received.clear();
    }
    // Until the window is on the screen (a window manager maps it in its own time).
    void WaitShown()
    {
        ASSERT_TRUE(testsupport::WaitUntil([&] { return testsupport::IsShownOnScreen(display->GetXDisplay(), window); },
                                           [&](int32_t ms) { Take(ms); }));
    }
    Window Focus() const
    {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(display->GetXDisplay(), &focus, &revert);
        return focus;
    }
    // Takes what arrives, waiting up to the time for it.
    void Take(int32_t milliseconds)
    {
        NativeMessage message;
        while (display->NextInput(message))
            received.push_back(std::move(message));
        display->Wait(milliseconds);
    }

    // Takes messages until done says so or the time is up; false when it is.
    bool Pump(const std::function<bool(const std::vector<NativeMessage>&)>& done, int milliseconds = 5000)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        for (;;) {
            NativeMessage message;
            while (display->NextInput(message))
                received.push_back(std::move(message));
            if (done(received))
                return true;
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                    .count();
            if (left <= 0)
                return false;
            display->Wait(static_cast<int32_t>(left));
        }
    }

    // The input messages received (moves, focus, paints and DPI changes left out).
    std::vector<NativeMessage> Input() const
    {
        std::vector<NativeMessage> input;
        for (const NativeMessage& m : received) {
            if (m.code != Code::MouseMove && m.code != Code::Paint && m.code != Code::SetFocus &&
                m.code != Code::KillFocus && m.code != Code::Move && m.code != Code::Size && m.code != Code::DpiChanged)
                input.push_back(m);
        }
        return input;
    }

    std::string Describe() const
    {
        std::string text;
        for (const NativeMessage& m : Input())
            text += " " + std::to_string(static_cast<uint32_t>(m.code)) + ":" +
                    std::to_string(m.code == Code::Char ? m.character : m.key);
        return text;
    }

    void ExpectInput(const std::vector<Expected>& expected)
    {
        ASSERT_TRUE(Pump([&](const std::vector<NativeMessage>&) { return Input().size() >= expected.size(); }))
            << "got " << Input().size() << " of " << expected.size() << " messages" << Describe();
        const std::vector<NativeMessage> input = Input();
        ASSERT_EQ(input.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(input[i].window, window) << i;
            EXPECT_EQ(input[i].code, expected[i].code) << i;
            const int32_t value = input[i].code == Code::Char         ? input[i].character
                                  : input[i].code == Code::MouseWheel ? input[i].wheelDelta
                                                                      : input[i].key;
            EXPECT_EQ(value, expected[i].key) << i;
            EXPECT_EQ(input[i].keyState, expected[i].keyState) << i;
        }
    }

    // Runs xdotool while taking our messages: a character that is not on the keyboard goes
    // through a key that xdotool maps for the moment, so its events must be read before the
    // map is restored.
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
            NativeMessage message;
            while (display->NextInput(message))
                received.push_back(std::move(message));
            display->Wait(10);  // wakes at once for events; the child's end is looked at each time
        }
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
};

class X11WindowDisplay : public X11WindowFixture {};
class X11WindowInputDisplay : public X11WindowFixture {};

std::vector<Atom> AtomList(Display* x, Window window, const char* property)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<Atom> atoms;
    if (XGetWindowProperty(x, window, XInternAtom(x, property, False), 0, 64, False, AnyPropertyType, &type, &format,
                           &count, &after, &data) == Success &&
        data != nullptr) {
        atoms.assign(reinterpret_cast<Atom*>(data), reinterpret_cast<Atom*>(data) + count);
        XFree(data);
    }
    return atoms;
}

}  // namespace

TEST_F(X11WindowDisplay, WindowsAreMadeUnmappedUndecoratedWithTheirClass)
{
    MakeWindow({400, 30, 600, 130}, false);
    Display* x = display->GetXDisplay();
    XWindowAttributes attributes{};
    ASSERT_TRUE(XGetWindowAttributes(x, window, &attributes));
    EXPECT_EQ(attributes.map_state, IsUnmapped);
    EXPECT_FALSE(display->IsWindowVisible(window));
    // The program's name, not the class's, for the taskbars; the process and its machine.
    XClassHint hint{};
    ASSERT_TRUE(XGetClassHint(x, window, &hint));
    EXPECT_STREQ(hint.res_name, "platform_tests");
    EXPECT_STREQ(hint.res_class, "platform_tests");
    XFree(hint.res_name);
    XFree(hint.res_class);
    EXPECT_EQ(AtomList(x, window, "_NET_WM_PID"), std::vector<Atom>{static_cast<Atom>(getpid())});
    char host[256] = {};
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    XTextProperty machine{};
    ASSERT_TRUE(XGetWMClientMachine(x, window, &machine));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(machine.value), machine.nitems), host);
    XFree(machine.value);
    EXPECT_EQ(AtomList(x, window, "_NET_WM_STATE"),
              std::vector<Atom>{XInternAtom(x, "_NET_WM_STATE_SKIP_TASKBAR", False)});
    const std::vector<Atom> motif = AtomList(x, window, "_MOTIF_WM_HINTS");
    ASSERT_EQ(motif.size(), 5u);
    EXPECT_EQ(motif[0], 2u);  // decorations given ...
    EXPECT_EQ(motif[2], 0u);  // ... as none
    EXPECT_EQ(AtomList(x, window, "WM_PROTOCOLS"), std::vector<Atom>{XInternAtom(x, "WM_DELETE_WINDOW", False)});

    // Showing paints the window whole; moving and sizing come back as messages.
    display->ShowWindow(window, NativeShow::Normal);
    EXPECT_TRUE(display->IsWindowVisible(window));
    display->SetWindowRect(window, {180, 140, 480, 290});
    ASSERT_TRUE(Pump([](const std::vector<NativeMessage>& m) {
        return std::any_of(m.begin(), m.end(), [](const NativeMessage& n) { return n.code == Code::Size; });
    }));
    ASSERT_FALSE(received.empty());
    EXPECT_EQ(received[0].code, Code::Paint);
    EXPECT_EQ(received[0].rect, (NativeRect{0, 0, 200, 100}));
    const auto move = std::find_if(received.begin(), received.end(), [](auto& m) { return m.code == Code::Move; });
    const auto size = std::find_if(received.begin(), received.end(), [](auto& m) { return m.code == Code::Size; });
    ASSERT_NE(move, received.end());
    EXPECT_EQ(move->x, 180);
    EXPECT_EQ(move->y, 140);
    EXPECT_EQ(size->width, 300);
    EXPECT_EQ(size->height, 150);
    EXPECT_EQ(size->sizeKind, SizeRestored);
    NativeRect rect;
    ASSERT_TRUE(display->GetWindowRect(window, rect));
    EXPECT_EQ(rect, (NativeRect{180, 140, 480, 290}));
    EXPECT_EQ(display->ClientToScreen(window, {5, 6}), (NativePoint{185, 146}));

    // A window-manager close request.
    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = window;
    close.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
    XSendEvent(x, window, False, NoEventMask, &close);
    received.clear();
    EXPECT_TRUE(Pump([](const std::vector<NativeMessage>& m) { return !m.empty() && m.back().code == Code::Close; }));

    display->ShowWindow(window, NativeShow::Hide);
    EXPECT_FALSE(display->IsWindowVisible(window));
    display->DestroyWindow(window);
    EXPECT_FALSE(display->WindowExists(window));
}

TEST_F(X11WindowDisplay, PresentedPixelsReachTheWindow)
{
    constexpr int Width = 256, Height = 160;
    MakeWindow({300, 20, 300 + Width, 20 + Height});
    display->ShowWindow(window, NativeShow::Normal);
    WaitShown();
    Display* x = display->GetXDisplay();
    std::vector<uint32_t> pixels(Width * Height);
    for (int y = 0; y < Height; ++y) {
        for (int i = 0; i < Width; ++i)
            pixels[y * Width + i] = 0xFF000000u | ((7u * i & 255) << 16) | ((13u * y & 255) << 8) | 0x5A;
    }
    // Each present changes only its rectangle, whether its pixels go through the shared image
    // (a large one) or in the request (a small one, which waits for no answer of the server).
    struct Case {
        NativeRect rect;
        uint32_t colour;
        bool small;
    };
    const Case cases[] = {
        {{0, 0, Width, Height}, 0, false},
        {{4, 8, 20, 12}, 0xFF123456u, true},
        {{0, 40, Width, Height}, 0xFF00FF00u, false},
        {{100, 50, 140, 60}, 0xFF0000FFu, true},
    };
    for (const Case& c : cases) {
        for (int y = c.rect.top; y < c.rect.bottom && c.colour != 0; ++y) {
            for (int i = c.rect.left; i < c.rect.right; ++i)
                pixels[y * Width + i] = c.colour ^ static_cast<uint32_t>(i + y);
        }
        const unsigned long next = NextRequest(x);
        display->Present(window, pixels.data(), Width, Width, Height, c.rect);
        if (c.small) {
            EXPECT_EQ(NextRequest(x), next + 1) << c.rect.left;
        }
        XImage* image = XGetImage(x, window, 0, 0, Width, Height, AllPlanes, ZPixmap);
        ASSERT_NE(image, nullptr);
        int differing = 0;
        for (int y = 0; y < Height; ++y) {
            for (int i = 0; i < Width; ++i)
                differing += (XGetPixel(image, i, y) & 0xFFFFFF) != (pixels[y * Width + i] & 0xFFFFFF);
        }
        XDestroyImage(image);
        EXPECT_EQ(differing, 0) << c.rect.left << "," << c.rect.top;
    }
}

TEST_F(X11WindowInputDisplay, CaptureEndsWithCaptureChanged)
{
    MakeWindow({300, 300, 340, 340});
    display->ShowWindow(window, NativeShow::Normal);
    WaitShown();
    EXPECT_TRUE(display->SetCapture(window));
    display->ReleaseCapture();
    EXPECT_TRUE(display->SetCapture(window));
    display->ShowWindow(window, NativeShow::Hide);  // the server breaks the grab
    ASSERT_TRUE(Pump([](const std::vector<NativeMessage>& m) {
        return std::count_if(m.begin(), m.end(), [](auto& n) { return n.code == Code::CaptureChanged; }) >= 2;
    }));
    display->ReleaseCapture();  // nothing held any more
    Pump([](const std::vector<NativeMessage>&) { return false; }, 50);
    EXPECT_EQ(std::count_if(received.begin(), received.end(), [](auto& n) { return n.code == Code::CaptureChanged; }),
              2);
}

TEST_F(X11WindowDisplay, MonitorsCoverTheScreen)
{
    const std::vector<NativeMonitor> monitors = display->GetMonitors();
    ASSERT_FALSE(monitors.empty());
    Display* x = display->GetXDisplay();
    EXPECT_EQ(monitors[0].bounds, (NativeRect{0, 0, DisplayWidth(x, 0), DisplayHeight(x, 0)}));
    EXPECT_TRUE(monitors[0].primary);
    EXPECT_FALSE(monitors[0].workArea.IsEmpty());
    EXPECT_GT(display->GetDpi(), 0);
}

// A fast spin: the notches already queued in one direction arrive as one message with their
// sum; a turn the other way starts the next.
TEST_F(X11WindowInputDisplay, QueuedNotchesOfOneDirectionArriveAsOneWheelMessage)
{
    MakeWindow({900, 500, 1000, 560});
    ShowAndFocus();
    Xdotool({"mousemove", "910", "510"});
    Display* sender = XOpenDisplay(nullptr);
    ASSERT_NE(sender, nullptr);
    for (unsigned int button : {5u, 5u, 5u, 5u, 5u, 4u, 4u}) {
        XTestFakeButtonEvent(sender, button, True, CurrentTime);
        XTestFakeButtonEvent(sender, button, False, CurrentTime);
    }
    XSync(sender, False);
    XCloseDisplay(sender);
    ExpectInput({
        {Code::MouseWheel, -600, 0},
        {Code::MouseWheel, 240, 0},
    });
}

TEST_F(X11WindowInputDisplay, ClicksWheelAndDoubleClicksArriveAsButtonMessages)
{
    MakeWindow({900, 500, 1000, 560});
    ShowAndFocus();
    Xdotool({"mousemove", "910", "510"});
    // Three quick presses: down, double click, then a plain down again.
    Xdotool({"click", "--repeat", "3", "--delay", "20", "1"});
    Xdotool({"click", "3", "click", "2", "click", "4", "click", "5"});
    ExpectInput({
        {Code::LeftButtonDown, 0, KeyStateLeftButton},
        {Code::LeftButtonUp, 0, 0},
        {Code::LeftButtonDoubleClick, 0, KeyStateLeftButton},
        {Code::LeftButtonUp, 0, 0},
        {Code::LeftButtonDown, 0, KeyStateLeftButton},
        {Code::LeftButtonUp, 0, 0},
        {Code::RightButtonDown, 0, KeyStateRightButton},
        {Code::RightButtonUp, 0, 0},
        {Code::MiddleButtonDown, 0, KeyStateMiddleButton},
        {Code::MiddleButtonUp, 0, 0},
        {Code::MouseWheel, 120, 0},
        {Code::MouseWheel, -120, 0},
    });
    const std::vector<NativeMessage> input = Input();
    EXPECT_EQ(input[0].x, 10);
    EXPECT_EQ(input[0].y, 10);
    EXPECT_EQ(input.back().x, 10);
    EXPECT_EQ(input.back().y, 10);
}

TEST_F(X11WindowInputDisplay, KeysGiveVirtualKeysAndCharactersUtf16Units)
{
    MakeWindow({900, 600, 1000, 660});
    ShowAndFocus();
    Xdotool({"key", "F1", "ctrl+h"});
    Xdotool({"type", "--delay", "150", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"});
    std::vector<Expected> expected = {
        {Code::KeyDown, 0x70, 0},
        {Code::KeyUp, 0x70, 0},
        {Code::KeyDown, 0x11, KeyStateControl},
        {Code::KeyDown, 0x48, KeyStateControl},
        {Code::KeyUp, 0x11, 0},  // xdotool lets go of the modifier first
        {Code::KeyUp, 0x48, 0},
        {Code::KeyDown, 0x41, 0},
        {Code::Char, 0x61, 0},
        {Code::KeyUp, 0x41, 0},
    };
    // Characters outside the key map come from keys xdotool maps for the moment: they give no
    // virtual key, only their characters.
    for (int unit : {0xE9, 0x20AC, 0xD83D, 0xDE00})
        expected.push_back({Code::Char, unit, 0});
    ExpectInput(expected);
}

namespace {

class X11DropDisplay : public X11WindowFixture {
protected:
    // Takes our messages and serves the source until done, at most 5 s.
    bool PumpBoth(DragSource& source, const std::function<bool()>& done)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline) {
            NativeMessage message;
            while (display->NextInput(message))
                received.push_back(std::move(message));
            while (source.Handle()) {
            }
            if (done())
                return true;
            pollfd fds[2] = {{ConnectionNumber(display->GetXDisplay()), POLLIN, 0},
                             {ConnectionNumber(source.x), POLLIN, 0}};
            poll(fds, 2, 100);
        }
        return false;
    }

    void Drag(DragSource& source)
    {
        source.Send(window, "XdndEnter", 5l << 24, static_cast<long>(source.Atom("text/uri-list")), 0, 0);
        source.Send(window, "XdndPosition", 0, (505l << 16) | 505, CurrentTime,
                    static_cast<long>(source.Atom("XdndActionCopy")));
        ASSERT_TRUE(PumpBoth(source, [&] { return source.status.has_value(); }));
    }
};

}  // namespace

TEST_F(X11DropDisplay, DroppedFileUrisGiveTheirPathsAndTheAnswerGoesBack)
{
    MakeWindow({500, 500, 560, 540});
    display->ShowWindow(window, NativeShow::Normal);
    display->SetAcceptDrops(window, true);
    DragSource source("file:///tmp/a%20b/%C3%A9.txt\r\nhttp://example.org/x\r\nfile:///tmp/x%25y\r\n");
    Drag(source);
    EXPECT_TRUE(*source.status);
    source.Send(window, "XdndDrop", 0, CurrentTime, 0, 0);
    ASSERT_TRUE(PumpBoth(source, [&] {
        return std::any_of(received.begin(), received.end(), [](auto& m) { return m.code == Code::DropFiles; });
    }));
    const auto drop = std::find_if(received.begin(), received.end(), [](auto& m) { return m.code == Code::DropFiles; });
    EXPECT_EQ(drop->window, window);
    EXPECT_EQ(drop->paths, (std::vector<std::string>{"/tmp/a b/\xC3\xA9.txt", "/tmp/x%y"}));
    EXPECT_FALSE(source.finished.has_value());
    display->FinishDrop(window, true);
    ASSERT_TRUE(PumpBoth(source, [&] { return source.finished.has_value(); }));
    EXPECT_TRUE(*source.finished);
    EXPECT_EQ(source.finishedAction, source.Atom("XdndActionCopy"));
}

TEST_F(X11DropDisplay, AWindowNotTakingDropsRefusesThem)
{
    MakeWindow({500, 560, 560, 600});
    display->ShowWindow(window, NativeShow::Normal);
    display->SetAcceptDrops(window, true);
    display->SetAcceptDrops(window, false);
    Display* x = display->GetXDisplay();
    EXPECT_TRUE(AtomList(x, window, "XdndAware").empty());
    DragSource source("file:///tmp/a\r\n");
    Drag(source);
    EXPECT_FALSE(*source.status);
    source.Send(window, "XdndDrop", 0, CurrentTime, 0, 0);
    ASSERT_TRUE(PumpBoth(source, [&] { return source.finished.has_value(); }));
    EXPECT_FALSE(*source.finished);
    EXPECT_TRUE(std::none_of(received.begin(), received.end(), [](auto& m) { return m.code == Code::DropFiles; }));
}

TEST_F(X11WindowDisplay, TheMessageBoxRunsTheOtherWindowsUntilItsButtonIsTaken)
{
    MakeWindow({20, 700, 60, 740});
    display->ShowWindow(window, NativeShow::Normal);
    Display* x = display->GetXDisplay();
    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = window;
    close.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
    XSendEvent(x, window, False, NoEventMask, &close);

    Display* other = OpenXDisplay("");
    ASSERT_NE(other, nullptr);
    int pumps = 0;
    std::string title;
    const bool shown = display->ShowMessageBox("Something failed.\nSecond line \xE2\x82\xAC", "Error", [&] {
        ++pumps;
        NativeMessage message;
        while (display->NextInput(message))
            received.push_back(std::move(message));
        if (!title.empty())
            return;
        // Another client finds the box by its title and presses Return in it (until it is
        // found, each pump asks for another one by a close request to our window). Under a
        // window manager the box soon sits inside a frame, so the search goes below the root's
        // children too.
        const auto findByName = [&](auto& self, Window parentWindow, int depth) -> Window {
            Window root = 0, parent = 0, *children = nullptr;
            unsigned int count = 0;
            if (!XQueryTree(other, parentWindow, &root, &parent, &children, &count))
                return 0;
            Window found = 0;
            for (unsigned int i = 0; i < count && found == 0; ++i) {
                char* name = nullptr;
                if (XFetchName(other, children[i], &name) && name != nullptr) {
                    if (std::string(name) == "Error")
                        found = children[i];
                    XFree(name);
                }
                if (found == 0 && depth > 0)
                    found = self(self, children[i], depth - 1);
            }
            if (children != nullptr)
                XFree(children);
            return found;
        };
        if (const Window box = findByName(findByName, DefaultRootWindow(other), 2); box != 0) {
            title = "Error";
            XEvent key{};
            key.xkey.type = KeyPress;
            key.xkey.window = box;
            key.xkey.root = DefaultRootWindow(other);
            key.xkey.keycode = XKeysymToKeycode(other, XK_Return);
            key.xkey.same_screen = True;
            XSendEvent(other, box, False, KeyPressMask, &key);
            XFlush(other);
        }
        if (title.empty()) {
            XEvent again = close;
            XSendEvent(other, window, False, NoEventMask, &again);
            XFlush(other);
        }
    });
    CloseXDisplay(other);
    EXPECT_TRUE(shown);
    EXPECT_EQ(title, "Error");
    EXPECT_GE(pumps, 1);
    EXPECT_TRUE(std::any_of(received.begin(), received.end(),
                            [&](const NativeMessage& m) { return m.code == Code::Close && m.window == window; }));
}

TEST_F(X11WindowDisplay, HintsOwnerAndGlClassReachTheWindowManager)
{
    MakeWindow({200, 200, 300, 260});
    const NativeWindow first = window;
    Display* x = display->GetXDisplay();
    display->SetSizeLimits(first, 50, 40, 400, 300);
    XSizeHints hints{};
    long supplied = 0;
    ASSERT_TRUE(XGetWMNormalHints(x, first, &hints, &supplied));
    EXPECT_TRUE(hints.flags & PMinSize);
    EXPECT_TRUE(hints.flags & PMaxSize);
    EXPECT_TRUE(hints.flags & USPosition);
    EXPECT_EQ(hints.min_width, 50);
    EXPECT_EQ(hints.min_height, 40);
    EXPECT_EQ(hints.max_width, 400);
    EXPECT_EQ(hints.max_height, 300);

    MakeWindow({220, 220, 260, 260});
    display->SetOwner(window, first);
    Window owner = 0;
    ASSERT_TRUE(XGetTransientForHint(x, window, &owner));
    EXPECT_EQ(owner, first);
    display->SetOwner(window, 0);
    EXPECT_FALSE(XGetTransientForHint(x, window, &owner));

    EXPECT_TRUE(display->SetParent(window, first));
    EXPECT_EQ(display->GetRootWindow(window), first);
    // An embedded window keeps its place on the screen: 20, 20 inside its parent.
    NativeRect kept;
    ASSERT_TRUE(display->GetWindowRect(window, kept));
    EXPECT_EQ(kept, (NativeRect{220, 220, 260, 260}));
    XWindowAttributes attributes{};
    ASSERT_TRUE(XGetWindowAttributes(x, window, &attributes));
    EXPECT_EQ((NativePoint{attributes.x, attributes.y}), (NativePoint{20, 20}));
    EXPECT_TRUE(display->SetParent(window, 0));
    EXPECT_EQ(display->GetRootWindow(window), window);
    ASSERT_TRUE(display->GetWindowRect(window, kept));
    EXPECT_EQ(kept, (NativeRect{220, 220, 260, 260}));

    // A GL class takes the visual of the GLX layer's double-buffered config.
    ASSERT_TRUE(display->RegisterWindowClass("YWindowTestGL", true));
    NativeWindowParams params;
    params.className = "YWindowTestGL";
    params.rect = {10, 10, 50, 50};
    const NativeWindow gl = display->CreateWindow(params);
    ASSERT_NE(gl, 0u);
    GlxConfig config = ChooseGlxConfig(x);
    ASSERT_NE(config, nullptr);
    EXPECT_TRUE(WindowHasConfigVisual(x, config, gl));
    EXPECT_EQ(display->CreateWindow(NativeWindowParams{"unregistered", "", {0, 0, 10, 10}, true}), 0u);
}

TEST_F(X11WindowDisplay, ImageCursorsAndTheDragFrame)
{
    MakeWindow({600, 100, 640, 140});
    std::vector<uint32_t> pixels(16 * 16, 0x80FF0000u);
    const NativeCursor cursor = display->CreateImageCursor(pixels.data(), 16, 16, 40, -3);  // hot spot clamped
    EXPECT_NE(cursor, 0u);
    display->SetImageCursor(window, cursor);
    for (int32_t type = 0; type < StdCursorCount; ++type)
        display->SetStandardCursor(window, StdCursorFromNumber(type));
    display->DestroyCursor(cursor);
    EXPECT_EQ(display->CreateImageCursor(pixels.data(), 0, 16, 0, 0), 0u);
    EXPECT_EQ(TakeXErrorText(display->GetXDisplay()), "");

    // The frame inverts the screen's pixels; the same call again restores them.
    Display* x = display->GetXDisplay();
    const Window root = DefaultRootWindow(x);
    const NativeRect frame{1240, 10, 1270, 30};
    const auto grab = [&] {
        XImage* image = XGetImage(x, root, frame.left, frame.top, 30, 20, AllPlanes, ZPixmap);
        std::vector<unsigned long> values;
        for (int y = 0; y < 20; ++y) {
            for (int i = 0; i < 30; ++i)
                values.push_back(XGetPixel(image, i, y) & 0xFFFFFF);
        }
        XDestroyImage(image);
        return values;
    };
    const std::vector<unsigned long> before = grab();
    display->InvertScreenFrame(frame);
    const std::vector<unsigned long> inverted = grab();
    EXPECT_EQ(inverted[0], before[0] ^ 0xFFFFFF);             // a corner of the outline
    EXPECT_EQ(inverted[10 * 30 + 15], before[10 * 30 + 15]);  // inside, untouched
    display->InvertScreenFrame(frame);
    EXPECT_EQ(grab(), before);
}

TEST_F(X11WindowInputDisplay, WarpsAreDroppedAndLeavingIsTrackedOnce)
{
    MakeWindow({900, 400, 1000, 460});
    ShowAndFocus();
    display->WarpPointer({910, 410});
    EXPECT_EQ(display->GetCursorPos(), (NativePoint{910, 410}));
    Xdotool({"mousemove", "920", "415"});
    ASSERT_TRUE(Pump([](const std::vector<NativeMessage>& m) {
        return std::any_of(m.begin(), m.end(), [](auto& n) { return n.code == Code::MouseMove; });
    }));
    const auto moves = [&] {
        std::vector<NativePoint> points;
        for (const NativeMessage& m : received) {
            if (m.code == Code::MouseMove)
                points.push_back({m.x, m.y});
        }
        return points;
    };
    EXPECT_EQ(moves(), (std::vector<NativePoint>{{20, 15}}));  // the warp's own move is dropped

    display->TrackMouseLeave(window);
    Xdotool({"mousemove", "800", "300", "mousemove", "920", "415", "mousemove", "800", "300"});
    Pump([](const std::vector<NativeMessage>&) { return false; }, 200);
    EXPECT_EQ(std::count_if(received.begin(), received.end(), [](auto& m) { return m.code == Code::MouseLeave; }), 1);
}

// Over one of our windows the pointer's place comes from its last event, with no request to
// the server; once it has left them, the server is asked again.
TEST_F(X11WindowInputDisplay, ThePointerOverOurWindowIsKnownFromItsEvents)
{
    MakeWindow({900, 400, 1000, 460});
    ShowAndFocus();
    Display* x = display->GetXDisplay();
    Xdotool({"mousemove", "930", "420"});
    ASSERT_TRUE(Pump([](const std::vector<NativeMessage>& m) {
        return std::any_of(m.begin(), m.end(), [](auto& n) { return n.code == Code::MouseMove; });
    }));
    const unsigned long next = NextRequest(x);
    EXPECT_EQ(display->GetCursorPos(), (NativePoint{930, 420}));
    EXPECT_EQ(NextRequest(x), next);
    Xdotool({"mousemove", "800", "300"});
    Pump([](const std::vector<NativeMessage>&) { return false; }, 200);
    EXPECT_EQ(display->GetCursorPos(), (NativePoint{800, 300}));
}

// The pointer taken away by a grab of another window is a leave; a window closed over the pointer
// gives the window below a move where the pointer stands, as does the end of the grab.
TEST_F(X11WindowInputDisplay, AGrabElsewhereLeavesAndAnEntryWithoutMotionMoves)
{
    MakeWindow({900, 400, 1000, 460});
    const NativeWindow below = window;
    ShowAndFocus();
    Xdotool({"mousemove", "920", "415"});
    const auto count = [&](Code code, NativeWindow of) {
        return std::count_if(received.begin(), received.end(),
                             [&](const NativeMessage& m) { return m.code == code && m.window == of; });
    };
    const auto settle = [&] { Pump([](const std::vector<NativeMessage>&) { return false; }, 200); };
    settle();
    received.clear();

    // Another of our windows takes the pointer, away from under it: the window below leaves.
    MakeWindow({100, 100, 140, 140});
    const NativeWindow grabber = window;
    display->ShowWindow(grabber, NativeShow::Normal);
    WaitShown();
    display->TrackMouseLeave(below);
    ASSERT_TRUE(display->SetCapture(grabber));
    ASSERT_TRUE(Pump([&](const std::vector<NativeMessage>&) { return count(Code::MouseLeave, below) == 1; }))
        << "no leave for the grab";
    // The grab ends over the window below: a move where the pointer stands.
    received.clear();
    display->ReleaseCapture();
    ASSERT_TRUE(Pump([&](const std::vector<NativeMessage>&) { return count(Code::MouseMove, below) >= 1; }))
        << "no move at the end of the grab";
    const auto lastMove = [&] {
        NativePoint at{-1, -1};
        for (const NativeMessage& m : received)
            if (m.code == Code::MouseMove && m.window == below)
                at = {m.x, m.y};
        return at;
    };
    EXPECT_EQ(lastMove(), (NativePoint{20, 15}));

    // A window shown over the pointer and hidden again: the window below hears a move, no more.
    MakeWindow({880, 380, 960, 440});
    const NativeWindow over = window;
    display->ShowWindow(over, NativeShow::Normal);
    WaitShown();
    settle();
    received.clear();
    display->ShowWindow(over, NativeShow::Hide);
    ASSERT_TRUE(Pump([&](const std::vector<NativeMessage>&) { return count(Code::MouseMove, below) >= 1; }))
        << "no move when the window over the pointer went";
    EXPECT_EQ(lastMove(), (NativePoint{20, 15}));
    EXPECT_EQ(count(Code::MouseLeave, below), 0);
}

TEST_F(X11WindowDisplay, WindowManagerStatesGiveMaximisedSizesAndMinimisedWindows)
{
    if (display->HasWindowManager())
        GTEST_SKIP() << "the test writes the states a window manager owns (WindowManagerDisplay follows one)";
    MakeWindow({700, 100, 760, 140});
    display->ShowWindow(window, NativeShow::Normal);
    Display* x = display->GetXDisplay();
    // What a window manager writes when it maximises or minimises a window.
    const Atom states[2] = {XInternAtom(x, "_NET_WM_STATE_MAXIMIZED_VERT", False),
                            XInternAtom(x, "_NET_WM_STATE_MAXIMIZED_HORZ", False)};
    XChangeProperty(x, window, XInternAtom(x, "_NET_WM_STATE", False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(states), 2);
    XResizeWindow(x, window, 90, 50);
    ASSERT_TRUE(Pump([](const std::vector<NativeMessage>& m) {
        return std::any_of(m.begin(), m.end(), [](auto& n) { return n.code == Code::Size; });
    }));
    const auto size = std::find_if(received.begin(), received.end(), [](auto& m) { return m.code == Code::Size; });
    EXPECT_EQ(size->sizeKind, SizeMaximized);
    EXPECT_EQ(size->width, 90);
    EXPECT_EQ(size->height, 50);

    EXPECT_FALSE(display->IsWindowMinimized(window));
    const long iconic[2] = {IconicState, 0};
    const Atom wmState = XInternAtom(x, "WM_STATE", False);
    XChangeProperty(x, window, wmState, wmState, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(iconic),
                    2);
    EXPECT_TRUE(display->IsWindowMinimized(window));
    EXPECT_TRUE(display->IsWindowVisible(window));  // minimised windows stay shown
}

// Viewable: shown and mapped, as the events tell, without a round trip. A minimised window (a
// window manager unmaps it) or one that another client unmaps is shown but not viewable.
TEST_F(X11WindowDisplay, AShownWindowIsViewableWhileItIsMapped)
{
    MakeWindow({700, 200, 760, 240});
    EXPECT_FALSE(display->IsWindowViewable(window));
    const bool managed = display->HasWindowManager();
    display->ShowWindow(window, NativeShow::Normal);
    // Without a window manager the server maps it before any later request.
    if (!managed) {
        EXPECT_TRUE(display->IsWindowViewable(window));
    }
    const auto viewable = [&](bool wanted) {
        return Pump([&](const std::vector<NativeMessage>&) { return display->IsWindowViewable(window) == wanted; });
    };
    ASSERT_TRUE(viewable(true));
    // Away: minimised where a window manager does it, else unmapped by another client.
    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    if (managed)
        display->ShowWindow(window, NativeShow::Minimize);
    else
        XUnmapWindow(other, window);
    XSync(other, False);
    EXPECT_TRUE(viewable(false));
    EXPECT_TRUE(display->IsWindowVisible(window));  // still shown
    // The window manager tells of the minimised state before it unmaps the window; a map asked
    // for while the window is still mapped would be no request to it at all.
    EXPECT_TRUE(Pump([&](const std::vector<NativeMessage>&) {
        XWindowAttributes attributes{};
        return XGetWindowAttributes(other, window, &attributes) != 0 && attributes.map_state == IsUnmapped;
    }));
    if (managed)
        display->ShowWindow(window, NativeShow::Restore);
    else
        XMapWindow(other, window);
    XSync(other, False);
    EXPECT_TRUE(viewable(true));
    XCloseDisplay(other);
}

TEST_F(X11WindowInputDisplay, AFocusLossNamesOurWindowThatTakesTheFocus)
{
    MakeWindow({900, 300, 940, 340});
    const NativeWindow first = window;
    ShowAndFocus();
    MakeWindow({950, 300, 990, 340});
    const NativeWindow second = window;
    display->ShowWindow(second, NativeShow::Normal);
    WaitShown();
    display->SetFocus(first);
    display->SetFocus(second);
    ASSERT_TRUE(Pump([&](const std::vector<NativeMessage>& m) {
        return std::any_of(m.begin(), m.end(), [&](auto& n) { return n.code == Code::SetFocus && n.window == second; });
    }));
    const auto lost = std::find_if(received.begin(), received.end(),
                                   [&](auto& m) { return m.code == Code::KillFocus && m.window == first; });
    ASSERT_NE(lost, received.end());
    EXPECT_EQ(lost->otherWindow, second);
    // A window manager follows the focus into its _NET_ACTIVE_WINDOW in its own time.
    EXPECT_TRUE(testsupport::WaitUntil([&] { return display->GetForegroundWindow() == second; },
                                       [&](int32_t ms) { Take(ms); }));
}

// A key held in the last input is let go while another client has the keyboard (a window
// manager's grab for its Alt+F4 takes Alt's release): the grab's focus change ends it. A pointer
// grab the server refuses is no capture, and the window hears so.
TEST_F(X11WindowInputDisplay, AGrabEndsHeldKeysAndARefusedGrabIsNoCapture)
{
    MakeWindow({900, 700, 960, 740});
    ShowAndFocus();
    Xdotool({"keydown", "alt"});
    ExpectInput({{Code::KeyDown, 0x12, KeyStateAlt}});
    EXPECT_EQ(display->GetKeyState() & KeyStateAlt, KeyStateAlt);

    Display* other = OpenXDisplay("");
    ASSERT_NE(other, nullptr);
    const Window root = DefaultRootWindow(other);
    ASSERT_EQ(XGrabKeyboard(other, root, False, GrabModeAsync, GrabModeAsync, CurrentTime), GrabSuccess);
    XSync(other, False);
    Xdotool({"keyup", "alt"});
    XUngrabKeyboard(other, CurrentTime);
    XSync(other, False);
    EXPECT_TRUE(testsupport::WaitUntil([&] { return (display->GetKeyState() & KeyStateAlt) == 0; },
                                       [&](int32_t ms) { Take(ms); }));

    ASSERT_EQ(XGrabPointer(other, root, False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None, None, CurrentTime),
              GrabSuccess);
    XSync(other, False);
    received.clear();
    EXPECT_FALSE(display->SetCapture(window));
    EXPECT_TRUE(Pump([&](const std::vector<NativeMessage>& m) {
        return std::any_of(m.begin(), m.end(),
                           [&](auto& n) { return n.code == Code::CaptureChanged && n.window == window; });
    }));
    XUngrabPointer(other, CurrentTime);
    XSync(other, False);
    EXPECT_TRUE(display->SetCapture(window));
    display->ReleaseCapture();
    CloseXDisplay(other);
}

namespace {

// A window manager stand-in on a private server: it redirects the root's structure requests (so
// every request to the window manager comes to it), announces itself through
// _NET_SUPPORTING_WM_CHECK and maps what it is asked to map; the rest it only records.
class StandInWindowManager {
public:
    explicit StandInWindowManager(const std::string& name) : x(OpenXDisplay(name))
    {
        if (x == nullptr)
            return;
        root = DefaultRootWindow(x);
        XSelectInput(x, root, SubstructureRedirectMask | SubstructureNotifyMask);
        check = XCreateSimpleWindow(x, root, -10, -10, 1, 1, 0, 0, 0);
        Announce(true);
    }
    ~StandInWindowManager()
    {
        if (x != nullptr)
            CloseXDisplay(x);
    }
    StandInWindowManager(const StandInWindowManager&) = delete;
    StandInWindowManager& operator=(const StandInWindowManager&) = delete;

    void Announce(bool on)
    {
        const Atom atom = XInternAtom(x, "_NET_SUPPORTING_WM_CHECK", False);
        if (on) {
            for (Window w : {root, check})
                XChangeProperty(x, w, atom, XA_WINDOW, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&check),
                                1);
        } else {
            XDeleteProperty(x, root, atom);
        }
        XSync(x, False);
    }
    // Takes the requests that have arrived: maps what asks to be mapped, keeps the rest.
    void Take()
    {
        while (XPending(x) > 0) {
            XEvent event;
            XNextEvent(x, &event);
            if (event.type == MapRequest)
                XMapWindow(x, event.xmaprequest.window);
            else if (event.type == ClientMessage)
                messages.push_back(event.xclient);
            else if (event.type == ConfigureRequest)
                Configure(event.xconfigurerequest);
        }
        XSync(x, False);
    }
    // As a window manager answers a request of a window it has not taken over yet.
    void Configure(const XConfigureRequestEvent& request)
    {
        ++configureRequests;
        if (!honourConfigures)
            return;
        XWindowChanges changes{};
        changes.x = request.x;
        changes.y = request.y;
        changes.width = request.width;
        changes.height = request.height;
        XConfigureWindow(x, request.window,
                         static_cast<unsigned>(request.value_mask) & (CWX | CWY | CWWidth | CWHeight), &changes);
    }
    // What a window manager's configuration of a window in its frame tells the window: its place
    // on the screen and its size (ICCCM 4.1.5).
    void TellPlace(Window window, int32_t left, int32_t top, int32_t width, int32_t height)
    {
        XEvent event{};
        event.xconfigure.type = ConfigureNotify;
        event.xconfigure.event = window;
        event.xconfigure.window = window;
        event.xconfigure.x = left;
        event.xconfigure.y = top;
        event.xconfigure.width = width;
        event.xconfigure.height = height;
        XSendEvent(x, window, False, StructureNotifyMask, &event);
        XSync(x, False);
    }
    const XClientMessageEvent* Find(const char* type) const
    {
        const Atom atom = XInternAtom(x, type, False);
        for (const XClientMessageEvent& m : messages) {
            if (m.message_type == atom)
                return &m;
        }
        return nullptr;
    }

    Display* x;
    Window root = 0;
    Window check = 0;
    std::vector<XClientMessageEvent> messages;
    int32_t configureRequests = 0;
    bool honourConfigures = false;
};

// A private server and our display with one window on it, not shown yet, at 100, 100,
// 200 x 150.
class X11PrivateWindowDisplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.IsRunning()) << server.GetError();
        display = X11Display::Open(server.GetDisplayName());
        ASSERT_NE(display, nullptr);
        ASSERT_TRUE(display->RegisterWindowClass("YWindowTest", false));
        NativeWindowParams params;
        params.className = "YWindowTest";
        params.rect = {100, 100, 300, 250};
        window = display->CreateWindow(params);
        ASSERT_NE(window, 0u);
    }
    // Takes every message of the events the server has sent so far.
    void Settle()
    {
        XSync(display->GetXDisplay(), False);
        NativeMessage message;
        while (display->NextInput(message))
            received.push_back(std::move(message));
    }
    // The places told by the Move messages received, or the sizes told by the Size messages.
    std::vector<NativePoint> Told(Code code) const
    {
        std::vector<NativePoint> found;
        for (const NativeMessage& m : received)
            if (m.code == code)
                found.push_back(code == Code::Move ? NativePoint{m.x, m.y} : NativePoint{m.width, m.height});
        return found;
    }
    NativeRect Kept()
    {
        NativeRect kept;
        EXPECT_TRUE(display->GetWindowRect(window, kept));
        return kept;
    }

    testsupport::PrivateXServer server;
    std::unique_ptr<X11Display> display;
    NativeWindow window = 0;
    std::vector<NativeMessage> received;
};

// The same with the stand-in managing the server.
class X11StandInWindowManagerDisplay : public X11PrivateWindowDisplay {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.IsRunning()) << server.GetError();
        wm = std::make_unique<StandInWindowManager>(server.GetDisplayName());
        ASSERT_NE(wm->x, nullptr);
        X11PrivateWindowDisplay::SetUp();
    }
    // The stand-in takes the requests that the server has for it, then our display its events.
    void Settle()
    {
        XSync(display->GetXDisplay(), False);
        wm->Take();
        X11PrivateWindowDisplay::Settle();
    }

    std::unique_ptr<StandInWindowManager> wm;
};

}  // namespace

// Where a window manager runs it owns the activation and the maximised state: bringing a window
// forward only asks it (as a normal application, with the time of the last input), so that no
// focus set by the program races its answer; maximising asks it, or, for a window not mapped
// yet, writes the state it takes up at the mapping; a maximised state it writes comes back as a
// maximised Size. Once it has gone, the window raises itself and takes the focus.
TEST_F(X11StandInWindowManagerDisplay, RequestsGoToTheWindowManagerWhileOneRuns)
{
    StandInWindowManager& wm = *this->wm;
    EXPECT_TRUE(display->HasWindowManager());
    const auto take = [&](int32_t ms) {
        wm.Take();
        NativeMessage message;
        while (display->NextInput(message))
            received.push_back(std::move(message));
        display->Wait(ms);
    };
    Display* x = display->GetXDisplay();
    const Atom vertical = XInternAtom(x, "_NET_WM_STATE_MAXIMIZED_VERT", False);
    const Atom horizontal = XInternAtom(x, "_NET_WM_STATE_MAXIMIZED_HORZ", False);

    // Not mapped yet: the state goes into the window's own property.
    display->SetMaximized(window, true);
    EXPECT_EQ(AtomList(x, window, "_NET_WM_STATE"), (std::vector<Atom>{vertical, horizontal}));
    display->SetMaximized(window, false);
    EXPECT_TRUE(AtomList(x, window, "_NET_WM_STATE").empty());

    display->ShowWindow(window, NativeShow::Normal);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return testsupport::IsShownOnScreen(x, window); }, take));
    // A key event carries the time of the last input.
    XEvent key{};
    key.xkey.type = KeyPress;
    key.xkey.window = window;
    key.xkey.root = wm.root;
    key.xkey.time = 123456;
    key.xkey.keycode = XKeysymToKeycode(wm.x, XK_a);
    key.xkey.same_screen = True;
    XSendEvent(wm.x, window, False, KeyPressMask, &key);
    XSync(wm.x, False);
    ASSERT_TRUE(testsupport::WaitUntil(
        [&] { return std::any_of(received.begin(), received.end(), [](auto& m) { return m.code == Code::KeyDown; }); },
        take));
    Window focusBefore = 0;
    int revert = 0;
    XGetInputFocus(wm.x, &focusBefore, &revert);
    const int32_t configuresBefore = wm.configureRequests;

    display->SetForeground(window);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return wm.Find("_NET_ACTIVE_WINDOW") != nullptr; }, take));
    const XClientMessageEvent* active = wm.Find("_NET_ACTIVE_WINDOW");
    EXPECT_EQ(active->window, window);
    EXPECT_EQ(active->data.l[0], 1);       // a normal application
    EXPECT_EQ(active->data.l[1], 123456);  // the last input's time
    Window focusAfter = 0;
    XGetInputFocus(wm.x, &focusAfter, &revert);
    EXPECT_EQ(focusAfter, focusBefore);                 // the program set no focus itself
    EXPECT_EQ(wm.configureRequests, configuresBefore);  // nor raised the window

    display->SetMaximized(window, true);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return wm.Find("_NET_WM_STATE") != nullptr; }, take));
    const XClientMessageEvent* state = wm.Find("_NET_WM_STATE");
    EXPECT_EQ(state->window, window);
    EXPECT_EQ(state->data.l[0], 1);  // add
    EXPECT_EQ(static_cast<Atom>(state->data.l[1]), vertical);
    EXPECT_EQ(static_cast<Atom>(state->data.l[2]), horizontal);

    // The window manager's answer: the state, then the window over the screen.
    received.clear();
    const Atom both[2] = {vertical, horizontal};
    XChangeProperty(wm.x, window, XInternAtom(wm.x, "_NET_WM_STATE", False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(both), 2);
    XMoveResizeWindow(wm.x, window, 0, 0, 1280, 800);
    XSync(wm.x, False);
    ASSERT_TRUE(testsupport::WaitUntil(
        [&] {
            return std::any_of(received.begin(), received.end(),
                               [](auto& m) { return m.code == Code::Size && m.width == 1280; });
        },
        take));
    for (const NativeMessage& m : received) {
        if (m.code == Code::Size || m.code == Code::Move) {
            EXPECT_EQ(m.sizeKind, SizeMaximized) << static_cast<uint32_t>(m.code) << " " << m.width;
        }
    }

    // Without the window manager the program raises the window and focuses it itself.
    wm.Announce(false);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !display->HasWindowManager(); }, take));
    display->SetForeground(window);
    XSync(x, False);
    XGetInputFocus(wm.x, &focusAfter, &revert);
    EXPECT_EQ(focusAfter, window);
}

// The window system keeps each window's rectangle from its own requests and from the events in
// their order, and asks the server for none of it. Read from the server when an event is taken,
// a window that a window manager had just put into a frame it had not placed yet stood at the
// frame's corner, 0, 0: a window reopened at its saved place went there and saved 0, 0.
TEST_F(X11StandInWindowManagerDisplay, TheKeptRectangleFollowsTheEventsInTheirOrder)
{
    StandInWindowManager& wm = *this->wm;
    wm.honourConfigures = true;
    Display* x = display->GetXDisplay();

    // A request is the kept rectangle at once; reading it asks the server nothing.
    display->SetWindowRect(window, {260, 190, 460, 340});
    XFlush(x);
    const unsigned long next = NextRequest(x);
    EXPECT_EQ(Kept(), (NativeRect{260, 190, 460, 340}));
    EXPECT_EQ(display->ClientToScreen(window, {5, 6}), (NativePoint{265, 196}));
    EXPECT_EQ(NextRequest(x), next);

    // The stand-in grants the request, then takes the window into a frame at 0, 0 before the
    // window system has read the request's event.
    wm.Take();
    const Window frame = XCreateSimpleWindow(wm.x, wm.root, 0, 0, 200, 150, 0, 0, 0);
    XReparentWindow(wm.x, window, frame, 0, 0);
    XSync(wm.x, False);
    Settle();
    EXPECT_EQ(Told(Code::Move), (std::vector<NativePoint>{{260, 190}}));
    EXPECT_EQ(Told(Code::Size), (std::vector<NativePoint>{{200, 150}}));
    EXPECT_EQ(Kept(), (NativeRect{260, 190, 460, 340}));

    struct Step {
        const char* name;
        std::function<void()> act;
        NativeRect expected;
        std::vector<NativePoint> moves, sizes;  // told by the step
    };
    const Step steps[] = {
        {"the frame placed and shown where the window was",
         [&] {
             XMoveWindow(wm.x, frame, 260, 190);
             XMapWindow(wm.x, window);
             XMapWindow(wm.x, frame);
             wm.TellPlace(window, 260, 190, 200, 150);
         },
         {260, 190, 460, 340},
         {},
         {}},
        {"the frame moved by the window manager",
         [&] {
             XMoveWindow(wm.x, frame, 300, 220);
             wm.TellPlace(window, 300, 220, 200, 150);
         },
         {300, 220, 500, 370},
         {{300, 220}},
         {}},
        {"the window resized inside its frame (a real event at the frame's corner)",
         [&] {
             XResizeWindow(wm.x, frame, 250, 160);
             XResizeWindow(wm.x, window, 250, 160);
             XSync(wm.x, False);
         },
         {300, 220, 550, 380},
         {},
         {{250, 160}}},
        {"the window given back to the root where its frame stood",
         [&] {
             XUnmapWindow(wm.x, window);
             XReparentWindow(wm.x, window, wm.root, 300, 220);
             XDestroyWindow(wm.x, frame);
         },
         {300, 220, 550, 380},
         {},
         {}},
        {"the window moved on the root by another client",
         [&] { XMoveWindow(wm.x, window, 40, 30); },
         {40, 30, 290, 190},
         {{40, 30}},
         {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        received.clear();
        step.act();
        XSync(wm.x, False);
        Settle();
        EXPECT_EQ(Told(Code::Move), step.moves);
        EXPECT_EQ(Told(Code::Size), step.sizes);
        EXPECT_EQ(Kept(), step.expected);
    }
    display->DestroyWindow(window);
}

// Two requests in a row, the first one's event read before the server has taken the second: that
// event is older than the second request and does not take the window back. Taken, it moved the
// window there, and a relayout then asked for that place again.
TEST_F(X11PrivateWindowDisplay, AnEventOlderThanTheLastRequestChangesNothing)
{
    Display* other = XOpenDisplay(server.GetDisplayName().c_str());
    ASSERT_NE(other, nullptr);
    display->SetWindowPosition(window, {150, 120});
    XSync(display->GetXDisplay(), False);  // its event waits in our queue
    // Another client holds the server, so the second request waits: a grab that ends at once
    // when the event has been taken, or after half a second when taking it asked the server.
    XGrabServer(other);
    XSync(other, False);
    std::mutex lock;
    std::condition_variable taken;
    bool done = false;
    std::thread holder([&] {
        std::unique_lock<std::mutex> hold(lock);
        taken.wait_for(hold, std::chrono::milliseconds(500), [&] { return done; });
        XUngrabServer(other);
        XSync(other, False);
    });
    display->SetWindowRect(window, {260, 190, 480, 350});
    NativeMessage message;
    while (display->NextInput(message))
        received.push_back(std::move(message));
    EXPECT_TRUE(Told(Code::Move).empty());
    EXPECT_EQ(Kept(), (NativeRect{260, 190, 480, 350}));
    {
        std::lock_guard<std::mutex> hold(lock);
        done = true;
    }
    taken.notify_one();
    holder.join();
    XCloseDisplay(other);
    Settle();
    EXPECT_EQ(Told(Code::Move), (std::vector<NativePoint>{{260, 190}}));
    EXPECT_EQ(Told(Code::Size), (std::vector<NativePoint>{{220, 160}}));
    EXPECT_EQ(Kept(), (NativeRect{260, 190, 480, 350}));
}

// Two requests that the window manager grants in a row: the window is told the last place only.
// Told both, it went to the first for a moment, and a relayout then asked for that place again.
TEST_F(X11StandInWindowManagerDisplay, TwoRequestsGrantedInARowTellOnlyTheLastPlace)
{
    wm->honourConfigures = true;
    display->SetWindowPosition(window, {150, 120});
    display->SetWindowPosition(window, {260, 190});
    Settle();
    EXPECT_EQ(wm->configureRequests, 2);
    EXPECT_EQ(Told(Code::Move), (std::vector<NativePoint>{{260, 190}}));
    EXPECT_EQ(Kept(), (NativeRect{260, 190, 460, 340}));
}
