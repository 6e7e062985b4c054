#include "graphics/drawing/YDrawerOffset.h"

#include <algorithm>
#include <cstdint>

namespace {

int32_t Add(int32_t v, int64_t d)
{
    return int32_t(std::clamp<int64_t>(int64_t(v) + d, INT32_MIN, INT32_MAX));
}

// The same for an offset that fits 32 bits, on every coordinate a drawing call passes: one add
// and a branch that a real coordinate never takes.
int32_t Moved(int32_t v, int32_t d)
{
    int32_t sum;
    if (__builtin_add_overflow(v, d, &sum)) [[unlikely]]
        return d > 0 ? INT32_MAX : INT32_MIN;
    return sum;
}

}  // namespace

YRect YDrawerOffset::Placed(const YRect& r) const
{
    return YRect{Moved(r.x0, originOffset.x), Moved(r.y0, originOffset.y), Moved(r.x1, originOffset.x),
                 Moved(r.y1, originOffset.y)};
}

YPoint YDrawerOffset::Placed(const YPoint& p) const
{
    return YPoint{Moved(p.x, originOffset.x), Moved(p.y, originOffset.y)};
}

YPointD YDrawerOffset::Placed(const YPointD& p) const
{
    return YPointD{p.x + originOffset.x, p.y + originOffset.y};
}

YRectD YDrawerOffset::Placed(const YRectD& r) const
{
    const double dx = originOffset.x, dy = originOffset.y;
    return YRectD{r.x0 + dx, r.y0 + dy, r.x1 + dx, r.y1 + dy};
}

int32_t YDrawerOffset::GetWidth()
{
    if (sizeOverrideWidth != 0)
        return sizeOverrideWidth;
    return targetDrawer != nullptr ? Add(targetDrawer->GetWidth(), -int64_t(originOffset.x)) : 0;
}

int32_t YDrawerOffset::GetHeight()
{
    if (sizeOverrideHeight != 0)
        return sizeOverrideHeight;
    return targetDrawer != nullptr ? Add(targetDrawer->GetHeight(), -int64_t(originOffset.y)) : 0;
}

YRect YDrawerOffset::GetClip()
{
    if (targetDrawer == nullptr)
        return NoRect;
    const YRect c = targetDrawer->GetClip();
    return YRect{Add(c.x0, -int64_t(originOffset.x)), Add(c.y0, -int64_t(originOffset.y)),
                 Add(c.x1, -int64_t(originOffset.x)), Add(c.y1, -int64_t(originOffset.y))};
}
