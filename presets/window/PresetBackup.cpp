/*
 * Collects the preset files below the brand folder into one pack and puts a pack's entries back
 * below it. A backup runs from the command through the folder walk to a temporary pack that is
 * renamed into place. A restore opens the pack and takes its entries in order: each path is
 * renamed and checked, then the file is locked and either written or merged. Merge failures and
 * refused paths gather in the shared report while the loop goes on; other failures travel as
 * exceptions to the two commands, which turn them into dialogs.
 */
#include "presets/window/PresetBackup.h"

#include <cerrno>
#include <memory>
#include <string>

#include "core/FolderList.h"
#include "core/PathCodec.h"
#include "core/Paths.h"
#include "core/SpecialFolders.h"
#include "core/YException.h"
#include "core/YFile.h"
#include "core/YFileStream.h"
#include "core/YFormatter.h"
#include "io/ResourceLibraryWriter.h"
#include "io/YResourceLibrary.h"
#include "platform/ContainedFiles.h"
#include "platform/FileSystem.h"
#include "presets/PresetDialogs.h"
#include "presets/PresetFileLock.h"
#include "presets/PresetMerge.h"
#include "presets/YPresetManager.h"
#include "presets/window/PresetWindowHost.h"
#include "text/XmlEscape.h"
#include "text/YElement.h"

const YString PresetSafetyFolderName("PRESETBACKUP");

