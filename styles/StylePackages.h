#pragma once
// Where style packages are found: the package files of a styles folder ("<name>.ystyle18" or
// "<name>.ystyle"), the names of the available styles, and the choice of the package a style
// loads, with its fallbacks ("Zazi", then the first package of the folder, then the first
// resource library file).
//
// Style names come from user-writable settings files, so they are never joined into a path as
// they are: a name must be a plain file name (IsStyleName), and it resolves only by listing the
// folder (not recursing) and taking the file whose base name equals it without case, a
// ".ystyle18" file before a ".ystyle" one, the first in listing order among case variants.

#include "core/YArray.h"
#include "core/YString.h"

#include <functional>

// The style name of the last fallback before the folder's first package.
extern const YString DefaultStyleName;  // "Zazi"

// True for a name that can name a package file: not empty, not "." or "..", and without '/',
// '\\', NUL or other control characters.
bool IsStyleName(const YString& name) noexcept;

// The path of the style's package file in the folder, or empty when the name is not a style
// name or the folder holds no package of that name.
YString FindStylePackage(const YString& folder, const YString& name);

// GetPackagePath: the package file found as above; otherwise the folder joined with the name
// and ".ystyle" (a file that does not exist), or empty for a name that is not a style name.
YString GetPackagePath(const YString& folder, const YString& name);

// Appends the names of the folder's style packages (the file names without extension), sorted
// without case, each name once (a style present as ".ystyle" and ".ystyle18" is listed once).
void ListStyleNames(const YString& folder, YStringArray& names);

// Load's choice of a package. The requested style first, when it is a style name with a package
// in the folder: load (loadPackage with the file's path) and applySettings; any failure goes on
// with "Zazi" (a foreign exception is reported as "SYSTEM EXCEPTION! {0}" with "Load style").
// Then "Zazi"; when it cannot be loaded, the first style package of the listing, else the first
// ".yrf" file, else YException "No styles are available. Please reinstall the software.".
// After a fallback applySettings runs once more. Failures of the last fallback and of its
// applySettings pass to the caller. Answers the name of the style loaded.
YString ChooseStylePackage(const YString& folder, const YString& requested,
                           const std::function<void(const YString& path)>& loadPackage,
                           const std::function<void()>& applySettings);
