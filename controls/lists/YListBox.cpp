/*
 * Keeps a current index and per-item flags over an item source, lays the items out as a grid of
 * equal rows, and paints the part that the scroll bar shows. Actualise is the hub: it prepares the
 * source, clamps the current index, works out row height and columns, and derives the scroll range
 * from both. Geometry, hit testing and painting read these stored values, so after a change of the
 * items they are right only once Actualise has run again. Changes of selection and checks request
 * a repaint and, when asked to, post events.
 */
#include "controls/lists/YListBox.h"

#include <algorithm>
#include <climits>
#include <optional>

#include "controls/ControlInternals.h"
#include "controls/YListBoxItem.h"
#include "controls/YListItemSource.h"
#include "controls/standard/YScrollBar.h"
#include "graphics/drawing/YDrawer.h"
#include "graphics/software/BlendRules.h"
#include "text/YElement.h"

namespace {

constexpr int32_t WidestItemGap = 20;
constexpr int32_t ContentInset = 2;
constexpr uint8_t LeftCentred = 1;

// Pixel sums are done in 64 bits and brought back here. 100,000,000 rows of 30 pixels make
// 3,000,000,000, which would wrap to a negative number in 32 bits; the result is 2,147,483,647
// instead.
int32_t ClampToInt32(int64_t value)
{
    return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

void SetBit(uint8_t& flags, uint8_t bit, bool on)
{
    flags = on ? uint8_t(flags | bit) : uint8_t(flags & ~bit);
}

}  // namespace

YListBox::YListBox(YControl* parent, const YString& id) : YListControl(parent, id)
{
    SetControlType(ControlKind::Control);
    scrollBar->OnChangeEvent.Connect(this, &YListBox::OnScrolled);
}

YListBox::~YListBox()
{
    if ((listBoxFlags & OwnsItemSource) != 0) {
        YListItemSource* owned = itemSource;
        // Cleared before the delete, so that a call back into the list while the source is going
        // finds no source.
        itemSource = nullptr;
        delete owned;
    }
}

// Row rectangles are computed from the scroll position whenever they are asked for, so a repaint
// is all that a scroll needs.
void YListBox::OnScrolled(ControlEventArgs&)
{
    Invalidate();
}

// ----- items -----------------------------------------------------------------------------------

int32_t YListBox::GetCount()
{
    return itemSource != nullptr ? std::max(0, itemSource->GetCount()) : 0;
}

YListBoxItem* YListBox::GetItem(int32_t index)
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return itemSource->GetItem(index);
}

uint8_t YListBox::GetItemState(int32_t index)
{
    YListBoxItem* item = GetItem(index);
    return item != nullptr ? item->GetItemFlags() : uint8_t(ItemFlagEnabled);
}

int32_t YListBox::FindItemByText(const YString& text)
{
    const int32_t count = GetCount();
    // Only the first item is asked whether it has text, and its answer stands for the whole list.
    // An empty text finds nothing, not even an item whose text is empty.
    if (text.IsEmpty() || count == 0 || !itemSource->GetItem(0)->HasText())
        return -1;
    for (int32_t i = 0; i < count; ++i) {
        if (itemSource->GetItem(i)->GetText().CompareNoCase(text) == 0)
            return i;
    }
    return -1;
}

// ----- properties ------------------------------------------------------------------------------

