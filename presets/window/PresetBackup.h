#pragma once
// Backup and restore of all presets: every preset file below the brand folder (the per-user
// folder that every product of the brand keeps its data in) goes into one pack file, and a
// pack's preset files come back below it, merged into the files that exist.
//
//     BackupAllPresets(dialogs);                          // the window's "Backup"
//     RestoreAllPresets(dialogs, manager, window);        // its "Restore from backup"
//
// The pack: a resource library (io/ResourceLibraryWriter.h) with the root "PresetBackup" and
// one "file" per preset file, "path" its path relative to the brand folder with '/' between
// the parts, the bytes Zstandard-compressed at level 20 in parallel tasks.
//
// Rules of the restore, checked before any file-system call: an entry's path must be relative,
// '/'-separated, without empty, "." or ".." parts, without '\', ':' or NUL, end in ".presets"
// (after an older "...presets.xml" name is cut to "....presets") and lie outside the safety
// folder "PRESETBACKUP"; its folders are made and entered without following links, and a link
// on the way or at the file refuses the entry. Refused entries are skipped and named in the
// report. A file that exists is copied into "PRESETBACKUP" first, then receives the backed-up
// presets by MergePresetTrees (Replace, exchange index 0) and is saved as XML; a file that does
// not exist is written with the backed-up bytes. Every write goes through SafeWriteFile, under
// the file's PresetFileLock.
//
// Errors: YException. GUI thread for the commands.

#include <cstdint>

#include "core/YArray.h"
#include "core/YString.h"

class PresetDialogs;
class PresetWindowHost;
class ProgressControls;
class YPresetManager;

extern const YString PresetSafetyFolderName;  // "PRESETBACKUP"

// The brand folder: the per-user data folder of the special-folder table, normalised.
YString GetPresetBrandFolder();

// The ".presets" files (ASCII case ignored) below the folder as '/'-separated relative paths in
// natural order. The safety folder and links (to files or folders) are left out.
YStringArray GatherPresetFiles(const YString& brandFolder);

// Writes the pack of the gathered files to the target through "<target>.~tmp", renamed over
// the target once complete; after a failure neither a new target nor the ".~tmp" remains.
// Returns the paths packed. Each finished file is reported to the progress target.
YStringArray WritePresetBackup(const YString& brandFolder, const YString& target, ProgressControls* progress);

// What a restore did.
struct PresetRestoreReport {
    YStringArray processed;  // every restored or merged entry's path, in pack order
    int32_t written = 0;     // files written
    YString errors;          // merge failures and refused entries, each with a line feed
};

// Restores the pack's entries below the brand folder. A failure other than a merge's or a
// refused entry ends the restore with the YException (what was restored before stays).
void RestorePresetBackup(const YString& brandFolder, const YString& pack, PresetRestoreReport& report);

// The whole-file check of an entry path after the old-name rule; false refuses the entry.
bool IsRestorablePresetPath(const YString& path);
// The old-name rule: "<type>presets.xml" (ASCII case ignored, found after the first
// character) becomes "<type>.presets"; other paths stay.
YString RenameOldPresetPath(const YString& path);

// The window's commands: the file window, the question, the wait cursor, the progress and
// the report. The restore reloads the manager and rebuilds the window's folder tree at its end,
// also after a failure.
void BackupAllPresets(PresetDialogs& dialogs);
void RestoreAllPresets(PresetDialogs& dialogs, YPresetManager& manager, PresetWindowHost& window);
