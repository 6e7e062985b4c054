/*
 * Checks the selector through its public interface: filling, measuring, layout, input, binding,
 * stored state and painting. The fixture places a selector in a test window, sends it messages in
 * control coordinates and counts on-change events once the queue is pumped. A recording drawer
 * captures fills, and a counting subclass shows whether a request did any work. Send and Middle
 * act on the selector created last, so the order of creation matters in tests that build several.
 */
#include "controls/standard/YSelector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/lists/PopupList.h"
#include "controls/values/FloatingValues.h"
#include "controls/values/ValueControlTestHelpers.h"
#include "graphics/drawing/RecordingDrawer.h"
#include "gui/VirtualKeys.h"
#include "text/YElement.h"

namespace {

using valuetest::IntValue;
using valuetest::Str;
using valuetest::ValueControlTest;

// The cast is unchecked, so this is for selectors bound to an IntValue; a null descriptor or a
// SteppedDouble must not get here.
int32_t IntOf(const YValueControl& control)
{
    return static_cast<const YIntValue*>(control.GetValueDescriptor())->GetValue();
}

// The value style with a selector colour of its own.
class SelectorStyle : public valuetest::ValueStyle {
public:
    // Half-transparent with three different channels, so a lost alpha or a swapped channel would
    // show in the painting checks.
    YColor selectorColor = 0x80204060u;
    YColor GetSelectorColor(YControl*) override { return selectorColor; }
};

// A value of 0..1 at a position, listed as the number of steps asked for.
struct SteppedDouble : YDoubleValue {
    // Just the step count is overridden; the position stays that of a continuous value and can lie
    // between two steps, which an integer value cannot do.
    SteppedDouble(double position, int32_t count)
        : YDoubleValue(YValueBinding<double>(position), 0.0, 1.0), steps(count)
    {
    }
    int32_t GetStepCount() const override { return steps; }
    int32_t steps;
};

// Counts the refreshes of the selector.
class CountingSelector : public YSelector {
public:
    using YSelector::YSelector;
    void Refresh() override
    {
        // Counted first and then passed on, so the tests see the real behaviour of a refresh as
        // well.
        ++refreshes;
        YSelector::Refresh();
    }
    // Creation and layout may add to this, so tests zero it or remember its value before the
    // action they measure.
    int32_t refreshes = 0;
};

class SelectorTest : public ValueControlTest {
protected:
    void SetUp() override
    {
        ValueControlTest::SetUp();
        window->SetWindowStyle(&style);
    }
    // A selector at (10, 10), 120 x 30 (or the rectangle given), laid out, its changes counted.
    CountingSelector* NewSelector(YValueDescriptor* value, YRect rect = YRect{10, 10, 129, 39},
                                  SelectorFill fill = SelectorFill::FromDescriptor)
    {
        // The selector owns its descriptor, so tests pass a newly allocated one and never delete
        // it themselves.
        auto* made = Place(
            new CountingSelector(window.get(), YString("selector"), value, DescriptorOwnership::Owned, fill), rect);
        // Send and Middle use this pointer; it dangles once a test deletes the selector, until the
        // next one is made.
        selector = made;
        return made;
    }
    CountingSelector* NewTextSelector(int32_t count, YRect rect = YRect{10, 10, 129, 39})
    {
        CountingSelector* made = NewSelector(nullptr, rect, SelectorFill::Empty);
        for (int32_t i = 0; i < count; ++i)
            made->AddItem(MakeTextPainter(YString::FromLatin1(("item " + std::to_string(i)).c_str()),
                                          TextLayout::SingleLineVCenter));
        // The items were added after the selector was placed, and their cells stay empty until
        // this layout runs.
        made->UpdateVisualState();
        return made;
    }
    // A message at a point of the selector.
    int32_t Send(int32_t type, YPoint at, uint8_t keys = 0, int32_t key = 0)
    {
        // Adds the window origin that OnMessage subtracts again, so callers can use the
        // coordinates of the cells.
        ControlMessage message = MakeControlMessage(window.get(), type, at.x + selector->GetWindowOrigin().x,
                                                    at.y + selector->GetWindowOrigin().y, keys, key);
        return selector->OnMessage(message);
    }
    // The middle of an item's cell.
    YPoint Middle(int32_t index)
    {
        // Needs a laid-out item: the initial cell {0, 0, -1, -1} would give (0, 0), a point
        // outside that cell. With four items in 120 pixels, item 2 spans 60..89 and its middle is
        // x = 74.
        const YRect& cell = selector->GetItem(index).cell;
        return YPoint{(cell.x0 + cell.x1) / 2, (cell.y0 + cell.y1) / 2};
    }
    // The on-change events that ran once the queued ones were dispatched.
    int32_t Posted()
    {
        // The result is a running total and not the number since the last call; tests that need a
        // fresh count zero changes.count.
        Pump();
        return changes.count;
    }

