#include "windows/progress/TimedCaption.h"

#include <algorithm>

#include "controls/standard/YCaptionedControl.h"
#include "gui/WindowSystem.h"
#include "windows/progress/ProgressWindow.h"

namespace {

constexpr uint64_t RepaintIntervalMs = 100;

// |now - last| of the signed 64-bit difference, taken without overflow.
uint64_t AbsoluteDistance(uint64_t now, uint64_t last)
{
    const uint64_t forward = now - last;
    return std::min(forward, uint64_t(0) - forward);
}

// The control's content is the painter that ShowTimedCaption makes of the text.
bool Shows(YCaptionedControl& status, const YTextPainterPtr& wanted)
{
    const YTextPainterPtr content = status.GetContent(nullptr, 0, 0);
    return !content.IsEmpty() && IsSamePlainText(*content, *wanted);
}

// Invalidates the control and runs the window system's events when forced or due.
void RepaintWhenDue(YCaptionedControl& status, TimedCaptionPace& pace, Repaint repaint)
{
    const uint64_t now = ProgressClockNow();
    if (repaint == Repaint::Paced && AbsoluteDistance(now, pace.lastRepaint) < RepaintIntervalMs)
        return;
    pace.lastRepaint = now;
    pace.owed = false;
    status.Invalidate();
    if (YWindows* windows = GetGuiObject())
        windows->ProcessEvents();
}

}  // namespace

void ShowTimedCaption(YCaptionedControl* status, const YString& text, TimedCaptionPace& pace, Repaint repaint)
{
    if (status == nullptr)
        return;
    YTextPainterPtr wanted = MakeTextPainter(text, TextLayout::SingleLineVCenter);
    if (!Shows(*status, wanted)) {
        status->SetContentShared(wanted);
        pace.owed = true;
    }
    if (pace.owed)
        RepaintWhenDue(*status, pace, repaint);
}

void RepaintOwedCaption(YCaptionedControl* status, TimedCaptionPace& pace)
{
    if (status != nullptr && pace.owed)
        RepaintWhenDue(*status, pace, Repaint::Paced);
}
