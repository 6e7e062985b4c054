/*
 * Drives a signal generator's editor inside a test window, without a real pointer, and checks the
 * generator, the controls and the event counts after each step. Most cases press a button or run a
 * handler, let Pump() deliver what is pending, and then compare the generator's Edited settings,
 * which the controls write, with its Working settings, which change only once the edit is applied.
 * The Wave is compared with the shape tables where a rebuild matters. A second fixture exercises
 * the functions that open and close tool windows through a bare slot pointer, and one case draws a
 * shape picture with no editor at all.
 */
#include "audio/editor/SignalGeneratorEditor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "audio/editor/AdvancedSettingsWindow.h"
#include "audio/editor/CustomShapeWindow.h"
#include "audio/editor/DocumentingButton.h"
#include "audio/editor/HarmonicsGeneratorWindow.h"
#include "audio/editor/HarmonicsPage.h"
#include "audio/editor/ShapeMenu.h"
#include "audio/editor/ShapeView.h"
#include "audio/editor/StepSequencerWindow.h"
#include "audio/editor/SignalGeneratorControlTypes.h"
#include "audio/editor/ToolWindowToggles.h"
#include "audio/generator/ShapeTables.h"
#include "controls/help/DocumentationPage.h"
#include "controls/lists/PopupList.h"
#include "controls/registry/ControlTreeTestHelpers.h"
#include "controls/standard/StandardControlsTestHelpers.h"
#include "controls/standard/YKnob.h"
#include "core/YException.h"
#include "core/YModule.h"
#include "gui/GuiSettings.h"
#include "core/YFileStream.h"
#include "gui/VirtualKeys.h"
#include "testsupport/TestData.h"
#include "core/testsupport/TextConversions.h"
#include "text/YElement.h"

namespace {

// Turns an element into its XML text, so that two saved states can be compared in one expectation.
// The string is built from pointer and size, so the stream's data needs no terminating zero.
std::string XmlOf(const YElement& element)
{
    YMemoryStream stream;
    element.WriteXML(stream);
    return std::string(reinterpret_cast<const char*>(stream.GetData()), size_t(stream.GetSize()));
}

// Counts calls without looking at the arguments. One handler fits the generator's setting events,
// the other the editor's OnChangeEvent, so a test can require that a gesture raised exactly one
// event and not merely some.
struct EventCounter : YEventReceiver {
    void OnSetting(EventArgument&) { ++settings; }
    void OnChange(ControlEventArgs&) { ++changes; }
    int32_t settings = 0;
    int32_t changes = 0;
};

// Gives each test a fresh editor as the client of the base fixture's window, with a counter
// already on its OnChangeEvent. The tests call Click, WheelValue or the events directly, so no
// pointer position is involved unless a test sets one.
class SignalGeneratorEditorTest : public standardtest::StandardControlTest {
protected:
    void SetUp() override
    {
        StandardControlTest::SetUp();
        editor = new SignalGeneratorEditor(window.get(), YString("oscillator"));
        window->SetClientControl(editor);
        // Connected after construction, so changes raised while the editor builds itself are not
        // counted and a test starts from zero.
        editor->OnChangeEvent.Connect(&counter, &EventCounter::OnChange);
    }
    void TearDown() override
    {
        // The mode is a global that some tests set to 1 or 2, and the key state may still hold
        // Ctrl. Both go back to zero here, even when a test ended early on a failed ASSERT,
        // because the next test's editor reads the mode while it is built.
        DocumentationMode = 0;
        Display().SetPointerKeyState(0);
        StandardControlTest::TearDown();
    }
    YSignalGenerator& Generator() { return *editor->generator; }
    YButton* Button(const char* id) { return dynamic_cast<YButton*>(editor->FindById(YString::FromLatin1(id))); }
    // The "Advanced" button, the client of its panel of the same name.
    YButton* AdvancedButton()
    {
        return dynamic_cast<YButton*>(editor->FindById(YString("Advanced"))->GetClientControl());
    }
    // Compares every 97th sample of the built wave with the table of one whole shape. The table is
    // unshifted and unmixed, so a wave still carrying a phase of 0.3, or lying between shapes at
    // 5.37, does not pass. It reads Wave and thus says nothing about settings that have not been
    // rebuilt yet.
    bool WaveIsShape(int32_t shape)
    {
        for (int32_t i = 0; i < WaveLength; i += 97)
            if (std::fabs(Generator().Wave[i] - ShapeTables[shape][i]) > 1e-5f)
                return false;
        return true;
    }
    // Calls the menu handler directly with default event arguments, then takes whatever popup the
    // module has registered. The result is null when no popup is registered or when it is not a
    // PopupList, so callers assert on it first.
    PopupList* OpenMenu()
    {
        ControlEventArgs args;
        editor->OnShapeMenu(args);
        return dynamic_cast<PopupList*>(module->popupWindow);
    }

