#pragma once
// The file of a window's control-structure export and the developer scratch folder it goes to:
// special folder 21 ("!temp" in the per-user data folder, created when missing).
//
//     YElement structure("ControlStructure");
//     ...                                            // filled from the window's control tree
//     YString path = SaveControlStructure(structure, window id);
//
// A window id is outside text for a file name: '/' and '\' in it become '_', so the file stays
// in the scratch folder. The file is written as a fresh ".~tmp" file (O_CREAT|O_EXCL|O_NOFOLLOW)
// renamed over the target, so a link planted at either name is never followed. File errors are
// thrown as YException with the file functions' messages.

#include <cstdint>

#include "core/YString.h"

class YElement;

// The text with every '/' and '\' replaced by '_' (ids used in file names).
YString ReplacePathSeparators(const YString& text);
// The scratch folder joined with the file name.
YString MakeTempFilePath(const YString& fileName);
// "ControlStructure_" + the id with its separators replaced + ".xml".
YString MakeControlStructureFileName(const YString& windowId);
// Saves the element tree as XML under that name in the scratch folder; returns the path.
YString SaveControlStructure(const YElement& structure, const YString& windowId);
// A pair of integers as the export writes positions and sizes: "{0.6},{1.6}" (decimal, no blank).
YString FormatControlStructurePair(int32_t x, int32_t y);
