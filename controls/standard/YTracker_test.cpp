/*
 * Drives a tracker through pointer, wheel and key messages and checks the values, change counts,
 * popups and cursors that result. The fixture puts one tracker into a 300 x 200 window whose style
 * fixes the track and the value box, so each expected number follows from an x coordinate. Tests
 * build a tracker with NewTracker, feed it through Send, Key or RelativeDrag, and read the
 * descriptors back. Pointer messages are routed in tracker coordinates, while keys go straight to
 * the control. The last test stands outside the fixture and builds trackers from markup nodes
 * instead.
 */
#include "controls/standard/YTracker.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/YLayout.h"
#include "controls/lists/PopupList.h"
#include "controls/registry/ControlTreeTestHelpers.h"
#include "controls/standard/StandardControlTypes.h"
#include "controls/values/UnitValues.h"
#include "controls/values/ValueControlTestHelpers.h"
#include "gui/VirtualKeys.h"
#include "text/YElement.h"

namespace {

using valuetest::IntValue;
using valuetest::Make;
using valuetest::ValueControlTest;

using keystate::LeftButton;
using keystate::MiddleButton;
using keystate::RightButton;
// Constants, so that a combination such as CtrlHeld | AltHeld, which has type int, may still
// initialize the uint8_t field of a braced Case; a run-time value there would be a narrowing
// error.
constexpr uint8_t CtrlHeld = keystate::Ctrl;
constexpr uint8_t AltHeld = keystate::Alt;
constexpr uint8_t ShiftHeld = keystate::Shift;

// A track from x 10 to x width − 10 (so the middle of a 300-pixel tracker is 0.5), with a value
// box over the right 60 pixels while the tracker shows one.
class TrackStyle : public valuetest::ValueStyle {
public:
    // At width 300 the track runs from 10 to 290, 280 pixels long: x 80 is 70 / 280 = 0.25, x 150
    // is 0.5 and x 220 is 0.75. The expected values below rest on these fractions.
    TrackSpan GetTrackerSpan(YControl* control) override { return TrackSpan{10, control->GetSize().x - 10}; }
    YRect GetTrackerRect(YControl* control) override
    {
        // The cast is unchecked, so this style may be asked for a tracker rectangle only by a
        // YTracker.
        auto* tracker = static_cast<YTracker*>(control);
        if (!tracker->ShowsValueBox)
            return NoRect;
        // The ends belong to the rectangle, hence the − 1: at width 300 the box covers x 240 to
        // 299. It overlaps the track's end at 290, so a press there can mean either a value or the
        // text entry.
        return YRect{control->GetSize().x - 60, 0, control->GetSize().x - 1, control->GetSize().y - 1};
    }
};

// For descriptors made by IntValue only: the cast is unchecked and the pointer must not be null.
// The tests with time values or without a descriptor read their results in other ways.
int32_t IntOf(YValueDescriptor* descriptor)
{
    return static_cast<YIntValue*>(descriptor)->GetValue();
}

class TrackerTest : public ValueControlTest {
protected:
    void SetUp() override
    {
        // The base comes first because it provides the window that the next lines change.
        ValueControlTest::SetUp();
        window->SetWindowStyle(&trackStyle);
        // Tests here press Esc and go on using the window afterwards.
        window->SetFlag(ControlFlag::closeonescape, false);
    }
    // A tracker filling the shown window (300 x 200; stretched in height too, since the test
    // style measures no text), laid out, its changes counted.
    YTracker* NewTracker(YValueDescriptor* value, YValueDescriptor* maximum = nullptr)
    {
        // The previous tracker goes first, and with it the descriptors it owned. A descriptor
        // pointer or tracker pointer kept from before this call is dangling afterwards, so tests
        // that build several trackers finish their checks on one before making the next.
        delete tracker;
        tracker = new YTracker(window.get(), YString("tracker"), value, DescriptorOwnership::Owned, maximum,
                               DescriptorOwnership::Owned);
        tracker->SetLayoutRatio(LayoutAxis::Y, 100);
        tracker->OnChangeEvent.Connect(&changes, &valuetest::ChangeCounter::On);
        window->SetClientControl(tracker);
        // With the size no longer taken from the layout, the 300 x 200 set next holds; the track's
        // coordinates depend on that width.
        window->SetFlag(ControlFlag::SizeFromLayout, false);
        window->SetSize(300, 200);
        window->InvalidateLayout();
        // Runs the pending layout, so that the tracker has its final size before a test sends the
        // first coordinate.
        Pump();
        // Zeroed last, so that a test counts only the changes its own input causes.
        changes.count = 0;
        return tracker;
    }
    // The point is in tracker coordinates; RouteAt delivers the message for it. This sends a
    // message only and does not move the pointer, which is what PointAt is for.
    int32_t Send(int32_t type, YPoint at, uint8_t keys = 0, int32_t key = 0, int32_t wheel = 0, int32_t touch = 0)
    {
        return RouteAt(*tracker, type, at, keys, key, wheel, touch);
    }
    // Calls the tracker directly, with no focus or routing involved. The result is the tracker's
    // own answer: 1 when it took the key, 0 when it passed it on.
    int32_t Key(int32_t key, uint8_t keys = 0, int32_t type = MessageKeyDown)
    {
        ControlMessage message = MakeControlMessage(window.get(), type, 0, 0, keys, key);
        return tracker->OnMessage(message);
    }
    YPoint Screen(YPoint at) { return ScreenPointOf(*tracker, at); }
    void PointAt(YPoint at) { MovePointerTo(*tracker, at); }
    YPoint Pointer() { return PointerOnScreen(); }
    // A relative drag from (50, 50): one move per distance (pixels up) from where the pointer is.
    void RelativeDrag(const std::vector<int32_t>& ups, uint8_t keys, int32_t touch = 0)
    {
        PointAt(YPoint{50, 50});
        Send(MessageLeftDown, YPoint{50, 50}, uint8_t(LeftButton | keys), 0, 0, touch);
        for (int32_t up : ups) {
            // Measured from where the pointer really is, turned back into tracker coordinates.
            // When the tracker puts the pointer back after a move, that is y 50 again; when it
            // doesn't, it is the last position. Either way each entry is the distance of one move:
            // the first, 3, goes to y 47.
            const YPoint at{50, Pointer().y - Screen(YPoint{0, 0}).y - up};
            PointAt(at);
            Send(MessagePointerMove, at, uint8_t(LeftButton | keys), 0, 0, touch);
        }
    }

