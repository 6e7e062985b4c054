/*
 * Fills the offline installation folder and tells the user how it went. MakeOfflineData deletes
 * the old package folder, copies the chosen packages from the user data folder, saves the
 * installer database and then fetches the setup programs; ReportCreatedOfflineData shows the
 * outcome. The stages share one process-wide state, which holds the choices and the list of
 * missing parts. A missing package ends the run with false, while a setup that cannot be fetched
 * is only noted for the report. Cancelling is polled between steps, and BindOfflineDataHooks
 * connects both entry points to the engine.
 */
#include "app/engine/OfflineDataCreation.h"

#include "app/catalog/ApplicationValues.h"
#include "app/catalog/DownloadFile.h"
#include "app/catalog/PackageItem.h"
#include "app/catalog/QuarriosView.h"
#include "app/engine/EngineHooks.h"
#include "app/engine/Quarrios.h"
#include "core/Paths.h"
#include "core/Upward.h"
#include "core/YException.h"
#include "core/YFile.h"
#include "core/YFileStream.h"
#include "core/YFormatter.h"
#include "text/XmlEscape.h"

namespace {

// Either flag is enough. It is looked at between files and stages, so a copy or download already
// under way is not interrupted by this test.
bool CancelRequested(const Quarrios& manager)
{
    return manager.OfflineCancel.load() || manager.OfflineAbort.load();
}

// The notice of the creation: plain, no title, no further buttons; only logged when silent.
void ShowNotice(Quarrios& manager, const YString& text)
{
    manager.ShowDialogOrLog(text, false, YString(), YString(), YString(), 1);
}

// Compares the plug-in name with the selection, ignoring case. The item named Fonts goes along
// with any selection without being listed, but an empty selection takes nothing, which is why that
// test comes first.
bool IsTaken(const OfflineDataState& state, const PackageItem& item)
{
    if (state.OfflinePlugins.IsEmpty())
        return false;
    if (item.Name.EqualsNoCase(YString("Fonts")))
        return true;
    for (const YString& name : state.OfflinePlugins)
        if (name.EqualsNoCase(item.PluginName))
            return true;
    return false;
}

// The current version first, then (with all versions) every released database version.
YStringArray VersionsOf(const OfflineDataState& state, const PackageItem& item)
{
    YStringArray versions;
    if (!item.Version.IsEmpty())
        versions.Add(item.Version);
    // Without a database element only the item's own version is known, so the list then has one
    // entry, or none when that version is empty.
    if (!state.OfflineAllVersions || item.DatabaseElement == nullptr)
        return versions;
    for (const YElement* child = item.DatabaseElement->firstChild; child != nullptr; child = child->nextSibling) {
        const YString version = child->GetAttributeText("version");
        // The item's own version is already at the front and would otherwise be copied twice. With
        // version 1.2 and children 1.2, 1.1 and 1.0, the last marked beta, the result is 1.2, 1.1.
        if (version.IsEmpty() || version.EqualsNoCase(item.Version))
            continue;
        // An element without the attribute, or with the value 0, counts as released. The item's
        // own version is added above without this test.
        const AttributeNode* beta = child->FindAttribute("beta");
        if (beta != nullptr && beta->value.ToInt64() != 0)
            continue;
        versions.Add(version);
    }
    return versions;
}

bool IsOlderSetup(const YString& name, const YString& setupVersion)
{
    if (name.Find(EditionProductName + YString("_")) < 0)
        return false;
    const bool setupEnding = name.Find(YString("_setup.exe")) >= 0 || name.Find(YString("_setupmac.zip")) >= 0 ||
                             name.Find(YString("_setupmac.pkg")) >= 0;
    return setupEnding && name.Find(setupVersion) < 0;
}

void RemoveOlderSetups(const YString& folder, const YString& setupVersion)
{
    // The names are collected before anything is deleted, so the folder does not change while it
    // is being listed. Each deletion has its own try, so one locked file does not keep the others.
    YStringArray names;
    YFile::GetFileList({.files = true}, folder, folder, names);
    for (const YString& name : names) {
        if (!IsOlderSetup(name, setupVersion))
            continue;
        try {
            YFile::Delete(JoinPath(folder, name));
        } catch (const YException&) {
            // A setup that cannot be deleted stays; nothing depends on its absence.
        }
    }
}

// One setup option of the stage; keepProgress leaves the bar where it is for the first status.
void PutOneSetup(Quarrios& manager, OfflineDataState& state, const YString& name, double step, bool keepProgress)
{
    // The first setup starts the bar at 0.9. With keepProgress the bar continues from the place
    // the previous step left it.
    manager.SetStatus(YString("Downloading setup: ") + name + YString(" ..."), true,
                      keepProgress ? manager.GetProgress() : 0.9);
    YString error;
    DownloadSetup(manager, error, name);
    if (!error.IsEmpty()) {
        // The bar moves on by the same step after a failure. The failure is recorded and not
        // thrown, so the next setup still gets its turn and the final report can list this one.
        manager.SetStatus(YString("Cannot download setup: ") + name + YString("."), true, manager.GetProgress() + step);
        state.OfflineMissingParts.Add(YString("The installer ") + name + YString(" could not be downloaded. ") + error);
    } else {
        manager.SetStatus(YString("Setup: ") + name + YString(" downloaded successfully."), true,
                          manager.GetProgress() + step);
    }
}

// False means cancelled and nothing else. True does not mean that everything was copied: packages
// not found are counted in missing, which the caller has to check. An unacceptable folder or
// version from the data throws and so ends the whole creation.
bool CopyPackages(Quarrios& manager, OfflineDataState& state, int32_t& missing)
{
    for (const std::unique_ptr<PackageItem>& owned : manager.packageItems) {
        if (CancelRequested(manager))
            return false;
        PackageItem& item = *owned;
        if (!IsTaken(state, item))
            continue;
        // The package folder comes from the installation definition and the versions from the
        // installer database: outside data that must stay below the two folders.
        if (!IsSafeRelativePath(item.Path))
            ThrowException(YString("Invalid package folder ") + item.Path + YString(" in the installation data."));
        const YStringArray versions = VersionsOf(state, item);
        const YString source = JoinPath(UserDataFolder, item.Path);
        const YString target = JoinPath(manager.offlineFolder, item.Path);
        for (const YString& version : versions) {
            // Polled for each version too, since one package may bring many large files.
            if (CancelRequested(manager))
                return false;
            const YString fileName = item.GetPackageFileName(version);
            // The version text becomes part of the file name, so it is checked before any path is
            // built from it; a name that led to another folder would take the copy out of the
            // package's own.
            if (!IsBareFileName(fileName))
                ThrowException(YString("Invalid package version ") + version + YString(" of ") + item.Name +
                               YString(" in the installer database."));
            const YString file = JoinPath(source, fileName);
            // A package whose download failed is left out even if a file of that name lies in the
            // cache, as that file may be incomplete or outdated.
            bool failed = false;
            for (const YString& failure : manager.OfflineFailedPackages)
                failed = failed || failure.EqualsNoCase(fileName);
            // The package and its .md5 list are needed together. Counting goes on after a miss, so
            // the notice can give the full number.
            if (failed || !YFile::Exists(file) || !YFile::Exists(file + YString(".md5"))) {
                WriteToLog(YString("Package ") + file + YString(" is not in the package cache, not copied."));
                ++missing;
                continue;
            }
            // Created only once there is a file to copy, so a package with nothing in the cache
            // leaves no empty folder.
            if (!YFile::FolderExists(target))
                YFile::CreatePath(target);
            YFile::CopyOneFile(file, JoinPath(target, fileName));
            YFile::CopyOneFile(file + YString(".md5"), JoinPath(target, fileName + YString(".md5")));
            WriteToLog(YString("File: ") + file + YString(" (+ md5) successfully copied to: ") + target);
        }
    }
    return true;
}

}  // namespace

