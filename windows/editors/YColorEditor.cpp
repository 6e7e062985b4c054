/*
 * Builds a colour editor panel and keeps its sliders, hex field, picker box and current-colour
 * swatch in step with one 32-bit ARGB colour. Most user actions turn their input into such a value
 * and pass it to Choose, which calls SetColor and posts ChangedEvent; changes from the box call
 * SetColor directly so that the box is left alone. SetColor stores the colour in the binding and
 * refreshes the displays from it. The channel values are shared by sliders and handlers, and their
 * hue and saturation outlive colours that define none, such as black.
 */
#include "windows/editors/YColorEditor.h"

#include "controls/YControlAttachment.h"
#include "controls/layouts/LineLayouts.h"
#include "controls/layouts/YFrameLayouts.h"
#include "controls/layouts/YGridLayout.h"
#include "controls/layouts/YLineLayouts.h"
#include "controls/standard/YEdit.h"
#include "controls/standard/YLabel.h"
#include "controls/standard/YTracker.h"
#include "graphics/bitmaps/YBitmap.h"
#include "graphics/text/TextPainter.h"
#include "text/Colours.h"
#include "text/FrameworkRandom.h"
#include "text/YElement.h"
#include "windows/editors/YColorBox.h"
#include "windows/editors/YColorSelectButton.h"

namespace {

constexpr int32_t SwatchHeight = 32;
constexpr int32_t SliderWidth = 64;
// Ten strong hues, one spacer and ten paler hues make up a grid row.
constexpr int32_t SwatchColumns = 21;
constexpr int32_t HuesPerRow = 10;
constexpr uint32_t OpaqueAlpha = 0xFF000000u;
constexpr const char* PresetType = "ycolor";

ColorEditorPresetHook presetHook = nullptr;

// Indexed by ColorChannel, so the order here must match it. The names serve both as captions and
// as slider ids.
const char* const ChannelNames[YColorEditor::ChannelCount] = {"Red", "Green",      "Blue", "Alpha",
                                                              "Hue", "Saturation", "Value"};

uint32_t FromHSV(uint8_t hue, uint8_t saturation, uint8_t value, uint32_t alpha)
{
    uint32_t result = alpha << 24;
    HSVToRGB(result, hue, saturation, value);
    return result;
}

uint8_t DrawByte()
{
    return uint8_t(FrameworkRandom::Draw() >> 16);
}

uint8_t ChannelByte(const YIntValue& value)
{
    return uint8_t(value.GetValue());
}

// A swatch of the editor's rows: its click selects its colour.
YColorSelectButton* AddSwatch(YControl& panel, YLayout& layout, uint32_t value)
{
    auto* swatch = new YColorSelectButton(&panel, YString(), YValueBinding<uint32_t>(value), ColorButtonKind::Swatch);
    swatch->SetMinClientSize(LayoutAxis::Y, SwatchHeight);
    swatch->SetControlType(ControlKind::NoBackground);
    layout.AddControl(swatch);
    return swatch;
}

// The swatch shows the colour as it is: a label takes an explicit colour of alpha 0 as "use the
// style's colour", so a fully transparent colour is shown at opacity 0 instead.
void ShowOnSwatch(YColorLabel& swatch, uint32_t value)
{
    swatch.Color = value;
    swatch.Opacity = (value >> 24) == 0 ? 0 : 255;
    swatch.Invalidate();
}

}  // namespace

// The hook is read while an editor is being constructed, so it has to be set before that; setting
// it later does not change editors that already exist.
void SetColorEditorPresetHook(ColorEditorPresetHook hook)
{
    presetHook = hook;
}

ColorEditorPresetHook GetColorEditorPresetHook()
{
    return presetHook;
}

