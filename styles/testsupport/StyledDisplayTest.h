#pragma once
// The fixture of the display checks of styled windows: a private X server per test whose root
// properties the test sets (the DPI in RESOURCE_MANAGER, the work area in _NET_WORKAREA), the X11
// window system on it with software windows (GpuEnabled 0), or the headless system at the same
// DPI; captures of a window's pixels, the pixel rectangle of a control, and xdotool run against
// the server. The suites that use it end in "Display".
//
//     class ButtonsDisplay : public testsupport::StyledDisplayTest { ... };
//     StartX11(144);                      // scale 1.5
//     MakeBuiltInStyle();
//     ... make and show a window, Pump() ...
//     const YBitmap shown = Capture(*window);
//
// A derived fixture frees its windows in ReleaseWindows, which runs before the module goes; it
// may ask for another screen size (screen) and prepare the headless system before the module
// takes it (PrepareHeadless: its monitors, say).
//
// Header-only: the test programs that use it link the style library; testsupport does not.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "controls/YControl.h"
#include "controls/standard/YEdit.h"
#include "core/YException.h"
#include "graphics/bitmaps/YBitmap.h"
#include "graphics/fonts/FontLibrary.h"
#include "graphics/fonts/FontTestHelpers.h"
#include "graphics/testsupport/ContactSheet.h"
#include "graphics/testsupport/GoldenImages.h"
#include "gui/GuiHooks.h"
#include "gui/GuiTestSupport.h"
#include "gui/X11WindowSystem.h"
#include "io/BindCompressionStreams.h"
#include "platform/GlxTestWindow.h"
#include "platform/X11Display.h"
#include "styles/BuiltInStyleTestHelpers.h"
#include "styles/YTexturedStyles.h"
#include "testsupport/DisplayWait.h"
#include "testsupport/PrivateXServer.h"
#include "testsupport/TestProcess.h"

// Xlib after GoogleTest, whose headers its macros would break.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

namespace testsupport {

// Pixels of two pictures that differ; a size mismatch counts as all of them and one more.
inline int64_t DifferingPixels(const YBitmap& a, const YBitmap& b)
{
    if (a.width != b.width || a.height != b.height)
        return int64_t(a.width) * a.height + 1;
    int64_t differing = 0;
    for (int32_t y = 0; y < a.height; ++y)
        for (int32_t x = 0; x < a.width; ++x)
            differing += a.At(x, y) != b.At(x, y);
    return differing;
}

// A bitmap of the rectangle (inclusive) of the source.
inline YBitmap Crop(const YBitmap& source, const YRect& rect)
{
    YBitmap part(rect.x1 - rect.x0 + 1, rect.y1 - rect.y0 + 1);
    for (int32_t y = 0; y < part.height; ++y)
        for (int32_t x = 0; x < part.width; ++x)
            part.At(x, y) = source.At(rect.x0 + x, rect.y0 + y);
    return part;
}

class StyledDisplayTest : public GuiSettingsTest {
protected:
    // A golden's name at the DPI of its scale: "-1", "-1.5" or "-2" after the name.
    static std::string ScaledName(const std::string& name, double dpi)
    {
        return name + (dpi == 96 ? "-1" : dpi == 144 ? "-1.5" : "-2");
    }
    void SetUp() override
    {
        GuiSettingsTest::SetUp();
        fonttest::FontSet::Get();
        fontlibrary::Start();
        GpuEnabled = 0;  // software windows: the capture is the back buffer
        BindCompressionStreams();
        BindRootControlFactory([](YWindowsModule& m) -> GuiControl* { return YControl::CreateRootControl(m); });
        styletest::LoadBuiltInStyleBlock();
        // A focused edit's bar stays shown: a capture taken late on a busy machine would
        // otherwise catch the other phase of its blink.
        YEdit::CursorBlinks = false;
    }
    void TearDown() override
    {
        StopGui();
        YEdit::CursorBlinks = true;
        CloseServer();
        BindRootControlFactory(nullptr);
        fontlibrary::Stop();
        GuiSettingsTest::TearDown();
    }

    // The windows and controls the test made, freed before the module.
    virtual void ReleaseWindows() {}
    virtual void PrepareHeadless(YHeadlessWindowSystem&) {}

