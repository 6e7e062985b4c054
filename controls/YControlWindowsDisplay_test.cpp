// Windows of the control core on the X11 window system (software painter), driven by xdotool
// (XTest). The suite's name ends in "InputDisplay": it runs apart from the other tests that send
// input or grab the pointer, under Xvfb (with and without a window manager).

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controls/TestStyle.h"
#include "controls/WindowTestSupport.h"
#include "controls/YControl.h"
#include "gui/GuiHooks.h"
#include "gui/GuiTestSupport.h"
#include "gui/X11WindowSystem.h"
#include "io/BindCompressionStreams.h"
#include "platform/GlxTestWindow.h"
#include "testsupport/DisplayWait.h"
#include "testsupport/TestProcess.h"

#include <X11/Xlib.h>

namespace {

class WindowInputDisplay : public GuiSettingsTest {
protected:
    void SetUp() override
    {
        GuiSettingsTest::SetUp();
        GpuEnabled = 0;  // software windows
        BindCompressionStreams();
        BindRootControlFactory([](YWindowsModule& m) -> GuiControl* { return YControl::CreateRootControl(m); });
        module = std::make_unique<YWindowsModule>();
        auto made = std::make_unique<YX11WindowSystem>();
        system = made.get();
        module->InitGUI(nullptr, nullptr, std::move(made));
    }
    void TearDown() override
    {
        module.reset();
        BindRootControlFactory(nullptr);
        GuiSettingsTest::TearDown();
    }

    // A resizable window of its own size at the position (minimal size 100 x 80).
    std::unique_ptr<YControl> NewWindow(const char* id, YPoint at, YPoint size, YControl* owner = nullptr)
    {
        return MakeTestWindow(module->rootControl->GetControl(), style, YString::FromLatin1(id), at, size,
                              YPoint{100, 80}, owner);
    }

    // Dispatches what arrives for the time.
    void Pump(std::chrono::milliseconds time)
    {
        const auto end = std::chrono::steady_clock::now() + time;
        while (std::chrono::steady_clock::now() < end)
            if (system->ProcessPendingMessages() == 0)
                system->GetDisplay().Wait(10);
    }
    // Sends the input (xdotool runs to its end; its events wait in our connection), then lets
    // the system take it.
    void Xdotool(std::vector<std::string> arguments)
    {
        arguments.insert(arguments.begin(), "xdotool");
        ASSERT_EQ(testsupport::RunProgram(arguments, {}), 0);
        Pump(std::chrono::milliseconds(300));
    }
    // Runs the function once from the message loop after the delay.
    void RunAfter(uint32_t ms, std::function<void()> function)
    {
        auto handle = std::make_shared<uint64_t>(0);
        *handle = system->StartTimer(0, 0, ms, [this, handle, function] {
            system->StopTimer(*handle);
            function();
        });
    }
    void Show(YControl& window)
    {
        window.ShowWindow();
        WaitShown(window);
        Pump(std::chrono::milliseconds(200));
    }
    // Until the window is on the screen (a window manager maps it in its own time).
    void WaitShown(YControl& window)
    {
        ASSERT_TRUE(testsupport::WaitUntil([&] { return testsupport::IsShownOnScreen(X(), Native(window)); },
                                           [&](int32_t ms) { Take(ms); }));
    }
    // Dispatches what has arrived, waiting up to the time for more.
    void Take(int32_t ms)
    {
        if (system->ProcessPendingMessages() == 0)
            system->GetDisplay().Wait(ms);
    }
    Display* X() { return system->GetDisplay().GetXDisplay(); }
    // The pixels the server shows in the window other than a fresh paint of it; -1 when the
    // paint is not of the size. What the server shows is read first: the screenshot paints.
    int32_t PixelsOtherThanPainted(YControl& window, YPoint size)
    {
        const std::vector<uint32_t> shown = platform::ReadWindowPixels(X(), Native(window), size.x, size.y);
        YBitmap painted;
        system->TakeScreenshot(&window, painted);
        if (painted.width != size.x || painted.height != size.y || shown.size() != size_t(size.x) * size_t(size.y))
            return -1;
        int32_t differing = 0;
        for (int32_t y = 0; y < size.y; ++y)
            for (int32_t x = 0; x < size.x; ++x)
                differing += (shown[size_t(y) * size.x + x] & 0xFFFFFF) != (painted.At(x, y) & 0xFFFFFF);
        return differing;
    }
    Window Native(YControl& window) { return static_cast<Window>(system->GetNativeHandle(&window)); }
    // Where the server shows the window's client origin.
    YPoint OnScreen(YControl& window)
    {
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates(X(), Native(window), DefaultRootWindow(X()), 0, 0, &x, &y, &child);
        return YPoint{x, y};
    }
    Window Focus()
    {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(X(), &focus, &revert);
        return focus;
    }

