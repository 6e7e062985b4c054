// The tour engine on the headless window system with the manual clock: steps and their
// availability, the holes, activations, the tour window's placement and the input filters.

#include "windows/tour/YTour.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "controls/WindowTestSupport.h"
#include "controls/lists/YTabSet.h"
#include "controls/standard/ScrollerContainer.h"
#include "controls/standard/YPanel.h"
#include "controls/standard/YScrollBar.h"
#include "gui/VirtualKeys.h"
#include "windows/tour/TourTestTargets.h"
#include "windows/tour/YTourWindow.h"

namespace {

using tourtest::ControlTarget;
using tourtest::EndRecorder;
using tourtest::ExpandTarget;
using tourtest::TabTarget;

// Fixture with one 600 by 400 target window at (100, 100). A test adds its controls, calls Show,
// which also creates the engine, adds steps and then starts. Rectangles are inclusive at both
// ends, and holes are in window coordinates while the tour window's rectangle is on the screen, so
// comparing the two needs an offset of 100.
class TourTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // The flag is set directly by tests and is not rebuilt with the engine. Left on, it would
        // pin the tour window in a later test and change its placement, so it is cleared here and
        // again in TearDown.
        PinnedFlag = false;
        window = NewWindow("main", YPoint{600, 400}, nullptr, YPoint{100, 100});
    }
    void TearDown() override
    {
        // The engine was built on a reference to the window, so it goes first. The reverse order
        // is a case of its own, tested further down.
        tour.reset();
        window.reset();
        PinnedFlag = false;
        WindowTest::TearDown();
    }

    // A plain child at the position (window coordinates) with the size.
    YControl* AddControl(const char* id, YPoint at, YPoint size, YControl* parent = nullptr)
    {
        auto* control = new YControl(parent != nullptr ? parent : window.get(), YString::FromLatin1(id));
        // Without this the layout could choose the size, and the hole coordinates the tests expect
        // are worked out from the exact size given here.
        control->SetFlag(ControlFlag::SizeFromLayout, false);
        control->SetPosition(at);
        control->SetSize(size);
        return control;
    }
    // Has to run before AddStep or any use of the recorder, since both need the engine created
    // here. The recorder is tied to this engine, so a new engine gets a new recorder.
    void Show()
    {
        window->ShowWindow();
        Pump();
        tour = std::make_unique<YTour>(*window);
        ended = std::make_unique<EndRecorder>(*tour);
    }
    // A null control leaves the step without targets: it is then shown centred, or the caller
    // pushes a target of its own. The highlight is an extra rectangle in window coordinates that
    // can become a second hole.
    YTourStep* AddStep(const char* title, YControl* control, YRect highlight = NoRect)
    {
        YTourStep* step = tour->AddStep(YString::FromLatin1(title), YString("Text"));
        if (control != nullptr)
            step->targets.push_back(std::make_unique<ControlTarget>(control, highlight));
        return step;
    }
    // Moves the manual clock by exactly one timer interval and then pumps, so that the engine's
    // timer work has run on return. No real time passes.
    void Tick()
    {
        clock.Advance(YTour::TimerIntervalMs);
        Pump();
    }
    ControlMessage Key(int32_t type, int32_t key)
    {
        ControlMessage message;
        message.type = type;
        message.key = key;
        return message;
    }
    // Needs a tour that has been started with a step, because GetTourWindow is null until then.
    YRect TourRect() { return NativeRect(*tour->GetTourWindow()); }
    YPoint TourSize() { return tour->GetTourWindow()->GetSize(); }

    std::unique_ptr<YControl> window;
    std::unique_ptr<YTour> tour;
    std::unique_ptr<EndRecorder> ended;
};

// A start with nothing to show leaves no trace: no tour window, no overlay, and no end
// notification either, since nothing began.
TEST_F(TourTest, WithoutStepsAStartDoesNothing)
{
    Show();
    tour->Start(0);
    EXPECT_FALSE(tour->IsRunning());
    EXPECT_EQ(ended->count, 0);
    EXPECT_EQ(tour->GetTourWindow(), nullptr);
    EXPECT_EQ(window->GetOverlay(), nullptr);
}

