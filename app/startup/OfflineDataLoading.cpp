/*
 * Brings a folder of offline installation data into UserDataFolder, and starts or cancels the
 * download that produces such a folder. A load passes through OnLoadOfflineInstallData: busy
 * check, self-update offer, path check, database replacement, package tree copy, final report; the
 * path check and the two copying stages show their own box and end the load on failure. A
 * self-update splits the load over two runs, with the folder recorded in packageSettings and in a
 * small text file until ContinueOfflineLoadAtStartup picks it up. itemsLock covers the database
 * reload, because that destroys the package items. The download side marks package items first and
 * then sets offlineDataMode, which makes the installer count as busy and turns the next button
 * press into a cancel.
 */
#include "app/startup/OfflineDataLoading.h"

#include <string>
#include <vector>

#include "app/catalog/ApplicationValues.h"
#include "app/catalog/InstallerDatabase.h"
#include "app/catalog/InstallerSignature.h"
#include "app/catalog/PackageItem.h"
#include "app/catalog/QuarriosView.h"
#include "app/engine/Md5Lists.h"
#include "app/engine/Quarrios.h"
#include "app/engine/OfflineDataCreation.h"
#include "core/PathCodec.h"
#include "core/Paths.h"
#include "core/Upward.h"
#include "core/YException.h"
#include "core/YFile.h"
#include "core/YFileStream.h"
#include "core/YFormatter.h"
#include "io/ProgressControls.h"
#include "io/ProgressState.h"
#include "io/ReadAllText.h"
#include "platform/FileSystem.h"
#include "text/NumberText.h"

