#include "platform/WakeEvent.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

WakeEvent::WakeEvent() : descriptor(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

WakeEvent::~WakeEvent()
{
    if (descriptor >= 0)
        close(descriptor);
}

void WakeEvent::Signal()
{
    if (descriptor < 0)
        return;
    uint64_t one = 1;
    // A full counter (EAGAIN) still wakes the reader, so the result is not needed.
    [[maybe_unused]] ssize_t written = write(descriptor, &one, sizeof one);
}

bool WakeEvent::Clear()
{
    if (descriptor < 0)
        return false;
    uint64_t value = 0;
    return read(descriptor, &value, sizeof value) == static_cast<ssize_t>(sizeof value);
}

bool WakeEvent::Wait(int32_t timeoutMs, int otherDescriptor)
{
    pollfd fds[2] = {{descriptor, POLLIN, 0}, {otherDescriptor, POLLIN, 0}};
    nfds_t count = otherDescriptor >= 0 ? 2 : 1;
    for (;;) {
        int ready = poll(fds, count, timeoutMs < 0 ? -1 : timeoutMs);
        if (ready >= 0)
            return ready > 0;
        if (errno != EINTR)
            return false;
    }
}

}  // namespace platform
