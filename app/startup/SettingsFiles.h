#pragma once
// The manager's two state files in the per-user data folder: "SettingsPackage.xml" (root
// "QuarrioPackagesSettings": the application settings as attributes of the root, one state
// element per package) and "SettingsPlugins.xml" (root "QuarrioPluginsSettings": one state
// element per plug-in). They are loaded once at start into packageSettings and pluginSettings,
// written back as XML through a temporary file, and every load form of the element files is read
// (YBX or XML, raw or deflated, "$" + base64).
//
//     YDateTime now;
//     now.SetNow();
//     const bool existed = LoadStateFiles(manager, now);   // also the download and plug-in folders
//     ...
//     manager.SaveStateFiles(3);
//
// A file that exists but cannot be read, or another program's file in its place (another root
// name and none of the names the manager writes, text/ElementVocabulary.h), is not treated as
// missing: it is set aside as name + ".unreadable-YYYYMMDD-HHMMSS" and the run goes on without
// it. When it cannot be set aside, its path in the manager is emptied, so that no save of this run
// writes over it. What such a file recorded of the installation is rebuilt from the uninstall
// definitions (ManagerStartup.h), never saved as a tree of defaults.
//
// Threads: the loading runs on the GUI thread before the download thread starts; the saves take
// settingsLock and may run on either thread.

#include <cstdint>
#include <functional>

#include "core/YDateTime.h"
#include "core/YShortString.h"
#include "core/YString.h"

class Quarrios;
class QuarriosCatalog;
class YElement;

// --- keys and defaults --------------------------------------------------------------------------
// The check boxes whose state lives in SettingsPackage.xml: the window's name, the key, and the
// value when the key is missing.
struct SettingsCheckBox {
    const char* checkBoxName;
    YKey key;
    bool defaultValue;
};
// "VST" CheckVST 1, "VST3" CheckVST3 1, "AAX" CheckAAX 1, "Auto plugin updates" CheckAutoPkgUpdate 1,
// "Auto installer updates" CheckAutoSelfUpdate 1, "Auto clear packages" CheckAutoClearPkgs 1,
// "PC installer" CheckOffInstallerPC 1, "macOS installer" CheckOffInstallerMac 0,
// "All plugin versions" CheckOffAllVersions 0.
extern const SettingsCheckBox SettingsCheckBoxes[9];
// The entry for a window's check-box name (ASCII case ignored), or null.
const SettingsCheckBox* FindSettingsCheckBox(const YString& checkBoxName);

// A text setting of the root; the fallback when the attribute is missing.
YString ReadTextSetting(const YElement& root, const YKey& key, const YString& fallback);
// A truth value stored as an integer: any value other than 0 counts as set.
bool ReadFlagSetting(const YElement& root, const YKey& key, bool fallback);
void WriteFlagSetting(YElement& root, const YKey& key, bool value);
// The state of a check box from packageSettings (its default when the key is missing), under
// settingsLock; false for a name that is not in the table.
bool IsSettingsCheckBoxChecked(QuarriosCatalog& manager, const YString& checkBoxName);
// "GPUEnabled": on unless the machine's GPU default is off.
bool ReadGpuEnabledSetting(const YElement& root);
// Before the window system starts: remembers the GPU switch that "GPU.xml" gave (SavedGPUSwitch)
// and replaces the running one with "GPUEnabled" of the SettingsPackage.xml at the path (1 or 0;
// a missing or unreadable file gives the default). The file is only read here.
void ApplyGpuEnabledSetting(const YString& packageSettingsPath);
// "Scale": 1.0 when missing.
double ReadScaleSetting(const YElement& root);
// "TourVersion", when missing: 0 when SettingsPackage.xml did not exist at start and the run is
// not silent, else 1. A stored value is left alone.
void ApplyTourVersionDefault(YElement& root, bool packageFileExisted, bool silentRun);

// The default download folder for a brand name: the user's Downloads folder joined with the name,
// unless "Downloads" beside the Documents folder holds the name while the first does not.
YString DefaultDownloadFolder(const YString& name);

// --- loading --------------------------------------------------------------------------------------
enum class SettingsFileState {
    Missing,  // no file: an empty tree, created at the next save
    Loaded,
    SetAside,  // unreadable, renamed; an empty tree
    Blocked,   // unreadable and could not be renamed; an empty tree, never written in this run
};

// The name an unreadable file is kept under: path + ".unreadable-YYYYMMDD-HHMMSS".
YString UnreadableSettingsName(const YString& path, const YDateTime& now);

// Loads an element file into the tree and names its root. Unreadable means: the file exists but
// cannot be opened, it is empty, its load throws, a non-empty file loads as an empty tree, or it
// is foreign to the state file of that root name (another root name and none of its names).
// Such a file is renamed (UnreadableSettingsName) and logged as "Settings file \"{0}\" could not
// be read and was kept as \"{1}\".".
SettingsFileState LoadSettingsFile(const YString& path, YElement& tree, const YString& rootName, const YDateTime& now);

// The loading at start: both files from UserDataFolder (a blocked one leaves its path in the
// manager empty; an unreadable SettingsPlugins.xml sets pluginSettingsUnreadable, a
// SettingsPackage.xml without any package state packageStatesLost), then the download folder ("DownloadPath", DownloadFolder), vstFolder
// ("VST64PluginsPath", default the system's VST folder), vst3Folder ("VST3CustomPath", made
// absolute when set), startVstFolder and offlineFolder ("OfflineFolderPath", the download folder
// when missing or empty). Returns whether SettingsPackage.xml existed before anything was written.
bool LoadStateFiles(Quarrios& manager, const YDateTime& now);

// --- saving (the files themselves: QuarriosCatalog::SaveStateFiles) ------------------------------
// The end of the run, when the window was fully built (upToDate): stores "InstalledVersion", the
// nine check boxes (as isChecked answers for each window name) and "VST64PluginsPath", then
// writes both files.
void StoreSettingsAtExit(Quarrios& manager, const std::function<bool(const YString& checkBoxName)>& isChecked);
