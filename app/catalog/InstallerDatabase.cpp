// The installer database, the package items built from it, and the version rules of a package.

#include "app/catalog/InstallerDatabase.h"

#include <algorithm>
#include <vector>

#include "app/catalog/PackageItem.h"
#include "app/catalog/PluginRecord.h"
#include "app/catalog/QuarriosCatalog.h"
#include "core/Paths.h"
#include "core/ProcessorInfo.h"
#include "core/Upward.h"
#include "core/YException.h"
#include "core/YFile.h"
#include "core/YFileStream.h"
#include "core/YLock.h"
#include "text/NumberText.h"
#include "text/YElement.h"

// --- the stored database --------------------------------------------------------------------------

void LoadInstallerDatabase(QuarriosCatalog& catalog, const YString& packageFolderName, const YString& path,
                           DatabaseLoadFailure onFailure)
{
    // The file is read before itemsLock is taken, so the lock covers just the exchange of the
    // trees. Afterwards each item has a null DatabaseElement, and SelectVersion does nothing for
    // it until LoadPackagesAndArchitecture builds the items anew.
    try {
        // Read into a tree of its own: a damaged file leaves the database as it was.
        YElement loaded;
        {
            YFileStream stream(path, YFileStream::OpenRead);
            loaded.ReadYBX(stream);
            stream.Close();
        }
        {
            ScopedLock hold(catalog.itemsLock);
            // The items point into the old tree, which is about to go.
            for (const auto& item : catalog.packageItems)
                item->DatabaseElement = nullptr;
            catalog.installerDatabase.Assign(loaded);
        }
        if (YFile::FolderExists(JoinPath(UserDataFolder, packageFolderName)) && !UserDataFolder.IsEmpty())
            offlineDataLoaded = true;
    } catch (const YException& e) {
        if (onFailure == DatabaseLoadFailure::Throw)
            throw;
        WriteToLog(YString("Cannot load the file INSTALLERDATABASE.ybx. Offline data has probably not been loaded "
                           "yet. Error: ") +
                   e.message);
    }
}

// Works on the tree in place and takes no lock itself; LoadPackagesAndArchitecture calls it with
// itemsLock held and after the items are gone, as their DatabaseElement could point at a removed
// element. With 1.0 disabled and 1.1 enabled only 1.0 goes; with both disabled the whole entry
// goes.
void RemoveDisabledPackageVersions(QuarriosCatalog& catalog)
{
    YElement& database = catalog.installerDatabase;
    YElement* packages = database.firstChild;
    while (packages != nullptr) {
        // The sibling is read first, because RemoveChild may take the element and its link away.
        YElement* nextPackages = packages->nextSibling;
        if (packages->IsNamed(YString("packages"))) {
            bool lostVersion = false;
            bool versionLeft = false;
            YElement* version = packages->firstChild;
            while (version != nullptr) {
                YElement* nextVersion = version->nextSibling;
                if (version->IsNamed(YString("package"))) {
                    const AttributeNode* enabled = version->FindAttribute("enabled");
                    if (enabled != nullptr && !enabled->value.ToBool()) {
                        WriteToLog(YString("Package ") + packages->GetAttributeText("name") + YString(" version ") +
                                   version->GetAttributeText("version") + YString(" is disabled."));
                        packages->RemoveChild(version, false);
                        lostVersion = true;
                    } else {
                        versionLeft = true;
                    }
                }
                version = nextVersion;
            }
            // An entry that listed no version to begin with is kept, since none was removed.
            if (lostVersion && !versionLeft)
                database.RemoveChild(packages, false);
        }
        packages = nextPackages;
    }
}

YString PackageNameFromPath(const YString& path)
{
    // CVPKG/Synth/core becomes Synth_core. The prefix goes first, since it would no longer match
    // once its slash were an underscore. The result is the key for both the database and the
    // settings, so a change here cuts packages off from their stored state.
    YString name = path;
    name.Replace(YString("CVPKG/"), YString(), false);
    name.Replace(YString("/"), YString("_"), false);
    return name;
}

// --- package items ----------------------------------------------------------------------------------

void QuarriosCatalog::LoadPackagesAndArchitecture()
{
    // The download thread and the window timer reach the items through itemsLock and
    // CurrentItem: neither may see an item that is being destroyed.
    ScopedLock hold(itemsLock);
    SetCurrentItem(nullptr);
    packageItems.clear();
    // Done before the look-ups below, so that no item gets a link to an element that is then
    // removed.
    RemoveDisabledPackageVersions(*this);
    WriteToLog(YString("\nDetected architecture index: ") + YString::FromInteger(GetArchitectureIndex(), 10));
    WriteToLog(GetInstructionSetReport());
    for (YElement* files = installerDefinition.firstChild; files != nullptr; files = files->nextSibling) {
        if (!files->IsNamed(YString("files")))
            continue;
        const YString path = files->GetRequiredAttribute("path").ToText();
        const YString name = PackageNameFromPath(path);
        const YString flags = files->GetAttributeText("flags");
        YElement* databaseElement = installerDatabase.FindSubItemWithAttribute(YString("packages"), "name", name);
        YElement* stateElement = packageSettings.GetOrAddSubItemWithAttribute(YString("item"), "name", name);
        packageItems.push_back(
            std::make_unique<PackageItem>(this, files, stateElement, databaseElement, name, path, flags));
    }
}