    SignalGeneratorEditor* editor = nullptr;  // owned by the window
    EventCounter counter;
};

TEST_F(SignalGeneratorEditorTest, ANewEditorShowsTheSineInTheNormalModeWithItsDescriptorsBound)
{
    EXPECT_EQ(Generator().Mode, YSignalGenerator::ModeNormal);
    // Shapes are numbered from 0 to 15 and the value is the number of the shape, with 5 as the
    // sine. The knob can also rest between two whole shapes, hence the double.
    EXPECT_EQ(editor->shapeValue.GetValue(), 5.0);
    EXPECT_EQ(editor->customShapeDepthValue.GetValue(), 0.0);
    EXPECT_EQ(editor->stepDepthValue.GetValue(), 0.0);
    EXPECT_EQ(editor->smoothnessValue.GetValue(), 0.0);
    // Two members refer to one generator: generatorOwner holds it, and the plain pointer is the
    // short way to it that the tests use.
    EXPECT_EQ(editor->generatorOwner.get(), editor->generator);
    EXPECT_TRUE(editor->shapeModeButton->IsOn());
    EXPECT_FALSE(editor->harmonicsModeButton->IsOn());
    EXPECT_TRUE(editor->normalPage->IsVisible());
    EXPECT_FALSE(editor->harmonicsPage->IsVisible());
    EXPECT_TRUE(editor->convertButton->TestFlag(ControlFlag::Enabled));
    for (const auto& icon : editor->shapeMenuIcons)
        EXPECT_EQ(icon, nullptr) << "the menu's pictures wait for the menu";

    // The descriptors write the generator's edited settings, nothing else.
    editor->smoothnessValue.Binding.Assign(0.3);
    editor->customShapeDepthValue.Binding.Assign(0.2);
    editor->stepDepthValue.Binding.Assign(0.1);
    editor->shapeValue.Binding.Assign(7.5);
    EXPECT_EQ(Generator().Edited.Smoothness, 0.3);
    EXPECT_EQ(Generator().Edited.EnvelopeDepth, 0.2);
    EXPECT_EQ(Generator().Edited.StepDepth, 0.1);
    EXPECT_EQ(Generator().Edited.value, 7.5);
    // The shape was assigned 7.5 above, yet Working still holds the starting 5. Assigning through
    // a binding does not apply anything, and a control that skips the applying step would leave
    // the sound unchanged.
    EXPECT_EQ(Generator().Working.value, 5.0);
}

TEST_F(SignalGeneratorEditorTest, TheQuickShapeIconsAreTheirPicturesAtDoubleDensity)
{
    for (const YAlphaMask& icon : editor->quickShapeIcons) {
        ASSERT_TRUE(icon.HasPixels());
        EXPECT_EQ(icon.width, QuickShapeIconWidth);
        EXPECT_EQ(icon.height, QuickShapeIconHeight);
        // Density 2 means two mask pixels for each unit of layout, so the coordinates below are
        // mask pixels and not layout units.
        EXPECT_EQ(icon.density, 2);
    }
    // One period: the sine's line is high in the left half and low in the right half; the
    // rectangle's top row is opaque over its first half only.
    const YAlphaMask& sine = editor->quickShapeIcons[int32_t(QuickShape::Sine)];
    // Columns 8 and 24 stand for the two halves of the period. In row 2, near the top, the sine's
    // line is present on the left and absent on the right; the next probe finds the line in the
    // right half low down, at row 18.
    EXPECT_EQ(sine.At(8, 2), 255);
    EXPECT_EQ(sine.At(24, 2), 0);
    EXPECT_EQ(sine.At(22, 18), 255);
    const YAlphaMask& rectangle = editor->quickShapeIcons[int32_t(QuickShape::Rectangle)];
    EXPECT_EQ(rectangle.At(8, 1), 255);
    EXPECT_EQ(rectangle.At(24, 1), 0);
    // The fill between the curve and the axis is faint, outside it nothing.
    EXPECT_GT(rectangle.At(8, 6), 0);
    EXPECT_LT(rectangle.At(8, 6), 128);
    EXPECT_EQ(rectangle.At(24, 6), 0);
}

TEST_F(SignalGeneratorEditorTest, QuickShapeButtonsSetWholeShapesAndRebuildAtOnce)
{
    EventCounter shapeEvents;
    // Index 0 of SettingEvents belongs to the shape. The following indices are the custom shape's
    // depth, the step depth, the smoothing and, at 4, the phase.
    Generator().SettingEvents[0].Connect(&shapeEvents, &EventCounter::OnSetting);
    const struct {
        const char* button;
        int32_t shape;
    } cases[] = {{"tri", 1}, {"rect", 11}, {"saw", 13}, {"sin", 5}};
    for (const auto& c : cases) {
        // Starts every round between two shapes, so that each button has something to change.
        // Without this the sine button could pass on a value that was already 5 and a wave that
        // was already a sine.
        Generator().Edited.value = 5.37;
        Generator().ApplySettings();
        Generator().Rebuild();
        // Both counts are taken after the preparation, so events raised by applying 5.37 do not
        // enter the comparison, and the click must add exactly one to each.
        const int32_t changes = counter.changes;
        const int32_t events = shapeEvents.settings;
        Button(c.button)->Click(YPoint{0, 0});
        Pump();
        EXPECT_EQ(Generator().Edited.value, double(c.shape)) << c.button;
        EXPECT_EQ(Generator().Working.value, double(c.shape)) << c.button;
        EXPECT_TRUE(WaveIsShape(c.shape)) << c.button;
        EXPECT_EQ(shapeEvents.settings, events + 1) << c.button;
        EXPECT_EQ(counter.changes, changes + 1) << c.button;
    }
}

TEST_F(SignalGeneratorEditorTest, TheModeButtonsActAsOneChoice)
{
    YButton* harmonics = editor->harmonicsModeButton;
    harmonics->Click(YPoint{0, 0});
    Pump();
    EXPECT_EQ(Generator().Mode, YSignalGenerator::ModeHarmonics);
    EXPECT_TRUE(harmonics->IsOn());
    EXPECT_FALSE(editor->shapeModeButton->IsOn());
    EXPECT_TRUE(editor->harmonicsPage->IsVisible());
    EXPECT_FALSE(editor->normalPage->IsVisible());
    // Conversion makes sense only from the Normal mode, so the button is disabled together with
    // the page switch and enabled again on the way back.
    EXPECT_FALSE(editor->convertButton->TestFlag(ControlFlag::Enabled));

    // Pressing the current mode again changes nothing: the button stays on.
    harmonics->Click(YPoint{0, 0});
    Pump();
    EXPECT_EQ(Generator().Mode, YSignalGenerator::ModeHarmonics);
    EXPECT_TRUE(harmonics->IsOn());
    EXPECT_FALSE(editor->shapeModeButton->IsOn());

    // Returning goes through the other button. Pressing the active one a second time does not
    // toggle it off, so the two buttons never end up both off.
    editor->shapeModeButton->Click(YPoint{0, 0});
    Pump();
    EXPECT_EQ(Generator().Mode, YSignalGenerator::ModeNormal);
    EXPECT_TRUE(editor->normalPage->IsVisible());
    EXPECT_TRUE(editor->convertButton->TestFlag(ControlFlag::Enabled));
}

TEST_F(SignalGeneratorEditorTest, ConversionToHarmonicsSwitchesTheMode)
{
    editor->convertButton->Click(YPoint{0, 0});
    Pump();
    EXPECT_EQ(Generator().Mode, YSignalGenerator::ModeHarmonics);
    EXPECT_TRUE(editor->harmonicsModeButton->IsOn());
    EXPECT_FALSE(editor->convertButton->TestFlag(ControlFlag::Enabled));
    // Magnitudes[0] is the fundamental, so harmonic n is found at index n - 1. The tolerance of
    // 0.05 leaves room for the conversion's numerical error.
    EXPECT_NEAR(Generator().EditedHarmonics.Magnitudes[0], 1.0f, 0.05f) << "a sine is its fundamental";
}

TEST_F(SignalGeneratorEditorTest, RefreshEventsAndEnvelopeChangesBringThePanelInStep)
{
    // A change made elsewhere (another window) shows at the next refresh.
    Generator().Mode = YSignalGenerator::ModeHarmonics;
    // Mode is written straight into the generator, which tells nobody. The page changes only when
    // one of the following events is executed, and that shows which events bring the editor in
    // step.
    EventArgument args;
    // The event numbers run from 29 at index 0, so index 4 is event 33 and index 5 is event 34.
    Generator().RefreshEvents[0].ExecuteImmediately(args);  // event 29
    EXPECT_TRUE(editor->harmonicsPage->IsVisible());
    Generator().Mode = YSignalGenerator::ModeNormal;
    EnvelopeChangeArgs changed;
    // A change of the custom shape's envelope takes the same path as a refresh: the editor reads
    // the mode again and swaps the pages, though the envelope itself has nothing to do with the
    // mode.
    Generator().CustomShape.OnChange.ExecuteImmediately(changed);
    EXPECT_TRUE(editor->normalPage->IsVisible());
    Generator().Mode = YSignalGenerator::ModeHarmonics;
    Generator().RefreshEvents[4].ExecuteImmediately(args);  // event 33
    EXPECT_FALSE(editor->normalPage->IsVisible());
    Generator().Mode = YSignalGenerator::ModeNormal;
    Generator().RefreshEvents[5].ExecuteImmediately(args);  // event 34 repaints the view only
    // The mode is Normal again but its page is still hidden, which proves that event 34 did not
    // run the full refresh. Making that event update the pages would break this expectation.
    EXPECT_FALSE(editor->normalPage->IsVisible());
}

TEST_F(SignalGeneratorEditorTest, KnobChangesApplyRebuildAndReachTheGeneratorsEvents)
{
    // One counter per setting event, in the same order as the knobs below, so that knob i is
    // expected to raise event i.
    EventCounter events[4];
    for (int32_t i = 0; i < 4; ++i)
        Generator().SettingEvents[i].Connect(&events[i], &EventCounter::OnSetting);
    YKnob* knobs[] = {editor->shapeKnob, editor->customKnob, editor->stepKnob, editor->smoothKnob};
    for (int32_t i = 0; i < 4; ++i) {
        const int32_t changes = counter.changes;
        // The wheel amount 120 is one notch. On the Shape knob it adds 0.01 for each unit, so 5
        // becomes 5 + 1.2 = 6.2.
        knobs[i]->WheelValue(120, ValueEnd::Value);
        EXPECT_EQ(counter.changes, changes + 1) << i;
        // The counters run on through the loop. After knob 1, events 0 and 1 stand at one and
        // events 2 and 3 at zero; a knob that raised a neighbour's event, or its own twice, would
        // break the pattern.
        for (int32_t j = 0; j < 4; ++j)
            EXPECT_EQ(events[j].settings, j <= i ? 1 : 0) << "knob " << i << " event " << j + 1;
    }
    EXPECT_NEAR(Generator().Working.value, 6.2, 1e-9);
    // The smoothing moves much more finely: 0.00025 for each wheel unit, so one notch gives 0.03.
    EXPECT_NEAR(Generator().Working.Smoothness, 0.00025 * 120, 1e-9);

    // The view's phase edits go the same way, to event 5.
    EventCounter phaseEvents;
    Generator().SettingEvents[4].Connect(&phaseEvents, &EventCounter::OnSetting);
    ControlMessage wheel;
    wheel.type = MessageWheel;
    wheel.wheelDelta = 120;
    // The message goes straight to the view's handler, without the window's routing. One notch is
    // 0.01 of a period, and the phase arrives in Working without a separate call, as with the
    // knobs.
    editor->shapeView->OnMessage(wheel);
    EXPECT_NEAR(Generator().Working.Phase, 0.01, 1e-12);
    EXPECT_EQ(phaseEvents.settings, 1);
}

TEST_F(SignalGeneratorEditorTest, ALoadedPresetReachesTheKnobsAndTheEditorsOwner)
{
    // The element carries just two attributes. Its name differs from the generator's own, so
    // applying it does not depend on the element's name.
    YElement preset(YString("Preset"));
    preset.SetAttribute("value", 11);
    preset.SetAttribute("Smoothness", 0.5);
    ASSERT_TRUE(Generator().Presets.ApplyPreset(preset, editor));
    Pump();
    EXPECT_EQ(editor->shapeValue.GetValue(), 11.0);
    EXPECT_EQ(editor->smoothnessValue.GetValue(), 0.5);
    EXPECT_EQ(Generator().Working.Smoothness, 0.5) << "applied and rebuilt";
    // Two settings changed, but the owner is told once for the whole preset and not once for each
    // attribute.
    EXPECT_EQ(counter.changes, 1);
}

// ---------------------------------------------------------------------------------------------
// The shape menu
// ---------------------------------------------------------------------------------------------

TEST_F(SignalGeneratorEditorTest, TheShapeMenuListsTheSixteenShapesInFourColumnsAndDrawsOnce)
{
    // Opening the menu also creates its pictures, which are null until then; the expectations on
    // shapeMenuIcons below depend on this call.
    PopupList* menu = OpenMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->GetId(), YString("Menu"));
    ASSERT_EQ(menu->GetItems()->GetCount(), 16);
    EXPECT_EQ(menu->GetColumns(), 4);
    const char* firstRow[] = {"Exponential", "Triangle", "Sine power 8", "Sine power 4"};
    for (int32_t i = 0; i < 16; ++i) {
        PopupListItem* item = menu->GetItems()->At(i);
        // The entry's id equals the shape's number, which is the value ChooseShape takes.
        // Reordering the entries without their ids would select other shapes.
        EXPECT_EQ(item->id, i);
        EXPECT_EQ(item->painter.GetText(), YString::FromLatin1(GetShapeName(i)));
        if (i < 4) {
            EXPECT_EQ(item->painter.GetText(), YString::FromLatin1(firstRow[i]));
        }
        ASSERT_NE(editor->shapeMenuIcons[i], nullptr);
        // The picture is asked for as 60 by 40 and includes both end columns and both end rows,
        // which gives 61 by 41 pixels.
        EXPECT_EQ(editor->shapeMenuIcons[i]->width, 61);
        EXPECT_EQ(editor->shapeMenuIcons[i]->height, 41);
    }
    // The plain pointers remember which bitmaps were made first. The editor keeps owning them, and
    // equal addresses after the second opening mean that they were kept and not drawn again.
    std::vector<const YBitmap*> drawn;
    for (const auto& icon : editor->shapeMenuIcons)
        drawn.push_back(icon.get());

