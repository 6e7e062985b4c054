// The preset commands of YPresetManager: stepping, random choice, overwriting the current
// preset, creating and adding presets.
#include "controls/YPresetable.h"
#include "core/ScopeGuard.h"
#include "core/YException.h"
#include "presets/PresetFileLock.h"
#include "presets/PresetTree.h"
#include "presets/PresetWalk.h"
#include "presets/YPresetManager.h"
#include "text/FrameworkRandom.h"

namespace {

// Upper limit on the draws LoadRandomPreset makes to get away from the current preset.
constexpr int32_t RandomPresetDraws = 10;

bool IsAsciiLower(char16_t c)
{
    return c >= u'a' && c <= u'z';
}

bool IsAsciiUpper(char16_t c)
{
    return c >= u'A' && c <= u'Z';
}

bool IsAsciiDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// Looks at direct children only; of several folders with the same name, the first one is returned.
YElement* FindFolder(YElement& parent, const YString& name)
{
    for (YElement* child = parent.firstChild; child; child = child->nextSibling)
        if (IsPresetFolder(*child) && child->GetAttributeText(FolderNameKey) == name)
            return child;
    return nullptr;
}

// The parts of a '/' path that are not empty.
std::vector<YString> PathParts(const YString& path)
{
    std::vector<YString> parts;
    int32_t start = 0;
    // Start moves past each slash, so the loop ends once it exceeds the length. For "/a//b" the
    // empty pieces before "a" and between the two slashes are dropped; the last part ends at
    // length 5, start becomes 6 and the result is "a", "b".
    while (start <= path.Length()) {
        int32_t slash = path.FindChar(u'/', start);
        if (slash < 0)
            slash = path.Length();
        if (slash > start)
            parts.push_back(path.Mid(start, slash - start));
        start = slash + 1;
    }
    return parts;
}

}  // namespace

// Raises the first letter, then lets the first ASCII letter or digit after it decide about the
// rest. A lower-case letter keeps the rest as typed, so "leAD" gives "LeAD"; a capital or digit
// lowers it, so "LEAD ONE" gives "Lead one" and "A1BC" gives "A1bc". Other characters are passed
// over while deciding.
YString NormalizePresetName(const YString& name)
{
    YString text = name;
    text.Trim();
    if (text.IsEmpty())
        return text;
    YString result;
    result.AppendChar(IsAsciiLower(text[0]) ? static_cast<char16_t>(text[0] - u'a' + u'A') : text[0]);
    YString rest = text.Mid(1);
    for (int32_t i = 0; i < rest.Length(); ++i) {
        const char16_t c = rest[i];
        if (IsAsciiLower(c)) {
            result.Append(rest);
            return result;
        }
        if (IsAsciiUpper(c) || IsAsciiDigit(c))
            break;
    }
    rest.ToLowerAscii();
    result.Append(rest);
    return result;
}

// The pointers lead into the manager's own tree, so the list has to be used up before that tree is
// loaded or changed again.
std::vector<YElement*> YPresetManager::CollectSteppingList()
{
    LoadPresets();
    std::vector<YElement*> list;
    CollectPresets(tree, list, SkipRandomizer::Yes);
    return list;
}

// Expects the list that chosen was picked from, because the reference of an unnamed preset depends
// on its position there. The bar is updated last, when both the reference and the name are in
// place.
void YPresetManager::ChooseCurrent(YElement& chosen, const std::vector<YElement*>& list, YControl* commandWindow)
{
    // A preset the target cannot load still becomes the current one.
    ApplyPreset(chosen, commandWindow);
    currentPreset->CurrentPresetID = GetPresetReference(chosen, list);
    currentPreset->CurrentPresetName = chosen.GetAttributeText(PresetNameKey);
    bar.Update();
}

bool YPresetManager::StepPreset(YControl* commandWindow, int32_t direction)
{
    if (!IsBound())
        return false;
    const std::vector<YElement*> list = CollectSteppingList();
    if (list.empty())
        return false;
    const int64_t size = static_cast<int64_t>(list.size());
    const int64_t current = FindPresetIndex(tree, list, currentPreset->CurrentPresetID);
    // A negative index means that the current preset is not in the list. Stepping forward from -1
    // gives 0, the first preset; stepping back uses the direction alone, so -1 leads to the last
    // preset and not to the one before it.
    int64_t n = current < 0 && direction < 0 ? direction : current + direction;
    // Lifts a negative index by whole rounds so that the remainder below wraps backwards: with
    // five presets, -1 becomes 499, and 499 % 5 is 4. A step back of more than a hundred rounds
    // ends at the first preset.
    if (n < 0) {
        n += 100 * size;
        if (n <= 0)
            n = 0;
    }
    ChooseCurrent(*list[static_cast<size_t>(static_cast<uint64_t>(n) % static_cast<uint64_t>(size))], list,
                  commandWindow);
    return true;
}

bool YPresetManager::LoadRandomPreset(YControl* commandWindow)
{
    if (!IsBound())
        return false;
    const std::vector<YElement*> list = CollectSteppingList();
    if (list.empty())
        return false;
    size_t index = 0;
    for (int32_t draw = 0; draw < RandomPresetDraws; ++draw) {
        index = FrameworkRandom::DrawUInt32() % list.size();
        // Stops at the first preset that is not the current one. If all draws hit the current one,
        // as with a list of one, the last draw is taken and that preset is loaded again.
        if (!GetPresetReference(*list[index], list).EqualsNoCase(currentPreset->CurrentPresetID))
            break;
    }
    ChooseCurrent(*list[index], list, commandWindow);
    // Raised after the choice is complete, so handlers already see the new current preset.
    EventArgument args;
    args.sender = this;
    RandomPresetEvent.ExecuteImmediately(args);
    return true;
}

