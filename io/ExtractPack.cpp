#include "io/ExtractPack.h"

#include <atomic>
#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "core/DecimalReader.h"
#include "core/Paths.h"
#include "core/SpecialFolders.h"
#include "core/YDateTime.h"
#include "core/YException.h"
#include "core/YFile.h"
#include "core/YFileStream.h"
#include "core/YFormatter.h"
#include "core/YModule.h"
#include "io/ProgressControls.h"
#include "io/YResourceLibrary.h"
#include "platform/ContainedFiles.h"
#include "text/YElement.h"

namespace {

std::atomic<PresetMergeHook> mergeHook{nullptr};

constexpr int64_t CopyPieceSize = 1 << 20;

// "filesize" as decimal text (core/DecimalReader.h: saturating); a missing attribute, or one
// without digits, counts 0.
int64_t ReadDecimalSize(const YElement& element)
{
    AttributeNode* node = element.FindAttribute(YKey("filesize"));
    return node ? ReadDecimalInteger(node->value.ToText()) : 0;
}

int64_t SaturatingAdd(int64_t a, int64_t b)
{
    if (b > 0 && a > INT64_MAX - b)
        return INT64_MAX;
    if (b < 0 && a < INT64_MIN - b)
        return INT64_MIN;
    return a + b;
}

int64_t AttributeInteger(const YElement& element, const YKey& key)
{
    AttributeNode* node = element.FindAttribute(key);
    return node ? node->value.ToInt64() : 0;
}

// The path as the file system gets it: packages come from Windows, so '\\' separates too.
YString SystemRelative(const YString& path)
{
    YString result = path;
    if (result.FindChar(u'\\') >= 0)
        result.ReplaceChar(u'\\', u'/');
    return result;
}

void AppendLogEntry(YElement* log, const YString& kind, const YString& path)
{
    if (!log)
        return;
    YElement* entry = log->AddChild(kind);
    entry->value = YVariant(path);
}

// A descriptor closed when it goes out of scope.
struct Descriptor {
    int fd = -1;
    Descriptor() = default;
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { platform::CloseDescriptor(fd); }
};

[[noreturn]] void ThrowThroughLink(const YString& destination)
{
    throw YException(YString("The destination ") + destination +
                         YString(" passes through a symbolic link, nothing was written."),
                     0);
}

// One entry's place below the target folder: its folder (relative, as system bytes) and, for a
// file, its name in that folder.
struct EntryPlace {
    YString destination;  // the full path, for messages and the merge
    std::string folder;
    std::string leaf;
};

EntryPlace PlaceOf(const YString& targetFolder, const YString& path, bool isFile)
{
    EntryPlace place;
    const YString relative = SystemRelative(path);
    place.destination = JoinPath(targetFolder, relative);
    std::string bytes;
    int error = 0;
    if (!PathToSystemBytes(relative, bytes, error))
        throw YException(YString("Invalid path ") + path + YString(" in the library, nothing was extracted."), 0);
    std::vector<std::string> parts = platform::SplitRelativePath(bytes);
    if (isFile && !parts.empty()) {
        place.leaf = parts.back();
        parts.pop_back();
    }
    for (const std::string& part : parts) {
        if (!place.folder.empty())
            place.folder += '/';
        place.folder += part;
    }
    return place;
}

// Opens (creating when asked) the entry's folder below the target without following links.
// A link on the way throws the link refusal; other failures throw with the system's text.
void OpenPlaceFolder(const std::string& target, const EntryPlace& place, bool create, Descriptor& folder)
{
    const int error = platform::OpenFolderBelow(target, place.folder, create, folder.fd);
    if (error == ELOOP)
        ThrowThroughLink(place.destination);
    if (error != 0)
        ThrowFormatted(0, YString("Could not create path \"{0}\". {1}"), place.destination, GetSystemErrorText(error));
}

// Refuses the pack before anything is written when an entry's way below the target passes
// through a link that is already there (or a file entry is one itself). A link planted while
// the pack is being extracted is still met by the descriptor walk of each entry.
void CheckPlacesBeforeWriting(const std::string& target, const YString& targetFolder, YElement& root)
{
    for (YElement* child = root.firstChild; child; child = child->nextSibling) {
        const bool isFile = child->IsNamed(YString("file"));
        if (!isFile && !child->IsNamed(YString("dir")))
            continue;
        const EntryPlace place = PlaceOf(targetFolder, child->GetRequiredAttribute(YKey("path")).ToText(), isFile);
        bool missing = false;
        if (platform::ProbeFolderBelow(target, place.folder, missing) == ELOOP)
            ThrowThroughLink(place.destination);
        if (!isFile || missing)
            continue;
        Descriptor folder;
        if (platform::OpenFolderBelow(target, place.folder, false, folder.fd) != 0)
            continue;
        platform::EntryStatus status;
        if (platform::StatAt(folder.fd, place.leaf, status) == 0 && status.isLink)
            ThrowThroughLink(place.destination);
    }
}

// Writes the entry as "<name>.~tmp" beside its destination (created new, never through a
// link) and renames it over the destination.
int64_t WriteEntryFile(YStream& source, int folder, const EntryPlace& place, uint8_t* buffer,
                       ProgressControls* progress, bool window, bool bar)
{
    const std::string temporary = place.leaf + ".~tmp";
    const YString temporaryPath = place.destination + YString(".~tmp");
    platform::UnlinkAt(folder, temporary);  // a leftover of an earlier run; a folder stays and fails below
    Descriptor file;
    if (int error = platform::CreateNewFileAt(folder, temporary, file.fd))
        ThrowFormatted(ErrorCodeStreamInit,
                       YString("File \"{0}\" could not be created. Make sure there is no write-protected file already "
                               "existing.\nError: \"{1}\"."),
                       temporaryPath, GetSystemErrorText(error));
    int64_t written = 0;
    try {
        while (true) {
            int64_t got = source.Read(buffer, CopyPieceSize);
            if (got > 0) {
                if (int error = platform::WriteAll(file.fd, buffer, got))
                    ThrowFormatted(ErrorCodeStreamRead, YString("Error writing to file \"{0}\", error \"{1}\"."),
                                   temporaryPath, GetSystemErrorText(error));
                written += got;
                if (window)
                    progress->AddStageValue(static_cast<double>(got), 0, false);
                if (bar)
                    progress->AddBarValue(static_cast<double>(got), false);
            }
            if (got < CopyPieceSize)
                break;
        }
        const int closeError = platform::CloseDescriptor(file.fd);
        file.fd = -1;
        if (closeError != 0)
            ThrowFormatted(ErrorCodeStreamRead, YString("Error writing to file \"{0}\", error \"{1}\"."), temporaryPath,
                           GetSystemErrorText(closeError));
        platform::EntryStatus status;
        if (platform::StatAt(folder, place.leaf, status) == 0 && status.isLink)
            ThrowThroughLink(place.destination);
        if (int error = platform::RenameReplaceAt(folder, temporary, place.leaf))
            ThrowFormatted(ErrorCodeStreamInit,
                           YString("File \"{0}\" could not be created. Make sure there is no write-protected file "
                                   "already existing.\nError: \"{1}\"."),
                           place.destination, GetSystemErrorText(error));
    } catch (...) {
        platform::CloseDescriptor(file.fd);
        file.fd = -1;
        platform::UnlinkAt(folder, temporary);
        throw;
    }
    return written;
}

}  // namespace

