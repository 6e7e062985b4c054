/*
 * Answers size and clip in the coordinates of a painter whose origin lies at originOffset on the
 * target, taking off the offset that drawing calls add; without a target the clip is NoRect and
 * the size 0 unless overridden.
 */
#include "graphics/drawing/YDrawerOffset.h"

#include <algorithm>
#include <cstdint>

namespace {

// d is 64 bits wide so that callers can negate an offset of INT32_MIN, which has no int32
// opposite.
int32_t Add(int32_t v, int64_t d)
{
    return int32_t(std::clamp<int64_t>(int64_t(v) + d, INT32_MIN, INT32_MAX));
}

}  // namespace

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
