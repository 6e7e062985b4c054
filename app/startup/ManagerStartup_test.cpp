// The construction routine against the HTTPS test server: a full online start on a tiny
// catalogue, the three kinds of failed list downloads, the offline starts from the trusted
// copies (and without them), the plug-in records, a due self-update and the offline-mode
// controls. The manager's clock only advances, so nothing here waits in real time.

#include <gtest/gtest.h>

#include <curl/curl.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/catalog/ApplicationValues.h"
#include "app/catalog/DownloadFile.h"
#include "app/catalog/PackageItem.h"
#include "app/catalog/PluginRecord.h"
#include "app/engine/ManagerTestSupport.h"
#include "app/startup/ManagerStartup.h"
#include "app/startup/OfflineDataLoading.h"
#include "core/CoreTestHelpers.h"
#include "core/Paths.h"
#include "core/YFileStream.h"
#include "io/BindCompressionStreams.h"
#include "io/YHttpClient.h"
#include "testsupport/HttpsTestServer.h"
#include "testsupport/TestCa.h"
#include "testsupport/TestData.h"

namespace {

// These paths must match the addresses the manager requests, since the same constants are used to
// publish the lists and to choose which one fails. The database travels as XML, while its trusted
// copy is a .ybx file, so the two can't be compared byte for byte.
const std::string ListFolder = "/downloads/corvantamanager/";
const std::string DefinitionUrlPath = ListFolder + "CVInstallerDefinition.ybx";
const std::string DatabaseUrlPath = ListFolder + "CVINSTALLERDATABASE.xml";
// Served in place of either list, this page gives two different reports: for the database it is
// recognised as HTML in place of XML, for the definition it counts as a corrupted file.
const std::string HtmlPage = "<!DOCTYPE html><html><body>Please sign in to the network.</body></html>";

// The catalogue: "Effects" (Alpha shown as "Alpha FX", Gamma unreleased, Delta only for silent
// runs) and the hidden "Tools" (Beta), with one package for Alpha and one for Beta. extra names a
// further plug-in, so that two catalogues can be told apart.
void FillDefinition(YElement& root, const std::string& extra = "")
{
    // The caller passes a root without children, because everything is appended. The order of
    // insertion matters: records follow it, so an extra plug-in lands after Delta and before Beta,
    // as in Alpha, Delta, Trusted, Beta for a silent run.
    root.name = "definition";
    YElement* effects = root.AddChild(YString("category"));
    effects->SetAttribute("name", Y("Effects"));
    effects->SetAttribute("columns", 3);
    auto addItem = [](YElement* category, const std::string& name) {
        YElement* item = category->AddChild(YString("item"));
        item->SetAttribute("name", Y(name));
        return item;
    };
    // The visual name differs from the name on purpose. The tests expect the record's Name to stay
    // "Alpha", so lookups by name must not pick up "Alpha FX".
    addItem(effects, "Alpha")->SetAttribute("namevisual", Y("Alpha FX"));
    addItem(effects, "Gamma")->SetAttribute("released", 0);
    addItem(effects, "Delta")->SetAttribute("flconly", 1);
    if (!extra.empty())
        addItem(effects, extra);
    YElement* tools = root.AddChild(YString("category"));
    tools->SetAttribute("name", Y("Tools"));
    tools->SetAttribute("columns", 1);
    // The value 0 shows that the presence of the attribute decides. A reader that tested the
    // number would show Beta, and the IsPluginHidden check of the online start would fail.
    tools->SetAttribute("hidden", 0);  // present: hidden, whatever the value
    addItem(tools, "Beta");
    // Only Alpha and Beta get a package folder. The path "CVPKG/Alpha" is also the folder under
    // which the silent test publishes that package, so the two have to change together.
    for (const char* name : {"Alpha", "Beta"}) {
        YElement* files = root.AddChild(YString("files"));
        files->SetAttribute("path", Y(std::string("CVPKG/") + name));
        files->SetAttribute("flags", Y("global"));
    }
}

// An extra name goes to the end of the list, so the trusted database reads Alpha, Beta, Trusted,
// while the definition with the same extra has it in the first category. The expected lists of the
// tests differ in order for that reason.
void FillDatabase(YElement& root, const std::string& extra = "")
{
    root.name = "database";
    std::vector<std::string> names = {"Alpha", "Beta"};
    if (!extra.empty())
        names.push_back(extra);
    for (const std::string& name : names) {
        YElement* packages = root.AddChild(YString("packages"));
        packages->SetAttribute("name", Y(name));
        YElement* version = packages->AddChild(YString("package"));
        version->SetAttribute("version", Y("1.0"));
        version->SetAttribute("time", Y("2024-01-10 08:00:00"));
        version->SetAttribute("size", 10);
    }
}

// Takes the whole buffer from its start with an explicit length, so zero bytes inside binary YBX
// data survive and the stream's current position plays no part.
std::string Bytes(YMemoryStream& stream)
{
    return std::string(reinterpret_cast<const char*>(stream.GetData()), static_cast<size_t>(stream.GetLength()));
}

// Builds a new tree for each call. The online start compares the stored copy with a second call's
// result, which relies on the same tree being written as the same bytes each time.
std::string DefinitionYbx(const std::string& extra = "")
{
    YElement root;
    FillDefinition(root, extra);
    YMemoryStream stream;
    root.SaveYBX(stream, false);
    return Bytes(stream);
}

std::string DatabaseXml(const std::string& extra = "")
{
    YElement root;
    FillDatabase(root, extra);
    YMemoryStream stream;
    root.WriteXML(stream, XmlLayout::Indented);
    return Bytes(stream);
}

std::vector<std::string> RecordNames(Quarrios& manager)
{
    std::vector<std::string> names;
    for (const auto& record : manager.pluginRecords)
        names.push_back(U(record->Name));
    return names;
}

// Reads the name of each direct child whatever its element name, so it serves the database's
// "packages" elements and the "item" elements of SettingsPlugins.xml alike.
std::vector<std::string> DatabaseNames(const YElement& database)
{
    std::vector<std::string> names;
    for (const YElement* child = database.firstChild; child != nullptr; child = child->nextSibling)
        names.push_back(U(child->GetAttributeText("name")));
    return names;
}

class ManagerStartupTest : public ManagerTest {
protected:
    // libcurl's global set-up runs once, before the first test of the suite creates its server and
    // its manager, and so before their threads can use the library.
    static void SetUpTestSuite() { curl_global_init(CURL_GLOBAL_DEFAULT); }

