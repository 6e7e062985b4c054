/*
 * Shows the progress of a long operation and keeps the window responsive while that operation
 * holds the GUI thread. A call that changes a stage first tests for a cancel, then stores the
 * clamped value in stageValues, and Update carries it to the bars from the deepest stage up,
 * recomputes the times from bar 0 and repaints if the pacing allows. Each such repaint ends by
 * running the window's pending messages, which lets a click on the cancel button in. That handler
 * only sets cancelled, and the operation meets the exception in its own next call. Between calls a
 * timer tick refreshes the times alone.
 */
#include "windows/progress/ProgressWindow.h"

#include <algorithm>
#include <cmath>

#include "controls/ControlDialogs.h"
#include "controls/layouts/YFrameLayouts.h"
#include "controls/layouts/YLineLayouts.h"
#include "controls/standard/YButton.h"
#include "controls/standard/YLabel.h"
#include "controls/standard/YPanel.h"
#include "core/YException.h"
#include "core/YFormatter.h"
#include "gui/WindowSystem.h"
#include "platform/MillisecondClock.h"
#include "text/NumberText.h"

namespace {

constexpr int32_t NoticeBitmap = 2;
constexpr int32_t MinimizeCaptionButton = 4;
constexpr int32_t Margin = 8;
constexpr double Epsilon = 1e-10;

// The tolerance is absolute, so 1 and 1 + 1e-11 count as equal at any scale of the range. The
// negated comparison makes a NaN on either side count as different, because every comparison with
// NaN is false.
bool Differs(double a, double b)
{
    return !(std::fabs(a - b) < Epsilon);
}

YTextPainterPtr StdBitmapPainter(int32_t number)
{
    YTextPainterPtr painter;
    painter.Edit().SetStdBitmap(number);
    return painter;
}

// A label of a stage or of the statistics: its text keeps its letter case.
YLabel* NewTextLabel(YControl* parent, const char* id, const YTextPainterPtr& content)
{
    auto* label = new YLabel(parent, YString::FromLatin1(id), content, LabelWidth::Stretch);
    label->SetFlag(ControlFlag::UpperCaseText, false);
    return label;
}

}  // namespace

// Falls back to the platform's clock when there is no GUI object. A reading means something only
// as a difference to another reading of the same clock.
uint32_t ProgressClockNow()
{
    YWindows* windows = GetGuiObject();
    return windows != nullptr ? windows->GetMillisecondClock() : platform::GetSystemMillisecondClock().Now();
}

// Unsigned subtraction wraps, so one of the two differences is the short way round. With a = 5 and
// b = 4294967291, forward is 10 and the result is 10; with a = 100 and b = 103, forward is
// 4294967293 and the result is 3.
uint32_t ClockDistance(uint32_t a, uint32_t b)
{
    const uint32_t forward = a - b;
    return std::min(forward, uint32_t(0) - forward);
}

