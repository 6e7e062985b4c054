#pragma once
// The fixture of the display checks of the progress, help and offline selection windows (suites
// ending in "Display"): each window is painted on the X11 system of a private server at the
// DPI and headless, the capture compared with testdata/golden/windows/progress-<what>-<scale>.png
// and put on test-output/windows/contact-sheet.png, the headless picture equal to it. The
// windows read a manual millisecond clock, so that their statistics show fixed times.
//
//     for (double dpi : progressdisplay::Dpis)
//         ExpectWindowGolden([&]() -> YControl& { ... return *shown; }, dpi, "one-stage");
//
// Goldens are rewritten by scripts/regen-goldens (the tests whose names end in "AtEachScale").

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/WindowTestSupport.h"
#include "controls/standard/YButton.h"
#include "gui/WindowSystem.h"
#include "platform/MillisecondClock.h"
#include "styles/testsupport/StyledDisplayTest.h"
#include "testsupport/DisplayWait.h"

namespace progressdisplay {

constexpr double Dpis[] = {96, 144, 192};

inline std::string Name(const std::string& what, double dpi)
{
    const double scale = dpi / 96.0;
    return "progress-" + what + (scale == 1.0 ? "-1" : scale == 1.5 ? "-1.5" : "-2");
}

// The states a button is shown in, set on the real control (not a painted stand-in).
enum class Look { Normal, Hover, Pressed, Focused, Disabled };
struct LookName {
    Look look;
    const char* name;
};
constexpr LookName Looks[] = {
    {Look::Normal, "normal"},   {Look::Hover, "hover"},       {Look::Pressed, "pressed"},
    {Look::Focused, "focused"}, {Look::Disabled, "disabled"},
};

// Gives the control the look; the window's focus moves to it only for Focused (else to none,
// and the control takes no focus: the X11 window's activation would give it back).
inline void Apply(YControl& control, Look look)
{
    control.SetFlag(ControlFlag::tabstop, look == Look::Focused);
    control.SetFlag(ControlFlag::ShowsHoverState, true);
    control.SetFlag(ControlFlag::ShowsPressedState, true);
    control.SetFlag(ControlFlag::Hovered, look == Look::Hover || look == Look::Pressed);
    control.SetFlag(ControlFlag::LeftPressed, look == Look::Pressed);
    control.SetEnabled(look != Look::Disabled);
    if (auto* button = dynamic_cast<YButton*>(&control)) {
        // A button shows pressed while the mouse holds it.
        if (look == Look::Pressed)
            button->ButtonFlags |= YButton::HeldByMouse;
        else
            button->ButtonFlags &= ~YButton::HeldByMouse;
    }
    if (control.GetWindow() != nullptr)
        control.GetWindow()->GetControlWindow()->SetFocusedControl(look == Look::Focused ? &control : nullptr);
    control.Invalidate();
}

class ProgressDisplayTest : public testsupport::StyledDisplayTest {
protected:
    // The four-stage window is taller than 800 pixels at scale 2: a full HD screen, the headless
    // display's size, holds it.
    ProgressDisplayTest()
    {
        screen.width = 1920;
        screen.height = 1080;
    }
    void ReleaseWindows() override
    {
        shown.reset();
        owner.reset();
    }

    // An owner window of the built-in style, not shown, and the manual clock on the system in
    // use unless the test runs live (timers, a modal loop's input, follow the real clock); the
    // module lends the style to what is built meanwhile (text fitting reads it).
    enum class Clock : bool { Manual, Real };
    void MakeOwner(double dpi, Clock kind = Clock::Manual)
    {
        if (kind == Clock::Manual && x11 != nullptr)
            x11->GetDisplay().SetClock(&clock);
        else if (kind == Clock::Manual)
            headless->GetDisplay().SetClock(&clock);
        const int32_t side = int32_t(200 * dpi / 96.0);
        owner = MakeTestWindow(Root(), *style, YString("owner"), YPoint{20, 20}, YPoint{side, side / 2},
                               YPoint{side, side / 2});
        module->style = style.get();
    }
    // The window made, shown and settled: its look for the capture.
    YControl& ShowMade(std::unique_ptr<YControl> made)
    {
        module->style = nullptr;
        shown = std::move(made);
        shown->SetWindowStyle(style.get());
        shown->ShowWindow();
        Pump();
        return *shown;
    }
    YControl& Settle(YControl& window)
    {
        Pump();
        window.Invalidate();
        window.UpdateWindow();
        GetGuiObject()->ProcessEvents();
        Pump();
        return window;
    }
    // Gives the control the look once the window's activation has come (which moves the focus)
    // and settles the window.
    YControl& ShowLook(YControl& window, YControl& control, Look look)
    {
        Pump();
        Apply(control, look);
        Pump();
        Apply(control, look);
        return Settle(window);
    }
    void ExpectWindowGolden(const std::function<YControl&()>& show, double dpi, const std::string& what)
    {
        ExpectTheGolden(show, dpi, "windows", Name(what, dpi));
    }

    // ----- live input (suites ending in "InputDisplay") ------------------------------------------
    // Moves the pointer to the control's centre and clicks it.
    void ClickOn(YControl& control)
    {
        const YRect r = PixelRect(control);
        Xdotool({"mousemove", "--window", WindowId(*control.GetWindow()), std::to_string((r.x0 + r.x1) / 2),
                 std::to_string((r.y0 + r.y1) / 2)});
        Xdotool({"click", "1"});
    }
    void FocusOn(YControl& window) { Xdotool({"windowfocus", "--sync", WindowId(window)}); }
    void KeyIn(YControl& window, const std::string& key) { Xdotool({"key", "--window", WindowId(window), key}); }
    // Waits until the window is on the screen; false when the wait ends first.
    bool AppearsOnScreen(YControl& window)
    {
        const auto id = static_cast<unsigned long>(x11->GetNativeHandle(&window));
        return testsupport::WaitUntil([&] { return testsupport::IsShownOnScreen(x, id); }, [&](int32_t) { Pump(); });
    }
    // What a window manager sends when the user closes the window by its title bar.
    void SendDeleteWindow(YControl& window)
    {
        const auto id = static_cast<Window>(x11->GetNativeHandle(&window));
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = id;
        event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = long(XInternAtom(x, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(x, id, False, NoEventMask, &event);
        XSync(x, False);
        Pump();
    }
    // Runs the function from inside the next message loop (a modal window's, say).
    void FromTheNextLoop(std::function<void()> function)
    {
        auto handle = std::make_shared<uint64_t>(0);
        *handle = x11->StartTimer(0, 0, 1, [this, handle, function] {
            x11->StopTimer(*handle);
            function();
        });
    }

    platform::ManualMillisecondClock clock{50000};
    std::unique_ptr<YControl> owner;
    std::unique_ptr<YControl> shown;
};

}  // namespace progressdisplay
