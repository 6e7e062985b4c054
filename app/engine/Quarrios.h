#pragma once
// The manager object: the catalogue state of QuarriosCatalog plus the engine's state, the work
// queues, the flags through which the download thread reports to the window, the question
// hand-off and the download thread itself. Exactly one exists per run. The main window owns it
// and binds QuarriosView; a silent run uses it without a window.
//
// Threads: the GUI thread (the one that built the manager) plans runs and runs OnTimer; the
// download thread runs DownloadThread::Run and everything it calls. The worker never touches the
// window: it writes guarded fields and one-shot flags that OnTimer carries to the view.
//
// Members are grouped by the area that owns them; each area's operations live in their own
// source file, named beside the section.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/catalog/ApplicationValues.h"
#include "app/catalog/PackageItem.h"
#include "app/catalog/QuarriosCatalog.h"
#include "app/engine/FileOperationContext.h"
#include "app/engine/FileItems.h"
#include "core/YArray.h"
#include "core/YLock.h"
#include "core/YString.h"
#include "core/YThread.h"
#include "platform/FolderWatch.h"
#include "text/YElement.h"

class Quarrios;
class ProgressControls;

// The manager's one worker thread: sleeps the manager's pollingInterval and runs one download
// step, until its stop counter is above 0.
class DownloadThread : public YThread {
public:
    explicit DownloadThread(Quarrios* manager);
    int32_t Run() override;

    Quarrios* manager = nullptr;
};

// What an install/change run does beyond installing what is selected and missing.
struct InstallChangeRequest {
    bool repair = false;      // reinstall everything installed
    bool redownload = false;  // fetch the packages again instead of taking them from the cache
};

// Whether the controls that start work take input.
enum class ActionControls : uint8_t { Disabled, Enabled };

// What InstallPackage does with a package item.
enum class PackageAction : uint8_t { Install, Uninstall };

// The installers of downloaded packages and add-on files. The manager calls them through
// replaceable members so that tests can put recorders in their place.
using PackageInstaller =
    std::function<void(Quarrios& manager, PackageItem* item, PackageAction action, float progress)>;
using YKestrumPackInstaller = std::function<void(ProgressControls* display, const YString& path, const YString& name)>;
using ProductPackInstaller = std::function<void(Quarrios& manager, void* presetManager, const YString& path,
                                                ProgressControls* display, const YString& name)>;

class Quarrios : public QuarriosCatalog {
public:
    Quarrios();
    ~Quarrios() override;

    // ============================================================================================
    // --- state and lifecycle (Quarrios.cpp) ---
    // The thread that built the manager; only it touches the view.
    std::thread::id guiThreadId;
    bool IsGuiThread() const;

    DownloadThread downloadThread;
    FileOperationContext fileOperations;
    // The main window's progress record (its status label and progress bar, no progress
    // window): the installers report to it from any thread, it only stores what they report,
    // and the tick shows it. Made by the constructor (a MainProgressRecord); also
    // fileOperations.Progress.
    std::unique_ptr<ProgressControls> progressDisplay;

    PackageInstaller InstallPackage;
    YKestrumPackInstaller InstallYKestrumPack;
    ProductPackInstaller InstallProductPack;

    // Texts and folders of the run.
    YString offlineFolder;  // "OfflineFolderPath"
    YString installedVersion;
    YString offlineButtonCaption;  // "Download offline installation data"
    YString factoryPath;           // the drum instrument's factory path
    YStringArray newPluginNames;   // plug-ins that had no state element at start
    // Names on the command line that no plug-in of the catalogue has.
    YStringArray unknownPluginNames;

    // Work queues, under queueLock.
    YCriticalSectionLock queueLock;
    YStringArray addonFileQueue;  // add-on files chosen for installation
    std::vector<std::unique_ptr<YElement>> AddonUninstallElements;
    // The idle step's watch for "AddonsInstall.xml" (download thread only), on the folder it
    // was made for, and whether the last look found the file.
    std::unique_ptr<platform::FolderWatch> addonsInstallWatch;
    std::string addonsInstallWatchFolder;
    bool addonsInstallFileFound = false;
    YStringArray AddonUninstallNames;
    uint8_t AddonUninstallPending = 0;

