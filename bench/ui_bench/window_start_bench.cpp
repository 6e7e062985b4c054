// The program's start with its main window against its silent start, in the same home where
// the demo catalogue is already installed (so neither run has anything to install).
//
// One loopback HTTPS test server serves the demo catalogue, one home holds its installation,
// made once per process (a silent run installs, a windowed run fetches the tile pictures, fills
// the GL driver's shader cache in the home, as a user's first start does, and closes). Each
// iteration spawns the program:
// - BM_SilentStartDemo: with "/silent", from the spawn to its end (with 0);
// - BM_CurlCatalogDemo: its network work alone, the reference of BM_SilentStartDemo: the curl
//   program, spawned once for every file a silent start fetches (the requests the server saw
//   in the set-up's own silent start, in their order), with the program's TLS settings (the
//   same certificate authority, TLS 1.2 at least, IPv4, https only), from the spawn to its end
//   (with 0); curl keeps one connection for them where the server keeps it open;
// - BM_WindowFirstFrameDemo: without it, on the display, from the spawn to the first drawing the
//   X server reports (X Damage on the screen; the window has no background that the server
//   paints, so that is the program's first frame);
// - BM_WindowIdleDemo: the same, to the moment from which the screen's picture stays the same
//   for 200 ms, sampled every 20 ms. A window at rest draws nothing: drawing reported (X Damage)
//   from that moment on, within the still stretch or in the second after it, fails the run.
// A windowed run is then closed as by the window's close button (WM_DELETE_WINDOW) and must end
// with 0; closing is not timed there.
//
// At catalogue scale, the demo catalogue with extra plug-ins (the argument is the number of
// tiles), on a home of its own whose first windowed run fetched the pictures (counter
// first_start_s: that run's spawn to first frame):
// - BM_WindowStartCatalog: from the spawn to the first frame;
// - BM_WindowCloseCatalog: from the close request to a settled window to the program's end;
// - BM_WindowSearchCatalog: in the settled window with the focus in the search field, the key
//   "b" (which leaves the demo's plug-ins with a "b" in their names, hiding every extra one),
//   from the key to the last drawing that is more than the caret's blink, then Backspace the same
//   way (the sum of both);
// - BM_WindowScrollCatalog: one wheel notch down over the tile grid, from the notch to the last
//   drawing it caused;
// - BM_WindowFastSpinCatalog: a fast spin of 1,500 notches over the tile grid, 150 down and 150
//   up in turn (so that it never stops at an end), from the last notch to the last drawing;
// - BM_CaretBlinkCatalog: with the focus in the search field and nothing else happening, the
//   processor time of the program's GUI thread (its schedstat) for one blink, over two seconds
//   of blinks.
// The places of the search field and the tile grid come from the window's control-structure
// export (the developer keys on its rightmost caption button), made once per catalogue. These
// time by the wall clock (UseManualTime) but the caret's: the work runs in the child process,
// the server's threads and the X server. scripts/bench.sh prints
// BM_SilentStartDemo / BM_WindowFirstFrameDemo, BM_SilentStartDemo / BM_WindowIdleDemo and
// BM_CurlCatalogDemo / BM_SilentStartDemo.
//
// With QUARRIO_BENCH_SMOKE set (CI's single pass), the catalogue benchmarks take a small
// catalogue. The windowed runs need DISPLAY (the scripts give the program an Xvfb screen of its own); a
// benchmark without it skips itself.

#include <benchmark/benchmark.h>

#ifndef QUARRIO_E2E_BENCH_UNAVAILABLE

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchSkip.h"
#include "bench/ui_bench/FakeInput.h"
#include "core/PathCodec.h"
#include "core/YException.h"
#include "testsupport/HttpsTestServer.h"
#include "testsupport/ScreenWatch.h"
#include "testsupport/TestData.h"
#include "testsupport/TestProcess.h"
#include "tests/e2e/E2eHarness.h"
#include "text/YElement.h"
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

// The GL variables the windowed runs pass on, as this program was started with them. They are
// read before main: the tile-grid benchmarks of this same program set QUARRIO_ALLOW_SOFTWARE_GL
// for their own OpenGL side, and a windowed start that inherited it would run on the OpenGL
// path (Mesa loaded, a slower first frame) whenever one of those had run before it.
const std::vector<std::string> GlEnvironment = [] {
    std::vector<std::string> passed;
    for (const char* name : {"LIBGL_ALWAYS_SOFTWARE", "GALLIUM_DRIVER", "QUARRIO_ALLOW_SOFTWARE_GL"})
        if (const std::string value = EnvironmentValue(name); !value.empty())
            passed.push_back(std::string(name) + "=" + value);
    return passed;
}();

