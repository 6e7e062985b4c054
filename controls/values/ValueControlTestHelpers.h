#pragma once
// Test helpers of the value controls (header only, tests only): the control core's WindowTest
// with a shown window in a style whose bar colour, colours and metrics the test sets, the
// test entry window bound as the text entry, integer descriptors made through the registry, a
// counter of on-change events and the cases of a relative drag's pointer warp.

#include <map>
#include <memory>
#include <string>

#include "controls/RoutingTestHelpers.h"
#include "controls/TestStyle.h"
#include "controls/WindowTestSupport.h"
#include "controls/values/IntegerValues.h"
#include "controls/values/TestValueEntryWindow.h"
#include "controls/values/ValueTestHelpers.h"
#include "controls/values/YValueControl.h"
#include "gui/GuiSettings.h"

namespace valuetest {

// TestStyle with a value-control colour and tables of colours and metrics.
class ValueStyle : public TestStyle {
public:
    YColor barColor = 0x80FF0000u;
    std::map<StyleColor, YColor> colors;
    std::map<StyleMetric, int32_t> metrics;
    YColor GetValueControlColor(YControl*) override { return barColor; }
    YColor GetColor(StyleColor index, YControl*, uint8_t) override
    {
        auto found = colors.find(index);
        return found == colors.end() ? 0xFF000000u : found->second;
    }
    int32_t GetMetric(StyleMetric id) override
    {
        auto found = metrics.find(id);
        return found == metrics.end() ? TestStyle::GetMetric(id) : found->second;
    }
};

// Counts a control's on-change events.
struct ChangeCounter : YEventReceiver {
    void On(ControlEventArgs&) { ++count; }
    int32_t count = 0;
};

// An owned integer descriptor of the range, at the value, with the default.
inline YIntValue* IntValue(int32_t min, int32_t max, int32_t value, int32_t defaultValue = 0)
{
    auto made = Make<YIntValue>("int", "min=\"" + std::to_string(min) + "\" max=\"" + std::to_string(max) +
                                           "\" default=\"" + std::to_string(defaultValue) + "\"");
    made->Binding.Assign(value);
    made->Clamp();
    return made.release();
}

class ValueControlTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        RightClickDefault = false;
        TabletMode = false;
        YValueControl::SetTapStartTime(0);
        BindValueEntryDialogs(ValueEntryDialogs{&TestValueEntryWindow::Open});
        window = NewWindow("main", YPoint{300, 200});
        window->SetWindowStyle(&valueStyle);
        window->ShowWindow();
        Pump();
    }
    void TearDown() override
    {
        window.reset();
        Pump();
        BindValueEntryDialogs({});
        RightClickDefault = false;
        TabletMode = false;
        WindowTest::TearDown();
    }
    // A control of the value (owned) and maximum (owned, may be null) at a fixed place and size
    // in the window, its areas set, counted.
    template <class Control = YValueControl>
    Control* Place(Control* control, YRect rect = YRect{10, 10, 109, 29})
    {
        control->SetPosition(YPoint{rect.x0, rect.y0});
        control->SetSize(YPoint{rect.x1 - rect.x0 + 1, rect.y1 - rect.y0 + 1});
        control->SetWindowOrigin(control->GetPosition());
        control->SetVisibleArea(YRect{0, 0, control->GetSize().x - 1, control->GetSize().y - 1});
        control->SetClientArea(control->GetVisibleArea());
        control->SetActiveArea(control->GetVisibleArea());
        control->OnChangeEvent.Connect(&changes, &ChangeCounter::On);
        return control;
    }
    YValueControl* NewControl(YValueDescriptor* value, YValueDescriptor* maximum = nullptr)
    {
        return Place(new YValueControl(window.get(), YString("value"), value, DescriptorOwnership::Owned, maximum,
                                       DescriptorOwnership::Owned));
    }
    // An entry window holding the text, as a text entry of a control in the window opens it,
    // owned by the caller.
    std::unique_ptr<TestValueEntryWindow> NewEntryWindow(const char* text)
    {
        ValueEntryRequest request;
        request.parent = window.get();
        request.text = YString::FromLatin1(text);
        return std::unique_ptr<TestValueEntryWindow>(
            static_cast<TestValueEntryWindow*>(TestValueEntryWindow::Open(request)));
    }
    static std::string Shown(YValueControl& control) { return Str(control.ContentHandle().GetText()); }
    // A message at a point of the control (its coordinates), routed from the window, so that the
    // routing's pressed flags and capture apply.
    int32_t RouteAt(YControl& control, int32_t type, YPoint at, uint8_t keys = 0, int32_t key = 0, int32_t wheel = 0,
                    int32_t touch = 0)
    {
        ControlMessage message = MakeControlMessage(window.get(), type, at.x + control.GetWindowOrigin().x,
                                                    at.y + control.GetWindowOrigin().y, keys, key);
        message.wheelDelta = wheel;
        message.touchPoint = touch;
        return window->RouteMessage(message);
    }
    // A point of the control on the screen; the pointer put there; the pointer's screen point.
    YPoint ScreenPointOf(YControl& control, YPoint at)
    {
        return YPoint{window->GetPosition().x + control.GetWindowOrigin().x + at.x,
                      window->GetPosition().y + control.GetWindowOrigin().y + at.y};
    }
    void MovePointerTo(YControl& control, YPoint at)
    {
        const YPoint p = ScreenPointOf(control, at);
        Display().MovePointer(platform::NativePoint{p.x, p.y});
    }
    YPoint PointerOnScreen()
    {
        const platform::NativePoint p = Display().GetCursorPos();
        return YPoint{p.x, p.y};
    }

    std::unique_ptr<YControl> window;
    ValueStyle valueStyle;
    ChangeCounter changes;
};

// The inputs of a relative drag and whether the control puts the pointer back after each move:
// it does for a mouse, not in tablet mode and not for touch input.
struct PointerWarpCase {
    const char* name;
    bool tablet;    // "TabletMode" on
    int32_t touch;  // the messages' touch flag
    bool warped;
};
inline constexpr PointerWarpCase PointerWarpCases[] = {
    {"mouse", false, 0, true}, {"tablet mode", true, 0, false}, {"touch input", false, 1, false}};

// Runs the check once per case with "TabletMode" as the case sets it; it is off afterwards.
template <class Check>
void ForEachPointerWarpCase(Check check)
{
    for (const PointerWarpCase& c : PointerWarpCases) {
        TabletMode = c.tablet;
        check(c);
    }
    TabletMode = false;
}

}  // namespace valuetest
