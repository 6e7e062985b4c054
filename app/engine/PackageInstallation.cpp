// Installing and uninstalling one package: the exclusive opening and the MD5 check of the
// package file, the uninstall definition, the plug-ins that follow a changed folder and leave
// the old one, and the checked installation of a downloaded add-on. Download thread only.

#include "app/engine/PackageInstallation.h"

#include <algorithm>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "app/catalog/PackageItem.h"
#include "app/catalog/PluginRecord.h"
#include "app/catalog/QuarriosCatalog.h"
#include "app/engine/FileItems.h"
#include "app/engine/Md5Verification.h"
#include "app/engine/Quarrios.h"
#include "app/engine/UninstallDefinitions.h"
#include "core/Paths.h"
#include "core/UnreadableFiles.h"
#include "core/ProcessorInfo.h"
#include "core/Upward.h"
#include "core/YDateTime.h"
#include "core/YException.h"
#include "core/YFile.h"
#include "core/YFileStream.h"
#include "core/YFormatter.h"
#include "io/ProgressState.h"
#include "io/Md5Lanes.h"
#include "io/YResourceLibrary.h"
#include "platform/FileSystem.h"
#include "text/YElement.h"

namespace {

// ----- the package file ----------------------------------------------------------------------

YString MismatchMessage(const YString& path)
{
    return FormatText(YString("The downloaded file {0} does not match its security info. Please try again, the "
                              "damaged part will be downloaded again."),
                      path);
}

// The size of block `block` of a file of expectedSize bytes.
int64_t BlockBytes(int64_t expectedSize, int64_t block)
{
    return std::min(expectedSize - block * Md5BlockSize, Md5BlockSize);
}

// Whether each of count blocks from block `first` of the open file has its digest: read into the
// buffer (room for Md5LaneCount blocks), then hashed side by side. A block that cannot be read
// whole does not match.
void MatchFileBlocks(int descriptor, const YStringArray& digests, int64_t expectedSize, int64_t first, int32_t count,
                     uint8_t* buffer, bool matches[])
{
    int64_t sizes[Md5LaneCount] = {};
    bool read[Md5LaneCount] = {};
    for (int32_t i = 0; i < count; ++i) {
        sizes[i] = BlockBytes(expectedSize, first + i);
        int64_t got = 0;
        read[i] =
            platform::ReadAt(descriptor, buffer + i * Md5BlockSize, sizes[i], (first + i) * Md5BlockSize, got) == 0 &&
            got == sizes[i];
    }
    MatchBlocks(buffer, sizes, count, digests, static_cast<int32_t>(first), matches);
    for (int32_t i = 0; i < count; ++i)
        matches[i] = matches[i] && read[i];
}

struct BlockBufferDelete {
    void operator()(uint8_t* block) const { ::operator delete (block, std::align_val_t{32}); }
};
using BlockBuffer = std::unique_ptr<uint8_t, BlockBufferDelete>;

BlockBuffer MakeBlockBuffer(int64_t blocks)
{
    return BlockBuffer(static_cast<uint8_t*>(::operator new (
        static_cast<size_t>(std::min<int64_t>(blocks, Md5LaneCount) * Md5BlockSize), std::align_val_t{32})));
}

// VerifyDescriptor without a status line: the blocks are independent, so groups of them are
// hashed side by side, and where the process may run on several processors a few threads take
// a group each (as the download's own check does); the count is the same prefix of matching
// blocks the sequential walk finds.
int64_t VerifyDescriptorInParallel(int descriptor, const YStringArray& digests, int64_t expectedSize)
{
    const int64_t blocks = std::min<int64_t>(digests.GetCount(), (expectedSize + Md5BlockSize - 1) / Md5BlockSize);
    if (blocks <= 0)
        return 0;
    const int64_t groups = (blocks + Md5LaneCount - 1) / Md5LaneCount;
    // The processors the process may run on, not the machine's: pinned to one, no helper.
    const int32_t cores = GetLogicalProcessorCount();
    const int64_t threads = std::min<int64_t>(groups, cores >= 8 ? 4 : (cores >= 4 ? 2 : 1));
    std::vector<uint8_t> matches(static_cast<size_t>(blocks), 0);
    const auto hashEvery = [&](int64_t firstGroup) {
        BlockBuffer buffer = MakeBlockBuffer(blocks);
        for (int64_t group = firstGroup; group < groups; group += threads) {
            const int64_t first = group * Md5LaneCount;
            const int32_t count = static_cast<int32_t>(std::min<int64_t>(Md5LaneCount, blocks - first));
            bool found[Md5LaneCount] = {};
            MatchFileBlocks(descriptor, digests, expectedSize, first, count, buffer.get(), found);
            for (int32_t i = 0; i < count; ++i)
                matches[static_cast<size_t>(first + i)] = found[i] ? 1 : 0;
        }
    };
    std::vector<std::thread> helpers;
    for (int64_t t = 1; t < threads; ++t)
        helpers.emplace_back(hashEvery, t);
    hashEvery(0);
    for (std::thread& helper : helpers)
        helper.join();
    int64_t verified = 0;
    for (int64_t block = 0; block < blocks && matches[static_cast<size_t>(block)] != 0; ++block)
        verified += std::min(expectedSize - verified, Md5BlockSize);
    return verified;
}

// How many bytes from the start of the open file match the digests (whole blocks, and a short
// last block only when it ends at expectedSize). Read errors end the count. The status line
// follows each group of blocks hashed side by side.
int64_t VerifyDescriptor(int descriptor, const YStringArray& digests, int64_t expectedSize, const YString& name)
{
    if (name.IsEmpty())
        return VerifyDescriptorInParallel(descriptor, digests, expectedSize);
    const int64_t blocks = std::min<int64_t>(digests.GetCount(), (expectedSize + Md5BlockSize - 1) / Md5BlockSize);
    if (blocks <= 0)
        return 0;
    BlockBuffer buffer = MakeBlockBuffer(blocks);
    int64_t verified = 0;
    int64_t lastPercent = -1;
    for (int64_t first = 0; first < blocks; first += Md5LaneCount) {
        const int32_t count = static_cast<int32_t>(std::min<int64_t>(Md5LaneCount, blocks - first));
        bool found[Md5LaneCount] = {};
        MatchFileBlocks(descriptor, digests, expectedSize, first, count, buffer.get(), found);
        // The status text before each block, as a walk of one block at a time shows it.
        for (int32_t i = 0; i < count; ++i) {
            const int64_t percent = static_cast<int64_t>(static_cast<__int128>(verified) * 100 / expectedSize);
            if (percent != lastPercent) {
                ProgressState& progress = GetProgressState();
                ScopedLock hold(progress.ProgressLock);
                progress.StatusText = FormatText(YString("Verifying MD5 of {0}: {1}%"), name, percent);
                lastPercent = percent;
            }
            if (!found[i])
                return verified;
            verified += BlockBytes(expectedSize, first + i);
        }
    }
    return verified;
}

// ----- the item's marks ----------------------------------------------------------------------

// Clears what the call set on the manager however it ends: the installing marks, the active
// item, the removal flag of the file operations.
struct InstallScope {
    Quarrios& manager;
    bool done = false;

