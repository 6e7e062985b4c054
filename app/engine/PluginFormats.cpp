#include "app/engine/PluginFormats.h"

#include "app/catalog/PluginFolders.h"
#include "app/engine/Quarrios.h"
#include "core/Paths.h"
#include "core/SpecialFolders.h"
#include "core/Upward.h"
#include "core/YException.h"
#include "core/YFile.h"
#include "core/YFormatter.h"
#include "text/YElement.h"

namespace {

const char* const DestinationMacros[] = {
    "{data}",        "{userdata}",     "{documents}",     "{userdocuments}", "{lib}",
    "{destination}", "{vstplugins64}", "{vst3plugins64}", "{aaxplugins64}",
};

bool Contains(const YString& text, const YString& part)
{
    return text.FindNoCase(part) >= 0;
}

YString FormatByte(uint8_t value)
{
    return YString::FromInteger(value);
}

// "-presets" after the first character and "gbyplugfolder": presets go to a folder of their own
// per plug-in.
bool IsPerPluginPresetDefinition(const YElement& definition)
{
    const YString name = definition.GetAttributeText("name");
    return name.FindNoCase(YString("-presets"), 1) >= 1 &&
           definition.GetAttributeText("flags").EqualsNoCase(YString("gbyplugfolder"));
}

// The plug-in's folder name below "PRESETS": empty means none; anything else must name a folder
// strictly below the one it is joined to.
YString ReadPluginName(const YElement& definition)
{
    const YString pluginName = definition.GetRequiredAttribute("pluginname").ToText();
    if (!pluginName.IsEmpty() && !IsSafeRelativePath(pluginName))
        ThrowException(YString("Invalid plugin name ") + pluginName + YString(" in the installation data."));
    return pluginName;
}

// Older installations kept a plug-in's presets in the documents folder below the company's
// name, and its default settings beside the brand's data folder; both are carried over once.
void CarryOverOldPresetsAndSettings(const YElement& definition, const YString& pluginName, const YString& folder)
{
    const YString readCompany = definition.GetRequiredAttribute("company").ToText();
    YString company = readCompany;
    company.RemoveBlanks();
    if (!company.IsEmpty() && !IsBareFileName(company))
        ThrowException(YString("Invalid company name ") + readCompany + YString(" in the installation data."));

    // With neither name the old place would be the documents folder itself.
    if (!company.IsEmpty() || !pluginName.IsEmpty()) {
        const YString oldFolder = JoinPath(JoinPath(GetSpecialFolder(SpecialFolderUserDocuments), company), pluginName);
        try {
            if (YFile::FolderExists(oldFolder) && !YFile::FolderExists(folder)) {
                YFile::CreatePath(folder);
                YFile::Copy(oldFolder, folder);
            }
        } catch (const YException& e) {
            WriteToLog(YString("Cannot copy old presets from: ") + oldFolder + YString(" ") + e.message);
        }
    }

    const YString brandFolder = GetSpecialFolder(SpecialFolderUserData);
    YString oldBase = brandFolder;
    const YString brand = YString::FromLatin1(CompanyFolderName);
    const int32_t at = oldBase.Find(brand);
    if (at >= 0)
        oldBase.Remove(at, brand.Length());
    const YString settingsName("DefaultSettings.ybx");
    const YString oldFile = JoinPath(JoinPath(JoinPath(oldBase, company), pluginName), settingsName);
    if (!YFile::FileExists(oldFile))
        return;
    const YString newFile = JoinPath(JoinPath(brandFolder, pluginName), settingsName);
    if (YFile::Exists(newFile)) {
        WriteToLog(YString("  Settings file DefaultSettings.ybx already exists, skipping."));
        return;
    }
    try {
        WriteToLog(YString("\n  Copying file DefaultSettings.ybx ..."));
        YFile::CreatePath(GetFolderPart(newFile));
        YFile::CopyOneFile(oldFile, newFile);
        WriteToLog(YString("  Copying of file DefaultSettings.ybx , successed!\n"));
    } catch (const YException& e) {
        WriteToLog(YString("  Cannot copy old settings file DefaultSettings.ybx from: ") + oldFile + YString(" to ") +
                   newFile + YString(" ") + e.message);
    }
}

void UpdatePluginDefinition(Quarrios& manager, YElement& definition, bool uninstall)
{
    const FileOperationContext& formats = manager.fileOperations;
    if (formats.VstEnabled != 0 && !manager.vstFolder.IsEmpty()) {
        definition.SetAttribute("enabled", 1);
        definition.SetAttribute("currentpath", manager.vstFolder);
    } else {
        definition.SetAttribute("enabled", 0);
    }
    for (YElement* copy = definition.firstChild; copy != nullptr; copy = copy->nextSibling) {
        if (!copy->IsNamed(YString("copy")))
            continue;
        const YString name = copy->GetRequiredAttribute("name").ToText();
        const YString destination = copy->GetRequiredAttribute("destination").ToText();
        const bool vst3 = Contains(name, YString("(VST3)"));
        const bool aax = !vst3 && Contains(name, YString("(AAX)"));
        YString folder;
        if (vst3 || aax)
            folder = ResolveDestination(manager, destination);
        if (vst3 && formats.Vst3Enabled != 0) {
            copy->SetAttribute("enabled", 1);
            copy->SetAttribute("currentpath", GetVst3Folder(manager, folder, !uninstall));
        } else if (aax && formats.AaxEnabled != 0) {
            copy->SetAttribute("enabled", 1);
            copy->SetAttribute("currentpath", folder);
        } else {
            copy->SetAttribute("enabled", 0);
        }
    }
}

void UpdateOtherDefinition(Quarrios& manager, YElement& definition, bool uninstall)
{
    YString folder = ResolveDestination(manager, definition.GetRequiredAttribute("destination").ToText());
    const bool perPlugin = IsPerPluginPresetDefinition(definition);
    YString pluginName;
    if (perPlugin) {
        pluginName = ReadPluginName(definition);
        folder = JoinPath(JoinPath(folder, YString("PRESETS")), pluginName);
        if (!uninstall)
            CarryOverOldPresetsAndSettings(definition, pluginName, folder);
    }
    definition.SetAttribute("currentpath", folder);
    definition.SetAttribute("enabled", 1);

    for (YElement* copy = definition.firstChild; copy != nullptr; copy = copy->nextSibling) {
        if (!copy->IsNamed(YString("copy")))
            continue;
        copy->SetAttribute("enabled", 1);
        const AttributeNode* windows = copy->FindAttribute("windows");
        const bool forThisSystem = windows == nullptr || windows->value.ToInt() != 0;
        const YString destination = copy->GetRequiredAttribute("destination").ToText();
        YString copyFolder =
            forThisSystem ? ResolveDestination(manager, destination) : manager.ExpandPathMacros(destination);
        if (perPlugin) {
            copyFolder = JoinPath(
                JoinPath(JoinPath(copyFolder, YString::FromLatin1(CompanyFolderName)), YString("PRESETS")), pluginName);
            if (forThisSystem && !YFile::FolderExists(copyFolder)) {
                try {
                    YFile::CreatePath(copyFolder);
                } catch (const YException& e) {
                    WriteToLog(YString("Cannot create folder for PRESETS: ") + copyFolder + YString(" ") + e.message);
                }
            }
        }
        copy->SetAttribute("currentpath", copyFolder);
        // A copy for another system takes no part in the run here: the installation would
        // otherwise make its folder, a path that the package alone decides.
        copy->SetAttribute("enabled", forThisSystem ? 1 : 0);
    }
}

}  // namespace

