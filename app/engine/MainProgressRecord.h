#pragma once
// The main window's progress record: it stands for the window's status label and progress bar
// (it has no progress window). The installers report to it from the download thread, which must
// never touch a control, so the record only stores what it is told; the window's timer takes
// the changes (TakeChanges) and shows them on the GUI thread. In a silent run, where no timer
// runs, each new caption is written to the application log instead.
//
//     record.SetTimedCaption(YString(u"Installing A..."), false);   // any thread
//     MainProgressRecord::Changes changes = record.TakeChanges();    // the tick
//     if (changes.captionChanged) view.SetStatusLabel(changes.caption);

#include <cstdint>
#include <mutex>

#include "core/YString.h"
#include "io/ProgressControls.h"

class MainProgressRecord : public ProgressControls, public ProgressOwner {
public:
    MainProgressRecord() = default;
    ~MainProgressRecord() override;

    bool HasWindow() override { return false; }
    bool HasBar() override { return true; }
    bool HasLabel() override { return true; }

    void SetTimedCaption(const YString& text, bool force) override;
    // No progress window: the stage operations change nothing.
    void SetStage(const YString& text, double minimum, double maximum, double value, int32_t stage,
                  bool force) override;
    void SetStageText(const YString& text, int32_t stage, bool force) override;
    void SetStageValue(double value, int32_t stage, bool force) override;
    void AddStageValue(double delta, int32_t stage, bool force) override;
    // The bar's value is kept within its range.
    void SetBarRange(double minimum, double maximum) override;
    void SetBarValue(double value, bool force) override;
    void AddBarValue(double delta, bool force) override;
    // Without a window a finished task advances the bar by 1.
    void TaskFinished() override;
    ProgressOwner* GetProgressOwner() override { return this; }

    // What changed since the last call; each part is reported once.
    struct Changes {
        bool captionChanged = false;
        YString caption;
        bool barChanged = false;
        double minimum = 0;
        double maximum = 1;
        double value = 0;
    };
    Changes TakeChanges();

private:
    void SetBarValueLocked(double value);

    std::mutex lock;
    YString caption;
    YString loggedCaption;
    bool captionChanged = false;
    double barMinimum = 0;
    double barMaximum = 1;
    double barValue = 0;
    bool barChanged = false;
};
