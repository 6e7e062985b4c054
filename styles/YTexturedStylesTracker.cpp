// The textured style's horizontal tracker: where its track and value box lie over the control's
// extent (the tracker record's selector geometry, with the value box only while the control
// shows one or edits an interval), which fraction of the track a pointer's x is, and its painting through the
// selector painter with the control's own painting (the value text) before the pointer.

#include "controls/ControlInternals.h"
#include "controls/StyleElements.h"
#include "controls/YControl.h"
#include "core/FloatConversion.h"
#include "graphics/drawing/YDrawer.h"
#include "styles/YTexturedStyles.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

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

// The control asks for its value box (only value controls can), or is an interval.
bool ShowsValueBox(YControl& control)
{
    const ControlElement element = control.Described();
    return element.showsValueBox || (element.value && element.maximum);
}

}  // namespace

SelectorGeometryResult YTexturedStyles::TrackerGeometry(YControl& control)
{
    return SelectorGeometry(tracker, ExtentRect(control), ShowsValueBox(control), ScaleY(16), TrackerBoxWidth(control));
}

int32_t YTexturedStyles::TrackerBoxWidth(YControl& control)
{
    const ControlElement element = control.Described();
    if (tracker.valueButtonOn == 0 || element.showsValueBox || !element.value || !element.maximum)
        return 0;
    const int32_t own = tracker.valueButton.images[StateNormal].shape.width;
    controlinternals::MeasuringDrawer measuring(control);
    YDrawer& drawer = measuring.Get();
    ElementTexts texts;
    control.DescribeTexts(TextsRequest{.refreshDisplay = true, .content = true, .drawer = &drawer}, texts);
    if (texts.content.IsEmpty())
        return own;
    int32_t width = 0, height = 0;
    texts.content->GetSize(texts.content, drawer, width, height);
    return Clamp32(std::max<int64_t>(own, int64_t(width) + 2 * int64_t(tracker.valueButton.borderX)));
}

