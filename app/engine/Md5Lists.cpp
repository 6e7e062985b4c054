/*
 * Fills the cache of MD5 lists, one checked copy at a time. MigrateMd5Lists tests the marker and
 * runs two passes, MigrateMd5ListsFrom picks the lists out of a folder tree, and CacheMd5List
 * checks and copies a single one. Exceptions are caught at two levels: inside the loop for one
 * list, and around the whole run, where they keep the marker from being written.
 */
#include "app/engine/Md5Lists.h"

#include "app/catalog/PackageItem.h"
#include "app/catalog/QuarriosCatalog.h"
#include "core/PathContainment.h"
#include "core/Paths.h"
#include "core/Upward.h"
#include "core/YArray.h"
#include "core/YException.h"
#include "core/YFile.h"
#include "core/YFileStream.h"

void CacheMd5List(bool package, const YString& sourceFolder, const YString& relativePath)
{
    // Md5ListPath refuses unsafe relative paths; the source side must stay inside its folder
    // too, so a list name from server or offline data cannot pull in some other file.
    const YString target = Md5ListPath(package, relativePath);
    const YString source = JoinPath(sourceFolder, relativePath);
    // An empty folder is refused first, as it gives the containment test nothing to hold the path
    // to.
    if (sourceFolder.IsEmpty() || !IsInsideFolder(sourceFolder, source))
        throw YException(YString("Invalid path of an MD5 list: ") + relativePath);
    YFile::CreatePath(GetFolderPart(target));
    YFile::CopyOneFile(source, target);
}

void MigrateMd5ListsFrom(bool package, const YString& folder)
{
    if (folder.IsEmpty() || !YFile::FolderExists(folder))
        return;
    YStringArray files;
    YFile::GetFileList({.files = true, .recurse = true}, folder, folder, files);
    for (int32_t i = 0; i < files.GetCount(); ++i) {
        const YString& relativePath = files[i];
        // The length test comes first so that Mid starts at 1 or later: "a.MD5" has 5 characters
        // and passes, a bare ".md5" is skipped.
        if (relativePath.Length() <= 4 || !relativePath.Mid(relativePath.Length() - 4).EqualsNoCase(YString(".md5")))
            continue;
        // The cache lookup is inside the try too, because Md5ListPath throws for a path it
        // refuses.
        try {
            if (!YFile::Exists(Md5ListPath(package, relativePath)))
                CacheMd5List(package, folder, relativePath);
        } catch (const YException& error) {
            WriteToLog(YString("Cannot take over the MD5 list ") + relativePath + YString(": ") + error.message);
        }
    }
}

void MigrateMd5Lists(const YString& downloadFolder)
{
    try {
        if (MachineDataFolder.IsEmpty())
            throw YException(YString("The shared data folder is not known."));
        const YString md5Folder = JoinPath(MachineDataFolder, YString("MD5"));
        const YString marker = JoinPath(md5Folder, YString("Migrated"));
        if (YFile::Exists(marker))
            return;
        MigrateMd5ListsFrom(true, UserDataFolder);
        MigrateMd5ListsFrom(false, downloadFolder);
        // The folder may not exist yet when neither pass copied a list, and the marker needs it.
        YFile::CreatePath(md5Folder);
        // Written after both passes. A list that failed on its own was already logged in the loop
        // and does not hold the marker back.
        YFileStream(marker, YFileStream::OpenCreate).CloseChecked();
        WriteToLog(YString("MD5 lists cached by the previous version taken over."));
    } catch (const YException& error) {
        WriteToLog(YString("Cannot take over the MD5 lists cached by the previous version: ") + error.message);
    }
}
