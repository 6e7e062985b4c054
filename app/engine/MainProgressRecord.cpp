#include "app/engine/MainProgressRecord.h"

#include <utility>

#include "app/catalog/QuarriosCatalog.h"
#include "core/Upward.h"

MainProgressRecord::~MainProgressRecord() = default;

void MainProgressRecord::SetTimedCaption(const YString& text, bool)
{
    std::lock_guard<std::mutex> hold(lock);
    caption = text;
    captionChanged = true;
    if (SilentRun && text != loggedCaption) {
        loggedCaption = text;
        if (!text.IsEmpty())
            WriteToLog(text);
    }
}

void MainProgressRecord::SetStage(const YString&, double, double, double, int32_t, bool) {}
void MainProgressRecord::SetStageText(const YString&, int32_t, bool) {}
void MainProgressRecord::SetStageValue(double, int32_t, bool) {}
void MainProgressRecord::AddStageValue(double, int32_t, bool) {}

void MainProgressRecord::SetBarValueLocked(double value)
{
    double low = barMinimum;
    double high = barMaximum;
    if (low > high)
        std::swap(low, high);
    // NaN compares false everywhere; it becomes the minimum.
    if (!(value >= low))
        value = low;
    else if (value > high)
        value = high;
    barValue = value;
    barChanged = true;
}

void MainProgressRecord::SetBarRange(double minimum, double maximum)
{
    std::lock_guard<std::mutex> hold(lock);
    barMinimum = minimum;
    barMaximum = maximum;
    SetBarValueLocked(barValue);
}

void MainProgressRecord::SetBarValue(double value, bool)
{
    std::lock_guard<std::mutex> hold(lock);
    SetBarValueLocked(value);
}

void MainProgressRecord::AddBarValue(double delta, bool)
{
    std::lock_guard<std::mutex> hold(lock);
    SetBarValueLocked(barValue + delta);
}

void MainProgressRecord::TaskFinished()
{
    std::lock_guard<std::mutex> hold(lock);
    SetBarValueLocked(barValue + 1);
}

MainProgressRecord::Changes MainProgressRecord::TakeChanges()
{
    std::lock_guard<std::mutex> hold(lock);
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
