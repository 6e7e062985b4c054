#pragma once
// YSelector: a one-of-many chooser showing its items (texts or icons) side by side, or in a grid
// of Columns columns, the chosen one marked by the style's selector colour and the one under the
// mouse lightly tinted. The index of the chosen item is the control's state ("selected").
//
//     auto* sync = new YSelector(panel, YString("Sync"), noteLength, DescriptorOwnership::Borrowed,
//                                SelectorFill::FromDescriptor);
//     sync->Columns = 3;                  // before the first layout
//     sync->GridMode = true;
//     sync->OnChangeEvent.Connect(owner, &Owner::OnSync);
//
// Bound to a discrete value descriptor it lists one item per step and keeps the value and the
// selection in step: a user's pick sets the step, a value changed elsewhere moves the selection
// at the next Actualise. Step i and position p meet at i = p × (n − 1) rounded, halves to even
// (0 with fewer than two steps). Without a descriptor the owner adds the items (AddItem) and
// reads the selection. A node of type "selector" builds one without a descriptor from its
// "item" children.
//
// Rules:
// - Every selection written (by the user, by code, from a window state) is clamped to the
//   items, 0 when there are none.
// - The user's picks post the on-change event (queued, never run from inside SetSelection);
//   picking the chosen item again, code and state loading post nothing.
// - The cells tile the client rectangle row by row; an item whose cell is empty (before the
//   first layout, no room) is neither painted nor hit.
// - Items are owned: each keeps a private, centred copy of the content it was given.
//
// GUI thread only.

#include <cstdint>
#include <vector>

#include "controls/YBinding.h"
#include "controls/values/YValueControl.h"

// One item: its cell (inclusive, control coordinates; empty until laid out) and its content.
struct SelectorItem {
    YRect cell{0, 0, -1, -1};
    YTextPainterPtr content;
};

enum class SelectorFill : bool { Empty = false, FromDescriptor = true };
enum class ChangeNotice : bool { No = false, Yes = true };
// What SelectorItemList::Clear does with the items and with the list's storage.
enum class ItemRelease : bool { Delete = false, DetachOnly = true };
enum class StorageRelease : bool { Keep = false, Free = true };

// The selector's items in display order; owns them unless detached.
class SelectorItemList {
public:
    SelectorItemList() = default;
    SelectorItemList(const SelectorItemList&) = delete;
    SelectorItemList& operator=(const SelectorItemList&) = delete;
    ~SelectorItemList() { Clear(ItemRelease::Delete, StorageRelease::Free); }

    // Takes the item (owned).
    void Add(SelectorItem* item) { items.push_back(item); }
    // Empties the list: the items are deleted unless detached (their owner then holds them),
    // the storage freed when asked.
    void Clear(ItemRelease release, StorageRelease storage);
    int32_t GetCount() const { return int32_t(items.size()); }
    SelectorItem& operator[](int32_t index) const { return *items[size_t(index)]; }

private:
    std::vector<SelectorItem*> items;
};

class YSelector : public YValueControl {
public:
    // The value control with the descriptor (may be null) and no maximum; control type 20, the
    // hover state shown, no upper case. With FromDescriptor and a descriptor, its items.
    YSelector(YControl* parent, const YString& id, YValueDescriptor* descriptor, DescriptorOwnership ownsDescriptor,
              SelectorFill fill);
    ~YSelector() override;

    // ----- YControl operations -------------------------------------------------------------
    // The captioned control's properties, then an item of each "item" child's text (one line,
    // vertically centred). No "value" child is read.
    void LoadProperties(YElement& node) override;
    // No items: ScaleX(16) square. Else the largest item plus ItemMargin, times the columns and
    // rows (one row outside grid mode).
    void GetContentSize(int32_t& width, int32_t& height) override;
    // 3 in grid mode, else the control core's answer.
    int32_t GetResizableFlags() override;
    // Actualise, the value control's update, then the cells.
    void UpdateVisualState() override;
    // The selected item in the selector colour (mirrored gradient when "SelectorGradient" is not
    // 0), the hot one faintly tinted, then every item's content.
    void Paint(YDrawer& drawer) override;
    // Invalidate and the value text; then the selection follows the descriptor (no event).
    void Actualise() override;
    int32_t OnMessage(ControlMessage& message) override;
    // Always "link".
    StdCursor GetCursorAt(const YPoint& point, StyleCursor*& cursor) override;
    // The control's state, then "selected".
    bool SaveWindowState(YElement& node) override;
    // With "selected": the control's state and that item (clamped, no event); without it the
    // value control's state.
    void LoadWindowState(YElement& node) override;
    // The items are rebuilt from the new descriptor (none without one).
    void SetValueDescriptor(YValueDescriptor* descriptor, DescriptorOwnership owns) override;

    // ----- operations added here -----------------------------------------------------------
    // Appends an item with an empty cell and a private, centred copy of the content (an empty
    // one when the handle holds none); no layout, no repaint.
    void AddItem(const YTextPainterPtr& content);
    // Binds the selection to an outside integer, stores a value into the storage in use, or
    // returns to the own storage (YBinding.h); then clamps it, sets the descriptor's step,
    // refreshes and, when asked, posts on-change. A request that changes nothing does nothing.
    void SetSelection(const YBinding<int32_t>& binding, ChangeNotice notify);
    // The items of the descriptor's steps and the selection of its current value (stored as is).
    void FillFromDescriptor(YValueDescriptor* descriptor);

    int32_t GetSelection() const { return selection.Get(); }
    bool UsesOwnStorage() const { return selection.IsOwnStorage(); }
    int32_t GetHotItem() const { return hot; }
    int32_t GetItemCount() const { return items.GetCount(); }
    const SelectorItem& GetItem(int32_t index) const { return items[index]; }
    // The first item whose cell holds the point (control coordinates), or -1.
    int32_t ItemAt(const YPoint& point) const;
    // The step of a descriptor's current position, halves to even (0 with fewer than 2 steps).
    static int32_t StepOfPosition(const YValueDescriptor& descriptor);

    // Grid mode's column count; the owner sets it before the first layout (1 or more counts).
    int32_t Columns = 1;
    // Added to the largest item's width and height when measuring (not scaled).
    int32_t ItemMargin = 2;
    bool GridMode = false;

private:
    void ClearItems();
    void SelectByUser(int32_t index);
    void TrackHover(const YPoint& point);
    int32_t ColumnCount() const;
    // The selection limited to the items; the descriptor's step then follows it.
    void ClampSelection();
    void PaintSelected(YDrawer& drawer, YRect& cell, YColor color);

    SelectorItemList items;
    YBinding<int32_t> selection;
    int32_t hot = -1;
};
