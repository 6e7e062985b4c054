/*
 * Tests the folder computation on hand-made environment snapshots, and the table class on a real
 * temporary directory. The first group passes its snapshots to ComputeSpecialFolders, mostly
 * through a helper that turns the paths back into system bytes for comparison with plain literals.
 * The fixture's tests install a snapshot whose home lies in the temporary directory, then look at
 * what Get returns and what it leaves on disk. They use tables of their own, except the last,
 * which goes through the process-wide one.
 */
#include "core/SpecialFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "core/PathCodec.h"
#include "core/YException.h"
#include "core/testsupport/TextConversions.h"

using testsupport::SystemPath;

namespace {

// The paths come back in id order, so an index into the result is a folder id.
std::vector<std::string> Table(const EnvironmentSnapshot& snapshot)
{
    YString paths[SpecialFolderCount];
    ComputeSpecialFolders(snapshot, paths);
    std::vector<std::string> result;
    for (const YString& path : paths)
        result.push_back(SystemPath(path));
    return result;
}

// An ordinary user with no XDG variables and no files, so the defaults apply until a test adds
// something.
EnvironmentSnapshot Ann()
{
    EnvironmentSnapshot s;
    s.euid = 1000;
    s.variables["HOME"] = "/home/ann";
    s.users.push_back({1000, 1000, "ann", "/home/ann"});
    return s;
}

// Root started on behalf of ann: the variable named by the argument carries her user id, and the
// user list leads from 1000 to her home. HOME stays "/root", so a result below /home/ann cannot
// have come from it.
EnvironmentSnapshot RootForAnn(const char* variable)
{
    EnvironmentSnapshot s;
    s.euid = 0;
    s.variables["HOME"] = "/root";
    s.variables[variable] = "1000";
    s.users.push_back({0, 0, "root", "/root"});
    s.users.push_back({1000, 1000, "ann", "/home/ann"});
    return s;
}

}  // namespace

TEST(SpecialFoldersTest, UserTableFromDefaults)
{
    // Compared by position, so an entry assigned to the wrong id fails even if its path is a valid
    // one. Entries 0 and 1 agree only because the user is not root.
    const std::vector<std::string> expected = {
        "/home/ann/.local/share/Corvanta",        // 0 data: the per-user folder when not root
        "/home/ann/.local/share/Corvanta",        // 1 userdata
        "/home/ann",                              // 2 user
        "/home/ann/Documents",                    // 3 documents = 4
        "/home/ann/Documents",                    // 4 userdocuments
        "/opt",                                   // 5 programfiles
        "/usr/local/lib",                         // 6 components
        "/usr/share/applications",                // 7 startmenu
        "/home/ann/.local/share/applications",    // 8 userstartmenu
        "/usr/share/applications",                // 9 startmenuprograms
        "/home/ann/.local/share/applications",    // 10 userstartmenuprograms
        "/home/ann/Desktop",                      // 11 desktop
        "/home/ann/Desktop",                      // 12 userdesktop
        "/usr",                                   // 13 system
        "/home/ann/.local/share/Corvanta/LIB",    // 14 lib
        "/usr/share/fonts",                       // 15 fonts
        "/home/ann/Downloads",                    // 16 download
        "/home/ann/Music",                        // 17 mymusic
        "/home/ann/Videos",                       // 18 myvideo
        "/home/ann/Pictures",                     // 19 mypictures
        "/tmp",                                   // 20 temp
        "/home/ann/.local/share/Corvanta/!temp",  // 21 logs
    };
    EXPECT_EQ(Table(Ann()), expected);
}

