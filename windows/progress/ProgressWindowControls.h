#pragma once
// ProgressWindowControls: the progress sink (io/ProgressControls.h) of one ProgressWindow, which
// it owns. It stands for a window only: no bar, no label (SetTimedCaption and the bar calls do
// nothing). The window is the progress owner.
//
//     std::unique_ptr<ProgressControls> progress = OpenProgressWindow(owner, "Loading...");
//     progress->SetStage("Reading", 0, files, 0, 0, false);   // any thread; may throw
//
// Threads: on the GUI thread each call goes straight to the window and may throw its cancellation
// (ThrowProcessingCancelled). On any other thread a call only stores the stage's text, range and value under
// the sink's lock, with the window's rules (clamping, deeper stages back to their minimum), and
// the window's 100 ms timer applies what changed on the GUI thread; the cancelled state is read
// atomically, so a worker's next stage call throws all the same. The sink is made and destroyed
// on the GUI thread, after every worker that reports to it has finished.

#include <cstdint>
#include <memory>
#include <mutex>

#include "controls/standard/YTimer.h"
#include "core/YEvent.h"
#include "io/ProgressControls.h"
#include "windows/progress/ProgressWindow.h"

class ProgressWindowControls : public ProgressControls, public YEventReceiver {
public:
    static constexpr uint32_t ApplyIntervalMs = 100;

    // Takes the window over; the apply timer starts at once.
    explicit ProgressWindowControls(std::unique_ptr<ProgressWindow> window);
    ~ProgressWindowControls() override;

    bool HasWindow() override { return true; }
    bool HasBar() override { return false; }
    bool HasLabel() override { return false; }

    void SetTimedCaption(const YString&, bool) override {}
    void SetStage(const YString& text, double minimum, double maximum, double value, int32_t stage,
                  bool force) override;
    void SetStageText(const YString& text, int32_t stage, bool force) override;
    void SetStageValue(double value, int32_t stage, bool force) override;
    void AddStageValue(double delta, int32_t stage, bool force) override;
    void SetBarRange(double, double) override {}
    void SetBarValue(double, bool) override {}
    void AddBarValue(double, bool) override {}
    // Adds 1 to the stage last set, with a forced repaint.
    void TaskFinished() override;
    ProgressOwner* GetProgressOwner() override { return window.get(); }

    ProgressWindow& GetWindow() { return *window; }
    // The apply timer's work: what workers stored reaches the window (GUI thread).
    void ApplyStored();

private:
    struct Stage {
        YString text;
        double minimum = 0;
        double maximum = 1;
        double value = 0;
        bool textChanged = false;
        bool valueChanged = false;
    };
    bool OnGuiThread() const;
    // A worker's call: throws once the window is cancelled.
    void ThrowIfCancelled();
    // The worker's mirror of the window's rules, under the lock.
    void StoreValue(int32_t stage, double value);
    enum class Amount : bool { Value, Delta };
    void StoreWorkerValue(int32_t stage, double amount, Amount kind, bool force);
    // After a GUI thread call: the stage's and the deeper stages' values as the window has them.
    void TakeValuesFromWindow(int32_t stage);
    void OnApplyTick(EventArgument& args);

    std::unique_ptr<ProgressWindow> window;
    YTimer applyTimer;
    std::mutex lock;
    Stage stages[ProgressWindow::MaximumStages];
    int32_t currentStage = 0;
    bool forcePending = false;
};

// ControlDialogs::openProgressWindow: a shown progress window with Cancel, one stage and the
// title, owned by the owner's window, as a sink that owns it; null for an owner outside every
// GUI (the dialog services then give the silent sink).
std::unique_ptr<ProgressControls> OpenProgressWindowControls(YControl* owner, const YString& title);
