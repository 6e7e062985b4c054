#include "app/startup/ManagerStartup.h"

#include <memory>
#include <unordered_map>

#include "app/catalog/ApplicationValues.h"
#include "app/catalog/DownloadFile.h"
#include "app/catalog/InstallerDatabase.h"
#include "app/catalog/PluginFolders.h"
#include "app/catalog/PluginRecord.h"
#include "app/catalog/QuarriosCatalog.h"
#include "app/catalog/QuarriosView.h"
#include "app/catalog/SelfUpdate.h"
#include "app/engine/Md5Lists.h"
#include "app/engine/PackageInstallation.h"
#include "app/engine/Quarrios.h"
#include "app/engine/QuarriosRetries.h"
#include "app/engine/UninstallDefinitions.h"
#include "app/startup/OfflineDataLoading.h"
#include "app/startup/SettingsFiles.h"
#include "app/startup/StartupReset.h"
#include "core/Paths.h"
#include "core/Upward.h"
#include "core/YException.h"
#include "core/YFile.h"
#include "core/YFileStream.h"
#include "core/YFormatter.h"
#include "core/YLock.h"
#include "text/ChildIndex.h"
#include "text/YElement.h"

const YString ConnectionTestPath(u"/CVPKG/ConnectionTest.pkgm");
const YString ListFolderPath(u"/downloads/corvantamanager/");
const YString NoServerConsoleLine(
    u"Error: Could not establish a connection to the company servers. Please ensure you have an active internet "
    u"connection or configure your firewall/VPN to allow HTTPS traffic on port 443 (TCP).");

