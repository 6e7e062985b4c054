#pragma once
// The version choice of one plug-in, as the tile menu offers it: the versions its global package
// can be set to, and the operation that fixes the plug-in to one of them, puts it back into
// automatic mode (always the latest version) or reinstalls the version it has, and starts the
// download thread's work on it at once.
//
//     YStringArray versions = CollectPluginVersions(manager, record);      // newest first
//     ApplyPluginVersion(manager, index, versions[1], VersionRequest::Change);
//     ApplyPluginVersion(manager, index, YString(), VersionRequest::Change);    // automatic mode
//     ApplyPluginVersion(manager, index, YString(), VersionRequest::Reinstall);
//
// Rules:
// - Every refusal is one box, or nothing, and leaves the record, the packages and the run as
//   they were: a job already running (the busy box), no global package (an error), a version
//   the loaded offline data lack (an error), No to the confirmation.
// - A change keeps the record's previous manual version and version until the run's finish
//   report clears them; a second change before that keeps the first saved values, so a failed
//   run rolls back to what the user had before either change.
// - A VST folder that fails its check leaves VST out of this run only; the run goes on.
// - The package marks, the last-of-run mark and the run's start are made under itemsLock, the
//   stop of a running transfer under the progress lock.
//
// Boxes go through the manager's view. Threads: GUI thread only.

#include <cstdint>

#include "core/YArray.h"
#include "core/YString.h"

class PluginRecord;
class Quarrios;

enum class VersionRequest : uint8_t {
    Change,     // to the given version, or to automatic mode for an empty one
    Reinstall,  // the package's current version again
};

// The non-beta versions of the plug-in's global package in the installer database, newest
// first (the database lists them oldest first); in offline mode only those whose package and
// MD5 list lie in the package cache. Empty without a global package or its database entry.
YStringArray CollectPluginVersions(Quarrios& manager, PluginRecord& record);

// The message of the box shown instead of starting work while a job runs.
extern const char16_t* const BusyInstallationText;
// Whether a plug-in job, package work or an offline-data job is running.
bool IsInstallationBusy(const Quarrios& manager);

// Confirms and starts a version change or reinstallation of the plug-in at the position in
// manager.pluginRecords (see the rules above). A position outside the records changes nothing.
void ApplyPluginVersion(Quarrios& manager, int32_t index, const YString& version, VersionRequest request);