    PopupList* second = OpenMenu();
    ASSERT_NE(second, nullptr);
    for (int32_t i = 0; i < 16; ++i)
        EXPECT_EQ(editor->shapeMenuIcons[i].get(), drawn[i]) << "a second opening draws nothing new";
}

TEST_F(SignalGeneratorEditorTest, TheShapeMenuOpenedAtTheWorkAreasCornerStaysInside)
{
    platform::NativeMonitor monitor;
    monitor.bounds = platform::NativeRect{0, 0, 1600, 1000};
    monitor.workArea = platform::NativeRect{0, 0, 1500, 900};  // a panel at the right and the bottom
    monitor.primary = true;
    // The work area is smaller than the monitor by 100 pixels each way. A menu that kept to the
    // monitor's bounds only would still reach under the panel and fail.
    Display().SetMonitors({monitor});
    window->ShowWindow();
    Pump();
    // The pointer is 5 pixels from the work area's right and bottom ends. A menu more than 200
    // pixels wide cannot open to the right of it and must be moved left and up.
    Display().MovePointer({1495, 895});
    PopupList* menu = OpenMenu();
    ASSERT_NE(menu, nullptr);
    Pump();
    const YRect shown = NativeRect(*menu);
    // Checked first because an empty or squeezed rectangle would satisfy the four limits below
    // without showing a usable menu.
    EXPECT_GT(shown.x1, shown.x0 + 200) << "the menu has its four columns";
    EXPECT_GE(shown.x0, 0);
    EXPECT_GE(shown.y0, 0);
    EXPECT_LT(shown.x1, 1500);
    EXPECT_LT(shown.y1, 900);
}

