/*
 * Merges the presets of a package into the preset files a user already has, and repairs a few
 * known preset files. For a package entry, the presets are first copied to memory, then the
 * existing file is checked for damage, then the merge runs and the progress counts go up. Pack
 * extraction reaches the same merge through a hook, which has to be bound first and takes its
 * question function from the progress owner. Failures become questions to the user, or log lines
 * in a silent run; a cancel leaves as an exception with ErrorCodeCancelled.
 */
#include "app/engine/PresetFiles.h"

#include <memory>

#include "app/catalog/ApplicationValues.h"
#include "app/catalog/QuarriosCatalog.h"
#include "app/engine/FileOperationContext.h"
#include "core/Paths.h"
#include "core/SpecialFolders.h"
#include "core/Upward.h"
#include "core/YDateTime.h"
#include "core/YException.h"
#include "core/YFile.h"
#include "core/YFileStream.h"
#include "core/YFormatter.h"
#include "core/YLock.h"
#include "io/ExtractPack.h"
#include "io/YResourceLibrary.h"
#include "presets/PresetMerge.h"
#include "presets/PresetTree.h"
#include "text/XmlEscape.h"
#include "text/YElement.h"

PresetQuestionOwner::~PresetQuestionOwner() = default;

namespace {

// Answers are numbered by button position, so the meaning of each depends on the button order
// passed to Ask.
enum : int32_t { AnswerFirst = 1, AnswerSecond = 2, AnswerThird = 3 };

// Without a question function the default answer is taken at once, so each caller's default must
// be one that ends its retry loop.
int32_t Ask(FileOperationContext& context, const YString& message, const YString& button1, const YString& button2,
            const YString& button3, int32_t defaultAnswer)
{
    if (!context.AskQuestion)
        return defaultAnswer;
    return context.AskQuestion(message, true, button1, button2, button3, defaultAnswer);
}

// The status line of the file operations: the label, the window's first stage and the bar, each
// when present, over the range 0 to 1 at the context's progress base.
void ShowInstallingStatus(FileOperationContext& context, const YString& destination)
{
    if (SilentRun.load() || context.Progress == nullptr)
        return;
    ProgressControls& progress = *context.Progress;
    const YString text = YString("Installing ") + destination;
    if (progress.HasLabel())
        progress.SetTimedCaption(text, false);
    if (progress.HasWindow())
        progress.SetStage(text, 0, 1, context.ProgressBase, 0, false);
    if (progress.HasBar()) {
        progress.SetBarRange(0, 1);
        progress.SetBarValue(context.ProgressBase, false);
    }
}

// The count and the list change under one lock, so that they stay in step.
void NoteFileNotInstalled(FileOperationContext& context, const YString& destination)
{
    ScopedLock hold(context.lock);
    ++context.ErrorCount;
    context.FilesNotInstalled.Add(destination);
}

void LogCorruptLeftAlone(const YString& path, const YString& error)
{
    WriteToLog(YString("    ERROR: Existing presets file ") + path + YString(" is corrupt, leaving it as it is. ") +
               error);
}

// Checks the user's existing file (or its older form) before the merge. False when the merge is
// skipped: a damaged file that is left as it is.
bool PrepareExistingPresetFile(FileOperationContext& context, const YString& destination)
{
    while (true) {
        YString path = destination;
        // Without a file at the destination, the older form is checked instead. With neither there
        // is nothing to damage, and the merge may go on.
        if (!YFile::Exists(path))
            path = GetOldPresetFilePath(destination);
        if (!YFile::Exists(path))
            return true;
        YString error;
        try {
            // The load is only a test: the tree is dropped, and a file that parses is accepted.
            YElement tree;
            tree.LoadFile(path);
            return true;
        } catch (const YException& failure) {
            error = failure.message;
        }
        if (SilentRun.load()) {
            LogCorruptLeftAlone(path, error);
            return false;
        }
        // Path and error are escaped because the question is asked as styled text; a path with
        // "A&B" would otherwise be read as markup.
        const int32_t answer = Ask(context, FormatText(CorruptPresetMessage, EscapeXmlText(path), EscapeXmlText(error)),
                                   YString("Rewrite"), YString("Ignore"), YString("Cancel"), AnswerSecond);
        if (answer == AnswerFirst) {
            WriteToLog(YString("    Existing presets file ") + path + YString(" is corrupt, rewriting it. ") + error);
            try {
                // The merge cannot read a damaged file, so "Rewrite" removes it first. If the
                // deletion fails, the file stays and the merge is skipped.
                YFile::Delete(path);
            } catch (const YException& failure) {
                WriteToLog(YString("    ERROR: Cannot delete ") + path + YString(". ") + failure.message);
                LogCorruptLeftAlone(path, error);
                return false;
            }
            // Goes round again, because deleting the destination can bring the older form into
            // play. If both are damaged, the user is asked twice, once for each path.
            continue;
        }
        if (answer == AnswerThird) {
            WriteToLog(YString("    Existing presets file ") + path + YString(" is corrupt. Terminating. ") + error);
            throw YException(YString("Installation has been cancelled"), ErrorCodeCancelled);
        }
        // Any answer other than the first or third counts as "Ignore", which is also the default
        // without a question function.
        LogCorruptLeftAlone(path, error);
        return false;
    }
}

// Indents each line of a message: "a\nb" is logged as "    a\n    b". The text is taken by value
// because it is changed here.
void LogIndented(YString text)
{
    text.ReplaceEachChar(u'\n', YString("\n    "));
    text.Insert(0, YString("    "));
    WriteToLog(text);
}

// Repeats the merge until it succeeds, is ignored or is cancelled. Success and "Ignore" both
// return normally; only a cancel throws.
void RunMerge(FileOperationContext& context, YMemoryStream& presets, const YString& destination, const YDateTime& time)
{
    const PresetQuestion ask = [&context](const YString& message, bool styled, const YString& button1,
                                          const YString& button2, const YString& button3, int32_t defaultAnswer) {
        if (!context.AskQuestion)
            return defaultAnswer;
        return context.AskQuestion(message, styled, button1, button2, button3, defaultAnswer);
    };
    while (true) {
        // Needed before each attempt: filling the stream leaves its position at the end, and a
        // failed merge may have read part of it.
        presets.Seek(0, YStream::FromStart);
        YString message;
        YString error;
        try {
            MergeInstalledPresetFile(ask, destination, presets, time, message);
            if (!message.IsEmpty())
                LogIndented(message);
            return;
        } catch (const YException& failure) {
            error = failure.message;
        }
        if (SilentRun.load()) {
            const YString lines[] = {YString("ERROR: Could not rewrite file!"), YString("File: ") + destination,
                                     YString("Details: ") + error};
            for (const YString& line : lines) {
                // The console gets the lines too, except in a cloud run; the log gets them either
                // way.
                if (!FLCloudRun.load())
                    GetStdConsoleStream().WriteLine(line);
                WriteToLog(line);
            }
            NoteFileNotInstalled(context, destination);
            return;
        }
        // The default here is "Cancel", unlike in the check before the merge: with no one to ask,
        // a failed write stops the installation instead of retrying for ever.
        const int32_t answer =
            Ask(context, FormatText(RewriteFailedMessage, EscapeXmlText(destination), EscapeXmlText(error)),
                YString("Try again"), YString("Ignore"), YString("Cancel"), AnswerThird);
        if (answer == AnswerFirst)
            continue;
        if (answer == AnswerSecond) {
            WriteToLog(YString("    File could NOT been created. Ignoring."));
            NoteFileNotInstalled(context, destination);
            return;
        }
        WriteToLog(YString("    File could NOT been created. Terminating."));
        throw YException(YString("Installation has been cancelled"), ErrorCodeCancelled);
    }
}

// One repair of a known preset file: load, repair, save when something changed.
template <class Repair>
void RepairPresetFile(const YString& path, Repair repair)
{
    YElement tree;
    tree.LoadFile(path);
    // The repair returns whether it changed the tree; an unchanged file is not written again.
    if (repair(tree)) {
        SavePresetTree(tree, path, true);
        WriteToLog(YString("    Presets file fixed: ") + path);
    } else {
        WriteToLog(YString("    Nothing to fix in presets file: ") + path);
    }
}

void RepairInstrumentPresets(const YString& destination)
{
    WriteToLog(YString("    Fixing presets file ") + destination);
    try {
        // A separate trial load, so that an unreadable file is logged as such and left alone,
        // apart from errors of the repair itself.
        YElement probe;
        probe.LoadFile(destination);
    } catch (const YException&) {
        WriteToLog(YString("    Cannot load ") + destination);
        return;
    }
    try {
        RepairPresetFile(destination, [](YElement& tree) {
            return RemoveRootDuplicatesOfFolder(tree, YString("X "), YString("XTD"));
        });
    } catch (const YException& failure) {
        WriteToLog(YString("ERROR: ") + failure.message);
    }
}

void RepairFilterTablePresets()
{
    // The maker's own folder beside the company folder of the machine-wide data folder.
    const YString machineData = GetSpecialFolder(SpecialFolderData);
    if (machineData.IsEmpty())
        return;
    const YString old =
        JoinPath(JoinPath(GetFolderPart(machineData), YString("Yostrel")), YString("YVFilterTable.presets"));
    // The old file also acts as the marker for this repair: once it has been deleted, later calls
    // return here and the user's file is not touched again.
    if (!YFile::Exists(old))
        return;
    try {
        // A failed deletion is only logged, and the user's file is still repaired.
        YFile::DeleteFolderTree(old);
    } catch (const YException& failure) {
        WriteToLog(YString("ERROR: ") + failure.message);
    }
    if (UserDataFolder.IsEmpty())
        return;
    const YString user = JoinPath(UserDataFolder, YString("YVFilterTable.presets"));
    try {
        if (!YFile::Exists(user))
            return;
        RepairPresetFile(user, [](YElement& tree) {
            return RemoveNamedFolders(tree, {YString("Basic shapes"), YString("Complex"), YString("Special")});
        });
    } catch (const YException& failure) {
        WriteToLog(YString("ERROR: ") + failure.message);
    }
}

// Questions of pack extraction that have no question function behind them: logged, default taken.
int32_t SilentPresetQuestion(const YString& message, bool, const YString&, const YString&, const YString&,
                             int32_t defaultAnswer)
{
    WriteToLog(YString("Dialog not shown in silent mode: ") + message);
    return defaultAnswer;
}

void MergeExtractedPresetFile(ProgressOwner* owner, const YString& destination, YStream& presets,
                              const YDateTime& packageTime, YString& report)
{
    // The cast gives null for a null owner or one of another type; such owners, and those with an
    // empty function, get the silent default.
    auto* questions = dynamic_cast<PresetQuestionOwner*>(owner);
    const PresetQuestion ask = questions && questions->ask ? questions->ask : PresetQuestion(SilentPresetQuestion);
    MergeInstalledPresetFile(ask, destination, presets, packageTime, report);
}

}  // namespace