bool IsDestinationMacro(const YString& destination)
{
    for (const char* macro : DestinationMacros)
        if (destination.EqualsNoCase(YString::FromLatin1(macro)))
            return true;
    return false;
}

YString ResolveDestination(Quarrios& manager, const YString& destination)
{
    if (!IsDestinationMacro(destination))
        ThrowException(YString("Invalid destination folder ") + destination + YString(" in the installation data."));
    const YString folder = manager.ExpandPathMacros(destination);
    if (folder.IsEmpty() || IsRelativePath(folder))
        ThrowException(YString("The destination folder ") + destination + YString(" is not set up."));
    return folder;
}

YString GetVst3Folder(Quarrios& manager, const YString& defaultFolder, bool installing)
{
    const YString custom = manager.vst3Folder;
    if (custom.IsEmpty())
        return defaultFolder;
    YString reason;
    if (!ValidatePluginFolder(custom, &reason)) {
        WriteToLog(YString("  The VST3 folder ") + custom + YString(" is not used: ") + reason);
        return defaultFolder;
    }
    if (installing && !CheckDriveAvailable(custom, &reason))
        ThrowException(
            YFormatter(YString("The VST3 plugins cannot be installed to {0}. {1}")).Arg(custom).Arg(reason).Result());
    return custom;
}

void UpdateSelectedComponentsAndPaths(Quarrios& manager, YElement& definition, bool uninstall)
{
    const FileOperationContext& formats = manager.fileOperations;
    WriteToLog(YString("  UpdateSelectedComponentsAndPaths"));
    WriteToLog(YString("  VST Enabled: ") + FormatByte(formats.VstEnabled));
    WriteToLog(YString("  VST3 Enabled: ") + FormatByte(formats.Vst3Enabled));
    WriteToLog(YString("  AAX Enabled: ") + FormatByte(formats.AaxEnabled));
    if (IsVstDefinition(definition))
        UpdatePluginDefinition(manager, definition, uninstall);
    else
        UpdateOtherDefinition(manager, definition, uninstall);
}
