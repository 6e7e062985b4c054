#pragma once
// The offline installation data: a folder that lets another computer without internet access
// install the selected plug-ins and update the manager. Layout of the folder:
//   CVPKG/...                         the package tree, as below UserDataFolder: every version V
//                                     taken for a package lies at PackagePath/Name_V.pkgm with its
//                                     MD5 list Name_V.pkgm.md5 beside it
//   CVINSTALLERDATABASE.ybx           the whole installer database (compressed YBX)
//   CorvantaManager_<v>_setup.exe     the setups of the newest manager version (optional), each
//   CorvantaManager_<v>_setupmac.zip  with its ".manifest" and ".sig" beside it
//   anything else                     left as it is
//
// The creation runs on the download thread once every package version chosen for the data is
// in the package cache; the report runs on the GUI thread from the window's timer.
//
//     BindOfflineDataHooks();             // at start-up: the download step and the timer reach
//                                         // MakeOfflineData and ReportCreatedOfflineData through
//                                         // the bindings of EngineHooks.h
//
// Threads: the state below is written by the GUI thread while no offline step runs (the start,
// the report) and by the download thread during the creation; the hand-over is the manager's
// offlineDataMode and offlineDataReportPending flags.

#include <functional>

#include "core/YArray.h"
#include "core/YString.h"

class Quarrios;
class YMemoryStream;
class YStream;

// Fetches a file of the download server into memory; returns the error text (empty when the
// body arrived). The default is DownloadFile from the download server without progress.
using OfflineSetupFetcher = std::function<YString(const YString& serverPath, YMemoryStream& target)>;
// Writes a stream to a file so that it is never left half-written; the default is
// WriteStreamToFile.
using OfflineFileWriter = std::function<void(const YString& path, YStream& source)>;

// What an offline-data run keeps besides the manager's own fields (offlineFolder,
// offlineDataMode, OfflineCancel, OfflineAbort, OfflineFailedPackages).
struct OfflineDataState {
    // Names of the plug-ins chosen for the data (compared without case); "Fonts" is added at
    // each start when a package of that name exists.
    YStringArray OfflinePlugins;
    // "All plugin versions", "PC installer" and "macOS installer" as taken at the start; the
    // download thread never asks the window.
    bool OfflineAllVersions = false;
    bool IncludePcSetup = false;
    bool IncludeMacSetup = false;
    // One text per part that is missing from the created data, in the order found.
    YStringArray OfflineMissingParts;

    OfflineSetupFetcher fetchSetup;
    OfflineFileWriter writeFile;
};

// The one state of the process (one manager per run).
OfflineDataState& GetOfflineDataState();
// Back to a fresh state (no selection, options off, default fetcher and writer).
void ResetOfflineDataState();

// The line that frames the offline-data log: 289 '='.
YString OfflineSeparatorLine();

// The newest version with its first "." replaced by "_" (unchanged without a ".").
YString SetupVersionText(const YString& newestVersion);
// "CorvantaManager_<v>_setup.exe" and "CorvantaManager_<v>_setupmac.zip" for a setup version text.
YString PcSetupName(const YString& setupVersion);
YString MacSetupName(const YString& setupVersion);

// The creation (download thread): copies the chosen package versions with their MD5 lists from
// the package cache into manager.offlineFolder, writes the installer database and the setups.
// True when the data were created (OfflineMissingParts may name missing parts); false on a
// cancel, on package versions missing from the cache, or when a YException ended it.
bool MakeOfflineData(Quarrios& manager);

// Removes the setups of other versions from the offline folder, then fetches the chosen ones.
// False when a cancel request was seen.
bool PutSetupsIntoOfflineData(Quarrios& manager);

// Puts one setup with its ".manifest" and ".sig" into the offline folder; error receives the
// reason of a failure and stays empty on success. A setup counts as present only with both of
// its companions beside it; the companions are written first and the setup last, each through
// the safe writer, so that an interrupted write never leaves a setup that looks present.
void DownloadSetup(Quarrios& manager, YString& error, const YString& setupName);

// The report of created data (GUI thread, from the timer): clears offlineDataReportPending,
// then shows where the data lie, or which parts are missing, and empties OfflineMissingParts.
void ReportCreatedOfflineData(Quarrios& manager);

// Binds the engine's CreateOfflineData and ReportOfflineDataCreated hooks to the two above.
void BindOfflineDataHooks();