void YListBox::LoadProperties(YElement& node)
{
    YListControl::LoadProperties(node);
    // An absent attribute leaves its bit as it was, so the defaults and earlier settings survive.
    auto readFlag = [&node, this](const char* name, uint8_t bit) {
        if (node.HasAttribute(YKey(YString::FromLatin1(name))))
            SetBit(listBoxFlags, bit, node.GetAttribute().ToBool());
    };
    readFlag("multiselect", MultiSelect);
    readFlag("selectonmove", SelectOnMove);
    readFlag("itemmovable", ItemMovable);
    if (node.HasAttribute(YKey("columncount")))
        columnCount = std::max(1, node.GetAttribute().ToInt());
    if (node.HasAttribute(YKey("columnwidth")))
        columnWidth = node.GetAttribute().ToInt();
    readFlag("computecolumncount", ComputeColumnCount);
    // Works only if the source already has its items. A subclass that reads items from the node
    // has to look at this attribute again afterwards.
    if (node.HasAttribute(YKey("selected"))) {
        const int32_t index = node.GetAttribute().ToInt();
        if (index >= 0 && index < GetCount())
            SetSelected(YValueBinding<int32_t>(index), false);
    }
}

// ----- selection -------------------------------------------------------------------------------

void YListBox::SetSelected(const YValueBinding<int32_t>& binding, bool notify)
{
    if (itemSource == nullptr)
        return;
    const int32_t value = binding.Get();
    if (value < 0 || value >= GetCount())
        return;
    if (!binding.IsOwn()) {
        // Addresses are compared here, not values: another variable with the same value is still
        // bound. The list reads and writes through this pointer, so the variable must live as long
        // as it is bound.
        if (current == binding.variable)
            return;
        current = binding.variable;
    } else if (binding.assigned != 0) {
        // A plain index is written through the pointer. If the list is bound to an outside
        // variable, that variable changes and the binding stays.
        if (*current == value)
            return;
        *current = value;
    } else {
        if (current == &ownCurrent)
            return;
        current = &ownCurrent;
    }
    anchor = value;
    Invalidate();
    EnsureVisible(value);
    if (notify)
        PostEvent(selectionEvent);
}

void YListBox::SelectItem(int32_t index, bool notify)
{
    if (!IsMultiSelect()) {
        SetSelected(YValueBinding<int32_t>(index), notify);
        return;
    }
    if (index < 0 || index >= GetCount())
        return;
    // Quiet, because the event goes out once at the end, when the item flags agree with the index.
    // This call may return early for an index that is already current; the flags are still reset
    // and the event is still posted, unlike in a single-selection list.
    SetSelected(YValueBinding<int32_t>(index), false);
    for (int32_t i = 0; i < GetCount(); ++i)
        itemSource->GetItem(i)->SetSelected(false);
    Invalidate();
    SetItemSelected(index, true, SelectionNotice::None);
    if (notify)
        PostEvent(selectionEvent);
}

void YListBox::SetItemSelected(int32_t index, bool selected, SelectionNotice notice)
{
    // In a single-selection list no item flag is touched: there the current index is the
    // selection, and PaintRow adds the flag just for painting.
    YListBoxItem* item = IsMultiSelect() ? GetItem(index) : nullptr;
    if (item == nullptr)
        return;
    if (((item->GetItemFlags() & ItemFlagSelected) != 0) == selected)
        return;
    item->SetSelected(selected);
    InvalidateItem(index);
    if (notice == SelectionNotice::Post)
        PostEvent(selectionEvent);
}

void YListBox::SelectAll(bool selected, SelectionNotice notice)
{
    if (!IsMultiSelect())
        return;
    // Disabled items are included, and whether a flag really changed is not looked at, so the
    // event below does not depend on it.
    for (int32_t i = 0; i < GetCount(); ++i)
        itemSource->GetItem(i)->SetSelected(selected);
    if (notice == SelectionNotice::Post)
        PostEvent(selectionEvent);
    Invalidate();
}

// An empty list answers true.
bool YListBox::AreAllSelected()
{
    for (int32_t i = 0; i < GetCount(); ++i) {
        if ((itemSource->GetItem(i)->GetItemFlags() & ItemFlagSelected) == 0)
            return false;
    }
    return true;
}

// ----- checks ----------------------------------------------------------------------------------

