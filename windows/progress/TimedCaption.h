#pragma once
// ShowTimedCaption: a status text on a captioned control, repainted at most once per 100 ms of
// the window system's millisecond clock unless forced (the progress status text of the installers
// and the pack extraction, shown by the GUI thread's tick).
//
//     uint64_t lastRepaint = 0;
//     ShowTimedCaption(statusLabel, YString("Installing A..."), lastRepaint, Repaint::Paced);
//
// Rules: without a status control nothing happens, also when forced. Otherwise the text reaches
// the control at once; the control is invalidated and the window system's events run when forced
// or when |now - lastRepaint| (signed 64-bit, of the widened clock values) is 100 ms or more, and
// lastRepaint becomes now. After the 32-bit clock wraps to small values the distance is large and
// the call repaints.
//
// Threads: GUI thread only.

#include <cstdint>

#include "controls/standard/YProgressBar.h"
#include "core/YString.h"

class YCaptionedControl;

void ShowTimedCaption(YCaptionedControl* status, const YString& text, uint64_t& lastRepaint, Repaint repaint);
