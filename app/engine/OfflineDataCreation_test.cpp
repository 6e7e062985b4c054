/*
 * Runs the offline-data creation and its report against a temporary folder, a cache of small fake
 * packages and an in-memory download server, then checks the files, the missing parts, the
 * progress and the boxes shown. The creation tests fill the package cache and the process-wide
 * state, call MakeOfflineData and compare the offline folder with what was chosen. The report
 * tests set the state directly and run no creation first. Since the state outlives a test, the
 * base fixture resets it before and after each one, and options must be set after that reset.
 */
#include "app/engine/OfflineDataCreation.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>
#include <vector>

#include "app/engine/EngineHooks.h"
#include "app/engine/OfflineDataTestSupport.h"
#include "core/YException.h"

namespace {

// A stream that gives its bytes and then fails, as a full disk or a crash would cut a write.
class FailingStream : public YMemoryStream {
public:
    // failAfter is the highest stream position a read may ask for; a request that would pass it
    // throws.
    explicit FailingStream(int64_t failAfter) : failAfter(failAfter) {}
    int64_t Read(void* buffer, int64_t count) override
    {
        // The requested count is tested, not the bytes left, so a request that crosses the limit
        // delivers nothing at all. With a limit of 4, asking for 64 bytes at position 0 throws at
        // once.
        if (GetPosition() + count > failAfter)
            ThrowException(YString("No space left on device"));
        return YMemoryStream::Read(buffer, count);
    }

private:
    int64_t failAfter;
};

// Replaces the download server by a map, so a test decides which setups exist and can see which
// paths were asked for.
class OfflineCreationTest : public OfflineDataTest {
protected:
    void SetUp() override
    {
        // The base comes first: it resets the offline state, which would drop a fetcher set
        // earlier. Its TearDown resets the state again, so the lambda holding this fixture does
        // not stay behind.
        OfflineDataTest::SetUp();
        manager->NewestManagerVersion = YString("03.05");
        GetOfflineDataState().fetchSetup = [this](const YString& path, YMemoryStream& target) {
            // Requests are recorded before the lookup, so failed ones count too.
            fetched.push_back(U(path));
            auto answer = server.find(U(path));
            // A text that is not empty means failure, and it reappears at the end of the
            // missing-part message.
            if (answer == server.end())
                return YString("HTTP 404");
            target.Write(answer->second.data(), static_cast<int64_t>(answer->second.size()));
            // Writing leaves the position at the end; without the rewind a reader that starts at
            // the current position would find no bytes.
            target.Seek(0, YStream::FromStart);
            return YString();
        };
    }
    // Serves a setup with both companions, because a setup counts as present only when all three
    // files are there.
    void Serve(const std::string& setupName)
    {
        const std::string path = "/corvantamanager/" + setupName;
        server[path] = "MZ setup " + setupName;
        server[path + ".manifest"] = "ProductName=CorvantaManager\n";
        server[path + ".sig"] = "signature";
    }

