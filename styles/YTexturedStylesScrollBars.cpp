// The textured style's side of the scroll bar: it paints the track and the thumb (none while the
// page holds the whole range) from the scroll bar record of the bar's orientation and finds the
// bar's parts with that record's arrow length. What the bar does with a pointer over a part is
// the bar's own business (controls/standard/YScrollBar.h).

#include "controls/standard/YScrollBar.h"
#include "graphics/drawing/YDrawer.h"
#include "styles/YTexturedStyles.h"

#include <algorithm>
#include <cstdint>

namespace {

bool IsHorizontalBar(const YControl& control)
{
    return control.Kind() == ControlKind::HScrollBar;
}

// A parent whose shape colour has no channel of 128 or more is dark.
bool OverDarkParent(YControl& control)
{
    if (control.Parent == nullptr)
        return false;
    const YColor shape = control.Parent->GetColor(StyleColor::Shape);
    const uint32_t brightest = std::max({(shape >> 16) & 0xFFu, (shape >> 8) & 0xFFu, shape & 0xFFu});
    return brightest < 128;
}

// A bar whose page holds its whole range shows no thumb: a thumb over the whole track would look
// like a bar that can scroll, and the bar shows only its (disabled) track and arrows instead.
bool HasSomethingToScroll(const YScrollBar& bar)
{
    return int64_t(bar.GetMaximum()) - bar.GetMinimum() + 1 > bar.GetPageSize();
}

}  // namespace

ScrollBarHit YTexturedStyles::HitTestScrollBar(const ScrollBarElement& bar, int64_t along)
{
    const int32_t arrow = bar.horizontal ? hScrollBar.arrowSizeX : vScrollBar.arrowSizeY;
    return ScrollBarHit{ScrollBarPartAt(bar, arrow, along), arrow};
}

void YTexturedStyles::PaintScrollBar(YControl& control, YDrawer& drawer, const YRect& rect, uint8_t state)
{
    const bool horizontal = IsHorizontalBar(control);
    ScrollBarRecord& record = horizontal ? hScrollBar : vScrollBar;
    const bool dark = OverDarkParent(control);
    StateImageSet& track = dark ? record.imageDark : record.image;
    StateImageSet& thumb = dark ? record.locatorDark : record.locator;
    track.Paint(control, drawer, rect, state, LayerDrawing::Layout);
    auto* bar = dynamic_cast<YScrollBar*>(&control);
    if (bar == nullptr)
        return;  // a control of the type that is no scroll bar has no thumb
    if (horizontal) {
        bar->GetThumbRange(record.arrowSizeX, record.minLocatorX);
        if (!HasSomethingToScroll(*bar))
            return;
        thumb.Paint(control, drawer, YRect{bar->GetThumbStart(), 0, bar->GetThumbEnd(), rect.y1}, state,
                    LayerDrawing::Layout);
    } else {
        bar->GetThumbRange(record.arrowSizeY, record.minLocatorY);
        if (!HasSomethingToScroll(*bar))
            return;
        thumb.Paint(control, drawer, YRect{0, bar->GetThumbStart(), rect.x1, bar->GetThumbEnd()}, state,
                    LayerDrawing::Layout);
    }
}
