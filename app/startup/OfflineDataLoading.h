#pragma once
// Loading a folder of offline installation data (see app/engine/OfflineDataCreation.h for its
// layout) and starting or cancelling the download that creates one.
//
// Loading copies the folder's installer database and package tree into UserDataFolder, takes
// its MD5 lists over as trusted copies and rebuilds the package items; before that it offers a
// newer setup of the manager from the folder as a self-update, and the start-up record
// ("OfflineDataStartupPath" of SettingsPackage.xml plus MachineDataFolder/
// OfflineDataStartupPath.txt) lets the updated manager continue the load after its restart.
//
// The folder is outside input: every relative path taken from it must be safe, and symbolic
// links in its package tree are skipped, never followed.
//
//     OnLoadOfflineInstallData(manager, folder);     // the load button's folder
//     ContinueOfflineLoadAtStartup(manager);          // the end of the window's construction
//     OnDownloadOfflineInstallData(manager);          // the download button: start or cancel
//
// Threads: GUI thread only; the download thread may run meanwhile, so nothing is reloaded while
// the installer has work in hand.

#include <functional>

#include "core/YString.h"

class PackageItem;
class Quarrios;
class YStringArray;

// What the load and the start need of the window and of the self-update that this layer does
// not own. Every default behaves as a silent run without that part.
struct OfflineDataActions {
    // The signature and version check of a setup; empty text when it passed. Default: the
    // installer check with the process's settings.
    std::function<YString(const YString& path, const YString& version)> verifySetup;
    // Starts a checked setup as the self-update; throws YException when it cannot. Default:
    // LaunchSelfUpdateInstaller with the process's settings.
    std::function<void(const YString& path, const YString& version)> launchSetup;
    // The window's offline-mode controls after a load; default: UpdateOfflineModeControls.
    std::function<void(Quarrios& manager)> updateOfflineModeControls;
};

OfflineDataActions& GetOfflineDataActions();
void ResetOfflineDataActions();

// The text of the refusal while the installer is busy.
YString InstallerBusyText();

// True when the installer has work in hand: an offline-data run, a plug-in job, an installation,
// a package or add-on being worked on, or (under itemsLock) a package item that is active or has a download
// or an uninstallation pending.
bool IsInstallerBusy(Quarrios& manager);

// MachineDataFolder/"OfflineDataStartupPath.txt": its first line trimmed of characters up to 32;
// empty when the file is missing, empty or unreadable.
YString ReadOfflineDataStartupPath();
// A non-empty path becomes the file's whole content (UTF-8, no line end, safe write); an empty
// path deletes the file. A failure is only logged.
void KeepOfflineDataStartupPath(const YString& path);

// The setup the folder offers for a self-update: among the top-level files named
// EditionProductName + "_" + version + "_setup.exe" (the version's first "_" read as "."),
// the one with the newest version, when it is newer than ApplicationVersionText. False when
// there is none; otherwise name and version are set.
bool FindOfflineSetup(const YString& folder, YString& name, YString& version);

// The offline-mode look of the window's controls (nothing unless offlineMode): no sign-in, no
// creation of offline data, their loading allowed, and the installation buttons enabled only
// with loaded offline data. The end of the window's construction and a finished load set it.
void UpdateOfflineModeControls(Quarrios& manager);

// The load of the offline data in folder (an absolute path).
void OnLoadOfflineInstallData(Quarrios& manager, const YString& folder);

// The last step of the window's construction: continues a load that a self-update from offline
// data interrupted (only offline, not silent, with "OfflineDataStartupPath" set).
void ContinueOfflineLoadAtStartup(Quarrios& manager);

// The download button: cancels a running offline-data download, or starts one.
void OnDownloadOfflineInstallData(Quarrios& manager);
// True when manager.offlineFolder is set and exists (it is created when missing).
bool CheckOfflineTargetFolder(Quarrios& manager);
// Prepares the package items, the progress slices and the request for the download thread.
void RequestOfflineDataCreation(Quarrios& manager);
// Takes the options from the window and marks the packages of the chosen plug-ins (and "Fonts")
// for download, with their further versions when all versions are wanted.
void PrepareOfflinePackages(Quarrios& manager);
// The released versions of the item's database element other than its current one go into
// QueuedVersions; DownloadTotalSize becomes their sizes (64-bit) plus the current version's.
void CollectOfflineVersions(PackageItem& item);