void QuarriosCatalog::LinkPackagesToPlugins()
{
    // Matches each package to the plug-in whose name is left after the suffixes are cut:
    // Synth-presets and Synth-mac both lead to the record Synth, whatever the case. The links are
    // raw pointers into pluginRecords, so this has to run again when those records are replaced.
    ScopedLock hold(itemsLock);
    for (const auto& item : packageItems) {
        YString base = item->GetName();
        for (const char* suffix : {"-presets", "-pc", "-mac"}) {
            const YString text = YString::FromLiteral(suffix);
            const int32_t at = base.FindNoCase(text);
            if (at >= 0)
                base.Remove(at, text.Length());
        }
        // Linking again (after offline data) starts from no link.
        item->Plugin = nullptr;
        item->PluginName = YString();
        for (const auto& record : pluginRecords) {
            if (record->Name.EqualsNoCase(base)) {
                item->Plugin = record.get();
                item->PluginName = base;
            }
        }
    }
}

// Searches by the PluginName that LinkPackagesToPlugins stored, so the linking has to come first.
// The returned item belongs to packageItems and goes when LoadPackagesAndArchitecture clears the
// list.
PackageItem* QuarriosCatalog::FindGlobalPackageOfPlugin(PluginRecord* record)
{
    if (record == nullptr)
        return nullptr;
    ScopedLock hold(itemsLock);
    for (const auto& item : packageItems) {
        if (!item->Flags.EqualsNoCase(YString("global")) || !item->PluginName.EqualsNoCase(record->Name))
            continue;
        const AttributeNode* mac = item->DefinitionElement ? item->DefinitionElement->FindAttribute("mac") : nullptr;
        if (mac == nullptr || mac->value.ToInt64() == 0)
            return item.get();
    }
    return nullptr;
}

// --- version rules ------------------------------------------------------------------------------------

bool PackageItem::IsArchEnabled()
{
    // More than a query: for a disabled package it also calls OnUninstalled, so call it only where
    // that loss is wanted. Without the attribute the package is enabled.
    const AttributeNode* node = DefinitionElement ? DefinitionElement->FindAttribute("archenabled") : nullptr;
    if (node == nullptr || node->value.ToInt64() != 0)
        return true;
    // Not for this machine: the package counts as not installed and loses its requests.
    OnUninstalled();
    return false;
}

YString PackageItem::GetPluginManualVersion() const
{
    if (Plugin != nullptr && Flags.EqualsNoCase(YString("global")))
        return Plugin->ManualVersion;
    return YString();
}

// Decides Version and perhaps the download and install requests. A manual version, passed in or
// taken from the plug-in, wins over the automatic update. Without one, an installed 1.2 with
// autoUpdate and an UpdateVersion of 1.3 becomes 1.3 and is requested; without autoUpdate it stays
// at 1.2, while a package that is not installed takes 1.3 with no request. The state is stored in
// every case, also when UpdateVersion is n.a.
void PackageItem::SetCurrentVersion(bool autoUpdate, YString manual)
{
    bool hasManual = true;
    if (manual.IsEmpty()) {
        manual = GetPluginManualVersion();
        hasManual = !manual.IsEmpty();
    }
    const auto request = [this] {
        DownloadRequested = true;
        InstallRequested = true;
        StoreState();
    };
    if (UpdateVersion.EqualsNoCase(YString("n.a."))) {
        // Not in the database: nothing to choose from.
    } else if (!autoUpdate || hasManual) {
        if (!manual.IsEmpty())
            SelectVersion(manual);
        else if (!Installed)
            Version = UpdateVersion;
    } else {
        // Compared before the assignment, which would make the two equal.
        const bool changed = !Version.EqualsNoCase(UpdateVersion);
        Version = UpdateVersion;
        if (Installed) {
            // IsArchEnabled stands last because it can drop the package's installed state; it is
            // asked just when a request would follow.
            if (changed && IsArchEnabled()) {
                request();
            } else if (!changed && IsBinariesPackage()) {
                request();
                HeldBack = true;
            }
        } else {
            const AttributeNode* isNew = DefinitionElement ? DefinitionElement->FindAttribute("new") : nullptr;
            if (isNew != nullptr && isNew->value.ToInt64() != 0 && IsArchEnabled())
                request();
        }
    }
    WriteToLog(YString("  Package ") + GetName() + YString(" CurrentPackageVersion set to: ") + Version);
    StoreState();
}