TEST_F(SignalGeneratorEditorTest, ChoosingAShapeSetsItAndAnIndexOfAHundredChangesNothing)
{
    ASSERT_NE(OpenMenu(), nullptr);
    // Called directly in place of a click on the entry. One call sets the edited value, moves the
    // knob, rebuilds the wave and tells the owner once.
    editor->ChooseShape(11);
    EXPECT_EQ(Generator().Edited.value, 11.0);
    EXPECT_EQ(editor->shapeValue.GetValue(), 11.0);
    EXPECT_TRUE(WaveIsShape(11));
    EXPECT_EQ(counter.changes, 1);
    // A number past the sixteen shapes and a negative one are both ignored before anything is
    // written, so neither the value nor the owner's event count moves.
    editor->ChooseShape(100);
    editor->ChooseShape(-1);
    EXPECT_EQ(Generator().Edited.value, 11.0);
    EXPECT_EQ(counter.changes, 1);
}

TEST_F(SignalGeneratorEditorTest, CtrlWithARightClickOnTheViewResetsThePhaseWithoutAMenu)
{
    EventCounter phaseEvents;
    Generator().SettingEvents[4].Connect(&phaseEvents, &EventCounter::OnSetting);
    // The phase is applied and built into the wave first. The later comparison with the unshifted
    // sine can then hold only if the reset also rebuilds.
    Generator().Edited.Phase = 0.3;
    Generator().ApplySettings();
    Generator().Rebuild();
    // The handler asks the display for the keys held, as the event arguments carry none here. The
    // state stays set for the rest of the test, which the double click on the knob relies on.
    Display().SetPointerKeyState(keystate::Ctrl);
    ControlEventArgs args;
    args.sender = editor->shapeView;
    editor->shapeView->RightClickEvent.ExecuteImmediately(args);
    EXPECT_EQ(module->popupWindow, nullptr);
    EXPECT_EQ(Generator().Edited.Phase, 0.0);
    EXPECT_EQ(Generator().Working.Phase, 0.0);
    EXPECT_TRUE(WaveIsShape(5));
    // The reset raises the phase event, index 4, and the owner's event once each, just like an
    // ordinary edit of the phase.
    EXPECT_EQ(phaseEvents.settings, 1);
    EXPECT_EQ(counter.changes, 1);
    // The same gesture on the Shape knob.
    Generator().Edited.Phase = 0.3;
    editor->shapeKnob->LeftDoubleClickEvent.ExecuteImmediately(args);
    EXPECT_EQ(Generator().Edited.Phase, 0.0);
    EXPECT_EQ(module->popupWindow, nullptr);
}