namespace {

const YString PresetSuffix(".presets");
const YString InvalidPathMessage("Invalid path {0} in the backup, skipped.");

// Throws for a path that has no system form, so callers never go on with a partly converted one.
std::string SystemPath(const YString& path)
{
    std::string bytes;
    if (!PathToSystem(path, bytes))
        throw YException(FormatText(YString("Could not open file \"{0}\"."), path));
    return bytes;
}

// The length test comes first, so Mid never gets a negative start when the text is shorter than
// the suffix.
bool EndsWithNoCase(const YString& text, const YString& suffix)
{
    return text.Length() >= suffix.Length() && text.Mid(text.Length() - suffix.Length()).EqualsNoCase(suffix);
}

// Walks depth first, carrying two forms of the same place: the system path to open and the
// '/'-separated path to record. A folder that cannot be opened adds nothing and raises no error.
void GatherBelow(const std::string& folder, const YString& relative, YStringArray& found)
{
    platform::FolderReader reader;
    if (reader.Open(folder) != 0)
        return;
    platform::FolderEntry entry;
    while (reader.Next(entry)) {
        // Links are never followed: a link could lead out of the brand folder or into a loop.
        if (entry.isLink)
            continue;
        const YString name = PathFromSystem(entry.name);
        const YString path = relative.IsEmpty() ? name : relative + YString("/") + name;
        if (entry.isFolder) {
            // Checked at the top level alone, as in IsRestorablePresetPath: a folder of this name
            // further down is an ordinary one and is gathered.
            if (relative.IsEmpty() && name.EqualsNoCase(PresetSafetyFolderName))
                continue;  // the safety copies of earlier restores
            // The system path grows by the raw entry name, so reaching a subfolder does not depend
            // on converting its name there and back.
            GatherBelow(folder + "/" + entry.name, path, found);
        } else if (EndsWithNoCase(name, PresetSuffix)) {
            found.Add(path);
        }
    }
}

// Opens each part of the relative folder below the brand folder without following links,
// making the missing ones; false for a link (or anything but a folder) on the way.
bool EnterFolderBelow(const YString& brandFolder, const YString& relativeFolder)
{
    int folder = -1;
    const int error = platform::OpenFolderBelow(SystemPath(brandFolder), SystemPath(relativeFolder), true, folder);
    // These codes refuse just the one entry, and the caller reports it and goes on. Other errors
    // throw, which ends the whole restore.
    if (error == ELOOP || error == ENOTDIR || error == EINVAL)
        return false;
    if (error != 0)
        throw YException(FormatText(YString("Could not create path \"{0}\"."), JoinPath(brandFolder, relativeFolder)));
    // The walk and the folders it made are the result; the descriptor itself is not needed
    // further.
    platform::CloseDescriptor(folder);
    return true;
}

// The file's entry itself: false when it is a link or a folder.
bool IsPlainFileOrMissing(const YString& brandFolder, const YString& path)
{
    int folder = -1;
    if (platform::OpenFolderBelow(SystemPath(brandFolder), SystemPath(GetFolderPart(path)), false, folder) != 0)
        return false;
    platform::EntryStatus status;
    // A file that does not exist must come back as error 0 with neither flag set, because new
    // files are restored through this check too.
    const int error = platform::StatAt(folder, SystemPath(GetFileNamePart(path)), status);
    platform::CloseDescriptor(folder);
    return error == 0 && !status.isLink && !status.isFolder;
}

void WriteFileBelow(const YString& brandFolder, const YString& relative, YStream& bytes)
{
    const YString folder = GetFolderPart(relative);
    // A link inside the safety folder ends up here as an exception. The merge writes its copy
    // before it touches the target, so the target is then still unchanged.
    if (!folder.IsEmpty() && !EnterFolderBelow(brandFolder, folder))
        throw YException(FormatText(YString("Could not create path \"{0}\"."), JoinPath(brandFolder, folder)));
    SafeWriteFile(JoinPath(brandFolder, relative), bytes);
}

// Merges the backed-up presets into the existing file; a copy of it goes to the safety
// folder first.
void MergeIntoExisting(const YString& brandFolder, const YString& path, YMemoryStream& entry,
                       PresetRestoreReport& report)
{
    const YString target = JoinPath(brandFolder, path);
    YElement backedUp;
    entry.Seek(0, YStream::FromStart);
    // Loading either tree and writing the safety copy happen outside the try below: a failure
    // there ends the restore with the target as it was.
    backedUp.Load(entry);
    // One read of the file serves both the parsing and the safety copy, so the two see the same
    // bytes. The inner block closes the file before the target is replaced.
    YMemoryStream existingBytes;
    {
        YFileStream file(target, YFileStream::OpenRead);
        CopyStream(file, existingBytes, INT64_MAX);
    }
    existingBytes.Seek(0, YStream::FromStart);
    YElement existing;
    existing.Load(existingBytes);
    existingBytes.Seek(0, YStream::FromStart);
    // "Product/yother.presets" is copied to "PRESETBACKUP/Product/yother.presets". The name is the
    // same each time, so the next merge of this path replaces the copy.
    WriteFileBelow(brandFolder, PresetSafetyFolderName + YString("/") + path, existingBytes);
    try {
        // Zero means the backup had nothing to merge: the file keeps its bytes and is not counted
        // as written.
        if (MergePresetTrees(existing, backedUp, 0, MergeMode::Replace) > 0) {
            existing.SaveXMLFile(target);
            ++report.written;
        }
    } catch (const YException& error) {
        // Presets without names cannot be matched, so that one error falls through to replacing
        // the whole file. Others, a failed save included, are noted and the restore goes on with
        // the next entry.
        if (error.code != ErrorCodePresetsWithoutNames) {
            report.errors.Append(error.message + YString("\n"));
            return;
        }
        // Loading has moved the stream on, so it is rewound to write the backed-up bytes from
        // their start.
        entry.Seek(0, YStream::FromStart);
        SafeWriteFile(target, entry);
        ++report.written;
    }
}

void RestoreEntry(const YString& brandFolder, YResourceLibrary& pack, YElement& element, PresetRestoreReport& report)
{
    // Renamed before anything else, so that the checks, the lock, the target and the report all
    // use the new name.
    const YString path = RenameOldPresetPath(element.GetRequiredAttribute(YKey("path")).ToText());
    const YString folder = GetFolderPart(path);
    // The order matters: EnterFolderBelow makes folders, so the text of the path has to pass
    // first, and the file's entry can be looked up only once its folder is there.
    if (!IsRestorablePresetPath(path) || (!folder.IsEmpty() && !EnterFolderBelow(brandFolder, folder)) ||
        !IsPlainFileOrMissing(brandFolder, path)) {
        report.errors.Append(FormatText(InvalidPathMessage, path) + YString("\n"));
        return;
    }
    std::unique_ptr<LayeredMemoryStream> data = pack.OpenFileEntry(element);
    const YString target = JoinPath(brandFolder, path);
    // Held to the end of the function, so no other holder of this lock can change the file between
    // the reading and the saving of a merge.
    PresetFileLock lock(target);
    if (YFile::Exists(target)) {
        YMemoryStream entry;
        // The merge may need the bytes twice, for parsing and for replacing the whole file, so it
        // gets a stream it can rewind.
        CopyStream(*data, entry, INT64_MAX);
        MergeIntoExisting(brandFolder, path, entry, report);
    } else {
        SafeWriteFile(target, *data);
        ++report.written;
    }
    // Also reached when a merge failed or had nothing to add, so this list can be longer than the
    // written count.
    report.processed.Add(path);
}

YString Styled(const YString& text)
{
    return EscapeXmlText(text);
}

}  // namespace

