// The signal-generator editor driven as a person drives it: the real pointer and keyboard of a
// private X server (xdotool, through XTest) on an 800 x 500 window holding the editor, each step
// checked on the generator and on the window's pixels.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "audio/editor/EditorWindowTestSupport.h"
#include "audio/editor/HarmonicBarGraph.h"
#include "audio/editor/HarmonicsPage.h"
#include "audio/editor/ShapeView.h"
#include "audio/editor/SignalGeneratorEditor.h"
#include "audio/generator/ShapeTables.h"
#include "core/YModule.h"
#include "controls/ControlDialogs.h"
#include "controls/WindowTestSupport.h"
#include "controls/lists/PopupList.h"
#include "controls/standard/YButton.h"
#include "controls/standard/YKnob.h"
#include "graphs/editor/YGraphEditor.h"
#include "graphics/testsupport/ContactSheet.h"
#include "graphics/testsupport/GoldenImages.h"
#include "styles/testsupport/StyledDisplayTest.h"

namespace {

class SignalGeneratorEditorInputDisplay : public testsupport::StyledDisplayTest {
protected:
    void ReleaseWindows() override { window.reset(); }

    // The editor in its window on a server at scale 1, shown and painted, the pointer away.
    void ShowEditor()
    {
        ASSERT_NO_FATAL_FAILURE(StartX11(96));
        MakeBuiltInStyle();
        window = MakeEditorWindow(Root(), *style, YPoint{800, 500}, editor);
        window->ShowWindow();
        ParkPointer();
    }
    // The pointer in the screen's last pixel, away from every window, so no control shows hover.
    void ParkPointer() { Xdotool({"mousemove", std::to_string(screen.width - 1), std::to_string(screen.height - 1)}); }
    YSignalGenerator& Generator() { return *editor->generator; }
    YButton* Button(const char* id) { return dynamic_cast<YButton*>(editor->FindById(YString::FromLatin1(id))); }

    // The real pointer over a point of a control (its own pixels) of a window.
    void MoveTo(YControl& owner, YControl& control, YPoint at)
    {
        const YPoint origin = control.GetWindowOrigin();
        Xdotool({"mousemove", "--window", WindowId(owner), std::to_string(origin.x + at.x),
                 std::to_string(origin.y + at.y)});
    }
    void MoveToMiddle(YControl& control)
    {
        MoveTo(*window, control, YPoint{control.GetSize().x / 2, control.GetSize().y / 2});
    }
    // Clicks of a button of the mouse in the middle of a control of the editor's window.
    void Click(YControl& control, const char* button = "1", int32_t repeat = 1)
    {
        MoveToMiddle(control);
        Xdotool({"click", "--repeat", std::to_string(repeat), "--delay", "60", button});
    }
    // The pixels of a control of the editor's window as shown now.
    YBitmap Shown(YControl& control) { return testsupport::Crop(Capture(*window), PixelRect(control)); }
    PopupList* Menu() { return dynamic_cast<PopupList*>(module->popupWindow); }
    // A click on the menu's entry.
    void ClickMenuItem(PopupList& menu, int32_t index)
    {
        const YRect r = menu.GetItemRect(index);
        MoveTo(menu, menu, YPoint{(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2});
        Xdotool({"click", "1"});
    }

    std::unique_ptr<YControl> window;
    SignalGeneratorEditor* editor = nullptr;  // owned by the window
};

// A horizontal drag moves the phase by the pointer's way over the view's width while the pointer
// is put back where the drag began; a wheel notch adds 0.01, a double click resets it.
TEST_F(SignalGeneratorEditorInputDisplay, TheShapeViewTakesDragsWheelNotchesAndDoubleClicks)
{
    ASSERT_NO_FATAL_FAILURE(ShowEditor());
    ShapeViewControl& view = *editor->shapeView;
    const double width = double(view.GetClientArea().x1) - view.GetClientArea().x0 + 1;
    const YBitmap before = Shown(view);
    MoveToMiddle(view);
    const YPoint start = PointerOnScreen();
    Xdotool({"mousedown", "1"});
    for (int32_t step = 1; step <= 3; ++step) {
        Xdotool({"mousemove_relative", "--", "20", "0"});
        EXPECT_NEAR(Generator().Edited.Phase, step * 20 / width, 1e-9) << step;
        EXPECT_EQ(PointerOnScreen(), start) << step;
    }
    Xdotool({"mouseup", "1"});
    EXPECT_NEAR(Generator().Working.Phase, 60 / width, 1e-9) << "applied";
    EXPECT_GT(testsupport::DifferingPixels(Shown(view), before), 0) << "the curve moved";

    const double dragged = Generator().Edited.Phase;
    Xdotool({"click", "4"});
    EXPECT_NEAR(Generator().Edited.Phase, dragged + 0.01, 1e-12);
    Xdotool({"click", "5"});
    Xdotool({"click", "5"});
    EXPECT_NEAR(Generator().Edited.Phase, dragged - 0.01, 1e-12);

    Xdotool({"click", "--repeat", "2", "--delay", "60", "1"});
    EXPECT_EQ(Generator().Edited.Phase, 0.0);
    EXPECT_EQ(testsupport::DifferingPixels(Shown(view), before), 0) << "the sine as at the start";
}

// The shape menu from a right click on the view and from a double click on the Shape knob; a
// click on "Triangle" makes it the shape; Ctrl with the right click resets the phase instead.
TEST_F(SignalGeneratorEditorInputDisplay, TheShapeMenuOpensFromTheViewAndTheKnobAndCtrlResetsThePhase)
{
    ASSERT_NO_FATAL_FAILURE(ShowEditor());
    const YBitmap knobBefore = Shown(*editor->shapeKnob);
    Click(*editor->shapeView, "3");
    PopupList* menu = Menu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->GetCount(), ShapeMenuEntryCount);
    ClickMenuItem(*menu, 1);
    EXPECT_EQ(Generator().Edited.value, 1.0) << "Triangle";
    EXPECT_EQ(editor->shapeValue.GetValue(), 1.0);
    EXPECT_FALSE(menu->IsShownInTree(true)) << "the menu closes with the choice";
    EXPECT_GT(testsupport::DifferingPixels(Shown(*editor->shapeKnob), knobBefore), 0) << "the knob turned";

