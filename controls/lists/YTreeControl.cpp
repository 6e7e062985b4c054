/*
 * Turns a tree of items into a flat array of the rows now shown, and paints, hit-tests, scrolls
 * and selects by row number. Changes to the items leave that array as it is until Actualise() or
 * UpdateVisualState() runs RebuildRows(), which also settles the current item and the scroll bar's
 * range. Rows share one height, so rows and pixel positions convert by multiplying or dividing;
 * while that height is below 1, scrolling waits in pendingItem. The root, the current item, the
 * pending item and the rows point into the same tree, so DestroyRoot() clears them together.
 */
#include "controls/lists/YTreeControl.h"

#include <algorithm>
#include <climits>

#include "controls/ControlInternals.h"
#include "controls/YListBoxItem.h"
#include "controls/standard/YScrollBar.h"
#include "graphics/drawing/YDrawer.h"
#include "text/YElement.h"

using controlinternals::ClampToInt32;
using controlinternals::SetFlagBit;

namespace {

constexpr uint8_t LeftAligned = 1;
constexpr int32_t TextInset = 2;

}  // namespace

// ----- items -----------------------------------------------------------------------------------

YTreeItem::YTreeItem() : painter(MakeTextPainter(YString(), TextLayout::SingleLine))
{
    painter.Edit().alignment = LeftAligned;
}

// Deletes the whole subtree through the children's own destructors. It does not unlink the item
// from its parent, so a single child has to go through RemoveChildAt().
YTreeItem::~YTreeItem()
{
    for (int32_t i = 0; i < children.GetCount(); ++i)
        delete children[i];
    userObject.Release();
}

// The parent owns the new child. The level is set here once from the parent's, and a control
// showing the tree needs Actualise() before the child gets a row.
YTreeItem* YTreeItem::AddChild()
{
    auto* child = new YTreeItem;
    child->parent = this;
    child->level = level + 1;
    if (children.GetCount() > 0) {
        YTreeItem* last = children[children.GetCount() - 1];
        last->nextSibling = child;
        child->previousSibling = last;
    }
    children.Add(child);
    return child;
}

// An index out of range is ignored. With Detach the caller takes over the child, which keeps its
// own children and its level. A control's rows may still hold the removed item, so they must be
// rebuilt before they are used again.
void YTreeItem::RemoveChildAt(int32_t index, RemovedChild removed, ChildStorage storage)
{
    if (index < 0 || index >= children.GetCount())
        return;
    YTreeItem* child = children[index];
    // The neighbours are joined around the child first: removing B from A, B, C leaves A and C
    // pointing at each other.
    if (child->previousSibling != nullptr)
        child->previousSibling->nextSibling = child->nextSibling;
    if (child->nextSibling != nullptr)
        child->nextSibling->previousSibling = child->previousSibling;
    child->previousSibling = nullptr;
    child->nextSibling = nullptr;
    children.RemoveAt(index, storage == ChildStorage::Shrink);
    if (removed == RemovedChild::Detach)
        child->parent = nullptr;
    else
        delete child;
}

// ----- construction ----------------------------------------------------------------------------

YTreeControl::YTreeControl(YControl* parent, const YString& id) : YListControl(parent, id)
{
    SetControlType(ControlKind::Control);
    if (YStyles* style = GetStyle())
        itemHeight = style->GetMetric(StyleMetric::DefaultTreeItemHeight);
    scrollBar->OnChangeEvent.Connect(this, &YTreeControl::OnScrolled);
}

YTreeControl::~YTreeControl()
{
    DestroyRoot();
}

// The pointers into the tree are cleared before the items are deleted, so none of them outlives
// its target. Without OwnsItems the items are left to whoever owns them.
void YTreeControl::DestroyRoot()
{
    YTreeItem* old = root;
    root = nullptr;
    current = nullptr;
    pendingItem = nullptr;
    rows.Clear();
    if ((treeFlags & OwnsItems) != 0)
        delete old;
}