    TrackStyle trackStyle;
    YTracker* tracker = nullptr;
};

TEST_F(TrackerTest, TheConstructorMakesAHorizontalSliderOfTheTrackerType)
{
    auto made = std::make_unique<YTracker>(window.get(), YString("made"), IntValue(0, 100, 30),
                                           DescriptorOwnership::Owned, nullptr, DescriptorOwnership::Borrowed);
    EXPECT_EQ(made->Kind(), ControlKind::Tracker);
    EXPECT_EQ(made->GetResizableFlags(), 1);
    // No vertical stretch by default, which is why NewTracker has to set a ratio before the
    // tracker can fill the window's height.
    EXPECT_EQ(made->GetLayoutRatio().y, 0);
    EXPECT_TRUE(made->TestFlag(ControlFlag::ShowsHoverState));
    EXPECT_EQ(made->TextOpacityMetric, StyleMetric::UnitAlphaTracker);
    EXPECT_EQ(made->TextColorMetric, StyleMetric::UnitColorizeTracker);
    EXPECT_FALSE(made->IsDraggingRelatively());
    EXPECT_FALSE(made->IsDraggingAbsolutely());
    EXPECT_EQ(made->ContentHandle().GetText(), YString("30"));
}

TEST_F(TrackerTest, ALeftPressSetsTheValueAtThePointerAndTheDragFollowsIt)
{
    YTracker* t = NewTracker(IntValue(0, 100, 10));
    Send(MessageLeftDown, {150, 20}, LeftButton);
    EXPECT_EQ(IntOf(t->GetValueDescriptor()), 50) << "the middle of the track";
    EXPECT_EQ(changes.count, 1);
    EXPECT_TRUE(t->IsDraggingAbsolutely());
    // The y changes from 20 to 80 without effect, as an absolute drag reads only x: (220 − 10) /
    // 280 = 0.75.
    Send(MessagePointerMove, {220, 80}, LeftButton);
    EXPECT_EQ(IntOf(t->GetValueDescriptor()), 75);
    // The fraction here is 890 / 280, about 3.18, and the pointer is far outside the control, yet
    // the drag still receives the move.
    Send(MessagePointerMove, {900, 80}, LeftButton);
    EXPECT_EQ(IntOf(t->GetValueDescriptor()), 100) << "beyond the track: clamped";
    Send(MessageLeftUp, {900, 80});
    EXPECT_FALSE(t->IsDraggingAbsolutely());
    Send(MessagePointerMove, {10, 80});
    EXPECT_EQ(IntOf(t->GetValueDescriptor()), 100) << "no drag after the release";

    // A mouse move with no button held ends the drag (the release went elsewhere).
    Send(MessageLeftDown, {10, 20}, LeftButton);
    EXPECT_EQ(IntOf(t->GetValueDescriptor()), 0);
    // Sent past the routing, so the x is given in window coordinates by adding the tracker's
    // origin. No button is in the key state. Had the drag gone on, x 150 would have set 50; the
    // value staying 0 shows that the drag ends before the move is applied.
    ControlMessage move = MakeControlMessage(window.get(), MessagePointerMove, 150 + t->GetWindowOrigin().x, 20);
    t->OnMessage(move);
    EXPECT_FALSE(t->IsDraggingAbsolutely());
    EXPECT_EQ(IntOf(t->GetValueDescriptor()), 0);
}

TEST_F(TrackerTest, ARelativeDragWheelsByVerticalMovementAndKeepsThePointerInPlace)
{
    valuetest::ForEachPointerWarpCase([&](const valuetest::PointerWarpCase& c) {
        YTracker* t = NewTracker(IntValue(0, 100, 50));
        // An empty list presses without moving, which separates the effect of the press from that
        // of the drag.
        RelativeDrag({}, CtrlHeld, c.touch);
        EXPECT_EQ(IntOf(t->GetValueDescriptor()), 50) << c.name << ": Ctrl + press changes nothing";
        EXPECT_TRUE(t->IsDraggingRelatively()) << c.name;
        StyleCursor* cursor = nullptr;
        EXPECT_EQ(t->GetCursorAt({50, 50}, cursor), StdCursor::Hollow) << c.name << ": hollow";
        // Presses again with no release in between, and the drag starts anew from the same point
        // and value.
        RelativeDrag({3}, CtrlHeld, c.touch);
        EXPECT_EQ(IntOf(t->GetValueDescriptor()), 53) << c.name << ": 3 pixels up, 12 units, three increments";
        EXPECT_EQ(Pointer(), Screen(c.warped ? YPoint{50, 50} : YPoint{50, 47})) << c.name;
        EXPECT_EQ(t->GetLastPoint(), c.warped ? (YPoint{50, 50}) : (YPoint{50, 47})) << c.name;
        Send(MessageLeftUp, {50, 50});
        EXPECT_FALSE(t->IsDraggingRelatively()) << c.name;
    });
    // The middle button drags the same way, with no key.
    YTracker* t = NewTracker(IntValue(0, 100, 50));
    // The pointer is really moved as well as reported, because a relative drag may put it back to
    // the press point. 5 pixels up at 4 units each are 20 units, or five increments: 50 becomes
    // 55.
    PointAt({50, 50});
    Send(MessageMiddleDown, {50, 50}, MiddleButton);
    PointAt({50, 45});
    Send(MessagePointerMove, {50, 45}, MiddleButton);
    EXPECT_EQ(IntOf(t->GetValueDescriptor()), 55);
    Send(MessageMiddleUp, {50, 50});
    EXPECT_FALSE(t->IsDraggingRelatively());
    // With Alt a relative drag moves the top limit of an interval.
    YTracker* interval = NewTracker(IntValue(0, 100, 20), IntValue(0, 100, 60));
    PointAt({50, 50});
    Send(MessageMiddleDown, {50, 50}, MiddleButton);
    PointAt({50, 48});
    // Alt is held for the move but not for the press, so the limit to change is chosen at each
    // move. 2 pixels up are 8 units, two increments: 60 becomes 62.
    Send(MessagePointerMove, {50, 48}, MiddleButton | AltHeld);
    EXPECT_EQ(IntOf(interval->GetValueDescriptor()), 20);
    EXPECT_EQ(IntOf(interval->GetMaximumDescriptor()), 62);
}

TEST_F(TrackerTest, ARelativeDragAtScaleOneAndAHalfTakesMorePixels)
{
    // 144 dots per inch against the usual 96 gives the scale 1.5. The window is built again
    // afterwards, so it needs the track style and the showing that SetUp did for the first one.
    RestartGui(144.0);
    window = NewWindow("main", YPoint{300, 200});
    window->SetWindowStyle(&trackStyle);
    window->ShowWindow();
    Pump();
    // NewTracker deletes whatever this points to, so it must not refer to a tracker of the earlier
    // window.
    tracker = nullptr;
    YTracker* t = NewTracker(IntValue(0, 100, 50));
    RelativeDrag({3}, CtrlHeld);  // 4 × 3 / 1.5 = 8 units: two increments
    EXPECT_EQ(IntOf(t->GetValueDescriptor()), 52);
}

TEST_F(TrackerTest, TheWheelStepsByNotchesAndLeavesModifiedTurnsToTheBase)
{
    struct Case {
        int32_t delta;
        uint8_t keys;
        int32_t moved;
    };
    // A notch is 120. Part of a notch still makes a whole step in its direction, so 60 gives 1 and
    // −1 gives −1, while 0 gives none. With Shift, Ctrl or Alt the tracker's value stays as it is.
    const Case cases[] = {{120, 0, 1}, {360, 0, 3},         {60, 0, 1},         {-1, 0, -1},      {-240, 0, -2},
                          {0, 0, 0},   {120, ShiftHeld, 0}, {120, CtrlHeld, 0}, {120, AltHeld, 0}};
    for (const Case& c : cases) {
        YTracker* t = NewTracker(IntValue(0, 100, 50));
        Send(MessageWheel, {50, 50}, c.keys, 0, c.delta);
        EXPECT_EQ(IntOf(t->GetValueDescriptor()) - 50, c.moved) << c.delta << " keys " << int(c.keys);
        // Three notches in one message move the value by 3 but report a single change.
        EXPECT_EQ(changes.count, c.moved != 0 ? 1 : 0) << c.delta << " keys " << int(c.keys);
    }
}

TEST_F(TrackerTest, TheKeysStepSetTheEndsAndActOnTheTopLimitWithAlt)
{
    struct Case {
        const char* name;
        int32_t key;
        uint8_t keys;
        bool interval;
        int32_t value;  // from 50
        int32_t top;    // from 80 (interval)
    };
    const Case cases[] = {
        {"Up: two increments", vk::Up, 0, false, 52, 0},
        {"Right", vk::Right, 0, false, 52, 0},
        {"Ctrl+Up: one", vk::Up, CtrlHeld, false, 51, 0},
        {"Down", vk::Down, 0, false, 48, 0},
        {"Ctrl+Left", vk::Left, CtrlHeld, false, 49, 0},
        {"End", vk::End, 0, false, 100, 0},
        {"Home", vk::Home, 0, false, 0, 0},
        {"Alt+Up on a single value", vk::Up, AltHeld, false, 52, 0},
        {"Up on an interval", vk::Up, 0, true, 52, 80},
        {"Alt+Up on an interval", vk::Up, AltHeld, true, 50, 82},
        {"Alt+End on an interval", vk::End, AltHeld, true, 50, 100},
        {"Alt+Down on an interval", vk::Down, AltHeld, true, 50, 78},
    };
    // A fresh tracker for each case, so that every row starts from 50 and 80 and the counter from
    // 0.
    for (const Case& c : cases) {
        YTracker* t = NewTracker(IntValue(0, 100, 50), c.interval ? IntValue(0, 100, 80) : nullptr);
        EXPECT_EQ(Key(c.key, c.keys), 1) << c.name;
        EXPECT_EQ(IntOf(t->GetValueDescriptor()), c.value) << c.name;
        if (c.interval) {
            EXPECT_EQ(IntOf(t->GetMaximumDescriptor()), c.top) << c.name;
        }
        // One change is expected even where a key moves the value by two increments.
        EXPECT_EQ(changes.count, 1) << c.name;
        EXPECT_EQ(Key(c.key, c.keys, MessageKeyUp), 1) << c.name << ": the release is swallowed";
    }
}

TEST_F(TrackerTest, EscapeDuringADragRestoresTheDraggedValueAndTheDragGoesOn)
{
    for (int32_t key : {vk::Escape, vk::Backspace}) {
        YTracker* t = NewTracker(IntValue(0, 100, 30));
        // The press itself already moves the value to 50 and the move takes it to 75. Esc must
        // return to 30, so the position has to be saved before the press sets a new one.
        Send(MessageLeftDown, {150, 20}, LeftButton);
        Send(MessagePointerMove, {220, 20}, LeftButton);
        ASSERT_EQ(IntOf(t->GetValueDescriptor()), 75);
        changes.count = 0;
        EXPECT_EQ(Key(key, LeftButton), 1);
        EXPECT_EQ(IntOf(t->GetValueDescriptor()), 30) << "the value of the press";
        EXPECT_EQ(changes.count, 1);
        EXPECT_TRUE(t->IsDraggingAbsolutely());
        // The drag outlives Esc, so only this release ends it; the same key is then refused with
        // 0.
        Send(MessageLeftUp, {220, 20});
        // Without a drag the key is passed on: nothing changes.
        changes.count = 0;
        EXPECT_EQ(Key(key), 0);
        EXPECT_EQ(changes.count, 0);
    }
    // A relative drag swallows the key's release.
    YTracker* t = NewTracker(IntValue(0, 100, 30));
    RelativeDrag({4}, CtrlHeld);
    ASSERT_EQ(IntOf(t->GetValueDescriptor()), 34);
    EXPECT_EQ(Key(vk::Escape, CtrlHeld), 1);
    EXPECT_EQ(IntOf(t->GetValueDescriptor()), 30);
    EXPECT_EQ(Key(vk::Escape, CtrlHeld, MessageKeyUp), 1);
    Send(MessageLeftUp, {50, 50});
    // A middle-button drag gives back the value it began with, not an older press's.
    Key(vk::Home);
    PointAt({50, 50});
    Send(MessageMiddleDown, {50, 50}, MiddleButton);
    PointAt({50, 45});
    Send(MessagePointerMove, {50, 45}, MiddleButton);
    ASSERT_EQ(IntOf(t->GetValueDescriptor()), 5);
    Key(vk::Escape, MiddleButton);
    EXPECT_EQ(IntOf(t->GetValueDescriptor()), 0);
    Send(MessageMiddleUp, {50, 45});
    // The right button's drag of an interval gives the top limit back its own start.
    YTracker* interval = NewTracker(IntValue(0, 100, 20), IntValue(0, 100, 60));
    Send(MessageRightDown, {220, 20}, RightButton);
    // The right press at x 220 moves the top limit from 60 to 75. Esc must pick that limit
    // although Alt is not held, and leave the bottom one at 20.
    ASSERT_EQ(IntOf(interval->GetMaximumDescriptor()), 75);
    Key(vk::Escape, RightButton);
    EXPECT_EQ(IntOf(interval->GetMaximumDescriptor()), 60);
    EXPECT_EQ(IntOf(interval->GetValueDescriptor()), 20);
}

TEST_F(TrackerTest, ShiftClicksDoubleClicksAndTheValueBoxOpenTheTextEntry)
{
    struct Case {
        const char* name;
        YPoint at;
        uint8_t keys;
        int32_t type;
        bool valueBox;
        bool editing;
        bool entry;
    };
    const Case cases[] = {
        {"Shift + click", {150, 20}, ShiftHeld, MessageLeftDown, false, true, true},
        {"click in the value box", {270, 20}, 0, MessageLeftDown, true, true, true},
        {"click left of the value box", {150, 20}, 0, MessageLeftDown, true, true, false},
        {"double click", {150, 20}, 0, MessageLeftDoubleClick, false, true, true},
        {"Shift + click without click editing", {150, 20}, ShiftHeld, MessageLeftDown, false, false, false},
        {"value box without click editing", {270, 20}, 0, MessageLeftDown, true, false, false},
    };
    for (const Case& c : cases) {
        YTracker* t = NewTracker(IntValue(0, 100, 10));
        t->ShowsValueBox = c.valueBox;
        t->ClickEditing = c.editing;
        Send(c.type, c.at, uint8_t(LeftButton | c.keys));
        // A double click opens the entry on the press, so there is no release to wait for; the
        // other rows open it on the release only.
        if (c.type == MessageLeftDoubleClick) {
            EXPECT_NE(t->GetOpenPopup(), nullptr) << c.name << ": opened at once";
            continue;
        }
        // Compares two truths: the value is still 10 exactly when the press was meant for the
        // entry. Otherwise the press sets it, to 50 at x 150, and without click editing the value
        // box is just more track.
        EXPECT_EQ(IntOf(t->GetValueDescriptor()) == 10, c.entry) << c.name << ": the press moves no value";
        EXPECT_EQ(t->GetOpenPopup(), nullptr) << c.name << ": nothing before the release";
        Send(MessageLeftUp, c.at, c.keys);
        EXPECT_EQ(t->GetOpenPopup() != nullptr, c.entry) << c.name;
        StyleCursor* cursor = nullptr;
        // GetCursorAt receives no message, so the Shift in a row's keys cannot reach it. Only the
        // value box, from x 240 on, gives the link cursor here.
        EXPECT_EQ(t->GetCursorAt(c.at, cursor) == StdCursor::Link, c.valueBox && c.editing && c.at.x >= 240) << c.name;
    }
}

TEST_F(TrackerTest, TheRightButtonDragsTheTopLimitOrResetsAndOpensTheMenu)
{
    // An interval: the right button drags its top limit, the left its bottom limit.
    YTracker* interval = NewTracker(IntValue(0, 100, 20), IntValue(0, 100, 60));
    Send(MessageRightDown, {220, 20}, RightButton);
    EXPECT_EQ(IntOf(interval->GetMaximumDescriptor()), 75);
    Send(MessagePointerMove, {240, 20}, RightButton);
    // (240 − 10) / 280 is about 0.821, which gives 82.
    EXPECT_EQ(IntOf(interval->GetMaximumDescriptor()), 82);
    EXPECT_EQ(IntOf(interval->GetValueDescriptor()), 20);
    Send(MessageRightUp, {240, 20});
    EXPECT_FALSE(interval->IsDraggingAbsolutely());
    Send(MessageLeftDown, {80, 20}, LeftButton);
    Send(MessageLeftUp, {80, 20});
    EXPECT_EQ(IntOf(interval->GetValueDescriptor()), 25);
    EXPECT_EQ(IntOf(interval->GetMaximumDescriptor()), 82);
    EXPECT_EQ(interval->ContentHandle().GetText(), YString("25 .. 82"));

    // A single value: the right-click rule; Shift (click editing) leaves the press to the entry.
    enum Outcome { Resets, Menu, Nothing };
    struct Case {
        bool setting;
        uint8_t keys;
        Outcome outcome;
    };
    // Ctrl + Alt opens the menu where Ctrl alone resets, so the reset wants Ctrl without Alt. The
    // 70 in each row is the starting value and the 5 is what a reset gives.
    for (const Case c :
         {Case{false, CtrlHeld, Resets}, Case{false, 0, Menu}, Case{true, 0, Resets}, Case{true, CtrlHeld, Menu},
          Case{false, CtrlHeld | AltHeld, Menu}, Case{false, CtrlHeld | ShiftHeld, Nothing}}) {
        RightClickDefault = c.setting;
        YTracker* t = NewTracker(IntValue(0, 100, 70, 5));
        // Makes another list the current popup first, so that the id read below is "Menu" only
        // when this very press opened the menu.
        MakeCurrentPopup(*new PopupList(window.get(), YString("other")));
        Send(MessageRightDown, {150, 20}, uint8_t(RightButton | c.keys));
        EXPECT_EQ(IntOf(t->GetValueDescriptor()), c.outcome == Resets ? 5 : 70) << c.setting << " " << int(c.keys);
        EXPECT_EQ(module->popupWindow->GetControl()->GetId() == YString("Menu"), c.outcome == Menu)
            << c.setting << " " << int(c.keys);
        Send(MessageRightUp, {150, 20}, c.keys);
        EXPECT_FALSE(t->IsDraggingAbsolutely());
        EXPECT_EQ(t->GetOpenPopup(), nullptr) << "a single value has no top limit to enter";
    }
}

TEST_F(TrackerTest, AltPressAndReleaseTapTheIntervalOnEitherEnd)
{
    // The raw pointer stays usable only while the tracker that owns the descriptor lives, so it is
    // read before the next NewTracker.
    auto* time = Make<YTimeMsValue>("timems", "min=\"0\" max=\"10\"").release();
    YTracker* t = NewTracker(time);
    Send(MessageLeftDown, {150, 20}, LeftButton | AltHeld);
    EXPECT_FALSE(t->IsDraggingAbsolutely());
    clock.Advance(500);
    // The interval is taken between press and release: a clock advance of 500 is stored as 0.5,
    // and the 250 below as 0.25. The count of 1 shows that the press alone changes nothing.
    Send(MessageLeftUp, {150, 20}, AltHeld);
    EXPECT_DOUBLE_EQ(time->GetValue(), 0.5);
    EXPECT_EQ(changes.count, 1);

    auto* low = Make<YTimeMsValue>("timems", "min=\"0\" max=\"10\"").release();
    auto* high = Make<YTimeMsValue>("timems", "min=\"0\" max=\"10\"").release();
    // Gives the bottom limit a known start, so that the last check can tell it was left alone
    // while the right button tapped the top one.
    low->SetPosition(0);
    NewTracker(low, high);
    Send(MessageRightDown, {150, 20}, RightButton | AltHeld);
    clock.Advance(250);
    Send(MessageRightUp, {150, 20}, AltHeld);
    EXPECT_DOUBLE_EQ(high->GetValue(), 0.25);
    EXPECT_DOUBLE_EQ(low->GetValue(), 0);
}

TEST_F(TrackerTest, TheHelpNamesTheKindAndListsItsUsageLines)
{
    struct Case {
        bool interval;
        bool editing;
        const char* name;
        size_t lines;
    };
    // Click editing adds one line for a single value, 6 to 7, and two for an interval, 6 to 8, one
    // for each limit.
    for (const Case c : {Case{false, true, "Tracker", 7}, Case{false, false, "Tracker", 6},
                         Case{true, true, "Interval tracker", 8}, Case{true, false, "Interval tracker", 6}}) {
        YTracker* t = NewTracker(IntValue(0, 9, 0), c.interval ? IntValue(0, 9, 5) : nullptr);
        t->ClickEditing = c.editing;
        EXPECT_TRUE(t->HasOwnHelp(false));
        YElement help;
        t->BuildHelpText(help);
        EXPECT_EQ(help.GetAttributeText(YKey("controlname")), YString::FromLatin1(c.name));
        // rfind with position 0 looks only at the start of the text, so this is a "begins with"
        // test; the rest of the wording may change freely.
        EXPECT_EQ(help.GetAttributeText(YKey("control")).ToUTF8StdString().rfind("Slider is an alternative", 0), 0u);
        std::vector<std::string> lines;
        for (YElement* child = help.firstChild; child != nullptr; child = child->nextSibling)
            if (child->name.EqualsNoCase(YString("controlitem")))
                lines.push_back(child->value.ToText().ToUTF8StdString());
        // Must stop the test on a mismatch, since the lines below index the second and the second
        // to last entry.
        ASSERT_EQ(lines.size(), c.lines) << c.name;
        EXPECT_EQ(lines.back().rfind("<control>Alt + press then release</control>", 0), 0u) << c.name;
        // The entry line may stand second or second to last, depending on the kind of tracker, so
        // both places are searched.
        const bool listsEntry = lines[1].find("Shift + left mouse button") != std::string::npos ||
                                lines[lines.size() - 2].find("Shift + left mouse button") != std::string::npos;
        EXPECT_EQ(listsEntry, c.editing) << c.name;
    }
}

TEST_F(TrackerTest, WithoutADescriptorEveryInputDoesNothing)
{
    YTracker* t = NewTracker(nullptr);
    // The casts give the braced list a single element type, which the loop needs to deduce it.
    // Both buttons are reported as held, so the pointer move isn't taken for one that ends a drag.
    for (int32_t type : {int32_t(MessageLeftDown), int32_t(MessagePointerMove), int32_t(MessageLeftUp),
                         int32_t(MessageRightDown), int32_t(MessageRightUp), int32_t(MessageLeftDoubleClick)})
        Send(type, {150, 20}, LeftButton | RightButton);
    Send(MessageWheel, {150, 20}, 0, 0, 120);
    for (int32_t key : {vk::Up, vk::Down, vk::Home, vk::End, vk::Escape})
        Key(key, LeftButton);
    EXPECT_EQ(changes.count, 0);
    EXPECT_EQ(t->GetOpenPopup(), nullptr);
    EXPECT_EQ(t->ContentHandle().GetText(), YString());
}

// "tracker" nodes build sliders whose "value" and "maxvalue" children make owned descriptors.
TEST(TrackerNodes, NodesBuildSlidersAndIntervalSliders)
{
    // The registry and the style are declared before the window, so they are destroyed after it.
    controltree::TestRegistry registry;
    TestStyle style;
    auto window = controltree::BuildWindow("<w><vertical>"
                                           "<tracker id=\"none\"/>"
                                           "<tracker id=\"one\"><value type=\"int\" min=\"0\" max=\"9\"/></tracker>"
                                           "<tracker id=\"two\"><value type=\"int\" min=\"0\" max=\"9\"/>"
                                           "<maxvalue type=\"int\" min=\"0\" max=\"9\" default=\"7\"/></tracker>"
                                           "</vertical></w>",
                                           style);
    ASSERT_EQ(window->GetLayouts()[0]->controls.GetCount(), 3);
    struct Case {
        const char* id;
        bool value;
        bool maximum;
        // An interval's text joins both limits with " .. "; the 7 comes from the node's default
        // attribute, while the value without one starts at its minimum, 0.
        const char* text;
    } cases[] = {{"none", false, false, ""}, {"one", true, false, "0"}, {"two", true, true, "0 .. 7"}};
    for (const Case& c : cases) {
        auto* tracker = dynamic_cast<YTracker*>(window->FindById(YString::FromLatin1(c.id)));
        // Ends the test when the id is unknown or names another type, as the checks below use the
        // pointer.
        ASSERT_NE(tracker, nullptr) << c.id;
        EXPECT_EQ(tracker->Kind(), ControlKind::Tracker) << c.id;
        EXPECT_EQ(tracker->GetValueDescriptor() != nullptr, c.value) << c.id;
        EXPECT_EQ(tracker->GetMaximumDescriptor() != nullptr, c.maximum) << c.id;
        EXPECT_EQ(tracker->OwnsValue(), c.value) << c.id;
        EXPECT_EQ(tracker->ContentHandle().GetText(), YString::FromLatin1(c.text)) << c.id;
        EXPECT_EQ(tracker->GetLayoutRatio().y, 0) << c.id;
    }
}

}  // namespace
