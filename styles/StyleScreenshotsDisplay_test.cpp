// Screenshots of the textured style: a 640 x 480 window of base controls, one cell for every
// control type and state the style paints, painted with the default style at scales 1 and 1.5
// and with the Contrast package (loaded by Load from a styles folder) at 1, on the X11 window
// system (software painter), captured with XGetImage and compared pixel for pixel with the
// goldens under testdata/golden/styles/ (testsupport/GoldenImages.h: QUARRIO_UPDATE_GOLDEN=1
// rewrites them, a mismatch leaves the capture and a difference image in test-output/styles/).
// The same window painted headless gives the same pixels, and a live button shows the golden's
// hover and pressed cells under xdotool's pointer.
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
#include "styles/YTexturedStyles.h"
#include "testsupport/GoldenImages.h"
#include "testsupport/StyledDisplayTest.h"
#include "testsupport/PrivateXServer.h"
#include "testsupport/TestData.h"
#include "testsupport/TestProcess.h"
#include "text/YElement.h"

namespace {

constexpr int32_t WindowWidth = 640;
constexpr int32_t WindowHeight = 480;
constexpr YColor Ink = 0xFF000000u;

// A window shows a size grip while it can be resized.
constexpr ControlFlag SizeGripFlag = ControlFlag::StyleBit85;

// A control painted in a fixed draw state (the style reads nothing else of its state).
class StatedControl : public YControl {
public:
    StatedControl(YControl* parent, const YString& id, uint8_t drawState) : YControl(parent, id), state(drawState) {}
    uint8_t GetDrawState() override { return state; }
    uint8_t state;
};

// A control that paints through a function, with the style's shared services.
class ServicesControl : public YControl {
public:
    using YControl::YControl;
    void Paint(YDrawer& drawer) override
    {
        if (paint)
            paint(*this, drawer);
    }
    std::function<void(YControl&, YDrawer&)> paint;
};

// The cells of the window of base controls, made as children of the window.
class BaseControlsWindow {
public:
    BaseControlsWindow(YControl& window, YTexturedStyles& style) : window(window), style(style)
    {
        window.ControlType = 2;
        window.SetFlag(SizeGripFlag, true);
        Frames();
        Buttons();
        Bars();
        Services();
    }

    // The live button xdotool hovers and presses, and the cells it must then look like.
    YControl* liveButton = nullptr;
    YControl* normalCell = nullptr;
    YControl* hoverCell = nullptr;
    YControl* pressedCell = nullptr;

private:
    template <class T = YControl, class... Extra>
    T& Add(int32_t type, YRect rect, Extra... extra)
    {
        auto control =
            std::make_unique<T>(&window, YString::FromLatin1(("c" + std::to_string(owned.size())).c_str()), extra...);
        T& made = *control;
        made.ControlType = type;
        made.Position = YPoint{rect.x0, rect.y0};
        made.Size = YPoint{rect.x1 - rect.x0 + 1, rect.y1 - rect.y0 + 1};
        owned.push_back(std::move(control));
        return made;
    }
    static YRect Cell(int32_t x, int32_t y, int32_t w, int32_t h) { return YRect{x, y, x + w - 1, y + h - 1}; }

    // The frames: panel, control, display, editor, edit and menu, then a colorized panel.
    void Frames()
    {
        int32_t x = 4;
        for (const int32_t type : {3, 4, 5, 6, 17, 23}) {
            Add(type, Cell(x, 4, 84, 36));
            x += 88;
        }
        Add(3, Cell(x, 4, 84, 36)).Colorize = 0xC0E05020u;
    }

    // Buttons and caption buttons: normal, highlighted, focused, pressed (under the pointer, as
    // a press leaves it) and disabled; the live button after the button cells.
    void Buttons()
    {
        const uint8_t states[] = {YControl::DrawStateEnabled, YControl::DrawStateEnabled | YControl::DrawStateHover,
                                  YControl::DrawStateEnabled | YControl::DrawStateFocused,
                                  YControl::DrawStateEnabled | YControl::DrawStateHover | YControl::DrawStatePressed,
                                  0};
        for (int32_t i = 0; i < 5; ++i) {
            YControl& cell = Add<StatedControl>(8, Cell(4 + i * 78, 48, 72, 22), states[i]);
            if (i == 0)
                normalCell = &cell;
            else if (i == 1)
                hoverCell = &cell;
            else if (i == 3)
                pressedCell = &cell;
            Add<StatedControl>(9, Cell(478 + i * 26, 50, 20, 18), states[i]);
        }
        YControl& live = Add(8, Cell(4 + 5 * 78, 48, 72, 22));
        live.SetFlag(ControlFlag::DrawState46, true);
        live.SetFlag(ControlFlag::ShowsPressedState, true);
        live.SetFlag(ControlFlag::tabstop, false);  // a click leaves it unfocused, as the normal cell
        liveButton = &live;
    }

