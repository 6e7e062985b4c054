#pragma once
// The folder commands of the Presets window: a folder's "Add", "Rename" and "Delete", "Export"
// of a folder into a ".ypresets" file, "Import" of such a file into a folder (replacing its
// contents or adding the presets) and "Import all" of every such file below a folder on disk.
// Each takes the selected folder's element (the tree's root element for the root folder).
//
//     if (YElement* made = AddPresetFolder(dialogs, manager, *selected, window))
//         ...;                                 // the window makes the node, selects it, actualises
//     ImportPresetFolder(dialogs, manager, *selected, window);   // rebuilds the folder tree
//
// Every command that changes the tree saves it with the manager's save sequence, holding the
// file's lock from the change to the save. A YException anywhere takes the failure path: the
// error box, the manager reloads its file and the window rebuilds its folder tree, so the tree
// never keeps a change that was not saved. A change that would nest the tree beyond
// MaximumPresetTreeLevels is refused with PresetFoldersTooDeepMessage before anything changes.
// GUI thread only.

#include <cstdint>

#include "core/YString.h"

class PresetDialogs;
class PresetWindowHost;
class YElement;
class YPresetManager;

// Asks for the name ("New folder " proposed) and appends a "Directory" of that name, as entered,
// to the folder; saves. The new element, or null (cancelled, refused or failed).
YElement* AddPresetFolder(PresetDialogs& dialogs, YPresetManager& manager, YElement& folder, PresetWindowHost& window);
// Asks for the new name (the old one proposed) and sets it as entered; saves. True when renamed.
bool RenamePresetFolder(PresetDialogs& dialogs, YPresetManager& manager, YElement& folder, PresetWindowHost& window);
// After the question, removes the folder with everything in it and saves. The root (an element
// without a parent) is never deleted: false. True when deleted (the element is gone).
bool DeletePresetFolder(PresetDialogs& dialogs, YPresetManager& manager, YElement& folder, PresetWindowHost& window);
// Writes the folder's element, unchanged, to the ".ypresets" file chosen (YBX, deflated).
void ExportPresetFolder(PresetDialogs& dialogs, const YElement& folder);
// Reads a ".ypresets" file into the folder: Replace puts copies of the file's children in place
// of the folder's, Add merges (MergePresetTrees, AddAll, nothing stamped); the information
// prefix typed in the file window goes before every imported preset's "info". Saves and
// rebuilds the window's folder tree.
void ImportPresetFolder(PresetDialogs& dialogs, YPresetManager& manager, YElement& folder, PresetWindowHost& window);
// Merges every ".ypresets" file below the folder chosen on disk into the folder (AddAll,
// categorised); a file that fails is reported and skipped. Saves and rebuilds.
void ImportAllPresetFiles(PresetDialogs& dialogs, YPresetManager& manager, YElement& folder, PresetWindowHost& window);

// The steps the commands share, without dialogs.
// The prefix, when not empty, goes before the "info" of every preset of the tree (the root
// included); the result is trimmed of characters up to code 32 at both ends.
void PrefixPresetInformation(YElement& tree, const YString& prefix);
// The folder's children replaced by copies of the imported root's children; the folder keeps
// its name and attributes. Returns the presets below the folder at any depth.
int32_t ReplaceFolderContents(YElement& folder, const YElement& imported);
// Whether the subtree's children fit below the folder within MaximumPresetTreeLevels.
bool ContentFitsBelow(const YElement& folder, const YElement& content);
