/*
 * Drives the offline-data load, its continuation at start-up and the start and cancel of the
 * offline download through their entry functions, with a recording view and log in place of a
 * user. Two fixtures build on the offline-data one: the loading tests add a fixed running version
 * and one item, the download tests add their own packages. A load runs from the offline folder to
 * copies in the user and machine data folders, then to the manager's item list. Replaceable
 * actions stand in for checking and launching a setup. Much of the state is global, so fixtures
 * and loops put it back before the next case.
 */
#include "app/startup/OfflineDataLoading.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/engine/OfflineDataTestSupport.h"
#include "core/YException.h"

namespace {

// The offline-data fixture with the load's actions back at their defaults around each test.
class OfflineLoadingTest : public OfflineDataTest {
protected:
    // The base fixture goes up first and comes down last, so the reset in TearDown still runs
    // inside a working environment.
    void SetUp() override
    {
        OfflineDataTest::SetUp();
        ResetOfflineDataActions();
    }
    void TearDown() override
    {
        // Tests install lambdas that capture their own locals by reference. Resetting here keeps
        // those lambdas from staying behind for a later test, when the locals are gone.
        ResetOfflineDataActions();
        OfflineDataTest::TearDown();
    }
};

class OfflineLoadTest : public OfflineLoadingTest {
protected:
    void SetUp() override
    {
        OfflineLoadingTest::SetUp();
        // The version text is global, so it is saved here and restored in TearDown. The setup
        // tests depend on 03.02: a 03.05 setup counts as newer, a 03.02 one does not.
        savedVersion = ApplicationVersionText;
        ApplicationVersionText = YString("03.02");
        AddRecord("A");
        AddItem("A");
    }
    void TearDown() override
    {
        ApplicationVersionText = savedVersion;
        OfflineLoadingTest::TearDown();
    }
    // The offline folder of another computer: a database naming package A (and whatever the
    // case adds), its package tree with MD5 lists, one of them in a subfolder.
    void MakeOfflineFolder(const std::string& extraPath = "")
    {
        // A non-empty extraPath adds a second packages entry that has only a path, which lets a
        // case put a path of its choice into an otherwise valid database.
        YElement database;
        YElement* packages = database.AddChild(YString("packages"));
        packages->SetAttribute("name", YString("A"));
        packages->AddChild(YString("version"))->SetAttribute("version", YString("1.0"));
        if (!extraPath.empty())
            database.AddChild(YString("packages"))->SetAttribute("path", Y(extraPath));
        database.Save(Y(offline + "/CVINSTALLERDATABASE.ybx"), true);
        env.temp.Write("offline/CVPKG/A/A_1.0.pkgm", "package A");
        env.temp.Write("offline/CVPKG/A/A_1.0.pkgm.md5", "md5 A");
        // This list has no package beside it, so finding its copy later shows that MD5 lists are
        // copied on their own account and that subfolders are searched.
        env.temp.Write("offline/CVPKG/A/sub/B_2.0.pkgm.md5", "md5 B");
    }
    bool Loaded() { return offlineDataLoaded.load(); }

