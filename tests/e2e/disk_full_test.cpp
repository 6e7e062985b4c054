// A full disk during a silent run. The home is a small tmpfs, sized (from the seed) once to fill
// while the packages of a fresh installation download, once while they are installed, and once
// while an update of an installed version is installed. Each run must end with 1 and a log line
// naming the path and the system's error text, leave every settings file with its old content or
// a new one that loads, no "<name>.~tmp" behind, and nothing counted as downloaded or installed
// that is not on the disk; the update leaves the installed version exactly as it was (a
// package's files take their places together, once all of them are written). After the tmpfs
// is grown, a second run ends with 0 and exactly the catalogue's files, and the server has
// served at least the package bytes missing on the disk.
//
// Mounting: as root (CI) the test mounts the tmpfs itself, inside a private mount namespace of
// its own so that a crashed test leaves no mount behind; the mount is owned by nobody, whom the
// harness runs the program as. Without root the test process enters a user namespace of its own
// with a private mount namespace (what "unshare -rm" does) but maps the user to itself rather
// than to root: the program must not run as root (a root run uses the machine's folders) and a
// namespace of one mapped user has no nobody to switch to. Where neither works the cases are
// skipped with the reason.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <set>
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

constexpr int64_t PageSize = 4096;

std::string ErrorText(int error)
{
    return std::strerror(error);
}

bool WriteWholeFile(const std::string& path, const std::string& text)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    return close(fd) == 0 && written;
}

// A tmpfs over a folder, owned by the given user, for the life of the object: unmounted however
// the test ends.
class TmpfsMount {
public:
    TmpfsMount(std::string folder, int64_t size, uid_t owner, gid_t group) : folder(std::move(folder))
    {
        const std::string options =
            SizeOption(size) + ",uid=" + std::to_string(owner) + ",gid=" + std::to_string(group) + ",mode=0700";
        mounted = mount("tmpfs", this->folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
        if (!mounted)
            error = "mount -t tmpfs -o " + options + " tmpfs " + this->folder + ": " + ErrorText(errno);
    }
    ~TmpfsMount()
    {
        if (mounted && umount2(folder.c_str(), 0) != 0)
            umount2(folder.c_str(), MNT_DETACH);
    }
    TmpfsMount(const TmpfsMount&) = delete;
    TmpfsMount& operator=(const TmpfsMount&) = delete;

    // Grows (or shrinks) the file system in place; the files stay.
    bool Resize(int64_t size)
    {
        if (mount("tmpfs", folder.c_str(), "tmpfs", MS_REMOUNT | MS_NOSUID | MS_NODEV, SizeOption(size).c_str()) == 0)
            return true;
        error = "mount -o remount," + SizeOption(size) + " " + folder + ": " + ErrorText(errno);
        return false;
    }

    bool mounted = false;
    std::string error;

private:
    static std::string SizeOption(int64_t size)
    {
        return "size=" + std::to_string((size + PageSize - 1) / PageSize * PageSize);
    }

    std::string folder;
};

// Whether this process may mount a tmpfs, and as whom the mount must be owned.
struct MountRight {
    bool usable = false;
    std::string reason;  // why not, when not usable
    uid_t owner = 0;
    gid_t group = 0;
};

// Enters the private mount namespace once per process, before the test server starts any thread
// (a process with threads cannot enter a user namespace), and tries a mount.
const MountRight& EnterPrivateMountNamespace()
{
    static const MountRight right = [] {
        MountRight result;
        if (geteuid() == 0) {
            const struct passwd* nobody = getpwnam("nobody");
            if (nobody == nullptr) {
                result.reason = "no account \"nobody\" to run the program as";
                return result;
            }
            result.owner = nobody->pw_uid;
            result.group = nobody->pw_gid;
            // Without a namespace of its own the mount is made in the shared one (and still
            // unmounted on every path of the test).
            if (unshare(CLONE_NEWNS) == 0)
                mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr);
        } else {
            const uid_t uid = geteuid();
            const gid_t gid = getegid();
            if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
                result.reason = "not root, and no user namespace: unshare: " + ErrorText(errno);
                return result;
            }
            if (!WriteWholeFile("/proc/self/setgroups", "deny") ||
                !WriteWholeFile("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1\n") ||
                !WriteWholeFile("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1\n")) {
                result.reason = "not root, and the user namespace's identity map cannot be set: " + ErrorText(errno);
                return result;
            }
            if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
                result.reason = "not root, and the namespace's mounts cannot be made private: " + ErrorText(errno);
                return result;
            }
            result.owner = uid;
            result.group = gid;
        }
        testsupport::TempFolder probe("quarrio-e2e-mount-probe-");
        TmpfsMount trial(probe.Path(), PageSize, result.owner, result.group);
        if (!trial.mounted) {
            result.reason = trial.error;
            return result;
        }
        result.usable = true;
        return result;
    }();
    return right;
}

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

