/*
 * Copies one finder entry into a directory record, overwriting all its fields, and shortens a full
 * path's display text to its last component.
 */
#include "core/DirectorySettings.h"

#include "core/Paths.h"

void DirectorySettings::InitFromEntry(const YFileFinder::Entry& entry)
{
    name = entry.name;
    displayText = entry.name;
    isFolder = entry.isFolder;
    isDriveList = entry.isFullPath;
    rank = int8_t(entry.priority);
    if (!entry.isFullPath)
        return;
    const YString last = GetFileNamePart(entry.name);
    if (!last.IsEmpty())
        displayText = last;
}
