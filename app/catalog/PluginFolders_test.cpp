/*
 * Checks the folder rules, the path comparisons, the drive lookup and the write-access tests,
 * mostly on real folders in a temporary home. The fixture binds a catalogue to a recording view
 * and captures the log, so the tests read their results from return values, recorded boxes and log
 * lines. The drive queries and SilentRun are process-wide and are put back after each fixture
 * test. Where a test needs a folder that refuses new files, it uses /proc/self, which refuses them
 * even to root.
 */
#include "app/catalog/PluginFolders.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "app/catalog/CatalogTestSupport.h"
#include "app/catalog/QuarriosCatalog.h"
#include "app/catalog/RecordingView.h"
#include "core/Paths.h"
#include "core/SpecialFolders.h"
#include "core/YException.h"
#include "core/YFile.h"

namespace {

// The catalogue in a temporary home, with a recording window and the log captured.
class PluginFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        catalog.BindView(&view);
        // Fixed to false so that the default folders lie in the temporary home, even when the
        // tests themselves run as root.
        catalog.isElevated = [] { return false; };
    }
    void TearDown() override
    {
        // The queries outlive the fixture, so a drive list set by one test would otherwise answer
        // the lookups of the next.
        GetPluginFolderQueries() = PluginFolderQueries();
        SilentRun = false;
    }

    // Members are destroyed in reverse order, so the catalogue goes first, while the view it was
    // given by pointer and the environment still exist.
    CatalogTestEnvironment env;
    LogCapture log;
    RecordingView view;
    QuarriosCatalog catalog;
};

TEST_F(PluginFolderTest, FolderRules)
{
    const std::string home = env.home;
    const std::string noFolder = "No folder is specified.";
    const std::string dots = "The folder must not contain \".\" or \"..\".";
    const std::string notSubfolder = "The folder must be a subfolder on a local drive, for example D:/Plugins/VST3.";
    const std::string system = "The Windows folder cannot be used.";
    const std::string protectedFolder = "This system folder cannot be used, please choose or create a subfolder in it.";
    struct Case {
        std::string folder;
        std::string message;  // empty: accepted
    };
    // System folders cover everything below them, protected folders only themselves, which is why
    // "/etc/x" is refused and "/opt/x" accepted. The "/opt" rows need the program files folder to
    // be "/opt" or its " (x86)" form.
    const std::vector<Case> cases = {
        {"", noFolder},
        {"/a/./b", dots},
        {"/a/../b", dots},
        {"/a/b/..", dots},
        {"/", notSubfolder},
        {"//", notSubfolder},
        {"/etc/x", system},
        {"/etc", system},
        {"/etc/", system},
        {"//etc//x", system},
        {"/usr/lib/vst3", system},
        {"/usr", system},
        {"/proc/self", system},
        {"/libx32/a", system},
        {"/etc2/x", ""},
        {"/usr2", ""},
        {"/opt", protectedFolder},
        {"/opt/", protectedFolder},
        {"/opt (x86)", protectedFolder},
        {"/opt/Common Files", protectedFolder},
        {"/opt (x86)/Common Files", protectedFolder},
        {"/opt/x", ""},
        {"/opt/Common Files/VST3", ""},
        {home, protectedFolder},
        {env.temp.Path(), protectedFolder},             // the folder that holds the homes
        {env.dataHome, protectedFolder},                // the folder that holds the machine data
        {env.dataHome + "/Corvanta", protectedFolder},  // the user's data folder
        {home + "/.vst3", ""},
        {"/usr/local/lib/vst3", ""},
        {"/usr/local", ""},
        {"\\srv\\plugins\\", ""},
        // rule 4: each system folder, and names that only begin like one
        {"/bin", system},
        {"/boot/x", system},
        {"/dev/shm", system},
        {"/lib/vst", system},
        {"/lib32", system},
        {"/lib64/x", system},
        {"/run/user/0", system},
        {"/sbin", system},
        {"/sys/x", system},
        {"/usr/share/vst3", system},
        {"/usr/localx", system},
        {"/binx", ""},
        {"/library", ""},
        {"/usr/local/lib/vst", ""},
    };
    for (const Case& c : cases) {
        // The preset text shows that a successful call leaves the message alone.
        YString message("untouched");
        const bool accepted = ValidatePluginFolder(Y(c.folder), &message);
        EXPECT_EQ(accepted, c.message.empty()) << c.folder;
        EXPECT_EQ(U(message), c.message.empty() ? "untouched" : c.message) << c.folder;
        // The same folder without a message pointer must give the same answer, which covers the
        // null case of SetMessage.
        EXPECT_EQ(ValidatePluginFolder(Y(c.folder)), accepted) << c.folder;
    }
}

