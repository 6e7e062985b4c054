#pragma once
// The file operations of one element of a package definition against one target folder:
// writing the package's files (skipping those already in place), deleting and creating files
// and folders, AAX bundles, item detection, extension maps, and files that cannot be replaced.
//
// A file is rewritten through "<destination>.~tmp" in the destination's folder, which is then
// renamed over the destination, so a file that another program holds open is replaced all the
// same. What cannot be written is retried, asked about, or (in a silent run) tried 20 times on
// the manager's clock.

#include <cstdint>

#include "app/engine/FileItems.h"
#include "core/YString.h"

class YElement;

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