    Generator().Edited.Phase = 0.3;
    Generator().ApplySettings();
    MoveToMiddle(*editor->shapeView);
    Xdotool({"keydown", "ctrl"});
    Xdotool({"click", "3"});
    Xdotool({"keyup", "ctrl"});
    EXPECT_EQ(Generator().Edited.Phase, 0.0);
    EXPECT_EQ(Generator().Working.Phase, 0.0);
    EXPECT_TRUE(Menu() == nullptr || !Menu()->IsShownInTree(true)) << "no menu with Ctrl";

    Click(*editor->shapeKnob, "1", 2);
    ASSERT_NE(Menu(), nullptr) << "a double click on the knob";
    EXPECT_TRUE(Menu()->IsShownInTree(true));
    EXPECT_EQ(Menu()->GetCount(), ShapeMenuEntryCount);
    Xdotool({"key", "Escape"});
}

// The quick buttons set their whole shapes; the mode buttons and "ConvertToHarmonics" switch
// the pages, the conversion then disabled.
TEST_F(SignalGeneratorEditorInputDisplay, TheQuickModeAndConversionButtonsAnswerClicks)
{
    ASSERT_NO_FATAL_FAILURE(ShowEditor());
    const struct {
        const char* id;
        const double* shape;
    } quick[] = {{"tri", &ShapeTriangle}, {"rect", &ShapeRectangle}, {"saw", &ShapeSaw}, {"sin", &ShapeSine}};
    for (const auto& q : quick) {
        YButton* button = Button(q.id);
        ASSERT_NE(button, nullptr) << q.id;
        const YBitmap view = Shown(*editor->shapeView);
        Click(*button);
        EXPECT_EQ(Generator().Edited.value, *q.shape) << q.id;
        EXPECT_EQ(Generator().Working.value, *q.shape) << q.id << " applied";
        EXPECT_GT(testsupport::DifferingPixels(Shown(*editor->shapeView), view), 0) << q.id;
    }

    ParkPointer();
    const YBitmap normal = Capture(*window);
    const YBitmap wave = Shown(*editor->shapeView);
    Click(*editor->harmonicsModeButton);
    EXPECT_EQ(Generator().Mode, YSignalGenerator::ModeHarmonics);
    EXPECT_TRUE(editor->harmonicsPage->IsVisible());
    EXPECT_FALSE(editor->normalPage->IsVisible());
    EXPECT_FALSE(editor->convertButton->IsEffectivelyEnabled());
    EXPECT_GT(testsupport::DifferingPixels(Capture(*window), normal), 0);
    Click(*editor->convertButton);
    EXPECT_EQ(Generator().Mode, YSignalGenerator::ModeHarmonics) << "a disabled button does nothing";

    Click(*editor->shapeModeButton);
    EXPECT_EQ(Generator().Mode, YSignalGenerator::ModeNormal);
    EXPECT_TRUE(editor->normalPage->IsVisible());
    EXPECT_EQ(testsupport::DifferingPixels(Shown(*editor->shapeView), wave), 0) << "the Normal page as it was";

    // A rectangle converted: its odd harmonics.
    Click(*Button("rect"));
    Click(*editor->convertButton);
    EXPECT_EQ(Generator().Mode, YSignalGenerator::ModeHarmonics);
    EXPECT_TRUE(editor->harmonicsPage->IsVisible());
    EXPECT_TRUE(editor->harmonicsModeButton->IsOn());
    EXPECT_GT(Generator().EditedHarmonics.Magnitudes[0], Generator().EditedHarmonics.Magnitudes[1]);
}

// "Advanced": open, closed, the same window open again.
TEST_F(SignalGeneratorEditorInputDisplay, AdvancedOpensClosesAndOpensTheSameWindow)
{
    ASSERT_NO_FATAL_FAILURE(ShowEditor());
    YControl* advanced = editor->FindById(YString("Advanced"))->GetClientControl();
    ASSERT_NE(advanced, nullptr);
    Click(*advanced);
    YControl* opened = editor->advancedWindow;
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(opened->IsShownInTree(true));
    Click(*advanced);
    EXPECT_FALSE(opened->IsShownInTree(true));
    Click(*advanced);
    EXPECT_EQ(editor->advancedWindow, opened);
    EXPECT_TRUE(opened->IsShownInTree(true));
}

}  // namespace