TEST(ShapePictureTest, TheRectangleFillsEachHalfFromTheMiddleRowAndItsCurveRunsAlongTheEdges)
{
    // This test has no fixture and creates no generator, so it must build the tables itself before
    // a picture can be drawn from them.
    BuildShapeTables();
    YBitmap picture;
    // Shape 11 is the rectangle, drawn in opaque black. The bitmap starts without a size and the
    // drawing gives it one.
    DrawShapePicture(picture, 11, 60, 40, 0xFF000000u);
    ASSERT_EQ(picture.width, 61);
    ASSERT_EQ(picture.height, 41);
    // The alpha is the top byte of the 32-bit pixel. The colour is black, so only the alpha tells
    // drawn pixels from empty ones.
    auto alpha = [&](int32_t x, int32_t y) { return picture.At(x, y) >> 24; };
    // Three columns of the first half, where the rectangle is high. Its fill runs from the top to
    // the middle row, 20; rows 20 and 21 are not checked, since the edge of the fill lies there.
    for (int32_t x : {5, 15, 25}) {
        for (int32_t y = 1; y <= 19; ++y)
            EXPECT_GE(alpha(x, y), 60u) << x << "," << y;
        for (int32_t y = 22; y <= 39; ++y)
            EXPECT_EQ(alpha(x, y), 0u) << x << "," << y;
        EXPECT_EQ(alpha(x, 0), 255u) << "the curve along row 0 at column " << x;
    }
    // The second half mirrors the first: the curve is on the last row, 40, and the fill reaches up
    // to the middle. Here rows 19 and 20 are left out as the edge.
    for (int32_t x : {35, 45, 55}) {
        for (int32_t y = 1; y <= 18; ++y)
            EXPECT_EQ(alpha(x, y), 0u) << x << "," << y;
        for (int32_t y = 21; y <= 39; ++y)
            EXPECT_GE(alpha(x, y), 60u) << x << "," << y;
        EXPECT_EQ(alpha(x, 40), 255u) << "the curve along row 40 at column " << x;
    }
    // The fill is translucent: a quarter of the colour's alpha.
    EXPECT_LT(alpha(15, 10), 128u);
}

// ---------------------------------------------------------------------------------------------
// Window state
// ---------------------------------------------------------------------------------------------

TEST_F(SignalGeneratorEditorTest, TheStateKeepsTheGeneratorUnderAValueChildAndLoadsWithARebuild)
{
    Generator().Edited.value = 11;
    Generator().Edited.Smoothness = 0.25;
    Generator().ApplySettings();
    YElement state(YString("state"));
    EXPECT_TRUE(editor->SaveWindowState(state));
    // The generator's settings go into a child called "value" and not onto the state element
    // itself, where they could collide with the window's own attributes.
    ASSERT_TRUE(state.HasSubItem(YString("value")));

    // A second editor with its own generator, so that what it shows after loading can only have
    // come from the element.
    SignalGeneratorEditor other(window.get(), YString("other"));
    other.LoadWindowState(state);
    EXPECT_EQ(other.generator->Edited.value, 11.0);
    EXPECT_EQ(other.generator->Working.Smoothness, 0.25);
    EXPECT_EQ(other.shapeValue.GetValue(), 11.0);

    // A state without a "value" child gets an empty one and reads the defaults.
    YElement empty(YString("state"));
    other.LoadWindowState(empty);
    EXPECT_TRUE(empty.HasSubItem(YString("value")));
    // The editor held the rectangle and a smoothing of 0.25 from the first load. Missing
    // attributes therefore put the defaults back and do not keep what was there before.
    EXPECT_EQ(other.generator->Working.value, 5.0);
    EXPECT_EQ(other.generator->Working.Smoothness, 0.0);
    for (int32_t i = 0; i < WaveLength; i += 97)
        EXPECT_NEAR(other.generator->Wave[i], ShapeTables[5][i], 1e-5f);
}

TEST_F(SignalGeneratorEditorTest, SettingsOutsideTheKnobsRangesReadAsTheKnobsShowThem)
{
    YElement state(YString("state"));
    YElement* value = state.GetOrAddSubItem(YString("value"));
    value->SetAttribute("value", 58);
    value->SetAttribute("EnvelopeDepth", 1.5);
    value->SetAttribute("StepDepth", -2);
    editor->LoadWindowState(state);
    // Values are limited on loading: 58 becomes 15, the last shape; a depth of 1.5 becomes 1 and
    // one of -2 becomes 0. Generator and knobs thus never disagree after a load.
    EXPECT_EQ(Generator().Edited.value, 15.0);
    EXPECT_EQ(Generator().Edited.EnvelopeDepth, 1.0);
    EXPECT_EQ(Generator().Edited.StepDepth, 0.0);

    // What is saved reads back the same.
    YElement saved(YString("state"));
    editor->SaveWindowState(saved);
    SignalGeneratorEditor other(window.get(), YString("other"));
    other.LoadWindowState(saved);
    YElement again(YString("state"));
    other.SaveWindowState(again);
    // Load followed by save must reproduce the text exactly. A limit applied on one side only, or
    // an attribute lost on the way, would show as a difference here.
    EXPECT_EQ(XmlOf(saved), XmlOf(again));
}

TEST_F(SignalGeneratorEditorTest, SavingIntoAnOlderStateLeavesNothingOfIt)
{
    // Save a Harmonics-mode generator with a custom sample and post-processing ...
    YSampleBuffer sample;
    sample.SetSize(1, 1024);
    // One full sine period over the 1024 samples of a single channel, enough to count as a loaded
    // custom sample.
    for (int32_t i = 0; i < 1024; ++i)
        sample.GetChannel(0)[i] = float(std::sin(2 * M_PI * i / 1024.0));
    Generator().SetCustomSample(sample);
    Generator().Edited.PostEnable = true;
    Generator().ConvertToHarmonics();
    YElement state(YString("state"));
    editor->SaveWindowState(state);
    // ... then clear the sample, switch to Normal and save into the same element.
    Generator().ClearCustomSample();
    Generator().Edited.PostEnable = false;
    Generator().Mode = YSignalGenerator::ModeNormal;
    Generator().ApplySettings();
    // The element still holds the earlier save. If saving only added or overwrote what is set now,
    // the old sample and the post-processing flag would survive in it and come back with the next
    // load.
    editor->SaveWindowState(state);

    SignalGeneratorEditor other(window.get(), YString("other"));
    other.LoadWindowState(state);
    EXPECT_EQ(other.generator->Mode, YSignalGenerator::ModeNormal);
    EXPECT_FALSE(other.generator->CustomSampleLoaded);
    EXPECT_FALSE(other.generator->Edited.PostEnable);
}

// ---------------------------------------------------------------------------------------------
// Help, reactivation, documentation
// ---------------------------------------------------------------------------------------------

