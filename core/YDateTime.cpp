#include "core/YDateTime.h"

#include "core/YFormatter.h"
#include "platform/Clock.h"

namespace {

void FromCalendar(YDateTime& value, const platform::CalendarTime& time)
{
    value.year = static_cast<int16_t>(time.year);
    value.month = static_cast<uint8_t>(time.month);
    value.day = static_cast<int8_t>(time.day);
    value.hour = static_cast<int8_t>(time.hour);
    value.minute = static_cast<int8_t>(time.minute);
    value.second = static_cast<int8_t>(time.second);
    value.microsecond = time.millisecond * 1000;
}

constexpr int32_t kDaysBeforeCommon[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
constexpr int32_t kDaysBeforeLeap[12] = {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335};

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d)
{
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int64_t& y, int64_t& m, int64_t& d)
{
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp + (mp < 10 ? 3 : -9);
    y = yoe + era * 400 + (m <= 2);
}

int DaysInMonth(int64_t year, int64_t month)
{
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

// A UTC date-time as seconds since 1970, when it is a valid file time (years 1601 to 30827,
// as file times reach).
bool ExactFileTime(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute, int64_t second,
                   int64_t& seconds)
{
    if (year < 1601 || year > 30827 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
        return false;
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        return false;
    seconds = DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
    return true;
}

}  // namespace

void YDateTime::SetNow()
{
    FromCalendar(*this, platform::GetLocalCalendarTime());
}

void YDateTime::SetNowUtc()
{
    FromCalendar(*this, platform::GetUtcCalendarTime());
}

int64_t YDateTime::ToDays() const noexcept
{
    // The month is read as a signed 8-bit value: anything below 1 counts as January, anything
    // above 12 as December.
    int32_t m = static_cast<int8_t>(month);
    if (m < 1)
        m = 1;
    if (m > 12)
        m = 12;
    const int64_t y = year;
    const bool leap = y > 0 && y % 4 == 0 && (y % 100 != 0 || y % 400 == 0);
    const int32_t before = leap ? kDaysBeforeLeap[m - 1] : kDaysBeforeCommon[m - 1];
    // Divisions truncate toward zero, as the count is defined.
    return 365 * y + (y - 1) / 4 - (y - 1) / 100 + (y - 1) / 400 + before + day - 366;
}

int64_t YDateTime::ToMicroseconds() const noexcept
{
    return ToDays() * 86400000000LL + (int64_t{hour} * 3600 + int64_t{minute} * 60 + second) * 1000000LL + microsecond;
}

int64_t YDateTime::ToSeconds() const noexcept
{
    return ToDays() * 86400LL + int64_t{hour} * 3600 + int64_t{minute} * 60 + second;
}

bool YDateTime::ToFileTime(int64_t& seconds) const noexcept
{
    for (int lower = 0; lower <= 3; ++lower) {
        if (ExactFileTime(year, month, day - lower, hour, minute, second, seconds))
            return true;
    }
    return false;
}

YDateTime YDateTime::FromFileTime(int64_t seconds) noexcept
{
    const int64_t days = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
    const int64_t rest = seconds - days * 86400;
    int64_t y, m, d;
    CivilFromDays(days, y, m, d);
    return YDateTime(static_cast<int16_t>(y), static_cast<uint8_t>(m), static_cast<int8_t>(d),
                     static_cast<int8_t>(rest / 3600), static_cast<int8_t>(rest / 60 % 60),
                     static_cast<int8_t>(rest % 60));
}

YString YDateTime::DateToText() const
{
    return YFormatter("{0:04}-{1:02}-{2:02}").Arg(year).Arg(month).Arg(day).Result();
}

YString YDateTime::TimeToText() const
{
    return YFormatter("{0:02}:{1:02}:{2:02}").Arg(hour).Arg(minute).Arg(second).Result();
}

YString YDateTime::ToText() const
{
    YString text = DateToText();
    text.AppendChar(u' ');
    text.Append(TimeToText());
    return text;
}
