#pragma once
// The style's vocabulary: the metrics (StyleMetric), fonts (StyleFont) and colours (StyleColor)
// that drawers, controls and painters ask a style for by name. Each comes from its one table
// (StyleMetrics.def, StyleFonts.def, StyleColors.def beside this header), which gives the
// enumerator, its number, its name in the style language and its default; the enums, the name
// lists and their keyword lookups, and the defaults are expanded from it here.
//
// Rules:
// - The numbers are the ones style code, stored values and styled text use: a number read from
//   outside becomes a value through FromStyleNumber (graphics/drawing/StyleNumber.h) once, where
//   it is read, and goes back through StyleNumber. Every int32_t is accepted; a style answers a
//   number outside its table with 0 (metric, colour) or no font.
// - The name lists are indexed by number, so a keyword lookup's index is the number.
//
//     const int32_t height = style->GetMetric(StyleMetric::DefaultListBoxItemHeight);
//     drawer.FillRectangle(rect, drawer.GetColor(StyleColor::Shape), BlendMode::AlphaBlend);
//     drawer.GetFont(StyleFont::Own);  // the control's own font

#include <cstdint>

#include "core/KeywordSwitch.h"
#include "graphics/drawing/StyleNumber.h"

// ----- metrics -----------------------------------------------------------------------------

enum class StyleMetric : int32_t {
#define STYLE_METRIC(Number, Name, Default, Scaling) Name = Number,
#include "graphics/drawing/StyleMetrics.def"
};

inline constexpr int32_t StyleMetricCount = 0
#define STYLE_METRIC(Number, Name, Default, Scaling) +1
#include "graphics/drawing/StyleMetrics.def"
    ;

// Whether the metric scale applies to a metric's value, and along which axis.
enum class StyleMetricScaling : uint8_t { None, X, Y };

struct StyleMetricDefault {
    int32_t value;
    StyleMetricScaling scaling;
};

// By number.
inline constexpr StyleMetricDefault StyleMetricDefaults[StyleMetricCount] = {
#define STYLE_METRIC(Number, Name, Default, Scaling) {Default, StyleMetricScaling::Scaling},
#include "graphics/drawing/StyleMetrics.def"
};

// The definitions' attribute names, by number.
extern const char* const StyleMetricNames[StyleMetricCount];
extern KeywordSwitch<StyleMetricCount> StyleMetricKeywords;

// ----- fonts -------------------------------------------------------------------------------

enum class StyleFont : int32_t {
    Own = -1,  // the control's own font (a drawer's GetFont only)
#define STYLE_FONT(Number, Name, Text, StandIn, Factor) Name = Number,
#include "graphics/drawing/StyleFonts.def"
};

inline constexpr int32_t StyleFontCount = 0
#define STYLE_FONT(Number, Name, Text, StandIn, Factor) +1
#include "graphics/drawing/StyleFonts.def"
    ;

// The font whose definition element a font is read from when its own is missing, and the factor
// on that element's size; a font that stands in for itself is required.
struct StyleFontStandIn {
    StyleFont font;
    double factor;
};

// By number.
inline constexpr StyleFontStandIn StyleFontStandIns[StyleFontCount] = {
#define STYLE_FONT(Number, Name, Text, StandIn, Factor) {StyleFont::StandIn, Factor},
#include "graphics/drawing/StyleFonts.def"
};

// The font names ("normal" ... "large4"), by number; an unknown name reads as Normal.
extern const char* const StyleFontNames[StyleFontCount];
extern KeywordSwitch<StyleFontCount> StyleFontKeywords;

// ----- colours -----------------------------------------------------------------------------

enum class StyleColor : int32_t {
#define STYLE_COLOR(Number, Name, Text, InvertedNumber, InvertedName) Name = Number,
#include "graphics/drawing/StyleColors.def"
#define STYLE_COLOR(Number, Name, Text, InvertedNumber, InvertedName) InvertedName = InvertedNumber,
#include "graphics/drawing/StyleColors.def"
};

// The named (normal) colours 0 .. StyleNamedColorCount - 1, and all of them with the inverted set.
inline constexpr int32_t StyleNamedColorCount = 0
#define STYLE_COLOR(Number, Name, Text, InvertedNumber, InvertedName) +1
#include "graphics/drawing/StyleColors.def"
    ;
inline constexpr int32_t StyleColorCount = 2 * StyleNamedColorCount;

// The colour names ("text" ... "blue"), by number; an unknown name reads as Shape.
extern const char* const StyleColorNames[StyleNamedColorCount];
extern KeywordSwitch<StyleNamedColorCount> StyleColorKeywords;

// The inverted partner of each named colour, by number.
inline constexpr StyleColor StyleInvertedColors[StyleNamedColorCount] = {
#define STYLE_COLOR(Number, Name, Text, InvertedNumber, InvertedName) StyleColor::InvertedName,
#include "graphics/drawing/StyleColors.def"
};

// The colour a control drawn inverted gets in place of the colour: the inverted partner of a
// named colour, any other colour unchanged.
constexpr StyleColor InvertedStyleColor(StyleColor color) noexcept
{
    const auto number = static_cast<int32_t>(color);
    return number >= 0 && number < StyleNamedColorCount ? StyleInvertedColors[number] : color;
}

// ----- numbers -----------------------------------------------------------------------------

template <>
inline constexpr bool IsStyleVocabulary<StyleMetric> = true;
template <>
inline constexpr bool IsStyleVocabulary<StyleFont> = true;
template <>
inline constexpr bool IsStyleVocabulary<StyleColor> = true;