TEST(IsSamePath, ComparesTheNormalisedTextsExactly)
{
    EXPECT_TRUE(IsSamePath(YString(), YString()));
    EXPECT_FALSE(IsSamePath(YString(), YString("/a")));
    EXPECT_FALSE(IsSamePath(YString("/a"), YString()));
    // Backslashes and the trailing separator are evened out by the normalising, so these two texts
    // become equal.
    EXPECT_TRUE(IsSamePath(YString("/Plugins/VST3/"), YString("\\Plugins\\VST3")));
    // Linux names differ in letter case.
    EXPECT_FALSE(IsSamePath(YString("/Plugins/VST3"), YString("/plugins/vst3")));
    // A folder below the other one is not the same path, although the texts begin alike.
    EXPECT_FALSE(IsSamePath(YString("/a/b"), YString("/a/b/c")));
}

TEST_F(PluginFolderTest, IsSameFolderSeesThroughALink)
{
    const YString real = Y(env.temp / "real");
    const YString other = Y(env.temp / "other");
    YFile::CreatePath(real);
    YFile::CreatePath(other);
    ASSERT_EQ(symlink((env.temp / "real").c_str(), (env.temp / "link").c_str()), 0);
    const YString link = Y(env.temp / "link");

    // Both directions are tried because the marker is created in the first folder and looked up in
    // the second.
    EXPECT_TRUE(IsSameFolder(real, link));
    EXPECT_TRUE(IsSameFolder(link, real));
    EXPECT_FALSE(IsSameFolder(real, other));
    // A missing or empty folder is turned down before any marker is written.
    EXPECT_FALSE(IsSameFolder(real, Y(env.temp / "missing")));
    EXPECT_FALSE(IsSameFolder(real, YString()));
    // Equal after normalising, so this is answered without a marker.
    EXPECT_TRUE(IsSameFolder(real, real + YString("/")));
    // No marker stays behind, also not one planted by an earlier run.
    env.temp.Write("other/.yqr_samefolder.tmp", "");
    // The planted file would pass for the marker of the first folder if it were not deleted before
    // the comparison.
    EXPECT_FALSE(IsSameFolder(real, other));
    EXPECT_FALSE(YFile::Exists(JoinPath(real, YString(".yqr_samefolder.tmp"))));
    EXPECT_FALSE(YFile::Exists(JoinPath(other, YString(".yqr_samefolder.tmp"))));
    // None of the comparisons above may have ended in the exception handler, whose fallback answer
    // could hide a failure.
    EXPECT_FALSE(log.Contains("Cannot compare"));
}

TEST_F(PluginFolderTest, AFolderThatCannotBeWrittenCountsAsTheSameFolder)
{
    const YString folder = Y(env.temp.Path());
    // /proc/self is an existing folder, so the early checks pass and creating the marker is what
    // fails. With no answer reached, the result is true.
    EXPECT_TRUE(IsSameFolder(YString("/proc/self"), folder));
    // The text of the exception follows the colon, so only the part before it is compared.
    EXPECT_TRUE(log.Contains("Cannot compare the folders /proc/self and " + env.temp.Path() + ": "));
}

TEST_F(PluginFolderTest, DriveOfAFolder)
{
    YFile::CreatePath(Y(env.temp / "mnt/disk"));
    ASSERT_EQ(symlink((env.temp / "mnt/disk").c_str(), (env.temp / "disk-link").c_str()), 0);
    const std::string mount = env.temp / "mnt/disk";
    // Both entries hold the paths below the mount, so the expected results depend on the longer
    // one winning.
    GetPluginFolderQueries().driveList = [mount](YStringArray& drives) {
        drives.Add(YString("/"));
        drives.Add(Y(mount));
    };
    // The deepest existing ancestor decides, links followed.
    EXPECT_EQ(U(GetDriveOfFolder(Y(mount + "/not/made/yet"))), mount);
    // The text of this path lies outside the mount; only following the link leads into it.
    EXPECT_EQ(U(GetDriveOfFolder(Y(env.temp / "disk-link/x"))), mount);
    // This folder does not exist, so the lookup goes on with its parent "mnt", which only the root
    // entry holds.
    EXPECT_EQ(U(GetDriveOfFolder(Y(env.temp / "mnt/diskette"))), "/");
    EXPECT_TRUE(CheckDriveAvailable(Y(mount + "/x")));

    // Without a drive that holds it, the top folder is named.
    GetPluginFolderQueries().driveList = [](YStringArray& drives) { drives.Add(YString("/media/stick")); };
    YString message("untouched");
    EXPECT_FALSE(CheckDriveAvailable(Y(env.temp / "x"), &message));
    // The search skips the leading separator, so a temporary folder "/tmp/x1" would give "/tmp",
    // the same cut that CheckDriveAvailable makes.
    const std::string top = env.temp.Path().substr(0, env.temp.Path().find('/', 1));
    EXPECT_EQ(U(message), "The drive " + top + " is not available.");
    // A stick that is not plugged in: its mount point does not exist, so the folder lies on
    // whatever holds its deepest existing ancestor, and that is not in the list either.
    EXPECT_FALSE(CheckDriveAvailable(YString("/media/stick/VST3")));

    // The real drive list always holds the root.
    GetPluginFolderQueries() = PluginFolderQueries();
    EXPECT_TRUE(CheckDriveAvailable(Y(env.temp / "a/b/c")));
}

