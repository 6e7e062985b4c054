// The hover pictures of the signal-generator editor under the real pointer (xdotool on a private
// server at scale 1): a quick-shape button and a mode button, each against its golden and on the
// contact sheet test-output/signalgen/contact-sheet.png; when the pointer goes, the button looks
// as it did before it came. (The harmonic bars have no hover look of their own.)

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "audio/editor/SignalGeneratorEditor.h"
#include "controls/WindowTestSupport.h"
#include "controls/standard/YButton.h"
#include "graphics/testsupport/ContactSheet.h"
#include "graphics/testsupport/GoldenImages.h"
#include "styles/testsupport/StyledDisplayTest.h"
#include "testsupport/DisplayWait.h"

namespace {

class SignalGeneratorEditorHoverDisplay : public testsupport::StyledDisplayTest {
protected:
    void ReleaseWindows() override { window.reset(); }

    // The editor in an 800 x 500 window at scale 1, shown, the pointer parked by StartX11.
    void ShowEditor()
    {
        ASSERT_NO_FATAL_FAILURE(StartX11(96));
        MakeBuiltInStyle();
        window =
            MakeTestWindow(Root(), *style, YString("signalgen"), YPoint{20, 20}, YPoint{800, 500}, YPoint{800, 500});
        editor = new SignalGeneratorEditor(window.get(), YString("editor"));
        window->SetClientControl(editor);
        editor->Actualise();
        window->ShowWindow();
        Pump();
    }
    // The real pointer over a point of a control of the editor's window (its own pixels).
    void MoveTo(YControl& control, YPoint at)
    {
        const YPoint origin = control.GetWindowOrigin();
        Xdotool({"mousemove", "--window", WindowId(*window), std::to_string(origin.x + at.x),
                 std::to_string(origin.y + at.y)});
    }
    void Away() { Xdotool({"mousemove", std::to_string(screen.width - 1), std::to_string(screen.height - 1)}); }
    YBitmap Shown(YControl& control) { return testsupport::Crop(Capture(*window), PixelRect(control)); }
    // Until the control's pixels differ from (or equal) the picture; false when they never do.
    bool ShowsUntil(YControl& control, const YBitmap& picture, bool differ)
    {
        return testsupport::WaitUntil(
            [&] { return (testsupport::DifferingPixels(Shown(control), picture) > 0) == differ; },
            [&](int32_t ms) { Take(ms); });
    }
    // The pointer over the point of the control: the window with its hover against the golden,
    // then the pointer away and the control as before.
    void ExpectTheHover(const std::string& name, YControl& control, YPoint at)
    {
        SCOPED_TRACE(name);
        const YBitmap rest = Shown(control);
        MoveTo(control, at);
        EXPECT_TRUE(ShowsUntil(control, rest, true)) << "no hover under the pointer";
        const YBitmap shown = Capture(*window);
        testsupport::ContactSheet::For("signalgen").Add(name, shown);
        testsupport::CompareWithGolden(shown, "signalgen", name);
        Away();
        EXPECT_TRUE(ShowsUntil(control, rest, false)) << "the hover stayed after the pointer left";
    }
    static YPoint Middle(YControl& control) { return YPoint{control.GetSize().x / 2, control.GetSize().y / 2}; }
    YButton* Button(const char* id) { return dynamic_cast<YButton*>(editor->FindById(YString::FromLatin1(id))); }

    std::unique_ptr<YControl> window;
    SignalGeneratorEditor* editor = nullptr;  // owned by the window
};

TEST_F(SignalGeneratorEditorHoverDisplay, QuickShapeAndModeButtonsShowTheirHover)
{
    ASSERT_NO_FATAL_FAILURE(ShowEditor());
    YButton* saw = Button("saw");
    ASSERT_NE(saw, nullptr);
    ExpectTheHover("hover-quick-shape-1.0", *saw, Middle(*saw));
    ExpectTheHover("hover-mode-button-1.0", *editor->harmonicsModeButton, Middle(*editor->harmonicsModeButton));
}

}  // namespace
