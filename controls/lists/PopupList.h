#pragma once
// PopupList: a list box in a top-level window of its own that opens at the mouse and reports the
// row the user chooses: the framework's popup menu. Its rows are PopupListItems; a row may carry
// a submenu (another popup list) that opens beside it. A long popup spreads its rows into columns
// instead of scrolling. PopupMenu also reads its rows from "item" children of an element.
//
//     auto* menu = new PopupMenu(control, YString("Menu"));
//     MakeCurrentPopup(*menu);                             // the previous popup is deleted
//     menu->AddItem(new PopupListItem(YString("Copy"), StdIcon::Duplicate, 3, TextWeight::Normal));
//     menu->AddSeparator();
//     menu->choiceEvent.Connect(owner, &Owner::OnMenuChoice);   // value: the chosen id
//     menu->Open();
//     menu->ShowModeless();
//
// A popup is modeless: the choice arrives later through the root popup's choice event (posted).
// It closes when a row is chosen (result 1), on Escape, when the focus moves to a window outside
// its chain of submenus, or through its "Close" button (result 2). A root popup with an owner
// (the menu bar) does not close itself: the owner gets a MessagePopupClosed message with the
// root in otherWindow and the result in key, and closes it. GUI thread only.

#include <cstdint>

#include "controls/lists/PopupListItem.h"
#include "controls/lists/YListBox.h"

// The choice event's record: the chosen id.
struct PopupChoiceArgs : YEventArgs {
    int64_t value = -1;
};

class PopupList : public YListBox {
public:
    static constexpr int32_t MinimalClientWidth = 100;

    // A popup window under the GUI root, owned by the anchor's window, with an owned item array,
    // SkipDisabled and SelectOnMove, no scroll bar, a "Close" button at the bottom.
    PopupList(YControl* anchor, const YString& id);
    ~PopupList() override;

    // The rows' widest width and tallest height in as many columns as the work area's height
    // needs (never below one row per column), the window's frame and "Close" row taken off that
    // height once Open has measured them; only grows the values passed in.
    void GetContentSize(int32_t& width, int32_t& height) override;
    int32_t OnMessage(ControlMessage& message) override;
    // "link" over a row, "no" elsewhere.
    StdCursor GetCursorAt(const YPoint& point, StyleCursor*& cursor) override;
    // Leaves the submenu column (the gap and the mark's width) at the right of every row while
    // some row has a submenu; draws the mark there for a row with one.
    void PaintItem(YDrawer& drawer, const YTextPainterPtr& painter, const YRect& rect, uint8_t drawState,
                   int32_t index) override;
    // The list box's rules; a left release over the selected row chooses it.
    void OnItemMouse(ControlMessage& message, int32_t index) override;

    void AddItem(PopupListItem* item);
    // A disabled row showing a horizontal line, without a check box; nothing on an empty popup.
    void AddSeparator();
    // The top-left corner at the mouse, kept inside the work area there (shifted, never flipped);
    // the choice and the chain links cleared.
    void Open();
    // Shows the submenu beside the row (none: closes the open chain).
    void OpenSubmenu(PopupList* submenu, int32_t row);
    // The row's submenu when the row is enabled, else none.
    void OpenItemSubmenu(int32_t index);
    // The selected row: opens its submenu, or chooses it on the root and closes the chain.
    void ChooseSelected();
    // The focus went to the window: the chain closes with 2 unless it stays inside the chain.
    void OnFocusLost(YControl* newFocus);
    PopupList* GetRoot();
    PopupItemArray* GetItems() { return static_cast<PopupItemArray*>(itemSource); }

    PopupListItem* chosenItem = nullptr;
    int64_t chosenId = -1;
    bool hasSubmenus = false;
    PopupList* openSubmenu = nullptr;
    PopupList* parentPopup = nullptr;
    YControl* owner = nullptr;  // takes over closing and the unhandled Left and Right keys
    int32_t submenuGap = 12;
    // The window's height beyond its rows (frame and "Close" row), as Open last measured it, and
    // the rows' height of the last measure.
    int32_t chromeHeight = 0;
    int32_t rowsHeight = 0;
    YEvent<PopupChoiceArgs> choiceEvent;

private:
    void OnSelectionChanged(ControlEventArgs& args);
    // Destroys the native windows of the chain below this popup and clears the links.
    void CloseChainBelow();
    // The root ends with the result, or tells its owner.
    static void CloseRoot(PopupList* root, int32_t result);
    // The column of the submenu marks: the standard icon "right" in style colour 1.
    int32_t SubmenuColumnWidth();
    bool HasSubmenu(int32_t index);
    int32_t OnKeyDown(ControlMessage& message);
};

class PopupMenu : public PopupList {
public:
    using PopupList::PopupList;
    // The list box's properties, then one row per "item" child: "text", "icon" (a standard icon
    // name; unknown names give 0, no attribute -1), "id"; an "item" with "item" children gets an
    // owned submenu read the same way.
    void LoadProperties(YElement& node) override;
};

// Makes the popup the GUI's current popup: the previous one loses its native window and is
// deleted first. Without a GUI the popup stays the caller's.
void MakeCurrentPopup(YControl& popup);
