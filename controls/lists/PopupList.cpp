/*
 * Measures, places and runs a popup's rows, and carries the user's choice up a chain of open
 * popups. Open settles size and position, selection changes open and close submenus, and a click,
 * Enter or Space ends in ChooseSelected. The chain is linked both ways through openSubmenu and
 * parentPopup, and focus changes are judged by walking it. Closing therefore finds the root first,
 * cuts the links below it, and then lets CloseRoot end the root or tell its owner. GetContentSize
 * leaves hasSubmenus behind for PaintItem and rowsHeight for Open.
 */
#include "controls/lists/PopupList.h"

#include <algorithm>
#include <iterator>

#include "controls/ControlInternals.h"
#include "controls/layouts/YFrameLayouts.h"
#include "controls/layouts/YLineLayouts.h"
#include "controls/standard/YButton.h"
#include "controls/standard/YScrollBar.h"
#include "graphics/bitmaps/YAlphaMask.h"
#include "graphics/drawing/YDrawer.h"
#include "graphics/software/BlendRules.h"
#include "gui/VirtualKeys.h"
#include "gui/WindowSystem.h"
#include "text/YElement.h"

namespace {

constexpr int32_t ChosenResult = 1;
constexpr int32_t CancelledResult = 2;
constexpr int32_t RowInset = 4;

using controlinternals::ClampToInt32;

}  // namespace

// A popup that is already current is left alone, so a second call does not delete it.
void MakeCurrentPopup(YControl& popup)
{
    YWindowsModule* module = popup.GetGuiModule();
    if (module == nullptr || module->popupWindow == &popup)
        return;
    if (GuiControl* previous = module->popupWindow) {
        // Cleared first, so that code running while the old window closes finds no current popup
        // rather than one about to be deleted.
        module->popupWindow = nullptr;
        previous->CloseNativeWindow();
        delete previous;
    }
    module->popupWindow = &popup;
}

// ----- construction ----------------------------------------------------------------------------

PopupList::PopupList(YControl* anchor, const YString& id) : YListBox(GuiRootOf(anchor), id)
{
    // GetItems casts itemSource to PopupItemArray without a check, so no other kind of source may
    // take its place.
    itemSource = new PopupItemArray;
    // SelectOnMove lets the mouse change the selection by moving alone; through OnSelectionChanged
    // that opens submenus without a click.
    listBoxFlags |= OwnsItemSource | SkipDisabled | SelectOnMove;
    // An anchor that is itself a root counts as no owner window.
    YControl* ownerWindow = anchor != nullptr && !anchor->TestFlag(ControlFlag::IsRoot) ? anchor : nullptr;
    InitWindow(ownerWindow, YString(), {.position = YPoint{1, 1}});
    selectionEvent.Connect(this, &PopupList::OnSelectionChanged);
    scrollBar->SetVisible(false);
    minVisibleRows = 0;
    SetMinClientSize(LayoutAxis::X, MinimalClientWidth);
    SetFlag(ControlFlag::movetoscreencenter, false);
    SetFlag(ControlFlag::autosavestate, false);
    SetFlag(ControlFlag::HelpKeys, false);
    SetFlag(ControlFlag::ResizableFromContent, false);
    SetFlag(ControlFlag::ResizableX, false);
    SetFlag(ControlFlag::ResizableY, false);
    SetFlag(ControlFlag::ActivateOnHover, true);
    SetFlag(ControlFlag::CloseOnDeactivate, true);
    SetCaptionType(CaptionKind::None);
    SetCaptionButtons(GetCaptionButtons() & uint8_t(~0x08));  // no help button
    SetControlType(ControlKind::Menu);
    auto* bottom = new YSideLayout(this, SideBottom);
    bottom->spacing = 0;
    auto* close = new YButton(this, YString(), DialogButtonKind::Close);
    close->SetControlType(ControlKind::NoBackground);
    // The keys belong to the rows: as the window's first tab stop the button would take the
    // focus when the popup is shown, and Up, Down, Enter and Escape would reach it instead.
    close->SetFlag(ControlFlag::tabstop, false);
    bottom->AddControl(close);
    new YAbsoluteLayout(this, 0, 0, 0, 0);
}

PopupList::~PopupList()
{
    // Both neighbours drop their pointers to this popup before it goes. The comparisons matter: a
    // neighbour may by now be linked to another popup, and that link must stay.
    if (parentPopup != nullptr && parentPopup->openSubmenu == this)
        parentPopup->openSubmenu = nullptr;
    if (openSubmenu != nullptr && openSubmenu->parentPopup == this)
        openSubmenu->parentPopup = nullptr;
}

