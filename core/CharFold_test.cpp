/*
 * Pins down the fold table, the two comparison families and the input filters. The table is
 * checked both row by row and through FoldCharacter, so a wrong row and a failing search both show
 * up. The comparisons run through the free functions and through the YString members, which are
 * expected to agree. The expected values are mostly exact differences rather than mere signs, so a
 * change in how results are computed is noticed too.
 */
#include "core/CharFold.h"

#include <gtest/gtest.h>

#include "core/YString.h"

TEST(CharFoldTest, TableShapeAndTellingRows)
{
    ASSERT_EQ(GetCharFoldTableSize(), 988);
    const CharFoldPair* table = GetCharFoldTable();
    EXPECT_EQ(table[0].key, 0x00C0);
    EXPECT_EQ(table[987].key, 0xFB4E);
    EXPECT_EQ(table[987].base, 0x05E4);
    struct Row {
        char16_t key, base;
    };
    // U+1EC7 decomposes in two steps, first to U+1EB9 and then to 'e', so its row shows that the
    // table holds the end of the chain. The Cyrillic, Hebrew, kana and '=' rows show that bases
    // need not be letters of the Latin alphabet.
    for (Row r : {Row{0x00C0, 'A'}, Row{0x00E9, 'e'}, Row{0x00C7, 'C'}, Row{0x0130, 'I'}, Row{0x1EC7, 'e'},
                  Row{0x0419, 0x0418}, Row{0x0451, 0x0435}, Row{0x2260, '='}, Row{0x3070, 0x306F}, Row{0xFB4E, 0x05E4}})
        EXPECT_EQ(FoldCharacter(r.key), r.base) << std::hex << int(r.key);
    // Not in the table: singletons, characters without decomposition, excluded ranges, ASCII.
    for (char16_t c : {char16_t(0x212B), char16_t(0x1F71), char16_t(0x00C6), char16_t(0x00D8), char16_t(0x00DF),
                       char16_t(0x0110), char16_t(0x0131), char16_t(0x0141), char16_t(0xAC01), char16_t(0x1B06),
                       char16_t(0x0344), char16_t(0x00BF), char16_t('A'), char16_t(0xFFFF)})
        EXPECT_EQ(FoldCharacter(c), c) << std::hex << int(c);
}

TEST(CharFoldTest, EveryTableKeyFoldsAndNoKeyIsBelowC0)
{
    const CharFoldPair* table = GetCharFoldTable();
    for (int32_t i = 0; i < GetCharFoldTableSize(); ++i) {
        // FoldCharacter returns early below 0xC0, so a smaller key could never take effect.
        EXPECT_GE(table[i].key, 0xC0);
        EXPECT_EQ(FoldCharacter(table[i].key), table[i].base);
        // The first row has no predecessor. The strict comparison also rules out duplicate keys,
        // for which the search would find just one of the rows.
        if (i > 0) {
            EXPECT_LT(table[i - 1].key, table[i].key);
        }
    }
}

