#pragma once
// The catalogue state of the manager: the installation definition and the installer database,
// the settings trees, the path macros, the package items and plug-in records with their locks,
// the self-update results and the plug-in folders. The manager object `Quarrios` (app/engine)
// derives from this class, so what the catalogue code calls `Quarrios::X` is a member here.
// Members are public on purpose: the engine, the start-up and the window read and write them
// directly, under the locks named beside them.
//
//     QuarriosCatalog catalog;
//     catalog.LoadInstallerDefinition(YString("CVInstallerDefinition.ybx"));
//     catalog.CreatePathMacros();
//     YString folder = catalog.ExpandPathMacros(YString("{vst3plugins64}"));
//
// Threads: the GUI thread builds and changes the state; the download thread works on the items
// under itemsLock and saves state files under settingsLock. The macro table is written once at
// start-up and only read afterwards.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/YArray.h"
#include "core/YLock.h"
#include "core/YString.h"
#include "text/YElement.h"

class PackageItem;
class PluginRecord;
class QuarriosView;

// --- application values ---------------------------------------------------------------------
// Declared here, set by the start-up (and by tests). Texts are set before any worker starts and
// only read afterwards; the flags may be read from any thread.

extern YString EditionProductName;      // "CorvantaManager"
extern YString EditionFileStem;         // "corvantamanager"
extern YString ManagerVersionListName;  // "CVQUARRIODATABASE.xml"
// The build's own version in the "03.02" form; the self-update compares it.
extern YString ApplicationVersionText;
// "https://" followed by the servers' host[:port] settings; no trailing "/".
extern YString BrandWebSiteUrl;
extern YString DownloadServerUrl;
// The per-user data folder and the machine-wide data folder ("QuarrioData").
extern YString UserDataFolder;
extern YString MachineDataFolder;
// The run has no window ("/silent").
extern std::atomic<bool> SilentRun;
// The servers could not be reached: the manager works from local copies.
extern std::atomic<bool> offlineMode;
// Loaded offline installation data hold a package folder.
extern std::atomic<bool> offlineDataLoaded;

// The package item whose download or installation is running, null otherwise. Guarded by the
// shared progress record's ProgressLock (io/ProgressState.h): read and write it only while
// holding that lock, or through the two helpers, which take it.
extern PackageItem* CurrentItem;
PackageItem* GetCurrentItem();
void SetCurrentItem(PackageItem* item);

// The path-macro expansion of the installation definition: for each macro in table order,
// every occurrence of its name (ASCII letters without case) is replaced by its value, the search
// going on after the inserted value; passes repeat while a pass replaced anything. An empty
// table leaves the text unchanged. A text that still changes after MaxPathMacroPasses passes, or
// grows beyond MaxPathMacroLength characters, throws "The path macros in \"{0}\" refer to each
// other without end." (code 0) with the original text. Entries beyond the shorter array are
// ignored, as are empty names.
constexpr int32_t MaxPathMacroPasses = 32;
constexpr int32_t MaxPathMacroLength = 32768;
YString ExpandPathMacros(const YString& text, const YStringArray& names, const YStringArray& values);

// The manager's one clock, for every wait and time reading, so that tests never sleep.
// Default: CLOCK_MONOTONIC milliseconds, and a real sleep.
struct ManagerClock {
    std::function<int64_t()> now;
    std::function<void(int64_t milliseconds)> sleep;

    ManagerClock();
    int64_t NowMilliseconds() const;
    void SleepMilliseconds(int64_t milliseconds) const;
    // True while sleep is still the default real sleep (no test clock put in its place): a
    // caller may then wait on the event it polls for instead, for at most the same time.
    bool SleepsInRealTime() const;
};

class QuarriosCatalog {
public:
    QuarriosCatalog();
    virtual ~QuarriosCatalog();
    QuarriosCatalog(const QuarriosCatalog&) = delete;
    QuarriosCatalog& operator=(const QuarriosCatalog&) = delete;

    // --- the window -----------------------------------------------------------------------------
    // The bound window interface; the silent default when none is bound or SilentRun is set.
    QuarriosView& GetView();
    // Binds a window (not owned; null goes back to the silent default).
    void BindView(QuarriosView* window);
    // Where the silent default reads its check boxes ("VST", "Auto clear packages"...) while no
    // window answers them; unset, the fixed answers of a silent run. The start-up points it at
    // the stored settings.
    std::function<bool(const YString& checkBoxName)> silentOptions;

