// The antialiased disc and rounded rectangle of YAlphaMask, written pixel by pixel inside the
// clip with the coverage rule of YAlphaMask.h.

#include "graphics/bitmaps/YAlphaMask.h"

#include <algorithm>
#include <cmath>

namespace {

// Coverage is full up to a distance of radius from the centre and falls to zero at radius + 1. The
// offsets are squared, so their signs don't matter. With radius 5, offset (5, 2) lies 5.385 away:
// c is 0.615, which scales to 157, and alpha 128 gives 129 * 157 >> 8 = 79.
uint8_t EdgeValue(int64_t dx, int64_t dy, int32_t radius, uint8_t alpha)
{
    const float distance = std::sqrt(float(dx) * float(dx) + float(dy) * float(dy));
    const float c = std::clamp(float(radius) - distance + 1.0f, 0.0f, 1.0f);
    return uint8_t(((int32_t(alpha) + 1) * int32_t(std::lrintf(255.0f * c))) >> 8);
}

// The result of EdgeValue at full coverage, without the square root. (alpha + 1) * 255 is 256 *
// alpha + (255 - alpha), so the shift gives back alpha itself and the interior meets the edge
// pixels without a step.
uint8_t InnerValue(uint8_t alpha)
{
    return uint8_t(((int32_t(alpha) + 1) * 255) >> 8);
}

// The half width of a disc's row at |dy| (the row's centre line lies |dy| - 0.5 off).
int64_t HalfWidth(int64_t r, int64_t dy, double round)
{
    // For dy 0 this is -0.5, which squares to the same 0.25 as row 1. The max below keeps the
    // root's argument from going negative.
    const double e = double(std::llabs(dy)) - 0.5;
    return int64_t(std::sqrt(std::max(double(r) * double(r) - e * e, 0.0)) + round);
}

// Takes 64-bit coordinates and compares them with the clip before narrowing to 32 bits, so
// positions far outside the mask are dropped instead of wrapping into it. Values replace what was
// there; nothing is blended.
class ClippedWriter {
public:
    ClippedWriter(YAlphaMask& m) : mask(m), c(m.clip) {}
    void Put(int64_t x, int64_t y, uint8_t value)
    {
        if (x >= c.x0 && x <= c.x1 && y >= c.y0 && y <= c.y1)
            mask.At(int32_t(x), int32_t(y)) = value;
    }
    void Span(int64_t x0, int64_t x1, int64_t y, uint8_t value)
    {
        if (y < c.y0 || y > c.y1)
            return;
        // Both ends are inclusive and x1 < x0 writes nothing, which callers rely on for rows
        // without an interior. Clamping the bounds makes a long span cost only its part inside the
        // clip.
        for (int64_t x = std::max<int64_t>(x0, c.x0); x <= std::min<int64_t>(x1, c.x1); ++x)
            mask.At(int32_t(x), int32_t(y)) = value;
    }

private:
    YAlphaMask& mask;
    YRect c;
};

}  // namespace

void YAlphaMask::FillDisc(const YPoint& centre, int32_t radius, uint8_t alpha)
{
    if (!HasPixels() || radius < 1 || clip.IsEmpty())
        return;
    // Widened so that centre plus or minus radius cannot overflow in the tests and loops below.
    const int64_t cx = centre.x, cy = centre.y, r = radius;
    if (cx + r < clip.x0 || cx - r > clip.x1 || cy + r < clip.y0 || cy - r > clip.y1)
        return;
    SetModified();
    ClippedWriter out(*this);
    const uint8_t inner = InnerValue(alpha);
    const int64_t first = std::max(-r, clip.y0 - cy), last = std::min(r, clip.y1 - cy);
    for (int64_t dy = first; dy <= last; ++dy) {
        const int64_t d = HalfWidth(r, dy, 0.5);
        const int64_t a = std::max(-d, clip.x0 - cx), b = std::min(d, clip.x1 - cx);
        // The outermost rows of the disc have no solid interior, so each pixel gets its own
        // coverage. Where the clip cuts the disc, this may be an inner row; EdgeValue returns full
        // coverage within the radius, so the interior still comes out right.
        if ((dy == first && dy < 0) || dy == last) {
            for (int64_t dx = a; dx <= b; ++dx)
                out.Put(cx + dx, cy + dy, EdgeValue(dx, dy, radius, alpha));
            continue;
        }
        if (b < a)
            continue;
        out.Put(cx + a, cy + dy, EdgeValue(a, dy, radius, alpha));
        out.Span(cx + a + 1, cx + b - 1, cy + dy, inner);
        // With a single column left, a equals b and the pixel has already been written.
        if (b > a)
            out.Put(cx + b, cy + dy, EdgeValue(b, dy, radius, alpha));
    }
}