namespace {

// FindOfflineSetup both matches this ending and subtracts its length to cut out the version, so
// the two uses must stay on the same text.
const YString SetupEnding("_setup.exe");

YString StartupPathFile()
{
    return JoinPath(MachineDataFolder, YString("OfflineDataStartupPath.txt"));
}

// What lstat says of a path: 0 missing, 1 regular file, 2 folder, 3 link, 4 anything else.
int32_t EntryKind(const YString& path)
{
    std::string bytes;
    // A path that cannot be converted counts as special, not as missing, so ListPackageTree logs
    // it before leaving it out.
    if (!PathToSystem(path, bytes))
        return 4;
    platform::FileStatus status;
    if (platform::GetFileStatus(bytes, status) != 0 || !status.exists)
        return 0;
    // Tested before the folder flag: an entry reported as both link and folder must come out as a
    // link, or the walk would enter it.
    if (status.isLink)
        return 3;
    if (status.isFolder)
        return 2;
    return status.isRegular ? 1 : 4;
}

// One entry of the package tree of the offline folder, relative to that folder.
struct TreeEntry {
    // Starts with PackageFolderRecord, so the same text joins to the offline folder as source and
    // to UserDataFolder as target.
    YString relative;
    bool folder = false;
};

YString InvalidPathText(const YString& path)
{
    return YString("Invalid path ") + path + YString(" in the offline installation data.");
}

// Walks the package tree below offlineFolder/relative: regular files and folders are listed,
// links and special files are logged and left out (never entered). A name that is no safe
// relative path throws before anything is copied.
void ListPackageTree(const YString& offlineFolder, const YString& relative, std::vector<TreeEntry>& entries)
{
    YStringArray names;
    // The descent into subfolders is done by the recursion below, one folder at a time, so that a
    // link is recognised before anything behind it is listed. Each name is therefore required to
    // be bare.
    YFile::GetFileListRecursed({.folders = true, .files = true}, JoinPath(offlineFolder, relative), YString(), names);
    for (const YString& name : names) {
        const YString entry = JoinPath(relative, name);
        // Runs before the entry's status is read, so a refused name is not even looked up. The
        // exception ends the whole walk, not just this entry.
        if (!IsBareFileName(name) || !IsSafeRelativePath(entry))
            ThrowException(InvalidPathText(entry));
        const int32_t kind = EntryKind(JoinPath(offlineFolder, entry));
        if (kind == 3 || kind == 4) {
            WriteToLog(YString("Skipped ") + (kind == 3 ? YString("symbolic link ") : YString("special file ")) +
                       entry + YString(" in the offline installation data."));
            continue;
        }
        // The entry vanished after the listing or its status cannot be read; it is dropped without
        // a log line.
        if (kind == 0)
            continue;
        // The folder is pushed before its content is walked, so a parent precedes its children in
        // entries. CopyPackageTree creates folders in this order and relies on it.
        entries.push_back({entry, kind == 2});
        if (kind == 2)
            ListPackageTree(offlineFolder, entry, entries);
    }
}

// The installer database of the folder names the packages and versions that become paths in
// the package cache; each must be a safe relative path. A database that cannot be read here is
// left to the load itself, which reports it.
void CheckDatabasePaths(const YString& databaseFile)
{
    // A local tree used for checking alone; manager.installerDatabase stays untouched until
    // ReloadInstallerDatabase.
    YElement database;
    try {
        database.LoadFile(databaseFile);
    } catch (const YException&) {
        return;
    }
    for (const YElement* packages = database.firstChild; packages != nullptr; packages = packages->nextSibling) {
        for (const YKey& key : {YKey("name"), YKey("path")}) {
            // A missing name or path attribute is accepted, while one that is present is checked
            // even when its text is empty. For versions below, missing and empty are treated alike
            // and skipped.
            const AttributeNode* node = packages->FindAttribute(key);
            if (node != nullptr && !IsSafeRelativePath(node->value.ToText()))
                ThrowException(InvalidPathText(node->value.ToText()));
        }
        for (const YElement* version = packages->firstChild; version != nullptr; version = version->nextSibling) {
            const YString text = version->GetAttributeText("version");
            if (!text.IsEmpty() && !IsSafeRelativePath(text))
                ThrowException(InvalidPathText(text));
        }
    }
}

YString PackageCopyErrorText(const YString& message)
{
    return YString("Cannot copy folder with packages from offline installation folder to:  ") + UserDataFolder +
           YString(" Try to delete the target folder: ") + UserDataFolder + YString(" and then try again. ") + message;
}

bool IsMd5List(const YString& path)
{
    // The length test asks for at least one character before the ending: ".md5" has length 4 and
    // is refused, "a.MD5" has length 5 and is accepted, as case does not matter.
    return path.Length() > 4 && path.Right(4).EqualsNoCase(YString(".md5"));
}

// The reload of the load, under itemsLock: the database from UserDataFolder and the package
// items built from it; with a load error both are left empty.
bool ReloadInstallerDatabase(Quarrios& manager, YString& loadError)
{
    // ReplaceInstallerDatabase already holds itemsLock when it calls this, so the lock has to
    // allow a second entry by the same thread.
    ScopedLock items(manager.itemsLock);
    // Dropped before the package items are destroyed, so that the current item does not go on
    // pointing to one of them.
    SetCurrentItem(nullptr);
    manager.installerDatabase.Clear();
    try {
        // Reads the copy in UserDataFolder, not the offline folder, so the file must have been
        // copied there beforehand.
        YFileStream stream(JoinPath(UserDataFolder, DatabaseFileName), YFileStream::OpenRead);
        manager.installerDatabase.ReadYBX(stream);
        manager.LoadPackagesAndArchitecture();
        return true;
    } catch (const YException& e) {
        loadError = e.message;
    }
    // The exception may have come halfway through reading or building; clearing both keeps a
    // partial database from being paired with partial items.
    manager.installerDatabase.Clear();
    manager.packageItems.clear();
    return false;
}

// The self-update offer of the load: true when a self-update was launched and the load ends.
bool OfferOfflineSetup(Quarrios& manager, const YString& folder)
{
    YString name, version;
    // False means "carry on with the load" throughout this method: no newer setup, an offer
    // declined, or a setup that failed its check. True is returned once the setup has been
    // launched, and the caller then stops before touching the database.
    if (!FindOfflineSetup(folder, name, version))
        return false;
    QuarriosView& view = manager.GetView();
    // With automatic updates on, the user is merely informed; otherwise a "no" leaves the running
    // version in place and the load goes on.
    if (view.IsOptionChecked(YString("Auto installer updates"))) {
        view.ShowInformationOkBox(
            YString("A new version ") + version + YString(" of Quarrio is available. Updating now."), YString());
    } else if (!view.ShowQuestionBox(
                   YFormatter(YString("A new version {0} of Quarrio is available. Would you like to update now?"))
                       .Arg(version)
                       .Result(),
                   true, YString())) {
        return false;
    }
    OfflineDataActions& actions = GetOfflineDataActions();
    const YString setup = JoinPath(folder, name);
    YString error;
    // An installed handler replaces the built-in check completely. Either way the result is an
    // error text, and empty text is what lets the launch go ahead.
    if (actions.verifySetup)
        error = actions.verifySetup(setup, version);
    else
        error = VerifySelfUpdateInstaller(setup, version, ReadInstallerCheckSettings(EditionProductName));
    if (!error.IsEmpty()) {
        WriteToLog(YString("Self update from the offline installation data cancelled: ") + error);
        view.ShowErrorBox(YString("Cannot update Quarrio from the offline installation data, its installer failed "
                                  "verification.\n\n") +
                              error,
                          YString());
        return false;
    }
    // The folder is recorded twice before the launch, because ContinueOfflineLoadAtStartup
    // compares the two records: when they agree, the load resumes without a question.
    manager.packageSettings.SetAttribute(YKey("OfflineDataStartupPath"), folder);
    KeepOfflineDataStartupPath(folder);
    if (actions.launchSetup) {
        actions.launchSetup(setup, version);
    } else {
        InstallerLaunchOptions options;
        options.Checks = ReadInstallerCheckSettings(EditionProductName);
        LaunchSelfUpdateInstaller(setup, version, options);
    }
    manager.GetView().Dismiss(2);
    return true;
}

}  // namespace

