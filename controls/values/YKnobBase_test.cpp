/*
 * Checks the knob's reaction to pointer, wheel and key messages, its drag arithmetic, its cursors
 * and its help lines, in a shown window with a display and clock that the tests control. NewKnob
 * builds a knob around an owned value and makes it the client control; Send and Drag then route
 * messages through the window, and the tests read back the value, the change count, the drag
 * state, the pointer or the open popup. These helpers work on the newest knob, so NewKnob has to
 * come first. Drag leaves the button down, so a drag runs until Release or another ending message.
 */
#include "controls/values/YKnobBase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/ClickRulesTestCases.h"
#include "controls/lists/PopupList.h"
#include "controls/values/UnitValues.h"
#include "controls/values/ValueControlTestHelpers.h"
#include "gui/VirtualKeys.h"
#include "text/YElement.h"

namespace {

using valuetest::IntValue;
using valuetest::Make;
using valuetest::Str;
using valuetest::ValueControlTest;

constexpr int32_t KeyEscape = 27;
constexpr int32_t KeyBackspace = 8;
constexpr int32_t KeyEnd = 35;
constexpr int32_t KeyHome = 36;
constexpr int32_t KeyUp = 38;
constexpr int32_t KeyDown = 40;

// The cast is unchecked: the control must hold a YIntValue, so neither a knob built with nullptr
// nor one with a percent or time value may be passed.
int32_t IntOf(const YValueControl& control)
{
    return static_cast<const YIntValue*>(control.GetValueDescriptor())->GetValue();
}

// A knob whose right half edits the value on a click.
class SplitKnob : public YKnobBase {
public:
    using YKnobBase::YKnobBase;
    // In the 300 pixel wide window the edit half starts at x = 150, so the tests use 200 to edit
    // and 20 to drag.
    bool IsEditArea(const YPoint& point) override { return point.x >= GetSize().x / 2; }
};

class KnobTest : public ValueControlTest {
protected:
    // A knob filling the shown window (300 x 200), laid out.
    template <class Knob = YKnobBase>
    Knob* NewKnob(YValueDescriptor* value)
    {
        auto* knob = new Knob(window.get(), YString("knob"), value, DescriptorOwnership::Owned);
        knob->OnChangeEvent.Connect(&changes, &valuetest::ChangeCounter::On);
        window->SetClientControl(knob);
        // The flag is cleared before the size is set so that the window keeps 300 x 200; the fixed
        // points in the tests depend on it. Pump then lets the invalidated layout run.
        window->SetFlag(ControlFlag::SizeFromLayout, false);
        window->SetSize(300, 200);
        window->InvalidateLayout();
        Pump();
        current = knob;
        return knob;
    }
    // A message at a point of the newest knob (its coordinates), routed from the window.
    int32_t Send(int32_t type, YPoint at, uint8_t keys = 0, int32_t key = 0, int32_t wheel = 0, int32_t touch = 0)
    {
        // Messages carry window coordinates, so only the knob's origin within the window is added
        // here, not the window's own position on the screen as in Screen.
        ControlMessage message = MakeControlMessage(window.get(), type, at.x + current->GetWindowOrigin().x,
                                                    at.y + current->GetWindowOrigin().y, keys, key);
        message.wheelDelta = wheel;
        message.touchPoint = touch;
        return window->RouteMessage(message);
    }
    // The pointer on the screen at a point of the knob.
    void PointAt(YPoint at) { Display().MovePointer(platform::NativePoint{Screen(at).x, Screen(at).y}); }
    YPoint Screen(YPoint at)
    {
        return YPoint{window->GetPosition().x + current->GetWindowOrigin().x + at.x,
                      window->GetPosition().y + current->GetWindowOrigin().y + at.y};
    }
    YPoint Pointer()
    {
        platform::NativePoint p = Display().GetCursorPos();
        return YPoint{p.x, p.y};
    }
    // A drag with the keys: a press at (50, 50), then one move per distance given (pixels up,
    // negative down) from where the pointer is, so that a pointer put back stays put back.
    void Drag(const std::vector<int32_t>& ups, uint8_t keys = 0, int32_t touch = 0)
    {
        // The pointer itself is moved as well as the message sent, because the knob may put it
        // back and the next move is measured from where it then stands.
        PointAt(YPoint{50, 50});
        Send(MessageLeftDown, YPoint{50, 50}, uint8_t(keystate::LeftButton | keys), 0, 0, touch);
        for (int32_t up : ups) {
            // Subtracting the screen place of the knob's origin turns the pointer back into knob
            // coordinates. After a press at 50, ups of {5, 5} send y = 45 twice when the pointer
            // is put back to 50 between them, and 45 then 40 when it stays.
            const YPoint at{50, Pointer().y - Screen(YPoint{0, 0}).y - up};
            PointAt(at);
            Send(MessagePointerMove, at, uint8_t(keystate::LeftButton | keys), 0, 0, touch);
        }
    }
    void Release(uint8_t keys = 0) { Send(MessageLeftUp, YPoint{50, 50}, keys); }

