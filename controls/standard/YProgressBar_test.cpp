#include "controls/standard/YProgressBar.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <thread>
#include <vector>

#include "controls/layouts/YLineLayouts.h"
#include "controls/standard/StandardControlsTestHelpers.h"
#include "text/YElement.h"

namespace {

using standardtest::StandardControlTest;

// A bar that notes every paint: the thread, the clock and the value shown.
class RecordingBar : public YProgressBar {
public:
    RecordingBar(YControl* parent, platform::ManualMillisecondClock& clock)
        : YProgressBar(parent, YString("bar"), 0, 100), clock(clock)
    {
    }
    void Paint(YDrawer& drawer) override
    {
        YProgressBar::Paint(drawer);
        paints.push_back(Painted{std::this_thread::get_id(), clock.Now(), GetSnapshot().value});
    }
    struct Painted {
        std::thread::id thread;
        uint32_t time;
        double value;
    };
    platform::ManualMillisecondClock& clock;
    std::vector<Painted> paints;
};

class ProgressBarTest : public StandardControlTest {
protected:
    // A shown window holding a laid-out bar; the clock moved past the construction's pacing.
    RecordingBar* ShownBar()
    {
        auto* column = new YStackLayout(window.get(), StackVertical);
        auto* bar = new RecordingBar(window.get(), clock);
        column->AddControl(bar);
        window->ShowWindow();
        Pump();
        clock.Advance(1000);
        bar->paints.clear();
        return bar;
    }
};

YProgressBar::Snapshot Of(double minimum, double maximum, double value)
{
    return YProgressBar::Snapshot{minimum, maximum, value};
}

}  // namespace

