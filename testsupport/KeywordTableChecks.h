#pragma once
// Checks shared by the tests of the program's keyword tables (KeywordSwitch): a table finds each
// of its names at its own index, in capitals too, and nothing for a name with a letter added or
// for a text that is no name. Header-only; the caller passes the table's lookup so that tables
// of every size share one check.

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
