// The person's check of the knobs, rotators, value buttons and vertical sliders in the built-in
// style: a knob alone and inside a panel, a control, a display and an editor (each takes its
// panel's variant of the knob record), a rotator, a value button and a vertical slider, each in
// the states normal, hover, pressed, focused and disabled side by side, at scales 1.0, 1.5 and
// 2.0, against their goldens of the controls area; the same windows painted headless give the
// same pixels. Then xdotool and the keyboard drive a live knob and value button.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "controls/layouts/YLineLayouts.h"
#include "controls/standard/YKnob.h"
#include "controls/standard/YPanel.h"
#include "controls/standard/YVTracker.h"
#include "controls/standard/YValueButton.h"
#include "controls/values/IntegerValues.h"
#include "controls/values/ValueTestHelpers.h"
#include "testsupport/DisplayWait.h"
#include "tests/controls/StandardControlsDisplayTest.h"

namespace {

using namespace controlsdisplay;

YIntValue* Int(int32_t max, int32_t value)
{
    auto* made = valuetest::Make<YIntValue>("int", "min=\"0\" max=\"" + std::to_string(max) + "\"").release();
    made->Binding.Assign(value);
    made->Clamp();
    return made;
}

// Rows: a knob in the window, then in a panel, a control, a display and an editor; a rotator; a
// value button; a vertical slider.
YControl* MakeCell(YControl& window, int32_t row, const Column& column, const std::string& id)
{
    const uint8_t state = column.state;
    YControl* made = nullptr;
    if (row <= 4) {
        YControl* parent = &window;
        if (row > 0) {
            parent = new YPanel(&window, Id(id + "panel"), PanelFrame::Shown);
            const ControlKind panelKinds[] = {ControlKind::Panel, ControlKind::Control, ControlKind::Display,
                                              ControlKind::Editor};
            parent->SetControlType(panelKinds[row - 1]);
            new YStackLayout(parent, 1);
        }
        auto* knob =
            new Stated<YKnob>(state, parent, Id(id), YString("Cutoff"), Int(100, 30), DescriptorOwnership::Owned);
        if (parent != &window)
            parent->GetLayouts()[0]->AddControl(knob);
        knob->SetEnabled(state != 0);
        return parent != &window ? parent : knob;
    }
    if (row == 5) {
        auto* rotator =
            new Stated<YKnob>(state, &window, Id(id), YString("Pan"), Int(100, 25), DescriptorOwnership::Owned);
        rotator->SetControlType(ControlKind::Rotator);
        rotator->SetFont(StyleFont::Large1);
        made = rotator;
    } else if (row == 6) {
        made = new Stated<YValueButton>(state, &window, Id(id), Int(9, 4), DescriptorOwnership::Owned);
    } else {
        auto* vertical = new Stated<YVTracker>(state, &window, Id(id));
        vertical->SetValueDescriptor(Int(100, 60), DescriptorOwnership::Owned);
        made = vertical;
    }
    made->SetEnabled(state != 0);
    return made;
}

const Group Knobs{"knobs",
                  5,
                  600,
                  340,
                  [](YControl& window, YGridLayout& grid, const Column& column, int32_t row) {
                      grid.AddControl(MakeCell(window, row, column, std::string(column.name) + std::to_string(row)));
                  },
                  UnswitchedColumns};
const Group Others{"rotators",
                   3,
                   600,
                   260,
                   [](YControl& window, YGridLayout& grid, const Column& column, int32_t row) {
                       grid.AddControl(
                           MakeCell(window, row + 5, column, std::string(column.name) + std::to_string(row)));
                   },
                   UnswitchedColumns};

class KnobsDisplay : public StandardControlsDisplayTest {
protected:
    // A knob on ten values and a value button side by side filling a window.
    void ShowLiveKnobs(double dpi)
    {
        MakeWindow("live", YPoint{300, 90}, dpi);
        auto* grid = new YGridLayout(window.get(), 2);
        knob = new YKnob(window.get(), YString("knob"), YString("Steps"), Int(9, 0), DescriptorOwnership::Owned);
        button = new YValueButton(window.get(), YString("button"), Int(9, 0), DescriptorOwnership::Owned);
        grid->AddControl(knob);
        grid->AddControl(button);
        Show();
    }
    int32_t ValueOf(YValueControl& control)
    {
        return static_cast<YIntValue*>(control.GetValueDescriptor())->GetValue();
    }
    YKnob* knob = nullptr;
    YValueButton* button = nullptr;
};

}  // namespace