TEST(ProgressBarText, ThePercentageOfTheValue)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        YProgressBar::Snapshot shown;
        const char* text;
    } cases[] = {
        {Of(0, 100, 37), "37%"},
        {Of(0, 100, -10), "-10%"},
        {Of(5, 5, 3), "100%"},
        {Of(0, 200, 1), "0%"},
        {Of(0, 200, 3), "2%"},
        {Of(0, 100, nan), "0%"},
        {Of(0, 100, 1e308), "2147483647%"},
        {Of(100, 0, 25), "75%"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(YProgressBar::PercentageText(c.shown), YString::FromLatin1(c.text)) << c.text;
}

TEST_F(ProgressBarTest, TheFractionAndThePropertiesOfABar)
{
    YProgressBar bar(window.get(), YString("bar"), 0, 100);
    EXPECT_EQ(bar.Kind(), ControlKind::ProgressBar);
    EXPECT_EQ(bar.GetResizableFlags(), 1);
    EXPECT_DOUBLE_EQ(bar.GetFraction(25), 0.25);
    YElement node;
    node.SetAttribute("min", YVariant(10.0));
    node.SetAttribute("max", YVariant(10.0));
    node.SetAttribute("value", YVariant(std::numeric_limits<double>::quiet_NaN()));
    bar.LoadProperties(node);
    EXPECT_DOUBLE_EQ(bar.GetFraction(25), 1.0);  // an empty range
    EXPECT_EQ(bar.GetSnapshot().value, 0.0);     // a value that is no number is not read
    EXPECT_EQ(YProgressBar::PercentageText(bar.GetSnapshot()), YString("100%"));
}

TEST_F(ProgressBarTest, ChangesOnTheGuiThreadRepaintAtOnceAtMostEvery100Ms)
{
    RecordingBar* bar = ShownBar();
    bar->SetValue(10, Repaint::Paced);
    ASSERT_EQ(bar->paints.size(), 1u);
    EXPECT_EQ(bar->paints[0].value, 10);
    clock.Advance(50);
    bar->SetValue(20, Repaint::Paced);  // stored, not painted
    EXPECT_EQ(bar->paints.size(), 1u);
    EXPECT_EQ(bar->GetSnapshot().value, 20);
    bar->SetValue(30, Repaint::Forced);
    ASSERT_EQ(bar->paints.size(), 2u);
    EXPECT_EQ(bar->paints[1].value, 30);
    // The same value again changes nothing, forced or not.
    clock.Advance(200);
    bar->SetValue(30 + 1e-12, Repaint::Forced);
    EXPECT_EQ(bar->paints.size(), 2u);
    EXPECT_EQ(bar->AddValue(1e-12, Repaint::Forced), 30 + 1e-12);
    EXPECT_EQ(bar->GetSnapshot().value, 30);
    EXPECT_EQ(bar->paints.size(), 2u);
    // A range alone repaints too.
    bar->SetRange(0, 60, 30, Repaint::Paced);
    ASSERT_EQ(bar->paints.size(), 3u);
    EXPECT_EQ(YProgressBar::PercentageText(bar->GetSnapshot()), YString("50%"));
}

TEST_F(ProgressBarTest, APacedRepaintIsPaintedAtOnceAndWakesNoTimerThatIdles)
{
    // A timer idling until work waits sleeps through the repaints, which the bar hands to the
    // window system itself.
    standardtest::IdlingTimer idling;
    idling.Start(100);
    RecordingBar* bar = ShownBar();
    Pump();
    const int32_t ticks = idling.ticks;
    ASSERT_GE(ticks, 1);
    for (size_t step = 1; step <= 3; ++step) {
        clock.Advance(200);
        bar->SetValue(10.0 * step, Repaint::Paced);
        EXPECT_EQ(bar->paints.size(), step);
        Pump();
    }
    EXPECT_EQ(idling.ticks, ticks);
}

// A caller that gives the bar its values at every tick (the main window's status row) repaints
// nothing while they stay, and still shows the last change that the pacing held back.
TEST_F(ProgressBarTest, TheValuesItHoldsAskForNoRepaintButAHeldBackChangeIsShownOnceDue)
{
    RecordingBar* bar = ShownBar();
    bar->SetRange(0, 1, 0.5, Repaint::Paced);
    ASSERT_EQ(bar->paints.size(), 1u);

    struct Step {
        const char* what;
        uint32_t advance;
        std::function<void(YProgressBar&)> call;
        size_t paints;  // in all, after the step
        double shown;   // the value of the last paint
    };
    const auto range = [](double value, Repaint repaint) {
        return [=](YProgressBar& b) { b.SetRange(0, 1, value, repaint); };
    };
    const auto value = [](double v) { return [=](YProgressBar& b) { b.SetValue(v, Repaint::Paced); }; };
    const auto owed = [](YProgressBar& b) { b.RepaintIfOwed(); };
    const Step steps[] = {
        {"the same range and value", 500, range(0.5, Repaint::Paced), 1, 0.5},
        {"the same, forced", 0, range(0.5, Repaint::Forced), 1, 0.5},
        {"the same value", 500, value(0.5), 1, 0.5},
        {"nothing owed", 500, owed, 1, 0.5},
        {"a new value, due", 0, range(0.6, Repaint::Paced), 2, 0.6},
        {"a newer one 40 ms later: held back", 40, value(0.7), 2, 0.6},
        {"owed, not yet due", 20, owed, 2, 0.6},
        {"the held value again, not yet due", 20, range(0.7, Repaint::Paced), 2, 0.6},
        {"the held value again once due", 20, value(0.7), 3, 0.7},
        {"paid", 500, range(0.7, Repaint::Paced), 3, 0.7},
        {"another new value, due", 0, value(0.8), 4, 0.8},
        {"a newer one 10 ms later: held back", 10, value(0.9), 4, 0.8},
        {"owed and due", 90, owed, 5, 0.9},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        clock.Advance(step.advance);
        step.call(*bar);
        ASSERT_EQ(bar->paints.size(), step.paints);
        EXPECT_EQ(bar->paints.back().value, step.shown);
    }
}

TEST_F(ProgressBarTest, AWorkerOnlyStoresAndRequestsWhileTheGuiThreadPaints)
{
    RecordingBar* bar = ShownBar();
    const uint32_t start = clock.Now();
    std::atomic<bool> done{false};
    std::thread worker([&] {
        for (int32_t i = 1; i < 100000; ++i)  // up to 99.999
            bar->SetValue(i / 1000.0, Repaint::Paced);
        bar->SetValue(100, Repaint::Forced);
        done = true;
    });
    // The GUI thread pumps, one millisecond of the clock a round.
    while (!done) {
        clock.Advance(1);
        Pump();
    }
    worker.join();
    for (int32_t i = 0; i < 3; ++i) {
        clock.Advance(1);
        Pump();
    }
    ASSERT_FALSE(bar->paints.empty());
    for (const RecordingBar::Painted& painted : bar->paints)
        EXPECT_EQ(painted.thread, std::this_thread::get_id());
    // Paced paints keep 100 ms apart; only the forced last one may come sooner.
    for (size_t i = 1; i + 1 < bar->paints.size(); ++i)
        EXPECT_GE(bar->paints[i].time - bar->paints[i - 1].time, 100u) << i;
    EXPECT_EQ(bar->paints.back().value, 100);
    EXPECT_LE(bar->paints.size(), (clock.Now() - start) / 100 + 2);
}
