#include "text/FormatScanner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/YException.h"
#include "core/YFormatter.h"
#include "core/testsupport/TextConversions.h"

using testsupport::Utf8;

namespace {

YString Text(const char16_t* s)
{
    return YString(s);
}

// The captured field texts of every placeholder reached.
std::vector<std::string> Fields(const YFormatScanner& scanner, int32_t count)
{
    std::vector<std::string> out;
    for (int32_t i = 0; i < count; ++i)
        out.push_back(Utf8(scanner.GetField(i).text));
    return out;
}

TEST(FormatScannerTest, CutsTextsIntoFields)
{
    struct Case {
        const char16_t* format;
        const char16_t* text;
        int32_t placeholders;
        std::vector<std::string> fields;  // fields 0..n-1
    };
    const Case cases[] = {
        {u"{0:02}:{1:02}:{2:02}.{3}", u"12:34:56.789", 4, {"12", "34", "56", "789"}},
        // The text ends after field 1: fields 2 and 3 are never reached.
        {u"{0:02}:{1:02}:{2:02}.{3}", u"12:34", 2, {"12", "34", "", ""}},
        {u"{0},{1}", u"10,20", 2, {"10", "20"}},
        // No ',' in the text: field 0 runs to the end and field 1 is not reached.
        {u"{0},{1}", u"10;20", 1, {"10;20", ""}},
        // One blank in the format matches a run of white space in the text.
        {u"{0} dB", u"-3.5   dB", 1, {"-3.5"}},
        {u"{0}\t{1}", u"1 \n 2", 2, {"1", "2"}},
        {u"{1}-{0}", u"a-b", 2, {"b", "a"}},
        // A text that starts with what the format lacks fills nothing.
        {u"x{0}", u"y5", 0, {""}},
        {u"a {0}", u"ab", 0, {""}},
        // Braces: "{{" and "}}" match one brace; a single '}' is passed over.
        {u"{{{0}}}", u"{42}", 1, {"42"}},
        {u"{{{0}", u"5", 0, {""}},
        {u"a}b{0}", u"ab7", 1, {"7"}},
        {u"{0}}}", u"5}", 1, {"5"}},
        // Numbers outside 0..31 count as placeholders but fill no field.
        {u"{40}-{0}", u"a-b", 2, {"b"}},
        {u"{-1}-{0}", u"a-b", 2, {"b"}},
        // '{0123}' takes its number from "012"; modifiers and separators are skipped.
        {u"{0123}|{0x;+.02 3}", u"a|b", 2, {"b"}},
        // An empty capture is still a field reached.
        {u"{0},{1}", u",7", 2, {"", "7"}},
        // Without a delimiter the capture stops at white space.
        {u"{0}", u"12 34", 1, {"12"}},
        // Case matters for literal characters.
        {u"X{0}", u"x1", 0, {""}},
        // An empty text or an empty format reads nothing.
        {u"{0}", u"", 0, {""}},
        {u"", u"abc", 0, {""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(Text(c.format)) + " on " + Utf8(Text(c.text)));
        YFormatScanner scanner(Text(c.format), Text(c.text));
        EXPECT_EQ(scanner.GetPlaceholderCount(), c.placeholders);
        EXPECT_EQ(Fields(scanner, static_cast<int32_t>(c.fields.size())), c.fields);
    }
}

TEST(FormatScannerTest, BothTextsEndAtTheirFirstZeroCharacter)
{
    const char16_t text[] = {u'1', u'2', 0, u' ', u'3', u'4'};
    YFormatScanner a(YString(u"{0} {1}"), YString(text, 6));
    EXPECT_EQ(a.GetPlaceholderCount(), 1);
    EXPECT_EQ(Utf8(a.GetField(0).text), "12");

    const char16_t format[] = {u'{', u'0', u'}', 0, u'{'};
    YFormatScanner b(YString(format, 5), YString(u"7"));  // the unclosed '{' lies beyond the end
    EXPECT_EQ(b.GetPlaceholderCount(), 1);
}

TEST(FormatScannerTest, UnclosedPlaceholderThrowsOnlyWhenReached)
{
    for (const char16_t* format : {u"{0", u"{0:02", u"abc{", u"{"}) {
        SCOPED_TRACE(Utf8(Text(format)));
        try {
            YFormatScanner scanner(Text(format), YString(u"abcd"));
            ADD_FAILURE() << "no exception";
        } catch (const YException& e) {
            EXPECT_EQ(e.message, UnclosedPlaceholderMessage());
            EXPECT_EQ(e.code, 0);
        }
    }
    // Reading ends before the placeholder when the text is used up.
    EXPECT_NO_THROW(YFormatScanner(YString(u"{0"), YString()));
    EXPECT_NO_THROW(YFormatScanner(YString(u"abc{"), YString(u"abc")));
}

TEST(FormatScannerTest, SingleBraceAtTheEndOfTheFormatEndsReading)
{
    // The '}' has no character after it to match: reading stops at the format's end.
    for (const char16_t* text : {u"x", u"xy", u"x}"}) {
        YFormatScanner scanner(YString(u"x}"), Text(text));
        EXPECT_EQ(scanner.GetPlaceholderCount(), 0);
    }
    YFormatScanner lone(YString(u"}"), YString(u"a"));
    EXPECT_EQ(lone.GetPlaceholderCount(), 0);
    YFormatScanner after(YString(u"{0}}"), YString(u"5}6"));
    EXPECT_EQ(after.GetPlaceholderCount(), 1);
    EXPECT_EQ(Utf8(after.GetField(0).text), "5");
}

TEST(FormatScannerTest, IntegerGetters)
{
    int32_t a = 99, b = 99;
    YFormatScanner(YString(u"{0},{1}"), YString(u"10,20")).Get(a).Get(b);
    EXPECT_EQ(a, 10);
    EXPECT_EQ(b, 20);

    // Fields not reached leave their outputs as set.
    int32_t h = 1, m = 2, s = 3, f = 4;
    YFormatScanner(YString(u"{0:02}:{1:02}:{2:02}.{3}"), YString(u"12:34")).Get(h).Get(m).Get(s).Get(f);
    EXPECT_EQ(h, 12);
    EXPECT_EQ(m, 34);
    EXPECT_EQ(s, 3);
    EXPECT_EQ(f, 4);

    a = b = 99;
    YFormatScanner(YString(u"{0},{1}"), YString(u"10;20")).Get(a).Get(b);
    EXPECT_EQ(a, 10);
    EXPECT_EQ(b, 99);

    // The getters go by argument number, not by place in the text.
    a = b = 0;
    YFormatScanner(YString(u"{1}-{0}"), YString(u"3-4")).Get(a).Get(b);
    EXPECT_EQ(a, 4);
    EXPECT_EQ(b, 3);

    // Hexadecimal with 'x', in both cases; the flags of a repeated number accumulate.
    a = b = 0;
    YFormatScanner(YString(u"{0x} {1x}"), YString(u"ff -1A")).Get(a).Get(b);
    EXPECT_EQ(a, 255);
    EXPECT_EQ(b, -26);
    a = 0;
    YFormatScanner(YString(u"{0}-{0x}"), YString(u"1-ff")).Get(a);
    EXPECT_EQ(a, 255);

    // Digits are read up to the first other character; a lone '-' is a number (0).
    a = b = 99;
    YFormatScanner(YString(u"{0},{1}"), YString(u"-,12abc")).Get(a).Get(b);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 12);
}

TEST(FormatScannerTest, FieldWithoutNumberStopsTheNarrowGetters)
{
    int32_t a = 99, b = 99;
    YFormatScanner(YString(u"{0} {1}"), YString(u"ff 7")).Get(a).Get(b);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 99);

