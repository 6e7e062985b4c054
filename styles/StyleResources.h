#pragma once
// The resource values a textured style derives from its definition root: the 50 metrics, the
// metric scale's "Resize", the ten colours (StyleColor: the named set 0..4 and its inverted
// counterpart 5..9), the state alphas and what they do to a colour, and the colour adaptation
// that keeps colours readable on the style's background. Pure computations over the definition tree, so
// the style object and its tests share them.

#include "graphics/base/DrawingTypes.h"
#include "graphics/drawing/DrawState.h"
#include "graphics/drawing/StyleVocabulary.h"

#include <cstdint>

class YElement;

// The alphas that scale a colour's alpha by draw state ("disabledalpha", "focusedalpha",
// "highlightedalpha", "clickedalpha" of the definition's "colors"); 1 when not given.
struct StyleStateAlphas {
    float disabled = 1.0f;
    float focused = 1.0f;
    float highlighted = 1.0f;
    float pressed = 1.0f;
};

// The definition's "Resize": 1.0 when absent, not finite or below 0.1.
double ReadResize(YElement& root);

// Each metric from the root attribute of its name (YVariant::ToInt) or its default
// (StyleMetricDefaults), scaled by ScaleX or ScaleY as the metric says (both use ScaleLength with the metric scale), then
// "DefLayoutSpace" + ScaleX(2) - 2 and an "AutoColorInvertLimit" of 0 read as 128.
void ReadStyleMetrics(YElement& root, double metricScale, int32_t (&metrics)[StyleMetricCount]);

// The value inversion of the main colours under "InvertColors": hue and saturation kept, the
// value (largest channel) m becomes 255 - m; black becomes white. Alpha stays.
YColor InvertColorValue(YColor color) noexcept;

// The colours of the definition: 0 and 1 (text and shape) with their inverted counterparts 5 and
// 6 from main colour 2 (or white and black when "NoColor2ForTextAndShapes" is not 0), then 2..4
// and 7..9 from the hue and saturation of "colors" "red", "green", "blue" with the value of
// colour 0 (normal set) and 128 (inverted set).
void ReadStyleColors(YElement& colorsElement, YColor mainColor2, int32_t noColor2ForTextAndShapes,
                     YColor (&colors)[StyleColorCount]);

// The four state alphas of "colors" (floats; 1 when absent).
StyleStateAlphas ReadStateAlphas(YElement& colorsElement);

// The product of the alphas that apply to the draw state (disabled when not enabled).
float StateFactor(const StyleStateAlphas& alphas, uint8_t drawState) noexcept;

// The colour with its alpha multiplied by the factor, the integer part clamped to 0..255 (a
// factor that is not a number gives alpha 0).
YColor ApplyStateFactor(YColor color, float factor) noexcept;

// AdaptColor's rule after the state factor: bright = (the shape colour's value >= 129) XOR
// inverted; a colour whose value lies 140 or more from the target (255 bright, else 0) is moved
// to saturation at most 128 and value 255 (bright) or 96; alpha kept.
YColor AdaptColorToBackground(YColor color, YColor shapeColor, bool inverted) noexcept;
