/*
 * Paints the tour's spotlight: the update area is darkened except for the holes, and each hole
 * then gets a border with rounded corners. PaintOverlay drives this and sends its fills through
 * FillRectMinusHoles, which cuts a list of holes out of a rectangle. Dark areas are cut by the
 * full holes, borders by the holes shrunk by the border width, so overlapping holes share one
 * outline. Rectangles include their last row and column throughout.
 */
#include "windows/tour/TourSpotlight.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "controls/YControl.h"
#include "graphics/drawing/YDrawer.h"

namespace {

bool Overlaps(const YRect& a, const YRect& b)
{
    // The empty test matters because Shrunk can cross the edges of a narrow hole: columns 0 to 2
    // shrunk by 2 become 2 to 0, which could still pass the comparisons.
    return !a.IsEmpty() && !b.IsEmpty() && a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1;
}

bool ContainsPoint(const YRect& r, int32_t x, int32_t y)
{
    return x >= r.x0 && x <= r.x1 && y >= r.y0 && y <= r.y1;
}

// Whether the point lies inside a hole other than the one skipped.
bool InsideOtherHole(const std::vector<YRect>& holes, size_t skipped, int32_t x, int32_t y)
{
    for (size_t k = 0; k < holes.size(); ++k)
        if (k != skipped && ContainsPoint(holes[k], x, y))
            return true;
    return false;
}

// One corner of a hole: where it lies and which way its rows and columns run inward.
struct Corner {
    int32_t x;   // the corner's outer column
    int32_t y;   // the corner's outer row
    int32_t dx;  // +1 when the inside lies to the right
    int32_t dy;  // +1 when the inside lies below
    int32_t radius;
};

// The row's pixels from the corner's outer column, count pixels inward, starting at offset.
YRect CornerRowSpan(const Corner& corner, int32_t row, int32_t offset, int32_t count)
{
    // Needs a count of at least 1. On a right-hand corner the span runs backwards, hence the min
    // and max: x 100, dx -1, offset 5 and count 3 give columns 93 to 95.
    const int32_t y = corner.y + corner.dy * row;
    const int32_t a = corner.x + corner.dx * offset;
    const int32_t b = corner.x + corner.dx * (offset + count - 1);
    return YRect{std::min(a, b), y, std::max(a, b), y};
}

// Holds references only, so it must not outlive the PaintOverlay pass that builds it. holes and
// inner run in parallel, and index names the same hole in both.
struct HoleFrame {
    const std::vector<YRect>& holes;
    const std::vector<YRect>& inner;
    size_t index;
    int32_t borderWidth;
    YColor borderColor;
    const YRect& update;
    YDrawer& drawer;

    void Border(const YRect& strip) const
    {
        // The hole's own inner rectangle is skipped because it is square: the curved ring crosses
        // its corners and would lose pixels there.
        if (!strip.IsEmpty())
            FillRectMinusHoles(strip, inner, 0, index, borderColor, update, drawer);
    }
    void Dark(const YRect& span) const
    {
        FillRectMinusHoles(span, holes, 0, index, SpotlightDarkColor, update, drawer);
    }

    // The rounded corner, row by row from its outer edge: the pixels outside the circle dark,
    // then the ring between the outer and the inner circle in the border colour.
    void RoundCorner(const Corner& corner) const
    {
        const int32_t r = corner.radius;
        const double q = double(r) - borderWidth;
        // With radius 8 and border 2, row 0 has e = 5 and n = 8: five dark pixels, then three of
        // border. Row 7 has e = 0 and n = 2, which meets the straight strip at its full width.
        for (int32_t j = 0; j < r; ++j) {
            const double m = r - j - 0.5;
            const int32_t e = int32_t(r - std::sqrt(double(r) * r - m * m));
            int32_t n = r;
            if (q > 0 && m < q)
                n = std::max(int32_t(r - std::sqrt(q * q - m * m)), e + 1);
            n = std::min(n, r);
            if (e > 0)
                Dark(CornerRowSpan(corner, j, 0, e));
            if (n > e)
                Border(CornerRowSpan(corner, j, e, n - e));
        }
    }
};

YRect Shrunk(const YRect& r, int32_t by)
{
    return YRect{r.x0 + by, r.y0 + by, r.x1 - by, r.y1 - by};
}

void FrameHole(const HoleFrame& frame, int32_t radiusLimit)
{
    const YRect& h = frame.holes[frame.index];
    const int32_t r = SpotlightCornerRadius(h, radiusLimit);
    const int32_t bw = frame.borderWidth;
    // A corner inside another hole stays square, as no dark area is left there to round against.
    auto radiusAt = [&](int32_t x, int32_t y) { return InsideOtherHole(frame.holes, frame.index, x, y) ? 0 : r; };
    const int32_t tl = radiusAt(h.x0, h.y0);
    const int32_t tr = radiusAt(h.x1, h.y0);
    const int32_t bl = radiusAt(h.x0, h.y1);
    const int32_t br = radiusAt(h.x1, h.y1);
    // The strips stop where the corner squares begin: with a radius of 8 the corner covers offsets
    // 0 to 7 and the strip starts at 8.
    frame.Border(YRect{h.x0 + tl, h.y0, h.x1 - tr, h.y0 + bw - 1});
    frame.Border(YRect{h.x0 + bl, h.y1 - bw + 1, h.x1 - br, h.y1});
    frame.Border(YRect{h.x0, h.y0 + tl, h.x0 + bw - 1, h.y1 - bl});
    frame.Border(YRect{h.x1 - bw + 1, h.y0 + tr, h.x1, h.y1 - br});
    const Corner corners[] = {
        {h.x0, h.y0, 1, 1, tl}, {h.x1, h.y0, -1, 1, tr}, {h.x0, h.y1, 1, -1, bl}, {h.x1, h.y1, -1, -1, br}};
    for (const Corner& corner : corners)
        if (corner.radius > 0)
            frame.RoundCorner(corner);
}

}  // namespace

