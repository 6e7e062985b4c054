#include "windows/progress/TimedCaption.h"

#include <algorithm>

#include "controls/standard/YCaptionedControl.h"
#include "gui/WindowSystem.h"
#include "windows/progress/ProgressWindow.h"

namespace {

constexpr uint8_t SingleLineCentred = 24;
constexpr uint64_t RepaintIntervalMs = 100;

// |now - last| of the signed 64-bit difference, taken without overflow.
uint64_t AbsoluteDistance(uint64_t now, uint64_t last)
{
    const uint64_t forward = now - last;
    return std::min(forward, uint64_t(0) - forward);
}

}  // namespace

void ShowTimedCaption(YCaptionedControl* status, const YString& text, uint64_t& lastRepaint, Repaint repaint)
{
    if (status == nullptr)
        return;
    status->SetContentShared(MakeTextPainter(text, SingleLineCentred));
    const uint64_t now = ProgressClockNow();
    if (repaint == Repaint::Paced && AbsoluteDistance(now, lastRepaint) < RepaintIntervalMs)
        return;
    lastRepaint = now;
    status->Invalidate();
    if (YWindows* windows = GetGuiObject())
        windows->ProcessEvents();
}