    void SetUp() override
    {
        // The base fixture comes first because it supplies the manager, the view and the folders
        // used below. The globals are saved before they are overwritten, so that TearDown can put
        // back the values found here.
        ManagerTest::SetUp();
        BindCompressionStreams();
        ResetOfflineDataActions();
        savedDownloadServer = DownloadServerUrl;
        savedWebSite = BrandWebSiteUrl;
        savedDownloadFolder = DownloadFolder;
        savedPlugins = PluginList;
        savedLoaded = offlineDataLoaded.load();
        savedAllPlugins = AllPluginsRun.load();
        savedFlCloud = FLCloudRun.load();
        DownloadServerUrl = Y(server.Url(""));
        BrandWebSiteUrl = Y(server.Url(""));
        PluginList = YStringArray();
        offlineDataLoaded = false;
        AllPluginsRun = false;
        FLCloudRun = false;
        const std::string caFile = testsupport::TestCa::Shared().CaFile();
        // The hook runs later, whenever a download client is prepared, so it holds its own copy of
        // the path; a reference to the local string would dangle once SetUp returns. It makes
        // libcurl check the server's certificate against the test authority, without which the
        // HTTPS transfers would fail.
        GetDownloadClientSetup() = [caFile](YHttpClient& client) {
            curl_easy_setopt(client.GetHandle(), CURLOPT_CAINFO, caFile.c_str());
        };
        // The default only counts its calls and leaves upToDate alone, so the construction carries
        // on. A test that needs a due update replaces this callback.
        options.checkSelfUpdate = [this](Quarrios&) { ++selfUpdateChecks; };
        options.console = &console;
        // The reachability file needs some content: with an empty one the start goes offline even
        // though the server answers, which the silent offline test uses as a case of its own.
        server.AddFile("/CVPKG/ConnectionTest.pkgm", "reachable");
        server.AddFile(DefinitionUrlPath, DefinitionYbx());
        server.AddFile(DatabaseUrlPath, DatabaseXml());
    }
    void TearDown() override
    {
        // The thread has to end before the base fixture is torn down and the globals are restored,
        // since until then it may still use the manager, the folders and the server addresses.
        manager->StopDownloadThread();
        ManagerTest::TearDown();
        GetDownloadClientSetup() = nullptr;
        ResetOfflineDataActions();
        DownloadServerUrl = savedDownloadServer;
        BrandWebSiteUrl = savedWebSite;
        DownloadFolder = savedDownloadFolder;
        PluginList = savedPlugins;
        offlineDataLoaded = savedLoaded;
        AllPluginsRun = savedAllPlugins;
        FLCloudRun = savedFlCloud;
    }

    std::string DefinitionCopy() const { return env.machineData + "/CVInstallerDefinition.ybx"; }
    std::string DatabaseCopy() const { return env.userData + "/CVINSTALLERDATABASE.ybx"; }

    // Trusted copies of a catalogue that also holds the plug-in "Trusted".
    void WriteTrustedCopies()
    {
        // The extra plug-in "Trusted" is the marker that tells a copy from a download. The
        // server's lists never contain it, so finding it in a result proves that the result was
        // read from the copy.
        env.temp.Write("machine-data/CVInstallerDefinition.ybx", DefinitionYbx("Trusted"));
        YElement database;
        FillDatabase(database, "Trusted");
        database.Save(Y(DatabaseCopy()), false);
    }
    // No server answers at the address any more.
    void CloseServers()
    {
        // The test server itself keeps running; only the two addresses move to a port where
        // nothing listens. A later round can therefore go back online by setting them to the
        // server's address again.
        const std::string closed = "https://127.0.0.1:" + std::to_string(testsupport::HttpsTestServer::ClosedPort());
        DownloadServerUrl = Y(closed);
        BrandWebSiteUrl = Y(closed);
    }

    // The index of the first log line equal to text after position from; -1 when none.
    int64_t LogIndex(const std::string& text, int64_t from = 0)
    {
        // Works on a snapshot of the log and compares whole lines, line breaks included. A from of
        // -1, the result of a search that failed, becomes a huge index when cast, so the loop
        // doesn't run and the next search fails as well.
        const std::vector<std::string> lines = log.Get();
        for (size_t i = static_cast<size_t>(from); i < lines.size(); ++i)
            if (lines[i] == text)
                return static_cast<int64_t>(i);
        return -1;
    }
    bool Logged(const std::string& part) { return log.Contains(part); }
    std::string ConsoleText() { return Bytes(console); }