// The order matters: the channels must exist before the sliders take them, the box before
// BuildChannelRows reads its mode, and the hex field and both swatches before SetColor writes to
// them.
YColorEditor::YColorEditor(YControl* parent, const YString& id, const YValueBinding<uint32_t>& binding)
    : YPanel(parent, id, PanelFrame::Shown)
{
    color.own = 0xFFFFFFFFu;
    // LoadWindowState restores the colour only while this flag is set, so by default a saved
    // colour is not loaded back.
    SetFlag(ControlFlag::savesubcontrolstate, false);
    for (int32_t i = 0; i < ChannelCount; ++i) {
        // AddChannelSlider later passes this object to its slider as Owned, while channels goes on
        // pointing to it for reading and writing.
        auto* value = new YIntValue(YValueBinding<int32_t>(255));
        value->Min = 0;
        value->Max = 255;
        value->Default = 128;
        value->OnRangeChanged();
        channels[size_t(i)] = value;
    }
    BuildCommands();
    BuildPresets();
    BuildSwatches();
    new YAbsoluteLayout(this, 0, 10, 0, 0);
    box = new YColorBox(this, YString("field"));
    box->ChangedEvent.Connect(this, &YColorEditor::OnBoxChanged);
    (new YSideLayout(this, SideLeft))->AddControl(box);
    BuildChannelRows();
    new YAbsoluteLayout(this, 10, 10, 10, 10);
    auto* swatches = new YStackLayout(this, StackHorizontal);
    current = new YColorLabel(this, YString("ColorBox"));
    previousSwatch = new YColorLabel(this, YString("ColorBoxPrevious"));
    previousSwatch->LabelFlags |= YColorLabel::Clickable;
    previousSwatch->LeftClickEvent.Connect(this, &YColorEditor::OnPreviousClicked);
    swatches->AddControl(current);
    swatches->AddControl(previousSwatch);
    // An own binding with assigned still 0 carries no colour, so the editor opens with opaque
    // white; anything else is used as given.
    SetColor(binding.IsOwn() && binding.assigned == 0 ? YValueBinding<uint32_t>(0xFFFFFFFFu) : binding,
             ColorBoxUpdate::Yes, PreviousUpdate::Yes);
}

YColorEditor::~YColorEditor() = default;

void YColorEditor::BuildCommands()
{
    auto* random = new YControlAttachment(YString("Random"), MakeTextPainter("Random", TextLayout::Left),
                                          ItemSwitch::Plain, BoolBinding());
    random->helpText = YString("<name><img icon=randomize> Random</name> button generates a random color without "
                               "changing the alpha channel (opacity).");
    random->pressEvent.Connect(this, &YColorEditor::OnRandom);
    AddAttachment(random);
    auto* withAlpha =
        new YControlAttachment(YString("RandomizeWithAlpha"), MakeTextPainter("Random with alpha", TextLayout::Left),
                               ItemSwitch::Plain, BoolBinding());
    withAlpha->helpText = YString("<name><img icon=randomize> Random with alpha</name> button generates a random "
                                  "color, including a random alpha channel (opacity).");
    withAlpha->pressEvent.Connect(this, &YColorEditor::OnRandomWithAlpha);
    AddAttachment(withAlpha);
}

void YColorEditor::BuildPresets()
{
    // The preset bar and the clipboard buttons belong to the presets layer; without it the
    // editor simply has none.
    if (presetHook == nullptr)
        return;
    auto* row = new YSideLayout(this, SideTop);
    presetHook(*this, YString::FromLiteral(PresetType), *row);
}

void YColorEditor::BuildSwatches()
{
    auto* greys = new YSideLayout(this, SideTop);
    for (uint32_t i = 0; i <= 8; ++i) {
        // Nine steps from 0 to 255: i = 4 gives 1020 >> 3 = 127, and the multiplication below
        // copies that byte into red, green and blue as 0x7F7F7F.
        const uint32_t grey = (i * 255) >> 3;
        AddSwatch(*this, *greys, OpaqueAlpha + grey * 0x10101u)
            ->ClickEvent.Connect(this, &YColorEditor::OnSwatchClicked);
    }
    auto* hues = new YGridLayout(this, SwatchColumns);
    for (int32_t w = 4; w >= 1; --w) {
        // Brightness falls from row to row: 255, 191, 127, 63.
        const uint8_t level = uint8_t((w * 255) >> 2);
        for (uint8_t saturation : {uint8_t(255), uint8_t(127)}) {
            if (saturation == 127) {
                auto* spacer = new YControl(this, YString());
                spacer->SetControlType(ControlKind::NoBackground);  // a gap, not a frame
                spacer->SetMinClientSize(YPoint{20, 1});
                spacer->SetLayoutRatio(YPoint{0, 0});
                hues->AddControl(spacer);
            }
            for (int32_t k = 0; k < HuesPerRow; ++k) {
                // Ten steps through the hue range: 0, 25, 51 and so on up to 229.
                const uint8_t hue = uint8_t((k * 255) / HuesPerRow);
                AddSwatch(*this, *hues, FromHSV(hue, saturation, level, 255))
                    ->ClickEvent.Connect(this, &YColorEditor::OnSwatchClicked);
            }
        }
    }
}