void YListBox::SetItemCheck(int32_t index, int32_t state, bool notify)
{
    YListBoxItem* item = GetItem(index);
    // The state is compared with the masked flag bits unshifted. A value outside the mask would
    // never be equal, so it would be set and posted at every call.
    if (item == nullptr || (item->GetItemFlags() & ItemFlagCheckMask) == state)
        return;
    item->SetCheckState(int8_t(state));
    InvalidateItem(index);
    if (!notify)
        return;
    ListItemCheckArgs args;
    args.sender = this;
    args.item = item;
    checkEvent.Post(&GetGlobalEventDispatcher(), args);
}

void YListBox::ToggleItemCheck(int32_t index, bool notify)
{
    YListBoxItem* item = GetItem(index);
    if (item == nullptr)
        return;
    const uint8_t state = item->GetItemFlags();
    const int32_t toggled = item->GetCheckState() == 0 ? 1 : 0;
    // The toggled item decides for the whole selection: if it is on and two other selected items
    // are off, all three end up off. This test comes before the one for enabled, so a disabled
    // selected item passes its new state to the others but is left out itself.
    if (IsMultiSelect() && (state & ItemFlagSelected) != 0) {
        SetCheckOfSelected(toggled, notify);
        return;
    }
    if ((state & ItemFlagEnabled) == 0)
        return;
    SetItemCheck(index, toggled, notify);
}

void YListBox::SetCheckOfSelected(int32_t state, bool notify)
{
    if (!IsMultiSelect())
        return;
    // SetItemCheck returns early for items already in this state, so with notify there is one
    // event per item that changes and none for the rest.
    for (int32_t i = 0; i < GetCount(); ++i) {
        const uint8_t flags = itemSource->GetItem(i)->GetItemFlags();
        if ((flags & ItemFlagSelected) != 0 && (flags & ItemFlagEnabled) != 0)
            SetItemCheck(i, state, notify);
    }
    Invalidate();
}

// ----- moves -----------------------------------------------------------------------------------

void YListBox::PostMoveFinished()
{
    ListItemMoveArgs args;
    args.sender = this;
    // Both indices are copied before moveStart returns to -1, the mark for no move. With that mark
    // set, a second FinishItemMove posts nothing.
    args.from = moveStart;
    args.to = moveCurrent;
    moveFinishedEvent.Post(&GetGlobalEventDispatcher(), args);
    moveStart = -1;
    PostEvent(selectionEvent);
    Invalidate();
}

void YListBox::FinishItemMove()
{
    // Cleared first, so that FollowsMouse is already false and the row is back at its own place
    // when an event handler asks for its rectangle.
    pressed = false;
    if (moveStart >= 0)
        PostMoveFinished();
}

// ----- row height, columns and Actualise -------------------------------------------------------

int32_t YListBox::ScrollPosition() const
{
    return scrollBar->GetScrollPosition();
}

int32_t YListBox::PageSize() const
{
    return scrollBar->GetPageSize();
}

