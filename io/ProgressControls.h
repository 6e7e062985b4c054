#pragma once
// The progress sink: where a transfer, an extraction or the file operations of an installation
// report their progress. Lower layers see only this interface; the GUI binds it to a progress
// window, a progress bar and a status label later. A null sink means "no progress".
//
//     void Extract(ProgressControls* progress) {
//         if (progress) progress->SetTimedCaption(YString("Extracting ..."), false);
//         if (progress && progress->HasWindow())
//             progress->SetStageValue(0.5, 0, false);   // may throw the cancellation
//     }
//
// Threads: a sink may be called from any thread. The GUI binding stores the values and applies
// them on the GUI thread; it alone processes window events.
//
// The stage operations (SetStage, SetStageText, SetStageValue, AddStageValue) may throw the
// cancellation, a YException with the code ErrorCodeCancelled, once the user has cancelled the
// window.

#include <cstdint>
#include <mutex>

#include "core/YString.h"

// What the preset merge is given as the owner of its questions: the sink's window, else its bar.
// The GUI binding hands out its own window or control object; lower layers only pass it on.
class ProgressOwner {
public:
    virtual ~ProgressOwner();
};

class ProgressControls {
public:
    virtual ~ProgressControls();

    // Which of the three controls the sink stands for.
    virtual bool HasWindow() = 0;
    virtual bool HasBar() = 0;
    virtual bool HasLabel() = 0;

    // The status text on the label: the text is taken at once; the label is repainted at most
    // once every 100 ms unless forced. Nothing without a label.
    virtual void SetTimedCaption(const YString& text, bool force) = 0;

    // --- the progress window's stages (nothing without a window) -------------------------------
    // Sets a stage's label text, range and value; the bars of the later stages go back to their
    // minimum. A value is clamped to the stage's range.
    virtual void SetStage(const YString& text, double minimum, double maximum, double value, int32_t stage,
                          bool force) = 0;
    virtual void SetStageText(const YString& text, int32_t stage, bool force) = 0;
    virtual void SetStageValue(double value, int32_t stage, bool force) = 0;
    virtual void AddStageValue(double delta, int32_t stage, bool force) = 0;

    // --- the progress bar (nothing without a bar) ----------------------------------------------
    virtual void SetBarRange(double minimum, double maximum) = 0;
    virtual void SetBarValue(double value, bool force) = 0;
    virtual void AddBarValue(double delta, bool force) = 0;

    // One task of a batch has finished: adds 1 to the window's current stage, else to the bar,
    // with a forced repaint.
    virtual void TaskFinished() = 0;

    // The window, else the bar, as the owner of questions; null with neither.
    virtual ProgressOwner* GetProgressOwner() = 0;
};

// A window, bar and label that are never shown (silent runs, tests, workers without a GUI), or a
// bar and label alone. Accepts every call and never cancels; each caption and stage text that
// differs from the one before is written once to the application log (WriteToLog). It is its
// own progress owner. The values are kept so that callers and tests can read them back, and a
// view that shows the caption and the bar on its own timer takes what changed (TakeChanges).
class SilentProgressControls : public ProgressControls, public ProgressOwner {
public:
    // Which controls the sink stands for. Without a window the stage operations change nothing
    // and a finished task advances the bar by 1.
    enum class Controls { WindowBarLabel, BarAndLabel };
    explicit SilentProgressControls(Controls controls = Controls::WindowBarLabel);
    ~SilentProgressControls() override;

    bool HasWindow() override { return hasWindow; }
    bool HasBar() override { return true; }
    bool HasLabel() override { return true; }

    void SetTimedCaption(const YString& text, bool force) override;
    void SetStage(const YString& text, double minimum, double maximum, double value, int32_t stage,
                  bool force) override;
    void SetStageText(const YString& text, int32_t stage, bool force) override;
    void SetStageValue(double value, int32_t stage, bool force) override;
    void AddStageValue(double delta, int32_t stage, bool force) override;
    // The bar's value is kept within its range.
    void SetBarRange(double minimum, double maximum) override;
    void SetBarValue(double value, bool force) override;
    void AddBarValue(double delta, bool force) override;
    void TaskFinished() override;
    ProgressOwner* GetProgressOwner() override { return this; }

    // --- what was reported (copies, taken under the sink's lock) --------------------------------
    static constexpr int32_t StageCount = 4;
    YString GetCaption();
    YString GetStageText(int32_t stage);
    double GetStageValue(int32_t stage);
    double GetBarValue();
    int64_t GetFinishedTasks();

    // The caption and the bar as they changed since the last call; each part is reported once
    // after any call that set it.
    struct Changes {
        bool captionChanged = false;
        YString caption;
        bool barChanged = false;
        double minimum = 0;
        double maximum = 1;
        double value = 0;
    };
    Changes TakeChanges();

protected:
    // Whether a new caption goes to the log (asked under the sink's lock at each caption).
    virtual bool LogsCaptions() { return true; }

private:
    struct Stage {
        YString text;
        double minimum = 0;
        double maximum = 1;
        double value = 0;
    };
    // Stage numbers outside 0..StageCount-1 are accepted and ignored.
    Stage* FindStage(int32_t stage);
    void LogIfNew(YString& last, const YString& text);
    void ResetLaterStages(int32_t stage);

    const bool hasWindow;
    std::recursive_mutex lock;
    YString caption;
    YString loggedCaption;  // the last caption written to the log
    bool captionChanged = false;
    YString lastStageText;  // the last stage text written to the log, whichever stage
    Stage stages[StageCount];
    int32_t currentStage = 0;
    double barMinimum = 0;
    double barMaximum = 1;
    double barValue = 0;
    bool barChanged = false;
    int64_t finishedTasks = 0;
};