void YColorEditor::BuildChannelRows()
{
    auto* grid = new YGridLayout(this, 2);
    for (int32_t i = 0; i < ChannelCount; ++i) {
        const YString name = YString::FromLiteral(ChannelNames[i]);
        const auto channel = ColorChannel(i);
        if (channel < ColorChannel::Hue) {
            grid->AddControl(new YMultilineLabel(this, name + YString("label"),
                                                 MakeTextPainter(name, TextLayout::SingleLineVCenter)));
        } else {
            // Hue, saturation and value become 0, 1 and 2, the numbers of ColorBoxMode, which lets
            // TakeModeFromGroup turn a button's index straight into a mode.
            const int32_t index = i - int32_t(ColorChannel::Hue);
            auto* radio =
                new YCheckBox(this, name + YString("label"), MakeTextPainter(name, TextLayout::SingleLineVCenter),
                              YBinding<int8_t>(int8_t(index == int32_t(box->Mode) ? 1 : 0)));
            radio->BoxFlags |= YCheckBox::RadioButtonLook;
            radio->SetLayoutRatio(LayoutAxis::X, 0);
            modeGroup.Add(radio);
            radio->OnChangeEvent.Connect(this, &YColorEditor::OnModeChanged);
            modeButtons[size_t(index)] = radio;
            grid->AddControl(radio);
        }
        AddChannelSlider(*grid, channel);
    }
    hex = new YEdit(this, YString("hex"), YString(), EditKeyboardButton::None);
    hex->OnEnterEvent.Connect(this, &YColorEditor::OnHexEntered);
    AddLabeledControl(*this, YString("Hex"), *hex);
}

void YColorEditor::AddChannelSlider(YLayout& grid, ColorChannel channel)
{
    const auto index = size_t(channel);
    auto* slider = new YTracker(this, YString::FromLiteral(ChannelNames[index]), channels[index],
                                DescriptorOwnership::Owned, nullptr, DescriptorOwnership::Borrowed);
    slider->SetMinClientSize(LayoutAxis::X, SliderWidth);
    // Alpha goes with red, green and blue, since those four make up the colour directly; the other
    // three have to be converted first.
    if (channel < ColorChannel::Hue)
        slider->OnChangeEvent.Connect(this, &YColorEditor::OnRgbaSlider);
    else
        slider->OnChangeEvent.Connect(this, &YColorEditor::OnHsvSlider);
    sliders[index] = slider;
    grid.AddControl(slider);
}

// ----- the colour ------------------------------------------------------------------------------

void YColorEditor::BindColor(const YValueBinding<uint32_t>& binding)
{
    // An outside variable is adopted as the editor's binding. An own binding hands over just its
    // value, if one was assigned; otherwise color goes back to its own storage and the value held
    // there.
    if (!binding.IsOwn())
        color = binding;
    else if (binding.assigned != 0)
        color.Assign(binding.own);
    else
        color.variable = &color.own;
}

// Splits the colour over the seven channels. Components the colour does not define keep their
// earlier values: 0xFF808080 sets value 128 and saturation 0 but leaves the hue, and 0xFF000000
// sets value 0 and leaves both hue and saturation.
void YColorEditor::ShowChannels(uint32_t value)
{
    Channel(ColorChannel::Red).Binding.Assign(int32_t((value >> 16) & 0xFF));
    Channel(ColorChannel::Green).Binding.Assign(int32_t((value >> 8) & 0xFF));
    Channel(ColorChannel::Blue).Binding.Assign(int32_t(value & 0xFF));
    Channel(ColorChannel::Alpha).Binding.Assign(int32_t(value >> 24));
    uint8_t h = 0;
    uint8_t s = 0;
    uint8_t v = 0;
    RGBToHSV(value, h, s, v);
    Channel(ColorChannel::Value).Binding.Assign(v);
    if (v != 0) {
        Channel(ColorChannel::Saturation).Binding.Assign(s);
        if (s != 0)
            Channel(ColorChannel::Hue).Binding.Assign(h);
    }
    for (YTracker* slider : sliders)
        slider->Actualise();
}

// Starts from the channel values, so SetColor has to call ShowChannels first. For black or grey
// this keeps the box's hue, and for black its saturation too, instead of resetting them to 0.
void YColorEditor::ShowInBox(uint32_t value)
{
    box->Hue = ChannelByte(Channel(ColorChannel::Hue));
    box->Saturation = ChannelByte(Channel(ColorChannel::Saturation));
    box->Value = ChannelByte(Channel(ColorChannel::Value));
    uint8_t h = 0;
    uint8_t s = 0;
    uint8_t v = 0;
    RGBToHSV(value, h, s, v);
    box->Value = v;
    if (v != 0)
        box->Saturation = s;
    if (s != 0)
        box->Hue = h;
    box->UpdateBar();
    box->UpdateField();
    box->Invalidate();
}

