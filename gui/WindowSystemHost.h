#pragma once
// WindowSystemHost: what a window system asks of the GUI object that starts it (YWindows,
// WindowSystem.h, passes itself to YWindowSystem::Init): whether a control is one of its
// top-level windows, and the click guard that hiding a window arms. Beside it, the two
// process-wide switches of message processing that the window procedure obeys. A window system
// reaches the GUI object through these alone, so it does not include the GUI object's header.
//
// Everything here is for the GUI thread, except that the exclusive window and the counter are
// atomic.

#include <cstdint>

class GuiControl;

// The click guard: for a short time after a window was hidden, clicks are dropped, so the
// click that hid a window does not go on to the window that was beneath it. Times are the
// window system's clock in milliseconds (32-bit, wrapping).
struct ClickGuard {
    uint32_t hideTime = 0;
    uint32_t endTime = 0;
    bool set = false;

    // A window was hidden at now: clicks are dropped for the next durationMs.
    void Arm(uint32_t now, uint32_t durationMs) noexcept
    {
        hideTime = now;
        endTime = now + durationMs;
        set = true;
    }

    // Whether a click at now is dropped; the first click after the guard's time clears it.
    bool Drops(uint32_t now) noexcept
    {
        if (!set)
            return false;
        if (now - hideTime < endTime - hideTime)
            return true;
        set = false;
        endTime = 0;
        return false;
    }
};

class WindowSystemHost {
public:
    virtual bool IsTopLevelWindow(GuiControl* control) const = 0;
    virtual ClickGuard& GetClickGuard() = 0;

protected:
    ~WindowSystemHost() = default;
};

// The exclusive window: while set, the window procedure serves only this window and only it may
// be activated.
GuiControl* GetExclusiveWindow();
void SetExclusiveWindow(GuiControl* window);

// The message-processing counter: 1 normally; ProcessPendingMessages does nothing while it is 0.
int32_t GetMessageProcessingCounter();
void ChangeMessageProcessingCounter(int32_t delta);
