// The install/change planning: turns the user's selection of plug-ins (or the command line's)
// into request flags on the package items and plug-in records. No plan object exists; the
// download thread picks the items whose Download or Uninstall is set.
//
// Runs on the GUI thread. The plans are made under itemsLock, which the download step also
// takes, so the worker never sees half a plan.

#include "app/catalog/PluginFolders.h"
#include "app/catalog/PluginRecord.h"
#include "app/catalog/QuarriosView.h"
#include "app/engine/Quarrios.h"
#include "app/engine/UninstallDefinitions.h"
#include "core/Paths.h"
#include "core/Upward.h"
#include "core/YException.h"
#include "core/YFile.h"
#include "core/YFormatter.h"
#include "io/ProgressState.h"

namespace {

bool IsListedOnCommandLine(const YString& name)
{
    for (const YString& listed : PluginList)
        if (listed.EqualsNoCase(name))
            return true;
    return false;
}

// A macOS package: the planning never queues or reinstalls it.
bool IsMacPackage(const PackageItem& item)
{
    const AttributeNode* mac = item.DefinitionElement ? item.DefinitionElement->FindAttribute("mac") : nullptr;
    return mac != nullptr && mac->value.ToInt64() != 0;
}

bool HasFlags(const PackageItem& item, const char16_t* flags)
{
    return item.Flags.EqualsNoCase(YString(flags));
}

}  // namespace

bool Quarrios::PackageBelongsToPlugin(const PluginRecord& record, const PackageItem& item)
{
    if (HasFlags(item, u"global") || HasFlags(item, u"gbyplugfolder")) {
        if (!item.PluginName.EqualsNoCase(record.Name))
            return false;
        // An installed package comes along again only when a silent run asks for the plug-in.
        return !item.Installed || SilentRun.load();
    }
    if (HasFlags(item, u"gbyplugcompany"))
        return !item.Installed;
    return false;
}

bool Quarrios::ConfirmUninstallOfUnselected()
{
    QuarriosView& view = GetView();
    bool anySelected = false;
    YStringArray unselected;
    for (const auto& record : pluginRecords) {
        if (!view.HasTile(record.get()))
            continue;
        if (view.IsTileSelected(record.get()))
            anySelected = true;
        else if (record->Installed)
            unselected.Add(record->Name);
    }
    if (unselected.IsEmpty())
        return true;

    YString question;
    if (anySelected)
        question = YString(u"These installed plugins are not selected, so they will be uninstalled:") +
                   YString(u"\n\n") + YStringArray::Join(unselected, YString(u", "));
    else
        question = YFormatter(YString(u"No plugin is selected, so all {0} installed plugins will be uninstalled."))
                       .Arg(unselected.GetCount())
                       .Result();
    question += YString(u"\n\nDo you want to continue?");
    if (view.ShowQuestionBox(question, false, YString()))
        return true;

    // No: the window shows the installed plug-ins selected again, as they were meant to stay.
    for (const auto& record : pluginRecords)
        if (view.HasTile(record.get()) && record->Installed && !view.IsTileSelected(record.get()))
            view.SetTileSelected(record.get(), true);
    view.Refresh();
    return false;
}

bool Quarrios::CheckVst3Folder()
{
    const YString folder = effectiveVst3Folder;
    if (folder.IsEmpty())
        return true;
    YString reason;
    if (ValidatePluginFolder(folder, &reason) && CheckDriveAvailable(folder, &reason))
        return true;
    WriteToLog(YString(u"VST3 folder ") + folder + YString(u" cannot be used: ") + reason);
    GetView().ShowErrorBox(YFormatter(YString(u"The VST3 plugins cannot be installed to {0}.\n\n{1}\n\nPlease "
                                              u"connect the disk, or choose another VST3 plugins directory in "
                                              u"the settings."))
                               .Arg(folder)
                               .Arg(reason)
                               .Result(),
                           YString());
    return false;
}

