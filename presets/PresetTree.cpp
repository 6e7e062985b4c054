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
    return RemoveFileExtension(presetFilePath) + YString("presets.xml");
}

YString GetPresetDataFolder(bool machineWide)
{
    return NormalizePath(GetSpecialFolder(machineWide ? SpecialFolderData : SpecialFolderUserData));
}

void InitPresetTree(YElement& root, const YString& typeName)
{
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