    YString savedVersion;
};

TEST_F(OfflineLoadTest, CopiesTheDatabaseThePackagesAndTheMd5Lists)
{
    MakeOfflineFolder();
    OnLoadOfflineInstallData(*manager, Y(offline));

    EXPECT_TRUE(Loaded()) << LogText();
    EXPECT_EQ(Read(env.userData + "/CVPKG/A/A_1.0.pkgm"), "package A");
    EXPECT_EQ(Read(env.machineData + "/MD5/Packages/CVPKG/A/A_1.0.pkgm.md5"), "md5 A");
    EXPECT_EQ(Read(env.machineData + "/MD5/Packages/CVPKG/A/sub/B_2.0.pkgm.md5"), "md5 B");
    EXPECT_TRUE(Exists(env.userData + "/CVINSTALLERDATABASE.ybx"));
    // ASSERT rather than EXPECT, because the next lines index element 0 and must not run on an
    // empty list.
    ASSERT_EQ(manager->packageItems.size(), 1u);
    EXPECT_NE(manager->packageItems[0]->DatabaseElement, nullptr);
    EXPECT_EQ(U(manager->packageItems[0]->PluginName), "A");
    EXPECT_TRUE(ViewShowed("information", "Offline installation data has been successfully loaded."));
    EXPECT_EQ(view.progressWindows, std::vector<std::string>{"Loading offline installation data..."});
    EXPECT_TRUE(log.Contains("All mandatory offline installation data successfully loaded."));
}

// Each case spoils one part of a complete folder and states the expected error text, whether the
// database had already been copied when the load gave up, and whether the item list survives.
TEST_F(OfflineLoadTest, IncompleteUnsafeOrUnreadableFoldersAreRefused)
{
    struct Case {
        const char* name;
        std::function<void()> prepare;
        std::string box;
        bool databaseCopied;
        bool itemsLeft;
    };
    // The order matters: the corrupt database comes last because it leaves packageItems empty, and
    // the loop never adds the item again. A case placed after it that expects items left would
    // fail.
    const std::vector<Case> cases = {
        {"no database",
         [&] {
             MakeOfflineFolder();
             YFile::Delete(Y(offline + "/CVINSTALLERDATABASE.ybx"));
         },
         "The folder with offline installation data is incomplete; the file CVINSTALLERDATABASE.ybx is missing.", false,
         true},
        {"unsafe database path", [&] { MakeOfflineFolder("CVPKG/../../x"); },
         "Cannot copy folder with packages from offline installation folder to:  ", false, true},
        {"no package folder",
         [&] {
             MakeOfflineFolder();
             std::filesystem::remove_all(offline + "/CVPKG");
         },
         "Folder with offline installation data is incomplete: missing folder with packages.", true, true},
        {"corrupt database",
         [&] {
             MakeOfflineFolder();
             env.temp.Write("offline/CVINSTALLERDATABASE.ybx", "garbage");
         },
         "Cannot load file CVINSTALLERDATABASE.ybx, please contact our support", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The source folder and the copies of the previous case are removed, since the
        // no-package-folder case leaves a copied database behind that would spoil the next check.
        // remove_all also accepts a path that does not exist, as in the first round.
        std::filesystem::remove_all(offline);
        YFile::CreatePath(Y(offline));
        std::filesystem::remove_all(env.userData + "/CVPKG");
        std::filesystem::remove_all(env.userData + "/CVINSTALLERDATABASE.ybx");
        // Without this, an error box from an earlier case could satisfy the check of a later one.
        view.boxes.clear();
        c.prepare();

        OnLoadOfflineInstallData(*manager, Y(offline));

        EXPECT_FALSE(Loaded());
        // The message is added on failure only; the empty test is needed because back() on an
        // empty vector is undefined.
        EXPECT_TRUE(ViewShowed("error", c.box)) << (view.boxes.empty() ? "" : view.boxes.back().content);
        // True for two cases: with no package folder, or with a database that cannot be parsed,
        // the database file has already reached the user data when the load stops.
        EXPECT_EQ(Exists(env.userData + "/CVINSTALLERDATABASE.ybx"), c.databaseCopied);
        EXPECT_FALSE(Exists(env.userData + "/CVPKG"));
        // The path CVPKG/../../x under user-data goes into CVPKG, back to user-data, up to the
        // temp folder and ends at temp/x, so that is where an escaped copy would show up.
        EXPECT_FALSE(Exists(env.temp / "x"));
        EXPECT_EQ(manager->packageItems.empty(), !c.itemsLeft);
    }
}

TEST_F(OfflineLoadTest, LinksInThePackageTreeAreSkippedNotFollowed)
{
    MakeOfflineFolder();
    // The linked folder holds an .md5 file on purpose: a walk that entered the link would find
    // something to copy, and the checks below would notice.
    env.temp.Write("outside/secret.md5", "outside");
    std::filesystem::create_symlink(env.temp / "outside", offline + "/CVPKG/x");
    // The second link points to a file and its own name ends in .md5, so the name alone would
    // qualify it as a list.
    std::filesystem::create_symlink("/etc/passwd", offline + "/CVPKG/A/passwd.md5");

    OnLoadOfflineInstallData(*manager, Y(offline));

    EXPECT_TRUE(Loaded()) << LogText();
    EXPECT_FALSE(Exists(env.userData + "/CVPKG/x"));
    EXPECT_FALSE(Exists(env.userData + "/CVPKG/A/passwd.md5"));
    EXPECT_FALSE(Exists(env.machineData + "/MD5/Packages/CVPKG/x"));
    EXPECT_FALSE(Exists(env.machineData + "/MD5/Packages/CVPKG/A/passwd.md5"));
    // The link's target still holds exactly its one file, so nothing was written or removed
    // through the link.
    EXPECT_EQ(Files(env.temp / "outside"), std::vector<std::string>{"secret.md5"});
    EXPECT_TRUE(log.Contains("Skipped symbolic link CVPKG/x in the offline installation data."));
}

TEST_F(OfflineLoadTest, ABusyInstallerChangesNothing)
{
    MakeOfflineFolder();
    // This entry exists only in memory. Finding it at the end proves that the manager's database
    // was not replaced.
    manager->installerDatabase.AddChild(YString("packages"))->SetAttribute("name", YString("old"));
    // The address is kept so that the end of the test can tell the same item from a rebuilt one of
    // the same name.
    PackageItem* item = manager->packageItems[0].get();
    item->DownloadRequested = true;
    env.temp.Write("user-data/CVPKG/A/A_0.9.pkgm", "cached");

    OnLoadOfflineInstallData(*manager, Y(offline));
    EXPECT_TRUE(ViewShowed("informationOk", U(InstallerBusyText())));

    // The start-up continuation keeps its record for the next start.
    offlineMode = true;
    manager->packageSettings.SetAttribute("OfflineDataStartupPath", Y(offline));
    // The attribute and the text file hold the same path, the combination that continues without a
    // question, so the load is really entered and turned away as busy.
    KeepOfflineDataStartupPath(Y(offline));
    ContinueOfflineLoadAtStartup(*manager);
    EXPECT_EQ(U(manager->packageSettings.GetAttributeText("OfflineDataStartupPath")), offline);
    EXPECT_EQ(U(ReadOfflineDataStartupPath()), offline);

    // Work that starts after the entry (here while the setup is being checked) is seen by the
    // second check, taken under itemsLock before anything is copied.
    item->DownloadRequested = false;
    // With the attribute set, the load would look for no setup, and the verifySetup action below
    // would never run.
    manager->packageSettings.SetAttribute("OfflineDataStartupPath", YString());
    env.temp.Write("offline/CorvantaManager_03_05_setup.exe", "setup");
    view.options["Auto installer updates"] = true;
    // The action makes the installer busy in the middle of the load. Its non-empty result means
    // the check failed, so the load goes on to the second busy check instead of launching the
    // setup.
    GetOfflineDataActions().verifySetup = [&](const YString&, const YString&) {
        item->DownloadRequested = true;
        return YString("not signed");
    };
    // The first refusal showed the same text, so its box has to go before the second can be
    // proved.
    view.boxes.clear();
    OnLoadOfflineInstallData(*manager, Y(offline));
    EXPECT_TRUE(ViewShowed("informationOk", U(InstallerBusyText())));

    EXPECT_FALSE(Loaded());
    ASSERT_EQ(manager->packageItems.size(), 1u);
    EXPECT_EQ(manager->packageItems[0].get(), item);
    EXPECT_NE(manager->installerDatabase.FindSubItemWithAttribute(YString("packages"), "name", YString("old")),
              nullptr);
    // The older cached package is still the only file, so the refused loads neither removed from
    // the cache nor added to it.
    EXPECT_EQ(Files(env.userData + "/CVPKG"), std::vector<std::string>{"A/A_0.9.pkgm"});
    EXPECT_FALSE(Exists(env.userData + "/CVINSTALLERDATABASE.ybx"));
}

// The last case lists names that must not match: the running version itself, a Mac archive, a name
// without the setup suffix and one without a version. The 4_0 case shows that single digits are
// accepted and that the version keeps its spelling, as 4.0.
TEST_F(OfflineLoadTest, TheNewestSetupNewerThanTheRunningVersionIsOffered)
{
    struct Case {
        std::vector<std::string> files;
        std::string name, version;
    };
    const std::vector<Case> cases = {
        {{"CorvantaManager_03_05_setup.exe", "CorvantaManager_03_10_setup.exe"},
         "CorvantaManager_03_10_setup.exe",
         "03.10"},
        {{"CorvantaManager_4_0_setup.exe"}, "CorvantaManager_4_0_setup.exe", "4.0"},
        {{"CorvantaManager_03_02_setup.exe", "CorvantaManager_03_09_setupmac.zip", "CorvantaManager_03_09.exe",
          "CorvantaManager__setup.exe"},
         "",
         ""},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(offline);
        for (const std::string& file : c.files)
            env.temp.Write("offline/" + file, "setup");
        // Declared anew for each case, so a result left over from the previous one cannot pass.
        YString name, version;
        EXPECT_EQ(FindOfflineSetup(Y(offline), name, version), !c.name.empty()) << c.files[0];
        EXPECT_EQ(U(name), c.name);
        EXPECT_EQ(U(version), c.version);
    }
}

TEST_F(OfflineLoadTest, ANewerSetupIsVerifiedBeforeItIsLaunched)
{
    MakeOfflineFolder();
    env.temp.Write("offline/CorvantaManager_03_05_setup.exe", "setup");
    OfflineDataActions& actions = GetOfflineDataActions();
    std::vector<std::string> calls;
    YString verdict;
    // Both actions write to one list, so comparing it checks the order of the calls as well as
    // their arguments. The verdict is captured by reference and can change between loads; an empty
    // one means the check passed.
    actions.verifySetup = [&](const YString& path, const YString& version) {
        calls.push_back("verify " + U(path) + " " + U(version));
        return verdict;
    };
    actions.launchSetup = [&](const YString& path, const YString&) { calls.push_back("launch " + U(path)); };
    const std::string setup = offline + "/CorvantaManager_03_05_setup.exe";

    // Automatic updates: no question; a failed check is reported and the load goes on.
    view.options["Auto installer updates"] = true;
    verdict = YString("bad signature");
    OnLoadOfflineInstallData(*manager, Y(offline));
    EXPECT_EQ(calls, std::vector<std::string>{"verify " + setup + " 03.05"});
    EXPECT_TRUE(ViewShowed("informationOk", "A new version 03.05 of Quarrio is available. Updating now."));
    EXPECT_TRUE(ViewShowed("error", "its installer failed verification.\n\nbad signature"));
    EXPECT_TRUE(view.questionDefaults.empty());
    EXPECT_TRUE(Loaded());

    // Asked and accepted, the check passes: the record is written, the setup started, nothing loaded.
    offlineDataLoaded = false;
    // The first load copied the database here. It is removed so that its absence below proves that
    // the second call loaded nothing.
    std::filesystem::remove_all(env.userData + "/CVINSTALLERDATABASE.ybx");
    view.options["Auto installer updates"] = false;
    verdict = YString();
    calls.clear();
    OnLoadOfflineInstallData(*manager, Y(offline));
    EXPECT_EQ(calls, (std::vector<std::string>{"verify " + setup + " 03.05", "launch " + setup}));
    EXPECT_EQ(view.dismissals, std::vector<int32_t>{2});
    EXPECT_EQ(view.questionDefaults, std::vector<bool>{true});
    EXPECT_EQ(U(manager->packageSettings.GetAttributeText("OfflineDataStartupPath")), offline);
    EXPECT_EQ(Read(env.machineData + "/OfflineDataStartupPath.txt"), offline);
    EXPECT_FALSE(Loaded());
    EXPECT_FALSE(Exists(env.userData + "/CVINSTALLERDATABASE.ybx"));

    // The load after the restart looks for no setup and clears the record even when it fails.
    calls.clear();
    // No restart is simulated: the attribute written by the previous call is what makes this load
    // the one after a restart. Deleting the database makes it fail.
    YFile::Delete(Y(offline + "/CVINSTALLERDATABASE.ybx"));
    OnLoadOfflineInstallData(*manager, Y(offline));
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(U(manager->packageSettings.GetAttributeText("OfflineDataStartupPath")), "");
    // Still the single question of the second load, so this one asked nothing.
    EXPECT_EQ(view.questionDefaults.size(), 1u);
}

// The attribute is what permits a continuation. If the text file names the same folder, ignoring
// case, the load starts unasked; if the file is absent, blank or otherwise no match, the user is
// asked.
TEST_F(OfflineLoadTest, TheStartupRecordContinuesOnlyOfflineAndNotSilent)
{
    struct Case {
        const char* name;
        bool offlineStart, silent;
        std::string attribute;  // "*" for the offline folder
        std::string file;       // "*" for the offline folder, "-" for none
        bool answer;
        bool asked, loaded;
    };
    const std::vector<Case> cases = {
        {"self-update launched", true, false, "*", "*", false, false, true},
        {"path differs in case only", true, false, "*", "UPPER", false, false, true},
        {"offered, yes", true, false, "*", "-", true, true, true},
        {"offered, no", true, false, "*", "-", false, true, false},
        {"blank file", true, false, "*", "   \n", false, true, false},
        {"online", false, false, "*", "*", true, false, false},
        {"silent", true, true, "*", "*", true, false, false},
        {"no record", true, false, "", "*", true, false, false},
    };
    MakeOfflineFolder();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        offlineDataLoaded = false;
        view.questionDefaults.clear();
        // The online, silent and no-record cases would answer yes, so a question put by mistake
        // would also load the data and fail both checks.
        view.questionAnswers = {c.answer};
        offlineMode = c.offlineStart;
        SilentRun = c.silent;
        manager->packageSettings.SetAttribute("OfflineDataStartupPath", c.attribute == "*" ? Y(offline) : YString());
        std::string file = c.file == "*" ? offline : c.file;
        if (c.file == "UPPER")
            for (char& ch : file = offline)
                ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        if (c.file == "-")
            std::filesystem::remove_all(env.machineData + "/OfflineDataStartupPath.txt");
        else
            env.temp.Write("machine-data/OfflineDataStartupPath.txt", file);

        ContinueOfflineLoadAtStartup(*manager);
        // Put back at once, because SilentRun is global and would otherwise reach the following
        // tests.
        SilentRun = false;

        EXPECT_EQ(!view.questionDefaults.empty(), c.asked);
        EXPECT_EQ(Loaded(), c.loaded);
        const bool continued = c.offlineStart && !c.silent && !c.attribute.empty();
        // Once consulted, the text file is gone, so that the automatic continuation happens once.
        EXPECT_EQ(Exists(env.machineData + "/OfflineDataStartupPath.txt"), !continued && c.file != "-");
        const std::string attribute = U(manager->packageSettings.GetAttributeText("OfflineDataStartupPath"));
        // A finished load clears the attribute. A declined or skipped one keeps it, so the offer
        // can come again at a later start.
        if (c.loaded) {
            EXPECT_EQ(attribute, "");
        } else if (!c.attribute.empty()) {
            EXPECT_EQ(attribute, offline);
        }
    }
}

TEST_F(OfflineLoadTest, TheStartupFileReadsItsFirstLineTrimmed)
{
    // The first case loses its spaces, tab and carriage return. In the second the first line is
    // empty, so the path on the next line is not used.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {" \t/data/offline \r\nsecond", "/data/offline"}, {"\n/data/offline", ""}, {"   ", ""}, {"", ""}};
    for (const auto& [content, expected] : cases) {
        env.temp.Write("machine-data/OfflineDataStartupPath.txt", content);
        EXPECT_EQ(U(ReadOfflineDataStartupPath()), expected) << content;
    }
    KeepOfflineDataStartupPath(Y("/data/über"));
    EXPECT_EQ(Read(env.machineData + "/OfflineDataStartupPath.txt"), "/data/über");
    // Keeping an empty path removes the file, and reading without a file gives an empty text.
    KeepOfflineDataStartupPath(YString());
    EXPECT_FALSE(Exists(env.machineData + "/OfflineDataStartupPath.txt"));
    EXPECT_EQ(U(ReadOfflineDataStartupPath()), "");
}

// --- starting and cancelling the download ---------------------------------------------------------

class OfflineDownloadTest : public OfflineLoadingTest {};

TEST_F(OfflineDownloadTest, FurtherVersionsAreReleasedOnesWithSixtyFourBitSizes)
{
    PackageItem& item = AddPackage("A", "A", "1.0", {});
    YElement* database = item.DatabaseElement;
    // The entries are the current version, a size above the 32-bit limit of 2147483647, one
    // without a size, a beta (marked "b" in the size column) and one without a version.
    const std::vector<std::pair<std::string, std::string>> versions = {
        {"1.0", "100"}, {"0.9", "3000000000"}, {"0.8", ""}, {"1.1", "b"}, {"", "5"}};
    for (const auto& [version, size] : versions) {
        YElement* entry = database->AddChild(YString("version"));
        entry->SetAttribute("version", Y(version));
        // The marker must be tested first, since std::stoll throws on "b".
        if (size == "b")
            entry->SetAttribute("beta", 1);
        else if (!size.empty())
            entry->SetAttribute("size", static_cast<int64_t>(std::stoll(size)));
    }
    CollectOfflineVersions(item);
    EXPECT_EQ(item.QueuedVersions.GetCount(), 2);
    EXPECT_EQ(U(item.QueuedVersions[0]), "0.9");
    EXPECT_EQ(U(item.QueuedVersions[1]), "0.8");
    // The total includes the current version: 100 + 3000000000, nothing for 0.8, which has no
    // size. The beta and the entry without a version, with its size of 5, are left out.
    EXPECT_DOUBLE_EQ(item.DownloadTotalSize, 3e9 + 100);

    // Only the current version and betas: nothing further, no total.
    PackageItem& only = AddPackage("B", "B", "1.0", {"1.0", "2.0b"});
    CollectOfflineVersions(only);
    EXPECT_TRUE(only.QueuedVersions.IsEmpty());
    EXPECT_DOUBLE_EQ(only.DownloadTotalSize, 0);
}

TEST_F(OfflineDownloadTest, StartingNeedsASelectionAConsentAndAFolder)
{
    AddRecord("A");
    PackageItem& a = AddPackage("A", "A", "1.0", {"1.0", "0.9"});
    PackageItem& b = AddPackage("B", "B", "1.0", {"1.0"});
    PackageItem& fonts = AddPackage("Fonts", "", "1.0", {"1.0"});
    OfflineDataState& state = GetOfflineDataState();

    // Nothing selected in the selection window: the message, no question.
    OnDownloadOfflineInstallData(*manager);
    EXPECT_EQ(view.offlineSelections, 1);
    EXPECT_TRUE(ViewShowed("error", "No plugin was selected"));
    EXPECT_TRUE(view.questionDefaults.empty());

    // "No" to the question, then a folder that cannot be made: nothing requested.
    state.OfflinePlugins.Add(YString("A"));
    view.questionAnswers = {false};
    OnDownloadOfflineInstallData(*manager);
    EXPECT_EQ(view.questionDefaults, std::vector<bool>{false});
    // A regular file stands where a parent folder would be needed, so creating blocker/offline
    // must fail.
    env.temp.Write("blocker", "file");
    manager->offlineFolder = Y(env.temp / "blocker/offline");
    view.questionAnswers = {true};
    OnDownloadOfflineInstallData(*manager);
    EXPECT_TRUE(ViewShowed("error", "Cannot create target folder: "));
    EXPECT_EQ(manager->offlineDataMode.load(), 0);

    // A missing folder is created and the request stands.
    manager->offlineFolder = Y(env.temp / "new/offline");
    view.options["All plugin versions"] = true;
    view.options["PC installer"] = true;
    // Leftovers of an earlier download, planted to show that a new start empties both lists.
    state.OfflineMissingParts.Add(YString("old"));
    manager->OfflineFailedPackages.Add(YString("old"));
    view.questionAnswers = {true};
    OnDownloadOfflineInstallData(*manager);
    EXPECT_TRUE(Exists(env.temp / "new/offline"));
    EXPECT_EQ(manager->offlineDataMode.load(), 2);
    EXPECT_EQ(view.offlineCaptions, std::vector<std::string>{"Stop download"});
    EXPECT_TRUE(state.OfflineAllVersions);
    EXPECT_TRUE(state.IncludePcSetup);
    EXPECT_FALSE(state.IncludeMacSetup);
    EXPECT_TRUE(state.OfflineMissingParts.IsEmpty());
    EXPECT_TRUE(manager->OfflineFailedPackages.IsEmpty());
    EXPECT_TRUE(a.DownloadRequested);
    // Version 0.9 alone: the item's current 1.0 is not queued as a further version.
    EXPECT_EQ(a.QueuedVersions.GetCount(), 1);
    EXPECT_FALSE(b.DownloadRequested);
    // The test never selects Fonts, yet the start requests it, and the selection grows from one
    // entry to two. B, also unselected, stays out.
    EXPECT_TRUE(fonts.DownloadRequested);
    EXPECT_EQ(state.OfflinePlugins.GetCount(), 2);
    EXPECT_TRUE(Exists(env.userData + "/SettingsPackage.xml"));

    // The second press cancels, after a "Yes".
    view.questionAnswers = {false};
    // The same function serves both presses; with the mode at 2 it asks about stopping instead of
    // starting again.
    OnDownloadOfflineInstallData(*manager);
    EXPECT_FALSE(manager->OfflineAbort.load());
    EXPECT_TRUE(a.DownloadRequested);
    view.questionAnswers = {true};
    OnDownloadOfflineInstallData(*manager);
    EXPECT_TRUE(manager->OfflineAbort.load());
    EXPECT_TRUE(manager->OfflineCancel.load());
    EXPECT_FALSE(a.DownloadRequested);
    EXPECT_FALSE(fonts.DownloadRequested);
    // Cancelling raises the two flags and withdraws the requests, but the mode is still 2 when the
    // call returns.
    EXPECT_EQ(manager->offlineDataMode.load(), 2);
}

TEST_F(OfflineDownloadTest, TheTargetFolderMustBeSet)
{
    manager->offlineFolder = YString();
    EXPECT_FALSE(CheckOfflineTargetFolder(*manager));
    EXPECT_TRUE(ViewShowed("error", "No target folder for offline installation data is set."));
}

}  // namespace
