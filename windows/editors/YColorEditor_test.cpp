/*
 * Drives a shown colour editor the way a user would, by clicks, key messages, slider changes and
 * command presses, and compares the stored colour with the channels, hex text, swatches and box.
 * Changes are posted, not sent, so the tests call Settle before they read the change count.
 * Colours set by code serve as silent set-up between user actions. The preset hook is global to
 * the program, so the fixture unbinds it after each test.
 */
#include "windows/editors/YColorEditor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/YControlAttachment.h"
#include "controls/layouts/YLineLayouts.h"
#include "controls/standard/YEdit.h"
#include "controls/standard/YLabel.h"
#include "controls/standard/YTracker.h"
#include "graphics/bitmaps/YBitmap.h"
#include "graphics/drawing/RecordingDrawer.h"
#include "graphics/text/TextPainter.h"
#include "gui/VirtualKeys.h"
#include "text/Colours.h"
#include "text/FrameworkRandom.h"
#include "text/YElement.h"
#include "windows/editors/EditorTestHelpers.h"
#include "windows/editors/YColorBox.h"
#include "windows/editors/YColorSelectButton.h"

namespace {

using editortest::EditorTest;

// The editor's swatches in creation order: nine greys, then four rows of twenty hues.
std::vector<YColorSelectButton*> SwatchesOf(YControl& editor)
{
    std::vector<YColorSelectButton*> found;
    // Only the colour swatches pass the cast. Their order is kept, since the tests address
    // swatches by index.
    for (YButton* button : standardtest::ButtonsOf(editor))
        if (auto* swatch = dynamic_cast<YColorSelectButton*>(button))
            found.push_back(swatch);
    return found;
}

class ColorEditorTest : public EditorTest {
protected:
    void TearDown() override
    {
        // A hook left bound would be called by the editors of later tests and add a layout to
        // them.
        SetColorEditorPresetHook(nullptr);
        EditorTest::TearDown();
    }
    // The start value is passed as an own value, so the editor keeps its own storage and also
    // shows the value as the previous colour.
    YColorEditor* ShownEditor(uint32_t start = 0xFF3366CCu)
    {
        auto* editor = Show(new YColorEditor(window.get(), YString("editor"), YValueBinding<uint32_t>(start)));
        changes.Connect(editor->ChangedEvent);
        return editor;
    }
    int32_t ChannelValue(YColorEditor& editor, ColorChannel channel) { return editor.Channel(channel).GetValue(); }
    void Click(YControl& control)
    {
        const YPoint centre{control.GetSize().x / 2, control.GetSize().y / 2};
        Press(control, centre.x, centre.y);
        Release(control, centre.x, centre.y);
        Settle();
    }
    void PressEnterIn(YControl& control)
    {
        control.SetFocus();
        RouteControlMessage(window.get(), MessageKeyDown, 0, 0, 0, vk::Enter);
        RouteControlMessage(window.get(), MessageKeyUp, 0, 0, 0, vk::Enter);
        Settle();
    }
    // Returns null when no command has the id. The tests run the command's press event directly,
    // so its handler has finished when the call returns.
    YControlAttachment* Command(YColorEditor& editor, const char* id)
    {
        for (int32_t i = 0; i < editor.GetControlAttachments().GetCount(); ++i)
            if (editor.GetControlAttachments()[i]->id == YString::FromLatin1(id))
                return editor.GetControlAttachments()[i];
        return nullptr;
    }
    EventCounter changes;
};

// Black and grey have no hue to compute, so the expected values are the ones the channels held
// before. The start colour must give a hue and saturation other than zero, or a reset to 0 would
// go unnoticed.
TEST_F(ColorEditorTest, BlackKeepsHueAndSaturationAndGreysKeepTheHue)
{
    YColorEditor* editor = ShownEditor();
    const int32_t hue = ChannelValue(*editor, ColorChannel::Hue);
    const int32_t saturation = ChannelValue(*editor, ColorChannel::Saturation);
    ASSERT_NE(hue, 0);
    ASSERT_NE(saturation, 0);

    editor->SetColor(0xFF000000u, ColorBoxUpdate::Yes, PreviousUpdate::No);
    EXPECT_EQ(ChannelValue(*editor, ColorChannel::Value), 0);
    EXPECT_EQ(ChannelValue(*editor, ColorChannel::Hue), hue);
    EXPECT_EQ(ChannelValue(*editor, ColorChannel::Saturation), saturation);
    EXPECT_EQ(editor->Box()->Hue, hue);
    EXPECT_EQ(editor->Box()->Saturation, saturation);

    // 0x80 is 128 in all three components, which gives value 128 and saturation 0. The hue still
    // dates from the start colour, two colours back.
    editor->SetColor(0xFF808080u, ColorBoxUpdate::Yes, PreviousUpdate::No);
    EXPECT_EQ(ChannelValue(*editor, ColorChannel::Value), 128);
    EXPECT_EQ(ChannelValue(*editor, ColorChannel::Saturation), 0);
    EXPECT_EQ(ChannelValue(*editor, ColorChannel::Hue), hue);
    EXPECT_EQ(editor->Box()->Hue, hue);
    EXPECT_EQ(ChannelValue(*editor, ColorChannel::Red), 128);
    EXPECT_EQ(ChannelValue(*editor, ColorChannel::Alpha), 255);
    EXPECT_EQ(editor->GetChannelColor(), 0xFF808080u);
    Settle();
    EXPECT_EQ(changes.count, 0);  // SetColor by code posts nothing
}

TEST_F(ColorEditorTest, EnterInTheHexEditSetsTheColourAndShowsEightUpperCaseDigits)
{
    // Six digits are RRGGBB and get alpha FF; eight digits end in the alpha, so "FF000080" is
    // stored as 0x80FF0000. Reading stops at the first character that is no hex digit: "12zz"
    // gives 0x12, the blue byte of an opaque colour.
    struct Case {
        const char* typed;
        uint32_t color;
        const char* shown;
    } cases[] = {
        {"FF0000", 0xFFFF0000u, "FF0000FF"}, {"FF000080", 0x80FF0000u, "FF000080"}, {"ff00aa", 0xFFFF00AAu, "FF00AAFF"},
        {"12zz", 0xFF000012u, "000012FF"},   {"", 0xFF000000u, "000000FF"},
    };
    YColorEditor* editor = ShownEditor();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        editor->HexEdit()->SetText(YString::FromLatin1(c.typed));
        // Cleared between setting the text and pressing Enter, so that each case counts its own
        // change alone.
        changes.count = 0;
        PressEnterIn(*editor->HexEdit());
        EXPECT_EQ(editor->GetStoredColor(), c.color);
        EXPECT_EQ(editor->GetChannelColor(), c.color);
        EXPECT_EQ(editor->HexEdit()->GetText().ToUTF8StdString(), c.shown);
        EXPECT_EQ(editor->CurrentSwatch()->Color, c.color);
        // Typed colours leave the previous colour alone, so it is still the start colour after
        // every case.
        EXPECT_EQ(editor->GetPreviousColor(), 0xFF3366CCu);
        EXPECT_EQ(changes.count, 1);
    }
}

