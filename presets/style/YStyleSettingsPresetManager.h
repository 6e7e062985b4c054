#pragma once
// A style's colour schemes as presets: YStyleSettingsPresetManager is a preset manager of the
// type "StyleSettings_" + the style's name (its ASCII letters and digits only, so "Dark Blue-2"
// keeps its schemes in "StyleSettings_DarkBlue2.presets"), whose target, YStyleSettingsPresetable,
// copies one scheme between a preset element and a textured style.
//
//     YStyleSettingsPresetManager schemes;
//     schemes.presetable.style = &style;          // before any caption, save or load
//     schemes.SetStyleName(YString("Zazi"));
//     schemes.LoadTopLevelPreset(2, scheme);      // the third scheme
//
// A scheme holds "MainColor0" to "MainColor4" (colour text, RRGGBBAA), "InvertColors" and
// "EnableUpperCase" (booleans). Loading writes the colours into the style's configured and
// effective main colours and the two switches; the style is not re-read here: the owner does
// that on the manager's PresetLoadedEvent. Saving asks for nothing and writes neither "name"
// nor "info". GUI thread only.

#include <cstdint>

#include "controls/YPresetable.h"
#include "presets/YPresetManager.h"

class YTexturedStylesBase;

class YStyleSettingsPresetable : public YPresetable {
public:
    // A caption is made from the scheme's colours, so a packed scheme is unpacked first.
    bool NeedsUnpackedCaption() const override { return true; }
    // The painter (made private) shows a strip of the five colours, each cellWidth x
    // cellHeight, alpha kept; its text stays as it was. True.
    bool GetPresetCaption(YElement& preset, YTextPainterPtr& painter, YControl* window) override;
    // The style's configured colours and switches; true. Nothing without a style.
    bool SavePreset(YElement& preset, int32_t count, YControl* window, bool quiet, YString& name) override;
    // Missing colours as ReadMainColors gives them, "InvertColors" 0 and "EnableUpperCase" 1
    // when missing; true. Nothing without a style.
    bool LoadPreset(YElement& preset, YControl* window) override;

    YTexturedStylesBase* style = nullptr;  // not owned
    int32_t cellWidth = 24;
    int32_t cellHeight = 24;
};

class YStyleSettingsPresetManager : public YPresetManager {
public:
    // Bound to its presetable under the type "StyleSettings" (no window, no explicit file).
    YStyleSettingsPresetManager();
    ~YStyleSettingsPresetManager() override;

    // The type "StyleSettings_" + the name's ASCII letters and digits; another type drops the
    // loaded tree.
    void SetStyleName(const YString& styleName);

    YStyleSettingsPresetable presetable;
};

// The preset type of a style's colour schemes.
YString StyleSettingsPresetType(const YString& styleName);
