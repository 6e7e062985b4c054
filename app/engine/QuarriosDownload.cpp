// The download of one package: its MD5 list (the "security info" of the texts the user sees),
// with the trusted copy as the reference without a server; the verified prefix of a file that an
// earlier run left behind; and the transfer of the rest in verified 1 MiB blocks.
//
// Every failure from the paths on ends in one handler, which reports it and lets RetryOrGiveUp
// decide between a later attempt and the abort of the run. The item stays pending after a
// failure, so the next step of the download thread simply calls DownloadItems with it again.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>
#include <thread>

#include "app/catalog/ApplicationValues.h"
#include "app/catalog/DownloadFile.h"
#include "app/catalog/PackageItem.h"
#include "app/catalog/QuarriosCatalog.h"
#include "app/engine/Md5Verification.h"
#include "app/engine/Quarrios.h"
#include "app/engine/QuarriosRetries.h"
#include "core/PathContainment.h"
#include "core/Paths.h"
#include "core/Upward.h"
#include "core/Utf8.h"
#include "core/YException.h"
#include "core/YFile.h"
#include "core/YFileStream.h"
#include "core/YFormatter.h"
#include "core/YLock.h"
#include "io/ProgressState.h"
#include "io/YHttpClient.h"

namespace {

// Marks the manager busy with package work for one call and puts back what was there, so that
// a caller that marked it already keeps its mark.
class BusyMark {
public:
    explicit BusyMark(std::atomic<uint8_t>& flag) : flag(flag), previous(flag.exchange(1)) {}
    ~BusyMark() { flag.store(previous); }
    BusyMark(const BusyMark&) = delete;
    BusyMark& operator=(const BusyMark&) = delete;

private:
    std::atomic<uint8_t>& flag;
    uint8_t previous;
};

// Clears the current item however the call ends (an exception that is not a YException passes
// to the caller).
class CurrentItemScope {
public:
    explicit CurrentItemScope(PackageItem* item) { SetCurrentItem(item); }
    ~CurrentItemScope() { SetCurrentItem(nullptr); }
    CurrentItemScope(const CurrentItemScope&) = delete;
    CurrentItemScope& operator=(const CurrentItemScope&) = delete;
};

// The trusted copy of a freshly downloaded MD5 list, saved on a helper thread while the package
// transfer goes on: saving it syncs a file and a folder, which need not hold up the transfer.
// Nothing reads the copy before the download's end, where Finish waits for it; a copy that
// could not be saved is reported there (or when the download ends with an exception, before its
// report), as the sequential save reported it, and the download goes on all the same.
class TrustedCopyWrite {
public:
    TrustedCopyWrite() = default;
    ~TrustedCopyWrite() { Join(false); }
    TrustedCopyWrite(const TrustedCopyWrite&) = delete;
    TrustedCopyWrite& operator=(const TrustedCopyWrite&) = delete;

    // Starts saving a copy of the list's bytes to the path.
    void Start(const YString& path, YMemoryStream& list)
    {
        Join(true);
        target = path;
        bytes = std::make_unique<YMemoryStream>();
        list.Seek(0, YStream::FromStart);
        bytes->Write(list.GetData(), list.GetLength());
        worker = std::thread([this] {
            try {
                WriteStreamToFile(target, *bytes);
            } catch (const YException& e) {
                failure = std::make_unique<YString>(e.message);
            } catch (...) {
                error = std::current_exception();
            }
        });
    }

    // Waits for the save and reports a failure; an error that is not a YException passes on.
    void Finish() { Join(true); }

private:
    // From the destructor (the download ends with an exception, which is already on its way)
    // such an error is dropped.
    void Join(bool passErrors)
    {
        if (!worker.joinable())
            return;
        worker.join();
        bytes.reset();
        if (failure) {
            WriteToLog(YString("  Cannot save the trusted copy of the MD5 list: ") + *failure);
            failure.reset();
        }
        std::exception_ptr passed = error;
        error = nullptr;
        if (passed && passErrors)
            std::rethrow_exception(passed);
    }

