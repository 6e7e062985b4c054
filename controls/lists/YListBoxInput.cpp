// The list box's pointer and key handling, reordering and dragging out, cursor, help text and
// window state.

#include <algorithm>
#include <vector>

#include "controls/ControlInternals.h"
#include "controls/YListBoxItem.h"
#include "controls/YListItemSource.h"
#include "controls/lists/YListBox.h"
#include "controls/standard/YScrollBar.h"
#include "gui/VirtualKeys.h"
#include "text/YElement.h"

namespace {

using namespace vk;
using namespace keystate;

// Keys that OtherKey claims for the list even when they move nothing, such as Left in a list of
// one column.
bool IsNavigationKey(int32_t key)
{
    return key == PageUp || key == PageDown || key == End || key == Home || key == Left || key == Up || key == Right ||
           key == Down;
}

void AddHelpItem(YElement& element, const char16_t* text)
{
    element.AddChild(YString("controlitem"))->value = YString(text);
}

}  // namespace

// ----- messages --------------------------------------------------------------------------------

int32_t YListBox::OnMessage(ControlMessage& message)
{
    // An empty list leaves everything to the base class, so the handlers below can count on at
    // least one item; OnKeyDown, for one, clamps to 0 .. n - 1, which needs n >= 1.
    if (GetCount() == 0)
        return YListControl::OnMessage(message);
    const YPoint local = LocalPoint(message);
    switch (message.type) {
    case MessageLeftDown:
    case MessageLeftDoubleClick: return OnPress(message, local);
    case MessageRightDown:
    case MessageRightUp: {
        // Without a grab, DragSteps no longer moves the row of a single-selection list, and
        // GetCursorAt stops showing the move cursor.
        grabOffset = YPoint{-1, -1};
        const int32_t index = ItemAt(local);
        if (index >= 0)
            OnItemMouse(message, index);
        return 1;
    }
    case MessageLeftUp: return OnLeftRelease(message, local);
    case MessagePointerMove: return OnMove(message, local);
    case MessageWheel:
        // With a modifier held the wheel is left to the base class. A plain turn goes to the
        // scroll bar, except under SelectOnMove, where it is swallowed.
        if ((message.keyState & (Ctrl | Alt | Shift)) != 0)
            return YListControl::OnMessage(message);
        if ((listBoxFlags & SelectOnMove) == 0)
            scrollBar->OnMessage(message);
        return 1;
    case MessageKeyDown: return OnKeyDown(message);
    case MessageKeyUp: return OtherKey(message);
    case MessageActivation:
    case MessageFocusLost:
        // The left release may go elsewhere once the focus is lost, so the press ends here, and a
        // reorder under way is still reported as finished.
        pressed = false;
        if (moveStart >= 0)
            PostMoveFinished();
        return YListControl::OnMessage(message);
    default: return YListControl::OnMessage(message);
    }
}

// Starts from a clean state, then takes the first case that fits: outside the client area, no row,
// check box, disabled row, and last the ordinary press in OnItemMouse. OnMove also calls it for
// SelectOnMove lists, with a move message instead of a press.
int32_t YListBox::OnPress(ControlMessage& message, const YPoint& local)
{
    doubleClickPress = message.type == MessageLeftDoubleClick;
    moveStart = -1;
    moveCurrent = -1;
    grabOffset = YPoint{-1, -1};
    if (!controlinternals::RectContains(GetClientArea(), local))
        return 1;
    pressed = true;
    const int32_t index = ItemAt(local);
    if (index < 0)
        return 1;
    YListBoxItem* item = itemSource->GetItem(index);
    const YRect row = GetItemRect(index);
    // A double click is the second press of a quick pair: on a check box it toggles once more,
    // or that click would be lost (and select the row instead).
    if (ShowsCheckBoxes() && item->HasCheckBox() && controlinternals::RectContains(GetCheckBoxRect(row), local)) {
        ToggleItemCheck(index, true);
        return 1;
    }
    // The pointer's place within the row, such as {5, 7} for a press at {25, 47} on a row at {20,
    // 40}. An x of 0 or more also serves as the sign that a movable row is held, and -1 as the
    // sign that none is. It is set before OnItemMouse, which clears it again when a handler
    // consumes the press.
    if (itemSource->CanMove(index))
        grabOffset = YPoint{local.x - row.x0, local.y - row.y0};
    if ((listBoxFlags & SkipDisabled) != 0 && !item->IsEnabled())
        return 1;
    OnItemMouse(message, index);
    return 1;
}

