/*
 * Supplies the names that preset trees and their files are built from, and measures how deep an
 * element lies and how deep its subtree goes. The element names decide what counts as a preset or
 * a folder, and the packing code relies on the same tests and keys. Both measurements are loops
 * over the parent, child and sibling links.
 */
#include "presets/PresetTree.h"

#include "core/Paths.h"
#include "core/SpecialFolders.h"
#include "text/YElement.h"

const YString PresetElementName("preset");
const YString FolderElementName("Directory");
const YKey PresetNameKey("name");
const YKey FolderNameKey("Name");
const YKey ExchangeIndexKey("ExchangeIndex");
const YKey CompressedKey("compressed");

bool IsPresetElement(const YElement& element)
{
    return element.IsNamed(PresetElementName);
}

bool IsPresetFolder(const YElement& element)
{
    return element.IsNamed(FolderElementName);
}

YString GetPresetRootName(const YString& typeName)
{
    return typeName + YString("presets");
}

YString GetPresetFileName(const YString& typeName)
{
    return typeName + YString(".presets");
}

YString GetOldPresetFileName(const YString& typeName)
{
    return typeName + YString("presets.xml");
}

YString GetOldPresetFilePath(const YString& presetFilePath)
{
    // A path ending in "pads.presets" becomes one ending in "padspresets.xml", in the same folder.
    return RemoveFileExtension(presetFilePath) + YString("presets.xml");
}

YString GetPresetDataFolder(bool machineWide)
{
    return NormalizePath(GetSpecialFolder(machineWide ? SpecialFolderData : SpecialFolderUserData));
}

int32_t PresetTreeLevelOf(const YElement& element)
{
    // An element without a parent is a root, so counting starts at 1.
    int32_t level = 1;
    for (const YElement* up = element.parent; up != nullptr; up = up->parent)
        ++level;
    return level;
}

int32_t PresetSubtreeLevels(const YElement& element)
{
    // Iterative: imported trees may be deeper than the stack allows for recursion.
    int32_t deepest = 1;
    int32_t level = 1;
    const YElement* node = &element;
    for (;;) {
        if (node->firstChild != nullptr) {
            node = node->firstChild;
            deepest = ++level > deepest ? level : deepest;
            continue;
        }
        // Only climbing lowers the level; a step to a sibling keeps it. For A[B, C[D]] the level
        // runs 1, 2, 2, 3 and the result is 3. Stopping at the starting element keeps its own
        // siblings out of the count.
        while (node != &element && node->nextSibling == nullptr) {
            node = node->parent;
            --level;
        }
        if (node == &element)
            return deepest;
        node = node->nextSibling;
    }
}

void InitPresetTree(YElement& root, const YString& typeName)
{
    // Cleared first, so that no old children or attributes remain under the new root name.
    root.Clear();
    root.name = GetPresetRootName(typeName);
    root.value = YVariant(YString());
}

void SavePresetTree(const YElement& tree, const YString& path, bool deflate)
{
    // YElement::Save writes XML instead of YBX while the "DisableYBX" setting is on, through
    // "<path>.~tmp" and a rename.
    tree.Save(path, deflate);
}
