#pragma once
// GetPathIcon: the small icon the file browser shows in front of a folder or a file. A folder
// with a PNG image named ".directoryicon" shows it, and so does every folder below it that has
// none of its own; otherwise the home, documents, downloads and desktop folders show icons of
// their own, other folders the folder icon, and files an icon by the kind of their extension
// (audio, image, text, other).
//
//     if (YBitmap* icon = GetPathIcon(path))
//         painter.Edit().SetBitmap(icon);       // never freed by the caller
//
// Rules:
// - The bitmaps belong to two process-wide caches and live until the process ends: each icon
//   file is read once (by its exact path) and each built-in icon decoded once. A changed icon
//   file shows after a restart.
// - A ".directoryicon" of at least 20 pixels in width is shown at half size (density 2); the
//   built-in icons are 32 x 32 at density 2 (BuiltInPathIcons.h).
// - An unreadable or malformed icon file gives no icon (null), caches nothing and is tried again
//   at the next call. A file above IconFileLimit bytes, or whose PNG header declares more than
//   IconSideLimit pixels on a side, counts as malformed: any browsed folder may hold one.
// - Special folders are compared exactly (paths are case-sensitive). The roots of removable and
//   network drives and folders on drives that are not ready are not searched for icon files.
// - Never throws. GUI thread only (the caches have no lock).

#include <cstdint>

#include "core/YString.h"
#include "windows/browser/BuiltInPathIcons.h"

class YBitmap;

inline constexpr int64_t IconFileLimit = int64_t(4) << 20;
inline constexpr uint32_t IconSideLimit = 1024;

// The icon for an absolute path of a folder or a file, or null.
YBitmap* GetPathIcon(const YString& path);
// Empties the cache of icon files, so that each is read again at its next use. Only while no
// node holds one of their bitmaps (between the scans of a test).
void ForgetDirectoryIcons();
// The icon GetPathIcon gives a path that is no folder, for an entry a listing has just found to
// be a file (or a dangling link): the kind of the name's extension, without asking the file
// system again. Never null unless the built-in data cannot be decoded.
YBitmap* GetFileIcon(const YString& name);
// The icons of the entries of one folder, for a walk over its listing: the ".directoryicon" that
// governs the folder itself (its own or an ancestor's) is looked up once, so that an entry costs
// at most the existence test of its own icon file. Icon gives what GetPathIcon gives the entry's
// path, told by the listing whether the entry is a folder and by the caller whether the entry's
// drive may be searched for icon files (not a removable or network drive's root, on a ready
// drive: FolderEntryDrives). Made for one walk and dropped after it, so that an icon file made
// or removed above the folder shows at the next.
class FolderEntryIcons {
public:
    // What the listing and the caller know of the entry.
    enum class Entry : uint8_t {
        File,
        Folder,            // on a drive not searched for icon files
        SearchableFolder,  // its drive may be searched for icon files
    };
    YBitmap* Icon(const YString& entryPath, Entry entry);

private:
    YString parent;      // the folder whose governing icon file is known
    YString parentIcon;  // that file; empty for none
    bool known = false;
};

// One built-in icon, decoded on first use; null only when its data cannot be decoded.
YBitmap* GetBuiltInPathIcon(PathIconKind kind);