// "Bank.PRESETS" is merged whether or not it exists. A name such as "MyPresets.xml" is merged only
// when it counts as existing, and there the match may lie anywhere in the mapped name.
bool ShouldMergePresetFile(bool mergePresets, const YString& mappedName, bool countsAsExisting)
{
    if (!mergePresets)
        return false;
    if (GetFileExtension(mappedName).EqualsNoCase(YString("presets")))
        return true;
    return countsAsExisting && mappedName.FindNoCase(YString("presets.xml")) >= 0;
}

void RepairKnownPresetFiles(const YString& destination)
{
    const YString fileName = GetFileNamePart(destination);
    if (fileName.Find(YString("YVellora.presets")) >= 0)
        RepairInstrumentPresets(destination);
    if (fileName.StartsWith(YString("FilterTable.presets")))
        RepairFilterTablePresets();
}

void MergeInstalledPresetFile(FileOperationContext& context, YElement& entry, const YString& destination,
                              const YDateTime& time)
{
    if (context.PackageLibrary == nullptr)
        ThrowException(YString("No package is open for the file operations."));
    YMemoryStream presets;
    {
        // The entry is copied to memory in full, so a retry can rewind it without extracting
        // again, and the library's stream is closed before the merge starts.
        std::unique_ptr<LayeredMemoryStream> stream = context.PackageLibrary->OpenFileEntry(entry);
        CopyStream(*stream, presets, INT64_MAX);
    }
    const int64_t size = presets.GetSize();

    if (PrepareExistingPresetFile(context, destination))
        RunMerge(context, presets, destination, time);

    // Skipped and ignored files count as done as well, so the progress still moves on; a cancel
    // throws before this point.
    ++context.DoneFiles;
    context.DoneBytes += size;
    ShowInstallingStatus(context, destination);
}

void BindPresetMergeHook()
{
    // The argument selects the overload that takes a function, so this is not a call to itself.
    BindPresetMergeHook(&MergeExtractedPresetFile);
}
