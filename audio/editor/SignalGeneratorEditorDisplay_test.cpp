// The signal-generator editor as a person sees it: an 800 x 500 window holding the editor, on a
// private X server and headless at scales 1, 1.5 and 2, each capture against its golden in
// testdata/golden/signalgen/ and on test-output/signalgen/contact-sheet.png.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "audio/editor/HarmonicsPage.h"
#include "audio/editor/SignalGeneratorEditor.h"
#include "controls/WindowTestSupport.h"
#include "controls/lists/PopupList.h"
#include "controls/standard/YButton.h"
#include "controls/standard/YKnob.h"
#include "styles/testsupport/StyledDisplayTest.h"

namespace {

// Each capture gets a window and editor of its own: ShowEditor drops the previous pair, so nothing
// a test sets on one editor reaches the next picture.
class SignalGeneratorEditorDisplay : public testsupport::StyledDisplayTest {
protected:
    void SetUp() override
    {
        StyledDisplayTest::SetUp();
        // Room for the largest window: at scale 2 it is 1600 x 1000 placed at 20, 20, so its
        // client area ends at 1620, 1020.
        screen.width = 2048;
        screen.height = 1280;
    }
    void PrepareHeadless(YHeadlessWindowSystem& system) override { UseScreenAsHeadlessMonitor(system); }
    void ReleaseWindows() override { window.reset(); }

    // The window with a new editor, the generator set up by the caller, shown and painted.
    YControl& ShowEditor(const std::function<void(SignalGeneratorEditor&)>& setUp)
    {
        window.reset();
        const double scale = GetWindowDisplayScale(Root());
        // Sizes are in device pixels, so the layout stays the same at each scale: 1.5 gives 1200 x
        // 750.
        const YPoint size{int32_t(std::lround(800 * scale)), int32_t(std::lround(500 * scale))};
        window = MakeTestWindow(Root(), *style, YString("signalgen"), YPoint{20, 20}, size, size);
        editor = new SignalGeneratorEditor(window.get(), YString("editor"));
        window->SetClientControl(editor);
        setUp(*editor);
        // The callback writes straight to the generator, which the knobs do not notice; this makes
        // them read their values again before the first paint.
        editor->Actualise();
        window->ShowWindow();
        Pump();
        return *window;
    }

    // The callback runs once per scale, each time on a new editor, so it must set up everything it
    // needs itself.
    void ExpectAtEveryScale(const std::string& name, const std::function<void(SignalGeneratorEditor&)>& setUp)
    {
        const struct {
            double dpi;
            const char* suffix;
        } scales[] = {{96, "-1.0"}, {144, "-1.5"}, {192, "-2.0"}};
        for (const auto& s : scales)
            ExpectTheGolden([&]() -> YControl& { return ShowEditor(setUp); }, s.dpi, "signalgen", name + s.suffix);
    }