OfflineDataActions& GetOfflineDataActions()
{
    // Built on the first call and shared by all callers; its handlers start empty, which selects
    // the default branch wherever they are tested.
    static OfflineDataActions actions;
    return actions;
}

void ResetOfflineDataActions()
{
    // Assigns into the existing object, so references obtained earlier stay valid and see the
    // emptied handlers.
    GetOfflineDataActions() = OfflineDataActions();
}

YString InstallerBusyText()
{
    // ReplaceInstallerDatabase compares its refusal with this text to pick the information box
    // over the error box, so it must be the same on every call.
    return YString("Please wait until the current plugin installation or the download of the offline installation "
                   "data is finished.");
}

bool IsInstallerBusy(Quarrios& manager)
{
    // These values are read without the lock; the package items need it. Once the lock is released
    // the answer is just a snapshot, so a caller that acts on "not busy" must hold itemsLock
    // around both the check and the action, as ReplaceInstallerDatabase does.
    if (manager.offlineDataMode.load() != 0 || manager.pluginJobMode.load() != 0 ||
        manager.packageWorkBusy.load() != 0 || manager.addonWorkBusy.load() != 0 || manager.Installing.load())
        return true;
    ScopedLock hold(manager.itemsLock);
    for (const std::unique_ptr<PackageItem>& item : manager.packageItems)
        if (item->DownloadActive || item->DownloadRequested || item->IsDownloadPending() || item->IsUninstallPending())
            return true;
    return false;
}

YString ReadOfflineDataStartupPath()
{
    try {
        const YString file = StartupPathFile();
        if (!YFile::FileExists(file))
            return YString();
        YFileStream stream(file, YFileStream::OpenRead);
        YString text = ReadAllTextUTF8(stream, true);
        // The line is cut before the trimming. A file holding "  /data/off " and a second line
        // gives "/data/off", while a file that begins with a line break gives empty text.
        for (int32_t i = 0; i < text.Length(); ++i) {
            if (text[i] == u'\n' || text[i] == u'\r') {
                text = text.Left(i);
                break;
            }
        }
        while (!text.IsEmpty() && text[0] <= u' ')
            text.Remove(0, 1);
        while (!text.IsEmpty() && text[text.Length() - 1] <= u' ')
            text.Remove(text.Length() - 1, 1);
        return text;
    } catch (const YException&) {
        return YString();
    }
}

