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
#include <thread>
#include <vector>

#include "app/catalog/ApplicationValues.h"
#include "app/catalog/PackageItem.h"
#include "app/catalog/QuarriosCatalog.h"
#include "app/engine/FileOperationContext.h"
#include "core/YArray.h"
#include "core/YLock.h"
#include "core/YString.h"
#include "core/YThread.h"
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

// The installers of downloaded packages and add-on files. The manager calls them through
// replaceable members so that tests can put recorders in their place.
using PackageInstaller = std::function<void(Quarrios& manager, PackageItem* item, bool uninstall, bool flag,
                                            float progress)>;
using YKestrumPackInstaller = std::function<void(ProgressControls* display, const YString& path,
                                                 const YString& name)>;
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

    PackageInstaller InstallPackage;
    YKestrumPackInstaller InstallYKestrumPack;
    ProductPackInstaller InstallProductPack;

    // Texts and folders of the run.
    YString offlineFolder;                              // "OfflineFolderPath"
    YString installedVersion;
    YString offlineButtonCaption;                       // "Download offline installation data"
    YString factoryPath;                                // the drum instrument's factory path
    YStringArray newPluginNames;                        // plug-ins that had no state element at start

    // Work queues, under queueLock.
    YCriticalSectionLock queueLock;
    YStringArray addonFileQueue;                        // add-on files chosen for installation
    std::vector<std::unique_ptr<YElement>> AddonUninstallElements;
    YStringArray AddonUninstallNames;
    uint8_t AddonUninstallPending = 0;

    // Run state.
    std::atomic<int32_t> pollingInterval{500};          // 500 idle, 1 while an item is active
    std::atomic<uint8_t> pluginJobMode{0};              // 0 none, 1 install/change, 2 uninstall, 3 update, 4 update then install/change
    std::atomic<uint8_t> offlineDataMode{0};            // 2 while offline installation data are being created
    std::atomic<uint8_t> packageWorkBusy{0};
    std::atomic<uint8_t> addonWorkBusy{0};
    uint8_t quitAtStart = 0;
    uint8_t formatVst = 1, formatVst3 = 1, formatAax = 1;   // the formats of the last installation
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
    int32_t TickCount = 0;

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
    YString failureText;                                // under the progress lock
    YString errorText;                                  // add-on uninstall errors, worker only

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
    // --- end timer, status and dialogs ---

    // ============================================================================================
    // --- download thread and retries (QuarriosThread.cpp, QuarriosRetries.cpp) ---
    // --- end download thread and retries ---

    // ============================================================================================
    // --- package download (QuarriosDownload.cpp) ---
    // --- end package download ---

    // ============================================================================================
    // --- window commands and planning (QuarriosCommands.cpp, QuarriosPlanning.cpp) ---
    // --- end window commands and planning ---

    // ============================================================================================
    // --- package completion, reports and add-ons (QuarriosCompletion.cpp, QuarriosAddons.cpp) ---
    // --- end package completion, reports and add-ons ---

    // ============================================================================================
    // --- content packs and the sample root (ContentPacks*.cpp) ---
    // --- end content packs and the sample root ---
};