TEST_F(ColorEditorTest, GreySwatchResetsAlphaAndRandomKeepsIt)
{
    YColorEditor* editor = ShownEditor(0x64112233u);
    // 0x64 is 100, an alpha that differs from the swatch's 255, so the reset below can be seen.
    ASSERT_EQ(ChannelValue(*editor, ColorChannel::Alpha), 100);
    const auto swatches = SwatchesOf(*editor);
    ASSERT_EQ(swatches.size(), 9u + 80u);
    // Index 4 is the middle grey, 127 or 0x7F in each component. A swatch sets the whole colour,
    // alpha included.
    Click(*swatches[4]);
    EXPECT_EQ(editor->GetStoredColor(), 0xFF7F7F7Fu);
    EXPECT_EQ(changes.count, 1);

    editor->SetColor(0x64112233u, ColorBoxUpdate::Yes, PreviousUpdate::No);
    // A fixed random state makes the draw repeatable, so the check that the colour changed cannot
    // fail by chance.
    FrameworkRandom::SetState(12345);
    EventArgument press;
    Command(*editor, "Random")->pressEvent.ExecuteImmediately(press);
    EXPECT_EQ(editor->GetStoredColor() >> 24, 100u);
    EXPECT_NE(editor->GetStoredColor(), 0x64112233u);
}

