#pragma once
// The preset walk and preset references: the order in which stepping, random choice and the
// Presets window meet the presets of a tree, and the text by which the current preset is
// found again.
//
//     std::vector<YElement*> list;
//     CollectPresets(tree, list, SkipRandomizer::Yes);
//     int32_t index = FindPresetIndex(tree, list, reference);   // -1: none
//     YString again = GetPresetReference(*list[index], list);
//
// The walk: a folder's presets in stored order, then its sub-folders sorted by "Name" without
// case (stable for equal names), each walked the same way. On the top level the "Randomizer"
// and "Randomizer Multi" folders are left out while SkipRandomizer::Yes is asked and the
// SecretFeatures setting is off; deeper folders of these names are walked.
//
// A reference: for a named preset the "Name"s of its folders from the top down, then its own
// name, joined with '~' ("Synth~Pads~Warm"); for an unnamed preset '~' and its position in the
// walk list ("~0"; "~-1" when it is not in the list), and so for a preset of the top level whose
// name is empty. A folder without a "Name" is named by the empty text, in the walk's order and in
// references alike ("~Pads~Warm" below such a folder on the top level). Only '~' followed by a
// number is a position; a preset whose name or a folder's name holds '~', and a name of digits
// in a folder of the top level named by the empty text (its reference reads as a position), are
// never found again.

#include <cstdint>
#include <vector>

#include "core/YString.h"

class YElement;

enum class SkipRandomizer : bool { No, Yes };

// The names of the two top-level folders that feed the random settings generator.
extern const YString RandomizerFolderName;       // "Randomizer"
extern const YString RandomizerMultiFolderName;  // "Randomizer Multi"

// Appends the presets below the folder in walk order.
void CollectPresets(const YElement& folder, std::vector<YElement*>& list, SkipRandomizer skip);
YString GetPresetReference(const YElement& preset, const std::vector<YElement*>& list);
// The list position of the preset that the reference names, or -1 (also for an empty
// reference and a position outside the list). A path names the first preset in document order
// whose folders and name are its parts and that the list holds: folders that share a name are
// all looked into.
int32_t FindPresetIndex(const YElement& root, const std::vector<YElement*>& list, const YString& reference);