int32_t YListBox::OnLeftRelease(ControlMessage& message, const YPoint& local)
{
    doubleClickPress = false;
    pressed = false;
    grabOffset = YPoint{-1, -1};
    // moveStart is set by the first reorder step of a drag, so a plain click reports no finished
    // move.
    if (moveStart >= 0)
        PostMoveFinished();
    if (!controlinternals::RectContains(GetClientArea(), local))
        return YListControl::OnMessage(message);
    const int32_t index = ItemAt(local);
    if (index >= 0 && index == *current)
        OnItemMouse(message, index);
    return 1;
}

int32_t YListBox::OnMove(ControlMessage& message, const YPoint& local)
{
    // The row under the pointer is selected without a button. As the message is neither a press
    // nor a double click, OnItemMouse asks no handler and goes on to the selection.
    if ((listBoxFlags & SelectOnMove) != 0)
        return OnPress(message, local);
    if (!pressed)
        return 1;
    // A move with no button down means the release never reached the list, so the drag ends here.
    // Messages with a touchPoint are exempt from the button test.
    if (message.touchPoint == 0 && (message.keyState & (LeftButton | RightButton)) == 0) {
        doubleClickPress = false;
        grabOffset = YPoint{-1, -1};
        FinishItemMove();
        Invalidate();
        return 1;
    }
    DragSteps(local);
    return 1;
}

// Reorders while the pointer moves, not at the release: whenever the pointer enters another row,
// the dragged one is moved there and becomes current.
void YListBox::DragSteps(const YPoint& local)
{
    if ((listBoxFlags & DragOut) != 0) {
        const int32_t index = ItemAt(local);
        if (index >= 0 && itemSource->CanDrag(index))
            StartDragDrop(dragType);
    }
    const bool movable = (listBoxFlags & ItemMovable) != 0;
    const int32_t index = ItemAt(local);
    const int32_t from = *current;
    if (!doubleClickPress && movable && index >= 0 && index != from) {
        // moveStart keeps the row where the whole drag began, while from is where the last step
        // left it. Dragging row 1 over 2 to 3 thus reports 1 to 2, then 1 to 3.
        if (moveStart < 0)
            moveStart = from;
        int32_t moved = index;
        if (IsMultiSelect()) {
            MoveSelectedItems(from, index);
        } else if (grabOffset.x >= 0) {
            // A negative result means that nothing moved: the current row, the anchor and the
            // listeners are then left alone.
            moved = itemSource->Move(from, index);
        } else {
            moved = -1;
        }
        if (moved >= 0) {
            *current = moved;
            // The anchor follows the dragged row, so that a later Shift click extends from its new
            // place.
            anchor = moved;
            moveCurrent = moved;
            EnsureVisible(moved);
            Invalidate();
            ListItemMoveArgs args;
            args.sender = this;
            args.from = moveStart;
            args.to = moveCurrent;
            // Runs the handlers before the next pointer step, so they see every step in order; the
            // finished move is reported separately.
            itemMovedEvent.ExecuteImmediately(args);
        }
    }
    // The held row is drawn at the pointer, so it must be repainted even when this step changed no
    // order.
    if (movable && pressed && grabOffset.x >= 0)
        Invalidate();
}

