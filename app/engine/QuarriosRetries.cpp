// The retry policy of the download thread after a failed transfer, the add-on give-up, the
// offline-data cancel request and the package-cache tests that let the download step skip work.

#include "app/engine/QuarriosRetries.h"

#include <algorithm>

#include "app/catalog/PackageItem.h"
#include "app/engine/Quarrios.h"
#include "core/Paths.h"
#include "core/Upward.h"
#include "core/YException.h"
#include "core/YFile.h"
#include "core/YFormatter.h"
#include "core/YLock.h"
#include "io/ProgressState.h"
#include "text/YElement.h"

void Quarrios::WaitUnlessStopped(int64_t milliseconds)
{
    // Counted in the steps asked for, so the wait ends even with a clock that stands still.
    for (int64_t waited = 0; waited < milliseconds;) {
        if (downloadThread.IsStopRequested())
            return;
        const int64_t step = std::min<int64_t>(milliseconds - waited, 100);
        clock.SleepMilliseconds(step);
        waited += step;
    }
}

void Quarrios::RetryOrGiveUp(InstallItem* item, const YString& errorText, bool retryAllowed)
{
    item->NoteFailedAttempt();
    const YString name = item->GetName();
    if (offlineDataMode.load() != 0) {
        ++FailedAttempts;
        if (FailedAttempts >= OfflineAttempts) {
            WriteToLog(YFormatter("  Package {0} failed {1} times in a row, it is left out of the offline data.")
                           .Arg(name)
                           .Arg(FailedAttempts)
                           .Result());
            FailedAttempts = 0;
            OfflineFailedPackages.Add(GetFileNamePart(item->GetServerPath()));
            if (item->IsPackage())
                static_cast<PackageItem*>(item)->NextOfflineVersion();
            return;
        }
        // The item keeps its download request: the next step tries it again.
        WaitUnlessStopped(static_cast<int64_t>(FailedAttempts) * 1000);
        return;
    }
    if (!retryAllowed) {
        ReportOperationAborted(errorText);
        return;
    }
    ++FailedAttempts;
    if (FailedAttempts >= PackageAttempts) {
        // The abort line carries only the transfer's text, which often does not name the package.
        WriteToLog(YFormatter("  Package {0} failed {1} times in a row, giving up: {2}")
                       .Arg(name)
                       .Arg(FailedAttempts)
                       .Arg(errorText)
                       .Result());
        ReportOperationAborted(errorText);
        return;
    }
    WriteToLog(YFormatter("  Package {0} failed, retrying (attempt {1} of {2}).")
                   .Arg(name)
                   .Arg(FailedAttempts + 1)
                   .Arg(PackageAttempts)
                   .Result());
    if (FailedAttempts >= 2)
        SetStatus(YFormatter("{0} Retrying, attempt {1} of {2}...")
                      .Arg(errorText)
                      .Arg(FailedAttempts + 1)
                      .Arg(PackageAttempts)
                      .Result());
    WaitUnlessStopped(static_cast<int64_t>(FailedAttempts - 1) * 1000);
}

// Defined here rather than with the items: giving an add-on up moves it into the manager's
// offline-failure list.
void InstallItem::NoteFailedAttempt()
{
    DownloadActive = false;
    Downloaded = false;
    if (!IsPackage()) {
        const int32_t before = FailureCount++;
        if (before >= 2) {
            WriteToLog(
                YFormatter("  Addon {0} failed {1} times, giving up.").Arg(GetName()).Arg(FailureCount).Result());
            DownloadRequested = false;
            // Install is an add-on's finished mark.
            if (!InstallRequested && Owner != nullptr)
                static_cast<Quarrios*>(Owner)->AddAddonToOfflineFailures(this);
        }
    }
    StoreState();
}

void Quarrios::AddAddonToOfflineFailures(InstallItem* addon)
{
    addon->ChosenVersion = nullptr;
    addon->InstallRequested = true;
    OfflineFailedPackages.Add(GetFileNamePart(addon->GetServerPath()));
    if (addon->DefinitionElement == nullptr)
        return;
    for (const YElement* file = addon->DefinitionElement->firstChild; file != nullptr; file = file->nextSibling) {
        if (!file->GetName().EqualsNoCase(YString("file")))
            continue;
        OfflineFailedPackages.Add(GetFileNamePart(file->GetRequiredAttribute("url").ToText()));
    }
}

void Quarrios::SetOfflineCancel(bool on)
{
    OfflineCancel.exchange(on);
    if (!on)
        return;
    offlineDataMode.store(2);
    ProgressState& progress = GetProgressState();
    ScopedLock hold(progress.ProgressLock);
    progress.AbortRequested = true;
}

double Quarrios::GetProgress()
{
    ProgressState& progress = GetProgressState();
    ScopedLock hold(progress.ProgressLock);
    return progress.ProgressValue;
}

bool IsVerifiedInThisRun(Quarrios&, InstallItem* item, const YString& path)
{
    if (item == nullptr || item->VerifiedPath.IsEmpty() || !item->VerifiedPath.EqualsNoCase(path) ||
        item->ExpectedSize <= 0)
        return false;
    // A size that cannot be read is -1 and never matches.
    if (YFile::GetFileSize(path) != item->ExpectedSize)
        return false;
    WriteToLog(YString("  ") + path + YString(" was verified in this run, not checked again."));
    return true;
}

bool FindMd5ListFile(PackageItem* package, const YString& version)
{
    // The folder comes from the installation data: one that is not safely relative names
    // nothing of ours.
    if (package == nullptr || !package->HasSafePath())
        return false;
    const YString fileName = package->GetPackageFileName(version);
    if (!YFile::Exists(JoinPath(JoinPath(UserDataFolder, package->Path), fileName)))
        return false;
    try {
        return YFile::Exists(Md5ListPath(true, JoinPath(package->Path, fileName + YString(".md5"))));
    } catch (const YException&) {
        return false;
    }
}
