/*
 * Cuts line segments to rectangles in place, once in 64-bit integers and once in doubles, ahead of
 * the pixel walks. Both clippers classify the two ends by side, drop a segment whose ends lie
 * beyond the same edge, cut at the vertical edges, classify again and then cut at the horizontal
 * ones. The 32-bit form widens its points and uses the 64-bit one. For doubles, CutLineToSafeRange
 * has to run before IntersectLineWithRect, which multiplies before it divides and could overflow
 * on huge coordinates.
 */
#include "graphics/software/SoftwareLines.h"

#include <cmath>
#include <utility>

namespace {

// One bit for each side, so two codes can be combined: a shared bit means both points lie beyond
// the same edge. A point past a corner sets two bits, such as 5 for left and top.
constexpr int OutLeft = 1;
constexpr int OutRight = 2;
constexpr int OutTop = 4;
constexpr int OutBottom = 8;

int OutCode(const YRect& r, const LinePoint& p) noexcept
{
    int code = 0;
    if (p.x < r.x0) {
        code |= OutLeft;
    } else if (p.x > r.x1) {
        code |= OutRight;
    }
    if (p.y < r.y0) {
        code |= OutTop;
    } else if (p.y > r.y1) {
        code |= OutBottom;
    }
    return code;
}

// a * b / c truncated toward zero, with the product in 128 bits. The callers reach it only with
// c != 0 and |a * b / c| bounded by one of the segment's own differences, so the result fits.
int64_t MulDiv(int64_t a, int64_t b, int64_t c) noexcept
{
    return int64_t((__int128(a) * __int128(b)) / __int128(c));
}

}  // namespace

bool ClipLineToRect(const YRect& r, LinePoint& p, LinePoint& q) noexcept
{
    if (r.x1 < r.x0 || r.y1 < r.y0) {
        return false;
    }
    if (p.x > q.x) {
        std::swap(p, q);
    }
    int cp = OutCode(r, p);
    int cq = OutCode(r, q);
    if ((cp & cq) != 0) {
        return false;
    }
    int f = cp | cq;
    if ((f & OutLeft) != 0) {
        // Only p can be left of the edge, as a shared bit has already returned, so the divisor is
        // positive. y is computed first because it needs the old p.x: with x0 = 0, (-4, 0) to (4,
        // 10) gives y = 5.
        p.y = p.y + MulDiv(q.y - p.y, r.x0 - p.x, q.x - p.x);
        p.x = r.x0;
    }
    if ((f & OutRight) != 0) {
        q.y = q.y - MulDiv(q.y - p.y, q.x - r.x1, q.x - p.x);
        q.x = r.x1;
    }
    // The cuts changed the heights, and a segment passing outside a corner may now lie wholly
    // above or below.
    cp = OutCode(r, p);
    cq = OutCode(r, q);
    if ((cp & cq) != 0) {
        return false;
    }
    f = cp | cq;
    if ((f & OutTop) != 0) {
        // Sorting by x says nothing about y, so either end may be the one above, though not both.
        if (p.y < r.y0) {
            p.x = p.x + MulDiv(q.x - p.x, r.y0 - p.y, q.y - p.y);
            p.y = r.y0;
        } else {
            q.x = q.x + MulDiv(r.y0 - q.y, q.x - p.x, q.y - p.y);
            q.y = r.y0;
        }
    }
    if ((f & OutBottom) != 0) {
        if (p.y > r.y1) {
            p.x = p.x - MulDiv(q.x - p.x, p.y - r.y1, q.y - p.y);
            p.y = r.y1;
        } else {
            q.x = q.x - MulDiv(q.x - p.x, q.y - r.y1, q.y - p.y);
            q.y = r.y1;
        }
    }
    return true;
}

bool ClipLineToRect(const YRect& rect, YPoint& p, YPoint& q) noexcept
{
    LinePoint p64{p.x, p.y};
    LinePoint q64{q.x, q.y};
    const bool inside = ClipLineToRect(rect, p64, q64);
    // Every moved coordinate lies between the two old ones, so it fits 32 bits again.
    p = YPoint{int32_t(p64.x), int32_t(p64.y)};
    q = YPoint{int32_t(q64.x), int32_t(q64.y)};
    return inside;
}

namespace {

int OutCodeD(const YRectD& r, const YPointD& p) noexcept
{
    int code = 0;
    if (p.x < r.x0) {
        code |= OutLeft;
    } else if (p.x > r.x1) {
        code |= OutRight;
    }
    if (p.y < r.y0) {
        code |= OutTop;
    } else if (p.y > r.y1) {
        code |= OutBottom;
    }
    return code;
}

// NaN fails every ordered comparison and would get outcode 0, as if inside, so the callers test
// for it first.
bool Finite(const YPointD& p) noexcept
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

}  // namespace