    // Run state.
    std::atomic<int32_t> pollingInterval{500};  // 500 idle, 1 while an item is active
    std::atomic<uint8_t> pluginJobMode{
        0};  // 0 none, 1 install/change, 2 uninstall, 3 update, 4 update then install/change
    std::atomic<uint8_t> offlineDataMode{0};  // 2 while offline installation data are being created
    std::atomic<uint8_t> packageWorkBusy{0};
    std::atomic<uint8_t> addonWorkBusy{0};
    bool workerResting = false;  // download thread only: its last step found nothing to do
    uint8_t quitAtStart = 0;
    uint8_t formatVst = 1, formatVst3 = 1, formatAax = 1;  // the formats of the last installation
    uint8_t FormatsFromUser = 0;
    uint8_t vstFolderUsable = 1;
    int32_t FailedAttempts = 0;
    std::atomic<uint8_t> TransferRunning{0};
    float UninstallProgress = 0;
    std::atomic<InstallItem*> InstallingItem{nullptr};
    YStringArray OfflineFailedPackages;
    // The stalled-transfer clock of the status row: the bytes last seen and when they changed.
    int64_t StallBytes = 0;
    int64_t StallTime = 0;

    // One-shot flags for the timer.
    std::atomic<uint8_t> finishReportPending{0};
    std::atomic<uint8_t> failureReportPending{0};
    std::atomic<uint8_t> offlineDataReportPending{0};
    std::atomic<uint8_t> actionControlsPending{0};
    std::atomic<int32_t> progressBarEnableRequest{-1};
    std::atomic<uint8_t> repaintPending{0};
    std::atomic<uint8_t> offlineDataFinishedPending{0};
    std::atomic<uint8_t> SelectTabRequest{0};
    std::atomic<uint8_t> EnableControlsPending{0};
    YString failureText;  // under the progress lock
    YString errorText;    // add-on uninstall errors, worker only

    // Question hand-off, under dialogLock: message, three buttons, further text; mark-up, help.
    YCriticalSectionLock dialogLock;
    std::array<YString, 5> questionTexts;
    std::array<uint8_t, 2> questionFlags{};
    int32_t questionAnswer = 2;
    std::atomic<uint8_t> questionRequest{0};
    std::atomic<uint8_t> questionReady{0};
    // --- end state and lifecycle ---

