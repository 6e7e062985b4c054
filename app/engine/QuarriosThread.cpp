// The download thread: its loop, its one unit of work per step, and the uninstallation of one
// package. The thread never touches the window: it writes the progress record and the manager's
// one-shot flags, which the GUI timer carries to the view.

#include <algorithm>
#include <memory>
#include <vector>

#include "app/catalog/ApplicationValues.h"
#include "app/catalog/PackageItem.h"
#include "app/engine/EngineHooks.h"
#include "app/engine/Quarrios.h"
#include "core/Upward.h"
#include "core/YEvent.h"
#include "core/YException.h"
#include "core/YFormatter.h"
#include "core/YLock.h"
#include "io/ProgressState.h"
#include "text/YElement.h"

namespace {

// Marks a byte flag for the life of a scope, whatever way the scope is left. The GUI's tick,
// which may idle while the worker rests, is woken to follow the work from its start.
class BusyMark {
public:
    explicit BusyMark(std::atomic<uint8_t>& flag) : m_flag(flag)
    {
        m_flag.store(1);
        NotifyEventWorkWaiting();
    }
    ~BusyMark() { m_flag.store(0); }
    BusyMark(const BusyMark&) = delete;
    BusyMark& operator=(const BusyMark&) = delete;

private:
    std::atomic<uint8_t>& m_flag;
};

void RequestAbortOfRunningWork()
{
    ProgressState& progress = GetProgressState();
    ScopedLock hold(progress.ProgressLock);
    progress.AbortRequested = true;
}

}  // namespace

int32_t DownloadThread::Run()
{
    while (!IsStopRequested()) {
        // In real time the idle wait ends at a stop request, so that closing the window does not
        // wait out the interval; a test clock is slept as before.
        const int32_t interval = manager->pollingInterval.load();
        if (manager->clock.SleepsInRealTime())
            WaitForStopRequest(interval);
        else
            manager->clock.SleepMilliseconds(interval);
        // A stop raised during the sleep starts no new work.
        if (IsStopRequested())
            break;
        manager->DownloadStep();
    }
    return 0;
}

void Quarrios::StartDownloadThread()
{
    if (quitAtStart != 0 || SilentExitCode.load() != 0)
        return;
    if (downloadThread.IsStopRequested()) {
        WriteToLog(YString("No need to start download thread. Exiting."));
        return;
    }
    WriteToLog(YString("\nStarting download thread ..."));
    // Packages queued before the start (a silent run) are taken up at the first look instead
    // of after an idle wait; the idle step sets the interval back to 500 when there is nothing.
    {
        ScopedLock hold(itemsLock);
        for (const std::unique_ptr<PackageItem>& item : packageItems)
            if (item->IsDownloadPending() || item->IsUninstallPending()) {
                pollingInterval.store(1);
                break;
            }
    }
    downloadThread.manager = this;
    downloadThread.Start();
    WriteToLog(YString("Download thread started."));
}

void Quarrios::StopDownloadThread()
{
    if (!downloadThread.HasSystemThread())
        return;
    // A transfer or verification in progress ends at its next block.
    RequestAbortOfRunningWork();
    AtomicIncrementCounter(downloadThread);
    downloadThread.Wait(-1);
    // Nobody is left to honour the request; a later run must not inherit it.
    ProgressState& progress = GetProgressState();
    ScopedLock hold(progress.ProgressLock);
    progress.AbortRequested = false;
}

