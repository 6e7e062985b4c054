// The person's check of the editors in the built-in style on the X11 window system of a private
// server: the colour editor's window as a colour select button opens it, and a row of colour
// select buttons and of vector editors in the states normal, hover, pressed, focused and
// disabled, at scales 1.0, 1.5 and 2.0, against their goldens of the windows area
// (QUARRIO_UPDATE_GOLDEN=1 rewrites them); the same windows painted headless give the same
// pixels. Then xdotool and the keyboard drive the live editors.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "controls/standard/DialogButtons.h"
#include "controls/standard/YEdit.h"
#include "controls/standard/YLabel.h"
#include "controls/standard/YTracker.h"
#include "gui/YClipboard.h"
#include "text/Colours.h"
#include "windows/StandardWindows.h"
#include "windows/editors/YColorBox.h"
#include "windows/editors/YColorEditor.h"
#include "windows/editors/YColorSelectButton.h"
#include "windows/editors/YVectorEditor.h"
// The display fixture last: it brings Xlib, whose macros would break the headers above.
#include "testsupport/DisplayWait.h"
#include "testsupport/TestProcess.h"
#include "tests/controls/StandardControlsDisplayTest.h"

#include <unistd.h>

namespace {

using namespace controlsdisplay;

constexpr const char* Area = "windows";

// The editor's golden name: "editors-" and the group, then the scale.
std::string EditorName(const char* group, double dpi)
{
    return Name((std::string("editors-") + group).c_str(), dpi);
}

// Rows: colour select buttons of an opaque and a translucent colour, and a vector editor.
const Group Buttons{
    "buttons",
    3,
    520,
    190,
    [](YControl& window, YGridLayout& grid, const Column& column, int32_t row) {
        const YString id = Id(std::string(column.name) + std::to_string(row));
        YControl* control = nullptr;
        if (row < 2) {
            control = new Stated<YColorSelectButton>(column.state, &window, id,
                                                     YValueBinding<uint32_t>(row == 0 ? 0xFF2E7D32u : 0x80C62828u),
                                                     ColorButtonKind::Editor);
        } else {
            control = new Stated<YVectorEditor>(column.state, &window, id, YValueBinding<YPointD>(YPointD{0.6, -0.8}));
        }
        control->SetEnabled(column.state != 0);
        grid.AddControl(control);
    },
    UnswitchedColumns};

class EditorsDisplayBase : public StandardControlsDisplayTest {
protected:
    void SetUp() override
    {
        StandardControlsDisplayTest::SetUp();
        BindStandardWindows();
        // The editor's window at scale 2 is wider than the usual screen: both systems get room
        // for it, so neither moves it into a work area.
        screen.width = 2560;
        screen.height = 1600;
    }
    void PrepareHeadless(YHeadlessWindowSystem& system) override { UseScreenAsHeadlessMonitor(system); }
    void ReleaseWindows() override
    {
        editor = nullptr;
        StandardControlsDisplayTest::ReleaseWindows();
    }
    // The colour editor's window as a colour select button opens it, at (20, 20), shown
    // modelessly.
    YControl& ShowEditorWindow(uint32_t color)
    {
        auto made = std::make_unique<YColorEditor>(Root(), YString("ColorEditor"), YValueBinding<uint32_t>(color));
        editor = made.get();
        made->SetWindowStyle(style.get());
        made->SetFlag(ControlFlag::movetoscreencenter, false);
        made->SetFlag(ControlFlag::autosavestate, false);
        AddOkCancelButtons(*made, OkCancelKey::Ok, nullptr, YTextPainterPtr(), YTextPainterPtr());
        made->SetCaptionType(CaptionKind::Normal);
        made->SetPosition(YPoint{20, 20});
        made->InitWindow(nullptr, YString("Select a color"));
        made->InvalidateWindow();
        made->SetColor(color, ColorBoxUpdate::Yes, PreviousUpdate::Yes);
        window = std::move(made);
        Show();
        return *window;
    }

    // A window holding one vector editor pointing right.
    void ShowVectorWindow(double dpi)
    {
        MakeWindow("vector", YPoint{160, 140}, dpi);
        auto* grid = new YGridLayout(window.get(), 1);
        vector = new YVectorEditor(window.get(), YString("vector"), YValueBinding<YPointD>(YPointD{1, 0}));
        grid->AddControl(vector);
        Show();
    }
    // The xdotool arguments that move the pointer to a point of the control (its pixels).
    std::vector<std::string> OnControl(YControl& control, int32_t px, int32_t py)
    {
        const YRect r = PixelRect(control);
        return MoveTo(r.x0 + px, r.y0 + py);
    }
    bool WaitFor(const std::function<bool()>& done)
    {
        return testsupport::WaitUntil(done, [&](int32_t ms) { Take(ms); });
    }
    uint32_t Color() const { return editor->GetStoredColor(); }

