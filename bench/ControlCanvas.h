#pragma once
// A bitmap and a software drawer over it that answer in a control's style (its fonts, colours,
// metrics and scale), clipped to the whole bitmap: the canvas a paint benchmark draws a control
// or a graph's plot into, and its replayed reference into another one of the same size.
//
//     ControlCanvas canvas(*editor, 1200, 300);   // or ControlCanvas canvas(*knob): its size
//     editor->Paint(canvas.drawer);

#include <algorithm>
#include <cstdint>

#include "controls/ControlInternals.h"
#include "controls/YControl.h"
#include "graphics/bitmaps/YBitmap.h"
#include "graphics/software/YDrawerToYBitmap.h"

struct ControlCanvas {
    ControlCanvas(YControl& control, int32_t width, int32_t height)
        : target(width, height), drawer(&target, controlinternals::StyleContextOf(control))
    {
        drawer.SetClip(YRect{0, 0, width - 1, height - 1});
    }
    // The control's own size, at least one pixel each way.
    explicit ControlCanvas(YControl& control)
        : ControlCanvas(control, std::max(1, control.GetSize().x), std::max(1, control.GetSize().y))
    {
    }
    YBitmap target;
    YDrawerToYBitmap drawer;
};
