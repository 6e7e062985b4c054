/*
 * Lays entries out side by side, tracks one current entry and shows its popup while menusOpen is
 * set. Mouse, key, focus and popup-closed messages enter through OnMessage and mostly end in
 * SetCurrentEntry, which closes the old popup, posts the change and opens the new one. That flag
 * decides whether SetCurrentEntry may open a popup, so OnPress and OnPopupClosed change it before
 * the call. Boxes are computed on demand from the measured entry widths, so painting, hit testing
 * and popup placement agree, but MeasureEntries has to run first.
 */
#include "controls/lists/YMenuBar.h"

#include <algorithm>
#include <memory>

#include "controls/ControlInternals.h"
#include "gui/ControlKind.h"
#include "controls/YStyles.h"
#include "controls/lists/PopupList.h"
#include "graphics/drawing/YDrawer.h"
#include "gui/VirtualKeys.h"
#include "text/YElement.h"

namespace {

// Compared with message.key in OnPopupClosed: this value means a row was chosen and a command
// event follows.
constexpr int32_t ChosenResult = 1;

// Positions are summed in 64 bits and narrowed here: 3000000000 becomes 2147483647, where a plain
// cast would turn it negative.
int32_t ClampToInt32(int64_t value)
{
    return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

}  // namespace

// The popup's link back to its entry: deleted with the popup's tagged data, it clears the
// entry's popup, so an entry never refers to a destroyed popup.
class MenuBarEntryLink : public YOwnedObject {
public:
    explicit MenuBarEntryLink(YMenuBarEntry& entry) : entry(entry) {}
    ~MenuBarEntryLink() override { entry.popup = nullptr; }

private:
    // Stays valid because the entry's destructor gets rid of the link, through either of its
    // branches, before the entry is gone.
    YMenuBarEntry& entry;
};

// ----- YMenuBarEntry ---------------------------------------------------------------------------

YMenuBarEntry::YMenuBarEntry(YTextPainterPtr& taken, PopupMenu* menu, PopupOwnership ownership, EntryEnabled enabled)
    : painter(std::move(taken))
{
    if (menu != nullptr) {
        // Kind 2 with the owned mark 1 makes the tagged data delete the link along with itself;
        // the entry's own attachment follows the same convention.
        menu->GetTaggedData().Insert(LinkTag, HashSetValue{2, new MenuBarEntryLink(*this), 1});
        popup = menu;
    }
    if (ownership == PopupOwnership::Owned)
        flags |= OwnsPopup;
    if (enabled == EntryEnabled::Yes)
        flags |= Enabled;
}

YMenuBarEntry::~YMenuBarEntry()
{
    if (popup != nullptr) {
        if ((flags & OwnsPopup) != 0)
            delete popup;  // its link clears the pointer
        else
            popup->GetTaggedData().Remove(LinkTag);  // the borrowed popup outlives the entry
    }
    popup = nullptr;
    // Only an owned object is deleted; a pointer of another kind, or one not marked as owned, is
    // left alone.
    if (attachment.kind == 2 && attachment.owned != 0)
        delete static_cast<YOwnedObject*>(attachment.pointer);
    attachment = HashSetValue{1, nullptr, 0};
}

// ----- construction ----------------------------------------------------------------------------

YMenuBar::YMenuBar(YControl* parent, const YString& id) : YControl(parent, id)
{
    SetControlType(ControlKind::MenuBar);
    SetLayoutRatio(LayoutAxis::Y, 0);
    SetFlag(ControlFlag::ShowsHoverState, true);
}

YMenuBar::~YMenuBar()
{
    // Runs ahead of the YControl destructor, so owned popups go while the bar they were
    // constructed with still exists.
    for (int32_t i = 0; i < entries.GetCount(); ++i)
        delete entries[i];
    entries.Free();
}

void YMenuBar::LoadProperties(YElement& node)
{
    YControl::LoadProperties(node);
    for (YElement* child = node.firstChild; child != nullptr; child = child->nextSibling) {
        if (child->name.CompareNoCase(YString("item")) != 0)
            continue;
        // Stays null for an item without nested items, which makes the entry a plain command.
        PopupMenu* menu = nullptr;
        if (child->FindSubItem(YString("item")) != nullptr) {
            // The unique_ptr frees the menu if loading throws; after release the entry is its
            // owner.
            auto loading = std::make_unique<PopupMenu>(this, YString());
            loading->LoadProperties(*child);
            menu = loading.release();
        }
        YTextPainterPtr painter;
        painter.LoadProperties(*child);
        AddEntry(new YMenuBarEntry(painter, menu, PopupOwnership::Owned, EntryEnabled::Yes));
    }
}

void YMenuBar::AddEntry(YMenuBarEntry* entry)
{
    entries.Add(entry);
}

YMenuBarEntry* YMenuBar::GetEntry(int32_t index) const
{
    return IsEntry(index) ? entries[index] : nullptr;
}

// ----- measuring and geometry ------------------------------------------------------------------

void YMenuBar::MeasureEntries(int32_t heightLimit)
{
    if (entries.GetCount() == 0)
        return;
    controlinternals::MeasuringDrawer measuring(*this);
    YDrawer& drawer = measuring.Get();
    for (int32_t i = 0; i < entries.GetCount(); ++i) {
        YMenuBarEntry& entry = *entries[i];
        // The painter may be shared through its handle, so it is made private before the alignment
        // is changed; otherwise other users of it would be recentred too.
        entry.painter.MakeUnique();
        entry.painter.Edit().alignment = 0;  // centred both ways
        int32_t width = 0;
        int32_t height = 0;
        entry.painter->GetSize(entry.painter, drawer, width, height);
        // With a limit of 30, a wrapping painter of natural height 16 gets height 30 and the
        // larger of its two widths. One that cannot wrap keeps its natural size.
        if (height < heightLimit && entry.painter->CanWrap(entry.painter)) {
            width = std::max(width, entry.painter->GetWidthForHeight(entry.painter, drawer, heightLimit));
            height = heightLimit;
        }
        entry.width = std::max(0, width);
        entry.height = std::max(0, height);
    }
}

void YMenuBar::GetContentSize(int32_t& width, int32_t& height)
{
    // The incoming height is the limit for wrapping; it must be saved before the parameter is
    // reused for the result.
    const int32_t heightLimit = height;
    width = 0;
    height = 0;
    YStyles* style = GetScaledStyle();
    if (entries.GetCount() == 0 || style == nullptr)
        return;
    MeasureEntries(heightLimit);
    const int64_t sides = int64_t(style->ScaleX(style->GetMetric(StyleMetric::MenuBarLeftSize))) +
                          style->ScaleX(style->GetMetric(StyleMetric::MenuBarRightSize));
    const int64_t overlap = style->ScaleX(style->GetMetric(StyleMetric::MenuBarOverlapSize));
    // Neighbours share the overlap, so n entries lose it n - 1 times. Widths 40 and 60 with sides
    // of 20 and an overlap of 2 give -2 + 60 + 80 = 138.
    int64_t sum = -(int64_t(entries.GetCount()) - 1) * overlap;
    int32_t tallest = 0;
    for (int32_t i = 0; i < entries.GetCount(); ++i) {
        sum += entries[i]->width + sides;
        tallest = std::max(tallest, entries[i]->height);
    }
    width = ClampToInt32(std::max<int64_t>(0, sum));
    height = tallest;
}

void YMenuBar::UpdateVisualState()
{
    YControl::UpdateVisualState();
    // Both client edges are inclusive, hence the + 1: rows 2 to 25 make 24. A limit of 0 leaves
    // the natural sizes.
    MeasureEntries(GetClientArea().IsEmpty() ? 0 : GetClientArea().y1 - GetClientArea().y0 + 1);
}

YRect YMenuBar::GetEntryBox(int32_t index)
{
    YStyles* style = GetScaledStyle();
    if (!IsEntry(index) || style == nullptr)
        return NoRect;
    const int64_t left = style->ScaleX(style->GetMetric(StyleMetric::MenuBarLeftSize));
    const int64_t right = style->ScaleX(style->GetMetric(StyleMetric::MenuBarRightSize));
    const int64_t overlap = style->ScaleX(style->GetMetric(StyleMetric::MenuBarOverlapSize));
    // Walks over the earlier entries, so the cost grows with the index. With the client at 0,
    // widths 40 and 60, sides of 20 and an overlap of 2, entry 0 spans 0 to 59 and entry 1 spans
    // 58 to 137, which matches the 138 of GetContentSize.
    int64_t x = GetClientArea().x0;
    for (int32_t i = 0; i < index; ++i)
        x += entries[i]->width + left + right - overlap;
    const int64_t end = x + entries[index]->width + left + right - 1;
    return YRect{ClampToInt32(x), GetClientArea().y0, ClampToInt32(end), GetClientArea().y1};
}

int32_t YMenuBar::EntryAt(int32_t x, int32_t y)
{
    if (y < GetClientArea().y0 || y > GetClientArea().y1)
        return -1;
    // Where two boxes overlap, the left entry wins because the search stops at the first hit.
    for (int32_t i = 0; i < entries.GetCount(); ++i) {
        const YRect box = GetEntryBox(i);
        if (!box.IsEmpty() && x >= box.x0 && x <= box.x1)
            return i;
    }
    return -1;
}

// ----- painting --------------------------------------------------------------------------------

void YMenuBar::Paint(YDrawer& drawer)
{
    YStyles* style = GetScaledStyle();
    if (style == nullptr || entries.GetCount() == 0)
        return;
    // Each entry's clip is cut from this rectangle, not from the previous entry's clip, and it is
    // put back at the end for whoever draws next.
    const YRect saved = drawer.GetClip();
    for (int32_t i = 0; i < entries.GetCount(); ++i) {
        if (i != currentEntry)
            PaintEntryBox(drawer, *style, i, saved);
    }
    if (IsEntry(currentEntry))
        PaintEntryBox(drawer, *style, currentEntry, saved);
    drawer.SetClip(saved);
}

void YMenuBar::PaintEntryBox(YDrawer& drawer, YStyles& style, int32_t index, const YRect& clip)
{
    YRect box = GetEntryBox(index);
    if (box.IsEmpty())
        return;
    // The background fills the full height of the bar, while the content rectangle further down
    // keeps to the client rows.
    box.y0 = 0;
    box.y1 = GetSize().y - 1;
    const YRect entryClip = IntersectRect(box, clip);
    if (entryClip.IsEmpty())
        return;
    drawer.SetClip(entryClip);
    const YMenuBarEntry& entry = *entries[index];
    // The style can decide whether content on this background is drawn inverted; if it gives no
    // answer, the saved setting applies. This has to precede PaintEntry, which receives the draw
    // state read afterwards.
    SetInvertedContent(style
                           .PaintMenuBarItem(this, drawer, box,
                                             ElementState::If(index == currentEntry, ElementFlag::Selected) |
                                                 ElementState::If(entry.IsEnabled(), ElementFlag::Enabled))
                           .inverted.value_or(GetSavedInvertedContent()));
    const int32_t left = style.ScaleX(style.GetMetric(StyleMetric::MenuBarLeftSize));
    const YRect content{ClampToInt32(int64_t(box.x0) + left), GetClientArea().y0,
                        ClampToInt32(int64_t(box.x0) + left + entry.width - 1), GetClientArea().y1};
    PaintEntry(drawer, index, content, GetDrawState());
}

void YMenuBar::PaintEntry(YDrawer& drawer, int32_t index, const YRect& content, uint8_t drawState)
{
    YMenuBarEntry* entry = GetEntry(index);
    if (entry == nullptr || entry->painter.IsEmpty() || content.IsEmpty())
        return;
    // The drawer is shared by all entries, so its state is restored after the painter has run.
    const uint8_t savedState = drawer.GetState();
    drawer.SetState(drawState);
    entry->painter->Paint(entry->painter, drawer, content, nullptr, 255);
    drawer.SetState(savedState);
}

// ----- the current entry and its menu ----------------------------------------------------------

PopupMenu* YMenuBar::OpenablePopup(int32_t index) const
{
    // The common gate for opening and closing: yields null for an index outside the entries, a
    // disabled entry or a plain one, so callers can pass -1 freely.
    YMenuBarEntry* entry = GetEntry(index);
    return entry != nullptr && entry->IsEnabled() ? entry->GetPopup() : nullptr;
}

void YMenuBar::CloseEntryMenu(int32_t index)
{
    PopupMenu* popup = OpenablePopup(index);
    if (popup == nullptr)
        return;
    popup->OpenSubmenu(nullptr, -1);  // the submenus' native windows first
    popup->DestroyNativeWindow();
    // Undoes the flag OpenEntryMenu sets when it shows the popup.
    SetFlag(ControlFlag::InputWhileInactive, false);
}

void YMenuBar::SetCurrentEntry(int32_t index)
{
    if (!IsEntry(index))
        index = -1;
    // With the same index and menus open, nothing is closed and OpenEntryMenu just shows the popup
    // again. With menus off, the same index still gets here, which is how a second press on an
    // entry closes its menu.
    if (index != currentEntry || !menusOpen) {
        CloseEntryMenu(currentEntry);
        if (index != currentEntry) {
            // The old index was needed for closing, so it is replaced only now; it is set before
            // the event so that handlers already read the new one.
            currentEntry = index;
            Invalidate();
            ControlEventArgs args;
            args.sender = this;
            ChangedEvent.Post(&GetGlobalEventDispatcher(), args);
        }
    }
    OpenEntryMenu(index);
}

void YMenuBar::OpenEntryMenu(int32_t index)
{
    PopupMenu* popup = OpenablePopup(index);
    if (!menusOpen || popup == nullptr)
        return;
    // The popup is laid out before it is placed and shown.
    popup->RecalcLayout();
    const YRect box = GetEntryBox(index);
    const YPoint windowAt = GetWindow() != nullptr ? GetWindow()->GetPosition() : YPoint{0, 0};
    const YPoint origin = GetWindowOrigin();
    // Adds up the window position, the bar's origin in the window and the box: window (100, 50),
    // origin (0, 20), box at 58 and a bar 24 high put the popup at (158, 94).
    popup->MoveWindowTo(YPoint{ClampToInt32(int64_t(windowAt.x) + origin.x + box.x0),
                               ClampToInt32(int64_t(windowAt.y) + origin.y + GetSize().y)});
    // Clears what the last showing left behind, since OnPopupClosed reads chosenItem from the
    // popup. The owner must be set before the window shows.
    popup->chosenItem = nullptr;
    popup->parentPopup = nullptr;
    popup->chosenId = -1;
    popup->owner = this;
    popup->ShowWindow();
    popup->UpdateWindow();
    SetFlag(ControlFlag::InputWhileInactive, true);
}

// ----- input -----------------------------------------------------------------------------------

void YMenuBar::PostCommand(PopupMenu* popup, PopupListItem* item, YMenuBarEntry* entry)
{
    MenuBarCommandArgs args;
    args.sender = this;
    args.popup = popup;
    args.item = item;
    args.entry = entry;
    commandEvent.Post(&GetGlobalEventDispatcher(), args);
}

int32_t YMenuBar::PointerEntry(const ControlMessage& message)
{
    const YPoint origin = GetWindowOrigin();
    // Only the column of the pointer counts: testing the middle client row lets a pointer above or
    // below the client area still pick the entry in that column.
    const int32_t middle =
        GetClientArea().IsEmpty() ? 0 : GetClientArea().y0 + (GetClientArea().y1 - GetClientArea().y0) / 2;
    return EntryAt(ClampToInt32(int64_t(message.x) - origin.x), middle);
}

void YMenuBar::OnPress(ControlMessage& message)
{
    // Toggled before the entry is looked at, so SetCurrentEntry opens the menu on the first press
    // and closes it on the next.
    menusOpen = !menusOpen;
    const int32_t index = PointerEntry(message);
    YMenuBarEntry* entry = GetEntry(index);
    if (entry != nullptr && entry->GetPopup() == nullptr) {
        // A plain entry first tells its own listeners, then the bar's. Both events carry the
        // entry, so it must stay alive through them. Afterwards the bar is back at rest, without a
        // current entry or open menu.
        ControlEventArgs chosen;
        chosen.sender = entry;
        entry->chosenEvent.Post(&GetGlobalEventDispatcher(), chosen);
        PostCommand(nullptr, nullptr, entry);
        SetCurrentEntry(-1);
        menusOpen = false;
        return;
    }
    SetCurrentEntry(index);
}

void YMenuBar::MakeFirstEntryCurrent()
{
    // An existing current entry is kept. If menus are open, the first entry's popup opens as well.
    if (currentEntry < 0 && entries.GetCount() > 0)
        SetCurrentEntry(0);
}

int32_t YMenuBar::OnKeyDown(ControlMessage& message)
{
    const int32_t count = entries.GetCount();
    switch (message.key) {
    case vk::Enter:
        menusOpen = true;
        OpenEntryMenu(currentEntry);
        return 1;
    case vk::Right:
        // Stops at the last entry without wrapping: of 3 entries, 2 stays 2, and -1 moves to 0.
        if (count > 0)
            SetCurrentEntry(std::max(0, std::min(currentEntry + 1, count - 1)));
        return 1;
    case vk::Left:
        // The lower bound of 1 before subtracting keeps the result at 0 or above: 2 gives 1, while
        // both 0 and -1 give 0.
        if (count > 0)
            SetCurrentEntry(std::max(std::min(currentEntry, count), 1) - 1);
        return 1;
    default: MakeFirstEntryCurrent(); return YControl::OnMessage(message);
    }
}

void YMenuBar::OnPopupClosed(ControlMessage& message)
{
    // Has to be cleared before SetCurrentEntry, which would otherwise show the popup again.
    menusOpen = false;
    int32_t next = currentEntry;
    if (message.key == ChosenResult) {
        // The cast yields null if the other window is no PopupMenu; the command is then posted
        // without popup and item.
        auto* root = dynamic_cast<PopupMenu*>(message.otherWindow);
        PostCommand(root, root != nullptr ? root->chosenItem : nullptr, nullptr);
        next = -1;
    }
    // After a choice no entry stays current; after a plain close the entry does, so the keys go on
    // from there.
    SetCurrentEntry(next);
    if (GetWindow() != nullptr)
        GetWindow()->Activate();
}

int32_t YMenuBar::OnMessage(ControlMessage& message)
{
    switch (message.type) {
    case MessageLeftDown: OnPress(message); return 1;
    case MessagePointerMove: SetCurrentEntry(PointerEntry(message)); return 1;
    case MessageMouseLeft:
        // An entry reached by hovering is dropped when the mouse leaves, but one held by focus or
        // by an open menu stays.
        if (!IsFocused() && !menusOpen)
            SetCurrentEntry(-1);
        return YControl::OnMessage(message);
    case MessageKeyDown: return OnKeyDown(message);
    case MessageKeyUp:
        // These keys were handled on key down, so their release is swallowed here and does not
        // reach the base class.
        if (message.key == vk::Enter || message.key == vk::Left || message.key == vk::Right)
            return 1;
        MakeFirstEntryCurrent();
        return YControl::OnMessage(message);
    case MessageFocusGained: MakeFirstEntryCurrent(); return YControl::OnMessage(message);
    case MessageFocusLost:
        // The open menu takes the focus when it shows: the entry stays current, and the menu's
        // own focus rule closes it (and tells the bar) when the focus leaves the chain.
        if (!menusOpen)
            SetCurrentEntry(-1);
        return YControl::OnMessage(message);
    case MessagePopupClosed: OnPopupClosed(message); return 1;
    default: return YControl::OnMessage(message);
    }
}

StdCursor YMenuBar::GetCursorAt(const YPoint& point, StyleCursor*& cursor)
{
    // Tests the real row, unlike PointerEntry, so the link cursor shows only inside the client
    // rows. Disabled entries get the base class's cursor.
    const int32_t index = EntryAt(point.x, point.y);
    if (IsEntry(index) && entries[index]->IsEnabled()) {
        cursor = nullptr;
        return StdCursor::Link;
    }
    return YControl::GetCursorAt(point, cursor);
}