// The height comes from the first source that applies: the fixed item height, 0 without an item
// source, the sizes a subclass knows, or a measurement of every item. With a style, its scaled
// default height is then the lower limit in all four cases, so a tallest item of 12 with a default
// of 18 gives 18.
void YListBox::ComputeRowHeight()
{
    YStyles* style = GetStyle();
    if (itemHeight >= 1) {
        ApplyFixedItemHeight();
    } else if (itemSource == nullptr) {
        rowHeight = 0;
    } else if (int32_t knownWidest = 0, knownTallest = 0; GetKnownItemSizes(knownWidest, knownTallest)) {
        rowHeight = knownTallest;
    } else {
        itemSource->Prepare();
        const YRect& client = GetClientArea();
        // Rectangles include their last pixel, so 0 to 99 is 100 wide. An area without a usable
        // width, as before the first layout, measures the items with no limit instead of squeezing
        // them into nothing.
        const int32_t available = client.x1 - client.x0 >= 1 ? client.x1 - client.x0 + 1 : INT32_MAX;
        // The same margin, box and margin that PaintRow puts before the content. With a margin of
        // 3 and a box of 13, an area 200 wide leaves 181 for the item.
        const int32_t checkColumn = 2 * checkBoxMargin + checkBoxSize;
        int32_t tallest = 0;
        const int32_t count = GetCount();
        // One drawer serves every item's measurement.
        std::optional<controlinternals::MeasuringDrawer> measuring;
        if (count > 0)
            measuring.emplace(*this);
        for (int32_t i = 0; i < count; ++i) {
            YListBoxItem* item = itemSource->GetItem(i);
            const bool check = ShowsCheckBoxes() && item->HasCheckBox();
            const int32_t width = check ? ClampToInt32(int64_t(available) - checkColumn) : available;
            tallest = std::max(tallest, item->GetHeightForWidth(this, width, i == *current ? 1 : 0));
        }
        rowHeight = tallest;
    }
    if (style == nullptr)
        return;
    rowHeight = std::max(rowHeight, style->ScaleY(style->GetMetric(StyleMetric::DefaultListBoxItemHeight)));
    checkBoxSize = style->ScaleX(style->GetMetric(StyleMetric::ListBoxItemCheckBoxSize));
}

// Skipping disabled items goes forward only: with items 1 and 2 disabled, index 1 becomes 3. If no
// enabled item follows, the last item is taken even though it is disabled. An empty list gives -1
// and then 0, so the index is never negative afterwards. The result is written through the pointer
// and so corrects a bound outside variable too.
void YListBox::ClampCurrentIndex(int32_t count)
{
    int32_t index = std::max(*current, 0);
    if ((listBoxFlags & SkipDisabled) != 0) {
        while (index >= 0 && index < count && (GetItemState(index) & ItemFlagEnabled) == 0)
            ++index;
    }
    if (index >= count)
        index = count - 1;
    *current = std::max(index, 0);
}

bool YListBox::GetKnownItemSizes(int32_t&, int32_t&)
{
    return false;
}

void YListBox::ComputeColumns(int32_t count)
{
    const int32_t clientWidth = std::max(0, GetClientArea().x1 - GetClientArea().x0 + 1);
    if ((listBoxFlags & ComputeColumnCount) != 0) {
        if (int32_t knownWidest = 0, knownTallest = 0; count > 1 && GetKnownItemSizes(knownWidest, knownTallest)) {
            // The same rule as for measured items below, but without asking any item for its
            // painter.
            columnCount = std::max(1, std::min(clientWidth / std::max(1, knownWidest + WidestItemGap), count));
        } else if (count > 1) {
            int32_t widest = 0;
            controlinternals::MeasuringDrawer measuring(*this);
            for (int32_t i = 0; i < count; ++i) {
                YListBoxItem* item = itemSource->GetItem(i);
                YTextPainterPtr painter = item->GetPainter(this, item->GetItemFlags());
                if (painter.IsEmpty())
                    continue;
                int32_t w = 0;
                int32_t h = 0;
                painter->GetSize(painter, measuring.Get(), w, h);
                widest = std::max(widest, w);
            }
            // A client width of 500 and a widest item of 100 give 500 / 120 = 4 columns, or 3 if
            // there are only three items. An area narrower than one item gives 0, which the next
            // step raises to 1.
            columnCount = std::min(clientWidth / std::max(1, widest + WidestItemGap), count);
            if (columnCount < 2)
                columnCount = 1;
        } else {
            columnCount = 1;
        }
    }
    // The remainder is left over at the right: 500 over 3 columns makes each 166 wide, with 2
    // pixels free. ItemAt counts those to the last column.
    columnWidth = clientWidth / GetColumns();
}