// Changes the colour and its displays but posts no event; callers do that where the change is the
// user's. The value is read back after BindColor, so a newly bound variable is shown with what it
// already holds. previous follows only on PreviousUpdate::Yes, which the constructor and the
// property and state loading pass, so it keeps the starting colour while the user edits.
void YColorEditor::SetColor(const YValueBinding<uint32_t>& binding, ColorBoxUpdate update,
                            PreviousUpdate previousUpdate)
{
    BindColor(binding);
    const uint32_t value = color.Get();
    ShowChannels(value);
    if (update == ColorBoxUpdate::Yes)
        ShowInBox(value);
    hex->SetText(ColorToHex(value));
    ShowOnSwatch(*current, value);
    if (previousUpdate == PreviousUpdate::Yes) {
        previous = value;
        ShowOnSwatch(*previousSwatch, value);
    }
    Invalidate();
}

void YColorEditor::SetColor(uint32_t value, ColorBoxUpdate update, PreviousUpdate previousUpdate)
{
    SetColor(YValueBinding<uint32_t>(value), update, previousUpdate);
}

// Puts the colour together from the red, green, blue and alpha channels and ignores the other
// three. The mask keeps each part to one byte, so the additions cannot carry: alpha 255, red 16,
// green 32 and blue 48 give 0xFF102030.
uint32_t YColorEditor::GetChannelColor() const
{
    auto byte = [this](ColorChannel channel) { return uint32_t(channels[size_t(channel)]->GetValue()) & 0xFF; };
    return (byte(ColorChannel::Alpha) << 24) + (byte(ColorChannel::Red) << 16) + (byte(ColorChannel::Green) << 8) +
           byte(ColorChannel::Blue);
}

void YColorEditor::Randomize(RandomAlpha alpha)
{
    // Four bytes are drawn even when the alpha is kept, so both commands advance the generator
    // equally. Separate statements fix the order alpha, blue, green, red.
    const uint32_t a = DrawByte();
    const uint32_t b = DrawByte();
    const uint32_t g = DrawByte();
    const uint32_t r = DrawByte();
    const uint32_t keptAlpha = uint32_t(Channel(ColorChannel::Alpha).GetValue()) & 0xFF;
    const uint32_t newAlpha = alpha == RandomAlpha::Draw ? a : keptAlpha;
    Choose((newAlpha << 24) + (r << 16) + (g << 8) + b);
}

void YColorEditor::PostChange()
{
    ControlEventArgs args;
    args.sender = this;
    ChangedEvent.Post(&GetGlobalEventDispatcher(), args);
}

// The way in for a colour picked outside the box: the box is refreshed too, and previous stays so
// that its swatch can bring the old colour back.
void YColorEditor::Choose(uint32_t value)
{
    SetColor(value, ColorBoxUpdate::Yes, PreviousUpdate::No);
    PostChange();
}

// The index of the checked button is the mode; with none checked the mode stays. Both images are
// redrawn because a new mode puts other components on the bar and the field.
void YColorEditor::TakeModeFromGroup()
{
    for (size_t i = 0; i < modeButtons.size(); ++i)
        if (modeButtons[i]->GetState() != 0)
            box->Mode = ColorBoxMode(int32_t(i));
    box->UpdateBar();
    box->UpdateField();
    box->Invalidate();
}

// ----- the user's actions ----------------------------------------------------------------------

void YColorEditor::OnSwatchClicked(ControlEventArgs& args)
{
    // The handler is connected to the buttons made by AddSwatch, which makes the downcast valid.
    // The colour is then made opaque, whatever alpha the editor had before.
    auto* swatch = static_cast<YColorSelectButton*>(static_cast<YControl*>(args.sender));
    Choose(swatch->GetColor() | OpaqueAlpha);
}

