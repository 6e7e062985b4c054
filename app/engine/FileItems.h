#pragma once
// The file items of a package: the definition tree's targets (the item's own folder and its
// "copy" targets), the options each target is applied with, the per-user record of components
// installed only once, and the programs a package runs after its files are in place.
//
//     FileOperationPlan plan = ProcessFileItems(context, definition, &library, nullptr,
//                                               progress, {.planOnly = true});
//     ProcessFileItems(context, definition, &library, nullptr, progress);   // installs
//
// A plan pass runs every decision of an installation or an uninstallation (names, destinations,
// item detection, extension maps, bundles, times and sizes) and touches nothing: no file, no
// folder, no program, no record, no question. Every destination formed from package data stays
// below its target folder: names must pass IsRelativeOperationPath, and the folders below the
// target are opened without following symbolic links.

#include <cstdint>
#include <vector>

#include "app/engine/FileOperationContext.h"
#include "core/YArray.h"
#include "core/YString.h"

class ProgressControls;
class YElement;
class YResourceLibrary;
struct PendingFileOperations;

// What one planned (or performed) operation does to its destination.
enum class PlannedOperationKind : int32_t {
    CreateFolder,  // a target or "dir" folder is made
    WriteFile,     // a file is (re)written from the package
    KeepFile,      // the file is in place already (same time and size) or may not be replaced
    MergePresets,  // a preset file goes to the preset merge
    OmitFile,      // a file entry not installed because its item is not enabled
    DeleteFile,
    DeleteBundle,    // a plug-in bundle folder with everything in it
    KeepPresetFile,  // a preset file that a deletion leaves for the user
    RemoveFolder,    // an empty folder is removed
    RunProgram,
    RecordComponent,  // the item is noted in the only-once record
};

struct PlannedFileOperation {
    PlannedOperationKind kind;
    YString destination;
};
using FileOperationPlan = std::vector<PlannedFileOperation>;

// How one target is applied. ApplyFileOperations changes IgnoreSubDirs (and the folder below
// the root) for the duration of a subfolder and restores them.
struct FileOperationOptions {
    uint8_t Uninstall = 0;
    uint8_t IgnoreSubDirs = 0;
    uint8_t DetectItems = 0;
    uint8_t MergePresets = 1;
    YStringArray SourceExtensions;  // extension map of a copy, without the dot
    YStringArray TargetExtensions;  // parallel to SourceExtensions
    YString DetectItemsPostfix;
    uint8_t DetectItemsNoMBPostfix = 0;

    // Plan only: decide everything, touch nothing. The operations go to Planned when it is set
    // (in both modes).
    bool PlanOnly = false;
    FileOperationPlan* Planned = nullptr;
    // The target folder the walk started from, and the folder below it being walked (relative,
    // '/'-separated); every destination is reached from RootFolder without following links.
    // An empty RootFolder makes the folder given to ApplyFileOperations the root.
    YString RootFolder;
    YString RelativeFolder;
    int32_t Depth = 0;
    // The package's deferred renames and deletions (see CommitFileOperations); null: each file
    // takes its destination's place as soon as it is written.
    PendingFileOperations* Pending = nullptr;
};

// The per-user record of components installed once ("InstallerComponents.xml"); its key for
// an item name: the name's ASCII letters and digits.
YString GetInstallerComponentsPath();
YString GetOnlyOnceKey(const YString& itemName);

// Exit codes of a package program that count as success (the installer runtime's "reboot
// required" codes among them). Exit codes are 8 bits wide on Linux, so the low byte of each
// code is what a program that ends with it reports.
bool IsSuccessfulProgramExit(int32_t exitCode);

// How ProcessFileItems goes over the file items.
struct FileItemsMode {
    bool uninstall = false;  // remove the definition's files instead of writing them
    bool planOnly = false;   // decide everything, touch nothing
    bool allowAll = true;    // the definition's "allowall" may turn item detection off
};

// Measures the definition's files, prepares the item's folder and each enabled copy's folder,
// and applies the file entries to each (the main target first, its programs right after it).
// In install mode the whole walk first runs as a plan, so a package whose names or folders
// would leave a target is refused before anything is written. An installation writes every
// file of the package (all its targets) under its temporary name and only then renames them
// over their destinations and does the deletions the package asks for; when it fails part-way
// the temporary files (and the folders it made, if empty) are removed and the installed
// version stays as it was. A package with programs has its main target committed before they
// run (they need its files), its copies at the end. Returns the operations of the call
// (planned ones in plan mode). Failures leave as YException.
FileOperationPlan ProcessFileItems(FileOperationContext& context, YElement& definition, YResourceLibrary* library,
                                   void* mergeOwner, ProgressControls* progress, FileItemsMode mode = {});
