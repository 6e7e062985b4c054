#pragma once
// YTreeControl: a hierarchy of items shown as indented rows with connecting lines, an open/close
// box for items with children, an optional check box per row and the item's text painter,
// scrolled in pixels by the list base's scroll bar. The rows on screen are a cache of the open
// branches, rebuilt by Actualise after every change of open flags, items or row height.
//
//     auto* tree = new YTreeControl(panel, "presets");
//     tree->Clear();                                       // an empty root, owned by the tree
//     YTreeItem* bank = tree->root->AddChild();
//     bank->painter.SetText(YString("Factory"));
//     bank->AddChild()->painter.SetText(YString("Warm pad"));
//     tree->Actualise();
//     tree->selectionEvent.Connect(owner, &Owner::OnPick);
//
// Geometry (scaled by the style): with L the client's left edge + the left margin, d the item's
// level (+ 1 with "showroot"), an item's column starts at L + (d - 1) × indent with its open/close
// box centred on the vertical line at line offset; the check box column starts at L + d × indent.
//
// Rules: the current item is always a visible row or none after a rebuild. A row height below 1
// (before the first computation, or a style whose tree metrics are 0) paints no row and hits
// none. Without a root, input goes to the control core and nothing is painted. A hidden root
// (without "showroot") counts as open. Items live on the GUI thread only; an owning tree destroys
// its root with every item below it. A derived tree may decide which items open (CanOpen) and
// read an open item's children only when its rows are built (PrepareChildren).

#include <atomic>
#include <cstdint>

#include "controls/lists/YListControl.h"
#include "controls/lists/YTextListItem.h"
#include "core/YArray.h"
#include "graphics/text/TextPainterPtr.h"

class YTreeItem;

// What RemoveChildAt does with the child it takes out.
enum class RemovedChild : uint8_t {
    Delete,
    Detach,  // handed to the caller without parent
};
// What becomes of a children list's storage when children leave it.
enum class ChildStorage : uint8_t {
    Keep,
    Shrink,
};
// Whether a change of open flags rebuilds the rows now or leaves that to the caller.
enum class RowUpdate : uint8_t {
    Deferred,
    Now,
};

// The check and open events' record: the tree as sender and the item.
struct TreeItemArgs : YEventArgs {
    YTreeItem* item = nullptr;
};

// One node: links to its parent and siblings, its level, its children (owned, in display
// order), its state bits, its row painter and an object the application attaches.
class YTreeItem {
public:
    // Bits of flags.
    enum : uint8_t {
        CheckMask = 0x03,  // 0 off, 1 on, 2 grayed
        Enabled = 0x04,
        Open = 0x10,
        HasCheckBox = 0x20,
        DefaultFlags = Enabled | Open | HasCheckBox,
    };

    // Default flags and a single-line painter, left-aligned and vertically centred.
    YTreeItem();
    // The children first, in index order, then an owned user object. Virtual: trees of derived
    // items (the file browser's directory nodes) are deleted through their base.
    virtual ~YTreeItem();
    YTreeItem(const YTreeItem&) = delete;
    YTreeItem& operator=(const YTreeItem&) = delete;

    // A new child with default flags, one level deeper, linked after the last child.
    YTreeItem* AddChild();
    // Takes the child at the index out of the children, its siblings linked to each other
    // (nothing for an index outside them): deleted, or detached: handed to the caller without
    // parent. With ChildStorage::Shrink the storage follows the count.
    void RemoveChildAt(int32_t index, RemovedChild removed, ChildStorage storage);
    int32_t GetCheckState() const { return flags & CheckMask; }
    void SetCheckState(int32_t state) { flags = uint8_t((flags & ~CheckMask) | (state & CheckMask)); }
    bool IsEnabled() const { return (flags & Enabled) != 0; }
    bool IsOpen() const { return (flags & Open) != 0; }
    void SetOpen(bool open) { flags = open ? uint8_t(flags | Open) : uint8_t(flags & ~Open); }
    bool HasCheck() const { return (flags & HasCheckBox) != 0; }
    bool HasChildren() const { return children.GetCount() > 0; }
    // The painter's text (its callback's when it has one).
    YString GetText() const { return painter.IsEmpty() ? YString() : painter.GetText(); }