void KeepOfflineDataStartupPath(const YString& path)
{
    try {
        const YString file = StartupPathFile();
        // An empty path means "forget the record"; a file that is already absent is no error.
        if (path.IsEmpty()) {
            if (YFile::Exists(file))
                YFile::Delete(file);
            return;
        }
        const std::string bytes = path.ToUTF8StdString();
        YMemoryStream stream;
        stream.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
        WriteStreamToFile(file, stream);
    } catch (const YException& e) {
        WriteToLog(YString("Cannot keep the offline data folder for the next start: ") + e.message);
    }
}

// name and version are written only for an accepted candidate, so they keep their former values
// when the result is false.
bool FindOfflineSetup(const YString& folder, YString& name, YString& version)
{
    const YString prefix = EditionProductName + YString("_");
    YStringArray names;
    YFile::GetFileList({.files = true}, folder, folder, names);
    bool found = false;
    for (const YString& candidate : names) {
        // The prefix may stand anywhere in the name, as the version is measured from where it was
        // found. With "Prod" as product name, "Prod_1_2_setup.exe" gives start 5 and length 18 -
        // 10 - 5 = 3, so the text is "1_2".
        const int32_t at = candidate.Find(prefix);
        if (at < 0 || !candidate.EndsWith(SetupEnding))
            continue;
        const int32_t start = at + prefix.Length();
        const int32_t length = candidate.Length() - SetupEnding.Length() - start;
        // Prefix and ending can share an underscore: "Prod_setup.exe" gives 14 - 10 - 5 = -1,
        // which Mid must not receive.
        if (length <= 0)
            continue;
        YString text = candidate.Mid(start, length);
        // Just the first underscore becomes a dot: "1_2" turns into "1.2", and "1_2_3" into
        // "1.2_3".
        const int32_t underscore = text.FindChar(u'_');
        if (underscore >= 0) {
            text.Remove(underscore, 1);
            text.InsertChar(underscore, u'.');
        }
        if (!IsNewerVersion(text, ApplicationVersionText))
            continue;
        // A later candidate must be strictly newer than the best so far, so of two files with
        // equal versions the first one listed wins.
        if (found && !IsNewerVersion(text, version))
            continue;
        found = true;
        name = candidate;
        version = text;
    }
    return found;
}

