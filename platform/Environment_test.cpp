#include "platform/Environment.h"
#include "testsupport/TestData.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

EnvironmentSnapshot UserSnapshot()
{
    EnvironmentSnapshot s;
    s.euid = 1000;
    s.variables["HOME"] = "/home/ann";
    s.users.push_back({1000, 1000, "ann", "/home/ann"});
    return s;
}

EnvironmentSnapshot SudoSnapshot()
{
    EnvironmentSnapshot s;
    s.euid = 0;
    s.variables["HOME"] = "/root";
    s.variables["XDG_DATA_HOME"] = "/root/.xdg";
    s.variables["SUDO_UID"] = "1000";
    s.users.push_back({0, 0, "root", "/root"});
    s.users.push_back({1000, 1001, "ann", "/home/ann/"});
    return s;
}

}  // namespace

TEST(EnvironmentTest, RunningAccountFollowsHomeAndXdgVariables)
{
    EnvironmentSnapshot s = UserSnapshot();
    DesktopUser user = ResolveDesktopUser(s);
    EXPECT_FALSE(user.actingForOther);
    EXPECT_EQ(user.home, "/home/ann");
    EXPECT_EQ(user.dataHome, "/home/ann/.local/share");
    EXPECT_EQ(user.configHome, "/home/ann/.config");

    s.variables["HOME"] = "/tmp/fake/";
    s.variables["XDG_DATA_HOME"] = "/data/";
    s.variables["XDG_CONFIG_HOME"] = "relative/config";  // relative XDG values are ignored
    user = ResolveDesktopUser(s);
    EXPECT_EQ(user.home, "/tmp/fake");
    EXPECT_EQ(user.dataHome, "/data");
    EXPECT_EQ(user.configHome, "/tmp/fake/.config");

    // Without HOME the password record's home is used.
    s.variables.erase("HOME");
    EXPECT_EQ(ResolveDesktopUser(s).home, "/home/ann");
    // With neither there is no home, and nothing below it.
    s.users.clear();
    user = ResolveDesktopUser(s);
    EXPECT_EQ(user.home, "");
    EXPECT_EQ(user.configHome, "");
}

TEST(EnvironmentTest, RootThroughSudoOrPkexecWorksForTheInvokingUser)
{
    EnvironmentSnapshot s = SudoSnapshot();
    DesktopUser user = ResolveDesktopUser(s);
    EXPECT_TRUE(user.actingForOther);
    EXPECT_EQ(user.uid, 1000u);
    EXPECT_EQ(user.gid, 1001u);
    EXPECT_EQ(user.home, "/home/ann");
    EXPECT_EQ(user.dataHome, "/home/ann/.local/share");  // root's XDG_DATA_HOME is not the user's

    // pkexec wins over an inherited SUDO_UID.
    s.variables["PKEXEC_UID"] = "1002";
    s.users.push_back({1002, 1002, "bob", "/home/bob"});
    EXPECT_EQ(ResolveDesktopUser(s).home, "/home/bob");

    // Unusable ids fall back to root's own folders.
    for (const char* bad : {"0", "", "12x", "-5", "4294967295", "99999999999"}) {
        EnvironmentSnapshot r = SudoSnapshot();
        r.variables["SUDO_UID"] = bad;
        user = ResolveDesktopUser(r);
        EXPECT_FALSE(user.actingForOther) << bad;
        EXPECT_EQ(user.home, "/root") << bad;
        EXPECT_EQ(user.dataHome, "/root/.xdg") << bad;
    }
    // An id without a password record, too.
    EnvironmentSnapshot r = SudoSnapshot();
    r.variables["SUDO_UID"] = "4242";
    EXPECT_FALSE(ResolveDesktopUser(r).actingForOther);
    // A non-root process ignores SUDO_UID.
    EnvironmentSnapshot u = UserSnapshot();
    u.variables["SUDO_UID"] = "1002";
    u.users.push_back({1002, 1002, "bob", "/home/bob"});
    EXPECT_EQ(ResolveDesktopUser(u).home, "/home/ann");
}