// GetCurrent is an index into all steps, while the counter counts the available ones. With the
// middle step hidden, the move goes from index 0 to index 2 and the counter from "1 / 2" to "2 /
// 2".
TEST_F(TourTest, UnavailableStepsAreSkippedAndNextOnTheLastEndsCompleted)
{
    YControl* first = AddControl("first", {20, 20}, {100, 30});
    YControl* hidden = AddControl("hidden", {20, 80}, {100, 30});
    YControl* last = AddControl("last", {20, 140}, {100, 30});
    hidden->SetVisible(false);
    Show();
    AddStep("One", first);
    AddStep("Two", hidden);
    AddStep("Three", last);
    tour->Start(0);
    ASSERT_TRUE(tour->IsRunning());
    YTourWindow& shown = *tour->GetTourWindow();
    EXPECT_EQ(window->GetOverlay() != nullptr, true);
    // Back is disabled because no available step comes before this one. It is enabled again after
    // the move to the last step.
    EXPECT_FALSE(shown.back->IsEffectivelyEnabled());
    EXPECT_EQ(shown.counter->GetContent(nullptr, 0, 0).GetText(), YString("1 / 2"));
    EXPECT_EQ(shown.next->GetContent(nullptr, 0, 0).GetText(), YString("Next"));
    EXPECT_TRUE(shown.skip->IsVisible());

    // Left on the first available step changes nothing; Right skips the hidden step.
    EXPECT_TRUE(tour->FilterKey(Key(MessageKeyDown, vk::Left)));
    EXPECT_EQ(tour->GetCurrent(), 0);
    EXPECT_TRUE(tour->FilterKey(Key(MessageKeyDown, vk::Right)));
    EXPECT_EQ(tour->GetCurrent(), 2);
    EXPECT_FALSE(tour->WasAvailable(1));
    EXPECT_EQ(shown.counter->GetContent(nullptr, 0, 0).GetText(), YString("2 / 2"));
    EXPECT_EQ(shown.next->GetContent(nullptr, 0, 0).GetText(), YString("Done"));
    EXPECT_FALSE(shown.skip->IsVisible());
    EXPECT_TRUE(shown.back->IsEffectivelyEnabled());

    tour->OnBack();
    EXPECT_EQ(tour->GetCurrent(), 0);
    // The first call goes from step 0 over the hidden one to step 2; the second finds nothing
    // further and ends the tour as completed.
    tour->OnNext();
    tour->OnNext();
    EXPECT_FALSE(tour->IsRunning());
    EXPECT_EQ(ended->count, 1);
    EXPECT_TRUE(ended->completed);
    EXPECT_EQ(window->GetOverlay(), nullptr);
    // The tour window object outlives the end of the tour and loses just its native window, which
    // is why it can still be asked here.
    EXPECT_FALSE(tour->GetTourWindow()->HasNativeWindow());
}

TEST_F(TourTest, AStepWithoutTargetsCentresTheWindowAndCanBeRestarted)
{
    Show();
    tour->AddStep(YString("Welcome"), YString("Text"));
    tour->Start(0);
    ASSERT_TRUE(tour->IsRunning());
    EXPECT_TRUE(tour->GetHoles().empty());
    const YPoint size = TourSize();
    const YRect rect = TourRect();
    // The window covers columns 100..699, so its middle is (100 + 699) / 2 = 399, and half the
    // tour window's width is taken off. For the rows it is (100 + 499) / 2 = 299.
    EXPECT_EQ(rect.x0, (600 + 2 * 100 - 1) / 2 - size.x / 2);
    EXPECT_EQ(rect.y0, (400 + 2 * 100 - 1) / 2 - size.y / 2);
    tour->OnSkip();
    EXPECT_EQ(ended->count, 1);
    EXPECT_FALSE(ended->completed);
    // A restart must reuse this same object and give it a native window again, so a pointer to it
    // stays good across the end of a tour.
    YTourWindow* kept = tour->GetTourWindow();
    tour->Start(0);
    EXPECT_TRUE(tour->IsRunning());
    EXPECT_EQ(tour->GetTourWindow(), kept);
    EXPECT_TRUE(kept->HasNativeWindow());
    EXPECT_TRUE(kept->IsVisible());
}

