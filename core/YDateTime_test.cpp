/*
 * Checks YDateTime against fixed numbers: the running counts from year 1, the text forms and
 * order, the two clock readers, and the conversion to UTC file seconds and back. The larger sets
 * are tables run in a loop, with the value's text as trace, so that a failure shows which date
 * broke. The tests share no state, and only the one that reads the clock depends on the machine.
 */
#include "core/YDateTime.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

TEST(YDateTimeTest, RunningCounts)
{
    struct Case {
        YDateTime value;
        int64_t days;
    };
    // The counts can be checked against each other: 2000-01-01 is day 730119, and 31 + 29 days
    // later 2000-03-01 is day 730179.
    const std::vector<Case> cases = {
        {YDateTime(1, 1, 1), 0},           {YDateTime(1970, 1, 1), 719162},
        {YDateTime(2000, 3, 1), 730179},    // 2000 is a leap year
        {YDateTime(1900, 3, 1), 693654},    // 1900 is not
        {YDateTime(2000, 0, 1), 730119},    // month 0 counts as January
        {YDateTime(2000, 13, 1), 730454},   // month 13 as December
        {YDateTime(2000, 200, 1), 730119},  // read as signed: -56 counts as January
        {YDateTime(2000, 3, 0), 730178},    // day 0 is the day before the first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.ToText().ToUTF8StdString());
        EXPECT_EQ(c.value.ToDays(), c.days);
    }
    EXPECT_EQ(YDateTime(1, 1, 1).ToMicroseconds(), 0);
    EXPECT_EQ(YDateTime(1970, 1, 1).ToMicroseconds(), 62135596800000000LL);
    // The default 1980-01-01 lies 3652 days after 1970 (ten years with two leap days), so it is
    // day 722814, times 86400.
    EXPECT_EQ(YDateTime().ToSeconds(), 62451129600LL);
    // 1 h 2 min 3 s are 3723 seconds; the 4 microseconds show up here and are dropped by ToSeconds
    // below.
    EXPECT_EQ(YDateTime(1, 1, 1, 1, 2, 3, 4).ToMicroseconds(), 3723000004LL);
    EXPECT_EQ(YDateTime(1, 1, 1, 1, 2, 3, 4).ToSeconds(), 3723);
}

TEST(YDateTimeTest, TextsAndOrder)
{
    const YDateTime value(2024, 5, 7, 12, 30, 45, 250000);
    EXPECT_EQ(value.DateToText(), YString("2024-05-07"));
    EXPECT_EQ(value.TimeToText(), YString("12:30:45"));
    EXPECT_EQ(value.ToText(), YString("2024-05-07 12:30:45"));
    const YDateTime defaults;
    EXPECT_EQ(defaults.ToText(), YString("1980-01-01 00:00:00"));
    EXPECT_EQ(defaults.microsecond, 0);
    EXPECT_EQ(YDateTime(999, 1, 2, 3, 4, 5).ToText(), YString("0999-01-02 03:04:05"));

    EXPECT_LT(YDateTime(2024, 5, 7, 12, 30, 45, 1), YDateTime(2024, 5, 7, 12, 30, 45, 2));
    EXPECT_EQ(YDateTime(2024, 1, 32), YDateTime(2024, 2, 1));  // same count, same instant
    EXPECT_GT(YDateTime(2025, 1, 1), value);
}

TEST(YDateTimeTest, NowIsAPlausibleCalendarTime)
{
    YDateTime local;
    local.SetNow();
    YDateTime utc;
    utc.SetNowUtc();
    for (const YDateTime* v : {&local, &utc}) {
        EXPECT_GE(v->year, 2020);
        EXPECT_GE(v->month, 1);
        EXPECT_LE(v->month, 12);
        EXPECT_GE(v->day, 1);
        EXPECT_LE(v->day, 31);
        EXPECT_EQ(v->microsecond % 1000, 0);
        EXPECT_LT(v->microsecond, 1000000);
    }
    // Local time differs from UTC by at most a day either way.
    const int64_t difference = local.ToSeconds() - utc.ToSeconds();
    // Zone offsets stay well below 26 hours, which also leaves room for the moment between the two
    // clock reads.
    EXPECT_LE(difference < 0 ? -difference : difference, 26 * 3600);
}

// File times are UTC seconds since 1970, whatever the local zone says.
TEST(YDateTimeTest, FileTimesAreUtcSeconds)
{
    struct Case {
        YDateTime value;
        bool valid;
        int64_t seconds;
        const char* back;  // FromFileTime of the seconds
    };
    // The -1 case checks that seconds before 1970 convert back to the previous day. For the short
    // month, 31 February 2023 needs the full 3 days of lowering to reach the 28th, while the 32nd
    // would stop at the 29th, which 2023 lacks.
    const std::vector<Case> cases = {
        {YDateTime(1970, 1, 1), true, 0, "1970-01-01 00:00:00"},
        {YDateTime(2021, 3, 4, 5, 6, 7), true, 1614834367, "2021-03-04 05:06:07"},
        {YDateTime(2024, 3, 31, 2, 30, 0), true, 1711852200, "2024-03-31 02:30:00"},  // a skipped hour in Europe
        {YDateTime(1969, 12, 31, 23, 59, 59), true, -1, "1969-12-31 23:59:59"},
        {YDateTime(1601, 1, 1), true, -11644473600, "1601-01-01 00:00:00"},
        {YDateTime(2023, 2, 31, 12), true, 1677585600, "2023-02-28 12:00:00"},  // day lowered to the last
        {YDateTime(2024, 2, 31), true, 1709164800, "2024-02-29 00:00:00"},
        {YDateTime(2023, 2, 32), false, 0, ""},  // lowered by 3 at most
        {YDateTime(1600, 12, 31), false, 0, ""},
        {YDateTime(2023, 13, 1), false, 0, ""},
        {YDateTime(2023, 1, 1, 24), false, 0, ""},
        {YDateTime(2023, 1, 1, 0, 60), false, 0, ""},
        {YDateTime(2023, 1, 1, 0, 0, -1), false, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.ToText().ToUTF8StdString());
        // A marker value that is not the result of a case here, so a failed conversion that wrote
        // to its output would be noticed.
        int64_t seconds = 42;
        ASSERT_EQ(c.value.ToFileTime(seconds), c.valid);
        if (!c.valid) {
            EXPECT_EQ(seconds, 42);
            // The case's back text is empty here, and no seconds exist to convert back.
            continue;
        }
        EXPECT_EQ(seconds, c.seconds);
        const YDateTime back = YDateTime::FromFileTime(seconds);
        EXPECT_EQ(back.ToText().ToUTF8StdString(), c.back);
        EXPECT_EQ(back.microsecond, 0);
    }
}