YString GetPresetBrandFolder()
{
    return NormalizePath(GetSpecialFolder(SpecialFolderUserData));
}

YStringArray GatherPresetFiles(const YString& brandFolder)
{
    YStringArray found;
    GatherBelow(SystemPath(brandFolder), YString(), found);
    found.SortWith(&CompareNaturalStrings);
    return found;
}

YStringArray WritePresetBackup(const YString& brandFolder, const YString& target, ProgressControls* progress)
{
    const YStringArray files = GatherPresetFiles(brandFolder);
    YElement root(YString("PresetBackup"));
    for (const YString& path : files)
        root.AddChild(YString("file"))->SetAttribute(YKey("path"), YVariant(path));
    // Beside the target, so the rename stays within one folder.
    const YString temporary = target + YString(".~tmp");
    try {
        {
            YFileStream output(temporary, YFileStream::OpenCreate);
            SourceFileProvider source;
            WriteResourceLibrary(brandFolder, root, output, source, progress, 0x23, 80);
            output.Close();
        }
        if (platform::RenameReplace(SystemPath(temporary), SystemPath(target)) != 0)
            throw YException(FormatText(YString("Could not rename file \"{0}\" to \"{1}\"."), temporary, target));
    } catch (...) {
        // Not SystemPath: its exception would take the place of the one being handled.
        std::string bytes;
        if (PathToSystem(temporary, bytes))
            platform::DeleteFile(bytes);  // a failure leaves nothing that looks like a backup
        throw;
    }
    return files;
}

bool IsRestorablePresetPath(const YString& path)
{
    if (path.IsEmpty() || !EndsWithNoCase(path, PresetSuffix))
        return false;
    for (int32_t i = 0; i < path.Length(); ++i) {
        const char16_t c = path[i];
        // A NUL would end the path early in system calls, and '\' and ':' separate folders or
        // drives on some platforms.
        if (c == u'\\' || c == u':' || c == 0)
            return false;
    }
    int32_t start = 0;
    for (int32_t part = 0;; ++part) {
        int32_t end = path.Mid(start).FindChar(u'/');
        // FindChar counts from the start of the cut text. In "deep/er/x.presets" with start 5 it
        // finds 2, so end is 7 and the part is "er".
        end = end < 0 ? path.Length() : start + end;
        const YString name = path.Mid(start, end - start);
        if (name.IsEmpty() || name == YString(".") || name == YString(".."))
            return false;
        // "presetbackup/x.presets" is refused, "a/PRESETBACKUP/x.presets" is not.
        if (part == 0 && end < path.Length() && name.EqualsNoCase(PresetSafetyFolderName))
            return false;
        if (end == path.Length())
            return true;
        start = end + 1;
    }
}

