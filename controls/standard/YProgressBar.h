#pragma once
// YProgressBar: the horizontal bar of a long operation, with its percentage written in the
// middle. The style paints the bar from GetFraction; the control paints the percentage over it.
//
//     auto* bar = new YProgressBar(window, "progress", 0, 100);
//     bar->SetValue(37, Repaint::Paced);        // any thread
//     bar->SetValue(100, Repaint::Forced);      // the final value, shown at once
//
// Rules: minimum, maximum and value are one snapshot (a reader never sees a range from one call
// and a value from another). A value (and a range) within 1e-10 of the stored one changes
// nothing and asks for no repaint, unless the pacing owes one (below). The
// percentage is 100 (value - minimum) / (maximum - minimum) rounded to the nearest integer
// (ties to even), 100 for an empty range, 0 for a value that is not a number; values outside
// the range show below 0 or above 100.
//
// Threads: the setters take any thread. On the GUI thread a change repaints the window at once
// (the window system's events run), at most every 100 ms of the window system's clock unless
// forced. Another thread only stores the snapshot and, when no request waits, posts one repaint
// request to the global dispatcher; the next event tick paints it with the same pacing (a
// forced request at once). So no window is painted and no event runs on a worker. A change that
// the pacing held back leaves its repaint owed: the next setter call, or RepaintIfOwed, that
// comes once the 100 ms are up repaints it (a caller that sets its values at every tick, as the
// main window's does, so shows the last of them without repainting an unchanged bar).

#include <atomic>
#include <cstdint>
#include <mutex>

#include "controls/YControl.h"

enum class Repaint : bool { Paced = false, Forced = true };

class YProgressBar : public YControl {
public:
    static constexpr uint32_t RepaintIntervalMs = 100;

    struct Snapshot {
        double minimum = 0;
        double maximum = 100;
        double value = 0;
    };

    YProgressBar(YControl* parent, const YString& id, double minimum, double maximum);
    ~YProgressBar() override;

    // The control's properties, then "min", "max" and "value" as they are (a value that is not
    // finite is ignored); no repaint.
    void LoadProperties(YElement& node) override;
    // The extent of "100%" in the control's font.
    void GetContentSize(int32_t& width, int32_t& height) override;
    // Stretches horizontally only.
    int32_t GetResizableFlags() override { return 1; }
    // The percentage over the style's bar.
    void Paint(YDrawer& drawer) override;
    // The control's, then the fraction of the snapshot's value.
    void Describe(ControlElement& element) override;
    void BuildHelpText(YElement& element) override;
    bool HasOwnHelp(bool) override { return true; }

    void SetValue(double value, Repaint repaint);
    // Returns value + delta; stores it only when it differs by 1e-10 or more.
    double AddValue(double delta, Repaint repaint);
    // Stores the range, and the value when it differs; repaints also for a range alone.
    void SetRange(double minimum, double maximum, double value, Repaint repaint);
    // Repaints, paced, a change whose repaint the pacing held back; nothing otherwise.
    void RepaintIfOwed();
    bool IsRepaintOwed() const { return repaintOwed.load(); }

    Snapshot GetSnapshot() const;
    // (x - minimum) / (maximum - minimum) of the stored range; 1 for an empty range.
    double GetFraction(double x) const;
    // The percentage of the snapshot's value, and its text.
    static int32_t Percentage(const Snapshot& snapshot);
    static YString PercentageText(const Snapshot& snapshot);

private:
    // Run: a setter's call, which lets the queued events run first; Running: the repaint
    // request, run by the event processing itself.
    enum class Events : bool { Run, Running };
    void RequestRepaint(Repaint repaint);
    void PacedRepaint(Repaint repaint, Events events);
    void OnRepaintRequest(EventArgument& args);
    uint32_t Now() const;

    mutable std::mutex snapshotLock;
    Snapshot snapshot;
    uint32_t lastRepaint = 0;                 // the GUI thread's
    std::atomic<int32_t> busy{0};             // 1 while the GUI thread repaints
    std::atomic<bool> requestPending{false};  // a request posted by another thread waits
    std::atomic<bool> requestForced{false};
    std::atomic<bool> repaintOwed{false};  // a change came too soon after the last repaint
    YEvent<EventArgument> repaintRequest;
};