OfflineDataState& GetOfflineDataState()
{
    static OfflineDataState state;
    return state;
}

void ResetOfflineDataState()
{
    // Assigns a fresh state to the same object, so references obtained earlier stay valid. This
    // also clears fetchSetup and writeFile; a caller that sets them has to do so after the reset.
    GetOfflineDataState() = OfflineDataState();
}

YString OfflineSeparatorLine()
{
    YString line;
    line.AppendRepeated(u'=', 289);
    return line;
}

// Gives the version the form used in setup names: 3.5 becomes 3_5. One dot is replaced and a text
// without a dot is returned unchanged. RemoveOlderSetups needs the same form, or it would take a
// current setup for an old one.
YString SetupVersionText(const YString& newestVersion)
{
    YString text = newestVersion;
    const int32_t dot = text.FindChar(u'.');
    if (dot >= 0) {
        text.Remove(dot, 1);
        text.InsertChar(dot, u'_');
    }
    return text;
}

// For version 3_5 the name ends in _3_5_setup.exe. IsOlderSetup looks for this ending and the
// product name in front, so a change here has to be made there as well.
YString PcSetupName(const YString& setupVersion)
{
    return YFormatter(YString("{0}_{1}_setup.exe")).Arg(EditionProductName).Arg(setupVersion).Result();
}