    YColorEditor* editor = nullptr;
    YVectorEditor* vector = nullptr;
};

class EditorsDisplay : public EditorsDisplayBase {};
class EditorsInputDisplay : public EditorsDisplayBase {};
class EditorsClipboardDisplay : public EditorsDisplayBase {};

TEST_F(EditorsDisplay, ColorEditorWindowAtEachScale)
{
    for (double dpi : Dpis)
        StyledDisplayTest::ExpectTheGolden([&]() -> YControl& { return ShowEditorWindow(0xC0336699u); }, dpi, Area,
                                           EditorName("coloreditor", dpi));
}

// The focus on a slider, and the whole editor disabled.
TEST_F(EditorsDisplay, ColorEditorFocusedAndDisabledAtEachScale)
{
    for (double dpi : Dpis) {
        StyledDisplayTest::ExpectTheGolden(
            [&]() -> YControl& {
                ShowEditorWindow(0xFF8E24AAu);
                editor->Slider(ColorChannel::Saturation)->SetFocus();
                Pump();
                return *window;
            },
            dpi, Area, EditorName("coloreditor-focused", dpi));
        StyledDisplayTest::ExpectTheGolden(
            [&]() -> YControl& {
                ShowEditorWindow(0xFF8E24AAu);
                for (int32_t i = 0; i < editor->GetChildren().GetCount(); ++i)
                    editor->GetChildren()[i]->SetEnabled(false);
                Pump();
                return *window;
            },
            dpi, Area, EditorName("coloreditor-disabled", dpi));
    }
}

TEST_F(EditorsDisplay, ColorButtonsAndVectorEditorsInEveryStateAtEachScale)
{
    for (double dpi : Dpis)
        StyledDisplayTest::ExpectTheGolden(
            [&]() -> YControl& {
                ShowGroup(Buttons, dpi);
                return *window;
            },
            dpi, Area, EditorName(Buttons.name, dpi));
}

}  // namespace

// A drag in the colour box's field sets the two field components where the pointer ends, one
// in its bar the bar component; the editor's colour follows both.
TEST_F(EditorsInputDisplay, DragsInTheColourBoxFieldAndBarByXdotool)
{
    for (double dpi : LiveDpis) {
        SCOPED_TRACE(dpi);
        ASSERT_NO_FATAL_FAILURE(StartLive(dpi, [&] { ShowEditorWindow(0xFF3366CCu); }));
        YColorBox& box = *editor->Box();
        ASSERT_NO_FATAL_FAILURE(Xdotool(OnControl(box, 40, 40)));
        ASSERT_NO_FATAL_FAILURE(XdotoolLive({"mousedown", "1"}));
        ASSERT_NO_FATAL_FAILURE(XdotoolLive(OnControl(box, 200, 30)));
        ASSERT_NO_FATAL_FAILURE(XdotoolLive({"mouseup", "1"}));
        ASSERT_TRUE(WaitFor([&] { return box.Saturation == 200 && box.Value == 225; }))
            << int(box.Saturation) << " " << int(box.Value);
        EXPECT_EQ(editor->Channel(ColorChannel::Saturation).GetValue(), 200);
        uint8_t h = 0, s = 0, v = 0;
        RGBToHSV(Color(), h, s, v);
        EXPECT_EQ(v, 225);
        EXPECT_EQ(Color() >> 24, 0xFFu) << "the alpha stays";

        ASSERT_NO_FATAL_FAILURE(Xdotool(OnControl(box, 280, 200)));
        ASSERT_NO_FATAL_FAILURE(XdotoolLive({"mousedown", "1"}));
        ASSERT_NO_FATAL_FAILURE(XdotoolLive(OnControl(box, 284, 170)));
        ASSERT_NO_FATAL_FAILURE(XdotoolLive({"mouseup", "1"}));
        ASSERT_TRUE(WaitFor([&] { return box.Hue == 85; })) << int(box.Hue);
        RGBToHSV(Color(), h, s, v);
        EXPECT_NEAR(h, 85, 1) << "a green hue";
        EXPECT_EQ(box.Saturation, 200) << "the bar leaves the field components";
        StopGui();
    }
}

// Around the vector editor: a press right of the centre, then a drag below and to the left of it.
TEST_F(EditorsInputDisplay, DragsAroundTheVectorEditorByXdotool)
{
    for (double dpi : LiveDpis) {
        SCOPED_TRACE(dpi);
        ASSERT_NO_FATAL_FAILURE(StartLive(dpi, [&] { ShowVectorWindow(dpi); }));
        const YPoint c = vector->Centre();
        ASSERT_NO_FATAL_FAILURE(Xdotool(OnControl(*vector, c.x, c.y - 20)));
        ASSERT_NO_FATAL_FAILURE(XdotoolLive({"mousedown", "1"}));
        ASSERT_TRUE(WaitFor([&] { return vector->GetVector().y == -1.0; })) << vector->GetVector().y;
        ASSERT_NO_FATAL_FAILURE(XdotoolLive(OnControl(*vector, c.x + 15, c.y + 15)));
        ASSERT_TRUE(WaitFor([&] { return std::fabs(vector->GetVector().x - std::sqrt(0.5)) < 1e-12; }));
        EXPECT_NEAR(vector->GetVector().y, std::sqrt(0.5), 1e-12);
        ASSERT_NO_FATAL_FAILURE(XdotoolLive(OnControl(*vector, c.x - 30, c.y)));
        ASSERT_NO_FATAL_FAILURE(XdotoolLive({"mouseup", "1"}));
        ASSERT_TRUE(WaitFor([&] { return vector->GetVector().x == -1.0; })) << vector->GetVector().x;
        EXPECT_EQ(vector->GetVector().y, 0.0);
        // Without the button the pointer changes nothing.
        ASSERT_NO_FATAL_FAILURE(Xdotool(OnControl(*vector, c.x, c.y + 25)));
        EXPECT_EQ(vector->GetVector().x, -1.0);
        StopGui();
    }
}

