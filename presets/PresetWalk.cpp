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

YElement* FindChild(const YElement& folder, bool wantFolder, const YKey& key, const YString& name)
{
    for (YElement* child = folder.firstChild; child; child = child->nextSibling) {
        const bool matches = wantFolder ? IsPresetFolder(*child) : IsPresetElement(*child);
        if (!matches)
            continue;
        const AttributeNode* node = child->FindAttribute(key);
        if (node != nullptr && node->value.ToText() == name)
            return child;
    }
    return nullptr;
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
        return reference;
    }
    const auto found = std::find(list.begin(), list.end(), &preset);
    const int64_t position = found == list.end() ? -1 : found - list.begin();
    return YString("~") + YString::FromInteger(position);
}

int32_t FindPresetIndex(const YElement& root, const std::vector<YElement*>& list, const YString& reference)
{
    if (reference.IsEmpty())
        return -1;
    if (reference[0] == u'~') {
        const int64_t position = ReadPosition(reference, 1);
        return position >= 0 && position < static_cast<int64_t>(list.size()) ? static_cast<int32_t>(position) : -1;
    }
    const YElement* folder = &root;
    int32_t start = 0;
    for (;;) {
        const int32_t tilde = reference.FindChar(u'~', start);
        if (tilde < 0)
            break;
        folder = FindChild(*folder, true, FolderNameKey, reference.Mid(start, tilde - start));
        if (folder == nullptr)
            return -1;
        start = tilde + 1;
    }
    const YElement* preset = FindChild(*folder, false, PresetNameKey, reference.Mid(start));
    if (preset == nullptr)
        return -1;
    const auto found = std::find(list.begin(), list.end(), preset);
    return found == list.end() ? -1 : static_cast<int32_t>(found - list.begin());
}