TEST_F(SignalGeneratorEditorTest, TheHelpAttributeIsWrittenAlsoWithoutHelpAndCarriesTheGeneratorsText)
{
    YElement element;
    // Without any help text the attribute is still written, but empty, so a reader of the element
    // can count on finding it.
    editor->BuildHelpText(element);
    ASSERT_TRUE(element.HasAttribute("info"));
    EXPECT_TRUE(element.GetAttribute().ToText().IsEmpty());

    GetLibraryState().AddText(YString("F_SignalGenerator"), YString(" More."));
    editor->SetHelpText(YString("<name>Oscillator</name>"));
    YElement withHelp;
    editor->BuildHelpText(withHelp);
    // The text registered under the generator's name follows the editor's own help directly, with
    // no separator added; the space before "More." belongs to the registered text.
    EXPECT_EQ(withHelp.GetAttributeText("info"), YString("<name>Oscillator</name> More."));
    GetLibraryState().AddText(YString("F_SignalGenerator"), YString());
}

TEST_F(SignalGeneratorEditorTest, ReactivationShowsDepthsAndSmoothingButBuildsTheResetWave)
{
    // Shape and phase are moved away from their defaults and built, so the sine found afterwards
    // is the result of the reset and not of the initial state.
    Generator().Edited.value = 11;
    Generator().Edited.Phase = 0.5;
    Generator().ApplySettings();
    Generator().Rebuild();
    editor->Reactivate();
    EXPECT_EQ(Generator().Edited.EnvelopeDepth, 0.25);
    EXPECT_EQ(Generator().Edited.StepDepth, 0.25);
    EXPECT_EQ(Generator().Edited.Smoothness, 0.5);
    EXPECT_EQ(editor->smoothnessValue.GetValue(), 0.5);
    // Edited and Working differ on purpose from here on: the knobs show depths of 0.25 and a
    // smoothing of 0.5, while the wave is built from zero depths. The next call that applies the
    // settings would carry the shown values into the sound.
    EXPECT_EQ(Generator().Working.EnvelopeDepth, 0.0);
    EXPECT_EQ(Generator().Working.Smoothness, 0.0);
    EXPECT_EQ(Generator().Working.value, 5.0);
    EXPECT_TRUE(WaveIsShape(5));
}

TEST_F(SignalGeneratorEditorTest, TheDocumentationHookLeavesTheNormalModeWithTheConvertedTable)
{
    Generator().Edited.value = 11;  // a rectangle: odd harmonics
    Generator().ApplySettings();
    Generator().Rebuild();
    // The documentation writer lays out and captures shown windows only.
    DocumentationMode = 1;
    window->ShowWindow();
    Pump();
    testsupport::TempFolder images;
    YMemoryStream stream;
    DocumentationContext context;
    context.stream = &stream;
    context.imagesFolder = testsupport::FromUtf8(images.Path());
    editor->DocumentSubWindows(context);
    EXPECT_EQ(Generator().Mode, YSignalGenerator::ModeNormal);
    EXPECT_TRUE(editor->normalPage->IsVisible());
    EXPECT_FALSE(editor->harmonicsPage->IsVisible());
    // Index 2 is the third harmonic. A sine has none, while a rectangle's is about a third of its
    // fundamental, so a value above 0.1 shows that the converted table was kept after the mode
    // went back.
    EXPECT_GT(Generator().EditedHarmonics.Magnitudes[2], 0.1f) << "the third harmonic of the rectangle stays";

    // A page that cannot be written (the window closed) still ends in the Normal mode.
    window->HideWindow();
    DocumentationContext closed;
    closed.stream = &stream;
    closed.imagesFolder = context.imagesFolder;
    // Writing the page fails by exception for a hidden window. The mode must be put back on that
    // way out too, or the editor would be left on its Harmonics page.
    EXPECT_THROW(editor->DocumentSubWindows(closed), YException);
    EXPECT_EQ(Generator().Mode, YSignalGenerator::ModeNormal);
    EXPECT_TRUE(editor->normalPage->IsVisible());
}

TEST_F(SignalGeneratorEditorTest, DocumentationModeTwoConnectsNoDocumentationHandlers)
{
    // Walks the whole control tree with its own stack and adds up the handlers on the documenting
    // buttons. The order of the visit does not matter for a sum.
    auto documentHandlers = [](SignalGeneratorEditor& e) {
        int32_t count = 0;
        std::vector<YControl*> stack{&e};
        while (!stack.empty()) {
            YControl* c = stack.back();
            stack.pop_back();
            if (auto* button = dynamic_cast<DocumentingButton*>(c))
                count += button->DocumentEvent.GetHandlerCount();
            for (int32_t i = 0; i < c->GetChildren().GetCount(); ++i)
                stack.push_back(c->GetChildren()[i]);
        }
        return count;
    };
    EXPECT_EQ(documentHandlers(*editor), 3) << "the two edit buttons and Advanced";
    // The harmonics page offers its own event for the Generator button's documentation, so this
    // handler is checked apart from the tree walk.
    EXPECT_EQ(editor->harmonics->DocumentGeneratorEvent.GetHandlerCount(), 1) << "Generator";
    // The mode is read while an editor is being built. It must be set before the next line, and
    // the editor of the fixture keeps the handlers it already has.
    DocumentationMode = 2;
    SignalGeneratorEditor quiet(window.get(), YString("quiet"));
    EXPECT_EQ(documentHandlers(quiet), 0);
    EXPECT_EQ(quiet.harmonics->DocumentGeneratorEvent.GetHandlerCount(), 0);
}

// ---------------------------------------------------------------------------------------------
// The registry
// ---------------------------------------------------------------------------------------------

TEST_F(SignalGeneratorEditorTest, TheRegistryBuildsTheEditorFromANode)
{
    // The registry must be in place before the window is built, since the node's name is looked up
    // in it to find the editor's type.
    controltree::TestRegistry registry(GetSignalGeneratorControlTypeProvisions());
    TestStyle plain;
    auto built = controltree::BuildWindow("<w><signalgeneratoreditor id=\"osc\"/></w>", plain);
    auto* made = dynamic_cast<SignalGeneratorEditor*>(built->FindById(YString("osc")));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->generator->Mode, YSignalGenerator::ModeNormal);
    EXPECT_EQ(made->Kind(), ControlKind::Display);
}