// The demo catalogue's own tiles: its three plug-ins, one of them under two categories.
constexpr int DemoTiles = 4;

// How the fixture's home first meets the catalogue.
enum class FirstRun { InstallSilently, None };

struct Fixture {
    testsupport::TempFolder catalogFolder{"quarrio-bench-ui-catalog-"};
    DemoCatalog catalog;
    testsupport::HttpsTestServer server;
    e2e::Home home;
    std::string display = EnvironmentValue("DISPLAY");
    std::vector<std::string> windowEnvironment;
    std::vector<std::string> startRequests;  // what a silent start with nothing to install asks for
    std::string error;                       // why the fixture is unusable; empty when it is fine

    Fixture(int extraPlugins, FirstRun first)
        : catalog(WriteDemoCatalog(catalogFolder.Path(), 1, extraPlugins)),
          server(e2e::ServingFolder(catalogFolder.Path()))
    {
        if (first == FirstRun::InstallSilently) {
            const e2e::RunResult run = home.Run({"/silent"}, server.HostPort());
            if (run.exitCode != 0) {
                error = "the installing silent run ended with " + std::to_string(run.exitCode) + ": " + run.err;
                return;
            }
            // What a silent start with nothing left to install fetches, for BM_CurlCatalogDemo.
            server.ClearRequests();
            const e2e::RunResult start = home.Run({"/silent"}, server.HostPort());
            if (start.exitCode != 0) {
                error = "the silent start ended with " + std::to_string(start.exitCode) + ": " + start.err;
                return;
            }
            for (const testsupport::RecordedRequest& request : server.Requests())
                startRequests.push_back(request.Target);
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
        windowEnvironment.insert(windowEnvironment.end(), GlEnvironment.begin(), GlEnvironment.end());
    }
};

// Destroyed at exit, which stops the server and removes the temporary folders.
Fixture& Shared()
{
    static Fixture fixture(0, FirstRun::InstallSilently);
    return fixture;
}

const char* const NoDisplay = "no display (DISPLAY is not set)";

int ExitCodeOf(int status)
{
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

int KillNow(pid_t pid)
{
    int status = 0;
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -SIGKILL;
}

// Waits for the program's end, polling every pollMs and running betweenPolls in each pause;
// kills it after the limit. Its exit code, or -signal.
int WaitForEnd(pid_t pid, int32_t pollMs, const std::function<void()>& betweenPolls)
{
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(CloseLimitMs);
    int status = 0;
    for (;;) {
        const pid_t ended = waitpid(pid, &status, WNOHANG);
        if (ended == pid)
            return ExitCodeOf(status);
        if (ended < 0)
            return -1000;
        if (Clock::now() >= deadline)
            return KillNow(pid);
        if (betweenPolls)
            betweenPolls();
        std::this_thread::sleep_for(std::chrono::milliseconds(pollMs));
    }
}

// Asks the program's window to close until the program ends; kills it after the limit. Its exit
// code, or -signal.
int CloseAndWait(testsupport::ScreenWatch& watch, pid_t pid)
{
    return WaitForEnd(pid, 50, [&] { watch.CloseWindowsTitled(WindowTitle); });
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
        benchbits::SkipRun(state, f.error.c_str());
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

void BM_CurlCatalogDemo(benchmark::State& state)
{
    Fixture& f = Shared();
    if (!f.error.empty()) {
        benchbits::SkipRun(state, f.error.c_str());
        return;
    }
    const std::string folder = f.home.root + "/curl-catalog";
    std::filesystem::create_directories(folder);
    std::vector<std::string> command = {"curl",        "--silent",  "--show-error", "--fail",  "--cacert",
                                        f.home.caFile, "--tlsv1.2", "--ipv4",       "--proto", "=https"};
    for (size_t i = 0; i < f.startRequests.size(); ++i) {
        command.push_back(f.server.Url(f.startRequests[i]));
        command.push_back("--output");
        command.push_back(folder + "/" + std::to_string(i));
    }
    for (auto _ : state) {
        const Clock::time_point spawned = Clock::now();
        std::string output;
        const int code = testsupport::RunProgram(command, {}, &output);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - spawned).count());
        if (code != 0) {
            state.SkipWithError(("curl ended with " + std::to_string(code) + ": " + output).c_str());
            break;
        }
    }
    state.counters["files"] = static_cast<double>(f.startRequests.size());
}
BENCHMARK(BM_CurlCatalogDemo)->Unit(benchmark::kMillisecond)->UseManualTime();

void WindowedStart(benchmark::State& state, WindowMoment moment)
{
    Fixture& f = Shared();
    if (!f.error.empty() || f.display.empty()) {
        benchbits::SkipRun(state, f.error.empty() ? NoDisplay : f.error.c_str());
        return;
    }
    testsupport::ScreenWatch watch(f.display);
    if (!watch.IsOpen()) {
        benchbits::SkipRun(state, watch.GetError().c_str());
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
        benchbits::SkipRun(state, warmUp.c_str());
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

// --- the window at catalogue scale ---------------------------------------------------------------

// The demo catalogue with extra plug-ins, as many tiles as the benchmark's argument, on a home that
// has seen it once: the first windowed run fetched its pictures and stored the window's state.
// One fixture per size and process; the first start's time is kept for the counters.
struct CatalogFixture {
    explicit CatalogFixture(int tiles) : fixture(tiles - DemoTiles, FirstRun::None)
    {
        if (!fixture.error.empty() || fixture.display.empty())
            return;
        watch = std::make_unique<testsupport::ScreenWatch>(fixture.display);
        if (!watch->IsOpen()) {
            fixture.error = watch->GetError();
            return;
        }
        std::string why;
        if (!TimeWindowedRun(fixture, *watch, WindowMoment::FirstFrame, &firstStartSeconds, &why))
            fixture.error = "the first start: " + why;
    }

    Fixture fixture;
    std::unique_ptr<testsupport::ScreenWatch> watch;
    double firstStartSeconds = 0;
};

CatalogFixture* SharedCatalog(benchmark::State& state)
{
    static std::map<int64_t, std::unique_ptr<CatalogFixture>> fixtures;
    std::unique_ptr<CatalogFixture>& f = fixtures[state.range(0)];
    if (f == nullptr)
        f = std::make_unique<CatalogFixture>(static_cast<int>(state.range(0)));
    const std::string error = f->fixture.display.empty() ? NoDisplay : f->fixture.error;
    if (!error.empty()) {
        benchbits::SkipRun(state, error.c_str());
        return nullptr;
    }
    state.counters["first_start_s"] = f->firstStartSeconds;
    return f.get();
}

void BM_WindowStartCatalog(benchmark::State& state)
{
    CatalogFixture* f = SharedCatalog(state);
    if (f == nullptr)
        return;
    for (auto _ : state) {
        double seconds = 0;
        std::string why;
        if (!TimeWindowedRun(f->fixture, *f->watch, WindowMoment::FirstFrame, &seconds, &why)) {
            state.SkipWithError(why.c_str());
            break;
        }
        state.SetIterationTime(seconds);
    }
}

// From the close request (WM_DELETE_WINDOW, once, to a window that has settled) to the program's
// end, which must be with 0.
void BM_WindowCloseCatalog(benchmark::State& state)
{
    CatalogFixture* f = SharedCatalog(state);
    if (f == nullptr)
        return;
    Fixture& fixture = f->fixture;
    testsupport::ScreenWatch& watch = *f->watch;
    for (auto _ : state) {
        watch.Reset();
        const int run = fixture.home.NextRun();
        const pid_t pid = fixture.home.Start({}, fixture.server.HostPort(), run, fixture.windowEnvironment);
        if (pid <= 0) {
            state.SkipWithError("the program could not be started");
            break;
        }
        Clock::time_point reached;
        const bool settled =
            watch.WaitForDrawing(StartLimitMs, &reached) && watch.WaitUntilStill(200, 20, StartLimitMs, &reached);
        const Clock::time_point asked = Clock::now();
        // Asked once, then polled every millisecond without asking the display anything while
        // its windows go.
        const int code =
            settled && watch.CloseWindowsTitled(WindowTitle) > 0 ? WaitForEnd(pid, 1, nullptr) : KillNow(pid);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - asked).count());
        if (code != 0) {
            state.SkipWithError(settled ? ("the closed run ended with " + std::to_string(code)).c_str()
                                        : "the window did not settle");
            break;
        }
    }
}

// --- input to the settled window of a catalogue ----------------------------------------------------

// A rectangle on the screen or in the window, in pixels.
struct Place {
    int32_t x = 0, y = 0, width = 0, height = 0;
    bool IsEmpty() const { return width <= 0 || height <= 0; }
    int32_t MiddleX() const { return x + width / 2; }
    int32_t MiddleY() const { return y + height / 2; }
};

// The caption button that takes the developer keys' export, from the window's right and top edge.
constexpr int32_t ExportButtonFromRight = 17;
constexpr int32_t ExportButtonFromTop = 15;
const char* const ExportName = "ControlStructure_Quarrios.xml";
constexpr int32_t InputLimitMs = 10000;
// A report whose area is no larger than this across either way is the caret's blink (or the
// field's own repaint), not the tiles'.
constexpr int32_t CaretAreaLimit = 40;

bool Xdotool(const Fixture& f, const std::vector<std::string>& arguments, std::string* output = nullptr)
{
    std::vector<std::string> command = {"xdotool"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    std::string ignored;
    return testsupport::RunProgram(command, f.windowEnvironment, output != nullptr ? output : &ignored) == 0;
}

// The main window's place on the screen; empty when it is not shown.
Place MainWindowPlace(const Fixture& f)
{
    std::string found;
    if (!Xdotool(f, {"search", "--onlyvisible", "--name", WindowTitle}, &found))
        return {};
    const std::string id = found.substr(0, found.find('\n'));
    std::string shell;
    if (id.empty() || !Xdotool(f, {"getwindowgeometry", "--shell", id}, &shell))
        return {};
    Place place;
    const auto value = [&](const char* name) {
        const size_t at = shell.find(std::string(name) + "=");
        return at == std::string::npos ? 0 : std::atoi(shell.c_str() + at + std::strlen(name) + 1);
    };
    place.x = value("X");
    place.y = value("Y");
    place.width = value("WIDTH");
    place.height = value("HEIGHT");
    return place;
}

// The window-relative place of the control with the id in an export, depth first.
Place FindExported(const YElement& element, const YString& id)
{
    if (element.GetAttributeText(YKey("ID")) == id) {
        Place place;
        std::sscanf(element.GetAttributeText(YKey("TotalPos")).ToUTF8StdString().c_str(), "%d,%d", &place.x, &place.y);
        std::sscanf(element.GetAttributeText(YKey("Size")).ToUTF8StdString().c_str(), "%d,%d", &place.width,
                    &place.height);
        return place;
    }
    for (const YElement* child = element.firstChild; child != nullptr; child = child->nextSibling)
        if (const Place place = FindExported(*child, id); !place.IsEmpty())
            return place;
    return {};
}

// Watches until nothing but the caret (with ignoreCaret) has drawn for quietMs: the time of the
// last other drawing, or of the first one when only the caret drew; false after the limit or
// when nothing was drawn.
bool WaitForLastDrawing(testsupport::ScreenWatch& watch, bool ignoreCaret, Clock::time_point* last)
{
    constexpr int32_t QuietMs = 400;
    constexpr int32_t StretchMs = 5;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(InputLimitMs);
    bool seen = false;
    Clock::time_point quietSince = Clock::now();
    while (Clock::now() < deadline) {
        const testsupport::ScreenWatch::Drawing drawing = watch.WatchDrawing(StretchMs);
        const bool caret =
            drawing.right - drawing.left <= CaretAreaLimit || drawing.bottom - drawing.top <= CaretAreaLimit;
        if (drawing.reports > 0 && !(ignoreCaret && caret && seen)) {
            seen = true;
            // The time the report was read, not its whole milliseconds from the stretch's start:
            // a notch draws in about a millisecond.
            *last = drawing.firstReport;
            quietSince = Clock::now();
        } else if (seen && Clock::now() - quietSince >= std::chrono::milliseconds(QuietMs)) {
            return true;
        }
    }
    return false;
}

// A started windowed run of a catalogue, settled; closed (and waited for) when it goes.
class SettledRun {
public:
    SettledRun(Fixture& f, testsupport::ScreenWatch& watch) : f(f), watch(watch)
    {
        watch.Reset();
        pid = f.home.Start({}, f.server.HostPort(), f.home.NextRun(), f.windowEnvironment);
        Clock::time_point reached;
        settled = pid > 0 && watch.WaitForDrawing(StartLimitMs, &reached) &&
                  watch.WaitUntilStill(200, 20, StartLimitMs, &reached);
        if (settled)
            window = MainWindowPlace(f);
        settled = settled && !window.IsEmpty();
    }
    ~SettledRun()
    {
        if (pid > 0)
            CloseAndWait(watch, pid);
    }
    SettledRun(const SettledRun&) = delete;
    SettledRun& operator=(const SettledRun&) = delete;

    // The pointer to a place of the window, then the xdotool arguments.
    bool At(const Place& inWindow, const std::vector<std::string>& then)
    {
        std::vector<std::string> arguments = {"mousemove", std::to_string(window.x + inWindow.MiddleX()),
                                              std::to_string(window.y + inWindow.MiddleY())};
        arguments.insert(arguments.end(), then.begin(), then.end());
        return Xdotool(f, arguments);
    }

    Fixture& f;
    testsupport::ScreenWatch& watch;
    pid_t pid = 0;
    bool settled = false;
    Place window;
};

// The search field's and the tile grid's places in the window, from its export.
struct ControlPlaces {
    Place search;
    Place grid;
    std::string error;
};

ControlPlaces ExportPlaces(Fixture& f, testsupport::ScreenWatch& watch)
{
    ControlPlaces places;
    SettledRun run(f, watch);
    if (!run.settled) {
        places.error = "the window did not settle for its export";
        return places;
    }
    const std::string path = f.home.dataHome + "/Corvanta/!temp/" + ExportName;
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    const Place button{run.window.width - ExportButtonFromRight, ExportButtonFromTop, 1, 1};
    run.At(button, {"keydown", "ctrl", "keydown", "shift", "keydown", "alt", "click", "3"});
    YElement tree;
    bool read = false;
    for (int i = 0; i < 200 && !read; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        try {
            if (std::filesystem::exists(path)) {
                tree.LoadFile(PathFromSystem(path));
                read = true;
            }
        } catch (const YException&) {
            // still being written
        }
    }
    Xdotool(f, {"keyup", "alt", "keyup", "shift", "keyup", "ctrl"});
    if (!read) {
        places.error = "no control-structure export at " + path;
        return places;
    }
    places.search = FindExported(tree, YString("Search"));
    places.grid = FindExported(tree, YString("AddOns"));
    if (places.search.IsEmpty() || places.grid.IsEmpty())
        places.error = "the export has no search field or tile grid";
    return places;
}

// The catalogue's fixture with the control places, made once per size.
struct InputFixture {
    CatalogFixture* catalog = nullptr;
    ControlPlaces places;
};

InputFixture* SharedInput(benchmark::State& state)
{
    CatalogFixture* catalog = SharedCatalog(state);
    if (catalog == nullptr)
        return nullptr;
    static std::map<int64_t, std::unique_ptr<InputFixture>> fixtures;
    std::unique_ptr<InputFixture>& f = fixtures[state.range(0)];
    if (f == nullptr) {
        f = std::make_unique<InputFixture>();
        f->catalog = catalog;
        f->places = ExportPlaces(catalog->fixture, *catalog->watch);
    }
    if (!f->places.error.empty()) {
        benchbits::SkipRun(state, f->places.error.c_str());
        return nullptr;
    }
    return f.get();
}

// The focus in the search field of a settled run: a click on it, the picture settled again.
bool FocusSearch(SettledRun& run, const ControlPlaces& places)
{
    run.watch.Reset();
    if (!run.At(places.search, {"click", "1"}))
        return false;
    Clock::time_point ignored;
    return WaitForLastDrawing(run.watch, true, &ignored);
}

// One key into the focused field: from the key to the last drawing that is more than the caret.
bool TimeKey(SettledRun& run, const char* key, double* seconds)
{
    FakeInput input(run.f.display);
    run.watch.Reset();
    const Clock::time_point sent = Clock::now();
    if (!input.Key(key))
        return false;
    Clock::time_point last;
    if (!WaitForLastDrawing(run.watch, true, &last))
        return false;
    *seconds += std::chrono::duration<double>(last - sent).count();
    return true;
}

void BM_WindowSearchCatalog(benchmark::State& state)
{
    InputFixture* f = SharedInput(state);
    if (f == nullptr)
        return;
    for (auto _ : state) {
        SettledRun run(f->catalog->fixture, *f->catalog->watch);
        double seconds = 0;
        if (!run.settled || !FocusSearch(run, f->places) || !TimeKey(run, "b", &seconds) ||
            !TimeKey(run, "BackSpace", &seconds)) {
            state.SkipWithError("the search did not draw, or the window did not settle");
            break;
        }
        state.SetIterationTime(seconds);
    }
}

// Wheel notches over the tile grid, turn notches down and turn up in turn, timed from the last
// notch to the last drawing.
void TimeNotches(benchmark::State& state, int32_t notches, int32_t turn, const char* error)
{
    InputFixture* f = SharedInput(state);
    if (f == nullptr)
        return;
    for (auto _ : state) {
        SettledRun run(f->catalog->fixture, *f->catalog->watch);
        // The pointer over the grid first: its move alone may repaint a hovered tile.
        Clock::time_point last;
        bool done = run.settled && run.At(f->places.grid, {});
        if (done)
            run.watch.WatchDrawing(500);
        FakeInput input(run.f.display);
        const auto button = [&](int32_t notch) { return notch % (2 * turn) < turn ? 5u : 4u; };
        for (int32_t i = 0; i + 1 < notches && done; ++i)
            done = input.Button(button(i));
        run.watch.Reset();
        const Clock::time_point sent = Clock::now();
        done = done && input.Button(button(notches - 1)) && WaitForLastDrawing(run.watch, false, &last);
        if (!done) {
            state.SkipWithError(error);
            break;
        }
        // The drawing of the notches before the last may end before the last one is sent.
        state.SetIterationTime(std::chrono::duration<double>(std::max(last, sent) - sent).count());
    }
}

void BM_WindowScrollCatalog(benchmark::State& state)
{
    TimeNotches(state, 1, 1, "the notch did not draw, or the window did not settle");
}

void BM_WindowFastSpinCatalog(benchmark::State& state)
{
    TimeNotches(state, 1500, 150, "the spin did not draw, or the window did not settle");
}

// The processor time of the main thread of the process so far, in seconds (its schedstat).
double ThreadProcessorSeconds(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/schedstat");
    double nanoseconds = 0;
    stat >> nanoseconds;
    return nanoseconds / 1e9;
}

void BM_CaretBlinkCatalog(benchmark::State& state)
{
    InputFixture* f = SharedInput(state);
    if (f == nullptr)
        return;
    constexpr int32_t WatchMs = 2000;
    for (auto _ : state) {
        SettledRun run(f->catalog->fixture, *f->catalog->watch);
        // A click that came before the window had the keyboard's focus shows no caret: once more.
        // The pointer stays over the field: off the window it would take the keyboard's focus
        // along (a screen without a window manager gives it to the window under the pointer).
        bool blinking = false;
        for (int attempt = 0; attempt < 3 && run.settled && !blinking; ++attempt)
            blinking = FocusSearch(run, f->places) && run.watch.WatchDrawing(600).reports > 0;
        if (!blinking) {
            state.SkipWithError("the window did not settle or the search field shows no caret");
            break;
        }
        run.watch.Reset();
        const double before = ThreadProcessorSeconds(run.pid);
        const testsupport::ScreenWatch::Drawing drawing = run.watch.WatchDrawing(WatchMs);
        const double spent = ThreadProcessorSeconds(run.pid) - before;
        if (drawing.reports == 0) {
            state.SkipWithError("the caret did not blink");
            break;
        }
        // A blink every 200 ms.
        state.SetIterationTime(spent / (WatchMs / 200.0));
    }
}

// The tile counts: the demo's four and 200 or 800 extra plug-ins. A smoke run (CI's single pass
// over every benchmark) checks that the benchmarks work on a small catalogue instead: a first
// start at 804 tiles alone would take seconds.
void CatalogSizes(benchmark::internal::Benchmark* benchmark)
{
    if (!EnvironmentValue("QUARRIO_BENCH_SMOKE").empty()) {
        benchmark->Arg(DemoTiles + 20);
        return;
    }
    benchmark->Arg(DemoTiles + 200)->Arg(DemoTiles + 800);
}

void LargestCatalogSize(benchmark::internal::Benchmark* benchmark)
{
    benchmark->Arg(EnvironmentValue("QUARRIO_BENCH_SMOKE").empty() ? DemoTiles + 800 : DemoTiles + 20);
}

BENCHMARK(BM_WindowStartCatalog)->Apply(CatalogSizes)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_WindowCloseCatalog)->Apply(LargestCatalogSize)->Unit(benchmark::kMillisecond)->UseManualTime();
// Each iteration starts the program (the caret's watches it for two seconds): a few are enough,
// where the manual times alone would ask for dozens.
BENCHMARK(BM_WindowSearchCatalog)->Apply(CatalogSizes)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_WindowScrollCatalog)->Apply(CatalogSizes)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_WindowFastSpinCatalog)->Apply(CatalogSizes)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_CaretBlinkCatalog)->Apply(CatalogSizes)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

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