void PopupList::AddItem(PopupListItem* item)
{
    GetItems()->Add(item);
}

void PopupList::AddSeparator()
{
    // Only the start is guarded: two calls in a row add two lines.
    if (GetCount() == 0)
        return;
    YTextPainterPtr painter;
    painter.Edit().SetStmlText(YString("<hline>"));
    auto* separator = new PopupListItem(painter, 0);
    separator->SetEnabled(false);
    separator->SetHasCheckBox(false);  // a line checks nothing, also in a popup that shows checks
    AddItem(separator);
}

PopupList* PopupList::GetRoot()
{
    PopupList* root = this;
    // The guard stops the walk after 1024 links, so links that formed a ring could not hang the
    // GUI thread.
    for (int32_t guard = 0; root->parentPopup != nullptr && guard < 1024; ++guard)
        root = root->parentPopup;
    return root;
}

// An index out of range, such as -1, gives false, so callers may pass the current index unchecked.
// The enabled state does not count here: a disabled row still shows its mark, though
// OpenItemSubmenu will not open it.
bool PopupList::HasSubmenu(int32_t index)
{
    return index >= 0 && index < GetCount() && GetItems()->At(index)->GetSubmenu() != nullptr;
}

// ----- measuring and painting ------------------------------------------------------------------

int32_t PopupList::SubmenuColumnWidth()
{
    YStyles* style = GetScaledStyle();
    YAlphaMask* mark = style != nullptr ? style->GetStdIcon(StdIcon::Right, this, GetDrawState()) : nullptr;
    return submenuGap + (mark != nullptr ? mark->width : 0);
}

void PopupList::GetContentSize(int32_t& width, int32_t& height)
{
    int32_t listWidth = 0;
    int32_t listHeight = 0;
    YListBox::GetContentSize(listWidth, listHeight);
    width = std::max(width, listWidth);
    height = std::max(height, listHeight);
    const int32_t count = GetCount();
    YStyles* style = GetScaledStyle();
    if (count == 0 || style == nullptr)
        return;
    YWindowSystem* system = controlinternals::WindowSystem();
    // Rectangles include their last pixel, so the fallback area is 1920 by 1080.
    YRect area = system != nullptr ? system->GetWorkArea(this) : YRect{0, 0, 1919, 1079};
    const int64_t areaWidth = std::max<int64_t>(1, int64_t(area.x1) - area.x0 + 1);
    // The rows share the area with the window's frame and its "Close" row: a column as tall as the
    // whole area would push its last rows out of sight.
    const int64_t areaHeight = std::max<int64_t>(1, int64_t(area.y1) - area.y0 + 1 - chromeHeight);

    // Worked out anew at each measure: a submenu set on an item later needs another layout before
    // PaintItem leaves room for its mark.
    hasSubmenus = false;
    for (int32_t i = 0; i < count; ++i)
        hasSubmenus = hasSubmenus || HasSubmenu(i);
    int64_t extra = hasSubmenus ? SubmenuColumnWidth() : 0;
    if (ShowsCheckBoxes())
        extra += checkBoxSize + 2 * int64_t(checkBoxMargin);
    const int32_t rowHeight0 = rowHeight;
    const int32_t defaultHeight = style->ScaleY(style->GetMetric(StyleMetric::DefaultListBoxItemHeight));

    controlinternals::MeasuringDrawer measuring(*this);
    YDrawer& drawer = measuring.Get();
    int64_t columnWidth = 0;
    int64_t tallest = int64_t(rowHeight0) - 2;
    for (int32_t i = 0; i < count; ++i) {
        YTextPainterPtr painter = GetItems()->At(i)->painter;
        if (painter.IsEmpty())
            continue;
        // The first pass asks for each row's width at the current row height. One row wider than
        // the work area resets both figures to 1, and the wrapped measure below then sets them
        // alone.
        const int64_t w = painter->GetWidthForHeight(painter, drawer, rowHeight0 - 2) + extra;
        if (w > areaWidth) {
            columnWidth = 1;
            tallest = 1;
            break;
        }
        columnWidth = std::max(columnWidth, w);
    }
    // The text may use what the mark and check box columns leave; the same extra is added back to
    // each used width below.
    const int32_t wrap = ClampToInt32(std::max<int64_t>(1, areaWidth - extra));
    for (int32_t i = 0; i < count; ++i) {
        YTextPainterPtr painter = GetItems()->At(i)->painter;
        if (painter.IsEmpty())
            continue;
        int32_t used = 0;
        const int64_t h = painter->GetHeightForWidth(painter, drawer, wrap, &used);
        columnWidth = std::max(columnWidth, used + extra);
        tallest = std::max(tallest, h);
    }
    // A row is at least one pixel high, so a style without a default row height and rows that
    // measure nothing still divide the work area into rows.
    const int32_t row = ClampToInt32(std::max<int64_t>({tallest + 2, defaultHeight, rowHeight0, 1}));
    itemHeight = row;
    // The row height is in final pixels by now, its default part scaled by ScaleY, so the list box
    // must not scale it again.
    listFlags |= UnscaledItemHeight;
    columnWidth += RowInset;
    const int64_t perColumn = std::max<int64_t>(1, areaHeight / row);
    // Rounded up: with 1000 pixels of height and rows of 24, a column takes 41 rows, and 100 rows
    // need (100 + 40) / 41 = 3 columns.
    const int64_t needed = (count + perColumn - 1) / perColumn;
    int64_t columns = std::max<int64_t>(GetColumns(), needed);
    // The width limit is applied after the height's demand and wins over it: when fewer columns
    // fit side by side, each one gets longer.
    columns = std::min<int64_t>(columns, areaWidth / std::max<int64_t>(1, columnWidth));
    columnCount = ClampToInt32(std::max<int64_t>(1, columns));
    width = std::max(width, ClampToInt32(columnWidth * columnCount));
    // The fullest column decides: 100 rows in 3 columns make 34 rows, at 24 pixels 816.
    rowsHeight = ClampToInt32(int64_t(row) * ((count + columnCount - 1) / columnCount));
    height = std::max(height, rowsHeight);
}

