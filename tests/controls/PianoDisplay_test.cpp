// The person's check of the piano keyboard in the built-in style: one window holding a fitted
// piano, one with border buttons and one with a zoomer, each with keys marked in the three
// layers, a hovered key and a disabled key, at scales 1.0, 1.5 and 2.0. Painted on the X11 system
// of a private server, captured and compared with its golden under testdata/golden/controls/
// (QUARRIO_UPDATE_GOLDEN=1 rewrites them); the same window painted headless gives the same
// pixels; every capture goes on test-output/controls/contact-sheet.png. Then xdotool clicks and
// scrolls a live piano.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "controls/WindowTestSupport.h"
#include "controls/layouts/YGridLayout.h"
#include "controls/standard/YPiano.h"
#include "controls/standard/YZoomer.h"
#include "core/YException.h"
#include "graphics/testsupport/ContactSheet.h"
#include "graphics/testsupport/GoldenImages.h"
#include "styles/testsupport/StyledDisplayTest.h"

namespace {

enum class Painted { OnX11, Headless };

class PianoDisplay : public testsupport::StyledDisplayTest {
protected:
    void ReleaseWindows() override { window.reset(); }

    // The three pianos one below the other in a window of 600 x 260 logical pixels.
    void ShowPianos(double dpi)
    {
        const double scale = dpi / 96.0;
        const YPoint size{int32_t(600 * scale), int32_t(260 * scale)};
        if (x != nullptr) {
            // The pointer away from the window, so that only the key set here shows hovered.
            XWarpPointer(x, 0, DefaultRootWindow(x), 0, 0, 0, 0, 1279, 799);
            XSync(x, False);
        }
        window = MakeTestWindow(Root(), *style, YString("pianos"), YPoint{20, 20}, size, size);
        auto* column = new YGridLayout(window.get(), 1);
        const PianoKind kinds[] = {PianoKind::Fitted, PianoKind::BorderButtons, PianoKind::Zoomer};
        for (int32_t i = 0; i < 3; ++i) {
            auto* piano =
                new YPiano(window.get(), YString::FromLatin1(("piano" + std::to_string(i)).c_str()), kinds[i]);
            piano->KeyCount = i == 0 ? 36 : 128;
            piano->BaseOctave = i == 0 ? 3 : -1;
            piano->MarkArrays[0] = layerOne.data();
            piano->MarkArrays[2] = layerThree.data();
            piano->EnabledKeys = enabled.data();
            piano->MarkMode = 2;  // the current key shows in layer 2, which has no array
            piano->SetCurrentKey(Int32Request::Value(14), EnsureVisible::No);
            piano->HoveredKey = 9;
            column->AddControl(piano);
            pianos[i] = piano;
        }
        window->ShowWindow();
        Pump();
    }

    // The window painted at the DPI: the X11 server's pixels, or the headless painter's picture.
    void PaintOn(Painted where, double dpi, YBitmap& picture)
    {
        if (where == Painted::OnX11) {
            ASSERT_NO_FATAL_FAILURE(StartX11(dpi));
        } else {
            ASSERT_NO_FATAL_FAILURE(StartHeadless(dpi));
        }
        MakeBuiltInStyle();
        ShowPianos(dpi);
        if (where == Painted::OnX11)
            picture = Capture(*window);
        else
            headless->TakeScreenshot(window.get(), picture);
        StopGui();
    }

    // A point of the piano (relative to it) as xdotool's mousemove in the window.
    std::vector<std::string> MoveTo(YPiano& piano, YPoint point)
    {
        const YPoint origin = piano.GetWindowOrigin();
        return {"mousemove", "--window", WindowId(*window), std::to_string(origin.x + point.x),
                std::to_string(origin.y + point.y)};
    }

    std::unique_ptr<YControl> window;
    YPiano* pianos[3] = {nullptr, nullptr, nullptr};
    std::vector<uint8_t> layerOne = Marks({0, 4, 7, 24, 28, 31});
    std::vector<uint8_t> layerThree = Marks({19, 22, 26});
    std::vector<uint8_t> enabled = Enabled({11, 13});

    static std::vector<uint8_t> Marks(std::initializer_list<int32_t> keys)
    {
        std::vector<uint8_t> marks(128, 0);
        for (int32_t k : keys)
            marks[size_t(k)] = 1;
        return marks;
    }
    static std::vector<uint8_t> Enabled(std::initializer_list<int32_t> disabled)
    {
        std::vector<uint8_t> flags(128, 1);
        for (int32_t k : disabled)
            flags[size_t(k)] = 0;
        return flags;
    }
};

}  // namespace

TEST_F(PianoDisplay, ThreeKindsWithMarksAtEachScale)
{
    for (const auto& [dpi, name] : {std::pair{96.0, "pianos-1"}, {144.0, "pianos-1.5"}, {192.0, "pianos-2"}}) {
        SCOPED_TRACE(name);
        try {
            YBitmap shown, painted;
            ASSERT_NO_FATAL_FAILURE(PaintOn(Painted::OnX11, dpi, shown));
            testsupport::ContactSheet::For("controls").Add(name, shown);
            testsupport::CompareWithGolden(shown, "controls", name);
            ASSERT_NO_FATAL_FAILURE(PaintOn(Painted::Headless, dpi, painted));
            EXPECT_EQ(testsupport::DifferingPixels(painted, shown), 0) << "headless differs from X11";
        } catch (const YException& e) {
            FAIL() << e.message.ToUTF8StdString();
        }
    }
}

// A click on a key makes it current; the wheel scrolls the zoomer's piano, Ctrl+wheel zooms it.
TEST_F(PianoDisplay, ClicksAndTheWheelByXdotool)
{
    for (double dpi : {96.0, 144.0}) {
        SCOPED_TRACE(dpi);
        ASSERT_NO_FATAL_FAILURE(StartX11(dpi));
        MakeBuiltInStyle();
        ShowPianos(dpi);
        YPiano& piano = *pianos[2];
        piano.MarkArrays[0] = nullptr;
        piano.MarkMode = 1;
        ASSERT_NO_FATAL_FAILURE(Xdotool({"windowfocus", "--sync", WindowId(*window)}));
        const YRect key = piano.GetLowerRect(2);
        ASSERT_LE(key.x0, key.x1);
        ASSERT_NO_FATAL_FAILURE(Xdotool(MoveTo(piano, YPoint{(key.x0 + key.x1) / 2, (key.y0 + key.y1) / 2})));
        ASSERT_NO_FATAL_FAILURE(Xdotool({"click", "1"}));
        EXPECT_EQ(piano.GetCurrentKey(), 2);

        ASSERT_EQ(piano.GetScrollInUse(), 0);
        ASSERT_NO_FATAL_FAILURE(Xdotool({"click", "4"}));  // one notch away from the user: +120
        EXPECT_EQ(piano.GetScrollInUse(), 20);
        ASSERT_NO_FATAL_FAILURE(Xdotool({"keydown", "ctrl"}));
        ASSERT_NO_FATAL_FAILURE(Xdotool({"click", "4"}));
        ASSERT_NO_FATAL_FAILURE(Xdotool({"keyup", "ctrl"}));
        EXPECT_EQ(piano.GetZoom(), 2);
        StopGui();
    }
}