namespace {

// Why a list download was not taken.
enum class ListFailure { None, Network, Html, Corrupt };

struct ListNames {
    const char16_t* title;
    const char16_t* fileName;
    bool ybx;
};

const ListNames DefinitionList{u"Could not download the file InstallerDefinition.ybx", u"CVInstallerDefinition.ybx",
                               true};
const ListNames DatabaseList{u"Could not download the list of available packages (INSTALLERDATABASE.xml)",
                             u"CVINSTALLERDATABASE.xml", false};

bool HasContent(const YElement& tree)
{
    return tree.HasChildren() || tree.attributeCount > 0;
}

void ShowErrorUnlessSilent(Quarrios& manager, const YString& text)
{
    if (!SilentRun.load())
        manager.GetView().ShowErrorBox(text, YString());
}

// Downloads one list from the web server and reads it into the tree; on success the downloaded
// stream is left in downloaded (rewound). On a failure the log gets the failure's line and the
// user its message, and the tree is emptied, so that nothing half-read stays in use.
ListFailure DownloadList(Quarrios& manager, const ListNames& names, YElement& tree, YMemoryStream& downloaded)
{
    const YString fileName(names.fileName);
    YString error;
    ListFailure failure = ListFailure::None;
    try {
        DownloadFile(error, ListFolderPath + fileName, downloaded, false, nullptr);
    } catch (const YException& e) {
        error = e.message.IsEmpty() ? YString(u"Unknown error.") : e.message;
    }
    downloaded.Seek(0, YStream::FromStart);
    if (!error.IsEmpty()) {
        failure = ListFailure::Network;
    } else if (fileName.FindNoCase(YString(u".xml")) >= 0 && !SniffDownloadedContent(downloaded)) {
        failure = ListFailure::Html;
    } else {
        try {
            if (names.ybx)
                tree.ReadYBX(downloaded);
            else
                tree.LoadXML(downloaded);
        } catch (const YException&) {
            failure = ListFailure::Corrupt;
        }
        downloaded.Seek(0, YStream::FromStart);
    }
    if (failure == ListFailure::None)
        return failure;

    tree.Clear();
    YString suffix;
    YString reason;
    switch (failure) {
    case ListFailure::Network:
        suffix = YString(u" (Network error: ") + error + YString(u").");
        reason = YString(u".\n\nReason: Connection failed.\nPlease check your internet connection.\nDetails: ") + error;
        break;
    case ListFailure::Html:
        suffix = YString(u" (Downloaded file is not a valid XML / HTML proxy response received).");
        reason = YString(u".\n\nReason: The downloaded file was blocked or modified (received HTML instead of "
                         u"XML).\nPlease check your Firewall, Proxy, or Antivirus settings (e.g., Web Protection).");
        break;
    default:
        suffix = YString(u" (Downloaded stream is corrupted or unparseable).");
        reason = YString(u".\n\nReason: The downloaded file is corrupted or incomplete.\nThis can be caused by "
                         u"network instability or Antivirus content inspection.");
        break;
    }
    const YString title(names.title);
    WriteToLog(title + suffix + YString(u"\n\n"));
    ShowErrorUnlessSilent(manager, title + reason);
    offlineMode = true;
    WriteToLog(YString(u"Switching to offline mode...\n\n"));
    return failure;
}

void LoadDefinitionOffline(Quarrios& manager)
{
    try {
        manager.LoadInstallerDefinition(DefinitionFileName);
    } catch (const YException& e) {
        // The run goes on with what was read: the window then shows no plug-ins.
        WriteToLog(YString(u"Could not load the installation definition in offline mode: ") + e.message);
        ShowErrorUnlessSilent(manager,
                              YString(u"Could not load the installation definition in offline mode.\n\n") + e.message);
    }
}

// The trusted copy of the database, as the definition's: a copy that cannot be read leaves an
// empty database (no packages) rather than ending the run.
void LoadDatabaseOffline(Quarrios& manager)
{
    try {
        LoadInstallerDatabase(manager, PackageFolderRecord, JoinPath(UserDataFolder, DatabaseFileName),
                              DatabaseLoadFailure::Throw);
    } catch (const YException& e) {
        {
            ScopedLock hold(manager.itemsLock);
            for (const auto& item : manager.packageItems)
                item->DatabaseElement = nullptr;
            manager.installerDatabase.Clear();
        }
        WriteToLog(YString(u"Could not load the installer database in offline mode: ") + e.message);
        ShowErrorUnlessSilent(manager,
                              YString(u"Could not load the installer database in offline mode.\n\n") + e.message);
    }
}

void LoadDefinition(Quarrios& manager)
{
    if (offlineMode.load()) {
        LoadDefinitionOffline(manager);
        return;
    }
    YMemoryStream downloaded;
    if (DownloadList(manager, DefinitionList, manager.installerDefinition, downloaded) != ListFailure::None) {
        LoadDefinitionOffline(manager);
        return;
    }
    try {
        // The bytes exactly as they came: the offline start reads them with the same reader.
        WriteStreamToFile(JoinPath(MachineDataFolder, DefinitionFileName), downloaded);
    } catch (const YException& e) {
        WriteToLog(YString(u"Cannot save the trusted copy of InstallerDefinition.ybx: ") + e.message);
    }
}

void LoadDatabase(Quarrios& manager)
{
    if (offlineMode.load()) {
        LoadDatabaseOffline(manager);
        return;
    }
    YElement downloadedTree;
    YMemoryStream downloaded;
    if (DownloadList(manager, DatabaseList, downloadedTree, downloaded) != ListFailure::None) {
        LoadDatabaseOffline(manager);
        return;
    }
    {
        ScopedLock hold(manager.itemsLock);
        for (const auto& item : manager.packageItems)
            item->DatabaseElement = nullptr;
        manager.installerDatabase.Assign(downloadedTree);
    }
    try {
        manager.installerDatabase.Save(JoinPath(UserDataFolder, DatabaseFileName), false, SameBytes::Keep);
    } catch (const YException& e) {
        WriteToLog(YString(u"Could not save INSTALLERDATABASE.ybx. Error: ") + e.message);
    }
}

// Offline mode: a silent run's console gets the fixed line and then, when the connection test
// failed with a reason (a time-out, a refused connection, a bad certificate), that reason, so that
// the last line says why the servers could not be reached.
void ReportMode(Quarrios& manager, const ManagerStartupOptions& options, const YString& reason)
{
    if (!offlineMode.load()) {
        WriteToLog(YString(u"Quarrio is in ONLINE mode."));
        return;
    }
    WriteToLog(YString(u"Quarrio is in OFFLINE mode."));
    if (SilentRun.load()) {
        WriteToLog(NoServerConsoleLine);
        const YString why = reason.IsEmpty() ? YString() : YString(u"The connection test failed: ") + reason;
        if (!why.IsEmpty())
            WriteToLog(why);
        if (!FLCloudRun.load() && options.console != nullptr) {
            options.console->WriteTextLine(NoServerConsoleLine, true);
            if (!why.IsEmpty())
                options.console->WriteTextLine(why, true);
            options.console->Flush();
        }
        if (!UninstallRun.load())
            SilentExitCode = 2;
        return;
    }
    manager.GetView().ShowInformationOkBox(
        YString(u"Could not establish a connection to the Corvanta servers. You might not be connected to the "
                u"internet, or a firewall may be blocking the connection. ") +
            EditionProductName + YString(u" is now running in OFFLINE mode.\n\nPlease visit ") + BrandWebSiteUrl +
            YString(u"/downloads/offline to download the offline installation data."),
        YString());
}

}  // namespace