void YListBox::Actualise()
{
    if (itemSource != nullptr) {
        itemSource->Prepare();
        const int32_t count = GetCount();
        // Has to come before the row height, because the current item is measured with a different
        // argument from the others.
        ClampCurrentIndex(count);
        ComputeRowHeight();
        ComputeColumns(count);
        // Rounded up, so that a partly filled last row counts: 7 items in 3 columns make 9 / 3 = 3
        // rows.
        const int64_t rows = (int64_t(count) + GetColumns() - 1) / GetColumns();
        const int32_t total = ClampToInt32(int64_t(rowHeight) * rows);
        const int32_t clientHeight = GetClientArea().y1 - GetClientArea().y0 + 1;
        // The bar's own range rules give what the list needs: the page limited to the total,
        // the position to the last page, and the bar enabled exactly while the page is shorter.
        const int32_t page = std::max(1, std::min(total, clientHeight));
        // No notification is needed, since the list is repainted at the end of this method anyway.
        scrollBar->SetRange(0, total - 1, ScrollPosition(), page, ChangeNotification::Off);
        // Done without an event: this restores a rule of the list and is not a choice by the user.
        if (IsMultiSelect() && (listBoxFlags & KeepOneSelected) != 0 && count > 0) {
            bool any = false;
            for (int32_t i = 0; i < count && !any; ++i)
                any = (itemSource->GetItem(i)->GetItemFlags() & ItemFlagSelected) != 0;
            if (!any)
                SetItemSelected(*current, true, SelectionNotice::None);
        }
    } else {
        scrollBar->SetRange(0, 1, 0, 1, ChangeNotification::Off);
        scrollBar->SetEnabled(false);
    }
    // The request waits until here because scrolling needs the new range. It is cleared before the
    // call, since EnsureVisible stores it again while the row height is still below 1; clearing it
    // afterwards would lose it.
    if (pendingVisible >= 0) {
        const int32_t taken = pendingVisible;
        pendingVisible = -1;
        EnsureVisible(taken);
    }
    Invalidate();
}

void YListBox::UpdateVisualState()
{
    YListControl::UpdateVisualState();
    moveStart = -1;
    moveCurrent = -1;
    Actualise();
}

void YListBox::GetContentSize(int32_t& width, int32_t& height)
{
    // Computed anew, so that the answer does not depend on an earlier Actualise.
    ComputeRowHeight();
    width = ClampToInt32(int64_t(2 * checkBoxMargin + checkBoxSize) * GetColumns());
    height = ClampToInt32(int64_t(minVisibleRows) * rowHeight);
}

// ----- geometry --------------------------------------------------------------------------------

YPoint YListBox::LocalPoint(const ControlMessage& message) const
{
    return YPoint{message.x - GetPlacedWindowOrigin().x, message.y - GetPlacedWindowOrigin().y};
}

// With 2 columns of width 100, rows of 20, a scroll position of 30 and a client area starting at
// 0, index 5 lies in row 2 and column 1: left 100, top 40 - 30 = 10, right 199, bottom 29. Rows
// scrolled out of view get rectangles too, with a negative top if they lie above.
YRect YListBox::GetItemRect(int32_t index)
{
    if (index < 0 || index >= GetCount())
        return NoRect;
    const int32_t columns = GetColumns();
    const int64_t row = index / columns;
    const int64_t column = index % columns;
    const YRect& client = GetClientArea();
    int64_t left = client.x0 + column * columnWidth;
    int64_t top = client.y0 + row * rowHeight - ScrollPosition();
    if (FollowsMouse(index)) {
        const YPoint mouse = const_cast<YListBox*>(this)->GetMousePos();
        // The grab offset keeps the row under the same spot of the mouse. In a single column the
        // row moves only up and down.
        top = int64_t(mouse.y) - grabOffset.y;
        if (columns >= 2)
            left = int64_t(mouse.x) - grabOffset.x;
    }
    return YRect{ClampToInt32(left), ClampToInt32(top), ClampToInt32(left + columnWidth - 1),
                 ClampToInt32(top + rowHeight - 1)};
}