    // NewKnob sets this and nothing clears it. After a test deletes its knob the pointer is stale,
    // so the next knob has to be built before Send, PointAt, Screen, Drag or Release is used
    // again.
    YControl* current = nullptr;
};

// An integer from 0 to max has max + 1 steps, and the divider is 1000 / steps in whole numbers:
// 1000 / 10 = 100 and 1000 / 3 = 333. From 1001 steps on, and for a continuous value or none, it
// is 1.
TEST_F(KnobTest, TheDividerComesFromTheStepCountAtConstructionOnly)
{
    struct Case {
        const char* name;
        YValueDescriptor* (*make)();
        int32_t divider;
    };
    const Case cases[] = {
        {"10 steps", [] { return static_cast<YValueDescriptor*>(IntValue(0, 9, 0)); }, 100},
        {"1000 steps", [] { return static_cast<YValueDescriptor*>(IntValue(0, 999, 0)); }, 1},
        {"3 steps", [] { return static_cast<YValueDescriptor*>(IntValue(0, 2, 0)); }, 333},
        {"1001 steps", [] { return static_cast<YValueDescriptor*>(IntValue(0, 1000, 0)); }, 1},
        {"5000 steps", [] { return static_cast<YValueDescriptor*>(IntValue(0, 4999, 0)); }, 1},
        {"continuous", [] { return static_cast<YValueDescriptor*>(Make<YPercentValue>("percents").release()); }, 1},
        {"none", [] { return static_cast<YValueDescriptor*>(nullptr); }, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NewKnob(c.make())->GetDragDivider(), c.divider) << c.name;
    // Ten steps would give 100 at construction, but here the value arrives later and the divider
    // stays 1 until SetDragResolution replaces it.
    YKnobBase* later = NewKnob(nullptr);
    later->SetValueDescriptor(IntValue(0, 9, 0), DescriptorOwnership::Owned);
    EXPECT_EQ(later->GetDragDivider(), 1);
    later->SetDragResolution(40);
    EXPECT_EQ(later->GetDragDivider(), 40);
    EXPECT_EQ(later->GetResolutionOverride(), 40);
}

// A step of the divider is worth Wheel(1) for few values, and Wheel(4) for a divider of 1 without
// Ctrl. An integer gains one increment for each 4 wheel units, but at least one for a smaller
// turn: 25 pixels make 100 units and Wheel(1), which still moves one value.
TEST_F(KnobTest, DraggingMovesByTheDividerAndTheCoarseSpeed)
{
    struct Case {
        const char* name;
        int32_t max;  // of an integer from 0, increment 1
        std::vector<int32_t> ys;
        uint8_t keys;
        int32_t value;
    };
    const Case cases[] = {
        // 10 steps: 100 units, 25 pixels, a step; no coarse factor with or without Ctrl.
        {"10 steps, 24 pixels", 9, {24}, 0, 0},
        {"10 steps, 25 pixels", 9, {25}, 0, 1},
        {"10 steps, 25 pixels in slow moves", 9, {5, 5, 5, 5, 5}, 0, 1},
        {"10 steps, 25 pixels with Ctrl", 9, {25}, keystate::Ctrl, 1},
        {"10 steps, twice 25 pixels", 9, {25, 25}, 0, 2},
        // One move of 100 pixels is Wheel(4): one value, not four.
        {"10 steps, a single move of 100 pixels", 9, {100}, 0, 1},
        // Many steps: a pixel is 4 units, times 4: Wheel(16), four increments; with Ctrl Wheel(4).
        {"5000 steps, a pixel", 4999, {1}, 0, 4},
        {"5000 steps, a pixel with Ctrl", 4999, {1}, keystate::Ctrl, 1},
        {"5000 steps, three pixels down: Wheel(-48)", 4999, {0, -3}, 0, -12},
    };
    for (const Case& c : cases) {
        // The long range starts at 100 so that the downward case, 12 increments, does not stop at
        // 0; the results are compared as differences from the start.
        YKnobBase* knob = NewKnob(IntValue(0, c.max, c.max == 4999 ? 100 : 0));
        const int32_t start = IntOf(*knob);
        Drag(c.ys, c.keys);
        EXPECT_EQ(IntOf(*knob) - start, c.value) << c.name;
        Release();
        EXPECT_FALSE(knob->IsDragging()) << c.name;
        delete knob;
    }
}

TEST_F(KnobTest, TheMiddleButtonDragsFineAndAResolutionOverrideSetsThePace)
{
    YKnobBase* knob = NewKnob(IntValue(0, 4999, 100));
    PointAt(YPoint{50, 50});
    Send(MessageMiddleDown, YPoint{50, 50}, keystate::MiddleButton);
    EXPECT_TRUE(knob->IsDragging());
    Send(MessagePointerMove, YPoint{50, 49}, keystate::MiddleButton);
    EXPECT_EQ(IntOf(*knob), 101);
    Send(MessageMiddleUp, YPoint{50, 49});
    EXPECT_FALSE(knob->IsDragging());

    // An override of 40: one Wheel(1) per 10 pixels (one increment), four times slower with Ctrl.
    knob->SetDragResolution(40);
    Drag({10});
    EXPECT_EQ(IntOf(*knob), 102);
    Release();
    // With Ctrl a step takes 40 pixels instead of 10, so 30 change nothing. The drag after it
    // reaches 40 in two moves, which works only because the first 30 are carried over.
    Drag({30}, keystate::Ctrl);
    EXPECT_EQ(IntOf(*knob), 102);
    Release();
    Drag({30, 10}, keystate::Ctrl);
    EXPECT_EQ(IntOf(*knob), 103);
    Release();
}

TEST_F(KnobTest, ADragAtScaleOneAndAHalfTakesMorePixels)
{
    // 144 dots per inch are 1.5 times the usual 96. The restart is followed by a new window,
    // styled and shown again, before a knob is built in it.
    RestartGui(144.0);
    window = NewWindow("main", YPoint{300, 200});
    window->SetWindowStyle(&valueStyle);
    window->ShowWindow();
    Pump();
    YKnobBase* knob = NewKnob(IntValue(0, 9, 0));
    Drag({37});  // 4 × 37 / 1.5 = 98.7, rounded 99 units
    EXPECT_EQ(IntOf(*knob), 0);
    Release();
    Drag({38});  // 101 units
    EXPECT_EQ(IntOf(*knob), 1);
    Release();
}

// One key press restores the value from before the whole drag, not from before the last move: 5
// goes to 3 in two moves and back to 5 in one change. The drag stays active until the button is
// released.
TEST_F(KnobTest, EscapeRestoresTheStartAndTheDragGoesOn)
{
    window->SetFlag(ControlFlag::closeonescape, false);  // the base's Escape would close it
    for (int32_t key : {KeyEscape, KeyBackspace}) {
        YKnobBase* knob = NewKnob(IntValue(0, 9, 5));
        Drag({-25, -25});  // two values down
        ASSERT_EQ(IntOf(*knob), 3);
        changes.count = 0;
        EXPECT_EQ(Send(MessageKeyDown, {}, keystate::LeftButton, key), 1);
        EXPECT_EQ(IntOf(*knob), 5);
        EXPECT_EQ(changes.count, 1);
        EXPECT_TRUE(knob->IsDragging());
        EXPECT_EQ(Send(MessageKeyUp, {}, keystate::LeftButton, key), 1);
        Release();
        EXPECT_EQ(IntOf(*knob), 5);
        // Without a drag the key is not the knob's.
        changes.count = 0;
        knob->OnMessage(
            *std::make_unique<ControlMessage>(MakeControlMessage(window.get(), MessageKeyDown, 0, 0, 0, key)));
        EXPECT_EQ(changes.count, 0);
        delete knob;
    }
}

// Wheel deltas count 120 to a notch and are cut to whole notches, but a smaller turn still moves
// one value: 60 gives 1, 239 gives 1 and 240 gives 2. A delta of 0 moves nothing.
TEST_F(KnobTest, TheWheelStepsByNotchesAndLeavesModifiedTurnsToTheBase)
{
    struct Case {
        int32_t delta;
        int32_t moved;
    };
    for (const Case c : {Case{60, 1}, Case{239, 1}, Case{240, 2}, Case{-360, -3}, Case{-1, -1}, Case{0, 0}}) {
        YKnobBase* knob = NewKnob(IntValue(0, 100, 50));
        changes.count = 0;
        ControlMessage message = MakeControlMessage(window.get(), MessageWheel, 60, 20);
        message.wheelDelta = c.delta;
        EXPECT_EQ(knob->OnMessage(message), 1) << c.delta;
        EXPECT_EQ(IntOf(*knob) - 50, c.moved) << c.delta;
        EXPECT_EQ(changes.count, c.moved == 0 ? 0 : 1) << c.delta;
        for (uint8_t keys : {keystate::Ctrl, keystate::Alt, keystate::Shift}) {
            ControlMessage modified = MakeControlMessage(window.get(), MessageWheel, 60, 20, keys);
            modified.wheelDelta = 120;
            knob->OnMessage(modified);
            EXPECT_EQ(IntOf(*knob) - 50, c.moved) << c.delta << " with keys " << int(keys);
        }
        delete knob;
    }
}

// An arrow key is Wheel(10), which an integer turns into 10 / 4 = 2 increments, the remainder
// dropped. Home and End jump straight to the ends of the range. The release must return 1 like the
// press, or the key-up would pass on as unhandled.
TEST_F(KnobTest, TheKeysStepSetTheEndsAndAreSwallowedOnRelease)
{
    struct Case {
        const char* name;
        int32_t key;
        uint8_t keys;
        int32_t value;  // from 50 on 0..100
    };
    const Case cases[] = {
        {"Up: Wheel(10), two increments", KeyUp, 0, 52},
        {"Up with Ctrl: one", KeyUp, keystate::Ctrl, 51},
        {"Down", KeyDown, 0, 48},
        {"Down with Ctrl", KeyDown, keystate::Ctrl, 49},
        {"End", KeyEnd, 0, 100},
        {"Home", KeyHome, 0, 0},
    };
    for (const Case& c : cases) {
        YKnobBase* knob = NewKnob(IntValue(0, 100, 50));
        EXPECT_EQ(knob->OnMessage(*std::make_unique<ControlMessage>(
                      MakeControlMessage(window.get(), MessageKeyDown, 0, 0, c.keys, c.key))),
                  1)
            << c.name;
        EXPECT_EQ(IntOf(*knob), c.value) << c.name;
        EXPECT_EQ(knob->OnMessage(*std::make_unique<ControlMessage>(
                      MakeControlMessage(window.get(), MessageKeyUp, 0, 0, c.keys, c.key))),
                  1)
            << c.name;
        delete knob;
    }
}

TEST_F(KnobTest, TheRightClickResetsOrOpensTheMenuAfterTheSetting)
{
    // Alt with the right button taps (below), so the rule's cases run without it.
    for (const clickrulestest::RightClickCase& c : clickrulestest::RightClickCases) {
        if ((c.keys & keystate::Alt) != 0)
            continue;
        RightClickDefault = c.setting;
        YKnobBase* knob = NewKnob(IntValue(0, 10, 7, 2));
        // Puts a popup with another id in place, so a menu left from an earlier case cannot pass
        // for one opened now.
        MakeCurrentPopup(*new PopupList(window.get(), YString("other")));
        Send(MessageRightDown, {50, 10}, uint8_t(keystate::RightButton | c.keys));
        Send(MessageRightUp, {50, 10}, c.keys);
        EXPECT_EQ(IntOf(*knob), c.resets ? 2 : 7) << c.Label();
        EXPECT_EQ(module->popupWindow->GetControl()->GetId() == YString("Menu"), !c.resets) << c.Label();
        delete knob;
    }
    // With Alt the right button taps nothing and does nothing.
    RightClickDefault = false;
    YKnobBase* knob = NewKnob(IntValue(0, 10, 7, 2));
    changes.count = 0;
    Send(MessageRightUp, {50, 10}, keystate::Ctrl | keystate::Alt);
    EXPECT_EQ(IntOf(*knob), 7);
    EXPECT_EQ(changes.count, 0);
}

TEST_F(KnobTest, AltPressAndReleaseTapTheInterval)
{
    auto* time = Make<YTimeMsValue>("timems", "min=\"0\" max=\"10\"").release();
    YKnobBase* knob = NewKnob(time);
    Send(MessageLeftDown, {50, 10}, keystate::LeftButton | keystate::Alt);
    EXPECT_FALSE(knob->IsDragging());
    // The tapped interval runs from the Alt press to the Alt release; the value keeps seconds, so
    // 500 ms become 0.5.
    clock.Advance(500);
    Send(MessageLeftUp, {50, 10}, keystate::Alt);
    EXPECT_DOUBLE_EQ(time->GetValue(), 0.5);
    EXPECT_EQ(changes.count, 1);
    // A release without the press taps nothing.
    Send(MessageLeftDown, {50, 10}, keystate::LeftButton);
    Send(MessageLeftUp, {50, 10}, keystate::Alt);
    EXPECT_DOUBLE_EQ(time->GetValue(), 0.5);
}

// From 3 on a range of 0 to 4, clicks give 4, then wrap to 0 and go on to 1; the right-button
// steps run the other way, from 1 to 0 and round to 4.
TEST_F(KnobTest, ClickStepsWalkTheValuesAndWrap)
{
    YKnobBase* knob = NewKnob(IntValue(0, 4, 3, 2));
    knob->ClickSteps = true;
    std::vector<int32_t> seen;
    for (int32_t i = 0; i < 3; ++i) {
        Send(MessageLeftDown, {50, 10}, keystate::LeftButton);
        Send(MessageLeftUp, {50, 10});
        seen.push_back(IntOf(*knob));
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{4, 0, 1}));
    Send(MessageRightDown, {50, 10}, 0x04 | keystate::Ctrl);
    EXPECT_EQ(IntOf(*knob), 0);
    // The release does not reset to the default (2) what the press stepped back to.
    Send(MessageRightUp, {50, 10}, keystate::Ctrl);
    EXPECT_EQ(IntOf(*knob), 0);
    Send(MessageRightDown, {50, 10}, 0x04 | keystate::Ctrl);
    Send(MessageRightUp, {50, 10}, keystate::Ctrl);
    EXPECT_EQ(IntOf(*knob), 4);
    EXPECT_FALSE(knob->IsDragging());
}

TEST_F(KnobTest, EditClicksOpenTheListOrTheTextEntry)
{
    struct Case {
        const char* name;
        int32_t max;
        bool listAllowed;
        bool list;
    };
    // 500 values is the last count that gets the list: 1000 / 500 is a divider of 2, while 1000 /
    // 501 gives 1.
    const Case cases[] = {
        {"ten values: the list", 9, true, true},
        {"500 values: the list", 499, true, true},
        {"501 values: the entry", 500, true, false},
        {"the list not allowed: the entry", 9, false, false},
    };
    for (const Case& c : cases) {
        // The two editors are seen in different places: the value list becomes the module's
        // current popup, the text entry is the knob's own open popup. A popup with a known id is
        // made current first, so another id afterwards means the list.
        MakeCurrentPopup(*new PopupList(window.get(), YString("other")));
        YKnobBase* knob = NewKnob(IntValue(0, c.max, 0));
        knob->ClickOpensValueList = c.listAllowed;
        Send(MessageLeftDown, {50, 10}, keystate::LeftButton | keystate::Shift);
        EXPECT_FALSE(knob->IsDragging()) << c.name;
        Send(MessageLeftUp, {50, 10}, keystate::Shift);
        EXPECT_EQ(module->popupWindow->GetControl()->GetId() != YString("other"), c.list) << c.name;
        EXPECT_EQ(knob->GetOpenPopup() != nullptr, !c.list) << c.name;
        // A double click edits the same way.
        delete knob;
    }
    // Click editing off: Shift and click drags, a double click drags too.
    YKnobBase* plain = NewKnob(IntValue(0, 9, 0));
    plain->ClickEditing = false;
    Send(MessageLeftDown, {50, 10}, keystate::LeftButton | keystate::Shift);
    EXPECT_TRUE(plain->IsDragging());
    Send(MessageLeftUp, {50, 10}, keystate::Shift);
    Send(MessageLeftDoubleClick, {50, 10}, keystate::LeftButton);
    EXPECT_TRUE(plain->IsDragging());
    Send(MessageLeftUp, {50, 10});
    EXPECT_EQ(plain->GetOpenPopup(), nullptr);
    // The edit area edits on a plain click; the rest drags.
    SplitKnob* split = NewKnob<SplitKnob>(IntValue(0, 999, 0));
    Send(MessageLeftDown, {200, 10}, keystate::LeftButton);
    EXPECT_FALSE(split->IsDragging());
    Send(MessageLeftUp, {200, 10});
    EXPECT_NE(split->GetOpenPopup(), nullptr);
    Send(MessageLeftDown, {20, 10}, keystate::LeftButton);
    EXPECT_TRUE(split->IsDragging());
}

TEST_F(KnobTest, TheDragKeepsThePointerInPlaceButNotForTouchOrInTabletMode)
{
    valuetest::ForEachPointerWarpCase([&](const valuetest::PointerWarpCase& c) {
        YKnobBase* knob = NewKnob(IntValue(0, 999, 500));
        Drag({5, 5}, 0, c.touch);
        // The pointer ends at the press point when it is put back after each move, and 10 pixels
        // higher when it is not. GetLastPoint has to follow the same rule, or the next distance
        // would be measured from the wrong place.
        EXPECT_EQ(Pointer(), Screen(c.warped ? YPoint{50, 50} : YPoint{50, 40})) << c.name;
        const YPoint kept = c.warped ? YPoint{50, 50} : YPoint{50, 40};
        EXPECT_EQ(knob->GetLastPoint(), kept) << c.name;
        // Either way the value follows the whole movement: 10 pixels, 160 units, 40 increments.
        EXPECT_EQ(IntOf(*knob), 540) << c.name;
        Release();
        delete knob;
    });
}

TEST_F(KnobTest, TheCursorShowsWhatAClickDoes)
{
    YKnobBase* knob = NewKnob(IntValue(0, 9, 0));
    StyleCursor* cursor = nullptr;
    EXPECT_EQ(knob->GetCursorAt({5, 5}, cursor), StdCursor::ArrowUpDown);  // "arrowud"
    knob->HorizontalDrag = true;
    EXPECT_EQ(knob->GetCursorAt({5, 5}, cursor), StdCursor::ArrowLeftRight);  // "arrowlr"
    knob->HorizontalDrag = false;
    Drag({-5});
    EXPECT_EQ(knob->GetCursorAt({5, 5}, cursor), StdCursor::Hollow);  // "hollow"
    Release();
    knob->ClickSteps = true;
    EXPECT_EQ(knob->GetCursorAt({5, 5}, cursor), StdCursor::Link);  // "link"
    knob->ClickSteps = false;
    SplitKnob* split = NewKnob<SplitKnob>(IntValue(0, 9, 0));
    EXPECT_EQ(split->GetCursorAt({200, 5}, cursor), StdCursor::Link);
    EXPECT_EQ(split->GetCursorAt({20, 5}, cursor), StdCursor::ArrowUpDown);
    // With click editing off the edit area no longer edits, so its cursor has to become the drag
    // arrow again.
    split->ClickEditing = false;
    EXPECT_EQ(split->GetCursorAt({200, 5}, cursor), StdCursor::ArrowUpDown);
}

TEST_F(KnobTest, TheHelpListsTheUsageLines)
{
    YKnobBase* knob = NewKnob(IntValue(0, 9, 0));
    EXPECT_TRUE(knob->HasOwnHelp(false));
    for (bool editing : {true, false}) {
        knob->ClickEditing = editing;
        YElement help;
        knob->BuildHelpText(help);
        std::vector<std::string> lines;
        for (YElement* child = help.firstChild; child != nullptr; child = child->nextSibling)
            if (child->name.EqualsNoCase(YString("controlitem")))
                lines.push_back(child->value.ToText().ToUTF8StdString());
        ASSERT_EQ(lines.size(), editing ? 7u : 6u);
        EXPECT_EQ(lines[0], "<control>Click and drag using the left mouse button</control> to change the value.");
        EXPECT_EQ(lines.back().rfind("<control>Alt + press then release</control>", 0), 0u);
        // Without click editing the Shift line at index 5 is left out and the Alt line moves up to
        // it; comparing with editing checks both cases at once.
        EXPECT_EQ(lines.size() == 7 && lines[5].find("Shift + left mouse button") != std::string::npos, editing);
    }
}

TEST_F(KnobTest, LeavingOrLosingTheWindowEndsTheDrag)
{
    YKnobBase* knob = NewKnob(IntValue(0, 9, 0));
    // One knob serves all three rounds, each starting a new drag. The messages go straight to the
    // knob's OnMessage, so the end of the drag comes from that call and not from the window's
    // routing.
    for (int32_t type : {int32_t(MessageMouseLeft), int32_t(MessageActivation), int32_t(MessageFocusLost)}) {
        Drag({-5});
        ASSERT_TRUE(knob->IsDragging());
        ControlMessage message = MakeControlMessage(window.get(), type);
        knob->OnMessage(message);
        EXPECT_FALSE(knob->IsDragging()) << type;
        Release();
    }
}

}  // namespace