YString MacSetupName(const YString& setupVersion)
{
    return YFormatter(YString("{0}_{1}_setupmac.zip")).Arg(EditionProductName).Arg(setupVersion).Result();
}

// The outcome is reported through error alone, which is empty on success. No exception from the
// writing step gets out.
void DownloadSetup(Quarrios& manager, YString& error, const YString& setupName)
{
    OfflineDataState& state = GetOfflineDataState();
    // Cleared first, because the download loop runs only while it is empty.
    error = YString();
    const YString file = JoinPath(manager.offlineFolder, setupName);
    const YString companions[2] = {YString(".manifest"), YString(".sig")};
    // Skips the download only if the setup and both companions are there; when one is absent, all
    // three are fetched again.
    if (YFile::FileExists(file) && YFile::FileExists(file + companions[0]) && YFile::FileExists(file + companions[1]))
        return;

    const YString serverPath = YString("/") + EditionFileStem + YString("/") + setupName;
    // Everything is downloaded into memory first, so a failed download leaves the offline folder
    // as it was.
    YMemoryStream setup, manifest, signature;
    // Same order as paths below. The companions come first, so if one cannot be had, the loop
    // stops before the setup itself is requested.
    YMemoryStream* streams[3] = {&manifest, &signature, &setup};
    const YString paths[3] = {serverPath + companions[0], serverPath + companions[1], serverPath};
    for (int32_t i = 0; i < 3 && error.IsEmpty(); ++i) {
        if (state.fetchSetup)
            error = state.fetchSetup(paths[i], *streams[i]);
        else
            DownloadFile(error, paths[i], *streams[i], true, nullptr);
    }
    if (!error.IsEmpty()) {
        WriteToLog(YString("Download error: ") + error + YString(" \nsetup file: ") + setupName);
        return;
    }
    try {
        // The order has to match streams. The setup is written last, so a failure while writing a
        // companion does not put a new setup in place without it.
        const YString targets[3] = {file + companions[0], file + companions[1], file};
        for (int32_t i = 0; i < 3; ++i) {
            // The download leaves the position behind the data it wrote; the copy has to start at
            // the beginning.
            streams[i]->Seek(0, YStream::FromStart);
            if (state.writeFile)
                state.writeFile(targets[i], *streams[i]);
            else
                WriteStreamToFile(targets[i], *streams[i]);
        }
        WriteToLog(YString("Quarrio  installer sucesfully copied to: ") + file);
    } catch (const YException& e) {
        error = YString("Cannot save setup: ") + file + YString(" ") + e.message;
        // A failed save is shown at once and also returned in error, whereas a failed download is
        // only logged here and left to the caller.
        ShowNotice(manager, error);
    }
}

bool PutSetupsIntoOfflineData(Quarrios& manager)
{
    OfflineDataState& state = GetOfflineDataState();
    const YString setupVersion = SetupVersionText(manager.NewestManagerVersion);
    if (CancelRequested(manager))
        return false;
    // Runs whichever setups are chosen, so outdated ones disappear even when neither is wanted.
    RemoveOlderSetups(manager.offlineFolder, setupVersion);
    // The setups share 0.05 of the bar: two steps of 0.025 or a single one of 0.05, which takes it
    // from 0.9 to 0.95 either way.
    const double step = state.IncludePcSetup && state.IncludeMacSetup ? 0.025 : 0.05;
    if (state.IncludePcSetup)
        PutOneSetup(manager, state, PcSetupName(setupVersion), step, false);
    if (CancelRequested(manager))
        return false;
    // Keeps the progress, so the bar does not fall back after the PC setup. If this is the only
    // setup, the bar continues from the 0.9 set by MakeOfflineData.
    if (state.IncludeMacSetup)
        PutOneSetup(manager, state, MacSetupName(setupVersion), step, true);
    return true;
}

