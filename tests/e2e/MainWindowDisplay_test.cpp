// The program with its window, as a person uses it: the real CorvantaManager without "/silent"
// on an X server of its own for each test (1280 x 800, GLX), against the demo catalogue that the
// demo_catalog program writes and serves, in a fresh home (as nobody when the tests run as root).
// Input reaches it only through xdotool (XTest) and xclip; the places of its controls come from
// the window's own control-structure export, which the developer key (Ctrl, Shift and Alt with a
// right click on a caption button) writes into the scratch folder. The one place computed here is
// that first caption button, the rightmost, from the built-in style's caption metrics.
//
// Every step leaves a picture of the screen in test-output/ui/ and on its contact sheet; the
// stable states (idle window, tiles, tour steps, settings, each scale) equal their goldens in
// testdata/golden/ui/ (QUARRIO_UPDATE_GOLDEN=1 rewrites them).

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/PathCodec.h"
#include "core/YException.h"
#include "graphics/bitmaps/YBitmap.h"
#include "graphics/images/ImageFiles.h"
#include "platform/GlxTestWindow.h"
#include "graphics/testsupport/ContactSheet.h"
#include "graphics/testsupport/ContrastRatio.h"
#include "graphics/testsupport/GoldenImages.h"
#include "testsupport/HttpsTestServer.h"
#include "testsupport/PrivateXServer.h"
#include "testsupport/ScreenWatch.h"
#include "styles/testsupport/StyledDisplayTest.h"
#include "testsupport/DisplayWait.h"
#include "testsupport/TestData.h"
#include "testsupport/TestProcess.h"
#include "testsupport/XErrorTrap.h"
#include "text/YElement.h"
#include "tests/e2e/E2eHarness.h"
#include "tools/demo_catalog/DemoCatalog.h"

// Xlib after GoogleTest, whose headers its macros would break.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const char* const WindowTitle = "Download & Install plugins and addons for Corvanta plugins";
const char* const NoDisplayLine = "No display is available for the main window; run with /silent or set DISPLAY.";
const char* const ExportName = "ControlStructure_Quarrios.xml";

// The built-in style's caption at scale 1: the rightmost button's middle lies this far left of
// the window's right edge and this far below its top.
constexpr int32_t CaptionButtonFromRight = 17;
constexpr int32_t CaptionButtonFromTop = 15;
// The tour window's Next button: its middle this far from the window's right and bottom edges
// at scale 1 (the tour window has no caption to export it by).
constexpr int32_t TourNextFromRight = 29;
constexpr int32_t TourNextFromBottom = 18;

// A message box's buttons: their middle this far above the box's bottom edge at scale 1.
constexpr int32_t QuestionButtonFromBottom = 20;

// The tour's steps up to this one show the plug-ins page.
constexpr int LastTourStepOnThePluginsPage = 6;

// The middle of a tree's first row, below its top at scale 1.
constexpr int32_t TreeFirstRow = 9;
constexpr int32_t TreeRowPitch = 18;

// The contact sheet shows the captures this many times smaller.
constexpr int32_t ContactSheetShrink = 4;

// Longer than the window system's guard against clicks just after a window was hidden.
constexpr auto ClickGuardWait = 200ms;

// How long a step may take to show before the test gives up on it (the sanitizer build is slow).
constexpr auto StepLimit = 20s;
// How long a rewrite of the goldens waits for a picture that shows the golden's caret phase.
constexpr auto BlinksLimit = 3s;

// A control of an export: its rectangle in the window's pixels and its children.
struct ExportedControl {
    std::string id;
    int32_t x = 0, y = 0, width = 0, height = 0;
    bool visible = true;
    bool enabled = true;
    bool collapsed = false;  // shows its caption only: its children are not on screen
    std::vector<ExportedControl> children;

    int32_t MiddleX() const { return x + width / 2; }
    int32_t MiddleY() const { return y + height / 2; }
};

bool ReadPair(const std::string& text, int32_t& a, int32_t& b)
{
    return std::sscanf(text.c_str(), "%d,%d", &a, &b) == 2;
}

ExportedControl ReadControl(const YElement& element)
{
    ExportedControl control;
    control.id = element.GetAttributeText("ID").ToUTF8StdString();
    ReadPair(element.GetAttributeText("TotalPos").ToUTF8StdString(), control.x, control.y);
    ReadPair(element.GetAttributeText("Size").ToUTF8StdString(), control.width, control.height);
    control.visible = element.GetAttributeText("Visible", YString("1")).ToUTF8StdString() != "0";
    control.enabled = element.GetAttributeText("Enabled", YString("1")).ToUTF8StdString() != "0";
    control.collapsed = element.GetAttributeText("Collapsed", YString("0")).ToUTF8StdString() != "0";
    for (const YElement* child = element.firstChild; child != nullptr; child = child->nextSibling)
        if (child->GetName().ToUTF8StdString() == "control")
            control.children.push_back(ReadControl(*child));
    return control;
}

// The first control with the id below (and including) the control, depth first; null if none.
const ExportedControl* FindId(const ExportedControl& control, const std::string& id)
{
    if (control.id == id)
        return &control;
    for (const ExportedControl& child : control.children)
        if (const ExportedControl* found = FindId(child, id))
            return found;
    return nullptr;
}

// The control whose children hold the id, depth first; null if none.
const ExportedControl* ParentOf(const ExportedControl& control, const std::string& id)
{
    for (const ExportedControl& child : control.children) {
        if (child.id == id)
            return &control;
        if (const ExportedControl* found = ParentOf(child, id))
            return found;
    }
    return nullptr;
}

// Every control with the id below the control, depth first.
void FindAll(const ExportedControl& control, const std::string& id, std::vector<const ExportedControl*>& found)
{
    if (control.id == id)
        found.push_back(&control);
    for (const ExportedControl& child : control.children)
        FindAll(child, id, found);
}

// The same, leaving out what a collapsed control hides (its children keep their places in the
// export, but none is painted).
void FindAllShown(const ExportedControl& control, const std::string& id, std::vector<const ExportedControl*>& found)
{
    if (control.id == id)
        found.push_back(&control);
    if (control.collapsed)
        return;
    for (const ExportedControl& child : control.children)
        FindAllShown(child, id, found);
}

// Starts the program with our environment plus the entries, its standard streams on /dev/null,
// without waiting for it: for a server, and for xclip, which stays behind as the clipboard's
// owner (a pipe to its output would stay open while it does). The pid, or -1.
pid_t SpawnQuietly(std::vector<std::string> command, const std::vector<std::string>& extraEnvironment)
{
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry)
        environment.push_back(*entry);
    environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
    std::vector<char*> argv, envp;
    for (std::string& part : command)
        argv.push_back(part.data());
    argv.push_back(nullptr);
    for (std::string& part : environment)
        envp.push_back(part.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (int fd = 0; fd <= 2; ++fd)
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
    pid_t pid = -1;
    const int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? pid : -1;
}

// What a golden holds: the whole screen (the window with what lies over it), or the main
// window's own pixels alone, where its place on the screen follows the window system's timing
// (a scale step moves the window while it is held on its work area; the test checks the place).
enum class GoldenArea { Screen, Window };

struct ScreenRect {
    int32_t x = 0, y = 0, width = 0, height = 0;
};

