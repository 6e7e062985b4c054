#pragma once
// The millisecond clock of the window system: show and hide times, the click guard, taps,
// double clicks and timers all read one clock, so that a test moves time by hand and never
// sleeps. Values are 32-bit milliseconds that wrap around; compare differences only.

#include <atomic>
#include <cstdint>

namespace platform {

class MillisecondClock {
public:
    virtual ~MillisecondClock() = default;
    virtual uint32_t Now() = 0;
    // True for a clock that only moves when told to: a wait on it advances it instead of
    // sleeping.
    virtual bool IsManual() const { return false; }
    // Moves a manual clock forward; a system clock ignores it.
    virtual void Advance(uint32_t milliseconds) { (void)milliseconds; }
};

// GetMillisecondCounter (CLOCK_MONOTONIC).
class SystemMillisecondClock final : public MillisecondClock {
public:
    uint32_t Now() override;
};

// The process's system clock (never destroyed).
MillisecondClock& GetSystemMillisecondClock();

// A clock for tests: it starts at the given time and moves only by Advance and Set.
class ManualMillisecondClock final : public MillisecondClock {
public:
    explicit ManualMillisecondClock(uint32_t start = 1000) : now(start) {}
    uint32_t Now() override { return now.load(); }
    bool IsManual() const override { return true; }
    void Advance(uint32_t milliseconds) override { now += milliseconds; }
    void Set(uint32_t value) { now = value; }

private:
    std::atomic<uint32_t> now;
};

}  // namespace platform
