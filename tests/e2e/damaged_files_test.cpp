// The program's own files damaged in turn against silent runs: each of them cut in half, filled
// with random bytes, replaced by a folder, or made unreadable, after a run that installed the
// demo catalogue. No run crashes; no damaged file is written over (it stays, or is set aside as
// "<name>.unreadable-<time>" with its bytes); a run that ends with 1 says why on the console; the
// plug-ins stay installed on disc and in the state files; and the next run, with nothing damaged,
// ends with 0 and finds everything as the installation left it.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "testsupport/HttpsTestServer.h"
#include "testsupport/TestData.h"
#include "text/YElement.h"
#include "tests/e2e/E2eHarness.h"
#include "tools/demo_catalog/DemoCatalog.h"

namespace {

namespace fs = std::filesystem;

using namespace e2e;

enum class Damage { CutInHalf, RandomBytes, Folder, Unreadable };

const char* DamageName(Damage damage)
{
    switch (damage) {
    case Damage::CutInHalf: return "cut in half";
    case Damage::RandomBytes: return "random bytes";
    case Damage::Folder: return "a folder in its place";
    case Damage::Unreadable: return "unreadable";
    }
    return "?";
}

// What a damage leaves at the path, to find it again where the program kept it.
struct Damaged {
    bool folder = false;
    std::string bytes;
};

Damaged DoDamage(const std::string& path, Damage damage, std::mt19937_64& random)
{
    Damaged left;
    const std::string bytes = testsupport::ReadFileBytes(path);
    switch (damage) {
    case Damage::CutInHalf: left.bytes = bytes.substr(0, bytes.size() / 2); break;
    case Damage::RandomBytes:
        left.bytes.resize(std::max<size_t>(bytes.size(), 64));
        for (char& c : left.bytes)
            c = static_cast<char>(random() & 0xFF);
        break;
    case Damage::Folder:
        fs::remove(path);
        fs::create_directories(path + "/inside");
        left.folder = true;
        return left;
    case Damage::Unreadable:
        left.bytes = bytes;
        chmod(path.c_str(), 0);
        return left;
    }
    std::ofstream(path, std::ios::binary | std::ios::trunc) << left.bytes;
    return left;
}

// Whether the path holds what the damage left (a file made readable again to compare).
bool Holds(const fs::path& path, const Damaged& damaged)
{
    if (damaged.folder)
        return fs::is_directory(path / "inside");
    if (!fs::is_regular_file(path))
        return false;
    chmod(path.c_str(), 0644);
    return testsupport::ReadFileBytes(path.string()) == damaged.bytes;
}

// The names beside the file that it was set aside under.
std::vector<fs::path> SetAside(const std::string& path)
{
    std::vector<fs::path> found;
    const fs::path file(path);
    const std::string prefix = file.filename().string() + ".unreadable-";
    for (const auto& entry : fs::directory_iterator(file.parent_path()))
        if (entry.path().filename().string().rfind(prefix, 0) == 0)
            found.push_back(entry.path());
    return found;
}

// What becomes of a damaged file: a settings file is set aside at once; a kept file stays where
// it is until the program writes it, and is then set aside; a trusted copy of the catalogue is
// downloaded again over the damaged one; the log is rotated to "log.1.txt".
enum class Kind { Settings, Kept, TrustedCopy, Log };

struct OwnFile {
    const char* name;
    Kind kind;
    const char* logged;  // also logged, beside the set-aside line
};

const OwnFile OwnFiles[] = {
    {"SettingsPackage.xml", Kind::Settings, nullptr},
    {"SettingsPlugins.xml", Kind::Settings, "was rebuilt from the uninstall definitions."},
    {"GPU.xml", Kind::Kept, nullptr},
    {"Uninstall record", Kind::Kept, nullptr},
    {"CVInstallerDefinition.ybx", Kind::TrustedCopy, nullptr},
    {"CVINSTALLERDATABASE.ybx", Kind::TrustedCopy, nullptr},
    {"log.txt", Kind::Log, nullptr},
};

// The test's name in its parameter's place.
void PrintTo(const OwnFile& file, std::ostream* out)
{
    *out << file.name;
}

class DamagedFilesBase : public ::testing::Test {
protected:
    static void SetUpTestSuite() { served = new ServedDemoCatalog; }
    static void TearDownTestSuite()
    {
        delete served;
        served = nullptr;
    }

    std::string PathOf(const OwnFile& file) const
    {
        const std::string name = file.name;
        if (name == "Uninstall record")
            return home.UserData() + "/Uninstall/" + catalog->plugins.front() + ".state";
        if (name == "CVInstallerDefinition.ybx")
            return home.dataHome + "/Corvanta/QuarrioData/" + name;
        return home.UserData() + "/" + name;
    }
    // Every plug-in of the catalogue installed by its state file.
    void ExpectPluginsInstalledInTheirStates()
    {
        const std::unique_ptr<YElement> plugins = LoadState(home.UserData() + "/SettingsPlugins.xml");
        for (const std::string& plugin : catalog->plugins)
            EXPECT_EQ(Attribute(StateOf(*plugins, plugin), "Installed"), "1") << plugin;
    }

