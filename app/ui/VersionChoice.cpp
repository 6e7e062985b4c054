/*
 * Lists the versions a plug-in can be set to and carries out the user's choice. ApplyPluginVersion
 * goes through its refusals and the confirmation before anything is written; ApplyConfirmed then
 * checks the VST folder, takes itemsLock and updates the record, the formats and the packages, in
 * that order, before StartRun sets pluginJobMode. The helpers marked as under itemsLock do not
 * take it themselves but rely on that one hold. IsInstallationBusy reads the same pluginJobMode,
 * which is how a second request is turned away while a run lasts.
 */
#include "app/ui/VersionChoice.h"

#include "app/catalog/InstallerDatabase.h"
#include "app/catalog/PackageItem.h"
#include "app/catalog/PluginFolders.h"
#include "app/catalog/PluginRecord.h"
#include "app/catalog/QuarriosView.h"
#include "app/engine/Quarrios.h"
#include "app/engine/QuarriosRetries.h"
#include "core/Upward.h"
#include "core/YException.h"
#include "core/YFormatter.h"
#include "core/YLock.h"
#include "io/ProgressState.h"
#include "text/YElement.h"

// Const objects at namespace scope are private to their file by default; the extern declaration in
// the included header is what lets other files link to this one.
const char16_t* const BusyInstallationText = u"Please wait until the current installation is finished.";