bool LoadManagerSettings(Quarrios& manager, const YDateTime& now)
{
    const bool existed = LoadStateFiles(manager, now);
    ReadFactoryPath(manager);
    return existed;
}

bool TestServerConnection(YString* reason)
{
    YString error;
    bool reached = false;
    try {
        YMemoryStream received;
        DownloadFile(error, ConnectionTestPath, received, true, nullptr);
        reached = error.IsEmpty() && received.GetLength() > 0;
    } catch (const YException& e) {
        error = e.message;
    }
    if (reason != nullptr)
        *reason = reached ? YString() : error;
    return reached;
}

void LoadCatalogAtStart(Quarrios& manager, const ManagerStartupOptions& options)
{
    MigrateMd5Lists(DownloadFolder);
    if (!SilentRun.load())
        TestDiscWriteAccess(manager);

    YString unreachable;
    offlineMode = !TestServerConnection(&unreachable);

    if (!SilentRun.load()) {
        if (options.checkSelfUpdate)
            options.checkSelfUpdate(manager);
        else
            CheckSelfUpdate(manager);
    }

    LoadDefinition(manager);
    LoadDatabase(manager);
    ReportMode(manager, options, unreachable);

    manager.CreatePathMacros();
    manager.uninstallFolder = JoinPath(UserDataFolder, YString(u"Uninstall"));
    manager.OldUninstallFolder = manager.uninstallFolder;
    manager.MigrateUninstallDefinitions();
    if (HasContent(manager.installerDatabase))
        manager.LoadPackagesAndArchitecture();
}

namespace {

// Whether a package is installed by its uninstall definition, the record of what it put on disc.
bool HasUninstallDefinition(Quarrios& manager, const PackageItem& item)
{
    try {
        return YFile::FileExists(GetUninstallDefinitionPath(manager, item.GetName(), false));
    } catch (const YException&) {
        return false;  // a package name that names no file of the folder
    }
}

// The plug-ins' states when SettingsPlugins.xml could not be read: a plug-in whose package (not
// its presets') has an uninstall definition is installed, at the version its package settings give; the others
// keep the fresh state. Without this the damaged file would show installed plug-ins as missing
// and save that over the truth.
void RebuildPluginStates(Quarrios& manager)
{
    ScopedLock hold(manager.itemsLock);
    for (const auto& item : manager.packageItems) {
        PluginRecord* record = item->Plugin;
        // A preset package alone installs no plug-in.
        if (record == nullptr || item->GetName().FindNoCase(YString(u"-presets")) >= 0 ||
            !HasUninstallDefinition(manager, *item))
            continue;
        record->Installed = true;
        const YString& version =
            item->InstalledPackageVersion.IsEmpty() ? item->Version : item->InstalledPackageVersion;
        if (!version.IsEmpty())
            record->SetVersion(version);
        record->StoreState();
    }
    WriteToLog(FormatText(YString(u"Settings file \"{0}\" was rebuilt from the uninstall definitions."),
                          JoinPath(UserDataFolder, YString(u"SettingsPlugins.xml"))));
}

// The newest version of the database whose package file and trusted MD5 list are still at hand,
// or empty: what an installation recorded by its uninstall definition most likely installed.
YString NewestVersionAtHand(PackageItem& item)
{
    YString newest;
    if (item.DatabaseElement == nullptr)
        return newest;
    // The database lists a package's versions oldest first.
    for (const YElement* child = item.DatabaseElement->firstChild; child != nullptr; child = child->nextSibling) {
        const YString version = child->GetAttributeText("version");
        if (!version.IsEmpty() && FindMd5ListFile(&item, version))
            newest = version;
    }
    return newest;
}

}  // namespace