// The states that only the real pointer gives: a mode button held down, a knob mid-drag; each
// against its golden and on the contact sheet.
TEST_F(SignalGeneratorEditorInputDisplay, PressedStatesShowUnderTheRealPointer)
{
    ASSERT_NO_FATAL_FAILURE(ShowEditor());
    const YBitmap rest = Capture(*window);
    const auto expectShown = [&](const std::string& name, YControl& control) {
        const YBitmap shown = Capture(*window);
        const YRect r = PixelRect(control);
        EXPECT_GT(testsupport::DifferingPixels(testsupport::Crop(shown, r), testsupport::Crop(rest, r)), 0) << name;
        testsupport::ContactSheet::For("signalgen").Add(name, shown);
        testsupport::CompareWithGolden(shown, "signalgen", name);
    };

    MoveToMiddle(*editor->harmonicsModeButton);
    Xdotool({"mousedown", "1"});
    expectShown("input-pressed-mode-1.0", *editor->harmonicsModeButton);
    Xdotool({"mouseup", "1"});
    EXPECT_EQ(Generator().Mode, YSignalGenerator::ModeHarmonics);
    Click(*editor->shapeModeButton);
    ParkPointer();

    // On the knob's face, left of its caption.
    MoveTo(*window, *editor->smoothKnob, YPoint{10, editor->smoothKnob->GetSize().y / 2});
    XdotoolLive({"mousedown", "1"});
    XdotoolLive({"mousemove_relative", "--", "0", "-30"});
    ASSERT_TRUE(
        testsupport::WaitUntil([&] { return Generator().Edited.Smoothness > 0; }, [&](int32_t ms) { Take(ms); }))
        << "the drag turns the knob";
    expectShown("input-pressed-knob-1.0", *editor->smoothKnob);
    Xdotool({"mouseup", "1"});
}

class HarmonicsPageInputDisplay : public SignalGeneratorEditorInputDisplay {
protected:
    // The editor on its Harmonics page with a converted rectangle, 32 harmonics shown.
    void ShowHarmonics()
    {
        ASSERT_NO_FATAL_FAILURE(ShowEditor());
        Click(*Button("rect"));
        Click(*editor->convertButton);
        ASSERT_EQ(Generator().Mode, YSignalGenerator::ModeHarmonics);
        Generator().Count = 32;
        editor->harmonics->UpdateHarmonicsAxis();
        editor->Actualise();
        ParkPointer();
    }
    HarmonicBarGraph& Levels() { return editor->harmonics->harmonics.levelBars; }
    YGraphEditor& LevelsEditor() { return *editor->harmonics->harmonics.magnitudesEditor; }
    // A point (editor pixels) over bar k at the height fraction fy of the plot.
    YPoint AtBar(int32_t k, double fy)
    {
        const YRect& p = LevelsEditor().plotRect;
        const int32_t y = p.y1 - int32_t(std::lrint(fy * (p.y1 - p.y0)));
        for (int32_t px = p.x0; px <= p.x1; ++px)
            if (Levels().BarAt(YPoint{px, y}) == k && Levels().BarAt(YPoint{px + 2, y}) == k)
                return YPoint{px + 1, y};
        ADD_FAILURE() << "no pixel of bar " << k;
        return YPoint{p.x0, y};
    }
    void MoveToBar(int32_t k, double fy) { MoveTo(*window, LevelsEditor(), AtBar(k, fy)); }
};

