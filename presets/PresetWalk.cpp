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

// The first folder of the name directly in the folder; a folder without a "Name" is the folder
// named by the empty text, as the walk sorts it and a reference names it.
YElement* FindFolder(const YElement& folder, const YString& name)
{
    for (YElement* child = folder.firstChild; child; child = child->nextSibling)
        if (IsPresetFolder(*child) && FolderName(*child) == name)
            return child;
    return nullptr;
}

// The first preset of the name directly in the folder (a preset without a "name" has a
// position reference instead).
YElement* FindPreset(const YElement& folder, const YString& name)
{
    for (YElement* child = folder.firstChild; child; child = child->nextSibling) {
        if (!IsPresetElement(*child))
            continue;
        const AttributeNode* node = child->FindAttribute(PresetNameKey);
        if (node != nullptr && node->value.ToText() == name)
            return child;
    }
    return nullptr;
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
    const auto found = std::find(list.begin(), list.end(), &preset);
    const int64_t position = found == list.end() ? -1 : found - list.begin();
    return YString("~") + YString::FromInteger(position);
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
    const YElement* folder = &root;
    int32_t start = 0;
    for (;;) {
        const int32_t tilde = reference.FindChar(u'~', start);
        if (tilde < 0)
            break;
        folder = FindFolder(*folder, reference.Mid(start, tilde - start));
        if (folder == nullptr)
            return -1;
        start = tilde + 1;
    }
    const YElement* preset = FindPreset(*folder, reference.Mid(start));
    if (preset == nullptr)
        return -1;
    const auto found = std::find(list.begin(), list.end(), preset);
    return found == list.end() ? -1 : static_cast<int32_t>(found - list.begin());
}