    YTreeItem* parent = nullptr;
    YTreeItem* nextSibling = nullptr;
    YTreeItem* previousSibling = nullptr;
    int32_t level = 0;
    PtrArray<YTreeItem> children;
    uint8_t flags = DefaultFlags;
    YTextPainterPtr painter;
    ListItemValue userObject;
};

class YTreeControl : public YListControl {
public:
    // Bits of treeFlags.
    enum : uint8_t {
        OwnsItems = 0x01,
        ShowRoot = 0x02,          // the root is a row of its own ("showroot")
        PressOpensPath = 0x04,    // a press on a row opens the row's ancestors
        PressClosesOthers = 0x08  // with PressOpensPath, every branch is closed first
    };

    // No root; OwnsItems, ShowRoot and PressClosesOthers; the item height the style's
    // "DefaultTreeItemHeight"; control type "control".
    YTreeControl(YControl* parent, const YString& id);
    // An owned root goes with every item.
    ~YTreeControl() override;

    // ----- YControl operations --------------------------------------------------------------
    // The list control's properties, then "showroot".
    void LoadProperties(YElement& node) override;
    // Width 0; height: the minimum visible rows.
    void GetContentSize(int32_t& width, int32_t& height) override;
    // The base's, then the rows rebuilt.
    void UpdateVisualState() override;
    // The visible rows only.
    void Paint(YDrawer& drawer) override;
    // The rows rebuilt, then a repaint.
    void Actualise() override;
    // "Tree-control" with the usage texts.
    void BuildHelpText(YElement& element) override;
    int32_t OnMessage(ControlMessage& message) override;
    // The link cursor over check boxes and the open/close column of items with children.
    StdCursor GetCursorAt(const YPoint& point, StyleCursor*& cursor) override;
    // The current item's path under "selected", then the open and checked branches.
    bool SaveWindowState(YElement& node) override;
    void LoadWindowState(YElement& node) override;

    // ----- operations added here, in their order --------------------------------------------
    // One row: background, lines and open/close box, content, check box.
    virtual void PaintRow(YDrawer& drawer, const YRect& rect, const YRect& client, int32_t row);
    // A new handle to the painter the item's row shows.
    virtual YTextPainterPtr GetItemPainter(YTreeItem* item, uint8_t state);
    // Writes the item's "check" and "open" and its children's states; true when anything was
    // written.
    virtual bool SaveItemStates(YTreeItem* item, YElement& node);
    virtual void LoadItemStates(YTreeItem* item, YElement& node);

    // ----- items ----------------------------------------------------------------------------
    // A new empty root replaces the old one (destroyed when owned); a tree whose window is open
    // forgets its current item and is actualised.
    void Clear();
    // Reads the item and its "item" children; the result is the last item marked "selected" in
    // document order, or null.
    YTreeItem* LoadItem(YTreeItem* item, YElement& node);
    // Opening opens every descendant; closing closes the direct children. Null is the root.
    void SetChildrenOpen(YTreeItem* item, bool open);
    // SetChildrenOpen, then every ancestor the same; Actualise when one changed and rows are
    // updated now.
    void SetSubtreeOpen(YTreeItem* item, bool open, RowUpdate rows);
    // A row whose item is not current becomes current, is scrolled into view and, with
    // notify, posts the selection event.
    void SelectRow(int32_t row, bool notify);
    // Items that CanOpen only: opens or closes; closing over the current item makes the item
    // current. Posts the open and the selection events.
    virtual void ToggleOpen(YTreeItem* item);
    // Enabled items only: off becomes on, on and grayed become off. Posts the check event.
    void ToggleCheck(YTreeItem* item);
    // Scrolls the item's row into view, opening its closed ancestors when it is not a row;
    // before the row height is known, at the next rebuild.
    void ScrollItemIntoView(YTreeItem* item);
    void ScrollRowIntoView(int32_t row);
    // The first child whose text equals the text ignoring case, or null.
    YTreeItem* FindChildByText(YTreeItem* item, const YString& text) const;
    // The first child whose state name equals the name exactly, else the first that equals it
    // ignoring case, or null.
    YTreeItem* FindChildByStateName(YTreeItem* item, const YString& name);
    // Every item's check state and open flag cleared.
    void ClearItemStates(YTreeItem* item);

