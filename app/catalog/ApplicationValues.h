#pragma once
// Application-wide values of the run that the engine, the start-up and the window share, beside
// those declared with the catalogue (QuarriosCatalog.h). The command-line values are written by
// the GUI thread before the download thread starts and only read afterwards.

#include <atomic>
#include <cstdint>

#include "core/YArray.h"
#include "core/YString.h"

// Edition records: the package records of the installation definition and the package folder of
// offline installation data; the names of the installation definition and the installer database.
extern const YString PackageFolderRecord;  // "CVPKG"
extern const YString DefinitionRecord;     // "CVInstallerDefinition"
extern const YString DatabaseRecord;       // "CVINSTALLERDATABASE"
// The trusted copies of the two (MachineDataFolder and UserDataFolder) and the database's name on
// the web server.
extern const YString DefinitionFileName;    // "CVInstallerDefinition.ybx"
extern const YString DatabaseFileName;      // "CVINSTALLERDATABASE.ybx"
extern const YString DatabaseDownloadName;  // "CVINSTALLERDATABASE.xml"

// The folder below which packages are downloaded ("DownloadPath"); empty until the settings are read.
extern YString DownloadFolder;

// --- command line -----------------------------------------------------------------------------
extern YStringArray PluginList;         // plug-in names given on the command line
extern std::atomic<bool> UninstallRun;  // "/uninstall"
extern std::atomic<bool> FLCloudRun;    // "/flcloud"
extern std::atomic<bool> AllPluginsRun;
extern std::atomic<bool> LaunchedFromPlugin;

// --- run state --------------------------------------------------------------------------------
// The exit code of a silent run: 2 when no server was found at start (not for an uninstallation),
// 1 when the silent work failed. Written by the download thread, read after it has ended.
extern std::atomic<int32_t> SilentExitCode;
extern std::atomic<bool> RestartRequested;
extern std::atomic<int32_t> SavedGPUSwitch;  // 1 at start
// The program's version as the version comparisons use it; "17.00.00" when first needed.
const YString& GetManagerVersionText();
void SetManagerVersionText(const YString& text);

// Message templates of the package file operations (styled text; {0} the file, {1} the error).
extern const YString RewriteFailedMessage;
extern const YString CorruptPresetMessage;
