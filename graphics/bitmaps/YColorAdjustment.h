#pragma once
// YColorAdjustment: the colour adjustment that the style gives to its images and that
// YBitmap::AdjustColors applies: colorize (the colour's alpha is the strength), then contrast and
// brightness, then hue and saturation. A record changes nothing when it is disabled or when every
// value is neutral (IsNeutral).

#include "graphics/base/DrawingTypes.h"

#include <cmath>
#include <cstdint>

struct YColorAdjustment {
    uint8_t enabled = 0;
    YColor colorizeColor = 0;  // alpha 0: no colorizing
    double brightness = 0;     // added brightness, in units of 255
    double contrast = 1;       // factor around 127
    double saturation = 0;     // S becomes S * (256 + lrint(saturation * 255)) / 256
    double hue = 0;            // shift in units of 255 on the 256-step hue circle
    uint8_t colorizeWithSaturation = 0;
    uint8_t colorizeWithBrightness = 0;
    int32_t colorizationAlgorithm = 0;  // the recolouring mode 0, 1 or 2

    bool IsNeutral() const noexcept
    {
        return enabled == 0 ||
               (ColorAlpha(colorizeColor) == 0 && std::fabs(brightness) < 1e-10 && std::fabs(contrast - 1) < 1e-10 &&
                std::fabs(saturation) < 1e-10 && std::fabs(hue) < 1e-10);
    }
};
