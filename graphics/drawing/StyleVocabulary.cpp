/*
 * Expands the three style tables into name arrays and builds a keyword lookup over each.
 * Compile-time checks come first, because a name's position in its array has to equal its number.
 */
#include "graphics/drawing/StyleVocabulary.h"

namespace {

// The name lists are indexed by number: every table numbers its entries 0, 1, 2, ... in order.
constexpr int32_t MetricNumbers[] = {
#define STYLE_METRIC(Number, Name, Default, Scaling) Number,
#include "graphics/drawing/StyleMetrics.def"
};
constexpr int32_t FontNumbers[] = {
#define STYLE_FONT(Number, Name, Text, StandIn, Factor) Number,
#include "graphics/drawing/StyleFonts.def"
};
// Reads the table twice, so with five named colours the list must run 0 to 4 and then 5 to 9 for
// the inverted partners.
constexpr int32_t ColorNumbers[] = {
#define STYLE_COLOR(Number, Name, Text, InvertedNumber, InvertedName) Number,
#include "graphics/drawing/StyleColors.def"
#define STYLE_COLOR(Number, Name, Text, InvertedNumber, InvertedName) InvertedNumber,
#include "graphics/drawing/StyleColors.def"
};

// A gap, a duplicate or a swap fails: 0, 2, 1 stops at index 1.
template <size_t N>
constexpr bool NumberedInOrder(const int32_t (&numbers)[N])
{
    for (size_t i = 0; i < N; ++i)
        if (numbers[i] != int32_t(i))
            return false;
    return true;
}

static_assert(NumberedInOrder(MetricNumbers), "StyleMetrics.def numbers its entries in order from 0");
static_assert(NumberedInOrder(FontNumbers), "StyleFonts.def numbers its entries in order from 0");
static_assert(NumberedInOrder(ColorNumbers), "StyleColors.def numbers the named colours, then their inverted set");

}  // namespace

// A metric's name is its enumerator's spelling, so renaming the enumerator also changes the name
// that the lookup accepts.
const char* const StyleMetricNames[StyleMetricCount] = {
#define STYLE_METRIC(Number, Name, Default, Scaling) #Name,
#include "graphics/drawing/StyleMetrics.def"
};

const char* const StyleFontNames[StyleFontCount] = {
#define STYLE_FONT(Number, Name, Text, StandIn, Factor) Text,
#include "graphics/drawing/StyleFonts.def"
};

// Inverted colours get no name here, so the lookup cannot return their numbers.
const char* const StyleColorNames[StyleNamedColorCount] = {
#define STYLE_COLOR(Number, Name, Text, InvertedNumber, InvertedName) Text,
#include "graphics/drawing/StyleColors.def"
};

// constinit makes the build fail if a lookup would need initialising at run time.
constinit KeywordSwitch<StyleMetricCount> StyleMetricKeywords(StyleMetricNames);
constinit KeywordSwitch<StyleFontCount> StyleFontKeywords(StyleFontNames);
constinit KeywordSwitch<StyleNamedColorCount> StyleColorKeywords(StyleColorNames);
