#pragma once
// The self-update check: the version list of the manager's setups, the comparison with the
// running version, and the download and verification of a newer setup.
//
//     CheckSelfUpdate(manager);                  // at start-up, with a window, when online
//     if (!manager.upToDate)
//         LaunchSelfUpdateInstaller(manager.selfUpdateSetupPath, manager.NewestManagerVersion, ...);
//
// Threads: GUI thread only; the downloads block it while a progress window follows them.

#include "app/catalog/InstallerSignature.h"
#include "core/YString.h"

class QuarriosCatalog;
class YStream;

// Reads the newest version and its setup's file name from manager.VersionListTree: the first
// child of the root named EditionFileStem + "_installers" whose "name" is
// "AVAILABLE_VERSIONS_PC" and whose last child is named EditionFileStem gives that child's
// "version" and "setupname" (all names without regard to case). Throws "Invalid Quarrio setup
// name or version in QUARRIODATABASE: " + setup name + ", " + version when either is not a bare
// file name, "No corresponding Quarrio version found in QUARRIODATABASE! XML is corrupted."
// when no element answers, and "Could not find required attribute ({0})." for a missing one.
void ParseVersionList(QuarriosCatalog& manager, YString& version, YString& setupName);

// Whether the downloaded bytes fit the setup name's extension: "MZ" first for ".exe", "PK" for
// ".zip" (without regard to case), anything for other extensions; at least 2 bytes. The stream
// is rewound before and after.
bool IsValidInstallerData(YStream& stream, const YString& setupName);

// Whether a download looks like the XML that was asked for rather than an HTML page of a proxy
// or portal: more than 4 bytes, and after a UTF-8 byte-order mark and blanks the first 63 bytes
// begin with "<" and hold neither "<!DOCTYPE" nor "<html" (without regard to case). The stream
// is rewound.
bool SniffDownloadedContent(YStream& stream);

// What the check needs besides the manager.
struct SelfUpdateOptions {
    // The signature and version checks of the downloaded setup.
    InstallerCheckSettings checks;
    // Where the setup goes when the Downloads folder cannot be written: this folder joined with
    // EditionProductName. Empty: $XDG_CACHE_HOME, else the desktop user's ~/.cache.
    YString cacheFolder;
};
// The options of the process: ReadInstallerCheckSettings (EditionProductName), no cache folder.
SelfUpdateOptions GetDefaultSelfUpdateOptions();

// The whole check. Sets manager.upToDate (false only when a newer version's setup has been
// downloaded and verified at manager.selfUpdateSetupPath), manager.NewestManagerVersion and
// manager.VersionListTree; reads "CheckAutoSelfUpdate" and "SelfUpdateFailedVersion" from the
// root of manager.packageSettings. Every failure is logged and shown and leaves the running
// version in use; only a failed write into the fallback folder is thrown.
void CheckSelfUpdate(QuarriosCatalog& manager);
void CheckSelfUpdate(QuarriosCatalog& manager, const SelfUpdateOptions& options);
