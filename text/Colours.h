#pragma once
// The framework's colour value: 32-bit 0xAARRGGBB with straight alpha (in memory the bytes are
// blue, green, red, alpha). Text form RRGGBBAA in hexadecimal; an 8-bit hue/saturation/value
// form whose hue circle is 256 steps (red 0, green 85, blue 170).

#include <cstdint>

#include "core/YString.h"

// Eight upper-case hexadecimal digits RRGGBBAA.
YString ColorToHex(uint32_t color);

// Hexadecimal digits from the first character up to the first other character. A text of
// exactly 8 characters is RRGGBBAA; any other length is RRGGBB (the low 24 bits) with alpha 255.
// Never fails.
uint32_t HexToColor(const YString& text);

// Hue, saturation and value of the colour's red, green and blue; alpha is ignored.
void RGBToHSV(uint32_t color, uint8_t& hue, uint8_t& saturation, uint8_t& value) noexcept;

// Writes red, green and blue of the colour from hue, saturation and value; its alpha byte stays.
void HSVToRGB(uint32_t& color, uint8_t hue, uint8_t saturation, uint8_t value) noexcept;

// The colorize operation: the pixel takes the hue of the colorize colour, its saturation
// (keepSaturation) or the pixel's saturation scaled by it, and the pixel's value, changed by the
// mode when adjustValue is set (0 "Full brightness", 1 "Linear brightness", 2 "Brightness only
// saturated"). The colorize colour's alpha is the strength of the blend; the pixel's own alpha
// never changes.
void AdjustColorHSV(uint32_t& pixel, uint32_t colorize, bool keepSaturation, bool adjustValue, int32_t mode) noexcept;

// Entry r * 36 + g * 6 + b (r, g, b 0..5) is the opaque colour 51r, 51g, 51b; entries 216..255
// are opaque white. The palette has 256 entries.
void FillWebPalette(uint32_t* palette) noexcept;
