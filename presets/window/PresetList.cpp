/*
 * Fills the window's preset list from a folder of the tree, handles the drag of a preset onto a
 * folder, and writes the folder captions with their counts. FillPresetList walks the folder, drops
 * what the favourites switch or the search filter excludes, repairs duplicate names where allowed,
 * and adds a row for each preset the target can caption. Rows and folder nodes point into the
 * manager's element tree, so they have to be renewed when that tree is reloaded. During a drag the
 * folder tree selects the folder under the pointer, and the list restores the selection when the
 * drag ends.
 */
#include "presets/window/PresetList.h"

#include <algorithm>
#include <memory>
#include <cstdint>
#include <vector>

#include "controls/ControlInternals.h"
#include "controls/YListItemSource.h"
#include "controls/YPresetable.h"
#include "core/CharFold.h"
#include "core/YShortString.h"
#include "core/YFormatter.h"
#include "presets/PresetPacking.h"
#include "presets/PresetTree.h"
#include "presets/PresetWalk.h"
#include "presets/YPresetManager.h"
#include "presets/window/PresetsWindow.h"
#include "text/ElementSearch.h"
#include "text/SearchFilter.h"
#include "text/XmlEscape.h"
#include "text/YElement.h"

const YString PresetDragType("preset");

namespace {

constexpr uint8_t LeftAligned = 1;
constexpr int32_t ColumnWidthExtra = 10;
constexpr int32_t MaximumRenameAttempts = 100;

const YKey InfoKey("info");
const YKey FavouriteKey("Favourite");

// The text a search looks at: the name, a blank and the information.
YString SearchableText(const YElement& preset)
{
    YString text = preset.GetAttributeText(PresetNameKey);
    // Keeps the last word of the name and the first of the information from running together into
    // a false match.
    text.AppendChar(u' ');
    text.Append(preset.GetAttributeText(InfoKey));
    return text;
}

// The names seen so far in one fill, compared without case (CompareNoCase): an open-addressing
// table of indices into the names, hashed on the same folded characters, so that each name of a
// large folder is looked up in constant time and mostly by its hash alone.
class SeenNames {
public:
    explicit SeenNames(size_t expected)
    {
        // The capacity stays a power of two, because the lookups use capacity - 1 as a bit mask.
        // For 20 expected names it goes 16, 32, 64, the first value not below 40.
        size_t capacity = 16;
        while (capacity < 2 * expected)
            capacity *= 2;
        slots.assign(capacity, -1);
        names.reserve(expected);
        hashes.reserve(expected);
    }
    bool Contains(const YString& name) const { return Find(name, Hash(name)) >= 0; }
    // False when the name was seen before.
    bool Add(const YString& name)
    {
        const uint32_t hash = Hash(name);
        // SIZE_MAX marks a name that is already present; no slot has that index.
        const size_t slot = size_t(Find(name, hash) < 0 ? FreeSlot(hash) : SIZE_MAX);
        if (slot == SIZE_MAX)
            return false;
        // Taken before the push, so the size is the index the new name is about to get.
        slots[slot] = int32_t(names.size());
        names.push_back(name);
        hashes.push_back(hash);
        // Grows at half full: with 16 slots the eighth name doubles the table to 32. The probing
        // loops stop only at a match or a free slot, so the table must never fill up.
        if (2 * names.size() >= slots.size())
            Grow();
        return true;
    }

private:
    static uint32_t Hash(const YString& name) noexcept
    {
        uint32_t h = 0;
        // Folds each character so that names CompareNoCase finds equal get the same hash; without
        // that, duplicates differing in case would be missed.
        for (int32_t i = 0; i < name.Length(); ++i)
            h = HashKeyStep(h, FoldCharacter(name.CharAt(i)));
        return HashKeyFinish(h, name.IsEmpty());
    }
    // The index of the equal name, or -1.
    int32_t Find(const YString& name, uint32_t hash) const noexcept
    {
        const size_t mask = slots.size() - 1;
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            const int32_t index = slots[i];
            if (index < 0)
                return -1;
            // The stored hash is compared first, so the names themselves are compared only when
            // the hashes agree.
            if (hashes[size_t(index)] == hash && names[size_t(index)].CompareNoCase(name) == 0)
                return index;
        }
    }
    size_t FreeSlot(uint32_t hash) const noexcept
    {
        const size_t mask = slots.size() - 1;
        size_t i = hash & mask;
        while (slots[i] >= 0)
            i = (i + 1) & mask;
        return i;
    }
    void Grow()
    {
        // Only the slots are rebuilt. Names keep their indices, and the stored hashes save folding
        // the texts again.
        slots.assign(slots.size() * 2, -1);
        for (size_t index = 0; index < names.size(); ++index)
            slots[FreeSlot(hashes[index])] = int32_t(index);
    }

