/*
 * Checks Split against a table of texts, separators and expected pieces, and separately checks
 * that it adds to an array that already holds something. Pieces turns the result into standard
 * strings, so that a failed comparison prints readable lists.
 */
#include "core/YStringSplit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/YArray.h"

namespace {

std::vector<std::string> Pieces(const YString& text, const YString& separator)
{
    // A new array for each call, since Split appends and pieces of an earlier case would otherwise
    // stay in it.
    YStringArray out;
    Split(text, separator, out);
    std::vector<std::string> result;
    for (const YString& piece : out)
        result.push_back(piece.ToUTF8StdString());
    return result;
}

using List = std::vector<std::string>;

TEST(YStringSplit, PiecesBetweenSeparators)
{
    struct Case {
        const char* text;
        const char* separator;
        List expected;
    } cases[] = {
        {"", ".", {}},
        {"a", ".", {"a"}},
        {"1.2.3", ".", {"1", "2", "3"}},
        {"a..b", ".", {"a", "", "b"}},
        {"a.", ".", {"a"}},
        {".a", ".", {"", "a"}},
        {".", ".", {""}},
        {"..", ".", {"", ""}},
        {"aXXbxxc", "xx", {"a", "b", "c"}},  // ASCII case ignored
        {"a--b-c", "--", {"a", "b-c"}},
        {"abc", "", {"abc"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Pieces(YString::FromLatin1(c.text), YString::FromLatin1(c.separator)), c.expected)
            << '"' << c.text << "\" split at \"" << c.separator << '"';
}

TEST(YStringSplit, AppendsToWhatTheArrayHolds)
{
    YStringArray out;
    out.Add(YString("x"));
    Split(YString("1.2"), YString("."), out);
    // One element was there and two are added; the assertion stops the case before out[2] is read
    // from a shorter array.
    ASSERT_EQ(out.GetCount(), 3);
    EXPECT_EQ(out[0], YString("x"));
    EXPECT_EQ(out[2], YString("2"));
}

}  // namespace
