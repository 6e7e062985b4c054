#pragma once
// The Presets window's preset list and the parts of the window that fill it: the list control
// (YPresetListBox), its rows (PresetListItem), the folder tree that takes presets dropped on a
// folder (YPresetFolderTree), the fill of one folder's presets, the folder captions with their
// preset counts, and the stable sorts of rows.
//
//     int32_t renamed = FillPresetList(window, *folder, PresetListWalk::Subtree, &filter);
//     UpdateFolderCaptions(*window.rootNode, &filter);    // "Pads (2 of 7)"
//
// Rules:
// - A row links its preset element without owning it; rows live from one fill to the next.
// - The counts of a folder are the presets at any depth below it; the root's leave out the
//   top-level "Randomizer" and "Randomizer Multi" folders, shown or not. A search counts the
//   presets whose name and information (joined by a blank) hold every word.
// - A name that repeats one seen before in the same fill is changed until it is new: "" becomes
//   "X", a last capital 'A' to 'Y' is raised by one ("PAD" becomes "PAE"), anything else gets
//   " A" ("Drum Z" becomes "Drum Z A"); after 100 tries the last name is kept as it is.
// - A preset whose caption the target refuses gets no row; it still counts in the captions.
// - Drags of the type "preset" move the tree's highlight from folder to folder without changing
//   the list; a drop on a folder moves the dragged preset to the end of that folder, and the
//   highlight returns to the folder the list shows when the drag ends.
// GUI thread only.

#include <cstdint>

#include "controls/lists/YListBox.h"
#include "controls/lists/YTextListItem.h"
#include "core/YArray.h"
#include "core/YString.h"
#include "presets/window/PresetFolderTree.h"

class PresetsWindow;
class SearchFilter;
class YElement;

// The drag type of presets dragged out of the list.
extern const YString PresetDragType;  // "preset"

// One row: the caption painter the target made and the preset it shows.
class PresetListItem : public YTextListItem {
public:
    PresetListItem() = default;
    PresetListItem(const YTextPainterPtr& caption, YElement* shown) : YTextListItem(caption), preset(shown) {}

    YElement* preset = nullptr;  // not owned
};

class YPresetListBox : public YListBox {
public:
    // An empty list of its own rows; rows are dragged out as "preset".
    YPresetListBox(YControl* parent, const YString& id, PresetsWindow* window);
    ~YPresetListBox() override;

    // The list's own end of a drag, then the tree's highlight back on the shown folder and the
    // window actualised.
    void DragFinished(YControl* target, const YString& data, const YPoint& point, bool accepted) override;

    // The rows, deleted by every fill.
    PtrArray<YListBoxItem>& Items() { return *rows; }
    void ClearItems();
    PresetListItem* GetPresetItem(int32_t index);
    void SetMovable(bool on);
    // The fill measured every caption (single-line captions): the list need not measure again.
    void SetKnownItemSizes(int32_t widest, int32_t tallest);
    bool GetKnownItemSizes(int32_t& widest, int32_t& tallest) override;

    PresetsWindow* window = nullptr;  // not owned

private:
    PtrArray<YListBoxItem>* rows = nullptr;  // owned by the item source
    int32_t knownWidest = 0;
    int32_t knownTallest = 0;
    bool sizesKnown = false;
};

class YPresetFolderTree : public YPresetFolderTreeView {
public:
    YPresetFolderTree(YControl* parent, const YString& id, PresetsWindow* window);
    ~YPresetFolderTree() override;

    // Accepts "preset" over a row, whose folder becomes the highlight (without the selection
    // event).
    bool DragOver(YControl* source, const YString& data, const YPoint& point) override;
    // Moves the list's selected preset into the folder of the row under the point; false when
    // the point is over no row.
    bool Drop(YControl* source, const YString& data, const YPoint& point) override;

    PresetsWindow* window = nullptr;  // not owned
};

enum class PresetListWalk { Subtree, DirectPresets };

// Adds a row per shown preset of the folder (its whole subtree, or its own presets) to the
// window's list; the list's column width follows the widest caption; sorted by caption while
// the window sorts by name. Returns the number of presets whose name it changed.
int32_t FillPresetList(PresetsWindow& window, YElement& folder, PresetListWalk walk, const SearchFilter* filter);

// The caption of the node and of every node below it: the name ("Root" for the root) and the
// count in dimmed italics.
void UpdateFolderCaptions(PresetFolderNode& node, const SearchFilter* filter);
// The styled text of one node's caption: "<p singleline=1>Name <alpha value=120><i>(7)", with a
// filter "(2 of 7)"; the name escaped.
YString FolderCaptionMarkup(const PresetFolderNode& node, const SearchFilter* filter);

// The presets at any depth below the folder (total) and those whose "name info" the filter
// matches (total without a filter).
void CountFolderPresets(const YElement& folder, const SearchFilter* filter, int32_t& total, int32_t& matching);

// Stable sort of rows by their own comparison (CompareItem).
void SortListItems(YListBoxItem** items, int32_t count);
