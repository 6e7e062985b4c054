#pragma once
// NativeGuiServices: what the GUI object (WindowSystem.h) asks of a native window system beyond
// the window-system interface: its event timer, the paints it deferred, and a message box on
// its display. YNativeWindowSystem provides them. A window system without them is not native:
// the GUI object then starts no timer of its own and binds no event hooks.
//
// MakeDefaultWindowSystem is the system the GUI object makes when none is given, so that it
// needs neither native system's header.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class YWindowSystem;

class NativeGuiServices {
public:
    virtual ~NativeGuiServices() = default;

    // A native timer that calls back on the GUI thread every intervalMs; its handle for
    // StopEventTimer.
    virtual uint64_t StartEventTimer(uint32_t intervalMs, std::function<void()> callback) = 0;
    virtual void StopEventTimer(uint64_t timer) = 0;
    // After a tick that leaves nothing for the next one: the event timer idles, with no
    // deadline, ticking next at once when WakeEventTimer comes; a wake that came since the tick
    // began keeps it at its interval.
    virtual void IdleEventTimer(uint64_t timer) = 0;
    // Any thread: work waits for the GUI thread's timers; every one that idles ticks at once.
    virtual void WakeEventTimer() = 0;
    // Lets paints that a refused lock or loop counter deferred run again (the event tick).
    virtual void ReleaseDeferredPaints() = 0;
    // A box with the text, the title and "OK" on the display; its loop lets the other windows'
    // messages through. False when the display cannot show one.
    virtual bool ShowMessageBox(const std::string& text, const std::string& title) = 0;
    // The display's millisecond clock (a test's manual clock when one is set).
    virtual uint32_t GetDisplayClock() = 0;
};

// The X11 system when the environment names a display (IsDisplayNamed, X11WindowSystem.h),
// else the headless one; not started.
std::unique_ptr<YWindowSystem> MakeDefaultWindowSystem();
