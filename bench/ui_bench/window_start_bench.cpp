// The program's start with its main window against its silent start, in the same home where
// the demo catalogue is already installed (so neither run has anything to install).
//
// One loopback HTTPS test server serves the demo catalogue, one home holds its installation,
// made once per process (a silent run installs, a windowed run fetches the tile pictures, fills
// the GL driver's shader cache in the home, as a user's first start does, and closes). Each
// iteration spawns the program:
// - BM_SilentStartDemo: with "/silent", from the spawn to its end (with 0);
// - BM_WindowFirstFrameDemo: without it, on the display, from the spawn to the first drawing the
//   X server reports (X Damage on the screen; the window has no background that the server
//   paints, so that is the program's first frame);
// - BM_WindowIdleDemo: the same, to the moment from which the screen's picture stays the same
//   for 200 ms, sampled every 20 ms. A window at rest draws nothing: drawing reported (X Damage)
//   from that moment on, within the still stretch or in the second after it, fails the run.
// A windowed run is then closed as by the window's close button (WM_DELETE_WINDOW) and must end
// with 0; closing is not timed. All three time by the wall clock (UseManualTime): the work runs
// in the child process, the server's threads and the X server. scripts/bench.sh prints
// BM_SilentStartDemo / BM_WindowFirstFrameDemo and BM_SilentStartDemo / BM_WindowIdleDemo.
//
// The windowed runs need DISPLAY (the scripts give the program an Xvfb screen of its own); a
// benchmark without it skips itself.

#include <benchmark/benchmark.h>

#ifndef QUARRIO_E2E_BENCH_UNAVAILABLE

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "testsupport/HttpsTestServer.h"
#include "testsupport/ScreenWatch.h"
#include "testsupport/TestData.h"
#include "tests/e2e/E2eHarness.h"
#include "tools/demo_catalog/DemoCatalog.h"