bool StartsWith(const std::string& text, const std::string& start)
{
    return text.compare(0, start.size(), start) == 0;
}

// Bytes in use on the file system of the folder.
int64_t UsedBytes(const std::string& folder)
{
    struct statvfs status {};
    if (statvfs(folder.c_str(), &status) != 0)
        return -1;
    return static_cast<int64_t>(status.f_blocks - status.f_bfree) * static_cast<int64_t>(status.f_frsize);
}

// A catalogue version as its server holds it.
struct ServedCatalog {
    std::string root;  // the server's folder
    DemoCatalog catalog;

    std::string PackageBytes(const DemoPackage& package) const
    {
        return testsupport::ReadFileBytes(root + package.serverPath);
    }
    int64_t PackageTotal() const
    {
        int64_t total = 0;
        for (const DemoPackage& package : catalog.packages)
            total += package.size;
        return total;
    }
    int64_t InstalledTotal() const
    {
        int64_t total = 0;
        for (const DemoFile& file : catalog.files)
            total += file.size;
        return total;
    }
};

// The files of the plug-in in a manifest (the demo's binaries are named after their plug-in).
std::vector<DemoFile> FilesOf(const DemoCatalog& catalog, const std::string& plugin)
{
    std::vector<DemoFile> files;
    for (const DemoFile& file : catalog.files)
        if (StartsWith(file.relativePath, plugin))
            files.push_back(file);
    return files;
}

enum class Phase { Download, Installation };

const char* PhaseName(Phase phase)
{
    return phase == Phase::Download ? "download" : "installation";
}

class DiskFullTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        right = &EnterPrivateMountNamespace();
        catalogFolder = new testsupport::TempFolder("quarrio-e2e-diskfull-catalog-");
        v1 = new ServedCatalog{catalogFolder->Path(), WriteDemoCatalog(catalogFolder->Path())};
        server = new testsupport::HttpsTestServer(ServingFolder(catalogFolder->Path()));
    }
    static void TearDownTestSuite()
    {
        delete server;
        delete v1;
        delete catalogFolder;
        server = nullptr;
        v1 = nullptr;
        catalogFolder = nullptr;
    }

    void SetUp() override
    {
        if (!right->usable)
            GTEST_SKIP() << "cannot mount a tmpfs: " << right->reason;
    }

    std::string LocalPackage(const DemoPackage& package) const { return home.UserData() + package.serverPath; }

    // The first log line with the system's text for a full disk, and the path it names (in
    // quotes, or up to ". "); empty when there is none.
    void FindFullDiskMessage(std::string& message, std::string& path) const
    {
        const std::string full = ErrorText(ENOSPC);
        for (const std::string& entry : LogMessages(testsupport::ReadFileBytes(home.LogPath()))) {
            const size_t at = entry.find(full);
            if (at == std::string::npos)
                continue;
            // A message may hold several lines (progress lines end with a line feed only).
            const size_t lineStart = entry.rfind('\n', at) == std::string::npos ? 0 : entry.rfind('\n', at) + 1;
            const std::string line = entry.substr(lineStart, entry.find('\n', at) - lineStart);
            message = line;
            const size_t start = line.find(home.home + "/");
            if (start == std::string::npos)
                continue;
            size_t end = line.find('"', start);
            if (end == std::string::npos)
                end = line.find(". ", start);
            path = line.substr(start, end == std::string::npos ? std::string::npos : end - start);
            return;
        }
    }

    // The bytes of every element file the program keeps in the home.
    std::map<std::string, std::string> ElementFiles() const
    {
        std::map<std::string, std::string> files;
        std::error_code ignored;
        for (const auto& entry : fs::recursive_directory_iterator(home.home, ignored)) {
            const std::string name = entry.path().filename().string();
            if (entry.is_regular_file() &&
                (EndsWith(name, ".xml") || EndsWith(name, ".ybx") || EndsWith(name, ".state")))
                files[entry.path().string()] = testsupport::ReadFileBytes(entry.path().string());
        }
        return files;
    }

    // Every element file the program keeps in the home holds its old content or loads, and no
    // temporary file is left anywhere below the home.
    void ExpectNoDamage(const char* when, const std::map<std::string, std::string>& old = {}) const
    {
        SCOPED_TRACE(when);
        std::error_code ignored;
        for (const auto& entry : fs::recursive_directory_iterator(home.home, ignored))
            EXPECT_EQ(entry.path().filename().string().find(".~tmp"), std::string::npos)
                << "temporary file left: " << entry.path().string();
        for (const auto& [path, bytes] : ElementFiles()) {
            const auto found = old.find(path);
            if (found != old.end() && found->second == bytes)
                continue;
            std::string failure;
            EXPECT_TRUE(LoadsStrictly(path, &failure)) << path << ": " << failure;
        }
    }

    // What the run left is no more than what it wrote: a package file holds a prefix of the
    // served package, one counted as downloaded is whole, a plug-in counted as installed in the
    // new version has that version's files, and every file in a plug-in folder is complete under
    // its final name (an entry of the manifest of the new version, or of the previous one).
    void ExpectNothingCountedThatWasNotWritten(const ServedCatalog& served, const ServedCatalog* previous) const
    {
        const DemoCatalog& catalog = served.catalog;
        std::unique_ptr<YElement> settings = LoadState(home.UserData() + "/SettingsPackage.xml");
        for (const DemoPackage& package : catalog.packages) {
            SCOPED_TRACE(package.plugin);
            const std::string local = LocalPackage(package);
            const std::string bytes = fs::exists(local) ? testsupport::ReadFileBytes(local) : std::string();
            const std::string whole = served.PackageBytes(package);
            EXPECT_LE(bytes.size(), whole.size());
            EXPECT_TRUE(whole.compare(0, bytes.size(), bytes) == 0) << local << " is not a prefix of the package";
            YElement* state = StateOf(*settings, package.plugin);
            if (Attribute(state, "Downloaded") == "1" && Attribute(state, "Version") == catalog.version) {
                EXPECT_EQ(bytes.size(), whole.size()) << local << " counted as downloaded";
            }
            if (Attribute(state, "Installed") == "1" &&
                Attribute(state, "InstalledPackageVersion") == catalog.version) {
                for (const DemoFile& file : FilesOf(catalog, package.plugin)) {
                    const std::string path = home.FormatFolder(file.format) + "/" + file.relativePath;
                    EXPECT_EQ(fs::exists(path) ? testsupport::Md5Hex(testsupport::ReadFileBytes(path)) : "<missing>",
                              file.md5)
                        << path << ", but the plug-in counts as installed in " << catalog.version;
                }
            }
        }
        std::map<std::string, std::set<std::string>> whole;  // path -> MD5s it may have
        for (const ServedCatalog* version : {&served, previous})
            if (version != nullptr)
                for (const DemoFile& file : version->catalog.files)
                    whole[home.FormatFolder(file.format) + "/" + file.relativePath].insert(file.md5);
        for (const std::string& folder : home.PluginFolders())
            for (const std::string& relative : FilesBelow(folder)) {
                const std::string path = folder + "/" + relative;
                struct stat status {};
                if (lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode) || whole.count(path) == 0) {
                    ADD_FAILURE() << "unexpected " << path;
                    continue;
                }
                EXPECT_EQ(whole[path].count(testsupport::Md5Hex(testsupport::ReadFileBytes(path))), 1u)
                    << path << " is incomplete";
            }
    }

    int64_t PackageBytesOnDisk(const DemoCatalog& catalog) const
    {
        int64_t total = 0;
        for (const DemoPackage& package : catalog.packages)
            if (fs::exists(LocalPackage(package)))
                total += static_cast<int64_t>(fs::file_size(LocalPackage(package)));
        return total;
    }

    static int64_t PackageBytesServed(const testsupport::HttpsTestServer& by, const DemoCatalog& catalog)
    {
        int64_t total = 0;
        for (const DemoPackage& package : catalog.packages)
            total += by.BytesServed(package.serverPath);
        return total;
    }

    // Where the full disk hit, by the path the log names: the download folder, or the trusted
    // copies of the packages' MD5 lists, which the download saves beside each package it fetches;
    // else a plug-in folder.
    Phase PhaseOf(const std::string& path) const
    {
        const bool downloading = StartsWith(path, home.UserData() + "/CVPKG/") ||
                                 StartsWith(path, home.dataHome + "/Corvanta/QuarrioData/MD5/Packages/");
        return downloading ? Phase::Download : Phase::Installation;
    }
    bool InPluginFolder(const std::string& path) const
    {
        for (const std::string& folder : home.PluginFolders())
            if (StartsWith(path, folder + "/"))
                return true;
        return false;
    }

    // The installed version as the update must leave it when it fails: the plug-in folders'
    // entries (a folder's own time aside: a temporary file made and removed in it moves it), the
    // uninstall records and each plug-in's installed state.
    static Snapshot InstalledVersion(Snapshot snapshot)
    {
        for (auto& [path, entry] : snapshot.pluginEntries)
            if (entry.type == 'd')
                entry.mtime = 0;
        for (auto it = snapshot.settings.begin(); it != snapshot.settings.end();)
            it = StartsWith(it->first, "plugin:") ? std::next(it) : snapshot.settings.erase(it);
        return snapshot;
    }

    // Each package still names the previous version as the one installed.
    void ExpectPackagesInstalledIn(const DemoCatalog& catalog) const
    {
        std::unique_ptr<YElement> settings = LoadState(home.UserData() + "/SettingsPackage.xml");
        for (const DemoPackage& package : catalog.packages) {
            YElement* state = StateOf(*settings, package.plugin);
            EXPECT_EQ(Attribute(state, "Installed"), "1") << package.plugin;
            EXPECT_EQ(Attribute(state, "InstalledPackageVersion"), catalog.version) << package.plugin;
        }
    }

    // The run on the full disk (the server offers served, previous is what is installed, if
    // anything, and then its snapshot before the run), then the run after the disk has grown.
    // Prints the figures.
    void RunOutOfSpaceAndRecover(TmpfsMount& disk, testsupport::HttpsTestServer& by, const ServedCatalog& served,
                                 const ServedCatalog* previous, int64_t size, const char* title)
    {
        const std::map<std::string, std::string> old = ElementFiles();
        const Snapshot before = previous != nullptr ? TakeSnapshot(home, previous->catalog) : Snapshot();
        const RunResult first = home.Run({"/silent"}, by.HostPort());
        EXPECT_EQ(first.exitCode, 1) << first.out << first.err;
        if (previous != nullptr) {
            const std::string difference =
                DescribeDifference(InstalledVersion(before), InstalledVersion(TakeSnapshot(home, previous->catalog)));
            EXPECT_TRUE(difference.empty()) << "the failed update changed the installed version:\n" << difference;
            ExpectPackagesInstalledIn(previous->catalog);
        }

        std::string message, path;
        FindFullDiskMessage(message, path);
        EXPECT_FALSE(message.empty()) << "no log line with \"" << ErrorText(ENOSPC) << "\"; the log holds:\n"
                                      << testsupport::ReadFileBytes(home.LogPath());
        EXPECT_FALSE(path.empty()) << "the line names no path: " << message;
        EXPECT_TRUE(PhaseOf(path) == Phase::Download || InPluginFolder(path)) << message;
        ExpectNoDamage("after the run on the full disk", old);
        ExpectNothingCountedThatWasNotWritten(served, previous);
        const int64_t onDisk = PackageBytesOnDisk(served.catalog);
        const Phase phase = PhaseOf(path);

        const int64_t grown =
            2 * (served.PackageTotal() + served.InstalledTotal()) + UsedBytes(home.home) + 4 * 1048576;
        ASSERT_TRUE(disk.Resize(grown)) << disk.error;
        by.ClearBytesServed();
        const RunResult second = home.Run({"/silent"}, by.HostPort());
        EXPECT_EQ(second.exitCode, 0) << second.out << second.err;
        ExpectInstalledExactly(home, served.catalog);
        ExpectNoDamage("after the run on the grown disk");
        const int64_t served2 = PackageBytesServed(by, served.catalog);
        EXPECT_GE(served2, served.PackageTotal() - onDisk);

        std::cout << title << ": tmpfs of " << size << " bytes full during the " << PhaseName(phase) << ", run 1 exit "
                  << first.exitCode << " (\"" << message << "\"), " << onDisk << " of " << served.PackageTotal()
                  << " package bytes on disk; grown to " << grown << " bytes, run 2 exit " << second.exitCode << ", "
                  << served2 << " package bytes served" << std::endl;
        lastPhase = phase;
    }

    // A fresh installation on a tmpfs of a seeded size in the phase's range.
    void FreshInstallationRunsOutOfSpace(Phase phase)
    {
        const int64_t packageTotal = v1->PackageTotal();
        const int64_t installedTotal = v1->InstalledTotal();
        // From 1 MiB to a little less than the packages, or from a little more than the packages
        // to a little less than the packages and the installed files together (the packages are
        // all downloaded before the first is installed). The rest of the home (settings, MD5
        // lists, log) needs less than 128 KiB.
        const int64_t margin = 512 * 1024;
        const int64_t lowest = phase == Phase::Download ? 1048576 : packageTotal + margin;
        const int64_t highest =
            phase == Phase::Download ? packageTotal - margin : packageTotal + installedTotal - margin;
        ASSERT_LT(lowest, highest);
        std::mt19937_64 random(TestSeed() + (phase == Phase::Download ? 0 : 1));
        const int64_t size = lowest + static_cast<int64_t>(random() % static_cast<uint64_t>(highest - lowest));

        TmpfsMount disk(home.home, size, right->owner, right->group);
        ASSERT_TRUE(disk.mounted) << disk.error;
        home.Populate();
        RunOutOfSpaceAndRecover(disk, *server, *v1, nullptr, size, "fresh installation");
        EXPECT_EQ(PhaseName(lastPhase), PhaseName(phase)) << "the disk filled in the wrong phase";
        if (phase == Phase::Installation) {
            // Nothing was missing when the installation began.
            EXPECT_EQ(v1->PackageTotal(), PackageBytesOnDisk(v1->catalog));
        }
    }

    Home home;
    Phase lastPhase = Phase::Download;

    static const MountRight* right;
    static testsupport::TempFolder* catalogFolder;
    static ServedCatalog* v1;
    static testsupport::HttpsTestServer* server;
};