void BindPresetMergeHook(PresetMergeHook hook)
{
    mergeHook.store(hook);
}

PresetMergeHook GetPresetMergeHook()
{
    return mergeHook.load();
}

void MergePresetFile(ProgressOwner* owner, const YString& destination, YStream& presets, const YDateTime& packageTime,
                     YString& report)
{
    PresetMergeHook hook = mergeHook.load();
    if (!hook)
        throw YException(YString("Merging preset files is not available."), 0);
    hook(owner, destination, presets, packageTime, report);
}

ProgressOwner* GetProgressOwner(ProgressControls* progress)
{
    ProgressOwner* owner = nullptr;
    if (progress && (progress->HasWindow() || progress->HasBar()))
        owner = progress->GetProgressOwner();
    if (!owner)
        throw YException(YString("Error retrieving progress control."), 0);
    return owner;
}

void ValidateLibraryPaths(YElement& root)
{
    VisitDescendants(root, [](const YElement& element) {
        if (!element.IsNamed(YString("dir")) && !element.IsNamed(YString("file")))
            return;
        YString path = element.GetRequiredAttribute(YKey("path")).ToText();
        if (!IsSafeRelativePath(path))
            throw YException(YString("Invalid path ") + path + YString(" in the library, nothing was extracted."), 0);
    });
}

