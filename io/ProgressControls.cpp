#include "io/ProgressControls.h"

#include <algorithm>
#include <utility>

#include "core/Upward.h"

ProgressOwner::~ProgressOwner() = default;

ProgressControls::~ProgressControls() = default;

SilentProgressControls::SilentProgressControls(Controls controls) : hasWindow(controls == Controls::WindowBarLabel) {}

SilentProgressControls::~SilentProgressControls() = default;

SilentProgressControls::Stage* SilentProgressControls::FindStage(int32_t stage)
{
    if (stage < 0 || stage >= StageCount)
        return nullptr;
    return &stages[stage];
}

void SilentProgressControls::LogIfNew(YString& last, const YString& text)
{
    if (text == last)
        return;
    last = text;
    if (!text.IsEmpty())
        WriteToLog(text);
}

void SilentProgressControls::ResetLaterStages(int32_t stage)
{
    for (int32_t i = stage + 1; i < StageCount; ++i)
        stages[i].value = stages[i].minimum;
}

static double ClampTo(double value, double minimum, double maximum)
{
    if (minimum > maximum)
        std::swap(minimum, maximum);
    // NaN compares false everywhere and would survive std::clamp; treat it as the minimum.
    if (!(value >= minimum))
        return minimum;
    return value > maximum ? maximum : value;
}

void SilentProgressControls::SetTimedCaption(const YString& text, bool)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    caption = text;
    captionChanged = true;
    if (LogsCaptions())
        LogIfNew(loggedCaption, text);
}

void SilentProgressControls::SetStage(const YString& text, double minimum, double maximum, double value, int32_t stage,
                                      bool)
{
    if (!hasWindow)
        return;
    std::lock_guard<std::recursive_mutex> guard(lock);
    LogIfNew(lastStageText, text);
    Stage* s = FindStage(stage);
    if (!s)
        return;
    s->text = text;
    s->minimum = minimum;
    s->maximum = maximum;
    s->value = ClampTo(value, minimum, maximum);
    currentStage = stage;
    ResetLaterStages(stage);
}

void SilentProgressControls::SetStageText(const YString& text, int32_t stage, bool)
{
    if (!hasWindow)
        return;
    std::lock_guard<std::recursive_mutex> guard(lock);
    LogIfNew(lastStageText, text);
    if (Stage* s = FindStage(stage))
        s->text = text;
}

void SilentProgressControls::SetStageValue(double value, int32_t stage, bool)
{
    if (!hasWindow)
        return;
    std::lock_guard<std::recursive_mutex> guard(lock);
    Stage* s = FindStage(stage);
    if (!s)
        return;
    s->value = ClampTo(value, s->minimum, s->maximum);
    currentStage = stage;
    ResetLaterStages(stage);
}

void SilentProgressControls::AddStageValue(double delta, int32_t stage, bool force)
{
    if (!hasWindow)
        return;
    std::lock_guard<std::recursive_mutex> guard(lock);
    Stage* s = FindStage(stage);
    if (s)
        SetStageValue(s->value + delta, stage, force);
}

void SilentProgressControls::SetBarRange(double minimum, double maximum)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    barMinimum = minimum;
    barMaximum = maximum;
    barValue = ClampTo(barValue, minimum, maximum);
    barChanged = true;
}

void SilentProgressControls::SetBarValue(double value, bool)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    barValue = ClampTo(value, barMinimum, barMaximum);
    barChanged = true;
}

void SilentProgressControls::AddBarValue(double delta, bool force)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    SetBarValue(barValue + delta, force);
}

void SilentProgressControls::TaskFinished()
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    ++finishedTasks;
    // With a window the task counts on the current stage, else on the bar.
    if (hasWindow)
        AddStageValue(1, currentStage, true);
    else
        AddBarValue(1, true);
}

YString SilentProgressControls::GetCaption()
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    return caption;
}

YString SilentProgressControls::GetStageText(int32_t stage)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    Stage* s = FindStage(stage);
    return s ? s->text : YString();
}

double SilentProgressControls::GetStageValue(int32_t stage)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    Stage* s = FindStage(stage);
    return s ? s->value : 0.0;
}

double SilentProgressControls::GetBarValue()
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    return barValue;
}

int64_t SilentProgressControls::GetFinishedTasks()
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    return finishedTasks;
}

SilentProgressControls::Changes SilentProgressControls::TakeChanges()
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    Changes changes;
    changes.captionChanged = std::exchange(captionChanged, false);
    if (changes.captionChanged)
        changes.caption = caption;
    changes.barChanged = std::exchange(barChanged, false);
    changes.minimum = barMinimum;
    changes.maximum = barMaximum;
    changes.value = barValue;
    return changes;
}
