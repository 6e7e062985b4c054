#include "text/NumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "core/YException.h"
#include "core/testsupport/TextConversions.h"

using testsupport::Utf8;

namespace {

struct DoubleCase {
    double value;
    const char* expected;
};

void ExpectTexts(YString (*format)(double), std::initializer_list<DoubleCase> cases)
{
    for (const DoubleCase& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(Utf8(format(c.value)), c.expected);
    }
}

TEST(NumberTextTest, Level)
{
    ExpectTexts(FormatLevel, {{0.5, "-6.02 dB"},
                              {0.01, "-40.0 dB"},
                              {1, "0.00 dB"},
                              {10, "20.0 dB"},
                              {0, "silence"},
                              {-1, "silence"},
                              {1e-11, "silence"}});
}

TEST(NumberTextTest, FrequencyKeepsAboutFourDigits)
{
    ExpectTexts(FormatFrequency, {{440, "440.0 Hz"},
                                  {1000, "1000 Hz"},
                                  {12345, "12.3 kHz"},
                                  {0.5, "0.5000 Hz"},
                                  {9.9994, "9.999 Hz"},
                                  {9.9995, "10.00 Hz"},
                                  {99.994, "99.99 Hz"},
                                  {99.995, "100.0 Hz"},
                                  {999.94, "999.9 Hz"},
                                  {999.95, "1000 Hz"},
                                  {9999.4, "9999 Hz"},
                                  {-440, "-440.0 Hz"},
                                  {9999.5, "10.0 kHz"},
                                  {0.000001, "0 Hz"},
                                  {0, "0 Hz"}});
}

TEST(NumberTextTest, ParseFrequency)
{
    EXPECT_EQ(ParseFrequency(YString(u"1.5 kHz")), 1500.0);
    EXPECT_EQ(ParseFrequency(YString(u"1.5khz")), 1500.0);
    EXPECT_EQ(ParseFrequency(YString(u"2,5 KHZ")), 2500.0);
    EXPECT_EQ(ParseFrequency(YString(u"440 Hz")), 440.0);
    EXPECT_EQ(ParseFrequency(YString(u"")), 0.0);
}

TEST(NumberTextTest, Pitch)
{
    ExpectTexts(FormatPitch, {{440, "A4 (0 cents)"},
                              {261.63, "C4 (0 cents)"},
                              {445, "A4 (+20 cents)"},
                              {435, "A4 (-20 cents)"},
                              {27.5, "A0 (0 cents)"},
                              {8.1758, "C-1 (0 cents)"},
                              {0.5, "B-2 (0 cents)"},
                              {-3, "B-2 (0 cents)"}});
    // No note number: empty rather than an index outside the name table.
    EXPECT_TRUE(FormatPitch(std::numeric_limits<double>::infinity()).IsEmpty());
    EXPECT_TRUE(FormatPitch(std::nan("")).IsEmpty());
}

TEST(NumberTextTest, PanPhasePercent)
{
    ExpectTexts(FormatPan, {{1e-11, "center"},
                            {-0.5, "50% left"},
                            {0.25, "25% right"},
                            {0.125, "12% right"},
                            {0.135, "14% right"},
                            {-1, "100% left"}});
    ExpectTexts(FormatPhase, {{0, "0\u00B0 (0%)"}, {0.25, "90\u00B0 (25.0%)"}, {-0.5, "-180\u00B0 (-50.0%)"}});
    ExpectTexts(FormatPercent, {{0.005, "0.50%"}, {0.5, "50.0%"}, {-0.005, "-0.50%"}, {1, "100.0%"}});
}

TEST(NumberTextTest, ByteSizeUsesTruncatingShifts)
{
    const struct {
        int64_t bytes;
        const char* expected;
    } cases[] = {{0, "0 B"},           {2047, "2047 B"},  {2048, "2 kB"},
                 {2097151, "2047 kB"}, {2097152, "2 MB"}, {2147483647, "2047 MB"},
                 {2147483648, "2 GB"}, {-5, "-5 B"},      {INT64_MAX, "8589934591 GB"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(Utf8(FormatByteSize(c.bytes)), c.expected);
    }
}

TEST(NumberTextTest, Duration)
{
    const struct {
        int64_t seconds;
        const char* expected;
    } cases[] = {{0, "0 min, 0 sec"},       {59, "0 min, 59 sec"},       {3599, "59 min, 59 sec"},
                 {3600, "1 hours, 0 min"},  {86399, "23 hours, 59 min"}, {86400, "1 days, 0 hours"},
                 {90061, "1 days, 1 hours"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(Utf8(FormatDuration(c.seconds)), c.expected);
    }
}

TEST(NumberTextTest, Times)
{
    ExpectTexts(FormatTimeMs, {{0, "0 ms"},
                               {0.00005, "0.050 ms"},
                               {0.0005, "0.50 ms"},
                               {0.005, "5.0 ms"},
                               {0.25, "250 ms"},
                               {-0.25, "-250 ms"}});
    const struct {
        int32_t ms;
        bool allowMs;
        const char* expected;
    } cases[] = {{0, true, "0 s"},         {1500, true, "1500ms"},
                 {2000, true, "2 s"},      {1500, false, "1,5"},
                 {1250, false, "1,25"},    {1001, false, "1,001"},
                 {1010, false, "1,01"},    {999, false, "0,999"},
                 {2000, false, "2 s"},     {-1500, false, "-1,5"},
                 {-500, false, "-0,5"},    {-2000, false, "-2 s"},
                 {-1500, true, "-1500ms"}, {INT32_MIN, false, "-2147483,648"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ms);
        EXPECT_EQ(Utf8(FormatMilliseconds(c.ms, c.allowMs)), c.expected);
    }
}

TEST(NumberTextTest, ParseDoubleTakesCommaAsPoint)
{
    const struct {
        const char16_t* text;
        double expected;
    } cases[] = {{u"3,5", 3.5}, {u"-1e3x", -1000}, {u"1,234,5", 1.234}, {u"abc", 0},    {u"  7", 7},
                 {u"", 0},      {u"+2.5", 2.5},    {u"1e-2", 0.01},     {u"\u00e9", 0}, {u".5", 0.5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf8(YString(c.text)));
        EXPECT_EQ(ParseDouble(YString(c.text)), c.expected);
    }
    EXPECT_TRUE(std::isinf(ParseDouble(YString(u"-inf"))));
    EXPECT_TRUE(std::isnan(ParseDouble(YString(u"nan"))));
}

TEST(NumberTextTest, HexDigitValue)
{
    const char16_t digits[] = u"0123456789ABCDEF";
    for (int32_t i = 0; i < 16; ++i) {
        EXPECT_EQ(HexDigitValue(digits[i]), i);
        if (i >= 10) {
            EXPECT_EQ(HexDigitValue(static_cast<char16_t>(digits[i] + 32)), i);
        }
    }
    for (char16_t c : {u'g', u'G', u'/', u':', u'@', u' ', char16_t{0}, char16_t{0xFF10}}) {
        try {
            HexDigitValue(c);
            ADD_FAILURE() << "no exception for " << static_cast<int>(c);
        } catch (const YException& e) {
            EXPECT_EQ(Utf8(e.message), "Invalid character to be converted to a number.");
            EXPECT_EQ(e.code, 0);
        }
    }
}

TEST(NumberTextTest, IsNewerVersionCountsMissingPartsAsZero)
{
    const struct {
        const char16_t* a;
        const char16_t* b;
        bool newer;
    } cases[] = {
        {u"1.2.1", u"1.2", true},
        {u"1.2", u"1.2.1", false},
        {u"1.2", u"1.2.0", false},
        {u"1.2.0", u"1.2", false},
        {u"2.0", u"10.0", false},
        {u"10.0", u"2.0", true},
        {u"1.10", u"1.9", true},
        {u"1.9", u"1.10", false},
        {u"1.2", u"1.2", false},
        {u"1.2b", u"1.2B", false},
        {u"1.2b", u"1.2", false},
        {u"1.3", u"1.2.9", true},
        {u"1.0.0.1", u"1", true},
        {u"", u"0", false},
        {u"0.1", u"", true},
        {u"1.-1", u"1", false},
        {u"1.99999999999999999999999", u"1.5", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf8(YString(c.a)) + " against " + Utf8(YString(c.b)));
        EXPECT_EQ(IsNewerVersion(YString(c.a), YString(c.b)), c.newer);
    }
}

}  // namespace
