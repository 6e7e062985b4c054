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