bool Quarrios::PluginFoldersChanged(PackageItem* item)
{
    try {
        const YString path = GetUninstallDefinitionPath(*this, item->GetName(), false);
        if (!YFile::FileExists(path))
            return false;
        YElement recorded;
        recorded.LoadFile(path);
        if (!IsVstDefinition(recorded))
            return false;
        // The copy follows the current formats and folders; the record is marked against it.
        YElement current;
        current.Assign(recorded);
        UpdateSelectedComponentsAndPaths(*this, current, true);
        return MarkFormatsToRemove(*this, recorded, current, {}) > 0;
    } catch (const YException& e) {
        WriteToLog(YString(u"Cannot check the plugin folders of ") + item->GetName() + YString(u": ") + e.message);
        return false;
    }
}

void Quarrios::DeleteCachedMd5Lists()
{
    YStringArray files;
    YFile::GetFileList({.files = true}, YString(), UserDataFolder, files);
    for (const YString& file : files) {
        if (!GetFileExtension(file).EqualsNoCase(YString(u"md5")))
            continue;
        try {
            YFile::Delete(file);
        } catch (const YException& e) {
            WriteToLog(e.message);
        }
    }
}

namespace {

// The formats of the plan: a silent run's from its options, else the user's. Under itemsLock.
void ChoosePlanFormats(Quarrios& manager, bool silent)
{
    FileOperationContext& operations = manager.fileOperations;
    if (silent) {
        const bool vst3Only = FLCloudRun.load();
        operations.VstEnabled = vst3Only ? 0 : 1;
        operations.Vst3Enabled = 1;
        operations.AaxEnabled = vst3Only ? 0 : 1;
    } else {
        QuarriosView& view = manager.GetView();
        operations.VstEnabled = view.IsOptionChecked(YString(u"VST")) ? 1 : 0;
        operations.Vst3Enabled = view.IsOptionChecked(YString(u"VST3")) ? 1 : 0;
        operations.AaxEnabled = view.IsOptionChecked(YString(u"AAX")) ? 1 : 0;
    }
    manager.FormatsFromUser = silent ? 0 : 1;
}

// Digests of an earlier run must not stand in for the lists of this one. Under itemsLock.
void ForgetEarlierRun(Quarrios& manager)
{
    for (const auto& item : manager.packageItems) {
        item->Md5Digests.Free();
        item->FreshDownload = false;
        item->HeldBack = false;
    }
}

void QueuePackage(PackageItem& item, bool& queued)
{
    item.DownloadRequested = true;
    item.InstallRequested = true;
    item.FailureCount = 0;
    item.StoreState();
    queued = true;
}

// Whether the plug-in is to be installed; a plug-in installed but no longer wanted is marked for
// uninstallation instead. Under itemsLock.
bool ChoosePlugin(Quarrios& manager, PluginRecord& record, InstallChangeRequest request, bool silent, bool& queued)
{
    if (silent)
        return IsListedOnCommandLine(record.Name);
    QuarriosView& view = manager.GetView();
    const bool wanted = view.IsTileSelected(&record) || IsListedOnCommandLine(record.Name);
    if (wanted)
        return !record.Installed || request.repair;
    if (record.Installed) {
        // Installed but no longer wanted: uninstalled at the end of the batch, which the
        // first package of the database makes sure there is.
        record.UninstallRequested = true;
        record.StoreState();
        if (!manager.packageItems.empty())
            QueuePackage(*manager.packageItems.front(), queued);
    }
    return false;
}

// Under itemsLock.
void QueuePluginPackages(Quarrios& manager, PluginRecord& record, InstallChangeRequest request, bool& queued)
{
    record.InstallRequested = true;
    record.StoreState();
    for (const auto& item : manager.packageItems) {
        if (IsMacPackage(*item))
            continue;
        if (!Quarrios::PackageBelongsToPlugin(record, *item) && !(request.repair && item->Installed))
            continue;
        if (!item->IsArchEnabled())
            continue;
        if (request.redownload) {
            item->Downloaded = false;
            item->FreshDownload = true;
        }
        if (item->PluginName.EqualsNoCase(record.Name) && HasFlags(*item, u"global"))
            record.SetVersion(item->Version);
        QueuePackage(*item, queued);
    }
}

// Changed formats reinstall every installed plug-in package into the formats now chosen.
// Under itemsLock.
void QueueForChangedFormats(Quarrios& manager, bool& queued)
{
    const FileOperationContext& operations = manager.fileOperations;
    const bool formatsChanged = (operations.VstEnabled != 0) != (manager.formatVst != 0) ||
                                (operations.Vst3Enabled != 0) != (manager.formatVst3 != 0) ||
                                (operations.AaxEnabled != 0) != (manager.formatAax != 0);
    if (!queued && formatsChanged)
        for (const auto& item : manager.packageItems)
            if (!IsMacPackage(*item) && item->Installed && HasFlags(*item, u"global"))
                QueuePackage(*item, queued);
}

// Under itemsLock.
void QueueForChangedFolders(Quarrios& manager, bool& queued)
{
    for (const auto& item : manager.packageItems) {
        if (IsMacPackage(*item) || !item->Installed || !HasFlags(*item, u"global"))
            continue;
        if (manager.PluginFoldersChanged(item.get())) {
            WriteToLog(YString(u"Install/change: the plugin folders of ") + item->GetName() +
                       YString(u" have changed, installing it again."));
            QueuePackage(*item, queued);
        }
    }
}

}  // namespace