    // A private server whose resources give the DPI (and whose root names the work area, when
    // one is given: x, y, width, height), and the X11 system on it.
    void StartX11(double dpi, const std::vector<long>& workArea = {})
    {
        CloseServer();
        server = std::make_unique<PrivateXServer>(screen);
        ASSERT_TRUE(server->IsRunning()) << server->GetError();
        x = XOpenDisplay(server->GetDisplayName().c_str());
        ASSERT_NE(x, nullptr);
        const std::string resources = "Xft.dpi:\t" + std::to_string(int(dpi)) + "\n";
        XChangeProperty(x, DefaultRootWindow(x), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(resources.data()), int(resources.size()));
        if (!workArea.empty()) {
            const Atom area = XInternAtom(x, "_NET_WORKAREA", False);
            XChangeProperty(x, DefaultRootWindow(x), area, XA_CARDINAL, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(workArea.data()), int(workArea.size()));
        }
        // The pointer waits in the screen's last pixel, away from the windows the tests place: a
        // window shown under it would show its hover.
        XWarpPointer(x, None, DefaultRootWindow(x), 0, 0, 0, 0, screen.width - 1, screen.height - 1);
        XSync(x, False);
        auto made = std::make_unique<YX11WindowSystem>(server->GetDisplayName());
        x11 = made.get();
        module = std::make_unique<YWindowsModule>();
        module->InitGUI(nullptr, nullptr, std::move(made));
    }
    // The test's connection and the server of an earlier StartX11.
    void CloseServer()
    {
        if (x != nullptr)
            XCloseDisplay(x);
        x = nullptr;
        server.reset();
    }
    // The headless system at the DPI.
    void StartHeadless(double dpi)
    {
        auto made = std::make_unique<YHeadlessWindowSystem>();
        made->GetHeadlessDisplay().SetDpi(dpi);
        PrepareHeadless(*made);
        headless = made.get();
        module = std::make_unique<YWindowsModule>();
        module->InitGUI(nullptr, nullptr, std::move(made));
    }
    void StopGui()
    {
        ReleaseWindows();
        module.reset();
        style.reset();
        x11 = nullptr;
        headless = nullptr;
    }
    // The built-in style read for the module's scale.
    void MakeBuiltInStyle()
    {
        style = std::make_unique<YTexturedStyles>();
        style->ReadDefinition(module.get());
    }
    YControl* Root() { return module->rootControl->GetControl(); }

    // The window system the test started.
    YWindowSystem* System() { return x11 != nullptr ? static_cast<YWindowSystem*>(x11) : headless; }

