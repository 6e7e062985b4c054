#include "text/SearchFilter.h"

#include <gtest/gtest.h>

#include <string>

#include "core/CharFold.h"
#include "core/testsupport/TextConversions.h"

using testsupport::Utf8;

namespace {

TEST(SearchFilterTest, QueriesAgainstTexts)
{
    struct Case {
        const char16_t* query;
        const char16_t* text;
        bool matches;
    };
    const Case cases[] = {
        // Empty queries and queries of separators only match everything.
        {u"", u"anything", true},
        {u"|", u"anything", true},
        {u"|||", u"", true},
        // Alternatives, any letter case.
        {u"bass|lead", u"Deep BASS 2", true},
        {u"bass|lead", u"Soft Lead", true},
        {u"bass|lead", u"Pad", false},
        // Terms: all of them, in any order, independently from the start.
        {u"soft&pad", u"Pad Soft", true},
        {u"soft&pad", u"Soft Lead", false},
        {u"ana&nan", u"banana", true},  // overlapping
        {u"pad&pad", u"pad", true},
        // Diacritics are ignored on both sides.
        {u"\u00E9cho", u"ECHO", true},
        {u"echo", u"\u00C9CHO chamber", true},
        {u"arger", u"\u00C4rger", true},
        {u"\u00E4rger", u"ARGER", true},
        // Blanks belong to the terms.
        {u"bass| pad", u"Padded", false},
        {u"bass| pad", u"Warm Padded", true},
        {u"a |b", u"xa", false},
        // Doubled separators: an empty alternative is skipped, an empty term is found anywhere.
        {u"a||b", u"b", true},
        {u"a||b", u"c", false},
        {u"a&&b", u"ba", true},
        {u"a&&b", u"a", false},
        {u"a&", u"a", true},
        // Characters without a fold match only themselves.
        {u"\u00DF", u"ss", false},
        {u"\u00DF", u"Stra\u00DFe", true},
        {u"\u00C6", u"AE", false},
        {u"\u00E6", u"\u00C6", false},  // no case folding beyond ASCII
        // Characters sharing a low byte share a shift entry, never a match.
        {u"\u0261x", u"ax", false},
        {u"\u0261x", u"a\u0261x", true},
        // The term longer than the text.
        {u"longer", u"long", false},
    };
    for (const Case& c : cases) {
        const SearchFilter filter{YString(c.query)};
        EXPECT_EQ(filter.Matches(YString(c.text)), c.matches)
            << Utf8(YString(c.query)) << " / " << Utf8(YString(c.text));
    }
}

TEST(SearchFilterTest, SetBuildsAlternativesOfTermsAndReplacesTheOldFilter)
{
    SearchFilter filter;
    filter.Set(YString(u"a&b| c&&|d|"));
    ASSERT_EQ(filter.alternatives.GetCount(), 3);
    const int32_t expectedTerms[] = {2, 2, 1};  // " c" and the empty term
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(filter.alternatives[i]->terms.GetCount(), expectedTerms[i]) << i;
    EXPECT_EQ(filter.alternatives[1]->terms[0]->GetLength(), 2);  // " c"
    EXPECT_FALSE(filter.Matches(YString("x")));
    filter.Set(YString("x"));
    EXPECT_EQ(filter.alternatives.GetCount(), 1);
    EXPECT_TRUE(filter.Matches(YString("xyz")));
    EXPECT_FALSE(filter.Matches(YString("abc")));
    filter.Clear();
    EXPECT_TRUE(filter.IsEmpty());
    EXPECT_TRUE(filter.Matches(YString("abc")));
}

TEST(SearchFilterTest, TermPreparationAndShifts)
{
    SearchTerm term(YString(u"\u00C9aBa"));
    ASSERT_EQ(term.GetLength(), 4);
    EXPECT_EQ(std::u16string(term.GetPattern(), 4), u"eaba");
    // Each character's entry is its distance from the end plus one, the last occurrence winning.
    EXPECT_EQ(term.shift[u'e'], 4);
    EXPECT_EQ(term.shift[u'a'], 1);
    EXPECT_EQ(term.shift[u'b'], 2);
    EXPECT_EQ(term.shift[u'z'], 5);
    SearchTerm empty(YString(""));
    EXPECT_EQ(empty.GetLength(), 0);
    EXPECT_EQ(empty.shift[0], 1);
}

TEST(SearchFilterTest, FindFromAStartIndex)
{
    struct Case {
        const char16_t* term;
        const char16_t* text;
        int32_t start;
        int32_t found;
    };
    const Case cases[] = {
        {u"", u"abc", 0, 0},           {u"", u"abc", 2, 2},
        {u"", u"abc", 3, 3},           {u"", u"abc", 4, -1},
        {u"abcd", u"abc", 0, -1},      {u"ab", u"xxABxxab", 0, 2},
        {u"ab", u"xxABxxab", 3, 6},    {u"ab", u"xxABxxab", 7, -1},
        {u"ab", u"xxABxxab", -5, 2},  // a negative start counts as 0
        {u"abc", u"abc", 0, 0},       // the last window: the shift reads the terminator
        {u"abc", u"xabc", 0, 1},       {u"cab", u"abcabcab", 0, 2},
        {u"e", u"\u00C9\u00E8", 1, 1}, {u"aaab", u"aaaaaaab", 0, 4},
    };
    for (const Case& c : cases) {
        const SearchTerm term{YString(c.term)};
        EXPECT_EQ(term.Find(YString(c.text), c.start), c.found)
            << Utf8(YString(c.term)) << " in " << Utf8(YString(c.text)) << " from " << c.start;
    }
    // An 8-bit literal candidate is read as its bytes, lower-cased.
    const SearchTerm term{YString("pad")};
    EXPECT_EQ(term.Find(YString("Warm PAD"), 0), 5);
    EXPECT_EQ(term.Find(YString("PA"), 0), -1);
}

TEST(SearchFilterTest, EveryOccurrenceIsFoundInLongerTexts)
{
    // Against a plain scan, over texts whose characters collide in the shift table.
    const char16_t alphabet[] = {u'a', u'b', u'A', u'\u0161', u'\u0261', u'\u00E1'};
    uint32_t state = 12345;
    auto next = [&] {
        state = state * 1103515245u + 12345u;
        return (state >> 16) & 0x7FFF;
    };
    for (int round = 0; round < 300; ++round) {
        std::u16string text, termText;
        const int n = static_cast<int>(next() % 40);
        const int m = 1 + static_cast<int>(next() % 4);
        for (int i = 0; i < n; ++i)
            text += alphabet[next() % 6];
        for (int i = 0; i < m; ++i)
            termText += alphabet[next() % 6];
        auto prepare = [](char16_t c) {
            c = FoldCharacter(c);
            return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
        };
        int32_t expected = -1;
        for (int s = 0; s + m <= n && expected < 0; ++s) {
            int k = 0;
            while (k < m && prepare(text[s + k]) == prepare(termText[k]))
                ++k;
            if (k == m)
                expected = s;
        }
        const SearchTerm term{YString(termText)};
        EXPECT_EQ(term.Find(YString(text), 0), expected) << round;
    }
}

}  // namespace

TEST(SearchFilterTest, ClearTermsEmptiesOneAlternative)
{
    SearchFilter filter(YString(u"dark&bass|soft"));
    ASSERT_EQ(filter.alternatives.GetCount(), 2);
    EXPECT_FALSE(filter.Matches(YString(u"dark lead")));
    SearchFilter::ClearTerms(*filter.alternatives[1]);
    EXPECT_EQ(filter.alternatives[1]->terms.GetCount(), 0);
    EXPECT_EQ(filter.alternatives[0]->terms.GetCount(), 2) << "the other alternative keeps its terms";
    EXPECT_TRUE(filter.Matches(YString(u"Dark Bass")));
}
