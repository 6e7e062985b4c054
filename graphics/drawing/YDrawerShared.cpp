// The shared operations built on the virtual ones: placed and sliced bitmaps, gradients of
// one-pixel lines and the style's shapes.

#include "graphics/drawing/YDrawer.h"

#include "core/YException.h"
#include "graphics/bitmaps/YBitmap.h"
#include "graphics/drawing/DrawerClipGuard.h"
#include "graphics/drawing/YShape.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Coordinates are worked out in int64, where sums such as x0 + w cannot overflow, and come back to
// int32 through here: past an end they stop instead of wrapping.
int32_t Clamp32(int64_t v)
{
    return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// A rectangle from wide coordinates, saturated at the ends of int32.
YRect Rect64(int64_t x0, int64_t y0, int64_t x1, int64_t y1)
{
    return YRect{Clamp32(x0), Clamp32(y0), Clamp32(x1), Clamp32(y1)};
}

}  // namespace

// Draws one piece in the way its layout names. Hidden is tested as a bit and before the switch, so
// a hidden piece is skipped whatever its other bits are; the switch then compares the whole value,
// and anything but the four layouts throws. An empty bitmap returns just as early, so its layout
// is not checked.
void YDrawer::PlaceBitmap(const YRect& dest, YBitmap& bitmap, const YRect& source, uint8_t layoutType, uint8_t alpha,
                          BlendMode mode)
{
    if (bitmap.width <= 0 || bitmap.height <= 0 || (layoutType & LayoutHidden) != 0)
        return;
    switch (layoutType) {
    case LayoutStretch: StretchBlt(dest, bitmap, source, alpha, mode); return;
    case LayoutStretchVertical: StretchBltV(dest, bitmap, source, alpha, mode); return;
    case LayoutStretchHorizontal: StretchBltH(dest, bitmap, source, alpha, mode); return;
    case LayoutRepeat: PatBlt(dest, bitmap, source, alpha, mode); return;
    default: ThrowException(YString("Invalid bitmap layout flags specified for processing."));
    }
}