    SelectorStyle style;
    CountingSelector* selector = nullptr;
};

}  // namespace

// The value 3 in 0..4 lies at position 0.75 of five steps, and 0.75 × 4 = 3 is the expected
// selection.
TEST_F(SelectorTest, TheConstructorSetsTheTypeHoverAndNoUpperCaseAndFillsFromTheDescriptor)
{
    CountingSelector* made = NewSelector(IntValue(0, 4, 3));
    EXPECT_EQ(made->Kind(), ControlKind::Selector);
    EXPECT_TRUE(made->TestFlag(ControlFlag::ShowsHoverState));
    EXPECT_FALSE(made->TestFlag(ControlFlag::UpperCaseText));
    EXPECT_EQ(made->GetMaximumDescriptor(), nullptr);
    ASSERT_EQ(made->GetItemCount(), 5);
    EXPECT_EQ(Str(made->GetItem(2).content.GetText()), "2");
    EXPECT_EQ(made->GetItem(2).content->alignment, 0);
    EXPECT_EQ(made->GetSelection(), 3);
    EXPECT_TRUE(made->UsesOwnStorage());
    StyleCursor* cursor = nullptr;
    EXPECT_EQ(made->GetCursorAt(YPoint{0, 0}, cursor), StdCursor::Link);

    // Without the fill request the descriptor is bound but lists nothing.
    CountingSelector* bare = NewSelector(IntValue(0, 4, 3), YRect{10, 50, 129, 79}, SelectorFill::Empty);
    EXPECT_EQ(bare->GetItemCount(), 0);
    EXPECT_EQ(bare->GetSelection(), 0);
}

TEST_F(SelectorTest, StepsAndPositionsMeetByRoundingHalvesToEven)
{
    struct Case {
        int32_t steps;
        double position;
        int32_t selection;
    };
    // Positions 0.25, 0.375, 0.5 and 0.75 are exact in binary, so the ties are real: 0.75 × 2 =
    // 1.5 and 0.375 × 4 = 1.5 both round to 2, while 0.5 × 1 and 0.25 × 2 round to 0. Counts 1 and
    // 0 take the early return for fewer than two steps.
    const Case cases[] = {
        {1, 0.7, 0}, {2, 0.5, 0}, {2, 0.51, 1}, {3, 0.25, 0}, {3, 0.75, 2}, {5, 0.375, 2}, {5, 1.0, 4}, {0, 0.5, 0},
    };
    for (const Case& c : cases) {
        CountingSelector* made = NewSelector(new SteppedDouble(c.position, c.steps));
        EXPECT_EQ(made->GetItemCount(), c.steps) << c.steps << " " << c.position;
        EXPECT_EQ(made->GetSelection(), c.selection) << c.steps << " " << c.position;
        // Filling stores the selection and writes nothing back.
        EXPECT_EQ(made->GetValueDescriptor()->GetPosition(), c.position) << c.steps << " " << c.position;
        // Removed so that the next case, placed on the same rectangle, starts with no other
        // selector in the window.
        delete made;
    }
}

TEST_F(SelectorTest, AnEmptySelectorMeasuresSixteenScaledPaintsNothingAndIgnoresClicks)
{
    for (double scale : {1.0, 1.5}) {
        style.scale = scale;
        CountingSelector* made = NewTextSelector(0);
        int32_t width = -1;
        int32_t height = -1;
        made->GetContentSize(width, height);
        // Compared with the style's own ScaleX and not a fixed number, so the test does not depend
        // on how the style rounds.
        EXPECT_EQ(width, style.ScaleX(16)) << scale;
        EXPECT_EQ(height, style.ScaleX(16)) << scale;
        RecordingDrawer drawer;
        made->Paint(drawer);
        EXPECT_TRUE(drawer.calls.empty()) << scale;
        EXPECT_EQ(Send(MessageLeftDown, YPoint{5, 5}, keystate::LeftButton), 1);
        // With no items the last index is -1; selection 0 is not below it, so the key is consumed
        // without a change.
        EXPECT_EQ(Send(MessageKeyDown, YPoint{5, 5}, 0, vk::Right), 1);
        EXPECT_EQ(made->GetSelection(), 0);
        EXPECT_EQ(Posted(), 0);
        delete made;
    }
}