// Picks the last version that is not newer than wanted, which relies on the database listing
// versions in ascending order. With 1.0, 1.1 and 1.3 listed, 1.2 gives 1.1. If even the first is
// newer, Version and VersionSize stay as they were.
void PackageItem::SelectVersion(const YString& wanted)
{
    if (DatabaseElement == nullptr)
        return;
    for (const YElement* child = DatabaseElement->firstChild; child != nullptr; child = child->nextSibling) {
        const AttributeNode* beta = child->FindAttribute("beta");
        // Skipped before the comparison, so a newer beta does not end the search either.
        if (beta != nullptr && beta->value.ToBool())
            continue;
        const YString version = child->GetAttributeText("version");
        if (IsNewerVersion(version, wanted))
            break;
        Version = version;
        // 64 bits: packages above 2 GiB keep their size.
        const AttributeNode* size = child->FindAttribute("size");
        // A version without a size sets 0, so the size of an earlier one is not carried over.
        VersionSize = size != nullptr ? static_cast<double>(size->value.ToInt64()) : 0;
    }
}

// --- version components ---------------------------------------------------------------------------------

namespace {

struct VersionComponent {
    // The leading digits without leading zeros (compared as a number of any length).
    YString digits;
    bool hasCharacter = false;
    signed char character = 0;
};

// Splits 007b2 into the digits 7 and the character b; the rest is ignored. 0 and an empty text
// both give no digits and thus compare as equal.
VersionComponent ReadComponent(const YString& text)
{
    VersionComponent component;
    int32_t i = 0;
    const int32_t n = text.Length();
    while (i < n && text[i] == u'0')
        ++i;
    const int32_t first = i;
    while (i < n && text[i] >= u'0' && text[i] <= u'9')
        ++i;
    component.digits = text.Mid(first, i - first);
    if (i < n) {
        component.hasCharacter = true;
        // Only the low byte counts, and as a signed value: codes 0x80 to 0xFF become negative and
        // sort before ASCII letters.
        component.character = static_cast<signed char>(static_cast<uint8_t>(text[i] & 0xFF));
    }
    return component;
}

}  // namespace

// Digits decide first, then the character after them: 10 is above 9 by length, 09 equals 9, 5b is
// above 5, and 5a is below 5b.
int32_t CompareVersionComponent(YString a, YString b)
{
    const VersionComponent x = ReadComponent(a);
    const VersionComponent y = ReadComponent(b);
    // Numbers of any length: more significant digits is larger, else digit by digit.
    if (x.digits.Length() != y.digits.Length())
        return x.digits.Length() < y.digits.Length() ? -1 : 1;
    const int order = x.digits.CompareExact(y.digits);
    if (order != 0)
        return order < 0 ? -1 : 1;
    if (x.hasCharacter != y.hasCharacter)
        return x.hasCharacter ? 1 : -1;
    if (x.character != y.character)
        return x.character < y.character ? -1 : 1;
    return 0;
}

// --- progress slices ---------------------------------------------------------------------------------------

void InitializePkgsProgress(QuarriosCatalog& catalog, bool offlineData)
{
    // Gives each package that takes part a slice of the progress range in proportion to its size.
    // Sizes 300 and 100 give 0 to 0.525 and 0.525 to 0.7 in an installation, 0 to 0.6 and 0.6 to
    // 0.8 for offline data. When the sizes add up to 0, the packages keep 0 to 1.
    WriteToLog(YString("InitializePkgsProgress()"));
    {
        ScopedLock hold(catalog.itemsLock);
        catalog.RunPackageCount = 0;
        double sum = 0;
        std::vector<std::pair<PackageItem*, double>> taking;
        for (const auto& item : catalog.packageItems) {
            item->ProgressStart = 0;
            item->ProgressEnd = 1;
            item->DownloadDoneSize = 0;
            const bool takesPart =
                offlineData ? (item->DownloadRequested && !item->InstallRequested) : item->InstallRequested;
            if (!takesPart)
                continue;
            if (SilentRun.load())
                WriteToLog(YString("Request install for package ") + item->GetName());
            // The size is read once, before CheckDownloaded is called, and serves both the sum and
            // the slice, so the slices add up to the share.
            const double size = item->DownloadTotalSize > 0 ? item->DownloadTotalSize : item->VersionSize;
            sum += size;
            item->CheckDownloaded();
            catalog.RunPackageCount += 1;
            taking.emplace_back(item.get(), size);
        }
        if (sum > 0) {
            const float share = offlineData ? 0.8f : 0.7f;
            float position = 0;
            for (const auto& [item, size] : taking) {
                item->ProgressStart = position;
                item->ProgressEnd = static_cast<float>(position + size / sum * share);
                position = item->ProgressEnd;
            }
        }
    }
    catalog.SetStatus(offlineData ? YString("\nPreparing offline folder...") : YString("\nBeginning installation..."),
                      true, 0);
}