// A press alone does not lift the row: grabOffset.x starts at -1, and the row keeps its place
// until the offset is set.
bool YListBox::FollowsMouse(int32_t index) const
{
    return index == *current && (listBoxFlags & ItemMovable) != 0 && pressed && grabOffset.x >= 0;
}

// The reverse of GetItemRect. With that method's example numbers, the point 150, 15 gives column 1
// and y 45, so row 2 and index 1 + 2 * 2 = 5; with only five items that cell is empty and the
// answer is -1. A dragged row is found by its place in the grid, not where it is painted.
int32_t YListBox::ItemAt(const YPoint& point)
{
    const int32_t count = GetCount();
    if (count == 0 || columnWidth <= 0 || rowHeight <= 0)
        return -1;
    const int32_t columns = GetColumns();
    const YRect& client = GetClientArea();
    // Points beside the grid count to the nearest column. With 3 columns of 166, x = 499 divides
    // to 3 and is brought back to 2.
    const int64_t column = std::clamp<int64_t>((int64_t(point.x) - client.x0) / columnWidth, 0, columns - 1);
    const int64_t y = int64_t(point.y) + ScrollPosition() - client.y0;
    const int64_t index = column + int64_t(columns) * (y / rowHeight);
    return index < 0 || index >= count ? -1 : int32_t(index);
}

YRect YListBox::GetCheckBoxRect(const YRect& row) const
{
    if (row.IsEmpty())
        return NoRect;
    const int32_t left = row.x0 + checkBoxMargin;
    // Each half is rounded down by itself: a row of 20 and a box of 13 give 10 - 6 = 4 pixels
    // above the box and 3 below.
    const int32_t top = row.y0 + rowHeight / 2 - checkBoxSize / 2;
    return YRect{left, top, left + checkBoxSize - 1, top + checkBoxSize - 1};
}

void YListBox::EnsureVisible(int32_t index)
{
    const int32_t count = GetCount();
    if (count == 0)
        return;
    index = std::clamp(index, 0, count - 1);
    // Without a row height there is no position to scroll to. One request is remembered, so a
    // later call replaces an earlier one.
    if (rowHeight <= 0) {
        pendingVisible = index;
        return;
    }
    const int64_t top = int64_t(GetColumns() >= 2 ? index / GetColumns() : index) * rowHeight;
    const int64_t last = top + rowHeight - 1;
    const int64_t position = ScrollPosition();
    const int64_t page = PageSize();
    // A row that already fits leaves the position alone. A row above the view, or one taller than
    // the page, is aligned by its top so that its beginning shows; for other rows below, the
    // position is taken from the row's last pixel.
    if (!(top >= position && last <= position + page)) {
        // The bar limits the position to its range and runs on-change when it moved.
        const int64_t moved = top < position || page < rowHeight ? top : last - page;
        scrollBar->SetPosition(ClampToInt32(moved), ChangeNotification::On);
    }
    Invalidate();
}

void YListBox::InvalidateItem(int32_t index)
{
    YRect rect = GetItemRect(index);
    if (!rect.IsEmpty())
        InvalidateRect(rect);
}

// ----- painting --------------------------------------------------------------------------------

void YListBox::Paint(YDrawer& drawer)
{
    if (itemSource == nullptr)
        return;
    itemSource->Prepare();
    if (rowHeight < 1)
        return;
    const YRect saved = drawer.GetClip();
    const YRect client = IntersectRect(saved, GetClientArea());
    if (client.IsEmpty())
        return;
    const int32_t count = GetCount();
    bool clipped = false;
    // Clips every row to its own rectangle, so that content larger than the row cannot spill into
    // its neighbours.
    const auto paint = [&](const YRect& row, int32_t index) {
        const YRect rowClip = IntersectRect(row, client);
        if (rowClip.IsEmpty())
            return;
        drawer.SetClip(rowClip);
        clipped = true;
        PaintRow(drawer, row, index);
    };
    // A dragged row lies where the mouse is, wherever that is: it is painted last, over the rows
    // it passes, and the rows after it stop at the area's end by their own places.
    int32_t dragged = -1;
    // Starts at the first column of the topmost row in view: position 30 with rows of 20 is row 1,
    // which in 2 columns is index 2. Tops never decrease with the index, so the loop can stop at
    // the first row below the area.
    for (int64_t i = int64_t(ScrollPosition() / rowHeight) * GetColumns(); i < count; ++i) {
        if (FollowsMouse(int32_t(i))) {
            dragged = int32_t(i);
            continue;
        }
        const YRect row = GetItemRect(int32_t(i));
        if (row.y0 > GetClientArea().y1)
            break;
        paint(row, int32_t(i));
    }
    if (dragged >= 0)
        paint(GetItemRect(dragged), dragged);
    if (clipped)
        drawer.SetClip(saved);
}

