#pragma once
// YTimer: the periodic timer of the GUI thread. Every timer of the process runs on one shared
// background window of the active native window system: the first timer made creates it, the
// last one destroyed destroys it, and a timer made afterwards creates a new one.
//
//     YTimer timer;                        // throws without a native window system
//     timer.Tick.Connect(this, &Owner::OnTick);
//     timer.Start(100);                    // every 100 ms from now; a restart counts anew
//     timer.Idle();                        // in a tick: no tick until work waits for one
//
// Each expiry reaches the timer through its native timer's callback, dispatched by the window
// system's message loop or pump; the native timer knows the timer by its handle, never by the
// object's address, so a timer that was stopped or destroyed is never ticked. The base OnTick
// runs Tick at once with an all-zero argument; classes that embed a timer override OnTick.
//
// Errors: only the construction of the first timer fails, with "Could not create temporary
// background window." (no native window system, or the display refused the window). Start and
// Stop never fail.
//
// Threads: timers are made, started, stopped, ticked and destroyed on the GUI thread only.

#include <cstdint>

#include "core/YEvent.h"
#include "platform/NativeDisplay.h"

class YNativeWindowSystem;

class YTimer {
public:
    YTimer();
    virtual ~YTimer();
    YTimer(const YTimer&) = delete;
    YTimer& operator=(const YTimer&) = delete;

    // Starts the timer, or restarts a running one, so that it ticks every intervalMs
    // milliseconds from this call (intervals below 1 ms count as 1 ms).
    void Start(uint32_t intervalMs);
    // Nothing when the timer is stopped.
    void Stop();
    bool IsRunning() const { return running; }
    // From a tick that leaves nothing for the next one: the running timer idles, ticking next
    // only once work waits for the GUI thread (NotifyEventWorkWaiting, any thread), at once
    // then and at its interval again. A wake that came since this tick began keeps the interval.
    void Idle();
    // The same, for a timer that watches the windows: it also ticks again, at its interval from
    // this tick, once anything reaches the GUI thread (input, a paint, an event of the display,
    // another timer's tick) or a window is shown, hidden, moved, sized or closed.
    void IdleUntilActivity();

    // Runs Tick at once.
    virtual void OnTick();

    YEvent<EventArgument> Tick;

    // The shared background window; 0 while no timer exists.
    static platform::NativeWindow GetSharedWindow();

private:
    // The window system this timer's shared window lives on; null once it has gone.
    YNativeWindowSystem* OwnSystem() const;

    uint64_t nativeTimer = 0;  // the window system's handle while running
    uint64_t generation = 0;   // the shared window this timer counts in
    bool running = false;
};