// A drag across bars sets each one it crosses to the pointer's height; with Ctrl, ten pixels up
// add 1 % of the range to the bar the drag began on and the pointer stays put; a right click
// gives the menu whose "Default value" resets the bar.
TEST_F(HarmonicsPageInputDisplay, BarsFollowDragsFineDragsAndTheDefaultValueOfTheMenu)
{
    ASSERT_NO_FATAL_FAILURE(ShowHarmonics());
    HarmonicBarGraph& bars = Levels();
    const YBitmap before = Shown(LevelsEditor());
    const double range = bars.maximum - bars.minimum;
    const int32_t y = AtBar(2, 0.5).y;
    const double level = std::clamp(bars.minimum + range * bars.mapY.ToValue(y), bars.minimum, bars.maximum);
    MoveToBar(2, 0.5);
    Xdotool({"mousedown", "1"});
    for (int32_t k = 3; k <= 6; ++k)
        MoveToBar(k, 0.5);
    Xdotool({"mouseup", "1"});
    for (int32_t k = 2; k <= 6; ++k) {
        EXPECT_FLOAT_EQ(bars.values[k], float(level)) << k;
        EXPECT_FLOAT_EQ(Generator().EditedHarmonics.Magnitudes[k], float(level)) << k;
    }
    EXPECT_NE(bars.values[7], float(level)) << "not crossed";
    ParkPointer();
    EXPECT_GT(testsupport::DifferingPixels(Shown(LevelsEditor()), before), 0);

    const float fine = bars.values[10];
    MoveToBar(10, 0.3);
    const YPoint start = PointerOnScreen();
    Xdotool({"keydown", "ctrl"});
    Xdotool({"mousedown", "1"});
    Xdotool({"mousemove_relative", "--", "0", "-10"});
    EXPECT_EQ(PointerOnScreen(), start) << "the pointer is put back";
    Xdotool({"mouseup", "1"});
    Xdotool({"keyup", "ctrl"});
    EXPECT_NEAR(bars.values[10], fine + 0.01 * range, 1e-6);

    MoveToBar(10, 0.3);
    Xdotool({"click", "3"});
    PopupList* menu = Menu();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->IsShownInTree(true));
    ClickMenuItem(*menu, 0);
    EXPECT_FLOAT_EQ(bars.values[10], float(bars.reference)) << "\"Default value\"";
}

// Keyboard only: arrows turn the focused knob, Tab moves the focus ring on, Enter presses the
// focused button (Space does not press buttons), F1 shows the editor's help with the generator's registered text after it.
TEST_F(SignalGeneratorEditorInputDisplay, TheKeyboardAloneTurnsKnobsPressesButtonsAndShowsHelp)
{
    ASSERT_NO_FATAL_FAILURE(ShowEditor());
    Xdotool({"windowfocus", "--sync", WindowId(*window)});
    const YBitmap rest = Capture(*window);
    editor->smoothKnob->SetFocus();
    Pump();
    Xdotool({"key", "Up"});
    EXPECT_GT(Generator().Edited.Smoothness, 0.0) << "Up turns the focused knob";
    EXPECT_GT(Generator().Working.Smoothness, 0.0) << "and is applied";
    Xdotool({"key", "Down"});
    EXPECT_EQ(Generator().Edited.Smoothness, 0.0);

    Xdotool({"key", "Tab"});
    YControl* next = window->GetFocusedControl();
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next, editor->smoothKnob);
    const YRect ring = PixelRect(*next);
    EXPECT_GT(testsupport::DifferingPixels(testsupport::Crop(Capture(*window), ring), testsupport::Crop(rest, ring)), 0)
        << next->GetId().ToUTF8StdString() << " shows the focus ring";

    const struct {
        const char* id;
        const char* key;
        const double* shape;
    } presses[] = {{"tri", "Return", &ShapeTriangle}, {"rect", "KP_Enter", &ShapeRectangle}};
    for (const auto& p : presses) {
        Button(p.id)->SetFocus();
        Pump();
        Xdotool({"key", p.key});
        EXPECT_EQ(Generator().Edited.value, *p.shape) << p.key;
    }

    // F1 over the editor's own background (not over a child).
    static std::vector<std::string> shown;
    shown.clear();
    const ControlDialogs previous = GetControlDialogs();
    ControlDialogs dialogs = previous;
    dialogs.showHelpWindow = [](YControl*, const YString&, const YString& page, bool) {
        shown.push_back(page.ToUTF8StdString());
        return HelpWindowAnswer::Closed;
    };
    BindControlDialogs(dialogs);
    // The text table keeps the first text of a name for the whole program, so this is the text
    // the editor's other tests register.
    GetLibraryState().AddText(YString("F_SignalGenerator"), YString(" More."));
    editor->SetHelpText(YString("<name>Oscillator</name>"));
    YPoint own{-1, -1};
    const YPoint origin = editor->GetWindowOrigin();
    for (int32_t py = origin.y; py < origin.y + editor->GetSize().y && own.x < 0; py += 3)
        for (int32_t px = origin.x; px < origin.x + editor->GetSize().x && own.x < 0; px += 3)
            if (window->FindDeepestAt(YPoint{px, py}, false) == editor)
                own = YPoint{px, py};
    ASSERT_GE(own.x, 0) << "no pixel of the editor's own";
    Xdotool({"mousemove", "--window", WindowId(*window), std::to_string(own.x), std::to_string(own.y)});
    Xdotool({"key", "F1"});
    BindControlDialogs(previous);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("Oscillator"), std::string::npos) << shown[0];
    EXPECT_NE(shown[0].find("Oscillator</name> More."), std::string::npos) << shown[0];
}

