#pragma once
// DirectorySettings: the name part of a record of the file browser's directory tree, the part a
// folder listing gives. A record is made for each YFileFinder entry that the tree shows; its
// look (icon, font, rank from the folder's ".dirsettings") is added by the browser above.
//
//     YFileFinder::Entry entry;
//     while (finder.Next(entry))
//         node->InitFromEntry(entry);
//
// Plain data, no failures.

#include <cstdint>

#include "core/FolderList.h"
#include "core/YString.h"

struct DirectorySettings {
    YString name;              // the entry's name; a whole path for an entry of the drive list
    YString displayText;       // what a row shows: the name, or a whole path's last component
    bool isFolder = false;     // a folder (or a link that leads to one)
    bool isDriveList = false;  // an entry of the drive list named by its whole path
    int8_t rank = 0;           // sort rank among siblings, smaller first

    // Name and display text from the entry's name, the flags and the rank from the entry; for an
    // entry named by a whole path the display text is its last component (GetFileNamePart), or
    // the whole name when that is empty ("/" shows "/").
    void InitFromEntry(const YFileFinder::Entry& entry);
};
