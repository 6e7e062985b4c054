/*
 * Runs YFormatter against a table of formats, arguments and expected texts, then checks its
 * failures and helpers in separate tests. A formatter is built from a format, takes its arguments
 * through Arg calls in index order, and gives the finished text through Result. Results are
 * compared as UTF-8 bytes, so a wrong conversion of a non-ASCII character shows up as well. The
 * later tests cover formats that end inside a placeholder, an embedded zero, long literal text,
 * and the functions that build strings or exceptions from a formatter.
 */
#include "core/YFormatter.h"
#include "core/testsupport/TextConversions.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using testsupport::Utf8;

namespace {

// The arguments are a callback and not a list of values, so that a row can pick the Arg overload
// by type and pass extra parameters such as a number base.
struct Case {
    const char* format;
    std::function<void(YFormatter&)> args;
    const char* expected;
};

}  // namespace

TEST(YFormatterTest, Cases)
{
    // When an index occurs twice, the last occurrence gets the argument and the earlier one
    // becomes empty: "{1}-{0}-{1}x" with A and B gives "-A-Bx". Indexes 32 and -1 yield nothing,
    // while {} and {abc} act as index 0. A width counts digits without the sign, so -5 with {0:03}
    // gives "-005". Doubles default to four decimals, exact halves round to the even digit (2.5 to
    // 2, 3.5 to 4), and a value that rounds to zero loses its sign.
    const std::vector<Case> cases = {
        // braces and placeholders
        {"{{{0}}}", [](YFormatter& f) { f.Arg("x"); }, "{x}"},
        {"a}b", [](YFormatter&) {}, "a}b"},
        {"a}}b", [](YFormatter&) {}, "a}b"},
        {"{0} and {0}", [](YFormatter& f) { f.Arg("A"); }, " and A"},
        {"{32} {0}", [](YFormatter& f) { f.Arg("A"); }, " A"},
        {"{-1} {0}", [](YFormatter& f) { f.Arg("A"); }, " A"},
        {"{}", [](YFormatter& f) { f.Arg("A"); }, "A"},
        {"{abc}", [](YFormatter& f) { f.Arg("A"); }, "A"},
        {"{0} {2}", [](YFormatter& f) { f.Arg("A").Arg("B").Arg("C"); }, "A C"},
        {"{0}{1}", [](YFormatter& f) { f.Arg("A").Arg("B"); }, "AB"},
        {"{1}{0}", [](YFormatter& f) { f.Arg("A").Arg("B"); }, "BA"},
        {"{2}{0}{1}", [](YFormatter& f) { f.Arg("A").Arg("B").Arg("C"); }, "CAB"},
        {"{1}-{0}-{1}x", [](YFormatter& f) { f.Arg("A").Arg("B"); }, "-A-Bx"},
        {"{1}", [](YFormatter& f) { f.Arg("A"); }, ""},  // missing argument
        {"plain {{text}}", [](YFormatter& f) { f.Arg("unused").Arg(5); }, "plain {text}"},
        // integers
        {"{0:02}:{1:02}:{2:02}.{3}", [](YFormatter& f) { f.Arg(1).Arg(2).Arg(3).Arg(45); }, "01:02:03.45"},
        {"{0x;02}{1x;02}{2x;02}{3x;02}",
         [](YFormatter& f) { f.Arg(uint64_t{255}).Arg(uint64_t{0}).Arg(uint64_t{16}).Arg(uint64_t{1}); }, "FF001001"},
        {"{0:03}", [](YFormatter& f) { f.Arg(-5); }, "-005"},
        {"{0 3}", [](YFormatter& f) { f.Arg(-5); }, "-  5"},
        {"{0+:03}", [](YFormatter& f) { f.Arg(5); }, "+005"},
        {"{1;03}", [](YFormatter& f) { f.Arg(0).Arg(7); }, "007"},
        {"{0:10}", [](YFormatter& f) { f.Arg(7); }, "7"},
        {"{0x}", [](YFormatter& f) { f.Arg(255); }, "FF"},
        {"{0x}", [](YFormatter& f) { f.Arg(-255); }, "-FF"},
        {"{0+}", [](YFormatter& f) { f.Arg(uint64_t{0}); }, "0"},
        {"{0+}", [](YFormatter& f) { f.Arg(0); }, "0"},
        {"{0}", [](YFormatter& f) { f.Arg(uint64_t{18446744073709551615u}); }, "18446744073709551615"},
        {"{0}", [](YFormatter& f) { f.Arg(INT64_MIN); }, "-9223372036854775808"},
        {"{0}", [](YFormatter& f) { f.Arg(int64_t{7}, 2); }, "111"},
        {"{0x}", [](YFormatter& f) { f.Arg(int64_t{255}, 16); }, "FF"},
        {"{0x}", [](YFormatter& f) { f.Arg(int64_t{255}, 10); }, "255"},  // 'x' not consulted
        {"{0123}",
         [](YFormatter& f) {
             // The loop fills indexes 0 to 11, so the text added after it is argument 12. The row
             // expects {0123} to select it, which means the final 3 is not part of the index.
             for (int i = 0; i < 12; ++i)
                 f.Arg(i);
             f.Arg("twelve");
         },
         "twelve"},
        // doubles
        {"{0.0}", [](YFormatter& f) { f.Arg(2.5); }, "2"},
        {"{0.0}", [](YFormatter& f) { f.Arg(3.5); }, "4"},
        {"{0.0}", [](YFormatter& f) { f.Arg(3e9); }, "3000000000"},
        {"{0.0}", [](YFormatter& f) { f.Arg(1e10); }, "10000000000"},
        {"{0.2}", [](YFormatter& f) { f.Arg(-0.0000001); }, "0.00"},
        {"{0+}", [](YFormatter& f) { f.Arg(1e-11); }, "0.0000"},
        {"{0+.1}", [](YFormatter& f) { f.Arg(0.5); }, "+0.5"},
        {"{0}", [](YFormatter& f) { f.Arg(2.5); }, "2.5000"},
        {"{0;+.02}", [](YFormatter& f) { f.Arg(1.0); }, "+1.00"},
        {"{0.12}", [](YFormatter& f) { f.Arg(0.1); }, "0.1"},
        // characters
        {"[{0}]", [](YFormatter& f) { f.Arg(char16_t{0}); }, "[ ]"},
        {"[{0}]", [](YFormatter& f) { f.Arg(u'\u00E9'); }, "[\xC3\xA9]"},
    };
    for (const Case& c : cases) {
        // All rows share one assertion, so the trace is what tells which format failed.
        SCOPED_TRACE(c.format);
        YFormatter f{YString::FromLatin1(c.format)};
        c.args(f);
        // The character row with U+00E9 expects the two bytes C3 A9 here.
        EXPECT_EQ(Utf8(f.Result()), c.expected);
    }
}