    void ClearMarks()
    {
        manager.InstallingItem = nullptr;
        manager.Installing.exchange(false);
    }
    ~InstallScope()
    {
        if (done)
            return;
        manager.fileOperations.RemovingFromOldFolders = 0;
        ClearMarks();
        SetCurrentItem(nullptr);
    }
};

int32_t FilesNotInstalledCount(FileOperationContext& context)
{
    ScopedLock hold(context.lock);
    return context.FilesNotInstalled.GetCount();
}

int32_t FilesNotRemovedCount(FileOperationContext& context)
{
    ScopedLock hold(context.lock);
    return context.FilesNotRemoved.GetCount();
}

// The file items of a definition, applied (or planned) with the manager's context and progress.
void ProcessPackageFileItems(Quarrios& manager, YElement& definition, YResourceLibrary* library, FileItemsMode mode)
{
    ProcessFileItems(manager.fileOperations, definition, library, &manager, manager.progressDisplay.get(), mode);
}

// Whether the open package is still the file this run's download wrote whole and checked against
// the item's MD5 list as it arrived: then reading it again could only find the same bytes. A
// package from an earlier run, a resumed one, or one changed, cut or replaced since, is not. (On
// a kernel without fine-grained change stamps, a same-size rewrite within the clock tick of the
// download's last write keeps the identity: a far shorter window than the one between any check
// and the installation's reading, which no open on Linux can lock.)
bool IsUnchangedSinceItsVerifiedWrite(const PackageItem& item, const PackageHandle& handle)
{
    platform::FileIdentity identity;
    return !item.Md5Digests.IsEmpty() && item.ExpectedSize > 0 && item.VerifiedWrite.size == item.ExpectedSize &&
           !item.VerifiedPath.IsEmpty() && item.VerifiedPath == item.LocalFilePath && handle.IsOpen() &&
           platform::GetDescriptorIdentity(handle.GetDescriptor(), identity) == 0 && identity == item.VerifiedWrite;
}

int CompareNamesNoCase(const YString& a, const YString& b)
{
    return a.CompareNoCase(b);
}

// A record that exists but cannot be read (or is another program's file) is kept aside, never
// written over: the installation then records the package anew. One that cannot be renamed
// refuses the package (the rename's exception).
void SetAsideUnreadableRecord(const YString& recordPath)
{
    // A folder in the record's place counts: it cannot be read either.
    if (recordPath.IsEmpty() || !YFile::Exists(recordPath))
        return;
    try {
        YElement record;
        YFileStream stream(recordPath, YFileStream::OpenRead);
        record.LoadXML(stream);
        if (!IsForeignUninstallDefinition(record))
            return;
    } catch (const YException&) {
        // Unreadable: set aside below.
    }
    YDateTime now;
    now.SetNow();
    SetAsideUnreadableFile(recordPath, now, YString("Uninstall definition"));
}

void Install(Quarrios& manager, PackageItem& item, const YString& name)
{
    FileOperationContext& context = manager.fileOperations;

    // Where the record goes, then the package: opened once, verified through that descriptor (or
    // found to be, unchanged, the file the download verified as it wrote it), and read through
    // the same one.
    const YString recordPath = GetUninstallDefinitionPath(manager, name, true);
    SetAsideUnreadableRecord(recordPath);
    PackageHandle handle;
    OpenPackageExclusively(handle, item.LocalFilePath, manager.clock);
    if (IsUnchangedSinceItsVerifiedWrite(item, handle)) {
        WriteToLog(YString("  ") + item.LocalFilePath + YString(" was verified in this run, not checked again."));
    } else {
        YStringArray digests = item.Md5Digests;
        int64_t expectedSize = item.ExpectedSize;
        if (digests.IsEmpty()) {
            const YString listPath =
                Md5ListPath(true, JoinPath(item.GetFolder(false), item.LocalFileName + YString(".md5")));
            if (!ReadMd5ListFile(listPath, digests, expectedSize))
                WriteToLog(YString("  No MD5 list for ") + item.LocalFilePath + YString("."));
        }
        CheckPackageAgainstMd5List(manager, handle, item.LocalFilePath, digests, expectedSize, name, false);
    }
    YResourceLibrary library;
    library.OpenDescriptor(handle.GetDescriptor(), item.LocalFilePath);
    YElement& definition = library;

    // Formats and folders of this run, against what the previous installation left.
    UpdateSelectedComponentsAndPaths(manager, definition, false);
    YElement previous;
    const bool previousFound = ReadPreviousUninstallDefinition(manager, name, definition, previous);
    YElement changedDefinition;
    const bool changed = FindChangedFormats(manager, previous, definition, changedDefinition);
    if (name.EqualsNoCase(YString("USER_PRESETS_BYPLUGIN")))
        definition.SetAttribute("detectitems", YVariant(int32_t(0)));
    YElement keptDefinition;
    const bool kept = KeepUncheckedFormats(manager, previous, definition, keptDefinition);
    YElement& record = kept ? keptDefinition : definition;

    // The plan of the main target and every enabled copy: a refusal ends the call before the
    // record or any file is written.
    ProcessPackageFileItems(manager, definition, &library, {.planOnly = true});
    if (changed)
        ProcessPackageFileItems(manager, changedDefinition, &library, {.planOnly = true});

    // A first installation (or one into unchanged folders) records the whole package before
    // the first file, so that an uninstallation finds whatever was written. An update in the
    // same folders keeps the installed version's record until the package's files are in place:
    // a failed update leaves that version whole, its record included.
    const bool updateInPlace = !previousFound && YFile::FileExists(recordPath);
    if (!previousFound && !updateInPlace)
        record.SaveXMLFile(recordPath, false, SameBytes::Keep);

    // The files, then the record of an update in place, the changed folders, and the removal from
    // the folders the previous installation used.
    const int32_t notInstalledBefore = FilesNotInstalledCount(context);
    ProcessPackageFileItems(manager, definition, &library, {});
    if (updateInPlace)
        record.SaveXMLFile(recordPath, false, SameBytes::Keep);
    if (changed)
        InstallIntoChangedFolders(manager, changedDefinition, library);
    if (previousFound) {
        if (FilesNotInstalledCount(context) <= notInstalledBefore &&
            RemoveFromOldFolders(manager, previous, definition, library))
            record.SaveXMLFile(recordPath, false, SameBytes::Keep);
        else
            WriteToLog(YString("  The plugins are not removed from all their old folders yet, the previous uninstall "
                               "definition is kept."));
    }
}

// The formats and folders of this run, written on the definition; recorded receives the
// definition as it was read. True when the recorded folders that differ from this run's (or
// formats it leaves out) are to be cleaned as well, from recorded.
bool PrepareUninstallPasses(Quarrios& manager, YElement& definition, YElement& recorded)
{
    recorded.Assign(definition);
    UpdateSelectedComponentsAndPaths(manager, definition, true);
    return IsVstDefinition(recorded) &&
           MarkFormatsToRemove(manager, recorded, definition, {.removeWhenMissing = true}) > 0;
}

void Uninstall(Quarrios& manager, const YString& name)
{
    // The record, and an unchanged copy of it.
    const YString recordPath = GetUninstallDefinitionPath(manager, name, false);
    YElement definition;
    {
        YFileStream stream(recordPath, YFileStream::OpenRead);
        definition.LoadXML(stream);
    }
    if (IsForeignUninstallDefinition(definition))
        ThrowException(FormatText(YString("Uninstall definition \"{0}\" is not a file of this program."), recordPath));
    YElement original;
    const bool recordedToo = PrepareUninstallPasses(manager, definition, original);

    // Both passes are planned before anything is removed.
    ProcessPackageFileItems(manager, definition, nullptr, {.uninstall = true, .planOnly = true});
    if (recordedToo)
        ProcessPackageFileItems(manager, original, nullptr, {.uninstall = true, .planOnly = true});

    // The removal itself, in the same order as the plan.
    ProcessPackageFileItems(manager, definition, nullptr, {.uninstall = true});
    if (recordedToo)
        ProcessPackageFileItems(manager, original, nullptr, {.uninstall = true});
}

}  // namespace