TEST_F(SelectorTest, ARowMeasuresTheLargestItemTimesTheCountAndAGridItsRows)
{
    // The test style has no font: every text measures 0 x 0, so an item is the margin's 2 x 2.
    CountingSelector* row = NewTextSelector(7);
    int32_t width = 0;
    int32_t height = 0;
    row->GetContentSize(width, height);
    // One row of seven: (0 + 2) × 7 = 14 wide and 0 + 2 = 2 high.
    EXPECT_EQ(width, 14);
    EXPECT_EQ(height, 2);
    EXPECT_EQ(row->GetResizableFlags(), row->YControl::GetResizableFlags());
    // Mode, columns and margin are read at each measurement, so changing them needs no new layout
    // here.
    row->GridMode = true;
    row->Columns = 3;
    row->ItemMargin = 5;
    row->GetContentSize(width, height);
    // Each item is now 0 + 5 on a side; three columns and (7 + 2) / 3 = 3 rows give 15 both ways.
    EXPECT_EQ(width, 15);
    EXPECT_EQ(height, 15);
    EXPECT_EQ(row->GetResizableFlags(), 3);
}

TEST_F(SelectorTest, CellsTileTheClientRectangleRowByRow)
{
    // 7 items in 3 columns of a 120 x 30 client area at (0, 0): 3 rows of 10 pixels.
    CountingSelector* made = NewSelector(nullptr, YRect{10, 10, 129, 39}, SelectorFill::Empty);
    // Mode and columns are set before the layout below, which is the call that turns them into
    // cells.
    made->GridMode = true;
    made->Columns = 3;
    for (int32_t i = 0; i < 7; ++i)
        made->AddItem(MakeTextPainter(YString::FromLatin1(std::to_string(i).c_str()), TextLayout::SingleLineVCenter));
    EXPECT_EQ(made->GetItem(0).cell, (YRect{0, 0, -1, -1}));  // no cell before the layout
    EXPECT_EQ(made->ItemAt(YPoint{0, 0}), -1);
    made->UpdateVisualState();
    const YRect expected[] = {{0, 0, 39, 9},    {40, 0, 79, 9},    {80, 0, 119, 9}, {0, 10, 39, 19},
                              {40, 10, 79, 19}, {80, 10, 119, 19}, {0, 20, 39, 29}};
    for (int32_t k = 0; k < 7; ++k)
        EXPECT_EQ(made->GetItem(k).cell, expected[k]) << k;
    // The rest of the last row is no item.
    EXPECT_EQ(made->ItemAt(YPoint{60, 25}), -1);
    // The last pixel of item 6; it counts as a hit because cell bounds are inclusive.
    EXPECT_EQ(made->ItemAt(YPoint{39, 29}), 6);

    // A row of 3 in 100 pixels: 33, 33 and 34 wide, truncated by the formula.
    CountingSelector* row = NewTextSelector(3, YRect{10, 50, 109, 69});
    // The columns start at 0, 100 / 3 = 33 and 200 / 3 = 66, and the last one ends at 300 / 3 - 1
    // = 99, taking the spare pixel.
    EXPECT_EQ(row->GetItem(0).cell, (YRect{0, 0, 32, 19}));
    EXPECT_EQ(row->GetItem(1).cell, (YRect{33, 0, 65, 19}));
    EXPECT_EQ(row->GetItem(2).cell, (YRect{66, 0, 99, 19}));
    // A grid of no columns counts one.
    row->GridMode = true;
    row->Columns = 0;
    row->UpdateVisualState();
    // One column makes three rows in 20 pixels: the last starts at 2 × 20 / 3 = 13 and ends at 60
    // / 3 - 1 = 19.
    EXPECT_EQ(row->GetItem(2).cell, (YRect{0, 13, 99, 19}));
}