// ---------------------------------------------------------------------------------------------
// Tool windows
// ---------------------------------------------------------------------------------------------

class ToolWindowToggleTest : public standardtest::StandardControlTest {
protected:
    // Makes a factory that counts its calls, so a test can tell a window shown again from a new
    // one. The window leaves its unique_ptr through release(), and from then on the slot's plain
    // pointer stands for it, so the toggle functions must do the cleaning up.
    ToolWindowFactory Factory()
    {
        return [this]() -> YControl* {
            ++built;
            return MakeTestWindow(Root(), style, YString("tool"), YPoint{10, 10}, YPoint{200, 100}, YPoint{50, 40},
                                  window.get())
                .release();
        };
    }
    int32_t built = 0;
};

TEST_F(ToolWindowToggleTest, KeptWindowsOpenCloseAndComeBackTheSame)
{
    YControl* slot = nullptr;
    // An empty slot makes the factory run and the window show at once. Later calls find the slot
    // filled and only hide or show.
    ToggleKeptWindow(slot, Factory());
    ASSERT_NE(slot, nullptr);
    YControl* first = slot;
    EXPECT_TRUE(first->IsShownInTree(true));
    first->SetPosition(YPoint{33, 44});
    ToggleKeptWindow(slot, Factory());
    EXPECT_EQ(slot, first);
    EXPECT_FALSE(first->IsShownInTree(true));
    ToggleKeptWindow(slot, Factory());
    EXPECT_EQ(slot, first);
    EXPECT_TRUE(first->IsShownInTree(true));
    EXPECT_EQ(built, 1);
    // A window without a size is shown, never closed.
    first->SetSize(YPoint{0, 0});
    // The window is shown at this point, so an ordinary press would hide it. With a size of zero
    // it does not count as open, and the press shows it instead.
    ToggleKeptWindow(slot, Factory());
    EXPECT_TRUE(first->IsShownInTree(true));
    // Gets rid of the kept window for good and empties the slot, which the toggle itself never
    // does.
    DiscardToolWindow(slot);
    EXPECT_EQ(slot, nullptr);
}

TEST_F(ToolWindowToggleTest, FreshWindowsCloseWithTheSecondPressAndStartAnewWithTheThird)
{
    YControl* slot = nullptr;
    ToggleFreshWindow(slot, Factory());
    ASSERT_NE(slot, nullptr);
    EXPECT_TRUE(slot->IsShownInTree(true));
    // Closing a fresh window discards it and clears the slot. Nothing may hold on to its address,
    // as the third press builds another one.
    ToggleFreshWindow(slot, Factory());
    EXPECT_EQ(slot, nullptr);
    ToggleFreshWindow(slot, Factory());
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(built, 2);
    // A hidden window is replaced, not shown again.
    slot->HideWindow();
    ToggleFreshWindow(slot, Factory());
    ASSERT_NE(slot, nullptr);
    EXPECT_TRUE(slot->IsShownInTree(true));
    EXPECT_EQ(built, 3);
    // A collapsed window keeps counting as usable by its expanded size: the press closes it.
    slot->SetCollapsedSize(YPoint{200, 20});
    slot->SetCollapsed(true);
    // The collapsed height of 20 does not matter: the expanded size decides whether the window
    // counts as open, so this press closes it and the factory's count stays at 3.
    ToggleFreshWindow(slot, Factory());
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(built, 3);
}

TEST_F(ToolWindowToggleTest, AFactoryWithoutAWindowLeavesTheSlotEmpty)
{
    YControl* slot = nullptr;
    // Both functions must cope with a factory that returns null: they neither show anything nor
    // store a window. The slot is still null for the second call.
    ToggleKeptWindow(slot, [] { return static_cast<YControl*>(nullptr); });
    ToggleFreshWindow(slot, [] { return static_cast<YControl*>(nullptr); });
    EXPECT_EQ(slot, nullptr);
}

// The "edit" buttons of the custom shape and the steps: open, close, a new window.
TEST_F(SignalGeneratorEditorTest, TheEditButtonsOpenCloseAndOpenANewWindow)
{
    const struct {
        const char* panel;
        // A function and not a stored pointer, because the slot is emptied and refilled during the
        // test and must be read anew at each step. It also hides that one slot is a plain pointer
        // and the other a smart one.
        std::function<YControl*()> held;
    } cases[] = {
        {"Custom", [&] { return editor->customShapeWindow; }},
        {"Step", [&] { return static_cast<YControl*>(editor->stepSequencerWindow.get()); }},
    };
    for (const auto& c : cases) {
        // Both panels contain a button with the id "edit". Searching inside the named panel picks
        // the right one, where a search from the editor could return the other's.
        YButton* edit =
            dynamic_cast<YButton*>(editor->FindById(YString::FromLatin1(c.panel))->FindById(YString("edit")));
        ASSERT_NE(edit, nullptr) << c.panel;
        edit->Click(YPoint{0, 0});
        Pump();
        YControl* first = c.held();
        ASSERT_NE(first, nullptr) << c.panel;
        EXPECT_TRUE(first->IsShownInTree(true)) << c.panel;
        edit->Click(YPoint{0, 0});
        Pump();
        // The slot is empty after closing, so the window in first is gone and must not be used
        // below; the third press is checked through the slot.
        EXPECT_EQ(c.held(), nullptr) << c.panel;
        edit->Click(YPoint{0, 0});
        Pump();
        ASSERT_NE(c.held(), nullptr) << c.panel;
        EXPECT_TRUE(c.held()->IsShownInTree(true)) << c.panel;

        // The window's edits reach the wave and the editor's owner.
        Generator().Edited.StepDepth = 0.5;
        const int32_t changes = counter.changes;
        // Stands for an edit made in the tool window. The editor answers by applying the
        // generator's edited settings and passing one change on to its own owner.
        c.held()->ExecuteOnChange();
        EXPECT_EQ(Generator().Working.StepDepth, 0.5) << c.panel;
        EXPECT_EQ(counter.changes, changes + 1) << c.panel;
    }
    EXPECT_EQ(dynamic_cast<CustomShapeWindow*>(editor->customShapeWindow)->generator, editor->generator);
}

