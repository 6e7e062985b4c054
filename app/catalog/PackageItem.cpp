// Install items and package items: request state, file names, download check and progress slices.

#include "app/catalog/PackageItem.h"

#include <algorithm>
#include <cmath>

#include "app/catalog/PluginRecord.h"
#include "app/catalog/QuarriosCatalog.h"
#include "core/PathContainment.h"
#include "core/Paths.h"
#include "core/Upward.h"
#include "core/YException.h"
#include "core/YFile.h"
#include "core/YLock.h"
#include "text/YElement.h"

namespace {

bool ReadFlag(const YElement* element, const YKey& key)
{
    const AttributeNode* node = element ? element->FindAttribute(key) : nullptr;
    return node != nullptr && node->value.ToBool();
}

YString ReadText(const YElement* element, const YKey& key)
{
    return element ? element->GetAttributeText(key) : YString();
}

}  // namespace

// --- InstallItem ---------------------------------------------------------------------------------

InstallItem::InstallItem(QuarriosCatalog* owner, YElement* definitionElement, YElement* stateElement)
    : Owner(owner), DefinitionElement(definitionElement), StateElement(stateElement)
{
}

InstallItem::~InstallItem() = default;

YString InstallItem::GetName() const
{
    return YString();
}
bool InstallItem::IsBinariesPackage() const
{
    return false;
}
bool InstallItem::IsPackage() const
{
    return false;
}
bool InstallItem::IsLastOfRun() const
{
    return false;
}
void InstallItem::TakeNote(const YString&) {}
bool InstallItem::IsDownloadPending() const
{
    return false;
}
void InstallItem::RequestDownload() {}
bool InstallItem::CheckDownloaded()
{
    return Downloaded;
}
YString InstallItem::GetServerPath() const
{
    return YString();
}
YString InstallItem::GetFolder(bool) const
{
    return YString();
}
YString InstallItem::GetMd5ListServerPath() const
{
    return YString();
}
void InstallItem::OnDownloadFinished() {}
void InstallItem::CancelRequest() {}
void InstallItem::OnUninstalled() {}
void InstallItem::OnInstalled() {}
void InstallItem::SetUninstallRequest(bool) {}
bool InstallItem::IsUninstallPending() const
{
    return false;
}
void InstallItem::StoreState() {}
float InstallItem::GetProgressInFile(double, double)
{
    return 0;
}
float InstallItem::GetProgressStart()
{
    return 0;
}
float InstallItem::GetProgressEnd()
{
    return 1;
}

// --- PackageItem ---------------------------------------------------------------------------------

PackageItem::PackageItem(QuarriosCatalog* owner, YElement* definitionElement, YElement* stateElement,
                         YElement* databaseElement, YString name, YString path, YString flags)
    : InstallItem(owner, definitionElement, stateElement), DatabaseElement(databaseElement), Name(std::move(name)),
      Path(std::move(path)), Flags(std::move(flags))
{
    DownloadRequested = ReadFlag(StateElement, "Download");
    Downloaded = ReadFlag(StateElement, "Downloaded");
    InstallRequested = ReadFlag(StateElement, "Install");
    Installed = ReadFlag(StateElement, "Installed");
    UninstallRequested = ReadFlag(StateElement, "Uninstall");
    Version = ReadText(StateElement, "Version");
    InstalledPackageVersion = ReadText(StateElement, "InstalledPackageVersion");
    // What is installed is what the package is at, whatever "Version" said.
    if (Installed && !InstalledPackageVersion.IsEmpty())
        Version = InstalledPackageVersion;
    if (const AttributeNode* node = DefinitionElement ? DefinitionElement->FindAttribute("flconly") : nullptr)
        FlcOnly = static_cast<uint8_t>(node->value.ToInt());
}

PackageItem::~PackageItem() = default;

YString PackageItem::GetName() const
{
    return Name;
}

bool PackageItem::IsBinariesPackage() const
{
    return Name.EqualsNoCase(YString("RIVEvoduzi_binx64")) || Name.EqualsNoCase(YString("RIVEvoduziMac_bin"));
}