namespace {

// The folder's database must exist and every path of the folder be safe (its package tree listed
// into entries when present); false after the error box.
bool CheckOfflineFolder(QuarriosView& view, const YString& folder, const YString& source, const YString& packageSource,
                        std::vector<TreeEntry>& entries)
{
    if (!YFile::Exists(source)) {
        view.ShowErrorBox(YString("The folder with offline installation data is incomplete; the file ") +
                              DatabaseFileName +
                              YString(" is missing.\nPlease double-check that you have selected the correct folder "
                                      "with the offline installation data for loading.\nIf you are sure the folder "
                                      "path is correct, it is incomplete and you need to download the offline "
                                      "installation data again."),
                          YString());
        return false;
    }

    try {
        CheckDatabasePaths(source);
        // An absent package folder, or a link in its place, passes this check with entries left
        // empty; CopyPackageTree tests the folder again and reports it.
        if (EntryKind(packageSource) == 2)
            ListPackageTree(folder, PackageFolderRecord, entries);
    } catch (const YException& e) {
        WriteToLog(e.message);
        view.ShowErrorBox(PackageCopyErrorText(e.message), YString());
        return false;
    }
    return true;
}

// The folder's database copied into UserDataFolder and the package items rebuilt from it, under
// itemsLock and only while the installer is idle; false after the refusal's or the error's box.
bool ReplaceInstallerDatabase(Quarrios& manager, QuarriosView& view, const YString& source)
{
    YString loadError;
    bool loaded = false;
    YString refusal;
    {
        // Held from the busy check on, so that no work starts between the check and the reload;
        // the boxes are shown only after it is released.
        ScopedLock items(manager.itemsLock);
        // IsInstallerBusy takes itemsLock once more inside this scope, which again needs a lock
        // that the same thread may enter twice.
        if (IsInstallerBusy(manager)) {
            refusal = InstallerBusyText();
        } else {
            try {
                WriteToLog(YString("\nCopying file : ") + source + YString("to user data..."));
                YFile::CopyToFolder(source, UserDataFolder);
                WriteToLog(YString("\nSuccess."));
            } catch (const YException& e) {
                refusal = YString("Cannot copy file ") + DatabaseFileName + YString(" to:  ") + UserDataFolder +
                          YString(" Try to delete the file in target folder.\n") + e.message;
            }
        }
        // An empty refusal means the installer was idle and the copy succeeded. After a failed
        // copy the reload is skipped, so the database and items in memory stay as they were.
        if (refusal.IsEmpty())
            loaded = ReloadInstallerDatabase(manager, loadError);
    }
    if (refusal == InstallerBusyText()) {
        view.ShowInformationOkBox(refusal, YString());
        return false;
    }
    if (!refusal.IsEmpty()) {
        view.ShowErrorBox(refusal, YString());
        return false;
    }
    // Reached with the new file copied but unreadable; ReloadInstallerDatabase has then left the
    // database and the package items empty, and loadError holds the reason.
    if (!loaded) {
        view.ShowErrorBox(YString("Cannot load file ") + DatabaseFileName +
                              YString(", please contact our support, or try creating the offline installation data "
                                      "again.") +
                              loadError,
                          YString());
        return false;
    }
    return true;
}

// The folder's package tree copied below UserDataFolder, its MD5 lists kept as trusted copies,
// under a progress window; false after the error box.
bool CopyPackageTree(Quarrios& manager, QuarriosView& view, const YString& folder, const YString& packageSource,
                     const std::vector<TreeEntry>& entries)
{
    // Owned by this method, so the early returns release the progress window as well.
    std::unique_ptr<ProgressControls> progress =
        view.OpenProgressWindow(YString("Loading offline installation data..."));
    progress->SetStage(YString("Loading offline installation data..."), 0, 1, 0, 0, true);
    manager.LinkPackagesToPlugins();
    WriteToLog(YString("\nCopying folder '(CV)PKG' from : ") + folder + YString("to user data folder: ") +
               UserDataFolder);
    // Checked afresh rather than taken from entries, because an empty list may also come from a
    // package folder that exists but holds nothing.
    if (EntryKind(packageSource) != 2) {
        view.ShowErrorBox(YString("Folder with offline installation data is incomplete: missing folder with packages. "
                                  "\nPlease download the offline installation data again."),
                          YString());
        return false;
    }
    try {
        // entries lists what lies below the package folder but not the folder itself, so it has to
        // be created separately.
        YFile::CreatePath(JoinPath(UserDataFolder, PackageFolderRecord));
        for (const TreeEntry& entry : entries) {
            const YString target = JoinPath(UserDataFolder, entry.relative);
            if (entry.folder)
                YFile::CreatePath(target);
            else
                YFile::CopyOneFile(JoinPath(folder, entry.relative), target);
        }
        // A second pass, begun after every file has been copied: when a copy throws, no MD5 list
        // of this folder has been taken over yet.
        for (const TreeEntry& entry : entries)
            if (!entry.folder && IsMd5List(entry.relative))
                CacheMd5List(true, folder, entry.relative);
        progress->SetStageValue(1, 0, true);
    } catch (const YException& e) {
        view.ShowErrorBox(PackageCopyErrorText(e.message), YString());
        return false;
    }
    progress.reset();
    return true;
}

// The end of a load: the flag, the report, the offline-mode controls and the update check.
void FinishOfflineLoad(Quarrios& manager, QuarriosView& view)
{
    // Set before the controls are refreshed, because UpdateOfflineModeControls reads this flag to
    // enable the installation buttons.
    offlineDataLoaded = true;
    const YString loadedText("Offline installation data has been successfully loaded.");
    view.ShowInformationBox(loadedText, YString());
    manager.SetStatus(loadedText);
    WriteToLog(YString("\nAll mandatory offline installation data successfully loaded."));
    OfflineDataActions& actions = GetOfflineDataActions();
    if (actions.updateOfflineModeControls)
        actions.updateOfflineModeControls(manager);
    else
        UpdateOfflineModeControls(manager);
    // The data is already loaded here, so a failing update check is shown to the user but does not
    // undo the load.
    try {
        manager.CheckForUpdates(true);
    } catch (const YException& e) {
        view.ShowErrorBox(e.message, YString());
    }
}

}  // namespace

