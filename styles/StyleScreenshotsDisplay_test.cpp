// Screenshots of the textured style: the style sheet's window (styles/StyleSheet.h: every control
// type and state the style paints, labelled, laid out through the style's scale) painted with the
// default style at scales 1, 1.5 and 2 and with the Contrast package (loaded by Load from a
// styles folder, inverted) at 1, on the X11 window system (software painter), captured with
// XGetImage and compared pixel for pixel with the goldens under testdata/golden/styles/
// (graphics/testsupport/GoldenImages.h: QUARRIO_UPDATE_GOLDEN=1 rewrites them, a mismatch leaves
// the capture and a difference image in test-output/styles/), and put on the styles contact sheet
// (test-output/styles/contact-sheet.png). The same window painted headless (as tools/style_sheet
// paints it) gives the same pixels, and a live button looks as the stated normal, hover and
// pressed buttons beside it under xdotool's pointer.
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
#include "graphics/testsupport/ContactSheet.h"
#include "graphics/testsupport/GoldenImages.h"
#include "styles/testsupport/StyledDisplayTest.h"
#include "testsupport/PrivateXServer.h"
#include "testsupport/TestData.h"
#include "testsupport/TestProcess.h"
#include "text/YElement.h"

namespace {

// The live button xdotool hovers and presses, beside the cells it must then look like: a button
// normal, under the pointer, and pressed under the pointer (as a press leaves it).
class LiveButtonWindow {
public:
    explicit LiveButtonWindow(YControl& window)
    {
        const uint8_t states[] = {DrawState(DrawStateFlag::Enabled),
                                  DrawStateFlag::Enabled | DrawStateFlag::Highlighted,
                                  DrawStateFlag::Enabled | DrawStateFlag::Highlighted | DrawStateFlag::Pressed};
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
        liveButton->SetFlag(ControlFlag::ShowsHoverState, true);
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
        control.SetControlType(ControlKind::Button);
        control.SetPosition(YPoint{x, 8});
        control.SetSize(YPoint{72, 22});
        return &control;
    }
    std::vector<std::unique_ptr<YControl>> owned;
};

using testsupport::Crop;
using testsupport::DifferingPixels;

// Which style a screenshot is painted with.
enum class StyleChoice { BuiltIn, Contrast };

class StyleScreenshotsDisplay : public testsupport::StyledDisplayTest {
protected:
    StyleScreenshotsDisplay() { screen = testsupport::PrivateXServerOptions{2048, 2560}; }  // the sheet at scale 2

    void ReleaseWindows() override
    {
        RemoveCells();  // the children before their window
        window.reset();
    }
    void PrepareHeadless(YHeadlessWindowSystem& system) override { MakeRoomForStyleSheet(system); }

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
        window = MakeStyleSheetWindow(Root(), *style, *sheet);
        window->ShowWindow();
        Pump();
    }
    // The window of the live button, shown, and the paint that follows done.
    void ShowLiveButton()
    {
        window = MakeTestWindow(Root(), *style, YString("live"), YPoint{20, 20}, YPoint{340, 80}, YPoint{340, 80});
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
        const YBitmap shown = Capture(*window);
        testsupport::ContactSheet::For("styles").Add(name, shown);
        testsupport::CompareWithGolden(shown, "styles", name);
        StopGui();

        ASSERT_NO_FATAL_FAILURE(StartHeadless(dpi));
        ASSERT_NO_FATAL_FAILURE(MakeStyle(choice));
        ASSERT_NO_FATAL_FAILURE(ShowSheet());
        YBitmap painted;
        headless->TakeScreenshot(window.get(), painted);
        EXPECT_EQ(DifferingPixels(painted, shown), 0) << "the headless window differs from the X11 capture";
    }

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
    const std::string id = WindowId(*window);
    const YRect button = PixelRect(*live->liveButton);
    const std::string cx = std::to_string((button.x0 + button.x1) / 2),
                      cy = std::to_string((button.y0 + button.y1) / 2);
    const auto looksLike = [&](YControl* cell) {
        const YBitmap shown = Capture(*window);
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
