// YNativeWindowSystem's native timers and the event timer: starting, stopping, idling and the wake
// that makes idling timers due.

#include "gui/NativeWindowSystem.h"

#include <algorithm>

using platform::NativeWindow;

// --- timers and posted messages ----------------------------------------------------------------

uint64_t YNativeWindowSystem::StartTimer(NativeWindow window, uint32_t id, uint32_t intervalMs,
                                         std::function<void()> callback)
{
    Timer timer;
    timer.handle = nextTimer++;
    timer.window = window;
    timer.id = id;
    timer.interval = std::max<uint32_t>(intervalMs, 1);
    timer.due = display->Now() + timer.interval;
    timer.callback = std::move(callback);
    timer.wakesSeen = wakeCount.load();
    timers.push_back(std::move(timer));
    return timers.back().handle;
}

void YNativeWindowSystem::StopTimer(uint64_t handle)
{
    std::erase_if(timers, [this, handle](const Timer& timer) {
        if (timer.handle != handle)
            return false;
        if (timer.idle)
            --idlingTimers;
        return true;
    });
}

void YNativeWindowSystem::IdleTimer(uint64_t handle)
{
    SetIdle(handle, false);
}

void YNativeWindowSystem::IdleTimerUntilActivity(uint64_t handle)
{
    SetIdle(handle, true);
}

void YNativeWindowSystem::SetIdle(uint64_t handle, bool untilActivity)
{
    for (Timer& timer : timers) {
        if (timer.handle != handle || timer.idle)
            continue;
        // Counted as idling before the wakes are read, as WakeEventTimer counts its wake before
        // it reads this count: a wake on another thread now is seen by one side or the other.
        ++idlingTimers;
        if (wakeCount.load() != timer.wakesSeen) {
            --idlingTimers;
            return;  // the tick's interval stands
        }
        timer.idle = true;
        timer.untilActivity = untilActivity;
        timer.activitySeen = activity;
        return;
    }
}

uint64_t YNativeWindowSystem::StartEventTimer(uint32_t intervalMs, std::function<void()> callback)
{
    return StartTimer(0, 0, intervalMs, std::move(callback));
}

void YNativeWindowSystem::StopEventTimer(uint64_t timer)
{
    StopTimer(timer);
}

void YNativeWindowSystem::IdleEventTimer(uint64_t handle)
{
    IdleTimer(handle);
}

void YNativeWindowSystem::WakeEventTimer()
{
    ++wakeCount;
    if (idlingTimers.load() > 0)
        display->Wake();
}

void YNativeWindowSystem::EndIdleWhenWanted()
{
    if (idlingTimers.load() == 0)
        return;
    const uint64_t wakes = wakeCount.load();
    const uint32_t now = display->Now();
    for (Timer& timer : timers) {
        if (!timer.idle)
            continue;
        if (timer.wakesSeen != wakes)
            timer.due = now;
        else if (!timer.untilActivity || timer.activitySeen == activity)
            continue;
        else if (int32_t(timer.due - now) < 0)
            timer.due = now;  // its pace kept: a stream of input ticks it once an interval
        timer.idle = false;
        timer.untilActivity = false;
        --idlingTimers;
    }
}