TrackSpan YTexturedStyles::GetTrackerSpan(YControl* control)
{
    const SelectorGeometryResult g = TrackerGeometry(*control);
    return TrackSpan{g.start, g.end};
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
static void TrackerValues(const ControlElement& tracker, SelectorPaint& paint)
{
    paint.first = NoSelectorValue;
    paint.second = NoSelectorValue;
    if (!tracker.value)
        return;
    if (tracker.maximum) {
        paint.first = *tracker.value;
        paint.second = *tracker.maximum;
        paint.twoValues = true;
    } else {
        paint.second = *tracker.value;
    }
}

namespace {

// The handles' extents along x, widened by a small gap, in the order of the track.
std::vector<std::pair<int64_t, int64_t>> HandleSpans(const SelectorGeometryResult& g, const SelectorPaint& paint,
                                                     int64_t gap)
{
    std::vector<std::pair<int64_t, int64_t>> spans;
    for (const double t : {paint.first, paint.second}) {
        if (t == NoSelectorValue)
            continue;
        const int64_t x0 = int64_t(SelectorPosition(g, t)) - g.pointerWidth / 2;
        spans.emplace_back(x0 - gap, x0 + g.pointerWidth - 1 + gap);
    }
    std::sort(spans.begin(), spans.end());
    return spans;
}

bool Overlaps(const std::vector<std::pair<int64_t, int64_t>>& spans, int64_t x0, int64_t x1)
{
    return std::any_of(spans.begin(), spans.end(), [&](const auto& s) { return s.first <= x1 && s.second >= x0; });
}

}  // namespace

// Where the value text of a tracker without a value box goes, so that no handle covers it: the
// client area when the centred text is clear of the handles, else the widest stretch between the
// handles and the ends that holds the text. When no stretch holds it (an interval whose handles
// are closer together than the text is wide), the text goes over the handles: overHandles is
// set and area is the text's own rectangle, centred in the client area.
struct TrackerTextPlace {
    YRect area = NoRect;
    bool overHandles = false;
};

static TrackerTextPlace PlaceTrackerText(YControl& control, YDrawer& drawer, const SelectorGeometryResult& g,
                                         const SelectorPaint& paint, int64_t gap)
{
    const YRect client = control.GetClientArea();
    TrackerTextPlace place{client, false};
    if (client.IsEmpty())
        return place;
    ElementTexts texts;
    control.DescribeTexts(TextsRequest{.content = true,
                                       .drawer = &drawer,
                                       .width = client.x1 - client.x0 + 1,
                                       .height = client.y1 - client.y0 + 1},
                          texts);
    YTextPainterPtr& shown = texts.content;
    if (shown.IsEmpty())
        return place;
    int32_t width = 0, height = 0;
    shown->GetSize(shown, drawer, width, height);
    const auto spans = HandleSpans(g, paint, gap);
    const int64_t centred = (int64_t(client.x0) + client.x1 + 1 - width) / 2;
    if (!Overlaps(spans, centred, centred + width - 1))
        return place;
    int64_t bestFrom = 0, bestTo = -1;
    int64_t from = client.x0;
    const auto consider = [&](int64_t to) {
        if (to - from > bestTo - bestFrom) {
            bestFrom = from;
            bestTo = to;
        }
    };
    for (const auto& [x0, x1] : spans) {
        consider(std::min<int64_t>(x0 - 1, client.x1));
        from = std::max(from, x1 + 1);
    }
    consider(client.x1);
    if (bestTo - bestFrom + 1 >= width) {
        place.area.x0 = Clamp32(bestFrom);
        place.area.x1 = Clamp32(bestTo);
        return place;
    }
    const int64_t top = (int64_t(client.y0) + client.y1 + 1 - height) / 2;
    place.area = YRect{Clamp32(centred), Clamp32(std::max<int64_t>(top, client.y0)), Clamp32(centred + width - 1),
                       Clamp32(std::min<int64_t>(top + height - 1, client.y1))};
    place.overHandles = true;
    return place;
}

bool YTexturedStyles::PaintTracker(YControl& control, const ControlElement& element, YDrawer& drawer, const YRect& rect)
{
    const uint8_t state = element.drawState;
    SelectorPaint paint;
    TrackerValues(element, paint);
    paint.drawState = state;
    paint.valueButtonAllowed = ShowsValueBox(control);
    paint.valueButtonWidth = TrackerBoxWidth(control);
    paint.minButtonHeight = ScaleY(16);
    paint.colorize = control.GetColorize();
    // A tracker without a value has no handle to show.
    paint.pointerAllowed = paint.second != NoSelectorValue;
    const SelectorGeometryResult g =
        SelectorGeometry(tracker, rect, paint.valueButtonAllowed, paint.minButtonHeight, paint.valueButtonWidth);
    const YRect client = control.GetClientArea();
    // Text in the value box lies clear of the track.
    const bool handlesMeetText = paint.pointerAllowed && tracker.pointerOn != 0 && g.valueButton.IsEmpty();
    const TrackerTextPlace place =
        handlesMeetText ? PlaceTrackerText(control, drawer, g, paint, ScaleX(2)) : TrackerTextPlace{client, false};
    const auto paintText = [&] { control.PaintIn(drawer, place.area); };
    bool painted = false;
    if (!place.overHandles) {
        paint.beforePointer = [&] {
            paintText();
            painted = true;
        };
    }
    PaintSelector(tracker, drawer, rect, paint);
    if (!place.overHandles)
        // Painted before the pointer, the control is not painted again over it.
        return !painted;
    // Over the handles the text sits on a plate of the value box's look, opaque in every state so
    // that no handle shows through the text; then track and handles are painted again beside the
    // text, so that only the text's own box covers them.
    if (tracker.valueButtonOn != 0) {
        const YRect plate{Clamp32(int64_t(place.area.x0) - ScaleX(2)), rect.y0,
                          Clamp32(int64_t(place.area.x1) + ScaleX(2)), rect.y1};
        tracker.valueButton.Paint(paint.colorize, drawer, plate, DrawState(DrawStateFlag::Enabled),
                                  LayerDrawing::Layout);
        // The plate would hide a range's bar: the bar runs on along the plate's bottom edge,
        // under the text, between the handles' places.
        if (paint.twoValues) {
            const int32_t thickness = std::max(ScaleY(2), 1);
            const int32_t a = SelectorPosition(g, paint.first), b = SelectorPosition(g, paint.second);
            const YRect under{std::min(a, b), Clamp32(int64_t(plate.y1) - thickness + 1), std::max(a, b), plate.y1};
            const YRect clip = drawer.GetClip();
            drawer.SetClip(YRect{std::max(clip.x0, plate.x0), std::max(clip.y0, plate.y0), std::min(clip.x1, plate.x1),
                                 std::min(clip.y1, plate.y1)});
            tracker.selector.Paint(paint.colorize, drawer, under, paint.drawState, LayerDrawing::Layout);
            drawer.SetClip(clip);
        }
    }
    paintText();
    const YRect saved = drawer.GetClip();
    const YRect beside[] = {YRect{saved.x0, saved.y0, std::min(saved.x1, place.area.x0 - 1), saved.y1},
                            YRect{std::max(saved.x0, place.area.x1 + 1), saved.y0, saved.x1, saved.y1}};
    paint.beforePointer = nullptr;
    for (const YRect& side : beside) {
        if (side.IsEmpty())
            continue;
        drawer.SetClip(side);
        PaintSelector(tracker, drawer, rect, paint);
    }
    drawer.SetClip(saved);
    return false;
}
