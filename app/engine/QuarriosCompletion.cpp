// The end of a package batch on the download thread (installing the batch once its last package
// is in) and the reports of a run that the GUI timer shows: the failed installation and the
// files that could not be installed or removed.

#include <vector>

#include "app/catalog/PluginRecord.h"
#include "app/catalog/QuarriosView.h"
#include "app/engine/Quarrios.h"
#include "core/Upward.h"
#include "core/YFormatter.h"
#include "io/ProgressState.h"

namespace {

// A macOS package ("mac" of its definition not 0) is never installed or uninstalled here.
bool IsMacPackage(const PackageItem& item)
{
    if (item.DefinitionElement == nullptr)
        return false;
    AttributeNode* mac = item.DefinitionElement->FindAttribute(YKey("mac"));
    return mac != nullptr && mac->value.ToInt() != 0;
}

// Marks package work for the batch and gives the caller's mark back however the batch ends:
// the download that calls PackageFinished keeps its own mark for the rest of its work.
struct PackageWorkScope {
    std::atomic<uint8_t>& busy;
    uint8_t previous;
    explicit PackageWorkScope(std::atomic<uint8_t>& flag) : busy(flag), previous(flag.exchange(1)) {}
    ~PackageWorkScope() { busy.exchange(previous); }
};

constexpr int32_t ListedFiles = 10;

// Reports one list of failed files and empties it; returns whether there was anything.
bool ReportFileList(Quarrios& manager, YStringArray& list, YCriticalSectionLock& lock, const YString& heading,
                    const YString& closing)
{
    YStringArray files;
    {
        ScopedLock hold(lock);
        files = std::move(list);
        list = YStringArray();
    }
    if (files.IsEmpty())
        return false;
    YString listText;
    for (int32_t i = 0; i < files.GetCount() && i < ListedFiles; ++i)
        listText += YString("\n") + files[i];
    if (files.GetCount() > ListedFiles)
        listText +=
            YString("\n") + FormatText(YString("... and {0} more, see the log."), files.GetCount() - ListedFiles);
    const YString message = heading + YString("\n") + listText + YString("\n\n") + closing;
    WriteToLog(message);
    // "see the log": the entries the box leaves out.
    for (int32_t i = ListedFiles; i < files.GetCount(); ++i)
        WriteToLog(YString("  ") + files[i]);
    if (!SilentRun)
        manager.GetView().ShowErrorBox(message, YString());
    return true;
}

}  // namespace

void Quarrios::PackageFinished(PackageItem* item)
{
    // Only the run's last package starts the batch: the others wait for it, so that a batch is
    // never installed with packages still missing.
    if (item == nullptr || !item->IsLastOfRun())
        return;
    PackageWorkScope work(packageWorkBusy);
    float position = item->GetProgressEnd();
    const float step = RunPackageCount > 0 ? (1.0f - position) / RunPackageCount : 0.0f;

    std::vector<PackageItem*> toInstall;
    std::vector<PackageItem*> toUninstall;
    std::vector<PackageItem*> heldBack;
    {
        ScopedLock hold(itemsLock);
        for (const auto& package : packageItems)
            if (package->InstallRequested && !package->HeldBack && !IsMacPackage(*package))
                toInstall.push_back(package.get());
        for (const auto& record : pluginRecords) {
            if (!record->UninstallRequested)
                continue;
            for (const auto& package : packageItems)
                if (!IsMacPackage(*package) && package->Installed && package->PluginName.EqualsNoCase(record->Name))
                    toUninstall.push_back(package.get());
        }
        for (const auto& package : packageItems)
            if (package->HeldBack)
                heldBack.push_back(package.get());
    }

    for (PackageItem* package : toInstall) {
        InstallPackage(*this, package, PackageAction::Install, position);
        position += step;
        SetStatus(FormatText(YString("Package {0} installed."), package->LocalFilePath), true, position);
    }
    for (PackageItem* package : toUninstall)
        InstallPackage(*this, package, PackageAction::Uninstall, position);
    for (PackageItem* package : heldBack) {
        package->HeldBack = false;
        package->CancelRequest();
    }

    if (pluginJobMode == 1)
        SetStatus(YString("Install/change of selected plugins finished successfully."), true, 0);
    else if (pluginJobMode == 3)
        SetStatus(YString("Update of selected plugins finished successfully."), true, 0);
    EnableControlsPending = 0;
    finishReportPending = 1;
    if (SilentRun)
        FinishPackageRun();
}

void Quarrios::ShowInstallationFailed()
{
    failureReportPending.exchange(0);
    YString error;
    {
        ScopedLock hold(GetProgressState().ProgressLock);
        error = failureText;
    }
    if (error.IsEmpty())
        error = YString("Unknown error.");
    {
        ScopedLock hold(itemsLock);
        for (const auto& record : pluginRecords) {
            record->RevertVersionChange();
            record->InstallRequested = false;
            record->UninstallRequested = false;
            record->StoreState();
        }
    }
    pluginJobMode = 0;
    EnableActionControls(ActionControls::Enabled, offlineDataMode == 2);
    SaveStateFiles(3);
    GetView().Refresh();
    SetStatus(YString("Installation failed: ") + error, true, 0);
    GetView().ShowErrorBox(YString("The installation could not be completed.\n\n") + error +
                               YString("\n\nPlease try again. If it keeps failing, use Repair installation."),
                           YString());
}

void Quarrios::ReportFilesNotInstalled()
{
    const bool reported =
        ReportFileList(*this, fileOperations.FilesNotInstalled, fileOperations.lock,
                       YString("Some files could not be installed and were skipped:"),
                       YString("Please close the applications using them and use the repair installation function."));
    if (reported && SilentRun)
        SilentExitCode = 1;
}

void Quarrios::ReportFilesNotRemoved()
{
    ReportFilesNotInstalled();
    const bool reported = ReportFileList(
        *this, fileOperations.FilesNotRemoved, fileOperations.lock,
        YString("Some files could not be removed, most likely because they are in use, i.e. by a DAW with the plugin "
                "loaded:"),
        YString("Please close the applications using them and delete the files manually."));
    if (reported && SilentRun && UninstallRun)
        SilentExitCode = 1;
}