TEST(SpecialFoldersTest, UserTableFollowsXdgVariablesAndUserDirs)
{
    EnvironmentSnapshot s = Ann();
    // The slash at the end here and in TMPDIR must neither be doubled when a name is joined nor
    // remain in the stored path.
    s.variables["XDG_DATA_HOME"] = "/data/ann/";
    s.variables["XDG_CONFIG_HOME"] = "/cfg";
    s.variables["TMPDIR"] = "/var/tmp/ann/";
    // None of these names equals its fallback ("Bureau" against "Desktop", "Tel" against
    // "Downloads"), so a lookup that missed its key would show. The documents folder is absolute
    // and lies outside the home.
    s.files["/cfg/user-dirs.dirs"] =
        "XDG_DESKTOP_DIR=\"$HOME/Bureau\"\nXDG_DOCUMENTS_DIR=\"/srv/docs\"\nXDG_DOWNLOAD_DIR=\"$HOME/Tel\"\n"
        "XDG_MUSIC_DIR=\"$HOME/Musique\"\nXDG_VIDEOS_DIR=\"$HOME/Vid\"\nXDG_PICTURES_DIR=\"$HOME/Img\"\n";
    // A user-dirs file in the default place is not the one that counts here.
    s.files["/home/ann/.config/user-dirs.dirs"] = "XDG_DESKTOP_DIR=\"$HOME/Wrong\"\n";
    std::vector<std::string> t = Table(s);
    EXPECT_EQ(t[SpecialFolderData], "/data/ann/Corvanta");
    EXPECT_EQ(t[SpecialFolderUserData], "/data/ann/Corvanta");
    EXPECT_EQ(t[SpecialFolderDocuments], "/srv/docs");
    EXPECT_EQ(t[SpecialFolderUserDocuments], "/srv/docs");
    EXPECT_EQ(t[SpecialFolderUserStartMenu], "/data/ann/applications");
    EXPECT_EQ(t[SpecialFolderDesktop], "/home/ann/Bureau");
    EXPECT_EQ(t[SpecialFolderUserDesktop], "/home/ann/Bureau");
    EXPECT_EQ(t[SpecialFolderDownload], "/home/ann/Tel");
    EXPECT_EQ(t[SpecialFolderMyMusic], "/home/ann/Musique");
    EXPECT_EQ(t[SpecialFolderMyVideo], "/home/ann/Vid");
    EXPECT_EQ(t[SpecialFolderMyPictures], "/home/ann/Img");
    EXPECT_EQ(t[SpecialFolderTemp], "/var/tmp/ann");
    EXPECT_EQ(t[SpecialFolderLogs], "/data/ann/Corvanta/!temp");

    // A relative TMPDIR is not a folder.
    s.variables["TMPDIR"] = "tmp";
    EXPECT_EQ(Table(s)[SpecialFolderTemp], "/tmp");
}

TEST(SpecialFoldersTest, RootThroughSudoOrPkexecKeepsTheDesktopUsersFolders)
{
    // Both variables must lead to the same table; the message on the first check tells which one
    // failed.
    for (const char* variable : {"SUDO_UID", "PKEXEC_UID"}) {
        EnvironmentSnapshot s = RootForAnn(variable);
        s.variables["XDG_DATA_HOME"] = "/root/.local/share";  // root's own, not ann's
        // Names only the download folder, so the documents folder checked below has to come from
        // the fallback under ann's home.
        s.files["/home/ann/.config/user-dirs.dirs"] = "XDG_DOWNLOAD_DIR=\"$HOME/Dl\"\n";
        std::vector<std::string> t = Table(s);
        // Data, and lib built from it, are machine-wide because the effective user is root, while
        // the other folders checked here follow ann.
        EXPECT_EQ(t[SpecialFolderData], "/var/lib/Corvanta") << variable;
        EXPECT_EQ(t[SpecialFolderLib], "/var/lib/Corvanta/LIB");
        EXPECT_EQ(t[SpecialFolderUserData], "/home/ann/.local/share/Corvanta");
        EXPECT_EQ(t[SpecialFolderUser], "/home/ann");
        EXPECT_EQ(t[SpecialFolderUserDocuments], "/home/ann/Documents");
        EXPECT_EQ(t[SpecialFolderDownload], "/home/ann/Dl");
        EXPECT_EQ(t[SpecialFolderLogs], "/home/ann/.local/share/Corvanta/!temp");
    }
    // Root on its own.
    EnvironmentSnapshot r = RootForAnn("SUDO_UID");
    // Ann is still in the user list, but nothing points to her any more, so the per-user folders
    // go back to root's home.
    r.variables.erase("SUDO_UID");
    std::vector<std::string> t = Table(r);
    EXPECT_EQ(t[SpecialFolderData], "/var/lib/Corvanta");
    EXPECT_EQ(t[SpecialFolderUserData], "/root/.local/share/Corvanta");
    EXPECT_EQ(t[SpecialFolderUser], "/root");
}

