// The window's commands: uninstall all, the "/flcloud" preparation, the update check, the
// automatic clearing of the package cache and install/change. They turn a command, a command-line
// option or the end of a run into request flags for the download thread; they never download or
// install anything themselves.
//
// GUI thread (in a silent run the thread that built the manager). Items change under itemsLock;
// no lock is held while a box is shown.

#include <vector>

#include "app/catalog/InstallerDatabase.h"
#include "app/catalog/PluginFolders.h"
#include "app/catalog/PluginRecord.h"
#include "app/catalog/QuarriosView.h"
#include "app/engine/Quarrios.h"
#include "app/engine/PackageInstallation.h"
#include "app/engine/UninstallDefinitions.h"
#include "app/engine/UpdateVersions.h"
#include "core/PathContainment.h"
#include "core/Paths.h"
#include "core/Upward.h"
#include "core/YException.h"
#include "core/YFile.h"
#include "core/YFileStream.h"
#include "core/YFormatter.h"
#include "io/ProgressState.h"

namespace {

void RequestAbortOfRunningWork()
{
    ProgressState& progress = GetProgressState();
    ScopedLock hold(progress.ProgressLock);
    progress.AbortRequested = true;
}

bool IsListedOnCommandLine(const YString& name)
{
    for (const YString& listed : PluginList)
        if (listed.EqualsNoCase(name))
            return true;
    return false;
}

// Deletes every file directly in the folder whose name (case ignored) is none of the kept ones.
void DeleteFilesExcept(const YString& folder, const std::vector<YString>& kept)
{
    YStringArray files;
    YFile::GetFileList({.files = true}, YString(), folder, files);
    for (const YString& file : files) {
        const YString name = GetFileNamePart(file);
        bool keep = false;
        for (const YString& k : kept)
            keep = keep || name.EqualsNoCase(k);
        if (keep)
            continue;
        try {
            YFile::Delete(file);
        } catch (const YException& e) {
            WriteToLog(e.message);
        }
    }
}

}  // namespace

void Quarrios::MarkLastPackageOfRun(RunRequest request)
{
    if (packageItems.empty())
        return;
    size_t last = 0;
    for (size_t i = 0; i < packageItems.size(); ++i) {
        PackageItem& item = *packageItems[i];
        item.LastOfRun = false;
        const bool requested = request == RunRequest::Download ? item.DownloadRequested : item.UninstallRequested;
        if (requested)
            last = i;
    }
    packageItems[last]->LastOfRun = true;
}

void Quarrios::UninstallAll()
{
    if (pluginJobMode.load() != 0)
        return;
    QuarriosView& view = GetView();
    const bool commandLine = UninstallRun.load();

    bool anyInstalled = false;
    for (const auto& item : packageItems)
        anyInstalled = anyInstalled || item->Installed;
    if (!anyInstalled) {
        WriteToLog(YString(u"Error: No pkg is installed and attempting to uninstall some plugin!"));
        if (RefuseUninstallOfUnknownDefinitions())
            return;
        // Records that still claim an installation are out of date: nothing of theirs is there.
        bool reset = false;
        for (const auto& record : pluginRecords) {
            if (!record->Installed)
                continue;
            record->Installed = false;
            record->InstallRequested = false;
            record->UninstallRequested = false;
            record->ManualVersion = YString();
            record->StoreState();
            reset = true;
        }
        if (commandLine) {
            WriteToLog(YString(u"Maybe the plugins have been completely uninstalled by Quarrio with GUI and later is "
                               u"someone attempting to uninstall plugin(s) silently, i.e. via FLCloud app. Exitting "
                               u"the app."));
            quitAtStart = 1;
            return;
        }
        if (!reset) {
            const YString text(u"Nothing to uninstall, you have to install some plugin first!");
            WriteToLog(text);
            if (!SilentRun.load())
                view.ShowErrorBox(text, YString());
        } else {
            SaveStateFiles(2);
            view.Refresh();
        }
        return;
    }

    if (!commandLine && !view.ShowQuestionBox(YString(u"Do you want to uninstall all plugins?"), false, YString()))
        return;

    ScopedLock holdItems(itemsLock);
    PlanUninstallAll();
    if (commandLine && RunPackageCount == 0) {
        WriteToLog(YString(u"Error: Attempting to uninstall plugin, which is not installed! Exitting the app."));
        quitAtStart = 1;
        return;
    }
    MarkLastPackageOfRun(RunRequest::Uninstall);
    EnableControlsPending = 1;
}

