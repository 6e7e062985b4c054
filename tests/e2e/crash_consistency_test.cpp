// Crash consistency: a silent installation of the demo catalogue killed with SIGKILL at seeded
// moments, in the download and in the installation, and then run again.
//
// A moment is "d microseconds after the n-th appearance of log line L": a calibration run (a
// clean installation in its own home) records when each line of its log appears; a moment is
// drawn from that timeline, either a random line with a random part of the time to the next
// one, or a random point of the phase's time. The run to kill follows its own log and is killed
// that long after the line shows, or as the next line shows if that comes first. The phase of a
// kill is the one the last status line ("  info : ...") of the log names; a run that ended
// before its moment is drawn again.
//
// Right after each kill, every file under its final name in a plug-in folder is complete (the
// manifest's size, MD5 and time), and every element file of the data folders that exists loads.
// The run again without faults ends with 0 and leaves exactly the clean run's state: the
// manifest, nothing else (no temporary file), the same uninstall records and settings; every
// settings file and record loads strictly, and each temporary file the kill left is logged as
// removed.
//
// The killed runs reach the server through a relay that passes its bytes on at a moderate rate,
// so that moments fall inside transfers too (the second run resumes those).
//
// The kills are shared out over several test cases so that ctest runs them in parallel; each
// case draws from its own stream of the program's seed. QUARRIO_TEST_SEED replays the choices
// (which line, which part of the time); the moments' times follow the calibration run's.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <mutex>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "testsupport/HttpsTestServer.h"
#include "testsupport/TestData.h"
#include "tests/e2e/E2eHarness.h"
#include "tools/demo_catalog/DemoCatalog.h"

