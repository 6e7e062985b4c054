#pragma once
// WakeEvent: an eventfd that one thread signals to end another thread's poll. The window
// system's posted messages wake a waiting message loop through it. Signal is safe from any
// thread; Wait and Clear belong to the waiting thread. Failures are silent: a wake event that
// could not be made never wakes, and its Wait only sleeps for the timeout.

#include <cstdint>

namespace platform {

class WakeEvent {
public:
    WakeEvent();
    ~WakeEvent();
    WakeEvent(const WakeEvent&) = delete;
    WakeEvent& operator=(const WakeEvent&) = delete;

    void Signal();
    // Takes a pending signal; true when there was one.
    bool Clear();
    // The descriptor to poll for reading (-1 when none could be made).
    int GetDescriptor() const { return descriptor; }
    // Polls the event and, when otherDescriptor is 0 or more, that descriptor too, for at most
    // timeoutMs (-1: no limit). True when one of them is readable.
    bool Wait(int32_t timeoutMs, int otherDescriptor = -1);
    // The same wait, saying which of the two ended it (neither: the timeout).
    struct Woken {
        bool signalled = false;
        bool otherReadable = false;
    };
    Woken WaitFor(int32_t timeoutMs, int otherDescriptor);

private:
    int descriptor = -1;
};

}  // namespace platform