// Cuts source and destination into four corners, four edges and a centre. The corners take their
// own size times k, and the other pieces fill what is left, each by its layout. Returns the scale
// used for the corners after any capping, or 1 when the bitmap is drawn in one piece or not at
// all.
double YDrawer::DrawBitmapSliced(const YRect& d, YBitmap& bitmap, const YRect& s, const YSliceLayout& layout,
                                 uint8_t alpha, BlendMode mode, double k)
{
    if (bitmap.width <= 0 || bitmap.height <= 0)
        return 1.0;
    const int64_t dw = int64_t(d.x1) - d.x0 + 1;
    const int64_t dh = int64_t(d.y1) - d.y0 + 1;
    const bool unitScale = std::fabs(k - 1.0) < 1e-10;
    // With equal sizes every piece would land at its own place in its own size, so one copy does,
    // and the layouts are not consulted. A scale other than 1 resizes the corners and still needs
    // the pieces, unless there are no corners.
    if (dw == int64_t(s.x1) - s.x0 + 1 && dh == int64_t(s.y1) - s.y0 + 1 &&
        ((layout.cornerX == 0 && layout.cornerY == 0) || unitScale)) {
        YRect target = d;
        BitBlt(target, bitmap, YPoint{s.x0, s.y0}, alpha, mode);
        return 1.0;
    }
    // Half of one less than the bitmap's size leaves at least one column and row between the
    // corners: a width of 10 allows 4, a width of 9 also 4, a width of 1 none.
    const int64_t cx = std::min<int64_t>((bitmap.width - 1) / 2, layout.cornerX);
    const int64_t cy = std::min<int64_t>((bitmap.height - 1) / 2, layout.cornerY);
    if (cx <= 0 && cy <= 0) {
        PlaceBitmap(d, bitmap, s, layout.centre, alpha, mode);
        return 1.0;
    }
    // A scale below 0 would place the edges outside dest.
    if (!(k >= 0.0))
        k = 0.0;
    int64_t nx = cx, ny = cy;
    const bool scaled = !(dw >= 2 * cx && dh >= 2 * cy && unitScale);
    if (scaled) {
        // Caps the scale so that two corners take at most one column less than the destination
        // has, and likewise for the rows below. With d from 0 to 11 and cx = 8, k is at most 11 /
        // 16 = 0.6875, and nx becomes trunc(5.5) = 5, which leaves 2 columns for the centre. One k
        // serves both axes, so the corners keep their proportions.
        if (cx > 0)
            k = std::min(k, double(int64_t(d.x1) - d.x0) / double(2 * cx));
        if (cy > 0)
            k = std::min(k, double(int64_t(d.y1) - d.y0) / double(2 * cy));
        if (!(k >= 0.0))
            k = 0.0;
        // Rounding down keeps within the cap; a size that comes to 0 drops its pieces below, and
        // the centre takes their place.
        nx = int64_t(std::trunc(k * double(cx)));
        ny = int64_t(std::trunc(k * double(cy)));
    }
    auto corner = [&](const YRect& src, const YRect& dst) {
        if (scaled) {
            StretchBlt(dst, bitmap, src, alpha, mode);
        } else {
            YRect target = dst;
            BitBlt(target, bitmap, YPoint{src.x0, src.y0}, alpha, mode);
        }
    };
    if (ny >= 1) {
        PlaceBitmap(Rect64(d.x0 + nx, d.y0, d.x1 - nx, d.y0 + ny - 1), bitmap,
                    Rect64(s.x0 + cx, s.y0, s.x1 - cx, s.y0 + cy - 1), layout.topBottom, alpha, mode);
        PlaceBitmap(Rect64(d.x0 + nx, d.y1 - ny + 1, d.x1 - nx, d.y1), bitmap,
                    Rect64(s.x0 + cx, s.y1 - cy + 1, s.x1 - cx, s.y1), layout.topBottom, alpha, mode);
        if (nx >= 1) {
            corner(Rect64(s.x0, s.y0, s.x0 + cx - 1, s.y0 + cy - 1), Rect64(d.x0, d.y0, d.x0 + nx - 1, d.y0 + ny - 1));
            corner(Rect64(s.x0, s.y1 - cy + 1, s.x0 + cx - 1, s.y1), Rect64(d.x0, d.y1 - ny + 1, d.x0 + nx - 1, d.y1));
            corner(Rect64(s.x1 - cx + 1, s.y0, s.x1, s.y0 + cy - 1), Rect64(d.x1 - nx + 1, d.y0, d.x1, d.y0 + ny - 1));
            corner(Rect64(s.x1 - cx + 1, s.y1 - cy + 1, s.x1, s.y1), Rect64(d.x1 - nx + 1, d.y1 - ny + 1, d.x1, d.y1));
        }
    }
    if (nx >= 1) {
        PlaceBitmap(Rect64(d.x0, d.y0 + ny, d.x0 + nx - 1, d.y1 - ny), bitmap,
                    Rect64(s.x0, s.y0 + cy, s.x0 + cx - 1, s.y1 - cy), layout.leftRight, alpha, mode);
        PlaceBitmap(Rect64(d.x1 - nx + 1, d.y0 + ny, d.x1, d.y1 - ny), bitmap,
                    Rect64(s.x1 - cx + 1, s.y0 + cy, s.x1, s.y1 - cy), layout.leftRight, alpha, mode);
    }
    PlaceBitmap(Rect64(d.x0 + nx, d.y0 + ny, d.x1 - nx, d.y1 - ny), bitmap,
                Rect64(s.x0 + cx, s.y0 + cy, s.x1 - cx, s.y1 - cy), layout.centre, alpha, mode);
    return k;
}

