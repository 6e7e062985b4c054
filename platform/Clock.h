#pragma once
// Clocks: a monotonic millisecond counter for intervals and the wall-clock time.

#include <cstdint>

namespace platform {

// Milliseconds of CLOCK_MONOTONIC. The 32-bit form wraps around after about 49.7 days,
// so callers compare differences, never absolute values.
uint32_t GetMillisecondCounter();
int64_t GetMonotonicMilliseconds();

// Wall-clock time broken into its fields.
struct CalendarTime {
    int year = 1970;
    int month = 1;  // 1..12
    int day = 1;    // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
    int dayOfWeek = 4;  // 0 = Sunday
};

// Milliseconds since 1970-01-01 00:00:00 UTC.
int64_t GetUtcTimeMilliseconds();
// The same instant as local wall-clock time (UTC plus the local offset in effect then).
int64_t GetLocalTimeMilliseconds();

CalendarTime GetUtcCalendarTime();
CalendarTime GetLocalCalendarTime();

}  // namespace platform
