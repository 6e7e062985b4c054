/*
 * Reads the system time through one shared clock object.
 */
#include "platform/MillisecondClock.h"

#include "platform/Clock.h"

namespace platform {

uint32_t SystemMillisecondClock::Now()
{
    return GetMillisecondCounter();
}

MillisecondClock& GetSystemMillisecondClock()
{
    // Built on first use, once even when threads race.
    static SystemMillisecondClock clock;
    return clock;
}

}  // namespace platform