    // ============================================================================================
    // --- timer, status and dialogs (QuarriosTimer.cpp, QuarriosDialogs.cpp) ---
    // The window's 100 ms tick (GUI thread): unless a box of the view is open, answers a waiting
    // question and runs the reports the worker flagged (finish, offline data created, failure);
    // applies the one-shot requests (action controls, progress bar, repaint, tab selection, end
    // of an offline-data run), shows what the worker left in progressDisplay, then brings the
    // status row up to date.
    void OnTimer();
    // The tick's questions and reports, each clearing its own flag.
    void ServeQuestionsAndReports();
    // Whether the tick may idle until something wakes it (NotifyEventWorkWaiting): no package,
    // add-on or offline-data work runs or is asked for, no installation or transfer runs and no
    // question waits, so nothing the tick shows changes unless a writer wakes it. Every writer
    // does: the download thread when it starts a unit of work, after each unit and after an idle
    // step that asks something new of the tick; SetStatus, a question and a sample-root request
    // from any thread.
    bool TickMayIdle() const;
    // The status row (every tick): unless a package or an add-on is being installed, shows
    // StatusText (the stalled-download text once no byte arrived for 3 s) and ProgressValue, and
    // stores the current item's state. The view's setters repaint only what changed: nothing
    // repaints the whole window.
    void UpdateProgressDisplay();
    // A question from any thread; returns the number of the button chosen (1 to 3; 1 for an
    // information window or an error box). Silent: logs "Dialog not shown in silent mode: " +
    // message and returns defaultAnswer. GUI thread: ShowDialog at once. Other threads: hands the
    // question to OnTimer and waits (manager clock, 50 ms steps) for its own answer; returns
    // defaultAnswer once the download thread is asked to stop.
    int32_t ShowDialogOrLog(const YString& message, bool styled, const YString& button1, const YString& button2,
                            const YString& button3, int32_t defaultAnswer, bool information = false,
                            const YString& title = YString());
    // GUI thread: an information window (information set, answer 1), a three-button choice box
    // (button1 not empty) or an error box (answer 1). defaultAnswer is what an unbound (silent)
    // view takes for the choice box.
    int32_t ShowDialog(const YString& message, bool styled, const YString& button1, const YString& button2,
                       const YString& button3, bool information, const YString& title, int32_t defaultAnswer = 1);
    // The question function of fileOperations: ShowDialogOrLog without information flag or title.
    int32_t AskThroughMainWindow(const YString& message, bool styled, const YString& button1, const YString& button2,
                                 const YString& button3, int32_t defaultAnswer);
    // The end of a failed package operation (any thread): logs it, cancels every package item
    // (an installed one planned for installation gets its installed version back). Silent:
    // SilentExitCode 1, state files saved, the download thread stopped. Else failureText and
    // failureReportPending for the tick.
    void ReportOperationAborted(const YString& message);
    // The end of a successful run. Silent (any thread): settles the records, saves, reports the
    // files left behind, then starts the install/change of an update run of kind 4 or stops the
    // download thread. With a window only the GUI thread runs the report; another thread only
    // raises finishReportPending for the tick.
    void FinishPackageRun();
    // GUI thread: enables or disables, as a group, the controls that start work; with
    // offlineJob the offline panel's controls too, else the offline buttons as offline mode
    // allows, the folder fields and the format check boxes.
    void EnableActionControls(ActionControls state, bool offlineJob);
    // What finds the answer to a question: the worker's number, stored beside the question, and
    // the number of the question the tick answered last (both under dialogLock).
    uint32_t questionSerial = 0;
    uint32_t answeredSerial = 0;
    int32_t questionDefault = 1;
    // --- end timer, status and dialogs ---

    // ============================================================================================
    // --- download thread and retries (QuarriosThread.cpp, QuarriosRetries.cpp) ---
    // The end of the construction: sets the thread's manager and starts it, unless the run is to
    // end without work (quitAtStart, a silent exit code) or the thread was already asked to stop.
    void StartDownloadThread();
    // For the teardown: stops a running transfer or verification, raises the thread's stop counter
    // and waits for the thread without a time-out. Does nothing when the thread does not run.
    void StopDownloadThread();
    // One unit of work of the download thread: an add-on file, an add-on uninstall batch, one
    // package (download or uninstall), the offline-data step, then the idle work.
    void DownloadStep();
    // Uninstalls one package of an uninstall run (download thread).
    void UninstallItem(PackageItem* item);
    // The retry policy after a failed package transfer: 5 attempts with waits of 0, 1, 2 and 3 s,
    // then the run is aborted; while offline data are being made, 10 attempts with waits of 1 to
    // 9 s, then the version is left out of the offline data.
    void RetryOrGiveUp(InstallItem* item, const YString& errorText, bool retryAllowed);
    // An add-on given up: no chosen version, finished, its file names in OfflineFailedPackages.
    void AddAddonToOfflineFailures(InstallItem* addon);
    // Stores the offline-data cancel request; a set request also asks the download thread to leave
    // the offline-data run and stops a running verification.
    void SetOfflineCancel(bool on);
    // The shared progress value, read under ProgressLock.
    double GetProgress();
    // Waits on the manager's clock in steps of 100 ms; returns early once the download thread is
    // asked to stop.
    void WaitUnlessStopped(int64_t milliseconds);
    static constexpr int32_t PackageAttempts = 5;
    static constexpr int32_t OfflineAttempts = 10;
    // --- end download thread and retries ---

