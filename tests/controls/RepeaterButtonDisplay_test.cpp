// A repeater button held down by xdotool on a live window at scales 1.0 and 1.5: it clicks at
// the press, goes on clicking while the button stays down, and stops at the release.

#include <gtest/gtest.h>

#include "controls/layouts/YGridLayout.h"
#include "controls/standard/YRepeaterButton.h"
#include "testsupport/DisplayWait.h"
#include "tests/controls/StandardControlsDisplayTest.h"

namespace {

using namespace controlsdisplay;

// Longer than the initial delay and several repeat intervals: a repetition that went on after
// the release would click in it.
constexpr int32_t QuietMs = 1500;

class RepeaterButtonDisplay : public StandardControlsDisplayTest {
protected:
    void ShowRepeater(double dpi)
    {
        MakeWindow("repeat", YPoint{240, 100}, dpi);
        repeater =
            new YRepeaterButton(window.get(), YString("more"), MakeTextPainter("More", TextLayout::SingleLineVCenter));
        repeater->ClickEvent.Connect(&clicks, &Counter::On);
        (new YGridLayout(window.get(), 1))->AddControl(repeater);
        Show();
    }
    YRepeaterButton* repeater = nullptr;
    Counter clicks;
};

}  // namespace

TEST_F(RepeaterButtonDisplay, AHeldRepeaterRepeatsUntilTheRelease)
{
    for (double dpi : LiveDpis) {
        SCOPED_TRACE(dpi);
        clicks.count = 0;
        ASSERT_NO_FATAL_FAILURE(StartLive(dpi, [&] { ShowRepeater(dpi); }));
        // Pump waits for input in slices of its own.
        const auto take = [&](int32_t) { Pump(); };
        ASSERT_NO_FATAL_FAILURE(Xdotool(At(*repeater)));
        ASSERT_NO_FATAL_FAILURE(Xdotool({"mousedown", "1"}));
        EXPECT_GE(clicks.count, 1) << "a click at the press";
        EXPECT_TRUE(testsupport::WaitUntil([&] { return clicks.count >= 3; }, take)) << "repeats while held";
        EXPECT_TRUE(repeater->IsRepeating());

        ASSERT_NO_FATAL_FAILURE(Xdotool({"mouseup", "1"}));
        EXPECT_FALSE(repeater->IsRepeating()) << "the release stops it";
        const int32_t atRelease = clicks.count;
        testsupport::TakeFor(QuietMs, take);
        EXPECT_EQ(clicks.count, atRelease) << "no click after the release, none for it";
        StopGui();
    }
}