class MainWindowDisplay : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (program > 0) {
            kill(program, SIGKILL);
            waitpid(program, nullptr, 0);
        }
        StopCatalogServer();
        errorTrap.reset();
        if (x != nullptr)
            XCloseDisplay(x);
        // The tests run as processes of their own: the sheet shows the captures of them all,
        // each full screen a quarter as wide and high, so the sheet can be looked over whole.
        if (shots > 0)
            testsupport::ContactSheet::WriteFromFolder("ui", ContactSheetShrink);
    }

    // ----- the catalogue and its server, as the demo serves them --------------------------------
    void ServeCatalog(const std::vector<std::string>& writeOptions = {},
                      const std::vector<std::string>& serveOptions = {})
    {
        catalog = home.root + "/catalog";
        std::vector<std::string> write = {QUARRIO_DEMO_CATALOG, "write", catalog};
        write.insert(write.end(), writeOptions.begin(), writeOptions.end());
        std::string output;
        ASSERT_EQ(testsupport::RunProgram(write, {}, &output), 0) << output;

        const std::string portFile = home.root + "/port";
        home.caFile = home.root + "/served-ca.pem";
        // The server ends with the test program, also when that dies.
        std::vector<std::string> serve = {"/usr/bin/setpriv",   "--pdeathsig", "TERM",  "--",
                                          QUARRIO_DEMO_CATALOG, "serve",       catalog, "--ca",
                                          home.caFile,          "--port-file", portFile};
        serve.insert(serve.end(), serveOptions.begin(), serveOptions.end());
        catalogServer = SpawnQuietly(serve, {});
        ASSERT_GT(catalogServer, 0);
        ASSERT_TRUE(WaitFor([&] { return fs::exists(portFile) && fs::file_size(portFile) > 0; }))
            << "the catalogue server wrote no port";
        std::string port = testsupport::ReadFileBytes(portFile);
        while (!port.empty() && (port.back() == '\n' || port.back() == ' '))
            port.pop_back();
        serverAddress = "127.0.0.1:" + port;
    }
    void StopCatalogServer()
    {
        if (catalogServer <= 0)
            return;
        kill(catalogServer, SIGTERM);
        waitpid(catalogServer, nullptr, 0);
        catalogServer = -1;
    }

    // ----- the X server ---------------------------------------------------------------------------
    // A server of our own; its root carries the DPI and, when given, the work area.
    void StartX(int dpi = 96, const std::vector<long>& workArea = {},
                const testsupport::PrivateXServerOptions& options = {})
    {
        xserver = std::make_unique<testsupport::PrivateXServer>(options);
        ASSERT_TRUE(xserver->IsRunning()) << xserver->GetError();
        x = XOpenDisplay(xserver->GetDisplayName().c_str());
        ASSERT_NE(x, nullptr);
        // The program's windows come and go behind our back: asking after one that has gone
        // answers an error, which WindowRect takes as "not shown".
        errorTrap.emplace(x);
        SetRootProperties(dpi, workArea);
        ParkPointer();
    }
    void SetRootProperties(int dpi, const std::vector<long>& workArea)
    {
        const std::string resources = "Xft.dpi:\t" + std::to_string(dpi) + "\n";
        XChangeProperty(x, DefaultRootWindow(x), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(resources.data()), int(resources.size()));
        const Atom area = XInternAtom(x, "_NET_WORKAREA", False);
        if (workArea.empty())
            XDeleteProperty(x, DefaultRootWindow(x), area);
        else
            XChangeProperty(x, DefaultRootWindow(x), area, XA_CARDINAL, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(workArea.data()), int(workArea.size()));
        XSync(x, False);
    }
    // The windows paint through the OpenGL drawer on Mesa's software renderer, which the
    // program counts as no GPU unless the tests ask for it.
    std::vector<std::string> DisplayEnvironment() const
    {
        return {"DISPLAY=" + xserver->GetDisplayName(), "LIBGL_ALWAYS_SOFTWARE=1", "QUARRIO_ALLOW_SOFTWARE_GL=1"};
    }

    // ----- the program ------------------------------------------------------------------------------
    // Starts the program on our server and waits for its window.
    void StartProgram(const std::vector<std::string>& arguments = {})
    {
        run = home.NextRun();
        program = home.Start(arguments, serverAddress, run, DisplayEnvironment());
        ASSERT_GT(program, 0);
        ASSERT_TRUE(WaitFor([&] { return (window = FindWindow(std::string("^") + WindowTitle + "$")) != 0; }))
            << "no window titled \"" << WindowTitle << "\"";
        ASSERT_TRUE(WaitFor([&] { return WindowRect(window).width > 0 && Painted(); })) << "the window stays black";
    }
    // The window has drawn itself over what the screen showed before it came.
    bool PaintedOver(unsigned long id, const YBitmap& before)
    {
        const ScreenRect r = WindowRect(id);
        const YBitmap shown = Capture();
        if (r.width <= 0 || shown.width != before.width || shown.height != before.height)
            return false;
        for (int32_t py = std::max(r.y, 0); py < std::min(r.y + r.height, shown.height); ++py)
            for (int32_t px = std::max(r.x, 0); px < std::min(r.x + r.width, shown.width); ++px)
                if (shown.At(px, py) != before.At(px, py) && (shown.At(px, py) & 0xFFFFFFu) != 0)
                    return true;
        return false;
    }
    // Something of the window has been drawn (the screen's background is black): a window
    // shows a moment after it is mapped.
    bool Painted() { return Painted(window); }
    bool Painted(unsigned long id)
    {
        const ScreenRect r = WindowRect(id);
        const YBitmap shown = Capture();
        for (int32_t py = std::max(r.y, 0); py < std::min(r.y + r.height, shown.height); ++py)
            for (int32_t px = std::max(r.x, 0); px < std::min(r.x + r.width, shown.width); ++px)
                if ((shown.At(px, py) & 0xFFFFFFu) != 0)
                    return true;
        return false;
    }
    // Waits for the program's end; its exit code.
    int WaitForExit()
    {
        int code = -1000;
        const bool ended = WaitFor([&] {
            int status = 0;
            if (waitpid(program, &status, WNOHANG) != program)
                return false;
            code = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
            return true;
        });
        if (ended)
            program = -1;
        // A sanitizer's report, or whatever else the program said on its way out, goes with the failure.
        if (code != 0)
            std::cerr << "the program's errors:\n" << testsupport::ReadFileBytes(home.ErrPath(run)) << "\n";
        return ended ? code : -1000;
    }

    // The visible window whose title matches the pattern (xdotool's regular expression), else 0.
    unsigned long FindWindow(const std::string& pattern)
    {
        std::string output;
        if (testsupport::RunProgram({"xdotool", "search", "--onlyvisible", "--name", pattern}, DisplayEnvironmentX(),
                                    &output) != 0)
            return 0;
        return std::strtoul(output.c_str(), nullptr, 10);
    }
    std::vector<std::string> DisplayEnvironmentX() const { return {"DISPLAY=" + xserver->GetDisplayName()}; }

    // A visible window of the program other than the main window (a box, a dialog), else 0.
    unsigned long OtherWindow()
    {
        std::string output;
        if (testsupport::RunProgram({"xdotool", "search", "--onlyvisible", "--name", "."}, DisplayEnvironmentX(),
                                    &output) != 0)
            return 0;
        for (size_t at = 0; at < output.size();) {
            const unsigned long id = std::strtoul(output.c_str() + at, nullptr, 10);
            if (id != 0 && id != window)
                return id;
            const size_t end = output.find('\n', at);
            at = end == std::string::npos ? output.size() : end + 1;
        }
        return 0;
    }

    // The visible windows of the program whose names match.
    int WindowsNamed(const std::string& pattern)
    {
        std::string output;
        if (testsupport::RunProgram({"xdotool", "search", "--onlyvisible", "--name", pattern}, DisplayEnvironmentX(),
                                    &output) != 0)
            return 0;
        return int(std::count(output.begin(), output.end(), '\n'));
    }

    // A taskbar groups and pins the program's windows by their WM_CLASS, the executable's name,
    // and finds the process by _NET_WM_PID.
    void ExpectTheProgramsClassAndProcess(unsigned long id)
    {
        XClassHint hint{};
        ASSERT_TRUE(XGetClassHint(x, id, &hint));
        EXPECT_STREQ(hint.res_name, "CorvantaManager");
        EXPECT_STREQ(hint.res_class, "CorvantaManager");
        XFree(hint.res_name);
        XFree(hint.res_class);
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        ASSERT_EQ(XGetWindowProperty(x, id, XInternAtom(x, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL, &type,
                                     &format, &count, &after, &data),
                  Success);
        ASSERT_EQ(count, 1u);
        EXPECT_EQ(*reinterpret_cast<const unsigned long*>(data), static_cast<unsigned long>(program));
        XFree(data);
    }

    ScreenRect WindowRect(unsigned long id)
    {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(x, id, &attributes) == 0 || attributes.map_state != IsViewable)
            return {};
        int rootX = 0, rootY = 0;
        Window child = 0;
        XTranslateCoordinates(x, id, DefaultRootWindow(x), 0, 0, &rootX, &rootY, &child);
        return {rootX, rootY, attributes.width, attributes.height};
    }

    void Xdotool(const std::vector<std::string>& arguments)
    {
        std::vector<std::string> command = {"xdotool"};
        command.insert(command.end(), arguments.begin(), arguments.end());
        std::string output;
        ASSERT_EQ(testsupport::RunProgram(command, DisplayEnvironmentX(), &output), 0) << output;
    }
    // A click (button 1 unless given) at a point of the main window.
    void ClickAt(int32_t wx, int32_t wy, const char* button = "1")
    {
        const ScreenRect r = WindowRect(window);
        Xdotool({"mousemove", std::to_string(r.x + wx), std::to_string(r.y + wy), "click", button});
    }
    void Click(const ExportedControl& control, const char* button = "1")
    {
        ClickAt(control.MiddleX(), control.MiddleY(), button);
    }
    // Waits until the screen differs from the picture (a step's effect shows); false after the
    // step's limit.
    bool ChangedFrom(const YBitmap& before)
    {
        return WaitFor([&] { return !Same(Capture(), before); });
    }
    // The pointer in the screen's last pixel, away from every window.
    void ParkPointer() { Xdotool({"mousemove", "1279", "799"}); }
    void HoverOver(const ExportedControl& control)
    {
        const ScreenRect r = WindowRect(window);
        Xdotool({"mousemove", std::to_string(r.x + control.MiddleX()), std::to_string(r.y + control.MiddleY())});
    }
    // xclip owns the clipboard with the file's bytes (until another client takes it).
    void OwnClipboard(const std::string& file)
    {
        const pid_t xclip = SpawnQuietly({"xclip", "-selection", "clipboard", "-i", file}, DisplayEnvironmentX());
        ASSERT_GT(xclip, 0);
        int status = 0;
        ASSERT_EQ(waitpid(xclip, &status, 0), xclip);  // its owner goes on in a child of its own
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    void Keys(const std::vector<std::string>& keys)
    {
        std::vector<std::string> command = {"key", "--clearmodifiers"};
        command.insert(command.end(), keys.begin(), keys.end());
        Xdotool(command);
    }

    // ----- the window's controls ----------------------------------------------------------------
    // The export of the main window, written by the developer key on its rightmost caption button.
    ExportedControl Export() { return ExportOf(window, ExportName); }
    // The export of a window of the program whose caption has the built-in style's buttons, into
    // the file of that name in the scratch folder.
    ExportedControl ExportOf(unsigned long id, const std::string& fileName)
    {
        return ExportOf(id, fileName, [this](const ScreenRect& r) {
            return std::pair<int32_t, int32_t>{r.x + r.width - int32_t(CaptionButtonFromRight * scale),
                                               r.y + int32_t(CaptionButtonFromTop * scale)};
        });
    }
    // The same by a click at the point of the window's caption (from the window's rectangle).
    ExportedControl ExportOf(unsigned long id, const std::string& fileName,
                             const std::function<std::pair<int32_t, int32_t>(const ScreenRect&)>& captionPoint)
    {
        const std::string path = home.dataHome + "/Corvanta/!temp/" + fileName;
        std::error_code ignored;
        fs::remove(path, ignored);
        ExportedControl root;
        const auto read = [&] {
            if (!fs::exists(path))
                return false;
            try {
                YElement tree;
                tree.LoadFile(PathFromSystem(path));
                root = ReadControl(tree);
                return true;
            } catch (const YException&) {
                return false;  // still being written
            }
        };
        // The keys stay down until the file is there: the window asks for the keys' state when it
        // takes the click, which on a busy machine comes after xdotool has sent everything. A
        // click that the window dropped (one within its guard time after another window of the
        // program went) is given again, up to three times within the step's limit.
        bool written = false;
        for (int attempt = 0; attempt < 3 && !written; ++attempt) {
            const auto [px, py] = captionPoint(WindowRect(id));
            Xdotool({"mousemove", std::to_string(px), std::to_string(py), "keydown", "ctrl", "keydown", "shift",
                     "keydown", "alt", "click", "3"});
            written = WaitFor(read, StepLimit / 3);
            Xdotool({"keyup", "alt", "keyup", "shift", "keyup", "ctrl"});
        }
        EXPECT_TRUE(written) << "no control-structure export at " << path;
        ParkPointer();
        return root;
    }
    // A click on a control of another window's export.
    void ClickIn(unsigned long id, const ExportedControl& control)
    {
        const ScreenRect r = WindowRect(id);
        Xdotool({"mousemove", std::to_string(r.x + control.MiddleX()), std::to_string(r.y + control.MiddleY()), "click",
                 "1"});
    }
    const ExportedControl& Control(const ExportedControl& root, const std::string& id)
    {
        static const ExportedControl none;
        const ExportedControl* found = FindId(root, id);
        EXPECT_NE(found, nullptr) << "no control \"" << id << "\" in the export";
        return found != nullptr ? *found : none;
    }
    // The tiles of the plug-in (a plug-in in two categories has two), visible or not.
    std::vector<const ExportedControl*> Tiles(const ExportedControl& root, const std::string& plugin)
    {
        std::vector<const ExportedControl*> found;
        FindAll(Control(root, "AddOns"), plugin, found);
        return found;
    }
    void RightAndSpaceOnTheTileGrid(const ExportedControl& current);
    void KeyboardAlone(bool windowManager);
    // The pixels of the control's edge (the 3 pixels inside its rectangle, where a focus ring
    // lies) that differ by 1.5:1 or more between the two pictures; the control of the window.
    int64_t EdgeChanges(unsigned long id, const ExportedControl& control, const YBitmap& before, const YBitmap& now)
    {
        const ScreenRect w = WindowRect(id);
        int64_t changed = 0;
        for (int32_t cy = 0; cy < control.height; ++cy)
            for (int32_t cx = 0; cx < control.width; ++cx) {
                const bool edge = cx < 3 || cy < 3 || cx >= control.width - 3 || cy >= control.height - 3;
                const int32_t px = w.x + control.x + cx, py = w.y + control.y + cy;
                if (edge && px >= 0 && py >= 0 && px < now.width && py < now.height && px < before.width &&
                    py < before.height)
                    changed += testsupport::ContrastRatio(before.At(px, py), now.At(px, py)) >= 1.5;
            }
        return changed;
    }
    // Presses the key until the control of the window shows a focus ring against its look in
    // the picture (taken while it had no focus); false when the limit of presses passes.
    bool KeyUntilRinged(const std::string& key, unsigned long id, const ExportedControl& control,
                        const YBitmap& unfocused, int limit = 40)
    {
        for (int i = 0; i < limit; ++i) {
            const YBitmap before = Capture();
            Keys({key});
            // A press always moves the focus; a stop that shows nothing changes nothing.
            WaitFor([&] { return !Same(Capture(), before); }, 1s);
            if (EdgeChanges(id, control, unfocused, Settled()) >= control.width + control.height)
                return true;
        }
        return false;
    }
    int VisibleTiles(const ExportedControl& root, const std::string& plugin)
    {
        int count = 0;
        for (const ExportedControl* tile : Tiles(root, plugin))
            count += tile->visible && tile->width > 0 ? 1 : 0;
        return count;
    }

    // ----- pictures ------------------------------------------------------------------------------
    YBitmap Capture()
    {
        const int32_t width = DisplayWidth(x, DefaultScreen(x)), height = DisplayHeight(x, DefaultScreen(x));
        const std::vector<uint32_t> pixels = platform::ReadWindowPixels(x, DefaultRootWindow(x), width, height);
        YBitmap shown(width, height);
        if (pixels.empty()) {
            ADD_FAILURE() << "XGetImage failed";
            return shown;
        }
        for (int32_t py = 0; py < height; ++py)
            for (int32_t px = 0; px < width; ++px)
                shown.At(px, py) = pixels[size_t(py) * size_t(width) + size_t(px)];
        return shown;
    }
    static bool Same(const YBitmap& a, const YBitmap& b)
    {
        if (a.width != b.width || a.height != b.height)
            return false;
        for (int32_t py = 0; py < a.height; ++py)
            for (int32_t px = 0; px < a.width; ++px)
                if (a.At(px, py) != b.At(px, py))
                    return false;
        return true;
    }
    // The screen once it has stayed the same for 150 ms (or after two seconds of change: a
    // focused field's bar blinks).
    YBitmap Settled()
    {
        YBitmap last = Capture();
        const auto until = std::chrono::steady_clock::now() + 2s;
        while (std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(150ms);
            YBitmap now = Capture();
            if (Same(now, last))
                return now;
            last = std::move(now);
        }
        return last;
    }
    // The step's picture in test-output/ui/ and on the contact sheet.
    void Keep(const std::string& name, const YBitmap& shown)
    {
        ++shots;
        const std::string label =
            std::string(prefix) + "-" + std::to_string(shots / 10) + std::to_string(shots % 10) + "-" + name;
        const fs::path out = fs::path(QUARRIO_BINARY_DIR) / "test-output/ui";
        fs::create_directories(out);
        // Saved under a name of its own and renamed, so that another test's sheet never reads it
        // half written.
        const fs::path part = out / (label + ".png.part");
        SavePNGFile(shown, PathFromSystem(part.string()));
        std::error_code ignored;
        fs::rename(part, out / (label + ".png"), ignored);
    }
    YBitmap Shot(const std::string& name)
    {
        YBitmap shown = Settled();
        Keep(name, shown);
        return shown;
    }
    // A stable state: the screen equals the golden within the step's limit (a blinking bar shows
    // both of its phases in that time); with QUARRIO_UPDATE_GOLDEN=1 the settled screen is the
    // golden.
    // The folder fields of the settings page and the offline panel, where they are shown: they
    // show the test's temporary home. The export names the places the fields have in it; a
    // field in a collapsed panel is not shown, and masking it would paint over what is.
    std::vector<ExportedControl> FolderFields(const ExportedControl& root)
    {
        std::vector<const ExportedControl*> found;
        if (const ExportedControl* page = FindId(root, "PluginSettingsPanel"))
            FindAllShown(*page, "path", found);
        if (const ExportedControl* panel = FindId(root, "PluginOfflinePanel"))
            FindAllShown(*panel, "path", found);
        std::vector<ExportedControl> fields;
        for (const ExportedControl* field : found)
            if (field->visible && field->width > 0)
                fields.push_back(*field);
        return fields;
    }
    // Masked: the controls' rectangles (of the main window) filled with grey, for fields that
    // show the test's temporary home.
    YBitmap Golden(const std::string& name, const std::vector<ExportedControl>& masked = {},
                   GoldenArea area = GoldenArea::Screen)
    {
        const auto capture = [&] {
            const ScreenRect w = WindowRect(window);
            YBitmap shown = Capture();
            for (const ExportedControl& control : masked)
                for (int32_t py = std::max(w.y + control.y, 0);
                     py < std::min(w.y + control.y + control.height, shown.height); ++py)
                    for (int32_t px = std::max(w.x + control.x, 0);
                         px < std::min(w.x + control.x + control.width, shown.width); ++px)
                        shown.At(px, py) = testsupport::ContactSheet::Background;
            if (area == GoldenArea::Window && w.width > 0 && w.x >= 0 && w.y >= 0 && w.x + w.width <= shown.width &&
                w.y + w.height <= shown.height)
                return testsupport::Crop(shown, YRect{w.x, w.y, w.x + w.width - 1, w.y + w.height - 1});
            return shown;
        };
        YBitmap golden;
        try {
            LoadPNGFile(golden,
                        PathFromSystem(std::string(QUARRIO_SOURCE_DIR) + "/testdata/golden/ui/" + name + ".png"));
        } catch (const YException&) {
            // CompareWithGolden below names the missing golden.
        }
        // A focused field's caret blinks, so a picture is taken again until it shows the golden
        // (or the limit passes). Rewriting the goldens then changes only those whose look changed:
        // it waits a few blinks, not a whole step.
        const bool rewriting = testsupport::RewritingGoldens();
        if (rewriting)
            Settled();
        YBitmap shown = capture();
        const auto until = std::chrono::steady_clock::now() + (rewriting ? BlinksLimit : StepLimit);
        while (!Same(shown, golden) && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(50ms);
            shown = capture();
        }
        testsupport::CompareWithGolden(shown, "ui", name);
        Keep(name, shown);
        return shown;
    }

    // F1 where the pointer is shows a help window, kept as the step's picture; its caption
    // takes the keys, then Esc closes it (an Esc that reached the main window would end the
    // program, so it is sent only to a help window that came).
    void HelpByF1(const std::string& step)
    {
        // Settled first: the hover of the control under the pointer must not pass for the help.
        const YBitmap before = Settled();
        Keys({"F1"});
        unsigned long help = 0;
        EXPECT_TRUE(WaitFor([&] { return (help = FindWindow("^Help$")) != 0 && PaintedOver(help, before); }))
            << "F1 showed no help for " << step;
        Shot(step);
        if (help == 0)
            return;
        const ScreenRect r = WindowRect(help);
        Xdotool({"mousemove", std::to_string(r.x + 40), std::to_string(r.y + CaptionButtonFromTop), "click", "1"});
        Keys({"Escape"});
        EXPECT_TRUE(WaitFor([&] { return FindWindow("^Help$") == 0; })) << "Esc left the help open";
        ParkPointer();
        AfterAWindowCloses();
    }

    // The window system drops the clicks of the first 100 ms after one of the program's
    // windows is hidden (so that the rest of a click that closed a box does not reach the window
    // below); a person's next click comes later, and so does this check's.
    static void AfterAWindowCloses() { std::this_thread::sleep_for(ClickGuardWait); }

    // Polls the condition every 50 ms until it holds or the limit (the step's) has passed.
    static bool WaitFor(const std::function<bool()>& condition, std::chrono::steady_clock::duration limit = StepLimit)
    {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (!condition()) {
            if (std::chrono::steady_clock::now() >= until)
                return false;
            std::this_thread::sleep_for(50ms);
        }
        return true;
    }

    std::string SettingsPackage() { return home.UserData() + "/SettingsPackage.xml"; }

    e2e::Home home;
    std::string catalog;
    std::string serverAddress;
    pid_t catalogServer = -1;
    std::unique_ptr<testsupport::PrivateXServer> xserver;
    Display* x = nullptr;
    std::optional<testsupport::XErrorTrap> errorTrap;  // while x is open
    pid_t program = -1;
    int run = 0;
    unsigned long window = 0;
    double scale = 1.0;  // the window's, for the caption button's place
    const char* prefix = "x";
    int shots = 0;
};