    // ============================================================================================
    // --- package download (QuarriosDownload.cpp) ---
    // Takes one package from its MD5 list to a complete, verified file below UserDataFolder and
    // hands it to PackageFinished when it is to be installed. Download thread only. A failure
    // from the paths on is reported (status, log) and handed to RetryOrGiveUp; the item stays
    // pending for the next attempt. Sets CurrentItem for the call and clears it on every return.
    void DownloadItems(PackageItem* item);
    // The application log stream that package transfers write their progress lines into; bound
    // by the start-up (null: the transfer writes none).
    class YStream* transferLog = nullptr;
    // The largest size the package file of progressItem reached in a failed transfer. Only a
    // transfer that passes it counts as progress, so a server that restarts every resume from
    // byte 0 and fails at the same place still runs out of attempts.
    const InstallItem* progressItem = nullptr;
    int64_t progressHighWater = 0;
    // --- end package download ---

    // ============================================================================================
    // --- window commands and planning (QuarriosCommands.cpp, QuarriosPlanning.cpp) ---
    // The window's commands (GUI thread; in a silent run the thread that built the manager).
    // They only mark package items and plug-in records; the download thread does the work.
    // "Uninstall all": asks (unless "/uninstall"), plans the uninstallation of every installed
    // plug-in (or of PluginList with "/uninstall"); quitAtStart when a command-line run finds
    // nothing to do.
    void UninstallAll();
    // When no package is installed while uninstall definitions list files still on disc
    // (IsRecordedInstallationOnDisk, PackageInstallation.h): logs why nothing is
    // uninstalled (a "/silent /uninstall" run also on the console, ending with exit code 1; a
    // window shows it) and answers true; false when there is no such definition.
    bool RefuseUninstallOfUnknownDefinitions();
    // Silent "/flcloud" runs: the listed plug-ins leave their manual versions for the latest.
    void PrepareFlCloudInstall();
    // Computes the update versions, tells the user and, when something is to be updated (or after
    // loading offline data), starts an update run; true when a run was started. A database
    // version without a valid "time" throws (ComputeUpdateVersion).
    bool CheckForUpdates(bool afterOfflineLoad);
    // Keeps only the current version's package file and MD5 list of every package on disk.
    void AutoClearPackages();
    // The install/change action.
    void InstallChange(InstallChangeRequest request);
    void InstallChange() override;

    // Which request marks the last package of a run.
    enum class RunRequest { Download, Uninstall };
    // Clears LastOfRun everywhere, then sets it on the last item with the request (the first
    // item when none or only the first has it). Nothing without items.
    void MarkLastPackageOfRun(RunRequest request);

    // The planning (GUI thread). With a window: asks whether the installed but unselected
    // plug-ins may be uninstalled; No selects their tiles again and answers false.
    bool ConfirmUninstallOfUnselected();
    // An empty VST3 folder passes; otherwise the folder rules and the drive test, with an error
    // box on failure.
    bool CheckVst3Folder();
    // Marks what to download, install and uninstall for the selected plug-ins; true when
    // something was queued. Under itemsLock.
    bool PlanInstallChange(InstallChangeRequest request);
    // Whether an installed package's recorded folders differ from the current settings; a
    // failure is logged and answers false.
    bool PluginFoldersChanged(PackageItem* item);
    // Marks every installed package for uninstallation. Under itemsLock.
    void PlanUninstallAll();
    // Whether choosing the plug-in brings the package along (by its "global", "gbyplugfolder"
    // or "gbyplugcompany" flags).
    static bool PackageBelongsToPlugin(const PluginRecord& record, const PackageItem& item);
    // Deletes the ".md5" files lying directly in UserDataFolder.
    static void DeleteCachedMd5Lists();
    // --- end window commands and planning ---

    // ============================================================================================
    // --- package completion, reports and add-ons (QuarriosCompletion.cpp, QuarriosAddons.cpp) ---
    // Download thread: the item's download and verification are complete. Only the run's last
    // package (LastOfRun) installs the batch: every requested package not held back, in
    // database order, through InstallPackage; then the uninstallations the planning asked for;
    // then the held-back packages are cancelled, the run's success status is set and
    // finishReportPending raised (in a silent run FinishPackageRun runs here at once).
    // A YException of an installation passes to the caller.
    void PackageFinished(PackageItem* item);
    // GUI timer, failureReportPending set: rolls the plug-in records back, re-enables the window
    // and shows failureText ("Unknown error." when empty).
    void ShowInstallationFailed();
    // The finish report's lists of files that could not be installed or removed (first 10 named,
    // the rest counted; the whole text logged). Silent: only the log and SilentExitCode 1 (for
    // files not removed only in an "/uninstall" run); else an error box. Empties the list.
    // ReportFilesNotRemoved reports the files not installed first.
    void ReportFilesNotInstalled();
    void ReportFilesNotRemoved();