    // Takes what the systems have for us until nothing more arrives.
    void Pump()
    {
        YWindowSystem* system = System();
        for (int32_t round = 0, quiet = 0; round < 200 && quiet < 3; ++round) {
            if (x11 != nullptr) {
                XSync(x, False);
                XSync(x11->GetDisplay().GetXDisplay(), False);
            }
            quiet = system->ProcessPendingMessages() == 0 ? quiet + 1 : 0;
            GetGlobalEventDispatcher().Drain();
            if (quiet > 0 && x11 != nullptr) {
                pollfd fd{ConnectionNumber(x11->GetDisplay().GetXDisplay()), POLLIN, 0};
                poll(&fd, 1, 10);
            }
        }
    }
    // The window's pixels on the server.
    YBitmap Capture(YControl& window)
    {
        Display* display = x11->GetDisplay().GetXDisplay();
        const auto handle = static_cast<Window>(x11->GetNativeHandle(&window));
        XWindowAttributes attributes{};
        XGetWindowAttributes(display, handle, &attributes);
        const std::vector<uint32_t> pixels =
            platform::ReadWindowPixels(display, handle, attributes.width, attributes.height);
        YBitmap shown(attributes.width, attributes.height);
        if (pixels.empty()) {
            ADD_FAILURE() << "XGetImage failed";
            return shown;
        }
        for (int32_t py = 0; py < shown.height; ++py)
            for (int32_t px = 0; px < shown.width; ++px)
                shown.At(px, py) = pixels[size_t(py) * size_t(shown.width) + size_t(px)];
        return shown;
    }
    // The window that show makes and shows, painted on X11 and headless at the DPI: the X11
    // capture against its golden of the area and on the area's contact sheet, the headless
    // picture equal to it (when it is not, it goes to test-output/<area>/<name>-headless.png).
    void ExpectTheGolden(const std::function<YControl&()>& show, double dpi, const std::string& area,
                         const std::string& name)
    {
        try {
            ASSERT_NO_FATAL_FAILURE(StartX11(dpi));
            MakeBuiltInStyle();
            const YBitmap shown = Capture(show());
            ContactSheet::For(area).Add(name, shown);
            CompareWithGolden(shown, area, name);
            StopGui();

            ASSERT_NO_FATAL_FAILURE(StartHeadless(dpi));
            MakeBuiltInStyle();
            YControl& window = show();
            YBitmap painted;
            headless->TakeScreenshot(&window, painted);
            ExpectTheSamePicture(painted, shown, area, name);
            StopGui();
        } catch (const YException& e) {
            FAIL() << name << ": " << e.message.ToUTF8StdString();
        }
    }
    // The named pictures that take makes (at scale 1 when its argument is true), taken on X11 with
    // the pointer parked away from every window and headless, at each of the three scales: each
    // X11 picture against its golden of the area (its name and ScaledName) and on the area's
    // contact sheet, the headless one equal to it.
    using NamedPictures = std::vector<std::pair<std::string, YBitmap>>;
    void ExpectTheGoldensAtEachScale(const std::function<NamedPictures(bool atScaleOne)>& take, const std::string& area)
    {
        for (double dpi : {96.0, 144.0, 192.0}) {
            SCOPED_TRACE(dpi);
            try {
                ASSERT_NO_FATAL_FAILURE(StartX11(dpi));
                MakeBuiltInStyle();
                const NamedPictures shown = take(dpi == 96);
                StopGui();
                ASSERT_NO_FATAL_FAILURE(StartHeadless(dpi));
                MakeBuiltInStyle();
                const NamedPictures painted = take(dpi == 96);
                StopGui();
                ASSERT_EQ(shown.size(), painted.size());
                for (size_t i = 0; i < shown.size(); ++i) {
                    const std::string name = ScaledName(shown[i].first, dpi);
                    ContactSheet::For(area).Add(name, shown[i].second);
                    CompareWithGolden(shown[i].second, area, name);
                    ExpectTheSamePicture(painted[i].second, shown[i].second, area, name);
                }
            } catch (const YException& e) {
                FAIL() << e.message.ToUTF8StdString();
            }
        }
    }
    // Several windows shown together (a window and the popups open over it, lowest first) as one
    // picture: each window's own pixels (captured on X11, painted headless) placed where the
    // window system puts it, on Background, over the rectangle that holds them all.
    static constexpr uint32_t Background = 0xFF808080u;
    YBitmap Together(const std::vector<YControl*>& windows)
    {
        YWindowSystem* system = System();
        std::vector<YRect> rects;
        YRect all{0, 0, -1, -1};
        for (YControl* window : windows) {
            const YRect r = system->GetWindowRect(window);
            rects.push_back(r);
            if (r.x1 < r.x0 || r.y1 < r.y0)
                continue;
            all = all.x1 < all.x0 ? r
                                  : YRect{std::min(all.x0, r.x0), std::min(all.y0, r.y0), std::max(all.x1, r.x1),
                                          std::max(all.y1, r.y1)};
        }
        if (all.x1 < all.x0) {
            ADD_FAILURE() << "none of the windows is on the screen";
            return YBitmap();
        }
        YBitmap picture(all.x1 - all.x0 + 1, all.y1 - all.y0 + 1);
        for (int32_t py = 0; py < picture.height; ++py)
            for (int32_t px = 0; px < picture.width; ++px)
                picture.At(px, py) = Background;
        for (size_t i = 0; i < windows.size(); ++i) {
            const YRect& r = rects[i];
            if (r.x1 < r.x0 || r.y1 < r.y0)
                continue;
            YBitmap own;
            if (x11 != nullptr)
                own = Capture(*windows[i]);
            else
                headless->TakeScreenshot(windows[i], own);
            for (int32_t py = 0; py < own.height; ++py)
                for (int32_t px = 0; px < own.width; ++px) {
                    const int32_t tx = r.x0 - all.x0 + px, ty = r.y0 - all.y0 + py;
                    if (tx >= 0 && ty >= 0 && tx < picture.width && ty < picture.height)
                        picture.At(tx, ty) = own.At(px, py);
                }
        }
        return picture;
    }
    // The windows that show makes and shows (lowest first), painted on X11 and headless at the
    // DPI and put together: the X11 picture against its golden of the area and on the area's
    // contact sheet, the headless one equal to it.
    void ExpectTheGoldenOfWindows(const std::function<std::vector<YControl*>()>& show, double dpi,
                                  const std::string& area, const std::string& name)
    {
        try {
            ASSERT_NO_FATAL_FAILURE(StartX11(dpi, workArea));
            // The pointer parked in the screen's last pixel, away from every window, so that no
            // control shows hover on X11 where the headless system has no pointer to show it.
            XWarpPointer(x, None, DefaultRootWindow(x), 0, 0, 0, 0, screen.width - 1, screen.height - 1);
            XSync(x, False);
            MakeBuiltInStyle();
            const YBitmap shown = Together(show());
            ContactSheet::For(area).Add(name, shown);
            CompareWithGolden(shown, area, name);
            StopGui();

            ASSERT_NO_FATAL_FAILURE(StartHeadless(dpi));
            HeadlessWorkArea();
            MakeBuiltInStyle();
            const YBitmap painted = Together(show());
            ExpectTheSamePicture(painted, shown, area, name);
            StopGui();
        } catch (const YException& e) {
            FAIL() << name << ": " << e.message.ToUTF8StdString();
        }
    }
    // The headless display's one monitor is the whole screen of the private servers (for
    // PrepareHeadless), so a window the servers have room for is not moved there either.
    void UseScreenAsHeadlessMonitor(YHeadlessWindowSystem& system) const
    {
        platform::NativeMonitor monitor;
        monitor.bounds = platform::NativeRect{0, 0, screen.width, screen.height};
        monitor.workArea = monitor.bounds;
        monitor.primary = true;
        system.GetHeadlessDisplay().SetMonitors({monitor});
    }
    // The headless display's one monitor has the work area the X11 root names, if it names one.
    void HeadlessWorkArea()
    {
        if (workArea.size() < 4)
            return;
        const int32_t x0 = int32_t(workArea[0]), y0 = int32_t(workArea[1]);
        platform::NativeMonitor monitor;
        monitor.workArea = platform::NativeRect{x0, y0, x0 + int32_t(workArea[2]), y0 + int32_t(workArea[3])};
        monitor.bounds = monitor.workArea;
        monitor.primary = true;
        headless->GetHeadlessDisplay().SetMonitors({monitor});
    }