namespace {

// The gradient colour at t of 255: each byte rounded to the nearest, so the ends and equal
// colours come out exact (a shift by 8 would turn 255 into 254).
YColor GradientColor(YColor from, YColor to, uint32_t t)
{
    if (t >= 255)
        return to;
    if (t == 0)
        return from;
    YColor result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t a = (from >> shift) & 0xFF;
        const uint32_t b = (to >> shift) & 0xFF;
        // Adding 127 before dividing by 255 rounds to the nearest. From 16 to 32 at t = 100 it is
        // (3200 + 2480 + 127) / 255 = 22. The alpha byte is blended like the others.
        result |= ((b * t + a * (255 - t) + 127) / 255) << shift;
    }
    return result;
}

}  // namespace

void YDrawer::FillGradientByLines(const YRect& rect, YColor from, YColor to, int32_t direction, BlendMode mode)
{
    if (rect.IsEmpty())
        return;
    const YRect clip = GetClip();
    const bool horizontal = direction == 1;
    const int64_t start = horizontal ? rect.x0 : rect.y0;
    const int64_t end = horizontal ? rect.x1 : rect.y1;
    // Lines outside the clip are skipped, but the colour is still reckoned from the rectangle's
    // own start, so a partly clipped repaint gives each line the colour it has in a full one.
    const int64_t first = std::max<int64_t>(start, horizontal ? clip.x0 : clip.y0);
    const int64_t last = std::min<int64_t>(end, horizontal ? clip.x1 : clip.y1);
    // At least 1, as a rectangle one pixel across would divide by 0 below; its single line then
    // has t = 0 and takes the first colour.
    const int64_t span = std::max<int64_t>(1, end - start);
    for (int64_t i = first; i <= last; ++i) {
        // A start of 0 and an end of 10 give t = 127 at 5 and 255 at 10, so the last line has
        // exactly the end colour.
        const uint32_t t = uint32_t(((i - start) * 255) / span);
        const YColor color = GradientColor(from, to, t);
        YRect line = horizontal ? YRect{int32_t(i), rect.y0, int32_t(i), rect.y1}
                                : YRect{rect.x0, int32_t(i), rect.x1, int32_t(i)};
        FillRectangle(line, color, mode);
    }
}

namespace {

// The two halves of a rectangle split at its middle column or row.
void SplitHalves(const YRect& rect, bool rows, YRect& firstHalf, YRect& secondHalf)
{
    // The side that is not split keeps its full extent. The middle line goes to the first half: 0
    // to 4 becomes 0 to 2 and 3 to 4.
    firstHalf = secondHalf = rect;
    if (rows) {
        const int64_t mid = (int64_t(rect.y0) + rect.y1) / 2;
        firstHalf.y1 = int32_t(mid);
        secondHalf.y0 = Clamp32(mid + 1);
    } else {
        const int64_t mid = (int64_t(rect.x0) + rect.x1) / 2;
        firstHalf.x1 = int32_t(mid);
        secondHalf.x0 = Clamp32(mid + 1);
    }
}

// c1 to c2 over the first half and back over the second. A rectangle one pixel across has no
// second half: it is left out, since a drawer that puts corners in order would paint it outside
// the rectangle.
void FillHalves(YDrawer& drawer, const YRect& rect, bool rows, YColor c1, YColor c2, int32_t direction, BlendMode mode)
{
    YRect a, b;
    SplitHalves(rect, rows, a, b);
    if (!a.IsEmpty())
        drawer.FillRectangleGradient(a, c1, c2, direction, mode);
    if (!b.IsEmpty())
        drawer.FillRectangleGradient(b, c2, c1, direction, mode);
}

}  // namespace

