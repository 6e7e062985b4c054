#include "presets/PresetWalk.h"

#include <algorithm>
#include <atomic>

#include "gui/GuiSettings.h"
#include "presets/PresetTree.h"
#include "text/YElement.h"

const YString RandomizerFolderName("Randomizer");
const YString RandomizerMultiFolderName("Randomizer Multi");

namespace {

YString FolderName(const YElement& folder)
{
    return folder.GetAttributeText(FolderNameKey);
}

// The first folder of the name directly in the folder (compared exactly, as the walk's roles
// are fixed names), or null.
const YElement* FindFolderNamed(const YElement& folder, const YString& name)
{
    for (const YElement* child = folder.firstChild; child; child = child->nextSibling)
        if (IsPresetFolder(*child) && FolderName(*child) == name)
            return child;
    return nullptr;
}

// A folder without a "Name" is the folder named by the empty text, as the walk sorts it and a
// reference names it.
bool IsFolderNamed(const YElement& child, const YString& name)
{
    return IsPresetFolder(child) && FolderName(child) == name;
}

bool IsPresetNamed(const YElement& child, const YString& name)
{
    if (!IsPresetElement(child))
        return false;
    const AttributeNode* node = child.FindAttribute(PresetNameKey);
    return node != nullptr && node->value.ToText() == name;
}

int32_t PositionIn(const std::vector<YElement*>& list, const YElement* preset)
{
    const auto found = std::find(list.begin(), list.end(), preset);
    return found == list.end() ? -1 : static_cast<int32_t>(found - list.begin());
}

// The list position of the first preset in document order whose folders below the root and own
// name are the parts of the path (split at every '~'), or -1. Folders of one name are all looked
// into, in stored order, so a folder that shares its name with an earlier one is still reached;
// each folder is met at most once, and no recursion is needed for deep trees.
int32_t FindPresetByPath(const YElement& root, const std::vector<YElement*>& list, const YString& path)
{
    struct Step {
        const YElement* folder;
        int32_t start;  // where the folder's part of the path begins
    };
    std::vector<Step> pending{{&root, 0}};
    while (!pending.empty()) {
        const Step step = pending.back();
        pending.pop_back();
        const int32_t tilde = path.FindChar(u'~', step.start);
        if (tilde < 0) {
            const YString name = path.Mid(step.start);
            for (const YElement* child = step.folder->firstChild; child; child = child->nextSibling)
                if (IsPresetNamed(*child, name))
                    if (const int32_t position = PositionIn(list, child); position >= 0)
                        return position;
            continue;
        }
        // Pushed last to first, so that the first folder of the name is looked into first.
        const YString part = path.Mid(step.start, tilde - step.start);
        const size_t firstPushed = pending.size();
        for (const YElement* child = step.folder->firstChild; child; child = child->nextSibling)
            if (IsFolderNamed(*child, part))
                pending.push_back({child, tilde + 1});
        std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(firstPushed), pending.end());
    }
    return -1;
}

// '~', an optional '-' and at least one digit, and nothing else: the reference of a preset known
// by its position. Any other text that begins with '~' is a path whose first folder has an empty
// name.
bool IsPositionReference(const YString& reference)
{
    if (reference.IsEmpty() || reference[0] != u'~')
        return false;
    int32_t i = 1;
    if (i < reference.Length() && reference[i] == u'-')
        ++i;
    if (i >= reference.Length())
        return false;
    for (; i < reference.Length(); ++i)
        if (reference[i] < u'0' || reference[i] > u'9')
            return false;
    return true;
}

YString PositionReference(const YElement& preset, const std::vector<YElement*>& list)
{
    return YString("~") + YString::FromInteger(PositionIn(list, &preset));
}

// An optional '-' and the digits up to the first other character; digits beyond the 32-bit
// range count as outside every list.
int64_t ReadPosition(const YString& text, int32_t start)
{
    bool negative = false;
    int32_t i = start;
    if (i < text.Length() && text[i] == u'-') {
        negative = true;
        ++i;
    }
    int64_t value = 0;
    for (; i < text.Length() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + (text[i] - u'0');
        if (value > INT32_MAX)
            return -1;
    }
    return negative ? -value : value;
}

}  // namespace

void CollectPresets(const YElement& folder, std::vector<YElement*>& list, SkipRandomizer skip)
{
    const YElement* randomizer = nullptr;
    const YElement* randomizerMulti = nullptr;
    if (skip == SkipRandomizer::Yes && !SecretFeatures.load()) {
        randomizer = FindFolderNamed(folder, RandomizerFolderName);
        randomizerMulti = FindFolderNamed(folder, RandomizerMultiFolderName);
    }
    std::vector<const YElement*> folders;
    for (YElement* child = folder.firstChild; child; child = child->nextSibling) {
        if (IsPresetElement(*child))
            list.push_back(child);
        else if (IsPresetFolder(*child) && child != randomizer && child != randomizerMulti)
            folders.push_back(child);
    }
    std::stable_sort(folders.begin(), folders.end(), [](const YElement* a, const YElement* b) {
        return FolderName(*a).CompareNoCase(FolderName(*b)) < 0;
    });
    for (const YElement* sub : folders)
        CollectPresets(*sub, list, SkipRandomizer::No);
}

YString GetPresetReference(const YElement& preset, const std::vector<YElement*>& list)
{
    if (const AttributeNode* name = preset.FindAttribute(PresetNameKey)) {
        YString reference = name->value.ToText();
        for (const YElement* folder = preset.parent; folder != nullptr && folder->parent != nullptr;
             folder = folder->parent)
            reference = FolderName(*folder) + YString("~") + reference;
        // An empty name on the top level would give the empty reference, which names nothing.
        if (!reference.IsEmpty())
            return reference;
    }
    return PositionReference(preset, list);
}

int32_t FindPresetIndex(const YElement& root, const std::vector<YElement*>& list, const YString& reference)
{
    if (reference.IsEmpty())
        return -1;
    if (IsPositionReference(reference)) {
        const int64_t position = ReadPosition(reference, 1);
        return position >= 0 && position < static_cast<int64_t>(list.size()) ? static_cast<int32_t>(position) : -1;
    }
    return FindPresetByPath(root, list, reference);
}
