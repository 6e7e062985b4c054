#pragma once
// Calendar date and time of day, a plain value without a time zone of its own: it holds what
// the producer put in (local time from SetNow, UTC from SetNowUtc and from file times, which
// ToFileTime and FromFileTime convert).
// Default: 1980-01-01 00:00:00.000000. Ranges are not enforced; only the month is clamped when
// the running counts are computed.

#include <compare>
#include <cstdint>

#include "core/YString.h"

class YDateTime {
public:
    YDateTime() noexcept = default;
    YDateTime(int16_t year, uint8_t month, int8_t day, int8_t hour = 0, int8_t minute = 0, int8_t second = 0,
              int32_t microsecond = 0) noexcept
        : hour(hour), minute(minute), second(second), microsecond(microsecond), year(year), month(month), day(day)
    {
    }

    // Local time now, to the millisecond (microsecond = milliseconds x 1000).
    void SetNow();
    // UTC now, the same way.
    void SetNowUtc();

    // Microseconds since 0001-01-01 00:00:00 on the proleptic Gregorian calendar.
    int64_t ToMicroseconds() const noexcept;
    // Seconds since 0001-01-01 00:00:00 (microseconds left out).
    int64_t ToSeconds() const noexcept;
    // Days since 0001-01-01 (day 0), the month clamped to 1..12, the day taken as it is.
    int64_t ToDays() const noexcept;

    // File times: the date-time taken as UTC, as seconds since 1970-01-01 00:00:00 UTC
    // (microseconds left out). A day beyond the month's end is lowered by up to 3, so that the
    // 29th to 31st of a shorter month become its last day. False, and the seconds untouched, when
    // no valid file time results (fields out of range, years outside 1601 to 30827). This is the
    // one conversion for every file time read, compared or written; the local zone plays no part.
    bool ToFileTime(int64_t& seconds) const noexcept;
    // The UTC date-time of seconds since 1970 (microsecond 0); the inverse of ToFileTime.
    static YDateTime FromFileTime(int64_t seconds) noexcept;

    // "2024-05-07"
    YString DateToText() const;
    // "12:30:45" (microseconds are not written)
    YString TimeToText() const;
    // "2024-05-07 12:30:45"
    YString ToText() const;
    // (The text library reads these forms back: it has the format scanner they need.)

    // Two values compare by their microsecond counts.
    friend bool operator==(const YDateTime& a, const YDateTime& b) noexcept
    {
        return a.ToMicroseconds() == b.ToMicroseconds();
    }
    friend std::strong_ordering operator<=>(const YDateTime& a, const YDateTime& b) noexcept
    {
        return a.ToMicroseconds() <=> b.ToMicroseconds();
    }

    int8_t hour = 0;
    int8_t minute = 0;
    int8_t second = 0;
    int32_t microsecond = 0;
    int16_t year = 1980;
    uint8_t month = 1;
    int8_t day = 1;
};