// ----- PackageHandle -----------------------------------------------------------------------------

PackageHandle::~PackageHandle()
{
    Close();
}

void PackageHandle::Close() noexcept
{
    if (descriptor >= 0)
        platform::CloseFile(descriptor);
    descriptor = -1;
}

void OpenPackageExclusively(PackageHandle& handle, const YString& path, const ManagerClock& clock)
{
    handle.Close();
    std::string bytes;
    int error = 0;
    if (PathToSystemBytes(path, bytes, error)) {
        for (int32_t attempt = 0; attempt < PackageOpenAttempts; ++attempt) {
            if (attempt > 0)
                clock.SleepMilliseconds(PackageOpenPauseMilliseconds);
            int fd = -1;
            if (platform::OpenFile(bytes, platform::OpenRead | platform::OpenNoFollow, fd) == 0) {
                handle.descriptor = fd;
                return;
            }
        }
    }
    ThrowException(YString("Cannot open ") + path + YString(" for installation."));
}

void CheckPackageAgainstMd5List(Quarrios&, const PackageHandle& handle, const YString& path,
                                const YStringArray& digests, int64_t expectedSize, const YString& name,
                                bool showProgress)
{
    bool matches = false;
    int64_t size = -1;
    if (expectedSize > 0 && !digests.IsEmpty() && handle.IsOpen() &&
        platform::GetDescriptorSize(handle.GetDescriptor(), size) == 0 && size == expectedSize)
        matches = VerifyDescriptor(handle.GetDescriptor(), digests, expectedSize, showProgress ? name : YString()) ==
                  expectedSize;
    if (matches)
        return;
    WriteToLog(YString("  ") + path + YString(" does not match its MD5 list, not installed."));
    ThrowException(MismatchMessage(path));
}

