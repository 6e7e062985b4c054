#pragma once
// Tests of the package cache that the download step and the plug-in tiles make beside the retry
// policy (Quarrios::RetryOrGiveUp, QuarriosRetries.cpp).

#include "core/YString.h"

class Quarrios;
class InstallItem;
class PackageItem;

// True when the file at the path is the item's file that passed the whole-file MD5 check in this
// run (VerifiedPath, case ignored) and still has exactly the size its MD5 list announces; the
// download step then neither transfers nor verifies it again. Logs when true.
bool IsVerifiedInThisRun(Quarrios& manager, InstallItem* item, const YString& path);

// Whether version V of the package lies in the package cache with its trusted MD5 list. A package
// folder from the installation data that is not safely relative gives false.
bool FindMd5ListFile(PackageItem* package, const YString& version);
