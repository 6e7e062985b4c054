#pragma once
// The display tests' one wait for what happens asynchronously on a real display: what the X
// server sends back and, where a window manager runs, what it does in its own time (maps a
// window and exposes it, answers _NET_ACTIVE_WINDOW by moving the focus, keeps _NET_WM_STATE,
// configures the window it maximises). A test names the condition it waits for and how to take
// what arrives meanwhile; every wait is bounded, none sleeps blindly.
//
//     ASSERT_TRUE(testsupport::WaitUntil([&] { return IsShownOnScreen(x, window); }, [&](int32_t ms) { Pump(ms); }));
//
// take(ms) handles what has arrived and may block up to ms for more (a display's Wait). It is
// called in slices of at most WaitSliceMs, so that a condition no event of the test's own
// connection announces (another client's property, the window manager's) is looked at again
// soon. Tests only.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>

struct _XDisplay;

namespace testsupport {

constexpr int32_t DisplayWaitLimitMs = 10000;
constexpr int32_t WaitSliceMs = 20;

// Takes what arrives until done() holds (asked first, so what holds already costs no wait);
// false when limitMs pass first.
inline bool WaitUntil(const std::function<bool()>& done, const std::function<void(int32_t)>& take,
                      int32_t limitMs = DisplayWaitLimitMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    for (;;) {
        if (done())
            return true;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0)
            return false;
        take(static_cast<int32_t>(std::min<int64_t>(left, WaitSliceMs)));
    }
}

// Takes what arrives for a bounded time: for checks that something does not go on (no more
// focus changes, no processor time), which no condition ends.
inline void TakeFor(int32_t ms, const std::function<void(int32_t)>& take)
{
    WaitUntil([] { return false; }, take, ms);
}

// Whether the window is mapped and viewable: at once without a window manager, when the window
// manager has mapped it with one.
bool IsShownOnScreen(_XDisplay* display, unsigned long window);

// Whether the window manager still lists the window among its clients (_NET_CLIENT_LIST): it
// lets a destroyed window go in its own time, and until it has, a window of the next test
// program that gets the same id (the server hands a new client the ids of one that has gone) is
// taken for the old one and kept where that one was. Without a window manager, false.
bool IsManaged(_XDisplay* display, unsigned long window);

}  // namespace testsupport