TEST_F(ColorEditorTest, SwatchRowsHoldTheGreysAndTheHueRows)
{
    YColorEditor* editor = ShownEditor();
    const auto swatches = SwatchesOf(*editor);
    ASSERT_EQ(swatches.size(), 89u);
    const uint32_t greys[] = {0, 31, 63, 95, 127, 159, 191, 223, 255};
    // Multiplying by 0x10101 copies the grey into red, green and blue: 31 becomes 0x1F1F1F. The
    // sum adds the opaque alpha.
    for (size_t i = 0; i < 9; ++i)
        EXPECT_EQ(swatches[i]->GetColor(), 0xFF000000u + greys[i] * 0x10101u) << i;
    // Row 2 (V = 127), second half (saturation 127), hue of k = 3 is 76.
    YColor expected = 0xFF000000u;
    HSVToRGB(expected, 76, 127, 127);
    // Skips nine greys, two rows of twenty and the first ten of row 2, which gives index 9 + 40 +
    // 10 + 3 = 62.
    EXPECT_EQ(swatches[9 + 2 * 20 + 10 + 3]->GetColor(), expected);
    EXPECT_EQ(swatches[20]->GetMinClientSize().y, 32);
    EXPECT_EQ(swatches[20]->Kind(), ControlKind::NoBackground);
}

TEST_F(ColorEditorTest, RandomCommandsDrawAlphaBlueGreenRedInThatOrder)
{
    const uint64_t seed = 0x123456789ABCull;
    uint64_t state = seed;
    uint32_t draws[4];
    // Repeats the generator's steps by hand. The state after the fourth step is kept, to check
    // below that a command makes exactly four draws.
    for (uint32_t& draw : draws) {
        state = FrameworkRandom::Step(state);
        draw = uint32_t(state >> 16) & 0xFF;
    }
    // The first draw is the alpha and the last is the red, so draws 1 to 3 fill the colour from
    // its lowest byte upwards.
    const uint32_t withAlpha = (draws[0] << 24) | (draws[3] << 16) | (draws[2] << 8) | draws[1];
    YColorEditor* editor = ShownEditor(0x40000000u);

    FrameworkRandom::SetState(seed);
    EventArgument press;
    Command(*editor, "RandomizeWithAlpha")->pressEvent.ExecuteImmediately(press);
    EXPECT_EQ(editor->GetStoredColor(), withAlpha);
    EXPECT_EQ(FrameworkRandom::GetState(), state);

    // Puts the alpha back to 0x40, which the command before replaced. It posts no change, so the
    // count below stays at the two commands.
    editor->SetColor(0x40000000u, ColorBoxUpdate::Yes, PreviousUpdate::No);
    FrameworkRandom::SetState(seed);
    Command(*editor, "Random")->pressEvent.ExecuteImmediately(press);
    // The same seed gives the same red, green and blue as before; only the top byte comes from the
    // colour the editor had.
    EXPECT_EQ(editor->GetStoredColor(), (withAlpha & 0x00FFFFFFu) | 0x40000000u);
    EXPECT_EQ(FrameworkRandom::GetState(), state);  // the alpha draw is made all the same
    Settle();
    EXPECT_EQ(changes.count, 2);
    EXPECT_FALSE(Command(*editor, "Random")->helpText.IsEmpty());
}