ProgressWindow::ProgressWindow(YControl* parent, const YTextPainterPtr& firstText, double minimum, double maximum,
                               double initialValue, CancelButton cancel, int32_t count, const YString& caption)
    : YControl(GuiRootOf(parent), YString())
{
    // A null parent or the GUI root gives a window without an owner; any other parent is passed on
    // as the owner.
    YControl* ownerWindow = parent == nullptr || parent->TestFlag(ControlFlag::IsRoot) ? nullptr : parent;
    InitWindow(ownerWindow, caption.IsEmpty() ? YString("Wait please...") : caption);
    if (!caption.IsEmpty())
        SetCaption(caption, CaptionKind::Normal);
    else
        SetCaptionType(CaptionKind::None);
    SetCaptionButtons(MinimizeCaptionButton);
    SetFlag(ControlFlag::ResizableX, false);
    SetFlag(ControlFlag::ResizableY, false);
    SetFlag(ControlFlag::ResizableFromContent, false);
    SetFlag(ControlFlag::closeonescape, false);
    SetFlag(ControlFlag::CloseOnDeactivate, false);
    SetFlag(ControlFlag::MovableByMouse, true);
    SetFlag(ControlFlag::MoveFromDragAreaOnly, false);
    SetFlag(ControlFlag::autosavestate, false);
    SetFlag(ControlFlag::AutoMinimalWidth, true);
    SetFlag(ControlFlag::AutoMinimalHeight, true);
    new YAbsoluteLayout(this, Margin, Margin, Margin, Margin);
    BuildCancelRow(cancel);
    BuildStatistics();
    // The stored values must be complete before BuildStages, which copies them into the new bars.
    for (int32_t i = 0; i < MaximumStages; ++i)
        stageValues[i] = minimum;
    // std::clamp requires that minimum is not above maximum, so the constructor has that as a
    // precondition. An initial value of 12 in 0..10 starts at 10.
    stageValues[0] = std::clamp(initialValue, minimum, maximum);
    BuildStages(firstText, minimum, maximum);
    // Needs the bars and labels of BuildStages, since it uses the pointers without testing them.
    SetStageCount(count);
    // Both switches are off until the parts exist: UpdateStatistics returns at once while
    // statistics is false, so it reads no bar or label that is still to be built.
    throwWhenCancelled = true;
    statistics = true;
    RestartClock();
    // Both pacing clocks start now, so a paced repaint within the first 100 ms is held back like
    // one that follows another repaint.
    lastUpdateTime = Now();
    lastTextTime = lastUpdateTime;
}

ProgressWindow::~ProgressWindow() = default;

void ProgressWindow::BuildCancelRow(CancelButton cancel)
{
    new YSideLayout(this, SideBottom);
    cancelButton =
        new YButton(this, YString("cancel"), MakeTextPainter("Cancel", StdIcon::Cancel, YTextPainter::IconLeft));
    // The row layout made above is found as the last entry of the window's layout list, so no
    // other layout of this window may be created between the two statements.
    GetLayouts()[GetLayouts().GetCount() - 1]->AddControl(cancelButton);
    cancelButton->SetMinClientSize(LayoutAxis::Y, YButton::DialogMinimalClientHeight);
    cancelButton->ClickEvent.Connect(this, &ProgressWindow::OnCancelClicked);
    // The button is created in both cases and only hidden, so cancelButton is valid after
    // construction even without a visible Cancel.
    cancelButton->SetVisible(cancel == CancelButton::Shown);
}

// Puts the image at the left of a panel of its own and the two text labels into one horizontal
// stack beside it. Both labels start empty and get their text through ShowStatisticsText.
void ProgressWindow::BuildStatistics()
{
    auto* row = new YSideLayout(this, SideBottom);
    statisticsContainer = new YPanel(this, YString("StatisticsContainer"), PanelFrame::None);
    row->AddControl(statisticsContainer);
    auto* imageSide = new YSideLayout(statisticsContainer, SideLeft);
    auto* image =
        new YLabel(statisticsContainer, YString("image"), StdBitmapPainter(NoticeBitmap), LabelWidth::Natural);
    imageSide->AddControl(image);
    auto* texts = new YStackLayout(statisticsContainer, StackHorizontal);
    statisticsLabel =
        NewTextLabel(statisticsContainer, "Statistics", MakeTextPainter(YString(), TextLayout::SingleLineVCenter));
    statisticsLabel->SetMinClientSize(LayoutAxis::X, 250);
    texts->AddControl(statisticsLabel);
    customStatisticsLabel = NewTextLabel(statisticsContainer, "CustomStatistics",
                                         MakeTextPainter(YString(), TextLayout::SingleLineVCenter));
    texts->AddControl(customStatisticsLabel);
}

// Builds the label and bar of all four stages whatever the stage count, so that SetStageCount can
// change the count later by visibility alone. Every label has the id "info" and every bar the id
// "progress"; a stage's parts are told apart by their index in labels and bars, not by id.
void ProgressWindow::BuildStages(const YTextPainterPtr& firstText, double minimum, double maximum)
{
    auto* column = new YStackLayout(this, StackVertical);
    for (int32_t i = 0; i < MaximumStages; ++i) {
        YLabel* label =
            NewTextLabel(this, "info", i == 0 ? firstText : MakeTextPainter(YString(), TextLayout::SingleLineVCenter));
        label->SetLayoutRatio(YPoint{100, 100});
        label->SetLayoutBorder(YPoint{10, 10});
        label->SetMinClientSize(LayoutAxis::Y, 40);
        column->AddControl(label);
        labels[i] = label;
        auto* bar = new YProgressBar(this, YString("progress"), minimum, maximum);
        bar->SetLayoutBorder(YPoint{3, 3});
        bar->SetValue(stageValues[i], Repaint::Forced);
        column->AddControl(bar);
        bars[i] = bar;
    }
}