// Shifts all selected rows by the same distance and keeps their order. Rows that would pass the
// end of the list pile up there instead of overtaking each other.
void YListBox::MoveSelectedItems(int32_t from, int32_t to)
{
    const int32_t count = GetCount();
    const int32_t d = to - from;
    auto selected = [this](int32_t j) { return (itemSource->GetItem(j)->GetItemFlags() & ItemFlagSelected) != 0; };
    if (d >= 0) {
        int32_t limit = count - 1;
        // Walks from the end that the rows move towards, so a move does not disturb selected rows
        // still to be visited. With 5 rows, 1 and 3 selected and d = 2, row 3 goes to 4 and limit
        // becomes 3; row 1 then goes to 3.
        for (int32_t j = count - 1; j >= 0; --j) {
            if (!selected(j))
                continue;
            const int32_t target = std::clamp(std::min(j + d, limit), 0, count - 1);
            itemSource->Move(j, target);
            limit = target - 1;
        }
    } else {
        // The mirror case: with rows 1 and 3 selected and d = -2, row 1 stops at 0 and floor
        // becomes 1, so row 3 goes to 1.
        int32_t floor = 0;
        for (int32_t j = 0; j < count; ++j) {
            if (!selected(j))
                continue;
            const int32_t target = std::clamp(std::max(j + d, floor), 0, count - 1);
            itemSource->Move(j, target);
            floor = target + 1;
        }
    }
}

void YListBox::DragFinished(YControl*, const YString&, const YPoint&, bool accepted)
{
    // A drop that was accepted elsewhere is no reorder, so the pending move is forgotten without a
    // finished notice. A refused one ends like any other drag.
    if (accepted) {
        moveStart = -1;
        pressed = false;
        return;
    }
    FinishItemMove();
}

// ----- row rules -------------------------------------------------------------------------------

bool YListBox::OnItemPressed(int32_t)
{
    // False lets OnItemMouse go on to select the row; an override that returns true ends the press
    // there.
    return false;
}

bool YListBox::OnItemDoubleClicked(int32_t)
{
    // Asked after the item's own double click handler has declined; false lets the row be
    // selected.
    return false;
}

bool YListBox::OnItemRightPressed(int32_t)
{
    return false;
}

bool YListBox::OnDeleteKey()
{
    // False makes OnKeyDown pass the key to the base class.
    return false;
}

// The common path of clicks and key moves: the item may consume a press first, then the list's own
// rule, and what is left changes the selection. Key messages match none of the three types and go
// straight to the selection.
void YListBox::OnItemMouse(ControlMessage& message, int32_t index)
{
    const int32_t count = GetCount();
    if (index < 0 || index >= count || message.type == MessageLeftUp)
        return;
    YListBoxItem* item = itemSource->GetItem(index);
    bool consumed = false;
    if (message.type == MessageLeftDown)
        consumed = item->OnLeftPressed(this, message) || OnItemPressed(index);
    else if (message.type == MessageLeftDoubleClick)
        consumed = item->OnLeftDoubleClicked(this, message) || OnItemDoubleClicked(index);
    else if (message.type == MessageRightDown)
        consumed = item->OnRightPressed(this, message) || OnItemRightPressed(index);
    if (consumed) {
        // Ending the press keeps later pointer moves from dragging a row whose click has been used
        // up.
        pressed = false;
        grabOffset = YPoint{-1, -1};
        Invalidate();
        return;
    }
    if (!IsMultiSelect()) {
        SetSelected(YValueBinding<int32_t>(index), true);
        return;
    }
    MultiSelectMouse(message, std::min(index, count - 1));
}

