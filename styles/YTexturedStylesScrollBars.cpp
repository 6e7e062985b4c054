// The textured style's side of the scroll bar: it paints the track and the thumb (none while the
// page holds the whole range) from the scroll bar record of the bar's orientation and finds the
// bar's parts with that record's arrow length. What the bar does with a pointer over a part is
// the bar's own business (controls/standard/YScrollBar.h).

#include "controls/StyleElements.h"
#include "controls/YControl.h"
#include "graphics/drawing/YDrawer.h"
#include "styles/YTexturedStyles.h"

#include <algorithm>
#include <cstdint>

namespace {

// A parent whose shape colour has no channel of 128 or more is dark.
bool OverDarkParent(YControl& control)
{
    if (control.GetParent() == nullptr)
        return false;
    const YColor shape = control.GetParent()->GetColor(StyleColor::Shape);
    const uint32_t brightest = std::max({(shape >> 16) & 0xFFu, (shape >> 8) & 0xFFu, shape & 0xFFu});
    return brightest < 128;
}

}  // namespace

ScrollBarHit YTexturedStyles::HitTestScrollBar(const ScrollBarElement& bar, int64_t along)
{
    const int32_t arrow = bar.horizontal ? hScrollBar.arrowSizeX : vScrollBar.arrowSizeY;
    return ScrollBarHit{ScrollBarPartAt(bar, arrow, along), arrow};
}

std::optional<ThumbSpan> YTexturedStyles::PaintScrollBar(YControl& control, const ControlElement& element,
                                                         YDrawer& drawer, const YRect& rect)
{
    const uint8_t state = element.drawState;
    const bool horizontal = element.kind == ControlKind::HScrollBar;
    ScrollBarRecord& record = horizontal ? hScrollBar : vScrollBar;
    const bool dark = OverDarkParent(control);
    StateImageSet& track = dark ? record.imageDark : record.image;
    StateImageSet& thumb = dark ? record.locatorDark : record.locator;
    track.Paint(control, drawer, rect, state, LayerDrawing::Layout);
    if (!element.scrollRange)
        return std::nullopt;  // a control of the type that is no scroll bar has no thumb
    const ThumbSpan placed = horizontal
                                 ? PlaceScrollBarThumb(*element.scrollRange, record.arrowSizeX, record.minLocatorX)
                                 : PlaceScrollBarThumb(*element.scrollRange, record.arrowSizeY, record.minLocatorY);
    // A bar whose page holds its whole range shows only its (disabled) track and arrows.
    if (!HasSomethingToScroll(*element.scrollRange))
        return placed;
    thumb.Paint(control, drawer,
                horizontal ? YRect{placed.start, 0, placed.end, rect.y1} : YRect{0, placed.start, rect.x1, placed.end},
                state, LayerDrawing::Layout);
    return placed;
}