bool ReadPreviousUninstallDefinition(Quarrios& manager, const YString& name, YElement& definition, YElement& previous)
{
    if (!IsVstDefinition(definition))
        return false;
    try {
        const YString path = GetUninstallDefinitionPath(manager, name, false);
        if (!YFile::FileExists(path))
            return false;
        {
            YFileStream stream(path, YFileStream::OpenRead);
            previous.LoadXML(stream);
        }
        if (IsForeignUninstallDefinition(previous)) {
            previous.Clear();
            return false;
        }
        YElement marked;
        marked.Assign(previous);
        return MarkFormatsToRemove(manager, marked, definition, {.removeWhenMissing = manager.FormatsFromUser != 0}) >
               0;
    } catch (const YException& e) {
        WriteToLog(YString("  Cannot read the previous uninstall definition of ") + name + YString(": ") + e.message);
        previous.Clear();
        return false;
    }
}

bool IsRecordedInstallationOnDisk(Quarrios& manager, const YString& name)
{
    YString path;
    try {
        path = GetUninstallDefinitionPath(manager, name, false);
    } catch (const YException&) {
        return false;  // a package name that names no file of the folder
    }
    if (!YFile::FileExists(path))
        return false;
    YElement definition;
    try {
        YFileStream stream(path, YFileStream::OpenRead);
        definition.LoadXML(stream);
    } catch (const YException&) {
        return true;
    }
    if (IsForeignUninstallDefinition(definition))
        return true;
    try {
        // The same two passes an uninstallation makes.
        YElement recorded;
        const bool recordedToo = PrepareUninstallPasses(manager, definition, recorded);
        for (YElement* pass : {&definition, recordedToo ? &recorded : nullptr}) {
            if (pass == nullptr)
                continue;
            const FileOperationPlan plan = ProcessFileItems(manager.fileOperations, *pass, nullptr, &manager, nullptr,
                                                            {.uninstall = true, .planOnly = true});
            for (const PlannedFileOperation& operation : plan)
                if ((operation.kind == PlannedOperationKind::DeleteFile ||
                     operation.kind == PlannedOperationKind::DeleteBundle) &&
                    YFile::Exists(operation.destination))
                    return true;
        }
    } catch (const YException& e) {
        WriteToLog(YString("  Cannot plan the uninstallation of ") + name + YString(": ") + e.message);
        return true;
    }
    return false;
}

