#pragma once
// The trusted copies of the MD5 lists: a cache under the machine-wide data folder
// (MachineDataFolder/MD5/Packages and MD5/Addons, see Md5ListPath in app/catalog/PackageItem.h)
// that the user's download folder cannot alter, and the one-time take-over of the lists that
// earlier versions kept beside the packages.
//
//     CacheMd5List(true, downloadFolder, YString("CVPKG/x/x_1.0.pkgm.md5"));
//     MigrateMd5Lists(downloadFolder);      // once, at start-up

#include "core/YString.h"

// Copies sourceFolder/relativePath to Md5ListPath(package, relativePath), creating the target's
// folders first. The relative path must be safe (no "..", not absolute) and stay inside the
// source folder; otherwise "Invalid path of an MD5 list: " + relativePath. Throws what the copy
// throws.
void CacheMd5List(bool package, const YString& sourceFolder, const YString& relativePath);

// Caches every ".md5" file below folder (recursively, links to folders not entered) that is not
// in the cache yet; a list already cached is never overwritten. A failure for one list is logged
// ("Cannot take over the MD5 list " + path + ": " + message) and the next one is taken. An empty
// or missing folder does nothing.
void MigrateMd5ListsFrom(bool package, const YString& folder);

// Once per machine (the marker MachineDataFolder/MD5/Migrated): takes over the package lists
// below UserDataFolder and the add-on lists below the download folder, then writes the marker
// and logs "MD5 lists cached by the previous version taken over.". A failure as a whole is
// logged ("Cannot take over the MD5 lists cached by the previous version: " + message) and
// leaves the marker unwritten, so the next start tries again. Never throws.
void MigrateMd5Lists(const YString& downloadFolder);