void RebuildPackageStates(Quarrios& manager)
{
    int32_t installed = 0;
    {
        ScopedLock hold(manager.itemsLock);
        for (const auto& item : manager.packageItems) {
            if (!IsRecordedInstallationOnDisk(manager, item->GetName()))
                continue;
            item->Installed = true;
            // Without its package at hand the version stays open: the update version is taken,
            // as for any package whose state names none.
            const YString version = NewestVersionAtHand(*item);
            item->Downloaded = !version.IsEmpty();
            if (!version.IsEmpty()) {
                item->Version = version;
                item->InstalledPackageVersion = version;
            }
            item->StoreState();
            ++installed;
        }
    }
    if (installed > 0 || manager.packageSettingsUnreadable)
        WriteToLog(FormatText(YString(u"Settings file \"{0}\" was rebuilt from the uninstall definitions ({1} "
                                      u"installed packages)."),
                              JoinPath(UserDataFolder, YString(u"SettingsPackage.xml")), installed));
}

void BuildPluginRecords(Quarrios& manager)
{
    YElement& definition = manager.installerDefinition;
    if (!HasContent(definition))
        return;
    YElement& states = manager.pluginSettings;
    const bool silent = SilentRun.load();

    // The first run reports no plug-in as new: every one would be.
    bool trackNew = false;
    if (!silent)
        for (YElement* state = states.firstChild; state != nullptr && !trackNew; state = state->nextSibling)
            trackNew = state->IsNamed(YString(u"item"));

    // The record of each state element: a plug-in listed again is the same plug-in. The state
    // elements by name, found as the tree's own search would find them, once each.
    std::unordered_map<const YElement*, PluginRecord*> recordOfState;
    ChildAttributeIndex stateOfName(states, YString(u"item"), "name");
    int32_t categoryIndex = 0;
    for (YElement* category = definition.firstChild; category != nullptr; category = category->nextSibling) {
        if (!category->IsNamed(YString(u"category")))
            continue;
        const YString categoryName = category->GetRequiredAttribute("name").ToText();
        // The column limit belongs to the tile grid; a category must still carry it.
        category->GetRequiredAttribute("columns");
        for (YElement* item = category->firstChild; item != nullptr; item = item->nextSibling) {
            if (!item->IsNamed(YString(u"item")))
                continue;
            const AttributeNode* flcOnly = item->FindAttribute("flconly");
            if (flcOnly != nullptr && flcOnly->value.ToInt64() != 0 && !silent)
                continue;
            const AttributeNode* released = item->FindAttribute("released");
            if (released != nullptr && released->value.ToInt64() == 0)
                continue;
            const YString pluginName = item->GetRequiredAttribute("name").ToText();
            const AttributeNode* visual = item->FindAttribute("namevisual");
            const YString displayName = visual != nullptr ? visual->value.ToText() : pluginName;
            if (trackNew && stateOfName.Find(pluginName) == nullptr)
                manager.newPluginNames.Add(displayName);
            YElement* state = stateOfName.GetOrAdd(pluginName);
            if (const auto known = recordOfState.find(state); known != recordOfState.end()) {
                known->second->MorePlaces.push_back({item, categoryName, categoryIndex});
                continue;
            }
            manager.pluginRecords.push_back(
                std::make_unique<PluginRecord>(&manager, item, state, categoryName, categoryIndex));
            recordOfState[state] = manager.pluginRecords.back().get();
            if (silent && AllPluginsRun.load())
                PluginList.Add(pluginName);
            manager.pluginRecords.back()->StoreState();
        }
        ++categoryIndex;
    }
    manager.LinkPackagesToPlugins();
    if (manager.pluginSettingsUnreadable)
        RebuildPluginStates(manager);
}

