#pragma once
// What another program draws on an X display, seen from outside it: the benchmarks that spawn
// the program time its first frame and the moment its picture settles without reaching into it.
//
//     testsupport::ScreenWatch watch(server.GetDisplayName());   // "" = DISPLAY
//     ASSERT_TRUE(watch.IsOpen()) << watch.GetError();
//     watch.Reset();                                   // before the program starts
//     ... spawn ...
//     watch.WaitForDrawing(10000, &firstFrame);        // the first drawing after Reset
//     watch.WaitUntilStill(200, 20, 10000, &settled);  // from when the picture stays the same
//     watch.CloseWindowsTitled("Title");               // WM_DELETE_WINDOW, as a close button
//
// Drawing is reported by the X Damage extension on the root window, which covers what is drawn
// into every window of the screen (a window with no background is not painted by the server when
// it is mapped, so its first report is its owner's first frame). The picture is the root window's
// whole image, read with XGetImage at a sample that follows a report (without one it is the
// same). Every wait is bounded. Times are std::chrono::steady_clock's.
// Tests and benchmarks only; one thread.

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

struct _XDisplay;

namespace testsupport {

class ScreenWatch {
public:
    using Clock = std::chrono::steady_clock;

    explicit ScreenWatch(const std::string& displayName);
    ~ScreenWatch();
    ScreenWatch(const ScreenWatch&) = delete;
    ScreenWatch& operator=(const ScreenWatch&) = delete;

    bool IsOpen() const { return display != nullptr; }
    // Why the display or its Damage extension could not be used, else "".
    const std::string& GetError() const { return error; }

    // Forgets the drawing reported so far (waits for the server to report what it has).
    void Reset();
    // Waits up to limitMs for drawing reported after the last Reset; true when some came, with
    // *when the time its report was read.
    bool WaitForDrawing(int32_t limitMs, Clock::time_point* when);
    // Samples the screen's picture every sampleMs until it has stayed the same for stillMs; true
    // with *since the time of the first sample of that still stretch, false after limitMs.
    bool WaitUntilStill(int32_t stillMs, int32_t sampleMs, int32_t limitMs, Clock::time_point* since);
    // Sends WM_DELETE_WINDOW to every top-level window whose title (_NET_WM_NAME, else WM_NAME)
    // is the title; returns how many were asked. A window that goes away meanwhile is passed
    // over (its X errors are ignored).
    int32_t CloseWindowsTitled(const std::string& title);

private:
    // Reads the Damage reports waiting; true when one came.
    bool TakeReports();
    // The root window's image now (empty when it cannot be read).
    std::vector<char> Picture();

    _XDisplay* display = nullptr;
    unsigned long root = 0;
    unsigned long damage = 0;
    int damageEvent = 0;
    std::string error;
};

}  // namespace testsupport