namespace {

using Clock = testsupport::ScreenWatch::Clock;

const char* const WindowTitle = "Download & Install plugins and addons for Corvanta plugins";
constexpr int32_t StartLimitMs = 30000;
// How long after its picture settled the window is watched for drawing that changes nothing.
constexpr int32_t AtRestMs = 1000;
constexpr int32_t CloseLimitMs = 15000;

std::string EnvironmentValue(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

struct Fixture {
    testsupport::TempFolder catalogFolder{"quarrio-bench-ui-catalog-"};
    DemoCatalog catalog = WriteDemoCatalog(catalogFolder.Path());
    testsupport::HttpsTestServer server{e2e::ServingFolder(catalogFolder.Path())};
    e2e::Home home;
    std::string display = EnvironmentValue("DISPLAY");
    std::vector<std::string> windowEnvironment;
    std::string error;  // why the fixture is unusable; empty when it is fine

    Fixture()
    {
        const e2e::RunResult run = home.Run({"/silent"}, server.HostPort());
        if (run.exitCode != 0) {
            error = "the installing silent run ended with " + std::to_string(run.exitCode) + ": " + run.err;
            return;
        }
        if (display.empty())
            return;
        // The cache folder of the home, as a user's own runs have it: the GL driver keeps its
        // compiled shaders there from one start to the next. Unset, the driver takes the account's
        // home from the password database, which is not this home (nobody's does not exist; the
        // benchmark's own user's would be shared by every run on the machine).
        windowEnvironment = {"DISPLAY=" + display, "XDG_CACHE_HOME=" + home.home + "/.cache"};
        // The display's cookie, where the program (nobody, when the benchmark runs as root) can
        // read it.
        if (const std::string cookie = EnvironmentValue("XAUTHORITY"); !cookie.empty()) {
            const std::string copy = home.root + "/Xauthority";
            std::error_code ignored;
            std::filesystem::copy_file(cookie, copy, std::filesystem::copy_options::overwrite_existing, ignored);
            windowEnvironment.push_back("XAUTHORITY=" + copy);
        }
        for (const char* passed : {"LIBGL_ALWAYS_SOFTWARE", "GALLIUM_DRIVER"})
            if (const std::string value = EnvironmentValue(passed); !value.empty())
                windowEnvironment.push_back(std::string(passed) + "=" + value);
    }
};

// Destroyed at exit, which stops the server and removes the temporary folders.
Fixture& Shared()
{
    static Fixture fixture;
    return fixture;
}

// Asks the program's window to close until the program ends; kills it after the limit. Its exit
// code, or -signal.
int CloseAndWait(testsupport::ScreenWatch& watch, pid_t pid)
{
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(CloseLimitMs);
    int status = 0;
    for (;;) {
        const pid_t ended = waitpid(pid, &status, WNOHANG);
        if (ended == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
        if (ended < 0)
            return -1000;
        if (Clock::now() >= deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -SIGKILL;
        }
        watch.CloseWindowsTitled(WindowTitle);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

enum class WindowMoment { FirstFrame, Idle };

// One windowed run timed from the spawn to the moment; false with the reason in *why.
bool TimeWindowedRun(Fixture& f, testsupport::ScreenWatch& watch, WindowMoment moment, double* seconds,
                     std::string* why)
{
    watch.Reset();
    const int run = f.home.NextRun();
    const Clock::time_point spawned = Clock::now();
    const pid_t pid = f.home.Start({}, f.server.HostPort(), run, f.windowEnvironment);
    if (pid <= 0) {
        *why = "the program could not be started";
        return false;
    }
    Clock::time_point reached;
    bool seen = watch.WaitForDrawing(StartLimitMs, &reached);
    int32_t drawnAtRest = 0;
    if (seen && moment == WindowMoment::Idle) {
        seen = watch.WaitUntilStill(200, 20, StartLimitMs, &reached, &drawnAtRest);
        if (seen)
            drawnAtRest += watch.WatchDrawing(AtRestMs).reports;
    }
    *seconds = std::chrono::duration<double>(reached - spawned).count();
    const int code = CloseAndWait(watch, pid);
    if (!seen) {
        *why = moment == WindowMoment::Idle ? "the window's picture did not settle" : "the window drew nothing";
        return false;
    }
    if (drawnAtRest > 0) {
        *why = "the window drew " + std::to_string(drawnAtRest) + " times after its picture settled";
        return false;
    }
    if (code != 0) {
        *why = "the windowed run ended with " + std::to_string(code);
        return false;
    }
    return true;
}

void BM_SilentStartDemo(benchmark::State& state)
{
    Fixture& f = Shared();
    if (!f.error.empty()) {
        state.SkipWithError(f.error.c_str());
        return;
    }
    for (auto _ : state) {
        const Clock::time_point spawned = Clock::now();
        const e2e::RunResult run = f.home.Run({"/silent"}, f.server.HostPort());
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - spawned).count());
        if (run.exitCode != 0) {
            state.SkipWithError("the silent run did not end with 0");
            break;
        }
    }
}
BENCHMARK(BM_SilentStartDemo)->Unit(benchmark::kMillisecond)->UseManualTime();

void WindowedStart(benchmark::State& state, WindowMoment moment)
{
    Fixture& f = Shared();
    if (!f.error.empty() || f.display.empty()) {
        state.SkipWithError(f.error.empty() ? "no display (DISPLAY is not set)" : f.error.c_str());
        return;
    }
    testsupport::ScreenWatch watch(f.display);
    if (!watch.IsOpen()) {
        state.SkipWithError(watch.GetError().c_str());
        return;
    }
    // Once per process: the first windowed run fetches the tile pictures and stores the window's
    // state; the timed runs start as every later start does.
    static const std::string warmUp = [&] {
        double ignored = 0;
        std::string why;
        return TimeWindowedRun(f, watch, WindowMoment::FirstFrame, &ignored, &why) ? std::string() : why;
    }();
    if (!warmUp.empty()) {
        state.SkipWithError(warmUp.c_str());
        return;
    }
    for (auto _ : state) {
        double seconds = 0;
        std::string why;
        if (!TimeWindowedRun(f, watch, moment, &seconds, &why)) {
            state.SkipWithError(why.c_str());
            break;
        }
        state.SetIterationTime(seconds);
    }
}

void BM_WindowFirstFrameDemo(benchmark::State& state)
{
    WindowedStart(state, WindowMoment::FirstFrame);
}
BENCHMARK(BM_WindowFirstFrameDemo)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_WindowIdleDemo(benchmark::State& state)
{
    WindowedStart(state, WindowMoment::Idle);
}
BENCHMARK(BM_WindowIdleDemo)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

#else

namespace {

// Without the program and the end-to-end harness in the build there is nothing to compare.
void BM_SilentStartDemo(benchmark::State& state)
{
    for (auto _ : state)
        state.SkipWithError("the program or the end-to-end harness is not part of this build");
}
BENCHMARK(BM_SilentStartDemo);

}  // namespace

#endif