TEST(SpecialFoldersTest, WithoutAHomePerUserFoldersAreEmpty)
{
    EnvironmentSnapshot s;
    s.euid = 1000;
    std::vector<std::string> t = Table(s);
    // These are the ids built from the home or the data folder. Data (0) and lib (14) are among
    // them because a user other than root has no machine-wide data folder; the remaining seven
    // have fixed paths or, for temp, a fixed default.
    for (int id : {0, 1, 2, 3, 4, 8, 10, 11, 12, 14, 16, 17, 18, 19, 21})
        EXPECT_EQ(t[id], "") << id;
    EXPECT_EQ(t[SpecialFolderProgramFiles], "/opt");
    EXPECT_EQ(t[SpecialFolderTemp], "/tmp");
}

TEST(SpecialFoldersTest, NamesThatAreNotUtf8SurviveTheTable)
{
    EnvironmentSnapshot s = Ann();
    // The bytes E9 and FF do not form valid UTF-8 here. Each becomes one unit, which gives 6 + 3 =
    // 9 units for the path; E9 is 80 + 69 in hexadecimal and so turns into DC80 + 69 = DCE9.
    // Converting back must restore the same bytes.
    s.variables["HOME"] = "/home/\xe9t\xff";
    YString paths[SpecialFolderCount];
    ComputeSpecialFolders(s, paths);
    EXPECT_EQ(paths[SpecialFolderUser].Length(), 9);
    EXPECT_EQ(paths[SpecialFolderUser].CharAt(6), char16_t(0xDC80 + 0x69));
    EXPECT_EQ(SystemPath(paths[SpecialFolderUserDocuments]), "/home/\xe9t\xff/Documents");
}

TEST(SpecialFoldersTest, Names)
{
    // The first, a middle and the last name show a shift in the name table; 22 and -1 are the
    // nearest ids outside it.
    EXPECT_EQ(GetSpecialFolderName(0), YString("data"));
    EXPECT_EQ(GetSpecialFolderName(14), YString("lib"));
    EXPECT_EQ(GetSpecialFolderName(21), YString("logs"));
    EXPECT_TRUE(GetSpecialFolderName(22).IsEmpty());
    EXPECT_TRUE(GetSpecialFolderName(-1).IsEmpty());
    EXPECT_STREQ(CompanyFolderName, "Corvanta");
    EXPECT_STREQ(ResourceLibrarySuffix, "yrf");
}

// Gives a test its own directory with an empty home in it and removes the whole tree afterwards.
// Since nothing exists below the home at the start, whatever a test finds there was made during
// that test.
class SpecialFolderTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "sftestXXXXXX").string();
        // mkdtemp replaces the six X in place, so pattern must be writable and holds the real name
        // afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        home = root + "/home/ann";
        std::filesystem::create_directories(home);
    }
    void TearDown() override { std::filesystem::remove_all(root); }

    // Lists no users, unlike Ann: for an ordinary user HOME is enough to find the home.
    EnvironmentSnapshot TempAnn()
    {
        EnvironmentSnapshot s;
        s.euid = 1000;
        s.variables["HOME"] = home;
        return s;
    }

    std::string root, home;
};

TEST_F(SpecialFolderTableTest, FilledOnceAndOutOfRangeIdsGiveEmptyText)
{
    SpecialFolderTable table;
    table.SetEnvironment(TempAnn());
    EXPECT_FALSE(table.IsFilled());
    // 22 is the first id past the end. The last value is the smallest int32_t, written as a
    // difference because 2147483648 does not fit an int.
    for (int32_t id : {-1, 22, 1000, -2147483647 - 1})
        EXPECT_TRUE(table.Get(id).IsEmpty()) << id;
    // Ids out of range return before the fill, so the table must still be unfilled.
    EXPECT_FALSE(table.IsFilled());
    YString first = table.Get(SpecialFolderUserDocuments);
    EXPECT_TRUE(table.IsFilled());
    EXPECT_EQ(SystemPath(first), home + "/Documents");
    EXPECT_EQ(table.Get(SpecialFolderUserDocuments), first);
    // Nothing but "logs" is created.
    EXPECT_FALSE(std::filesystem::exists(home + "/Documents"));
    EXPECT_FALSE(std::filesystem::exists(home + "/.local"));
}