bool Quarrios::PlanInstallChange(InstallChangeRequest request)
{
    ScopedLock holdItems(itemsLock);
    QuarriosView& view = GetView();
    const bool silent = SilentRun.load();
    ChoosePlanFormats(*this, silent);
    ForgetEarlierRun(*this);

    bool queued = false;
    for (const auto& record : pluginRecords) {
        if (!view.HasTile(record.get()))
            continue;
        if (ChoosePlugin(*this, *record, request, silent, queued))
            QueuePluginPackages(*this, *record, request, queued);
    }

    if (request.repair && queued)
        DeleteCachedMd5Lists();
    if (silent)
        return queued;
    QueueForChangedFormats(*this, queued);
    QueueForChangedFolders(*this, queued);
    return queued;
}

void Quarrios::PlanUninstallAll()
{
    ScopedLock holdItems(itemsLock);
    pluginJobMode = 2;
    {
        ProgressState& progress = GetProgressState();
        ScopedLock holdProgress(progress.ProgressLock);
        progress.AbortRequested = true;
    }
    EnableActionControls(ActionControls::Disabled, offlineDataMode.load() != 0);

    fileOperations.VstEnabled = 1;
    fileOperations.Vst3Enabled = 1;
    fileOperations.AaxEnabled = 1;
    FormatsFromUser = SilentRun.load() ? 0 : 1;
    RunPackageCount = 0;
    UninstallProgress = 0;

    const bool commandLine = UninstallRun.load();
    bool recordsMarked = false;
    for (const auto& item : packageItems) {
        if (!item->Installed)
            continue;
        if (commandLine) {
            if (!HasFlags(*item, u"global") || !IsListedOnCommandLine(item->PluginName))
                continue;
        } else if (item->FlcOnly != 0 || item->GetName().EqualsNoCase(YString(u"Fonts"))) {
            continue;
        }
        // The records to mark are the same for every package taken: the listed ones with
        // "/uninstall", else all of them.
        if (!recordsMarked) {
            for (const auto& record : pluginRecords) {
                if (commandLine && !IsListedOnCommandLine(record->Name))
                    continue;
                record->UninstallRequested = true;
                record->StoreState();
            }
            recordsMarked = true;
        }
        item->SetUninstallRequest(true);
        RunPackageCount += 1;
    }
}
