// The person's check of the sliders in the built-in style: a single value, an interval and a
// value with its value box, each in the states normal, hover, pressed, focused and disabled side
// by side, at scales 1.0, 1.5 and 2.0, against their goldens of the controls area
// (QUARRIO_UPDATE_GOLDEN=1 rewrites them); the same windows painted headless give the same
// pixels. Then xdotool and the keyboard drive a live slider at scales 1.0 and 1.5.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "controls/standard/YTracker.h"
#include "controls/values/IntegerValues.h"
#include "controls/values/ValueControlTestHelpers.h"
#include "testsupport/DisplayWait.h"
#include "testsupport/TestProcess.h"
#include "tests/controls/StandardControlsDisplayTest.h"

namespace {

using namespace controlsdisplay;

// An owned integer of the range at the value, its default the minimum.
YIntValue* Int(int32_t min, int32_t max, int32_t value)
{
    return valuetest::IntValue(min, max, value, min);
}

// Rows: a single value at 30 of 0..100, the interval 25 .. 75, a value at 60 with its value box.
YTracker* MakeSlider(YControl& window, int32_t row, const Column& column, const std::string& id)
{
    YValueDescriptor* value = Int(0, 100, row == 1 ? 25 : row == 2 ? 60 : 30);
    YValueDescriptor* maximum = row == 1 ? Int(0, 100, 75) : nullptr;
    auto* slider = new Stated<YTracker>(column.state, &window, Id(id), value, DescriptorOwnership::Owned, maximum,
                                        DescriptorOwnership::Owned);
    slider->ShowsValueBox = row == 2;
    slider->SetEnabled(column.state != 0);
    return slider;
}

const Group Sliders{"sliders",
                    3,
                    600,
                    110,
                    [](YControl& window, YGridLayout& grid, const Column& column, int32_t row) {
                        grid.AddControl(
                            MakeSlider(window, row, column, std::string(column.name) + std::to_string(row)));
                    },
                    UnswitchedColumns};

class TrackersDisplay : public StandardControlsDisplayTest {
protected:
    // A live slider on 0..100 at 10 and a second one beside it, filling a window.
    void ShowLiveSliders(double dpi)
    {
        MakeWindow("live", YPoint{400, 60}, dpi);
        auto* grid = new YGridLayout(window.get(), 2);
        first = new YTracker(window.get(), YString("first"), Int(0, 100, 10), DescriptorOwnership::Owned, nullptr,
                             DescriptorOwnership::Borrowed);
        second = new YTracker(window.get(), YString("second"), Int(0, 100, 10), DescriptorOwnership::Owned, nullptr,
                              DescriptorOwnership::Borrowed);
        first->OnChangeEvent.Connect(&changes, &Counter::On);
        grid->AddControl(first);
        grid->AddControl(second);
        Show();
        changes.count = 0;
    }
    static int32_t ValueOf(YTracker& slider)
    {
        return static_cast<YIntValue*>(slider.GetValueDescriptor())->GetValue();
    }
    bool WaitFor(const std::function<bool()>& done)
    {
        return testsupport::WaitUntil(done, [&](int32_t ms) { Take(ms); });
    }

    YTracker* first = nullptr;
    YTracker* second = nullptr;
    Counter changes;
};

}  // namespace

TEST_F(TrackersDisplay, SlidersInEveryStateAtEachScale)
{
    for (double dpi : Dpis)
        ExpectTheGolden([&] { ShowGroup(Sliders, dpi); }, dpi, Name(Sliders.name, dpi));
}

// A click in the middle of the track sets the middle value; a Ctrl + drag moves the value by
// the vertical distance while the pointer stays where the press was; the wheel steps.
TEST_F(TrackersDisplay, ClicksDragsAndTheWheelOfALiveSliderByXdotool)
{
    for (double dpi : LiveDpis) {
        SCOPED_TRACE(dpi);
        ASSERT_NO_FATAL_FAILURE(StartLive(dpi, [&] { ShowLiveSliders(dpi); }));
        // The middle of the track: the pixel whose fraction is nearest to 0.5.
        const YRect r = PixelRect(*first);
        const int32_t cy = (r.y0 + r.y1) / 2;
        int32_t middle = r.x0;
        double best = 2;
        for (int32_t x = 0; x < first->GetSize().x; ++x) {
            const double fraction = first->GetValueAt(YPoint{x, 0});
            if (std::abs(fraction - 0.5) < best) {
                best = std::abs(fraction - 0.5);
                middle = r.x0 + x;
            }
        }
        ASSERT_NO_FATAL_FAILURE(Xdotool(MoveTo(middle, cy)));
        ASSERT_NO_FATAL_FAILURE(Xdotool({"click", "1"}));
        EXPECT_EQ(ValueOf(*first), 50) << "the click in the middle sets 0.5";
        EXPECT_GE(changes.count, 1);

        const YPoint press = PointerOnScreen();
        // After the double-click time, so that the press is no double click (which edits).
        ASSERT_NO_FATAL_FAILURE(
            XdotoolLive({"sleep", "0.7", "keydown", "ctrl", "mousedown", "1", "mousemove_relative", "--", "0", "-6"}));
        ASSERT_TRUE(WaitFor([&] { return ValueOf(*first) > 50; })) << "the Ctrl + drag up raises the value";
        ASSERT_NO_FATAL_FAILURE(XdotoolLive({"mouseup", "1", "keyup", "ctrl"}));
        EXPECT_LE(ValueOf(*first), 56) << "at most an increment a pixel";
        EXPECT_EQ(PointerOnScreen(), press) << "the pointer is back where the press was";
        EXPECT_FALSE(first->IsDraggingRelatively());

        const int32_t before = ValueOf(*first);
        ASSERT_NO_FATAL_FAILURE(Xdotool({"click", "4"}));
        ASSERT_TRUE(WaitFor([&] { return ValueOf(*first) == before + 1; })) << "a notch up steps once";
        ASSERT_NO_FATAL_FAILURE(Xdotool({"click", "5"}));
        ASSERT_NO_FATAL_FAILURE(Xdotool({"click", "5"}));
        ASSERT_TRUE(WaitFor([&] { return ValueOf(*first) == before - 1; })) << "two notches down";
        StopGui();
    }
}

// Keyboard only: Tab reaches the second slider; Up, Down, Home and End change it.
TEST_F(TrackersDisplay, TheKeyboardReachesAndChangesTheSliders)
{
    ASSERT_NO_FATAL_FAILURE(StartLive(96, [&] { ShowLiveSliders(96); }));
    first->SetFocus();
    Pump();
    ASSERT_NO_FATAL_FAILURE(Key("Tab"));
    ASSERT_EQ(window->GetFocusedControl(), second);
    struct Step {
        const char* key;
        int32_t value;
    };
    for (const Step step : {Step{"Up", 12}, Step{"ctrl+Up", 13}, Step{"Down", 11}, Step{"End", 100}, Step{"Home", 0},
                            Step{"Right", 2}, Step{"Left", 0}}) {
        ASSERT_NO_FATAL_FAILURE(Key(step.key));
        EXPECT_EQ(ValueOf(*second), step.value) << step.key;
    }
    EXPECT_EQ(ValueOf(*first), 10) << "the first slider kept its value";
    ASSERT_NO_FATAL_FAILURE(Key("shift+Tab"));
    EXPECT_EQ(window->GetFocusedControl(), first);
}