    Home home;
    static ServedDemoCatalog* served;
    const DemoCatalog* catalog = &served->catalog;
    testsupport::HttpsTestServer* server = &served->server;
};

ServedDemoCatalog* DamagedFilesBase::served = nullptr;

class DamagedFilesTest : public DamagedFilesBase, public ::testing::WithParamInterface<OwnFile> {};
using DamagedRecordTest = DamagedFilesBase;

TEST_P(DamagedFilesTest, NoDamageCrashesARunOrIsWrittenOver)
{
    const OwnFile& f = GetParam();
    const RunResult install = home.Run({"/silent"}, server->HostPort());
    ASSERT_EQ(install.exitCode, 0) << install.out << install.err;
    const std::map<std::string, SnapshotEntry> installed = TakeSnapshot(home, *catalog).pluginEntries;
    const std::string path = PathOf(f);
    // The global GUI settings are written only where one differs from its default.
    if (std::string(f.name) == "GPU.xml")
        std::ofstream(path) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<GPU FPS=\"30\"/>\n";
    const std::string original = testsupport::ReadFileBytes(path);
    ASSERT_FALSE(original.empty());

    std::mt19937_64 random(TestSeed());
    for (const Damage damage : {Damage::CutInHalf, Damage::RandomBytes, Damage::Unreadable, Damage::Folder}) {
        SCOPED_TRACE(DamageName(damage));
        // A damaged file the last run kept is whole again for the next damage.
        if (!LoadsStrictly(path) && f.kind != Kind::Log) {
            chmod(path.c_str(), 0644);
            fs::remove_all(path);
            std::ofstream(path, std::ios::binary) << original;
        }
        ASSERT_TRUE(fs::is_regular_file(path));
        const std::vector<fs::path> asideBefore = SetAside(path);
        const Damaged damaged = DoDamage(path, damage, random);

        const RunResult run = home.Run({"/silent"}, server->HostPort());
        ASSERT_GE(run.exitCode, 0) << "ended by a signal\n" << run.out << run.err;
        EXPECT_LE(run.exitCode, 1) << run.out << run.err;
        // An end with 1 says why on the console, as the log does.
        if (run.exitCode == 1) {
            EXPECT_NE(run.out.find("Package operation aborted: "), std::string::npos) << run.out;
        }

        // The damaged file is where it was or set aside beside it, never written over.
        std::vector<fs::path> aside = SetAside(path);
        std::erase_if(aside, [&](const fs::path& p) {
            return std::find(asideBefore.begin(), asideBefore.end(), p) != asideBefore.end();
        });
        const bool kept = Holds(path, damaged);
        const bool wasSetAside = aside.size() == 1 && Holds(aside.front(), damaged);
        switch (f.kind) {
        case Kind::Settings: EXPECT_TRUE(wasSetAside) << testsupport::ReadFileBytes(home.LogPath()); break;
        case Kind::Kept: EXPECT_TRUE(kept || wasSetAside) << "the damaged file was written over"; break;
        case Kind::TrustedCopy:
            EXPECT_TRUE(kept || wasSetAside || LoadsStrictly(path)) << "neither kept nor downloaded again";
            break;
        case Kind::Log:
            EXPECT_TRUE(Holds(home.UserData() + "/log.1.txt", damaged)) << "the log was not rotated";
            EXPECT_TRUE(LogContains(home, "Log start, GPU enabled: "));
            break;
        }
        if (wasSetAside) {
            EXPECT_TRUE(LogContains(home, "\" could not be read and was kept as \"")) << "not logged";
        }
        if (f.logged != nullptr) {
            EXPECT_TRUE(LogContains(home, f.logged));
        }

        // The plug-ins stay installed, on disc and in the state files.
        EXPECT_EQ(TakeSnapshot(home, *catalog).pluginEntries, installed);
        if (run.exitCode == 0)
            ExpectPluginsInstalledInTheirStates();
        if (kept)
            chmod(path.c_str(), 0644);
    }

    // With what is still damaged gone, the next run finds the installation as it was (a missing
    // record makes the plug-in's installation again).
    if (!LoadsStrictly(path))
        fs::remove_all(path);
    const RunResult after = home.Run({"/silent"}, server->HostPort());
    EXPECT_EQ(after.exitCode, 0) << after.out << after.err;
    EXPECT_EQ(TakeSnapshot(home, *catalog).pluginEntries, installed);
    ExpectPluginsInstalledInTheirStates();
    for (const std::string& plugin : catalog->plugins)
        EXPECT_TRUE(LoadsStrictly(home.UserData() + "/Uninstall/" + plugin + ".state")) << plugin;
}

INSTANTIATE_TEST_SUITE_P(OwnFiles, DamagedFilesTest, ::testing::ValuesIn(OwnFiles),
                         [](const ::testing::TestParamInfo<OwnFile>& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c != '\0'; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c)))
                                     name += *c;
                             return name;
                         });

// An uninstallation needs the record of what was installed: a folder in its place ends the
// silent run with 1, and the console says why, as the log does.
TEST_F(DamagedRecordTest, AnUninstallationWithoutItsRecordSaysWhyOnTheConsole)
{
    const RunResult install = home.Run({"/silent"}, server->HostPort());
    ASSERT_EQ(install.exitCode, 0) << install.out << install.err;
    const std::string record = home.UserData() + "/Uninstall/" + catalog->plugins.front() + ".state";
    fs::remove(record);
    fs::create_directories(record + "/inside");
    const RunResult run = home.Run({"/silent", "/uninstall"}, server->HostPort());
    EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
    EXPECT_TRUE(LogContains(home, "Package operation aborted: "));
    EXPECT_NE(run.out.find("Package operation aborted: "), std::string::npos) << run.out;
    EXPECT_TRUE(fs::is_directory(record + "/inside"));
}

}  // namespace