TEST(YFormatterTest, UnterminatedPlaceholdersThrow)
{
    // In the last format the first two braces are an escaped brace and the third opens a
    // placeholder that has no end.
    for (const char* format : {"{0", "{0:02", "abc{", "{0.", "x{{{"}) {
        SCOPED_TRACE(format);
        try {
            // The constructor alone must throw: no argument is added and no result is asked for.
            YFormatter f{YString::FromLatin1(format)};
            // Reached when the constructor returns normally; without this line such a format would
            // pass unnoticed.
            ADD_FAILURE() << "no exception";
        } catch (const YException& e) {
            EXPECT_EQ(Utf8(e.message), "Formatting string ends in an argument specification.");
            EXPECT_EQ(e.code, 0);
            EXPECT_TRUE(e.title.IsEmpty());
        }
    }
}

TEST(YFormatterTest, FormatEndsAtItsFirstZeroAndLongLiteralsSurvive)
{
    // The zero is followed by an unterminated placeholder. A parser that read past the zero would
    // throw, so the result "aX" also proves that the tail was ignored.
    const char16_t withZero[] = {u'a', u'{', u'0', u'}', 0, u'{', u'1'};
    // The length is passed explicitly so that the zero and the text after it are handed to the
    // string.
    YFormatter f{YString(withZero, 7)};
    f.Arg("X");
    EXPECT_EQ(Utf8(f.Result()), "aX");

    // Literal text longer than the gathering buffer, with placeholders on both sides of it.
    std::string longText(600, 'z');
    YFormatter g{YString::FromLatin1(("{0}" + longText + "{1}").c_str())};
    g.Arg("<").Arg(">");
    EXPECT_EQ(Utf8(g.Result()), "<" + longText + ">");
}

TEST(YFormatterTest, HelpersAndKeysBuildFromTheResult)
{
    EXPECT_EQ(Utf8(FormatText("{0} of {1}", 3, YString("five"))), "3 of five");
    try {
        ThrowFormatted(257, "File \"{0}\" could not be opened.", std::string("/tmp/\xC3\xA9"));
    } catch (const YException& e) {
        EXPECT_EQ(Utf8(e.message), "File \"/tmp/\xC3\xA9\" could not be opened.");
        EXPECT_EQ(e.code, 257);
    }
    YString s("old");
    // A bool is formatted as a number, so true becomes 1.
    s.AssignFormatted(YFormatter("{0}-{1}").Arg('a').Arg(true));
    EXPECT_EQ(Utf8(s), "a-1");

    YString digits;
    // The value is followed by base, minimum width and pad character: 255 in base 16 is FF, padded
    // to four places as 00FF. The same string is reused below, which shows that a call replaces
    // the old contents.
    FormatIntegerDigits(digits, 255, 16, 4, u'0');
    EXPECT_EQ(Utf8(digits), "00FF");
    // Zero still gives one digit, even with a width of 0.
    FormatIntegerDigits(digits, 0, 10, 0, u' ');
    EXPECT_EQ(Utf8(digits), "0");
    // A negative width pads nothing.
    FormatIntegerDigits(digits, 5, 10, -3, u'0');
    EXPECT_EQ(Utf8(digits), "5");
}