void OnLoadOfflineInstallData(Quarrios& manager, const YString& folder)
{
    WriteToLog(YString("\nOnLoadOfflineInstallData(), path: ") + folder);
    QuarriosView& view = manager.GetView();
    // The reload destroys the package items; the download thread must not hold one.
    if (IsInstallerBusy(manager)) {
        view.ShowInformationOkBox(InstallerBusyText(), YString());
        return;
    }

    const YString startupPath = manager.packageSettings.GetAttributeText(YKey("OfflineDataStartupPath"));
    // A recorded path means this load follows a self-update, so no setup is offered again;
    // otherwise the same folder could start another update in place of the load. The record is
    // cleared and saved before the load, so a load that fails is not resumed at the next start.
    if (!startupPath.IsEmpty()) {
        manager.packageSettings.SetAttribute(YKey("OfflineDataStartupPath"), YString());
        manager.SaveStateFiles(1);
    } else if (OfferOfflineSetup(manager, folder)) {
        return;
    }

    const YString source = JoinPath(folder, DatabaseFileName);
    // Every path the folder gives is checked before anything is copied.
    const YString packageSource = JoinPath(folder, PackageFolderRecord);
    std::vector<TreeEntry> entries;
    // The order matters: all paths are checked before the first copy, and the database is replaced
    // before the tree is copied. Each step returning false has already told the user why, and
    // offlineDataLoaded is set in the last step alone.
    if (!CheckOfflineFolder(view, folder, source, packageSource, entries))
        return;
    if (!ReplaceInstallerDatabase(manager, view, source))
        return;
    if (!CopyPackageTree(manager, view, folder, packageSource, entries))
        return;
    FinishOfflineLoad(manager, view);
}

void UpdateOfflineModeControls(Quarrios& manager)
{
    // Outside offline mode the controls are left as they are, not enabled.
    if (!offlineMode.load())
        return;
    QuarriosView& view = manager.GetView();
    view.EnableControl(YString(u"signInItem"), false);
    for (const char16_t* name :
         {u"offlineDataButton", u"offInstallerPcCheck", u"offInstallerMacCheck", u"offlinePluginsButton"})
        view.EnableControl(YString(name), false);
    view.EnableControl(YString(u"loadOfflineDataButton"), true);
    // Read once, so the three installation buttons get the same state.
    const bool loaded = offlineDataLoaded.load();
    for (const char16_t* name : {u"installChangeButton", u"repairButton", u"uninstallAllButton"})
        view.EnableControl(YString(name), loaded);
}

void ContinueOfflineLoadAtStartup(Quarrios& manager)
{
    const YString value = manager.packageSettings.GetAttributeText(YKey("OfflineDataStartupPath"));
    // Leaves both records in place, so a later start that is offline and not silent can still
    // continue the load.
    if (!offlineMode.load() || value.IsEmpty() || SilentRun.load())
        return;
    // A busy installer keeps the record for the next start.
    if (IsInstallerBusy(manager)) {
        manager.GetView().ShowInformationOkBox(InstallerBusyText(), YString());
        return;
    }
    // The file is read and then deleted before the decision, so it can spare the user the question
    // once at most. If it is missing or names another folder, the path in the settings is used
    // only after the user agrees.
    const YString kept = ReadOfflineDataStartupPath();
    KeepOfflineDataStartupPath(YString());
    if (kept.EqualsNoCase(value) ||
        manager.GetView().ShowQuestionBox(
            YString("Continue loading the offline installation data from this folder?\n\n") + value, true, YString()))
        OnLoadOfflineInstallData(manager, value);
}