    YString target;
    std::unique_ptr<YMemoryStream> bytes;
    std::unique_ptr<YString> failure;
    std::exception_ptr error;
    std::thread worker;
};

// Whether a newly read MD5 list differs from the one the item holds.
bool ListChanged(const PackageItem& item, const YStringArray& digests, int64_t total)
{
    if (total != item.ExpectedSize || digests.GetCount() != item.Md5Digests.GetCount())
        return true;
    for (int32_t i = 0; i < digests.GetCount(); ++i)
        if (digests[i].CompareNoCase(item.Md5Digests[i]) != 0)
            return true;
    return false;
}

// Whether a list has one digest per block of the size it gives. A list that does not (a damaged
// size line, say) would make a complete file look wrong to the installation, or a short one
// complete; it is refused like any other corrupt list.
bool ListFitsItsSize(const YStringArray& digests, int64_t total)
{
    return total > 0 && digests.GetCount() == (total - 1) / Md5BlockSize + 1;
}

// What stage 1 found: the package is complete, or the transfer resumes at an offset.
struct LocalFileState {
    bool complete = false;
    int64_t verified = 0;
    int64_t resumeOffset = 0;
};

// Stage 1: keeps exactly the prefix of the file at the local path that matches the item's MD5
// list and tells whether the package is complete or from which offset the transfer resumes. The
// file is only ever cut back, to a verified prefix or a block boundary, never extended here.
LocalFileState InspectLocalFile(Quarrios& manager, PackageItem* item, const YString& localFile, const YString& name)
{
    LocalFileState state;
    if (item->FreshDownload || !YFile::Exists(localFile)) {
        try {
            YFile::Delete(localFile);
        } catch (const YException&) {
            // Whatever stays is replaced by the new empty file below.
        }
        YFileStream created(localFile, YFileStream::OpenCreate);
        created.CloseChecked();
        return state;
    }

    int64_t verified = 0;
    if (IsVerifiedInThisRun(manager, item, localFile)) {
        verified = item->ExpectedSize;
        item->VerifiedPath = localFile;
    } else {
        verified = VerifyMD5(manager.clock, &manager.downloadThread.stopCounter, localFile, item->Md5Digests,
                             item->ExpectedSize, name);
        item->VerifiedPath = verified == item->ExpectedSize ? localFile : YString();
        item->VerifiedWrite = platform::FileIdentity();
    }

    YFileStream stream;
    stream.OpenForAppend(localFile);
    const int64_t size = stream.GetSize();
    WriteToLog(FormatText(YString("  already exists, {0} bytes"), size));
    if (verified >= 0 && verified < size) {
        WriteToLog(FormatText(YString("  only {0} bytes match the MD5 list, the rest is downloaded again"), verified));
        stream.Seek(verified, YStream::FromStart);
        stream.Truncate();
    } else {
        verified = size;
    }
    state.verified = verified;
    if (verified == item->ExpectedSize) {
        stream.CloseChecked();
        state.complete = true;
        return state;
    }
    if (verified < item->ExpectedSize && verified % Md5BlockSize == 0) {
        state.resumeOffset = verified;
    } else {
        WriteToLog(FormatText(YString("  too big or incorrect size, {0} bytes"), verified));
        state.resumeOffset = std::min(verified, item->ExpectedSize) / Md5BlockSize * Md5BlockSize;
        WriteToLog(FormatText(YString("  fixing to {0} bytes"), state.resumeOffset));
        stream.Seek(state.resumeOffset, YStream::FromStart);
        stream.Truncate();
    }
    stream.CloseChecked();
    return state;
}

// Stage 2: transfers the rest of the package from the resume offset; the client writes only
// blocks whose MD5 matches the list. transferStart becomes the offset once the transfer begins.
void TransferPackage(Quarrios& manager, PackageItem* item, const YString& url, const YString& localFile,
                     int64_t resumeOffset, const YString& name, int64_t& transferStart)
{
    ProgressState& progress = GetProgressState();
    WriteToLog(YString("\nDownloading file ") + url + YString(" to path: ") + localFile);
    WriteToLog(YString("\nDownloading file fs:u8path : ") + DecodeUTF8(std::string_view(localFile.ToUTF8StdString())));

    YHttpClient client;
    client.RestrictToHttps();
    if (const auto& setup = GetDownloadClientSetup())
        setup(client);
    client.PrepareDownloadToFile(url, localFile, static_cast<uint64_t>(resumeOffset), item->Md5Digests, &progress);
    client.Log = manager.transferLog;
    client.SetTimeout(0);
    client.SetLowSpeedTime(15);
    {
        ScopedLock hold(progress.ProgressLock);
        progress.ExpectedBytes = static_cast<double>(item->ExpectedSize);
        progress.ResumedBytes = static_cast<double>(resumeOffset);
        progress.ItemName = name;
        progress.IsPackage = true;
        progress.LastReportedBytes = 0;
        progress.TransferredBytes = 0;
        progress.SliceStart = item->GetProgressStart();
        progress.SliceEnd = item->GetProgressEnd();
        if (resumeOffset > 0 && item->ExpectedSize > 0)
            progress.SliceStart +=
                (progress.SliceEnd - progress.SliceStart) *
                static_cast<float>(static_cast<double>(resumeOffset) / static_cast<double>(item->ExpectedSize));
    }
    item->VerifiedPath = YString();
    item->VerifiedWrite = platform::FileIdentity();
    transferStart = resumeOffset;

    manager.TransferRunning.exchange(1);
    const bool received = client.Perform(5);
    manager.TransferRunning.exchange(0);
    // A transfer that failed twice (a time-out, a lost connection) says what libcurl saw; one that
    // ended with another status has no text, and the handler says it was interrupted.
    if (!received)
        ThrowException(client.GetTransferError());
    if (manager.downloadThread.stopCounter.load() > 0)
        ThrowException(YString("Download manager is being closed."));
    bool stillRequested = false;
    {
        // The window cancels items under the items lock.
        ScopedLock hold(manager.itemsLock);
        stillRequested = item->DownloadRequested;
    }
    if (!stillRequested)
        ThrowException(YString("Download has been stopped."));
    // A transfer from the first byte vouches for the whole file while it stays as written.
    client.GetWrittenFile(item->VerifiedWrite);
}

// Where the package and its MD5 lists lie. The names come from the server or from offline data.
struct PackagePaths {
    YString url;
    YString fileName;
    YString folder;
    YString localFile;
    YString localList;
    YString trustedList;
};

// The paths of the item's package, with its folder below the per-user data folder created and
// the item's local file names set; throws when the server's name is not a bare file name or the
// folder leaves the data folder.
PackagePaths PreparePackagePaths(PackageItem* item)
{
    PackagePaths paths;
    paths.url = DownloadServerUrl + item->GetServerPath();
    paths.fileName = GetFileNamePart(paths.url);
    if (!IsBareFileName(paths.fileName))
        ThrowException(YString("Invalid name of the file to download: ") + paths.url);
    // The folder comes from the server or from offline data: it must stay below the data folder.
    paths.folder = item->GetFolder(false);
    const YString downloadFolder = JoinPath(UserDataFolder, paths.folder);
    if (!IsSafeRelativePath(paths.folder) || UserDataFolder.IsEmpty() ||
        !IsInsideFolder(UserDataFolder, downloadFolder))
        ThrowException(YString("Invalid package folder ") + item->Path + YString(" in the installation data."));
    YFile::CreatePath(downloadFolder);
    paths.localFile = JoinPath(downloadFolder, paths.fileName);
    item->LocalFilePath = paths.localFile;
    item->LocalFileName = paths.fileName;
    paths.localList = JoinPath(downloadFolder, paths.fileName + YString(".md5"));
    paths.trustedList = Md5ListPath(true, JoinPath(paths.folder, paths.fileName + YString(".md5")));
    WriteToLog(YString("  url ") + paths.url);
    WriteToLog(YString("  md5 path ") + paths.localList);
    return paths;
}

// The MD5 list of the package into digests and total: offline (unless a fresh download is
// asked) the trusted copy, otherwise the server's list, which is then kept beside the package
// and, through trustedCopy, as the trusted copy. Empty text when the list is usable; otherwise
// the failure, already shown in the status and the log.
YString ObtainMd5List(Quarrios& manager, PackageItem* item, const PackagePaths& paths, const YString& name,
                      TrustedCopyWrite& trustedCopy, YStringArray& digests, int64_t& total)
{
    YString listFailure;
    bool fromTrustedCopy = false;
    bool listUsable = false;
    if (offlineMode.load() && !item->FreshDownload && YFile::Exists(paths.trustedList)) {
        fromTrustedCopy = true;
        // The list is judged by its content below; a read failure leaves it empty.
        ReadMd5ListFile(paths.trustedList, digests, total);
        listUsable = !digests.IsEmpty() && total > 0 && ListFitsItsSize(digests, total);
    } else {
        manager.SetStatus(FormatText(YString("Downloading security info for {0}..."), name));
        YMemoryStream list;
        YString error;
        DownloadFile(error, item->GetMd5ListServerPath(), list, true, nullptr);
        if (error.IsEmpty() && list.GetLength() == 0)
            error = YString("Security info is empty.");
        if (!error.IsEmpty()) {
            listFailure =
                offlineMode.load()
                    ? FormatText(
                          YString("Security info for {0} is missing, please load the offline installation data again."),
                          name)
                    : FormatText(YString("Cannot download security info for {0} ({1})"), name, error);
        } else {
            list.Seek(0, YStream::FromStart);
            listUsable = ReadMd5List(list, digests, total) && ListFitsItsSize(digests, total);
            if (listUsable) {
                list.Seek(0, YStream::FromStart);
                WriteStreamToFile(paths.localList, list);
                trustedCopy.Start(paths.trustedList, list);
            }
        }
    }
    if (listFailure.IsEmpty() && !listUsable) {
        if (fromTrustedCopy) {
            try {
                YFile::Delete(paths.trustedList);
            } catch (const YException&) {
                // An undeletable copy is judged again, and refused again, at the next attempt.
            }
        }
        listFailure = FormatText(YString("Corrupt security info for {0}."), name);
        // A short pause before the retry, so that a broken list does not spin the thread.
        manager.SetStatus(listFailure);
        WriteToLog(YString("   ") + listFailure);
        manager.clock.SleepMilliseconds(500);
    } else if (!listFailure.IsEmpty()) {
        manager.SetStatus(listFailure);
        WriteToLog(YString("   ") + listFailure);
    }
    return listFailure;
}

// The file is complete and verified: hands it to the installation when that is wanted
// (installing is then set).
void CompleteDownload(Quarrios& manager, PackageItem* item, bool& installing)
{
    item->OnDownloadFinished();
    manager.FailedAttempts = 0;
    if (item->InstallRequested) {
        installing = true;
        manager.PackageFinished(item);
    }
    SetCurrentItem(nullptr);
    item->StoreState();
}

// With a usable list: a complete and verified file left by an earlier run is taken as it is;
// otherwise the rest is transferred and verified (transferStart: where the transfer began).
void FinishOrTransferPackage(Quarrios& manager, PackageItem* item, const PackagePaths& paths, const YString& name,
                             TrustedCopyWrite& trustedCopy, int64_t& transferStart, bool& installing)
{
    const LocalFileState local = InspectLocalFile(manager, item, paths.localFile, name);
    if (local.complete) {
        trustedCopy.Finish();
        manager.SetStatus(
            FormatText(YString("Download of {0} finished successfully"), name), true,
            item->GetProgressInFile(static_cast<double>(local.verified), static_cast<double>(item->ExpectedSize)));
        WriteToLog(YString("  finished!"));
        CompleteDownload(manager, item, installing);
        manager.SaveStateFiles(3);
        return;
    }

    TransferPackage(manager, item, paths.url, paths.localFile, local.resumeOffset, name, transferStart);
    trustedCopy.Finish();

    manager.SetStatus(FormatText(YString("Package {0} has been downloaded."), name));
    item->VerifiedPath = paths.localFile;
    CompleteDownload(manager, item, installing);
    // A save of the state files running on another thread has finished after this.
    {
        ScopedLock barrier(manager.settingsLock);
    }
}

// The one handler of a failure from the paths on: the status and the log, whether a transfer
// that made the file grow spares the attempt count, then RetryOrGiveUp (no retry once the
// package was handed to the installation).
void ReportDownloadFailure(Quarrios& manager, PackageItem* item, const YException& e, const YString& name,
                           int64_t transferStart, bool installing, const YString& localFile)
{
    manager.TransferRunning.exchange(0);
    WriteToLog(FormatText(YString("  Exception {0} "), e.message));
    manager.EnableControlsPending.exchange(0);
    manager.SetStatus(e.message, manager.offlineDataMode.load() == 0, 0);
    if (!installing && transferStart >= 0 && !localFile.IsEmpty()) {
        // A transfer that made the file grow is not a failed attempt: the next one resumes
        // from the new end.
        if (manager.progressItem != item) {
            manager.progressItem = item;
            manager.progressHighWater = 0;
        }
        const int64_t reached = YFile::Exists(localFile) ? YFile::GetFileSize(localFile) : 0;
        if (reached > transferStart && reached > manager.progressHighWater) {
            manager.progressHighWater = reached;
            WriteToLog(FormatText(
                YString("  The transfer of {0} made progress, it is not counted as a failed attempt."), name));
            manager.FailedAttempts = 0;
        }
    }
    const YString message =
        e.message.IsEmpty()
            ? FormatText(YString("Download of {0} was interrupted, please check your internet connection."), name)
            : e.message;
    manager.RetryOrGiveUp(item, message, !installing);
    SetCurrentItem(nullptr);
    item->StoreState();
}

}  // namespace