TEST(CharFoldTest, CompareFamilies)
{
    struct Case {
        const char16_t* a;
        const char16_t* b;
        bool equalNoCase;
        bool equalCaseKept;
    };
    // U+00DF and U+00C6 have no decomposition, so they equal neither "ss" nor "AE". The last two
    // pairs are capital and small letters of Cyrillic and Greek, which stay different because only
    // 'A' to 'Z' are lower-cased.
    const Case cases[] = {
        {u"\u00C4rger", u"arger", true, false}, {u"\u00C9cho", u"ECHO", true, false},
        {u"\u00E9cho", u"echo", true, true},    {u"stra\u00DFe", u"strasse", false, false},
        {u"\u00C6", u"AE", false, false},       {u"\u2260", u"=", true, true},
        {u"\u0418", u"\u0438", false, false},   {u"\u0391", u"\u03B1", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(YString(c.a).CompareNoCase(YString(c.b)) == 0, c.equalNoCase);
        EXPECT_EQ(YString(c.a).Compare(YString(c.b)) == 0, c.equalCaseKept);
        EXPECT_EQ(CompareNoCase(c.a, c.b, YString::WholeText) == 0, c.equalNoCase);
        EXPECT_EQ(CompareAccentFolded(c.a, c.b, YString::WholeText) == 0, c.equalCaseKept);
    }
    // U+00C4 folds to 'A', so the first position already decides: 65 - 97 = -32.
    EXPECT_EQ(YString(u"\u00C4rger").Compare(YString("arger")), 'A' - 'a');
}

TEST(CharFoldTest, ResultSignAndCount)
{
    // All four width combinations give the same results.
    EXPECT_EQ(CompareNoCase("abc", "abcd", 100), -'d');
    EXPECT_EQ(CompareNoCase(u"abc", "abcd", 100), -'d');
    EXPECT_EQ(CompareNoCase("abcd", u"abc", 100), 'd');
    EXPECT_EQ(CompareNoCase(u"abcd", u"ABC", 100), 'd');
    // The limit of 3 ends the comparison before 'X' meets 'Y'.
    EXPECT_EQ(CompareNoCase("abcX", u"ABCY", 3), 0);
    EXPECT_EQ(CompareNoCase("x", "y", 0), 0);
    EXPECT_EQ(CompareNoCase(u"x", u"y", -1), 0);
    EXPECT_EQ(CompareAccentFolded("a", "A", 10), 'a' - 'A');
    EXPECT_EQ(CompareAccentFolded(u"\u00E0", "a", 10), 0);

    // Member forms: starts, literal and wide sides.
    const YString lit = "xxHello";
    const YString wide(u"HELLO there");
    // Compares "Hello", from index 2, with the first five characters of the wide text, "HELLO".
    EXPECT_EQ(lit.CompareNoCase(2, wide, 0, 5), 0);
    EXPECT_NE(lit.Compare(2, wide, 0, 5), 0);
    // Without the limit the wide text continues with a space where "Hello" has ended, so the
    // shorter side sorts first.
    EXPECT_LT(lit.CompareNoCase(2, wide, 0, YString::WholeText), 0);
    EXPECT_EQ(lit.CompareNoCase(99, YString(), 0, YString::WholeText), 0);  // start clamped to the end
    EXPECT_TRUE(YString("Echo").EqualsNoCase(YString(u"\u00E9CHO")));
    EXPECT_FALSE(YString("Echo").EqualsNoCase(YString(u"Echos")));
}

TEST(CharFoldTest, CharacterFilters)
{
    // The filter is held by reference because CharacterFilter is abstract and its destructor is
    // protected.
    struct Case {
        const CharacterFilter& filter;
        uint8_t kind;
        const char16_t* accepted;
        const char16_t* rejected;
    };
    const Case cases[] = {
        {CharacterFilter::AcceptAll(), 23, u"a\u00E9\t-", u""},
        {CharacterFilter::Alphanumeric(), 3, u"09AZaz", u"-_ \u00E9"},
        {CharacterFilter::Integer(), 2, u"09-", u".,+e"},
        {CharacterFilter::Number(), 6, u"09-,.", u"e+ "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.filter.GetKind(), c.kind);
        // The zero that ends the list stops the loop, so the character 0 itself is not tested. An
        // empty list, as for accept-all's rejected characters, checks nothing.
        for (const char16_t* p = c.accepted; *p; ++p)
            EXPECT_TRUE(c.filter.Accepts(*p)) << int(c.kind) << " " << int(*p);
        for (const char16_t* p = c.rejected; *p; ++p)
            EXPECT_FALSE(c.filter.Accepts(*p)) << int(c.kind) << " " << int(*p);
    }
    // Compares addresses: ForAttribute has to return the very object that the accessor returns,
    // not just one of the same kind.
    EXPECT_EQ(&CharacterFilter::ForAttribute(YString("INT")), &CharacterFilter::Integer());
    EXPECT_EQ(&CharacterFilter::ForAttribute(YString(u"Float")), &CharacterFilter::Number());
    EXPECT_EQ(&CharacterFilter::ForAttribute(YString("integer")), &CharacterFilter::AcceptAll());
    EXPECT_EQ(&CharacterFilter::ForAttribute(YString()), &CharacterFilter::AcceptAll());
}
