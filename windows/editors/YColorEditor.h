#pragma once
// YColorEditor: the panel that edits one 0xAARRGGBB colour: rows of swatches, the HSV colour
// box, sliders of red, green, blue and alpha and of hue, saturation and value (with the radio
// buttons that choose the box's bar component), the hex text, the current colour beside the one
// the editor was opened with (a click on that one takes it back), and the commands "Random"
// (keeps the alpha) and "RandomizeWithAlpha". The layout type "coloreditor" builds one; a
// YColorSelectButton shows one in its modal window "ColorEditor".
//
//     auto* editor = new YColorEditor(window, YString("tint"), YValueBinding<uint32_t>(&tint));
//     editor->SetColor(YValueBinding<uint32_t>(0xFF336699u), ColorBoxUpdate::Yes, PreviousUpdate::Yes);
//     editor->ChangedEvent.Connect(owner, &Owner::OnTint);   // every change the user makes
//
// Rules:
// - The seven channels are integers 0..255 (default 128). Black keeps the hue and saturation
//   the channels had, a grey keeps the hue: the hue and saturation sliders do not jump when the
//   colour passes through them.
// - Every user action ends in SetColor and a posted change event (ChangedEvent, sender the
//   panel); SetColor itself posts nothing. Choosing the box's mode changes no colour.
// - Random colours come from the framework's random state (text/FrameworkRandom.h): four draws,
//   bits 16 to 23 of each, taken as alpha, blue, green and red; "Random" drops the alpha draw.
// - Presets: the panel is the target of a preset manager of type "ycolor", which lives in a
//   higher layer: it builds the manager, its bar and its Copy/Paste buttons through the hook
//   bound with SetColorEditorPresetHook. Without a hook the editor has none of them.
// - The window state holds "color" (RRGGBBAA) and no child states; it is read back only while
//   the content-state flag (savesubcontrolstate) is set.
//
// GUI thread only.

#include <array>
#include <cstdint>

#include "controls/standard/YCheckBox.h"
#include "controls/standard/YPanel.h"
#include "controls/values/IntegerValues.h"

class YColorBox;
class YColorLabel;
class YEdit;
class YLayout;
class YTracker;
class YColorEditor;

// Builds the preset manager of the editor (type "ycolor", the panel as its target), its preset
// bar and its clipboard buttons into the layout, and has every applied or pasted preset call the
// panel's PostChange. Called once by each editor's constructor while bound.
using ColorEditorPresetHook = void (*)(YColorEditor& panel, const YString& type, YLayout& layout);
// Binds the hook (null unbinds). The presets layer binds it at start-up.
void SetColorEditorPresetHook(ColorEditorPresetHook hook);
ColorEditorPresetHook GetColorEditorPresetHook();

enum class ColorChannel : int32_t { Red = 0, Green, Blue, Alpha, Hue, Saturation, Value };
enum class ColorBoxUpdate : bool { No = false, Yes = true };
enum class PreviousUpdate : bool { No = false, Yes = true };
enum class RandomAlpha : bool { Keep = false, Draw = true };

class YColorEditor : public YPanel {
public:
    static constexpr int32_t ChannelCount = 7;

    // The whole content; the colour from the binding (own storage holding 0xFFFFFFFF when the
    // binding gives no variable and no value), shown as the current and the previous colour.
    YColorEditor(YControl* parent, const YString& id, const YValueBinding<uint32_t>& color);
    ~YColorEditor() override;

    // ----- YControl operations -------------------------------------------------------------
    // The control's properties, then "color" (box and previous colour updated).
    void LoadProperties(YElement& node) override;
    // ScaleX(32) x ScaleY(32).
    void GetContentSize(int32_t& width, int32_t& height) override;
    bool SaveWindowState(YElement& node) override;
    void LoadWindowState(YElement& node) override;
    // ----- presets -------------------------------------------------------------------------
    // A swatch of the preset's "value" as the caption's icon.
    bool GetPresetCaption(YElement& preset, YTextPainterPtr& painter, YControl* window) override;
    // "value": the current colour's hex text.
    bool SavePreset(YElement& preset, int32_t count, YControl* window, bool quiet, YString& name) override;
    // "value" becomes the colour (box updated, previous colour kept).
    bool LoadPreset(YElement& preset, YControl* window) override;

    // ----- the colour ----------------------------------------------------------------------
    // A binding to other storage binds the editor to it; an assigned own value is copied into
    // the storage in use; an unassigned one returns the editor to its own storage. Then the
    // channels, sliders, box (when asked), hex text and swatches show the colour. Posts nothing.
    void SetColor(const YValueBinding<uint32_t>& binding, ColorBoxUpdate box, PreviousUpdate previous);
    void SetColor(uint32_t value, ColorBoxUpdate box, PreviousUpdate previous);
    // The colour of the channels, (alpha << 24) + (red << 16) + (green << 8) + blue.
    uint32_t GetChannelColor() const;
    // The colour in the storage in use.
    uint32_t GetStoredColor() const { return color.Get(); }
    // The colour shown as "previous".
    uint32_t GetPreviousColor() const { return previous; }
    // A random colour as the commands make it, then the change event.
    void Randomize(RandomAlpha alpha);
    // Posts the change event (sender: the panel).
    void PostChange();

    // ----- the parts ------------------------------------------------------------------------
    YIntValue& Channel(ColorChannel channel) { return *channels[size_t(channel)]; }
    YTracker* Slider(ColorChannel channel) const { return sliders[size_t(channel)]; }
    YColorBox* Box() const { return box; }
    YEdit* HexEdit() const { return hex; }
    YColorLabel* CurrentSwatch() const { return current; }
    YColorLabel* PreviousSwatch() const { return previousSwatch; }
    // The radio buttons of hue, saturation and value.
    YCheckBox* ModeButton(int32_t index) const { return modeButtons[size_t(index)]; }

private:
    void BuildCommands();
    void BuildPresets();
    void BuildSwatches();
    void BuildChannelRows();
    void AddChannelSlider(YLayout& grid, ColorChannel channel);
    void BindColor(const YValueBinding<uint32_t>& binding);
    void ShowChannels(uint32_t value);
    void ShowInBox(uint32_t value);
    // The box's mode from the radio button that is on; both images again.
    void TakeModeFromGroup();

    void OnSwatchClicked(ControlEventArgs& args);
    void OnBoxChanged(ControlEventArgs& args);
    void OnRgbaSlider(ControlEventArgs& args);
    void OnHsvSlider(ControlEventArgs& args);
    void OnHexEntered(ControlEventArgs& args);
    void OnPreviousClicked(ControlEventArgs& args);
    void OnModeChanged(ControlEventArgs& args);
    void OnRandom(EventArgument& args);
    void OnRandomWithAlpha(EventArgument& args);
    // SetColor with the box updated and previous kept, then the change event.
    void Choose(uint32_t value);

    YValueBinding<uint32_t> color;
    uint32_t previous = 0xFFFFFFFFu;
    std::array<YIntValue*, ChannelCount> channels{};
    std::array<YTracker*, ChannelCount> sliders{};
    std::array<YCheckBox*, 3> modeButtons{};
    YRadioGroup modeGroup;
    YColorBox* box = nullptr;
    YEdit* hex = nullptr;
    YColorLabel* current = nullptr;
    YColorLabel* previousSwatch = nullptr;
};