// The window's Close button, unnamed: the lowest of the window's own children without an id
// (the caption panel, rebuilt at a change of scale, may come after it).
const ExportedControl& CloseButton(const ExportedControl& root)
{
    static const ExportedControl none;
    const ExportedControl* lowest = nullptr;
    for (const ExportedControl& child : root.children)
        if (child.id.empty() && (lowest == nullptr || child.y > lowest->y))
            lowest = &child;
    EXPECT_NE(lowest, nullptr) << "no Close button";
    return lowest != nullptr ? *lowest : none;
}

// The tabs' strip: the tab set of the window's tab control, its tabs side by side.
const ExportedControl* TabStrip(const ExportedControl& root)
{
    std::vector<const ExportedControl*> found;
    FindAll(root, "YQuarrioTabs", found);
    for (const ExportedControl* control : found)
        if (FindId(*control, "Left") != nullptr && FindId(*control, "YQuarrioTabsPanel") == nullptr)
            return control;
    return nullptr;
}

// The tiles of the grid's widest row.
int32_t FirstRowColumns(const ExportedControl& grid)
{
    std::vector<const ExportedControl*> tiles;
    std::function<void(const ExportedControl&)> walk = [&](const ExportedControl& control) {
        const bool tile = std::any_of(control.children.begin(), control.children.end(),
                                      [](const ExportedControl& child) { return child.id == "www"; });
        if (tile && control.visible && control.width > 0)
            tiles.push_back(&control);
        for (const ExportedControl& child : control.children)
            walk(child);
    };
    walk(grid);
    int32_t columns = 0;
    for (const ExportedControl* tile : tiles)
        columns = std::max<int32_t>(columns, int32_t(std::count_if(tiles.begin(), tiles.end(),
                                                                   [&](auto* other) { return other->y == tile->y; })));
    return columns;
}

// The columns the grid's rule gives for the export's grid: (client width + spacing) / (tile width
// + spacing), 3 to 5, where the client width is the container's less the tiles' margin on both
// sides and the spacing the gap between two tiles of a row.
int32_t FittingColumns(const ExportedControl& root)
{
    const ExportedControl* container = FindId(root, "ScrollerContainer");
    const ExportedControl* aurora = FindId(root, "Aurora");
    const ExportedControl* basalt = FindId(root, "Basalt");
    if (container == nullptr || aurora == nullptr || basalt == nullptr || aurora->y != basalt->y)
        return -1;
    const int32_t client = container->width - 2 * (aurora->x - container->x);
    const int32_t spacing = basalt->x - aurora->x - aurora->width;
    return std::clamp((client + spacing) / (aurora->width + spacing), 3, 5);
}

