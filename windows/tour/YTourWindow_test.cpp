// The tour window as the engine fills it, and the step menu, on the headless window system.

#include "windows/tour/YTourWindow.h"

#include <gtest/gtest.h>

#include "controls/WindowTestSupport.h"
#include "controls/lists/PopupList.h"
#include "windows/tour/TourTestTargets.h"
#include "windows/tour/YTour.h"

namespace {

using tourtest::ControlTarget;

// A shown window of 600 by 400 with four controls to point at, and a tour on it that each test
// fills and starts itself. The controls are plain pointers to children of the window and are valid
// only as long as it is.
class TourWindowTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // The flag is shared by the whole process, so a value left by an earlier test would change
        // how the window is placed.
        PinnedFlag = false;
        window = NewWindow("main", YPoint{600, 400});
        // The controls lie below one another at y 20, 80, 140 and 200, each 30 high, so no two
        // spotlights overlap. Sizing from the layout is turned off to keep the size set here.
        for (int32_t i = 0; i < 4; ++i) {
            auto* control = new YControl(window.get(), YString("c"));
            control->SetFlag(ControlFlag::SizeFromLayout, false);
            control->SetPosition(YPoint{20, 20 + 60 * i});
            control->SetSize(YPoint{100, 30});
            controls.push_back(control);
        }
        window->ShowWindow();
        Pump();
        tour = std::make_unique<YTour>(*window);
    }
    void TearDown() override
    {
        // The tour holds a reference to the window, so it goes first.
        tour.reset();
        window.reset();
        WindowTest::TearDown();
    }
    // Adds a step about one control, given by its index from 0 to 3, which is not checked. The
    // tour owns the step returned.
    YTourStep* AddStep(const char* title, int32_t control, const char* text = "Text")
    {
        YTourStep* step = tour->AddStep(YString::FromLatin1(title), YString::FromLatin1(text));
        step->targets.push_back(std::make_unique<ControlTarget>(controls[size_t(control)]));
        return step;
    }
    YTourWindow& Shown() { return *tour->GetTourWindow(); }

    std::unique_ptr<YControl> window;
    std::vector<YControl*> controls;
    std::unique_ptr<YTour> tour;
};

// Numbers count the available steps, while the step field keeps the index in the tour: with step 2
// hidden, the entry "3. Step" stands for step 3. "tour" gets its "(2)" because "Tour" came before
// it and case is ignored.
TEST_F(TourWindowTest, TheMenuNumbersTheAvailableStepsAndMarksRepeatedTitles)
{
    AddStep("Tour", 0);
    AddStep("tour", 1);
    AddStep("Hidden", 2);
    AddStep("", 3);
    controls[2]->SetVisible(false);
    tour->Start(1);
    const std::vector<YTour::StepMenuEntry> entries = tour->GetStepMenuEntries();
    // An assertion that stops the test, because the lines below index the entries.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].text, YString("1. Tour"));
    EXPECT_EQ(entries[1].text, YString("2. tour (2)"));
    EXPECT_EQ(entries[2].text, YString("3. Step"));
    EXPECT_EQ(entries[0].step, 0);
    EXPECT_EQ(entries[1].step, 1);
    EXPECT_EQ(entries[2].step, 3);
    EXPECT_FALSE(entries[0].current);
    EXPECT_TRUE(entries[1].current);

    tour->OnCounter();
    auto* menu = static_cast<PopupList*>(module->popupWindow);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->GetId(), YString("Menu"));
    ASSERT_EQ(menu->GetCount(), 3);
    EXPECT_EQ(menu->GetItems()->At(1)->GetCheckState(), 1);
    // The item's id is the step index 3, not its row 2, so a choice still finds the right step
    // when some are left out.
    EXPECT_EQ(menu->GetItems()->At(2)->id, 3);
}

// The value of a choice is a step index. Choosing 2 while step 2 is shown leaves the window's
// rectangle as it was, 0 and 3 jump back and ahead, and 9, past the last of four steps, changes
// nothing.
TEST_F(TourWindowTest, ChoosingAStepGoesThereAndChoosingTheCurrentOneDoesNothing)
{
    for (int32_t i = 0; i < 4; ++i)
        AddStep("Step", i);
    tour->Start(2);
    const YRect placed = NativeRect(Shown());
    PopupChoiceArgs args;
    args.value = 2;
    tour->OnStepMenu(args);
    EXPECT_EQ(tour->GetCurrent(), 2);
    EXPECT_EQ(NativeRect(Shown()), placed);
    args.value = 0;
    tour->OnStepMenu(args);
    EXPECT_EQ(tour->GetCurrent(), 0);
    EXPECT_FALSE(Shown().back->IsEffectivelyEnabled());
    args.value = 3;
    tour->OnStepMenu(args);
    EXPECT_EQ(tour->GetCurrent(), 3);
    args.value = 9;
    tour->OnStepMenu(args);
    EXPECT_EQ(tour->GetCurrent(), 3);
}