bool Quarrios::RefuseUninstallOfUnknownDefinitions()
{
    // Definitions whose files are still on disc, yet no package claims them: the plug-ins' states
    // are not reset, and an uninstallation that removes nothing is no success.
    bool recorded = false;
    for (const YString& name : ListUninstallDefinitionNames(*this))
        recorded = recorded || IsRecordedInstallationOnDisk(*this, name);
    if (!recorded)
        return false;
    const YString folder =
        uninstallFolder.IsEmpty() ? JoinPath(UserDataFolder, YString(u"Uninstall")) : uninstallFolder;
    const YString text =
        FormatText(YString(u"Nothing was uninstalled: no package of the catalogue is recorded as "
                           u"installed, yet \"{0}\" holds uninstall definitions of files still installed."),
                   folder);
    WriteToLog(text);
    if (UninstallRun.load()) {
        quitAtStart = 1;
        if (SilentRun.load()) {
            SilentExitCode = 1;
            if (!FLCloudRun.load())
                GetStdConsoleStream().WriteLine(text);
        }
    } else if (!SilentRun.load()) {
        GetView().ShowErrorBox(text, YString());
    }
    return true;
}

void Quarrios::PrepareFlCloudInstall()
{
    if (!SilentRun.load() || !FLCloudRun.load())
        return;
    for (const auto& record : pluginRecords) {
        if (record->ManualVersion.IsEmpty() || !IsListedOnCommandLine(record->Name))
            continue;
        WriteToLog(YString(u"RO Zuder install: ") + record->Name + YString(u" leaves its manual version ") +
                   record->ManualVersion + YString(u" for the latest one."));
        record->ManualVersion = YString();
        record->StoreState();
    }
}