void YColorEditor::OnBoxChanged(ControlEventArgs&)
{
    // The box's own components go in before SetColor works them out again from RGB. With
    // saturation 0, for instance, RGB holds no hue, and the hue channel then keeps what the box
    // had.
    Channel(ColorChannel::Hue).Binding.Assign(box->Hue);
    Channel(ColorChannel::Saturation).Binding.Assign(box->Saturation);
    Channel(ColorChannel::Value).Binding.Assign(box->Value);
    const uint32_t alpha = uint32_t(Channel(ColorChannel::Alpha).GetValue()) & 0xFF;
    // ColorBoxUpdate::No leaves the box alone, so components rounded on the way through RGB do not
    // shift its markers during a drag.
    SetColor(FromHSV(box->Hue, box->Saturation, box->Value, alpha), ColorBoxUpdate::No, PreviousUpdate::No);
    PostChange();
}

void YColorEditor::OnRgbaSlider(ControlEventArgs&)
{
    Choose(GetChannelColor());
}

void YColorEditor::OnHsvSlider(ControlEventArgs&)
{
    const uint32_t alpha = uint32_t(Channel(ColorChannel::Alpha).GetValue()) & 0xFF;
    Choose(FromHSV(ChannelByte(Channel(ColorChannel::Hue)), ChannelByte(Channel(ColorChannel::Saturation)),
                   ChannelByte(Channel(ColorChannel::Value)), alpha));
}

void YColorEditor::OnHexEntered(ControlEventArgs&)
{
    // SetColor then rewrites the text from the parsed colour, so the field ends up in the form
    // ColorToHex gives.
    Choose(HexToColor(hex->GetText()));
}

void YColorEditor::OnPreviousClicked(ControlEventArgs&)
{
    Choose(previous);
}

void YColorEditor::OnModeChanged(ControlEventArgs&)
{
    TakeModeFromGroup();
}

void YColorEditor::OnRandom(EventArgument&)
{
    Randomize(RandomAlpha::Keep);
}

void YColorEditor::OnRandomWithAlpha(EventArgument&)
{
    Randomize(RandomAlpha::Draw);
}

// ----- properties, state and presets -----------------------------------------------------------

void YColorEditor::LoadProperties(YElement& node)
{
    YPanel::LoadProperties(node);
    if (node.HasAttribute(YKey("color")))
        SetColor(HexToColor(node.GetAttributeText(YKey("color"))), ColorBoxUpdate::Yes, PreviousUpdate::Yes);
}

void YColorEditor::GetContentSize(int32_t& width, int32_t& height)
{
    YStyles* style = GetScaledStyle();
    width = style != nullptr ? style->ScaleX(32) : 32;
    height = style != nullptr ? style->ScaleY(32) : 32;
}

bool YColorEditor::SaveWindowState(YElement& node)
{
    YPanel::SaveWindowState(node);
    node.SetAttribute(YKey("color"), ColorToHex(GetChannelColor()));
    return true;
}

void YColorEditor::LoadWindowState(YElement& node)
{
    YPanel::LoadWindowState(node);
    if (!TestFlag(ControlFlag::savesubcontrolstate))
        return;
    const YString text = node.GetAttributeText(YKey("color"), ColorToHex(color.Get()));
    SetColor(HexToColor(text), ColorBoxUpdate::Yes, PreviousUpdate::Yes);
    // Brings the box in line with the mode buttons as they stand after the base class has loaded
    // its state.
    TakeModeFromGroup();
}

bool YColorEditor::GetPresetCaption(YElement& preset, YTextPainterPtr& painter, YControl*)
{
    const uint32_t value = HexToColor(preset.GetAttributeText(YKey("value")));
    YStyles* style = GetScaledStyle();
    const int32_t width = style != nullptr ? style->ScaleX(48) : 48;
    const int32_t height = style != nullptr ? style->ScaleY(24) : 24;
    auto* swatch = new YBitmap(width, height);
    swatch->Fill(value);
    painter = MakeTextPainter(swatch, FitPlacement::Centered);
    YTextPainter& edit = painter.Edit();
    edit.attachedKind = 2;
    edit.attached = swatch;
    // Hands the bitmap over to the painter, which is why it is not deleted here.
    edit.attachedOwned = 1;
    return true;
}

bool YColorEditor::SavePreset(YElement& preset, int32_t, YControl*, bool, YString&)
{
    preset.SetAttribute(YKey("value"), ColorToHex(GetChannelColor()));
    return true;
}

bool YColorEditor::LoadPreset(YElement& preset, YControl*)
{
    // previous is left alone, as in Choose, so its swatch still leads back to the colour it held
    // before the preset.
    SetColor(HexToColor(preset.GetAttributeText(YKey("value"))), ColorBoxUpdate::Yes, PreviousUpdate::No);
    return true;
}
