// The textured style's horizontal tracker: where its track and value box lie over the control's
// extent (the tracker record's selector geometry, with the value box only while the control
// shows one), which fraction of the track a pointer's x is, and its painting through the
// selector painter with the control's own painting (the value text) before the pointer.

#include "controls/YControl.h"
#include "controls/values/YValueControl.h"
#include "core/FloatConversion.h"
#include "graphics/drawing/YDrawer.h"
#include "styles/YTexturedStyles.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

int32_t Clamp32(int64_t value) noexcept
{
    return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

YRect ExtentRect(YControl& control)
{
    const YPoint extent = control.GetEffectiveSize();
    return YRect{0, 0, Clamp32(int64_t(extent.x) - 1), Clamp32(int64_t(extent.y) - 1)};
}

// The control asks for its value box (only value controls can).
bool ShowsValueBox(YControl& control)
{
    auto* value = dynamic_cast<YValueControl*>(&control);
    return value != nullptr && value->ShowsValueBox;
}

}  // namespace

SelectorGeometryResult YTexturedStyles::TrackerGeometry(YControl& control)
{
    return SelectorGeometry(tracker, ExtentRect(control), ShowsValueBox(control), ScaleY(16));
}

double YTexturedStyles::GetTrackerValueAt(YControl* control, const YPoint& position)
{
    const SelectorGeometryResult g = TrackerGeometry(*control);
    // A track without length has no fraction; 0 keeps every caller's value a number.
    if (g.end <= g.start)
        return 0;
    return (double(position.x) - double(g.start)) / (double(g.end) - double(g.start));
}

YRect YTexturedStyles::GetTrackerRect(YControl* control)
{
    return TrackerGeometry(*control).valueButton;
}

bool YTexturedStyles::TrackerContentRects(YControl& control, YRect& frame, YRect& content)
{
    if (tracker.valueButtonOn == 0 || !ShowsValueBox(control))
        return false;
    const YRect box = GetTrackerRect(&control);
    if (box.x1 < box.x0 || box.y1 < box.y0)
        return false;
    frame = box;
    content = box;
    return true;
}

// The pair the selector painter takes: (no value, v) for one value, (v, w) for a range, none
// without a descriptor. The positions are the descriptors' display positions, so a value shown
// on a reversed or logarithmic scale lies where its text says.
static void TrackerValues(YControl& control, SelectorPaint& paint)
{
    auto* valueControl = dynamic_cast<YValueControl*>(&control);
    YValueDescriptor* value = valueControl != nullptr ? valueControl->GetValueDescriptor() : nullptr;
    YValueDescriptor* maximum = valueControl != nullptr ? valueControl->GetMaximumDescriptor() : nullptr;
    paint.first = NoSelectorValue;
    paint.second = NoSelectorValue;
    if (value == nullptr)
        return;
    if (maximum != nullptr) {
        paint.first = value->GetDisplayPosition();
        paint.second = maximum->GetDisplayPosition();
        paint.twoValues = true;
    } else {
        paint.second = value->GetDisplayPosition();
    }
}

bool YTexturedStyles::PaintTracker(YControl& control, YDrawer& drawer, const YRect& rect, uint8_t state)
{
    SelectorPaint paint;
    TrackerValues(control, paint);
    paint.drawState = state;
    paint.valueButtonAllowed = ShowsValueBox(control);
    paint.minButtonHeight = ScaleY(16);
    paint.colorize = control.GetColorize();
    // A tracker without a value has no handle to show.
    paint.pointerAllowed = paint.second != NoSelectorValue;
    bool painted = false;
    paint.beforePointer = [&] {
        control.Paint(drawer);
        painted = true;
    };
    PaintSelector(tracker, drawer, rect, paint);
    // Painted before the pointer, the control is not painted again over it.
    return !painted;
}