void YTreeControl::OnScrolled(ControlEventArgs&)
{
    // The base version is named on purpose: scrolling moves the view but not the set of rows, so
    // the override's rebuild is not needed.
    YControl::Actualise();
}

void YTreeControl::PostItemEvent(YEvent<TreeItemArgs>& event, YTreeItem* item)
{
    // The item travels as a plain pointer, so a handler can use it just as long as the item
    // exists.
    TreeItemArgs args;
    args.sender = this;
    args.item = item;
    event.Post(&GetGlobalEventDispatcher(), args);
}

// ----- properties ------------------------------------------------------------------------------

void YTreeControl::LoadProperties(YElement& node)
{
    YListControl::LoadProperties(node);
    if (node.HasAttribute(YKey("showroot")))
        SetFlagBit(treeFlags, ShowRoot, node.GetAttribute().ToBool());
}

void YElementTreeControl::LoadProperties(YElement& node)
{
    YTreeControl::LoadProperties(node);
    // Clear() comes before the flag is set, so the old tree is deleted or kept by the flag it was
    // used with; the new root then belongs to the control.
    Clear();
    treeFlags |= OwnsItems;
    // The first child element named "item" describes the root itself; further ones beside it are
    // not read.
    YElement* first = node.firstChild;
    while (first != nullptr && first->name.CompareNoCase(YString("item")) != 0)
        first = first->nextSibling;
    // Without an "item" element the root is loaded from an empty one and keeps its defaults.
    YElement empty(YString("item"));
    YTreeItem* selected = LoadItem(root, first != nullptr ? *first : empty);
    // The rows must exist before the selected item can be found and scrolled to. The rebuild also
    // makes the first row current, which stands when nothing is marked as selected.
    Actualise();
    if (selected != nullptr && selected != current) {
        current = selected;
        ScrollItemIntoView(selected);
        Invalidate();
    }
    if (node.HasAttribute(YKey("checkboxes")))
        SetFlagBit(listFlags, ItemChecks, node.GetAttribute().ToBool());
    if (node.HasAttribute(YKey("showroot")))
        SetFlagBit(treeFlags, ShowRoot, node.GetAttribute().ToBool());
    if (node.HasAttribute(YKey("open")))
        SetChildrenOpen(root, node.GetAttribute().ToBool());
}

// Fills the item and, depth first, its children, and returns the last one marked as selected, or
// null. If the item and two of its children are marked, the second child wins, because later finds
// replace earlier ones.
YTreeItem* YTreeControl::LoadItem(YTreeItem* item, YElement& node)
{
    item->painter.LoadProperties(node);
    if (node.HasAttribute(YKey("check")))
        item->SetCheckState(node.GetAttribute().ToInt());
    if (node.HasAttribute(YKey("hascheckbox")))
        SetFlagBit(item->flags, YTreeItem::HasCheckBox, node.GetAttribute().ToBool());
    if (node.HasAttribute(YKey("enabled")))
        SetFlagBit(item->flags, YTreeItem::Enabled, node.GetAttribute().ToBool());
    if (node.HasAttribute(YKey("open")))
        item->SetOpen(node.GetAttribute().ToBool());
    YTreeItem* selected = nullptr;
    if (node.HasAttribute(YKey("selected")) && node.GetAttribute().ToInt() != 0)
        selected = item;
    for (YElement* child = node.firstChild; child != nullptr; child = child->nextSibling) {
        if (child->name.CompareNoCase(YString("item")) != 0)
            continue;
        if (YTreeItem* below = LoadItem(item->AddChild(), *child))
            selected = below;
    }
    return selected;
}

// Leaves a fresh, empty root, so code that follows can add to it at once. The rows are rebuilt
// here just when the window is open.
void YTreeControl::Clear()
{
    DestroyRoot();
    root = new YTreeItem;
    if (GetWindow() != nullptr && GetWindow()->TestFlag(ControlFlag::WindowOpen)) {
        current = nullptr;
        Actualise();
        Invalidate();
    }
}