    // The headless picture equals the X11 capture; when it does not, it is kept as
    // test-output/<area>/<name>-headless.png beside the golden's mismatches.
    static void ExpectTheSamePicture(const YBitmap& painted, const YBitmap& shown, const std::string& area,
                                     const std::string& name)
    {
        const int64_t differing = DifferingPixels(painted, shown);
        EXPECT_EQ(differing, 0) << name << ": headless differs from X11 (its picture in test-output/" << area << "/"
                                << name << "-headless.png)";
        if (differing != 0)
            SaveHeadlessPicture(painted, area, name);
    }
    // The headless picture that differs from the capture, beside the golden's mismatches.
    static void SaveHeadlessPicture(const YBitmap& painted, const std::string& area, const std::string& name)
    {
        const std::filesystem::path out = std::filesystem::path(QUARRIO_BINARY_DIR) / "test-output" / area;
        std::filesystem::create_directories(out);
        SavePNGFile(painted, PathFromSystem((out / (name + "-headless.png")).string()));
    }
    // The control's rectangle in its window's pixels (control coordinates are the window's
    // pixels at every scale).
    static YRect PixelRect(YControl& control)
    {
        const YPoint origin = control.GetWindowOrigin();
        return YRect{origin.x, origin.y, origin.x + control.GetSize().x - 1, origin.y + control.GetSize().y - 1};
    }
    // The window's native id, as xdotool takes it.
    std::string WindowId(YControl& window) { return std::to_string(x11->GetNativeHandle(&window)); }
    void Xdotool(std::vector<std::string> arguments)
    {
        arguments.insert(arguments.begin(), "xdotool");
        std::string output;
        ASSERT_EQ(RunProgram(arguments, {"DISPLAY=" + server->GetDisplayName()}, &output), 0) << output;
        Pump();
    }

