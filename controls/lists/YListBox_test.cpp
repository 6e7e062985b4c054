/*
 * Drives a list box inside a test window with mouse and key messages and compares its state, the
 * rows that a recording style was asked to paint, and the events that arrived. MakeList builds the
 * list and Text gives access to its items. After a change of columns, flags or heights a test
 * calls Actualise, since rectangles and hit tests rest on the layout. Posted events are counted
 * once Pump has delivered them, while moved events arrive during the message itself. A test that
 * needs several lists deletes the old one before it builds the next.
 */
#include "controls/lists/YListBox.h"

#include <gtest/gtest.h>

#include <vector>

#include "controls/lists/ListBoxTestHelpers.h"
#include "controls/lists/ListTestHelpers.h"
#include "controls/standard/YScrollBar.h"
#include "graphics/fonts/FontFace.h"
#include "gui/VirtualKeys.h"

namespace {

using listtest::ListBoxTest;
using listtest::ListEvents;
using listtest::XmlText;
using namespace vk;
using namespace keystate;

// ----- the list control base -------------------------------------------------------------------

TEST_F(ListBoxTest, AListStartsWithTheBaseDefaultsAndItsScrollBarFirst)
{
    MakeList(3);
    EXPECT_EQ(list->minVisibleRows, 2);
    EXPECT_EQ(list->itemHeight, 0);
    EXPECT_EQ(list->checkBoxMargin, 4);
    EXPECT_FALSE(list->ShowsCheckBoxes());
    EXPECT_EQ(list->GetResizableFlags(), 3);
    EXPECT_TRUE(list->HasOwnHelp(false));
    ASSERT_GE(list->GetChildren().GetCount(), 1);
    // The scroll bar is the list's first child, so code that walks the children meets it at index
    // 0.
    EXPECT_EQ(list->GetChildren()[0], list->scrollBar);
    EXPECT_EQ(list->scrollBar->GetId(), YString("VScrollBar"));
    EXPECT_EQ(list->scrollBar->Kind(), ControlKind::VScrollBar);
    EXPECT_EQ(list->Kind(), ControlKind::Control);
    EXPECT_EQ(list->listBoxFlags, YListBox::OwnsItemSource | YListBox::KeepOneSelected);
    EXPECT_EQ(list->columnCount, 1);
    EXPECT_FALSE(list->TestFlag(ControlFlag::UpperCaseText));  // names are shown as they are
}

TEST_F(ListBoxTest, AFixedItemHeightIsScaledUnlessUnscaledAndRaisedToTheLineHeight)
{
    MakeList(1);
    const int32_t line = small.face->lineHeight;
    // A height of 10 at scale 1.5 becomes 15, or stays 10 with the unscaled flag; at 1.005 the
    // product 10.05 is expected as 10. The font's line height is the lower bound, so the
    // expectation takes the larger of the two.
    struct Case {
        double scale;
        bool unscaled;
        int32_t height;
    } cases[] = {{1.5, false, 15}, {1.5, true, 10}, {1.005, false, 10}, {1.0, false, 10}};
    for (const Case& c : cases) {
        listStyle.scale = c.scale;
        list->itemHeight = 10;
        list->listFlags = c.unscaled ? YListControl::UnscaledItemHeight : 0;
        list->ApplyFixedItemHeight();
        EXPECT_EQ(list->rowHeight, std::max(c.height, line)) << c.scale << " " << c.unscaled;
    }
}

// ----- rows, columns and Actualise ------------------------------------------------------------

TEST_F(ListBoxTest, AnEmptyListHasCurrentIndexZeroAndADisabledBar)
{
    MakeList(0);
    EXPECT_EQ(list->GetCurrentIndex(), 0);
    EXPECT_EQ(list->scrollBar->GetPageSize(), 1);
    EXPECT_EQ(list->scrollBar->GetScrollPosition(), 0);
    // The maximum is the last scroll line, one less than the total height, hence -1 for no rows.
    EXPECT_EQ(list->scrollBar->GetMaximum(), -1);
    EXPECT_FALSE(list->scrollBar->TestFlag(ControlFlag::Enabled));
    EXPECT_EQ(list->ItemAt(YPoint{5, 5}), -1);
    EXPECT_EQ(list->GetItemRect(0), NoRect);
    // Asking for the state of an item that does not exist gives a plain enabled one instead of
    // failing.
    EXPECT_EQ(list->GetItemState(0), ItemFlagEnabled);
}

TEST_F(ListBoxTest, FiveItemsInTwoColumnsTakeThreeRows)
{
    MakeList(5, YPoint{200, 100});
    list->columnCount = 2;
    list->Actualise();
    const int32_t h = list->rowHeight;
    ASSERT_GT(h, 0);
    // Five items in two columns need a third row for the last one, and the last scroll line is one
    // less than the height of three rows.
    EXPECT_EQ(list->scrollBar->GetMaximum(), 3 * h - 1);
    const YRect client = list->GetClientArea();
    const int32_t w = list->columnWidth;
    EXPECT_EQ(w, (client.x1 - client.x0 + 1) / 2);
    // Items fill the rows from left to right: item 4 is row 2, column 0, and item 3 is row 1,
    // column 1. Both far edges are inclusive, hence the - 1.
    EXPECT_EQ(list->GetItemRect(4), (YRect{client.x0, client.y0 + 2 * h, client.x0 + w - 1, client.y0 + 3 * h - 1}));
    EXPECT_EQ(list->GetItemRect(3),
              (YRect{client.x0 + w, client.y0 + h, client.x0 + 2 * w - 1, client.y0 + 2 * h - 1}));
    // A point beyond the last column counts as that column, here column 1 of row 1. The next point
    // is in the free cell after item 4, whose index 5 is past the end.
    EXPECT_EQ(list->ItemAt(YPoint{client.x0 + 5 * w, client.y0 + h + 1}), 3);       // right of the last column
    EXPECT_EQ(list->ItemAt(YPoint{client.x0 + w + 1, client.y0 + 2 * h + 1}), -1);  // no item 5
}

TEST_F(ListBoxTest, ColumnCountsBelowOneReadAsOne)
{
    // The count is a divisor for rows and column widths, so values below one must be caught both
    // when read from properties and when set directly.
    for (const char* count : {"0", "-3", "1"}) {
        MakeList(4);
        YElement node;
        node.SetAttribute(YKey("columncount"), YVariant(YString::FromLatin1(count)));
        list->LoadProperties(node);
        list->Actualise();
        EXPECT_EQ(list->GetColumns(), 1) << count;
        EXPECT_EQ(list->ItemAt(YPoint{5, list->rowHeight + 1}), 1) << count;
        Paint();
        EXPECT_EQ(listStyle.rows.size(), 4u) << count;
        list->columnCount = 0;  // set by code: still one column
        list->Actualise();
        EXPECT_EQ(list->ItemAt(YPoint{5, 1}), 0) << count;
        Paint();
        // Each round builds its own list, so the old one has to leave the window first.
        delete list;
    }
}

TEST_F(ListBoxTest, SetSelectedIgnoresInvalidAndUnchangedValues)
{
    MakeList(5);
    ListEvents events;
    events.Listen(*list);
    // With five items, -1 and 5 lie just outside the valid range on either side.
    list->SetSelected(YValueBinding<int32_t>(-1), true);
    list->SetSelected(YValueBinding<int32_t>(5), true);
    list->SetSelected(YValueBinding<int32_t>(0), true);  // the current value
    // Selection events are posted, so without Pump the count would be 0 even if a call had wrongly
    // sent one.
    Pump();
    EXPECT_EQ(events.selections, 0);
    EXPECT_EQ(list->GetCurrentIndex(), 0);
    list->SetSelected(YValueBinding<int32_t>(3), true);
    Pump();
    EXPECT_EQ(events.selections, 1);
    EXPECT_EQ(list->GetCurrentIndex(), 3);
    EXPECT_EQ(list->anchor, 3);

    int32_t outside = 2;
    // A binding made from a pointer makes the list keep its current index in the caller's
    // variable; one made from a value writes through whatever storage is bound.
    list->SetSelected(YValueBinding<int32_t>(&outside), false);
    EXPECT_EQ(list->current, &outside);
    list->SetSelected(YValueBinding<int32_t>(4), false);  // copied into the bound storage
    EXPECT_EQ(outside, 4);
    // An empty binding returns the list to its own storage. This also matters for the test itself,
    // as outside ends with this function.
    YValueBinding<int32_t> back;
    back.assigned = 0;
    list->SetSelected(back, false);
    EXPECT_EQ(list->current, &list->ownCurrent);
}

TEST_F(ListBoxTest, EnsureVisibleScrollsARowIntoThePage)
{
    MakeList(30, YPoint{200, 100});
    list->itemHeight = 20;
    list->listFlags |= YListControl::UnscaledItemHeight;
    list->Actualise();
    ASSERT_EQ(list->rowHeight, 20);
    ASSERT_EQ(list->scrollBar->GetPageSize(), 100);
    list->EnsureVisible(4);  // lines 80 .. 99: visible
    EXPECT_EQ(list->scrollBar->GetScrollPosition(), 0);
    // Scrolling down puts the position at the row's last line minus the page size: 219 - 100 =
    // 119, and for row 29 599 - 100 = 499.
    list->EnsureVisible(10);  // lines 200 .. 219
    EXPECT_EQ(list->scrollBar->GetScrollPosition(), 119);
    list->EnsureVisible(29);  // lines 580 .. 599: their end at the page's end
    EXPECT_EQ(list->scrollBar->GetScrollPosition(), 499);
    list->EnsureVisible(0);
    EXPECT_EQ(list->scrollBar->GetScrollPosition(), 0);
}

TEST_F(ListBoxTest, EnsureVisibleBeforeTheFirstActualiseWaitsForTheRowHeight)
{
    // Built by hand, because the request has to come before the list has been laid out for the
    // first time.
    list = new YListBox(window.get(), YString("list"));
    items = new PtrArray<YListBoxItem>;
    list->itemSource = new YListItemArray(items, ListItemOwnership::Owned);
    for (int32_t i = 0; i < 30; ++i)
        items->Add(new YTextListItem);
    list->itemHeight = 20;
    list->listFlags |= YListControl::UnscaledItemHeight;
    // Without a row height the row's lines cannot be worked out, so the index is kept and applied
    // by the first layout. The result, 119, is the same as for a list that was already laid out.
    list->EnsureVisible(10);
    EXPECT_EQ(list->pendingVisible, 10);
    Paint();  // no row height yet: nothing painted, no division by 0
    EXPECT_TRUE(listStyle.rows.empty());
    EXPECT_EQ(list->ItemAt(YPoint{5, 5}), -1);
    list->SetSize(YPoint{200, 100});
    LayOut();
    EXPECT_EQ(list->pendingVisible, -1);
    EXPECT_EQ(list->scrollBar->GetScrollPosition(), 119);
}

// Rows whose items measure nothing in a style without a default row height.
TEST_F(ListBoxTest, ARowHeightOfZeroPaintsAndHitsNoRow)
{
    // Both sources of a height are removed: the style's default here and the items' own text
    // painters below.
    listStyle.metrics[StyleMetric::DefaultListBoxItemHeight] = 0;
    MakeList(0);
    for (int32_t i = 0; i < 3; ++i) {
        auto* item = new YTextListItem;
        item->painter = YTextPainterPtr();
        items->Add(item);
    }
    list->Actualise();
    EXPECT_EQ(list->rowHeight, 0);
    Paint();
    EXPECT_TRUE(listStyle.rows.empty());
    EXPECT_EQ(list->ItemAt(YPoint{5, 5}), -1);
    // A press that hits no row is still handled by the list, and Down moves by index, so it needs
    // no row height.
    EXPECT_EQ(Send(MessageLeftDown, 5, 5, 0x01), 1);
    EXPECT_EQ(Key(Down), 1);
    // Nothing is compared here: the call passes if it returns without dividing by the row height.
    list->EnsureVisible(2);
}

TEST_F(ListBoxTest, PaintingCoversOnlyTheVisibleRows)
{
    MakeList(1000, YPoint{200, 100});
    const int32_t h = list->rowHeight;
    // Half a row is scrolled away, so the page shows a cut row at the top and needs one row more
    // than it could hold whole.
    list->scrollBar->SetPosition(500 * h + h / 2, ChangeNotification::Off);
    Paint();
    // The page height divided by the row height and rounded up, plus one for the cut row. With
    // rows of 16 that is 7 + 1 = 8, while 7 are enough at this offset, so one row fewer is also
    // accepted.
    const size_t visible = size_t((100 + h - 1) / h + 1);
    EXPECT_LE(listStyle.rows.size(), visible);
    EXPECT_GE(listStyle.rows.size(), visible - 1);
    ASSERT_FALSE(listStyle.rows.empty());
    // For an odd height such as 17, both the scroll offset and this value round towards zero and
    // give 8 and -8.
    EXPECT_EQ(listStyle.rows[0].rect.y0, -h / 2);
}

TEST_F(ListBoxTest, RowsPaintTheirStateAndCheckBoxes)
{
    MakeList(3);
    list->listFlags |= YListControl::ItemChecks;
    Text(1)->SetCheckState(2);
    Text(2)->SetEnabled(false);
    Text(2)->SetCheckState(1);
    list->Actualise();
    Paint();
    ASSERT_EQ(listStyle.rows.size(), 3u);
    EXPECT_TRUE(listStyle.rows[0].current);
    EXPECT_TRUE(listStyle.rows[0].state.Has(ElementFlag::Selected));  // the current row of a single selection
    EXPECT_FALSE(listStyle.rows[1].state.Has(ElementFlag::Selected));
    EXPECT_FALSE(listStyle.rows[2].state.Has(ElementFlag::Enabled));
    // One value per painted row, in row order, so the check of the disabled row 2 is shown as
    // well.
    EXPECT_EQ(listStyle.checks, (std::vector<int32_t>{0, 2, 1}));
}

// ----- input -----------------------------------------------------------------------------------

TEST_F(ListBoxTest, ShiftClicksExtendFromTheAnchor)
{
    MakeList(8, YPoint{200, 200}, YListBox::MultiSelect);
    // A plain click sets the anchor to 2, and the Shift clicks leave it there.
    Click(2);
    EXPECT_EQ(Selected(), (std::vector<int32_t>{2}));
    Click(5, Shift);
    EXPECT_EQ(Selected(), (std::vector<int32_t>{2, 3, 4, 5}));
    EXPECT_EQ(list->GetCurrentIndex(), 5);
    // The range turns round at the anchor: rows 3 to 5 are dropped because the old range is
    // cleared before the new one is set.
    Click(0, Shift);
    EXPECT_EQ(Selected(), (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(list->GetCurrentIndex(), 0);
    // Ctrl adds row 4 without touching the range.
    Click(4, Ctrl);
    EXPECT_EQ(Selected(), (std::vector<int32_t>{0, 1, 2, 4}));
    Click(6);
    EXPECT_EQ(Selected(), (std::vector<int32_t>{6}));
}

TEST_F(ListBoxTest, CtrlASelectsAllWithOneEventAndEscapeClearsWithoutOne)
{
    MakeList(4, YPoint{200, 200}, YListBox::MultiSelect);
    ListEvents events;
    events.Listen(*list);
    // Events left over from building the list are delivered and discarded first, so the counts
    // below belong to the keys.
    Pump();
    events.selections = 0;
    EXPECT_EQ(Key(A, Ctrl), 1);
    Pump();
    EXPECT_EQ(Selected(), (std::vector<int32_t>{0, 1, 2, 3}));
    // One event covers the whole change, not one for each of the four items.
    EXPECT_EQ(events.selections, 1);
    EXPECT_EQ(Key(Escape), 1);
    Pump();
    EXPECT_TRUE(Selected().empty());
    EXPECT_EQ(events.selections, 1);
}

TEST_F(ListBoxTest, KeysMoveTheCurrentItem)
{
    MakeList(40, YPoint{200, 100});
    // With one column this is the same number of items that the page keys move by.
    const int32_t perPage = list->scrollBar->GetPageSize() / list->rowHeight;
    ASSERT_GT(perPage, 0);
    struct Case {
        int32_t key;
        int32_t from;
        int32_t to;
        int32_t handled;
    } cases[] = {
        {Down, 0, 1, 1},       {Up, 1, 0, 1},
        {Up, 0, 0, 1},         {End, 3, 39, 1},
        {Home, 39, 0, 1},      {Left, 5, 5, 1},
        {Right, 5, 5, 1},      {PageDown, 0, perPage, 1},
        {PageDown, 38, 39, 1}, {PageUp, 39, 39 - perPage, 1},
        {Space, 5, 5, 0},
    };
    for (const Case& c : cases) {
        // Sets the start afresh, so the cases do not depend on each other.
        list->SetSelected(YValueBinding<int32_t>(c.from), false);
        EXPECT_EQ(Key(c.key), c.handled) << c.key;
        EXPECT_EQ(list->GetCurrentIndex(), c.to) << c.key << " from " << c.from;
    }
}

TEST_F(ListBoxTest, LeftAndRightWalkSeveralColumns)
{
    MakeList(6, YPoint{200, 100});
    // The rows are 0 1 2 and 3 4 5: Right goes from 1 to 2, Down adds a row of three to reach 5,
    // and Left steps back to 4.
    list->columnCount = 3;
    list->Actualise();
    list->SetSelected(YValueBinding<int32_t>(1), false);
    Key(Right);
    EXPECT_EQ(list->GetCurrentIndex(), 2);
    Key(Down);
    EXPECT_EQ(list->GetCurrentIndex(), 5);
    Key(Left);
    EXPECT_EQ(list->GetCurrentIndex(), 4);
}

TEST_F(ListBoxTest, CheckBoxPressesFollowTheItemsState)
{
    MakeList(4, YPoint{200, 200}, YListBox::MultiSelect);
    list->listFlags |= YListControl::ItemChecks;
    list->Actualise();
    Text(3)->SetEnabled(false);
    // Presses just inside the box and releases there, so that no press is left open for the next
    // call.
    auto pressBox = [&](int32_t index) {
        YRect box = list->GetCheckBoxRect(list->GetItemRect(index));
        Send(MessageLeftDown, box.x0 + 1, box.y0 + 1, 0x01);
        Send(MessageLeftUp, box.x0 + 1, box.y0 + 1, 0);
    };
    pressBox(3);  // disabled: unchanged
    EXPECT_EQ(Text(3)->GetCheckState(), 0);
    delete list;
    MakeList(4, YPoint{200, 200}, YListBox::MultiSelect);
    list->listFlags |= YListControl::ItemChecks;
    list->Actualise();
    // A press on the box of a selected row sets all selected rows that are enabled. Row 2 tests
    // the first condition and row 3, selected but disabled, the second.
    for (int32_t i : {0, 1, 3})
        Text(i)->SetSelected(true);
    Text(3)->SetEnabled(false);
    pressBox(1);
    EXPECT_EQ(Text(0)->GetCheckState(), 1);
    EXPECT_EQ(Text(1)->GetCheckState(), 1);
    EXPECT_EQ(Text(2)->GetCheckState(), 0);  // not selected
    EXPECT_EQ(Text(3)->GetCheckState(), 0);  // disabled
}

// The window system reports the second press of a quick pair as a double click: on a check box
// it toggles once more, and never selects the row.
TEST_F(ListBoxTest, TheSecondPressOfAQuickPairTogglesTheCheckBoxAgain)
{
    MakeList(4, YPoint{200, 200});
    list->listFlags |= YListControl::ItemChecks;
    list->Actualise();
    const YRect box = list->GetCheckBoxRect(list->GetItemRect(2));
    Send(MessageLeftDown, box.x0 + 1, box.y0 + 1, 0x01);
    Send(MessageLeftUp, box.x0 + 1, box.y0 + 1, 0);
    EXPECT_EQ(Text(2)->GetCheckState(), 1);
    Send(MessageLeftDoubleClick, box.x0 + 1, box.y0 + 1, 0x01);
    Send(MessageLeftUp, box.x0 + 1, box.y0 + 1, 0);
    EXPECT_EQ(Text(2)->GetCheckState(), 0);
    // A press on the box returns before the row selection, so the current item stays at 0 through
    // both presses.
    EXPECT_EQ(list->GetCurrentIndex(), 0);
}

TEST_F(ListBoxTest, TheWheelScrollsOnlyWithoutModifiers)
{
    MakeList(40, YPoint{200, 100});
    // Starting away from the top lets a wrong scroll show in either direction.
    list->scrollBar->SetPosition(100, ChangeNotification::Off);
    ControlMessage wheel = MakeControlMessage(window.get(), MessageWheel, 5, 5, Shift);
    wheel.wheelDelta = -120;
    list->OnMessage(wheel);
    EXPECT_EQ(list->scrollBar->GetScrollPosition(), 100);
    // The same message without Shift now reaches the scroll bar, and the negative delta scrolls
    // down.
    wheel.keyState = 0;
    list->OnMessage(wheel);
    EXPECT_GT(list->scrollBar->GetScrollPosition(), 100);
}

TEST_F(ListBoxTest, DraggingARowReordersTheItemsAndReportsTheMove)
{
    MakeList(5, YPoint{200, 200}, YListBox::ItemMovable);
    ListEvents events;
    events.Listen(*list);
    // Keeps the item's address, to show that the reorder moves the item itself and not just its
    // text.
    YTextListItem* dragged = Text(1);
    YRect from = list->GetItemRect(1);
    YRect to = list->GetItemRect(3);
    Send(MessageLeftDown, from.x0 + 5, from.y0 + 2, 0x01);
    // The press may post a selection event of its own; it is delivered and discarded so that the
    // last check counts what the drag causes.
    Pump();
    events.selections = 0;
    Send(MessagePointerMove, to.x0 + 5, to.y0 + 2, 0x01);
    // Checked without Pump, since the moved event runs its handlers within the pointer message.
    EXPECT_EQ(events.moved, (std::vector<std::pair<int32_t, int32_t>>{{1, 3}}));  // at once
    EXPECT_EQ(Text(3), dragged);
    EXPECT_EQ(list->GetCurrentIndex(), 3);
    // The finished event waits for the release, so a listener can tell a step from the end of the
    // drag.
    EXPECT_TRUE(events.finished.empty());
    Send(MessageLeftUp, to.x0 + 5, to.y0 + 2, 0);
    Pump();
    EXPECT_EQ(events.finished, (std::vector<std::pair<int32_t, int32_t>>{{1, 3}}));
    EXPECT_EQ(events.selections, 1);
}

// The dragged row is drawn where the mouse is, over the others; with the mouse below the list
// the rows after it are painted all the same (the paint loop once stopped at the dragged row).
TEST_F(ListBoxTest, TheDraggedRowIsPaintedLastWhereverTheMouseIs)
{
    MakeList(5, YPoint{200, 200}, YListBox::ItemMovable);
    const YRect from = list->GetItemRect(0);
    const YRect to = list->GetItemRect(2);
    // The row is grabbed 2 lines below its top, a distance it keeps from the pointer while it is
    // dragged.
    Send(MessageLeftDown, from.x0 + 5, from.y0 + 2, 0x01);
    Send(MessagePointerMove, to.x0 + 5, to.y0 + 2, 0x01);
    ASSERT_EQ(list->GetCurrentIndex(), 2);
    struct Case {
        // In the second case the pointer is 50 lines below the list, so the dragged row lies
        // outside and is not painted.
        int32_t mouseY;
        bool draggedShown;
    } cases[] = {{to.y0 + 2, true}, {list->GetSize().y + 50, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mouseY);
        list->SetMousePos(YPoint{to.x0 + 5, c.mouseY}, true);
        Paint();
        std::vector<int32_t> tops;
        for (const auto& row : listStyle.rows)
            tops.push_back(row.rect.y0);
        const int32_t rowHeight = to.y0 - list->GetItemRect(1).y0;
        std::vector<int32_t> expected;
        // After the drag the moved row is number 2. Its slot stays empty, and the other four keep
        // their usual places.
        for (int32_t i : {0, 1, 3, 4})
            expected.push_back(from.y0 + i * rowHeight);
        // The dragged row's top is the pointer's line less the 2 lines of the grab, and it comes
        // last so that it covers the others.
        if (c.draggedShown)
            expected.push_back(c.mouseY - 2);
        EXPECT_EQ(tops, expected);
        ASSERT_FALSE(listStyle.rows.empty());
        // The dragged row is the current one, so the last painted row is current exactly when the
        // dragged row shows.
        EXPECT_EQ(listStyle.rows.back().current, c.draggedShown);
    }
}

TEST_F(ListBoxTest, AMoveWithoutButtonsEndsTheMove)
{
    MakeList(5, YPoint{200, 200}, YListBox::ItemMovable);
    ListEvents events;
    events.Listen(*list);
    YRect from = list->GetItemRect(0);
    YRect to = list->GetItemRect(2);
    Send(MessageLeftDown, from.x0 + 5, from.y0 + 2, 0x01);
    Send(MessagePointerMove, to.x0 + 5, to.y0 + 2, 0x01);
    // The key state 0 says that no button is down, as after a release that the list did not
    // receive. The move must end as it would with a normal release.
    Send(MessagePointerMove, to.x0 + 5, to.y0 + 2, 0);
    Pump();
    EXPECT_FALSE(list->pressed);
    EXPECT_EQ(events.finished, (std::vector<std::pair<int32_t, int32_t>>{{0, 2}}));
}

// ----- help and window state -------------------------------------------------------------------

TEST_F(ListBoxTest, HelpNamesTheListAndItsUses)
{
    struct Case {
        uint8_t flags;
        const char16_t* name;
        // The base help has 5 entries; moving items adds 1 and multiple selection 2, which gives 8
        // with both.
        int32_t items;
    } cases[] = {{0, u"Listbox", 5},
                 {YListBox::ItemMovable, u"Listbox", 6},
                 {YListBox::MultiSelect | YListBox::ItemMovable, u"Multi-selection listbox", 8}};
    for (const Case& c : cases) {
        MakeList(1, YPoint{100, 100}, c.flags);
        YElement help;
        list->BuildHelpText(help);
        EXPECT_EQ(help.GetAttributeText(YKey("controlname")), YString(c.name));
        EXPECT_EQ(help.CountDescendants(YString("controlitem")), c.items);
        delete list;
    }
}

TEST_F(ListBoxTest, TheStateKeepsSelectionAndChecksByText)
{
    MakeList(4, YPoint{200, 200}, YListBox::MultiSelect);
    list->listFlags |= YListControl::ItemChecks;
    // Makes item 2 current without selecting it, so the saved state has to keep the two apart.
    list->SetSelected(YValueBinding<int32_t>(2), false);
    Text(0)->SetSelected(false);  // kept selected by the first Actualise
    Text(1)->SetCheckState(2);
    Text(3)->SetSelected(true);
    YElement state;
    ASSERT_TRUE(list->SaveWindowState(state));
    EXPECT_EQ(state.GetAttributeText(YKey("selected")), YString("Item 2"));
    // Item 1 is stored for its check and item 3 for its selection. Item 2 appears only as the
    // current text, and item 0 has nothing to store.
    EXPECT_EQ(state.CountDescendants(YString("item")), 2);

    // An entry whose text no item has must be skipped without disturbing the others.
    YElement* ghost = state.AddChild(YString("item"));
    ghost->SetAttribute(YKey("id"), YVariant(YString("No such item")));
    ghost->SetAttribute(YKey("check"), YVariant(int32_t(1)));
    // The list is changed before loading, so that the expected values can only come from the
    // stored state.
    for (int32_t i = 0; i < 4; ++i) {
        Text(i)->SetCheckState(0);
        Text(i)->SetSelected(false);
    }
    list->SetSelected(YValueBinding<int32_t>(0), false);
    list->LoadWindowState(state);
    EXPECT_EQ(list->GetCurrentIndex(), 2);
    EXPECT_EQ(Text(1)->GetCheckState(), 2);
    EXPECT_EQ(Text(0)->GetCheckState(), 0);
    // Item 2 is current again but not selected, as it was when saved.
    EXPECT_EQ(Selected(), (std::vector<int32_t>{3}));
}

TEST_F(ListBoxTest, ItemsOfOneTextKeepTheirOwnStates)
{
    // "Item 0", then "Delay" three times, the second of another case.
    MakeList(4, YPoint{200, 200}, YListBox::MultiSelect);
    list->listFlags |= YListControl::ItemChecks;
    for (int32_t i : {1, 2, 3})
        Text(i)->painter.SetText(YString(i == 2 ? "delay" : "Delay"));
    // Saving, loading and saving again must give the same text, which shows a state that went to
    // the wrong item of the same name.
    auto restore = [&](const char* what) {
        YElement state(YString("state"));
        list->SaveWindowState(state);
        const std::string first = XmlText(state);
        list->LoadWindowState(state);
        YElement again(YString("state"));
        list->SaveWindowState(again);
        EXPECT_EQ(XmlText(again), first) << what;
    };
    Text(0)->SetSelected(false);
    Text(1)->SetCheckState(1);
    Text(1)->SetSelected(true);
    Text(3)->SetSelected(true);
    // There are two entries "Delay": the first takes item 1 and the second, as item 1 is taken and
    // item 2 differs in case, takes item 3.
    restore("the first and the last Delay");
    EXPECT_EQ(Selected(), (std::vector<int32_t>{1, 3}));
    EXPECT_EQ(Text(1)->GetCheckState(), 1);
    EXPECT_EQ(Text(3)->GetCheckState(), 0);

    // Clears everything, so the next round stores one entry.
    for (int32_t i = 0; i < 4; ++i) {
        Text(i)->SetSelected(false);
        Text(i)->SetCheckState(0);
    }
    // The entry "delay" must pass over item 1, which matches when case is ignored, and find the
    // exact text at item 2.
    Text(2)->SetCheckState(1);
    restore("the other case alone");
    EXPECT_EQ(Text(2)->GetCheckState(), 1);
    EXPECT_EQ(Text(1)->GetCheckState(), 0);
}

}  // namespace