// Null means the root; the item's own state is not touched. Opening goes down through all levels,
// while closing stops at the direct children: with A > B > C, closing below A closes B, and C
// keeps its state for when B opens again.
void YTreeControl::SetChildrenOpen(YTreeItem* item, bool open)
{
    if (item == nullptr)
        item = root;
    if (item == nullptr)
        return;
    for (int32_t i = 0; i < item->children.GetCount(); ++i) {
        YTreeItem* child = item->children[i];
        child->SetOpen(open);
        if (open)
            SetChildrenOpen(child, true);
    }
}

void YTreeControl::SetSubtreeOpen(YTreeItem* item, bool open, RowUpdate rows)
{
    if (item == nullptr)
        item = root;
    if (item == nullptr)
        return;
    SetChildrenOpen(item, open);
    bool changed = false;
    // The walk starts at the parent, so the ancestors take the new state as well but the item's
    // own flag stays as it was.
    for (YTreeItem* up = item->parent; up != nullptr; up = up->parent) {
        changed |= up->IsOpen() != open;
        up->SetOpen(open);
    }
    if (changed && rows == RowUpdate::Now)
        Actualise();
}

// Looks at direct children, not deeper, and returns the first match ignoring case.
YTreeItem* YTreeControl::FindChildByText(YTreeItem* item, const YString& text) const
{
    if (item == nullptr)
        return nullptr;
    for (int32_t i = 0; i < item->children.GetCount(); ++i) {
        if (item->children[i]->GetText().CompareNoCase(text) == 0)
            return item->children[i];
    }
    return nullptr;
}

YTreeItem* YTreeControl::FindChildByStateName(YTreeItem* item, const YString& name)
{
    // An item without a name has no stored state: an empty name finds nothing.
    if (item == nullptr || name.IsEmpty())
        return nullptr;
    // Exact first: siblings whose names differ only in case each find their own state.
    YTreeItem* ignoringCase = nullptr;
    // With siblings "Bass" and "bass", the name "bass" passes over the first and returns the
    // second; "BASS" has no exact match and returns the first.
    for (int32_t i = 0; i < item->children.GetCount(); ++i) {
        const YString own = GetStateName(item->children[i]);
        if (own == name)
            return item->children[i];
        if (ignoringCase == nullptr && own.CompareNoCase(name) == 0)
            ignoringCase = item->children[i];
    }
    return ignoringCase;
}

// Unchecks and closes the item and everything below it. The rows are not rebuilt, so the caller
// has to do that.
void YTreeControl::ClearItemStates(YTreeItem* item)
{
    if (item == nullptr)
        return;
    item->SetCheckState(0);
    item->SetOpen(false);
    for (int32_t i = 0; i < item->children.GetCount(); ++i)
        ClearItemStates(item->children[i]);
}

// ----- rows ------------------------------------------------------------------------------------

YTreeItem* YTreeControl::GetRowItem(int32_t row) const
{
    return row >= 0 && row < rows.GetCount() ? rows[row] : nullptr;
}

// Searches the rows from a pointer, so the cost grows with their number. The result is -1 for null
// and for an item that has no row, such as one below a closed parent.
int32_t YTreeControl::RowOf(const YTreeItem* item) const
{
    return item == nullptr ? -1 : rows.IndexOf(item);
}

// A shown root takes up a column of its own and moves the rest one to the right: level 2 becomes
// depth 3.
int32_t YTreeControl::GetDepth(const YTreeItem* item) const
{
    return item->level + (ShowsRoot() ? 1 : 0);
}

YTreeControl::Geometry YTreeControl::Scaled() const
{
    YStyles* style = const_cast<YTreeControl*>(this)->GetStyle();
    // Without a style there is no scale, so the plain measures are used.
    if (style == nullptr)
        return Geometry{leftMargin, indent, lineOffset, lineGap, expanderSize};
    return Geometry{style->ScaleX(leftMargin), style->ScaleX(indent), style->ScaleX(lineOffset), style->ScaleX(lineGap),
                    style->ScaleX(expanderSize)};
}

