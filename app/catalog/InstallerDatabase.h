#pragma once
// The installer database (the versions the server offers for every package) and the operations
// around it that are not members of the catalogue: loading the stored copy, removing disabled
// versions, package names, version components and the progress slices of a run.
//
// The catalogue members that build on these are QuarriosCatalog::LoadPackagesAndArchitecture,
// LinkPackagesToPlugins, FindGlobalPackageOfPlugin and SetStatus.

#include <cstdint>

#include "core/YString.h"

class QuarriosCatalog;

// The package folder of offline installation data, beside the stored database.
inline constexpr const char PackageFolderName[] = "CVPKG";

// What LoadInstallerDatabase does with a stored database that cannot be read.
enum class DatabaseLoadFailure {
    // Logs "Cannot load the file INSTALLERDATABASE.ybx. ..." and returns; the database keeps
    // what it had (a load of offline data that has not been made yet).
    LogAndKeep,
    // Throws the YException to the caller, the database keeping what it had (the start-up
    // reports the failure itself).
    Throw,
};

// Loads the stored database at path into catalog.installerDatabase; when the per-user data folder
// holds packageFolderName, sets offlineDataLoaded. A file that cannot be read is answered as
// onFailure says; the database then keeps what it had. On success the items' links into the old
// tree are cleared (they are rebuilt by LoadPackagesAndArchitecture).
void LoadInstallerDatabase(QuarriosCatalog& catalog, const YString& packageFolderName, const YString& path,
                           DatabaseLoadFailure onFailure = DatabaseLoadFailure::LogAndKeep);

// Removes every "package" version with "enabled" 0 from the database, and a "packages" element
// that thereby lost its last version. Items must not point into the database meanwhile
// (LoadPackagesAndArchitecture runs it after destroying them).
void RemoveDisabledPackageVersions(QuarriosCatalog& catalog);

// The package name of a definition "path": every "CVPKG/" removed, then every "/" made "_"
// (both without ASCII case). "CVPKG/x/y" gives "x_y".
YString PackageNameFromPath(const YString& path);

// Compares two version components by the value of their leading digits, then by the character
// after them (none sorts first; characters as signed bytes): -1, 0 or 1. 10 > 9, 2 < 2b < 2c.
int32_t CompareVersionComponent(YString a, YString b);

// Gives every package item that takes part in the run its slice of the progress bar (0.8 of the
// bar for offline data, else 0.7, in proportion to the sizes), counts them in RunPackageCount,
// checks their downloads and sets the status line with progress 0.
void InitializePkgsProgress(QuarriosCatalog& catalog, bool offlineData);
