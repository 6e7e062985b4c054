#pragma once
// YListBox: the rows of an item source in one or more columns of one common row height,
// scrolled vertically by the base's scroll bar. It keeps a current item (whose index may live in
// storage outside the list), optionally a multi-selection and a check box per row; it handles
// the keyboard and the mouse, lets the user reorder rows by dragging and drag rows out to other
// controls, paints its rows through the style, and keeps its selection and checks (by item text)
// in the window state.
//
//     auto* list = new YListBox(panel, "plugins");
//     auto* items = new PtrArray<YListBoxItem>;
//     list->itemSource = new YListItemArray(items, ListItemOwnership::Owned);  // OwnsItemSource
//     items->Add(new YTextListItem);
//     list->Actualise();                              // shows what the source holds now
//     list->selectionEvent.Connect(owner, &Owner::OnPick);
//
// Layout: item i lies in row i / c and column i mod c (c the column count, at least 1); rows are
// the base's row height high, columns the column width wide. The scroll bar counts pixels: 0 to
// total height - 1, the page the visible height, the position the first visible pixel row.
//
// Rules: indices outside [0, count), a missing item source and an empty list make every
// operation return without effect (or -1, the empty rectangle, the state byte ItemFlagEnabled),
// and post nothing. A row height below 1 (before the first computation, or a style whose
// "DefaultListBoxItemHeight" is 0 with rows that measure nothing) paints no row and hits no row.
// A column count below 1 counts as 1. Nothing here throws. GUI thread only.

#include <cstdint>

#include "controls/lists/YListControl.h"
#include "controls/values/YValueDescriptor.h"

class YListBoxItem;
class YListItemSource;
class YTextPainterPtr;

// Whether a change of the selection made by a call posts the list's selection event.
enum class SelectionNotice : uint8_t {
    None,
    Post,
};

// The check event's record: the list as sender and the item whose check changed.
struct ListItemCheckArgs : YEventArgs {
    YListBoxItem* item = nullptr;
};

// The move events' record: the list as sender, the index the dragged item had when the move
// began and the index it has now.
struct ListItemMoveArgs : YEventArgs {
    int32_t from = -1;
    int32_t to = -1;
};

class YListBox : public YListControl {
public:
    // Bits of listBoxFlags.
    enum : uint8_t {
        OwnsItemSource = 0x01,
        MultiSelect = 0x02,         // items carry a selected flag ("multiselect")
        KeepOneSelected = 0x04,     // a multi-selection without selected item selects the current one
        SelectOnMove = 0x08,        // hovering a row acts as pressing it ("selectonmove")
        ItemMovable = 0x10,         // rows are reordered by dragging ("itemmovable")
        DragOut = 0x20,             // rows are dragged out with the drag type text
        ComputeColumnCount = 0x40,  // the columns follow the widest item ("computecolumncount")
        SkipDisabled = 0x80,        // only enabled items react; the current index skips disabled ones
    };
    // No item source; OwnsItemSource and KeepOneSelected; one column; control type "control".
    YListBox(YControl* parent, const YString& id);
    // An owned item source goes first.
    ~YListBox() override;

    // ----- YControl operations --------------------------------------------------------------
    // The list control's properties, then "multiselect", "selectonmove", "itemmovable",
    // "columncount" (below 1 reads as 1), "columnwidth", "computecolumncount" and "selected" (a
    // valid index at that moment).
    void LoadProperties(YElement& node) override;
    // Width: the check column times the columns; height: the minimum visible rows.
    void GetContentSize(int32_t& width, int32_t& height) override;
    // The base's, a move forgotten without events, then Actualise.
    void UpdateVisualState() override;
    // The visible rows only.
    void Paint(YDrawer& drawer) override;
    // Takes the items as they are now: current index, row height, columns, scroll range.
    void Actualise() override;
    // "Listbox" or "Multi-selection listbox" with the usage texts.
    void BuildHelpText(YElement& element) override;
    int32_t OnMessage(ControlMessage& message) override;
    void DragFinished(YControl* target, const YString& data, const YPoint& point, bool accepted) override;
    StdCursor GetCursorAt(const YPoint& point, StyleCursor*& cursor) override;
    // "selected": the current item's text; one "item" child per checked or selected item.
    bool SaveWindowState(YElement& node) override;
    void LoadWindowState(YElement& node) override;