void PopupList::PaintItem(YDrawer& drawer, const YTextPainterPtr& painter, const YRect& rect, uint8_t drawState,
                          int32_t index)
{
    YRect content = rect;
    if (hasSubmenus) {
        // For a row from x 0 to 199 and a column width of 28, the mark gets 172 to 199 and the
        // content ends at 171. A row narrower than the column gives it all its width.
        const YRect column{std::max(rect.x0, rect.x1 - SubmenuColumnWidth() + 1), rect.y0, rect.x1, rect.y1};
        content.x1 = column.x0 - 1;
        YStyles* style = GetScaledStyle();
        YAlphaMask* mark = style != nullptr ? style->GetStdIcon(StdIcon::Right, this, drawState) : nullptr;
        if (HasSubmenu(index) && mark != nullptr && mark->width > 0 && mark->height > 0)
            drawer.DrawAlphaMaskFitted(column, *mark, YRect{0, 0, mark->width - 1, mark->height - 1},
                                       FitPlacement::Centered, drawer.GetColor(StyleColor::Shape), BlendModeAlphaBlend);
    }
    YListBox::PaintItem(drawer, painter, content, drawState, index);
}

// ----- opening and the chain -------------------------------------------------------------------

void PopupList::Open()
{
    YWindowSystem* system = controlinternals::WindowSystem();
    // The first pass moves the window to the mouse, so that the measuring in RecalcLayout uses the
    // work area there; the second places it again with the size that came out.
    for (int32_t pass = 0; pass < 2; ++pass) {
        YPoint at{0, 0};
        // Empty until a native window exists; the popup then stays at 0, 0 and is not shifted.
        YRect area{0, 0, -1, -1};
        if (system != nullptr && HasNativeWindow()) {
            at = system->GetCursorPos();
            area = system->GetWorkAreaAt(at);
        }
        const YPoint size = GetEffectiveSize();
        if (!area.IsEmpty()) {
            // A popup 200 wide opened at x 1800 would end at 1999; in an area ending at 1919 it
            // moves to 1720.
            if (int64_t(at.x) + size.x - 1 > area.x1)
                at.x = ClampToInt32(int64_t(area.x1) - size.x + 1);
            if (int64_t(at.y) + size.y - 1 > area.y1)
                at.y = ClampToInt32(int64_t(area.y1) - size.y + 1);
            // Applied last, so a popup larger than the area keeps its top-left corner in sight and
            // runs over at the right or bottom.
            at.x = std::max(at.x, area.x0);
            at.y = std::max(at.y, area.y0);
        }
        if (system != nullptr && HasNativeWindow())
            system->MoveWindow(this, at);
        SetPosition(at);
        if (pass == 0) {
            RecalcLayout();
            // Measured once more with the frame and "Close" row now known, when they changed.
            const int32_t chrome = std::max(0, GetMinimalSize().y - rowsHeight);
            if (chrome != chromeHeight) {
                chromeHeight = chrome;
                RecalcLayout();
            }
        }
    }
    // The popup leaves Open as a root without an owner, so an owner has to be set after this call.
    chosenItem = nullptr;
    chosenId = -1;
    openSubmenu = nullptr;
    parentPopup = nullptr;
    owner = nullptr;
}