TEST_F(TourTest, TheKeyFilterTakesEveryKeyWhileRunningAndNoneOtherwise)
{
    YControl* a = AddControl("a", {20, 20}, {100, 30});
    YControl* b = AddControl("b", {20, 80}, {100, 30});
    Show();
    AddStep("A", a);
    AddStep("B", b);
    // A result of true means the key was taken. Before the start and after the end the filter
    // returns false, so the keys go on to the window as usual.
    EXPECT_FALSE(tour->FilterKey(Key(MessageKeyDown, vk::Escape)));
    tour->Start(0);
    struct Case {
        int32_t type;
        int32_t key;
    };
    // Taken but without effect: the release of an arrow key, a character and a plain letter key
    // must not move the tour. If the release of Right counted, one keystroke would advance two
    // steps.
    for (const Case& c : {Case{MessageKeyUp, vk::Right}, Case{MessageCharacter, 'x'}, Case{MessageKeyDown, 'A'}}) {
        EXPECT_TRUE(tour->FilterKey(Key(c.type, c.key)));
        EXPECT_EQ(tour->GetCurrent(), 0);
    }
    EXPECT_TRUE(tour->FilterKey(Key(MessageKeyDown, vk::Right)));
    EXPECT_EQ(tour->GetCurrent(), 1);
    EXPECT_TRUE(tour->FilterKey(Key(MessageKeyDown, vk::Left)));
    EXPECT_EQ(tour->GetCurrent(), 0);
    EXPECT_TRUE(tour->FilterKey(Key(MessageKeyDown, vk::Escape)));
    EXPECT_FALSE(tour->IsRunning());
    EXPECT_EQ(ended->count, 1);
    EXPECT_FALSE(ended->completed);
    EXPECT_FALSE(tour->FilterKey(Key(MessageKeyDown, vk::Right)));
}

TEST_F(TourTest, ThePointerFilterCancelsPressesOutsideTheHoles)
{
    YControl* a = AddControl("a", {20, 20}, {100, 30});
    Show();
    AddStep("A", a);
    tour->Start(0);
    ASSERT_EQ(tour->GetHoles().size(), 1u);
    // The control covers columns 20..119 and rows 20..49, and a hole is 4 larger on each side:
    // 16..123 and 16..53.
    EXPECT_EQ(tour->GetHoles()[0], (YRect{16, 16, 123, 53}));
    struct Case {
        int32_t type;
        bool cancelledOutside;
    };
    // Presses, double clicks and the wheel are stopped outside the holes. Releases and moves pass
    // everywhere.
    const Case cases[] = {
        {MessageLeftDown, true},        {MessageRightDown, true},        {MessageMiddleDown, true},
        {MessageLeftDoubleClick, true}, {MessageRightDoubleClick, true}, {MessageMiddleDoubleClick, true},
        {MessageWheel, true},           {MessageLeftUp, false},          {MessageRightUp, false},
        {MessageMiddleUp, false},       {MessagePointerMove, false},
    };
    for (const Case& c : cases) {
        // Two opposite corners of the hole, which still count as inside, then one column beyond
        // the left edge, one beyond the right edge, and a point far away.
        for (const YPoint& p : {YPoint{16, 16}, YPoint{123, 53}, YPoint{15, 30}, YPoint{124, 53}, YPoint{300, 300}}) {
            MessageHookArgs args;
            args.message.type = c.type;
            args.message.x = p.x;
            args.message.y = p.y;
            tour->FilterPointer(args);
            const bool inside = p.x >= 16 && p.x <= 123 && p.y >= 16 && p.y <= 53;
            // A cancelled message is one whose type the filter has set to -1; in the other cases
            // the type must stay different from that.
            EXPECT_EQ(args.message.type == -1, c.cancelledOutside && !inside) << c.type << " at " << p.x << "," << p.y;
        }
    }
}

TEST_F(TourTest, AnExtraRectangleCloseAboveIsStretchedToTouchTheTargets)
{
    struct Case {
        int32_t gap;
        int32_t expectedBottom;  // of the extra hole
    };
    // The union is at rows 100..139; the extra rectangle is 6 rows high and ends gap rows above.
    for (const Case& c : {Case{4, 99 + 4}, Case{10, 100 - 10 - 1 + 4}}) {
        SCOPED_TRACE(c.gap);
        YControl* a = AddControl("a", {200, 100}, {100, 40});
        Show();
        // For a gap of 4 this is rows 90..95, for a gap of 10 rows 84..89.
        const YRect extra{220, 100 - c.gap - 6, 270, 100 - c.gap - 1};
        YTourStep* step = AddStep("A", a, extra);
        // The holes are computed straight from the step, without starting the tour. The hole of
        // the targets comes first, the extra one second.
        const std::vector<YRect> holes = tour->ComputeHoles(*step);
        ASSERT_EQ(holes.size(), 2u);
        EXPECT_EQ(holes[0], (YRect{196, 96, 303, 143}));
        // With a gap of 4 the extra rectangle is stretched down to row 99, next to the target at
        // row 100, and the margin makes that 103. With a gap of 10 it keeps its own last row 89,
        // which gives 93, and rows 94 and 95 stay covered between the holes.
        EXPECT_EQ(holes[1], (YRect{216, extra.y0 - 4, 274, c.expectedBottom}));
        // The step's target holds a pointer to the control, so the engine goes before the control
        // is deleted. Deleting it leaves the window empty for the next case.
        tour.reset();
        delete a;
    }
}

