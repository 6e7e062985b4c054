#pragma once
// The editors' test fixture: the standard controls' headless window (real fonts, settable style
// colours, manual clock) with the window bindings made, and helpers to show a control filling the
// window and to press, drag and release on it.

#include <memory>

#include "controls/RoutingTestHelpers.h"
#include "controls/standard/StandardControlsTestHelpers.h"
#include "windows/StandardWindows.h"

namespace editortest {

class EditorTest : public standardtest::StandardControlTest {
protected:
    void SetUp() override
    {
        StandardControlTest::SetUp();
        BindStandardWindows();
        window->SetFlag(ControlFlag::SizeFromLayout, false);
        window->SetSize(700, 600);
    }
    // The control becomes the window's client control; the window is shown and laid out.
    template <class Control>
    Control* Show(Control* control)
    {
        window->SetClientControl(control);
        window->ShowWindow();
        window->InvalidateLayout();
        Pump();
        return control;
    }
    // Pumps until events posted by handlers of posted events have run too.
    void Settle()
    {
        for (int32_t i = 0; i < 4; ++i)
            Pump();
    }
    // A point of the control (control coordinates) in window coordinates.
    static YPoint At(YControl& control, int32_t x, int32_t y)
    {
        return YPoint{control.GetWindowOrigin().x + x, control.GetWindowOrigin().y + y};
    }
    // A pointer message at a point of the control (control coordinates), routed from the window.
    void Send(YControl& control, int32_t type, int32_t x, int32_t y, uint8_t buttons)
    {
        const YPoint p = At(control, x, y);
        RouteControlMessage(window.get(), type, p.x, p.y, buttons);
    }
    void Press(YControl& control, int32_t x, int32_t y) { Send(control, MessageLeftDown, x, y, 0x01); }
    void Drag(YControl& control, int32_t x, int32_t y) { Send(control, MessagePointerMove, x, y, 0x01); }
    void Move(YControl& control, int32_t x, int32_t y) { Send(control, MessagePointerMove, x, y, 0); }
    void Release(YControl& control, int32_t x, int32_t y) { Send(control, MessageLeftUp, x, y, 0); }
};

}  // namespace editortest
