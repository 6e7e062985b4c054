#pragma once
// The construction routine of the manager: everything the start-up does with a freshly built
// Quarrios before the run waits for it or shows the window.
//
//     Quarrios manager;                        // "\nQuarrios()"
//     ManagerStartupOptions options;
//     options.console = &module.GetConsole();  // the no-server line of a silent run
//     BuildManager(manager, options);
//
// In order: the state files and folders; the MD5 lists of the previous version; the write-access
// report (not silent); the reachability test; the self-update check (not silent); the
// installation definition and the installer database (online: downloaded, checked and kept as
// trusted copies; offline or after a failed download: read from those copies); the mode report;
// the path macros, the uninstall folder and the package items. A due self-update ends the
// routine there (manager.upToDate false). Otherwise "\nQuarrio up to date: 1", the package states
// rebuilt when SettingsPackage.xml held none, the plug-in records, the command line's unknown
// plug-in names, the start-up reset, the window's controls (QuarriosView::BuildWindow), the
// command-line work, the download thread, the offline-mode controls, the closing lines and the
// continuation of an interrupted offline-data load.
//
// In a silent run that ends with an exit code already set (no server found), the routine itself
// logs "\nClosing Quarrio, error code: {0}" after "All Quarrio controls were created
// successfully."; the caller need not log it again for that road.
//
// Threads: GUI thread; the download thread exists only from StartManagerWork on.

#include <functional>

#include "core/YDateTime.h"
#include "core/YStream.h"
#include "core/YString.h"

class PluginRecord;
class Quarrios;

// What the routine needs from outside the manager; the defaults are the program's own.
struct ManagerStartupOptions {
    // Where the no-server line of a silent run is printed (besides the log); null: the log only.
    YStream* console = nullptr;
    // The self-update check of a run with a window; empty: CheckSelfUpdate with the process's
    // settings.
    std::function<void(Quarrios& manager)> checkSelfUpdate;
};

// The paths of the server files (the names of the trusted copies are in ApplicationValues.h).
extern const YString ConnectionTestPath;  // "/CVPKG/ConnectionTest.pkgm" (package server)
extern const YString ListFolderPath;      // "/downloads/corvantamanager/" (web server)
// The console and log line of a silent run without servers.
extern const YString NoServerConsoleLine;

// The whole routine.
void BuildManager(Quarrios& manager, const ManagerStartupOptions& options = ManagerStartupOptions());

// --- its stretches, in the order BuildManager runs them ------------------------------------------

// The state files and the folders they name (also factoryPath); true when SettingsPackage.xml
// existed before anything was written.
bool LoadManagerSettings(Quarrios& manager, const YDateTime& now);

// True when the reachability test file arrived with at least one byte; otherwise reason, when
// given, gets the download's error text (empty when the file arrived empty).
bool TestServerConnection(YString* reason = nullptr);

// The catalogue: from the MD5 lists of the previous version to the package items, setting
// offlineMode, offlineDataLoaded, SilentExitCode (2 for a silent run without servers, unless
// "/uninstall") and, through the self-update check, upToDate.
void LoadCatalogAtStart(Quarrios& manager, const ManagerStartupOptions& options);

// When SettingsPackage.xml held no package state (packageStatesLost): every package item whose
// uninstall definition lists files still on disc (IsRecordedInstallationOnDisk) becomes installed, at the newest database version whose package file and
// trusted MD5 list are at hand (then also downloaded; else its version stays open), and its
// state is stored; logged as rebuilt when a package was found or the file could not be read.
// The plug-ins' states follow from the packages' in BuildPluginRecords.
void RebuildPackageStates(Quarrios& manager);

// The plug-in records of the definition's categories, their state elements, the new plug-ins'
// names, the silent run's plug-in list, then the links between packages and plug-ins.
void BuildPluginRecords(Quarrios& manager);
// Every name of PluginList (once, case ignored) that no plug-in record has, when there is a
// catalogue: kept in manager.unknownPluginNames, logged and, unless FLCloudRun, printed on the
// console as "Unknown plug-in: " + name. The run then ends with exit code 1.
void ReportUnknownPluginNames(Quarrios& manager, const ManagerStartupOptions& options);
// Whether the record's category carries a "hidden" attribute (whatever its value): its tile is
// shown like any other, the search and selection bar leave it out.
bool IsPluginHidden(const PluginRecord& record);

// The end of construction: the command-line work, the download thread, the offline-mode
// controls (UpdateOfflineModeControls, OfflineDataLoading.h), the tour default, the closing
// lines, the offline-data continuation.
void StartManagerWork(Quarrios& manager, bool packageFileExisted);