TEST_F(KnobsDisplay, KnobsRotatorsValueButtonsAndVerticalSlidersInEveryStateAtEachScale)
{
    for (double dpi : Dpis)
        for (const Group* group : {&Knobs, &Others})
            ExpectTheGolden([&] { ShowGroup(*group, dpi); }, dpi, Name(group->name, dpi));
}

// A vertical drag on the face turns the knob by one of its ten values per 25 pixels (40 moved:
// one value), while the pointer is put back where the press happened.
TEST_F(KnobsDisplay, AVerticalDragTurnsTheKnobWithThePointerKeptInPlaceByXdotool)
{
    for (double dpi : LiveDpis) {
        SCOPED_TRACE(dpi);
        ASSERT_NO_FATAL_FAILURE(StartLive(dpi, [&] { ShowLiveKnobs(dpi); }));
        const YRect face = PixelRect(*knob);
        const int32_t px = face.x0 + Scaled(10, dpi), py = (face.y0 + face.y1) / 2;
        ASSERT_NO_FATAL_FAILURE(Xdotool(MoveTo(px, py)));
        const YPoint pressed = PointerOnScreen();
        ASSERT_NO_FATAL_FAILURE(XdotoolLive({"mousedown", "1"}));
        ASSERT_NO_FATAL_FAILURE(XdotoolLive({"mousemove_relative", "--", "0", std::to_string(-Scaled(40, dpi))}));
        ASSERT_TRUE(testsupport::WaitUntil([&] { return ValueOf(*knob) == 1; }, [&](int32_t ms) { Take(ms); }))
            << "one value for 40 pixels";
        EXPECT_EQ(PointerOnScreen(), pressed) << "the pointer is back at the press point";
        ASSERT_NO_FATAL_FAILURE(XdotoolLive({"mouseup", "1"}));
        EXPECT_FALSE(knob->IsDragging());
        // The wheel steps: a notch is one value.
        ASSERT_NO_FATAL_FAILURE(Xdotool({"click", "4"}));
        EXPECT_EQ(ValueOf(*knob), 2);
        StopGui();
    }
}

// Keyboard only: Home, Up, Down and End change the focused knob; Tab reaches the value button,
// whose keys act on it alone.
TEST_F(KnobsDisplay, TheKeyboardStepsTheKnobAndReachesTheValueButton)
{
    ASSERT_NO_FATAL_FAILURE(StartLive(96, [&] { ShowLiveKnobs(96); }));
    knob->SetFocus();
    Pump();
    struct Case {
        const char* key;
        int32_t value;  // Up and Down move two increments (a Wheel of 10)
    } cases[] = {{"End", 9}, {"Home", 0}, {"Up", 2}, {"Up", 4}, {"Down", 2}};
    for (const Case& c : cases) {
        ASSERT_NO_FATAL_FAILURE(Key(c.key));
        EXPECT_EQ(ValueOf(*knob), c.value) << c.key;
    }
    ASSERT_NO_FATAL_FAILURE(Key("Tab"));
    EXPECT_EQ(window->GetFocusedControl(), button);
    ASSERT_NO_FATAL_FAILURE(Key("End"));
    EXPECT_EQ(ValueOf(*button), 9);
    EXPECT_EQ(ValueOf(*knob), 2);
}