    // The pointer's place on the screen, as xdotool reports it.
    YPoint PointerOnScreen()
    {
        std::string output;
        EXPECT_EQ(RunProgram({"xdotool", "getmouselocation"}, {"DISPLAY=" + server->GetDisplayName()}, &output), 0)
            << output;
        YPoint at{-1, -1};
        std::sscanf(output.c_str(), "x:%d y:%d", &at.x, &at.y);
        return at;
    }

    // xdotool while the X11 system takes what arrives, then Pump: for input that the windows must
    // see as it comes, such as typed characters that the key map lacks (xdotool maps a spare key
    // for each only until the next).
    void XdotoolLive(std::vector<std::string> arguments)
    {
        arguments.insert(arguments.begin(), "xdotool");
        std::string output;
        const auto take = [&](int32_t ms) { Take(ms); };
        const int code = RunProgramWhile(arguments, {"DISPLAY=" + server->GetDisplayName()}, take, 30000, &output);
        ASSERT_EQ(code, 0) << output;
        Pump();
    }
    // xclip on the clipboard selection, run while the system serves our selection; its output.
    std::string Xclip(std::vector<std::string> arguments)
    {
        arguments.insert(arguments.begin(), {"xclip", "-selection", "clipboard"});
        std::string output;
        const int code = testsupport::RunProgramWhile(
            arguments, {"DISPLAY=" + server->GetDisplayName()}, [&](int32_t ms) { Take(ms); },
            testsupport::DisplayWaitLimitMs, &output);
        EXPECT_EQ(code, 0) << output;
        return output;
    }
    // Handles what the X11 system has received, then waits up to ms for more (a take of
    // testsupport/DisplayWait.h).
    void Take(int32_t ms)
    {
        x11->ProcessPendingMessages();
        GetGlobalEventDispatcher().Drain();
        pollfd fd{ConnectionNumber(x11->GetDisplay().GetXDisplay()), POLLIN, 0};
        poll(&fd, 1, ms);
    }
    // The act runs from the X11 system's loop (the modal loop of a dialog, say) once the window
    // that find gives is on the screen; after 5000 ticks without one the test fails. An act that
    // fails the test ends a modal window it leaves open with 2 (Cancel).
    void WhenShown(std::function<YControl*()> find, std::function<void(YControl& window)> act)
    {
        auto handle = std::make_shared<uint64_t>(0);
        auto ticks = std::make_shared<int32_t>(0);
        *handle = x11->StartEventTimer(1, [this, handle, ticks, find, act] {
            YControl* window = find();
            bool shown = false;
            if (window != nullptr) {
                XWindowAttributes attributes{};
                XGetWindowAttributes(x11->GetDisplay().GetXDisplay(), static_cast<Window>(x11->GetNativeHandle(window)),
                                     &attributes);
                shown = attributes.map_state == IsViewable;
            }
            if (!shown && ++*ticks < 5000)
                return;
            x11->StopEventTimer(*handle);
            if (!shown) {
                ADD_FAILURE() << "no window opened";
                return;
            }
            Pump();
            act(*window);
            if (::testing::Test::HasFailure() && window->TestFlag(ControlFlag::WindowOpen))
                window->EndModal(2);
        });
    }

    PrivateXServerOptions screen;  // of the servers StartX11 starts
    // The root's _NET_WORKAREA for the goldens' servers (none when empty), and the headless
    // display's monitor.
    std::vector<long> workArea;
    std::unique_ptr<PrivateXServer> server;
    Display* x = nullptr;  // the test's own connection, which sets the root's properties
    YX11WindowSystem* x11 = nullptr;
    YHeadlessWindowSystem* headless = nullptr;
    std::unique_ptr<YWindowsModule> module;
    std::unique_ptr<YTexturedStyles> style;
};

}  // namespace testsupport