// --- starting and cancelling the download -------------------------------------------------------

bool CheckOfflineTargetFolder(Quarrios& manager)
{
    QuarriosView& view = manager.GetView();
    if (manager.offlineFolder.IsEmpty()) {
        view.ShowErrorBox(YString("No target folder for offline installation data is set. Please set correct folder "
                                  "first!"),
                          YString());
        return false;
    }
    // An existing folder is used exactly as entered; normalising happens just before creation. The
    // result is stored back into manager.offlineFolder, so later steps and the error text use the
    // path that was tried.
    if (!YFile::FolderExists(manager.offlineFolder)) {
        try {
            manager.offlineFolder = NormalizePath(manager.offlineFolder);
            YFile::CreatePath(manager.offlineFolder);
        } catch (const YException& e) {
            view.ShowErrorBox(YString("Cannot create target folder: ") + manager.offlineFolder +
                                  YString(" Please set folder with offline installation data in different "
                                          "location.\n ") +
                                  e.message,
                              YString());
            return false;
        }
    }
    return true;
}

void CollectOfflineVersions(PackageItem& item)
{
    // Clearing first makes the method repeatable: PrepareOfflinePackages may call it more than
    // once for an item, and the queue must not grow each time.
    item.ClearOfflineVersions();
    if (item.DatabaseElement == nullptr)
        return;
    double sum = 0;
    for (const YElement* child = item.DatabaseElement->firstChild; child != nullptr; child = child->nextSibling) {
        const YString version = child->GetAttributeText("version");
        // The current version is not queued, since its size is added separately at the end.
        if (version.IsEmpty() || version.EqualsNoCase(item.Version))
            continue;
        // A version without the beta attribute counts as released; any non-zero value leaves it
        // out.
        const AttributeNode* beta = child->FindAttribute("beta");
        if (beta != nullptr && beta->value.ToInt64() != 0)
            continue;
        item.QueuedVersions.Add(version);
        // Packages pass 2 GiB: the size is read as a 64-bit integer.
        const AttributeNode* size = child->FindAttribute("size");
        sum += size != nullptr ? static_cast<double>(size->value.ToInt64()) : 0.0;
    }
    if (item.QueuedVersions.IsEmpty())
        return;
    // With current version 1.2 of size 100, an older 1.1 of size 80, a beta 1.3 and a 1.0 without
    // size, 1.1 and 1.0 are queued and the total is 80 + 0 + 100 = 180. When the database gives no
    // positive size for the current version, item.VersionSize stands in for it.
    const double current = item.GetVersionSize(item.Version);
    item.DownloadTotalSize = sum + (current > 0 ? current : item.VersionSize);
}

void PrepareOfflinePackages(Quarrios& manager)
{
    OfflineDataState& state = GetOfflineDataState();
    QuarriosView& view = manager.GetView();
    state.OfflineAllVersions = view.IsOptionChecked(YString("All plugin versions"));
    // The setup options are taken now: the download thread never asks the window.
    state.IncludePcSetup = view.IsOptionChecked(YString("PC installer"));
    state.IncludeMacSetup = view.IsOptionChecked(YString("macOS installer"));
    if (state.OfflineAllVersions)
        WriteToLog(YString("Offline data: including all released versions of the selected plugins."));
    ScopedLock hold(manager.itemsLock);
    for (const std::unique_ptr<PackageItem>& owned : manager.packageItems) {
        PackageItem& item = *owned;
        // Done for every item, chosen or not, so that versions queued for an earlier run do not
        // carry over into this one.
        item.ClearOfflineVersions();
        bool taken = false;
        // Fonts are taken without being selected and are entered in the list of chosen plugins;
        // their further versions are not collected.
        if (item.Name.EqualsNoCase(YString("Fonts"))) {
            state.OfflinePlugins.Add(YString("Fonts"));
            taken = true;
        } else {
            for (const YString& name : state.OfflinePlugins) {
                if (!name.EqualsNoCase(item.PluginName))
                    continue;
                if (state.OfflineAllVersions)
                    CollectOfflineVersions(item);
                taken = true;
            }
        }
        if (!taken)
            continue;
        // The current version first, then the queued ones; only a download, no installation.
        if (item.Version.IsEmpty() && !item.QueuedVersions.IsEmpty()) {
            item.DownloadingVersion = item.QueuedVersions[0];
            item.QueuedVersions.RemoveAt(0);
        }
        // An item with neither version has nothing to fetch and gets no request.
        if (!item.Version.IsEmpty() || !item.DownloadingVersion.IsEmpty()) {
            item.DownloadRequested = true;
            item.InstallRequested = false;
        }
        item.StoreState();
    }
}