TEST_F(SelectorTest, AClickSelectsAndPostsAndTheSelectedItemAgainPostsNothing)
{
    CountingSelector* made = NewSelector(IntValue(0, 3, 1));
    made->UpdateVisualState();
    // Zeroed after the layout, so the count below belongs to the click alone.
    made->refreshes = 0;
    Send(MessageLeftDown, Middle(2), keystate::LeftButton);
    EXPECT_EQ(made->GetSelection(), 2);
    EXPECT_EQ(IntOf(*made), 2);
    EXPECT_EQ(made->refreshes, 1);
    EXPECT_EQ(changes.count, 0);  // queued, not run from inside
    EXPECT_EQ(Posted(), 1);
    EXPECT_EQ(made->GetHotItem(), 2);

    // SetSelection returns at its comparison with the current index, so the refresh count stays at
    // 1 and the running total of events does too.
    Send(MessageLeftDown, Middle(2), keystate::LeftButton);
    EXPECT_EQ(made->refreshes, 1);
    EXPECT_EQ(Posted(), 1);
    // Outside the client area nothing is picked.
    made->SetClientArea(YRect{0, 0, 59, 29});
    Send(MessageLeftDown, Middle(3), keystate::LeftButton);
    EXPECT_EQ(made->GetSelection(), 2);
}

TEST_F(SelectorTest, LeftAndRightStepTheSelectionAndAreConsumedAtTheEnds)
{
    struct Case {
        int32_t start;
        int32_t key;
        int32_t selection;
        int32_t posted;
    };
    const Case cases[] = {{1, vk::Right, 2, 1}, {3, vk::Right, 3, 0}, {1, vk::Left, 0, 1}, {0, vk::Left, 0, 0}};
    for (const Case& c : cases) {
        // The counter belongs to the fixture and would otherwise carry events from one case into
        // the next.
        changes.count = 0;
        // No layout is needed: the arrow keys work on indices and never look at a cell.
        CountingSelector* made = NewSelector(IntValue(0, 3, c.start));
        EXPECT_EQ(Send(MessageKeyDown, YPoint{0, 0}, 0, c.key), 1);
        // The release must be consumed at the ends as well, where the press changed nothing.
        EXPECT_EQ(Send(MessageKeyUp, YPoint{0, 0}, 0, c.key), 1);
        EXPECT_EQ(made->GetSelection(), c.selection) << c.start << " " << c.key;
        EXPECT_EQ(IntOf(*made), c.selection) << c.start << " " << c.key;
        EXPECT_EQ(Posted(), c.posted) << c.start << " " << c.key;
        delete made;
    }
    // Up and Down are not the selector's.
    CountingSelector* made = NewSelector(IntValue(0, 3, 1));
    Send(MessageKeyDown, YPoint{0, 0}, 0, vk::Up);
    Send(MessageKeyDown, YPoint{0, 0}, 0, vk::Down);
    EXPECT_EQ(made->GetSelection(), 1);
}

TEST_F(SelectorTest, TheHoverFollowsTheMouseAndLeavesWithIt)
{
    CountingSelector* made = NewTextSelector(4);
    Send(MessagePointerMove, Middle(1));
    EXPECT_EQ(made->GetHotItem(), 1);
    Send(MessagePointerMove, Middle(3));
    EXPECT_EQ(made->GetHotItem(), 3);
    // Leaving clears the hot item whatever the coordinates say, because that message does no hit
    // test.
    Send(MessageMouseLeft, YPoint{-1, -1});
    EXPECT_EQ(made->GetHotItem(), -1);
    EXPECT_EQ(made->GetSelection(), 0);
}

