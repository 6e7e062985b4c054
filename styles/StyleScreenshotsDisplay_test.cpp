// Screenshots of the textured style: the style sheet's window (styles/StyleSheet.h: every control
// type and state the style paints, labelled, laid out through the style's scale) painted with the
// default style at scales 1, 1.5 and 2 and with the Contrast package (loaded by Load from a
// styles folder, inverted) at 1, on the X11 window system (software painter), captured with
// XGetImage and compared pixel for pixel with the goldens under testdata/golden/styles/
// (testsupport/GoldenImages.h: QUARRIO_UPDATE_GOLDEN=1 rewrites them, a mismatch leaves the
// capture and a difference image in test-output/styles/). The same window painted headless (as
// tools/style_sheet paints it) gives the same pixels, and a live button looks as the stated
// normal, hover and pressed buttons beside it under xdotool's pointer.
//
// Every suite runs on a private X server of its own (its DPI set in RESOURCE_MANAGER, no other
// test's windows over ours, its pointer our own): the names end in "Display" to run where Xvfb
// exists.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/WindowTestSupport.h"
#include "controls/YControl.h"
#include "controls/YListBoxItem.h"
#include "core/PathCodec.h"
#include "core/YException.h"
#include "graphics/bitmaps/YBitmap.h"
#include "graphics/drawing/YDrawer.h"
#include "graphics/fonts/FontLibrary.h"
#include "graphics/fonts/FontTestHelpers.h"
#include "gui/GuiHooks.h"
#include "gui/GuiTestSupport.h"
#include "gui/X11WindowSystem.h"
#include "io/BindCompressionStreams.h"
#include "platform/GlxTestWindow.h"
#include "platform/X11Display.h"
#include "styles/BuiltInStyleTestHelpers.h"
#include "styles/StyleSheet.h"
#include "styles/YTexturedStyles.h"
#include "testsupport/GoldenImages.h"
#include "testsupport/PrivateXServer.h"
#include "testsupport/TestData.h"
#include "testsupport/TestProcess.h"
#include "text/YElement.h"

// Xlib after GoogleTest, whose headers its macros would break.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

namespace {

// The live button xdotool hovers and presses, beside the cells it must then look like: a button
// normal, under the pointer, and pressed under the pointer (as a press leaves it).
class LiveButtonWindow {
public:
    explicit LiveButtonWindow(YControl& window)
    {
        const uint8_t states[] = {YControl::DrawStateEnabled, YControl::DrawStateEnabled | YControl::DrawStateHover,
                                  YControl::DrawStateEnabled | YControl::DrawStateHover | YControl::DrawStatePressed};
        YControl* made[3] = {};
        for (int32_t i = 0; i < 3; ++i) {
            owned.push_back(std::make_unique<YStyleSheetCellControl>(
                &window, YString::FromLatin1(("c" + std::to_string(i)).c_str()), states[i]));
            made[i] = Place(*owned.back(), 4 + i * 78);
        }
        normalCell = made[0];
        hoverCell = made[1];
        pressedCell = made[2];
        owned.push_back(std::make_unique<YControl>(&window, YString("live")));
        liveButton = Place(*owned.back(), 4 + 3 * 78);
        liveButton->SetFlag(ControlFlag::DrawState46, true);
        liveButton->SetFlag(ControlFlag::ShowsPressedState, true);
        liveButton->SetFlag(ControlFlag::tabstop, false);  // a click leaves it unfocused, as the normal cell
    }

    YControl* liveButton = nullptr;
    YControl* normalCell = nullptr;
    YControl* hoverCell = nullptr;
    YControl* pressedCell = nullptr;

private:
    static YControl* Place(YControl& control, int32_t x)
    {
        control.ControlType = 8;
        control.Position = YPoint{x, 8};
        control.Size = YPoint{72, 22};
        return &control;
    }
    std::vector<std::unique_ptr<YControl>> owned;
};

// A bitmap of the rectangle (inclusive) of the source.
YBitmap Crop(const YBitmap& source, const YRect& rect)
{
    YBitmap part(rect.x1 - rect.x0 + 1, rect.y1 - rect.y0 + 1);
    for (int32_t y = 0; y < part.height; ++y)
        for (int32_t x = 0; x < part.width; ++x)
            part.At(x, y) = source.At(rect.x0 + x, rect.y0 + y);
    return part;
}

int64_t DifferingPixels(const YBitmap& a, const YBitmap& b)
{
    if (a.width != b.width || a.height != b.height)
        return int64_t(a.width) * a.height + 1;
    int64_t differing = 0;
    for (int32_t y = 0; y < a.height; ++y)
        for (int32_t x = 0; x < a.width; ++x)
            differing += a.At(x, y) != b.At(x, y);
    return differing;
}

// Which style a screenshot is painted with.
enum class StyleChoice { BuiltIn, Contrast };

class StyleScreenshotsDisplay : public GuiSettingsTest {
protected:
    void SetUp() override
    {
        GuiSettingsTest::SetUp();
        fonttest::FontSet::Get();  // "DejaVu Serif" for the Contrast fonts, nothing for the default's
        fontlibrary::Start();
        GpuEnabled = 0;  // software windows: the capture is the back buffer
        BindCompressionStreams();
        BindRootControlFactory([](YWindowsModule& m) -> GuiControl* { return YControl::CreateRootControl(m); });
        styletest::LoadBuiltInStyleBlock();
    }
    void TearDown() override
    {
        RemoveCells();  // the children before their window
        window.reset();
        module.reset();
        style.reset();
        if (x != nullptr)
            XCloseDisplay(x);
        server.reset();
        BindRootControlFactory(nullptr);
        fontlibrary::Stop();
        GuiSettingsTest::TearDown();
    }