// The first start: the tour by itself, walked through by its Next button; the tiles with a hover
// and a selection; the search field with typing, Clear, a paste and a copy; F1 over a tile; Close.
TEST_F(MainWindowDisplay, FirstStartTourTilesSearchHelpAndClose)
{
    prefix = "a";
    ASSERT_NO_FATAL_FAILURE(ServeCatalog());
    ASSERT_NO_FATAL_FAILURE(StartX());
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    const YBitmap opened = Shot("window-opens");

    // The tour starts by itself at the first start and ends on the tab it began on.
    unsigned long tour = 0;
    ASSERT_TRUE(WaitFor([&] { return (tour = FindWindow("^Tour$")) != 0 && PaintedOver(tour, opened); }))
        << "the tour did not start";
    ExpectTheProgramsClassAndProcess(window);
    ExpectTheProgramsClassAndProcess(tour);
    int steps = 0;
    while (tour != 0 && steps < 20) {
        ++steps;
        // From the sixth step on the tour shows the settings page, whose folder fields show the
        // test's temporary home (and no export can be taken while the tour runs): those steps
        // are kept as pictures only.
        if (steps <= LastTourStepOnThePluginsPage)
            Golden("tour-step-" + std::to_string(steps));
        else
            Shot("tour-step-" + std::to_string(steps));
        const ScreenRect r = WindowRect(tour);
        if (steps == 1) {
            // The step counter opens the menu of all steps, the current one checked; Enter
            // chooses the entry under the selection, the current step, which changes nothing.
            const YBitmap beforeMenu = Capture();
            Xdotool({"mousemove", std::to_string(r.x + r.width / 2),
                     std::to_string(r.y + r.height - TourNextFromBottom), "click", "1"});
            // The menu has no title to be found by: it shows as pixels changed below the tour.
            const auto menuShown = [&] {
                const YBitmap now = Capture();
                for (int32_t py = r.y + r.height; py < now.height; ++py)
                    for (int32_t px = 0; px < now.width; ++px)
                        if (now.At(px, py) != beforeMenu.At(px, py))
                            return true;
                return false;
            };
            EXPECT_TRUE(WaitFor(menuShown)) << "the counter opened no menu";
            Shot("tour-step-menu");
            Keys({"Return"});
            EXPECT_TRUE(WaitFor([&] { return !menuShown(); })) << "the step menu stayed";
            AfterAWindowCloses();
        }
        Xdotool({"mousemove", std::to_string(r.x + r.width - TourNextFromRight),
                 std::to_string(r.y + r.height - TourNextFromBottom), "click", "1"});
        // The next step shows when the tour window moves or changes; the last one closes it.
        const YBitmap shown = Capture();
        WaitFor([&] {
            const ScreenRect now = WindowRect(tour);
            return now.width == 0 || now.x != r.x || now.y != r.y || now.height != r.height || !Same(Capture(), shown);
        });
        tour = FindWindow("^Tour$");
    }
    AfterAWindowCloses();  // the export's click would be taken for one on the closing tour
    ExportedControl root = Export();
    EXPECT_EQ(steps, 12);
    ParkPointer();
    Golden("idle");

    // Three tiles with pictures, names, tags and status texts: one hovered, one selected.
    ASSERT_EQ(Tiles(root, "Aurora").size(), 1u);
    ASSERT_EQ(Tiles(root, "Basalt").size(), 1u);
    ASSERT_EQ(Tiles(root, "Cobalt").size(), 2u);  // also under "Free effects"
    Click(*Tiles(root, "Aurora")[0]);
    HoverOver(*Tiles(root, "Basalt")[0]);
    Golden("tiles-hovered-and-selected");
    Click(*Tiles(root, "Aurora")[0]);  // unselected again
    ParkPointer();

    // The search field: "bas" shows Basalt alone, "é" after it none, Clear all three again.
    Click(Control(root, "Search"));
    Xdotool({"type", "--delay", "30", "bas"});
    Golden("search-bas");
    root = Export();
    EXPECT_EQ(VisibleTiles(root, "Basalt"), 1);
    EXPECT_EQ(VisibleTiles(root, "Aurora"), 0);
    EXPECT_EQ(VisibleTiles(root, "Cobalt"), 0);
    // xdotool maps a spare key for "é" only for a moment; a window that reads the key map late
    // (a busy machine) would read another character: the delay keeps the map long enough.
    const YBitmap beforeAccent = Capture();
    Xdotool({"type", "--delay", "500", "é"});
    EXPECT_TRUE(ChangedFrom(beforeAccent));
    Shot("search-none");
    root = Export();
    EXPECT_EQ(VisibleTiles(root, "Basalt") + VisibleTiles(root, "Aurora") + VisibleTiles(root, "Cobalt"), 0);
    Click(Control(root, "Clear"));
    Shot("search-cleared");
    root = Export();
    EXPECT_EQ(VisibleTiles(root, "Basalt") + VisibleTiles(root, "Aurora") + VisibleTiles(root, "Cobalt"), 4);

    // "Cob" pasted from the clipboard; Ctrl+A, Ctrl+C gives it back.
    const std::string pasted = home.temp.Write("pasted.txt", "Cob");
    ASSERT_NO_FATAL_FAILURE(OwnClipboard(pasted));
    Click(Control(root, "Search"));
    Keys({"ctrl+v"});
    Golden("search-cob-pasted");
    root = Export();
    EXPECT_EQ(VisibleTiles(root, "Cobalt"), 2);
    EXPECT_EQ(VisibleTiles(root, "Basalt") + VisibleTiles(root, "Aurora"), 0);
    // Another owner first, so that the copy must take the clipboard back.
    const std::string other = home.temp.Write("other.txt", "other");
    ASSERT_NO_FATAL_FAILURE(OwnClipboard(other));
    std::string output;
    Keys({"ctrl+a", "ctrl+c"});
    EXPECT_TRUE(WaitFor([&] {
        return testsupport::RunProgram({"xclip", "-selection", "clipboard", "-o"}, DisplayEnvironmentX(), &output) ==
                   0 &&
               output == "Cob";
    })) << "the clipboard holds \""
        << output << "\"";
    Click(Control(root, "Clear"));

    // F1 shows the help of the control under the pointer; Esc closes it.
    root = Export();
    HoverOver(Control(root, "Search"));
    HelpByF1("help-of-the-search-field");

    // Close ends the program with 0 and the settings of the window are stored.
    Click(CloseButton(root));
    EXPECT_EQ(WaitForExit(), 0);
    EXPECT_TRUE(e2e::LogContains(home, "Quarrio GUI created successfully."));
    EXPECT_NE(testsupport::ReadFileBytes(home.LogPath()).find("\nQuarrio GUI created successfully."),
              std::string::npos);
    const std::unique_ptr<YElement> settings = e2e::LoadState(SettingsPackage());
    for (const char* attribute : {"InstalledVersion", "CheckVST", "CheckVST3", "CheckAAX", "CheckAutoPkgUpdate",
                                  "CheckAutoSelfUpdate", "CheckAutoClearPkgs", "CheckOffInstallerPC",
                                  "CheckOffInstallerMac", "CheckOffAllVersions", "VST64PluginsPath"})
        EXPECT_TRUE(settings->FindAttribute(YKey(PathFromSystem(attribute))) != nullptr) << attribute;
}

// The settings tab: a folder row's Browse with its directory window, its Default, the offline
// panel expanded; the folder stored at the end.
TEST_F(MainWindowDisplay, SettingsTabFolderRowAndOfflinePanel)
{
    prefix = "b";
    const std::string prepared = home.home + "/AAA plug-ins";
    fs::create_directories(prepared);
    ASSERT_NO_FATAL_FAILURE(ServeCatalog());
    ASSERT_NO_FATAL_FAILURE(StartX());
    ASSERT_NO_FATAL_FAILURE(StartProgram({"/launchfromplugin"}));
    ExportedControl root = Export();
    const ExportedControl* strip = TabStrip(root);
    ASSERT_NE(strip, nullptr);
    ClickAt(strip->x + strip->width * 3 / 4, strip->MiddleY());
    ParkPointer();
    root = Export();
    Golden("settings", FolderFields(root));

    std::vector<const ExportedControl*> browse, defaults;
    FindAll(Control(root, "PluginSettingsPanel"), "select", browse);
    FindAll(Control(root, "PluginSettingsPanel"), "Default", defaults);
    ASSERT_EQ(browse.size(), 2u);  // the VST and the VST3 row
    ASSERT_EQ(defaults.size(), 2u);
    const YBitmap before = Capture();
    Click(*browse[1]);
    unsigned long chooser = 0;
    ASSERT_TRUE(WaitFor([&] { return (chooser = OtherWindow()) != 0 && PaintedOver(chooser, before); }))
        << "Browse opened no directory window";
    Shot("vst3-browse");
    // The folder rows ask under their own id, which is empty: the window is "Directory_".
    const ExportedControl chooserControls = ExportOf(chooser, "ControlStructure_Directory_.xml");
    // "Home" opens the home folder at the top of the tree; its first sub-folder, the prepared one,
    // is the second row.
    const YBitmap beforeHome = Capture();
    ClickIn(chooser, Control(chooserControls, "Home"));
    ASSERT_TRUE(ChangedFrom(beforeHome)) << "Home changed nothing";
    const ExportedControl& tree = Control(chooserControls, "tree");
    const ScreenRect c = WindowRect(chooser);
    Xdotool({"mousemove", std::to_string(c.x + tree.x + tree.width / 3),
             std::to_string(c.y + tree.y + TreeFirstRow + TreeRowPitch), "click", "1"});
    Shot("vst3-browse-prepared-folder");
    // The tree's keys: End goes to the last folder, Home to the top row, Down to the prepared
    // folder again, which Ok then stores.
    for (const char* key : {"End", "Home", "Down"}) {
        const YBitmap beforeKey = Capture();
        Keys({key});
        EXPECT_TRUE(ChangedFrom(beforeKey)) << key << " did not move the selection";
        Shot(std::string("vst3-browse-key-") + key);
    }
    ClickIn(chooser, Control(chooserControls, "Ok"));
    EXPECT_TRUE(WaitFor([&] { return OtherWindow() == 0; })) << "Ok left the directory window open";
    EXPECT_TRUE(WaitFor([&] {
        return e2e::Attribute(e2e::LoadState(SettingsPackage()).get(), "VST3CustomPath") == prepared;
    })) << "VST3CustomPath is \""
        << e2e::Attribute(e2e::LoadState(SettingsPackage()).get(), "VST3CustomPath") << "\"";
    Shot("vst3-prepared-folder");
    Click(*defaults[1]);
    EXPECT_TRUE(WaitFor([&] {
        const std::unique_ptr<YElement> settings = e2e::LoadState(SettingsPackage());
        return settings->FindAttribute(YKey(PathFromSystem("VST3CustomPath"))) != nullptr &&
               e2e::Attribute(settings.get(), "VST3CustomPath").empty();
    })) << "Default did not store an empty VST3CustomPath";
    Shot("vst3-default");

    const ExportedControl& offline = Control(root, "PluginOfflinePanel");
    const ExportedControl* expand = FindId(offline, "Collapse");
    ASSERT_NE(expand, nullptr);
    Click(*expand);
    ParkPointer();
    Golden("settings-offline-panel-expanded", FolderFields(Export()));

    // Ctrl+click on the Settings tab tears the page off into a window of its own, with its caption
    // and close button, over the main window; the second Ctrl+click puts it back.
    const ExportedControl tabs = *TabStrip(root);
    const auto ctrlClickSettingsTab = [&] {
        const ScreenRect r = WindowRect(window);
        Xdotool({"mousemove", std::to_string(r.x + tabs.x + tabs.width * 3 / 4), std::to_string(r.y + tabs.MiddleY()),
                 "keydown", "ctrl", "click", "1", "keyup", "ctrl"});
    };
    const YBitmap beforeTear = Capture();
    ctrlClickSettingsTab();
    unsigned long page = 0;
    ASSERT_TRUE(WaitFor([&] { return (page = OtherWindow()) != 0 && PaintedOver(page, beforeTear); }))
        << "Ctrl+click on the tab opened no window";
    ParkPointer();
    Shot("settings-page-detached");
    ctrlClickSettingsTab();
    EXPECT_TRUE(WaitFor([&] { return OtherWindow() == 0; })) << "the second Ctrl+click left the page's window open";
    ParkPointer();
    // The focus comes back with the page: the tab strip, unfocused before the tear, shows its
    // ring (pixels 1.5:1 apart from that picture, at least a tab's height on both sides).
    const YBitmap putBack = Shot("settings-page-put-back");
    const ScreenRect w = WindowRect(window);
    int64_t ringed = 0;
    for (int32_t ty = 0; ty < tabs.height; ++ty)
        for (int32_t tx = 0; tx < tabs.width; ++tx) {
            const int32_t px = w.x + tabs.x + tx, py = w.y + tabs.y + ty;
            if (px >= 0 && py >= 0 && px < putBack.width && py < putBack.height && px < beforeTear.width &&
                py < beforeTear.height)
                ringed += testsupport::ContrastRatio(beforeTear.At(px, py), putBack.At(px, py)) >= 1.5;
        }
    EXPECT_GE(ringed, 2 * tabs.height) << "no control of the tab strip shows the focus after the page came back";

    Click(CloseButton(root));
    EXPECT_EQ(WaitForExit(), 0);
    EXPECT_EQ(e2e::Attribute(e2e::LoadState(SettingsPackage()).get(), "VST3CustomPath"), "");
}

