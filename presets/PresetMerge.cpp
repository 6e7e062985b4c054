/*
 * Merges one preset tree into another level by level, and repairs trees by cleaning names and
 * removing duplicates or named folders. A merge turns each preset into a key, folds the key's
 * ASCII case and looks it up in a map built from the destination level. It then appends, replaces
 * or skips the preset, and afterwards treats the folders the same way, calling itself for a folder
 * that exists on both sides. The maps hold plain pointers into the trees, so an entered element
 * has to stay alive while its map is in use. The repairs gather the elements concerned first and
 * change the tree after the walk.
 */
#include "presets/PresetMerge.h"

#include <string>
#include <unordered_map>
#include <vector>

#include "core/YException.h"
#include "presets/PresetTree.h"
#include "text/YElement.h"

namespace {

// Keys of one merge level: ASCII letters compared without case, every other character exactly.
std::u16string FoldKey(const YString& key)
{
    std::u16string folded;
    folded.reserve(static_cast<size_t>(key.Length()));
    for (int32_t i = 0; i < key.Length(); ++i) {
        char16_t c = key[i];
        // Only A to Z are shifted, so "PAD" and "pad" give one key, while an accented capital and
        // its small letter remain two.
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c + (u'a' - u'A'));
        folded.push_back(c);
    }
    return folded;
}

// Several destination elements may share a key; the first one entered is the one found.
using KeyMap = std::unordered_map<std::u16string, YElement*>;

// One row of the category table: a folder name containing keyword anywhere is given the name in
// folder.
struct CategoryRow {
    const char* keyword;
    const char* folder;
};

// The order of the rows decides when a name holds several keywords. "Lead Organ" becomes "Lead"
// because that row stands before "organ"; moving rows changes where folders end up.
constexpr CategoryRow PresetCategoryTable[] = {
    {"drum", "Drums"},      {"arp", "Arp"},     {"bass", "Bass"},      {"fx", "FX"},       {"effect", "FX"},
    {"pad", "Pad"},         {"lead", "Lead"},   {"key", "Keyboards"},  {"organ", "Organ"}, {"bell", "Bells"},
    {"perc", "Percussive"}, {"pluck", "Pluck"}, {"syn", "Synth"},      {"brass", "Brass"}, {"gato", "Gator"},
    {"seq", "Sequences"},   {"dron", "Drones"}, {"string", "Strings"},
};

// Writes the index as a 32-bit integer, unlike StampExchangeIndex, which writes text.
void StampInteger(YElement& preset, int32_t exchangeIndex)
{
    YVariant stamp;
    stamp.SetInt32(exchangeIndex);
    preset.SetAttribute(ExchangeIndexKey, stamp);
}

// Chooses the key for the current merge level. With either choice the call can throw, since the
// name key falls back to the content key.
YString MergeKey(const YElement& preset, bool contentKeys)
{
    return contentKeys ? PresetContentKey(preset) : PresetMergeKey(preset);
}

}  // namespace

YString PresetMergeKey(const YElement& preset)
{
    // A name settles the key before the children are looked at, so a named preset with children
    // can still be merged by name.
    if (AttributeNode* name = preset.FindAttribute(PresetNameKey))
        return name->value.ToText();
    return PresetContentKey(preset);
}

YString PresetContentKey(const YElement& preset)
{
    // The key is made from the value or the attributes alone. Presets that differ only in their
    // children would get equal keys, so they are refused.
    if (preset.HasChildren())
        throw YException(YString("Cannot merge presets without names."), ErrorCodePresetsWithoutNames);
    // A preset counts as packed here only with a non-empty value and a non-zero "compressed"; any
    // other goes on to the attribute key.
    if (!preset.value.IsEmpty()) {
        AttributeNode* compressed = preset.FindAttribute(CompressedKey);
        if (compressed && compressed->value.ToInt() != 0)
            return preset.value.ToText();
    }
    YString key;
    // The attributes are taken in stored order without sorting, so the same settings written in
    // another order give another key.
    for (AttributeNode* node = preset.firstAttribute; node; node = node->nextNode) {
        YString attributeName = node->key.GetNameString();
        // Leaving the stamp out lets a preset stamped by an earlier merge still match its
        // unstamped source.
        if (attributeName.EqualsNoCase(ExchangeIndexKey.GetNameString()))
            continue;
        key.Append(attributeName);
        key.AppendChar(u'=');
        key.Append(node->value.ToText());
        key.AppendChar(u';');
    }
    return key;
}