TEST_F(PluginFolderTest, WriteAccess)
{
    // A missing folder passes, and the log line is what tells this apart from a real success.
    EXPECT_TRUE(TestFolderWriteAccess(Y(env.temp / "missing")));
    EXPECT_TRUE(log.Contains("Access test: Path does not exist (skipping): " + env.temp.Path() + "/missing"));

    EXPECT_TRUE(TestFolderWriteAccess(Y(env.temp.Path())));
    EXPECT_TRUE(log.Contains("Access test OK: " + env.temp.Path()));
    // The test file must be gone after a successful test.
    EXPECT_FALSE(YFile::Exists(Y(env.temp / "disc_access_test.tmp")));

    // Not even root writes below /proc.
    EXPECT_FALSE(TestFolderWriteAccess(YString("/proc/self")));
    EXPECT_TRUE(log.Contains("Access test FAILED: /proc/self"));
}

TEST_F(PluginFolderTest, DefaultFolders)
{
    EXPECT_EQ(U(GetDefaultVstFolder(false)), env.home + "/.vst");
    EXPECT_EQ(U(GetDefaultVst3Folder(false)), env.home + "/.vst3");
    // The elevated folders are fixed texts and do not depend on the temporary home. Only the texts
    // are compared, and nothing is created there.
    EXPECT_EQ(U(GetDefaultVstFolder(true)), "/usr/local/lib/vst");
    EXPECT_EQ(U(GetDefaultVst3Folder(true)), "/usr/local/lib/vst3");
}

TEST_F(PluginFolderTest, TheWriteAccessReport)
{
    catalog.vstFolder = YString("/proc/self");
    // This folder is never created, so it is reported as OK next to the failing one and the report
    // shows both outcomes.
    catalog.vst3Folder = Y(env.temp / "vst3");
    // Taken from the same function as in the tested code, so the expected text fits wherever the
    // data folder lies.
    const std::string global = U(GetSpecialFolder(SpecialFolderData));
    TestDiscWriteAccess(catalog);
    // An assertion that stops the test, because the first box is read right after it.
    ASSERT_EQ(view.boxes.size(), 1u);
    EXPECT_EQ(view.boxes[0].kind, "informationOk");
    EXPECT_EQ(view.boxes[0].title, "");
    EXPECT_EQ(view.boxes[0].content, "Installer write access check:\n\n"
                                     "VST2: /proc/self FAILED\n"
                                     "VST3: " +
                                         env.temp.Path() +
                                         "/vst3 OK\n"
                                         "Global: " +
                                         global +
                                         " OK\n"
                                         "\nInstallation may still succeed depending on system permissions.\n\n"
                                         "If issues occur, please run the installer as Administrator.");
}

TEST_F(PluginFolderTest, TheWriteAccessTestOfTheDefaultsPassesQuietly)
{
    // Only one of the two defaults is created: ".vst" passes by being written to, ".vst3" by being
    // absent. Both settings are empty, so the defaults are what is tested.
    YFile::CreatePath(Y(env.home + "/.vst"));
    TestDiscWriteAccess(catalog);
    EXPECT_TRUE(view.boxes.empty());
    EXPECT_TRUE(log.Contains("Access test OK: " + env.home + "/.vst"));
    EXPECT_TRUE(log.Contains("Access test: Path does not exist (skipping): " + env.home + "/.vst3"));
    EXPECT_TRUE(log.Contains("TestDiscWriteAccess(): All target paths OK or non-existent"));
}

TEST_F(PluginFolderTest, AnEmptyVstFolder)
{
    const std::string text = "Folder for the 64bit VST plugins cannot be empty. Please specify correct folder for "
                             "the 64bit VST plugins or disable VST plugins from installation settings. ";
    SilentRun = true;
    EXPECT_FALSE(CheckVstFolderNotEmpty(catalog));
    // The whole log is compared, so a second line would fail the test too.
    EXPECT_EQ(log.Get(), std::vector<std::string>{"VST64 bit path is empty!"});
    EXPECT_TRUE(view.boxes.empty());

    SilentRun = false;
    // Same result as in the silent run; the difference lies in the error box.
    EXPECT_FALSE(CheckVstFolderNotEmpty(catalog));
    EXPECT_EQ(view.errorBoxes, std::vector<std::string>{text});
    EXPECT_EQ(view.boxes.at(0).title, "");
}

TEST_F(PluginFolderTest, AMissingVstFolderIsCreated)
{
    // Several levels are missing here, so the parents have to be created as well.
    catalog.vstFolder = Y(env.temp / "a/b/vst");
    EXPECT_TRUE(CheckVstFolderNotEmpty(catalog));
    EXPECT_TRUE(YFile::FolderExists(catalog.vstFolder));
    catalog.vstFolder = YString("/proc/self/vst");
    // Nothing can be created below /proc/self, and the failure has to reach the caller as an
    // exception instead of a false result.
    EXPECT_THROW(CheckVstFolderNotEmpty(catalog), YException);
}

}  // namespace