namespace {

// The parts of the progress sink that the extraction reports to.
struct ProgressParts {
    bool window = false;
    bool bar = false;
    bool label = false;
};

// The progress runs over the sizes of all files.
void StartExtractProgress(ProgressControls* progress, const ProgressParts& parts, YElement& root)
{
    if (!parts.window && !parts.bar && !parts.label)
        return;
    int64_t total = 0;
    for (YElement* child = root.firstChild; child; child = child->nextSibling)
        if (child->IsNamed(YString("file")))
            total = SaturatingAdd(total, ReadDecimalSize(*child));
    double maximum = static_cast<double>(total < 1 ? 1 : total);
    if (parts.label)
        progress->SetTimedCaption(YString(), true);
    if (parts.window)
        progress->SetStage(YString(), 0, maximum, 0, 0, false);
    if (parts.bar) {
        progress->SetBarRange(0, maximum);
        progress->SetBarValue(0, false);
    }
}

// The target folder is the user's own folder: made (and reached) normally, links included.
class TargetFolderMaker {
public:
    explicit TargetFolderMaker(const YString& folder) : folder(folder) {}
    void Make()
    {
        if (!made)
            YFile::CreatePath(folder);
        made = true;
    }

private:
    const YString& folder;
    bool made = false;
};

void ExtractFolderEntries(YElement& root, const std::string& target, const YString& targetFolder,
                          TargetFolderMaker& targetMaker, YElement* installLog)
{
    for (YElement* child = root.firstChild; child; child = child->nextSibling) {
        if (!child->IsNamed(YString("dir")))
            continue;
        YString path = child->GetRequiredAttribute(YKey("path")).ToText();
        const EntryPlace place = PlaceOf(targetFolder, path, false);
        targetMaker.Make();
        Descriptor folder;
        OpenPlaceFolder(target, place, true, folder);
        AppendLogEntry(installLog, YString("dir"), path);
    }
}

void ShowExtractingStatus(ProgressControls* progress, const ProgressParts& parts, const YString& path)
{
    YString status = FormatText(YString("Extracting {0}"), path);
    if (parts.label)
        progress->SetTimedCaption(status, false);
    if (parts.window)
        progress->SetStageText(status, 0, false);
}

void LogFileEntry(YElement* installLog, const std::string& target, const EntryPlace& place, const YString& path)
{
    if (!installLog)
        return;
    AppendLogEntry(installLog, YString("file"), path);
    // A file directly in the target gives no folder to log: the target itself is never
    // part of what an uninstallation removes.
    YString relativeFolder = GetFolderPart(path);
    bool missing = false;
    if (!relativeFolder.IsEmpty() && platform::ProbeFolderBelow(target, place.folder, missing) == 0 && missing)
        AppendLogEntry(installLog, YString("dir"), relativeFolder);
}

void MergePresetsEntry(ProgressControls* progress, YStream& source, const YString& destination)
{
    // Questions of the merge go to the sink's window or bar when it has one; a merge
    // without either still runs and asks through the hook's own silent rule.
    ProgressOwner* owner = nullptr;
    if (progress && (progress->HasWindow() || progress->HasBar()))
        owner = progress->GetProgressOwner();
    YMemoryStream presets;
    CopyStream(source, presets, INT64_MAX);
    presets.Seek(0, YStream::FromStart);
    // The merged file is stamped with this time, and file times are UTC.
    YDateTime now;
    now.SetNowUtc();
    YString report;
    MergePresetFile(owner, destination, presets, now, report);
}

// The log and every log above it count the bytes and files written.
void AddToLogTotals(YElement* installLog, int64_t bytesWritten, int32_t fileCount)
{
    for (YElement* element = installLog; element; element = element->parent) {
        element->SetAttribute(YKey("size"),
                              YVariant(SaturatingAdd(AttributeInteger(*element, YKey("size")), bytesWritten)));
        element->SetAttribute(YKey("count"),
                              YVariant(static_cast<int32_t>(AttributeInteger(*element, YKey("count")) + fileCount)));
    }
}

}  // namespace