int32_t StampExchangeIndex(YElement& folder, bool overwrite, const YString& value)
{
    // Folders nest to any depth: an explicit stack instead of recursion.
    int32_t count = 0;
    std::vector<YElement*> pending{&folder};
    while (!pending.empty()) {
        YElement* current = pending.back();
        pending.pop_back();
        std::vector<YElement*> subFolders;
        for (YElement* child = current->firstChild; child; child = child->nextSibling) {
            if (IsPresetElement(*child)) {
                if (!overwrite && child->FindAttribute(ExchangeIndexKey))
                    continue;
                child->SetAttribute(ExchangeIndexKey, YVariant(value));
                ++count;
            } else if (IsPresetFolder(*child)) {
                subFolders.push_back(child);
            }
        }
        // Pushed in reverse, so the first sub-folder is on top and comes next. With sub-folders G
        // and H, G and everything below it is stamped before H.
        pending.insert(pending.end(), subFolders.rbegin(), subFolders.rend());
    }
    return count;
}

YString GetPresetCategory(const YString& folderName)
{
    for (const CategoryRow& row : PresetCategoryTable)
        if (folderName.FindNoCase(YString::FromLiteral(row.keyword)) >= 0)
            return YString::FromLiteral(row.folder);
    return folderName;
}

int32_t MergePresetTrees(YElement& destination, YElement& source, int32_t exchangeIndex, int32_t mode,
                         PresetMergeOptions options)
{
    // Starting from AddMissing gives every unknown number the mode that leaves existing presets
    // untouched.
    MergeMode known = MergeMode::AddMissing;
    if (mode == static_cast<int32_t>(MergeMode::Replace))
        known = MergeMode::Replace;
    else if (mode == static_cast<int32_t>(MergeMode::AddAll))
        known = MergeMode::AddAll;
    return MergePresetTrees(destination, source, exchangeIndex, known, options);
}

int32_t MergePresetTrees(YElement& destination, YElement& source, int32_t exchangeIndex, MergeMode mode,
                         PresetMergeOptions options)
{
    const bool categorize = options.categorize;
    const bool contentKeys = options.contentKeys;
    int32_t count = 0;

    // Presets. The children appended below come after the last one entered, so the walk over
    // the destination's own presets ends before them.
    KeyMap presets;
    // emplace keeps the entry already there, so of several presets with one key the first is the
    // one a Replace hits.
    for (YElement* child = destination.firstChild; child; child = child->nextSibling)
        if (IsPresetElement(*child))
            presets.emplace(FoldKey(MergeKey(*child, contentKeys)), child);
    for (YElement* child = source.firstChild; child; child = child->nextSibling) {
        if (!IsPresetElement(*child))
            continue;
        // The key is computed in every mode, so a content key can refuse even AddAll.
        const std::u16string key = FoldKey(MergeKey(*child, contentKeys));
        auto found = presets.find(key);
        if (mode == MergeMode::AddAll || found == presets.end()) {
            YElement* copy = destination.AddChild(child->name);
            copy->Assign(*child);
            // The stamp must follow Assign, which brings over the source's attributes: a source
            // preset carrying index 7 and merged with 0 would otherwise keep 7.
            if (exchangeIndex >= 0)
                StampInteger(*copy, exchangeIndex);
            ++count;
        } else if (mode == MergeMode::Replace) {
            // The element stays in the map under the same key, so a later source preset with that
            // key replaces it again and is counted again.
            YElement* target = found->second;
            // The mere presence of "compressed" selects this branch, even with the value 0;
            // PresetContentKey, in contrast, looks at the number.
            if (child->FindAttribute(CompressedKey)) {
                // A packed preset: the destination keeps its own name, info and favourite mark.
                target->ReleaseContent();
                YVariant packed;
                packed.SetBool(true);
                target->SetAttribute(CompressedKey, packed);
                target->value = child->value;
            } else {
                target->Assign(*child);
            }
            if (exchangeIndex >= 0)
                StampInteger(*target, exchangeIndex);
            ++count;
        }
    }

    // Folders.
    KeyMap folders;
    // Built after the presets are merged, so a nameless folder here throws when this level's
    // presets are already in place.
    for (YElement* child = destination.firstChild; child; child = child->nextSibling)
        if (IsPresetFolder(*child))
            folders.emplace(FoldKey(child->GetRequiredAttribute(FolderNameKey).ToText()), child);
    for (YElement* child = source.firstChild; child; child = child->nextSibling) {
        if (!IsPresetFolder(*child))
            continue;
        YString folderName = child->GetRequiredAttribute(FolderNameKey).ToText();
        if (categorize) {
            folderName = GetPresetCategory(folderName);
            // Written to the source element before the lookup, so a folder copied whole below
            // carries the category name too. The caller's source tree stays changed.
            child->SetAttribute(FolderNameKey, YVariant(folderName));
        }
        auto found = folders.find(FoldKey(folderName));
        if (found != folders.end()) {
            // The options are built anew with categorize alone, which is what makes deeper levels
            // key by name. Mode and index pass on unchanged.
            count += MergePresetTrees(*found->second, *child, exchangeIndex, mode, {.categorize = categorize});
        } else {
            YElement* copy = destination.AddChild(child->name);
            copy->Assign(*child);
            // A folder copied whole is not merged preset by preset, so its presets are counted
            // here, either by the descendant count or by the stamping, which overwrites stamps
            // copied from the source. Its sub-folders keep their names even with categorize.
            if (exchangeIndex < 0)
                count += copy->CountDescendants(PresetElementName);
            else
                count += StampExchangeIndex(*copy, true, YString::FromInteger(exchangeIndex));
        }
    }
    return count;
}