    std::unique_ptr<YControl> window;
    SignalGeneratorEditor* editor = nullptr;  // owned by the window
};

// Carries the edited settings into the wave, as the editor's own handlers do, but without
// repainting or running on-change; ShowEditor refreshes the controls afterwards.
void Apply(SignalGeneratorEditor& editor)
{
    editor.generator->ApplySettings();
    editor.generator->Rebuild();
}

TEST_F(SignalGeneratorEditorDisplay, TheNormalPageWithTheSine)
{
    ExpectAtEveryScale("normal-sine", [](SignalGeneratorEditor&) {});
}

TEST_F(SignalGeneratorEditorDisplay, TheNormalPageWithABlendAndTheCustomShapeStepsAndSmoothing)
{
    ExpectAtEveryScale("normal-blend", [](SignalGeneratorEditor& editor) {
        // A fractional shape lies between two whole ones, here 5 and 6, and is a multiple of the
        // knob's 0.01 step.
        editor.generator->Edited.value = 5.37;
        Apply(editor);
    });
    ExpectAtEveryScale("normal-depths", [](SignalGeneratorEditor& editor) {
        editor.generator->Edited.EnvelopeDepth = 0.5;
        editor.generator->Edited.StepDepth = 0.5;
        editor.generator->Edited.Smoothness = 0.3;
        Apply(editor);
    });
}

TEST_F(SignalGeneratorEditorDisplay, AFocusedKnobShowsItsRing)
{
    ExpectAtEveryScale("normal-focus", [](SignalGeneratorEditor& editor) { editor.smoothKnob->SetFocus(); });
}

TEST_F(SignalGeneratorEditorDisplay, TheHarmonicsModeDisablesTheConversion)
{
    // A rectangle converted: odd harmonics, shown as 32 and as all 256.
    for (const int32_t count : {32, 256}) {
        // The order matters: the rectangle is applied before it is converted, and the count is set
        // before the axis and the wave are brought up to date with it. The last call shows the
        // mode that the conversion leaves.
        ExpectAtEveryScale("harmonics-" + std::to_string(count), [count](SignalGeneratorEditor& editor) {
            editor.generator->Edited.value = 11;
            Apply(editor);
            editor.generator->ConvertToHarmonics();
            editor.generator->Count = count;
            editor.harmonics->UpdateHarmonicsAxis();
            Apply(editor);
            editor.SyncModeControls();
        });
    }
}

TEST_F(SignalGeneratorEditorDisplay, TheShapeMenuShowsItsSixteenPictures)
{
    for (double dpi : {96.0, 192.0}) {
        const std::string name = dpi == 96 ? "shape-menu-1.0" : "shape-menu-2.0";
        ExpectTheGoldenOfWindows(
            [&]() -> std::vector<YControl*> {
                ShowEditor([](SignalGeneratorEditor&) {});
                ControlEventArgs args;
                editor->OnShapeMenu(args);
                auto* menu = static_cast<PopupList*>(module->popupWindow);
                // The menu opens at the mouse, so it is moved to a fixed place to keep the picture
                // independent of the pointer.
                menu->MoveNativeWindowTo(YPoint{40, 40});
                Pump();
                return {window.get(), menu};
            },
            dpi, "signalgen", name);
    }
}

// Keyboard only: Tab reaches every knob and button of the Normal page, never the view.
TEST_F(SignalGeneratorEditorDisplay, TabWalksTheKnobsAndButtonsButNotTheView)
{
    // No golden helper starts the GUI here, so the test does it itself; the style must exist
    // before ShowEditor, which dereferences it.
    StartHeadless(96);
    MakeBuiltInStyle();
    ShowEditor([](SignalGeneratorEditor&) {});
    std::set<std::string> visited;
    editor->shapeKnob->SetFocus();
    // A fixed number of steps ends the walk without detecting the return to the start; the set
    // absorbs repeated visits.
    for (int32_t i = 0; i < 60; ++i) {
        YControl* focused = window->GetFocusedControl();
        ASSERT_NE(focused, nullptr);
        visited.insert(focused->GetId().ToUTF8StdString());
        focused->FocusNext();
    }
    // A set counts 0 or 1, so this checks that a control was reached, not that it was reached only
    // once.
    for (const char* id : {"ModeShape", "ModeHarmonics", "Shape", "sin", "tri", "rect", "saw", "CustomShapeDepth",
                           "StepDepth", "Smooth", "edit", "Advanced", "Presets", "Randomize"})
        EXPECT_EQ(visited.count(id), 1u) << id;
    EXPECT_EQ(visited.count("Viewer"), 0u);
    EXPECT_EQ(visited.count("editor"), 0u) << "the editor itself takes no focus";
    // The editor is in Normal mode here, where the conversion button is enabled and so takes part
    // in the walk.
    EXPECT_EQ(visited.count("ConvertToHarmonics"), 1u);
    StopGui();
}

}  // namespace