    std::unique_ptr<YWindowsModule> module;
    YX11WindowSystem* system = nullptr;
    TestStyle style;
};

std::string Number(int32_t value)
{
    return std::to_string(value);
}

}  // namespace

TEST_F(WindowInputDisplay, DraggingTheBottomRightCornerGivesTheComputedRectangle)
{
    auto window = NewWindow("drag", YPoint{200, 150}, YPoint{300, 200});
    Show(*window);
    // Grabbed 2 pixels inside the corner, released 50 right and 30 down: the offset to the far
    // edges (2, 2) plus the release point.
    Xdotool({"mousemove", Number(200 + 297), Number(150 + 197), "mousedown", "1", "mousemove", Number(200 + 347),
             Number(150 + 227), "mouseup", "1"});
    EXPECT_EQ(window->GetSize(), (YPoint{350, 230}));
    YRect native = system->GetWindowRect(window.get());
    EXPECT_EQ(native, (YRect{200, 150, 549, 379}));
    EXPECT_FALSE(window->TestFlag(ControlFlag::WindowDragging));
}

TEST_F(WindowInputDisplay, TheWindowReopensAtItsSavedPlace)
{
    {
        auto window = NewWindow("Reopened", YPoint{100, 100}, YPoint{320, 240});
        window->SetFlag(ControlFlag::autosavestate, true);
        Show(*window);
        window->MoveNativeWindowTo(YPoint{340, 260});
        Pump(std::chrono::milliseconds(100));
        window->CloseWindow();
    }
    auto again = NewWindow("Reopened", YPoint{10, 10}, YPoint{200, 150});
    again->SetFlag(ControlFlag::autosavestate, true);
    again->SetFlag(ControlFlag::movetoscreencenter, true);
    Show(*again);
    EXPECT_EQ(system->GetWindowRect(again.get()), (YRect{340, 260, 659, 499}));
}

TEST_F(WindowInputDisplay, BehindAModalDialogTheOwnerTakesNoClickAndEscapeEndsTheDialog)
{
    class Counter : public YEventReceiver {
    public:
        void OnClick(ControlEventArgs&) { ++clicks; }
        int32_t clicks = 0;
    } counter;
    auto owner = NewWindow("owner", YPoint{100, 100}, YPoint{400, 300});
    owner->SetFlag(ControlFlag::MoveFromDragAreaOnly, true);
    owner->LeftClickEvent.Connect(&counter, &Counter::OnClick);
    owner->SetActiveArea(YRect{0, 0, 399, 299});
    Show(*owner);
    Xdotool({"mousemove", "300", "250", "click", "1"});
    Pump(std::chrono::milliseconds(100));
    GetGlobalEventDispatcher().Drain();
    const int32_t before = counter.clicks;
    EXPECT_EQ(before, 1);  // a click reaches the owner while no dialog is open

    auto dialog = NewWindow("dialog", YPoint{700, 500}, YPoint{200, 150}, owner.get());
    RunAfter(200, [&] { Xdotool({"mousemove", "300", "250", "click", "1"}); });
    RunAfter(700, [&] { Xdotool({"key", "Escape"}); });
    RunAfter(3000, [&] { dialog->EndModal(9); });  // only when Escape did nothing
    EXPECT_EQ(dialog->ShowModal(), ModalCancel);
    GetGlobalEventDispatcher().Drain();
    EXPECT_EQ(counter.clicks, before);
}

