/*
 * Cuts a trimmed date-time text at its first blank and scans each half by its own format, so the
 * date fields and the time fields are replaced independently.
 */
#include "text/DateTimeParse.h"

#include "core/YException.h"
#include "text/FormatScanner.h"

void ParseDateTime(YDateTime& value, const YString& text)
{
    value = YDateTime();
    YString trimmed = text;
    trimmed.TrimRight();
    trimmed.TrimLeft();
    const int32_t blank = trimmed.FindChar(u' ');
    if (blank < 0)
        ThrowException(YString("Invalid datetime format."), 0);
    ParseDate(value, trimmed.Left(blank));
    ParseTime(value, trimmed.Mid(blank + 1));
}

YDateTime ParseDateTime(const YString& text)
{
    YDateTime value;
    ParseDateTime(value, text);
    return value;
}

void ParseDate(YDateTime& value, const YString& text)
{
    // The scan fills locals, so a short text resets what it lacks: "2024" gives 2024-01-01
    // whatever the value held.
    int16_t year = 1980;
    int8_t month = 1;
    int8_t day = 1;
    YFormatScanner("{0:04}-{1:02}-{2:02}", text).Get(year).Get(month).Get(day);
    value.year = year;
    value.month = static_cast<uint8_t>(month);
    value.day = day;
}

void ParseTime(YDateTime& value, const YString& text)
{
    int8_t hour = 0;
    int8_t minute = 0;
    int8_t second = 0;
    // 32 bits wide because a count up to 999999 does not fit in 16.
    int32_t microsecond = 0;
    YFormatScanner("{0:02}:{1:02}:{2:02}.{3}", text).Get(hour).Get(minute).Get(second).Get(microsecond);
    value.hour = hour;
    value.minute = minute;
    value.second = second;
    value.microsecond = microsecond;
}
