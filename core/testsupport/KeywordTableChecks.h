#pragma once
// Checks shared by the tests of the program's keyword tables (KeywordSwitch): a table finds each
// of its names at its own index, in capitals too, and nothing for a name with a letter added or
// for a text that is no name, and its prefix length is the one the build settles on. Header-only;
// the caller passes the table's lookup so that tables of every size share one check and one list
// of cases:
//
//     const KeywordTableCase tables[] = {KEYWORD_TABLE_CASE(StyleFontKeywords, StyleFontNames, 8, 6)};
//     for (const KeywordTableCase& table : tables)
//         ExpectKeywordTable(table);

#include "core/YString.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

inline void ExpectFindsEachNameAtItsIndex(const char* label, int32_t (*find)(const YString&), const char* const* names,
                                          int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        std::string upper = names[i];
        for (char& ch : upper)
            if (ch >= 'a' && ch <= 'z')
                ch = char(ch - 32);
        EXPECT_EQ(find(YString::FromLiteral(names[i])), i) << label << " " << names[i];
        EXPECT_EQ(find(YString::FromLatin1(upper.c_str())), i) << label << " " << upper;
        const std::string longer = std::string(names[i]) + "x";
        EXPECT_EQ(find(YString::FromLatin1(longer.c_str())), -1) << label << " " << longer;
    }
    EXPECT_EQ(find(YString("no such keyword")), -1) << label;
}

// A keyword table under test: its label, lookup and names, and the prefix length the build
// settles on (0: not fixed).
struct KeywordTableCase {
    const char* label;
    int32_t (*find)(const YString&);
    const char* const* names;
    int32_t count;
    int32_t (*prefix)();
    int32_t expectedPrefix;
};

// The case of a KeywordSwitch variable, labelled with its name.
#define KEYWORD_TABLE_CASE(table, names, count, expectedPrefix)                                                        \
    KeywordTableCase                                                                                                   \
    {                                                                                                                  \
#table, [](const YString& k) { return table.Find(k); }, names, count,                                          \
                                                             [] { return table.prefixLength; }, expectedPrefix         \
    }

inline void ExpectKeywordTable(const KeywordTableCase& table)
{
    ExpectFindsEachNameAtItsIndex(table.label, table.find, table.names, table.count);
    if (table.expectedPrefix != 0) {
        EXPECT_EQ(table.prefix(), table.expectedPrefix) << table.label;
    }
}