    // A private server whose resources give the DPI, and the X11 system on it.
    void StartX11(double dpi)
    {
        // A screen that holds the sheet at scale 2.
        server = std::make_unique<testsupport::PrivateXServer>(testsupport::PrivateXServerOptions{2048, 2048});
        ASSERT_TRUE(server->IsRunning()) << server->GetError();
        x = XOpenDisplay(server->GetDisplayName().c_str());
        ASSERT_NE(x, nullptr);
        const std::string resources = "Xft.dpi:\t" + std::to_string(int(dpi)) + "\n";
        XChangeProperty(x, DefaultRootWindow(x), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(resources.data()), int(resources.size()));
        XSync(x, False);
        auto made = std::make_unique<YX11WindowSystem>(server->GetDisplayName());
        x11 = made.get();
        module = std::make_unique<YWindowsModule>();
        module->InitGUI(nullptr, nullptr, std::move(made));
    }
    // The headless system at the DPI.
    void StartHeadless(double dpi)
    {
        auto made = std::make_unique<YHeadlessWindowSystem>();
        made->GetHeadlessDisplay().SetDpi(dpi);
        MakeRoomForStyleSheet(*made);
        headless = made.get();
        module = std::make_unique<YWindowsModule>();
        module->InitGUI(nullptr, nullptr, std::move(made));
    }
    void StopGui()
    {
        RemoveCells();  // the children before their window
        window.reset();
        module.reset();
        style.reset();
        x11 = nullptr;
        headless = nullptr;
    }

    // The style read for the module's scale: the built-in package, or Contrast by Load from a
    // styles folder holding it.
    void MakeStyle(StyleChoice choice)
    {
        style = std::make_unique<YTexturedStyles>();
        if (choice == StyleChoice::Contrast)
            styletest::LoadContrastPackage(*style, stylesFolder);
        style->ReadDefinition(module.get());
    }