    std::vector<int32_t> slots;  // -1: free
    std::vector<YString> names;
    std::vector<uint32_t> hashes;
};

// The next candidate for a name that is taken.
YString NextName(const YString& name)
{
    const int32_t n = name.Length();
    if (n == 0)
        return YString("X");
    const char16_t last = name.CharAt(n - 1);
    if (last >= u'A' && last <= u'Y') {
        YString raised = name.Left(n - 1);
        raised.AppendChar(char16_t(last + 1));
        return raised;
    }
    return name + YString(" A");
}

// Makes the preset's name unique among the names seen; true when it changed.
bool RepairDuplicateName(YElement& preset, YString name, SeenNames& seen)
{
    // Tests and records in one step, so the first preset with a name keeps it.
    if (seen.Add(name))
        return false;
    // With three presets named "Lead", the second becomes "Lead A"; the third finds that taken as
    // well and becomes "Lead B". The limit bounds the search to 100 candidates.
    for (int32_t attempt = 0; attempt < MaximumRenameAttempts && seen.Contains(name); ++attempt)
        name = NextName(name);
    preset.SetAttribute(PresetNameKey, YVariant(name));
    seen.Add(name);
    return true;
}

// The caption the target makes for the preset, from its unpacked settings when it asks for
// them; false when it gives none.
bool MakeCaption(YPresetable& target, YElement& preset, PresetsWindow& window, YTextPainterPtr& painter)
{
    if (target.NeedsUnpackedCaption() && preset.FindAttribute(CompressedKey) != nullptr) {
        // Unpacked into a temporary element, so the preset in the tree stays compressed.
        YElement unpacked;
        UnpackCompressedPreset(preset, unpacked);
        return target.GetPresetCaption(unpacked, painter, &window);
    }
    return target.GetPresetCaption(preset, painter, &window);
}

// Walks the folder's presets for a fill: its own children, or its whole subtree in document
// order without the folders the tree leaves out (trees stay within the readers' depth, so the
// walk may recurse).
template <class Visit>
void WalkPresets(YElement& folder, PresetListWalk walk, Visit&& visit)
{
    for (YElement* child = folder.firstChild; child != nullptr; child = child->nextSibling) {
        if (walk == PresetListWalk::DirectPresets) {
            // Visits every child, folders included; the visitor has to pick out the presets
            // itself.
            visit(*child);
            continue;
        }
        // Skipping here also leaves out everything below the hidden folder.
        if (IsHiddenPresetFolder(*child))
            continue;
        visit(*child);
        if (child->HasChildren())
            WalkPresets(*child, walk, visit);
    }
}

// The first child folder whose "Name" is the name (exactly, as the walk finds these folders).
const YElement* ChildFolderNamed(const YElement& folder, const YString& name)
{
    for (const YElement* child = folder.firstChild; child != nullptr; child = child->nextSibling) {
        if (IsPresetFolder(*child) && child->GetAttributeText(FolderNameKey) == name)
            return child;
    }
    return nullptr;
}

}  // namespace

// ----- the list ----------------------------------------------------------------------------------

YPresetListBox::YPresetListBox(YControl* parent, const YString& id, PresetsWindow* owner)
    : YListBox(parent, id), window(owner)
{
    // The source is told that it owns the rows and the flag below that the list owns the source,
    // so the destructor has nothing of its own to delete.
    rows = new PtrArray<YListBoxItem>;
    itemSource = new YListItemArray(rows, ListItemOwnership::Owned);
    listBoxFlags |= OwnsItemSource | DragOut;
    dragType = PresetDragType;
}

YPresetListBox::~YPresetListBox() = default;

PresetListItem* YPresetListBox::GetPresetItem(int32_t index)
{
    // The cast relies on every row being a PresetListItem, which is the type FillPresetList adds.
    // An index out of range gives null.
    return index >= 0 && index < rows->GetCount() ? static_cast<PresetListItem*>((*rows)[index]) : nullptr;
}