void InstallIntoChangedFolders(Quarrios& manager, YElement& changedDefinition, YResourceLibrary& library)
{
    FileOperationContext& context = manager.fileOperations;
    context.EnabledItemNames.Free();
    for (const auto& plugin : manager.pluginRecords)
        if (plugin->Installed && !plugin->UninstallRequested)
            context.EnabledItemNames.Add(plugin->Name);
    if (!context.EnabledItemNames.IsEmpty())
        ProcessPackageFileItems(manager, changedDefinition, &library, {});
}

bool RemoveFromOldFolders(Quarrios& manager, YElement& previousDefinition, YElement& definition,
                          YResourceLibrary& library)
{
    FileOperationContext& context = manager.fileOperations;
    try {
        if (MarkFormatsToRemove(manager, previousDefinition, definition,
                                {.removeWhenMissing = manager.FormatsFromUser != 0, .thoroughFolderTest = true}) == 0)
            return true;

        // A file that the new package no longer brings stays where it is.
        YPointerArray files;
        definition.CollectDescendants(YString("file"), files);
        YStringArray names;
        for (int32_t i = 0; i < files.GetCount(); ++i)
            names.Add(static_cast<YElement*>(files[i])->GetAttributeText("name"));
        names.SortWith(CompareNamesNoCase);
        YPointerArray oldFiles;
        previousDefinition.CollectDescendants(YString("file"), oldFiles);
        for (int32_t i = 0; i < oldFiles.GetCount(); ++i) {
            YElement& file = *static_cast<YElement*>(oldFiles[i]);
            const YString fileName = file.GetAttributeText("name");
            if (!std::binary_search(names.begin(), names.end(), fileName,
                                    [](const YString& a, const YString& b) { return a.CompareNoCase(b) < 0; }))
                file.name = YString("skipped");
        }

        context.EnabledItemNames.Free();
        for (const auto& plugin : manager.pluginRecords)
            if (plugin->Installed)
                context.EnabledItemNames.Add(plugin->Name);

        const int32_t notRemovedBefore = FilesNotRemovedCount(context);
        context.RemovingFromOldFolders = 1;
        ProcessPackageFileItems(manager, previousDefinition, &library, {.uninstall = true});
        context.RemovingFromOldFolders = 0;
        return FilesNotRemovedCount(context) <= notRemovedBefore;
    } catch (const YException& e) {
        WriteToLog(YString("  Cannot remove the plugins from their old folders: ") + e.message);
        context.RemovingFromOldFolders = 0;
        return false;
    }
}