    // Value boxes (types 18, 19), a selector box (20), a tab set (22) with three tabs, the
    // second selected, and a menu bar (24) with a selected, a plain and a disabled item.
    void Bars()
    {
        int32_t x = 4;
        for (const int32_t type : {18, 19, 20}) {
            Add(type, Cell(x, 78, 96, 22));
            x += 102;
        }
        auto& tabs = Add<ServicesControl>(22, Cell(316, 76, 300, 26));
        tabs.paint = [this](YControl& control, YDrawer& drawer) {
            for (int32_t i = 0; i < 3; ++i)
                style.PaintTabItem(&control, drawer, Cell(4 + i * 76, 3, 72, 22), i == 1);
        };
        auto& bar = Add<ServicesControl>(24, Cell(4, 108, 300, 24));
        bar.paint = [this](YControl& control, YDrawer& drawer) {
            for (int32_t i = 0; i < 3; ++i)
                style.PaintMenuBarItem(&control, drawer, Cell(4 + i * 76, 2, 72, 20), i == 0, i != 2);
        };
    }

    // The shared painting services on a panel: list items selected, plain and disabled; the
    // three check icons; both splitters; tree expanders closed and open with their lines; the
    // 138 standard icons; the eight fonts; colours 0 to 9 as read (5 to 9: the inverted set).
    void Services()
    {
        auto& panel = Add<ServicesControl>(3, Cell(4, 140, 612, 276));
        panel.paint = [this](YControl& control, YDrawer& drawer) {
            const uint8_t state = control.GetDrawState();
            const uint8_t items[] = {uint8_t(ItemFlagEnabled | ItemFlagSelected), uint8_t(ItemFlagEnabled),
                                     uint8_t(ItemFlagSelected)};
            for (int32_t i = 0; i < 3; ++i)
                style.PaintListItem(&control, drawer, Cell(8, 8 + i * 20, 140, 18), items[i], true);
            for (int32_t i = 0; i < 3; ++i)
                style.PaintCheckIcon(&control, drawer, i, Cell(160 + i * 22, 10, 16, 16));
            style.PaintSplitter(&control, drawer, Cell(160, 36, 60, 6), 1, false);
            style.PaintSplitter(&control, drawer, Cell(228, 8, 6, 52), 2, false);
            // A closed parent, its open sibling, and the open one's child on the lines.
            style.PaintTreeLine(&control, drawer, 262, 17, 262, 57);
            style.PaintTreeLine(&control, drawer, 262, 57, 276, 57);
            style.PaintTreeExpander(&control, drawer, Cell(254, 9, 17, 17), 262, 17, false);
            style.PaintTreeExpander(&control, drawer, Cell(254, 29, 17, 17), 262, 37, true);
            const YColor text = style.GetColor(0, &control, state);
            for (int32_t i = 0; i < 138; ++i)
                if (YAlphaMask* icon = style.GetStdIcon(i, &control, state)) {
                    const YRect cell = Cell(8 + (i % 33) * 18, 70 + (i / 33) * 18, 16, 16);
                    drawer.DrawAlphaMaskFitted(cell, *icon, YRect{0, 0, icon->width - 1, icon->height - 1}, 0, text,
                                               BlendMode::AlphaBlend);
                }
            for (int32_t i = 0; i < 8; ++i)
                if (YFont* font = style.GetFont(i, &control, state))
                    drawer.AlignedTextOut(*font, Cell(8 + (i % 4) * 150, 164 + (i / 4) * 36, 146, 34), YString("Ag"), 0,
                                          text, BlendMode::AlphaBlend);
            for (int32_t i = 0; i < 10; ++i) {
                YRect swatch = Cell(8 + i * 26, 240, 22, 22);
                drawer.FillRectangle(swatch, style.GetColor(i, nullptr, 0), BlendMode::AlphaBlend);
                drawer.Rectangle(swatch, Ink, BlendMode::AlphaBlend);
            }
        };
    }

