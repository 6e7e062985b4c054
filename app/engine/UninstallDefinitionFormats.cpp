// The uninstall definitions' place on the disk and the comparison of their plug-in formats with
// a definition prepared for a new installation.

#include "app/engine/UninstallDefinitions.h"

#include "app/catalog/PluginFolders.h"
#include "app/catalog/QuarriosCatalog.h"
#include "app/engine/FileOperationUtilities.h"
#include "app/engine/PluginFormats.h"
#include "app/engine/Quarrios.h"
#include "core/Paths.h"
#include "core/Upward.h"
#include "core/YException.h"
#include "core/YFile.h"
#include "text/ElementVocabulary.h"
#include "text/YElement.h"

namespace {

bool IsEnabled(const YElement& entry)
{
    const AttributeNode* enabled = entry.FindAttribute("enabled");
    return enabled != nullptr && enabled->value.ToInt64() != 0;
}

bool IsCopy(const YElement& element)
{
    return element.IsNamed(YString("copy"));
}

bool HasMark(const YElement& entry, const char* mark)
{
    return entry.GetAttributeText("name").FindNoCase(YString::FromLatin1(mark)) >= 0;
}

bool IsPluginPair(const YElement& previous, const YElement& definition)
{
    return IsVstDefinition(previous) && IsVstDefinition(definition);
}

// A format of the new definition stays enabled when it goes to another folder than the
// recorded one, or, when the user chose the formats, when it was not installed before.
bool MarkChangedFormat(Quarrios& manager, const YElement& previous, YElement& entry, const YElement* previousEntry,
                       bool isCopy)
{
    if (!IsEnabled(entry))
        return false;
    bool change = false;
    if (previousEntry != nullptr && IsEnabled(*previousEntry)) {
        const YString folder = GetFormatFolder(manager, previous, isCopy ? previousEntry : nullptr);
        change = !folder.IsEmpty() && !IsSamePath(entry.GetAttributeText("currentpath"), folder);
    } else {
        change = manager.FormatsFromUser != 0;
    }
    entry.SetAttribute("enabled", change ? 1 : 0);
    if (change)
        WriteToLog(YString("  The plugin formats or their folders have changed, installing all installed "
                           "plugins into ") +
                   entry.GetAttributeText("currentpath"));
    return change;
}

// A format installed before and left out of this run is recorded again with its old folder.
bool KeepUncheckedFormat(Quarrios& manager, const YElement& previous, YElement& entry, const YElement* previousEntry,
                         const YElement* node)
{
    if (previousEntry == nullptr || IsEnabled(entry) || !IsEnabled(*previousEntry))
        return false;
    YString folder = GetFormatFolder(manager, previous, node != nullptr ? previousEntry : nullptr);
    if (folder.IsEmpty())
        folder = GetAaxDestination(manager, node);
    if (folder.IsEmpty())
        return false;
    entry.SetAttribute("enabled", 1);
    entry.SetAttribute("currentpath", folder);
    WriteToLog(YString("  The plugins stay in ") + folder + YString(", the uninstall definition keeps it."));
    return true;
}

}  // namespace

YString GetUninstallDefinitionPath(Quarrios& manager, const YString& name, bool forWriting)
{
    // The name comes from the installer database; it must not lead out of the folder.
    const YString fileName = name + YString(".state");
    if (name.IsEmpty() || !IsBareFileName(fileName))
        ThrowException(YString("Invalid package name ") + name + YString("."));
    const YString machineFolder = JoinPath(MachineDataFolder, YString("Uninstall"));
    const YString machinePath = JoinPath(machineFolder, fileName);
    if (manager.isElevated && manager.isElevated()) {
        if (forWriting)
            YFile::CreatePath(machineFolder);
        return machinePath;
    }
    const YString userFolder =
        manager.uninstallFolder.IsEmpty() ? JoinPath(UserDataFolder, YString("Uninstall")) : manager.uninstallFolder;
    if (forWriting) {
        YFile::CreatePath(userFolder);
        return JoinPath(userFolder, fileName);
    }
    if (YFile::FileExists(machinePath))
        return machinePath;
    return JoinPath(userFolder, fileName);
}

bool IsForeignUninstallDefinition(const YElement& definition)
{
    // A package names its root as it likes: only the names below it and the attributes count.
    static const ElementVocabulary vocabulary = [] {
        ElementVocabulary v;
        for (const char* name : {"file", "dir", "copy", "execute", "extension", "map"})
            v.elementNames.push_back(YString::FromLiteral(name));
        for (const char* name : {"name", "destination", "op", "time", "enabled", "currentpath", "detectitems", "path",
                                 "src", "dst", "filesize", "flags", "params", "company", "pluginname"})
            v.attributeNames.push_back(YKey(YString::FromLiteral(name)));
        return v;
    }();
    return IsForeignTree(definition, vocabulary);
}