TEST_F(SpecialFolderTableTest, LogsFolderIsCreatedOnEveryRequest)
{
    SpecialFolderTable table;
    table.SetEnvironment(TempAnn());
    const std::string logs = home + "/.local/share/Corvanta/!temp";
    EXPECT_EQ(SystemPath(table.Get(SpecialFolderLogs)), logs);
    EXPECT_TRUE(std::filesystem::is_directory(logs));
    // Deletes only the last level, which is empty. The table is already filled by now, so the
    // second Get shows that creation does not depend on the fill.
    std::filesystem::remove(logs);
    EXPECT_EQ(SystemPath(table.Get(SpecialFolderLogs)), logs);
    EXPECT_TRUE(std::filesystem::is_directory(logs));

    // A file in the way: the failure reaches the caller.
    std::filesystem::remove_all(home + "/.local");
    // With an ordinary file named .local, no folder can be created below it.
    FILE* f = fopen((home + "/.local").c_str(), "w");
    ASSERT_NE(f, nullptr);
    fclose(f);
    EXPECT_THROW(table.Get(SpecialFolderLogs), YException);
}

TEST_F(SpecialFolderTableTest, RootForADesktopUserHandsCreatedFoldersToThatUser)
{
    EnvironmentSnapshot s;
    // The snapshot claims root whoever runs the test, so the choice of folders can be checked
    // without privileges.
    s.euid = 0;
    s.variables["HOME"] = root + "/root";
    s.variables["SUDO_UID"] = "4321";
    // User and group ids differ, so that swapping them would fail the ownership checks.
    s.users.push_back({4321, 4322, "ann", home});
    SpecialFolderTable table;
    table.SetEnvironment(s);
    const std::string logs = home + "/.local/share/Corvanta/!temp";
    EXPECT_EQ(SystemPath(table.Get(SpecialFolderLogs)), logs);
    ASSERT_TRUE(std::filesystem::is_directory(logs));
    // The home named by HOME must play no part, so nothing may appear there.
    EXPECT_FALSE(std::filesystem::exists(root + "/root"));
    // Asks for the real user of the process, not the snapshot's. The skip stands after the folder
    // checks, so those also count in a run without root.
    if (geteuid() != 0)
        GTEST_SKIP() << "ownership can only be given away as root";
    // The levels that Get had to create, parents first; giving only the last one to the user would
    // fail at .local.
    for (const std::string& level : {home + "/.local", home + "/.local/share", home + "/.local/share/Corvanta", logs}) {
        struct stat st {};
        ASSERT_EQ(lstat(level.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, 4321u) << level;
        EXPECT_EQ(st.st_gid, 4322u) << level;
    }
    struct stat st {};
    ASSERT_EQ(lstat(home.c_str(), &st), 0);
    // Owned by root because SetUp made it in a process running as root.
    EXPECT_EQ(st.st_uid, 0u);  // the home itself existed and stays as it was
}

TEST_F(SpecialFolderTableTest, ProcessTableTakesAnInstalledEnvironment)
{
    // Installing an environment clears the filled state, so this works even if the process-wide
    // table was used earlier in the run.
    GetSpecialFolderTable().SetEnvironment(TempAnn());
    EXPECT_EQ(SystemPath(GetSpecialFolder(SpecialFolderUserData)), home + "/.local/share/Corvanta");
    EXPECT_EQ(SystemPath(GetSpecialFolder(SpecialFolderLogs)), home + "/.local/share/Corvanta/!temp");
    EXPECT_TRUE(GetSpecialFolder(22).IsEmpty());
}