TEST_F(ColorEditorTest, SlidersAndBoxChangeTheColour)
{
    YColorEditor* editor = ShownEditor(0x80102030u);
    // Stands in for a drag: the channel takes the new value first, then the slider reports the
    // change. Green goes from 0x20 to 0xEE and the other three bytes stay.
    editor->Channel(ColorChannel::Green).Binding.Assign(0xEE);
    editor->Slider(ColorChannel::Green)->ExecuteOnChange();
    EXPECT_EQ(editor->GetStoredColor(), 0x8010EE30u);
    EXPECT_EQ(editor->HexEdit()->GetText().ToUTF8StdString(), "10EE3080");

    editor->Channel(ColorChannel::Hue).Binding.Assign(0);
    editor->Channel(ColorChannel::Saturation).Binding.Assign(255);
    editor->Channel(ColorChannel::Value).Binding.Assign(255);
    // Only the value slider reports, yet all three channels count: hue 0 with full saturation and
    // value is pure red. The alpha stays 0x80.
    editor->Slider(ColorChannel::Value)->ExecuteOnChange();
    EXPECT_EQ(editor->GetStoredColor(), 0x80FF0000u);
    EXPECT_EQ(editor->Box()->Value, 255);

    // The box: the channels take its components; the colour keeps the alpha.
    YColorBox& box = *editor->Box();
    // The bar grows upwards, so component c lies at y = 255 - c, and hue 170 is at y = 85.
    Press(box, 300, 255 - 170);  // the bar of mode 0: hue 170 (blue)
    Release(box, 300, 255 - 170);
    Settle();
    EXPECT_EQ(ChannelValue(*editor, ColorChannel::Hue), 170);
    EXPECT_EQ(editor->GetStoredColor() >> 24, 0x80u);
    uint8_t h = 0, s = 0, v = 0;
    RGBToHSV(editor->GetStoredColor(), h, s, v);
    // The hue went through 8-bit red, green and blue and back, and rounding may move it by one.
    // The channel itself must hold exactly 170.
    EXPECT_NEAR(h, 170, 1);
    // Two slider reports and one box click. The press and release together make one change.
    EXPECT_EQ(changes.count, 3);
}

// The previous colour survives SetColor with PreviousUpdate::No. Taking it back is a user action,
// so it posts one change, while the SetColor before it posts none.
TEST_F(ColorEditorTest, PreviousSwatchTakesTheOpeningColourBack)
{
    YColorEditor* editor = ShownEditor(0xFF3366CCu);
    editor->SetColor(0xFF00FF00u, ColorBoxUpdate::Yes, PreviousUpdate::No);
    EXPECT_EQ(editor->PreviousSwatch()->Color, 0xFF3366CCu);
    EXPECT_NE(editor->PreviousSwatch()->LabelFlags & YColorLabel::Clickable, 0);
    ControlEventArgs click;
    editor->PreviousSwatch()->LeftClickEvent.ExecuteImmediately(click);
    EXPECT_EQ(editor->GetStoredColor(), 0xFF3366CCu);
    Settle();
    EXPECT_EQ(changes.count, 1);
}

// Turning one radio button on must turn the hue button off and redraw both box images, with no
// change to the colour and no event.
TEST_F(ColorEditorTest, ValueRadioChangesOnlyTheBox)
{
    YColorEditor* editor = ShownEditor(0xFF3366CCu);
    YCheckBox* valueRadio = editor->ModeButton(2);
    ASSERT_NE(valueRadio, nullptr);
    EXPECT_EQ(valueRadio->GetId().ToUTF8StdString(), "Valuelabel");
    EXPECT_EQ(editor->ModeButton(0)->GetState(), 1);
    valueRadio->Toggle();
    Settle();
    EXPECT_EQ(editor->Box()->Mode, ColorBoxMode::Value);
    EXPECT_EQ(valueRadio->GetState(), 1);
    EXPECT_EQ(editor->ModeButton(0)->GetState(), 0);
    EXPECT_EQ(editor->GetStoredColor(), 0xFF3366CCu);
    EXPECT_EQ(changes.count, 0);
    const YColorBox& box = *editor->Box();
    // In value mode the bar shows the value, and the field has the hue across and the saturation
    // upwards. For j = 100 both are read in row 155; field column 60 means hue 60.
    for (int32_t j : {0, 100, 255}) {
        YColor ramp = 0xFF000000u;
        HSVToRGB(ramp, box.Hue, box.Saturation, uint8_t(j));
        EXPECT_EQ(box.GetBarBitmap().Row(255 - j)[5], ramp) << j;
        YColor field = 0xFF000000u;
        HSVToRGB(field, 60, uint8_t(j), box.Value);
        EXPECT_EQ(box.GetFieldBitmap().Row(255 - j)[60], field) << j;
    }
}