bool IntersectLineWithRect(const YRectD& r, YPointD& a, YPointD& b) noexcept
{
    // The closed interval: a one-column or one-row rectangle still holds its lines.
    if (!(r.x0 <= r.x1) || !(r.y0 <= r.y1) || !Finite(a) || !Finite(b)) {
        // The negated comparisons also bring a rectangle with NaN edges here.
        return false;
    }
    if (a.x > b.x) {
        std::swap(a, b);
    }
    int ca = OutCodeD(r, a);
    int cb = OutCodeD(r, b);
    if ((ca & cb) != 0) {
        return false;
    }
    int f = ca | cb;
    if ((f & OutLeft) != 0) {
        a.y += (b.y - a.y) * (r.x0 - a.x) / (b.x - a.x);
        a.x = r.x0;
    }
    if ((f & OutRight) != 0) {
        b.y -= (b.y - a.y) * (b.x - r.x1) / (b.x - a.x);
        b.x = r.x1;
    }
    ca = OutCodeD(r, a);
    cb = OutCodeD(r, b);
    if ((ca & cb) != 0) {
        return false;
    }
    f = ca | cb;
    if ((f & OutTop) != 0) {
        if (a.y < r.y0) {
            a.x += (r.y0 - a.y) * (b.x - a.x) / (b.y - a.y);
            a.y = r.y0;
        } else {
            b.x += (b.x - a.x) * (r.y0 - b.y) / (b.y - a.y);
            b.y = r.y0;
        }
    }
    if ((f & OutBottom) != 0) {
        if (a.y > r.y1) {
            a.x -= (b.x - a.x) * (a.y - r.y1) / (b.y - a.y);
            a.y = r.y1;
        } else {
            b.x -= (b.x - a.x) * (b.y - r.y1) / (b.y - a.y);
            b.y = r.y1;
        }
    }
    return true;
}

bool CutLineToSafeRange(YPointD& a, YPointD& b) noexcept
{
    if (!Finite(a) || !Finite(b)) {
        return false;
    }
    constexpr double limit = 1073741824.0;  // 2^30
    auto inside = [&](const YPointD& p) { return std::fabs(p.x) <= limit && std::fabs(p.y) <= limit; };
    if (inside(a) && inside(b)) {
        return true;
    }
    // The clipper's steps against the square, on halved coordinates (exact at these scales), so
    // every difference of two finite doubles is finite; each ratio is taken before its product,
    // which therefore cannot overflow either. A coordinate along an unmoved axis stays exact.
    constexpr double h = limit * 0.5;
    const YRectD square{-h, -h, h, h};
    YPointD p{a.x * 0.5, a.y * 0.5};
    YPointD q{b.x * 0.5, b.y * 0.5};
    if (p.x > q.x) {
        std::swap(p, q);
    }
    if ((OutCodeD(square, p) & OutCodeD(square, q)) != 0) {
        return false;
    }
    auto moveX = [](YPointD& m, const YPointD& other, double x) {
        m.y += (other.y - m.y) * ((x - m.x) / (other.x - m.x));
        m.x = x;
    };
    auto moveY = [](YPointD& m, const YPointD& other, double y) {
        m.x += (other.x - m.x) * ((y - m.y) / (other.y - m.y));
        m.y = y;
    };
    if (p.x < -h) {
        moveX(p, q, -h);
    }
    if (q.x > h) {
        moveX(q, p, h);
    }
    if ((OutCodeD(square, p) & OutCodeD(square, q)) != 0) {
        return false;
    }
    for (YPointD* m : {&p, &q}) {
        // Chosen anew in each round, so the cut of q already uses p as moved.
        YPointD& other = m == &p ? q : p;
        if (m->y < -h) {
            moveY(*m, other, -h);
        } else if (m->y > h) {
            moveY(*m, other, h);
        }
    }
    // Undoes the halving; the clamp removes what rounding pushed past the limit. The ends come
    // back in x order here, whereas a segment already inside keeps the caller's order.
    a = YPointD{std::clamp(p.x * 2.0, -limit, limit), std::clamp(p.y * 2.0, -limit, limit)};
    b = YPointD{std::clamp(q.x * 2.0, -limit, limit), std::clamp(q.y * 2.0, -limit, limit)};
    return true;
}
