/*
 * Keeps a non-blocking inotify instance on one folder and turns its queued events into a yes or no
 * for a single name. TakeAppearance drives the rest: it drains the queue while a watch stands and
 * opens a new one when none does. A watch of -1 means there is none, and Close sets it.
 */
#include "platform/FolderWatch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <utility>

namespace platform {

FolderWatch::FolderWatch(std::string folder, std::string name) : folder(std::move(folder)), name(std::move(name))
{
    Open();
}

FolderWatch::~FolderWatch()
{
    Close();
}

void FolderWatch::Open()
{
    descriptor = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (descriptor < 0)
        return;
    watch = inotify_add_watch(descriptor, folder.c_str(),
                              IN_CREATE | IN_MOVED_TO | IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR);
    if (watch < 0)
        Close();
}

void FolderWatch::Close()
{
    if (descriptor >= 0)
        close(descriptor);
    descriptor = -1;
    watch = -1;
}

bool FolderWatch::Drain()
{
    bool seen = false;
    bool lost = false;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t got = read(descriptor, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;  // EAGAIN: nothing more queued
        for (size_t at = 0; at + sizeof(inotify_event) <= static_cast<size_t>(got);) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->mask & (IN_Q_OVERFLOW | IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT))
                lost = true;
            else if (event->len > 0 && name == event->name)
                seen = true;
            at += sizeof(inotify_event) + event->len;
        }
    }
    if (lost)
        Close();
    return seen || lost;
}

bool FolderWatch::TakeAppearance()
{
    // The watch is made before answering true, so an entry that appears while the caller looks is
    // queued for the next call.
    if (watch < 0) {
        // Nothing watched what happened until now.
        Open();
        fresh = false;
        return true;
    }
    const bool seen = Drain();
    if (watch < 0) {
        Open();
        fresh = false;
        return true;
    }
    const bool answer = fresh || seen;
    fresh = false;
    return answer;
}

}  // namespace platform