struct HookRecord {
    int32_t calls = 0;
    YColorEditor* panel = nullptr;
    std::string type;
    YLayout* layout = nullptr;
};
// The hook is a plain function pointer and can carry no state of its own, so it records its
// arguments here.
HookRecord hookRecord;

void RecordingHook(YColorEditor& panel, const YString& type, YLayout& layout)
{
    ++hookRecord.calls;
    hookRecord.panel = &panel;
    hookRecord.type = type.ToUTF8StdString();
    hookRecord.layout = &layout;
}

// With the hook bound there is one layout more, and it comes first. Without it, the first of the
// seven layouts is already one the editor always builds.
TEST_F(ColorEditorTest, PresetHookIsCalledOnceWithTheTypeAndUnboundLeavesNoPresetBar)
{
    YColorEditor* unbound = ShownEditor();
    const int32_t layoutsUnbound = unbound->GetLayouts().GetCount();
    EXPECT_EQ(layoutsUnbound, 7);
    EXPECT_EQ(dynamic_cast<YSideLayout*>(unbound->GetLayouts()[0])->side, 2);

    // Cleared before the hook is bound, so the call count covers just the one constructor below.
    hookRecord = HookRecord();
    SetColorEditorPresetHook(&RecordingHook);
    auto* bound = new YColorEditor(window.get(), YString("bound"), YValueBinding<uint32_t>(0xFF000000u));
    EXPECT_EQ(hookRecord.calls, 1);
    EXPECT_EQ(hookRecord.panel, bound);
    EXPECT_EQ(hookRecord.type, "ycolor");
    ASSERT_EQ(bound->GetLayouts().GetCount(), layoutsUnbound + 1);
    EXPECT_EQ(hookRecord.layout, bound->GetLayouts()[0]);
    EXPECT_EQ(dynamic_cast<YSideLayout*>(hookRecord.layout)->side, 2);
}

// Saving does not depend on the flag, but loading does: the first load must leave the colour as it
// was. The second also replaces the previous colour.
TEST_F(ColorEditorTest, WindowStateHoldsTheColourAndIsReadOnlyWithTheContentFlag)
{
    YColorEditor* editor = ShownEditor(0x80112233u);
    EXPECT_FALSE(editor->TestFlag(ControlFlag::savesubcontrolstate));
    YElement state;
    EXPECT_TRUE(editor->SaveWindowState(state));
    EXPECT_EQ(state.GetAttributeText("color").ToUTF8StdString(), "11223380");

    YElement other;
    other.SetAttribute("color", YString("00FF00FF"));
    editor->LoadWindowState(other);
    EXPECT_EQ(editor->GetStoredColor(), 0x80112233u);
    editor->SetFlag(ControlFlag::savesubcontrolstate, true);
    editor->LoadWindowState(other);
    EXPECT_EQ(editor->GetStoredColor(), 0xFF00FF00u);
    EXPECT_EQ(editor->GetPreviousColor(), 0xFF00FF00u);
}