// Only native windows are destroyed here. The popup objects stay alive with their items and can be
// opened again by OpenSubmenu.
void PopupList::CloseChainBelow()
{
    PopupList* next = openSubmenu;
    openSubmenu = nullptr;
    for (int32_t guard = 0; next != nullptr && guard < 1024; ++guard) {
        // Read before the links are cut, or the rest of the chain would be lost.
        PopupList* below = next->openSubmenu;
        next->openSubmenu = nullptr;
        next->parentPopup = nullptr;
        next->DestroyNativeWindow();
        next = below;
    }
}

void PopupList::OpenSubmenu(PopupList* submenu, int32_t row)
{
    // Already open: left as it is, so reaching the same row again does not close and reopen its
    // window.
    if (submenu == openSubmenu)
        return;
    CloseChainBelow();
    if (submenu == nullptr || submenu == this)
        return;
    submenu->TakeStyleFrom(this);
    submenu->RecalcLayout();
    const YRect rowRect = GetItemRect(row);
    // Level with the row, at the parent's right edge: a parent at x 300 that is 150 wide puts the
    // submenu at 450.
    submenu->MoveWindowTo(YPoint{ClampToInt32(int64_t(GetPosition().x) + GetSize().x),
                                 ClampToInt32(int64_t(GetPosition().y) + rowRect.y0)});
    submenu->chosenItem = nullptr;
    submenu->openSubmenu = nullptr;
    // Linked before it is shown: showing it can deactivate this popup, and OnFocusLost keeps the
    // chain open only if it finds the new window in it.
    submenu->parentPopup = this;
    openSubmenu = submenu;
    submenu->ShowWindow();
    // The focus returns to this popup, so the arrow keys go on moving through its rows until Right
    // enters the submenu.
    Activate();
}

void PopupList::OpenItemSubmenu(int32_t index)
{
    if (index < 0 || index >= GetCount())
        return;
    PopupListItem* item = GetItems()->At(index);
    // A disabled row, or a submenu that is not a PopupList, yields null, and OpenSubmenu then
    // closes whatever was open. An index out of range leaves the chain as it is.
    auto* submenu = item->IsEnabled() ? dynamic_cast<PopupList*>(item->GetSubmenu()) : nullptr;
    OpenSubmenu(submenu, index);
}

// Runs for mouse and keys alike; moving to a row without a submenu closes the one opened from the
// previous row.
void PopupList::OnSelectionChanged(ControlEventArgs&)
{
    OpenItemSubmenu(GetCurrentIndex());
}

void PopupList::CloseRoot(PopupList* root, int32_t result)
{
    // With an owner the root's window is still open on return; ending it is left to the message's
    // receiver.
    if (root->owner != nullptr) {
        ControlMessage message;
        message.target = root->owner->GetWindow();
        message.type = MessagePopupClosed;
        message.otherWindow = root;
        message.key = result;
        root->owner->RouteMessage(message);
        return;
    }
    root->EndModal(result);
}

void PopupList::ChooseSelected()
{
    const int32_t index = GetCurrentIndex();
    if (index < 0 || index >= GetCount())
        return;
    PopupListItem* item = GetItems()->At(index);
    // Tested before the enabled state, so a row with a submenu is never reported as a choice,
    // whatever its id.
    if (item->GetSubmenu() != nullptr) {
        OpenItemSubmenu(index);
        return;
    }
    if (!item->IsEnabled())
        return;
    // Looked up while the links are intact, since CloseChainBelow cuts them. The choice is stored
    // on the root because listeners connect there, not to the submenu that was clicked.
    PopupList* root = GetRoot();
    root->chosenItem = item;
    ControlEventArgs chosen;
    chosen.sender = item;
    item->chosenEvent.Post(&GetGlobalEventDispatcher(), chosen);
    root->chosenId = item->id;
    root->CloseChainBelow();
    CloseRoot(root, ChosenResult);
    PopupChoiceArgs choice;
    // The root is still used after CloseRoot, so an owner must not delete it while handling the
    // closing message.
    choice.value = root->chosenId;
    root->choiceEvent.Post(&GetGlobalEventDispatcher(), choice);
}

