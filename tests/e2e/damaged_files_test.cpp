// The program's own files damaged in turn against silent runs: each of them cut in half, filled
// with random bytes, replaced by a folder, or made unreadable, after a run that installed the
// demo catalogue. No run crashes; no damaged file is written over (it stays, or is set aside as
// "<name>.unreadable-<time>" with its bytes); a run that ends with 1 says why on the console; the
// plug-ins stay installed on disc and in the state files; and the next run, with nothing damaged,
// ends with 0 and finds everything as the installation left it.

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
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

enum class Damage { CutInHalf, RandomBytes, Folder, Unreadable, Empty, ForeignRoot };

// Another program's XML in the place of one of ours: none of our names in it.
const char* const ForeignXml = "<?xml version=\"1.0\"?><Unrelated a=\"1\"><x/></Unrelated>";

const char* DamageName(Damage damage)
{
    switch (damage) {
    case Damage::CutInHalf: return "cut in half";
    case Damage::RandomBytes: return "random bytes";
    case Damage::Folder: return "a folder in its place";
    case Damage::Unreadable: return "unreadable";
    case Damage::Empty: return "empty";
    case Damage::ForeignRoot: return "another program's file";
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
    case Damage::Empty: break;
    case Damage::ForeignRoot: left.bytes = ForeignXml; break;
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

// --- damaged state files against the three silent runs ------------------------------------------
// Each damage of each state file, after an installation of the demo catalogue, against a silent
// installation, a silent uninstallation and a silent installation of one plug-in: what the
// files said is rebuilt (from the uninstall definitions, or by installing the package of a
// damaged record again), never lost; every file set aside is named on the console; and the run
// ends as it would have without the damage (an uninstallation whose own record is damaged keeps
// it, ends with 1 and says why).

enum class StateFile { Packages, Plugins, Both, Gpu, Record };

struct StateDamage {
    StateFile file;
    Damage damage;
};

void PrintTo(const StateDamage& c, std::ostream* out)
{
    *out << static_cast<int>(c.file) << "/" << DamageName(c.damage);
}

struct SilentRun {
    const char* name;
    std::vector<std::string> arguments;
    bool uninstalls;
};

const SilentRun SilentRuns[] = {
    {"/silent", {"/silent"}, false},
    {"/silent /uninstall", {"/silent", "/uninstall"}, true},
    {"/silent Aurora", {"/silent", "Aurora"}, false},
};

class DamagedStateTest : public DamagedFilesBase, public ::testing::WithParamInterface<StateDamage> {
protected:
    void SetUp() override
    {
        if (geteuid() == 0 && getpwnam("nobody") == nullptr)
            GTEST_SKIP() << "no account \"nobody\" to run the program as (a mode 000 file is read by root)";
        const RunResult install = home.Run({"/silent"}, server->HostPort());
        ASSERT_EQ(install.exitCode, 0) << install.out << install.err;
        // The global GUI settings are written only where one differs from its default.
        std::ofstream(home.UserData() + "/GPU.xml")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<GPU FPS=\"30\"/>\n";
        pristine = home.root + "/pristine";
        ASSERT_EQ(Shell("cp -a '" + home.home + "' '" + pristine + "'"), 0);
    }
    static int Shell(const std::string& command) { return std::system(command.c_str()); }
    // The home as the installation left it.
    void Restore()
    {
        ASSERT_EQ(Shell("rm -rf '" + home.home + "' && cp -a '" + pristine + "' '" + home.home + "'"), 0);
    }

    std::vector<std::string> DamagedPaths(StateFile file) const
    {
        const std::string data = home.UserData() + "/";
        switch (file) {
        case StateFile::Packages: return {data + "SettingsPackage.xml"};
        case StateFile::Plugins: return {data + "SettingsPlugins.xml"};
        case StateFile::Both: return {data + "SettingsPackage.xml", data + "SettingsPlugins.xml"};
        case StateFile::Gpu: return {data + "GPU.xml"};
        case StateFile::Record: return {data + "Uninstall/" + catalog->plugins.front() + ".state"};
        }
        return {};
    }

    // Nothing of the catalogue is left in the plug-in folders or the state files.
    void ExpectUninstalled()
    {
        for (const DemoFile& file : catalog->files)
            EXPECT_FALSE(fs::exists(home.FormatFolder(file.format) + "/" + file.relativePath)) << file.relativePath;
        const std::unique_ptr<YElement> packages = LoadState(home.UserData() + "/SettingsPackage.xml");
        const std::unique_ptr<YElement> plugins = LoadState(home.UserData() + "/SettingsPlugins.xml");
        for (const std::string& name : catalog->plugins) {
            EXPECT_EQ(Attribute(StateOf(*packages, name), "Installed"), "0") << name;
            EXPECT_EQ(Attribute(StateOf(*plugins, name), "Installed"), "0") << name;
        }
    }

    std::string pristine;
};

TEST_P(DamagedStateTest, WhatTheFilesSaidIsRebuiltAndEverySetAsideFileIsNamed)
{
    const StateDamage& c = GetParam();
    std::mt19937_64 random(TestSeed());
    for (const SilentRun& silent : SilentRuns) {
        SCOPED_TRACE(silent.name);
        Restore();
        std::vector<Damaged> damaged;
        for (const std::string& path : DamagedPaths(c.file))
            damaged.push_back(DoDamage(path, c.damage, random));

        const RunResult run = home.Run(silent.arguments, server->HostPort());
        const bool ownRecordDamaged = c.file == StateFile::Record && silent.uninstalls;
        EXPECT_EQ(run.exitCode, ownRecordDamaged ? 1 : 0) << run.out << run.err;
        EXPECT_NE(run.out.find("All finished."), std::string::npos) << run.out;

        const std::vector<std::string> paths = DamagedPaths(c.file);
        for (size_t i = 0; i < paths.size(); ++i) {
            const fs::path path(paths[i]);
            const std::vector<fs::path> aside = SetAside(paths[i]);
            const std::string line = "/" + path.filename().string() + "\" could not be read and was kept as \"";
            if (ownRecordDamaged) {
                // An uninstallation cannot use the record and leaves it where it is.
                EXPECT_TRUE(aside.empty());
                EXPECT_TRUE(Holds(path, damaged[i])) << "the damaged record was written over";
                continue;
            }
            if (c.file == StateFile::Gpu && aside.empty()) {
                EXPECT_TRUE(Holds(path, damaged[i])) << "the damaged GPU.xml was written over";
                continue;
            }
            ASSERT_EQ(aside.size(), 1u) << path;
            EXPECT_TRUE(Holds(aside.front(), damaged[i])) << aside.front();
            EXPECT_NE(run.out.find(line), std::string::npos) << run.out;
            EXPECT_NE(run.out.find("/" + aside.front().filename().string() + "\"; it was rebuilt."), std::string::npos)
                << run.out;
            // What took its place is ours alone: nothing of another program's file in it.
            std::string message;
            EXPECT_TRUE(LoadsStrictly(paths[i], &message)) << message;
            const std::string bytes = testsupport::ReadFileBytes(paths[i]);
            EXPECT_EQ(bytes.find("Unrelated"), std::string::npos) << bytes;
            EXPECT_EQ(bytes.find("a=\"1\""), std::string::npos) << bytes;
            // An installation records the package anew; the installation's check counts records.
            if (c.file == StateFile::Record)
                fs::remove(aside.front());
        }

        if (ownRecordDamaged) {
            EXPECT_NE(run.out.find("Package operation aborted: "), std::string::npos) << run.out;
        } else if (silent.uninstalls) {
            ExpectUninstalled();
        } else {
            ExpectInstalledExactly(home, *catalog);
        }
    }
}

std::vector<StateDamage> StateDamages()
{
    std::vector<StateDamage> cases;
    for (const StateFile file :
         {StateFile::Packages, StateFile::Plugins, StateFile::Both, StateFile::Gpu, StateFile::Record})
        for (const Damage damage :
             {Damage::CutInHalf, Damage::Empty, Damage::RandomBytes, Damage::Unreadable, Damage::ForeignRoot})
            cases.push_back({file, damage});
    return cases;
}

std::string StateDamageName(const ::testing::TestParamInfo<StateDamage>& info)
{
    const char* const files[] = {"Packages", "Plugins", "Both", "Gpu", "Record"};
    std::string name = files[static_cast<int>(info.param.file)];
    for (const char* c = DamageName(info.param.damage); *c != '\0'; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c)))
            name += *c;
    return name;
}