namespace {

namespace fs = std::filesystem;
using namespace e2e;
using SteadyClock = std::chrono::steady_clock;

// 50 kills in the release build, 10 under the sanitizers (each run is several times slower).
#ifdef QUARRIO_E2E_SANITIZED
constexpr int Batches = 2;
constexpr int KillsPerBatch = 5;
#else
constexpr int Batches = 5;
constexpr int KillsPerBatch = 10;
#endif
// Each batch holds at least this many kills in each of the two phases.
constexpr int PhaseQuota = KillsPerBatch * 2 / 5;
// Kills at most, when kills aimed at a phase landed in another.
constexpr int MaxKills = KillsPerBatch + KillsPerBatch / 2;
// Moments drawn again because the run had ended first: at most this many per batch.
constexpr int MaxMissed = 3 * KillsPerBatch;
// The rate of the killed runs' transfers (through SlowRelay): a package takes a few tenths of a
// second. The runs again go to the server directly.
constexpr int64_t RelayBytesPerSecond = 16 << 20;
// A generous bound for "never hangs": no run of the small demo catalogue comes near it.
constexpr auto RunLimit = std::chrono::minutes(3);

enum class Phase { Start, Download, Installation };

const char* PhaseName(Phase phase)
{
    switch (phase) {
    case Phase::Download: return "download";
    case Phase::Installation: return "installation";
    default: return "start";
    }
}

const std::string StatusPrefix = "  info : ";

// The phase a status text names.
Phase PhaseOfStatus(const std::string& status)
{
    if (status.find("Beginning installation") != std::string::npos)
        return Phase::Start;
    // Installation first: its texts name the package file, which lies in the "Downloader"
    // folder.
    if (status.find("nstall") != std::string::npos)
        return Phase::Installation;
    if (status.find("ownload") != std::string::npos)
        return Phase::Download;
    return Phase::Start;
}

// The phase the last status line of the log messages names, and that line.
Phase PhaseOfLog(const std::vector<std::string>& messages, std::string* lastStatus)
{
    for (auto it = messages.rbegin(); it != messages.rend(); ++it)
        if (it->rfind(StatusPrefix, 0) == 0) {
            *lastStatus = it->substr(StatusPrefix.size());
            return PhaseOfStatus(*lastStatus);
        }
    lastStatus->clear();
    return Phase::Start;
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to)
{
    if (from.empty())
        return;
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// The progress lines of a transfer carry its speed: they differ from run to run and are no
// anchors.
bool IsProgressLine(const std::string& message)
{
    return message.rfind("Downloading package ", 0) == 0 && message.find("MB/s") != std::string::npos;
}

// A TCP relay on 127.0.0.1 in front of the test server that passes the server's bytes on at a
// moderate rate (the client's bytes at full speed), so that a transfer lasts long enough for
// moments inside it, where the package file holds only some of its blocks. TLS passes through
// unchanged.
class SlowRelay {
public:
    SlowRelay(int upstreamPort, int64_t bytesPerSecond) : upstreamPort(upstreamPort), rate(bytesPerSecond)
    {
        listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(listener, 16) != 0 || getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("relay: cannot listen");
        port = ntohs(address.sin_port);
        acceptor = std::thread([this] { AcceptLoop(); });
    }
    ~SlowRelay()
    {
        stopping = true;
        acceptor.join();
        close(listener);
        // The connections see the flag within one poll interval.
        std::unique_lock<std::mutex> hold(lock);
        ended.wait(hold, [this] { return active == 0; });
    }
    SlowRelay(const SlowRelay&) = delete;
    SlowRelay& operator=(const SlowRelay&) = delete;

    std::string HostPort() const { return "127.0.0.1:" + std::to_string(port); }

private:
    void AcceptLoop()
    {
        while (!stopping) {
            pollfd wait{listener, POLLIN, 0};
            if (poll(&wait, 1, 20) <= 0)
                continue;
            const int client = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            {
                std::lock_guard<std::mutex> hold(lock);
                ++active;
            }
            // Detached, so that finished connections leave nothing behind; the destructor
            // waits for the count to reach 0.
            std::thread([this, client] {
                Relay(client);
                std::lock_guard<std::mutex> hold(lock);
                --active;
                ended.notify_all();
            }).detach();
        }
    }

    void Relay(int client)
    {
        const int server = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(upstreamPort));
        if (server >= 0 && connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
            Pump(client, server);
        if (server >= 0)
            close(server);
        close(client);
    }

    // Until either side closes (after passing on what was read) or the relay stops.
    void Pump(int client, int server)
    {
        const SteadyClock::time_point began = SteadyClock::now();
        int64_t passedDown = 0;
        char buffer[16384];
        while (!stopping) {
            pollfd ends[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
            if (poll(ends, 2, 20) < 0)
                return;
            for (int side = 0; side < 2; ++side) {
                if ((ends[side].revents & (POLLIN | POLLHUP | POLLERR)) == 0)
                    continue;
                const ssize_t got = read(ends[side].fd, buffer, sizeof buffer);
                if (got <= 0)
                    return;
                const int to = side == 0 ? server : client;
                if (side == 1) {
                    // Holds the server's bytes back to the rate.
                    passedDown += got;
                    const auto due = began + std::chrono::microseconds(passedDown * 1000000 / rate);
                    while (!stopping && SteadyClock::now() < due)
                        std::this_thread::sleep_for(
                            std::min<SteadyClock::duration>(due - SteadyClock::now(), std::chrono::milliseconds(20)));
                }
                for (ssize_t sent = 0; sent < got;) {
                    const ssize_t put = send(to, buffer + sent, static_cast<size_t>(got - sent), MSG_NOSIGNAL);
                    if (put <= 0)
                        return;
                    sent += put;
                }
            }
        }
    }

    const int upstreamPort;
    const int64_t rate;
    int listener = -1;
    int port = 0;
    std::atomic<bool> stopping{false};
    std::thread acceptor;
    std::mutex lock;
    std::condition_variable ended;
    int active = 0;
};

// Follows a log as the program appends to it: complete lines only, stamps removed.
class LogFollower {
public:
    explicit LogFollower(std::string path) : path(std::move(path)) {}
    ~LogFollower()
    {
        if (fd >= 0)
            close(fd);
    }
    LogFollower(const LogFollower&) = delete;
    LogFollower& operator=(const LogFollower&) = delete;

    std::vector<std::string> Poll()
    {
        if (fd < 0)
            fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return {};
        char buffer[65536];
        for (;;) {
            const ssize_t got = read(fd, buffer, sizeof buffer);
            if (got <= 0)
                break;
            pending.append(buffer, static_cast<size_t>(got));
        }
        const size_t end = pending.rfind("\r\n");
        if (end == std::string::npos)
            return {};
        std::vector<std::string> messages = LogMessages(pending.substr(0, end + 2));
        pending.erase(0, end + 2);
        return messages;
    }

private:
    std::string path;
    int fd = -1;
    std::string pending;
};

// One line of a run's log as an anchor: its text (the home's root replaced), which appearance
// of that text, when it showed (microseconds after the start) and the phase from it on.
struct Mark {
    std::string key;
    int occurrence = 0;
    int64_t micros = 0;
    Phase phase = Phase::Start;
};

struct Timeline {
    std::vector<Mark> marks;
    int64_t endMicros = 0;  // when the run had ended
};

// A moment to kill at: delayMicros after the occurrence-th appearance of the line key.
struct Moment {
    std::string key;
    int occurrence = 0;
    int64_t delayMicros = 0;
    std::string how;  // "line" or "time"
};

struct Watched {
    RunResult result;
    bool killed = false;
    Timeline timeline;  // of the lines seen
};

bool Exited(pid_t pid)
{
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

// Runs "/silent" in the home, following its log; kills it at the moment (none: never), at the
// latest as the line after the moment's line shows.
Watched RunWatched(Home& home, const std::string& server, const Moment* moment)
{
    Watched watched;
    const int run = home.NextRun();
    const SteadyClock::time_point start = SteadyClock::now();
    const pid_t pid = home.Start({"/silent"}, server, run);
    if (pid <= 0)
        return watched;
    auto micros = [&] {
        return std::chrono::duration_cast<std::chrono::microseconds>(SteadyClock::now() - start).count();
    };
    LogFollower follower(home.LogPath());
    std::map<std::string, int> seen;
    Phase phase = Phase::Start;
    bool armed = false;
    int64_t killAt = 0;
    for (;;) {
        for (const std::string& message : follower.Poll()) {
            if (message.rfind(StatusPrefix, 0) == 0)
                phase = PhaseOfStatus(message.substr(StatusPrefix.size()));
            if (IsProgressLine(message))
                continue;
            std::string key = message;
            ReplaceAll(key, home.root, "<root>");
            const int occurrence = ++seen[key];
            const int64_t now = micros();
            watched.timeline.marks.push_back({key, occurrence, now, phase});
            // The moment lies before the next line: this run may be faster than the
            // calibration run.
            if (armed)
                killAt = std::min(killAt, now);
            if (moment != nullptr && !armed && key == moment->key && occurrence == moment->occurrence) {
                armed = true;
                killAt = now + moment->delayMicros;
            }
        }
        if (armed && micros() >= killAt) {
            kill(pid, SIGKILL);
            break;
        }
        if (Exited(pid))
            break;
        if (SteadyClock::now() - start > RunLimit) {
            ADD_FAILURE() << "the run did not end within " << RunLimit.count() << " minutes";
            kill(pid, SIGKILL);
            break;
        }
        // Short sleeps: the installation of a file takes a few milliseconds.
        std::this_thread::sleep_for(std::chrono::microseconds(armed && killAt - micros() < 200 ? 0 : 20));
    }
    watched.result = home.Wait(pid, run);
    watched.timeline.endMicros = micros();
    watched.killed = watched.result.exitCode == -SIGKILL;
    return watched;
}

// Draws a moment in the phase (anywhere: in the whole run) from the calibration run's timeline.
Moment DrawMoment(const Timeline& timeline, Phase phase, bool anywhere, std::mt19937_64& random)
{
    std::vector<size_t> candidates;
    std::vector<int64_t> lengths;
    const auto& marks = timeline.marks;
    for (size_t i = 0; i < marks.size(); ++i) {
        // A moment of a phase lies between two of its lines (the kill comes at the latest as
        // the next line shows).
        if (!anywhere && (marks[i].phase != phase || (i + 1 < marks.size() && marks[i + 1].phase != phase)))
            continue;
        const int64_t next = i + 1 < marks.size() ? marks[i + 1].micros : timeline.endMicros;
        candidates.push_back(i);
        lengths.push_back(std::max<int64_t>(1, next - marks[i].micros));
    }
    Moment moment;
    if (candidates.empty())
        return moment;
    size_t chosen = 0;
    int64_t delay = 0;
    if (std::uniform_int_distribution<int>(0, 1)(random) == 0) {
        // A random line, and a random part of the time to the next one.
        chosen = std::uniform_int_distribution<size_t>(0, candidates.size() - 1)(random);
        delay = std::uniform_int_distribution<int64_t>(0, lengths[chosen] - 1)(random);
        moment.how = "line";
    } else {
        // A random point of the phase's time.
        int64_t total = 0;
        for (int64_t length : lengths)
            total += length;
        int64_t point = std::uniform_int_distribution<int64_t>(0, total - 1)(random);
        while (point >= lengths[chosen]) {
            point -= lengths[chosen];
            ++chosen;
        }
        delay = point;
        moment.how = "time";
    }
    const Mark& mark = marks[candidates[chosen]];
    moment.key = mark.key;
    moment.occurrence = mark.occurrence;
    moment.delayMicros = delay;
    return moment;
}

// A snapshot that does not depend on which home it was taken in: the home's root replaced in
// records and settings, and folder times left out (folders are made when a run makes them).
Snapshot Normalized(Snapshot snapshot, const Home& home)
{
    for (auto& [path, entry] : snapshot.pluginEntries)
        if (entry.type == 'd')
            entry.mtime = 0;
    for (auto& [name, bytes] : snapshot.states)
        ReplaceAll(bytes, home.root, "<root>");
    for (auto& [key, xml] : snapshot.settings)
        ReplaceAll(xml, home.root, "<root>");
    return snapshot;
}

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The element files of the data folders (settings, records, cached definitions) under their
// final names.
std::vector<std::string> ElementFiles(const Home& home)
{
    std::vector<std::string> files;
    for (const std::string& name : FilesBelow(home.dataHome + "/Corvanta")) {
        if (EndsWith(name, ".xml") || EndsWith(name, ".ybx") || EndsWith(name, ".state"))
            files.push_back(home.dataHome + "/Corvanta/" + name);
    }
    return files;
}

void ExpectElementFilesLoad(const Home& home, const std::string& when)
{
    for (const std::string& path : ElementFiles(home)) {
        std::string message;
        EXPECT_TRUE(LoadsStrictly(path, &message)) << when << ": " << path << ": " << message;
    }
}

int64_t ManifestSeconds(const DemoFile& file)
{
    return UtcSecondsOf(file.time);
}

// Right after a kill: every entry under its final name in a plug-in folder is a complete file
// of the manifest; returns the temporary files (full paths), which may be half-written.
std::vector<std::string> CheckPluginFoldersAfterKill(const Home& home, const DemoCatalog& catalog)
{
    std::map<std::string, const DemoFile*> manifest;
    for (const DemoFile& file : catalog.files)
        manifest[file.format + "/" + file.relativePath] = &file;
    std::vector<std::string> temporaries;
    for (const char* format : {"VST", "VST3", "AAX"}) {
        const std::string folder = home.FormatFolder(format);
        for (const std::string& name : FilesBelow(folder)) {
            const std::string path = folder + "/" + name;
            struct stat status {};
            if (lstat(path.c_str(), &status) != 0) {
                ADD_FAILURE() << "cannot read " << path;
                continue;
            }
            if (S_ISREG(status.st_mode) && EndsWith(name, ".~tmp")) {
                temporaries.push_back(path);
                continue;
            }
            auto found = manifest.find(std::string(format) + "/" + name);
            if (found == manifest.end()) {
                ADD_FAILURE() << "not a file of the catalogue: " << path;
                continue;
            }
            const DemoFile& file = *found->second;
            EXPECT_TRUE(S_ISREG(status.st_mode)) << path << " is not a regular file";
            const std::string bytes = testsupport::ReadFileBytes(path);
            EXPECT_EQ(static_cast<int64_t>(bytes.size()), file.size) << path << " is incomplete";
            EXPECT_EQ(testsupport::Md5Hex(bytes), file.md5) << path;
            EXPECT_EQ(static_cast<int64_t>(status.st_mtime), ManifestSeconds(file)) << path;
        }
    }
    return temporaries;
}

// The downloaded package files the kill left (partial or whole), with their sizes.
std::string DownloadsLeft(const Home& home)
{
    std::ostringstream text;
    const std::string folder = home.UserData() + "/CVPKG";
    for (const std::string& name : FilesBelow(folder))
        if (EndsWith(name, ".pkgm")) {
            struct stat status {};
            if (lstat((folder + "/" + name).c_str(), &status) == 0)
                text << " " << fs::path(name).filename().string() << ":" << status.st_size;
        }
    return text.str().empty() ? " none" : text.str();
}

class CrashConsistencyTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        catalog = WriteDemoCatalog(catalogFolder.Path());
        server = std::make_unique<testsupport::HttpsTestServer>(ServingFolder(catalogFolder.Path()));
        relay = std::make_unique<SlowRelay>(server->Port(), RelayBytesPerSecond);
    }

    // Package requests of the last run that asked for a range (a resumed download).
    int ResumedDownloads() const
    {
        int resumed = 0;
        for (const testsupport::RecordedRequest& request : server->Requests())
            if (EndsWith(request.Path, ".pkgm") && request.HasHeader("Range"))
                ++resumed;
        return resumed;
    }

    testsupport::TempFolder catalogFolder{"quarrio-crash-catalog-"};
    DemoCatalog catalog;
    std::unique_ptr<testsupport::HttpsTestServer> server;
    std::unique_ptr<SlowRelay> relay;
};

// Kill -9 at seeded moments; each killed home then recovers with a run without faults.
TEST_P(CrashConsistencyTest, KilledRunsRecoverToTheCleanState)
{
    const int batch = GetParam();
    const uint64_t seed = TestSeed();
    std::seed_seq streams{static_cast<uint32_t>(seed), static_cast<uint32_t>(seed >> 32), static_cast<uint32_t>(batch)};
    std::mt19937_64 random(streams);
    std::cout << "batch " << batch << " of " << Batches << " (seed " << TestSeed() << ")" << std::endl;

    // The calibration run: a clean installation, its state and the timeline of its log.
    Home clean;
    const Watched calibration = RunWatched(clean, relay->HostPort(), nullptr);
    ASSERT_EQ(calibration.result.exitCode, 0) << calibration.result.out << calibration.result.err;
    ExpectInstalledExactly(clean, catalog);
    const Snapshot cleanState = Normalized(TakeSnapshot(clean, catalog), clean);
    for (Phase phase : {Phase::Download, Phase::Installation})
        ASSERT_TRUE(std::any_of(calibration.timeline.marks.begin(), calibration.timeline.marks.end(),
                                [&](const Mark& mark) { return mark.phase == phase; }))
            << "the clean run's log has no " << PhaseName(phase) << " phase";

    std::map<Phase, int> kills;
    int missed = 0, recovered = 0, temporariesLeft = 0, temporariesRemoved = 0, resumed = 0;
    // A kill aimed at a phase can land just after it ends (the program writes the last line of
    // a phase and the first of the next within microseconds): a few more kills then fill the
    // quota.
    auto quotasMet = [&] { return kills[Phase::Download] >= PhaseQuota && kills[Phase::Installation] >= PhaseQuota; };
    for (int done = 0; (done < KillsPerBatch || !quotasMet()) && done < MaxKills && missed <= MaxMissed;) {
        // Each phase gets its quota; the rest are drawn from both phases or from anywhere.
        const int needDownload = std::max(0, PhaseQuota - kills[Phase::Download]);
        const int needInstallation = std::max(0, PhaseQuota - kills[Phase::Installation]);
        Phase target = Phase::Start;
        bool anywhere = false;
        if (KillsPerBatch - done <= needDownload + needInstallation || done >= KillsPerBatch) {
            target = needDownload > 0 ? Phase::Download : Phase::Installation;
        } else {
            const int pick = std::uniform_int_distribution<int>(0, 9)(random);
            target = pick < 4 ? Phase::Download : Phase::Installation;
            anywhere = pick >= 8;
        }
        const Moment moment = DrawMoment(calibration.timeline, target, anywhere, random);
        SCOPED_TRACE("batch " + std::to_string(batch) + ", kill " + std::to_string(done + 1) + ": " +
                     std::to_string(moment.delayMicros) + " us after \"" + moment.key + "\" #" +
                     std::to_string(moment.occurrence));

        Home home;
        const Watched watched = RunWatched(home, relay->HostPort(), &moment);
        if (!watched.killed) {
            // The run ended before the moment: no kill, another moment.
            EXPECT_EQ(watched.result.exitCode, 0) << watched.result.out << watched.result.err;
            ++missed;
            continue;
        }
        ++done;
        std::string lastStatus;
        const Phase phase = PhaseOfLog(LogMessages(testsupport::ReadFileBytes(home.LogPath())), &lastStatus);
        ++kills[phase];

        // Right after the kill.
        const std::vector<std::string> temporaries = CheckPluginFoldersAfterKill(home, catalog);
        ExpectElementFilesLoad(home, "after the kill");
        const std::string downloads = DownloadsLeft(home);
        temporariesLeft += static_cast<int>(temporaries.size());

        // The run again, without faults.
        server->ClearRequests();
        const RunResult again = home.Run({"/silent"}, server->HostPort());
        EXPECT_EQ(again.exitCode, 0) << again.out << again.err;
        ExpectInstalledExactly(home, catalog);
        const Snapshot state = Normalized(TakeSnapshot(home, catalog), home);
        EXPECT_EQ(state, cleanState) << DescribeDifference(cleanState, state);
        ExpectElementFilesLoad(home, "after the second run");
        for (const std::string& temporary : temporaries) {
            const bool logged = LogContains(home, "Removed stale temporary file " + temporary);
            EXPECT_TRUE(logged) << "no log line for the removal of " << temporary;
            temporariesRemoved += logged ? 1 : 0;
        }
        const int resumedNow = ResumedDownloads();
        resumed += resumedNow;
        const bool ok = again.exitCode == 0 && state == cleanState && !HasFailure();
        recovered += ok ? 1 : 0;
        std::cout << "kill " << batch << "." << done << ": " << PhaseName(phase) << " (status \"" << lastStatus
                  << "\"), " << moment.how << " moment " << moment.delayMicros << " us after \"" << moment.key << "\" #"
                  << moment.occurrence << "; left: " << temporaries.size() << " temporary file(s), downloads"
                  << downloads << "; second run: exit " << again.exitCode << ", " << resumedNow
                  << " resumed download(s)" << (ok ? ", clean state" : ", FAILED") << std::endl;
        if (HasFailure())
            break;  // one broken recovery is enough to read; the rest would repeat it
    }

    std::cout << "batch " << batch << ": " << kills[Phase::Download] + kills[Phase::Installation] + kills[Phase::Start]
              << " kills (download " << kills[Phase::Download] << ", installation " << kills[Phase::Installation]
              << ", start " << kills[Phase::Start] << "), " << recovered << " recoveries to the clean state, " << missed
              << " moments after the run's end drawn again, " << temporariesLeft << " temporary files left by kills, "
              << temporariesRemoved << " logged as removed, " << resumed << " downloads resumed" << std::endl;
    if (HasFailure())
        return;
    EXPECT_LE(missed, MaxMissed) << "too many moments fell after the end of the run";
    EXPECT_GE(kills[Phase::Download] + kills[Phase::Installation] + kills[Phase::Start], KillsPerBatch);
    EXPECT_GE(kills[Phase::Download], PhaseQuota);
    EXPECT_GE(kills[Phase::Installation], PhaseQuota);
    EXPECT_EQ(recovered, kills[Phase::Download] + kills[Phase::Installation] + kills[Phase::Start]);
}

INSTANTIATE_TEST_SUITE_P(Batches, CrashConsistencyTest, ::testing::Range(0, Batches));

}  // namespace
