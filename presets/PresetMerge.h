#pragma once
// Merging one preset tree (the source) into another (the destination), in place, folder by
// folder, and the routines that belong to it: the merge keys, the exchange-index stamp, the
// cleaning of preset names and the two repairs of installed preset files.
//
//     CleanPresetNames(users);
//     CleanPresetNames(installed);
//     int32_t n = MergePresetTrees(users, installed, 0, MergeMode::Replace);
//
// On each level the keys of the destination's presets and the names of its folders, as they
// were before that level is merged, are entered once into maps that ignore the case of ASCII
// letters; every source preset and folder then costs one lookup. Elements that the merge
// appends are not looked up again, so two source presets of one new name are both appended.

#include <cstdint>
#include <initializer_list>

#include "core/YString.h"
#include "presets/PresetErrorCodes.h"

class YElement;

// What happens to a source preset whose key the destination already holds.
enum class MergeMode : int32_t {
    AddMissing = 0,  // skipped
    Replace = 1,     // replaces the destination's preset in place
    AddAll = 2,      // appended anyway (every source preset is appended)
};

// How the source's folders and top-level presets are keyed (see MergePresetTrees).
struct PresetMergeOptions {
    bool categorize = false;
    bool contentKeys = false;
};

// Brings the source's presets and folders into the destination; returns the number of source
// presets appended or that replaced a destination preset, through all levels, presets inside
// folders copied whole included.
//  - exchangeIndex >= 0: each preset brought in is stamped with "ExchangeIndex" (a 32-bit
//    integer; the decimal text for presets inside a folder copied whole); negative: no stamp.
//  - categorize: the source's folder names are replaced by their category folder (keyword
//    table: "drum" -> "Drums", "arp" -> "Arp", ... first match wins) and written back.
//  - contentKeys: the top level keys presets by content instead of by name (deeper levels
//    always key by name).
// Throws YException for a folder without a name and for a preset with children that needs a
// content key; what was merged before stays merged.
int32_t MergePresetTrees(YElement& destination, YElement& source, int32_t exchangeIndex, MergeMode mode,
                         PresetMergeOptions options = {});
// Any mode value outside the three behaves as AddMissing.
int32_t MergePresetTrees(YElement& destination, YElement& source, int32_t exchangeIndex, int32_t mode,
                         PresetMergeOptions options = {});

// The name key: the text of "name"; a preset without "name" gets its content key.
YString PresetMergeKey(const YElement& preset);
// The content key: a packed preset's value as text (base64 for a buffer); otherwise
// "name=value;" for every attribute in order except "ExchangeIndex". Throws YException
// (ErrorCodePresetsWithoutNames) for a preset with children.
YString PresetContentKey(const YElement& preset);
// Stamps the presets of the folder and of its sub-folders with "ExchangeIndex" = value (text);
// without overwrite, presets that carry one already are left alone. Returns how many it stamped.
int32_t StampExchangeIndex(YElement& folder, bool overwrite, const YString& value);
// The category folder of a folder name (the first keyword found, ASCII case ignored), or the
// name itself when no keyword matches.
YString GetPresetCategory(const YString& folderName);

// CompactWhitespace applied to the "name" of every preset of the tree (the root included).
void CleanPresetNames(YElement& tree);
// Every run of characters with codes up to 32 shrinks to its last character; a run at the end
// is removed whole (a run at the start keeps one character).
void CompactWhitespace(YString& text);

// Removes the presets directly under the root that are copies of presets of a folder named
// folderName (at any depth, compared exactly): a root preset whose key begins with prefix
// (case-sensitive) and that a preset of such a folder has as its key (exactly). The kept root
// presets follow the root's other children. True when it removed presets.
bool RemoveRootDuplicatesOfFolder(YElement& tree, const YString& prefix, const YString& folderName);
// Removes the folders directly under the root whose "Name" equals one of the names exactly.
// True when it removed any. A folder there without "Name" throws.
bool RemoveNamedFolders(YElement& tree, std::initializer_list<YString> names);
