#include "controls/standard/YRepeaterButton.h"

#include <gtest/gtest.h>

#include <vector>

#include "controls/RoutingTestHelpers.h"
#include "controls/standard/StandardControlsTestHelpers.h"
#include "gui/VirtualKeys.h"

namespace {

using standardtest::StandardControlTest;

// Notes the clock at every click it hears.
struct ClickTimes : YEventReceiver {
    void OnClick(ControlEventArgs&) { times.push_back(clock->Now() - start); }
    platform::ManualMillisecondClock* clock = nullptr;
    uint32_t start = 0;
    std::vector<uint32_t> times;
};

class RepeaterTest : public StandardControlTest {
protected:
    YRepeaterButton* NewRepeater()
    {
        auto* button =
            new YRepeaterButton(window.get(), YString("repeat"), MakeTextPainter("+", TextLayout::SingleLineVCenter));
        button->SetSize(YPoint{20, 20});
        button->SetVisibleArea(YRect{0, 0, 19, 19});
        button->SetFlag(ControlFlag::Visible, true);
        heard.clock = &clock;
        heard.start = clock.Now();
        button->ClickEvent.Connect(&heard, &ClickTimes::OnClick);
        return button;
    }
    // Dispatches through the control core, so that its pressed marks follow the press.
    static void Send(YControl& control, int32_t type, int32_t key = 0)
    {
        ControlMessage message = MakeControlMessage(control.GetWindow(), type, 5, 5, 0, key);
        control.DispatchMessage(message, false);
    }
    // Steps the clock in 10 ms steps, dispatching what comes due.
    void Hold(uint32_t milliseconds)
    {
        for (uint32_t t = 0; t < milliseconds; t += 10) {
            clock.Advance(10);
            Pump();
        }
    }
    ClickTimes heard;
};

}  // namespace

TEST_F(RepeaterTest, AHeldPressClicksAtOnceThenFasterUntilTheRelease)
{
    YRepeaterButton* button = NewRepeater();
    Send(*button, MessageLeftDown);
    Pump();
    Hold(1200);
    Send(*button, MessageLeftUp);
    Hold(1000);
    EXPECT_EQ(heard.times, (std::vector<uint32_t>{0, 500, 950}));
    EXPECT_FALSE(button->IsRepeating());
}

TEST_F(RepeaterTest, AShortPressClicksOnceAndTheIntervalsShrinkToTheMinimum)
{
    YRepeaterButton* button = NewRepeater();
    Send(*button, MessageLeftDown);
    Pump();
    Hold(300);
    Send(*button, MessageLeftUp);
    Hold(1000);
    EXPECT_EQ(heard.times, (std::vector<uint32_t>{0}));

    // Held by Enter the clicks go on wherever the pointer is; the intervals end at 40 ms.
    heard.times.clear();
    heard.start = clock.Now();
    Send(*button, MessageKeyDown, vk::Enter);
    Pump();
    Hold(6000);
    Send(*button, MessageKeyUp, vk::Enter);
    ASSERT_GT(heard.times.size(), 30u);
    const std::vector<uint32_t> first(heard.times.begin(), heard.times.begin() + 6);
    EXPECT_EQ(first, (std::vector<uint32_t>{0, 500, 950, 1360, 1730, 2060}));
    const size_t n = heard.times.size();
    EXPECT_EQ(heard.times[n - 1] - heard.times[n - 2], 40u);
    EXPECT_EQ(button->CurrentInterval, 40);
    const size_t clicks = heard.times.size();
    Hold(500);
    EXPECT_EQ(heard.times.size(), clicks);
}

TEST_F(RepeaterTest, APressThatEndedElsewhereStopsAtTheNextTickWithoutAClick)
{
    YRepeaterButton* button = NewRepeater();
    Send(*button, MessageLeftDown);
    ASSERT_TRUE(DrawState(button->GetDrawState()).Has(DrawStateFlag::Pressed));
    Pump();
    button->SetFlag(ControlFlag::LeftPressed, false);  // the release went to another control
    Hold(600);
    EXPECT_EQ(heard.times, (std::vector<uint32_t>{0}));
    EXPECT_FALSE(button->IsRepeating());
    EXPECT_FALSE(DrawState(button->GetDrawState()).Has(DrawStateFlag::Pressed));
}

TEST_F(RepeaterTest, ARepeaterWithAModalValueEndsItsWindowAtTheFirstClickOnly)
{
    YRepeaterButton* button = NewRepeater();
    button->ModalValue = ModalOk;
    Send(*button, MessageLeftDown);
    EXPECT_EQ(heard.times, (std::vector<uint32_t>{0}));  // run at once before the end
    EXPECT_FALSE(button->IsRepeating());
}

TEST(RepeaterWithoutWindowSystem, ABuiltRepeaterNeedsNoTimerUntilPressed)
{
    YControl parent(nullptr, YString("parent"));
    YRepeaterButton* button =
        new YRepeaterButton(&parent, YString("r"), MakeTextPainter("+", TextLayout::SingleLineVCenter));
    EXPECT_FALSE(button->IsRepeating());
    EXPECT_EQ(YTimer::GetSharedWindow(), 0u);
}