namespace {

bool IsMacPackage(const PackageItem& item)
{
    // A package without a definition element, without "mac", or with "mac" set to 0 counts as not
    // macOS.
    const AttributeNode* mac = item.DefinitionElement ? item.DefinitionElement->FindAttribute("mac") : nullptr;
    return mac != nullptr && mac->value.ToInt64() != 0;
}

// The packages a version change of the plug-in installs: its own and the shared "cohortcommon"
// ones, never a macOS package.
bool TakesPartInVersionChange(const PluginRecord& record, const PackageItem& item)
{
    // Tested first, because a macOS package may belong to the same plug-in and would pass the
    // owner test below.
    if (IsMacPackage(item))
        return false;
    // Ownership is pointer identity, so the record must be the manager's own object and not a
    // copy.
    return item.Plugin == &record || item.Flags.EqualsNoCase(YString(u"cohortcommon"));
}

// Takes both the version asked for and the resolved target: an empty version with target 1.2 reads
// "to version 1.2" together with the automatic mode text.
YString ConfirmationText(const PluginRecord& record, const PackageItem& package, const YString& version,
                         const YString& target, VersionRequest request)
{
    if (request == VersionRequest::Reinstall)
        return YFormatter(YString(u"Do you want to reinstall the {0} plugin, version {1}?\n\nUse this if some of its "
                                  u"files were deleted or damaged. No other plugin is touched."))
            .Arg(record.Name)
            .Arg(package.Version)
            .Result();
    const YString mode =
        version.IsEmpty()
            ? YString(u"This is automatic mode. The plugin will be updated whenever a newer version is released.")
            : YString(u"This is a manual version. It will remain fixed (manual) until you change it again.");
    return YFormatter(YString(u"You are about to change the {0} plugin to version {1}.\n\n{2}\n\nThis will download "
                              u"the missing packages and {3} the plugin. Are you sure you want to proceed?"))
        .Arg(record.Name)
        .Arg(target)
        .Arg(mode)
        .Arg(YString(record.Installed ? u"re-install" : u"install"))
        .Result();
}

// Whether the VST folder may take this run's VST files; a failed check leaves VST out.
bool VstFolderUsable(Quarrios& manager)
{
    // True here means only that the folder is no obstacle. ChooseRunFormats tests the option
    // again, so an unchecked VST gives VstEnabled 0 but FormatsFromUser 1.
    if (!manager.GetView().IsOptionChecked(YString(u"VST")))
        return true;
    if (CheckVstFolderNotEmpty(manager)) {
        WriteToLog(YString(u"Plugin version change: VST64 folder OK"));
        return true;
    }
    WriteToLog(YString(u"Plugin version change: VST64 folder not set, disabling VST."));
    return false;
}

// The run's formats from the settings tab. Under itemsLock.
void ChooseRunFormats(Quarrios& manager, bool vstUsable)
{
    QuarriosView& view = manager.GetView();
    FileOperationContext& formats = manager.fileOperations;
    formats.VstEnabled = (vstUsable && view.IsOptionChecked(YString(u"VST"))) ? 1 : 0;
    formats.Vst3Enabled = view.IsOptionChecked(YString(u"VST3")) ? 1 : 0;
    formats.AaxEnabled = view.IsOptionChecked(YString(u"AAX")) ? 1 : 0;
    // VST left out for its folder is no choice of the user's: its installed files stay.
    manager.FormatsFromUser = vstUsable ? 1 : 0;
    manager.vstFolderUsable = vstUsable ? 1 : 0;
}

// The record keeps what it had before the first change of a run, and the new manual version.
// Under itemsLock.
void RecordVersionChange(PluginRecord& record, const YString& version, VersionRequest request)
{
    // Needs the old Version still in the record, so this has to run before ApplyConfirmed calls
    // SetVersion.
    if (!record.VersionChangePending) {
        record.PreviousManualVersion = record.ManualVersion;
        record.PreviousVersion = record.Version;
        record.VersionChangePending = true;
    }
    record.StoreState();
    // A reinstallation keeps ManualVersion: its version argument is not used, and storing an empty
    // one would switch a fixed plug-in to automatic mode.
    if (request == VersionRequest::Change) {
        record.ManualVersion = version;
        record.StoreState();
    }
}

// Under itemsLock.
void MarkPackages(Quarrios& manager, const PluginRecord& record, const YString& version, VersionRequest request)
{
    const bool followLatest = request == VersionRequest::Change && version.IsEmpty();
    for (const auto& item : manager.packageItems) {
        if (!TakesPartInVersionChange(record, *item) || !item->IsArchEnabled())
            continue;
        // No version is passed on; a requested 1.1 gets here only through the record's
        // ManualVersion, which RecordVersionChange must have set already.
        item->SetCurrentVersion(followLatest, YString());
        item->DownloadRequested = true;
        item->InstallRequested = true;
        // Failures counted in earlier runs must not weigh on this one.
        item->FailureCount = 0;
        item->StoreState();
    }
}

// The run begins: progress slices, the job, the stop of what the download thread is doing, and
// the controls that start work disabled. Under itemsLock.
void StartRun(Quarrios& manager)
{
    // Has to follow MarkPackages, since the last package is chosen among those requested for the
    // run.
    manager.MarkLastPackageOfRun(Quarrios::RunRequest::Download);
    InitializePkgsProgress(manager, false);
    manager.pluginJobMode = 1;
    {
        // ProgressLock is taken while itemsLock is held; code that needs both must keep this order
        // or risk a deadlock.
        ProgressState& progress = GetProgressState();
        ScopedLock hold(progress.ProgressLock);
        progress.AbortRequested = true;
    }
    manager.EnableActionControls(ActionControls::Disabled, manager.offlineDataMode.load() != 0);
}

void ApplyConfirmed(Quarrios& manager, PluginRecord& record, PackageItem& package, const YString& version,
                    VersionRequest request)
{
    // Done before itemsLock is taken, because the folder check can open an error box of its own
    // and the lock should not be held while the user reads it.
    const bool vstUsable = VstFolderUsable(manager);
    ScopedLock hold(manager.itemsLock);
    RecordVersionChange(record, version, request);
    ChooseRunFormats(manager, vstUsable);
    MarkPackages(manager, record, version, request);
    // MarkPackages has just set the package's version, so the record follows the resolved number:
    // for automatic mode that is 1.2, say, where the argument is empty. An empty package version
    // leaves the record's own.
    if (!package.Version.IsEmpty())
        record.SetVersion(package.Version);
    record.InstallRequested = true;
    record.StoreState();
    WriteToLog(YFormatter(YString(u"Plugin {0} set to version {1}, manual version: '{2}'"))
                   .Arg(record.Name)
                   .Arg(package.Version)
                   .Arg(record.ManualVersion)
                   .Result());
    StartRun(manager);
}

}  // namespace