// Keyboard only: Tab goes from slider to slider, the arrows change the focused one and the
// colour with it, and Enter in the hex edit sets the typed colour.
TEST_F(EditorsInputDisplay, TheKeyboardAloneEditsTheColour)
{
    ASSERT_NO_FATAL_FAILURE(StartLive(96, [&] { ShowEditorWindow(0xFF3366CCu); }));
    editor->Slider(ColorChannel::Red)->SetFocus();
    Pump();
    ASSERT_NO_FATAL_FAILURE(Key("Tab"));
    ASSERT_EQ(window->GetFocusedControl(), editor->Slider(ColorChannel::Green));
    // The arrows step by two units of the channel, with Ctrl by one (as on every slider).
    ASSERT_NO_FATAL_FAILURE(Key("Up"));
    ASSERT_TRUE(WaitFor([&] { return Color() == 0xFF3368CCu; })) << std::hex << Color();
    ASSERT_NO_FATAL_FAILURE(Key("ctrl+Down"));
    ASSERT_TRUE(WaitFor([&] { return Color() == 0xFF3367CCu; })) << std::hex << Color();
    ASSERT_NO_FATAL_FAILURE(Key("Right"));
    ASSERT_TRUE(WaitFor([&] { return Color() == 0xFF3369CCu; })) << std::hex << Color();
    EXPECT_EQ(editor->HexEdit()->GetText().ToUTF8StdString(), "3369CCFF");
    for (int32_t i = 0; i < 12 && window->GetFocusedControl() != editor->HexEdit(); ++i)
        ASSERT_NO_FATAL_FAILURE(Key("Tab"));
    ASSERT_EQ(window->GetFocusedControl(), editor->HexEdit());
    ASSERT_NO_FATAL_FAILURE(Key("ctrl+a"));
    ASSERT_NO_FATAL_FAILURE(Xdotool({"type", "--window", WindowId(*window), "00ff0040"}));
    ASSERT_NO_FATAL_FAILURE(Key("Return"));
    ASSERT_TRUE(WaitFor([&] { return Color() == 0x4000FF00u; })) << std::hex << Color();
    EXPECT_EQ(editor->HexEdit()->GetText().ToUTF8StdString(), "00FF0040");
}

// Another client's "FF000080" pasted into the hex edit with Ctrl+V, then Enter, sets the colour.
TEST_F(EditorsClipboardDisplay, HexPastedFromAnotherClientSetsTheColour)
{
    ASSERT_NO_FATAL_FAILURE(StartLive(96, [&] { ShowEditorWindow(0xFF3366CCu); }));
    YClipboard::SetText(YString("ours"));  // ours first: xclip's taking-over reaches us
    const std::string file =
        (std::filesystem::temp_directory_path() / ("editors-clip-" + std::to_string(getpid()))).string();
    std::ofstream(file, std::ios::binary) << "FF000080";
    std::string output;
    EXPECT_EQ(testsupport::RunProgramWhile(
                  {"xclip", "-selection", "clipboard", "-i", file}, {"DISPLAY=" + server->GetDisplayName()},
                  [&](int32_t ms) { Take(ms); }, testsupport::DisplayWaitLimitMs, &output),
              0)
        << output;
    std::filesystem::remove(file);
    ASSERT_TRUE(WaitFor([&] { return !x11->GetDisplay().OwnsClipboard(); })) << "xclip did not take the selection";

    editor->HexEdit()->SetFocus();
    Pump();
    ASSERT_NO_FATAL_FAILURE(Key("ctrl+a"));
    ASSERT_NO_FATAL_FAILURE(XdotoolLive({"key", "--window", WindowId(*window), "ctrl+v"}));
    ASSERT_TRUE(WaitFor([&] { return editor->HexEdit()->GetText() == YString("FF000080"); }))
        << editor->HexEdit()->GetText().ToUTF8StdString();
    ASSERT_NO_FATAL_FAILURE(Key("Return"));
    ASSERT_TRUE(WaitFor([&] { return Color() == 0x80FF0000u; })) << std::hex << Color();
    EXPECT_EQ(editor->CurrentSwatch()->Color, 0x80FF0000u);
}