// Types 0 to 3 run down and 4 to 7 across, in the same order: c1 to c2, c2 to c1, c1 at both edges
// with c2 in the middle, and the reverse of that. Any other type paints nothing.
void YDrawer::FillGradientByType(const YRect& rect, YColor c1, YColor c2, int32_t gradientType, BlendMode mode)
{
    constexpr int32_t leftToRight = 1, topToBottom = 2;
    switch (gradientType) {
    case 0: FillRectangleGradient(rect, c1, c2, topToBottom, mode); return;
    case 1: FillRectangleGradient(rect, c2, c1, topToBottom, mode); return;
    case 2:
    case 3: {
        const YColor p = gradientType == 2 ? c1 : c2, q = gradientType == 2 ? c2 : c1;
        FillHalves(*this, rect, true, p, q, topToBottom, mode);
        return;
    }
    case 4: FillRectangleGradient(rect, c1, c2, leftToRight, mode); return;
    case 5: FillRectangleGradient(rect, c2, c1, leftToRight, mode); return;
    case 6:
    case 7: {
        const YColor p = gradientType == 6 ? c1 : c2, q = gradientType == 6 ? c2 : c1;
        FillHalves(*this, rect, false, p, q, leftToRight, mode);
        return;
    }
    default: return;
    }
}

void YDrawer::FillGradientMirrored(const YRect& rect, YColor c1, YColor c2, int32_t direction, BlendMode mode)
{
    FillHalves(*this, rect, direction == 2, c1, c2, direction, mode);
}

namespace {

// The border strips of a shape, each a FillRectangle in the border's colour and mode.
class ShapeBorder {
public:
    // Holds references to the drawer and the shape, so it must not outlive them. w is int64, which
    // keeps the sums in the strips from overflowing.
    ShapeBorder(YDrawer& d, const YShape& s) : drawer(d), r(s.rect), w(s.borderWidth), shape(s) {}

