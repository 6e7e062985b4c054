#pragma once
// Style settings: the user's choices that select and tune a style ("Style", "Resize",
// "ColorScheme", "SetDefaultColors", "InvertColors", "EnableUpperCase", "MainColor0" to
// "MainColor4"), carried as attributes of a settings element. These routines copy them into the
// package's definition root (where the definition reader takes them), write them back from a
// style's applied values, compare them with a style, and read the five main colours.
//
// The colour schemes are presets of the presets layer, above this one: it binds the lookup
// (BindColorSchemeLookup). Until bound, no scheme is found and the package's colours apply.

#include "core/YShortString.h"
#include "core/YString.h"
#include "graphics/base/DrawingTypes.h"

#include <cstdint>

class YElement;

constexpr int32_t StyleMainColorCount = 5;

// What a style holds of its applied settings.
struct StyleSettingValues {
    bool invertColors = false;
    bool enableUpperCase = true;
    YColor configuredMainColors[StyleMainColorCount] = {};
    double resize = 1.0;
    int32_t colorScheme = -1;  // negative: none
};

// The colour scheme lookup: fills preset with scheme number `scheme` of the style (its main
// colours and switches) and answers true, or answers false when the style has no such scheme.
// It may throw (a corrupt presets file): that counts as a missing scheme.
using ColorSchemeLookup = bool (*)(const YString& styleName, int32_t scheme, YElement& preset);
void BindColorSchemeLookup(ColorSchemeLookup lookup);  // null unbinds

// "ColorScheme" text: an optional '-', then the decimal digits up to the first other character
// (saturated to 32 bits); no digits give 0.
int32_t ParseColorScheme(const YString& text) noexcept;

// With "SetDefaultColors" on and a "ColorScheme": the scheme's attributes are merged into the
// settings, overwriting; a scheme that is missing or whose lookup fails removes "InvertColors"
// and the five main colours from the settings instead, so the package's own colours apply. A
// failing lookup is logged with its message and never stops the style.
void ApplyColorScheme(YElement& settings);

// Copies the settings into the package root: "Resize" (the text "1" when absent),
// "InvertColors" (0) and "EnableUpperCase" (1) as integers, the main colours present; answers the
// parsed "ColorScheme". Applies the colour scheme to the settings first.
int32_t ApplySettingsToPackage(YElement& settings, YElement& packageRoot);

// Writes the applied values: the five main colours as colour text, the two switches, "Resize"
// and, when not negative, "ColorScheme". The style's name is the caller's to add.
void StoreStyleSettings(const StyleSettingValues& values, YElement& settings);

// True when the settings name the style (case ignored) with equal values: "Resize" within
// 1e-10, the switches both zero or both not, and each main colour given equal to the configured
// one. The colour scheme is applied to the settings first; "ColorScheme" itself is not compared.
bool SettingsMatch(const StyleSettingValues& values, const YString& styleName, YElement& settings);

// The five main colours of the element; an absent one is opaque middle grey (0xFF7F7F7F), an
// absent fifth the fourth with alpha 0.
void ReadMainColors(YElement& element, YColor (&colors)[StyleMainColorCount]);

// "MainColor0" .. "MainColor4".
const YKey& MainColorKey(int32_t index) noexcept;
