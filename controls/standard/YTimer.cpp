#include "controls/standard/YTimer.h"

#include "core/YException.h"
#include "gui/NativeWindowSystem.h"
#include "gui/WindowSystem.h"

namespace {

// The process-wide state of every timer. The window belongs to the window system that made it;
// a timer never outlives the GUI object, so that system is still the active one.
// A generation tells the timers of a window made for an earlier GUI from those of the current
// one, so that their destruction leaves the current count alone.
struct SharedTimerWindow {
    YNativeWindowSystem* system = nullptr;
    platform::NativeWindow window = 0;
    int32_t count = 0;
    uint64_t generation = 0;
};

SharedTimerWindow& Shared()
{
    static SharedTimerWindow shared;
    return shared;
}

YNativeWindowSystem* ActiveNativeSystem()
{
    YWindows* windows = GetGuiObject();
    return windows == nullptr ? nullptr : dynamic_cast<YNativeWindowSystem*>(windows->GetWindowSystem());
}

// The system that still holds the shared window, null when it has gone (a GUI stopped while a
// timer lived: nothing is left to stop or destroy).
YNativeWindowSystem* LiveSharedSystem()
{
    SharedTimerWindow& shared = Shared();
    return shared.system != nullptr && shared.system == ActiveNativeSystem() ? shared.system : nullptr;
}

}  // namespace

YTimer::YTimer()
{
    SharedTimerWindow& shared = Shared();
    if (shared.count > 0 && LiveSharedSystem() != nullptr) {
        ++shared.count;
        generation = shared.generation;
        return;
    }
    YNativeWindowSystem* system = ActiveNativeSystem();
    if (system == nullptr)
        ThrowException(YString("Could not create temporary background window."));
    platform::NativeWindow window = system->CreateTemporaryBackgroundWindow();
    shared.system = system;
    shared.window = window;
    shared.count = 1;
    generation = ++shared.generation;
}

YTimer::~YTimer()
{
    Stop();
    SharedTimerWindow& shared = Shared();
    if (generation != shared.generation || --shared.count > 0)
        return;
    if (YNativeWindowSystem* system = LiveSharedSystem())
        system->DestroyNativeWindow(shared.window);
    shared.system = nullptr;
    shared.window = 0;
    shared.count = 0;
}

void YTimer::Start(uint32_t intervalMs)
{
    YNativeWindowSystem* system = OwnSystem();
    if (system == nullptr)
        return;  // the window system this timer ran on has gone
    if (running)
        system->StopTimer(nativeTimer);
    nativeTimer = system->StartTimer(Shared().window, 0, intervalMs, [this] { OnTick(); });
    running = true;
}

void YTimer::Stop()
{
    if (!running)
        return;
    running = false;
    if (YNativeWindowSystem* system = OwnSystem())
        system->StopTimer(nativeTimer);
    nativeTimer = 0;
}

void YTimer::Idle()
{
    if (YNativeWindowSystem* system = running ? OwnSystem() : nullptr)
        system->IdleTimer(nativeTimer);
}

void YTimer::IdleUntilActivity()
{
    if (YNativeWindowSystem* system = running ? OwnSystem() : nullptr)
        system->IdleTimerUntilActivity(nativeTimer);
}

YNativeWindowSystem* YTimer::OwnSystem() const
{
    YNativeWindowSystem* system = LiveSharedSystem();
    return system != nullptr && generation == Shared().generation ? system : nullptr;
}

void YTimer::OnTick()
{
    EventArgument argument;
    Tick.ExecuteImmediately(argument);
}

platform::NativeWindow YTimer::GetSharedWindow()
{
    return Shared().window;
}
