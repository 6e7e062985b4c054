#include "app/engine/FileOperations.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/catalog/ApplicationValues.h"
#include "app/catalog/QuarriosCatalog.h"
#include "app/engine/FileOperationUtilities.h"
#include "app/engine/PresetFiles.h"
#include "core/DecimalReader.h"
#include "core/PathCodec.h"
#include "core/Paths.h"
#include "core/Upward.h"
#include "core/YDateTime.h"
#include "core/YException.h"
#include "core/YFile.h"
#include "core/YFileStream.h"
#include "core/YFormatter.h"
#include "io/YResourceLibrary.h"
#include "platform/ContainedFiles.h"
#include "platform/FileSystem.h"
#include "text/DateTimeParse.h"
#include "text/XmlEscape.h"
#include "text/YElement.h"

namespace {

// Nesting beyond this is refused: no real package comes near it, and the walk recurses.
constexpr int32_t MaximumFolderDepth = 200;

void Log(const FileOperationOptions& options, const YString& text)
{
    if (!options.PlanOnly)
        WriteToLog(text);
}

void Plan(const FileOperationOptions& options, PlannedOperationKind kind, const YString& destination)
{
    if (options.Planned != nullptr)
        options.Planned->push_back(PlannedFileOperation{kind, destination});
}

bool IsTrue(YElement& element, const YKey& key, int32_t defaultValue)
{
    AttributeNode* node = element.FindAttribute(key);
    return (node != nullptr ? node->value.ToInt() : defaultValue) != 0;
}

std::string ToBytes(const YString& path, const YString& destination, const YString& target)
{
    std::string bytes;
    if (!PathToSystem(path, bytes))
        ThrowException(YString("Invalid file name ") + destination + YString(" in the installation data of ") + target +
                       YString("."));
    return bytes;
}

[[noreturn]] void ThrowThroughLink(const YString& destination)
{
    ThrowException(YString("The destination ") + destination +
                   YString(" passes through a symbolic link, nothing was written."));
}

// An open folder below the root of the walk.
struct FolderHandle {
    int fd = -1;
    FolderHandle() = default;
    FolderHandle(const FolderHandle&) = delete;
    FolderHandle& operator=(const FolderHandle&) = delete;
    ~FolderHandle() { platform::CloseDescriptor(fd); }
};

// Where an entry lies: its folder below the root (bytes) and its own name.
struct EntryPlace {
    std::string root;
    std::string folder;
    std::string leaf;
};

EntryPlace PlaceOf(const FileOperationOptions& options, const YString& relative, const YString& destination,
                   const YString& target)
{
    EntryPlace place;
    place.root = ToBytes(options.RootFolder, destination, target);
    const std::string bytes = ToBytes(relative, destination, target);
    const size_t slash = bytes.find_last_of('/');
    if (slash == std::string::npos) {
        place.leaf = bytes;
    } else {
        place.folder = bytes.substr(0, slash);
        place.leaf = bytes.substr(slash + 1);
    }
    return place;
}

// Opens the entry's folder; a link or a ".." on the way refuses the entry. Other failures are
// returned (ENOENT when the folder is missing and not to be made).
int OpenPlaceFolder(const EntryPlace& place, bool create, FolderHandle& folder, const YString& destination)
{
    const int error = platform::OpenFolderBelow(place.root, place.folder, create, folder.fd);
    if (error == ELOOP || error == EINVAL)
        ThrowThroughLink(destination);
    return error;
}

// The entry's status (links not followed); a missing folder means a missing entry. A link on
// the way refuses the entry, in every mode.
platform::EntryStatus StatPlace(const EntryPlace& place, const YString& destination)
{
    platform::EntryStatus status;
    FolderHandle folder;
    if (OpenPlaceFolder(place, false, folder, destination) != 0)
        return status;
    if (place.leaf.empty()) {
        status.exists = true;
        status.isFolder = true;
        return status;
    }
    platform::StatAt(folder.fd, place.leaf, status);
    return status;
}

bool EqualsAnyNoCase(const YString& text, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        if (text.EqualsNoCase(YString::FromLiteral(name)))
            return true;
    return false;
}

// The maker's product names that item detection shortens (name, shorter name). None are
// shipped with this edition.
struct DetectItemsReplacement {
    const char* name;
    const char* replacement;
};
constexpr DetectItemsReplacement DetectItemsReplacements[] = {{nullptr, nullptr}};

bool IsDisabled(const FileOperationContext& context, const FileOperationOptions& options, const YString& destination)
{
    if (!options.DetectItems)
        return false;
    for (const YString& itemName : context.EnabledItemNames) {
        const YString t = itemName + options.DetectItemsPostfix;
        YString u = t;
        if (options.DetectItemsNoMBPostfix) {
            if (t.EndsWith(YString("MB")))
                u = t.Left(t.Length() - 2);
            for (const DetectItemsReplacement& replacement : DetectItemsReplacements)
                if (replacement.name != nullptr && t.EqualsNoCase(YString::FromLiteral(replacement.name)))
                    u = YString::FromLiteral(replacement.replacement);
        }
        if (destination.Find(u) >= 0)
            return false;
    }
    return true;
}

// The folders of the entry's chain that are missing now, outermost first (as places).
std::vector<PendingFileOperation> MissingFolders(const EntryPlace& place)
{
    std::vector<PendingFileOperation> missing;
    std::string prefix;
    for (const std::string& component : platform::SplitRelativePath(place.folder)) {
        const std::string parent = prefix;
        prefix = prefix.empty() ? component : prefix + "/" + component;
        bool absent = false;
        if (missing.empty() && (platform::ProbeFolderBelow(place.root, prefix, absent) != 0 || !absent))
            continue;
        PendingFileOperation folder;
        folder.kind = PendingFileOperation::Kind::RemoveFolder;
        folder.root = place.root;
        folder.folder = parent;
        folder.leaf = component;
        missing.push_back(std::move(folder));
    }
    return missing;
}

// 10 attempts to make the entry's folder chain, waiting 100 ms after each failure; the last
// failure is dropped (the write that follows reports it). The folders made are noted in
// pending, when set, so that a failed run can remove them again.
void CreateFolderChain(FileOperationContext& context, const EntryPlace& place, const YString& destination,
                       PendingFileOperations* pending = nullptr)
{
    // The target itself is the user's folder (it may be a link); it is made as a whole path.
    const YString root = PathFromSystem(place.root);
    if (!YFile::FolderExists(root)) {
        try {
            YFile::CreatePath(root);
        } catch (const YException&) {
        }
    }
    std::vector<PendingFileOperation> missing;
    if (pending != nullptr)
        missing = MissingFolders(place);
    for (int32_t attempt = 0; attempt < 10; ++attempt) {
        FolderHandle folder;
        if (OpenPlaceFolder(place, true, folder, destination) == 0) {
            for (PendingFileOperation& made : missing)
                pending->createdFolders.push_back(std::move(made));
            return;
        }
        context.Wait(100);
    }
}

std::unique_ptr<LayeredMemoryStream> OpenEntry(FileOperationContext& context, YElement& entry)
{
    if (context.PackageLibrary == nullptr)
        ThrowException(YString("File stream is not initialized."), 258);
    return context.PackageLibrary->OpenFileEntry(entry);
}

enum class OpenDecision { Retry, LeaveUnopened };

// The handling of a file that cannot be written: the "ttf" case, the 20 silent attempts or
// the question. Throws when the installation ends.
OpenDecision HandleOpenFailure(FileOperationContext& context, const YString& destination, const YString& message,
                               bool countsAsExisting, int32_t& attempts)
{
    if (countsAsExisting && GetFileExtension(destination).EqualsNoCase(YString("ttf")))
        return OpenDecision::LeaveUnopened;
    if (SilentRun) {
        const YString lines[3] = {YString("ERROR: Could not rewrite file!"), YString("File: ") + destination,
                                  YString("Details: ") + message};
        for (const YString& line : lines) {
            if (!FLCloudRun)
                GetStdConsoleStream().WriteLine(line);
            WriteToLog(line);
        }
        ++attempts;
        if (attempts >= 20)
            ThrowException(YString("Could not rewrite file ") + destination + YString(". Details: ") + message);
        context.Wait(500);
        return OpenDecision::Retry;
    }
    int32_t answer = 3;
    if (context.AskQuestion)
        answer =
            context.AskQuestion(FormatText(RewriteFailedMessage, EscapeXmlText(destination), EscapeXmlText(message)),
                                true, YString("Try again"), YString("Ignore"), YString("Cancel"), 3);
    if (answer == 1)
        return OpenDecision::Retry;
    if (answer == 2) {
        WriteToLog(YString("    File could NOT been created. Ignoring."));
        ++context.ErrorCount;
        ScopedLock guard(context.lock);
        context.FilesNotInstalled.Add(destination);
        return OpenDecision::LeaveUnopened;
    }
    WriteToLog(YString("    File could NOT been created. Terminating."));
    ThrowException(YString("Installation has been cancelled"), ErrorCodeCancelled);
}

YString SystemMessage(const char* format, const YString& path, int error)
{
    return FormatText(YString::FromLiteral(format), path) + YString(" ") + GetSystemErrorText(error);
}

EntryPlace PlaceOfPending(const PendingFileOperation& operation)
{
    return EntryPlace{operation.root, operation.folder, operation.leaf};
}

// A deferred operation on the place.
PendingFileOperation PendingAt(PendingFileOperation::Kind kind, const EntryPlace& place, const YString& destination)
{
    PendingFileOperation operation;
    operation.kind = kind;
    operation.root = place.root;
    operation.folder = place.folder;
    operation.leaf = place.leaf;
    operation.destination = destination;
    return operation;
}

// A temporary file this run wrote earlier for the same destination (the package names it
// twice): the later entry's bytes win, as when each was renamed at once.
void ForgetPendingRename(PendingFileOperations& pending, const EntryPlace& place)
{
    auto& operations = pending.operations;
    for (size_t i = 0; i < operations.size();) {
        const PendingFileOperation& operation = operations[i];
        if (operation.kind != PendingFileOperation::Kind::Rename || operation.root != place.root ||
            operation.folder != place.folder || operation.leaf != place.leaf) {
            ++i;
            continue;
        }
        int folder = -1;
        if (platform::OpenFolderBelow(operation.root, operation.folder, false, folder) == 0)
            platform::UnlinkAt(folder, operation.leaf + ".~tmp");
        platform::CloseDescriptor(folder);
        operations.erase(operations.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

// Opens the folder and creates the temporary file in it; the error, with its message in failure.
int CreateTemporaryFile(const EntryPlace& place, const YString& destination, const std::string& temporary,
                        FolderHandle& folder, int& file, YString& failure)
{
    int error = OpenPlaceFolder(place, true, folder, destination);
    if (error != 0) {
        failure = SystemMessage("Could not create path \"{0}\".", GetFolderPart(destination), error);
        return error;
    }
    platform::EntryStatus stale;
    platform::StatAt(folder.fd, temporary, stale);
    // A temporary file left by an interrupted run (a kill, a power cut) would make every
    // later creation fail; it goes first. A link there is removed itself, never followed.
    if (stale.exists && !stale.isFolder && platform::UnlinkAt(folder.fd, temporary) == 0)
        WriteToLog(YString("    Removed stale temporary file ") + destination + YString(".~tmp"));
    error = platform::CreateNewFileAt(folder.fd, temporary, file);
    if (error != 0)
        failure = SystemMessage("Could not create file \"{0}\".", destination + YString(".~tmp"), error);
    return error;
}

// Copies the entry into the open temporary file; on a failure the file is closed and removed.
void CopyEntryToTemporary(FileOperationContext& context, YElement& entry, const YString& destination, int file,
                          int folder, const std::string& temporary)
{
    std::unique_ptr<LayeredMemoryStream> stream;
    try {
        stream = OpenEntry(context, entry);
    } catch (...) {
        platform::CloseDescriptor(file);
        platform::UnlinkAt(folder, temporary);
        throw;
    }
    try {
        const int64_t size = stream->GetSize();
        context.FileBytes = size;
        context.FileDoneBytes = 0;
        WriteToLog(YString("    Writing file ") + YString::FromInteger(size));
        uint8_t* block = context.CopyBuffer.GetData();
        const int64_t blockSize = std::max<int64_t>(1, context.CopyBuffer.GetCapacity());
        for (;;) {
            ShowFileStatus(context, YString("Installing ") + destination);
            const int64_t count = stream->Read(block, blockSize);
            if (count < 1)
                break;
            if (int writeError = platform::WriteAll(file, block, count))
                throw YException(SystemMessage("Could not write to file \"{0}\".", destination, writeError), 0);
            context.DoneBytes += count;
            context.FileDoneBytes += count;
        }
        ++context.DoneFiles;
        WriteToLog(YString("    Success, closing the file"));
    } catch (const YException& exception) {
        WriteToLog(YString("ERROR: ") + exception.message);
        platform::CloseDescriptor(file);
        platform::UnlinkAt(folder, temporary);
        throw;
    }
}

// Stamps the temporary file's time and closes it; on a failure it is removed.
void StampAndCloseTemporary(int file, int folder, const std::string& temporary, std::optional<int64_t> seconds,
                            const YString& destination)
{
    int timeError = seconds ? platform::SetWriteTimeOf(file, *seconds) : 0;
    const int closeError = platform::CloseFile(file);
    if (timeError == 0 && closeError == 0)
        return;
    platform::UnlinkAt(folder, temporary);
    if (timeError != 0)
        ThrowException(FormatText(YString("Could not set system times to {0}."), destination));
    ThrowException(SystemMessage("Could not write to file \"{0}\".", destination, closeError));
}

// The rename waits for the package's commit; when it cannot be queued, the temporary file goes.
void QueuePendingRename(PendingFileOperations& pending, const EntryPlace& place, const YString& destination,
                        int64_t bytes, int32_t attempts, bool countsAsExisting, int folder,
                        const std::string& temporary)
{
    try {
        PendingFileOperation rename = PendingAt(PendingFileOperation::Kind::Rename, place, destination);
        rename.bytes = bytes;
        rename.attempts = attempts;
        rename.countsAsExisting = countsAsExisting;
        pending.operations.push_back(std::move(rename));
    } catch (...) {
        platform::UnlinkAt(folder, temporary);
        throw;
    }
}

// Rewrites the destination from the entry through "<name>.~tmp" and a rename over it; with
// pending set the rename waits there for the package's commit.
// The file gets the modification time given in UTC seconds; none (a package time that is no
// valid file time) leaves the time of the write, as YFile::SetFileTime does.
void RewriteFile(FileOperationContext& context, YElement& entry, const EntryPlace& place, const YString& destination,
                 std::optional<int64_t> seconds, bool countsAsExisting, PendingFileOperations* pending)
{
    WriteToLog(YString("    Rewriting file ") + destination);
    const std::string temporary = place.leaf + ".~tmp";
    if (pending != nullptr)
        ForgetPendingRename(*pending, place);
    int32_t attempts = 0;
    for (;;) {
        FolderHandle folder;
        int file = -1;
        YString failure;
        int error = CreateTemporaryFile(place, destination, temporary, folder, file, failure);
        if (error != 0) {
            if (HandleOpenFailure(context, destination, failure, countsAsExisting, attempts) == OpenDecision::Retry)
                continue;
            WriteToLog(YString("ERROR: File not open!"));
            return;
        }
        WriteToLog(YString("    File successfully created"));

        const int64_t doneBefore = context.DoneBytes;
        CopyEntryToTemporary(context, entry, destination, file, folder.fd, temporary);
        StampAndCloseTemporary(file, folder.fd, temporary, seconds, destination);
        if (pending != nullptr) {
            QueuePendingRename(*pending, place, destination, context.DoneBytes - doneBefore, attempts, countsAsExisting,
                               folder.fd, temporary);
            return;
        }
        error = platform::RenameReplaceAt(folder.fd, temporary, place.leaf);
        if (error == 0)
            return;
        // The new content could not take the destination's place: undo this attempt's counts.
        platform::UnlinkAt(folder.fd, temporary);
        context.DoneBytes = doneBefore;
        --context.DoneFiles;
        failure = SystemMessage("Could not rename file \"{0}\".", destination, error);
        if (HandleOpenFailure(context, destination, failure, countsAsExisting, attempts) == OpenDecision::Retry)
            continue;
        WriteToLog(YString("ERROR: File not open!"));
        return;
    }
}

void DeleteFailed(FileOperationContext& context, const YString& destination, const YString& message)
{
    if (context.RemovingFromOldFolders && MoveFileInUseAside(destination))
        return;
    ++context.ErrorCount;
    {
        ScopedLock guard(context.lock);
        context.FilesNotRemoved.Add(destination);
    }
    WriteToLog(YString("    ERROR: Could not delete file ") + destination + YString(". ") + message);
}

std::string JoinedPlace(const std::string& folder, const std::string& leaf)
{
    if (folder.empty())
        return leaf;
    return leaf.empty() ? folder : folder + "/" + leaf;
}

// Whether the place is the operation's destination or lies below it.
bool AtOrBelow(const EntryPlace& place, const PendingFileOperation& operation)
{
    if (place.root != operation.root)
        return false;
    const std::string top = JoinedPlace(operation.folder, operation.leaf);
    const std::string full = JoinedPlace(place.folder, place.leaf);
    return full == top ||
           (full.size() > top.size() && full.compare(0, top.size(), top) == 0 && full[top.size()] == '/');
}

// Whether the run's pending operations already decide that the place exists (1: a file is
// written there) or not (0: it is deleted); -1 when they leave it as it is on the disk.
int PendingExistence(const PendingFileOperations& pending, const EntryPlace& place)
{
    for (auto it = pending.operations.rbegin(); it != pending.operations.rend(); ++it)
        if (it->root == place.root && it->folder == place.folder && it->leaf == place.leaf)
            return it->kind == PendingFileOperation::Kind::Rename ? 1 : 0;
    return -1;
}

// Does a deferred deletion in the open folder (openError: why it could not be opened); false
// when it failed (reported as a deletion failure is).
bool CarryOutDeletion(FileOperationContext& context, const PendingFileOperation& operation, int folder, int openError)
{
    using Kind = PendingFileOperation::Kind;
    int error = openError;
    if (error == 0) {
        if (operation.kind == Kind::DeleteBundle)
            error = platform::DeleteTreeAt(folder, operation.leaf);
        else if (operation.kind == Kind::RemoveFolder)
            error = platform::RemoveFolderAt(folder, operation.leaf);
        else
            error = platform::UnlinkAt(folder, operation.leaf);
    }
    if (error == 0)
        return true;
    if (operation.kind == Kind::RemoveFolder) {
        ++context.ErrorCount;
        return false;
    }
    const bool bundle = operation.kind == Kind::DeleteBundle;
    DeleteFailed(context, operation.destination,
                 SystemMessage(bundle ? "Could not remove directory \"{0}\"." : "Could not delete file \"{0}\".",
                               operation.destination, error));
    return false;
}

// A write at or below a deletion the package asked for earlier: the deletion is done now,
// before the write, as it comes in the package (a later deletion would take the new file).
// The deletions below a folder to be removed go first; renames waiting below a removed folder
// went with it.
void CarryOutDeletionsCovering(FileOperationContext& context, PendingFileOperations& pending, const EntryPlace& place)
{
    using Kind = PendingFileOperation::Kind;
    auto& operations = pending.operations;
    auto carryOut = [&](size_t index) {
        const PendingFileOperation deletion = operations[index];
        operations.erase(operations.begin() + static_cast<std::ptrdiff_t>(index));
        FolderHandle folder;
        const int openError = OpenPlaceFolder(PlaceOfPending(deletion), false, folder, deletion.destination);
        return CarryOutDeletion(context, deletion, folder.fd, openError);
    };
    for (size_t i = 0; i < operations.size();) {
        if (operations[i].kind == Kind::Rename || !AtOrBelow(place, operations[i])) {
            ++i;
            continue;
        }
        const PendingFileOperation deletion = operations[i];
        if (deletion.kind != Kind::DeleteFile) {
            for (size_t j = 0; j < i;) {
                if (operations[j].kind != Kind::Rename && AtOrBelow(PlaceOfPending(operations[j]), deletion)) {
                    carryOut(j);
                    --i;
                } else {
                    ++j;
                }
            }
        }
        if (!carryOut(i) || deletion.kind == Kind::DeleteFile)
            continue;
        for (size_t j = 0; j < i;) {
            if (operations[j].kind == Kind::Rename && AtOrBelow(PlaceOfPending(operations[j]), deletion)) {
                operations.erase(operations.begin() + static_cast<std::ptrdiff_t>(j));
                --i;
            } else {
                ++j;
            }
        }
    }
}

// The delete path of a "file" entry.
void DeleteEntry(FileOperationContext& context, FileOperationOptions& options, const EntryPlace& place,
                 const YString& destination, const YString& mappedName, bool disabled, bool rewritable)
{
    Log(options, YString("    Trying to delete ") + destination);
    if (disabled) {
        Log(options, YString("    Omitting because disabled"));
        Plan(options, PlannedOperationKind::OmitFile, destination);
    } else {
        if (!options.Uninstall)
            Log(options, FormatText(YString("deleting file {0} ({1} of {2})"), destination, context.DoneFiles,
                                    context.TotalFiles));
        else if (!options.PlanOnly)
            ShowFileStatus(context, YString("Uninstalling ") + destination);
        const platform::EntryStatus status = StatPlace(place, destination);
        bool exists = status.exists;
        if (options.Pending != nullptr && !options.PlanOnly) {
            const int pendingExistence = PendingExistence(*options.Pending, place);
            if (pendingExistence >= 0)
                exists = pendingExistence == 1;
        }
        if (rewritable && exists) {
            Log(options, YString("    Deleting file ") + destination);
            const bool bundle = GetFileExtension(destination).EqualsNoCase(YString("aaxplugin"));
            if (!bundle && mappedName.FindNoCase(YString("presets")) >= 0) {
                Log(options, YString("    Not deleting the file, since it is a presets file"));
                Plan(options, PlannedOperationKind::KeepPresetFile, destination);
            } else {
                Plan(options, bundle ? PlannedOperationKind::DeleteBundle : PlannedOperationKind::DeleteFile,
                     destination);
                if (!options.PlanOnly && options.Pending != nullptr) {
                    // Done at the package's commit, once its new files are in place.
                    options.Pending->operations.push_back(PendingAt(bundle ? PendingFileOperation::Kind::DeleteBundle
                                                                           : PendingFileOperation::Kind::DeleteFile,
                                                                    place, destination));
                } else if (!options.PlanOnly) {
                    FolderHandle folder;
                    int error = OpenPlaceFolder(place, false, folder, destination);
                    if (error == 0)
                        error = bundle ? platform::DeleteTreeAt(folder.fd, place.leaf)
                                       : platform::UnlinkAt(folder.fd, place.leaf);
                    if (error != 0)
                        DeleteFailed(context, destination,
                                     SystemMessage(bundle ? "Could not remove directory \"{0}\"."
                                                          : "Could not delete file \"{0}\".",
                                                   destination, error));
                }
            }
        }
    }
    ++context.DoneFiles;
}

// A disabled entry is omitted; its bytes still count toward the progress.
void OmitDisabledFile(FileOperationContext& context, FileOperationOptions& options, YElement& child,
                      const YString& destination)
{
    Log(options, YString("    Omitting file ") + destination + YString(" because disabled"));
    Plan(options, PlannedOperationKind::OmitFile, destination);
    if (!options.PlanOnly) {
        std::unique_ptr<LayeredMemoryStream> stream = OpenEntry(context, child);
        context.DoneBytes += stream->GetSize();
    } else {
        context.DoneBytes += child.GetRequiredAttribute("filesize").ToInt64();
    }
    ++context.DoneFiles;
}

// The entry's time into time, and as file seconds: none when the entry has no time or it does
// not convert. The package's time is UTC, as every file time is.
std::optional<int64_t> EntryFileTime(FileOperationOptions& options, YElement& child, const YString& destination,
                                     YDateTime& time)
{
    if (child.HasAttribute("time"))
        ParseDateTime(time, child.GetAttribute().ToText());
    else
        Log(options, YString("    File ") + destination + YString(" does NOT include time!"));
    if (int64_t utc = 0; time.ToFileTime(utc))
        return utc;
    return std::nullopt;
}

// The file of an AAX bundle lies in its architecture's folder inside the bundle: destination
// moves there, and the relative path returned goes with it.
YString MoveIntoBundle(YString& destination, const YString& relative)
{
    if (!GetFileExtension(destination).EqualsNoCase(YString("aaxplugin")))
        return relative;
    const YString architecture = destination.FindNoCase(YString("(x86)")) >= 0 ? YString("Win32") : YString("x64");
    const YString fileName = GetFileNamePart(destination);
    destination = JoinPath(JoinPath(JoinPath(destination, YString("Contents")), architecture), fileName);
    return relative + YString("/Contents/") + architecture + YString("/") + fileName;
}

// Before a file is written: the folder of a new file (or of a presets file) is made; an
// existing file with the entry's time and size is kept. True when the entry is done.
bool PrepareFolderOrKeepFile(FileOperationContext& context, FileOperationOptions& options, YElement& child,
                             const EntryPlace& place, const YString& destination, const platform::EntryStatus& status,
                             bool isPresets, const std::optional<int64_t>& seconds, const YDateTime& time)
{
    if (!status.exists || isPresets) {
        Log(options, YString("    Creating directory ") + GetFolderPart(destination));
        if (!options.PlanOnly)
            CreateFolderChain(context, place, destination, options.Pending);
        return false;
    }
    if (!seconds || status.writeTime != *seconds)
        return false;
    // A declared size beyond 64 bits saturates, and so matches no file.
    const int64_t size = ReadDecimalInteger(child.GetAttributeText("filesize"));
    Log(options, YString("    File ") + destination + YString(" has identical timestamp (") + time.ToText() +
                     YString("). Ignoring."));
    if (size != status.size) {
        Log(options, YString("        Note: file size is not matching, installed ") + YString::FromInteger(size) +
                         YString(", current ") + YString::FromInteger(status.size) +
                         YString(". Proceeding with installation."));
        return false;
    }
    ++context.DoneFiles;
    context.DoneBytes += size;
    Plan(options, PlannedOperationKind::KeepFile, destination);
    if (!options.PlanOnly)
        ShowFileStatus(context, YString("Installing ") + destination);
    return true;
}

// The file itself: a presets file merged into the installed one, an existing file that may not
// be rewritten kept, any other written (in a plan, only counted).
void WriteFileEntry(FileOperationContext& context, FileOperationOptions& options, YElement& child,
                    const EntryPlace& place, const YString& destination, const YString& mappedName, bool exists,
                    bool rewritable, const std::optional<int64_t>& seconds, const YDateTime& time)
{
    const bool countsAsExisting =
        exists && !EqualsAnyNoCase(GetFileExtension(mappedName), {"yActivePreset", "yDevice", "yAmp", "yCabinet"});
    const bool merge = ShouldMergePresetFile(options.MergePresets, mappedName, countsAsExisting);
    Log(options, FormatText(YString("    File exists={0} rewritable={1} mergepresets={2}"), countsAsExisting ? 1 : 0,
                            rewritable ? 1 : 0, merge ? 1 : 0));
    if (!options.PlanOnly)
        RepairKnownPresetFiles(destination);
    if (merge) {
        Plan(options, PlannedOperationKind::MergePresets, destination);
        if (options.PlanOnly) {
            ++context.DoneFiles;
            context.DoneBytes += child.GetRequiredAttribute("filesize").ToInt64();
            return;
        }
        MergeInstalledPresetFile(context, child, destination, time);
        return;
    }
    if (countsAsExisting && !rewritable) {
        Plan(options, PlannedOperationKind::KeepFile, destination);
        return;
    }
    Plan(options, PlannedOperationKind::WriteFile, destination);
    if (options.PlanOnly) {
        ++context.DoneFiles;
        context.DoneBytes += child.GetRequiredAttribute("filesize").ToInt64();
        return;
    }
    RewriteFile(context, child, place, destination, seconds, countsAsExisting, options.Pending);
}

void ApplyFileEntry(FileOperationContext& context, FileOperationOptions& options, YElement& child,
                    const YString& target, YString destination, const YString& mappedName, const YString& relative,
                    bool disabled, bool rewritable, const YString& op)
{
    Log(options, YString("FILE \"") + destination + YString("\" operation ") + op);
    if (options.Uninstall || op.EqualsNoCase(YString("delete"))) {
        DeleteEntry(context, options, PlaceOf(options, relative, destination, target), destination, mappedName,
                    disabled, rewritable);
        return;
    }
    if (!op.EqualsNoCase(YString("create")) && !op.EqualsNoCase(YString("update")))
        return;
    if (disabled) {
        OmitDisabledFile(context, options, child, destination);
        return;
    }
    YDateTime time;
    const std::optional<int64_t> seconds = EntryFileTime(options, child, destination, time);
    const YString placeRelative = MoveIntoBundle(destination, relative);
    const EntryPlace place = PlaceOf(options, placeRelative, destination, target);
    if (options.Pending != nullptr && !options.PlanOnly)
        CarryOutDeletionsCovering(context, *options.Pending, place);
    const platform::EntryStatus status = StatPlace(place, destination);
    const bool isPresets = GetFileExtension(mappedName).EqualsNoCase(YString("presets"));
    if (PrepareFolderOrKeepFile(context, options, child, place, destination, status, isPresets, seconds, time))
        return;
    WriteFileEntry(context, options, child, place, destination, mappedName, status.exists, rewritable, seconds, time);
}

void RemoveFolderOf(FileOperationContext& context, FileOperationOptions& options, const YString& relative,
                    const YString& destination, const YString& target)
{
    Log(options, YString("    Deleting directory ") + destination);
    const EntryPlace place = PlaceOf(options, relative, destination, target);
    const platform::EntryStatus status = StatPlace(place, destination);
    if (!status.exists)
        return;
    Plan(options, PlannedOperationKind::RemoveFolder, destination);
    if (options.PlanOnly)
        return;
    if (options.Pending != nullptr && !options.Uninstall) {
        // After the deletions of its contents, at the package's commit.
        options.Pending->operations.push_back(PendingAt(PendingFileOperation::Kind::RemoveFolder, place, destination));
        return;
    }
    FolderHandle folder;
    int error = OpenPlaceFolder(place, false, folder, destination);
    if (error == 0)
        error = platform::RemoveFolderAt(folder.fd, place.leaf);
    if (error != 0)
        ++context.ErrorCount;
}

void ApplyFolderEntry(FileOperationContext& context, FileOperationOptions& options, YElement& child,
                      const YString& target, const YString& destination, const YString& mappedName,
                      const YString& relative, bool disabled, bool rewritable, const YString& op)
{
    Log(options, YString("DIRECTORY \"") + destination + YString("\" operation ") + op);
    const uint8_t ignoreSubDirs = options.IgnoreSubDirs;
    const YString relativeFolder = options.RelativeFolder;
    struct Restore {
        FileOperationOptions& options;
        uint8_t ignoreSubDirs;
        YString relativeFolder;
        ~Restore()
        {
            options.IgnoreSubDirs = ignoreSubDirs;
            options.RelativeFolder = relativeFolder;
            --options.Depth;
        }
    } restore{options, ignoreSubDirs, relativeFolder};
    if (++options.Depth > MaximumFolderDepth)
        ThrowException(YString("Invalid file name ") + mappedName + YString(" in the installation data of ") + target +
                       YString("."));
    if (options.IgnoreSubDirs) {
        Log(options, YString("    IgnoreSubDirs active"));
        if (mappedName.Find(YString(".")) < 0) {
            ApplyFileOperations(context, target, child, rewritable, &options);
            return;
        }
        options.IgnoreSubDirs = 0;
    }
    const bool install = !options.Uninstall;
    if (install && op.EqualsNoCase(YString("create"))) {
        Log(options, YString("    Creating directory ") + destination);
        if (disabled) {
            Log(options, YString("    Omitting because disabled"));
        } else {
            EntryPlace place = PlaceOf(options, relative, destination, target);
            place.folder = place.folder.empty() ? place.leaf : place.folder + "/" + place.leaf;
            place.leaf.clear();
            if (options.PlanOnly) {
                // The plan refuses a folder the installation could not make below the target,
                // so that a package with an empty folder through a link is refused before
                // its first file is written.
                bool missing = false;
                if (platform::ProbeFolderBelow(place.root, place.folder, missing) != 0)
                    ThrowThroughLink(destination);
            }
            Plan(options, PlannedOperationKind::CreateFolder, destination);
            if (!options.PlanOnly && options.Pending != nullptr)
                CarryOutDeletionsCovering(context, *options.Pending, place);
            if (!options.PlanOnly)
                CreateFolderChain(context, place, destination, options.Pending);
        }
    }
    Log(options, YString("    processing subobjects of ") + destination);
    options.RelativeFolder = relative;
    ApplyFileOperations(context, destination, child, rewritable, &options);
    options.RelativeFolder = relativeFolder;
    if (install && op.EqualsNoCase(YString("delete"))) {
        Log(options, FormatText(YString("deleting directory {0} ({1} of {2})"), destination, context.DoneFiles,
                                context.TotalFiles));
        RemoveFolderOf(context, options, relative, destination, target);
    } else if (!install) {
        if (!options.PlanOnly)
            ShowFileStatus(context, YString("Uninstalling ") + destination);
        RemoveFolderOf(context, options, relative, destination, target);
    }
}

}  // namespace

void CommitFileOperations(FileOperationContext& context, PendingFileOperations& pending)
{
    using Kind = PendingFileOperation::Kind;
    auto& operations = pending.operations;
    // Every folder is reached again below its root before the first rename: a link planted in
    // place of one since its files were written refuses the package with nothing replaced.
    for (size_t i = 0; i < operations.size(); ++i) {
        if (i > 0 && operations[i].root == operations[i - 1].root && operations[i].folder == operations[i - 1].folder)
            continue;
        FolderHandle folder;
        OpenPlaceFolder(PlaceOfPending(operations[i]), false, folder, operations[i].destination);
    }
    // What is done leaves the list however the commit ends; the rest is the caller's to discard.
    size_t done = 0;
    struct ForgetDone {
        std::vector<PendingFileOperation>& operations;
        size_t& done;
        ~ForgetDone() { operations.erase(operations.begin(), operations.begin() + static_cast<std::ptrdiff_t>(done)); }
    } forget{operations, done};
    // One folder open at a time (a package may have more files than descriptors), re-opened
    // through the same walk below the root for each attempt.
    FolderHandle folder;
    int openError = 0;
    const std::string* openRoot = nullptr;
    const std::string* openFolder = nullptr;
    auto reopen = [&](const PendingFileOperation& operation) {
        platform::CloseDescriptor(folder.fd);
        folder.fd = -1;
        openRoot = &operation.root;
        openFolder = &operation.folder;
        openError = OpenPlaceFolder(PlaceOfPending(operation), false, folder, operation.destination);
    };
    for (; done < operations.size(); ++done) {
        PendingFileOperation& operation = operations[done];
        if (openRoot == nullptr || *openRoot != operation.root || *openFolder != operation.folder)
            reopen(operation);
        if (operation.kind != Kind::Rename) {
            CarryOutDeletion(context, operation, folder.fd, openError);
            continue;
        }
        const std::string temporary = operation.leaf + ".~tmp";
        for (;;) {
            const int error =
                openError != 0 ? openError : platform::RenameReplaceAt(folder.fd, temporary, operation.leaf);
            if (error == 0)
                break;
            const YString failure = SystemMessage("Could not rename file \"{0}\".", operation.destination, error);
            if (HandleOpenFailure(context, operation.destination, failure, operation.countsAsExisting,
                                  operation.attempts) == OpenDecision::Retry) {
                reopen(operation);
                continue;
            }
            // The new content could not take the destination's place: undo its counts.
            if (openError == 0)
                platform::UnlinkAt(folder.fd, temporary);
            context.DoneBytes -= operation.bytes;
            --context.DoneFiles;
            WriteToLog(YString("ERROR: File not open!"));
            break;
        }
    }
    pending.createdFolders.clear();
}

void DiscardFileOperations(PendingFileOperations& pending) noexcept
{
    try {
        for (const PendingFileOperation& operation : pending.operations) {
            if (operation.kind != PendingFileOperation::Kind::Rename)
                continue;
            // Never through a link: a folder that cannot be reached below its root is left.
            int folder = -1;
            if (platform::OpenFolderBelow(operation.root, operation.folder, false, folder) == 0 &&
                platform::UnlinkAt(folder, operation.leaf + ".~tmp") == 0)
                WriteToLog(YString("    Removed the unfinished file ") + operation.destination + YString(".~tmp"));
            platform::CloseDescriptor(folder);
        }
        for (auto it = pending.createdFolders.rbegin(); it != pending.createdFolders.rend(); ++it) {
            int folder = -1;
            if (platform::OpenFolderBelow(it->root, it->folder, false, folder) == 0)
                platform::RemoveFolderAt(folder, it->leaf);
            platform::CloseDescriptor(folder);
        }
    } catch (...) {
    }
    pending.operations.clear();
    pending.createdFolders.clear();
}

void ShowFileStatus(FileOperationContext& context, const YString& text)
{
    if (!SilentRun)
        SetStage(context.Progress, text, 0, 1, context.ProgressBase, false, 0);
}

void ApplyFileOperations(FileOperationContext& context, YString target, YElement& element, bool rewritable,
                         FileOperationOptions* options)
{
    if (options->RootFolder.IsEmpty()) {
        options->RootFolder = target;
        options->RelativeFolder = YString();
    }
    const bool effectiveRewritable = rewritable && IsTrue(element, "rewritable", 1);
    if (options->Uninstall && !(effectiveRewritable && IsTrue(element, "uninstall", 1)))
        return;
    for (YElement* child = element.firstChild; child != nullptr; child = child->nextSibling) {
        const bool isFile = child->IsNamed(YString("file"));
        if (!isFile && !child->IsNamed(YString("dir")))
            continue;
        YString name = child->GetRequiredAttribute("name").ToText();
        if (name.IsEmpty())
            name = GetFileNamePart(element.GetRequiredAttribute("path").ToText());
        YString mappedName = name;
        const YString extension = GetFileExtension(name);
        for (int32_t i = 0; i < options->SourceExtensions.GetCount(); ++i) {
            if (extension.EqualsNoCase(options->SourceExtensions[i])) {
                if (i < options->TargetExtensions.GetCount())
                    mappedName = ReplaceFileExtension(name, options->TargetExtensions[i]);
                break;
            }
        }
        if (!IsRelativeOperationPath(mappedName) || !IsRelativeOperationPath(name))
            ThrowException(YString("Invalid file name ") + mappedName + YString(" in the installation data of ") +
                           target + YString("."));
        const YString destination = JoinPath(target, mappedName);
        const YString relative =
            options->RelativeFolder.IsEmpty() ? mappedName : options->RelativeFolder + YString("/") + mappedName;
        const bool disabled = IsDisabled(context, *options, destination);
        const YString op = child->GetRequiredAttribute("op").ToText();
        context.FileBytes = 0;
        context.FileDoneBytes = 0;
        if (isFile)
            ApplyFileEntry(context, *options, *child, target, destination, mappedName, relative, disabled,
                           effectiveRewritable, op);
        else
            ApplyFolderEntry(context, *options, *child, target, destination, mappedName, relative, disabled,
                             effectiveRewritable, op);
    }
}

YString GetDeleteAtRestartPath()
{
    return JoinPath(UserDataFolder, YString("DeleteAtRestart.txt"));
}

bool MoveFileInUseAside(const YString& path)
{
    std::string pathBytes;
    if (!PathToSystem(path, pathBytes))
        return false;
    for (int32_t n = 0; n < 20; ++n) {
        const std::string aside = pathBytes + ".yqrold" + (n > 0 ? std::to_string(n) : std::string());
        const YString asideText = PathFromSystem(aside);
        platform::FileStatus status;
        if (platform::GetFileStatus(aside, status) == 0) {
            platform::DeleteFile(aside);
            if (platform::GetFileStatus(aside, status) == 0)
                continue;  // an earlier copy that is still in use
        }
        const int error = platform::RenameNoReplace(pathBytes, aside);
        if (error != 0) {
            WriteToLog(YString("    ERROR: Could not move the file aside to ") + asideText + YString(", error ") +
                       YString::FromInteger(error) +
                       ((error == EACCES || error == EPERM)
                            ? YString(" (access denied - is the manager running without administrator rights?)")
                            : YString()) +
                       YString("."));
            return false;
        }
        std::string listPath;
        int listError = EINVAL;
        if (PathToSystem(GetDeleteAtRestartPath(), listPath))
            listError = platform::AppendToFile(listPath, aside + "\n");
        if (listError != 0)
            WriteToLog(YString("    Could not schedule ") + asideText + YString(" for deletion on reboot, error ") +
                       YString::FromInteger(listError) + YString("."));
        WriteToLog(YString("    The file is in use, moved it aside to ") + asideText +
                   YString(". Applications holding it use the new one after a restart."));
        return true;
    }
    WriteToLog(YString("    ERROR: Could not move the locked file ") + path +
               YString(" aside, too many old copies are still in use."));
    return false;
}