bool MakeOfflineData(Quarrios& manager)
{
    OfflineDataState& state = GetOfflineDataState();
    try {
        WriteToLog(OfflineSeparatorLine());
        WriteToLog(YString("\nCopying packages to destination offline folder..."));
        const YString packageFolder = JoinPath(manager.offlineFolder, PackageFolderRecord);
        // Removes the packages of an earlier creation, which would otherwise stay beside the new
        // selection. If that fails, the run continues and the report names the leftovers.
        if (YFile::Exists(packageFolder)) {
            WriteToLog(YString("Target folder: ") + packageFolder + YString(" exists, deleting it."));
            try {
                YFile::DeleteFolderTree(packageFolder);
                WriteToLog(YString("Target folder: ") + packageFolder + YString(" successfully deleted.\n"));
            } catch (const YException& e) {
                ShowNotice(manager,
                           YString("Error deleting target folder: ") + packageFolder + YString(" ") + e.message);
                state.OfflineMissingParts.Add(YString("The old packages in ") + packageFolder +
                                              YString(" could not be deleted."));
            }
        }
        manager.SetStatus(YString("Copying packages to ") + manager.offlineFolder, true, 0.8);

        int32_t missing = 0;
        if (!CopyPackages(manager, state, missing))
            return false;
        // Returns before the database and the setups are written, so a run with missing packages
        // does not renew them.
        if (missing > 0) {
            ShowNotice(manager,
                       YFormatter(YString("{0} installation package(s) could not be downloaded and are missing "
                                          "in the offline installation data.\nPlease create the offline "
                                          "installation data again."))
                           .Arg(missing)
                           .Result());
            return false;
        }
        WriteToLog(YString("\nAll packages successfully copied to target offline folder."));
        manager.SetStatus(YString("All packages successfully copied to target offline folder"), true, 0.9);

        manager.installerDatabase.Save(JoinPath(manager.offlineFolder, DatabaseFileName), true);
        WriteToLog(YString("\nFile INSTALLERDATABASE.ybx successfully copied."));

        if (!PutSetupsIntoOfflineData(manager))
            return false;
        // Asks once more, so a cancel that arrives during the last setup is not returned as
        // success.
        return !CancelRequested(manager);
    } catch (const YException& e) {
        // After a cancel the user gets no error box, but the log and the status still receive the
        // message.
        if (!CancelRequested(manager))
            ShowNotice(manager, YFormatter(YString("Copying the offline installation data to {0} failed.\n\n{1}"))
                                    .Arg(manager.offlineFolder)
                                    .Arg(e.message)
                                    .Result());
        WriteToLog(YString("Copying the offline installation data failed: ") + e.message);
        manager.SetStatus(e.message);
        return false;
    }
}

void ReportCreatedOfflineData(Quarrios& manager)
{
    OfflineDataState& state = GetOfflineDataState();
    // Clears the pending mark before anything is shown, so it is already 0 while the box is open.
    manager.offlineDataReportPending.exchange(0);
    QuarriosView& view = manager.GetView();
    if (state.OfflineMissingParts.IsEmpty()) {
        manager.SetStatus(
            YFormatter(YString("Folder '{0}' containing offline installation data is successfully created!"))
                .Arg(manager.offlineFolder)
                .Result(),
            true, 0);
        // The folder is shown inside mark-up: its own '<' and '&' must stay text.
        view.ShowStyledInformationOkBox(
            YFormatter(YString("Offline installation data successfully created at: <p><p singleline=1><b>{0}</b><p><p>"
                               "Copy this folder i.e. to an external drive, and on the target computer, click the "
                               "<cgreen>Load offline installation data</cgreen> button "))
                .Arg(EscapeXmlText(manager.offlineFolder))
                .Result(),
            YString());
        WriteToLog(YString("Offline folder successfully created!"));
        WriteToLog(OfflineSeparatorLine());
        return;
    }
    manager.SetStatus(
        YFormatter(YString("Folder '{0}' containing offline installation data is created, but some parts are missing."))
            .Arg(manager.offlineFolder)
            .Result(),
        true, 0);
    YString list;
    // Each part brings its own line break, so the list follows the colon directly: two parts A and
    // B give "missing:", then "- A" and "- B" on lines of their own.
    for (const YString& part : state.OfflineMissingParts)
        list += YString("\n- ") + part;
    view.ShowErrorBox(YFormatter(YString("Offline installation data created at:\n{0}\n\nSome parts are missing:{1}\n\n"
                                         "Please create the offline installation data again to include them."))
                          .Arg(manager.offlineFolder)
                          .Arg(list)
                          .Result(),
                      YString());
    WriteToLog(YString("Offline folder created, missing:") + list);
    // Emptied once shown, so the parts do not turn up again in the report of the next creation.
    state.OfflineMissingParts.Free();
}

void BindOfflineDataHooks()
{
    BindCreateOfflineData([](Quarrios& manager) { return MakeOfflineData(manager); });
    BindReportOfflineDataCreated([](Quarrios& manager) { ReportCreatedOfflineData(manager); });
}