    std::map<std::string, std::string> server;
    std::vector<std::string> fetched;
};

TEST_F(OfflineCreationTest, CopiesTheChosenVersionsTheDatabaseAndTheSetups)
{
    AddRecord("A");
    AddRecord("B");
    // The trailing b makes 1.5 a beta in the database. It is cached below as well, so its absence
    // from the result comes from the choice of versions and not from a missing file.
    AddPackage("A", "A", "2.0", {"1.0", "1.5b", "2.0"});
    AddPackage("B", "B", "1.0", {"1.0"});
    AddPackage("Fonts", "", "1.0", {"1.0"});
    for (const auto& [name, version] : std::vector<std::pair<std::string, std::string>>{
             {"A", "1.0"}, {"A", "1.5"}, {"A", "2.0"}, {"B", "1.0"}, {"Fonts", "1.0"}})
        Cache(name, version);
    // An earlier creation: its package tree goes, other files and the current setup stay,
    // setups of other versions go (with their companions).
    env.temp.Write("offline/CVPKG/Old/Old_1.0.pkgm", "old");
    env.temp.Write("offline/readme.txt", "mine");
    env.temp.Write("offline/CorvantaManager_03_01_setup.exe", "old setup");
    env.temp.Write("offline/CorvantaManager_03_01_setup.exe.manifest", "old manifest");
    env.temp.Write("offline/CorvantaManager_03_01_setupmac.pkg", "old pkg");
    env.temp.Write("offline/CorvantaManager_notes.txt", "not a setup");
    Serve("CorvantaManager_03_05_setup.exe");
    OfflineDataState& state = GetOfflineDataState();
    // Lower case on purpose: the selection must match the package of plug-in A without regard to
    // case.
    state.OfflinePlugins.Add(YString("a"));
    state.OfflineAllVersions = true;
    state.IncludePcSetup = true;

    ASSERT_TRUE(MakeOfflineData(*manager)) << LogText();

    // B is left out because it was not selected, and the beta 1.5 is left out even with all
    // versions on. Fonts is copied although the test never selected it.
    EXPECT_EQ(Files(offline + "/CVPKG"),
              (std::vector<std::string>{"A/A_1.0.pkgm", "A/A_1.0.pkgm.md5", "A/A_2.0.pkgm", "A/A_2.0.pkgm.md5",
                                        "Fonts/Fonts_1.0.pkgm", "Fonts/Fonts_1.0.pkgm.md5"}));
    EXPECT_EQ(Read(offline + "/CVPKG/A/A_2.0.pkgm.md5"), "md5 of A 2.0");
    YElement database;
    database.LoadFile(Y(offline + "/CVINSTALLERDATABASE.ybx"));
    // The database is written whole: it still lists B, whose package was not copied.
    EXPECT_EQ(database.CountDescendants(YString("packages")), 3);
    EXPECT_EQ(Read(offline + "/readme.txt"), "mine");
    EXPECT_TRUE(Exists(offline + "/CorvantaManager_notes.txt"));
    EXPECT_FALSE(Exists(offline + "/CorvantaManager_03_01_setup.exe"));
    EXPECT_FALSE(Exists(offline + "/CorvantaManager_03_01_setup.exe.manifest"));
    EXPECT_FALSE(Exists(offline + "/CorvantaManager_03_01_setupmac.pkg"));
    for (const char* suffix : {"", ".manifest", ".sig"})
        EXPECT_EQ(Read(offline + "/CorvantaManager_03_05_setup.exe" + suffix),
                  server["/corvantamanager/CorvantaManager_03_05_setup.exe" + std::string(suffix)]);
    EXPECT_TRUE(state.OfflineMissingParts.IsEmpty());
    // With a setup chosen the progress ends at 0.95; without one it stays at 0.9.
    EXPECT_DOUBLE_EQ(manager->GetProgress(), 0.95);
    EXPECT_TRUE(view.errorBoxes.empty());

    // A second creation finds the setup present and fetches nothing.
    fetched.clear();
    ASSERT_TRUE(MakeOfflineData(*manager)) << LogText();
    EXPECT_TRUE(fetched.empty());
}

TEST_F(OfflineCreationTest, NoSelectionTakesNoPackageNotEvenFonts)
{
    AddPackage("Fonts", "", "1.0", {"1.0"});
    // Fonts is in the cache, so an empty CVPKG can only come from the empty selection.
    Cache("Fonts", "1.0");
    ASSERT_TRUE(MakeOfflineData(*manager)) << LogText();
    EXPECT_TRUE(Files(offline + "/CVPKG").empty());
    EXPECT_TRUE(Exists(offline + "/CVINSTALLERDATABASE.ybx"));
    EXPECT_TRUE(fetched.empty());
    EXPECT_DOUBLE_EQ(manager->GetProgress(), 0.9);
}

// Of four versions, 2.0 lacks its MD5 list and 3.0 is recorded as failed, which gives the 2 in the
// message. Version 4.0 is still copied, so a missing version does not end the loop; only the later
// steps are dropped.
TEST_F(OfflineCreationTest, MissingVersionsAreCountedAndStopBeforeTheDatabase)
{
    AddPackage("A", "A", "1.0", {"1.0", "2.0", "3.0", "4.0"});
    Cache("A", "1.0");
    Cache("A", "2.0", false);  // no MD5 list
    Cache("A", "3.0");         // present, but its download failed
    Cache("A", "4.0");
    // The different case checks that failed packages are matched by file name without case.
    manager->OfflineFailedPackages.Add(YString("a_3.0.PKGM"));
    OfflineDataState& state = GetOfflineDataState();
    state.OfflinePlugins.Add(YString("A"));
    state.OfflineAllVersions = true;
    // A setup is requested so that the empty fetch list below proves the setup step was not
    // reached.
    state.IncludePcSetup = true;

    EXPECT_FALSE(MakeOfflineData(*manager));

    EXPECT_EQ(Files(offline + "/CVPKG"),
              (std::vector<std::string>{"A/A_1.0.pkgm", "A/A_1.0.pkgm.md5", "A/A_4.0.pkgm", "A/A_4.0.pkgm.md5"}));
    EXPECT_FALSE(Exists(offline + "/CVINSTALLERDATABASE.ybx"));
    EXPECT_TRUE(fetched.empty());
    ASSERT_EQ(view.errorBoxes.size(), 1u);
    EXPECT_EQ(view.errorBoxes[0], "2 installation package(s) could not be downloaded and are missing in the offline "
                                  "installation data.\nPlease create the offline installation data again.");
    EXPECT_TRUE(log.Contains("is not in the package cache, not copied."));
}

// The log sink is a free function with no access to the fixture, so the manager reaches it through
// this pointer.
std::atomic<Quarrios*> cancelOnCopy{nullptr};
// Uses the log line of a finished copy as the moment to cancel, which places the request between
// two versions without any timing.
void CancelAfterFirstCopy(const YString& text)
{
    if (text.ToUTF8StdString().find("successfully copied to:") != std::string::npos)
        if (Quarrios* manager = cancelOnCopy.load())
            manager->OfflineAbort = true;
}

TEST_F(OfflineCreationTest, ACancelBetweenVersionsKeepsWhatWasCopied)
{
    AddPackage("A", "A", "1.0", {"1.0", "2.0"});
    Cache("A", "1.0");
    Cache("A", "2.0");
    GetOfflineDataState().OfflinePlugins.Add(YString("A"));
    GetOfflineDataState().OfflineAllVersions = true;
    cancelOnCopy = manager.get();
    BindLogSink(&CancelAfterFirstCopy);
    const bool created = MakeOfflineData(*manager);
    // Unbound before the manager goes away, so that no later log line can reach it through the
    // sink.
    BindLogSink(nullptr);
    cancelOnCopy = nullptr;

    EXPECT_FALSE(created);
    // The version in progress is completed with its MD5 list, and 2.0 is never begun.
    EXPECT_EQ(Files(offline + "/CVPKG"), (std::vector<std::string>{"A/A_1.0.pkgm", "A/A_1.0.pkgm.md5"}));
    EXPECT_FALSE(Exists(offline + "/CVINSTALLERDATABASE.ybx"));
    // A cancel returns false without a box, unlike missing versions or an exception.
    EXPECT_TRUE(view.errorBoxes.empty());
}

TEST_F(OfflineCreationTest, AnUnsafeDatabaseVersionEndsTheCreationWithItsNotice)
{
    // The version becomes part of a file name, so one holding path separators is refused by an
    // exception, which MakeOfflineData turns into false and a single box.
    AddPackage("A", "A", "1.0", {"../../../escape"});
    Cache("A", "1.0");
    GetOfflineDataState().OfflinePlugins.Add(YString("A"));
    GetOfflineDataState().OfflineAllVersions = true;

    EXPECT_FALSE(MakeOfflineData(*manager));
    ASSERT_EQ(view.errorBoxes.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this compares the
    // beginning of the text and leaves the reason after it open.
    EXPECT_EQ(view.errorBoxes[0].rfind("Copying the offline installation data to " + offline + " failed.\n\n", 0), 0u);
    EXPECT_TRUE(log.Contains("Copying the offline installation data failed: Invalid package version"));
    EXPECT_FALSE(Exists(env.temp / "escape_.pkgm"));
    EXPECT_FALSE(Exists(offline + "/CVINSTALLERDATABASE.ybx"));
}

TEST_F(OfflineCreationTest, SetupOptionsAdvanceTheProgressAndFailuresBecomeMissingParts)
{
    // One combination of setup options, whether the macOS setup can be fetched, and the missing
    // parts expected from it.
    struct Case {
        bool pc, mac;
        bool serveMac;
        std::vector<std::string> missing;
    };
    const std::vector<Case> cases = {
        {false, false, true, {}},
        {true, false, true, {}},
        {true, true, true, {}},
        {false, true, false, {"The installer CorvantaManager_03_05_setupmac.zip could not be downloaded. HTTP 404"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.pc) + std::to_string(c.mac));
        // Each case starts with an empty folder; a setup left by the case before would count as
        // present and not be fetched.
        YFile::DeleteFolderTree(Y(offline));
        YFile::CreatePath(Y(offline));
        server.clear();
        Serve("CorvantaManager_03_05_setup.exe");
        if (c.serveMac)
            Serve("CorvantaManager_03_05_setupmac.zip");
        OfflineDataState& state = GetOfflineDataState();
        // The report is what empties this list, and it does not run here, so parts could otherwise
        // carry over between cases.
        state.OfflineMissingParts.Free();
        state.IncludePcSetup = c.pc;
        state.IncludeMacSetup = c.mac;

        ASSERT_TRUE(MakeOfflineData(*manager)) << LogText();
        // The last case reaches 0.95 although its only setup fails: a missing setup is noted and
        // the creation still succeeds.
        EXPECT_DOUBLE_EQ(manager->GetProgress(), c.pc || c.mac ? 0.95 : 0.9);
        EXPECT_EQ(Exists(offline + "/CorvantaManager_03_05_setup.exe"), c.pc);
        EXPECT_EQ(Exists(offline + "/CorvantaManager_03_05_setupmac.zip"), c.mac && c.serveMac);
        std::vector<std::string> missing;
        for (const YString& part : state.OfflineMissingParts)
            missing.push_back(U(part));
        EXPECT_EQ(missing, c.missing);
    }
}

TEST_F(OfflineCreationTest, ASetupWriteFailingMidwayLeavesNothingThatLooksPresent)
{
    Serve("CorvantaManager_03_05_setup.exe");
    OfflineDataState& state = GetOfflineDataState();
    state.IncludePcSetup = true;
    // The companions go through the real writer and only the setup is cut, which is the point
    // where a partial result could pass for a complete one.
    state.writeFile = [](const YString& path, YStream& source) {
        if (!path.EndsWith(YString("_setup.exe"))) {
            WriteStreamToFile(path, source);
            return;
        }
        // The setup body has 40 bytes and fits the 64-byte buffer. After the copy the position is
        // 40, so a read fails there as well as one of more than 4 bytes from the start.
        FailingStream cut(4);
        source.Seek(0, YStream::FromStart);
        char buffer[64];
        const int64_t count = source.Read(buffer, sizeof buffer);
        cut.Write(buffer, count);
        // The real writer gets the failing source, so its own handling of a broken write is what
        // the checks below examine.
        WriteStreamToFile(path, cut);
    };

    ASSERT_TRUE(MakeOfflineData(*manager)) << LogText();
    EXPECT_FALSE(Exists(offline + "/CorvantaManager_03_05_setup.exe"));
    for (const std::string& name : Files(offline))
        EXPECT_EQ(name.find(".~tmp"), std::string::npos) << name;
    ASSERT_EQ(state.OfflineMissingParts.GetCount(), 1);
    EXPECT_EQ(U(state.OfflineMissingParts[0])
                  .rfind("The installer CorvantaManager_03_05_setup.exe could not be "
                         "downloaded. Cannot save setup: " +
                             offline,
                         0),
              0u);
    ASSERT_EQ(view.errorBoxes.size(), 1u);
    EXPECT_EQ(view.errorBoxes[0].rfind("Cannot save setup: ", 0), 0u);

    // The next creation fetches the setup again.
    state.writeFile = nullptr;
    state.OfflineMissingParts.Free();
    fetched.clear();
    ASSERT_TRUE(MakeOfflineData(*manager)) << LogText();
    // Setup, manifest and signature are all fetched again: companions without their setup do not
    // count as present.
    EXPECT_EQ(fetched.size(), 3u);
    EXPECT_EQ(Read(offline + "/CorvantaManager_03_05_setup.exe"), "MZ setup CorvantaManager_03_05_setup.exe");
}

TEST(OfflineSetupNames, VersionTextAndNames)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"03.05", "03_05"}, {"3", "3"}, {"1.2.3", "1_2.3"}, {"", ""}};
    for (const auto& [newest, text] : cases)
        EXPECT_EQ(U(SetupVersionText(Y(newest))), text) << newest;
    EXPECT_EQ(U(PcSetupName(YString("03_05"))), "CorvantaManager_03_05_setup.exe");
    EXPECT_EQ(U(MacSetupName(YString("03_05"))), "CorvantaManager_03_05_setupmac.zip");
}

