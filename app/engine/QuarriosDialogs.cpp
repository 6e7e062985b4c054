// Questions and the two reports that end a run: the question hand-off between the download
// thread and the window's tick, the aborted-operation report and the finish report, and the
// switching of the controls that start work.

#include "app/catalog/PluginRecord.h"
#include "app/catalog/QuarriosView.h"
#include "app/engine/Quarrios.h"
#include "app/engine/QuarriosRetries.h"
#include "core/Upward.h"
#include "core/YEvent.h"
#include "core/YFileStream.h"
#include "io/ProgressState.h"

int32_t Quarrios::ShowDialogOrLog(const YString& message, bool styled, const YString& button1, const YString& button2,
                                  const YString& button3, int32_t defaultAnswer, bool information, const YString& title)
{
    if (SilentRun) {
        WriteToLog(YString(u"Dialog not shown in silent mode: ") + message);
        return defaultAnswer;
    }
    if (IsGuiThread())
        return ShowDialog(message, styled, button1, button2, button3, information, title, defaultAnswer);

    // Each question gets its own number, and only an answer given to that number is taken:
    // a box still open for an earlier, abandoned question cannot answer this one.
    uint32_t serial = 0;
    {
        ScopedLock hold(dialogLock);
        questionTexts = {message, button1, button2, button3, title};
        questionFlags = {static_cast<uint8_t>(styled), static_cast<uint8_t>(information)};
        questionDefault = defaultAnswer;
        serial = ++questionSerial;
        questionReady.exchange(0);
    }
    questionRequest.exchange(1);
    NotifyEventWorkWaiting();  // the tick, which may idle, shows the question at once

    for (;;) {
        if (questionReady.load()) {
            ScopedLock hold(dialogLock);
            if (answeredSerial == serial) {
                const int32_t answer = questionAnswer;
                for (YString& text : questionTexts)
                    text = YString();
                questionRequest.exchange(0);
                return answer;
            }
        }
        if (downloadThread.stopCounter.load() > 0) {
            // The tick no longer shows the question unless it has already taken it.
            questionRequest.exchange(0);
            return defaultAnswer;
        }
        clock.SleepMilliseconds(50);
    }
}

int32_t Quarrios::ShowDialog(const YString& message, bool styled, const YString& button1, const YString& button2,
                             const YString& button3, bool information, const YString& title, int32_t defaultAnswer)
{
    QuarriosView& view = GetView();
    if (information) {
        view.ShowHelpWindow(message, title, YStringArray());
        return 1;
    }
    if (!button1.IsEmpty()) {
        return styled ? view.ShowStyledChoiceBox(message, button1, button2, button3, 0, YString(), defaultAnswer)
                      : view.ShowChoiceBox(message, button1, button2, button3, 0, YString(), defaultAnswer);
    }
    if (styled)
        view.ShowStyledErrorBox(message, YString());
    else
        view.ShowErrorBox(message, YString());
    return 1;
}

int32_t Quarrios::AskThroughMainWindow(const YString& message, bool styled, const YString& button1,
                                       const YString& button2, const YString& button3, int32_t defaultAnswer)
{
    return ShowDialogOrLog(message, styled, button1, button2, button3, defaultAnswer, false, YString());
}

void Quarrios::ReportOperationAborted(const YString& message)
{
    WriteToLog(YString(u"  Package operation aborted: ") + message);
    // A silent run's console says why it ends with 1, as the log does.
    if (SilentRun && !FLCloudRun)
        GetStdConsoleStream().WriteLine(YString(u"Package operation aborted: ") + message);
    FailedAttempts = 0;
    {
        ScopedLock hold(fileOperations.lock);
        fileOperations.FilesNotRemoved.Free();
        fileOperations.FilesNotInstalled.Free();
    }
    {
        ScopedLock hold(itemsLock);
        for (const std::unique_ptr<PackageItem>& item : packageItems) {
            if (item->InstallRequested && item->Installed && !item->InstalledPackageVersion.IsEmpty()) {
                item->Version = item->InstalledPackageVersion;
                // The failed attempts were at the new version and cleared its mark: whether the
                // installed version's package is at hand is judged again, and the plug-in shows
                // the installed version again, so the state is what it was before the run.
                item->Downloaded = FindMd5ListFile(item.get(), item->Version);
                PluginRecord* record = item->Plugin;
                if (record != nullptr && item->Flags.EqualsNoCase(YString(u"global")) &&
                    item->PluginName.EqualsNoCase(record->Name))
                    record->SetVersion(item->Version);
            }
            item->HeldBack = false;
            item->CancelRequest();
        }
    }
    EnableControlsPending.exchange(0);

    if (SilentRun) {
        SilentExitCode = 1;
        SaveStateFiles(3);
        AtomicIncrementCounter(downloadThread);
        return;
    }
    {
        ProgressState& progress = GetProgressState();
        ScopedLock hold(progress.ProgressLock);
        failureText = message;
    }
    failureReportPending.exchange(1);
}

