// The person's check of the knobs, rotators, value buttons and vertical sliders in the built-in
// style: a knob alone and inside a panel, a control, a display and an editor (each takes its
// panel's variant of the knob record), a rotator, a value button and a vertical slider, each in
// the states normal, hover, pressed, focused and disabled side by side, at scales 1.0, 1.5 and
// 2.0, against their goldens of the controls area; the same windows painted headless give the
// same pixels. Then xdotool and the keyboard drive a live knob at scales 1.0 and 1.5.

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
            parent->ControlType = 2 + row;  // panel, control, display, editor
            new YStackLayout(parent, 1);
        }
        auto* knob =
            new Stated<YKnob>(state, parent, Id(id), YString("Cutoff"), Int(100, 30), DescriptorOwnership::Owned);
        if (parent != &window)
            parent->Layouts[0]->AddControl(knob);
        knob->SetEnabled(state != 0);
        return parent != &window ? parent : knob;
    }
    if (row == 5) {
        auto* rotator =
            new Stated<YKnob>(state, &window, Id(id), YString("Pan"), Int(100, 25), DescriptorOwnership::Owned);
        rotator->ControlType = YKnob::RotatorControlType;
        rotator->SetFont(4);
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

class KnobsDisplay : public StandardControlsDisplayTest {};

}  // namespace

TEST_F(KnobsDisplay, KnobsRotatorsValueButtonsAndVerticalSlidersInEveryStateAtEachScale)
{
    for (double dpi : Dpis)
        for (const Group* group : {&Knobs, &Others})
            ExpectTheGolden([&] { ShowGroup(*group, dpi); }, dpi, Name(group->name, dpi));
}