void YListBox::PaintRow(YDrawer& drawer, const YRect& rect, int32_t index)
{
    YListBoxItem* item = GetItem(index);
    YStyles* style = GetScaledStyle();
    if (item == nullptr || style == nullptr)
        return;
    uint8_t state = item->GetItemFlags();
    const bool isCurrent = index == *current;
    // A local copy of the flags is changed, never the item, so moving the current index leaves no
    // flags to clean up.
    if (isCurrent && !IsMultiSelect())
        state |= ItemFlagSelected;
    DrawState drawState(GetDrawState());
    if ((state & ItemFlagEnabled) == 0)
        drawState.Clear(DrawStateFlag::Enabled);
    // An item that paints its whole row ends the work here, before the drawer's state is changed
    // and has to be restored.
    if (item->PaintRow(this, drawer, rect, state, index))
        return;
    const uint8_t savedState = drawer.GetState();
    drawer.SetState(drawState);
    YColor fill = 0;
    uint32_t frame = 0;
    const bool answered = item->GetRowColour(this, state, rect, fill, frame);
    YRect area = rect;
    // The top byte is the opacity. Both colours start at 0, so an item that sets neither draws
    // nothing here.
    if ((fill >> 24) != 0)
        drawer.FillRectangle(area, fill, BlendModeAlphaBlend);
    if ((frame >> 24) != 0)
        drawer.Rectangle(area, frame, BlendModeAlphaBlend);
    // The style paints the background only if the item did not answer with colours. Where the
    // style says nothing about inverted content, the saved setting is put back, so that a previous
    // row's answer does not carry over.
    if (!answered)
        SetInvertedContent(style
                               ->PaintListItem(this, drawer, rect,
                                               ListItemState(state) | ElementState::If(isCurrent, ElementFlag::Current))
                               .inverted.value_or(GetSavedInvertedContent()));
    int32_t left = rect.x0;
    // A row without a check box reserves no space for one, so its content starts further left than
    // that of its neighbours.
    if (ShowsCheckBoxes() && item->HasCheckBox()) {
        const YRect box = GetCheckBoxRect(rect);
        style->PaintCheckIcon(this, drawer, state & ItemFlagCheckMask, box);
        left = box.x1 + 1 + checkBoxMargin;
    }
    PaintItem(drawer, item->GetPainter(this, state), YRect{left, rect.y0, rect.x1, rect.y1}, drawState, index);
    drawer.SetState(savedState);
}

void YListBox::PaintItem(YDrawer& drawer, const YTextPainterPtr& painter, const YRect& rect, uint8_t drawState, int32_t)
{
    // A row without content keeps the background and check box that PaintRow has already drawn.
    if (painter.IsEmpty())
        return;
    const uint8_t savedState = drawer.GetState();
    drawer.SetState(drawState);
    const YRect inner{rect.x0 + ContentInset, rect.y0, rect.x1 - ContentInset, rect.y1};
    const uint8_t alignment = LeftCentred;
    painter->Paint(painter, drawer, inner, &alignment, 255);
    drawer.SetState(savedState);
}
