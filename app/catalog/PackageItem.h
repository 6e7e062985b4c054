#pragma once
// Install items: something that can be downloaded, installed and uninstalled, with its request
// and progress state kept in the "item" element of SettingsPackage.xml. PackageItem, one package
// of the catalogue, is the only kind the manager creates (QuarriosCatalog::LoadPackagesAndArchitecture).
//
// Items are read and changed by the GUI thread and the download thread. StoreState writes the
// state element under the owner's settingsLock; the request flags themselves are plain values
// that callers guard with itemsLock where they need to.

#include <cstdint>

#include "core/YArray.h"
#include "core/YString.h"
#include "platform/FileSystem.h"

class QuarriosCatalog;
class PluginRecord;
class YElement;

class InstallItem {
public:
    InstallItem(QuarriosCatalog* owner, YElement* definitionElement, YElement* stateElement);
    virtual ~InstallItem();
    InstallItem(const InstallItem&) = delete;
    InstallItem& operator=(const InstallItem&) = delete;

    // --- the operations every kind of item provides (the base does nothing) --------------------
    virtual YString GetName() const;
    virtual bool IsBinariesPackage() const;
    virtual bool IsPackage() const;
    virtual bool IsLastOfRun() const;
    // A text handed to the item that neither kind uses.
    virtual void TakeNote(const YString& text);
    virtual bool IsDownloadPending() const;
    virtual void RequestDownload();
    virtual bool CheckDownloaded();
    virtual YString GetServerPath() const;
    virtual YString GetFolder(bool withBrandFolder) const;
    virtual YString GetMd5ListServerPath() const;
    virtual void OnDownloadFinished();
    virtual void CancelRequest();
    virtual void OnUninstalled();
    virtual void OnInstalled();
    virtual void SetUninstallRequest(bool on);
    virtual bool IsUninstallPending() const;
    virtual void StoreState();
    virtual float GetProgressInFile(double done, double total);
    virtual float GetProgressStart();
    virtual float GetProgressEnd();

    // --- common state --------------------------------------------------------------------------
    QuarriosCatalog* Owner = nullptr;
    // The package's "files" element of the installation definition.
    YElement* DefinitionElement = nullptr;
    // The package's "item" element of SettingsPackage.xml.
    YElement* StateElement = nullptr;
    bool DownloadRequested = false;  // "Download"
    bool DownloadActive = false;     // the download has begun and is not finished
    bool Installed = false;          // "Installed"
    bool InstallRequested = false;   // "Install"
    bool Downloaded = false;         // "Downloaded": package file and trusted MD5 list present
    // Set with Downloaded cleared by the planning: fetch the MD5 list anew and the file from byte 0.
    bool FreshDownload = false;
    YString LocalFilePath;
    YString LocalFileName;
    YStringArray Md5Digests;   // one digest per 1 MiB block of the package's MD5 list
    int64_t ExpectedSize = 0;  // the package size from its MD5 list
    YString VerifiedPath;      // the file already verified in this run
    // The identity of VerifiedPath right after this run's download had written it whole, every
    // byte checked against the MD5 list as it arrived; empty (size -1) otherwise. While the file
    // keeps it, the file holds exactly those bytes.
    platform::FileIdentity VerifiedWrite;
    int32_t FailureCount = 0;  // add-ons: failed transfers in this run
    // Add-ons: the version element chosen for download, or null.
    YElement* ChosenVersion = nullptr;

    // After a failed transfer: clears the active mark and Downloaded; an add-on counts the
    // failure and, at its third, gives up (Download cleared, its file names left out of the
    // offline data unless it was already finished); then stores the state. The retry policy is
    // the engine's, so this is defined by app/engine (QuarriosRetries.cpp), which owns the
    // offline-failure list an add-on is moved to.
    void NoteFailedAttempt();
};

class PackageItem : public InstallItem {
public:
    PackageItem(QuarriosCatalog* owner, YElement* definitionElement, YElement* stateElement, YElement* databaseElement,
                YString name, YString path, YString flags);
    ~PackageItem() override;