void YAlphaMask::FillRoundRect(const YRect& rect, int32_t radius, uint8_t alpha)
{
    if (!HasPixels() || clip.IsEmpty() || rect.IsEmpty())
        return;
    SetModified();
    ClippedWriter out(*this);
    const int64_t x0 = rect.x0, y0 = rect.y0, x1 = rect.x1, y1 = rect.y1;
    // Limiting the radius to half of each side keeps opposite corners from overlapping; a negative
    // radius becomes 0. A rectangle from 0 to 9 both ways with radius 3 gives v 3, k 3 and h 6,
    // the arc centres' columns.
    const int64_t v = std::max<int64_t>(std::min<int64_t>({radius, (x1 - x0) / 2, (y1 - y0) / 2}), 0);
    const int64_t k = x0 + v, h = x1 - v;
    const uint8_t inner = InnerValue(alpha);
    const int32_t rv = int32_t(v);
    if (v == 0) {
        // No corner to round: the whole rectangle (the bands below would miss its last pixel).
        for (int64_t y = std::max<int64_t>(y0, clip.y0); y <= std::min<int64_t>(y1, clip.y1); ++y)
            out.Span(x0, x1, y, inner);
        return;
    }
    for (int64_t y = std::max<int64_t>(y0, clip.y0); y <= std::min<int64_t>(y0 + v - 1, clip.y1); ++y)
        out.Span(k, h - 1, y, inner);
    for (int64_t y = std::max<int64_t>(y1 - v, clip.y0); y <= std::min<int64_t>(y1, clip.y1); ++y)
        out.Span(k, h - 1, y, inner);
    // The full-width rows stop before y1 - v, because that row belongs to the lower arcs as their
    // e = 0. In the 0 to 9 example these are rows 3 to 5.
    for (int64_t y = std::max<int64_t>(y0 + v, clip.y0); y <= std::min<int64_t>(y1 - v - 1, clip.y1); ++y)
        out.Span(x0, x1, y, inner);
    // HalfWidth(v, v, 0.99) written out: how far the top and bottom rows reach past the arc
    // centres. For v 3 it is 1.66 + 0.99, cut to 2.
    const int64_t n = int64_t(std::sqrt(double(v) * double(v) - (double(v) - 0.5) * (double(v) - 0.5)) + 0.99);
    // Loops run over the rows and columns inside the clip only.
    auto endRow = [&](int64_t y) {
        if (y < clip.y0 || y > clip.y1)
            return;
        for (int64_t x = std::max<int64_t>(k - n, clip.x0); x <= std::min<int64_t>(k - 1, clip.x1); ++x)
            out.Put(x, y, EdgeValue(k - x, v, rv, alpha));
        for (int64_t x = std::max<int64_t>(h, clip.x0); x <= std::min<int64_t>(h + n, clip.x1); ++x)
            out.Put(x, y, EdgeValue(x - h, v, rv, alpha));
    };
    auto arcRow = [&](int64_t y, int64_t e) {
        if (y < clip.y0 || y > clip.y1)
            return;
        const int64_t q = HalfWidth(v, e, 0.99);
        out.Put(k - q, y, EdgeValue(q, e, rv, alpha));
        out.Span(k - q + 1, k - 1, y, inner);
        out.Span(h, h + q - 1, y, inner);
        out.Put(h + q, y, EdgeValue(q, e, rv, alpha));
    };
    endRow(y0);
    // The upper arcs end at e = -1, since the middle band has filled their centre row.
    for (int64_t e = std::max<int64_t>(1 - v, clip.y0 - y0 - v); e <= std::min<int64_t>(-1, clip.y1 - y0 - v); ++e)
        arcRow(y0 + v + e, e);
    for (int64_t e = std::max<int64_t>(0, clip.y0 - y1 + v); e <= std::min<int64_t>(v - 1, clip.y1 - y1 + v); ++e)
        arcRow(y1 - v + e, e);
    endRow(y1);
}
