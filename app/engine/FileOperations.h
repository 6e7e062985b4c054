#pragma once
// The file operations of one element of a package definition against one target folder:
// writing the package's files (skipping those already in place), deleting and creating files
// and folders, AAX bundles, item detection, extension maps, and files that cannot be replaced.
//
// A file is rewritten through "<destination>.~tmp" in the destination's folder, which is then
// renamed over the destination, so a file that another program holds open is replaced all the
// same. What cannot be written is retried, asked about, or (in a silent run) tried 20 times on
// the manager's clock.
//
// Within a package's applying run (options.Pending set) the renames of the written temporary
// files, and the deletions the package asks for, wait in a PendingFileOperations list: they are
// done together once every file of the package is written (CommitFileOperations), so that a run
// that fails part-way (a full disk) leaves the installed version whole (DiscardFileOperations).

#include <cstdint>
#include <string>
#include <vector>

#include "app/engine/FileItems.h"
#include "core/YString.h"

class YElement;

// A rename or deletion of an applying run that waits for the package's commit, or a folder the
// run made (removed again when the run fails, if still empty). Places are bytes below root.
struct PendingFileOperation {
    enum class Kind : uint8_t { Rename, DeleteFile, DeleteBundle, RemoveFolder };
    Kind kind = Kind::Rename;
    std::string root;
    std::string folder;  // below root, '/'-separated
    std::string leaf;    // the destination's name (Rename: the temporary is leaf + ".~tmp")
    YString destination;
    int64_t bytes = 0;     // Rename: the bytes counted for the file
    int32_t attempts = 0;  // Rename: failed attempts so far
    bool countsAsExisting = false;
};
struct PendingFileOperations {
    std::vector<PendingFileOperation> operations;      // in the package's order
    std::vector<PendingFileOperation> createdFolders;  // in the order they were made
};

// Renames every written temporary file over its destination and does the deletions, in the
// package's order. Every folder is re-opened below its root first (a symbolic link planted in
// place of one refuses the commit before the first rename). A rename that fails is handled as
// a file that cannot be written (retried, asked about, or listed); what the commit did not reach
// when it throws stays in pending for DiscardFileOperations.
void CommitFileOperations(FileOperationContext& context, PendingFileOperations& pending);

// Unlinks every temporary file still pending (never through a link) and removes the folders
// the run made that are empty; the destinations stay as they were.
void DiscardFileOperations(PendingFileOperations& pending) noexcept;

// Applies the "file" and "dir" entries of element to the target folder. Failures that are not
// handled here (a missing required attribute, an invalid name, a destination through a link, a
// cancelled installation, a failed copy) leave as YException.
void ApplyFileOperations(FileOperationContext& context, YString target, YElement& element, bool rewritable,
                         FileOperationOptions* options);

// Moves a file that cannot be deleted aside to path + ".yqrold" (then ".yqrold1" to
// ".yqrold19"), never over an existing name, and appends the aside path to the delete-at-restart
// list. True when the file was moved.
bool MoveFileInUseAside(const YString& path);

// The delete-at-restart list in the per-user data folder: one absolute path a line, UTF-8.
YString GetDeleteAtRestartPath();

// The "show the status" of the file operations: the text on the context's display with the
// run's progress value, except in a silent run.
void ShowFileStatus(FileOperationContext& context, const YString& text);