TEST_F(SelectorTest, TheSelectionBindsStoresAndReturnsToItsOwnStorage)
{
    CountingSelector* made = NewTextSelector(5);
    int32_t outside = 3;
    // Binding adopts the integer's own value, so the selection jumps to 3 without anything being
    // stored first.
    made->SetSelection(YBinding<int32_t>::To(outside), ChangeNotice::No);
    EXPECT_FALSE(made->UsesOwnStorage());
    EXPECT_EQ(made->GetSelection(), 3);
    // The 9 is written into the bound integer and then brought down to 4 there, which is why the
    // check reads outside.
    made->SetSelection(YBinding<int32_t>(9), ChangeNotice::Yes);  // clamped to the last item
    EXPECT_EQ(outside, 4);
    EXPECT_EQ(Posted(), 1);
    made->SetSelection(YBinding<int32_t>(-2), ChangeNotice::No);
    EXPECT_EQ(outside, 0);
    // The same request again does nothing; back to the own storage, which kept its 0.
    const int32_t refreshes = made->refreshes;
    // The same pointer is already bound, so the call returns before the refresh and the event,
    // although a notice is asked for.
    made->SetSelection(YBinding<int32_t>::To(outside), ChangeNotice::Yes);
    EXPECT_EQ(made->refreshes, refreshes);
    // A default-made binding neither points outside nor holds a value, which SetSelection takes as
    // the request to return to its own storage.
    made->SetSelection(YBinding<int32_t>(), ChangeNotice::No);
    EXPECT_TRUE(made->UsesOwnStorage());
    EXPECT_EQ(made->GetSelection(), 0);
    made->SetSelection(YBinding<int32_t>(), ChangeNotice::Yes);
    // Still the single event from storing 9; the calls made since were silent or changed nothing.
    EXPECT_EQ(Posted(), 1);
}

TEST_F(SelectorTest, TheSelectionFollowsTheDescriptorWithoutAnEvent)
{
    CountingSelector* made = NewSelector(IntValue(0, 4, 1));
    // Changing the descriptor directly leaves the selection at 1; Actualise is what reads the new
    // position and moves it.
    static_cast<YIntValue*>(made->GetValueDescriptor())->SetStep(3);
    made->Actualise();
    EXPECT_EQ(made->GetSelection(), 3);
    EXPECT_EQ(Posted(), 0);

    // A new descriptor rebuilds the items and keeps its own value.
    made->SetValueDescriptor(IntValue(0, 1, 1), DescriptorOwnership::Owned);
    EXPECT_EQ(made->GetItemCount(), 2);
    EXPECT_EQ(made->GetSelection(), 1);
    // The items and selection are rebuilt before the base class takes the descriptor, so the new
    // value 1 is not overwritten by the earlier index 3.
    EXPECT_EQ(IntOf(*made), 1);
    made->SetValueDescriptor(nullptr, DescriptorOwnership::Borrowed);
    EXPECT_EQ(made->GetItemCount(), 0);
    EXPECT_EQ(Posted(), 0);
}

TEST_F(SelectorTest, TheRightClickResetsAndSelectsTheDefaultOrOpensTheMenu)
{
    // With this off, the click with Ctrl resets the value and the plain click opens the menu, as
    // the two halves of the test show.
    RightClickDefault = false;
    // The fourth argument is the default, 1, so a reset is told apart from the current value 3.
    CountingSelector* made = NewSelector(IntValue(0, 4, 3, 1));
    Send(MessageRightUp, YPoint{5, 5}, keystate::Ctrl);
    EXPECT_EQ(IntOf(*made), 1);
    EXPECT_EQ(made->GetSelection(), 1);
    // A lower bound, because the reset reports a change itself and the selection that follows may
    // post another.
    EXPECT_GE(Posted(), 1);
    changes.count = 0;
    // Another popup is current beforehand, so finding "Menu" afterwards shows that the right click
    // opened it.
    MakeCurrentPopup(*new PopupList(window.get(), YString("other")));
    Send(MessageRightUp, YPoint{5, 5});
    EXPECT_EQ(module->popupWindow->GetControl()->GetId(), YString("Menu"));
    EXPECT_EQ(made->GetSelection(), 1);
    EXPECT_EQ(Posted(), 0);
}

// Deletes the control whose on-change event it hears.
struct Deleter : YEventReceiver {
    // Deletes the sender while its own OnMessage is still running, the situation the selector's
    // DestructionWatch exists for.
    void On(ControlEventArgs& args) { delete static_cast<YControl*>(args.sender); }
};

TEST_F(SelectorTest, AResetWhoseHandlerDeletesTheSelectorTouchesNothingAfterIt)
{
    RightClickDefault = false;
    CountingSelector* made = NewSelector(IntValue(0, 4, 3, 1));
    Deleter deleter;
    made->OnChangeEvent.Connect(&deleter, &Deleter::On);
    // Ctrl makes the right click a reset; the selector does not hit-test this message, so the
    // point matters little.
    ControlMessage message = MakeControlMessage(window.get(), MessageRightUp, 15, 15, keystate::Ctrl, 0);
    made->OnMessage(message);  // ASan reports a use after the deletion
    // Shows that the handler really ran and the deletion took place. From here on made and the
    // fixture's selector pointer both dangle.
    EXPECT_EQ(window->FindById(YString("selector")), nullptr);
    // Dispatches whatever is still queued now that the sender is gone; nothing in it may reach the
    // deleted selector.
    Pump();
}