// The clipboard shared with another X client: Copy puts the generator's preset there, and a
// changed text given by xclip and pasted changes the wave and the knobs.
TEST_F(SignalGeneratorEditorInputDisplay, CopyAndPasteGoThroughTheClipboardOfAnotherClient)
{
    ASSERT_NO_FATAL_FAILURE(ShowEditor());
    Xdotool({"windowfocus", "--sync", WindowId(*window)});
    Click(*Button("rect"));
    Generator().Edited.Smoothness = 0.25;
    Generator().ApplySettings();
    ASSERT_TRUE(Generator().Presets.ClipboardCopy(window.get()));
    const std::string packed = Xclip({"-o"});
    EXPECT_EQ(packed.rfind('$', 0), 0u) << "the packed form: " << packed;
    // With Alt held the preset is the readable element text.
    Xdotool({"keydown", "alt"});
    ASSERT_TRUE(Generator().Presets.ClipboardCopy(window.get()));
    Xdotool({"keyup", "alt"});
    const std::string text = Xclip({"-o"});
    EXPECT_NE(text.find("<YSignalGenerator "), std::string::npos) << text;
    EXPECT_NE(text.find("value=\"11\""), std::string::npos) << text;
    EXPECT_NE(text.find("Smoothness=\"0.25\""), std::string::npos) << text;

    // Another client offers a changed text: the saw, more smoothing.
    std::string changed = text;
    changed.replace(changed.find("value=\"11\""), 10, "value=\"3\"");
    changed.replace(changed.find("Smoothness=\"0.25\""), 17, "Smoothness=\"0.5\"");
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "signalgen-clipboard.xml";
    {
        std::FILE* out = std::fopen(file.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        std::fwrite(changed.data(), 1, changed.size(), out);
        std::fclose(out);
    }
    const Atom clipboard = XInternAtom(x, "CLIPBOARD", False);
    const Window ours = XGetSelectionOwner(x, clipboard);
    Xclip({"-i", file.string()});
    // xclip serves the text from a child it leaves behind once it owns the selection.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return XGetSelectionOwner(x, clipboard) != ours; },
                                       [&](int32_t ms) { Take(ms); }));
    Pump();  // our loss of the selection taken, so that the paste asks xclip
    const YBitmap view = Shown(*editor->shapeView);
    const YBitmap knob = Shown(*editor->shapeKnob);
    ASSERT_TRUE(Generator().Presets.ClipboardPaste(window.get()));
    Pump();
    std::filesystem::remove(file);
    EXPECT_EQ(Generator().Edited.value, 3.0);
    EXPECT_EQ(Generator().Edited.Smoothness, 0.5);
    EXPECT_EQ(editor->shapeValue.GetValue(), 3.0) << "the Shape knob";
    EXPECT_EQ(editor->smoothnessValue.GetValue(), 0.5) << "the Smooth knob";
    EXPECT_GT(testsupport::DifferingPixels(Shown(*editor->shapeView), view), 0) << "the wave";
    EXPECT_GT(testsupport::DifferingPixels(Shown(*editor->shapeKnob), knob), 0) << "the knob turned";
}