void YListBox::MultiSelectMouse(ControlMessage& message, int32_t index)
{
    const int32_t count = GetCount();
    // Shift replaces the selection with the range from the anchor to this row. With the anchor at
    // 2, a click on 5 gives 2 .. 5 and a next one on 0 gives 0 .. 2.
    if ((message.keyState & Shift) != 0) {
        const int32_t last = std::max(anchor, index);
        for (int32_t i = 0; i < count; ++i)
            itemSource->GetItem(i)->SetSelected(false);
        Invalidate();
        // Both bounds are checked against the list because the anchor may lie outside the present
        // items.
        for (int32_t i = std::max(0, std::min(index, anchor)); i <= last && i < count; ++i)
            SetItemSelected(i, true, SelectionNotice::None);
        // Both the old and the new current row need repainting. The index is then written
        // directly, since SetSelected would also move the anchor and the next Shift click would
        // start from the wrong row.
        InvalidateItem(index);
        InvalidateItem(*current);
        *current = index;
    } else {
        YListBoxItem* item = itemSource->GetItem(index);
        const bool selected = (item->GetItemFlags() & ItemFlagSelected) != 0;
        if ((message.keyState & Ctrl) != 0) {
            // Ctrl flips this row alone and leaves the others as they are.
            item->SetSelected(!selected);
        } else if (index == *current) {
            // A click on a current row that is already selected keeps a partial selection, so
            // several selected rows can be dragged together by it.
            if (!selected) {
                SelectAll(false, SelectionNotice::None);
                item->SetSelected(true);
            } else if (AreAllSelected()) {
                SelectAll(false, SelectionNotice::None);
            }
        } else {
            SelectAll(false, SelectionNotice::None);
            item->SetSelected(true);
        }
        InvalidateItem(index);
        // Called without a notice, because the event below reports the whole click once.
        SetSelected(YValueBinding<int32_t>(index), false);
    }
    PostEvent(selectionEvent);
}

// ----- keys ------------------------------------------------------------------------------------

bool YListBox::ActivateHasHandlers()
{
    return activateEvent.GetHandlerCount() > 0;
}

// Decides whether a key that OnKeyDown did not use up, or any key release, belongs to the list.
// Returning 1 keeps it from the base class, so that class does not see the release of a key whose
// press the list took.
int32_t YListBox::OtherKey(ControlMessage& message)
{
    const int32_t key = message.key;
    if (IsNavigationKey(key) || key == Delete)
        return 1;
    if (key == Escape && IsMultiSelect())
        return 1;
    // Enter is claimed under the same conditions as in OnKeyDown; the two must change together.
    if (key == Enter) {
        YListBoxItem* item = GetItem(*current);
        const bool checkable = ShowsCheckBoxes() && item != nullptr && item->HasCheckBox();
        if (IsMultiSelect() || checkable || ActivateHasHandlers())
            return 1;
    }
    return YListControl::OnMessage(message);
}

int32_t YListBox::OnKeyDown(ControlMessage& message)
{
    const int32_t c = *current;
    const int32_t n = GetCount();
    const int32_t k = GetColumns();
    // Hands on the key message itself, so modifiers count as for a click: Shift with Down extends
    // a multiple selection from the anchor. The 64-bit target cannot overflow before it is
    // clamped.
    auto go = [&](int64_t target) { OnItemMouse(message, int32_t(std::clamp<int64_t>(target, 0, n - 1))); };
    // Counts items, not rows: a page of 100 with rows of 20 and 2 columns gives 5 * 2 = 10. Before
    // the row height is known it is 0, which also avoids a division by zero.
    const int64_t pageRows = rowHeight > 0 ? int64_t(PageSize() / rowHeight) * k : 0;
    switch (message.key) {
    case Enter: {
        YListBoxItem* item = GetItem(c);
        // Enter has one use at a time, in this order: flip the selection, flip the check box,
        // report the activation. With none of them it is passed on, so the base class can use it.
        if (IsMultiSelect()) {
            if (item != nullptr)
                SetItemSelected(c, (item->GetItemFlags() & ItemFlagSelected) == 0, SelectionNotice::Post);
            return 1;
        }
        if (ShowsCheckBoxes() && item != nullptr && item->HasCheckBox()) {
            ToggleItemCheck(c, true);
            return 1;
        }
        if (ActivateHasHandlers()) {
            PostEvent(activateEvent);
            return 1;
        }
        return OtherKey(message);
    }
    case Escape:
        if (IsMultiSelect()) {
            SelectAll(false, SelectionNotice::None);
            return 1;
        }
        return OtherKey(message);
    case PageUp: go(int64_t(c) - pageRows); return OtherKey(message);
    case PageDown: go(int64_t(c) + pageRows); return OtherKey(message);
    case End: go(n - 1); return 1;
    case Home: go(0); return 1;
    // In several columns the step runs on across row ends: with 3 columns, Left from item 3 goes
    // to item 2. In one column the key is claimed but moves nothing.
    case Left:
        if (k >= 2)
            go(int64_t(c) - 1);
        return OtherKey(message);
    // One row up is k items back. Near the top the clamp may change the column: with 3 columns, Up
    // from item 1 aims at -2 and lands on 0.
    case Up: go(int64_t(c) - k); return 1;
    case Right:
        if (k >= 2)
            go(int64_t(c) + 1);
        return OtherKey(message);
    case Down: go(int64_t(c) + k); return 1;
    case Delete: return OnDeleteKey() ? 1 : YListControl::OnMessage(message);
    case A:
        if (IsMultiSelect() && (message.keyState & Ctrl) != 0) {
            SelectAll(true, SelectionNotice::Post);
            return 1;
        }
        return OtherKey(message);
    default: return OtherKey(message);
    }
}