    testsupport::HttpsTestServer server;
    ManagerStartupOptions options;
    YMemoryStream console;
    int32_t selfUpdateChecks = 0;

private:
    YString savedDownloadServer;
    YString savedWebSite;
    YString savedDownloadFolder;
    YStringArray savedPlugins;
    bool savedLoaded = false;
    bool savedAllPlugins = false;
    bool savedFlCloud = false;
};

// --- online ------------------------------------------------------------------------------------

TEST_F(ManagerStartupTest, OnlineStartKeepsTrustedCopiesBuildsTheCatalogueAndStartsTheThread)
{
    // The window is built from the records after the reset wrote the state files, before the
    // command-line work and the download thread.
    size_t recordsAtBuild = 0;
    // The starting values are the opposite of what is expected (0 records, no reset, a thread
    // running), so the checks below also fail if the window is never built and the callback never
    // runs.
    bool resetBeforeBuild = false;
    bool threadBeforeBuild = true;
    // The callback writes to locals of this test by reference, so it must not run after the test
    // body. The second manager further down only loads the catalogue and the records and builds no
    // window.
    view.whenBuilt = [&] {
        recordsAtBuild = manager->pluginRecords.size();
        resetBeforeBuild = YFile::Exists(Y(env.userData + "/SettingsPlugins.xml"));
        threadBeforeBuild = manager->downloadThread.HasSystemThread();
    };
    BuildManager(*manager, options);
    EXPECT_EQ(view.windowsBuilt, 1);
    EXPECT_EQ(recordsAtBuild, 2u);
    EXPECT_TRUE(resetBeforeBuild);
    EXPECT_FALSE(threadBeforeBuild);

    EXPECT_FALSE(offlineMode.load());
    EXPECT_TRUE(manager->upToDate);
    EXPECT_EQ(selfUpdateChecks, 1);
    // The message after the check is evaluated only when the check fails, and then there is at
    // least one box, so front() never reads an empty list.
    EXPECT_TRUE(view.boxes.empty()) << view.boxes.front().content;
    EXPECT_TRUE(manager->downloadThread.HasSystemThread());
    // The construction's lines, in order.
    int64_t at = 0;
    for (const char* line : {"Quarrio is in ONLINE mode.", "\nQuarrio up to date: 1", "\nStarting download thread ...",
                             "Download thread started.", "\nQuarrio GUI created successfully."}) {
        // Each search starts at the line found before, which enforces the order. The expected
        // lines differ from each other, so the previous line can't match a second time.
        at = LogIndex(line, at);
        EXPECT_GE(at, 0) << "missing or out of order: " << line;
        // After a missing line the search begins again at 0. With -1 left in place the following
        // lines would be reported missing too, which would hide the one that really is.
        at = std::max<int64_t>(at, 0);
    }

    // The definition's copy holds the downloaded bytes; the database's copy loads.
    EXPECT_EQ(testsupport::ReadFileBytes(DefinitionCopy()), DefinitionYbx());
    YElement stored;
    stored.LoadFile(Y(DatabaseCopy()));
    EXPECT_EQ(DatabaseNames(stored), (std::vector<std::string>{"Alpha", "Beta"}));

    // Records of the shown plug-ins, in definition order, with their packages linked.
    EXPECT_EQ(RecordNames(*manager), (std::vector<std::string>{"Alpha", "Beta"}));
    // Categories count from 0 and hidden ones count too: Effects is 0 and Tools is 1, even though
    // Tools is never shown.
    EXPECT_EQ(manager->pluginRecords[1]->CategoryIndex, 1);
    EXPECT_FALSE(IsPluginHidden(*manager->pluginRecords[0]));
    EXPECT_TRUE(IsPluginHidden(*manager->pluginRecords[1]));
    // A wrong number of items must stop the test here, because the next lines index the list. Each
    // package item has to point at the very record object the manager owns, not at an equal one.
    ASSERT_EQ(manager->packageItems.size(), 2u);
    EXPECT_EQ(manager->packageItems[0]->Plugin, manager->pluginRecords[0].get());
    EXPECT_EQ(manager->packageItems[1]->Plugin, manager->pluginRecords[1].get());
    // The reset wrote both state files.
    YElement plugins;
    plugins.LoadFile(Y(env.userData + "/SettingsPlugins.xml"));
    EXPECT_EQ(DatabaseNames(plugins), (std::vector<std::string>{"Alpha", "Beta"}));
    EXPECT_TRUE(testsupport::ReadFileBytes(env.userData + "/SettingsPackage.xml").size() > 0);

    // The next start without servers reads the same catalogue from the copies.
    manager->StopDownloadThread();
    manager = std::make_unique<Quarrios>();
    manager->BindView(&view);
    CloseServers();
    LoadCatalogAtStart(*manager, options);
    BuildPluginRecords(*manager);
    EXPECT_TRUE(offlineMode.load());
    EXPECT_EQ(RecordNames(*manager), (std::vector<std::string>{"Alpha", "Beta"}));
    EXPECT_EQ(DatabaseNames(manager->installerDatabase), (std::vector<std::string>{"Alpha", "Beta"}));
}

TEST_F(ManagerStartupTest, SilentOnlineStartInstallsEveryPluginOnTheDownloadThread)
{
    std::map<std::string, std::string> payloads;
    for (const char* name : {"Alpha", "Beta"}) {
        const std::string file = std::string(name) + "_1.0.pkgm";
        // The right side is evaluated before the new entry is inserted, so Alpha gets pattern 7
        // and Beta pattern 8. Different contents make a package stored under the wrong name show
        // up as incomplete.
        payloads[name] = testsupport::PatternBytes(1500, static_cast<uint32_t>(payloads.size() + 7));
        // The list has one value per line: the file name, its size, the block size, then one MD5
        // digest per block. For Alpha it begins "Alpha_1.0.pkgm", "1500", "1048576".
        std::string list = file + "\n" + std::to_string(payloads[name].size()) + "\n1048576\n";
        for (const std::string& digest : testsupport::BlockMd5Hex(payloads[name]))
            list += digest + "\n";
        server.AddFile("/CVPKG/" + std::string(name) + "/" + file, payloads[name]);
        server.AddFile("/CVPKG/" + std::string(name) + "/" + file + ".md5", list);
    }
    std::mutex installedLock;
    std::vector<std::string> installed;
    // Stands in for the real installation and runs on the download thread. It compares the file on
    // disc with the payload, and a suffix is added on a mismatch or an uninstallation, so the
    // plain names expected below also prove complete downloads and the right action.
    manager->InstallPackage = [&](Quarrios&, PackageItem* item, PackageAction action, float) {
        const bool uninstall = action == PackageAction::Uninstall;
        {
            // The lock covers only the shared list and is released before OnInstalled, so the
            // manager's own work on the item never runs while the test's mutex is held.
            std::lock_guard<std::mutex> hold(installedLock);
            const bool complete = testsupport::ReadFileBytes(U(item->LocalFilePath)) == payloads[U(item->Name)];
            installed.push_back(U(item->Name) + (uninstall ? " uninstalled" : complete ? "" : " incomplete"));
        }
        item->OnInstalled();
    };
    // A run that never ends is stopped, so that a fault fails instead of hanging.
    std::atomic<int64_t> sleeps{0};
    // Sleeping moves the test clock forward and gives up the processor, so long waits pass at
    // once. The stop is requested exactly once, at the 200000th sleep, and the check after the run
    // then fails because the count is no longer below that limit.
    manager->clock.sleep = [&](int64_t milliseconds) {
        now += milliseconds;
        if (++sleeps == 200000)
            manager->downloadThread.stopCounter.fetch_add(1);
        std::this_thread::yield();
    };
    SilentRun = true;
    AllPluginsRun = true;

    BuildManager(*manager, options);
    // A silent run ends its thread by itself, so the test polls until the thread is done. The
    // state file and the exit code are read only after that, when nothing changes them any more.
    while (!manager->downloadThread.Wait(0))
        std::this_thread::yield();

    EXPECT_LT(sleeps.load(), 200000) << "the run did not end by itself";
    // A silent run skips the check for a newer manager, yet the log still has to say that the
    // manager is up to date.
    EXPECT_EQ(selfUpdateChecks, 0);
    EXPECT_EQ(SilentExitCode.load(), 0);
    EXPECT_TRUE(ConsoleText().empty());
    {
        std::lock_guard<std::mutex> hold(installedLock);
        EXPECT_EQ(installed, (std::vector<std::string>{"Alpha", "Beta"}));
    }
    int64_t at = 0;
    // The last line differs from that of a start with a window, which reports the GUI as created.
    for (const char* line : {"Quarrio is in ONLINE mode.", "\nQuarrio up to date: 1", "\nStarting download thread ...",
                             "Download thread started.", "All Quarrio controls were created successfully."}) {
        at = LogIndex(line, at);
        EXPECT_GE(at, 0) << "missing or out of order: " << line;
        at = std::max<int64_t>(at, 0);
    }
    YElement plugins;
    plugins.LoadFile(Y(env.userData + "/SettingsPlugins.xml"));
    for (const char* name : {"Alpha", "Beta"}) {
        const YElement* state = plugins.FindSubItemWithAttribute(YString("item"), "name", Y(name));
        ASSERT_NE(state, nullptr) << name;
        EXPECT_EQ(U(state->GetAttributeText("Installed")), "1") << name;
    }
}

TEST_F(ManagerStartupTest, DueSelfUpdateEndsTheConstructionAfterTheCatalogue)
{
    // This callback replaces the counting one and clears upToDate. The catalogue is already loaded
    // at that point, hence the two package items, but records, window, state files and thread must
    // all be left out.
    options.checkSelfUpdate = [](Quarrios& manager) { manager.upToDate = false; };
    BuildManager(*manager, options);

    EXPECT_EQ(manager->packageItems.size(), 2u);
    EXPECT_TRUE(manager->pluginRecords.empty());
    EXPECT_EQ(view.windowsBuilt, 0);
    EXPECT_FALSE(manager->downloadThread.HasSystemThread());
    EXPECT_FALSE(Logged("Quarrio up to date"));
    EXPECT_FALSE(YFile::Exists(Y(env.userData + "/SettingsPlugins.xml")));
}

// --- failed list downloads ------------------------------------------------------------------------

TEST_F(ManagerStartupTest, FailedListDownloadSwitchesToTheTrustedCopies)
{
    // Exactly one list fails in each case. A status other than 0 makes the server answer with that
    // error; with 0 it sends the body successfully, so the fault lies in the content alone.
    struct Case {
        const char* name;
        bool definition;  // which list fails (the other one downloads)
        int status;       // an error status, or 0 for the body below
        std::string body;
        const char* logSuffix;
        const char* reason;
    };
    const std::string whole = DatabaseXml();
    // Cuts the XML inside an attribute value: name=" has 6 characters, so 8 characters from the
    // match leaves the text ending in name="Al. It still begins as XML, so it passes as no HTML
    // page and fails only when parsed.
    const std::string truncated = whole.substr(0, whole.find("name=\"Alpha") + 8);
    const Case cases[] = {
        {"definition, error status", true, 500, "", " (Network error: ", "Reason: Connection failed."},
        // The definition is never content-tested: an HTML page only fails as unreadable YBX.
        {"definition, HTML page", true, 0, HtmlPage, " (Downloaded stream is corrupted or unparseable).",
         "Reason: The downloaded file is corrupted or incomplete."},
        {"definition, corrupt body", true, 0, "YBX? no, just some bytes", " (Downloaded stream is corrupted",
         "Reason: The downloaded file is corrupted or incomplete."},
        {"database, error status", false, 404, "", " (Network error: ", "Reason: Connection failed."},
        {"database, HTML page", false, 0, HtmlPage,
         " (Downloaded file is not a valid XML / HTML proxy response received).",
         "Reason: The downloaded file was blocked or modified (received HTML instead of XML)."},
        {"database, corrupt body", false, 0, truncated, " (Downloaded stream is corrupted or unparseable).",
         "Reason: The downloaded file is corrupted or incomplete."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        manager = std::make_unique<Quarrios>();
        manager->BindView(&view);
        view.boxes.clear();
        view.errorBoxes.clear();
        // The previous round ended in offline mode. Without this reset the new round would not
        // begin as an online start, and its downloads would not be put to the test.
        offlineMode = false;
        // The copies are written anew in each round, because a list that downloads well replaces
        // its copy. After a round in which only the database fails, the definition's copy would no
        // longer hold "Trusted".
        WriteTrustedCopies();
        const std::string failingCopy = c.definition ? DefinitionCopy() : DatabaseCopy();
        const std::string copyBefore = testsupport::ReadFileBytes(failingCopy);
        const std::string failing = c.definition ? DefinitionUrlPath : DatabaseUrlPath;
        // Both lists are made good and old faults removed before one of them is broken. The order
        // matters: clearing the faults after SetFault would undo the failure this round is about.
        server.AddFile(DefinitionUrlPath, DefinitionYbx());
        server.AddFile(DatabaseUrlPath, DatabaseXml());
        server.ClearFaults();
        if (c.status != 0)
            server.SetFault(failing, testsupport::Fault::Answer(c.status));
        else
            server.AddFile(failing, c.body);
        // The log is not cleared between rounds, so the searches start at its present end;
        // otherwise the lines of an earlier round would satisfy the checks of this one.
        const int64_t logStart = static_cast<int64_t>(log.Get().size());

        LoadCatalogAtStart(*manager, options);
        BuildPluginRecords(*manager);

        const std::string title = c.definition
                                      ? "Could not download the file InstallerDefinition.ybx"
                                      : "Could not download the list of available packages (INSTALLERDATABASE.xml)";
        bool lineFound = false;
        const std::vector<std::string> lines = log.Get();
        for (size_t i = static_cast<size_t>(logStart); i < lines.size(); ++i)
            lineFound = lineFound || (lines[i].rfind(title + c.logSuffix, 0) == 0 && lines[i].size() > 2 &&
                                      lines[i].substr(lines[i].size() - 2) == "\n\n");
        EXPECT_TRUE(lineFound);
        EXPECT_GE(LogIndex("Switching to offline mode...\n\n", logStart), 0);
        EXPECT_GE(LogIndex("Quarrio is in OFFLINE mode.", logStart), 0);
        EXPECT_TRUE(offlineMode.load());
        // One failure gives one message: the switch to offline mode must not bring up a second box
        // for the other list.
        ASSERT_EQ(view.errorBoxes.size(), 1u);
        EXPECT_EQ(view.errorBoxes[0].rfind(title + ".\n\n", 0), 0u) << view.errorBoxes[0];
        EXPECT_NE(view.errorBoxes[0].find(c.reason), std::string::npos) << view.errorBoxes[0];

        // Both lists come from the trusted copies from the failure on; a bad download never
        // replaces a copy.
        if (c.definition) {
            // Checked only where the definition fails, since in the database rounds the definition
            // itself downloads without a fault. Delta is absent because this is no silent run, and
            // Gamma because it is not released.
            EXPECT_EQ(RecordNames(*manager), (std::vector<std::string>{"Alpha", "Trusted", "Beta"}));
        }
        EXPECT_EQ(DatabaseNames(manager->installerDatabase), (std::vector<std::string>{"Alpha", "Beta", "Trusted"}));
        EXPECT_EQ(testsupport::ReadFileBytes(failingCopy), copyBefore);
    }
}

// --- offline starts -------------------------------------------------------------------------------

TEST_F(ManagerStartupTest, SilentStartWithoutServersReportsOfflineAndEndsWithCode2)
{
    // An offline silent run ends with code 2 whether or not there are copies. Only the
    // uninstallation, which needs no download, keeps code 0.
    struct Case {
        const char* name;
        bool copies;
        bool uninstall;
        bool emptyTestFile;  // the server answers, but the reachability file is empty
        int32_t exitCode;
        std::vector<std::string> records;
    };
    const Case cases[] = {
        {"copies", true, false, false, 2, {"Alpha", "Delta", "Trusted", "Beta"}},
        {"copies, /uninstall", true, true, false, 0, {"Alpha", "Delta", "Trusted", "Beta"}},
        {"empty reachability file", true, false, true, 2, {"Alpha", "Delta", "Trusted", "Beta"}},
        {"no copies", false, false, false, 2, {}},
    };
    SilentRun = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        manager = std::make_unique<Quarrios>();
        manager->BindView(&view);
        // The exit code is a global that outlives the manager. Left at 2 by the round before, it
        // would break the /uninstall case, which expects 0.
        SilentExitCode = 0;
        UninstallRun = c.uninstall;
        AllPluginsRun = true;
        // A silent run without names fills this list with the plug-ins it found, so it has to be
        // emptied or the next round would start with names given.
        PluginList = YStringArray();
        console.FreeBuffer();
        // Both folders are emptied and created again, so that neither trusted copies nor state
        // files pass from one round to the next. The round without copies depends on this.
        YFile::DeleteFolderTree(Y(env.userData));
        YFile::DeleteFolderTree(Y(env.machineData));
        YFile::CreatePath(Y(env.userData));
        YFile::CreatePath(Y(env.machineData));
        if (c.copies)
            WriteTrustedCopies();
        if (c.emptyTestFile) {
            // The round before pointed the addresses at a closed port, so they are set back to the
            // server here before its reachability file is replaced by an empty one.
            DownloadServerUrl = Y(server.Url(""));
            BrandWebSiteUrl = Y(server.Url(""));
            server.AddFile("/CVPKG/ConnectionTest.pkgm", "");
        } else {
            CloseServers();
        }
        const int64_t logStart = static_cast<int64_t>(log.Get().size());

        ASSERT_NO_THROW(BuildManager(*manager, options));

        EXPECT_TRUE(offlineMode.load());
        EXPECT_EQ(SilentExitCode.load(), c.exitCode);
        EXPECT_EQ(RecordNames(*manager), c.records);
        // A server that is not there is named as the reason on the last line; one that answers
        // with an empty file has no transfer error to name.
        const std::string fixed = U(NoServerConsoleLine) + "\n";
        const std::string reason = "The connection test failed: ";
        if (c.emptyTestFile) {
            EXPECT_EQ(ConsoleText(), fixed);
        } else {
            const std::string text = ConsoleText();
            // Demands exactly two lines: the fixed one, then the reason with at least one
            // character of detail. The first line break after the fixed line has to be the last
            // character of the text, which rules out a third line.
            EXPECT_TRUE(text.starts_with(fixed + reason) && text.size() > fixed.size() + reason.size() + 1 &&
                        text.ends_with("\n") && text.find('\n', fixed.size()) == text.size() - 1)
                << text;
            EXPECT_TRUE(Logged(reason));
        }
        const int64_t offline = LogIndex("Quarrio is in OFFLINE mode.", logStart);
        EXPECT_GE(offline, 0);
        // Each search starts where the one before ended, so the offline line has to precede the
        // line that also goes to the console.
        EXPECT_GE(LogIndex(U(NoServerConsoleLine), offline), 0);
        EXPECT_FALSE(manager->downloadThread.HasSystemThread());
        if (c.uninstall) {
            // Only the uninstallation was planned; with nothing installed the run quits at start.
            EXPECT_EQ(manager->quitAtStart, 1);
            EXPECT_TRUE(Logged("Error: No pkg is installed"));
        }
        if (c.exitCode > 0) {
            const int64_t created = LogIndex("All Quarrio controls were created successfully.", offline);
            EXPECT_GE(created, 0);
            EXPECT_GE(LogIndex("\nClosing Quarrio, error code: 2", created), 0);
        }
        if (!c.copies) {
            EXPECT_TRUE(Logged("Could not load the installation definition in offline mode: "));
            EXPECT_TRUE(Logged("Could not load the installer database in offline mode: "));
            // With neither server nor copies the construction must go through without an exception
            // and leave the database empty, rather than filled in part.
            EXPECT_FALSE(manager->installerDatabase.HasChildren());
        }
        EXPECT_TRUE(view.boxes.empty());
    }
}

// --- plug-in records ------------------------------------------------------------------------------

TEST_F(ManagerStartupTest, RecordsFollowTheRunAndReportNewPluginsAfterTheFirstRun)
{
    struct Case {
        const char* name;
        bool silent;
        bool earlierStates;  // SettingsPlugins.xml already knew Alpha
        std::vector<std::string> records;
        std::vector<std::string> newNames;
        std::vector<std::string> commandLine;  // the silent run's list without names
    };
    const Case cases[] = {
        {"first run", false, false, {"Alpha", "Beta"}, {}, {}},
        {"later run", false, true, {"Alpha", "Beta"}, {"Beta"}, {}},
        {"silent, no names given", true, true, {"Alpha", "Delta", "Beta"}, {}, {"Alpha", "Delta", "Beta"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        manager = std::make_unique<Quarrios>();
        manager->BindView(&view);
        SilentRun = c.silent;
        AllPluginsRun = c.silent;
        // The third case checks that the run itself fills this list, so each case has to start
        // with an empty one.
        PluginList = YStringArray();
        FillDefinition(manager->installerDefinition);
        if (c.earlierStates)
            manager->pluginSettings.GetOrAddSubItemWithAttribute(YString("item"), "name", Y("Alpha"));

        BuildPluginRecords(*manager);

        EXPECT_EQ(RecordNames(*manager), c.records);
        std::vector<std::string> newNames;
        for (const YString& name : manager->newPluginNames)
            newNames.push_back(U(name));
        EXPECT_EQ(newNames, c.newNames);
        std::vector<std::string> listed;
        for (const YString& name : PluginList)
            listed.push_back(U(name));
        EXPECT_EQ(listed, c.commandLine);
        // Every shown plug-in has its state element, written by the record.
        for (const std::string& name : c.records) {
            const YElement* state = manager->pluginSettings.FindSubItemWithAttribute(YString("item"), "name", Y(name));
            ASSERT_NE(state, nullptr) << name;
            // Only the presence of the attribute is checked. It has to exist even for a plug-in
            // that isn't installed, and for those the definition lists but the state file has
            // never known.
            EXPECT_NE(state->FindAttribute("Installed"), nullptr) << name;
        }
    }
}

// Names on the command line that no plug-in record has are said once each, whatever their case;
// an empty piece of a list names nothing. A run for the store says nothing on the console, and
// without a catalogue no name is judged.
TEST_F(ManagerStartupTest, UnknownPluginNamesAreReportedOnceEach)
{
    // The cases separate the three places a name is reported: the manager's list, the log and the
    // console. A run for the store leaves out only the console, so the names are still expected in
    // the other two.
    struct Case {
        const char* name;
        bool flCloud;
        bool catalogue;
        std::vector<std::string> unknown;
        std::string console;
    };
    const Case cases[] = {
        {"silent run",
         false,
         true,
         {"NoSuchPlugin", "Gamma"},
         "Unknown plug-in: NoSuchPlugin\nUnknown plug-in: Gamma\n"},
        {"for the store", true, true, {"NoSuchPlugin", "Gamma"}, ""},
        {"no catalogue", false, false, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        manager = std::make_unique<Quarrios>();
        manager->BindView(&view);
        console.FreeBuffer();
        log.Clear();
        SilentRun = true;
        FLCloudRun = c.flCloud;
        PluginList = YStringArray();
        // Gamma is in the definition but not released, so it has no record.
        for (const char* name : {"alpha", "NoSuchPlugin", "", "BETA", "nosuchplugin", "Delta", "Gamma"})
            PluginList.Add(Y(name));
        if (c.catalogue)
            FillDefinition(manager->installerDefinition);
        // The records have to exist before the names are judged, because the names are compared
        // with the records and not with the definition. Gamma shows the difference.
        BuildPluginRecords(*manager);

        ReportUnknownPluginNames(*manager, options);

        std::vector<std::string> unknown;
        for (const YString& name : manager->unknownPluginNames)
            unknown.push_back(U(name));
        EXPECT_EQ(unknown, c.unknown);
        EXPECT_EQ(ConsoleText(), c.console);
        for (const std::string& name : c.unknown)
            EXPECT_GE(LogIndex("Unknown plug-in: " + name), 0) << name;
    }
}

// A plug-in's state element is found by its name as the tree compares names: diacritics folded,
// case kept. A name that differs from a known one only by its accents is that plug-in (a second
// listing of it, and its earlier state); one that differs by case is a plug-in of its own.
TEST_F(ManagerStartupTest, StateElementsAreFoundByNameWithAccentsFoldedAndCaseKept)
{
    SilentRun = false;
    YElement& root = manager->installerDefinition;
    root.name = "definition";
    const auto category = [&root](const char* name, std::vector<const char16_t*> items) {
        YElement* added = root.AddChild(YString("category"));
        added->SetAttribute("name", Y(name));
        added->SetAttribute("columns", 3);
        for (const char16_t* item : items)
            added->AddChild(YString("item"))->SetAttribute("name", YString(item));
    };
    // Tête and TETE differ by case as well as by accent, so they stay two plug-ins. In the second
    // category Tete folds to the first of them and Básalt to Basalt, so the five listings make
    // three records.
    category("Synths", {u"T\u00eate", u"TETE", u"Basalt"});
    category("Favourites", {u"Tete", u"B\u00e1salt"});
    // An earlier run knew the plug-in under its name without accents, installed.
    YElement* earlier = manager->pluginSettings.AddChild(YString("item"));
    earlier->SetAttribute("name", Y("Tete"));
    earlier->SetAttribute("Installed", 1);

    BuildPluginRecords(*manager);

    ASSERT_EQ(RecordNames(*manager), (std::vector<std::string>{"T\u00eate", "TETE", "Basalt"}));
    const PluginRecord& tete = *manager->pluginRecords[0];
    // Compares pointers: the record has to take over the element that was already there. A second
    // element for the same plug-in would leave two competing states in the saved file.
    EXPECT_EQ(tete.StateElement, earlier);
    EXPECT_TRUE(tete.Installed);
    ASSERT_EQ(tete.MorePlaces.size(), 1u);
    EXPECT_EQ(tete.MorePlaces[0].categoryIndex, 1);
    ASSERT_EQ(manager->pluginRecords[2]->MorePlaces.size(), 1u);  // "B\u00e1salt" is Basalt
    EXPECT_TRUE(manager->pluginRecords[1]->MorePlaces.empty());
    std::vector<std::string> newNames;
    for (const YString& name : manager->newPluginNames)
        newNames.push_back(U(name));
    // Tête is missing from the new names because its earlier state was found under the spelling
    // without accents.
    EXPECT_EQ(newNames, (std::vector<std::string>{"TETE", "Basalt"}));
    int32_t states = 0;
    for (const YElement* state = manager->pluginSettings.firstChild; state != nullptr; state = state->nextSibling)
        ++states;
    // Three elements remain: the earlier one, now used by Tête, and those added for TETE and
    // Basalt. A fourth would mean that an accented spelling had been given a state of its own.
    EXPECT_EQ(states, 3);
}

// A SettingsPlugins.xml that cannot be read must not become a wrong state saved over the truth:
// the window shows a plug-in installed where its package's uninstall definition says so, the
// state file written at start says the same, the damaged file is kept aside, and the log says
// the file was rebuilt. A readable file is taken as it is, whatever the records.
TEST_F(ManagerStartupTest, AnUnreadablePluginStateFileIsRebuiltFromTheUninstallDefinitions)
{
    const struct {
        const char* name;
        std::string bytes;  // of SettingsPlugins.xml
        bool rebuilt;
    } cases[] = {
        {"cut in half", "<?xml version=\"1.0\"?>\n<QuarrioPluginsSettings><item name=\"Al", true},
        {"random bytes", std::string("\x8f\x01\xfe\x42garbage\x00\x13", 14), true},
        {"readable, Alpha not installed",
         "<?xml version=\"1.0\"?>\n<QuarrioPluginsSettings><item name=\"Alpha\" Installed=\"0\"/>"
         "</QuarrioPluginsSettings>",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The round before was a full online start, so its download thread is running and has to
        // be stopped before its manager is destroyed.
        manager->StopDownloadThread();
        manager = std::make_unique<Quarrios>();
        manager->BindView(&view);
        log.Clear();
        // Removes the files of the round before, among them a damaged file kept aside, which would
        // otherwise make the readable case look as if it had been rebuilt.
        std::filesystem::remove_all(env.userData);
        env.temp.Write("user-data/SettingsPlugins.xml", c.bytes);
        env.temp.Write("user-data/Uninstall/Alpha.state", "<?xml version=\"1.0\"?>\n<root name=\"Alpha\"/>\n");

        BuildManager(*manager, options);

        ASSERT_EQ(RecordNames(*manager), (std::vector<std::string>{"Alpha", "Beta"}));
        // All three rounds have an uninstall definition for Alpha. In the readable case it
        // contradicts Installed="0", and the state file has to win.
        EXPECT_EQ(manager->pluginRecords[0]->Installed, c.rebuilt);
        EXPECT_FALSE(manager->pluginRecords[1]->Installed);  // no uninstall definition
        YElement saved;
        saved.LoadFile(Y(env.userData + "/SettingsPlugins.xml"));
        const YElement* alpha = saved.FindSubItemWithAttribute(YString("item"), "name", Y("Alpha"));
        ASSERT_NE(alpha, nullptr);
        EXPECT_EQ(U(alpha->GetAttributeText("Installed")), c.rebuilt ? "1" : "0");
        EXPECT_EQ(Logged("was rebuilt from the uninstall definitions."), c.rebuilt);
        bool keptAside = false;
        for (const auto& entry : std::filesystem::directory_iterator(env.userData))
            keptAside =
                keptAside || (entry.path().filename().string().rfind("SettingsPlugins.xml.unreadable-", 0) == 0 &&
                              testsupport::ReadFileBytes(entry.path().string()) == c.bytes);
        // The name after the prefix varies, so the folder is searched and the content compared.
        // Only the unreadable files may leave such a copy, and its bytes must be unchanged.
        EXPECT_EQ(keptAside, c.rebuilt);
    }
}

// A SettingsPackage.xml that holds no package state must not forget what is installed: a
// package whose uninstall definition lists a file still on disc is installed, at the version
// whose package is at hand (and downloaded) or, without one, at an open version; a definition
// whose files are gone (it stays after an uninstallation) installs nothing. The file saved holds
// what was rebuilt and nothing of another program's file.
TEST_F(ManagerStartupTest, PackageStatesAreRebuiltFromTheFilesTheDefinitionsList)
{
    // The expected values are the texts of the saved attributes. An empty version is the open one:
    // the plug-in is installed, but no package at hand tells which version it is.
    const struct {
        const char* name;
        std::string packageFile;  // SettingsPackage.xml; empty: none
        bool pluginOnDisk, packageAtHand;
        const char* installed;
        const char* version;
        const char* downloaded;
    } cases[] = {
        {"missing, package at hand", "", true, true, "1", "1.0", "1"},
        {"another program's file", "<?xml version=\"1.0\"?><Unrelated a=\"1\"><x/></Unrelated>", true, false, "1", "",
         "0"},
        {"no package state", "<?xml version=\"1.0\"?><QuarrioPackagesSettings CheckVST=\"1\"/>", true, true, "1", "1.0",
         "1"},
        {"missing, files gone", "", false, true, "0", "", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        manager->StopDownloadThread();
        manager = std::make_unique<Quarrios>();
        manager->BindView(&view);
        manager->isElevated = [] { return false; };  // the per-user folders, whoever runs the test
        std::filesystem::remove_all(env.userData);
        // The plug-in file and the MD5 lists lie outside the user folder, so they are removed
        // separately. Left over from the first round, they would spoil the cases without a package
        // at hand or without the plug-in's files.
        std::filesystem::remove_all(env.home + "/.vst");
        std::filesystem::remove_all(env.machineData + "/MD5");
        if (!c.packageFile.empty())
            env.temp.Write("user-data/SettingsPackage.xml", c.packageFile);
        // The definition lists one file below a placeholder folder, which for a run that isn't
        // elevated leads to .vst in the home folder. Whether Alpha.dll exists there decides if
        // Alpha counts as installed.
        env.temp.Write("user-data/Uninstall/Alpha.state",
                       "<?xml version=\"1.0\"?>\n<root name=\"Alpha\" destination=\"{vstplugins64}\">"
                       "<file name=\"Alpha.dll\" op=\"create\"/></root>\n");
        if (c.pluginOnDisk)
            env.temp.Write("home/.vst/Alpha.dll", "binary");
        // A package at hand means both the package file and its MD5 list, so they are written
        // together. In the last case they exist while the plug-in's file is gone, and neither
        // installed nor downloaded may be set.
        if (c.packageAtHand) {
            env.temp.Write("user-data/CVPKG/Alpha/Alpha_1.0.pkgm", "package");
            env.temp.Write("machine-data/MD5/Packages/CVPKG/Alpha/Alpha_1.0.pkgm.md5", "list");
        }

        BuildManager(*manager, options);

        ASSERT_EQ(manager->packageItems.size(), 2u);
        const PackageItem& alpha = *manager->packageItems[0];
        EXPECT_EQ(alpha.Installed, std::string(c.installed) == "1");
        EXPECT_FALSE(manager->packageItems[1]->Installed);  // no uninstall definition
        // The checks below read the file on disc, so the states have to be saved first; the
        // manager's own objects were checked above.
        manager->SaveStateFiles(3);
        YElement packages;
        packages.LoadFile(Y(env.userData + "/SettingsPackage.xml"));
        const YElement* state = packages.FindSubItemWithAttribute(YString("item"), "name", Y("Alpha"));
        ASSERT_NE(state, nullptr);
        EXPECT_EQ(U(state->GetAttributeText("Installed")), c.installed);
        EXPECT_EQ(U(state->GetAttributeText("InstalledPackageVersion")), c.version);
        EXPECT_EQ(U(state->GetAttributeText("Downloaded")), c.downloaded);
        // The attribute comes from the other program's root element. Its absence shows that the
        // saved file was built afresh and not by adding to the foreign tree.
        EXPECT_FALSE(packages.HasAttribute("a"));
    }
}

TEST_F(ManagerStartupTest, CategoryWithoutColumnsIsRefused)
{
    // The item is complete, so the missing columns attribute is the only thing to refuse.
    // BuildPluginRecords is called directly, without the rest of the construction around it, so
    // the test sees the exception's own text.
    YElement* category = manager->installerDefinition.AddChild(YString("category"));
    category->SetAttribute("name", Y("Effects"));
    category->AddChild(YString("item"))->SetAttribute("name", Y("Alpha"));
    EXPECT_EQ(coretest::ThrownMessage([&] { BuildPluginRecords(*manager); }),
              "Could not find required attribute (columns).");
}

// --- offline-mode controls ------------------------------------------------------------------------

TEST_F(ManagerStartupTest, OfflineModeControlsFollowTheLoadedData)
{
    struct Case {
        bool offline;
        bool loaded;
        std::map<std::string, bool> controls;
    };
    // Offline, the controls that need the server are disabled and only the button for loading
    // offline data stays enabled, whether or not such data has been loaded yet.
    const std::map<std::string, bool> offlineControls = {
        {"signInItem", false},           {"offlineDataButton", false},    {"offInstallerPcCheck", false},
        {"offInstallerMacCheck", false}, {"offlinePluginsButton", false}, {"loadOfflineDataButton", true}};
    // The three installation buttons are the only ones that follow the loaded data, so each
    // offline case is the common map plus these three with one shared value.
    auto with = [&](bool installButtons) {
        std::map<std::string, bool> all = offlineControls;
        for (const char* name : {"installChangeButton", "repairButton", "uninstallAllButton"})
            all[name] = installButtons;
        return all;
    };
    // The empty map of the online case means that no control is touched at all, even though
    // offline data counts as loaded.
    const Case cases[] = {{false, true, {}}, {true, false, with(false)}, {true, true, with(true)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.offline ? "offline" : "online") + (c.loaded ? ", data loaded" : ""));
        // The view collects the controls that were set, so it is emptied for each case; entries
        // from the case before would otherwise hide a control the function failed to set.
        view.enabledControls.clear();
        offlineMode = c.offline;
        offlineDataLoaded = c.loaded;
        UpdateOfflineModeControls(*manager);
        EXPECT_EQ(view.enabledControls, c.controls);
    }
}

}  // namespace
