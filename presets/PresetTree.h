#pragma once
// The preset tree: the element tree that holds every preset of one preset type, and the names
// of its files.
//
//     <yenvelopepresets>                       the root: the type name followed by "presets"
//         <preset name="Soft" .../>            presets, in stored order
//         <Directory Name="Pads">              folders, holding presets and further folders
//             <preset name="Warm" .../>
//         </Directory>
//     </yenvelopepresets>
//
// Element and attribute names compare without case. A preset file holds one such tree, saved as
// YBX, or as XML while the "DisableYBX" setting is on (YElement::disableYBX); every form that
// YElement::Load accepts is read. The file of a type is the type name followed by ".presets";
// older files were named after the type followed by "presets.xml".

#include "core/YShortString.h"
#include "core/YString.h"

class YElement;

// The element and attribute names of the tree.
extern const YString PresetElementName;  // "preset"
extern const YString FolderElementName;  // "Directory"
extern const YKey PresetNameKey;         // "name"  (of a preset)
extern const YKey FolderNameKey;         // "Name"  (of a folder)
extern const YKey ExchangeIndexKey;      // "ExchangeIndex"
extern const YKey CompressedKey;         // "compressed"

bool IsPresetElement(const YElement& element);
bool IsPresetFolder(const YElement& element);

// The root name of a type's tree: the type name followed by "presets".
YString GetPresetRootName(const YString& typeName);
// The file name of a type: the type name followed by ".presets".
YString GetPresetFileName(const YString& typeName);
// The older file name of a type: the type name followed by "presets.xml".
YString GetOldPresetFileName(const YString& typeName);
// The older form of a preset file's path: the path without its extension (and its '.'),
// followed by "presets.xml"; a path without an extension gets "presets.xml" appended.
YString GetOldPresetFilePath(const YString& presetFilePath);

// The data folder of preset files and word lists: the per-user one ($XDG_DATA_HOME/Corvanta),
// or the machine-wide one, normalised; neither is created here.
YString GetPresetDataFolder(bool machineWide);

// The level of an element in its tree: 1 for the root, 2 for its children ...
int32_t PresetTreeLevelOf(const YElement& element);
// The levels of the element's subtree: 1 for an element without children.
int32_t PresetSubtreeLevels(const YElement& element);

// Empties the element and makes it the root of an empty tree of the type.
void InitPresetTree(YElement& root, const YString& typeName);

// Writes the tree to the path through "<path>.~tmp" and a rename: YBX, or XML while
// "DisableYBX" is on, deflated when asked. Throws YException; on failure the old file stays.
void SavePresetTree(const YElement& tree, const YString& path, bool deflate);