// ----- cursor and help -------------------------------------------------------------------------

StdCursor YListBox::GetCursorAt(const YPoint& point, StyleCursor*& cursor)
{
    if ((listBoxFlags & ItemMovable) != 0 && pressed && grabOffset.x >= 0)
        return StdCursor::Move;
    const int32_t index = ItemAt(point);
    YListBoxItem* item = GetItem(index);
    if (item != nullptr && ShowsCheckBoxes() && item->HasCheckBox() &&
        controlinternals::RectContains(GetCheckBoxRect(GetItemRect(index)), point))
        return item->IsEnabled() ? StdCursor::Link : StdCursor::No;
    return YListControl::GetCursorAt(point, cursor);
}

// Five entries apply to every list box; ItemMovable adds one and multiple selection two.
void YListBox::BuildHelpText(YElement& element)
{
    YListControl::BuildHelpText(element);
    element.SetAttribute(YKey("controlname"),
                         YVariant(YString(IsMultiSelect() ? u"Multi-selection listbox" : u"Listbox")));
    AddHelpItem(element, u"<control>Left mouse button</control> selects an item. If you click on a check-box, the "
                         u"item will be checked/unchecked.");
    if ((listBoxFlags & ItemMovable) != 0)
        AddHelpItem(element, u"<control>Left mouse button drag</control> changes the order of items by moving the "
                             u"selected item(s).");
    AddHelpItem(element, u"<control>Mouse-wheel</control> scrolls the view.");
    AddHelpItem(element, u"<control>Arrow keys</control>, <control>Page Up</control> and <control> Page "
                         u"Down</control> move the selection.");
    AddHelpItem(element, u"<control>Space</control> checks or unchecks the selected item(s).");
    AddHelpItem(element, u"<control>Home</control> key selects the first item, <control>End</control> selects the "
                         u"last one.");
    if (IsMultiSelect()) {
        AddHelpItem(element, u"<control>Click with Ctrl</control> inverts the items selection state.");
        AddHelpItem(element, u"<control>Click with Shift</control> selects all items from the clicked one to the "
                             u"selected one.");
    }
}

// ----- window state ----------------------------------------------------------------------------