    // The style sheet's window, shown, and the paint that follows done.
    void ShowSheet()
    {
        sheet = std::make_unique<YStyleSheet>(*style);
        window = MakeStyleSheetWindow(module->rootControl->GetControl(), *style, *sheet);
        window->ShowWindow();
        Pump();
    }
    // The window of the live button, shown, and the paint that follows done.
    void ShowLiveButton()
    {
        window = MakeTestWindow(module->rootControl->GetControl(), *style, YString("live"), YPoint{20, 20},
                                YPoint{340, 80}, YPoint{340, 80});
        live = std::make_unique<LiveButtonWindow>(*window);
        window->ShowWindow();
        Pump();
    }
    void RemoveCells()
    {
        if (sheet)
            sheet->RemoveCells();
        sheet.reset();
        live.reset();
    }
    // Takes what the systems have for us until nothing more arrives.
    void Pump()
    {
        YWindowSystem* system = x11 != nullptr ? static_cast<YWindowSystem*>(x11) : headless;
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
    YBitmap Capture()
    {
        Display* display = x11->GetDisplay().GetXDisplay();
        const auto handle = static_cast<Window>(x11->GetNativeHandle(window.get()));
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
    // The control's rectangle in the window's pixels.
    YRect PixelRect(YControl& control)
    {
        const double scale = x11 != nullptr ? x11->GetWindowScale(window.get()) : 1.0;
        const auto at = [scale](int32_t v) { return int32_t(v * scale + 0.5); };
        const YPoint origin = control.GetWindowOrigin();
        return YRect{at(origin.x), at(origin.y), at(origin.x + control.Size.x) - 1, at(origin.y + control.Size.y) - 1};
    }
    void Xdotool(std::vector<std::string> arguments)
    {
        arguments.insert(arguments.begin(), "xdotool");
        std::string output;
        ASSERT_EQ(testsupport::RunProgram(arguments, {"DISPLAY=" + server->GetDisplayName()}, &output), 0) << output;
        Pump();
    }

    // Paints the window on X11 at the DPI and compares it with its golden; the same window
    // painted headless must give the same pixels.
    void ExpectTheGolden(StyleChoice choice, double dpi, const std::string& name)
    {
        ASSERT_NO_FATAL_FAILURE(Describe([&] { PaintAndCompare(choice, dpi, name); }));
    }
    // Runs the part of a test, its YException a failure with the message.
    static void Describe(const std::function<void()>& part)
    {
        try {
            part();
        } catch (const YException& e) {
            FAIL() << e.message.ToUTF8StdString();
        }
    }
    void PaintAndCompare(StyleChoice choice, double dpi, const std::string& name)
    {
        ASSERT_NO_FATAL_FAILURE(StartX11(dpi));
        ASSERT_NO_FATAL_FAILURE(MakeStyle(choice));
        ASSERT_NO_FATAL_FAILURE(ShowSheet());
        const YBitmap shown = Capture();
        testsupport::CompareWithGolden(shown, "styles", name);
        StopGui();

        ASSERT_NO_FATAL_FAILURE(StartHeadless(dpi));
        ASSERT_NO_FATAL_FAILURE(MakeStyle(choice));
        ASSERT_NO_FATAL_FAILURE(ShowSheet());
        YBitmap painted;
        headless->TakeScreenshot(window.get(), painted);
        EXPECT_EQ(DifferingPixels(painted, shown), 0) << "the headless window differs from the X11 capture";
    }

    std::unique_ptr<testsupport::PrivateXServer> server;
    Display* x = nullptr;  // the test's own connection, which sets the resources
    YX11WindowSystem* x11 = nullptr;
    YHeadlessWindowSystem* headless = nullptr;
    std::unique_ptr<YWindowsModule> module;
    std::unique_ptr<YTexturedStyles> style;
    std::unique_ptr<YControl> window;
    std::unique_ptr<YStyleSheet> sheet;
    std::unique_ptr<LiveButtonWindow> live;
    testsupport::TempFolder stylesFolder{"quarrio-styles-"};
};

}  // namespace

TEST_F(StyleScreenshotsDisplay, TheDefaultStyleAtScaleOne)
{
    ExpectTheGolden(StyleChoice::BuiltIn, 96, "default-1");
}

TEST_F(StyleScreenshotsDisplay, TheDefaultStyleAtScaleOneAndAHalf)
{
    ExpectTheGolden(StyleChoice::BuiltIn, 144, "default-1.5");
}

TEST_F(StyleScreenshotsDisplay, TheDefaultStyleAtScaleTwo)
{
    ExpectTheGolden(StyleChoice::BuiltIn, 192, "default-2");
}

TEST_F(StyleScreenshotsDisplay, TheContrastPackageLoadedFromAStylesFolder)
{
    ExpectTheGolden(StyleChoice::Contrast, 96, "contrast-1");
}

TEST_F(StyleScreenshotsDisplay, ALiveButtonShowsTheHoverAndPressedCells)
{
    ASSERT_NO_FATAL_FAILURE(StartX11(96));
    ASSERT_NO_FATAL_FAILURE(MakeStyle(StyleChoice::BuiltIn));
    ASSERT_NO_FATAL_FAILURE(ShowLiveButton());
    const std::string id = std::to_string(x11->GetNativeHandle(window.get()));
    const YRect button = PixelRect(*live->liveButton);
    const std::string cx = std::to_string((button.x0 + button.x1) / 2),
                      cy = std::to_string((button.y0 + button.y1) / 2);
    const auto looksLike = [&](YControl* cell) {
        const YBitmap shown = Capture();
        return DifferingPixels(Crop(shown, button), Crop(shown, PixelRect(*cell)));
    };
    EXPECT_EQ(looksLike(live->normalCell), 0) << "before the pointer comes";

    ASSERT_NO_FATAL_FAILURE(Xdotool({"mousemove", "--window", id, cx, cy}));
    EXPECT_EQ(looksLike(live->hoverCell), 0) << "under the pointer";
    ASSERT_NO_FATAL_FAILURE(Xdotool({"mousedown", "1"}));
    EXPECT_EQ(looksLike(live->pressedCell), 0) << "pressed";
    // Released elsewhere: neither pressed nor under the pointer any more.
    ASSERT_NO_FATAL_FAILURE(Xdotool({"mousemove", "--window", id, "150", "70", "mouseup", "1"}));
    EXPECT_EQ(looksLike(live->normalCell), 0) << "released elsewhere";
}