bool IsPluginHidden(const PluginRecord& record)
{
    const YElement* item = record.DefinitionElement;
    const YElement* category = item != nullptr ? item->parent : nullptr;
    return category != nullptr && category->IsNamed(YString(u"category")) &&
           category->FindAttribute("hidden") != nullptr;
}

void ReportUnknownPluginNames(Quarrios& manager, const ManagerStartupOptions& options)
{
    // Without a catalogue every name would be unknown; the run says why it has none.
    if (!HasContent(manager.installerDefinition))
        return;
    for (const YString& name : PluginList) {
        // An empty piece of a list names nothing; a name given twice is reported once.
        bool skip = name.IsEmpty();
        for (const auto& record : manager.pluginRecords)
            skip = skip || record->Name.EqualsNoCase(name);
        for (const YString& reported : manager.unknownPluginNames)
            skip = skip || reported.EqualsNoCase(name);
        if (skip)
            continue;
        manager.unknownPluginNames.Add(name);
        const YString line = YString(u"Unknown plug-in: ") + name;
        WriteToLog(line);
        if (!FLCloudRun.load() && options.console != nullptr) {
            options.console->WriteTextLine(line, true);
            options.console->Flush();
        }
    }
}

void StartManagerWork(Quarrios& manager, bool packageFileExisted)
{
    // The command line's work, planned here and done by the download thread.
    if (UninstallRun.load()) {
        manager.UninstallAll();
    } else if (HasContent(manager.installerDefinition)) {
        manager.PrepareFlCloudInstall();
        const bool updateStarted = manager.CheckForUpdates(false);
        if (manager.GetView().IsOptionChecked(YString(u"Auto clear packages")))
            manager.AutoClearPackages();
        if (!updateStarted && SilentRun.load())
            manager.InstallChange({});
    }

    manager.StartDownloadThread();
    UpdateOfflineModeControls(manager);
    ApplyTourVersionDefault(manager.packageSettings, packageFileExisted, SilentRun.load());

    if (SilentRun.load()) {
        WriteToLog(YString(u"All Quarrio controls were created successfully."));
        const int32_t code = SilentExitCode.load();
        if (code > 0) {
            WriteToLog(FormatText(YString(u"\nClosing Quarrio, error code: {0}"), code));
            return;
        }
    } else {
        WriteToLog(YString(u"\nQuarrio GUI created successfully."));
    }
    ContinueOfflineLoadAtStartup(manager);
}

void BuildManager(Quarrios& manager, const ManagerStartupOptions& options)
{
    YDateTime now;
    now.SetNow();
    const bool packageFileExisted = LoadManagerSettings(manager, now);
    LoadCatalogAtStart(manager, options);
    if (!manager.upToDate)
        return;  // the run launches the downloaded setup instead
    WriteToLog(YString(u"\nQuarrio up to date: ") + YString::FromInteger(manager.upToDate ? 1 : 0, 10));
    if (manager.packageStatesLost)
        RebuildPackageStates(manager);
    BuildPluginRecords(manager);
    ReportUnknownPluginNames(manager, options);
    RunStartupReset(manager);
    manager.GetView().BuildWindow();
    StartManagerWork(manager, packageFileExisted);
}