// Scale up and down through 1.5 and 2.0 and back; then a run at 144 DPI on a work area smaller
// than the screen, which the window stays inside.
TEST_F(MainWindowDisplay, ScalesDpiAndWorkArea)
{
    prefix = "c";
    ASSERT_NO_FATAL_FAILURE(ServeCatalog());
    ASSERT_NO_FATAL_FAILURE(StartX());
    ASSERT_NO_FATAL_FAILURE(StartProgram({"/launchfromplugin"}));
    Golden("scale-1.0", {}, GoldenArea::Window);
    const auto step = [&](const char* button, double change) {
        const ExportedControl root = Export();
        const YBitmap before = Capture();
        Click(Control(root, button));
        scale += change;
        ParkPointer();
        // The window shows its new scale before the next export places its caption button.
        EXPECT_TRUE(ChangedFrom(before)) << button << " changed nothing";
        Settled();
    };
    for (const char* golden : {"scale-1.5", "scale-2.0"}) {
        for (int i = 0; i < 5; ++i)
            ASSERT_NO_FATAL_FAILURE(step("ScaleUp", 0.1));
        Golden(golden, {}, GoldenArea::Window);
        const ScreenRect r = WindowRect(window);
        EXPECT_GE(r.x, 0);
        EXPECT_GE(r.y, 0);
        EXPECT_LE(r.x + r.width, 1280);
        EXPECT_LE(r.y + r.height, 800);
    }
    for (int i = 0; i < 10; ++i)
        ASSERT_NO_FATAL_FAILURE(step("ScaleDown", -0.1));
    // Back at 1.0 the controls have their first sizes again and the window about its first size
    // (it was held on the screen at 2.0, so the steps down start from a smaller window).
    Golden("scale-1.0-again", {}, GoldenArea::Window);
    const ScreenRect again = WindowRect(window);
    EXPECT_LT(again.width, 900);
    EXPECT_LT(again.height, 560);

    // Ctrl+Shift+Alt with Scale up opens the style's configuration window over the main window
    // and leaves the scale (the window covers Scale up: a second press replacing it is a test of
    // the window's own). Its Ok closes it.
    const ExportedControl atOne = Export();
    const ExportedControl& up = Control(atOne, "ScaleUp");
    const ScreenRect w = WindowRect(window);
    const YBitmap beforeStyle = Capture();
    Xdotool({"mousemove", std::to_string(w.x + up.MiddleX()), std::to_string(w.y + up.MiddleY()), "keydown", "ctrl",
             "keydown", "shift", "keydown", "alt", "click", "1"});
    unsigned long styleWindow = 0;
    const bool opened = WaitFor([&] {
        return (styleWindow = FindWindow("^Style configuration$")) != 0 && PaintedOver(styleWindow, beforeStyle);
    });
    Xdotool({"keyup", "alt", "keyup", "shift", "keyup", "ctrl"});
    ASSERT_TRUE(opened) << "Ctrl+Shift+Alt with Scale up opened no style window";
    EXPECT_EQ(WindowsNamed("^Style configuration$"), 1);
    // The export answers once the window takes input, after its first paint.
    const ExportedControl styleControls = ExportOf(styleWindow, "ControlStructure_YBaseStyleConfiguration.xml");
    Golden("style-configuration-open");
    EXPECT_EQ(WindowRect(window).width, again.width) << "the chord changed the scale";
    ClickIn(styleWindow, Control(styleControls, "ok"));
    EXPECT_TRUE(WaitFor([&] { return FindWindow("^Style configuration$") == 0; })) << "Ok left the style window open";
    AfterAWindowCloses();
    Click(CloseButton(Export()));
    ASSERT_EQ(WaitForExit(), 0);

    const std::vector<long> workArea = {40, 30, 1000, 700};
    SetRootProperties(144, workArea);
    scale = 1.5;
    ASSERT_NO_FATAL_FAILURE(StartProgram({"/launchfromplugin"}));
    Golden("dpi-144-work-area", {}, GoldenArea::Window);
    const ScreenRect r = WindowRect(window);
    EXPECT_GE(r.x, 40);
    EXPECT_GE(r.y, 30);
    EXPECT_LE(r.x + r.width, 1040);
    EXPECT_LE(r.y + r.height, 730);
    Click(CloseButton(Export()));
    EXPECT_EQ(WaitForExit(), 0);
}

// 60 more plug-ins: the wheel scrolls the grid, a wider window gives more columns.
TEST_F(MainWindowDisplay, SixtyMorePluginsScrollAndColumns)
{
    prefix = "d";
    ASSERT_NO_FATAL_FAILURE(ServeCatalog({"--extra-plugins", "60"}));
    ASSERT_NO_FATAL_FAILURE(StartX());
    ASSERT_NO_FATAL_FAILURE(StartProgram({"/launchfromplugin"}));
    ExportedControl root = Export();
    const YBitmap before = Shot("sixty-more-plug-ins");
    const int32_t firstY =
        Control(root, "ScrollerContainer").children.empty() ? 0 : Control(root, "ScrollerContainer").children[0].y;
    HoverOver(Control(root, "AddOns"));
    Xdotool({"click", "--repeat", "3", "5"});
    ParkPointer();
    EXPECT_FALSE(Same(Shot("grid-scrolled"), before)) << "the wheel did not scroll the grid";
    root = Export();
    EXPECT_LT(Control(root, "ScrollerContainer").children[0].y, firstY);
    EXPECT_EQ(FirstRowColumns(Control(root, "AddOns")), 3);
    EXPECT_EQ(FittingColumns(root), 3);

    // The window's corner dragged to the screen's: the columns that fit the wider grid.
    const ScreenRect r = WindowRect(window);
    Xdotool({"mousemove", std::to_string(r.x + r.width - 2), std::to_string(r.y + r.height - 2), "mousedown", "1",
             "mousemove", "1100", "700", "mousemove", "1279", "799", "mouseup", "1"});
    ParkPointer();
    Shot("wider-window");
    root = Export();
    EXPECT_GT(WindowRect(window).width, r.width);
    const int32_t columns = FirstRowColumns(Control(root, "AddOns"));
    EXPECT_EQ(columns, FittingColumns(root))
        << "the grid's container is " << Control(root, "ScrollerContainer").width << " pixels wide";
    Click(CloseButton(root));
    EXPECT_EQ(WaitForExit(), 0);
}

// The three action buttons, unnamed: the lowest children of the tile grid's page, left to right.
std::vector<const ExportedControl*> ActionButtons(const ExportedControl& root)
{
    std::vector<const ExportedControl*> buttons;
    const ExportedControl* page = ParentOf(root, "AddOns");
    if (page == nullptr)
        return buttons;
    int32_t lowest = -1;
    for (const ExportedControl& child : page->children)
        if (child.id.empty() && child.visible && child.width > 0)
            lowest = std::max(lowest, child.y);
    for (const ExportedControl& child : page->children)
        if (child.id.empty() && child.visible && child.width > 0 && child.y == lowest)
            buttons.push_back(&child);
    std::sort(buttons.begin(), buttons.end(), [](auto* a, auto* b) { return a->x < b->x; });
    return buttons;
}

// With the focus on the tile grid's current tile: Right makes the next tile current (its look
// changes, the focus ring moving onto it) and Space selects it (its look changes again); Space
// and Left then put selection and focus back as they were.
void MainWindowDisplay::RightAndSpaceOnTheTileGrid(const ExportedControl& current)
{
    const ExportedControl root = Export();
    // The next tile in reading order among the current one's siblings: the grid's arrows walk
    // the shown tiles so.
    const ExportedControl* grid = nullptr;
    const auto findGrid = [&](const auto& self, const ExportedControl& control) -> void {
        for (const ExportedControl& child : control.children) {
            if (child.id == current.id && child.x == current.x && child.y == current.y)
                grid = &control;
            self(self, child);
        }
    };
    findGrid(findGrid, Control(root, "AddOns"));
    ASSERT_NE(grid, nullptr) << "no grid holds " << current.id;
    const ExportedControl* next = nullptr;
    for (const ExportedControl& t : grid->children) {
        const bool shown = t.visible && t.width > 0 && t.height > 0;
        const bool after = t.y > current.y || (t.y == current.y && t.x > current.x);
        const bool nearer = next == nullptr || t.y < next->y || (t.y == next->y && t.x < next->x);
        if (shown && after && nearer)
            next = &t;
    }
    ASSERT_NE(next, nullptr) << "no tile after " << current.id;
    const ScreenRect w = WindowRect(window);
    const YRect area{w.x + next->x, w.y + next->y, w.x + next->x + next->width - 1, w.y + next->y + next->height - 1};
    const auto look = [&] { return testsupport::Crop(Capture(), area); };
    const auto becomes = [&](const YBitmap& from) { return WaitFor([&] { return !Same(look(), from); }); };
    const YBitmap plain = look();
    Keys({"Right"});
    ASSERT_TRUE(becomes(plain)) << next->id << " did not become current";
    const YBitmap focused = look();
    Keys({"space"});
    EXPECT_TRUE(becomes(focused)) << next->id << " was not selected";
    EXPECT_FALSE(Same(look(), plain));
    Keys({"space"});
    EXPECT_TRUE(WaitFor([&] { return Same(look(), focused); })) << next->id << " stayed selected";
    Keys({"Left"});
    EXPECT_TRUE(WaitFor([&] { return Same(look(), plain); })) << next->id << " stayed current";
}