YStringArray ListUninstallDefinitionNames(Quarrios& manager)
{
    const YString userFolder =
        manager.uninstallFolder.IsEmpty() ? JoinPath(UserDataFolder, YString("Uninstall")) : manager.uninstallFolder;
    YStringArray names;
    for (const YString& folder : {userFolder, JoinPath(MachineDataFolder, YString("Uninstall"))}) {
        YStringArray files;
        YFile::GetFileList({.files = true}, YString(), folder, files);
        for (const YString& file : files)
            if (GetFileExtension(file).EqualsNoCase(YString("state")))
                names.Add(RemoveFileExtension(GetFileNamePart(file)));
    }
    return names;
}

bool IsVstDefinition(const YElement& element)
{
    return element.GetAttributeText("destination").EqualsNoCase(YString("{vstplugins64}"));
}

YElement* FindCopyEntry(const YElement& definition, const YString& name)
{
    for (YElement* child = definition.firstChild; child != nullptr; child = child->nextSibling)
        if (IsCopy(*child) && child->GetAttributeText("name").EqualsNoCase(name))
            return child;
    return nullptr;
}

YString GetFormatFolder(Quarrios&, const YElement& definition, const YElement* entry)
{
    const YElement& format = entry != nullptr ? *entry : definition;
    if (!IsEnabled(format))
        return YString();
    if (&format != &definition && !HasMark(format, "(VST3)"))
        return YString();
    const YString folder = format.GetAttributeText("currentpath");
    if (!ValidatePluginFolder(folder))
        return YString();
    return folder;
}

YString GetAaxDestination(Quarrios& manager, const YElement* entry)
{
    if (entry == nullptr || !HasMark(*entry, "(AAX)"))
        return YString();
    return ResolveDestination(manager, entry->GetRequiredAttribute("destination").ToText());
}

int32_t MarkFormatsToRemove(Quarrios& manager, YElement& oldDefinition, YElement& newDefinition,
                            FormatRemovalRules rules)
{
    OldFolderCheck check;
    check.sameFolderOnDisk = rules.thoroughFolderTest;
    check.defaultAnswer = rules.removeWhenMissing;
    check.MarkDestination(oldDefinition, &newDefinition, GetFormatFolder(manager, oldDefinition, nullptr));
    for (YElement* copy = oldDefinition.firstChild; copy != nullptr; copy = copy->nextSibling) {
        if (!IsCopy(*copy))
            continue;
        // The folder is read before the mark rewrites the entry's "enabled".
        const YString folder = GetFormatFolder(manager, oldDefinition, copy);
        check.MarkDestination(*copy, FindCopyEntry(newDefinition, copy->GetAttributeText("name")), folder);
    }
    return check.markedCount;
}

bool FindChangedFormats(Quarrios& manager, const YElement& previous, const YElement& definition, YElement& changed)
{
    const AttributeNode* detect = definition.FindAttribute("detectitems");
    if (!IsPluginPair(previous, definition) || detect == nullptr || detect->value.ToInt64() == 0)
        return false;
    try {
        changed.Assign(definition);
        int32_t count = 0;
        if (MarkChangedFormat(manager, previous, changed, &previous, false))
            ++count;
        for (YElement* copy = changed.firstChild; copy != nullptr; copy = copy->nextSibling) {
            if (!IsCopy(*copy))
                continue;
            if (MarkChangedFormat(manager, previous, *copy, FindCopyEntry(previous, copy->GetAttributeText("name")),
                                  true))
                ++count;
        }
        return count > 0;
    } catch (const YException& e) {
        WriteToLog(YString("  Cannot compare the plugin formats with the previous uninstall definition: ") + e.message);
        return false;
    }
}

bool KeepUncheckedFormats(Quarrios& manager, const YElement& previous, const YElement& definition, YElement& kept)
{
    if (manager.FormatsFromUser != 0 || !IsPluginPair(previous, definition))
        return false;
    try {
        kept.Assign(definition);
        int32_t count = 0;
        if (KeepUncheckedFormat(manager, previous, kept, &previous, nullptr))
            ++count;
        for (YElement* copy = kept.firstChild; copy != nullptr; copy = copy->nextSibling) {
            if (!IsCopy(*copy))
                continue;
            if (KeepUncheckedFormat(manager, previous, *copy, FindCopyEntry(previous, copy->GetAttributeText("name")),
                                    copy))
                ++count;
        }
        return count > 0;
    } catch (const YException& e) {
        WriteToLog(YString("  Cannot keep the unchecked plugin formats in the uninstall definition: ") + e.message);
        return false;
    }
}