// The left edge of a depth's content. With the client area at 10, a margin of 4 and an indent of
// 16, depth 2 starts at 10 + 4 + 32 = 46. The 64-bit sum keeps a very deep item from overflowing.
int32_t YTreeControl::ColumnX(int32_t depth) const
{
    const Geometry g = Scaled();
    return ClampToInt32(int64_t(GetClientArea().x0) + g.leftMargin + int64_t(depth) * g.indent);
}

void YTreeControl::UpdateMetrics()
{
    YStyles* style = GetStyle();
    // A row height of 0 means not known yet; the methods that divide by it or place rows check for
    // that first.
    if (itemHeight >= 1)
        ApplyFixedItemHeight();
    else
        rowHeight = 0;
    if (style == nullptr)
        return;
    // The style's scaled default is a lower bound: a fixed height of 18 with a default of 20 gives
    // rows of 20.
    rowHeight = std::max(rowHeight, style->ScaleY(style->GetMetric(StyleMetric::DefaultTreeItemHeight)));
    checkBoxSize = style->ScaleX(style->GetMetric(StyleMetric::TreeItemCheckBoxSize));
}

// Adds the item and then its open descendants, parents before children, which is the order on
// screen. metCurrent becomes true if the current item is visited on the way.
void YTreeControl::AppendRows(YTreeItem* item, bool& metCurrent)
{
    if (item != root || ShowsRoot())
        rows.Add(item);
    metCurrent |= item == current;
    // A closed item ends the descent, except for a hidden root: the user has no row to open it
    // with, so its children are listed regardless.
    if (!item->IsOpen() && (item != root || ShowsRoot()))
        return;
    // Must come before the count is read, so that children added by this call get their rows in
    // the same pass.
    PrepareChildren(item);
    for (int32_t i = 0; i < item->children.GetCount(); ++i)
        AppendRows(item->children[i], metCurrent);
}

void YTreeControl::RebuildRows()
{
    UpdateMetrics();
    rows.Clear(false);
    bool metCurrent = false;
    if (root != nullptr)
        AppendRows(root, metCurrent);
    bool changed = false;
    // Both tests are needed: a hidden root counts as met but has no row, so it cannot stay
    // current.
    if (!metCurrent || RowOf(current) < 0) {
        changed = current != nullptr;
        current = nullptr;
    }
    if (rows.GetCount() > 0 && current == nullptr) {
        current = rows[0];
        changed = true;
    }
    // Carries out a scroll that was asked for before the row height was known. The field is
    // cleared first, because scrolling may rebuild again and would otherwise find the same item
    // waiting.
    if (pendingItem != nullptr && rowHeight >= 1) {
        YTreeItem* taken = pendingItem;
        pendingItem = nullptr;
        ScrollItemIntoView(taken);
    }
    // Ten rows of 20 make a total of 200; in a client area 90 high the page is 90 and the range 0
    // to 199. With no rows the page is still at least 1.
    const int32_t total = ClampToInt32(int64_t(rows.GetCount()) * rowHeight);
    // Rectangles include their last pixel, hence the + 1.
    const int32_t clientHeight = GetClientArea().y1 - GetClientArea().y0 + 1;
    const int32_t page = std::max(1, std::min(clientHeight, total));
    // The bar's range rules clamp the position to the last page and enable it exactly while
    // the page is shorter than the rows.
    scrollBar->SetRange(0, total - 1, scrollBar->GetScrollPosition(), page, ChangeNotification::Off);
    if (changed || !TestFlag(ControlFlag::NeedsPaint)) {
        int32_t expected = 0;
        // Scrolling runs the bar's change handlers, and one that rebuilds the rows would come back
        // here. The nested call finds the guard at 1 and skips its own scrolling, which ends the
        // recursion.
        if (rebuildGuard.compare_exchange_strong(expected, 1)) {
            ScrollItemIntoView(current);
            rebuildGuard.store(0);
        }
    }
}

void YTreeControl::UpdateVisualState()
{
    YListControl::UpdateVisualState();
    RebuildRows();
}

