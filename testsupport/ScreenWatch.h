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
//     int32_t more = watch.WatchDrawing(1000).reports; // reports in the next second
//     watch.CloseWindowsTitled("Title");               // WM_DELETE_WINDOW, as a close button
//
//     testsupport::ScreenWatch one(displayName, window); // what is drawn into that window only
//
// Drawing is reported by the X Damage extension on the root window, which covers what is drawn
// into every window of the screen (a window with no background is not painted by the server when
// it is mapped, so its first report is its owner's first frame), or on the one window given. A
// report stands for the drawing since the last one was read, however much. The picture is the
// watched window's whole image, read with XGetImage at a sample that follows a report (without
// one it is the same). Every wait is bounded. Times are std::chrono::steady_clock's. Windows of
// other programs are read under an XErrorTrap: one that vanishes meanwhile is skipped.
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

    // Watches the whole screen, or the window of that id (0: the root window).
    explicit ScreenWatch(const std::string& displayName, unsigned long window = 0);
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
    // with *since the time of the first sample of that still stretch, false after limitMs. The
    // reports of drawing that left the picture as it was during that stretch go to
    // *drawnWhileStill when given.
    bool WaitUntilStill(int32_t stillMs, int32_t sampleMs, int32_t limitMs, Clock::time_point* since,
                        int32_t* drawnWhileStill = nullptr);
    // What drawing is reported within a stretch of time (the picture is not read).
    struct Drawing {
        int32_t reports = 0;
        // When the first report came, from the start of the stretch (-1: none came), and the
        // time it was read (for timing below the millisecond; meaningful when one came).
        int32_t firstReportMs = -1;
        Clock::time_point firstReport;
        // The longest time without a report, from the start of the stretch to its end.
        int32_t longestQuietMs = 0;
        // The bounding box of the reported areas, in the watched window's pixels (right and
        // bottom exclusive; empty without a report).
        int32_t left = 0, top = 0, right = 0, bottom = 0;
    };
    Drawing WatchDrawing(int32_t ms);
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
    unsigned long watched = 0;  // the root window or the window given
    unsigned long damage = 0;
    int damageEvent = 0;
    std::string error;
};

}  // namespace testsupport