    void Left(int64_t inset) { Fill(r.x0, r.y0 + inset, int64_t(r.x0) + w - 1, r.y1 - inset); }
    void Right(int64_t inset) { Fill(int64_t(r.x1) - w + 1, r.y0 + inset, r.x1, r.y1 - inset); }
    void Top(int64_t inset) { Fill(r.x0 + inset, r.y0, r.x1 - inset, int64_t(r.y0) + w - 1); }
    void Bottom(int64_t inset) { Fill(r.x0 + inset, int64_t(r.y1) - w + 1, r.x1 - inset, r.y1); }
    void Vertical(int64_t inset)
    {
        Left(inset);
        Right(inset);
    }
    void Horizontal(int64_t inset)
    {
        Top(inset);
        Bottom(inset);
    }
    void Fill(int64_t x0, int64_t y0, int64_t x1, int64_t y1)
    {
        YRect strip = Rect64(x0, y0, x1, y1);
        drawer.FillRectangle(strip, shape.borderColor, shape.borderMode);
    }
    // The one-sided and two-sided strip types 3 to 8; false for any other type.
    bool Sides(int64_t inset)
    {
        switch (shape.cornerType) {
        case 3: Left(inset); return true;
        case 4: Right(inset); return true;
        case 5: Vertical(inset); return true;
        case 6: Top(inset); return true;
        case 7: Bottom(inset); return true;
        case 8: Horizontal(inset); return true;
        default: return false;
        }
    }

private:
    YDrawer& drawer;
    const YRect r;
    const int64_t w;
    const YShape& shape;
};

void PaintShapeFill(YDrawer& drawer, const YShape& s, bool hasBorder)
{
    if (ColorAlpha(s.fillColor) == 0)
        return;
    YRect r = s.rect;
    if (hasBorder) {
        const int64_t w = s.borderWidth;
        r = Rect64(r.x0 + w, r.y0 + w, r.x1 - w, r.y1 - w);
    }
    if (s.fillColor2 == s.fillColor)
        drawer.FillRectangle(r, s.fillColor, s.fillMode);
    else
        drawer.FillGradientByType(r, s.fillColor, s.fillColor2, s.gradientType, s.fillMode);
}

// Needs a cornerSize greater than borderWidth, which PaintShape checks before the call. A border
// wider than 1 is built of four corner pieces and four strips; otherwise one octagon serves for
// both the fill and the outline.
void PaintChamfered(YDrawer& drawer, const YShape& s, bool hasBorder, bool hasFill)
{
    const int64_t x0 = s.rect.x0, y0 = s.rect.y0, x1 = s.rect.x1, y1 = s.rect.y1;
    const int64_t w = s.borderWidth, c = s.cornerSize;
    auto polygon = [&](std::initializer_list<std::pair<int64_t, int64_t>> corners, YColor color, BlendMode mode) {
        YPointArray points;
        for (const auto& [x, y] : corners)
            points.Append(YPoint{Clamp32(x), Clamp32(y)});
        drawer.FillPolygon(points, color, mode, YPoint{0, 0});
    };
    if (w > 1) {
        if (hasFill)
            polygon({{x0 + w, y0 + c},
                     {x0 + w, y1 - c},
                     {x0 + c, y1 - w},
                     {x1 - c, y1 - w},
                     {x1 - w + 1, y1 - c},
                     {x1 - w + 1, y0 + c},
                     {x1 - c, y0 + w - 1},
                     {x0 + c, y0 + w - 1}},
                    s.fillColor, s.fillMode);
        if (!hasBorder)
            return;
        const YColor bc = s.borderColor;
        const BlendMode bm = s.borderMode;
        // Each corner piece is a slanted band between the outer and the inner edge. For a
        // rectangle from 0, 0 to 19, 19 with c = 6 and w = 2 the first has the points 0,6 then 2,6
        // then 7,2 then 7,0, and the strips run from 7 to 12.
        polygon({{x0, y0 + c}, {x0 + w, y0 + c}, {x0 + c + 1, y0 + w}, {x0 + c + 1, y0}}, bc, bm);
        polygon({{x0, y1 - c - 1}, {x0 + w, y1 - c - 1}, {x0 + c + 1, y1 - w}, {x0 + c + 1, y1}}, bc, bm);
        polygon({{x1, y1 - c - 1}, {x1 - w, y1 - c - 1}, {x1 - c, y1 - w}, {x1 - c, y1}}, bc, bm);
        polygon({{x1, y0 + c}, {x1 - w, y0 + c}, {x1 - c, y0 + w}, {x1 - c, y0}}, bc, bm);
        ShapeBorder border(drawer, s);
        border.Vertical(c + 1);
        border.Horizontal(c + 1);
        return;
    }
    const std::pair<int64_t, int64_t> octagon[] = {{x0, y0 + c}, {x0, y1 - c}, {x0 + c, y1}, {x1 - c, y1},
                                                   {x1, y1 - c}, {x1, y0 + c}, {x1 - c, y0}, {x0 + c, y0}};
    YPointArray points;
    for (const auto& [x, y] : octagon)
        points.Append(YPoint{Clamp32(x), Clamp32(y)});
    if (hasFill)
        drawer.FillPolygon(points, s.fillColor, s.fillMode, YPoint{0, 0});
    if (hasBorder) {
        // Repeats the first point to close the outline, after the fill has used the open list. It
        // is copied out first so that Append is not given a reference into the array it changes.
        const YPoint first = points[0];
        points.Append(first);
        drawer.PolyLine(points, YPen{s.borderColor, 1, s.borderMode}, YPoint{0, 0});
    }
}

// Round outer corners: a quarter disc of the border width in each corner's square.
void PaintRoundCorners(YDrawer& drawer, const YShape& s)
{
    const int64_t x0 = s.rect.x0, y0 = s.rect.y0, x1 = s.rect.x1, y1 = s.rect.y1, w = s.borderWidth;
    const struct {
        int64_t cx, cy;
        YRect square;
    } corners[] = {
        {x0 + w, y0 + w, Rect64(x0, y0, x0 + w - 1, y0 + w - 1)},
        {x0 + w, y1 - w, Rect64(x0, y1 - w + 1, x0 + w - 1, y1)},
        {x1 - w, y1 - w, Rect64(x1 - w + 1, y1 - w + 1, x1, y1)},
        {x1 - w, y0 + w, Rect64(x1 - w + 1, y0, x1, y0 + w - 1)},
    };
    for (const auto& corner : corners) {
        // The guard lives for one pass of the loop, so each corner's clip is gone before the next
        // is set; squares intersected with one another would leave nothing.
        DrawerClipGuard guard(drawer, corner.square, ClipMode::Intersect);
        if (guard.IsEmpty())
            continue;
        drawer.FillCircle(YPoint{Clamp32(corner.cx), Clamp32(corner.cy)}, s.borderWidth, s.borderColor, s.borderMode);
    }
}

void PaintBevel(YDrawer& drawer, const YShape& s)
{
    const int64_t x0 = s.rect.x0, y0 = s.rect.y0, x1 = s.rect.x1, y1 = s.rect.y1, w = s.borderWidth;
    ShapeBorder border(drawer, s);
    // Each row reaches one pixel further at either end than the one outside it: x 0 to 19 with w =
    // 3 gives 2 to 16, 1 to 17 and 0 to 18. min and max put the ends in order when the rectangle
    // is too narrow for its bevel.
    for (int64_t k = 0; k < w; ++k) {
        const int64_t a = x0 + w - 1 - k, b = x1 - w + k;
        border.Fill(std::min(a, b), y0 + k, std::max(a, b), y0 + k);
        border.Fill(std::min(a, b), y1 - k, std::max(a, b), y1 - k);
    }
    border.Vertical(w);
}

}  // namespace