TEST_F(TourTest, HolesAreClippedToTheWindowAndAHoleInsideAnotherIsDropped)
{
    YControl* edge = AddControl("edge", {0, 0}, {50, 20});
    Show();
    YTourStep* step = AddStep("A", edge, YRect{10, 5, 20, 10});
    const std::vector<YRect> holes = tour->ComputeHoles(*step);
    ASSERT_EQ(holes.size(), 1u);
    // With the margin the control would give -4..53 by -4..23, which is cut at 0. The extra
    // rectangle grows to 6..24 by 1..14, lies wholly inside that hole and so adds none of its own.
    EXPECT_EQ(holes[0], (YRect{0, 0, 53, 23}));
}

TEST_F(TourTest, ATargetsShownCompanionJoinsItsHoleAndAHiddenOneDoesNot)
{
    YControl* edit = AddControl("edit", {100, 50}, {100, 20});
    YControl* label = AddControl("label", {30, 50}, {60, 20});
    edit->SetCompanion(label);
    Show();
    YTourStep* step = AddStep("Edit", edit);
    std::vector<YRect> holes = tour->ComputeHoles(*step);
    ASSERT_EQ(holes.size(), 1u);
    // The union of label and edit covers columns 30..199 and rows 50..69, so one hole spans both,
    // including the free columns between them.
    EXPECT_EQ(holes[0], (YRect{26, 46, 203, 73}));
    // Changed on a window already shown: the next computation must see the flag as it is now, and
    // the left edge moves from 26 to 96, the edit's own 100 less the margin.
    label->SetFlag(ControlFlag::Visible, false);
    holes = tour->ComputeHoles(*step);
    ASSERT_EQ(holes.size(), 1u);
    EXPECT_EQ(holes[0], (YRect{96, 46, 203, 73}));
    edit->SetCompanion(nullptr);
}