// ----- stages ----------------------------------------------------------------------------------

void ProgressWindow::SetStageCount(int32_t count)
{
    // A count of 0 becomes 1 and 9 becomes 4. Stages beyond the count keep their bars and stored
    // values; they are hidden and RefreshBars leaves them out of the sum.
    stageCount = std::clamp(count, 1, MaximumStages);
    for (int32_t i = 0; i < MaximumStages; ++i) {
        bars[i]->SetVisible(i < stageCount);
        labels[i]->SetVisible(i == 0 || i < stageCount);
    }
    InvalidateWindow();
}

// Changes the stored values only; the bars follow with the next RefreshBars. The deeper stages
// must go back first, or their old progress would be added to the new step: with stage 1 at 7 of
// 0..10, storing 4 in stage 0 would otherwise show 4.7 instead of 4.
void ProgressWindow::StoreStageValue(double value, int32_t stage)
{
    stageValues[stage] = value;
    for (int32_t deeper = stage + 1; deeper < MaximumStages; ++deeper)
        stageValues[deeper] = bars[deeper]->GetSnapshot().minimum;
}

void ProgressWindow::SetStageValue(double value, int32_t stage, Repaint repaint)
{
    // Tested before anything else, so that a cancelled operation also stops on a value that would
    // be ignored or is unchanged.
    ThrowIfCancelled();
    if (!IsStage(stage) || std::isnan(value))
        return;
    const YProgressBar::Snapshot range = bars[stage]->GetSnapshot();
    const double v = std::max(range.minimum, std::min(range.maximum, value));
    if (v == range.minimum && statistics)
        RestartClock();
    // An unchanged value leaves before StoreStageValue, so repeating a stage's value does not put
    // the deeper stages back.
    if (!Differs(stageValues[stage], v))
        return;
    StoreStageValue(v, stage);
    Update(repaint);
}

// Adds to the stored value, not to the one the bar shows. With 3 stored and the bar at 3.5 through
// the stage below, a delta of 1 gives 4. SetStageValue then does the clamping and drops a NaN.
void ProgressWindow::AddStageValue(double delta, int32_t stage, Repaint repaint)
{
    ThrowIfCancelled();
    if (!IsStage(stage))
        return;
    SetStageValue(stageValues[stage] + delta, stage, repaint);
}

void ProgressWindow::SetStageText(const YTextPainterPtr& text, int32_t stage, Repaint repaint)
{
    ThrowIfCancelled();
    if (!IsStage(stage))
        return;
    labels[stage]->SetContentShared(text);
    // The label has its new content already; the bit records that it still needs a repaint. Stage
    // 2 sets bit value 4.
    staleLabels |= uint8_t(1u << stage);
    const uint32_t now = Now();
    // Texts are paced by lastTextTime, apart from the lastUpdateTime of Update. A text held back
    // here keeps its bit, so a later repaint picks it up.
    if (repaint == Repaint::Paced && ClockDistance(now, lastTextTime) < RepaintIntervalMs)
        return;
    lastTextTime = now;
    InvalidateStaleLabels();
    FlushMessagesOfThisWindow();
}

void ProgressWindow::InvalidateStaleLabels()
{
    // A text held back by the pacing shows with the next repaint of any stage: the label it
    // went to may get no further text.
    for (int32_t i = 0; i < MaximumStages; ++i)
        if ((staleLabels & (1u << i)) != 0)
            labels[i]->Invalidate();
    staleLabels = 0;
}

