#pragma once
// How a style image is recoloured: toward the style's five main colours (once, when the style is
// read) and by a control's colorize colour (at every paint). ColorizationSettings holds the
// amounts of one image record, layer record or knob text; ReadColorizationSettings fills it from
// an element, taking every absent attribute from the defaults record of the enclosing level.
//
// The recolouring of one colour is AdjustColorHSV (text/Colours.h): the colour takes the
// target's hue, its saturation by the saturation rule, its value changed by the algorithm when
// the brightness flag is set, mixed with the original by the target's alpha; the colour's own
// alpha never changes. None of these functions throws except where noted.

#include "core/KeywordSwitch.h"
#include "core/YString.h"
#include "graphics/base/DrawingTypes.h"

#include <cstdint>

class ImageStyleContext;
class YElement;

// The value rules of the brightness flag.
enum ColorizationAlgorithm : int32_t {
    FullBrightness = 0,
    LinearBrightness = 1,
    BrightnessOnlySaturated = 2,
};

struct ColorizationSettings {
    uint8_t colorToMain[5] = {};      // amount by which main colour i tints the colour
    uint8_t rectColorToMain[5] = {};  // the same for the rectangle colour
    int32_t colorizeAmount = 0;       // by the control's colorize colour; 0 or less: off; low 8 bits used
    int32_t rectColorizeAmount = 0;
    uint8_t colorizeWithSaturation = 1;   // main-colour tints take the target's saturation
    uint8_t colorizeWithSaturation2 = 1;  // the same flag for the colorize operations
    uint8_t colorizeWithBrightness = 1;   // the algorithm changes the value
    int32_t algorithm = FullBrightness;
};

// The attributes are the prefix followed by "changecolortomain0".."4", "changerectcolortomain0"
// .."4", "changecolorbycolorize", "changerectcolorbycolorize", "colorizewithsaturation",
// "colorizewithsaturation2", "colorizewithbrightness" and "colorizationalgorithm". An absent (or
// negative) colorize amount becomes the largest of the first four amounts of its set.
ColorizationSettings ReadColorizationSettings(const YElement& element, const YString& prefix,
                                              const ColorizationSettings& defaults);

// A keyword attribute: absent gives the default, an empty text 0, otherwise the index of the
// name in the table (no case), 0 when it is not there.
template <int32_t N>
int32_t ReadKeywordAttribute(const YElement& element, const YString& name, KeywordSwitch<N>& table,
                             int32_t defaultValue);

namespace colorization_detail {
// The attribute's text, or false when absent.
bool GetAttributeText(const YElement& element, const YString& name, YString& text);
}  // namespace colorization_detail

template <int32_t N>
int32_t ReadKeywordAttribute(const YElement& element, const YString& name, KeywordSwitch<N>& table,
                             int32_t defaultValue)
{
    YString text;
    if (!colorization_detail::GetAttributeText(element, name, text))
        return defaultValue;
    if (text.IsEmpty())
        return 0;
    const int32_t index = table.Find(text);
    return index < 0 ? 0 : index;
}

// Which amounts ApplyMainColors uses.
enum class ColorSet { Color = 0, Rectangle = 1 };

// The colour tinted toward main colours 0..4 in turn by the amounts of the chosen set; a main
// colour's alpha A becomes (amount * (A + 1)) >> 8, so a transparent main colour changes nothing.
YColor ApplyMainColors(const ColorizationSettings& settings, YColor color, const ImageStyleContext& style,
                       ColorSet set) noexcept;

// The colour recoloured by a control's colorize colour with an amount (its low 8 bits): nothing
// when the colorize colour is transparent or the amount is 0 or less.
YColor ColorizeColor(const ColorizationSettings& settings, YColor color, YColor colorize, int32_t amount) noexcept;

// The target colour of a colorize step: the colorize colour with its alpha scaled by the low 8
// bits of the amount.
YColor ScaleColorizeTarget(YColor colorize, int32_t amount) noexcept;