void YTreeControl::Actualise()
{
    RebuildRows();
    Invalidate();
}

void YTreeControl::GetContentSize(int32_t& width, int32_t& height)
{
    // The size may be asked for before any rebuild, so the row height is brought up to date first.
    // Five rows of 20 ask for 100; a width of 0 is reported.
    UpdateMetrics();
    width = 0;
    height = ClampToInt32(int64_t(minVisibleRows) * rowHeight);
}

// ----- selection and scrolling -----------------------------------------------------------------

bool YTreeControl::OpenAncestors(YTreeItem* item)
{
    // True when at least one ancestor was closed, which tells the caller that the rows are out of
    // date. The item itself is neither opened nor closed.
    bool changed = false;
    for (YTreeItem* up = item->parent; up != nullptr; up = up->parent) {
        changed |= !up->IsOpen();
        up->SetOpen(true);
    }
    return changed;
}

void YTreeControl::ScrollItemIntoView(YTreeItem* item)
{
    if (item == nullptr)
        return;
    const int32_t row = RowOf(item);
    if (row < 0) {
        // Not a row: its closed ancestors open, and the rebuild scrolls it into view as the
        // current item when it is one.
        if (OpenAncestors(item))
            Actualise();
        // The row is looked up again because the rebuild has renumbered the rows. It can still be
        // -1, for example for a hidden root, and then nothing scrolls.
        if (rowHeight < 1)
            pendingItem = item;
        else if (int32_t opened = RowOf(item); opened >= 0)
            ScrollRowIntoView(opened);
        return;
    }
    ScrollRowIntoView(row);
}

void YTreeControl::ScrollRowIntoView(int32_t row)
{
    const int32_t count = rows.GetCount();
    // Must come before the clamp: std::clamp needs a lower bound that is not above the upper one,
    // and no rows would give 0 and -1.
    if (count == 0)
        return;
    row = std::clamp(row, 0, count - 1);
    // The offset cannot be worked out yet, so the item is kept for RebuildRows() to scroll to.
    if (rowHeight < 1) {
        pendingItem = rows[row];
        return;
    }
    const int64_t top = int64_t(row) * rowHeight;
    const int64_t bottom = top + rowHeight - 1;
    const int64_t position = scrollBar->GetScrollPosition();
    const int64_t page = scrollBar->GetPageSize();
    if (!(top >= position && bottom <= position + page)) {
        // When a row is taller than the page its top wins, since both ends cannot be shown.
        const int64_t moved = page < rowHeight || top < position ? top : bottom - page;
        // The bar clamps into its range and runs on-change when it moved.
        scrollBar->SetPosition(ClampToInt32(moved), ChangeNotification::On);
    }
    Invalidate();
}

// Does nothing for a row that does not exist or is already current, so no event is posted then. A
// disabled item can become current; PaintRow() just leaves out its selected look.
void YTreeControl::SelectRow(int32_t row, bool notify)
{
    YTreeItem* item = GetRowItem(row);
    if (item == nullptr || item == current)
        return;
    current = item;
    ScrollRowIntoView(row);
    Invalidate();
    if (notify)
        PostEvent(selectionEvent);
}

void YTreeControl::ToggleOpen(YTreeItem* item)
{
    if (item == nullptr || !CanOpen(item))
        return;
    if (!item->IsOpen()) {
        item->SetOpen(true);
        Actualise();
        ScrollItemIntoView(item);
    } else {
        // Closing an ancestor of the current item would hide it, and the rebuild would then fall
        // back to the first row. Moving the current item to the one being closed, before the
        // rebuild, keeps the user's place.
        for (YTreeItem* up = current != nullptr ? current->parent : nullptr; up != nullptr; up = up->parent) {
            if (up == item) {
                current = item;
                break;
            }
        }
        item->SetOpen(false);
        Actualise();
    }
    PostItemEvent(openEvent, item);
    PostEvent(selectionEvent);
}