YStringArray CollectPluginVersions(Quarrios& manager, PluginRecord& record)
{
    YStringArray versions;
    PackageItem* package = manager.FindGlobalPackageOfPlugin(&record);
    if (package == nullptr || package->DatabaseElement == nullptr)
        return versions;
    // Read once, so that the whole list is built under one mode.
    const bool offline = offlineMode.load();
    for (const YElement* child = package->DatabaseElement->firstChild; child != nullptr; child = child->nextSibling) {
        const YString version = child->GetAttributeText("version");
        const AttributeNode* beta = child->FindAttribute("beta");
        // Any non-zero "beta" excludes the entry, not just 1.
        if (version.IsEmpty() || (beta != nullptr && beta->value.ToInt64() != 0))
            continue;
        if (offline && !FindMd5ListFile(package, version))
            continue;
        // Inserting at the front reverses the database order: 1.0, 1.1, 1.2 come out as 1.2, 1.1,
        // 1.0. Version numbers are not compared.
        versions.InsertAt(0, version);
    }
    return versions;
}

bool IsInstallationBusy(const Quarrios& manager)
{
    return manager.pluginJobMode.load() != 0 || manager.packageWorkBusy.load() != 0 ||
           manager.offlineDataMode.load() != 0;
}

void ApplyPluginVersion(Quarrios& manager, int32_t index, const YString& version, VersionRequest request)
{
    // The sign is tested before the cast, which would turn -1 into a huge position.
    if (index < 0 || static_cast<size_t>(index) >= manager.pluginRecords.size())
        return;
    PluginRecord& record = *manager.pluginRecords[static_cast<size_t>(index)];
    QuarriosView& view = manager.GetView();
    // The menu is modeless: a job may have begun since it opened, and this run must not join it.
    if (IsInstallationBusy(manager)) {
        view.ShowInformationOkBox(YString(BusyInstallationText), YString());
        return;
    }
    PackageItem* package = manager.FindGlobalPackageOfPlugin(&record);
    if (package == nullptr) {
        view.ShowErrorBox(
            YFormatter(YString(u"The {0} plugin is not available for this platform.")).Arg(record.Name).Result(),
            YString());
        return;
    }
    // The target serves the offline check and the texts only; ApplyConfirmed gets the original
    // version, whose emptiness still means automatic mode.
    YString target = version;
    if (request == VersionRequest::Reinstall)
        target = package->Version;
    else if (version.IsEmpty())
        target = package->UpdateVersion;
    // Checks the resolved target, so automatic mode is refused as well when the latest version is
    // not in the cache.
    if (offlineMode.load() && !FindMd5ListFile(package, target)) {
        view.ShowErrorBox(YFormatter(YString(u"Version {0} of the {1} plugin is not part of the loaded offline "
                                             u"installation data.\nLoad offline installation data containing this "
                                             u"version first."))
                              .Arg(target)
                              .Arg(record.Name)
                              .Result(),
                          YString());
        return;
    }
    if (!view.ShowQuestionBox(ConfirmationText(record, *package, version, target, request), true, YString()))
        return;
    try {
        ApplyConfirmed(manager, record, *package, version, request);
    } catch (const YException& e) {
        // A VST folder that cannot be made, or a lock that cannot be taken.
        WriteToLog(YString(u"Plugin version change failed: ") + e.message);
        // Unwinding has released itemsLock by now, so this box does not hold up other threads
        // waiting for it.
        view.ShowErrorBox(e.message, YString());
    }
}