void Quarrios::FinishPackageRun()
{
    // The worker never touches the window: with one, only the tick runs the report.
    if (!SilentRun && !IsGuiThread()) {
        finishReportPending.exchange(1);
        return;
    }
    finishReportPending.exchange(0);
    QuarriosView& view = GetView();

    if (SilentRun) {
        {
            ScopedLock hold(itemsLock);
            for (const std::unique_ptr<PluginRecord>& record : pluginRecords) {
                if (!view.HasTile(record.get()))
                    continue;
                if (record->InstallRequested) {
                    record->Installed = true;
                    record->InstallRequested = false;
                    record->StoreState();
                } else if (record->UninstallRequested) {
                    record->Installed = false;
                    record->InstallRequested = false;
                    record->UninstallRequested = false;
                    record->ManualVersion = YString();
                    record->StoreState();
                }
            }
        }
        SaveStateFiles(3);
        ReportFilesNotRemoved();
        const bool updateThenInstall = pluginJobMode.load() == 4;
        pluginJobMode = 0;
        EnableControlsPending.exchange(0);
        if (updateThenInstall)
            InstallChange({});  // queues the install/change phase of the run
        else
            AtomicIncrementCounter(downloadThread);  // the silent run is over
        return;
    }

    // The items stay locked across the final box: the worker cannot pick an item meanwhile.
    ScopedLock hold(itemsLock);
    const uint8_t kind = pluginJobMode.load();
    for (const std::unique_ptr<PluginRecord>& record : pluginRecords) {
        if (record->VersionChangePending) {
            record->VersionChangePending = false;
            record->PreviousManualVersion = YString();
            record->PreviousVersion = YString();
            record->StoreState();
        }
        const bool hasTile = view.HasTile(record.get());
        if (hasTile && record->InstallRequested) {
            record->Installed = true;
            record->InstallRequested = false;
            record->StoreState();
        } else if ((hasTile && record->UninstallRequested) || kind == 2) {
            record->Installed = false;
            record->InstallRequested = false;
            record->UninstallRequested = false;
            record->ManualVersion = YString();
            record->StoreState();
        }
        if (hasTile)
            view.SetTileSelectable(record.get(), true);
    }
    if (kind == 2) {
        for (const std::unique_ptr<PluginRecord>& record : pluginRecords) {
            if (!view.HasTile(record.get()))
                continue;
            view.SetTileSelected(record.get(), false);
            view.ShowTileUnselected(record.get());
            view.ClickTile(record.get());
        }
        view.Refresh();
    }
    // Without the servers only plug-ins whose packages are here can be chosen.
    if (offlineMode) {
        for (const std::unique_ptr<PackageItem>& item : packageItems) {
            if (item->Plugin != nullptr && !item->CheckDownloaded())
                view.SetTileSelectable(item->Plugin, false);
        }
    }
    // The planning compares these with the check boxes to find plug-ins whose folders changed.
    formatVst = view.IsOptionChecked(YString(u"VST")) ? 1 : 0;
    formatVst3 = view.IsOptionChecked(YString(u"VST3")) ? 1 : 0;
    formatAax = view.IsOptionChecked(YString(u"AAX")) ? 1 : 0;
    EnableActionControls(ActionControls::Enabled, offlineDataMode.load() != 0);
    if (kind == 1) {
        SetStatus(YString(u"Install/change of selected plugins finished successfully. "), true, 0);
        view.ShowInformationOkBox(YString(u"Install/change of selected plugins finished successfully."), YString());
    }
    ReportFilesNotRemoved();
    pluginJobMode = 0;
    EnableControlsPending.exchange(0);
    SaveStateFiles(3);
    view.Refresh();
}

void Quarrios::EnableActionControls(ActionControls state, bool offlineJob)
{
    const bool enable = state == ActionControls::Enabled;
    // Controls belong to the GUI thread; another thread can only ask the tick to enable them.
    if (!SilentRun && !IsGuiThread()) {
        if (enable)
            actionControlsPending.exchange(1);
        return;
    }
    QuarriosView& view = GetView();
    auto set = [&view](const char16_t* name, bool on) { view.EnableControl(YString(name), on); };

    for (const char16_t* name :
         {u"installChangeButton", u"repairButton", u"uninstallAllButton", u"clearPackagesButton", u"gpuCheck"})
        set(name, enable);
    if (offlineJob) {
        for (const char16_t* name : {u"offInstallerPcCheck", u"offInstallerMacCheck", u"offlinePluginsButton",
                                     u"offAllVersionsCheck", u"offlineFolderSelector"})
            set(name, enable);
        return;
    }
    if (offlineMode && enable) {
        // Without the servers only the loading of offline installation data can start work.
        set(u"loadOfflineDataButton", true);
    } else {
        set(u"offlineDataButton", enable);
        if (offlineMode)
            set(u"loadOfflineDataButton", enable);
    }
    for (const char16_t* name : {u"vstFolderSelector", u"vst3FolderSelector", u"vstCheck", u"vst3Check", u"aaxCheck"})
        set(name, enable);
}