    int16_t c = 99, d = 99;
    YFormatScanner(YString(u"{0} {1}"), YString(u"+5 7")).Get(c).Get(d);
    EXPECT_EQ(c, 0);
    EXPECT_EQ(d, 99);

    int8_t e = 99;
    int64_t g = 99;
    YFormatScanner stopped(YString(u"{0} {1}"), YString(u"x 7"));
    stopped.Get(e).Get(g);
    EXPECT_EQ(e, 0);
    EXPECT_EQ(g, 99);
    EXPECT_EQ(stopped.GetPlaceholderCount(), 0);

    // The 64-bit getter gives 0 and goes on.
    int64_t x = 99, y = 99;
    YFormatScanner(YString(u"{0} {1}"), YString(u"ff 7")).Get(x).Get(y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 7);
}

TEST(FormatScannerTest, IntegersAccumulateInTheOutputWidth)
{
    int8_t small = 0;
    YFormatScanner(YString(u"{0}"), YString(u"200")).Get(small);
    EXPECT_EQ(small, -56);
    int16_t medium = 0;
    YFormatScanner(YString(u"{0}"), YString(u"70000")).Get(medium);
    EXPECT_EQ(medium, 4464);
    int64_t large = 0;
    YFormatScanner(YString(u"{0}"), YString(u"-9223372036854775808")).Get(large);
    EXPECT_EQ(large, std::numeric_limits<int64_t>::min());
    int32_t wrapped = 0;  // many digits wrap instead of overflowing
    YFormatScanner(YString(u"{0x}"), YString(u"FFFFFFFFFFFFFFFFFFFF")).Get(wrapped);
    EXPECT_EQ(wrapped, -1);
}

TEST(FormatScannerTest, FloatingPointGetters)
{
    double level = 0;
    YFormatScanner(YString(u"{0} dB"), YString(u"-3.5   dB")).Get(level);
    EXPECT_EQ(level, -3.5);

    double a = 9, b = 9;
    YFormatScanner(YString(u"{0};{1}"), YString(u"1,5;abc")).Get(a).Get(b);
    EXPECT_EQ(a, 1.5);
    EXPECT_EQ(b, 0.0);  // no number gives 0 and does not stop

    float f = 0, g = 0, h = 7;
    YFormatScanner(YString(u"{0} {1} {2}"), YString(u"0.25 1e39 x")).Get(f).Get(g).Get(h);
    EXPECT_EQ(f, 0.25f);
    EXPECT_TRUE(std::isinf(g) && g > 0);
    EXPECT_EQ(h, 0.0f);
}

TEST(FormatScannerTest, GettersBeyondTheFieldsDoNothing)
{
    YFormatScanner scanner(YString(u"{0}"), YString(u"1"));
    int32_t a = 0, b = 5;
    double c = 5;
    scanner.Get(a).Get(b).Get(c);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 5);
    EXPECT_EQ(c, 5.0);
    EXPECT_EQ(scanner.GetNext(), 1);
}

}  // namespace