// Basalt installed for real from the paced server (about 3 s): the pressed button, the progress
// on the way with the action buttons disabled, the finish box, the files of its manifest; then
// deselected and uninstalled through the question; the tile menu; the keyboard alone from the
// search field, forwards and backwards to "Select all", whose Enter selects every tile.
TEST_F(MainWindowDisplay, InstallUninstallTileMenuAndKeyboard)
{
    prefix = "f";
    ASSERT_NO_FATAL_FAILURE(ServeCatalog({}, {"--rate", "1048576"}));
    DemoCatalog basalt = WriteDemoCatalog(home.root + "/expected");
    basalt.plugins = {"Basalt"};
    std::erase_if(basalt.files, [](const DemoFile& file) { return file.relativePath.rfind("Basalt.", 0) != 0; });
    ASSERT_EQ(basalt.files.size(), 3u);
    ASSERT_NO_FATAL_FAILURE(StartX());
    ASSERT_NO_FATAL_FAILURE(StartProgram({"/launchfromplugin"}));
    ExportedControl root = Export();
    std::vector<const ExportedControl*> actions = ActionButtons(root);
    ASSERT_EQ(actions.size(), 3u);
    const ExportedControl installChange = *actions[0];

    ASSERT_EQ(Tiles(root, "Basalt").size(), 1u);
    const ExportedControl tile = *Tiles(root, "Basalt")[0];

    // F1 over a tile's background shows the tiles' help.
    {
        const ScreenRect r0 = WindowRect(window);
        Xdotool({"mousemove", std::to_string(r0.x + tile.x + 6), std::to_string(r0.y + tile.y + 6)});
    }
    HelpByF1("help-of-a-tile");
    // And over each of its parts: the picture, the name, the status text and the web button.
    {
        const auto child = [&](size_t i) -> const ExportedControl& {
            static const ExportedControl none;
            EXPECT_LT(i, tile.children.size());
            return i < tile.children.size() ? tile.children[i] : none;
        };
        const struct {
            const char* step;
            size_t child;
        } parts[] = {{"help-of-a-tile-picture", 0},
                     {"help-of-a-tile-name", 1},
                     {"help-of-a-tile-status", 2},
                     {"help-of-a-tile-web-button", 3}};
        for (const auto& part : parts) {
            HoverOver(child(part.child));
            HelpByF1(part.step);
        }
    }

    // Selected by a click, then Install / Change held down for its pressed look.
    Click(tile);
    const ScreenRect w = WindowRect(window);
    Xdotool({"mousemove", std::to_string(w.x + installChange.MiddleX()), std::to_string(w.y + installChange.MiddleY()),
             "mousedown", "1"});
    Golden("install-pressed");
    const YBitmap released = Capture();
    Xdotool({"mouseup", "1"});
    ParkPointer();

    // The download runs: two pictures of different progress, the buttons disabled meanwhile.
    EXPECT_TRUE(ChangedFrom(released));
    const YBitmap first = Shot("install-progress-1");
    const ExportedControl during = Export();
    const std::vector<const ExportedControl*> disabled = ActionButtons(during);
    EXPECT_EQ(disabled.size(), 3u);
    for (const ExportedControl* button : disabled)
        EXPECT_FALSE(button->enabled) << "an action button is enabled during the download";
    EXPECT_TRUE(ChangedFrom(first)) << "the progress stood still";
    Shot("install-progress-2");

    // The finish box, answered by its one button.
    unsigned long box = 0;
    ASSERT_TRUE(WaitFor([&] { return (box = OtherWindow()) != 0 && Painted(box); })) << "no finish box";
    Shot("install-finished");
    Keys({"Return"});
    ASSERT_TRUE(WaitFor([&] { return OtherWindow() == 0; })) << "the finish box stayed";
    ParkPointer();
    // The plug-ins' state file follows the packages' one at the next save.
    EXPECT_TRUE(WaitFor([&] {
        return e2e::Attribute(e2e::StateOf(*e2e::LoadState(home.UserData() + "/SettingsPlugins.xml"), "Basalt"),
                              "Installed") == "1";
    }));
    ASSERT_NO_FATAL_FAILURE(e2e::ExpectInstalledExactly(home, basalt));

    // Deselected, Install / Change: the question, answered Yes, uninstalls it.
    AfterAWindowCloses();
    Click(tile);
    const YBitmap beforeQuestion = Capture();
    Click(installChange);
    unsigned long question = 0;
    ASSERT_TRUE(WaitFor([&] { return (question = OtherWindow()) != 0 && PaintedOver(question, beforeQuestion); }))
        << "no uninstall question";
    Shot("uninstall-question");
    // Its buttons share the bottom row, "Yes" on the left; the box has no caption buttons to
    // export it by.
    const ScreenRect q = WindowRect(question);
    Xdotool({"mousemove", std::to_string(q.x + q.width / 4), std::to_string(q.y + q.height - QuestionButtonFromBottom),
             "click", "1"});
    EXPECT_TRUE(WaitFor([&] {
        const std::unique_ptr<YElement> packages = e2e::LoadState(SettingsPackage());
        return e2e::Attribute(e2e::StateOf(*packages, "Basalt"), "Installed") == "0";
    })) << "Basalt is still installed";
    ParkPointer();
    Shot("uninstalled");
    for (const char* format : {"VST", "VST3", "AAX"})
        EXPECT_EQ(e2e::FilesBelow(home.FormatFolder(format)), std::set<std::string>{}) << format;
    // The uninstall record stays: the next installation reads it as the previous definition.
    EXPECT_EQ(e2e::FilesBelow(home.UserData() + "/Uninstall"), std::set<std::string>{"Basalt.state"});
    EXPECT_EQ(
        e2e::Attribute(e2e::StateOf(*e2e::LoadState(home.UserData() + "/SettingsPlugins.xml"), "Basalt"), "Installed"),
        "0");

    // The tile menu by a right click, closed by its Close button.
    AfterAWindowCloses();
    const YBitmap beforeMenu = Capture();
    Click(tile, "3");
    unsigned long menu = 0;
    EXPECT_TRUE(WaitFor([&] { return (menu = OtherWindow()) != 0 && PaintedOver(menu, beforeMenu); }))
        << "no tile menu";
    Shot("tile-menu");
    Keys({"Return"});  // its Close button has the focus
    EXPECT_TRUE(WaitFor([&] { return OtherWindow() == 0; })) << "the tile menu stayed";
    AfterAWindowCloses();
    ParkPointer();

    // The keyboard alone: from the search field Tab moves the focus on, control by control.
    Click(Control(root, "Search"));
    ParkPointer();
    Shot("keyboard-search-field");
    for (const char* step : {"keyboard-tab-1", "keyboard-tab-2"}) {
        const YBitmap before = Capture();
        Keys({"Tab"});
        EXPECT_TRUE(ChangedFrom(before)) << step;
        Shot(step);
    }
    // Backwards from the search field, every stop showing its focus: the tile grid's one stop
    // (the current tile's web button, then the tile), then the selection buttons from "Select
    // free" to "Select all", whose Enter selects every tile.
    Click(Control(root, "Search"));
    ParkPointer();
    for (int i = 1; i <= 5; ++i) {
        const YBitmap before = Capture();
        Keys({"shift+Tab"});
        EXPECT_TRUE(ChangedFrom(before)) << "Shift+Tab " << i;
        if (i < 5)
            Shot("keyboard-back-" + std::to_string(i));
        if (i == 2)
            RightAndSpaceOnTheTileGrid(tile);
    }
    Golden("keyboard-select-all-focused");
    // A button takes Enter; Space does not press it.
    const YBitmap beforeEnter = Capture();
    Keys({"Return"});
    EXPECT_TRUE(ChangedFrom(beforeEnter));
    Golden("keyboard-all-selected");

    Click(CloseButton(root));
    EXPECT_EQ(WaitForExit(), 0);
}

// Close while an installation runs: the question stays the only box while the installation
// ends behind it; answered No, the finish report that waited comes; Close on the idle window then
// ends the program at once. In a second run the question, answered Yes after the work has ended,
// cancels nothing: the report settles the run and the program ends with the plug-in installed.
TEST_F(MainWindowDisplay, AReportWaitsForTheCloseQuestion)
{
    prefix = "h";
    ASSERT_NO_FATAL_FAILURE(ServeCatalog({}, {"--rate", "1048576"}));
    ASSERT_NO_FATAL_FAILURE(StartX());
    const auto pluginInstalled = [&](const char* plugin) {
        return e2e::Attribute(e2e::StateOf(*e2e::LoadState(home.UserData() + "/SettingsPlugins.xml"), plugin),
                              "Installed") == "1";
    };
    const auto packageInstalled = [&](const char* plugin) {
        return e2e::Attribute(e2e::StateOf(*e2e::LoadState(SettingsPackage()), plugin), "Installed") == "1";
    };
    const struct {
        const char* plugin;
        bool exit;  // the question's answer
    } rounds[] = {{"Basalt", false}, {"Aurora", true}};
    for (const auto& round : rounds) {
        SCOPED_TRACE(round.plugin);
        ASSERT_NO_FATAL_FAILURE(StartProgram({"/launchfromplugin"}));
        const ExportedControl root = Export();
        const std::vector<const ExportedControl*> actions = ActionButtons(root);
        ASSERT_EQ(actions.size(), 3u);
        ASSERT_EQ(Tiles(root, round.plugin).size(), 1u);
        Click(*Tiles(root, round.plugin)[0]);
        const YBitmap selected = Settled();
        Click(*actions[0]);
        ASSERT_TRUE(ChangedFrom(selected)) << "the installation did not start";
        ParkPointer();
        const YBitmap beforeQuestion = Settled();
        Click(CloseButton(root));
        unsigned long question = 0;
        ASSERT_TRUE(WaitFor([&] {
            return (question = FindWindow("^Question$")) != 0 && PaintedOver(question, beforeQuestion);
        })) << "no close question";
        ParkPointer();
        // The installation ends behind the question; no box comes over it.
        ASSERT_TRUE(WaitFor([&] { return packageInstalled(round.plugin); }, 60s)) << "the installation did not end";
        std::this_thread::sleep_for(1s);
        EXPECT_EQ(FindWindow("^Information$"), 0u) << "the finish report came over the close question";
        EXPECT_EQ(WindowsNamed("."), 2) << "a box came over the close question";
        Shot(std::string("close-question-after-the-work-") + (round.exit ? "yes" : "no"));
        // Yes on the left, No on the right.
        const ScreenRect q = WindowRect(question);
        Xdotool({"mousemove", std::to_string(q.x + (round.exit ? q.width / 4 : q.width * 3 / 4)),
                 std::to_string(q.y + q.height - QuestionButtonFromBottom), "click", "1"});
        // The report that waited.
        unsigned long report = 0;
        ASSERT_TRUE(WaitFor([&] { return (report = FindWindow("^Information$")) != 0 && Painted(report); }))
            << "no finish report after the question";
        EXPECT_EQ(FindWindow("^Question$"), 0u);
        Shot(std::string("finish-report-after-") + (round.exit ? "yes" : "no"));
        Keys({"Return"});
        if (!round.exit) {
            ASSERT_TRUE(WaitFor([&] { return OtherWindow() == 0; })) << "the report stayed";
            AfterAWindowCloses();
            // Idle now: Close asks nothing.
            Click(CloseButton(root));
        }
        EXPECT_EQ(WaitForExit(), 0);
        EXPECT_TRUE(pluginInstalled(round.plugin));
    }
}