SpotlightMetrics SpotlightMetricsFor(YControl& window)
{
    SpotlightMetrics metrics;
    if (YStyles* style = window.GetScaledStyle()) {
        metrics.borderWidth = std::max(style->ScaleX(2), 1);
        metrics.radiusLimit = style->ScaleX(8);
    }
    return metrics;
}

int32_t SpotlightCornerRadius(const YRect& hole, int32_t radiusLimit)
{
    // 64-bit arithmetic keeps extreme coordinates from overflowing. Half the shorter side caps the
    // radius so that corners never overlap: a hole 10 by 40 with limit 8 gets 5.
    const int64_t side = std::min(int64_t(hole.x1) - hole.x0, int64_t(hole.y1) - hole.y0) + 1;
    return int32_t(std::clamp<int64_t>(std::min<int64_t>(radiusLimit, side / 2), 0, INT32_MAX));
}

// Splits the rectangle around the first hole it meets and recurses on the pieces from the next
// hole on. The pieces never overlap, so a translucent colour is blended once per pixel. For 0 to 9
// both ways and a hole at 3 to 5, these are rows 0 to 2, rows 6 to 9, and columns 0 to 2 and 6 to
// 9 of the rows between.
void FillRectMinusHoles(const YRect& rect, const std::vector<YRect>& list, size_t first, size_t skipped, YColor color,
                        const YRect& update, YDrawer& drawer)
{
    if (rect.IsEmpty())
        return;
    for (size_t k = first; k < list.size(); ++k) {
        const YRect& hole = list[k];
        if (k == skipped || !Overlaps(hole, rect))
            continue;
        if (rect.y0 < hole.y0)
            FillRectMinusHoles(YRect{rect.x0, rect.y0, rect.x1, hole.y0 - 1}, list, k + 1, skipped, color, update,
                               drawer);
        if (hole.y1 < rect.y1)
            FillRectMinusHoles(YRect{rect.x0, hole.y1 + 1, rect.x1, rect.y1}, list, k + 1, skipped, color, update,
                               drawer);
        const int32_t top = std::max(rect.y0, hole.y0);
        const int32_t bottom = std::min(rect.y1, hole.y1);
        if (rect.x0 < hole.x0)
            FillRectMinusHoles(YRect{rect.x0, top, hole.x0 - 1, bottom}, list, k + 1, skipped, color, update, drawer);
        if (hole.x1 < rect.x1)
            FillRectMinusHoles(YRect{hole.x1 + 1, top, rect.x1, bottom}, list, k + 1, skipped, color, update, drawer);
        // The pieces have been handled by the calls above; going on would paint over the hole.
        return;
    }
    YRect part = IntersectRect(rect, update);
    if (!part.IsEmpty())
        drawer.FillRectangle(part, color, BlendMode::AlphaBlend);
}

void PaintOverlay(const std::vector<YRect>& holes, const SpotlightMetrics& metrics, YDrawer& drawer,
                  const YRect& update)
{
    // SIZE_MAX matches no index, so every hole is cut out.
    FillRectMinusHoles(update, holes, 0, SIZE_MAX, SpotlightDarkColor, update, drawer);
    if (holes.empty())
        return;
    const int32_t bw = std::max(metrics.borderWidth, 1);
    std::vector<YRect> inner;
    inner.reserve(holes.size());
    for (const YRect& hole : holes)
        inner.push_back(Shrunk(hole, bw));
    const YColor borderColor = drawer.GetColor(StyleColor::Red);
    for (size_t i = 0; i < holes.size(); ++i) {
        // Borders and corners lie within their hole, so one outside the update area has nothing to
        // paint.
        if (!Overlaps(holes[i], update))
            continue;
        const HoleFrame frame{holes, inner, i, bw, borderColor, update, drawer};
        FrameHole(frame, metrics.radiusLimit);
    }
}