// Kept apart from the creation fixture because the report fetches nothing and needs no server.
class OfflineReportTest : public OfflineDataTest {};

TEST_F(OfflineReportTest, MissingPartsAreListedOnceAndCleared)
{
    OfflineDataState& state = GetOfflineDataState();
    state.OfflineMissingParts.Add(YString("The old packages in x could not be deleted."));
    state.OfflineMissingParts.Add(YString("The installer y could not be downloaded. HTTP 404"));
    // Stands in for the flag that hands the result over to the GUI thread; the report must clear
    // it.
    manager->offlineDataReportPending = 1;

    ReportCreatedOfflineData(*manager);

    EXPECT_EQ(manager->offlineDataReportPending.load(), 0);
    ASSERT_EQ(view.errorBoxes.size(), 1u);
    const std::string list = "\n- The old packages in x could not be deleted.\n- The installer y could not be "
                             "downloaded. HTTP 404";
    EXPECT_EQ(view.errorBoxes[0], "Offline installation data created at:\n" + offline + "\n\nSome parts are missing:" +
                                      list + "\n\nPlease create the offline installation data again to include them.");
    EXPECT_TRUE(log.Contains("Offline folder created, missing:" + list));
    EXPECT_TRUE(state.OfflineMissingParts.IsEmpty());

    // A later success reports success.
    ReportCreatedOfflineData(*manager);
    // The list was emptied by the first call, so this one takes the success branch. The flag is
    // already 0, which shows that the report itself does not depend on it.
    EXPECT_TRUE(ViewShowed("informationOk", "successfully created at"));
}