void YTreeControl::ToggleCheck(YTreeItem* item)
{
    if (item == nullptr || !item->IsEnabled())
        return;
    // A nonzero state goes to 0, so an item in state 2 takes two toggles to reach 1.
    item->SetCheckState(item->GetCheckState() == 0 ? 1 : 0);
    InvalidateRow(RowOf(item));
    PostItemEvent(checkEvent, item);
}

// ----- geometry --------------------------------------------------------------------------------

YRect YTreeControl::GetRowRect(int32_t row) const
{
    if (row < 0 || row >= rows.GetCount() || rowHeight < 1)
        return NoRect;
    // With the client area at 5, rows of 20 and a scroll position of 30, row 3 covers 35 to 54.
    // The result is not clipped and may lie outside the client area.
    const int64_t top = int64_t(GetClientArea().y0) + int64_t(row) * rowHeight - scrollBar->GetScrollPosition();
    return YRect{GetClientArea().x0, ClampToInt32(top), GetClientArea().x1, ClampToInt32(top + rowHeight - 1)};
}

int32_t YTreeControl::RowAt(const YPoint& point) const
{
    if (rowHeight < 1 || !controlinternals::RectContains(GetClientArea(), point))
        return -1;
    // The reverse of GetRowRect(): with the same numbers, y = 40 gives (40 - 5 + 30) / 20 = 3. A
    // point below the last row gives -1.
    const int64_t row = (int64_t(point.y) - GetClientArea().y0 + scrollBar->GetScrollPosition()) / rowHeight;
    return row < 0 || row >= rows.GetCount() ? -1 : int32_t(row);
}

YRect YTreeControl::GetCheckBoxRect(int32_t row) const
{
    const YRect rect = GetRowRect(row);
    if (rect.IsEmpty())
        return NoRect;
    const int32_t left = ColumnX(GetDepth(rows[row]));
    // Centres the box in the row: a row at 35 with height 20 and a box of 13 gives 35 - 6 + 10 =
    // 39, so the box covers 39 to 51.
    const int32_t top = rect.y0 - checkBoxSize / 2 + rowHeight / 2;
    return YRect{left, top, left + checkBoxSize - 1, top + checkBoxSize - 1};
}

// Tests x alone, so the caller must already have found the item's row from y.
bool YTreeControl::OverCheckBox(const YTreeItem* item, int32_t x) const
{
    if (!ShowsCheckBoxes() || !item->HasCheck())
        return false;
    const int64_t left = ColumnX(GetDepth(item));
    return x >= left && x <= left + checkBoxSize;
}

bool YTreeControl::OverExpander(YTreeItem* item, int32_t x)
{
    if (!CanOpen(item))
        return false;
    // The target is the column to the left of the item's content, not just the expander box drawn
    // in it.
    const int64_t left = ColumnX(GetDepth(item) - 1);
    return x >= left && x <= left + Scaled().indent;
}

void YTreeControl::InvalidateRow(int32_t row)
{
    YRect rect = GetRowRect(row);
    if (!rect.IsEmpty())
        InvalidateRect(rect);
}

// ----- painting --------------------------------------------------------------------------------

void YTreeControl::Paint(YDrawer& drawer)
{
    if (root == nullptr || rowHeight < 1)
        return;
    const YRect saved = drawer.GetClip();
    const YRect client = IntersectRect(saved, GetClientArea());
    if (client.IsEmpty())
        return;
    const int32_t count = rows.GetCount();
    bool clipped = false;
    // Starts at the row under the top edge, even if it is partly scrolled out: position 30 with
    // rows of 20 starts at row 1. The loop ends at the first row below the client area, so the
    // cost follows the visible rows.
    for (int32_t i = scrollBar->GetScrollPosition() / rowHeight; i >= 0 && i < count; ++i) {
        YRect row = GetRowRect(i);
        if (row.y0 > GetClientArea().y1)
            break;
        row.x0 += TextInset;
        row.x1 -= TextInset;
        const YRect rowClip = IntersectRect(row, client);
        if (rowClip.IsEmpty())
            continue;
        // The clip is set anew for each row from the narrowed client area, and the caller's clip
        // is put back after the loop.
        drawer.SetClip(rowClip);
        clipped = true;
        PaintRow(drawer, row, GetClientArea(), i);
    }
    if (clipped)
        drawer.SetClip(saved);
}