// The 32-bit items of the window's property (atoms, cardinals, a window); none when it is unset.
std::vector<unsigned long> PropertyItems(Display* x, Window window, const char* name)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> items;
    if (XGetWindowProperty(x, window, XInternAtom(x, name, False), 0, 64, False, AnyPropertyType, &type, &format,
                           &count, &after, &data) == Success &&
        data != nullptr && format == 32)
        items.assign(reinterpret_cast<unsigned long*>(data), reinterpret_cast<unsigned long*>(data) + count);
    if (data != nullptr)
        XFree(data);
    return items;
}

bool HasAtom(Display* x, const std::vector<unsigned long>& atoms, const char* name)
{
    return std::find(atoms.begin(), atoms.end(), XInternAtom(x, name, False)) != atoms.end();
}

TEST_F(WindowInputDisplay, AModalWindowOfAnOwnerIsFramedAsItsDialog)
{
    const bool managed = system->GetDisplay().HasWindowManager();
    auto owner = NewWindow("owner", YPoint{100, 100}, YPoint{400, 300});
    Show(*owner);
    auto dialog = NewWindow("dialog", YPoint{160, 160}, YPoint{240, 160}, owner.get());
    std::vector<unsigned long> type, motif, allowed, transientFor;
    bool couldMinimize = true;
    RunAfter(100, [&] {
        couldMinimize = dialog->CanMinimize();
        WaitShown(*dialog);
        // A window manager names what the user may do with the window once it has taken it on.
        if (managed)
            testsupport::WaitUntil(
                [&] { return !PropertyItems(X(), Native(*dialog), "_NET_WM_ALLOWED_ACTIONS").empty(); },
                [&](int32_t ms) { Take(ms); });
        type = PropertyItems(X(), Native(*dialog), "_NET_WM_WINDOW_TYPE");
        motif = PropertyItems(X(), Native(*dialog), "_MOTIF_WM_HINTS");
        allowed = PropertyItems(X(), Native(*dialog), "_NET_WM_ALLOWED_ACTIONS");
        transientFor = PropertyItems(X(), Native(*dialog), "WM_TRANSIENT_FOR");
        dialog->EndModal(ModalOk);
    });
    EXPECT_EQ(dialog->ShowModal(), ModalOk);
    EXPECT_EQ(transientFor, std::vector<unsigned long>{Native(*owner)});
    EXPECT_TRUE(HasAtom(X(), type, "_NET_WM_WINDOW_TYPE_DIALOG"));
    // Functions and decorations given: move and close, no decorations (the window draws its own
    // caption and frame, and resizes itself through it).
    ASSERT_EQ(motif.size(), 5u);
    EXPECT_EQ(motif[0], 3u);
    EXPECT_EQ(motif[1], 4u | 32u);
    EXPECT_EQ(motif[2], 0u);
    if (managed) {
        EXPECT_TRUE(HasAtom(X(), allowed, "_NET_WM_ACTION_CLOSE"));
        EXPECT_TRUE(HasAtom(X(), allowed, "_NET_WM_ACTION_MOVE"));
        // The window manager of the test passes (openbox) keeps minimise for every dialog, whatever
        // its hints say; maximise it takes away.
        for (const char* action : {"_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT"})
            EXPECT_FALSE(HasAtom(X(), allowed, action)) << action;
    }
    // Nor does its own caption minimise it while it runs.
    EXPECT_FALSE(couldMinimize);
    // Shown again without its modal loop, it is a window like the others.
    Show(*dialog);
    EXPECT_TRUE(PropertyItems(X(), Native(*dialog), "_NET_WM_WINDOW_TYPE").empty());
    EXPECT_EQ(PropertyItems(X(), Native(*dialog), "_MOTIF_WM_HINTS"), (std::vector<unsigned long>{2, 0, 0, 0, 0}));
    // The owner, modal without an owner of its own, keeps the frame of a main window.
    EXPECT_TRUE(PropertyItems(X(), Native(*owner), "_NET_WM_WINDOW_TYPE").empty());
}