// The keyboard alone, every step found by its focus ring: Tab to Sign In in the caption, Enter,
// the e-mail and password typed, Enter; Shift+Tab to Scale up, Enter (the window grows); Tab to
// the tile grid, Space, Tab to Install / Change, Enter, the finish box by Enter; one installed
// file deleted, the Menu key on the tile opens its menu at the tile, Down to "Reinstall
// plugin", Enter, the question and the finish box by Enter bring the file back; Tab to Close,
// Enter ends the program, which kept the account and the scale.
TEST_F(MainWindowDisplay, KeyboardAloneSignsInScalesReinstallsAndCloses)
{
    prefix = "k";
    KeyboardAlone(false);
}

// The same walk on a server that openbox manages, which hands the keys on as desktops do.
TEST_F(MainWindowDisplay, KeyboardAloneSignsInScalesReinstallsAndClosesUnderAWindowManager)
{
    prefix = "w";
    KeyboardAlone(true);
}

void MainWindowDisplay::KeyboardAlone(bool windowManager)
{
    ASSERT_NO_FATAL_FAILURE(ServeCatalog());
    DemoCatalog cobalt = WriteDemoCatalog(home.root + "/expected");
    cobalt.plugins = {"Cobalt"};
    std::erase_if(cobalt.files, [](const DemoFile& file) { return file.relativePath.rfind("Cobalt.", 0) != 0; });
    ASSERT_FALSE(cobalt.files.empty());
    ASSERT_NO_FATAL_FAILURE(StartX(96, {}, {.windowManager = windowManager}));
    ASSERT_NO_FATAL_FAILURE(StartProgram({"/launchfromplugin"}));
    ExportedControl root = Export();

    // Sign in.
    YBitmap unfocused = Settled();
    ASSERT_TRUE(KeyUntilRinged("Tab", window, Control(root, "SignIn"), unfocused)) << "Tab never reached Sign In";
    Shot("sign-in-focused");
    Keys({"Return"});
    unsigned long signIn = 0;
    ASSERT_TRUE(WaitFor([&] { return (signIn = FindWindow("^Sign In$")) != 0 && Painted(signIn); }))
        << "no sign-in window";
    // The e-mail field has the keys and starts with "@".
    Keys({"End", "BackSpace"});
    Xdotool({"type", "--delay", "20", "user@example.com"});
    Keys({"Tab"});
    Xdotool({"type", "--delay", "20", "secret"});
    Shot("sign-in-typed");
    Keys({"Return"});
    ASSERT_TRUE(WaitFor([&] { return FindWindow("^Sign In$") == 0; })) << "the sign-in window stayed";
    Shot("signed-in");

    // Scale up, next to the left of the account.
    root = Export();
    unfocused = Settled();
    ASSERT_TRUE(KeyUntilRinged("shift+Tab", window, Control(root, "ScaleUp"), unfocused, 3))
        << "Shift+Tab from the account did not reach Scale up";
    const ScreenRect before = WindowRect(window);
    Keys({"Return"});
    ASSERT_TRUE(WaitFor([&] { return WindowRect(window).width > before.width; })) << "the window did not grow";
    scale = 1.1;
    Shot("scaled-up");

    // Cobalt installed from its tile: the grid's current tile, the first shown.
    root = Export();
    const std::vector<const ExportedControl*> cobaltTiles = Tiles(root, "Cobalt");
    ASSERT_FALSE(cobaltTiles.empty());
    const ExportedControl tile =
        **std::min_element(cobaltTiles.begin(), cobaltTiles.end(), [](auto* a, auto* b) { return a->y < b->y; });
    const std::vector<const ExportedControl*> actions = ActionButtons(root);
    ASSERT_EQ(actions.size(), 3u);
    const ExportedControl installChange = *actions[0];
    unfocused = Settled();
    ASSERT_TRUE(KeyUntilRinged("Tab", window, tile, unfocused)) << "Tab never reached the tile";
    Keys({"space"});
    unfocused = Settled();
    ASSERT_TRUE(KeyUntilRinged("Tab", window, installChange, unfocused)) << "Tab never reached Install / Change";
    Keys({"Return"});
    unsigned long box = 0;
    ASSERT_TRUE(WaitFor([&] { return (box = OtherWindow()) != 0 && Painted(box); })) << "no finish box";
    Keys({"Return"});
    ASSERT_TRUE(WaitFor([&] { return OtherWindow() == 0; })) << "the finish box stayed";
    ASSERT_TRUE(WaitFor([&] {
        return e2e::Attribute(e2e::StateOf(*e2e::LoadState(SettingsPackage()), "Cobalt"), "Installed") == "1";
    }));

    // One file gone; the tile menu by the Menu key, over the tile.
    const DemoFile& lost = cobalt.files.front();
    const std::string lostPath = home.FormatFolder(lost.format) + "/" + lost.relativePath;
    ASSERT_TRUE(fs::remove(lostPath)) << lostPath;
    unfocused = Settled();
    ASSERT_TRUE(KeyUntilRinged("shift+Tab", window, tile, unfocused)) << "Shift+Tab never reached the tile again";
    const YBitmap beforeMenu = Capture();
    Keys({"Menu"});
    unsigned long menu = 0;
    ASSERT_TRUE(WaitFor([&] { return (menu = OtherWindow()) != 0 && PaintedOver(menu, beforeMenu); }))
        << "the Menu key opened no tile menu";
    {
        const ScreenRect m = WindowRect(menu), w = WindowRect(window);
        const int32_t tileX = w.x + tile.x, tileY = w.y + tile.y;
        EXPECT_TRUE(m.x < tileX + tile.width && tileX < m.x + m.width && m.y < tileY + tile.height &&
                    tileY < m.y + m.height)
            << "the menu opened away from the tile";
    }
    // The menu has no id; its caption's text takes the developer click as its buttons do.
    const ExportedControl menuRoot = ExportOf(menu, "ControlStructure_.xml", [this](const ScreenRect& r) {
        return std::pair<int32_t, int32_t>{r.x + int32_t(30 * scale), r.y + int32_t(8 * scale)};
    });
    // The section "Plugin": its title, the gap, then "Reinstall plugin" and "Help".
    const ExportedControl* plugin = FindId(menuRoot, "Plugin");
    ASSERT_TRUE(plugin != nullptr && plugin->children.size() == 4u) << "no section \"Plugin\" of four in the export";
    const ExportedControl* reinstall = &plugin->children[2];
    unfocused = Settled();
    ASSERT_TRUE(KeyUntilRinged("Down", menu, *reinstall, unfocused, 6)) << "Down never reached Reinstall plugin";
    Shot("tile-menu-reinstall-focused");
    Keys({"Return"});
    unsigned long question = 0;
    ASSERT_TRUE(WaitFor([&] { return (question = OtherWindow()) != 0 && question != menu && Painted(question); }))
        << "no reinstall question";
    Shot("reinstall-question");
    Keys({"Return"});
    ASSERT_TRUE(WaitFor([&] { return fs::exists(lostPath); })) << "the reinstall did not bring the file back";
    ASSERT_TRUE(WaitFor([&] { return (box = OtherWindow()) != 0 && Painted(box); })) << "no finish box";
    Shot("reinstalled");
    Keys({"Return"});
    ASSERT_TRUE(WaitFor([&] { return OtherWindow() == 0; })) << "the finish box stayed";
    ASSERT_NO_FATAL_FAILURE(e2e::ExpectInstalledExactly(home, cobalt));

    // Close by Tab and Enter.
    unfocused = Settled();
    ASSERT_TRUE(KeyUntilRinged("Tab", window, CloseButton(root), unfocused)) << "Tab never reached Close";
    Shot("close-focused");
    Keys({"Return"});
    EXPECT_EQ(WaitForExit(), 0);
    const std::unique_ptr<YElement> settings = e2e::LoadState(SettingsPackage());
    EXPECT_EQ(settings->GetAttributeText("SignedIn").ToUTF8StdString(), "1");
    EXPECT_EQ(settings->GetAttributeText("Email").ToUTF8StdString(), "user@example.com");
    EXPECT_EQ(settings->GetAttributeText("Scale").ToUTF8StdString().substr(0, 3), "1.1");
}

// The idle window of a run with the GPU (Mesa's OpenGL, the default) and of a run after "GPU
// acceleration" was switched off on the settings tab (the restart question answered No), each
// equal to its own golden.
TEST_F(MainWindowDisplay, IdleWindowWithAndWithoutTheGpu)
{
    prefix = "g";
    ASSERT_NO_FATAL_FAILURE(ServeCatalog());
    ASSERT_NO_FATAL_FAILURE(StartX());
    ASSERT_NO_FATAL_FAILURE(StartProgram({"/launchfromplugin"}));
    ExportedControl root = Export();
    EXPECT_TRUE(e2e::LogContains(home, "Log start, GPU enabled: 1"));
    ParkPointer();
    Golden("idle");  // the first start's, after its tour

    const ExportedControl* strip = TabStrip(root);
    ASSERT_NE(strip, nullptr);
    ClickAt(strip->x + strip->width * 3 / 4, strip->MiddleY());
    ParkPointer();
    root = Export();
    const YBitmap before = Capture();
    Click(Control(root, "GPU"));
    unsigned long question = 0;
    ASSERT_TRUE(WaitFor([&] { return (question = OtherWindow()) != 0 && PaintedOver(question, before); }))
        << "no restart question";
    Shot("gpu-restart-question");
    // "No", on the right of the box's button row: the change waits for the next start.
    const ScreenRect q = WindowRect(question);
    Xdotool({"mousemove", std::to_string(q.x + q.width * 3 / 4),
             std::to_string(q.y + q.height - QuestionButtonFromBottom), "click", "1"});
    ASSERT_TRUE(WaitFor([&] { return OtherWindow() == 0; })) << "the restart question stayed";
    EXPECT_EQ(e2e::Attribute(e2e::LoadState(SettingsPackage()).get(), "GPUEnabled"), "0");
    AfterAWindowCloses();
    Click(CloseButton(root));
    ASSERT_EQ(WaitForExit(), 0);

    // The window opens on the tab it was closed on; the plug-ins tab, as in the first run.
    ASSERT_NO_FATAL_FAILURE(StartProgram({"/launchfromplugin"}));
    EXPECT_TRUE(e2e::LogContains(home, "Log start, GPU enabled: 0"));
    root = Export();
    strip = TabStrip(root);
    ASSERT_NE(strip, nullptr);
    ClickAt(strip->x + strip->width / 4, strip->MiddleY());
    ParkPointer();
    Golden("idle-software");
    Click(CloseButton(root));
    EXPECT_EQ(WaitForExit(), 0);
}

// Offline after a first run online: the offline box, then tiles that say "No inst. data".
TEST_F(MainWindowDisplay, OfflineShowsTheOfflineBox)
{
    prefix = "e";
    ASSERT_NO_FATAL_FAILURE(ServeCatalog());
    ASSERT_NO_FATAL_FAILURE(StartX());
    ASSERT_NO_FATAL_FAILURE(StartProgram({"/launchfromplugin"}));
    Click(CloseButton(Export()));
    ASSERT_EQ(WaitForExit(), 0);

    serverAddress = "127.0.0.1:" + std::to_string(testsupport::HttpsTestServer::ClosedPort());
    run = home.NextRun();
    window = 0;
    program = home.Start({"/launchfromplugin"}, serverAddress, run, DisplayEnvironment());
    ASSERT_GT(program, 0);
    unsigned long box = 0;
    ASSERT_TRUE(WaitFor([&] { return (box = FindWindow(".")) != 0 && Painted(box); })) << "no offline box";
    Shot("offline-box");
    Keys({"Return"});
    ASSERT_TRUE(WaitFor([&] { return (window = FindWindow(std::string("^") + WindowTitle + "$")) != 0 && Painted(); }))
        << "no window after the offline box";
    Shot("offline-window");
    Click(CloseButton(Export()));
    EXPECT_EQ(WaitForExit(), 0);
}