namespace {

// What the scan of the packages found: whether any is installed, and the updates it listed.
struct UpdateScan {
    bool someInstalled = false;
    bool someUpdate = false;
    YStringArray updatedNames;
    YStringArray updatedDetails;
};

UpdateScan ScanPackagesForUpdates(Quarrios& manager, bool noServer)
{
    UpdateScan scan;
    ScopedLock holdItems(manager.itemsLock);
    // Without a server a "-presets" package that is present lets the next package of its
    // plug-in decide the tile by its own presence.
    bool presetsPresent = false;
    for (const auto& item : manager.packageItems) {
        ComputeUpdateVersion(*item, false);
        if (item->Installed) {
            scan.someInstalled = true;
            if (HasUpdate(*item)) {
                WriteToLog(YFormatter(YString(u"Package {0} has update available.")).Arg(item->GetName()).Result());
                AddUpdateNoticeLine(*item, scan.updatedNames, scan.updatedDetails);
                scan.someUpdate = true;
            }
        }
        if (!noServer)
            continue;
        if (item->GetName().FindNoCase(YString(u"-presets")) >= 0) {
            presetsPresent = item->CheckDownloaded();
            continue;
        }
        if (item->GetName().EqualsNoCase(YString(u"Fonts"))) {
            item->CheckDownloaded();
            continue;
        }
        const AttributeNode* mac = item->DefinitionElement ? item->DefinitionElement->FindAttribute("mac") : nullptr;
        if (mac != nullptr && mac->value.ToInt64() != 0)
            continue;
        if (item->Plugin != nullptr) {
            const bool selectable = presetsPresent ? item->CheckDownloaded() : item->Plugin->Installed;
            manager.GetView().SetTileSelectable(item->Plugin, selectable);
        }
        presetsPresent = false;
    }
    return scan;
}

void ResetCurrentVersions(Quarrios& manager)
{
    ScopedLock holdItems(manager.itemsLock);
    for (const auto& item : manager.packageItems)
        item->SetCurrentVersion(false, YString());
}

// Tells the user of the updates, or asks when updates are not automatic; false when the user
// declines, after the current versions were reset.
bool NoticeOrAskForUpdate(Quarrios& manager, const UpdateScan& scan, bool noServer)
{
    QuarriosView& view = manager.GetView();
    if (view.IsOptionChecked(YString(u"Auto plugin updates")) || noServer) {
        if (scan.someUpdate) {
            ShowUpdateNotice(view, false, manager.newPluginNames, scan.updatedNames, scan.updatedDetails);
        } else {
            view.ShowInformationBox(YString(u"Updating the installed plugins with the new installation data now."),
                                    YString());
            ShowNewPluginsNotice(view, manager.newPluginNames);
        }
        return true;
    }
    if (ShowUpdateNotice(view, true, manager.newPluginNames, scan.updatedNames, scan.updatedDetails))
        return true;
    ResetCurrentVersions(manager);
    return false;
}

// True when VST is chosen but its folder is not usable.
bool VstFolderFailed(Quarrios& manager, bool vstChecked)
{
    if (!vstChecked)
        return false;
    if (CheckVstFolderNotEmpty(manager)) {
        WriteToLog(YString(u"Update: VST64 folder OK"));
        return false;
    }
    WriteToLog(YString(u"Update: VST64 folder not set, disabling VST."));
    return true;
}

// The formats of the update: a silent run's from its options, else the user's. Under itemsLock.
void ChooseUpdateFormats(Quarrios& manager, bool silent, bool vstChecked, bool vstFolderFailed)
{
    FileOperationContext& operations = manager.fileOperations;
    if (silent) {
        const bool vst3Only = FLCloudRun.load();
        operations.VstEnabled = (!vst3Only && !vstFolderFailed) ? 1 : 0;
        operations.Vst3Enabled = 1;
        operations.AaxEnabled = vst3Only ? 0 : 1;
        manager.FormatsFromUser = 0;
        return;
    }
    QuarriosView& view = manager.GetView();
    operations.VstEnabled = (vstChecked && !vstFolderFailed) ? 1 : 0;
    operations.Vst3Enabled = view.IsOptionChecked(YString(u"VST3")) ? 1 : 0;
    operations.AaxEnabled = view.IsOptionChecked(YString(u"AAX")) ? 1 : 0;
    manager.FormatsFromUser = vstFolderFailed ? 0 : 1;
}

// Under itemsLock.
void SetUpdateVersions(Quarrios& manager, bool someUpdate)
{
    for (const auto& item : manager.packageItems) {
        item->SetCurrentVersion(someUpdate, YString());
        PluginRecord* record = item->Plugin;
        if (record != nullptr && item->Installed && item->Flags.EqualsNoCase(YString(u"global")) &&
            item->PluginName.EqualsNoCase(record->Name))
            record->SetVersion(item->Version);
    }
}

// Offline data loaded and nothing newer: the first package carries the run, so that the
// installed plug-ins are brought in line with the loaded data. Under itemsLock.
void LetFirstPackageCarryRun(Quarrios& manager)
{
    for (const auto& item : manager.packageItems)
        item->LastOfRun = false;
    PackageItem& first = *manager.packageItems.front();
    first.LastOfRun = true;
    first.DownloadRequested = true;
    first.InstallRequested = true;
    first.FailureCount = 0;
    first.DownloadDoneSize = 0;
    first.DownloadTotalSize = 0;
    first.StoreState();
}

}  // namespace

bool Quarrios::CheckForUpdates(bool afterOfflineLoad)
{
    const bool silent = SilentRun.load();
    const bool noServer = offlineMode.load();
    QuarriosView& view = GetView();
    WriteToLog(YString(u"\nCheck for updates"));
    WriteToLog(YFormatter(YString(u"Check for updates, beta: {0}")).Arg(0).Result());

    const UpdateScan scan = ScanPackagesForUpdates(*this, noServer);
    const bool someUpdate = scan.someUpdate;
    WriteToLog(someUpdate ? YString(u"\nSome packages can be updated.\n")
                          : YString(u" No update for any package is available.\n"));

    if (!someUpdate && (!scan.someInstalled || !afterOfflineLoad)) {
        ResetCurrentVersions(*this);
        if (!silent)
            ShowNewPluginsNotice(view, newPluginNames);
        return false;
    }
    if (!silent && !NoticeOrAskForUpdate(*this, scan, noServer))
        return false;

    WriteToLog(YString(u"Performing package update"));
    const bool vstChecked = view.IsOptionChecked(YString(u"VST"));
    const bool vstFolderFailed = VstFolderFailed(*this, vstChecked);

    ScopedLock holdItems(itemsLock);
    ChooseUpdateFormats(*this, silent, vstChecked, vstFolderFailed);
    SetUpdateVersions(*this, someUpdate);
    if (someUpdate || !afterOfflineLoad)
        MarkLastPackageOfRun(RunRequest::Download);
    else if (!packageItems.empty())
        LetFirstPackageCarryRun(*this);
    InitializePkgsProgress(*this, false);
    pluginJobMode = silent ? 4 : 3;
    RequestAbortOfRunningWork();
    EnableActionControls(ActionControls::Disabled, offlineDataMode.load() != 0);
    return true;
}