bool YListBox::SaveWindowState(YElement& node)
{
    // Items are stored by their text, not their index, so the state still fits after rows were
    // reordered. The result tells whether the base class or the list wrote anything.
    bool wrote = YListControl::SaveWindowState(node);
    const int32_t count = GetCount();
    if (count == 0 || !itemSource->GetItem(0)->HasText())
        return wrote;
    if (YListBoxItem* item = GetItem(*current)) {
        const YString text = item->GetText();
        if (!text.IsEmpty()) {
            node.SetAttribute(YKey("selected"), YVariant(text));
            wrote = true;
        }
    }
    // With one selected row and no check boxes, the attribute above already holds the whole state.
    if (!ShowsCheckBoxes() && !IsMultiSelect())
        return wrote;
    for (int32_t i = 0; i < count; ++i) {
        YListBoxItem* item = itemSource->GetItem(i);
        const YString text = item->GetText();
        const int32_t check = ShowsCheckBoxes() ? item->GetItemFlags() & ItemFlagCheckMask : 0;
        const bool selected = IsMultiSelect() && (item->GetItemFlags() & ItemFlagSelected) != 0;
        // Rows at rest are left out, which works because LoadWindowState clears all items before
        // it applies the entries.
        if (text.IsEmpty() || (check == 0 && !selected))
            continue;
        YElement* child = node.AddChild(YString("item"));
        child->SetAttribute(YKey("id"), YVariant(text));
        if (check != 0)
            child->SetAttribute(YKey("check"), YVariant(check));
        if (selected)
            child->SetAttribute(YKey("selected"), YVariant(int32_t(1)));
        wrote = true;
    }
    return wrote;
}

void YListBox::LoadWindowState(YElement& node)
{
    YListControl::LoadWindowState(node);
    const int32_t count = GetCount();
    if (count == 0 || !itemSource->GetItem(0)->HasText())
        return;
    for (int32_t i = 0; i < count; ++i) {
        itemSource->GetItem(i)->SetCheckState(0);
        itemSource->GetItem(i)->SetSelected(false);
    }
    if (node.HasAttribute(YKey("selected"))) {
        // GetAttribute takes no name: it reads what HasAttribute has just found, so no other
        // lookup may come between them.
        const int32_t found = FindItemByText(node.GetAttribute().ToText());
        if (found >= 0)
            SetSelected(YValueBinding<int32_t>(found), true);
    }
    if (!ShowsCheckBoxes() && !IsMultiSelect())
        return;
    // In a multi-selection list the current row need not be selected, so the flags are cleared
    // once more after SetSelected and then come from the item entries alone.
    for (int32_t i = 0; i < count; ++i) {
        if (ShowsCheckBoxes())
            SetItemCheck(i, 0, true);
        if (IsMultiSelect())
            SetItemSelected(i, false, SelectionNotice::Post);
    }
    // Items of the same text are stored one entry each, in their order: every entry takes the
    // first item of its text that no earlier entry took, the exact text before another case.
    std::vector<bool> taken(size_t(count), false);
    auto untakenItemOf = [this, count, &taken](const YString& text) {
        int32_t ignoringCase = -1;
        for (int32_t i = 0; i < count && !text.IsEmpty(); ++i) {
            if (taken[size_t(i)])
                continue;
            const YString own = itemSource->GetItem(i)->GetText();
            if (own == text)
                return i;
            // The first match in another case is only remembered, as an exact one may still
            // follow. With "Delay" before "delay", an entry "delay" takes the second.
            if (ignoringCase < 0 && own.CompareNoCase(text) == 0)
                ignoringCase = i;
        }
        return ignoringCase;
    };
    for (YElement* child = node.firstChild; child != nullptr; child = child->nextSibling) {
        if (child->name.CompareNoCase(YString("item")) != 0)
            continue;
        const int32_t found = untakenItemOf(child->GetAttributeText(YKey("id")));
        if (found < 0)
            continue;
        taken[size_t(found)] = true;
        YListBoxItem* item = itemSource->GetItem(found);
        if (ShowsCheckBoxes() && item->HasCheckBox()) {
            // A missing attribute reads as 0, and the mask keeps a stored number from reaching
            // other item flags.
            const int32_t check = child->HasAttribute(YKey("check")) ? child->GetAttribute().ToInt() : 0;
            SetItemCheck(found, check & ItemFlagCheckMask, true);
        }
        if (IsMultiSelect()) {
            const int32_t selected = child->HasAttribute(YKey("selected")) ? child->GetAttribute().ToInt() : 0;
            SetItemSelected(found, selected != 0, SelectionNotice::Post);
        }
    }
}