    // ----- operations added here, in their order --------------------------------------------
    // The index of the row under a point relative to the control, or -1.
    virtual int32_t ItemAt(const YPoint& point);
    // The row's rectangle relative to the control; the dragged row follows the mouse.
    virtual YRect GetItemRect(int32_t index);
    // The content, narrowed by 2 at each side, left-aligned and vertically centred.
    virtual void PaintItem(YDrawer& drawer, const YTextPainterPtr& painter, const YRect& rect, uint8_t drawState,
                           int32_t index);
    // One whole row: background, check box, content.
    virtual void PaintRow(YDrawer& drawer, const YRect& rect, int32_t index);
    // The pointer rules of a row (the keys reuse them).
    virtual void OnItemMouse(ControlMessage& message, int32_t index);
    // Hooks; true consumes the message.
    virtual bool OnItemPressed(int32_t index);
    virtual bool OnItemDoubleClicked(int32_t index);
    virtual bool OnItemRightPressed(int32_t index);
    virtual bool OnDeleteKey();
    // The natural width of the widest item and the height of the tallest when the list knows
    // them without measuring each item again (its filler measured them, and no item wraps);
    // false, the default: Actualise measures every item.
    virtual bool GetKnownItemSizes(int32_t& widest, int32_t& tallest);

    // ----- selection, checks and geometry ---------------------------------------------------
    // Sets or binds the current index: a binding to outside storage binds it; one on its own
    // storage with its flag set copies the value; one on its own storage with the flag clear
    // returns to the list's own storage. Nothing for a value outside [0, count) or when nothing
    // changes; otherwise the anchor follows, the row is scrolled into view and, with notify, the
    // selection event posted.
    void SetSelected(const YValueBinding<int32_t>& binding, bool notify);
    // The index becomes current; in a multi-selection list it is also the only selected item.
    void SelectItem(int32_t index, bool notify);
    int32_t GetCurrentIndex() const { return *current; }
    int32_t GetCount();
    YListBoxItem* GetItem(int32_t index);
    bool IsMultiSelect() const { return (listBoxFlags & MultiSelect) != 0; }
    bool ShowsCheckBoxes() const { return (listFlags & ItemChecks) != 0; }
    // The row height (and the check-box size) from the items or the fixed item height.
    void ComputeRowHeight();
    // The item's state byte, or ItemFlagEnabled for an invalid index.
    uint8_t GetItemState(int32_t index);
    // Multi-selection lists only. A change posts the selection event with SelectionNotice::Post.
    void SetItemSelected(int32_t index, bool selected, SelectionNotice notice);
    void SelectAll(bool selected, SelectionNotice notice);
    bool AreAllSelected();
    // Scrolls the row into view; before the row height is known, at the next Actualise.
    void EnsureVisible(int32_t index);
    void InvalidateItem(int32_t index);
    void SetItemCheck(int32_t index, int32_t state, bool notify);
    // Off becomes on, on and grayed become off; in a multi-selection list a selected item's new
    // state goes to every selected enabled item.
    void ToggleItemCheck(int32_t index, bool notify);
    void SetCheckOfSelected(int32_t state, bool notify);
    // Ends a press; a move that happened posts the move finished and selection events.
    void FinishItemMove();
    // The first item whose text equals the text ignoring case, or -1.
    int32_t FindItemByText(const YString& text);
    // The check box of a row rectangle (empty for an empty row).
    YRect GetCheckBoxRect(const YRect& row) const;
    // The columns, at least 1.
    int32_t GetColumns() const { return columnCount < 1 ? 1 : columnCount; }

    YListItemSource* itemSource = nullptr;
    int32_t ownCurrent = 0;
    int32_t* current = &ownCurrent;
    int32_t anchor = 0;
    bool pressed = false;
    bool doubleClickPress = false;
    int32_t moveStart = -1;
    int32_t moveCurrent = -1;
    int32_t pendingVisible = -1;
    YPoint grabOffset{-1, -1};
    YEvent<ListItemCheckArgs> checkEvent;
    YEvent<ListItemMoveArgs> itemMovedEvent;  // run at once during the drag
    YEvent<ListItemMoveArgs> moveFinishedEvent;
    uint8_t listBoxFlags = OwnsItemSource | KeepOneSelected;
    YString dragType;
    int32_t columnCount = 1;
    int32_t columnWidth = 10;

private:
    // Every scroll repaints the list.
    void OnScrolled(ControlEventArgs& args);
    // The scroll bar's values.
    int32_t ScrollPosition() const;
    int32_t PageSize() const;
    void ClampCurrentIndex(int32_t count);
    void ComputeColumns(int32_t count);
    void PostMoveFinished();
    // The rule for keys the list swallows or passes on.
    int32_t OtherKey(ControlMessage& message);
    int32_t OnPress(ControlMessage& message, const YPoint& local);
    int32_t OnLeftRelease(ControlMessage& message, const YPoint& local);
    int32_t OnMove(ControlMessage& message, const YPoint& local);
    int32_t OnKeyDown(ControlMessage& message);
    void DragSteps(const YPoint& local);
    void MoveSelectedItems(int32_t from, int32_t to);
    void MultiSelectMouse(ControlMessage& message, int32_t index);
    YPoint LocalPoint(const ControlMessage& message) const;
    bool ActivateHasHandlers();
    // Whether the row is being dragged, so that it follows the mouse instead of its place.
    bool FollowsMouse(int32_t index) const;
};
