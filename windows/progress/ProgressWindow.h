#pragma once
// ProgressWindow: the modeless window of a long operation that runs on the GUI thread: up to four
// nested stages (a text line above a bar each), an optional "Cancel" button and the elapsed,
// estimated and remaining times.
//
//     ProgressWindow window(owner, MakeTextPainter("Copying...", TextLayout::SingleLineVCenter), 0, files, 0,
//                           CancelButton::Shown, 2, YString());
//     window.Show();
//     for (...) window.SetStageValue(done, 0, Repaint::Paced);   // throws once cancelled
//
// Nesting: each bar shows its own value plus the fraction reached by the stage below it, so one
// unit of a stage is one step of the stage above. A new value of a stage puts every deeper stage
// back to its minimum. Values are clamped to their bar's range; a value within 1e-10 of the
// stored one changes nothing and repaints nothing.
//
// Pacing: the bars and the stage texts are repainted, and the window's pending messages run, at
// most once per 100 ms of the window system's millisecond clock unless forced. The statistics
// are differences of that same clock (monotonic, 32-bit wrap-around), so a change of the wall
// clock or of the time zone never makes them jump.
//
// Cancelling is cooperative: "Cancel", or closing the window through the window system, asks
// the control core's question (ControlDialogs::askQuestion); after "Yes" every later stage or
// update call throws the cancellation (ThrowProcessingCancelled), also for an unchanged value.
// The window never closes itself; Esc does nothing.
//
// Destruction releases the custom statistics text, then the timer part (stopped; the process's
// last timer removes the shared timer window), then the control part: the base order below.
//
// Threads: GUI thread only, but for IsCancelled, which any thread may read.

#include <atomic>
#include <cstdint>

#include "controls/YControl.h"
#include "controls/standard/YProgressBar.h"
#include "controls/standard/YTimer.h"
#include "graphics/text/TextPainterPtr.h"
#include "io/ProgressControls.h"

class YButton;
class YLabel;
class YPanel;

enum class CancelButton : bool { Hidden = false, Shown = true };

class ProgressWindow : public YControl, public YTimer, public ProgressOwner {
public:
    static constexpr int32_t MaximumStages = 4;
    static constexpr uint32_t RepaintIntervalMs = 100;
    static constexpr uint32_t StatisticsIntervalMs = 1000;

    // A top-level window under the parent's GUI root, owned by the parent's window (none for the
    // root itself), titled with the caption ("Wait please..." and no caption bar when empty).
    // Every bar gets the range minimum..maximum; stage 0 starts at the initial value with the
    // first text, the others at the minimum.
    ProgressWindow(YControl* parent, const YTextPainterPtr& firstText, double minimum, double maximum,
                   double initialValue, CancelButton cancel, int32_t stageCount, const YString& caption);
    ~ProgressWindow() override;

    // Shows the window modelessly and paints it at once.
    void Show();

    // Clamped to 1..4; shows the bars and texts of the stages below it (stage 0's text always).
    void SetStageCount(int32_t count);
    int32_t GetStageCount() const { return stageCount; }

    // The stage operations; a stage outside 0..3 is ignored after the cancellation test.
    void SetStageValue(double value, int32_t stage, Repaint repaint);
    void AddStageValue(double delta, int32_t stage, Repaint repaint);
    // Replaces the stage's text; repainted when forced or 100 ms after the last text repaint.
    void SetStageText(const YTextPainterPtr& text, int32_t stage, Repaint repaint);
    void SetStage(const YTextPainterPtr& text, double minimum, double maximum, double value, int32_t stage,
                  Repaint repaint);
    // SetStage without the text: the range and value of the stage.
    void SetStageRange(double minimum, double maximum, double value, int32_t stage, Repaint repaint);
    double GetStageValue(int32_t stage) const;

    // Throws the cancellation once the user confirmed the cancel.
    void ThrowIfCancelled();
    bool IsCancelled() const { return cancelled.load(); }
    // Bars, statistics, then the paced (or forced) repaint with the window's pending messages.
    void Update(Repaint repaint);
    // The "Statistics" and "CustomStatistics" texts; also the statistics timer's tick.
    void UpdateStatistics();
    // The "Cancel" button's handler: on "Yes" the window is cancelled.
    void ConfirmCancel();
    // A text shown under the computed statistics (nothing while empty).
    void SetCustomStatistics(const YString& text);

    // The window's parts, for its callers and tests.
    YProgressBar* GetBar(int32_t stage) const;
    YLabel* GetLabel(int32_t stage) const;
    YButton* GetCancelButton() const { return cancelButton; }
    YLabel* GetStatisticsLabel() const { return statisticsLabel; }

    // The base's visual state, then the statistics timer (started once) and the bars and
    // statistics without a repaint of their own: the layout pass that called it paints.
    void UpdateVisualState() override;
    // Closing through the window system asks the cancel question; the window stays open.
    bool QueryClose() override;
    void OnTick() override;

private:
    void BuildCancelRow(CancelButton cancel);
    void BuildStatistics();
    void BuildStages(const YTextPainterPtr& firstText, double minimum, double maximum);
    void OnCancelClicked(ControlEventArgs& args);
    bool IsStage(int32_t stage) const { return stage >= 0 && stage < MaximumStages; }
    // Stores the clamped value and puts the deeper stages back to their minimum.
    void StoreStageValue(double value, int32_t stage);
    void ApplyRange(double minimum, double maximum, double value, int32_t stage);
    void RefreshBars(Repaint repaint);
    void InvalidateStaleLabels();
    void ShowStatisticsText(YLabel& label, const YString& text);
    void RestartClock();
    uint32_t Now() const;

    int32_t stageCount = 1;
    YProgressBar* bars[MaximumStages] = {};
    YLabel* labels[MaximumStages] = {};
    YButton* cancelButton = nullptr;
    YPanel* statisticsContainer = nullptr;
    YLabel* statisticsLabel = nullptr;
    YLabel* customStatisticsLabel = nullptr;
    uint32_t startTime = 0;  // the window system's millisecond clock
    double stageValues[MaximumStages] = {};
    std::atomic<bool> cancelled{false};
    bool throwWhenCancelled = false;
    bool statistics = false;
    uint32_t lastUpdateTime = 0;
    uint32_t lastTextTime = 0;
    uint8_t staleLabels = 0;   // stage labels whose new text was not repainted yet
    YString customStatistics;  // last: released first
};

// The cancellation that a progress window's stage and update calls throw after a confirmed
// Cancel: a YException with the code ErrorCodeCancelled, which callers test to tell it from a
// failure.
[[noreturn]] void ThrowProcessingCancelled();
// The window system's millisecond clock (the display's, which a test sets), else the system's.
uint32_t ProgressClockNow();
// The distance of two readings of a wrapping 32-bit millisecond clock, in either direction.
uint32_t ClockDistance(uint32_t a, uint32_t b);