// Where the tour window goes for a hole of the step, in a work area; the result is kept inside
// the work area.
TEST_F(TourTest, ThePlacementRulesAndTheClampInTheWorkArea)
{
    struct Case {
        const char* rule;
        YPoint window;  // the target window's size at (100, 100)
        YPoint at;      // the control, window coordinates
        YPoint size;    // of the control
        platform::NativeRect work;
        // The expected top-left before the clamp, from the hole H (screen coordinates) and the
        // tour window's size; the gaps are 8.
        std::function<YPoint(const YRect& hole, YPoint tour)> expected;
    };
    const platform::NativeRect screen{0, 0, 1280, 800};
    // The corners are inclusive, so the sum of both edges halves to the middle pixel, rounded
    // down. Using x1 + 1 here could shift the expected place by one pixel.
    auto centreX = [](const YRect& h, YPoint t) { return (h.x0 + h.x1) / 2 - t.x / 2; };
    auto centreY = [](const YRect& h, YPoint t) { return (h.y0 + h.y1) / 2 - t.y / 2; };
    const Case cases[] = {
        {"inside at the top",
         {600, 400},
         {10, 10},
         {580, 380},
         screen,
         [&](const YRect& h, YPoint t) {
             // The hole is 106..693 by 106..493 on the screen. Although rows 494..799 are free
             // below it, a hole this large takes the tour window inside itself, at row 114.
             return YPoint{centreX(h, t), h.y0 + 8};
         }},
        {"below",
         {600, 400},
         {200, 20},
         {100, 30},
         screen,
         [&](const YRect& h, YPoint t) {
             // The hole ends at screen row 153, so the tour window starts at row 161.
             return YPoint{centreX(h, t), h.y1 + 8};
         }},
        {"above",
         {600, 400},
         {200, 340},
         {100, 30},
         {0, 0, 1280, 500},
         [&](const YRect& h, YPoint t) {
             // The work area ends at row 499 and the hole at row 473, which leaves 26 rows below.
             // The tour window therefore goes above, with its last row at 436 - 8 - 1 = 427.
             return YPoint{centreX(h, t), h.y0 - 8 - t.y};
         }},
        {"right",
         {600, 400},
         {20, 20},
         {100, 360},
         {0, 100, 1280, 500},
         [&](const YRect& h, YPoint t) {
             // The hole covers rows 116..483 of a work area with rows 100..499, so 16 rows remain
             // above and below. The place to the right starts at column 223 + 8 = 231.
             return YPoint{h.x1 + 8, centreY(h, t)};
         }},
        {"left",
         {600, 400},
         {480, 20},
         {100, 360},
         {0, 100, 700, 500},
         [&](const YRect& h, YPoint t) {
             // As for the right, but the hole reaches column 683 of a work area that ends at 699,
             // so the right side is closed too and the free columns 0..575 on the left are used.
             return YPoint{h.x0 - 8 - t.x, centreY(h, t)};
         }},
        {"centred on the hole",
         {300, 400},
         {10, 10},
         {280, 380},
         {100, 100, 400, 500},
         [&](const YRect& h, YPoint t) {
             // The window fills the work area and the hole leaves 6 pixels on each of its four
             // sides. With no room around it, the tour window covers the middle of the hole.
             return YPoint{centreX(h, t), centreY(h, t)};
         }},
        {"above, clamped at the right",
         {600, 400},
         {560, 370},
         {30, 20},
         {0, 0, 720, 520},
         [&](const YRect& h, YPoint t) {
             // The middle of the hole is at column 674. Centred there, a tour window wider than 92
             // would pass the work area's right edge at 720, so the clamp moves it left while the
             // row stays as it was.
             return YPoint{centreX(h, t), h.y0 - 8 - t.y};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        // Set before the window is created and the tour started, so the placement sees this work
        // area. The monitor itself stays 1280 by 800; the work area is what varies.
        Display().SetMonitors({{screen, c.work, true}});
        window = NewWindow("main", c.window, nullptr, YPoint{100, 100});
        YControl* control = AddControl("target", c.at, c.size);
        Show();
        // Makes sure the window really stands where asked, even in a small work area, since the
        // conversion of the hole below relies on the offset of 100.
        ASSERT_EQ(NativeRect(*window), (YRect{100, 100, 100 + c.window.x - 1, 100 + c.window.y - 1}));
        AddStep("Step", control);
        tour->Start(0);
        ASSERT_TRUE(tour->IsRunning());
        ASSERT_EQ(tour->GetHoles().size(), 1u);
        const YRect hole = tour->GetHoles()[0];
        const YRect screenHole{hole.x0 + 100, hole.y0 + 100, hole.x1 + 100, hole.y1 + 100};
        const YPoint size = TourSize();
        YPoint want = c.expected(screenHole, size);
        // The right and bottom limits are applied first, the left and top ones last, so a tour
        // window larger than the work area would keep its top-left corner visible. The right and
        // bottom values of the work area are exclusive.
        want.x = std::max(std::min(want.x, c.work.right - size.x), c.work.left);
        want.y = std::max(std::min(want.y, c.work.bottom - size.y), c.work.top);
        const YRect placed = TourRect();
        EXPECT_EQ(placed.x0, want.x);
        EXPECT_EQ(placed.y0, want.y);
        EXPECT_EQ(placed.x1 - placed.x0 + 1, size.x);
        // The next case replaces the window, so the engine that refers to this one has to be gone
        // first.
        tour.reset();
    }
}

TEST_F(TourTest, AWindowPlacedAboveClearsAnExtraHoleAboveTheTargets)
{
    // The target near the bottom of a work area that ends with the window, a tab-like extra
    // rectangle above it: the tour window goes above both, covering neither.
    Display().SetMonitors({{platform::NativeRect{0, 0, 1280, 800}, platform::NativeRect{0, 0, 1280, 500}, true}});
    YControl* page = AddControl("page", {100, 300}, {300, 80});
    Show();
    AddStep("Page", page, YRect{120, 270, 200, 299});
    tour->Start(0);
    ASSERT_EQ(tour->GetHoles().size(), 2u);
    const YRect tab = tour->GetHoles()[1];
    const YRect placed = TourRect();
    // The extra hole starts at window row 270 - 4 = 266, so the tour window's last row is 100 +
    // 266 - 8 - 1 = 357. Measured from the target's hole, which starts at 296, it would end at 387
    // and cover part of the extra hole.
    EXPECT_EQ(placed.y1, 100 + tab.y0 - 8 - 1);
}

TEST_F(TourTest, ADragLastsOneStepUnlessPinned)
{
    YControl* a = AddControl("a", {200, 20}, {100, 30});
    YControl* b = AddControl("b", {200, 60}, {100, 30});
    YControl* c = AddControl("c", {200, 100}, {100, 30});
    Show();
    AddStep("A", a);
    AddStep("B", b);
    AddStep("C", c);
    tour->Start(0);
    YTourWindow& shown = *tour->GetTourWindow();
    const YRect placedA = TourRect();
    // The user drags the window elsewhere: the engine leaves it there for this step.
    system->MoveWindow(&shown, YPoint{40, 600});
    Tick();
    Tick();
    EXPECT_EQ(TourRect().x0, 40);
    EXPECT_EQ(TourRect().y0, 600);
    // The next step puts it at its own place again: 40 rows lower, like the hole.
    tour->OnNext();
    EXPECT_EQ(TourRect().x0, placedA.x0);
    // The controls stand at rows 20 and 60 with equal sizes, so the automatic place differs by 40
    // rows and the dragged position is forgotten.
    EXPECT_EQ(TourRect().y0, placedA.y0 + 40);

    // Pinned, the window's bottom-left corner keeps its offset from the target window.
    system->MoveWindow(&shown, YPoint{40, 600});
    Tick();
    // The flag is set before OnPin is called, so that the engine finds the new state when it
    // reacts. The place it then keeps is the dragged one, taken in by the tick before.
    PinnedFlag = true;
    tour->OnPin();
    // The bottom edge is compared rather than the top, because the kept corner is the bottom-left
    // one: a step with a window of another height would grow or shrink upwards.
    const int32_t bottom = TourRect().y1;
    tour->OnNext();
    EXPECT_EQ(TourRect().x0, 40);
    EXPECT_EQ(TourRect().y1, bottom);
    // The target window moves: the pinned window follows it.
    window->MoveNativeWindowTo(YPoint{150, 130});
    Tick();
    // The target window went from (100, 100) to (150, 130). The same shift of 50 and 30 takes the
    // tour window's left edge from 40 to 90 and its bottom 30 rows down. The tick is what makes it
    // follow.
    EXPECT_EQ(TourRect().x0, 90);
    EXPECT_EQ(TourRect().y1, bottom + 30);
}

TEST_F(TourTest, PinningWithoutADragKeepsTheFirstPlaceForTheFollowingSteps)
{
    YControl* a = AddControl("a", {200, 20}, {100, 30});
    YControl* b = AddControl("b", {200, 200}, {100, 30});
    Show();
    AddStep("A", a);
    AddStep("B", b);
    // Set before the start, so the first step still gets its automatic place and that place
    // becomes the kept one.
    PinnedFlag = true;
    tour->Start(0);
    const YRect first = TourRect();
    tour->OnNext();
    EXPECT_EQ(TourRect().x0, first.x0);
    // The second control is 180 rows lower in the window, so without the pin the automatic
    // placement would be worked out from a different hole. An unchanged bottom shows that the pin
    // decides.
    EXPECT_EQ(TourRect().y1, first.y1);
}

TEST_F(TourTest, AHiddenTargetWindowEndsTheTourAtTheNextTick)
{
    YControl* a = AddControl("a", {20, 20}, {100, 30});
    Show();
    AddStep("A", a);
    tour->Start(0);
    Tick();
    EXPECT_TRUE(tour->IsRunning());
    window->HideWindow();
    // Hiding the window does not end the tour by itself; the engine notices it at its next tick.
    EXPECT_TRUE(tour->IsRunning());
    Tick();
    EXPECT_FALSE(tour->IsRunning());
    EXPECT_EQ(ended->count, 1);
    EXPECT_FALSE(ended->completed);
}

TEST_F(TourTest, AHoleFollowsItsControlAtTheNextTick)
{
    YControl* a = AddControl("a", {20, 20}, {100, 30});
    Show();
    AddStep("A", a);
    tour->Start(0);
    EXPECT_EQ(tour->GetHoles().at(0), (YRect{16, 16, 123, 53}));
    a->SetPosition(YPoint{40, 20});
    window->Refresh();
    Pump();
    Tick();
    // The control now covers columns 40..139, so the hole is 36..143. The rows are unchanged.
    EXPECT_EQ(tour->GetHoles().at(0), (YRect{36, 16, 143, 53}));
}

// At rest the tour's tick sleeps: with nothing reaching the GUI thread it asks its targets
// nothing. A change that reaches the window (here the paint of a moved control) wakes it: the
// hole follows, and a window hidden later still ends the tour at the next tick.
TEST_F(TourTest, AtRestTheTickSleepsUntilSomethingReachesTheWindow)
{
    // Counts how often the engine asks for the highlight rectangle, which stands for the work a
    // tick does, and otherwise behaves as the normal target.
    struct CountingTarget : ControlTarget {
        using ControlTarget::ControlTarget;
        YRect GetHighlightRect(YControl& window) override
        {
            ++asked;
            return ControlTarget::GetHighlightRect(window);
        }
        int32_t asked = 0;
    };
    YControl* a = AddControl("a", {20, 20}, {100, 30});
    Show();
    auto counting = std::make_unique<CountingTarget>(a);
    // Taken before the pointer is moved into the step. The object itself stays where it is, so the
    // counter can be read for as long as the engine keeps the step.
    CountingTarget& target = *counting;
    AddStep("A", nullptr)->targets.push_back(std::move(counting));
    tour->Start(0);
    // The first three ticks let the engine finish what the last change started; the count is read
    // after them. In the following 25 ticks it must not grow at all.
    const auto settle = [&] {
        for (int i = 0; i < 3; ++i)
            Tick();
        const int32_t settled = target.asked;
        for (int i = 0; i < 25; ++i)
            Tick();
        EXPECT_EQ(target.asked, settled);
    };
    settle();
    a->SetPosition(YPoint{40, 20});
    window->Refresh();
    Pump();
    Tick();
    EXPECT_EQ(tour->GetHoles().at(0), (YRect{36, 16, 143, 53}));
    settle();
    // The engine is asleep at this point, as the second settle has shown, so hiding the window
    // must wake it or the tour would go on running.
    window->HideWindow();
    Tick();
    EXPECT_FALSE(tour->IsRunning());
}

TEST_F(TourTest, ATabActivatorRevealsItsPageAndTheTabComesBackAtTheEnd)
{
    auto* tabs = new YTabSet(window.get(), YString("tabs"), true);
    tabs->SetFlag(ControlFlag::SizeFromLayout, false);
    tabs->SetPosition(YPoint{10, 10});
    tabs->SetSize(YPoint{300, 24});
    YControl* first = AddControl("first", {10, 40}, {300, 200});
    YControl* second = AddControl("second", {10, 40}, {300, 200});
    YControl* inside = AddControl("inside", {20, 20}, {80, 30}, second);
    tabs->AddTab(MakeTextPainter("First", TextLayout::SingleLineVCenter), first);
    YTabItem* secondTab = tabs->AddTab(MakeTextPainter("Second", TextLayout::SingleLineVCenter), second);
    tabs->Actualise();
    Show();
    ASSERT_FALSE(second->IsVisible());
    YTourStep* step = AddStep("Inside", inside);
    step->activators.push_back(std::make_unique<TabTarget>(tabs, secondTab));
    // The target is on a page that is not shown, yet the step counts as available, because its
    // activator can bring the page up.
    EXPECT_TRUE(tour->IsStepAvailable(*step));
    tour->Start(0);
    ASSERT_TRUE(tour->IsRunning());
    EXPECT_EQ(tabs->GetSelection(), 1);
    EXPECT_TRUE(second->IsVisible());
    // The inside control and the tab's rectangle, as an extra hole.
    EXPECT_EQ(tour->GetHoles().size(), 2u);
    // This is the single step, so Next ends the tour, and the end puts the tab selection back from
    // 1 to 0.
    tour->OnNext();
    EXPECT_FALSE(tour->IsRunning());
    EXPECT_EQ(tabs->GetSelection(), 0);
}

TEST_F(TourTest, AContainerExpandedForOneStepCollapsesAtTheNextStepWithoutIt)
{
    YControl* container = AddControl("container", {10, 10}, {300, 200});
    YControl* a = AddControl("a", {10, 10}, {80, 30}, container);
    YControl* b = AddControl("b", {400, 10}, {80, 30});
    CollapsedBinding collapse;
    collapse.own = true;
    collapse.value = &collapse.own;
    collapse.set = true;
    container->SetCollapsedSource(collapse);
    Show();
    ASSERT_TRUE(container->IsCollapsed());
    YTourStep* first = AddStep("A", a);
    first->activators.push_back(std::make_unique<ExpandTarget>(container));
    // The second step names the same container through a separate activator object, so the engine
    // has to recognise the container and not the activator for it to stay open.
    YTourStep* second = AddStep("A again", a);
    second->activators.push_back(std::make_unique<ExpandTarget>(container));
    AddStep("B", b);
    tour->Start(0);
    EXPECT_FALSE(container->IsCollapsed());
    // The same container in the next step: it stays expanded.
    tour->OnNext();
    EXPECT_FALSE(container->IsCollapsed());
    tour->OnNext();
    EXPECT_EQ(tour->GetCurrent(), 2);
    // The container is closed on the move to a step that does not name it, while the tour is still
    // running, and not just at the end.
    EXPECT_TRUE(container->IsCollapsed());
}

TEST_F(TourTest, AScrolledContainerComesBackToItsPositionsAtTheEnd)
{
    auto* scroller = new ScrollerContainer(window.get(), YString("scroller"),
                                           ScrollerContainer::AllowHorizontal | ScrollerContainer::AllowVertical,
                                           ControlKind::NoBackground);
    window->SetClientControl(scroller);
    auto* content = new YControl(scroller->Inner, YString("content"));
    content->SetFlag(ControlFlag::FixedMinimalSize, true);
    // Far larger than the 600 by 400 window, so both bars have a range and the control at (1200,
    // 1000) cannot be seen without scrolling either way.
    content->SetMinimalSize(YPoint{1500, 1200});
    scroller->Inner->SetClientControl(content);
    YControl* far = AddControl("far", {1200, 1000}, {50, 30}, content);
    YControl* near = AddControl("near", {10, 10}, {50, 30}, content);
    Show();
    // The content's size has to go through a layout pass before the tour scrolls, or the bars
    // would have no range yet.
    window->InvalidateLayout();
    Pump();
    ASSERT_EQ(scroller->VerticalBar->GetScrollPosition(), 0);
    AddStep("Near", near);
    AddStep("Far", far);
    // The tour starts directly at the second step. The positions to come back to are those from
    // before this start, zero on both bars.
    tour->Start(1);
    ASSERT_TRUE(tour->IsRunning());
    EXPECT_GT(scroller->HorizontalBar->GetScrollPosition(), 0);
    EXPECT_GT(scroller->VerticalBar->GetScrollPosition(), 0);
    tour->OnSkip();
    EXPECT_EQ(scroller->HorizontalBar->GetScrollPosition(), 0);
    EXPECT_EQ(scroller->VerticalBar->GetScrollPosition(), 0);
}

TEST_F(TourTest, AnEngineDestroyedWhileRunningLeavesTheWindowAsItWas)
{
    YControl* a = AddControl("a", {20, 20}, {100, 30});
    Show();
    AddStep("A", a);
    tour->Start(0);
    ASSERT_NE(window->GetOverlay(), nullptr);
    // The recorder was built on the engine, so it is released first. What follows checks the
    // window alone.
    ended.reset();
    tour.reset();
    EXPECT_EQ(window->GetOverlay(), nullptr);
    // The hook is gone with the engine: a press outside any hole reaches the window again.
    MessageHookArgs args;
    args.message.type = MessageLeftDown;
    args.message.x = 300;
    args.message.y = 300;
    // Runs the window's hook by hand. Had the engine's filter stayed attached, this press outside
    // the holes would come back with type -1, or call into a destroyed engine.
    window->MessageHookEvent.ExecuteImmediately(args);
    EXPECT_EQ(args.message.type, MessageLeftDown);
    // A timer left behind by the engine would fire here.
    Tick();
}

TEST_F(TourTest, ATargetWindowDestroyedWhileRunningEndsTheTour)
{
    YControl* a = AddControl("a", {20, 20}, {100, 30});
    Show();
    AddStep("A", a);
    tour->Start(0);
    // Unlike hiding, destroying the window ends the tour at once, without a tick. The engine must
    // give up its reference then, since the later tick and start run with the window gone.
    window.reset();
    EXPECT_FALSE(tour->IsRunning());
    EXPECT_EQ(ended->count, 1);
    EXPECT_FALSE(ended->completed);
    Tick();
    tour->Start(0);
    EXPECT_FALSE(tour->IsRunning());
}

TEST_F(TourTest, ClosingTheTourWindowEndsTheTourNotCompleted)
{
    YControl* a = AddControl("a", {20, 20}, {100, 30});
    Show();
    AddStep("A", a);
    tour->Start(0);
    // Closing the tour window itself counts as breaking off, the same result as Skip or Escape.
    tour->GetTourWindow()->CloseWindow();
    Pump();
    EXPECT_FALSE(tour->IsRunning());
    EXPECT_EQ(ended->count, 1);
    EXPECT_FALSE(ended->completed);
}

// The tour window that had the keys gives them back to the window it showed round when the
// tour ends, where no window manager hands them on.
TEST_F(TourTest, TheEndGivesTheKeysBackToTheTargetWindow)
{
    YControl* a = AddControl("a", {20, 20}, {100, 30});
    Show();
    AddStep("A", a);
    tour->Start(0);
    Pump();
    tour->GetTourWindow()->Activate();
    Pump();
    // Both conditions must hold first: if the target window had stayed active, the final check
    // would pass without the engine doing anything.
    ASSERT_TRUE(tour->GetTourWindow()->TestFlag(ControlFlag::Active));
    ASSERT_FALSE(window->TestFlag(ControlFlag::Active));
    EXPECT_TRUE(tour->FilterKey(Key(MessageKeyDown, vk::Escape)));
    // Lets the change of activation arrive before the flags are read.
    Pump();
    EXPECT_FALSE(tour->IsRunning());
    EXPECT_TRUE(window->TestFlag(ControlFlag::Active));
}

}  // namespace