YString RenameOldPresetPath(const YString& path)
{
    // The search starts at 1, so a bare "presets.xml" stays and later fails the suffix check.
    // Whatever follows the match is dropped: "apresets.xml.bak" becomes "a.presets".
    const int32_t at = path.FindNoCase(YString("presets.xml"), 1);
    if (at <= 0)
        return path;
    return path.Left(at) + PresetSuffix;
}

void RestorePresetBackup(const YString& brandFolder, const YString& pack, PresetRestoreReport& report)
{
    YResourceLibrary library;
    library.OpenFile(pack);
    // If a path occurs twice, the second entry finds the file written by the first and is merged
    // into it.
    for (YElement* entry = library.firstChild; entry; entry = entry->nextSibling)
        if (entry->IsNamed(YString("file")))
            RestoreEntry(brandFolder, library, *entry, report);
    library.Close();
}

void BackupAllPresets(PresetDialogs& dialogs)
{
    const PresetFileChoice choice{YString("BackupPresets"), YString("Backup presets for all Yostrel software"),
                                  YString("Preset backup files"), YString("presetbackup"), true};
    YString target;
    if (!dialogs.ChooseFile(choice, target, nullptr))
        return;
    dialogs.SetWaitCursor(true);
    YStringArray files;
    try {
        const YString brand = GetPresetBrandFolder();
        // This first gathering only supplies the progress maximum; WritePresetBackup gathers again
        // for the pack itself.
        ProgressControls* progress =
            dialogs.OpenTaskProgress(YString("Backing up presets"), GatherPresetFiles(brand).GetCount());
        files = WritePresetBackup(brand, target, progress);
    } catch (const YException& error) {
        // Can run before the progress was opened, when finding the folder or gathering the files
        // throws.
        dialogs.CloseTaskProgress();
        dialogs.SetWaitCursor(false);
        dialogs.ShowError(Styled(error.message));
        return;
    }
    dialogs.CloseTaskProgress();
    dialogs.SetWaitCursor(false);
    dialogs.ShowReport(YString("Backup"),
                       FormatText(YString("Backup has been successful, processed {0} preset files:\n\n{1}"),
                                  files.GetCount(), YStringArray::Join(files, YString(", "))));
}

void RestoreAllPresets(PresetDialogs& dialogs, YPresetManager& manager, PresetWindowHost& window)
{
    const PresetFileChoice choice{YString("BackupPresets"),
                                  YString("Restore presets from backup for all Yostrel software"),
                                  YString("Preset backup files"), YString("presetbackup"), false};
    YString pack;
    if (!dialogs.ChooseFile(choice, pack, nullptr))
        return;
    if (!dialogs.AskQuestion(YString("Are you sure you want to replace all preset files for every Yostrel software "
                                     "with the contents of the backup?")))
        return;
    dialogs.SetWaitCursor(true);
    PresetRestoreReport report;
    // A flag instead of a return, because the reload at the end has to run after a failure too:
    // entries restored before it have already changed files.
    bool failed = false;
    try {
        RestorePresetBackup(GetPresetBrandFolder(), pack, report);
    } catch (const YException& error) {
        dialogs.SetWaitCursor(false);
        dialogs.ShowError(Styled(error.message));
        failed = true;
    }
    if (!failed) {
        dialogs.SetWaitCursor(false);
        const YString list = YStringArray::Join(report.processed, YString(", "));
        if (!report.errors.IsEmpty())
            dialogs.ShowReport(YString("Restore from backup"),
                               FormatText(YString("There have been errors:\n\n{0}\nProcessed {1} preset files:\n\n{2}"),
                                          report.errors, report.written, list));
        else
            dialogs.ShowReport(YString("Restore from backup"),
                               FormatText(YString("Restore has been successful, processed {0} preset files:\n\n{1}"),
                                          report.written, list));
    }
    manager.ReloadPresets();
    window.RebuildFolderTree();
}