INSTANTIATE_TEST_SUITE_P(Damages, DamagedStateTest, ::testing::ValuesIn(StateDamages()), StateDamageName);

// SettingsPackage.xml gone while the uninstall definitions are there: the uninstallation finds
// every package from them. Definitions of no package of the catalogue are no reason to report a
// success that removed nothing.
TEST_F(DamagedRecordTest, AnUninstallationFindsItsPackagesByTheirDefinitions)
{
    const RunResult install = home.Run({"/silent"}, server->HostPort());
    ASSERT_EQ(install.exitCode, 0) << install.out << install.err;
    fs::remove(home.UserData() + "/SettingsPackage.xml");
    const RunResult run = home.Run({"/silent", "/uninstall"}, server->HostPort());
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    for (const DemoFile& file : catalog->files)
        EXPECT_FALSE(fs::exists(home.FormatFolder(file.format) + "/" + file.relativePath)) << file.relativePath;
    // The definitions stay for the next installation; with nothing of theirs on disc a second
    // uninstallation is no failure.
    EXPECT_EQ(FilesBelow(home.UserData() + "/Uninstall").size(), catalog->plugins.size());
    const RunResult again = home.Run({"/silent", "/uninstall"}, server->HostPort());
    EXPECT_EQ(again.exitCode, 0) << again.out << again.err;

    // A definition that no package of the catalogue claims, its file still in the VST folder.
    const std::string stray = home.UserData() + "/Uninstall/Stray.state";
    std::ofstream(stray) << "<?xml version=\"1.0\"?>\n<Item name=\"Stray\" destination=\"{vstplugins64}\">"
                            "<file name=\"Stray.dll\" op=\"create\"/></Item>\n";
    fs::create_directories(home.FormatFolder("VST"));
    std::ofstream(home.FormatFolder("VST") + "/Stray.dll") << "stray";
    const RunResult strayRun = home.Run({"/silent", "/uninstall"}, server->HostPort());
    EXPECT_EQ(strayRun.exitCode, 1) << strayRun.out << strayRun.err;
    EXPECT_NE(strayRun.out.find("Nothing was uninstalled: no package of the catalogue is recorded as installed"),
              std::string::npos)
        << strayRun.out;
    EXPECT_TRUE(fs::exists(home.FormatFolder("VST") + "/Stray.dll"));
}

}  // namespace