TEST_F(OfflineReportTest, TheFolderShowsLiterallyInTheMarkUp)
{
    // The folder need not exist, as the report only shows its name. The characters < and & would
    // be read as mark-up if they were not escaped.
    manager->offlineFolder = YString("/data/a<b&c");
    ReportCreatedOfflineData(*manager);
    ASSERT_EQ(view.boxes.size(), 1u);
    EXPECT_EQ(view.boxes[0].kind, "informationOk");
    EXPECT_TRUE(view.boxes[0].styled) << "the report is mark-up";
    EXPECT_NE(view.boxes[0].content.find("<b>/data/a&lt;b&amp;c</b>"), std::string::npos) << view.boxes[0].content;
    EXPECT_TRUE(log.Contains("Offline folder successfully created!"));
    EXPECT_DOUBLE_EQ(manager->GetProgress(), 0);
    // The status line is plain text, so the same folder name appears there unescaped.
    EXPECT_EQ(U(GetProgressState().StatusText),
              "Folder '/data/a<b&c' containing offline installation data is successfully created!");
}

TEST_F(OfflineReportTest, TheBoundHooksReachTheCreationAndTheReport)
{
    BindOfflineDataHooks();
    manager->offlineDataReportPending = 1;
    ReportOfflineDataCreated(*manager);
    EXPECT_TRUE(ViewShowed("informationOk", "successfully created at"));
    EXPECT_TRUE(CreateOfflineData(*manager));
    // Nothing is selected, but the database is written in any case, so this file proves that the
    // hook ran the creation.
    EXPECT_TRUE(Exists(offline + "/CVINSTALLERDATABASE.ybx"));
    // The bindings belong to the process and not to the fixture, so they are removed for the tests
    // that follow.
    BindCreateOfflineData(nullptr);
    BindReportOfflineDataCreated(nullptr);
}

}  // namespace
