/*
 * Brings an installed preset file together with the user's file in steps, each of which can end
 * the work: compare, load the user's file, merge, back up, save. The steps share one source
 * stream, so it is rewound before each use, whatever the step before has read. Until the save the
 * target is only read, so an early return other than a whole rewrite leaves it as it was.
 */
#include "presets/PresetFiles.h"

#include "core/CompareStreams.h"
#include "core/Paths.h"
#include "core/YDateTime.h"
#include "core/YException.h"
#include "core/YFile.h"
#include "core/YFileStream.h"
#include "core/YFormatter.h"
#include "presets/PresetFileLock.h"
#include "presets/PresetMerge.h"
#include "presets/PresetTree.h"
#include "text/YElement.h"

const YString DamagedPresetFileMessage(
    u"<b>Preset file seems to be corrupt<b><p><p>{0}<p><p>Do you want to rewrite it? That will destroy any "
    u"presets that you have created. <p>If you select <cred>No</cred>, the installation will abort. <p>If you "
    u"select <cred>Ignore</cred>, the installation will continue without creating the file.</b><p><p>Error: {1}");

namespace {

// The numbers are button positions and must keep the order in which MergeInstalledPresetFile
// passes Yes, No and Ignore.
enum : int32_t { AnswerYes = 1, AnswerNo = 2, AnswerIgnore = 3 };

// The source replaces whatever is at the target: written through "<target>.~tmp" and a rename,
// so a failed write leaves the old file as it was.
int32_t WriteWhole(const YString& targetPath, YStream& source)
{
    // The file written here keeps the time of writing, not the source's. The next installation of
    // the same source therefore recognises it by its bytes.
    source.Seek(0, YStream::FromStart);
    SafeWriteFile(targetPath, source);
    return PresetFileWrittenWhole;
}

// An equal time is enough and the contents are then not read; otherwise the size is compared first
// and the bytes only when it agrees. Throws when the target's time cannot be read, as for a
// missing file, and leaves it to the caller to go on.
bool IsUnchanged(const YString& targetPath, YStream& source, const YDateTime& sourceTime)
{
    YDateTime lastWrite;
    YFile::GetFileTime(targetPath, nullptr, &lastWrite, nullptr);
    if (lastWrite.ToMicroseconds() == sourceTime.ToMicroseconds())
        return true;
    YFileStream existing(targetPath, YFileStream::OpenRead);
    bool same = false;
    if (existing.GetSize() == source.GetSize()) {
        existing.Seek(0, YStream::FromStart);
        source.Seek(0, YStream::FromStart);
        same = CompareStreams(existing, source) == 0;
    }
    source.Seek(0, YStream::FromStart);
    return same;
}

bool IsStyleSettingsFile(const YString& targetPath)
{
    // Looks at the file name without its folder, ignores case and accepts the text at any
    // position.
    return GetFileNamePart(targetPath).FindNoCase(YString("StyleSettings_")) >= 0;
}

// The old file is kept as a copy: the save's rename replaces the target, so a failed save
// leaves it in place.
void KeepBackup(const YString& targetPath)
{
    // A failed copy does not stop the installation: the save that follows still runs, only without
    // a new backup.
    try {
        if (YFile::FileExists(targetPath))
            YFile::CopyOneFile(targetPath, targetPath + YString("backup"));
    } catch (const YException&) {
    } catch (...) {
        ReportSystemException(YString("Rename current preset as backup"));
    }
}

}  // namespace

void AppendLine(YString& text, const YString& line)
{
    if (!text.IsEmpty())
        text.AppendChar(u'\n');
    text.Append(line);
}

int32_t MergeInstalledPresetFile(const PresetQuestion& ask, const YString& targetPath, YStream& source,
                                 const YDateTime& sourceTime, YString& log)
{
    // A preset manager of this process may be saving the same file.
    PresetFileLock lock(targetPath);
    try {
        if (IsUnchanged(targetPath, source, sourceTime)) {
            // Assigned and not appended, so earlier text in the caller's log is replaced.
            log = YString("Omitting because unchanged.");
            return PresetFileSkipped;
        }
    } catch (const YException& error) {
        // Not fatal. A first installation takes this path as well, because there is no target
        // whose time could be read.
        AppendLine(log, YString("COMPARISON ERROR: ") + error.message);
    }
    source.Seek(0, YStream::FromStart);

    YElement existing;
    try {
        if (YFile::Exists(targetPath)) {
            existing.LoadFile(targetPath);
        } else {
            // For "t.presets" this is "tpresets.xml". It is only read; the merged result goes to
            // the target.
            const YString fallback = GetOldPresetFilePath(targetPath);
            if (!YFile::Exists(fallback))
                return WriteWhole(targetPath, source);
            existing.LoadFile(fallback);
        }
    } catch (const YException& error) {
        const YString question = FormatText(DamagedPresetFileMessage, targetPath, error.message);
        // Without a question function the answer is Ignore, so an unattended installation never
        // overwrites a damaged file.
        const int32_t answer =
            ask ? ask(question, true, YString("Yes"), YString("No"), YString("Ignore"), AnswerIgnore) : AnswerIgnore;
        if (answer == AnswerYes) {
            AppendLine(log, YString("Couldn't load existing presets. Rewriting."));
            return WriteWhole(targetPath, source);
        }
        if (answer == AnswerNo)
            throw YException(YString(), YString("Couldn't load existing presets. Terminating. ") + error.message, 0);
        AppendLine(log, YString("Couldn't load existing presets. Ignoring."));
        return PresetFileSkipped;
    }

    YElement installed;
    installed.Load(source);

    int32_t count = 0;
    YElement* destination = &existing;
    try {
        // Text is present here when the comparison failed; the empty line then sets that error
        // apart from the merge.
        if (log.IsEmpty())
            log = YString("Merging.");
        else
            log.Append(YString("\n\nMerging."));
        YElement* from = &installed;
        MergeMode mode = MergeMode::Replace;
        bool contentKeys = false;
        if (IsStyleSettingsFile(targetPath)) {
            AppendLine(log, YString("Style settings -> inverted merging"));
            // The roles are swapped: the installed tree receives the user's presets and becomes
            // the file that is saved. These presets may have no names, so they are matched by
            // content, and AddAll lets equal ones from both sides stay.
            destination = &installed;
            from = &existing;
            mode = MergeMode::AddAll;
            contentKeys = true;
        }
        CleanPresetNames(*destination);
        CleanPresetNames(*from);
        count = MergePresetTrees(*destination, *from, 0, mode, {.contentKeys = contentKeys});
    } catch (const YException& error) {
        AppendLine(log, YString("Cannot merge: ") + error.message);
        return PresetMergeFailed;
    }

    AppendLine(log, YString("Returned count: ") + YString::FromInteger(count));
    // Zero means there was nothing to merge. Returning here keeps the file, its time and an older
    // backup untouched.
    if (count <= 0)
        return count;

    AppendLine(log, YString("Saving backup"));
    KeepBackup(targetPath);
    AppendLine(log, YString("Saving new file ") + targetPath);
    // An element cannot be written as XML without a name.
    if (destination->name.IsEmpty())
        destination->name = YString("XML");
    SavePresetTree(*destination, targetPath, false);
    // Has to follow the save, which gives the file a new time. With the source's time set, the
    // next run with this source stops at IsUnchanged.
    YFile::SetFileTime(targetPath, nullptr, &sourceTime, nullptr);
    AppendLine(log, YString("Added presets : ") + YString::FromInteger(count));
    return count;
}