// A null window, as when the focus leaves for something that is not a control here, matches no
// link and closes the chain.
void PopupList::OnFocusLost(YControl* newFocus)
{
    PopupList* root = GetRoot();
    if (root->owner != nullptr)
        return;
    for (PopupList* below = openSubmenu; below != nullptr; below = below->openSubmenu) {
        if (below == newFocus)
            return;
    }
    for (PopupList* above = parentPopup; above != nullptr; above = above->parentPopup) {
        if (above == newFocus)
            return;
    }
    chosenId = -1;
    root->CloseChainBelow();
    CloseRoot(root, CancelledResult);
}

// ----- input -----------------------------------------------------------------------------------

void PopupList::OnItemMouse(ControlMessage& message, int32_t index)
{
    // The list box goes first, so the comparison sees the selection it has settled on; a release
    // over a row that is not selected chooses nothing.
    YListBox::OnItemMouse(message, index);
    if (message.type == MessageLeftUp && index == GetCurrentIndex())
        ChooseSelected();
}

int32_t PopupList::OnKeyDown(ControlMessage& message)
{
    switch (message.key) {
    case vk::Enter:
    case vk::Space: ChooseSelected(); return 1;
    case vk::Escape: {
        chosenId = -1;
        PopupList* root = GetRoot();  // before the chain's links are cleared
        root->CloseChainBelow();
        CloseRoot(root, CancelledResult);
        return 1;
    }
    case vk::Left:
        if (parentPopup != nullptr) {
            PopupList* parent = parentPopup;
            // Activated while the links still stand, so the focus change is seen as staying inside
            // the chain and does not close everything. Left thus closes this level only, whereas
            // Escape closes the whole chain.
            parent->Activate();
            parent->openSubmenu = nullptr;
            parentPopup = nullptr;
            CloseChainBelow();
            DestroyNativeWindow();
        } else if (owner != nullptr) {
            owner->RouteMessage(message);
        }
        return 1;
    case vk::Right:
        if (HasSubmenu(GetCurrentIndex())) {
            OpenItemSubmenu(GetCurrentIndex());
            // Still null when the row is disabled; the focus then stays here.
            if (openSubmenu != nullptr)
                openSubmenu->Activate();
        } else if (owner != nullptr) {
            owner->RouteMessage(message);
        }
        return 1;
    default: return YListBox::OnMessage(message);
    }
}

int32_t PopupList::OnMessage(ControlMessage& message)
{
    if (message.type == MessageKeyDown)
        return OnKeyDown(message);
    // These keys have acted on the press, so their release is swallowed and does not reach the
    // list box.
    if (message.type == MessageKeyUp &&
        (message.key == vk::Enter || message.key == vk::Escape || message.key == vk::Space || message.key == vk::Left ||
         message.key == vk::Right))
        return 1;
    // Closing also deactivates the window; once a result is set, the message no longer starts a
    // second closing.
    if (message.type == MessageActivation && !message.activated && GetModalResult() == ModalNone &&
        TestFlag(ControlFlag::CloseOnDeactivate)) {
        GuiControl* other = message.otherWindow;
        OnFocusLost(other != nullptr ? other->GetControl() : nullptr);
        return 1;
    }
    return YListBox::OnMessage(message);
}

StdCursor PopupList::GetCursorAt(const YPoint& point, StyleCursor*&)
{
    return ItemAt(point) >= 0 ? StdCursor::Link : StdCursor::No;
}

// ----- PopupMenu -------------------------------------------------------------------------------

void PopupMenu::LoadProperties(YElement& node)
{
    YListBox::LoadProperties(node);
    for (YElement* child = node.firstChild; child != nullptr; child = child->nextSibling) {
        if (child->name.CompareNoCase(YString("item")) != 0)
            continue;
        // No attribute: no icon; an unknown name: the first icon.
        StdIcon icon = StdIcon::NoIcon;
        // GetAttribute takes no key and reads the attribute that HasAttribute has just found, so
        // the two calls must stay together.
        if (child->HasAttribute(YKey("icon"))) {
            icon = FindStdIcon(child->GetAttribute().ToText());
            if (icon == StdIcon::NoIcon)
                icon = StdIcon::Left;
        }
        const int64_t id = child->HasAttribute(YKey("id")) ? child->GetAttribute().ToInt64() : 0;
        auto* item = new PopupListItem(child->GetAttributeText(YKey("text")), icon, id, TextWeight::Normal);
        AddItem(item);
        if (child->FindSubItem(YString("item")) != nullptr) {
            // The nested call reads the child's own items, so menus can nest to the depth of the
            // element tree.
            auto* submenu = new PopupMenu(this, YString());
            item->SetSubmenu(submenu, SubmenuOwnership::Owned);
            submenu->LoadProperties(*child);
        }
    }
}