void Quarrios::AutoClearPackages()
{
    for (const auto& item : packageItems) {
        // The folder comes from the server or the offline data: it must stay below the caches.
        const YString invalid =
            YString(u"Invalid package folder ") + item->Path + YString(u" in the installation data.");
        if (!item->HasSafePath()) {
            WriteToLog(invalid);
            continue;
        }
        const YString packageFile = item->GetPackageFileName(item->Version);
        const YString listFile = packageFile + YString(u".md5");
        const YString folder = JoinPath(UserDataFolder, item->GetFolder(false));
        if (!IsInsideFolder(UserDataFolder, folder)) {
            WriteToLog(invalid);
            continue;
        }
        // While an update of an installed package is pending, the installed version's package
        // stays too: an update that fails leaves that version as it was, package included.
        std::vector<YString> keep = {packageFile, listFile};
        std::vector<YString> keepLists = {listFile};
        if (item->Installed && !item->InstalledPackageVersion.IsEmpty() &&
            !item->InstalledPackageVersion.EqualsNoCase(item->Version)) {
            const YString installedFile = item->GetPackageFileName(item->InstalledPackageVersion);
            keep.push_back(installedFile);
            keep.push_back(installedFile + YString(u".md5"));
            keepLists.push_back(installedFile + YString(u".md5"));
        }
        if (YFile::FolderExists(folder))
            DeleteFilesExcept(folder, keep);
        try {
            const YString trustedList = Md5ListPath(true, JoinPath(item->Path, listFile));
            const YString trustedFolder = GetFolderPart(trustedList);
            if (YFile::FolderExists(trustedFolder))
                DeleteFilesExcept(trustedFolder, keepLists);
        } catch (const YException& e) {
            WriteToLog(e.message);
        }
    }
}

void Quarrios::InstallChange()
{
    InstallChange({});
}

void Quarrios::InstallChange(InstallChangeRequest request)
{
    if (pluginJobMode.load() != 0)
        return;
    const bool silent = SilentRun.load();
    QuarriosView& view = GetView();
    try {
        if (!silent && (!ConfirmUninstallOfUnselected() || pluginJobMode.load() != 0))
            return;

        bool anySelected = false;
        bool anyInstalled = false;
        for (const auto& record : pluginRecords) {
            anySelected = anySelected || (view.HasTile(record.get()) && view.IsTileSelected(record.get()));
            anyInstalled = anyInstalled || record->Installed;
        }
        if (!silent && !anySelected) {
            if (!anyInstalled) {
                view.ShowErrorBox(
                    YString(u"No plugin is selected for install!\nYou have to select some i.e. by clicking its image."),
                    YString());
            } else {
                ScopedLock holdItems(itemsLock);
                PlanUninstallAll();
                MarkLastPackageOfRun(RunRequest::Uninstall);
            }
            return;
        }

        if (!silent) {
            if (view.IsOptionChecked(YString(u"VST"))) {
                if (!CheckVstFolderNotEmpty(*this))
                    return;
                WriteToLog(YString(u"Install/change: VST64 folder OK"));
            }
            if (view.IsOptionChecked(YString(u"VST3")) && !CheckVst3Folder())
                return;
        }

        bool planned = false;
        {
            ScopedLock holdItems(itemsLock);
            planned = PlanInstallChange(request);
            if (planned) {
                MarkLastPackageOfRun(RunRequest::Download);
                InitializePkgsProgress(*this, false);
                pluginJobMode = 1;
                RequestAbortOfRunningWork();
                EnableActionControls(ActionControls::Disabled, offlineDataMode.load() != 0);
            }
        }
        if (planned)
            return;

        WriteToLog(YString(u"Install/change: Nothing new to install / change."));
        if (silent) {
            FinishPackageRun();
            return;
        }
        {
            ScopedLock holdItems(itemsLock);
            for (const auto& record : pluginRecords) {
                if (!record->InstallRequested)
                    continue;
                record->InstallRequested = false;
                record->UninstallRequested = false;
                record->StoreState();
            }
        }
        view.ShowInformationBox(
            YString(u"Nothing to install or uninstall.\nAll selected plugins are installed correctly."), YString());
    } catch (const YException& e) {
        if (silent)
            ReportOperationAborted(e.message);
        else
            view.ShowErrorBox(e.message, YString());
    }
}
