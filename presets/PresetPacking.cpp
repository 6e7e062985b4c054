/*
 * Shrinks presets to a few attributes plus their own compressed serialisation, and restores them
 * from it. PackPresetTree first dissolves the sub-folders of the exchange folder, then walks the
 * tree in document order and rewrites presets in place. The "compressed" attribute links both
 * directions: packing passes over a named preset that has it, and unpacking reads the stored value
 * only when it is there.
 */
#include "presets/PresetPacking.h"

#include "core/YFileStream.h"
#include "presets/PresetTree.h"
#include "text/YElement.h"

namespace {

const YString ExchangeFolderName("ONLINE EXCHANGE");
const YKey InfoKey("info");
const YKey FavouriteKey("Favourite");
constexpr int32_t SharedAttributeLimit = 100;

YElement* FindExchangeFolder(YElement& tree)
{
    const YVariant name(ExchangeFolderName);
    for (YElement* child = tree.firstChild; child; child = child->nextSibling) {
        if (!IsPresetFolder(*child))
            continue;
        const AttributeNode* node = child->FindAttribute(FolderNameKey);
        if (node != nullptr && node->value.Compare(name) == 0)
            return child;
    }
    return nullptr;
}

YElement* FirstFolder(YElement& folder)
{
    for (YElement* child = folder.firstChild; child; child = child->nextSibling)
        if (IsPresetFolder(*child))
            return child;
    return nullptr;
}

// Dissolves the folders of the exchange folder one after another; folders that their content
// brings along are dissolved in later rounds. True when it dissolved any.
bool FlattenExchangeFolder(YElement& tree)
{
    YElement* exchange = FindExchangeFolder(tree);
    if (exchange == nullptr)
        return false;
    bool changed = false;
    // Each round searches from the first child again, because the moves change the list. E, A[a1,
    // B[b1], a2] becomes E, a1, B[b1], a2 and then E, a1, a2, b1, so b1 ends up behind a2.
    while (YElement* folder = FirstFolder(*exchange)) {
        while (YElement* child = folder->firstChild) {
            folder->RemoveChild(child, true);
            exchange->AppendChild(child);
        }
        exchange->RemoveChild(folder);
        changed = true;
    }
    return changed;
}

void PackOnePreset(YElement& preset)
{
    const YString name = preset.GetAttributeText(PresetNameKey);
    const YString info = preset.GetAttributeText(InfoKey);
    // Presence alone counts, so Favourite='0' also comes out as set on the packed element.
    const bool favourite = preset.FindAttribute(FavouriteKey) != nullptr;
    const bool exchanged = preset.FindAttribute(ExchangeIndexKey) != nullptr;

    YMemoryStream plain;
    // Saved before Clear: afterwards this buffer alone holds the settings, the children and the
    // original attribute values.
    preset.SaveYBX(plain, false);

    // Clear keeps the links to parent and siblings.
    preset.Clear();
    preset.SetAttribute(PresetNameKey, YVariant(name));
    if (!info.IsEmpty())
        preset.SetAttribute(InfoKey, YVariant(info));
    YVariant yes;
    yes.SetBool(true);
    preset.SetAttribute(CompressedKey, yes);
    if (favourite)
        preset.SetAttribute(FavouriteKey, yes);
    if (exchanged) {
        YVariant zero;
        zero.SetInt32(0);
        preset.SetAttribute(ExchangeIndexKey, zero);
    }
    preset.SetValueBuffer(plain.GetData(), plain.GetLength(), true);
}

// The element that follows the element in document order once its subtree is left out.
YElement* NextSkippingSubtree(YElement* element, const YElement& root)
{
    // The element must be the root or lie below it, since the climb ends only there or at a next
    // sibling.
    while (element != &root && element->nextSibling == nullptr)
        element = element->parent;
    return element == &root ? nullptr : element->nextSibling;
}

}  // namespace

int32_t PackPresetTree(YElement& tree)
{
    int32_t count = FlattenExchangeFolder(tree) ? 1 : 0;
    // The root itself may be a preset (a tree of one preset).
    YElement* element = &tree;
    while (element != nullptr) {
        if (!IsPresetElement(*element)) {
            element = element->firstChild != nullptr ? element->firstChild : NextSkippingSubtree(element, tree);
            continue;
        }
        // Taken now because the element may be deleted below. Presets nested in a preset are
        // skipped, as they are stored along with it.
        YElement* next = element == &tree ? nullptr : NextSkippingSubtree(element, tree);
        if (element->FindAttribute(PresetNameKey) == nullptr) {
            if (element->firstAttribute != nullptr || element->HasChildren())
                return 0;
            if (element == &tree)
                return count;
            // Not added to the count: a tree that only loses empty presets gives 0.
            element->Delete();
        } else if (element->FindAttribute(CompressedKey) == nullptr) {
            PackOnePreset(*element);
            ++count;
        }
        element = next;
    }
    return count;
}

void UnpackCompressedPreset(const YElement& preset, YElement& out)
{
    if (preset.FindAttribute(CompressedKey) == nullptr) {
        out.Assign(preset);
        return;
    }
    YMemoryStream stream;
    preset.WriteValueBufferTo(stream, false);
    out.Load(stream);
}

void CopySharedAttributes(const YElement& preset, YElement& out)
{
    for (int32_t i = 0; i < SharedAttributeLimit; ++i) {
        const YKey key(YString("SharedAttribute") + YString::FromInteger(i));
        // The preset's own value wins, number by number; otherwise only the direct parent is
        // asked. With 0 and 2 on the folder, an own 1 gives all three, and without it the copying
        // ends after 0.
        if (const AttributeNode* own = preset.FindAttribute(key)) {
            out.SetAttribute(key, own->value);
            continue;
        }
        if (preset.parent == nullptr)
            return;
        const AttributeNode* shared = preset.parent->FindAttribute(key);
        if (shared == nullptr)
            return;
        out.SetAttribute(key, shared->value);
    }
}