    // ----- rows and geometry ----------------------------------------------------------------
    int32_t GetRowCount() const { return rows.GetCount(); }
    // The row's item, or null.
    YTreeItem* GetRowItem(int32_t row) const;
    // The item's row, or -1.
    int32_t RowOf(const YTreeItem* item) const;
    // The row under a point relative to the control, or -1.
    int32_t RowAt(const YPoint& point) const;
    // The row's rectangle relative to the control (the client's width), or the empty rectangle.
    YRect GetRowRect(int32_t row) const;
    // The item's depth in columns: its level, + 1 with "showroot".
    int32_t GetDepth(const YTreeItem* item) const;
    // The check box of a row (empty for an invalid row).
    YRect GetCheckBoxRect(int32_t row) const;
    bool ShowsCheckBoxes() const { return (listFlags & ItemChecks) != 0; }
    bool ShowsRoot() const { return (treeFlags & ShowRoot) != 0; }

    YTreeItem* root = nullptr;
    YTreeItem* current = nullptr;
    PtrArray<YTreeItem> rows;
    int32_t drawLines = 1;
    int32_t leftMargin = 2;
    int32_t indent = 14;
    int32_t lineOffset = 5;
    int32_t lineGap = 2;
    int32_t expanderSize = 9;
    YTreeItem* pendingItem = nullptr;
    YEvent<TreeItemArgs> checkEvent;
    YEvent<TreeItemArgs> openEvent;
    uint8_t treeFlags = OwnsItems | ShowRoot | PressClosesOthers;
    std::atomic<int32_t> rebuildGuard{0};

protected:
    // Whether the item shows an open/close box and opens: by default, when it has children.
    virtual bool CanOpen(YTreeItem* item) { return item->HasChildren(); }
    // Runs before the children of an open item (or of a hidden root) become rows: a tree whose
    // items are read lazily reads them here. By default nothing.
    virtual void PrepareChildren(YTreeItem*) {}
    // Row height and check-box size from the style.
    virtual void UpdateMetrics();
    // The name that the window state keeps for an item and finds it by again (exactly first,
    // else ignoring case): by default its text. An item whose name is empty is not stored.
    virtual YString GetStateName(YTreeItem* item) { return item->GetText(); }

private:
    // The geometry fields at the style's scale.
    struct Geometry {
        int32_t leftMargin, indent, lineOffset, lineGap, expanderSize;
    };
    Geometry Scaled() const;
    void RebuildRows();
    void AppendRows(YTreeItem* item, bool& metCurrent);
    void OnScrolled(ControlEventArgs& args);
    void PostItemEvent(YEvent<TreeItemArgs>& event, YTreeItem* item);
    void InvalidateRow(int32_t row);
    // Opens every closed ancestor; true when one changed.
    bool OpenAncestors(YTreeItem* item);
    // The item's left edge of its column at depth d: L + d × indent.
    int32_t ColumnX(int32_t depth) const;
    int32_t OnPress(ControlMessage& message);
    int32_t OnKeyDown(ControlMessage& message);
    bool OverCheckBox(const YTreeItem* item, int32_t x) const;
    bool OverExpander(YTreeItem* item, int32_t x);
    void DestroyRoot();
};

// The tree built from a "treecontrol" node: its items are the node's "item" children.
class YElementTreeControl : public YTreeControl {
public:
    YElementTreeControl(YControl* parent, const YString& id) : YTreeControl(parent, id) {}
    // The tree's properties, then the root from the first "item" child (an empty one is added
    // when missing), "checkboxes", "showroot" again and "open".
    void LoadProperties(YElement& node) override;
};