void YDrawer::PaintShape(const YShape& s)
{
    const bool hasBorder = ColorAlpha(s.borderColor) != 0;
    const bool hasFill = ColorAlpha(s.fillColor) != 0;
    if (!hasBorder && !hasFill)
        return;
    const int32_t type = s.cornerType, w = s.borderWidth, c = s.cornerSize;
    // Types 1 and 9 go by their corner size, the others by a border wider than 1, and type 0 is
    // always plain. So type 9 with a cornerSize of 0 is painted as a plain rectangle.
    const bool thick = type != 0 && ((type == 1 || type == 9) ? c > 0 : w > 1);
    ShapeBorder border(*this, s);
    if (!thick) {
        PaintShapeFill(*this, s, hasBorder);
        // Sides paints as well as answers, so it must come after the test for a border.
        if (!hasBorder || border.Sides(w))
            return;
        if (w > 1) {
            // The sides take the full height, then top and bottom run between them, so no corner
            // pixel is painted twice, which would show with a translucent border.
            border.Vertical(0);
            border.Horizontal(w);
        } else {
            YRect r = s.rect;
            Rectangle(r, s.borderColor, s.borderMode);
        }
        return;
    }
    if (type == 9 && w < c) {
        PaintChamfered(*this, s, hasBorder, hasFill);
        return;
    }
    if (type == 1) {
        if (hasFill) {
            YRect r = s.rect;
            FillRoundRectangle(r, c, s.fillColor, s.fillMode);
        }
        if (hasBorder)
            RoundRectangle(s.rect, c, s.borderColor, s.borderMode);
        return;
    }
    PaintShapeFill(*this, s, hasBorder);
    if (!hasBorder)
        return;
    if (type == 2) {
        // Squares of w by w in the corners and strips inset by w meet without overlap: 0 to 19
        // with w = 4 has squares at 0 to 3 and 16 to 19 and strips from 4 to 15.
        PaintRoundCorners(*this, s);
        border.Vertical(w);
        border.Horizontal(w);
    } else if (type == 10) {
        PaintBevel(*this, s);
    } else {
        // A chamfer not narrower than its border has only its fill.
        border.Sides(w);
    }
}
