// The VST and VST3 folder settings: a new folder is checked, agreed to when plug-ins are already
// installed, stored in SettingsPackage.xml and, on request, the installed plug-ins are moved at
// once by an Install / Change run.

#include <memory>

#include "app/catalog/PluginFolders.h"
#include "app/catalog/PluginRecord.h"
#include "app/catalog/QuarriosCatalog.h"
#include "app/catalog/QuarriosView.h"
#include "core/Paths.h"
#include "core/Upward.h"
#include "core/YException.h"
#include "core/YFile.h"
#include "core/YFormatter.h"
#include "core/YLock.h"

namespace {

bool AnyPluginInstalled(const QuarriosCatalog& manager)
{
    for (const std::unique_ptr<PluginRecord>& record : manager.pluginRecords)
        if (record && record->Installed)
            return true;
    return false;
}

// Sets one attribute of the SettingsPackage.xml root and saves the file; the save happens under
// settingsLock, where the download thread saves its state, and a failure to save is ignored: the
// folder is used for this run.
void StoreFolderSetting(QuarriosCatalog& manager, const YKey& name, const YString& value)
{
    ScopedLock hold(manager.settingsLock);
    manager.packageSettings.SetAttribute(name, value);
    manager.SaveStateFiles(1);
}

}  // namespace

YString GetDefaultVst3Setting(QuarriosCatalog& manager)
{
    const YString text("{vst3plugins64}");
    try {
        return manager.ExpandPathMacros(text);
    } catch (const YException& e) {
        WriteToLog(e.message);
        return text;
    }
}

bool AskToUsePluginFolder(QuarriosCatalog& manager, const YString& kind, const YString& currentFolder,
                          const YString& newFolder)
{
    YString message;
    bool usable = ValidatePluginFolder(newFolder, &message) && CheckDriveAvailable(newFolder, &message);
    if (usable) {
        const int32_t driveKind = GetDriveKindOfFolder(newFolder);
        // Plug-ins on a stick, a share, a disc or in memory vanish with it. A mount whose kind
        // cannot be told (an overlay, a bind mount) is taken as a local disk.
        if (driveKind == DriveKindRemovable || driveKind == DriveKindNetwork || driveKind == DriveKindCdRom ||
            driveKind == DriveKindRamDisk) {
            message = YString("The folder must be on a local disk.");
            usable = false;
        }
    }
    if (!usable) {
        manager.GetView().ShowErrorBox(YFormatter(YString("The folder {0} cannot be used for the {1} plugins.\n\n{2}"))
                                           .Arg(newFolder)
                                           .Arg(kind)
                                           .Arg(message)
                                           .Result(),
                                       YString());
        return false;
    }
    if (!AnyPluginInstalled(manager))
        return true;
    YString question =
        YFormatter(YString("Do you want to use {0} for the {1} plugins?\n\nThe next installation installs "
                           "the installed plugins to the new folder and removes them from {2}. Please "
                           "close your hosts first, and rescan the plugins in them afterwards."))
            .Arg(newFolder)
            .Arg(kind)
            .Arg(currentFolder)
            .Result();
    if (kind.EqualsNoCase(YString("VST3"))) {
        question.Append(YString("\n\n"));
        question.Append(YString("Some hosts only scan the standard VST3 folders, please make sure yours lets you add "
                                "this one."));
    }
    if (offlineMode) {
        question.Append(YString("\n\n"));
        question.Append(YString("In offline mode, this needs the offline installation data."));
    }
    return manager.GetView().ShowQuestionBox(question, false, YString());
}

void AskToMoveInstalledPlugins(QuarriosCatalog& manager)
{
    if (!AnyPluginInstalled(manager))
        return;
    if (manager.GetView().ShowQuestionBox(
            YString(
                "Do you want to move the installed plugins now?\n\nOtherwise the next Install / change moves them."),
            false, YString()))
        manager.InstallChange();
}

void QuarriosCatalog::SetVstFolder(YString folder)
{
    const YString chosen = NormalizePath(folder);
    if (IsSamePath(chosen, startVstFolder))
        return;
    if (!AskToUsePluginFolder(*this, YString("VST"), startVstFolder, chosen)) {
        vstFolder = startVstFolder;
        GetView().ShowFolderInField(PluginFolderKind::Vst, vstFolder);
        return;
    }
    startVstFolder = chosen;
    vstFolder = chosen;
    GetView().ShowFolderInField(PluginFolderKind::Vst, chosen);
    StoreFolderSetting(*this, YKey("VST64PluginsPath"), chosen);
    WriteToLog(YString("VST folder set to ") + chosen);
    AskToMoveInstalledPlugins(*this);
}

void QuarriosCatalog::SetVst3Folder(YString folder)
{
    const YString defaultFolder = GetDefaultVst3Setting(*this);
    const YString current = vst3Folder.IsEmpty() ? defaultFolder : vst3Folder;
    const YString chosen = NormalizePath(folder);
    if (IsSamePath(chosen, current))
        return;
    if (!AskToUsePluginFolder(*this, YString("VST3"), current, chosen)) {
        effectiveVst3Folder = current;
        GetView().ShowFolderInField(PluginFolderKind::Vst3, current);
        return;
    }
    // The default is stored as an empty text, so that it follows later changes of the default.
    const YString stored = IsSamePath(chosen, defaultFolder) ? YString() : chosen;
    vst3Folder = stored;
    effectiveVst3Folder = chosen;
    GetView().ShowFolderInField(PluginFolderKind::Vst3, chosen);
    StoreFolderSetting(*this, YKey("VST3CustomPath"), stored);
    WriteToLog(YString("VST3 folder set to ") + chosen);
    AskToMoveInstalledPlugins(*this);
}