void Quarrios::DownloadItems(PackageItem* item)
{
    BusyMark busy(packageWorkBusy);
    ProgressState& progress = GetProgressState();
    const YString name = item->GetName();

    pollingInterval = 1;
    item->RequestDownload();
    CurrentItemScope current(item);
    progressBarEnableRequest.exchange(1);
    {
        ScopedLock hold(progress.ProgressLock);
        progress.AbortRequested = false;
    }
    WriteToLog(YString("\nSTARTING DOWNLOAD FOR ITEM ") + name);

    // Read by the handler: where the transfer started (-1 until it begins), and whether the
    // package was already handed to the installation (whose failures are not retried).
    int64_t transferStart = -1;
    bool installing = false;
    YString localFile;
    // An MD5 list failure reports itself and leaves the guarded part with its message.
    YString listFailure;
    try {
        TrustedCopyWrite trustedCopy;
        const PackagePaths paths = PreparePackagePaths(item);
        localFile = paths.localFile;
        YStringArray digests;
        int64_t total = 0;
        listFailure = ObtainMd5List(*this, item, paths, name, trustedCopy, digests, total);
        if (listFailure.IsEmpty()) {
            if (ListChanged(*item, digests, total)) {
                item->VerifiedPath = YString();
                item->VerifiedWrite = platform::FileIdentity();
            }
            item->Md5Digests = digests;
            item->ExpectedSize = total;
            FinishOrTransferPackage(*this, item, paths, name, trustedCopy, transferStart, installing);
            return;
        }
    } catch (const YException& e) {
        ReportDownloadFailure(*this, item, e, name, transferStart, installing, localFile);
        return;
    }

    // The MD5 list could not be had: always worth another attempt.
    SetCurrentItem(nullptr);
    RetryOrGiveUp(item, listFailure, true);
}
