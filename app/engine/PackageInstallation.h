#pragma once
// Installing one downloaded package and uninstalling one installed package, with the uninstall
// definition that records what went where, and the exclusive, verified opening of a package or
// add-on file.
//
//     InstallPackage(manager, item, PackageAction::Install, item->ProgressStart);   // download thread
//
// An installation runs the whole file walk as a plan first: a package whose names or folders
// would leave a target is refused before its uninstall definition or any file is written. The
// package is verified and then read through one descriptor, so the file that passed its MD5
// list is the file installed. A package that this run's download wrote whole, checking every
// block as it arrived, is not read a second time while its descriptor shows the identity the
// download left (platform::FileIdentity: same file, size and change times).

#include <cstdint>

#include "core/YArray.h"
#include "core/YString.h"

class InstallItem;
class PackageItem;
class Quarrios;
class YElement;
class YResourceLibrary;
struct ManagerClock;
enum class PackageAction : uint8_t;  // app/engine/Quarrios.h

// An open package file (read only, links at the path refused). Closed when it goes.
class PackageHandle {
public:
    PackageHandle() = default;
    ~PackageHandle();
    PackageHandle(const PackageHandle&) = delete;
    PackageHandle& operator=(const PackageHandle&) = delete;

    bool IsOpen() const { return descriptor >= 0; }
    int GetDescriptor() const { return descriptor; }
    // Closes the file (nothing when none is open).
    void Close() noexcept;

private:
    friend void OpenPackageExclusively(PackageHandle& handle, const YString& path, const ManagerClock& clock);
    int descriptor = -1;
};

// The attempts of OpenPackageExclusively and the pause between two of them.
constexpr int32_t PackageOpenAttempts = 10;
constexpr int64_t PackageOpenPauseMilliseconds = 200;

// Closes the handle, then opens the existing file for reading without following a link at the
// path; up to 10 attempts 200 ms apart on the clock. Throws "Cannot open " + path +
// " for installation." when every attempt fails.
void OpenPackageExclusively(PackageHandle& handle, const YString& path, const ManagerClock& clock);

// Checks the open file against its MD5 list (expectedSize above 0, at least one digest, the
// file's size equal to expectedSize, every block matching). Otherwise logs "  " + path +
// " does not match its MD5 list, not installed." and throws "The downloaded file {0} does not
// match its security info. Please try again, the damaged part will be downloaded again.".
// With showProgress the status line follows the check under name.
void CheckPackageAgainstMd5List(Quarrios& manager, const PackageHandle& handle, const YString& path,
                                const YStringArray& digests, int64_t expectedSize, const YString& name,
                                bool showProgress);

// Installs or uninstalls one package item; progressStart is where the
// package's share of the progress bar begins. Failures are logged ("  Exception " + message),
// the item's marks are cleared and the YException leaves the call.
void InstallPackage(Quarrios& manager, PackageItem* item, PackageAction action, float progressStart);

// Reads the package's previous uninstall definition into previous (left empty when there is
// none or it cannot be read) and answers whether some of its plug-in formats must leave an old
// folder. Only plug-in definitions have one; never throws.
bool ReadPreviousUninstallDefinition(Quarrios& manager, const YString& name, YElement& definition, YElement& previous);

// Whether the uninstall definition of the package records an installation that is still there:
// one of the files or bundles it lists, in this run's formats and folders or in the folders it
// recorded, is on disc. Definitions stay after an uninstallation, so a definition alone proves
// nothing. False without a definition; true for one that cannot be read or is another program's
// (it cannot tell, and what it may list must not be forgotten). Plans only: touches nothing.
bool IsRecordedInstallationOnDisk(Quarrios& manager, const YString& name);

// The installation's extra passes: the items of every installed plug-in into the formats whose
// folder changed, and the removal of the package's plug-ins from the folders they leave (true
// when every file could be removed).
void InstallIntoChangedFolders(Quarrios& manager, YElement& changedDefinition, YResourceLibrary& library);
bool RemoveFromOldFolders(Quarrios& manager, YElement& previousDefinition, YElement& definition,
                          YResourceLibrary& library);

// Checks one downloaded add-on file (opening it exclusively unless the download step hands over
// the handle it verified through) and installs it through the manager's InstallAddons. A file
// that cannot be opened or does not match the add-on's MD5 list throws before anything is
// installed; the installation reports its own failures.
void InstallDownloadedAddon(Quarrios& manager, InstallItem* addon, const YString& path, const PackageHandle* openFile);