void YPresetListBox::ClearItems()
{
    for (int32_t i = 0; i < rows->GetCount(); ++i)
        delete (*rows)[i];
    rows->Clear(false);
    // The remembered sizes were measured on the rows just deleted.
    sizesKnown = false;
}

void YPresetListBox::SetKnownItemSizes(int32_t widest, int32_t tallest)
{
    knownWidest = widest;
    knownTallest = tallest;
    sizesKnown = true;
}

// Returns false and leaves both arguments alone until a fill has stored its measurements.
bool YPresetListBox::GetKnownItemSizes(int32_t& widest, int32_t& tallest)
{
    if (!sizesKnown)
        return false;
    widest = knownWidest;
    tallest = knownTallest;
    return true;
}

void YPresetListBox::SetMovable(bool on)
{
    listBoxFlags = on ? uint8_t(listBoxFlags | ItemMovable) : uint8_t(listBoxFlags & ~ItemMovable);
}

// Hovering over the folder tree moved its selection to the folder under the pointer. Once the drag
// is over, accepted or not, the selection goes back to the folder the list shows, and the window
// is refreshed.
void YPresetListBox::DragFinished(YControl* target, const YString& data, const YPoint& point, bool accepted)
{
    YListBox::DragFinished(target, data, point, accepted);
    if (window == nullptr)
        return;
    YPresetFolderTree* tree = window->folderTree;
    if (window->listFolder != nullptr && tree != nullptr && window->listFolder != tree->GetSelectedNode())
        tree->SelectNode(window->listFolder);
    window->Actualise();
}

// ----- the tree's side of a drag ----------------------------------------------------------------

YPresetFolderTree::YPresetFolderTree(YControl* parent, const YString& id, PresetsWindow* owner)
    : YPresetFolderTreeView(parent, id), window(owner)
{
}

YPresetFolderTree::~YPresetFolderTree() = default;

bool YPresetFolderTree::DragOver(YControl*, const YString& data, const YPoint& point)
{
    // Accepts only presets, and only while there are rows with a height to find one under the
    // pointer.
    if (data.CompareNoCase(PresetDragType) != 0 || GetRowCount() == 0 || rowHeight < 1)
        return false;
    PresetFolderNode* node = GetRowNode(RowAt(point));
    if (node == nullptr)
        return false;
    // The selection shows where the preset would land; it is set only when the pointer reaches
    // another folder, not on each move.
    if (node != GetSelectedNode())
        SelectNode(node);
    return true;
}

bool YPresetFolderTree::Drop(YControl*, const YString&, const YPoint& point)
{
    // The row is worked out again from the drop point, so the conditions on rows and height are
    // repeated.
    PresetFolderNode* node = GetRowCount() > 0 && rowHeight >= 1 ? GetRowNode(RowAt(point)) : nullptr;
    if (node == nullptr)
        return false;
    if (window != nullptr)
        window->MovePresetToFolder(node);
    return true;
}

// ----- filling -------------------------------------------------------------------------------------