namespace {

// An add-on file the user chose; false when none is queued.
bool InstallQueuedAddonFile(Quarrios& manager)
{
    YString path;
    bool queued = false;
    {
        ScopedLock hold(manager.queueLock);
        if (!manager.addonFileQueue.IsEmpty()) {
            manager.progressBarEnableRequest.exchange(1);
            path = manager.addonFileQueue[0];
            manager.addonFileQueue.RemoveAt(0);
            queued = true;
        }
    }
    if (!queued)
        return false;
    BusyMark busy(manager.addonWorkBusy);
    manager.InstallAddons(nullptr, path);
    return true;
}

// A batch of add-on uninstallations; false when none is queued.
bool UninstallQueuedAddons(Quarrios& manager)
{
    std::vector<std::unique_ptr<YElement>> logs;
    YStringArray names;
    {
        ScopedLock hold(manager.queueLock);
        if (manager.AddonUninstallPending != 0 && !manager.AddonUninstallElements.empty()) {
            logs = std::move(manager.AddonUninstallElements);
            manager.AddonUninstallElements.clear();
            names = std::move(manager.AddonUninstallNames);
        }
    }
    if (logs.empty())
        return false;
    BusyMark busy(manager.addonWorkBusy);
    manager.progressBarEnableRequest.exchange(1);
    manager.UninstallFlaggedItems(logs, names);
    {
        ScopedLock hold(manager.queueLock);
        manager.AddonUninstallPending = 0;
    }
    // Set again right after the clear: a new request came in, and what it may have
    // started meanwhile is stopped so that it begins anew.
    bool again = false;
    {
        ScopedLock hold(manager.queueLock);
        again = manager.AddonUninstallPending != 0;
    }
    if (again)
        RequestAbortOfRunningWork();
    if (!manager.errorText.IsEmpty()) {
        manager.ShowDialogOrLog(manager.errorText, false, YString(), YString(), YString(), 2, true,
                                YString("Some errors occurred"));
        manager.errorText = YString();
    }
    return true;
}

// One package: the first that waits for a download or an uninstallation; false when none waits.
bool WorkOnPendingPackage(Quarrios& manager)
{
    PackageItem* chosen = nullptr;
    {
        ScopedLock hold(manager.itemsLock);
        for (const std::unique_ptr<PackageItem>& item : manager.packageItems) {
            if (item->IsDownloadPending() || item->IsUninstallPending()) {
                chosen = item.get();
                break;
            }
        }
    }
    if (chosen == nullptr)
        return false;
    BusyMark busy(manager.packageWorkBusy);
    // Asked after the choice: an item waiting for both is uninstalled.
    if (chosen->IsUninstallPending())
        manager.UninstallItem(chosen);
    else
        manager.DownloadItems(chosen);
    return true;
}

// The offline installation data, once no package is pending any more; false when none were
// asked for.
bool CreateRequestedOfflineData(Quarrios& manager)
{
    if (!manager.OfflineCancel.load() && manager.offlineDataMode.load() != 2)
        return false;
    NotifyEventWorkWaiting();
    const YString cancelled("Download of offline installation data was cancelled.");
    const auto cancelRequested = [&manager] { return manager.OfflineCancel.load() || manager.OfflineAbort.load(); };
    if (cancelRequested()) {
        manager.SetStatus(cancelled, true, 0);
    } else if (CreateOfflineData(manager)) {
        manager.offlineDataReportPending.exchange(1);
    } else {
        manager.SetStatus(cancelRequested() ? cancelled : YString("The offline installation data were not created."),
                          true, 0);
    }
    manager.offlineDataFinishedPending.exchange(1);
    manager.SetOfflineCancel(false);
    manager.offlineDataMode.store(0);
    {
        ScopedLock hold(manager.itemsLock);
        for (const std::unique_ptr<PackageItem>& item : manager.packageItems)
            item->ClearOfflineVersions();
    }
    // A new request came in meanwhile: whatever it started must begin anew.
    if (manager.offlineDataMode.load() > 0)
        RequestAbortOfRunningWork();
    // A save of the state files running on another thread finishes before the step goes on.
    {
        ScopedLock barrier(manager.settingsLock);
    }
    return true;
}

}  // namespace

void Quarrios::DownloadStep()
{
    // The work is taken in this order, one unit a call. After each the GUI's tick, which may
    // idle while the worker rests, is woken to take up what the unit left for it.
    if (InstallQueuedAddonFile(*this) || UninstallQueuedAddons(*this) || WorkOnPendingPackage(*this)) {
        workerResting = false;
        NotifyEventWorkWaiting();
        return;
    }
    // The first idle step after work wakes the tick for its requests; later ones only when
    // they ask something new of it.
    bool wakeTick = CreateRequestedOfflineData(*this) || !workerResting;

    // Action controls the planning left disabled.
    if (EnableControlsPending.exchange(0) != 0) {
        actionControlsPending.exchange(1);
        wakeTick = true;
    }

    // Nothing left to do: the idle work.
    progressBarEnableRequest.exchange(0);
    pollingInterval.store(500);
    workerResting = true;
    if (wakeTick)
        NotifyEventWorkWaiting();
    CheckAddonsInstallFile();
}

void Quarrios::UninstallItem(PackageItem* item)
{
    pollingInterval.store(1);
    progressBarEnableRequest.exchange(1);
    const YString name = item->GetName();
    WriteToLog(YString("\nSTARTING UNINSTALL FOR ITEM ") + name);
    try {
        InstallPackage(*this, item, PackageAction::Uninstall, UninstallProgress);
    } catch (const YException& e) {
        // The progress is not advanced for a package that failed.
        ReportOperationAborted(
            YFormatter("Uninstallation of package {0} failed. {1}").Arg(name).Arg(e.message).Result());
        return;
    }
    if (RunPackageCount > 0)
        UninstallProgress += 1.0f / RunPackageCount;
    // Only the run's last package ends it: a run goes on past the shared binaries package.
    if (!item->IsLastOfRun()) {
        SetStatus(YFormatter("Package {0} uninstalled successfully.").Arg(name).Result(), true,
                  std::min(UninstallProgress, 1.0f));
        return;
    }
    SetStatus(YString("Uninstallation of all plugins finished successfully."), true, 0);
    if (UninstallRun.load())
        FinishPackageRun();
    finishReportPending.exchange(1);
}