void YTreeControl::PaintRow(YDrawer& drawer, const YRect& rect, const YRect& client, int32_t row)
{
    YTreeItem* item = GetRowItem(row);
    YStyles* style = GetScaledStyle();
    if (item == nullptr || style == nullptr)
        return;
    DrawState drawState(GetDrawState());
    if (!item->IsEnabled())
        drawState.Clear(DrawStateFlag::Enabled);
    // Saved after the early returns, so once the state is changed the method always reaches the
    // line that restores it.
    const uint8_t savedState = drawer.GetState();
    drawer.SetState(drawState);
    const bool isCurrent = item == current;
    // Works on a copy: the selected bit comes from being the current item and is not stored in the
    // item's flags.
    uint8_t state = item->flags;
    if (isCurrent && item->IsEnabled())
        state |= ItemFlagSelected;
    SetInvertedContent(style
                           ->PaintListItem(this, drawer, rect,
                                           ListItemState(state) | ElementState::If(isCurrent, ElementFlag::Current))
                           .inverted.value_or(GetSavedInvertedContent()));

    const Geometry g = Scaled();
    const int32_t depth = GetDepth(item);
    const int32_t columnLeft = ColumnX(depth);
    const int32_t middle = (rect.y0 + rect.y1) / 2;
    if (drawLines != 0) {
        // Lines and expander belong to the column left of the content. The vertical line runs
        // through the row when another sibling follows and stops at the middle for the last one.
        int32_t x = ColumnX(depth - 1) + g.lineOffset;
        style->PaintTreeLine(this, drawer, x, rect.y0, x, item->nextSibling != nullptr ? rect.y1 : middle);
        style->PaintTreeLine(this, drawer, x, middle, columnLeft - g.lineGap, middle);
        if (CanOpen(item)) {
            const int32_t half = g.expanderSize / 2;
            // A size of 9 around x = 50 and middle = 100 gives 46 to 54 across and 96 to 104 down.
            const YRect box{x - half, middle - half, x - half + g.expanderSize - 1, middle - half + g.expanderSize - 1};
            style->PaintTreeExpander(this, drawer, box, x, middle, ElementState::If(item->IsOpen(), ElementFlag::Open));
        }
        // Moves one column left per ancestor and continues its line where it has a later sibling
        // further down. A hidden root has no column, so the walk ends before it.
        for (YTreeItem* up = item->parent; up != nullptr && (up != root || ShowsRoot()); up = up->parent) {
            x -= g.indent;
            if (up->nextSibling != nullptr)
                style->PaintTreeLine(this, drawer, x, rect.y0, x, rect.y1);
        }
    }

    const bool check = ShowsCheckBoxes() && item->HasCheck();
    const YRect box = check ? GetCheckBoxRect(row) : NoRect;
    // A box ending at 58 with a margin of 4 puts the text at 63. Without a check box the text
    // starts at the column itself, so such rows are not indented to match.
    const int32_t textLeft = check ? box.x1 + 1 + checkBoxMargin : columnLeft;
    YTextPainterPtr painter = GetItemPainter(item, state);
    if (!painter.IsEmpty()) {
        const YRect text{textLeft, rect.y0, client.x1 - TextInset, rect.y1};
        painter->Paint(painter, drawer, text, nullptr, 255);
    }
    if (check)
        style->PaintCheckIcon(this, drawer, item->GetCheckState(), box);
    drawer.SetState(savedState);
}

// The state is ignored here and the item's own painter is returned. A null item gives an empty
// pointer, which PaintRow() tests for before drawing.
YTextPainterPtr YTreeControl::GetItemPainter(YTreeItem* item, uint8_t)
{
    return item != nullptr ? item->painter : YTextPainterPtr();
}
