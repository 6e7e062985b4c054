/*
 * Checks the decimal readers by comparing their results with the C library and with tables of
 * expected values. The first test feeds each text to both std::strtod and ReadDecimal and compares
 * value and length, so it needs the "C" numeric locale. The later tests cover what strtod can't
 * settle: the refused hexadecimal forms, the comma as point, 16-bit and YString input, a foreign
 * process locale and the saturating whole numbers. The locale test changes state shared by the
 * whole process, and so puts it back before it ends.
 */
#include "core/DecimalReader.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "core/YString.h"

namespace {

// Numbers are compared by their bytes, because == would take -0.0 for 0.0 and hide a lost sign.
// Two NaNs match when their signs agree, whatever their payload.
bool SameDouble(double a, double b)
{
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b) && std::signbit(a) == std::signbit(b);
    return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

// The test program runs in the "C" locale, so the C library's conversion is the reference.
TEST(DecimalReaderTest, MatchesTheCLibraryConversion)
{
    // Many cases stop partway and test the length more than the value: "1e+" reads as 1 with
    // length 1, since an exponent without digits is not consumed, and "infin" reads as "inf" with
    // length 3.
    const char* cases[] = {
        "  7",
        "",
        "abc",
        "-1e3x",
        "1e",
        "1e+",
        "+.5",
        "-.",
        ".",
        " -inf",
        "INFINITY",
        "infin",
        "nAn",
        "nan(123)x",
        "-nan",
        "1e400",
        "-1e400",
        "1e-400",
        "-1e-400",
        "2.4703282292062328e-324",
        "4.9e-324",
        "1.7976931348623158e308",
        "1.7976931348623159e308",
        "+-1",
        "00012.5e-2z",
        "\t\n\v\f\r+0",
        "-0",
        "1.5e99999999999999",
        "0.0000000000000000000001e-300",
        "123456789012345678901234567890",
        "9007199254740993",
        "1e-310",
        " +",
        "e5",
        "5.",
        ".e1",
        "inf(",
        "nan()",
        "0.1",
        "2.2250738585072011e-308",
    };
    for (const char* c : cases) {
        char* end = nullptr;
        const double expected = std::strtod(c, &end);
        const DecimalReadResult r = ReadDecimal(std::string_view(c));
        EXPECT_TRUE(SameDouble(r.value, expected)) << '"' << c << "\": " << r.value << " vs " << expected;
        // strtod leaves end at c when it reads no number, so the expected length is then 0, even
        // for texts with leading white space such as " +".
        EXPECT_EQ(r.length, static_cast<size_t>(end - c)) << '"' << c << '"';
    }
}

TEST(DecimalReaderTest, NoHexadecimalForms)
{
    // strtod would read this text as 8 and consume all five characters, so it can't stand in the
    // table above.
    const DecimalReadResult r = ReadDecimal(std::string_view("0x1p3"));
    EXPECT_EQ(r.value, 0.0);
    EXPECT_EQ(r.length, 1u);
}

TEST(DecimalReaderTest, CommaAsDecimalPoint)
{
    struct Case {
        const char* text;
        double value;
        size_t length;
    };
    // Only the first comma is a point: "1,234,5" gives 1.234 and stops at the second comma after
    // five characters. In " ,5 kHz" the blank counts towards the length of 3.
    for (Case c : {Case{"3,5", 3.5, 3}, Case{"1,234,5", 1.234, 5}, Case{"-1e3x", -1000, 4}, Case{" ,5 kHz", 0.5, 3}}) {
        const DecimalReadResult r = ReadDecimal(std::string_view(c.text), true);
        EXPECT_EQ(r.value, c.value) << c.text;
        EXPECT_EQ(r.length, c.length) << c.text;
    }
    EXPECT_EQ(ReadDecimal(std::string_view("3,5")).value, 3.0);
}

TEST(DecimalReaderTest, WideTextsAndStrings)
{
    EXPECT_EQ(ReadDecimal(std::u16string_view(u" 12.5\u00B0")).value, 12.5);
    EXPECT_EQ(ReadDecimal(std::u16string_view(u" 12.5\u00B0")).length, 5u);
    EXPECT_EQ(ReadDecimal(std::u16string_view(u"\u0661")).length, 0u);  // no digits beyond ASCII
    EXPECT_EQ(ReadDecimal(YString("x=2.5e1"), 2).value, 25.0);
    EXPECT_EQ(ReadDecimal(YString(u"x=2,5"), 2, true).value, 2.5);
    EXPECT_EQ(ReadDecimal(YString("7"), 99).length, 0u);
    // The value is far beyond the range of a double, but every digit must still be consumed.
    std::u16string longText(1000, u'1');
    EXPECT_EQ(ReadDecimal(std::u16string_view(longText)).length, 1000u);
}

TEST(DecimalReaderTest, IgnoresTheProcessLocale)
{
    // A locale with ',' as decimal point (when installed) must not change what is read.
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // The text is copied because a later setlocale call may overwrite the string that old points
    // to.
    const std::string saved = old ? old : "C";
    // A failed setlocale leaves the locale as it was, so the skip has nothing to restore.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        GTEST_SKIP() << "no de_DE locale";
    const DecimalReadResult r = ReadDecimal(std::string_view("1.5"));
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(r.value, 1.5);
    EXPECT_EQ(r.length, 3u);
}

// The one overflow rule of whole numbers: the magnitude saturates at INT64_MAX, whatever follows.
TEST(DecimalReaderTest, WholeNumbersSaturateAtTheLargestMagnitude)
{
    struct Case {
        const char16_t* text;
        int64_t value;
    };
    const Case cases[] = {
        {u"", 0},
        {u"-", 0},
        {u"abc", 0},
        {u" 12", 0},  // no leading white space
        {u"+12", 0},  // no '+'
        {u"0", 0},
        {u"-0", 0},
        {u"1234 bytes", 1234},
        {u"-1234", -1234},
        {u"007", 7},
        {u"12\u0663", 12},  // digits beyond ASCII end the number
        {u"9223372036854775807", INT64_MAX},
        {u"9223372036854775808", INT64_MAX},
        {u"99999999999999999999999999", INT64_MAX},
        {u"18446744073709551621", INT64_MAX},  // 2^64 + 5: no wrapped remainder
        {u"-9223372036854775807", -INT64_MAX},
        {u"-9223372036854775808", -INT64_MAX},  // saturates: negating stays safe
        {u"-9223372036854775809", -INT64_MAX},
        {u"-99999999999999999999999999", -INT64_MAX},
        {u"92233720368547758070", INT64_MAX},
    };
    for (const Case& c : cases) {
        const std::u16string_view text(c.text);
        EXPECT_EQ(ReadDecimalInteger(text), c.value) << YString(text).ToUTF8StdString();
        EXPECT_EQ(ReadDecimalInteger(YString(text)), c.value) << YString(text).ToUTF8StdString();
    }
    // A literal (8-bit) string takes the same road as a 16-bit one.
    EXPECT_EQ(ReadDecimalInteger(YString("-9223372036854775809")), -INT64_MAX);
    EXPECT_EQ(ReadDecimalInteger(YString("42\xB2")), 42);
}