bool PackageItem::IsPackage() const
{
    return true;
}

bool PackageItem::IsLastOfRun() const
{
    return LastOfRun;
}

void PackageItem::TakeNote(const YString&) {}

bool PackageItem::IsDownloadPending() const
{
    return DownloadRequested && !(Owner != nullptr && Owner->Installing.load());
}

void PackageItem::RequestDownload()
{
    DownloadActive = true;
    StoreState();
}

YString PackageItem::GetPackageFileName(const YString& version) const
{
    return Name + YString("_") + version + YString(".pkgm");
}

YString PackageItem::GetServerPath() const
{
    const YString& version = DownloadingVersion.IsEmpty() ? Version : DownloadingVersion;
    return YString("/") + Path + YString("/") + GetPackageFileName(version);
}

YString PackageItem::GetFolder(bool withBrandFolder) const
{
    return withBrandFolder ? JoinPath(YString("Corvanta"), Path) : Path;
}

YString PackageItem::GetMd5ListServerPath() const
{
    return GetServerPath() + YString(".md5");
}

bool PackageItem::HasSafePath() const
{
    return IsSafeRelativePath(Path);
}

bool PackageItem::CheckDownloaded()
{
    if (SilentRun.load())
        return Downloaded;
    const YString fileName = GetFileNamePart(GetServerPath());
    const YString local = JoinPath(JoinPath(UserDataFolder, GetFolder(false)), fileName);
    bool present = false;
    // The folder comes from the server: a path that climbs out of the data folder, or a link
    // there that leads elsewhere, never counts as a download of ours.
    if (HasSafePath() && IsInsideFolder(UserDataFolder, local) && YFile::Exists(local)) {
        try {
            present = YFile::Exists(Md5ListPath(true, JoinPath(Path, fileName + YString(".md5"))));
        } catch (const YException&) {
            present = false;
        }
    }
    Downloaded = present;
    WriteToLog(YString("File: ") + local + YString(" | downloaded: ") + YString::FromInteger(Downloaded ? 1 : 0, 10));
    if (Plugin != nullptr) {
        Plugin->OfflineData = Downloaded;
        Plugin->StoreState();
    }
    return Downloaded;
}

void PackageItem::OnDownloadFinished()
{
    if (DownloadTotalSize > 0)
        DownloadDoneSize += CurrentVersionSize();
    DownloadRequested = false;
    DownloadActive = false;
    Downloaded = true;
    FreshDownload = false;
    StoreState();
    const bool stopped = Owner != nullptr && (Owner->OfflineCancel.load() || Owner->OfflineAbort.load());
    if (!QueuedVersions.IsEmpty() && !stopped) {
        DownloadingVersion = QueuedVersions[0];
        QueuedVersions.RemoveAt(0);
        DownloadRequested = true;
        InstallRequested = false;
        StoreState();
    } else {
        DownloadingVersion = YString();
    }
}

void PackageItem::CancelRequest()
{
    DownloadRequested = false;
    InstallRequested = false;
    UninstallRequested = false;
    StoreState();
}

void PackageItem::OnUninstalled()
{
    Installed = false;
    InstallRequested = false;
    DownloadRequested = false;
    UninstallRequested = false;
    InstalledPackageVersion = YString();
    if (!UpdateVersion.IsEmpty() && !UpdateVersion.EqualsNoCase(YString("n.a.")))
        Version = UpdateVersion;
    StoreState();
}

void PackageItem::OnInstalled()
{
    Installed = true;
    InstallRequested = false;
    DownloadRequested = false;
    UninstallRequested = false;
    InstalledPackageVersion = Version;
    StoreState();
}

void PackageItem::SetUninstallRequest(bool on)
{
    if (!on)
        OnUninstalled();
    UninstallRequested = on;
    StoreState();
}

bool PackageItem::IsUninstallPending() const
{
    return UninstallRequested;
}