    YString GetName() const override;
    // The shared binaries package ("RIVEvoduzi_binx64" or "RIVEvoduziMac_bin", case ignored).
    bool IsBinariesPackage() const override;
    bool IsPackage() const override;
    bool IsLastOfRun() const override;
    void TakeNote(const YString& text) override;
    bool IsDownloadPending() const override;
    void RequestDownload() override;
    // Whether the package file and its trusted MD5 list are present (sets Downloaded, logs it,
    // passes it on to the plug-in's OfflineData). A package whose folder or MD5 list would lie
    // outside the data folders counts as not downloaded.
    bool CheckDownloaded() override;
    // "/" + Path + "/" + Name + "_" + version + ".pkgm" (DownloadingVersion when set, else Version).
    YString GetServerPath() const override;
    YString GetFolder(bool withBrandFolder) const override;
    YString GetMd5ListServerPath() const override;
    void OnDownloadFinished() override;
    void CancelRequest() override;
    void OnUninstalled() override;
    void OnInstalled() override;
    void SetUninstallRequest(bool on) override;
    bool IsUninstallPending() const override;
    // Writes the seven state attributes under the owner's settingsLock (saving is the caller's).
    void StoreState() override;
    // Where a transfer of done of total bytes stands within the package's slice; a total of 0 or
    // less gives the start of the slice, and the result never leaves the slice or exceeds 1.
    float GetProgressInFile(double done, double total) override;
    float GetProgressStart() override;
    float GetProgressEnd() override;

    // --- version rules (InstallerDatabase.cpp) -------------------------------------------------
    // False, after OnUninstalled, when the definition marks the package "archenabled" 0.
    bool IsArchEnabled();
    void SetCurrentVersion(bool autoUpdate, YString manualVersion);
    // The newest non-beta version of the database not newer than wanted, with its size.
    void SelectVersion(const YString& wanted);
    // The plug-in's manual version for a "global" package; empty otherwise.
    YString GetPluginManualVersion() const;
    // The "size" of the database version equal to the text (case ignored), 0 when there is none.
    double GetVersionSize(const YString& version) const;
    // Name + "_" + version + ".pkgm".
    YString GetPackageFileName(const YString& version) const;

    // Whether Path may become a folder below the data folders.
    bool HasSafePath() const;

    // --- offline installation data ---------------------------------------------------------------
    // After a version was given up: counts it as done for the progress and moves on to the next
    // queued version (unless the offline-data run was cancelled or stopped), else ends the
    // package's downloads; stores the state.
    void NextOfflineVersion();
    // No queued versions, no version in work, no offline byte counts.
    void ClearOfflineVersions();

    // --- package state ---------------------------------------------------------------------------
    YString Version;                  // "Version": the version to download and install
    YString InstalledPackageVersion;  // "InstalledPackageVersion"
    YString LatestReleaseVersion;
    YString LatestBetaVersion;
    // The version an update goes to; "n.a." when the package is not in the database.
    YString UpdateVersion;
    bool NewerBetaAvailable = false;
    // The package's "packages" element of the installer database, or null.
    YElement* DatabaseElement = nullptr;
    PluginRecord* Plugin = nullptr;
    YString PluginName;            // the name without "-presets", "-pc" or "-mac", when linked
    YStringArray QueuedVersions;   // further versions to download (offline installation data)
    YString DownloadingVersion;    // the version of QueuedVersions being downloaded
    double DownloadTotalSize = 0;  // bytes of all versions to download; 0 for one download
    double DownloadDoneSize = 0;
    YString Name;
    YString Path;   // the folder on the server and below the download folder
    YString Flags;  // "global" and the like
    uint8_t FlcOnly = 0;
    float ProgressStart = 0;
    float ProgressEnd = 1;
    double VersionSize = 0;           // bytes of the chosen version; 0 when unknown
    bool UninstallRequested = false;  // "Uninstall"
    // Set for the binaries package when it is requested only along with an update.
    bool HeldBack = false;
    bool LastOfRun = false;

private:
    // The size of the version being worked on, else VersionSize.
    double CurrentVersionSize() const;
};

// The full path of the trusted MD5 list of a package (true) or an add-on (false):
// MachineDataFolder/MD5/Packages (or Addons)/relativePath. Throws "Invalid path of an MD5 list: "
// + relativePath when the relative path is not safe or the result lies outside the MD5 folder.
YString Md5ListPath(bool package, const YString& relativePath);