namespace {

// Counts the focus changes of windows as another client sees them.
class FocusWatcher {
public:
    FocusWatcher() : x(XOpenDisplay(nullptr)) {}
    ~FocusWatcher()
    {
        if (x != nullptr)
            XCloseDisplay(x);
    }
    FocusWatcher(const FocusWatcher&) = delete;
    FocusWatcher& operator=(const FocusWatcher&) = delete;

    void Watch(Window window)
    {
        XSelectInput(x, window, FocusChangeMask);
        XSync(x, False);
    }
    // The focus gains seen so far (a grab's are none: the focus stays where it was).
    int32_t Gains()
    {
        while (XPending(x) > 0) {
            XEvent event;
            XNextEvent(x, &event);
            if (event.type == FocusIn && event.xfocus.mode == NotifyNormal && event.xfocus.detail != NotifyPointer)
                ++gains;
        }
        return gains;
    }

    Display* x;

private:
    int32_t gains = 0;
};

}  // namespace

// Each focus gain once brought its window forward again, so two windows asking in a row took the
// focus from each other for ever: thousands of focus changes a second and most of a processor.
// The activation settles on the window asked last (or on the dialog that keeps it) with a few
// focus changes, and the program then idles.
TEST_F(WindowInputDisplay, ActivationsSettleWithAFewFocusChangesAndLeaveTheProcessorIdle)
{
    struct Case {
        const char* name;
        // Shows the windows, asks for the activations; the window that must end with the focus.
        std::function<YControl*(YControl& first, YControl& second)> act;
    };
    const Case cases[] = {
        {"two windows brought forward in a row",
         [&](YControl& first, YControl& second) {
             Show(first);
             Show(second);
             first.Activate();
             second.Activate();
             return &second;
         }},
        {"a window shown again while its attached dialog is open",
         [&](YControl& owner, YControl& dialog) {
             Show(owner);
             dialog.ShowModeless();
             WaitShown(dialog);
             owner.ShowWindow();
             return &dialog;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto first = NewWindow("first", YPoint{100, 100}, YPoint{200, 150});
        auto second = NewWindow("second", YPoint{400, 100}, YPoint{200, 150},
                                std::string(c.name).find("dialog") != std::string::npos ? first.get() : nullptr);
        FocusWatcher watcher;
        ASSERT_NE(watcher.x, nullptr);
        watcher.Watch(Native(*first));
        watcher.Watch(Native(*second));
        YControl* expected = c.act(*first, *second);
        const int32_t before = watcher.Gains();
        ASSERT_TRUE(
            testsupport::WaitUntil([&] { return Focus() == Native(*expected); }, [&](int32_t ms) { Take(ms); }));
        // Then a second of idling: the loop made over a thousand focus changes in it and used
        // more than half of it on the processor; a loaded machine stays far below both bounds.
        const std::clock_t start = std::clock();
        testsupport::TakeFor(1000, [&](int32_t ms) { Take(ms); });
        const double processorSeconds = double(std::clock() - start) / CLOCKS_PER_SEC;
        const int32_t changes = watcher.Gains() - before;
        std::printf("%s: %d focus gains, %.3f s of processor time in 1 s of idling\n", c.name, changes,
                    processorSeconds);
        EXPECT_LE(changes, 10);
        EXPECT_LT(processorSeconds, 0.3);
        EXPECT_EQ(Focus(), Native(*expected));
        EXPECT_TRUE(expected->IsActive());
        second->CloseWindow();
        first->CloseWindow();
        Pump(std::chrono::milliseconds(50));
    }
}

namespace {

// The maximised atoms in the window's _NET_WM_STATE (0, 1 or 2).
int32_t MaximisedAtoms(Display* x, Window window)
{
    const Atom vertical = XInternAtom(x, "_NET_WM_STATE_MAXIMIZED_VERT", False);
    const Atom horizontal = XInternAtom(x, "_NET_WM_STATE_MAXIMIZED_HORZ", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    int32_t found = 0;
    if (XGetWindowProperty(x, window, XInternAtom(x, "_NET_WM_STATE", False), 0, 64, False, AnyPropertyType, &type,
                           &format, &count, &after, &data) == Success &&
        data != nullptr) {
        const auto* atoms = reinterpret_cast<const Atom*>(data);
        found = int32_t(std::count(atoms, atoms + count, vertical) + std::count(atoms, atoms + count, horizontal));
        XFree(data);
    }
    return found;
}

// Sends a client message about the window from another client: to the root, as window managers
// take requests, or to the window itself.
enum class SentTo { Root, Window };
void SendClientMessage(Window window, const char* type, std::initializer_list<const char*> atoms, long first, SentTo to)
{
    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(other, type, False);
    event.xclient.format = 32;
    int32_t i = 0;
    if (first >= 0)
        event.xclient.data.l[i++] = first;
    for (const char* atom : atoms)
        event.xclient.data.l[i++] = long(XInternAtom(other, atom, False));
    if (to == SentTo::Root)
        XSendEvent(other, DefaultRootWindow(other), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    else
        XSendEvent(other, window, False, NoEventMask, &event);
    XCloseDisplay(other);
}

// What a window manager's title-bar button (or a pager) sends to maximise or restore a window.
void SendMaximisedState(Window window, bool maximised)
{
    SendClientMessage(window, "_NET_WM_STATE", {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"},
                      maximised ? 1 : 0, SentTo::Root);
}

}  // namespace

// The window manager's maximise and the program's own are one state, whoever asks: the control
// takes the maximised size and flag and is repainted whole at that size (the window manager's
// maximise once left most of the window unpainted at the old size), the state holds both
// maximised atoms, and restoring gives the rectangle back and removes them.
TEST_F(WindowInputDisplay, MaximisingIsAgreedWithTheWindowManager)
{
    if (!system->GetDisplay().HasWindowManager())
        GTEST_SKIP() << "needs a window manager; without one the program maximises by itself (WindowTest)";
    auto window = NewWindow("maximised", YPoint{150, 120}, YPoint{300, 200});
    Show(*window);
    const YRect restored = system->GetWindowRect(window.get());
    const YRect area = system->GetWorkArea(window.get());
    const YPoint full{area.x1 - area.x0 + 1, area.y1 - area.y0 + 1};
    struct Case {
        const char* asker;
        std::function<void(bool)> ask;
    };
    const Case cases[] = {
        {"the window manager's title-bar button", [&](bool on) { SendMaximisedState(Native(*window), on); }},
        {"the program",
         [&](bool on) {
             if (on)
                 window->MaximizeWindow();
             else
                 window->RestoreWindow();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asker);
        c.ask(true);
        // Maximised at the full size, and the screen shows the whole of it painted.
        ASSERT_TRUE(testsupport::WaitUntil(
            [&] {
                return window->IsMaximized() && window->GetEffectiveSize() == full &&
                       PixelsOtherThanPainted(*window, full) == 0;
            },
            [&](int32_t ms) { Take(ms); }));
        EXPECT_EQ(MaximisedAtoms(X(), Native(*window)), 2);
        EXPECT_EQ(system->GetWindowRect(window.get()), area);
        Pump(std::chrono::milliseconds(100));
        EXPECT_EQ(PixelsOtherThanPainted(*window, full), 0);

        c.ask(false);
        ASSERT_TRUE(testsupport::WaitUntil(
            [&] {
                return !window->IsMaximized() && system->GetWindowRect(window.get()) == restored &&
                       window->GetEffectiveSize() == YPoint{300, 200};
            },
            [&](int32_t ms) { Take(ms); }));
        EXPECT_EQ(MaximisedAtoms(X(), Native(*window)), 0);
        EXPECT_EQ(window->GetEffectiveSize(), (YPoint{300, 200}));
    }
}

// What held before windows were tried under a window manager, and must hold with and without one.
TEST_F(WindowInputDisplay, PlacementClosingAndTheFirstPaintHoldWithAndWithoutAWindowManager)
{
    const bool managed = system->GetDisplay().HasWindowManager();
    struct Check {
        const char* name;
        std::function<void()> run;
    };
    const Check checks[] = {
        {"five rounds of saving and reopening keep the place and the size, also after a move of the window "
         "manager",
         [&] {
             // A window reopened at its saved place and closed without a move once saved 0, 0: the
             // window system read the place back from the server while the window manager had the
             // window in a frame it had not placed yet.
             struct Rounds {
                 const char* id;
                 YPoint asked;
                 std::optional<YPoint> moved;  // by the window manager, in the first round
             };
             const Rounds table[] = {
                 {"Creeping", {230, 170}, std::nullopt},
                 {"Moved", {200, 150}, YPoint{260, 190}},
             };
             for (const Rounds& rounds : table) {
                 SCOPED_TRACE(rounds.id);
                 YPoint expected = rounds.asked;
                 for (int32_t round = 0; round < 5; ++round) {
                     auto window = NewWindow(rounds.id, rounds.asked, YPoint{320, 240});
                     window->SetFlag(ControlFlag::autosavestate, true);
                     Show(*window);
                     const YRect place{expected.x, expected.y, expected.x + 319, expected.y + 239};
                     EXPECT_EQ(system->GetWindowRect(window.get()), place) << "round " << round;
                     EXPECT_EQ(window->GetPosition(), expected) << "round " << round;
                     EXPECT_EQ(OnScreen(*window), expected) << "round " << round;
                     if (round == 0 && rounds.moved) {
                         // Without a window manager the move is another client's, as one would make it.
                         Xdotool({"windowmove", std::to_string(Native(*window)), Number(rounds.moved->x),
                                  Number(rounds.moved->y)});
                         expected = *rounds.moved;
                         ASSERT_TRUE(testsupport::WaitUntil(
                             [&] { return window->GetPosition() == expected && OnScreen(*window) == expected; },
                             [&](int32_t ms) { Take(ms); }));
                     }
                     window->CloseWindow();
                     Pump(std::chrono::milliseconds(50));
                 }
             }
         }},
        {"a close request of the window manager closes the window once",
         [&] {
             class Counter : public YEventReceiver {
             public:
                 void OnClosed(ControlEventArgs&) { ++closed; }
                 int32_t closed = 0;
             } counter;
             auto window = NewWindow("closed", YPoint{200, 150}, YPoint{300, 200});
             window->ClosedEvent.Connect(&counter, &Counter::OnClosed);
             Show(*window);
             // As a window manager asks (its close button, its Alt+F4).
             SendClientMessage(Native(*window), "WM_PROTOCOLS", {"WM_DELETE_WINDOW"}, -1, SentTo::Window);
             ASSERT_TRUE(testsupport::WaitUntil([&] { return !window->IsNativeWindowVisible(); },
                                                [&](int32_t ms) { Take(ms); }));
             Pump(std::chrono::milliseconds(100));
             GetGlobalEventDispatcher().Drain();
             EXPECT_EQ(counter.closed, 1);
         }},
        {"the first paint after the map shows the window whole",
         [&] {
             auto window = NewWindow("first paint", YPoint{260, 180}, YPoint{240, 160});
             Show(*window);
             Pump(std::chrono::milliseconds(100));
             EXPECT_EQ(PixelsOtherThanPainted(*window, YPoint{240, 160}), 0);
         }},
        {"a window over another's last column and row leaves nothing of itself there when it closes",
         [&] {
             // The window's last column and bottom row, and the corner, each under another
             // window that then closes: what the window shows is its paint, to the pixel. The
             // other window is owned by none (closing an owned one activates its owner, which
             // paints itself whole): the expose alone repaints what it uncovers.
             const YPoint size{240, 160};
             const YPoint at{300, 200};
             auto window = NewWindow("covered", at, size);
             Show(*window);
             const struct {
                 const char* edge;
                 YPoint place, extent;
             } covers[] = {
                 {"right", {at.x + size.x - 40, at.y + 40}, {80, 60}},
                 {"bottom", {at.x + 40, at.y + size.y - 30}, {90, 60}},
                 {"corner", {at.x + size.x - 50, at.y + size.y - 40}, {100, 80}},
             };
             for (const auto& cover : covers) {
                 SCOPED_TRACE(cover.edge);
                 auto popup = NewWindow("popup", cover.place, cover.extent);
                 Show(*popup);
                 popup->CloseWindow();
                 Pump(std::chrono::milliseconds(200));
                 EXPECT_EQ(PixelsOtherThanPainted(*window, size), 0);
             }
         }},
        {"a window keeps the size its minimum allows, also when the minimum drops",
         [&] {
             // The server's size of the window, as the window manager left it.
             const auto shownSize = [&](YControl& window) {
                 XWindowAttributes attributes{};
                 XGetWindowAttributes(X(), Native(window), &attributes);
                 return YPoint{attributes.width, attributes.height};
             };
             const auto resize = [&](YControl& window, YPoint minimal, YPoint size) {
                 window.SetMinimalSize(minimal);
                 window.SetSize(size);
                 window.SyncNativeWindow();
                 Pump(std::chrono::milliseconds(200));
             };
             auto window = NewWindow("limits", YPoint{200, 150}, YPoint{100, 80});  // at its minimum
             Show(*window);
             const struct {
                 const char* step;
                 YPoint minimal, size;
             } steps[] = {
                 {"shown at its minimum", {100, 80}, {100, 80}},
                 {"a larger minimum", {160, 120}, {160, 120}},
                 {"back to the smaller minimum, a little above it", {100, 80}, {110, 90}},
             };
             for (const auto& step : steps) {
                 SCOPED_TRACE(step.step);
                 resize(*window, step.minimal, step.size);
                 EXPECT_EQ(window->GetSize(), step.size);
                 EXPECT_EQ(shownSize(*window), step.size);
             }
         }},
        {"a minimised window comes back in place",
         [&] {
             if (!managed)
                 return;  // without a window manager nobody minimises a window
             auto window = NewWindow("minimised", YPoint{200, 150}, YPoint{300, 200});
             Show(*window);
             const YRect before = system->GetWindowRect(window.get());
             window->OnCaptionMinimize();
             ASSERT_TRUE(testsupport::WaitUntil([&] { return system->IsWindowMinimized(window.get()); },
                                                [&](int32_t ms) { Take(ms); }));
             window->RestoreWindow();
             ASSERT_TRUE(testsupport::WaitUntil(
                 [&] {
                     return !system->IsWindowMinimized(window.get()) &&
                            testsupport::IsShownOnScreen(X(), Native(*window));
                 },
                 [&](int32_t ms) { Take(ms); }));
             EXPECT_EQ(system->GetWindowRect(window.get()), before);
         }},
    };
    for (const Check& check : checks) {
        SCOPED_TRACE(check.name);
        check.run();
    }
}