    YControl& window;
    YTexturedStyles& style;
    std::vector<std::unique_ptr<YControl>> owned;
};

using testsupport::Crop;
using testsupport::DifferingPixels;

// Which style a screenshot is painted with.
enum class StyleChoice { BuiltIn, Contrast };

class StyleScreenshotsDisplay : public testsupport::StyledDisplayTest {
protected:
    void ReleaseWindows() override
    {
        cells.reset();  // the children before their window
        window.reset();
    }

    // The style read for the module's scale: the built-in package, or Contrast by Load from a
    // styles folder holding it.
    void MakeStyle(StyleChoice choice)
    {
        style = std::make_unique<YTexturedStyles>();
        if (choice == StyleChoice::Contrast) {
            ASSERT_NO_FATAL_FAILURE(WriteContrastPackage());
            style->stylesFolder = PathFromSystem(stylesFolder.Path());
            YElement settings;
            settings.SetAttribute("Style", "contrast");
            style->Load(settings);
        }
        style->ReadDefinition(module.get());
    }

    // The Contrast package in the styles folder, as the build made it.
    void WriteContrastPackage()
    {
        stylesFolder.Write("Contrast.ystyle18", testsupport::ReadFileBytes(styletest::ContrastPackagePath()));
    }

    // The window of base controls, shown, and the paint that follows done.
    void ShowWindow()
    {
        window = MakeTestWindow(module->rootControl->GetControl(), *style, YString("styles"), YPoint{20, 20},
                                YPoint{WindowWidth, WindowHeight}, YPoint{WindowWidth, WindowHeight});
        cells = std::make_unique<BaseControlsWindow>(*window, *style);
        window->ShowWindow();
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
        ASSERT_NO_FATAL_FAILURE(ShowWindow());
        const YBitmap shown = Capture(*window);
        testsupport::CompareWithGolden(shown, "styles", name);
        StopGui();

        ASSERT_NO_FATAL_FAILURE(StartHeadless(dpi));
        ASSERT_NO_FATAL_FAILURE(MakeStyle(choice));
        ASSERT_NO_FATAL_FAILURE(ShowWindow());
        YBitmap painted;
        headless->TakeScreenshot(window.get(), painted);
        EXPECT_EQ(DifferingPixels(painted, shown), 0) << "the headless window differs from the X11 capture";
    }

    std::unique_ptr<YControl> window;
    std::unique_ptr<BaseControlsWindow> cells;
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

TEST_F(StyleScreenshotsDisplay, TheContrastPackageLoadedFromAStylesFolder)
{
    ExpectTheGolden(StyleChoice::Contrast, 96, "contrast-1");
}

TEST_F(StyleScreenshotsDisplay, ALiveButtonShowsTheHoverAndPressedCells)
{
    ASSERT_NO_FATAL_FAILURE(StartX11(96));
    ASSERT_NO_FATAL_FAILURE(MakeStyle(StyleChoice::BuiltIn));
    ASSERT_NO_FATAL_FAILURE(ShowWindow());
    const std::string id = WindowId(*window);
    const YRect live = PixelRect(*cells->liveButton);
    const std::string cx = std::to_string((live.x0 + live.x1) / 2), cy = std::to_string((live.y0 + live.y1) / 2);
    const auto looksLike = [&](YControl* cell) {
        const YBitmap shown = Capture(*window);
        return DifferingPixels(Crop(shown, live), Crop(shown, PixelRect(*cell)));
    };
    EXPECT_EQ(looksLike(cells->normalCell), 0) << "before the pointer comes";

    ASSERT_NO_FATAL_FAILURE(Xdotool({"mousemove", "--window", id, cx, cy}));
    EXPECT_EQ(looksLike(cells->hoverCell), 0) << "under the pointer";
    ASSERT_NO_FATAL_FAILURE(Xdotool({"mousedown", "1"}));
    EXPECT_EQ(looksLike(cells->pressedCell), 0) << "pressed";
    // Released elsewhere: neither pressed nor under the pointer any more.
    ASSERT_NO_FATAL_FAILURE(Xdotool({"mousemove", "--window", id, "600", "460", "mouseup", "1"}));
    EXPECT_EQ(looksLike(cells->normalCell), 0) << "released elsewhere";
}
