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
#include "testsupport/StyledDisplayTest.h"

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
    control.SetFlag(ControlFlag::DrawState46, true);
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
    if (control.Window != nullptr)
        control.Window->FocusedControl = look == Look::Focused ? &control : nullptr;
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
    // use; the module lends the style to what is built meanwhile (text fitting reads it).
    void MakeOwner(double dpi)
    {
        if (x11 != nullptr)
            x11->GetDisplay().SetClock(&clock);
        else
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

    platform::ManualMillisecondClock clock{50000};
    std::unique_ptr<YControl> owner;
    std::unique_ptr<YControl> shown;
};

}  // namespace progressdisplay
