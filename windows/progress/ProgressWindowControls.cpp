/*
 * Lets an operation report its progress to one window from any thread. A call on the GUI thread
 * goes to the window first and then copies the result into stages; a call on another thread writes
 * only to stages, and a timer tick on the GUI thread carries the changes over through ApplyStored.
 * The lock guards stages, currentStage and forcePending. It is not held during calls that change
 * the window, because those can run messages, and a handler that came back here would lock the
 * same std::mutex twice.
 */
#include "windows/progress/ProgressWindowControls.h"

#include <algorithm>
#include <cmath>

#include "core/YEvent.h"
#include "core/YException.h"
#include "gui/WindowSystem.h"

namespace {

Repaint RepaintOf(bool force)
{
    return force ? Repaint::Forced : Repaint::Paced;
}

// Guards the index into stages, since a stage number comes from the caller unchecked.
bool IsStage(int32_t stage)
{
    return stage >= 0 && stage < ProgressWindow::MaximumStages;
}

}  // namespace

// The window must not be null. Its ranges and values are copied first, so that a worker's first
// value is clamped to the real range; the timer starts last, when there is something valid to
// apply.
ProgressWindowControls::ProgressWindowControls(std::unique_ptr<ProgressWindow> made) : window(std::move(made))
{
    for (int32_t i = 0; i < ProgressWindow::MaximumStages; ++i) {
        const YProgressBar::Snapshot range = window->GetBar(i)->GetSnapshot();
        stages[i].minimum = range.minimum;
        stages[i].maximum = range.maximum;
        stages[i].value = window->GetStageValue(i);
    }
    applyTimer.Tick.Connect(this, &ProgressWindowControls::OnApplyTick);
    applyTimer.Start(ApplyIntervalMs);
}

ProgressWindowControls::~ProgressWindowControls()
{
    // Members are destroyed in reverse order, so stages and lock go before applyTimer. Stopping it
    // first means no tick can find them gone.
    applyTimer.Stop();
}

bool ProgressWindowControls::OnGuiThread() const
{
    return IsGuiThread();
}

// Reads only the window's atomic flag, which makes it usable on a worker thread without the lock.
void ProgressWindowControls::ThrowIfCancelled()
{
    if (window->IsCancelled())
        ThrowProcessingCancelled();
}

// The caller holds the lock and has checked the stage. The deeper stages are marked as changed
// too, so that the next tick takes their return to the minimum to the window.
void ProgressWindowControls::StoreValue(int32_t stage, double value)
{
    if (std::isnan(value))
        return;  // not a value: the window ignores it too
    Stage& s = stages[stage];
    s.value = std::clamp(value, std::min(s.minimum, s.maximum), std::max(s.minimum, s.maximum));
    s.valueChanged = true;
    for (int32_t deeper = stage + 1; deeper < ProgressWindow::MaximumStages; ++deeper) {
        stages[deeper].value = stages[deeper].minimum;
        stages[deeper].valueChanged = true;
    }
    currentStage = stage;
}

void ProgressWindowControls::SetStage(const YString& text, double minimum, double maximum, double value, int32_t stage,
                                      bool force)
{
    if (OnGuiThread()) {
        window->SetStage(MakeTextPainter(text, TextLayout::SingleLineVCenter), minimum, maximum, value, stage,
                         RepaintOf(force));
        // Reached only if the window did not throw; after a cancellation the stored copy stays as
        // it was.
        std::lock_guard<std::mutex> hold(lock);
        if (IsStage(stage)) {
            // The value is read back because the window clamps it: 12 in 0..10 is stored as 10.
            // The cleared flags drop whatever a worker had stored for this stage before, so the
            // next tick does not put it over the newer call.
            stages[stage] = Stage{.text = text,
                                  .minimum = minimum,
                                  .maximum = maximum,
                                  .value = window->GetStageValue(stage),
                                  .textChanged = false,
                                  .valueChanged = false};
            for (int32_t deeper = stage + 1; deeper < ProgressWindow::MaximumStages; ++deeper)
                stages[deeper].value = window->GetStageValue(deeper);
            currentStage = stage;
        }
        return;
    }
    ThrowIfCancelled();
    std::lock_guard<std::mutex> hold(lock);
    if (!IsStage(stage))
        return;
    Stage& s = stages[stage];
    s.text = text;
    s.textChanged = true;
    s.minimum = minimum;
    s.maximum = maximum;
    // Comes after the new range is stored, because StoreValue clamps against it.
    StoreValue(stage, value);
    // A forced call stays pending until the next tick, even if unforced calls follow it.
    forcePending = forcePending || force;
}