// "Advanced" and "Generator": open, close, and the same window again where it was.
TEST_F(SignalGeneratorEditorTest, AdvancedAndGeneratorShowTheSameWindowAgainOnTheThirdPress)
{
    const struct {
        const char* name;
        std::function<YButton*()> button;
        // A pointer to a member lets one loop read either slot from the editor at the time of the
        // check.
        YControl* SignalGeneratorEditor::*slot;
    } cases[] = {
        {"Advanced", [&] { return AdvancedButton(); }, &SignalGeneratorEditor::advancedWindow},
        {"Generator", [&] { return editor->harmonics->generatorButton; }, &SignalGeneratorEditor::harmonicsWindow},
    };
    for (const auto& c : cases) {
        YButton* button = c.button();
        ASSERT_NE(button, nullptr) << c.name;
        button->Click(YPoint{0, 0});
        Pump();
        YControl* first = editor->*c.slot;
        ASSERT_NE(first, nullptr) << c.name;
        EXPECT_TRUE(first->IsShownInTree(true)) << c.name;
        first->MoveWindowTo(YPoint{60, 70});
        // Reads the position back once the move is done, so the later comparison holds the window
        // to where it really was and not to the 60, 70 asked for.
        const YPoint where = first->GetPosition();
        button->Click(YPoint{0, 0});
        Pump();
        EXPECT_EQ(editor->*c.slot, first) << c.name;
        EXPECT_FALSE(first->IsShownInTree(true)) << c.name;
        button->Click(YPoint{0, 0});
        Pump();
        EXPECT_EQ(editor->*c.slot, first) << c.name << ": the same window";
        EXPECT_TRUE(first->IsShownInTree(true)) << c.name;
        EXPECT_EQ(first->GetPosition(), where) << c.name;
    }
    EXPECT_NE(dynamic_cast<AdvancedSettingsWindow*>(editor->advancedWindow), nullptr);
    EXPECT_NE(dynamic_cast<HarmonicsGeneratorWindow*>(editor->harmonicsWindow), nullptr);
}

// An analysis in the harmonics generator leaves the generator in the Harmonics mode: the
// editor's mode buttons and pages show it; an analysis in that mode changes no page.
TEST_F(SignalGeneratorEditorTest, AnAnalysisThatSwitchesToTheHarmonicsModeShowsTheHarmonicsPage)
{
    editor->harmonics->generatorButton->Click(YPoint{0, 0});
    Pump();
    auto* harmonics = dynamic_cast<HarmonicsGeneratorWindow*>(editor->harmonicsWindow);
    ASSERT_NE(harmonics, nullptr);
    YSampleBuffer& sample = Generator().AnalysisSample;
    // One channel of 9600 samples at 48000 Hz is 0.2 s. With 240 samples to a period that is 200
    // Hz and 40 full periods, rising from -0.8 to just under 0.8.
    sample.Configure(1, 48000.0, 9600, false);
    for (int32_t i = 0; i < 9600; ++i)
        sample.GetChannel(0)[i] = float((i % 240) / 120.0 - 1.0) * 0.8f;  // a saw of 200 Hz
    ASSERT_EQ(Generator().Mode, YSignalGenerator::ModeNormal);
    ASSERT_TRUE(editor->shapeModeButton->IsOn());

    MarkerChangeArgs moved;
    // Raises the marker's change event without moving the marker, which is enough to start an
    // analysis of the sample placed above. The analysis switches the generator's mode, and the
    // editor has to follow.
    harmonics->positionMarker.OnChange.ExecuteImmediately(moved);
    ASSERT_EQ(Generator().Mode, YSignalGenerator::ModeHarmonics);
    EXPECT_TRUE(editor->harmonicsModeButton->IsOn());
    EXPECT_FALSE(editor->shapeModeButton->IsOn());
    EXPECT_TRUE(editor->harmonicsPage->IsVisible());
    EXPECT_FALSE(editor->normalPage->IsVisible());

    harmonics->positionMarker.OnChange.ExecuteImmediately(moved);
    EXPECT_TRUE(editor->harmonicsPage->IsVisible()) << "again in the Harmonics mode";
}

TEST_F(SignalGeneratorEditorTest, DeletingTheEditorWithAllFourToolWindowsOpenDeletesThem)
{
    AdvancedButton()->Click(YPoint{0, 0});
    editor->harmonics->generatorButton->Click(YPoint{0, 0});
    for (const char* panel : {"Custom", "Step"})
        dynamic_cast<YButton*>(editor->FindById(YString::FromLatin1(panel))->FindById(YString("edit")))
            ->Click(YPoint{0, 0});
    Pump();
    ASSERT_NE(editor->advancedWindow, nullptr);
    ASSERT_NE(editor->harmonicsWindow, nullptr);
    ASSERT_NE(editor->customShapeWindow, nullptr);
    ASSERT_NE(editor->stepSequencerWindow, nullptr);
    // The flags live on the test's stack, outside the windows, so they can still be read after the
    // windows are gone.
    bool destroyed[4] = {};
    struct Watch : YEventReceiver {
        bool* flag = nullptr;
        void OnDestroyed(ControlEventArgs&) { *flag = true; }
    } watches[4];
    // The addresses are collected before the deletion because the slots disappear with the editor.
    // Afterwards only the flags are looked at, never these pointers.
    YControl* windows[] = {editor->advancedWindow, editor->harmonicsWindow, editor->customShapeWindow,
                           editor->stepSequencerWindow.get()};
    for (int32_t i = 0; i < 4; ++i) {
        watches[i].flag = &destroyed[i];
        windows[i]->DestroyedEvent.Connect(&watches[i], &Watch::OnDestroyed);
    }
    // The editor is detached from its window before it is deleted by hand. Otherwise the window
    // would still refer to it as its client and delete it a second time at the end.
    window->SetClientControl(nullptr);
    delete editor;
    editor = nullptr;
    Pump();
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_TRUE(destroyed[i]) << i;  // and the sanitizer sees each of them go once
}

}  // namespace