bool YPresetManager::SaveCurrentPreset(YControl* commandWindow, bool normalizeName)
{
    if (!IsBound())
        return false;
    // Held until the function returns, so that loading, changing and saving the tree happen under
    // one lock.
    const auto lock = LockPresetFile();
    LoadPresets();
    std::vector<YElement*> list;
    CollectPresets(tree, list, SkipRandomizer::No);
    if (list.empty())
        return false;
    // Unnamed presets are referenced by their position in the walk that stepping uses.
    const YString& reference = currentPreset->CurrentPresetID;
    YElement* preset = nullptr;
    // An index is valid only in the list it was found in, so each branch searches and subscripts
    // the same vector.
    if (reference.StartsWith(YString("~"))) {
        std::vector<YElement*> stepping;
        CollectPresets(tree, stepping, SkipRandomizer::Yes);
        const int32_t index = FindPresetIndex(tree, stepping, reference);
        preset = index < 0 ? nullptr : stepping[static_cast<size_t>(index)];
    } else {
        const int32_t index = FindPresetIndex(tree, list, reference);
        preset = index < 0 ? nullptr : list[static_cast<size_t>(index)];
    }
    if (preset == nullptr)
        throw YException(YString("No preset is selected."));
    // Comes before the old content is cleared, so an exception here leaves the preset as it was.
    RequireLoaded();

    // Empties the node but keeps its place and its other attributes, the name among them. The
    // compression mark goes too, since it described the content just removed.
    preset->RemoveSubItems();
    preset->value = YVariant(YString());
    preset->RemoveAttribute(CompressedKey);
    if (target != nullptr) {
        YString noName;
        target->SavePreset(*preset, static_cast<int32_t>(list.size()), commandWindow, true, noName);
    }
    if (normalizeName && preset->FindAttribute(PresetNameKey) != nullptr)
        preset->SetAttribute(PresetNameKey, YVariant(NormalizePresetName(preset->GetAttributeText(PresetNameKey))));
    SavePresets();
    return true;
}

YString YPresetManager::CreatePreset(YControl* commandWindow, const YString& name, PresetNameIsPath isPath,
                                     SaveFile save)
{
    if (!IsBound())
        return name;
    const auto lock = LockPresetFile();
    LoadPresets();
    YString presetName = name;
    std::vector<YString> folders;
    if (isPath == PresetNameIsPath::Yes) {
        folders = PathParts(name);
        if (folders.empty())
            throw YException(YString("Cannot create a preset without any name."));
        presetName = folders.back();
        // For "Bass/Deep/Sub" the folders are now "Bass" and "Deep", and the preset is called
        // "Sub". Without the path option, slashes simply stay in the name.
        folders.pop_back();
    }
    if (save == SaveFile::Yes)
        RequireLoaded();

    // The deepest level the new preset reaches: the folders that exist, then the new ones.
    YElement* parent = &tree;
    size_t existing = 0;
    while (existing < folders.size()) {
        YElement* folder = FindFolder(*parent, folders[existing]);
        if (folder == nullptr)
            break;
        parent = folder;
        ++existing;
    }
    // Counts the folders still to be made plus the preset itself: below a parent at level 1 with
    // two folders missing, the preset would be at level 4. Checked before anything is added, so
    // the exception leaves the tree unchanged.
    if (PresetTreeLevelOf(*parent) + static_cast<int64_t>(folders.size() - existing) + 1 > MaximumPresetTreeLevels)
        throw YException(PresetFoldersTooDeepMessage);
    for (size_t i = existing; i < folders.size(); ++i) {
        parent = parent->AddChild(FolderElementName);
        parent->SetAttribute(FolderNameKey, YVariant(folders[i]));
    }

    YElement* preset = parent->AddChild(PresetElementName);
    // The target gets a copy to write to, so the name stored and returned below is the one worked
    // out here.
    YString written = presetName;
    if (target == nullptr || !target->SavePreset(*preset, 0, commandWindow, true, written)) {
        parent->RemoveChild(preset);
        return presetName;
    }
    preset->SetAttribute(PresetNameKey, YVariant(presetName));
    if (save == SaveFile::Yes)
        SavePresets();
    return presetName;
}

void YPresetManager::AddPreset(YControl* commandWindow, const YString& name)
{
    if (!IsBound() || target == nullptr)
        return;
    const auto lock = LockPresetFile();
    LoadPresets();
    RequireLoaded();  // before the user is asked
    YElement* preset = tree.AddChild(PresetElementName);
    // A preset the target did not fill (refused, or failed) leaves the tree.
    ScopeGuard removeUnsaved([&] { tree.RemoveChild(preset); });
    YString chosen = name;
    if (!target->SavePreset(*preset, 0, commandWindow, false, chosen))
        return;
    // The preset is filled and belongs to the tree now; without this, leaving the function would
    // remove it again.
    removeUnsaved.Dismiss();
    SavePresets();
}