void PackageItem::StoreState()
{
    ScopedLock hold(Owner != nullptr ? &Owner->settingsLock : nullptr);
    if (StateElement == nullptr)
        return;
    StateElement->SetAttribute("Download", DownloadRequested);
    StateElement->SetAttribute("Downloaded", Downloaded);
    StateElement->SetAttribute("Install", InstallRequested);
    StateElement->SetAttribute("Installed", Installed);
    StateElement->SetAttribute("Uninstall", UninstallRequested);
    StateElement->SetAttribute("Version", Version);
    StateElement->SetAttribute("InstalledPackageVersion", InstalledPackageVersion);
}

void PackageItem::NextOfflineVersion()
{
    // The version given up counts as done, so the offline progress still reaches its end.
    if (DownloadTotalSize > 0)
        DownloadDoneSize += CurrentVersionSize();
    const bool stopped = Owner != nullptr && (Owner->OfflineCancel.load() || Owner->OfflineAbort.load());
    if (!QueuedVersions.IsEmpty() && !stopped) {
        DownloadingVersion = QueuedVersions[0];
        QueuedVersions.RemoveAt(0);
        DownloadRequested = true;
        FailureCount = 0;
        // Offline data only download.
        InstallRequested = false;
    } else {
        DownloadingVersion = YString();
        DownloadRequested = false;
    }
    StoreState();
}

void PackageItem::ClearOfflineVersions()
{
    QueuedVersions.Free();
    DownloadTotalSize = 0;
    DownloadDoneSize = 0;
    DownloadingVersion = YString();
}

double PackageItem::GetVersionSize(const YString& version) const
{
    if (DatabaseElement == nullptr)
        return 0;
    for (const YElement* child = DatabaseElement->firstChild; child != nullptr; child = child->nextSibling) {
        if (!child->GetAttributeText("version").EqualsNoCase(version))
            continue;
        // 64 bits: packages above 2 GiB keep their size.
        const AttributeNode* size = child->FindAttribute("size");
        return size != nullptr ? static_cast<double>(size->value.ToInt64()) : 0;
    }
    return 0;
}

double PackageItem::CurrentVersionSize() const
{
    const double size = GetVersionSize(DownloadingVersion.IsEmpty() ? Version : DownloadingVersion);
    return size > 0 ? size : VersionSize;
}

float PackageItem::GetProgressStart()
{
    if (DownloadTotalSize > 0)
        return static_cast<float>(ProgressStart +
                                  (ProgressEnd - ProgressStart) * (DownloadDoneSize / DownloadTotalSize));
    return ProgressStart;
}

float PackageItem::GetProgressEnd()
{
    if (!(DownloadTotalSize > 0))
        return ProgressEnd;
    const double d = (DownloadDoneSize + CurrentVersionSize()) / DownloadTotalSize;
    return static_cast<float>(ProgressStart + (ProgressEnd - ProgressStart) * std::min(d, 1.0));
}

float PackageItem::GetProgressInFile(double done, double total)
{
    const float a = GetProgressStart();
    const float b = GetProgressEnd();
    // Nothing known about the file's size yet: the transfer stands at the start of the slice.
    double ratio = total > 0 ? done / total : 0;
    if (!(ratio > 0))
        ratio = 0;
    float f = static_cast<float>(a + (b - a) * std::min(ratio, 1.0));
    f = std::max(f, std::min(a, b));
    f = std::min(f, std::max(a, b));
    return std::min(f, 1.0f);
}

// --- trusted MD5 lists -----------------------------------------------------------------------------

YString Md5ListPath(bool package, const YString& relativePath)
{
    const YString invalid = YString("Invalid path of an MD5 list: ") + relativePath;
    // The relative path is built from server data: it must name something below the cache.
    if (!IsSafeRelativePath(relativePath))
        throw YException(invalid);
    const YString folder =
        JoinPath(JoinPath(MachineDataFolder, YString("MD5")), package ? YString("Packages") : YString("Addons"));
    const YString path = JoinPath(folder, relativePath);
    if (MachineDataFolder.IsEmpty() || !IsInsideFolder(folder, path))
        throw YException(invalid);
    return path;
}