// Sets range and value without painting; the callers follow it with Update. A NaN in any of the
// three numbers leaves the stage as it was.
void ProgressWindow::ApplyRange(double minimum, double maximum, double value, int32_t stage)
{
    if (std::isnan(minimum) || std::isnan(maximum) || std::isnan(value))
        return;
    // std::clamp needs ordered bounds, so a range given as 10 to 0 is sorted for the test, and the
    // value 12 becomes 10. The bar still gets minimum and maximum as they were passed.
    const double v = std::clamp(value, std::min(minimum, maximum), std::max(minimum, maximum));
    const YProgressBar::Snapshot range = bars[stage]->GetSnapshot();
    if (!Differs(v, stageValues[stage]) && !Differs(range.minimum, minimum) && !Differs(range.maximum, maximum))
        return;
    StoreStageValue(v, stage);
    bars[stage]->SetRange(minimum, maximum, v, Repaint::Paced);
}

void ProgressWindow::SetStage(const YTextPainterPtr& text, double minimum, double maximum, double value, int32_t stage,
                              Repaint repaint)
{
    ThrowIfCancelled();
    if (!IsStage(stage))
        return;
    // Stage 0 starting at its minimum is a new operation for the statistics. The clock restarts
    // before Update, so that the times computed there already count from now.
    if (stage == 0 && !Differs(minimum, value) && statistics)
        RestartClock();
    // Paced even for a forced call, because the Update below repaints stale labels too and a
    // forced text would only add a second repaint. If the messages run here bring a confirmed
    // cancel, Update throws it within this same call.
    SetStageText(text, stage, Repaint::Paced);
    ApplyRange(minimum, maximum, value, stage);
    Update(repaint);
}

void ProgressWindow::SetStageRange(double minimum, double maximum, double value, int32_t stage, Repaint repaint)
{
    ThrowIfCancelled();
    if (!IsStage(stage))
        return;
    if (stage == 0 && !Differs(minimum, value) && statistics)
        RestartClock();
    ApplyRange(minimum, maximum, value, stage);
    Update(repaint);
}

// Gives the stage's own value without the share of the deeper stages that its bar shows.
double ProgressWindow::GetStageValue(int32_t stage) const
{
    return IsStage(stage) ? stageValues[stage] : 0.0;
}

YProgressBar* ProgressWindow::GetBar(int32_t stage) const
{
    return IsStage(stage) ? bars[stage] : nullptr;
}

YLabel* ProgressWindow::GetLabel(int32_t stage) const
{
    return IsStage(stage) ? labels[stage] : nullptr;
}

// ----- cancelling ------------------------------------------------------------------------------

void ThrowProcessingCancelled()
{
    throw YException(YString("Processing has been cancelled."), ErrorCodeCancelled);
}

void ProgressWindow::ThrowIfCancelled()
{
    if (cancelled.load() && throwWhenCancelled)
        ThrowProcessingCancelled();
}

// Only sets the flag and does not throw, since it runs inside a message handler and not in the
// operation's own call. Nothing sets the flag back, so a confirmed cancel is final for this
// window.
void ProgressWindow::ConfirmCancel()
{
    if (AskQuestion(this, YString("Are you sure that you want to cancel the operation?"), YString()))
        cancelled = true;
}

void ProgressWindow::OnCancelClicked(ControlEventArgs&)
{
    ConfirmCancel();
}

bool ProgressWindow::QueryClose()
{
    // The operation owns the window and ends it; the user's close is a request to cancel.
    if (!cancelled.load())
        ConfirmCancel();
    return false;
}

// ----- updates ---------------------------------------------------------------------------------

void ProgressWindow::RefreshBars(Repaint repaint)
{
    // Goes from the deepest visible stage up, so that each bar's fraction is known before the bar
    // above needs it. With stage 1 at 5 of 0..10 and stage 0 at 3, the carry is 0.5 and bar 0
    // shows 3.5. The sum goes to the bar alone; stageValues stays without the carry, or each
    // refresh would add it again.
    double carry = 0;
    for (int32_t i = stageCount - 1; i >= 0; --i) {
        const double shown = stageValues[i] + carry;
        bars[i]->SetValue(shown, repaint);
        carry = std::clamp(bars[i]->GetFraction(bars[i]->GetSnapshot().value), 0.0, 1.0);
    }
}

