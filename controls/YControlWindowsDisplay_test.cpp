// Windows of the control core on the X11 window system (software painter), driven by xdotool
// (XTest). The suite's name ends in "InputDisplay": it runs apart from the other tests that send
// input or grab the pointer, under Xvfb (with and without a window manager).

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/TestStyle.h"
#include "controls/WindowTestSupport.h"
#include "controls/YControl.h"
#include "gui/GuiHooks.h"
#include "gui/GuiTestSupport.h"
#include "gui/X11WindowSystem.h"
#include "io/BindCompressionStreams.h"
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
    Window Native(YControl& window) { return static_cast<Window>(system->GetNativeHandle(&window)); }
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
    EXPECT_EQ(window->Size, (YPoint{350, 230}));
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
    owner->ActiveArea = YRect{0, 0, 399, 299};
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
    EXPECT_EQ(dialog->ShowModal(), 2);
    GetGlobalEventDispatcher().Drain();
    EXPECT_EQ(counter.clicks, before);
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
