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
    const Woken woken = WaitFor(timeoutMs, otherDescriptor);
    return woken.signalled || woken.otherReadable;
}

WakeEvent::Woken WakeEvent::WaitFor(int32_t timeoutMs, int otherDescriptor)
{
    pollfd fds[2] = {{descriptor, POLLIN, 0}, {otherDescriptor, POLLIN, 0}};
    nfds_t count = otherDescriptor >= 0 ? 2 : 1;
    for (;;) {
        int ready = poll(fds, count, timeoutMs < 0 ? -1 : timeoutMs);
        if (ready >= 0) {
            // A descriptor that could not be made (-1) reports nothing; an error or hang-up of
            // the other one counts as readable, so that its reader sees the failure.
            return Woken{(fds[0].revents & POLLIN) != 0, count == 2 && fds[1].revents != 0};
        }
        if (errno != EINTR)
            return Woken{};
    }
}

}  // namespace platform