TEST_F(SelectorTest, TheStateKeepsTheSelectionClampedAndWithoutAnEvent)
{
    struct Case {
        const char* selected;  // null: no attribute
        int32_t selection;
    };
    // The starting index is 1 and no case expects 1, so each one proves that the state was
    // applied. Text that is no number converts to 0.
    const Case cases[] = {{"2", 2}, {"-1", 0}, {"999", 4}, {"x", 0}};
    for (const Case& c : cases) {
        CountingSelector* made = NewSelector(IntValue(0, 4, 1));
        YElement state(YString("state"));
        state.SetAttribute(YKey("selected"), YVariant(YString::FromLatin1(c.selected)));
        made->LoadWindowState(state);
        EXPECT_EQ(made->GetSelection(), c.selection) << c.selected;
        EXPECT_EQ(IntOf(*made), c.selection) << c.selected;
        YElement saved(YString("saved"));
        EXPECT_TRUE(made->SaveWindowState(saved));
        ASSERT_TRUE(saved.HasAttribute(YKey("selected")));
        // Reads the attribute that HasAttribute found just above, as GetAttribute takes no key of
        // its own.
        EXPECT_EQ(saved.GetAttribute().ToInt(), c.selection);
        EXPECT_EQ(Posted(), 0) << c.selected;
        delete made;
    }
    // Without "selected" the value control's state: the value, then the selection follows.
    CountingSelector* made = NewSelector(IntValue(0, 4, 1));
    YElement state(YString("state"));
    // The form in which the value control keeps its state; with no "selected" present, the
    // selector hands loading over to it.
    YElement* value = state.GetOrAddSubItem(YString("Value"));
    value->SetAttribute(YKey("Value"), YVariant(int32_t(4)));
    made->LoadWindowState(state);
    EXPECT_EQ(IntOf(*made), 4);
    EXPECT_EQ(made->GetSelection(), 4);
    // Without a descriptor the stored index is clamped to the items.
    CountingSelector* plain = NewTextSelector(3);
    YElement other(YString("state"));
    // With three items the last index is 2, so 7 comes down to 2.
    other.SetAttribute(YKey("selected"), YVariant(int32_t(7)));
    plain->LoadWindowState(other);
    EXPECT_EQ(plain->GetSelection(), 2);
}