// The title's special characters arrive escaped behind the heading tag, while the text keeps its
// tags as written.
TEST_F(TourWindowTest, AnUntitledStepHidesTheTitleAndATitleIsShownLiterally)
{
    AddStep("a < b & c", 0, "The <name>list</name>");
    AddStep("", 1);
    tour->Start(0);
    EXPECT_TRUE(Shown().title->IsVisible());
    EXPECT_TRUE(Shown().titleSpace->IsVisible());
    EXPECT_EQ(Shown().title->GetMarkup(), YString("<l1>a &lt; b &amp; c"));
    EXPECT_EQ(Shown().text->GetMarkup(), YString("The <name>list</name>"));
    const int32_t titledHeight = Shown().GetSize().y;
    tour->OnNext();
    EXPECT_FALSE(Shown().title->IsVisible());
    EXPECT_FALSE(Shown().titleSpace->IsVisible());
    EXPECT_TRUE(Shown().text->IsVisible());
    // Both texts are very short, so the loss in height comes from the hidden title and the gap
    // below it.
    EXPECT_LT(Shown().GetSize().y, titledHeight);
}

TEST_F(TourWindowTest, TheWindowIsATopLevelMenuWindowWithoutCaption)
{
    AddStep("A", 0);
    AddStep("B", 1);
    tour->Start(0);
    YTourWindow& shown = Shown();
    EXPECT_TRUE(shown.IsWindow());
    EXPECT_EQ(shown.GetId(), YString("Tour"));
    EXPECT_EQ(shown.Kind(), ControlKind::Menu);
    EXPECT_EQ(shown.GetCaptionType(), CaptionKind::None);
    EXPECT_EQ(shown.GetClientControl(), shown.body);
    EXPECT_EQ(shown.body->GetClientControl(), shown.text);
    // The weights decide who gets the row's spare width: the counter does, Next keeps its own.
    EXPECT_EQ(shown.counter->GetLayoutRatio().x, 100);
    EXPECT_EQ(shown.next->GetLayoutRatio().x, 0);
}

// Steps forward and back once by key and once by button, so both ways are seen to reach the same
// engine handlers. The keys 39, 37 and 27 are the virtual key codes of Right, Left and Escape.
TEST_F(TourWindowTest, TheShortcutsAndButtonsStepTheTour)
{
    AddStep("A", 0);
    AddStep("B", 1);
    tourtest::EndRecorder ended(*tour);
    tour->Start(0);
    YTourWindow& shown = Shown();
    EXPECT_TRUE(shown.DispatchShortcut(39, 0, YPoint{0, 0}, true));
    EXPECT_EQ(tour->GetCurrent(), 1);
    EXPECT_TRUE(shown.DispatchShortcut(37, 0, YPoint{0, 0}, true));
    EXPECT_EQ(tour->GetCurrent(), 0);
    shown.next->Click(YPoint{0, 0});
    // Messages are pumped after each click before its effect is checked; the shortcuts are checked
    // directly after the call.
    Pump();
    EXPECT_EQ(tour->GetCurrent(), 1);
    shown.back->Click(YPoint{0, 0});
    Pump();
    EXPECT_EQ(tour->GetCurrent(), 0);
    shown.pin->Click(YPoint{0, 0});
    Pump();
    // The click must change the shared flag and the button's own reading of it together.
    EXPECT_TRUE(PinnedFlag);
    EXPECT_TRUE(shown.pin->IsOn());
    EXPECT_TRUE(shown.DispatchShortcut(27, 0, YPoint{0, 0}, true));
    EXPECT_FALSE(tour->IsRunning());
    // Escape ends the tour with exactly one event, reported as not completed.
    EXPECT_EQ(ended.count, 1);
    EXPECT_FALSE(ended.completed);
    // The flag outlives the tour and the window, so it is put back for whatever runs next in this
    // process.
    PinnedFlag = false;
}

}  // namespace