void ExtractPack(YResourceLibrary& library, const YString& targetFolder, ProgressControls* progress,
                 YElement* alternativeRoot, YElement* installLog, uint32_t flags)
{
    YElement& root = alternativeRoot ? *alternativeRoot : static_cast<YElement&>(library);
    ValidateLibraryPaths(root);
    std::string target;
    int codecError = 0;
    if (!PathToSystemBytes(targetFolder, target, codecError))
        ThrowFormatted(0, YString("Could not create path \"{0}\"."), targetFolder);
    CheckPlacesBeforeWriting(target, targetFolder, root);

    ProgressParts parts;
    parts.window = progress && progress->HasWindow();
    parts.bar = progress && progress->HasBar();
    parts.label = progress && progress->HasLabel();
    StartExtractProgress(progress, parts, root);

    TargetFolderMaker targetMaker(targetFolder);
    ExtractFolderEntries(root, target, targetFolder, targetMaker, installLog);

    std::unique_ptr<uint8_t[]> buffer(new uint8_t[CopyPieceSize]);
    int64_t bytesWritten = 0;
    int32_t fileCount = 0;
    for (YElement* child = root.firstChild; child; child = child->nextSibling) {
        if (!child->IsNamed(YString("file")))
            continue;
        YString path = child->GetRequiredAttribute(YKey("path")).ToText();
        ShowExtractingStatus(progress, parts, path);

        const EntryPlace place = PlaceOf(targetFolder, path, true);
        const YString& destination = place.destination;
        targetMaker.Make();
        LogFileEntry(installLog, target, place, path);
        Descriptor folder;
        OpenPlaceFolder(target, place, true, folder);
        platform::EntryStatus existing;
        platform::StatAt(folder.fd, place.leaf, existing);
        if (existing.isLink)
            ThrowThroughLink(destination);

        std::unique_ptr<LayeredMemoryStream> entry = library.OpenFileEntry(*child);
        YStream& source = *entry;
        if ((flags & ExtractMergePresets) != 0 && existing.exists && !existing.isFolder &&
            GetFileExtension(destination).EqualsNoCase(YString("presets")))
            MergePresetsEntry(progress, source, destination);
        else
            bytesWritten += WriteEntryFile(source, folder.fd, place, buffer.get(), progress, parts.window, parts.bar);
        entry.reset();
        ++fileCount;
    }
    AddToLogTotals(installLog, bytesWritten, fileCount);
}

YString GetInstallLogFolder(YString& out)
{
    YString name("InstalledProducts");
    if (YModule* module = FindModuleInstance(YString()))
        out = module->GetDataPath_User(name, false);
    else
        out = NormalizePath(JoinPath(GetSpecialFolder(SpecialFolderUserData), name));
    try {
        YFile::CreatePath(out);
    } catch (const YException&) {
    } catch (...) {
        ReportSystemException(YString("Create install log path"));
    }
    return out;
}
