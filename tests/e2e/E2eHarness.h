#pragma once
// What every end-to-end test shares: a fresh home for runs of the CorvantaManager program, the
// demo catalogue on the in-process HTTPS test server, one seed for every random choice, and a
// snapshot of what an installation leaves behind.
//
//     e2e::Home home;                                   // fresh home, runtime folder, temp
//     e2e::RunResult run = home.Run({"/silent"}, server.HostPort());
//     e2e::Snapshot before = e2e::TakeSnapshot(home, catalog);
//     std::mt19937_64 random(e2e::TestSeed());          // printed; QUARRIO_TEST_SEED replays it
//
// As root the program runs as nobody (through setpriv), copied into the temporary folder with
// the folder owned by nobody, because a root run would use the machine's own folders.

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "testsupport/HttpsTestServer.h"
#include "testsupport/TestData.h"
#include "tools/demo_catalog/DemoCatalog.h"

class YElement;

namespace e2e {

struct RunResult {
    int exitCode = -1000;  // the exit status, or -signal
    std::string out;
    std::string err;
};

// The seed of this test program: QUARRIO_TEST_SEED when set, otherwise a fresh one. Printed
// once ("QUARRIO_TEST_SEED=<n>") so that a failure can be replayed.
uint64_t TestSeed();

// A fresh home for one or more runs of the program.
class Home {
public:
    Home();

    // (Re)creates the folders of the home (data, config, runtime, tmp, Downloads, Documents,
    // Music) and the user-dirs file; the constructor calls it. Call it again after mounting
    // a file system on HomeFolder().
    void Populate();

    std::string UserData() const { return dataHome + "/Corvanta/Downloader"; }
    // "VST", "VST3" or "AAX": the plug-in folder of that format.
    std::string FormatFolder(const std::string& format) const;
    // The three plug-in folders.
    std::vector<std::string> PluginFolders() const;
    std::string LogPath() const { return UserData() + "/log.txt"; }

    // Starts the program with the arguments against the server ("host:port"); extra
    // environment entries ("NAME=value") are added. Returns its pid (-1 on failure).
    pid_t Start(const std::vector<std::string>& arguments, const std::string& server, int run,
                const std::vector<std::string>& extraEnvironment = {});
    // Waits for the run that Start began; collects exit code, console output and errors.
    RunResult Wait(pid_t pid, int run);
    RunResult Run(const std::vector<std::string>& arguments, const std::string& server,
                  const std::vector<std::string>& extraEnvironment = {});
    // The next run number for Start.
    int NextRun() { return ++runs; }
    // Where the run's standard error goes.
    std::string ErrPath(int run) const { return root + "/stderr" + std::to_string(run) + ".txt"; }

    // As root: hands every file of the temporary folder to nobody (Start does it too).
    void GiveToNobody() const;

    testsupport::TempFolder temp;
    std::string root;
    std::string home;
    std::string dataHome;
    std::string configHome;
    std::string runtime;
    std::string caFile;
    std::string program;
    // Put before the program (after setpriv when root), e.g. {"/usr/bin/prlimit", "--as=2147483648", "--"}.
    std::vector<std::string> commandPrefix;
    int runs = 0;

private:
    std::string OutPath(int run) const { return root + "/stdout" + std::to_string(run) + ".txt"; }
};

// Every file (and link) below the folder, relative to it.
std::set<std::string> FilesBelow(const std::string& folder);

// A catalogue time ("YYYY-MM-DD hh:mm:ss") as an installed file's modification time: the same
// calendar time in UTC, as seconds since 1970 (timegm); -1 when the text is not such a time.
int64_t UtcSecondsOf(const std::string& time);

// Loads an element file strictly; a failure is a test failure (and an empty tree).
std::unique_ptr<YElement> LoadState(const std::string& path);
// True when the element file loads (with the failure's message in *message otherwise).
bool LoadsStrictly(const std::string& path, std::string* message = nullptr);
// The child of the state tree whose "name" is the name; null when there is none.
YElement* StateOf(YElement& tree, const std::string& name);
std::string Attribute(YElement* element, const std::string& key);

// The log's lines ("YYYY-MM-DD HH:MM:SS " + message + CR LF): the messages in order; a line
// without a well-formed stamp is kept whole behind "<no stamp> ".
std::vector<std::string> LogMessages(const std::string& log);
// True when a message of the log contains the text.
bool LogContains(const Home& home, const std::string& text);

// What an installation leaves behind, for comparing a home before and after a run.
struct SnapshotEntry {
    char type = '?';  // 'f' regular file, 'd' folder, 'l' link, '?' other
    int64_t size = 0;
    std::string md5;  // files only
    int64_t mtime = 0;
    bool operator==(const SnapshotEntry&) const = default;
};
struct Snapshot {
    // Every entry of the plug-in folders, keyed "<format>/<relative path>".
    std::map<std::string, SnapshotEntry> pluginEntries;
    // Bytes of every Uninstall/*.state, keyed by file name.
    std::map<std::string, std::string> states;
    // The compact XML of each plug-in's element of SettingsPackage.xml and SettingsPlugins.xml,
    // keyed "package:<name>" and "plugin:<name>" ("<none>" when it has none).
    std::map<std::string, std::string> settings;
    bool operator==(const Snapshot&) const = default;
};
Snapshot TakeSnapshot(const Home& home, const DemoCatalog& catalog);
// A readable account of how two snapshots differ (empty when equal).
std::string DescribeDifference(const Snapshot& expected, const Snapshot& actual);

// Test-server options that serve the folder (a written demo catalogue) with the trusted
// certificate: testsupport::HttpsTestServer server(ServingFolder(catalogFolder.Path()));
testsupport::HttpsTestServer::Options ServingFolder(const std::string& root);

// The demo catalogue in a folder of its own, served with the trusted certificate, for a test
// suite's runs (made in its SetUpTestSuite).
struct ServedDemoCatalog {
    testsupport::TempFolder folder{"quarrio-e2e-catalog-"};
    DemoCatalog catalog = WriteDemoCatalog(folder.Path());
    testsupport::HttpsTestServer server{ServingFolder(folder.Path())};
};

// The plug-in folders hold exactly the catalogue's manifest (size, MD5, time), the uninstall
// records are one per plug-in and the state files name the catalogue's version as installed.
// Failures are test failures.
void ExpectInstalledExactly(const Home& home, const DemoCatalog& catalog);

}  // namespace e2e