void ProgressWindowControls::SetStageText(const YString& text, int32_t stage, bool force)
{
    if (OnGuiThread()) {
        window->SetStageText(MakeTextPainter(text, TextLayout::SingleLineVCenter), stage, RepaintOf(force));
        std::lock_guard<std::mutex> hold(lock);
        if (IsStage(stage)) {
            stages[stage].text = text;
            stages[stage].textChanged = false;
        }
        return;
    }
    ThrowIfCancelled();
    std::lock_guard<std::mutex> hold(lock);
    if (!IsStage(stage))
        return;
    stages[stage].text = text;
    stages[stage].textChanged = true;
    forcePending = forcePending || force;
}

// Starts at the given stage because a new value there can also reset the deeper ones; the stages
// above it are not affected.
void ProgressWindowControls::TakeValuesFromWindow(int32_t stage)
{
    std::lock_guard<std::mutex> hold(lock);
    if (!IsStage(stage))
        return;
    for (int32_t i = stage; i < ProgressWindow::MaximumStages; ++i)
        stages[i].value = window->GetStageValue(i);
    currentStage = stage;
}

void ProgressWindowControls::StoreWorkerValue(int32_t stage, double amount, Amount kind, bool force)
{
    ThrowIfCancelled();
    std::lock_guard<std::mutex> hold(lock);
    if (!IsStage(stage))
        return;
    // The old value is read and the sum stored under one lock, so two workers that each add 1 to a
    // value of 5 end at 7 and no step is lost.
    StoreValue(stage, kind == Amount::Delta ? stages[stage].value + amount : amount);
    forcePending = forcePending || force;
}

void ProgressWindowControls::SetStageValue(double value, int32_t stage, bool force)
{
    if (!OnGuiThread()) {
        StoreWorkerValue(stage, value, Amount::Value, force);
        return;
    }
    window->SetStageValue(value, stage, RepaintOf(force));
    TakeValuesFromWindow(stage);
}

void ProgressWindowControls::AddStageValue(double delta, int32_t stage, bool force)
{
    if (!OnGuiThread()) {
        StoreWorkerValue(stage, delta, Amount::Delta, force);
        return;
    }
    window->AddStageValue(delta, stage, RepaintOf(force));
    TakeValuesFromWindow(stage);
}

void ProgressWindowControls::TaskFinished()
{
    int32_t stage = 0;
    {
        // The lock is released before AddStageValue, which takes the same non-recursive mutex
        // again.
        std::lock_guard<std::mutex> hold(lock);
        stage = currentStage;
    }
    AddStageValue(1, stage, true);
}

void ProgressWindowControls::ApplyStored()
{
    Stage copy[ProgressWindow::MaximumStages];
    bool force = false;
    {
        // Copies the stages and clears their flags in one step under the lock. What a worker
        // stores afterwards sets its flag again and waits for the next tick, and workers are not
        // held up while the window paints.
        std::lock_guard<std::mutex> hold(lock);
        for (int32_t i = 0; i < ProgressWindow::MaximumStages; ++i) {
            copy[i] = stages[i];
            stages[i].textChanged = false;
            stages[i].valueChanged = false;
        }
        force = forcePending;
        forcePending = false;
    }
    const Repaint repaint = RepaintOf(force);
    for (int32_t i = 0; i < ProgressWindow::MaximumStages; ++i) {
        if (copy[i].textChanged)
            window->SetStageText(MakeTextPainter(copy[i].text, TextLayout::SingleLineVCenter), i, repaint);
    }
    // A stage's value puts the deeper ones back to their minimum in the window as in the
    // stored copy: from the first changed stage on, every stage takes its stored value again.
    const Stage* first =
        std::find_if(copy, copy + ProgressWindow::MaximumStages, [](const Stage& s) { return s.valueChanged; });
    // Goes upward, so that each reset of the deeper stages is overwritten by their stored values
    // right after. If only stage 1 changed, stages 1, 2 and 3 are set and stage 0 is left alone;
    // if none changed, first is the end of copy and the loop does not run.
    for (int32_t i = int32_t(first - copy); i < ProgressWindow::MaximumStages; ++i)
        window->SetStageRange(copy[i].minimum, copy[i].maximum, copy[i].value, i, repaint);
}

void ProgressWindowControls::OnApplyTick(EventArgument&)
{
    try {
        ApplyStored();
    } catch (const YException&) {
        // Cancelled: the window shows what it has; the worker learns it from its own next call.
    }
}

std::unique_ptr<ProgressControls> OpenProgressWindowControls(YControl* owner, const YString& title)
{
    // Without a GUI to show it in there is no window: the caller's silent progress takes over.
    if (GuiRootOf(owner) == nullptr)
        return nullptr;
    // The range 0 to 1 with an empty text is a placeholder until the operation's first SetStage
    // call.
    auto window = std::make_unique<ProgressWindow>(owner, MakeTextPainter(YString(), TextLayout::SingleLineVCenter),
                                                   0.0, 1.0, 0.0, CancelButton::Shown, 1, title);
    window->Show();
    // The sink takes over the shown window, so destroying the sink also destroys the window.
    return std::make_unique<ProgressWindowControls>(std::move(window));
}