void InstallPackage(Quarrios& manager, PackageItem* item, PackageAction action, float progressStart)
{
    const bool uninstall = action == PackageAction::Uninstall;
    if (item == nullptr)
        ThrowException(YString("No package to install."));
    const YString name = item->GetName();

    // The log line, the current item and the status text.
    WriteToLog((uninstall ? YString("  UNINSTALLING package ") : YString("  INSTALLING package ")) +
               item->LocalFilePath);
    SetCurrentItem(item);
    manager.InstallingItem = item;
    manager.Installing.exchange(true);
    InstallScope scope{manager};
    item->StoreState();
    manager.SetStatus(
        FormatText(uninstall ? YString("Uninstalling package {0}...") : YString("Installing package {0}..."),
                   item->LocalFilePath));
    FileOperationContext& context = manager.fileOperations;
    if (context.Clock == nullptr)
        context.Clock = &manager.clock;
    context.EnabledItemNames.Free();
    context.ProgressBase = progressStart;

    try {
        if (uninstall)
            Uninstall(manager, name);
        else
            Install(manager, *item, name);
    } catch (const YException& e) {
        WriteToLog(YString("  Exception ") + e.message);
        throw;
    }

    // The end of a successful call: 19. to 23.
    manager.SetStatus(FormatText(uninstall ? YString("Package {0} uninstalled successfully.")
                                           : YString("Package {0} installed successfully."),
                                 name));
    scope.ClearMarks();
    WriteToLog(YString("  success"));
    if (uninstall)
        item->OnUninstalled();
    else
        item->OnInstalled();
    manager.SaveStateFiles(1);
    manager.SetStatus(FormatText(uninstall ? YString("Uninstallation of {0} package finished successfully.")
                                           : YString("Installation of {0} package finished successfully."),
                                 item->LocalFilePath));
    scope.done = true;
    SetCurrentItem(nullptr);
    item->StoreState();
}

void InstallDownloadedAddon(Quarrios& manager, InstallItem* addon, const YString& path, const PackageHandle* openFile)
{
    PackageHandle handle;
    if (openFile == nullptr) {
        OpenPackageExclusively(handle, path, manager.clock);
        const YString name = addon != nullptr ? addon->GetName() : GetFileBaseName(path);
        const YStringArray digests = addon != nullptr ? addon->Md5Digests : YStringArray();
        const int64_t expectedSize = addon != nullptr ? addon->ExpectedSize : 0;
        CheckPackageAgainstMd5List(manager, handle, path, digests, expectedSize, name, true);
    }
    manager.InstallAddons(addon, path);
}