TEST_F(SelectorTest, TheSelectedItemIsFilledFlatOrShadedAndTheHotOneTinted)
{
    struct Case {
        const char* name;
        YColor color;
        int32_t gradient;
        YColor shade;  // 0: a flat fill
    };
    // The light case scales by 128 / 192: 0x60 becomes 0x40 and 0x30 becomes 0x20. Black has no
    // proportions, so its channels become 0 + 40 = 0x28. The last case would reach 16 + 400 = 416
    // and stops at 255.
    const Case cases[] = {
        {"flat", 0x80204060u, 0, 0},
        // Dark (brightest 0x60): toward lighter, 0x60 + 0x20 = 0x80 with the others in proportion.
        {"dark", 0x80204060u, 32, 0x802A5580u},
        // Light (brightest 0xC0): toward darker, 0xC0 - 0x40 = 0x80.
        {"light", 0xFFC06030u, 64, 0xFF804020u},
        {"black", 0xFF000000u, 40, 0xFF282828u},
        {"past white", 0xFF101010u, 400, 0xFFFFFFFFu},
    };
    for (const Case& c : cases) {
        style.selectorColor = c.color;
        style.metrics[StyleMetric::SelectorGradient] = c.gradient;
        CountingSelector* made = NewTextSelector(3);
        made->SetSelection(YBinding<int32_t>(1), ChangeNotice::No);
        // Hovers an item other than the selected one; the selected item under the mouse would get
        // no tint to check.
        Send(MessagePointerMove, Middle(2));
        RecordingDrawer drawer;
        made->Paint(drawer);
        const YRect cell = made->GetItem(1).cell;
        std::vector<RecordingDrawer::Call> fills = drawer.Of("FillRectangle");
        std::vector<RecordingDrawer::Call> gradients = drawer.Of("FillRectangleGradient");
        if (c.shade == 0) {
            // Items are painted in index order, so the selection on item 1 comes first and the
            // tint on item 2 second.
            ASSERT_EQ(fills.size(), 2u) << c.name;
            EXPECT_EQ(fills[0].rect, cell) << c.name;
            EXPECT_EQ(fills[0].color, c.color) << c.name;
            EXPECT_TRUE(gradients.empty()) << c.name;
        } else {
            // With a gradient the selected item leaves no plain fill, so the one that remains is
            // the tint.
            ASSERT_EQ(fills.size(), 1u) << c.name;
            ASSERT_FALSE(gradients.empty()) << c.name;
            EXPECT_EQ(gradients[0].color, c.color) << c.name;
            EXPECT_EQ(gradients[0].color2, c.shade) << c.name;
            // The mirrored gradient may arrive as several calls, so the first must start at the
            // cell's top and the last must end at its bottom.
            EXPECT_EQ(gradients[0].rect.y0, cell.y0) << c.name;
            EXPECT_EQ(gradients.back().rect.y1, cell.y1) << c.name;
        }
        // The hot item: the colour at (30 × A + 30) >> 8 of its alpha.
        const RecordingDrawer::Call& tint = fills.back();
        EXPECT_EQ(tint.rect, made->GetItem(2).cell) << c.name;
        // Alpha 0x80 gives 15 and 0xFF gives 30.
        EXPECT_EQ(tint.color >> 24, (30u * (c.color >> 24) + 30u) >> 8) << c.name;
        EXPECT_EQ(tint.color & 0xFFFFFFu, c.color & 0xFFFFFFu) << c.name;
        EXPECT_EQ(tint.mode, BlendMode::AlphaBlend) << c.name;
        delete made;
    }
    style.metrics.erase(StyleMetric::SelectorGradient);
}

TEST_F(SelectorTest, ItemsAreOwnedCentredCopies)
{
    YTextPainterPtr shared = MakeTextPainter(YString("Left"), TextLayout::SingleLineVCenter);
    // Any alignment other than 0 would do: it must be replaced in the item's copy and survive in
    // the caller's painter.
    shared.Edit().alignment = 3;
    CountingSelector* made = NewTextSelector(0);
    made->AddItem(shared);
    made->AddItem(YTextPainterPtr());
    EXPECT_EQ(shared->alignment, 3);
    // A count of 1 means the item holds no share of this painter; Edit separated the two before
    // the alignment was written.
    EXPECT_EQ(shared.GetReferenceCount(), 1);
    EXPECT_EQ(made->GetItem(0).content->alignment, 0);
    EXPECT_EQ(Str(made->GetItem(0).content.GetText()), "Left");
    // For an empty handle Edit supplies a default painter, so even this item has content to
    // measure and paint.
    ASSERT_FALSE(made->GetItem(1).content.IsEmpty());
    EXPECT_EQ(made->GetItem(1).content->alignment, 0);
}

TEST_F(SelectorTest, NodePropertiesAddAnItemPerItemChildAndNoDescriptor)
{
    YElement node(YString("selector"));
    // The upper-case ITEM counts because names are compared without case; the other two elements
    // are skipped, and the items keep the document's order.
    controltree::LoadXml(node, "<selector text=\"x\"><item>One</item><ITEM>Two</ITEM><other>No</other>"
                               "<value type=\"int\" min=\"0\" max=\"3\"/><item>Three</item></selector>");
    CountingSelector* made = NewSelector(nullptr, YRect{10, 10, 129, 39}, SelectorFill::Empty);
    made->LoadProperties(node);
    EXPECT_EQ(made->GetValueDescriptor(), nullptr);
    ASSERT_EQ(made->GetItemCount(), 3);
    const char* texts[] = {"One", "Two", "Three"};
    for (int32_t k = 0; k < 3; ++k) {
        EXPECT_EQ(Str(made->GetItem(k).content.GetText()), texts[k]);
        // Centring an item changes its alignment alone, so the layout flags given on loading must
        // come through unchanged.
        EXPECT_EQ(made->GetItem(k).content->layoutFlags, TextLayout::SingleLineVCenter);
    }
}