TEST(EnvironmentTest, ParsesUserDirs)
{
    const std::string text = "# written by xdg-user-dirs-update\n"
                             "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
                             "  XDG_DOWNLOAD_DIR=\"/data/down/\"\n"
                             "XDG_DOCUMENTS_DIR=\"$HOME/My \\\"Docs\\\"\"\n"
                             "XDG_MUSIC_DIR=\"relative/music\"\n"
                             "XDG_VIDEOS_DIR=$HOME/unquoted\n"
                             "XDG_PICTURES_DIR=\"$HOME\"\n"
                             "XDG_TEMPLATES_DIR=\"$HOMEX/t\"\n"
                             "OTHER_DIR=\"/x\"\n";
    auto dirs = ParseUserDirs(text, "/home/ann");
    EXPECT_EQ(dirs["DESKTOP"], "/home/ann/Schreibtisch");
    EXPECT_EQ(dirs["DOWNLOAD"], "/data/down");
    EXPECT_EQ(dirs["DOCUMENTS"], "/home/ann/My \"Docs\"");
    EXPECT_EQ(dirs["PICTURES"], "/home/ann");
    EXPECT_EQ(dirs.count("MUSIC"), 0u);
    EXPECT_EQ(dirs.count("VIDEOS"), 0u);
    EXPECT_EQ(dirs.count("TEMPLATES"), 0u);
    EXPECT_EQ(dirs.size(), 4u);
    // Without a home "$HOME" entries cannot be resolved.
    EXPECT_EQ(ParseUserDirs(text, "").size(), 1u);
}

TEST(EnvironmentTest, LiveSnapshotDescribesThisProcess)
{
    EnvironmentSnapshot s = TakeEnvironmentSnapshot();
    EXPECT_EQ(s.euid, uint32_t(geteuid()));
    EXPECT_NE(s.User(s.euid), nullptr);
    const char* home = getenv("HOME");
    if (home) {
        ASSERT_NE(s.Variable("HOME"), nullptr);
        EXPECT_EQ(*s.Variable("HOME"), home);
    }
    EXPECT_EQ(s.Variable("NOT_A_SNAPSHOT_VARIABLE"), nullptr);
}

class FolderCreationTest : public ::testing::Test {
protected:
    testsupport::TempFolder temp;
    const std::string& root = temp.Path();
};

TEST_F(FolderCreationTest, CreatesLevelsAndHandsOverOnlyThoseBelowTheOwnerRoot)
{
    const std::string home = root + "/home";
    ASSERT_EQ(mkdir(home.c_str(), 0755), 0);
    const std::string target = home + "/a/b/c";
    std::string failed;
    ASSERT_EQ(CreateFolderPathGivenTo(target + "/", home, 4321, 4322, failed), 0);
    struct stat st {};
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    if (geteuid() == 0) {
        for (const std::string& level : {home + "/a", home + "/a/b", target}) {
            ASSERT_EQ(lstat(level.c_str(), &st), 0);
            EXPECT_EQ(st.st_uid, 4321u) << level;
            EXPECT_EQ(st.st_gid, 4322u) << level;
        }
        ASSERT_EQ(lstat(home.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, 0u);  // existed before: untouched
    }
    // Existing path: nothing to do.
    EXPECT_EQ(CreateFolderPathGivenTo(target, home, 4321, 4322, failed), 0);
}

TEST_F(FolderCreationTest, ReportsTheFailingLevel)
{
    const std::string file = root + "/file";
    FILE* f = fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fclose(f);
    std::string failed;
    EXPECT_EQ(CreateFolderPathGivenTo(file + "/x", root, 1, 1, failed), ENOTDIR);
    EXPECT_EQ(failed, file);
    EXPECT_EQ(CreateFolderPathGivenTo("relative/x", root, 1, 1, failed), EINVAL);
    EXPECT_EQ(CreateFolderPathGivenTo(root + "/../x", root, 1, 1, failed), EINVAL);
}
