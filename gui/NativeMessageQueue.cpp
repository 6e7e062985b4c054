// YNativeWindowSystem's message queue: posted messages, the quit flag, and the retrieval of the next
// message in the order the header gives, with its dispatch to the window procedure.

#include "gui/NativeWindowSystem.h"

#include <algorithm>

#include "gui/WindowSystemHost.h"

using platform::NativeMessage;
using platform::NativeMessageCode;

// --- posted messages and retrieval -------------------------------------------------------------

void YNativeWindowSystem::PostMessage(const NativeMessage& message)
{
    {
        // The lock covers only the queue and is released before the wake, so a loop that wakes at
        // once does not find it still held.
        std::lock_guard<std::mutex> hold(postedLock);
        posted.push_back(message);
    }
    display->Wake();
}

// Quitting is a flag and not a queue entry, so Retrieve reports it only once the posted queue is
// empty: with two messages posted, a loop gets Message, Message, then Quit.
void YNativeWindowSystem::QuitMessageLoop()
{
    {
        std::lock_guard<std::mutex> hold(postedLock);
        quitPosted = true;
    }
    display->Wake();
}

// Builds a paint from the first window in controls order that PaintRunnable accepts. The invalid
// rectangle is only copied; HandlePaint is what empties it.
bool YNativeWindowSystem::NextPaint(NativeMessage& message)
{
    for (auto& [window, control] : controls) {
        NativeWindowRecord* record = FindRecord(control);
        if (record == nullptr || !PaintRunnable(control, *record))
            continue;
        message = NativeMessage{};
        message.window = window;
        message.code = NativeMessageCode::Paint;
        message.rect = record->invalid;
        message.time = display->Now();
        return true;
    }
    return false;
}

// Hands out one deferred message per call and clears its flag first, so each is delivered once. A
// window with both flags set gets CaptureChanged now and MouseLeave on the next call. While an
// exclusive window exists, the flags of the other windows stay set.
bool YNativeWindowSystem::NextDeferredPointerMessage(NativeMessage& message)
{
    GuiControl* exclusive = GetExclusiveWindow();
    for (auto& [window, control] : controls) {
        NativeWindowRecord* record = FindRecord(control);
        if (record == nullptr || (exclusive != nullptr && exclusive != control))
            continue;
        if (!record->captureLossDeferred && !record->leaveDeferred)
            continue;
        message = NativeMessage{};
        message.window = window;
        message.time = display->Now();
        if (record->captureLossDeferred) {
            record->captureLossDeferred = false;
            message.code = NativeMessageCode::CaptureChanged;
        } else {
            record->leaveDeferred = false;
            message.code = NativeMessageCode::MouseLeave;
        }
        return true;
    }
    return false;
}

bool YNativeWindowSystem::NextTimer(NativeMessage& message)
{
    EndIdleWhenWanted();
    uint32_t now = display->Now();
    for (Timer& timer : timers) {
        // The signed difference survives the wrap of the 32-bit clock: due 0xFFFFFFF0 and now 0x10
        // give 32, so the timer is due. A plain comparison would call it far in the future.
        if (timer.idle || int32_t(now - timer.due) < 0)
            continue;
        timer.due = now + timer.interval;    // one pending at a time: the next tick counts from here
        timer.wakesSeen = wakeCount.load();  // the tick takes up what woke it so far
        message = NativeMessage{};
        message.window = timer.window;
        message.code = NativeMessageCode::Timer;
        message.timerId = timer.id;
        message.timer = timer.handle;
        message.time = now;
        return true;
    }
    return false;
}

int32_t YNativeWindowSystem::TimeToNextTimer()
{
    // Has to run before the scan, since a woken timer still marked idle would be left out of the
    // deadline and the wait could last too long.
    EndIdleWhenWanted();
    uint32_t now = display->Now();
    int32_t best = -1;  // no timer runs: the wait has no deadline
    for (const Timer& timer : timers)
        if (!timer.idle) {
            // An overdue timer counts as 0, which keeps negative values free to mean no deadline.
            const int32_t left = std::max(int32_t(timer.due - now), 0);
            best = best < 0 ? left : std::min(best, left);
        }
    return best;
}

YNativeWindowSystem::Retrieved YNativeWindowSystem::Retrieve(NativeMessage& message, RetrieveMode mode)
{
    for (;;) {
        {
            std::lock_guard<std::mutex> hold(postedLock);
            if (!posted.empty()) {
                message = std::move(posted.front());
                posted.pop_front();
                return Retrieved::Message;
            }
            // In Pending mode the flag is left alone, so a pump inside a handler cannot swallow
            // the quit meant for the loop around it. Reading it clears it: one quit ends one loop.
            if (quitPosted && mode == RetrieveMode::Loop) {
                quitPosted = false;
                return Retrieved::Quit;
            }
        }
        // Before newer input, which would otherwise be undone by the older leave.
        if (NextDeferredPointerMessage(message))
            return Retrieved::Message;
        while (display->NextInput(message)) {
            if (message.code != NativeMessageCode::Paint)
                return Retrieved::Message;
            MergeInvalid(message.window, message.rect);  // an expose joins the invalid region
        }
        // Timers are asked only when no paint can run, and both only when posted messages and
        // input have run out.
        if (NextPaint(message) || NextTimer(message))
            return Retrieved::Message;
        if (mode == RetrieveMode::Pending)
            return Retrieved::None;
        if (display->Wait(TimeToNextTimer()))
            ++activity;
    }
}

void YNativeWindowSystem::Dispatch(NativeMessage& message)
{
    ++activity;
    if (message.code == NativeMessageCode::Timer) {
        for (Timer& timer : timers)
            if (timer.handle == message.timer && timer.callback) {
                // Stopping or starting a timer changes the vector being walked, hence the copy and
                // the return straight after the call.
                std::function<void()> callback = timer.callback;  // the callback may stop its timer
                callback();
                return;
            }
    }
    WindowProc(message);
}
