#pragma once
// Small pieces of the installation's file operations: the marking of old plug-in folders, the
// relative-path test of a file operation, the stage output of a long operation and two
// string-array helpers.
//
//     OldFolderCheck check;
//     check.sameFolderOnDisk = true;
//     check.MarkDestination(destination, otherDestination, folder);
//     if (check.markedCount > 0) ...                       // plug-ins to remove from old folders

#include <cstdint>
#include <span>

#include "core/YArray.h"
#include "core/YString.h"

class ProgressControls;
class YElement;

// One pass that marks the destinations of an uninstall definition whose old folder must be
// cleaned.
class OldFolderCheck {
public:
    // Sets the element's "enabled" to whether the destination's old folder must be cleaned: never
    // for an empty path; when the other definition's matching destination is enabled, when its
    // "currentpath" names another folder than path (on disk with sameFolderOnDisk, else as
    // normalised texts); otherwise defaultAnswer. A mark is logged ("  Plugins to remove from the
    // old folder " + path) and counted.
    void MarkDestination(YElement& element, const YElement* other, const YString& path);

    bool sameFolderOnDisk = false;
    bool defaultAnswer = false;
    int32_t markedCount = 0;
};

// Whether a file operation's path stays below the folder it is applied to: one leading '^' is
// dropped, then IsSafeRelativePath (not empty, relative, no ':' and no component of only dots
// and blanks with two or more dots, not "." or "./.").
bool IsRelativeOperationPath(const YString& path);

// The stage of a long operation on every output the display has: the caption label gets the text
// (repainted at most every 100 ms unless forced), the progress window's stage the text, range
// and value, the progress bar the range and value. Nothing for a null display. The display's
// binding decides where the values are drawn (on the GUI thread only).
void SetStage(ProgressControls* display, const YString& text, double minimum, double maximum, double value, bool force,
              int32_t stage);

// A new array holding copies of the strings in order.
YStringArray StringArrayFromVector(std::span<const YString> strings);

// Appends copies of other's strings to array. When the capacity is below both counts together it
// first grows to that sum rounded up to a power of two (sums up to 2 as they are). Appending an
// array to itself doubles it.
void AddAll(YStringArray& array, const YStringArray& other);
