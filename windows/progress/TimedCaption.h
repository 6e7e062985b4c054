#pragma once
// ShowTimedCaption: a status text on a captioned control, repainted at most once per 100 ms of
// the window system's millisecond clock unless forced (the progress status text of the installers
// and the pack extraction, shown by the GUI thread's tick).
//
//     TimedCaptionPace pace;
//     ShowTimedCaption(statusLabel, YString("Installing A..."), pace, Repaint::Paced);
//     RepaintOwedCaption(statusLabel, pace);   // at every tick: a text held back by the pacing
//
// Rules: without a status control nothing happens, also when forced. A text the control shows
// already (its content is that text, single line and centred) changes nothing and asks for no
// repaint, also when forced, unless a repaint is owed. Otherwise the text reaches the control at
// once; the control is invalidated and the window system's events run when forced or when
// |now - pace.lastRepaint| (signed 64-bit, of the widened clock values) is 100 ms or more, and
// pace.lastRepaint becomes now. A text that arrived without its repaint leaves the repaint owed:
// the next call that is due (RepaintOwedCaption, or a text given again) repaints it. After the
// 32-bit clock wraps to small values the distance is large and the call repaints.
//
// Threads: GUI thread only.

#include <cstdint>

#include "controls/standard/YProgressBar.h"
#include "core/YString.h"

class YCaptionedControl;

// What the pacing keeps between the calls for one status control.
struct TimedCaptionPace {
    uint64_t lastRepaint = 0;  // the clock value of the last repaint
    bool owed = false;         // a text reached the control after that repaint
};

void ShowTimedCaption(YCaptionedControl* status, const YString& text, TimedCaptionPace& pace, Repaint repaint);
// Repaints the control when a repaint is owed and its 100 ms are up; nothing otherwise.
void RepaintOwedCaption(YCaptionedControl* status, TimedCaptionPace& pace);