    // --- element trees and files ----------------------------------------------------------------
    YElement installerDefinition;
    YElement installerDatabase;
    YElement packageSettings;     // root "QuarrioPackagesSettings"
    YElement pluginSettings;      // root "QuarrioPluginsSettings"
    YString packageSettingsPath;  // full path of "SettingsPackage.xml"
    YString pluginSettingsPath;   // full path of "SettingsPlugins.xml"
    // "SettingsPlugins.xml" existed but could not be read: the plug-ins' states are rebuilt from
    // the uninstall definitions (BuildPluginRecords).
    bool pluginSettingsUnreadable = false;
    // "SettingsPackage.xml" held no package state (missing, unreadable, another program's, or
    // without any state element): the packages' states are rebuilt from the uninstall
    // definitions before the plug-ins' are (BuildManager). packageSettingsUnreadable: the file
    // existed but could not be read.
    bool packageStatesLost = false;
    bool packageSettingsUnreadable = false;
    YElement VersionListTree;    // the version list of the manager's setups
    YString uninstallFolder;     // the per-user "Uninstall" folder
    YString OldUninstallFolder;  // where older versions kept uninstall definitions

    // --- path macros (written by CreatePathMacros only) -----------------------------------------
    YStringArray pathMacroNames;  // each "{" + name + "}"
    YStringArray pathMacroValues;

    // --- items (owned; changed under itemsLock once the download thread runs) -------------------
    std::vector<std::unique_ptr<PackageItem>> packageItems;
    std::vector<std::unique_ptr<PluginRecord>> pluginRecords;

    // --- locks (recursive) ----------------------------------------------------------------------
    YCriticalSectionLock itemsLock;
    YCriticalSectionLock settingsLock;

    // --- run state ------------------------------------------------------------------------------
    std::atomic<bool> Installing{false};
    float RunPackageCount = 0;
    std::atomic<bool> OfflineCancel{false};  // the offline-data run was cancelled
    std::atomic<bool> OfflineAbort{false};   // the offline-data run was stopped

    // --- self-update ----------------------------------------------------------------------------
    bool upToDate = true;
    YString NewestManagerVersion;
    YString selfUpdateSetupPath;

    // --- plug-in folders ------------------------------------------------------------------------
    YString vstFolder;            // "VST64PluginsPath"
    YString startVstFolder;       // the VST folder in use
    YString vst3Folder;           // "VST3CustomPath"; empty for the default
    YString effectiveVst3Folder;  // the VST3 folder shown and used

    // --- the clock and the elevation query ------------------------------------------------------
    ManagerClock clock;
    // Whether the process runs elevated (default: the effective user is root). Tests replace it.
    std::function<bool()> isElevated;

    // --- installation definition and path macros ------------------------------------------------
    // Loads MachineDataFolder joined with fileName into installerDefinition; throws when the file
    // is missing.
    void LoadInstallerDefinition(const YString& fileName);
    // Rebuilds the path-macro table from the special folders and the definition's "directory"
    // elements; failures of single entries are reported and skipped.
    void CreatePathMacros();
    // Appends "{" + name + "}" and value to the table.
    void AddPathMacro(YString name, YString value);
    // ExpandPathMacros through this catalogue's table.
    YString ExpandPathMacros(const YString& text) const;
    // Moves uninstall definitions from OldUninstallFolder to the machine-wide folder, once;
    // never throws.
    void MigrateUninstallDefinitions();

    // --- package items (app/catalog/InstallerDatabase.cpp) --------------------------------------
    void LoadPackagesAndArchitecture();
    void LinkPackagesToPlugins();
    PackageItem* FindGlobalPackageOfPlugin(PluginRecord* record);
    // The status line and, when setProgress, the progress value, into the shared progress record.
    void SetStatus(const YString& text, bool setProgress = false, double value = 0);

    // --- plug-in folders (app/catalog/VstFolderSettings.cpp) ------------------------------------
    void SetVstFolder(YString folder);
    void SetVst3Folder(YString folder);

    // Saves the state files under settingsLock (which: 1 SettingsPackage.xml, 2 SettingsPlugins.xml,
    // 3 both) as XML; write errors are ignored.
    void SaveStateFiles(int32_t which);

    // The install/change command of the engine; nothing here.
    virtual void InstallChange();

private:
    QuarriosView* view = nullptr;
    std::unique_ptr<QuarriosView> silentView;
};