// Without a display the program says so and ends with 1 before anything is downloaded.
TEST_F(MainWindowDisplay, WithoutADisplayTheProgramSaysSoAndEndsWithOne)
{
    ASSERT_NO_FATAL_FAILURE(ServeCatalog());
    const e2e::RunResult result = home.Run({}, serverAddress);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE((result.out + result.err).find(NoDisplayLine), std::string::npos) << result.out << result.err;
    EXPECT_TRUE(e2e::FilesBelow(home.UserData() + "/Packages").empty());
}

// After an installation, each damage of the state files in turn, the window opened and closed:
// it opens with the plug-ins installed (rebuilt from the uninstall definitions), and closing it
// saves them installed, every damaged file kept aside once and nothing of another program's XML
// taken into the files saved.
TEST_F(MainWindowDisplay, DamagedStateFilesAreRebuiltForTheWindow)
{
    prefix = "i";
    ASSERT_NO_FATAL_FAILURE(ServeCatalog());
    const DemoCatalog expected = WriteDemoCatalog(home.root + "/expected");
    const e2e::RunResult install = home.Run({"/silent"}, serverAddress);
    ASSERT_EQ(install.exitCode, 0) << install.out << install.err;
    ASSERT_NO_FATAL_FAILURE(StartX());

    const std::string foreign = "<?xml version=\"1.0\"?><Unrelated a=\"1\"><x/></Unrelated>";
    enum class Damage { CutInHalf, Empty, Unreadable, Foreign, RandomBytes };
    const struct {
        const char* step;
        std::vector<std::string> files;
        Damage damage;
    } cases[] = {
        {"package-file-cut", {"SettingsPackage.xml"}, Damage::CutInHalf},
        {"package-file-empty", {"SettingsPackage.xml"}, Damage::Empty},
        {"package-file-unreadable", {"SettingsPackage.xml"}, Damage::Unreadable},
        {"both-files-foreign", {"SettingsPackage.xml", "SettingsPlugins.xml"}, Damage::Foreign},
        {"plugin-file-random", {"SettingsPlugins.xml"}, Damage::RandomBytes},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        for (const std::string& name : c.files) {
            const std::string path = home.UserData() + "/" + name;
            const std::string bytes = testsupport::ReadFileBytes(path);
            switch (c.damage) {
            case Damage::CutInHalf: std::ofstream(path, std::ios::trunc) << bytes.substr(0, bytes.size() / 2); break;
            case Damage::Empty: std::ofstream(path, std::ios::trunc).flush(); break;
            case Damage::Unreadable: chmod(path.c_str(), 0); break;
            case Damage::Foreign: std::ofstream(path, std::ios::trunc) << foreign; break;
            case Damage::RandomBytes: std::ofstream(path, std::ios::trunc) << "\x8f\x01\xfe\x42garbage\x13"; break;
            }
        }

        ASSERT_NO_FATAL_FAILURE(StartProgram({"/launchfromplugin"}));
        Shot(c.step);
        Click(CloseButton(Export()));
        ASSERT_EQ(WaitForExit(), 0);

        ASSERT_NO_FATAL_FAILURE(e2e::ExpectInstalledExactly(home, expected));
        for (const std::string& name : c.files) {
            std::vector<fs::path> copies;
            for (const auto& entry : fs::directory_iterator(home.UserData()))
                if (entry.path().filename().string().rfind(name + ".unreadable-", 0) == 0)
                    copies.push_back(entry.path());
            EXPECT_EQ(copies.size(), 1u) << name;
            // The next case starts from the files the window saved.
            for (const fs::path& copy : copies)
                fs::remove(copy);
            EXPECT_EQ(testsupport::ReadFileBytes(home.UserData() + "/" + name).find("Unrelated"), std::string::npos);
        }
    }
}

// ----- the window at rest ---------------------------------------------------------------------

// The processor time of the process so far, every thread's (the scheduler's count, in ns).
double ProcessorSeconds(pid_t pid)
{
    double seconds = 0;
    std::error_code error;
    for (const fs::directory_entry& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream stat(task.path() / "schedstat");
        uint64_t onCpu = 0;
        if (stat >> onCpu)
            seconds += double(onCpu) * 1e-9;
    }
    return seconds;
}

struct AtRestCase {
    const char* name;
    const char* shots;   // the pictures' prefix: the cases run side by side, each keeps its own
    bool windowManager;  // openbox manages the server
    bool openGL;         // the OpenGL drawer, asked for on Mesa's software renderer
    int32_t restMs;      // the stretch of rest watched with the window shown
};

class MainWindowAtRest : public MainWindowDisplay, public ::testing::WithParamInterface<AtRestCase> {};

// The window once it has settled paints nothing: no drawing reaches its window and the program
// takes (almost) no processor time, shown and minimised (on a bare server, unmapped by another
// client: nobody sees it either); shown again it is painted. Then what the download thread
// changes shows at once: while a download runs, the window never stands still for more than
// 400 ms, and it draws only its status row. A paint always ends in a present, which X Damage
// reports, so no report means no paint either.
TEST_P(MainWindowAtRest, PaintsNothingAtRestAndShowsTheWorkersChangesAtOnce)
{
    const AtRestCase& c = GetParam();
#ifdef QUARRIO_E2E_SANITIZED
    // Every instruction costs several under the sanitizers, the timer ticks that remain too.
    constexpr double ProcessorLimit = 0.1;
#else
    constexpr double ProcessorLimit = 0.02;
#endif
    prefix = c.shots;
    ASSERT_NO_FATAL_FAILURE(ServeCatalog({}, {"--rate", "1048576"}));
    ASSERT_NO_FATAL_FAILURE(StartX(96, {}, {.windowManager = c.windowManager}));
    // The program is allowed Mesa's software renderer: with the GPU setting off it paints with
    // the software drawer all the same.
    if (!c.openGL) {
        fs::create_directories(home.UserData());
        std::ofstream(SettingsPackage()) << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                            "<QuarrioPackagesSettings GPUEnabled=\"0\"/>\n";
    }
    ASSERT_NO_FATAL_FAILURE(StartProgram({"/launchfromplugin"}));
    EXPECT_TRUE(e2e::LogContains(home, c.openGL ? "GPU enabled: 1" : "GPU enabled: 0"));
    const ExportedControl root = Export();
    ASSERT_EQ(Tiles(root, "Basalt").size(), 1u);
    const ExportedControl tile = *Tiles(root, "Basalt")[0];
    const std::vector<const ExportedControl*> actions = ActionButtons(root);
    ASSERT_EQ(actions.size(), 3u);
    const ExportedControl installChange = *actions[0];
    const ExportedControl closeButton = CloseButton(root);

    testsupport::ScreenWatch watch(xserver->GetDisplayName(), window);
    ASSERT_TRUE(watch.IsOpen()) << watch.GetError();
    testsupport::ScreenWatch::Clock::time_point settled;
    ASSERT_TRUE(watch.WaitUntilStill(300, 20, 20000, &settled)) << "the window never settled";
    Shot("settled");
    const auto rest = [&](const char* state, int32_t ms) {
        watch.Reset();
        const double before = ProcessorSeconds(program);
        const testsupport::ScreenWatch::Drawing drawing = watch.WatchDrawing(ms);
        const double used = ProcessorSeconds(program) - before;
        std::printf("%s, %s: %d reports of drawing, %.4f s of processor time in %d ms\n", c.name, state,
                    drawing.reports, used, ms);
        EXPECT_EQ(drawing.reports, 0) << state;
        EXPECT_LT(used, ProcessorLimit) << state;
    };
    rest("shown", c.restMs);

    // Away and back.
    const std::string id = std::to_string(window);
    Xdotool({c.windowManager ? "windowminimize" : "windowunmap", id});
    ASSERT_TRUE(WaitFor([&] { return !testsupport::IsShownOnScreen(x, window); })) << "the window stayed";
    rest(c.windowManager ? "minimised" : "unmapped", 1500);
    watch.Reset();
    Xdotool({c.windowManager ? "windowactivate" : "windowmap", id});
    ASSERT_TRUE(WaitFor([&] { return testsupport::IsShownOnScreen(x, window); })) << "the window stayed away";
    EXPECT_GE(watch.WatchDrawing(1000).reports, 1) << "not painted when shown again";
    Shot("shown-again");

    // The download of Basalt takes about three seconds at the server's pace. The download thread
    // gives the status row a new text and progress at every MiB, and writes that text to the log
    // at once: from the moment it is there, the window shows it within 400 ms, drawing nothing
    // but the status row (below the action buttons, above Close; the copy of a paint reaches
    // two pixels beyond what it repaints).
    Click(tile);
    ParkPointer();
    Click(installChange);
    ParkPointer();
    size_t logRead = 0;
    // Looked at every 5 ms, so the change is seen within 5 ms of its line.
    const auto nextProgressLine = [&] {
        const auto until = std::chrono::steady_clock::now() + StepLimit;
        while (std::chrono::steady_clock::now() < until) {
            const std::string log = testsupport::ReadFileBytes(home.LogPath());
            const size_t found = log.find("Downloading package Basalt", logRead);
            if (found != std::string::npos) {
                logRead = found + 1;
                return true;
            }
            std::this_thread::sleep_for(5ms);
        }
        return false;
    };
    for (int mib = 1; mib <= 2; ++mib) {
        SCOPED_TRACE(mib);
        watch.WatchDrawing(300);  // what is drawn before the change (the buttons disabled)
        ASSERT_TRUE(nextProgressLine()) << "no progress in the log:\n" << testsupport::ReadFileBytes(home.LogPath());
        const testsupport::ScreenWatch::Drawing shown = watch.WatchDrawing(400);
        std::printf("%s, MiB %d: %d reports within 400 ms of the log line, the first after %d ms, drawn %d,%d .. "
                    "%d,%d\n",
                    c.name, mib, shown.reports, shown.firstReportMs, shown.left, shown.top, shown.right, shown.bottom);
        ASSERT_GE(shown.reports, 1) << "the change did not show within 400 ms";
        EXPECT_GE(shown.top, installChange.y + installChange.height);
        EXPECT_LE(shown.bottom, closeButton.y + 2);
    }
    Shot("downloading");

    unsigned long box = 0;
    ASSERT_TRUE(WaitFor([&] { return (box = OtherWindow()) != 0 && Painted(box); })) << "no finish box";
    Keys({"Return"});
    ASSERT_TRUE(WaitFor([&] { return OtherWindow() == 0; })) << "the finish box stayed";
    AfterAWindowCloses();
    Click(closeButton);
    EXPECT_EQ(WaitForExit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Servers, MainWindowAtRest,
                         ::testing::Values(AtRestCase{"BareSoftware", "r-bare-software", false, false, 5000},
                                           AtRestCase{"BareOpenGL", "r-bare-opengl", false, true, 2000},
                                           AtRestCase{"OpenboxSoftware", "r-openbox-software", true, false, 2000},
                                           AtRestCase{"OpenboxOpenGL", "r-openbox-opengl", true, true, 2000}),
                         [](const ::testing::TestParamInfo<AtRestCase>& info) { return info.param.name; });

}  // namespace
