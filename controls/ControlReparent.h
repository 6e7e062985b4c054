#pragma once
// ControlReparent: takes a control out of its window into a window of its own and puts it back,
// for the code that lets pages be torn off (a tab or tool strip). The record remembers where
// the control came from: its parent, its place in the parent's layout (or that it was the
// parent's client control), its visible flag, control type and caption type, and, once it has
// been put back, the rectangle its window had, so that the next Detach opens the window there.
//
//     ControlReparent page;
//     page.Detach(settings, mainWindow, YString("Settings"));  // a window of its own, shown
//     ...
//     page.Undo();                                             // back in its layout
//
// Undo never throws. When putting the control back fails half-way, the control goes back under
// its former parent all the same, or, when even that fails, it is deleted: it is never left
// owned by nothing. The owner undoes every detachment before it goes. GUI thread only.

#include <cstdint>

#include "controls/CaptionKind.h"
#include "graphics/base/DrawingTypes.h"
#include "gui/ControlKind.h"

class YControl;
class YLayout;
class YString;

class ControlReparent {
public:
    // Makes the control a window of its own, owned by the anchor's window (none when the anchor
    // is the GUI root or null), captioned with the caption (the control's own when empty), and
    // shows it.
    void Detach(YControl* control, YControl* anchor, const YString& caption);
    // Puts the detached control back where it was; nothing when none is detached.
    void Undo();

    YControl* control = nullptr;  // the control taken out, while it is out
    YControl* formerParent = nullptr;
    YLayout* formerLayout = nullptr;
    int32_t layoutIndex = -1;
    bool wasClientControl = false;
    bool wasVisible = false;
    ControlKind formerControlType = ControlKind::Empty;
    CaptionKind formerCaptionType{};  // none (X11's None macro may be defined where this is included)
    bool hasWindowRect = false;
    YRect windowRect = NoRect;

private:
    void PutBack(YControl* detached);
};
