#pragma once
// The program's own files that exist but cannot be read (cut short, random bytes, no read
// permission) are never written over: they are renamed aside, under a name that keeps the time
// they were found, and the run goes on without them.
//
//     const YString aside = SetAsideUnreadableFile(path, now, YString("Settings file"));
//
// SetAsideUnreadableFile throws YException (the rename's) when the file cannot be renamed; the
// caller must then leave it alone for the rest of the run.

#include "core/YDateTime.h"
#include "core/YString.h"

// Where the notice of a file set aside goes besides the log (a silent run's console), with what
// the file is, its path and the name it was kept under. Bound by the application; until then, and
// after null, nowhere. Called on the thread that set the file aside.
using SetAsideNotice = void (*)(const YString& what, const YString& path, const YString& aside);
void BindSetAsideNotice(SetAsideNotice notice);

// path + ".unreadable-YYYYMMDD-HHMMSS", the local time given.
YString UnreadableFileName(const YString& path, const YDateTime& now);

// Renames the file (or a folder in its place) to UnreadableFileName, or to that name with "-2",
// "-3", ... where an earlier one of the same second is there, and logs "<what> \"<path>\" could not be read and was
// kept as \"<new name>\"." (and hands the same to the bound notice); returns the new name.
YString SetAsideUnreadableFile(const YString& path, const YDateTime& now, const YString& what);