    // Download thread: installs one add-on file (the item is null for a file the user chose).
    // Failures are reported in the status line, never thrown.
    void InstallAddons(InstallItem* item, const YString& path);
    // Download thread, idle step: consumes "AddonsInstall.xml" of the per-user data folder. The
    // file is looked for only when a watch on the folder saw it appear (platform/FolderWatch.h),
    // at every step where no watch can be made, and at the step after one that found it.
    void CheckAddonsInstallFile();
    // Download thread: uninstalls every add-on whose installation log carries "uninstallflag"
    // and deletes its log (names: the logs' file names in the install-log folder, same order).
    // Errors are collected in errorText. With planned set the call only plans: every log is
    // read and every section planned (UninstallFromInstallLog in plan mode, operations appended
    // there), but no file, log, status line or errorText is touched.
    void UninstallFlaggedItems(std::vector<std::unique_ptr<YElement>>& logs, const YStringArray& names,
                               FileOperationPlan* planned = nullptr);
    // What UninstallFromInstallLog needs of the add-on being uninstalled.
    struct AddonUninstallContext {
        YString name;         // the add-on's name, for the status line
        YString errorText;    // appended to
        double progress = 0;  // the batch progress so far
        double step = 0;      // the progress step per file
    };
    // Deletes the "file" entries and removes the emptied "dir" entries of one section of an
    // installation log, below baseFolder only: a path that is not safely relative, or that meets
    // a link on its way, is skipped with "Invalid path " + path + " in the installation log,
    // skipped." in the error text (silently for "dir" entries).
    // In plan mode the same walk runs and the same errors are collected, but nothing is
    // deleted and the status line and progress stay: the result lists the files that would be
    // deleted (those present) and the folders whose removal would be tried (those present).
    // Returns the operations of the call either way.
    FileOperationPlan UninstallFromInstallLog(AddonUninstallContext& context, const YString& baseFolder,
                                              const YElement& section, bool planOnly = false);
    // The folder an installation-log section ("Samples", "YKestrum", "YVellora", "Devices",
    // "YXXX") is relative to. Unset: the content folders of the installed products. Tests
    // replace it.
    std::function<YString(const YString& section, const YString& pluginId)> addonSectionFolder;
    YString AddonSectionFolder(const YString& section, const YString& pluginId);
    // --- end package completion, reports and add-ons ---

    // ============================================================================================
    // --- content packs and the sample root (ContentPacks*.cpp) ---
    // (SampleRoot.cpp; the pack installers are free functions in app/engine/ContentPacks.h.)
    // Makes sure the sample root (app/engine/SampleRoot.h) is set before a product pack is
    // installed. Empty: explains the setting, lets the user choose a folder and saves it. On the
    // GUI thread the view is asked at once; on any other thread the request is handed to OnTimer
    // (below) and waited for in 50 ms steps on the manager's clock, a stop of the download thread
    // counting as no folder chosen. In a silent run it only logs the explanation. Throws
    // "Sample root folder needs to be specified first." (code 0) when no folder was chosen.
    void EnsureSampleRoot();
    // GUI thread, from OnTimer right after its first step: serves a pending sample-root request
    // of a worker (the explanation, the directory window, the save) and hands back the answer.
    void ServeSampleRootRequest();
    // The sample-root hand-off, beside the question hand-off and under dialogLock: the worker
    // raises sampleRootRequest with a new sampleRootSerial; the server answers that serial with
    // sampleRootAnswer (the chosen folder, empty for none) and sampleRootReady. An answer for an
    // older serial (a request the worker gave up on) is dropped.
    std::atomic<uint8_t> sampleRootRequest{0};
    std::atomic<uint8_t> sampleRootReady{0};
    YString sampleRootAnswer;
    uint32_t sampleRootSerial = 0;
    // --- end content packs and the sample root ---
};
