#include "platform/Clock.h"

#include <ctime>

namespace platform {

namespace {

int64_t ReadClock(clockid_t id, timespec* out)
{
    timespec ts{};
    clock_gettime(id, &ts);
    if (out)
        *out = ts;
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

CalendarTime FromTm(const std::tm& t, long nanoseconds)
{
    CalendarTime c;
    c.year = t.tm_year + 1900;
    c.month = t.tm_mon + 1;
    c.day = t.tm_mday;
    c.hour = t.tm_hour;
    c.minute = t.tm_min;
    c.second = t.tm_sec > 59 ? 59 : t.tm_sec;  // a leap second is shown as :59
    c.millisecond = static_cast<int>(nanoseconds / 1000000);
    c.dayOfWeek = t.tm_wday;
    return c;
}

}  // namespace

uint32_t GetMillisecondCounter()
{
    return static_cast<uint32_t>(static_cast<uint64_t>(ReadClock(CLOCK_MONOTONIC, nullptr)));
}

int64_t GetMonotonicMilliseconds()
{
    return ReadClock(CLOCK_MONOTONIC, nullptr);
}

int64_t GetUtcTimeMilliseconds()
{
    return ReadClock(CLOCK_REALTIME, nullptr);
}

int64_t GetLocalTimeMilliseconds()
{
    timespec ts{};
    int64_t utc = ReadClock(CLOCK_REALTIME, &ts);
    std::tm t{};
    time_t seconds = ts.tv_sec;
    if (!localtime_r(&seconds, &t))
        return utc;
    return utc + static_cast<int64_t>(t.tm_gmtoff) * 1000;
}

CalendarTime GetUtcCalendarTime()
{
    timespec ts{};
    ReadClock(CLOCK_REALTIME, &ts);
    std::tm t{};
    time_t seconds = ts.tv_sec;
    gmtime_r(&seconds, &t);
    return FromTm(t, ts.tv_nsec);
}

CalendarTime GetLocalCalendarTime()
{
    timespec ts{};
    ReadClock(CLOCK_REALTIME, &ts);
    std::tm t{};
    time_t seconds = ts.tv_sec;
    if (!localtime_r(&seconds, &t))
        gmtime_r(&seconds, &t);
    return FromTm(t, ts.tv_nsec);
}

}  // namespace platform