int32_t FillPresetList(PresetsWindow& window, YElement& folder, PresetListWalk walk, const SearchFilter* filter)
{
    YPresetListBox& list = *window.presetList;
    YPresetable* target = window.manager->target;
    // Names are repaired only in a plain fill: a filter shows just part of the folder, and with
    // autoOpen set the tree is left as it is.
    const bool repair = window.IsNamed() && filter == nullptr && !window.autoOpen;
    // The direct children are only a size hint; when the walk covers the subtree and meets more
    // names, the table grows.
    SeenNames seen(repair ? size_t(folder.childCount) : 0);
    int32_t changed = 0;
    int32_t widest = 0;
    int32_t tallest = 0;
    controlinternals::MeasuringDrawer measuring(list);
    WalkPresets(folder, walk, [&](YElement& preset) {
        if (!IsPresetElement(preset))
            return;
        // The attribute's presence decides, whatever its value.
        const bool favourite = preset.FindAttribute(FavouriteKey) != nullptr;
        if (window.favouritesOnly && !favourite)
            return;
        if (window.IsNamed()) {
            const YString name = preset.GetAttributeText(PresetNameKey);
            // Checked before the caption is made, so presets that do not match are never unpacked
            // for it.
            if (filter != nullptr && !filter->Matches(SearchableText(preset)))
                return;
            // Comes before the caption, so that a target showing the name reads the repaired one.
            if (repair && RepairDuplicateName(preset, name, seen))
                ++changed;
        }
        YTextPainterPtr painter;
        if (target == nullptr || !MakeCaption(*target, preset, window, painter) || painter.IsEmpty())
            return;
        // Set before measuring, so that the width includes the heart.
        if (window.IsNamed() && favourite)
            painter.Edit().SetStdIcon(StdIcon::HeartFull);
        int32_t width = 0;
        int32_t height = 0;
        painter->GetSize(painter, measuring.Get(), width, height);
        widest = std::max(widest, width);
        tallest = std::max(tallest, height);
        painter.Edit().layoutFlags |= TextLayout::SingleLine;
        // The row is given the element's address, so the list must be cleared before that element
        // is deleted.
        list.Items().Add(new PresetListItem(painter, &preset));
    });
    // Without any rows the column is just the extra width, 10.
    list.columnWidth = widest + ColumnWidthExtra;
    list.SetKnownItemSizes(widest, tallest);
    // Also ensures that there is a first item whose address can be taken.
    if (window.sortByName && list.Items().GetCount() > 1)
        SortListItems(&list.Items()[0], list.Items().GetCount());
    return changed;
}

void SortListItems(YListBoxItem** items, int32_t count)
{
    if (count < 2)
        return;
    // Stable, so that equal items keep the order of the walk. The test is strictly greater because
    // the sort requires that equal items compare false both ways.
    std::stable_sort(items, items + count, [](YListBoxItem* a, YListBoxItem* b) { return b->CompareItem(*a) > 0; });
}

// ----- folder captions -------------------------------------------------------------------------------

void CountFolderPresets(const YElement& folder, const SearchFilter* filter, int32_t& total, int32_t& matching)
{
    total = folder.CountDescendants(PresetElementName);
    if (filter == nullptr) {
        // Without a filter everything matches, so callers can use either number.
        matching = total;
        return;
    }
    matching = int32_t(folder.CountMatching(PresetElementName, PresetNameKey, InfoKey, *filter));
}

YString FolderCaptionMarkup(const PresetFolderNode& node, const SearchFilter* filter)
{
    int32_t total = 0;
    int32_t matching = 0;
    if (node.folder != nullptr) {
        CountFolderPresets(*node.folder, filter, total, matching);
        // The randomizer folders are looked up directly below the root, so only the root's numbers
        // are corrected. With 50 presets in all and 8 in a randomizer folder, the root shows 42.
        if (node.folder->parent == nullptr) {
            for (const YString* name : {&RandomizerFolderName, &RandomizerMultiFolderName}) {
                const YElement* randomizer = ChildFolderNamed(*node.folder, *name);
                if (randomizer == nullptr)
                    continue;
                int32_t innerTotal = 0;
                int32_t innerMatching = 0;
                CountFolderPresets(*randomizer, filter, innerTotal, innerMatching);
                total -= innerTotal;
                matching -= innerMatching;
            }
        }
    }
    // The name goes into markup, so its special characters are escaped.
    const YString shown = EscapeXmlText(node.IsRoot() ? YString("Root") : node.name);
    // With a filter the caption reads like "Bass (3 of 12)", without one like "Bass (12)".
    if (filter != nullptr)
        return FormatText(YString("<p singleline=1>{0} <alpha value=120><i>({1} of {2})"), shown, matching, total);
    return FormatText(YString("<p singleline=1>{0} <alpha value=120><i>({1})"), shown, total);
}

// Gives the node a new painter and then does the same for its children, so a call on the root
// refreshes the whole tree. Each node counts its own subtree anew.
void UpdateFolderCaptions(PresetFolderNode& node, const SearchFilter* filter)
{
    const YString text = FolderCaptionMarkup(node, filter);
    YTextPainterPtr painter = MakeTextPainter(YString(), TextLayout::SingleLine);
    YTextPainter& edit = painter.Edit();
    edit.alignment = LeftAligned;
    edit.SetStmlText(text);
    node.painter = painter;
    for (int32_t i = 0; i < node.GetChildCount(); ++i)
        UpdateFolderCaptions(*node.GetChild(i), filter);
}