const MountRight* DiskFullTest::right = nullptr;
testsupport::TempFolder* DiskFullTest::catalogFolder = nullptr;
ServedCatalog* DiskFullTest::v1 = nullptr;
testsupport::HttpsTestServer* DiskFullTest::server = nullptr;

TEST_F(DiskFullTest, FullDuringTheDownload)
{
    FreshInstallationRunsOutOfSpace(Phase::Download);
}

TEST_F(DiskFullTest, FullDuringTheInstallation)
{
    FreshInstallationRunsOutOfSpace(Phase::Installation);
}

// Version 1 installed, then the disk is cut to what it holds plus a seeded amount, less than
// the update needs, and version 2 is offered: the settings files hold their old content or a
// new one that loads, and the plug-in folders, the uninstall records and the plug-ins' states
// are exactly those of version 1.
TEST_F(DiskFullTest, FullDuringAnUpdate)
{
    testsupport::TempFolder folder("quarrio-e2e-diskfull-update-");
    const ServedCatalog previous{folder.Path(), WriteDemoCatalog(folder.Path())};
    testsupport::HttpsTestServer updateServer(ServingFolder(folder.Path()));

    const int64_t roomy = 4 * (previous.PackageTotal() + previous.InstalledTotal());
    TmpfsMount disk(home.home, roomy, right->owner, right->group);
    ASSERT_TRUE(disk.mounted) << disk.error;
    home.Populate();
    const RunResult install = home.Run({"/silent"}, updateServer.HostPort());
    ASSERT_EQ(install.exitCode, 0) << install.out << install.err;
    ExpectInstalledExactly(home, previous.catalog);

    const ServedCatalog update{folder.Path(), WriteDemoCatalog(folder.Path(), 2)};
    // The cached packages of version 1 are gone (as after the user emptied the download folder),
    // so that nothing the run may clear makes room. Then the room for the new packages and less
    // than twice the smallest new binary: a package's files are all written (under their
    // temporary names, beside the ones they replace) before any takes its place, and each
    // package brings its binary three times, so the disk fills while the first package is
    // installed, at its first, second or third file.
    for (const DemoPackage& package : previous.catalog.packages)
        ASSERT_TRUE(fs::remove(LocalPackage(package))) << LocalPackage(package);
    std::mt19937_64 random(TestSeed() + 2);
    int64_t smallest = INT64_MAX;
    for (const DemoFile& file : update.catalog.files)
        smallest = std::min(smallest, file.size);
    const int64_t margin = 256 * 1024;
    ASSERT_GT(smallest, 3 * margin);
    const int64_t room =
        update.PackageTotal() + margin + static_cast<int64_t>(random() % static_cast<uint64_t>(2 * smallest - margin));
    const int64_t size = UsedBytes(home.home) + room;

    ASSERT_TRUE(disk.Resize(size)) << disk.error;
    RunOutOfSpaceAndRecover(disk, updateServer, update, &previous, size, "update from version 1");
    EXPECT_EQ(PhaseName(lastPhase), PhaseName(Phase::Installation)) << "the disk filled in the wrong phase";
}

}  // namespace