TEST_F(ColorEditorTest, PresetsStoreTheHexTextAndShowASwatch)
{
    YColorEditor* editor = ShownEditor(0x80112233u);
    YElement preset;
    YString name;
    EXPECT_TRUE(editor->SavePreset(preset, 0, nullptr, true, name));
    EXPECT_EQ(preset.GetAttributeText("value").ToUTF8StdString(), "11223380");

    YElement other;
    other.SetAttribute("value", YString("AABBCC"));
    EXPECT_TRUE(editor->LoadPreset(other, nullptr));
    EXPECT_EQ(editor->GetStoredColor(), 0xFFAABBCCu);
    // Unlike a loaded window state, a loaded preset keeps the previous colour, so the user can
    // still go back.
    EXPECT_EQ(editor->GetPreviousColor(), 0x80112233u);

    YTextPainterPtr caption;
    EXPECT_TRUE(editor->GetPresetCaption(other, caption, nullptr));
    const YTextPainter& painter = *caption;
    // The cast below is valid only for an attached bitmap, so any other kind has to end the test
    // here.
    ASSERT_EQ(painter.attachedKind, 2);
    auto* swatch = static_cast<YBitmap*>(painter.attached);
    EXPECT_EQ(swatch->width, 48);
    EXPECT_EQ(swatch->height, 24);
    EXPECT_EQ(swatch->Row(3)[7], 0xFFAABBCCu);
}

TEST_F(ColorEditorTest, FullyTransparentColourShowsNoSwatchColour)
{
    YColorEditor* editor = ShownEditor(0xFF3366CCu);
    editor->HexEdit()->SetText(YString("FF000000"));
    PressEnterIn(*editor->HexEdit());
    // The last two typed digits are the alpha, so the stored colour is red with alpha 0, not
    // opaque black.
    ASSERT_EQ(editor->GetStoredColor(), 0x00FF0000u);
    RecordingDrawer drawer;
    drawer.colors[StyleColor::Shape] = 0xFFFFFFFFu;
    // The shape colour is opaque here, yet the swatch must take its alpha from the edited colour:
    // 0 now, 0x80 further down.
    EXPECT_EQ(editor->CurrentSwatch()->SwatchColor(drawer) >> 24, 0u);
    EXPECT_EQ(editor->PreviousSwatch()->SwatchColor(drawer), 0xFF3366CCu);
    editor->SetColor(0x80FF0000u, ColorBoxUpdate::No, PreviousUpdate::No);
    EXPECT_EQ(editor->CurrentSwatch()->SwatchColor(drawer) >> 24, 0x80u);
}

TEST_F(ColorEditorTest, LayoutColourAndUnassignedBindingStartWhite)
{
    YValueBinding<uint32_t> none;
    // The binding now has neither a variable nor a value, the case in which the editor starts with
    // its own white.
    none.assigned = 0;
    YColorEditor white(window.get(), YString("w"), none);
    EXPECT_EQ(white.GetStoredColor(), 0xFFFFFFFFu);
    YElement node("coloreditor");
    node.SetAttribute("color", YString("01020304"));
    white.LoadProperties(node);
    // The attribute is RRGGBBAA, so its last byte, 04, becomes the top byte of the stored colour.
    EXPECT_EQ(white.GetStoredColor(), 0x04010203u);
    EXPECT_EQ(white.GetPreviousColor(), 0x04010203u);
    int32_t w = 0, h = 0;
    white.GetContentSize(w, h);
    EXPECT_EQ(w, 32);
    EXPECT_EQ(h, 32);
}

TEST_F(ColorEditorTest, EditorBindsToOutsideStorage)
{
    // Declared before the editor so that it outlives it; the editor writes to this variable on
    // every SetColor.
    uint32_t outside = 0xFF010203u;
    YColorEditor editor(window.get(), YString("e"), YValueBinding<uint32_t>(&outside));
    EXPECT_EQ(editor.GetStoredColor(), 0xFF010203u);
    editor.SetColor(0xFF0A0B0Cu, ColorBoxUpdate::Yes, PreviousUpdate::No);
    EXPECT_EQ(outside, 0xFF0A0B0Cu);
}

}  // namespace
