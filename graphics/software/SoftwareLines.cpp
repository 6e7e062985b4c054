#include "graphics/software/SoftwareLines.h"

#include <utility>

namespace {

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
        p.y = p.y + MulDiv(q.y - p.y, r.x0 - p.x, q.x - p.x);
        p.x = r.x0;
    }
    if ((f & OutRight) != 0) {
        q.y = q.y - MulDiv(q.y - p.y, q.x - r.x1, q.x - p.x);
        q.x = r.x1;
    }
    cp = OutCode(r, p);
    cq = OutCode(r, q);
    if ((cp & cq) != 0) {
        return false;
    }
    f = cp | cq;
    if ((f & OutTop) != 0) {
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