void RequestOfflineDataCreation(Quarrios& manager)
{
    PrepareOfflinePackages(manager);
    InitializePkgsProgress(manager, true);
    // Set after the items and the progress are prepared, so whoever sees the non-zero mode finds
    // them ready. From here on IsInstallerBusy returns true.
    manager.offlineDataMode.store(2);
    {
        ProgressState& progress = GetProgressState();
        // OnDownloadOfflineInstallData calls this with itemsLock held, so the order is itemsLock
        // first, then ProgressLock; taking them the other way round elsewhere could deadlock.
        ScopedLock hold(progress.ProgressLock);
        progress.AbortRequested = true;
    }
    manager.EnableActionControls(ActionControls::Disabled, true);
    manager.SaveStateFiles(1);
}

void OnDownloadOfflineInstallData(Quarrios& manager)
{
    QuarriosView& view = manager.GetView();
    if (manager.offlineDataMode.load() != 0) {
        if (!view.ShowQuestionBox(
                YString("Do you really want to cancel the download of the offline installation data?"), false,
                YString()))
            return;
        ScopedLock hold(manager.itemsLock);
        // The run may have ended while the question was open; cancelling then would hit package
        // items that no longer belong to it.
        if (manager.offlineDataMode.load() == 0)
            return;
        manager.OfflineAbort.exchange(true);
        manager.SetOfflineCancel(true);
        for (const std::unique_ptr<PackageItem>& item : manager.packageItems)
            item->CancelRequest();
        return;
    }

    OfflineDataState& state = GetOfflineDataState();
    try {
        // The selection window opens just when nothing is chosen yet; a list that is still empty
        // afterwards means the user picked nothing.
        if (state.OfflinePlugins.IsEmpty()) {
            view.SelectOfflinePlugins(state.OfflinePlugins);
            if (state.OfflinePlugins.IsEmpty()) {
                view.ShowErrorBox(YString("No plugin was selected, so the download of installation data will not be "
                                          "performed.\nPlease select at least one plugin to include in the offline "
                                          "installation data."),
                                  YString());
                return;
            }
        }
        if (!view.ShowQuestionBox(YString("This process takes some time. Do you really want to prepare the folder with "
                                          "offline installation data for another machine? Once it's done, you will be "
                                          "notified."),
                                  false, YString()))
            return;
        if (!CheckOfflineTargetFolder(manager))
            return;
        // Taken after the last question, so no other thread waits on an open box, and held until
        // the request is complete. If something below throws, the lock is released before the
        // error box appears.
        ScopedLock hold(manager.itemsLock);
        WriteToLog(YString("\nOnDownloadOfflineInstallData()"));
        view.SetOfflineButtonCaption(YString("Stop download"));
        // Cleared before the new request is made, or a cancel left from an earlier run would still
        // be set when this one begins. The lists of failed packages and missing parts are emptied
        // for the same reason.
        manager.OfflineAbort.exchange(false);
        manager.SetOfflineCancel(false);
        manager.OfflineFailedPackages.Free();
        state.OfflineMissingParts.Free();
        RequestOfflineDataCreation(manager);
    } catch (const YException& e) {
        view.ShowErrorBox(e.message, YString());
    }
}
