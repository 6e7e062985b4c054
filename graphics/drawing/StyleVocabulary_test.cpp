#include "graphics/drawing/StyleVocabulary.h"

#include "core/testsupport/KeywordTableChecks.h"
#include "graphics/drawing/StdIcon.h"

#include <gtest/gtest.h>

#include <cstdint>

// Each name list finds every one of its names, in capitals too, at its number, and nothing for a
// longer text; the prefix length the build settles on is pinned.
TEST(StyleVocabularyTest, NameListsFindTheirNames)
{
    const KeywordTableCase lists[] = {
        KEYWORD_TABLE_CASE(StyleMetricKeywords, StyleMetricNames, 50, 10),
        KEYWORD_TABLE_CASE(StyleFontKeywords, StyleFontNames, 8, 6),
        KEYWORD_TABLE_CASE(StyleColorKeywords, StyleColorNames, 5, 2),
    };
    for (const KeywordTableCase& list : lists)
        ExpectKeywordTable(list);
    EXPECT_EQ(StyleMetricCount, 50);
    EXPECT_EQ(StyleFontCount, 8);
    EXPECT_EQ(StyleNamedColorCount, 5);
    EXPECT_EQ(StyleColorCount, 10);
}

// The numbers that style definitions, stored values and styled text hold, by name: a renumbered
// or reordered table entry breaks them.
TEST(StyleVocabularyTest, NamesKeepTheirStoredNumbers)
{
    const struct {
        int32_t (*find)(const YString&);
        const char* key;
        int32_t want;
    } cases[] = {
        {[](const YString& k) { return StyleMetricKeywords.Find(k); }, "XSpaceInYContent", 0},
        {[](const YString& k) { return StyleMetricKeywords.Find(k); }, "MaxStdIconSizeX", 18},
        {[](const YString& k) { return StyleMetricKeywords.Find(k); }, "maxstdiconsizey", 19},
        {[](const YString& k) { return StyleMetricKeywords.Find(k); }, "NoColor2ForTextAndShapes", 26},
        {[](const YString& k) { return StyleMetricKeywords.Find(k); }, "UnitColorizeTracker", 49},
        {[](const YString& k) { return StyleFontKeywords.Find(k); }, "normal", 0},
        {[](const YString& k) { return StyleFontKeywords.Find(k); }, "large1", 4},
        {[](const YString& k) { return StyleFontKeywords.Find(k); }, "large4", 7},
        {[](const YString& k) { return StyleFontKeywords.Find(k); }, "large", -1},
        {[](const YString& k) { return StyleFontKeywords.Find(k); }, "large5", -1},
        {[](const YString& k) { return StyleColorKeywords.Find(k); }, "text", 0},
        {[](const YString& k) { return StyleColorKeywords.Find(k); }, "Blue", 4},
        {[](const YString& k) { return StyleColorKeywords.Find(k); }, "invertedtext", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.find(YString::FromLiteral(c.key)), c.want) << c.key;

    static_assert(StyleNumber(StyleMetric::DefLayoutSpace) == 4);
    static_assert(StyleNumber(StyleMetric::DefaultListBoxItemHeight) == 8);
    static_assert(StyleNumber(StyleMetric::UnitAlphaProgressBar) == 46);
    static_assert(StyleNumber(StyleFont::Own) == -1);
    static_assert(StyleNumber(StyleFont::Large2) == 5);
    static_assert(StyleNumber(StyleColor::Shape) == 1);
    static_assert(StyleNumber(StyleColor::InvertedRed) == 7);
    static_assert(FromStyleNumber<StyleMetric>(34) == StyleMetric::SelectorGradient);
}

namespace {

enum class UnrelatedNumbers : int32_t { Zero };

template <typename Value>
concept HasStyleNumber = requires(Value value)
{
    StyleNumber(value);
};
template <typename Value>
concept MadeFromStyleNumber = requires(int32_t number)
{
    FromStyleNumber<Value>(number);
};

}  // namespace

// The number conversions take the style's vocabularies only (another enum or a bare number does
// not compile), and a number outside a table comes back as it went in: its reader decides what
// it means.
TEST(StyleVocabularyTest, NumberConversionsTakeOnlyTheVocabulariesAndKeepStrayNumbers)
{
    static_assert(HasStyleNumber<StyleMetric> && HasStyleNumber<StyleFont> && HasStyleNumber<StyleColor> &&
                  HasStyleNumber<StdIcon>);
    static_assert(MadeFromStyleNumber<StyleMetric> && MadeFromStyleNumber<StyleFont> &&
                  MadeFromStyleNumber<StyleColor> && MadeFromStyleNumber<StdIcon>);
    static_assert(!HasStyleNumber<int32_t> && !HasStyleNumber<UnrelatedNumbers>);
    static_assert(!MadeFromStyleNumber<int32_t> && !MadeFromStyleNumber<UnrelatedNumbers>);
    for (const int32_t number : {-2, 50, 1000, INT32_MIN, INT32_MAX}) {
        EXPECT_EQ(StyleNumber(FromStyleNumber<StyleMetric>(number)), number);
        EXPECT_EQ(StyleNumber(FromStyleNumber<StyleFont>(number)), number);
        EXPECT_EQ(StyleNumber(FromStyleNumber<StyleColor>(number)), number);
        EXPECT_EQ(StyleNumber(FromStyleNumber<StdIcon>(number)), number);
    }
}

// The defaults a definition without a metric reads, and whether the metric scale applies: pinned
// at both ends of the table and where a wrong row would shift a visible length.
TEST(StyleVocabularyTest, MetricDefaultsAndScaling)
{
    const struct {
        StyleMetric metric;
        int32_t value;
        StyleMetricScaling scaling;
    } cases[] = {
        {StyleMetric::XSpaceInYContent, 4, StyleMetricScaling::X},
        {StyleMetric::YSpaceInYContent, 2, StyleMetricScaling::None},
        {StyleMetric::DefGridLayoutSpace, 8, StyleMetricScaling::X},
        {StyleMetric::DefaultTreeItemHeight, 14, StyleMetricScaling::None},
        {StyleMetric::MaxStdIconSizeY, 16, StyleMetricScaling::Y},
        {StyleMetric::HSplitterSize, 6, StyleMetricScaling::Y},
        {StyleMetric::VSplitterSize, 6, StyleMetricScaling::X},
        {StyleMetric::AutoColorInvertLimit, 128, StyleMetricScaling::None},
        {StyleMetric::SelectorAlpha, 200, StyleMetricScaling::None},
        {StyleMetric::PointGraphAxisAlpha, 25, StyleMetricScaling::None},
        {StyleMetric::UnitColorizeTracker, 0, StyleMetricScaling::None},
    };
    for (const auto& c : cases) {
        const StyleMetricDefault& d = StyleMetricDefaults[StyleNumber(c.metric)];
        EXPECT_EQ(d.value, c.value) << StyleMetricNames[StyleNumber(c.metric)];
        EXPECT_EQ(d.scaling, c.scaling) << StyleMetricNames[StyleNumber(c.metric)];
    }
}

// Only "large4" has a stand-in (three times "large3"); a control drawn inverted swaps each named
// colour for its partner and keeps an inverted one.
TEST(StyleVocabularyTest, FontStandInsAndInvertedColours)
{
    for (int32_t i = 0; i < StyleFontCount; ++i) {
        const StyleFont want = i == StyleNumber(StyleFont::Large4) ? StyleFont::Large3 : FromStyleNumber<StyleFont>(i);
        EXPECT_EQ(StyleFontStandIns[i].font, want) << StyleFontNames[i];
        EXPECT_EQ(StyleFontStandIns[i].factor, i == StyleNumber(StyleFont::Large4) ? 3.0 : 1.0) << StyleFontNames[i];
    }
    for (int32_t i = 0; i < StyleNamedColorCount; ++i) {
        EXPECT_EQ(StyleNumber(InvertedStyleColor(FromStyleNumber<StyleColor>(i))), i + StyleNamedColorCount);
        EXPECT_EQ(InvertedStyleColor(FromStyleNumber<StyleColor>(i + StyleNamedColorCount)),
                  FromStyleNumber<StyleColor>(i + StyleNamedColorCount));
    }
    EXPECT_EQ(InvertedStyleColor(FromStyleNumber<StyleColor>(10)), FromStyleNumber<StyleColor>(10));
}