void CompactWhitespace(YString& text)
{
    YString result;
    TextAppender out(result);
    const int32_t length = text.Length();
    for (int32_t i = 0; i < length; ++i) {
        const char16_t c = text[i];
        // The character after the last one reads as 0, which makes a blank at the end look like
        // one followed by another blank, so it is dropped.
        const char16_t next = i + 1 < length ? text[i + 1] : 0;
        // A blank survives only in front of a visible character. In "a", space, tab, "b" the space
        // is followed by the tab and goes; the tab is followed by "b" and stays.
        if (c > 32 || next > 32)
            out.Put(c);
    }
    out.Flush();
    text = result;
}

void CleanPresetNames(YElement& tree)
{
    auto clean = [](const YElement& element) {
        if (!IsPresetElement(element))
            return;
        AttributeNode* name = element.FindAttribute(PresetNameKey);
        if (!name)
            return;
        YString text = name->value.ToText();
        CompactWhitespace(text);
        name->value = YVariant(text);
    };
    // The root may itself be a preset, so it is cleaned by a call of its own.
    clean(tree);
    VisitDescendants(tree, clean);
}

bool RemoveRootDuplicatesOfFolder(YElement& tree, const YString& prefix, const YString& folderName)
{
    // Gathers the presets of every matching folder into one map; where keys differ only in case,
    // the first one met is kept.
    KeyMap folderPresets;
    bool folderFound = false;
    auto collect = [&](const YElement& element) {
        if (!IsPresetFolder(element))
            return;
        AttributeNode* name = element.FindAttribute(FolderNameKey);
        // Compared as element values: exactly for ASCII letters.
        if (!name || name->value.Compare(YVariant(folderName)) != 0)
            return;
        folderFound = true;
        for (YElement* child = element.firstChild; child; child = child->nextSibling)
            if (IsPresetElement(*child))
                folderPresets.emplace(FoldKey(PresetMergeKey(*child)), child);
    };
    collect(tree);
    VisitDescendants(tree, collect);
    if (!folderFound)
        return false;

    std::vector<YElement*> duplicates;
    for (YElement* child = tree.firstChild; child; child = child->nextSibling) {
        if (!IsPresetElement(*child))
            continue;
        const YString key = PresetMergeKey(*child);
        if (!key.StartsWith(prefix))
            continue;
        auto found = folderPresets.find(FoldKey(key));
        // The lookup ignores case, so the key found is compared once more exactly: a root "X Bass"
        // stays when the folder holds "X BASS".
        if (found != folderPresets.end() && PresetMergeKey(*found->second) == key)
            duplicates.push_back(child);
    }
    // Leaving here keeps the order of the root's children untouched when there is nothing to
    // remove.
    if (duplicates.empty())
        return false;

    // The kept presets move behind the root's other children, in their order.
    std::vector<YElement*> kept;
    // The list is complete before anything moves. Moving presets to the end during the walk would
    // bring the walk to them again.
    for (YElement* child = tree.firstChild; child; child = child->nextSibling)
        if (IsPresetElement(*child))
            kept.push_back(child);
    // duplicates was filled in the same sibling order as kept, so one index is enough. With kept
    // P, Q, R and duplicates Q, the index passes Q at the second step and R no longer matches.
    size_t next = 0;
    for (YElement* preset : kept) {
        const bool duplicate = next < duplicates.size() && duplicates[next] == preset;
        if (duplicate) {
            ++next;
            tree.RemoveChild(preset);
        } else {
            // Unlike the call for a duplicate, this one passes true: the preset is only detached
            // and is appended again on the next line.
            tree.RemoveChild(preset, true);
            tree.AppendChild(preset);
        }
    }
    return true;
}

bool RemoveNamedFolders(YElement& tree, std::initializer_list<YString> names)
{
    // Folders are only noted during the walk, since removing one would break the step to its next
    // sibling. It also means that a folder without a name throws before any folder is removed.
    std::vector<YElement*> doomed;
    for (YElement* child = tree.firstChild; child; child = child->nextSibling) {
        if (!IsPresetFolder(*child))
            continue;
        const YString folderName = child->GetRequiredAttribute(FolderNameKey).ToText();
        for (const YString& name : names)
            if (folderName == name) {
                doomed.push_back(child);
                // Stops at the first match, so a name given twice cannot enter the folder twice
                // and have it removed twice.
                break;
            }
    }
    for (YElement* folder : doomed)
        tree.RemoveChild(folder);
    return !doomed.empty();
}