void ProgressWindow::Update(Repaint repaint)
{
    ThrowIfCancelled();
    // The bars come before the statistics, which read the progress back from bar 0.
    RefreshBars(repaint);
    UpdateStatistics();
    const uint32_t now = Now();
    // Holds back only the painting and the messages; the bars and the times already have their new
    // values.
    if (repaint == Repaint::Paced && ClockDistance(now, lastUpdateTime) < RepaintIntervalMs)
        return;
    lastUpdateTime = now;
    InvalidateStaleLabels();
    // A bar whose own pacing held its repaint back shows its value now.
    for (int32_t i = 0; i < stageCount; ++i)
        bars[i]->Invalidate();
    UpdateWindow();
    FlushMessagesOfThisWindow();
}

void ProgressWindow::UpdateStatistics()
{
    if (!statistics)
        return;
    // Bar 0 includes the carry of the deeper stages, so the estimate also moves while stage 0
    // stays on one step.
    const YProgressBar::Snapshot first = bars[0]->GetSnapshot();
    const double p = std::clamp(bars[0]->GetFraction(first.value), 0.0, 1.0);
    // The subtraction is unsigned and stays right when the millisecond counter wraps once between
    // the two readings.
    const int64_t elapsed = int64_t((Now() - startTime) / 1000u);
    YString estimated;
    YString remaining;
    // With almost no progress the division would give no usable time, so both texts stay empty.
    // The limit also keeps the total within int64_t: at most 4294967 seconds divided by 1e-8 is
    // about 4.3e14.
    if (p > 1e-8) {
        // 30 seconds at p = 0.25 give a total of 120 and 90 remaining. As p is at most 1, the
        // total is not below the elapsed time and the remainder is not negative.
        const int64_t total = int64_t(std::trunc(double(elapsed) / p));
        estimated = FormatDuration(total);
        remaining = FormatDuration(total - elapsed);
    }
    const YString text = YFormatter("Elapsed: {0}\nEstimated: {1}\nRemaining: {2}")
                             .Arg(FormatDuration(elapsed))
                             .Arg(estimated)
                             .Arg(remaining)
                             .Result();
    ShowStatisticsText(*statisticsLabel, text);
    if (!customStatistics.IsEmpty())
        ShowStatisticsText(*customStatisticsLabel, customStatistics);
}

void ProgressWindow::ShowStatisticsText(YLabel& label, const YString& text)
{
    // Made single-line first, then switched to wrapping; repainted only when it changed, so that
    // the timer's tick shows the new times and an unchanged text costs nothing.
    if (label.ContentHandle().GetText() == text)
        return;
    YTextPainterPtr painter = MakeTextPainter(text, TextLayout::SingleLineVCenter);
    painter.Edit().layoutFlags = TextLayout::VCenter;
    label.SetContentShared(painter);
    label.Invalidate();
}

// Shows the text at once, also an empty one, which clears the label; UpdateStatistics skips empty
// custom text. It does not test for a cancel.
void ProgressWindow::SetCustomStatistics(const YString& text)
{
    customStatistics = text;
    ShowStatisticsText(*customStatisticsLabel, text);
}

void ProgressWindow::UpdateVisualState()
{
    YControl::UpdateVisualState();
    // A window that was never shown needs no ticks: the layout of its construction starts none.
    if (!IsRunning() && IsNativeWindowVisible())
        Start(StatisticsIntervalMs);
    // Calls the two steps directly instead of Update, which could throw the cancellation or run
    // messages in the middle of a layout pass.
    RefreshBars(Repaint::Paced);
    UpdateStatistics();
}

// Keeps the times moving between stage calls whenever messages run. It does not go through Update,
// so no cancellation is thrown out of a timer callback.
void ProgressWindow::OnTick()
{
    UpdateStatistics();
}

void ProgressWindow::Show()
{
    ShowModeless();
    // UpdateVisualState may have started the timer already while the window was being shown.
    if (!IsRunning())
        Start(StatisticsIntervalMs);
    UpdateWindow();
}

void ProgressWindow::RestartClock()
{
    startTime = Now();
}

uint32_t ProgressWindow::Now() const
{
    return ProgressClockNow();
}
