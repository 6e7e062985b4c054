/*
 * Checks the parsers through one helper that compares all seven fields, so a field that changes by
 * mistake fails too. Where replacement matters, the value starts from a date-time that is not the
 * default, which tells a field reset to its start from one left alone. Whole texts come first,
 * then the round trip through ToText, the exception for a missing blank, and the two groups on
 * their own.
 */
#include "text/DateTimeParse.h"

#include <gtest/gtest.h>

#include <string>

#include "core/YException.h"

namespace {

struct Expected {
    int16_t year;
    int32_t month;
    int32_t day;
    int32_t hour;
    int32_t minute;
    int32_t second;
    int32_t microsecond;
};

void ExpectFields(const YDateTime& v, const Expected& e)
{
    EXPECT_EQ(v.year, e.year);
    EXPECT_EQ(v.month, e.month);
    EXPECT_EQ(v.day, e.day);
    EXPECT_EQ(v.hour, e.hour);
    EXPECT_EQ(v.minute, e.minute);
    EXPECT_EQ(v.second, e.second);
    EXPECT_EQ(v.microsecond, e.microsecond);
}

TEST(DateTimeParseTest, ReadsTheTextForm)
{
    struct Case {
        const char16_t* text;
        Expected expected;
    };
    const Case cases[] = {
        {u"2024-05-07 12:30:45", {2024, 5, 7, 12, 30, 45, 0}},
        // Characters up to code 32 are trimmed at both ends before the split.
        {u" \t2024-05-07 12:30:45 \r\n", {2024, 5, 7, 12, 30, 45, 0}},
        // The digits after the point count microseconds; they are not a fraction.
        {u"2024-05-07 12:30:45.250000", {2024, 5, 7, 12, 30, 45, 250000}},
        {u"2024-05-07 12:30:45.5", {2024, 5, 7, 12, 30, 45, 5}},
        // Fields the text does not give keep their start.
        {u"2024-05-07 12", {2024, 5, 7, 12, 0, 0, 0}},
        {u"2024-05 12:30:45", {2024, 5, 1, 12, 30, 45, 0}},
        // A field without a number reads as 0 and ends its group.
        {u"x-05-07 12:00:00", {0, 1, 1, 12, 0, 0, 0}},
        {u"2024-x-07 12:00:00", {2024, 0, 1, 12, 0, 0, 0}},
        {u"2024-05-07 ab:cd", {2024, 5, 7, 0, 0, 0, 0}},
        // No range is tested.
        {u"2024-13-32 25:61:61", {2024, 13, 32, 25, 61, 61, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(YString(c.text).ToUTF8StdString());
        YDateTime v(2000, 2, 3, 4, 5, 6, 7);  // every field is replaced
        ParseDateTime(v, YString(c.text));
        ExpectFields(v, c.expected);
    }
}

TEST(DateTimeParseTest, RoundTripsThroughToText)
{
    // The point is followed by 123 microseconds, which ToText leaves out.
    YDateTime v = ParseDateTime(YString(u"2024-05-07 12:30:45.123"));
    EXPECT_EQ(v.ToText().ToUTF8StdString(), "2024-05-07 12:30:45");
    YDateTime now;
    now.SetNow();
    // ToText drops the microseconds, so a nonzero count would make the parsed value differ from
    // now.
    now.microsecond = 0;
    EXPECT_EQ(ParseDateTime(now.ToText()), now);
    // Reading into a value that holds another date-time replaces every field.
    YDateTime value(2001, 2, 3, 4, 5, 6, 7);
    ParseDateTime(value, now.ToText());
    EXPECT_EQ(value, now);
    ParseDate(value, YString(u"1999-12-31"));
    ParseTime(value, YString(u"23:59:58"));
    EXPECT_EQ(value.ToText().ToUTF8StdString(), "1999-12-31 23:59:58");
}

TEST(DateTimeParseTest, TextWithoutBlankThrowsAndLeavesTheDefault)
{
    // The three blanks are trimmed away before the search, so they fail like the empty text.
    for (const char16_t* text : {u"2024-05-07", u"", u"   ", u"2024-05-07T12:30:45"}) {
        SCOPED_TRACE(YString(text).ToUTF8StdString());
        YDateTime v(2000, 2, 3, 4, 5, 6, 7);
        try {
            ParseDateTime(v, YString(text));
            // Records the failure without throwing, so the handler below is not entered and the
            // field check still runs.
            ADD_FAILURE() << "no exception";
        } catch (const YException& e) {
            EXPECT_EQ(e.message.ToUTF8StdString(), "Invalid datetime format.");
            EXPECT_EQ(e.code, 0);
            EXPECT_TRUE(e.title.IsEmpty());
        }
        // The fields no longer hold 2000-02-03, so the reset comes before the throw.
        ExpectFields(v, {1980, 1, 1, 0, 0, 0, 0});
    }
}

TEST(DateTimeParseTest, DateAndTimeGroupsAreReadSeparately)
{
    YDateTime v(2000, 2, 3, 4, 5, 6, 7);
    ParseDate(v, YString(u"2024"));
    // Month and day fall back to 1 instead of keeping 2 and 3, while the time fields stay
    // untouched.
    ExpectFields(v, {2024, 1, 1, 4, 5, 6, 7});
    ParseTime(v, YString(u"23:59"));
    ExpectFields(v, {2024, 1, 1, 23, 59, 0, 0});
    ParseDate(v, YString(u"2023-"));
    // A text that ends after the separator keeps month 1; a letter there, as in "2024-x-07", gives
    // 0.
    ExpectFields(v, {2023, 1, 1, 23, 59, 0, 0});
    ParseDate(v, YString());
    ExpectFields(v, {1980, 1, 1, 23, 59, 0, 0});
}

}  // namespace
