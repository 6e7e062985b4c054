#include "graphics/bitmaps/ScaledCopy.h"

#include <algorithm>
#include <cmath>

namespace {

// Positions far outside any image are kept representable: truncation toward zero, saturated.
int64_t TruncSaturated(float v) noexcept
{
    constexpr float limit = 1099511627776.0f;  // 2^40, far beyond any int32 coordinate
    if (!(v > -limit))
        return v != v ? 0 : -int64_t(limit);
    if (!(v < limit))
        return int64_t(limit);
    return int64_t(v);
}

bool AllFinite(float a, float b, float c, float d) noexcept
{
    return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d);
}

}  // namespace

bool PlanScaledCopy(const YRect& clip, const YRect& dest, int32_t sourceWidth, int32_t sourceHeight, float sx0,
                    float sy0, float sx1, float sy1, ScaledCopyPlan& plan) noexcept
{
    if (dest.x1 < dest.x0 || dest.y1 < dest.y0 || sx0 > sx1 || sy0 > sy1)
        return false;
    if (sourceWidth < 1 || sourceHeight < 1 || !AllFinite(sx0, sy0, sx1, sy1))
        return false;
    int64_t dx0 = dest.x0, dy0 = dest.y0, dx1 = dest.x1, dy1 = dest.y1;
    const float stepX = dx0 == dx1 ? 0.0f : (sx1 - sx0) / float(dx1 - dx0);
    const float stepY = dy0 == dy1 ? 0.0f : (sy1 - sy0) / float(dy1 - dy0);
    const float invX = stepX == 0.0f ? 0.0f : 1.0f / stepX;
    const float invY = stepY == 0.0f ? 0.0f : 1.0f / stepY;

    if (dx0 < clip.x0) {
        sx0 += float(clip.x0 - dx0) * stepX;
        dx0 = clip.x0;
    }
    if (dy0 < clip.y0) {
        sy0 += float(clip.y0 - dy0) * stepY;
        dy0 = clip.y0;
    }
    if (sx0 < 0) {
        dx0 -= TruncSaturated(sx0 * invX);
        sx0 = 0;
    }
    if (sy0 < 0) {
        dy0 -= TruncSaturated(sy0 * invY);
        sy0 = 0;
    }
    if (dx1 > clip.x1) {
        sx1 -= float(dx1 - clip.x1) * stepX;
        dx1 = clip.x1;
    }
    if (dy1 > clip.y1) {
        sy1 -= float(dy1 - clip.y1) * stepY;
        dy1 = clip.y1;
    }
    if (sx1 >= float(sourceWidth))
        dx1 = dx0 + TruncSaturated(invX * (float(sourceWidth - 1) - sx0));
    if (sy1 >= float(sourceHeight))
        dy1 = dy0 + TruncSaturated(invY * (float(sourceHeight - 1) - sy0));
    // No source column or row inside the source: nothing to read from.
    if (sx0 > float(sourceWidth - 1) || sx1 < 0 || sy0 > float(sourceHeight - 1) || sy1 < 0)
        return false;
    // Only a guard: the steps above already keep the rectangle inside the clip.
    dx0 = std::max<int64_t>(dx0, clip.x0);
    dy0 = std::max<int64_t>(dy0, clip.y0);
    dx1 = std::min<int64_t>(dx1, clip.x1);
    dy1 = std::min<int64_t>(dy1, clip.y1);
    if (dx1 < dx0 || dy1 < dy0)
        return false;
    plan.dx0 = int32_t(dx0);
    plan.dy0 = int32_t(dy0);
    plan.dx1 = int32_t(dx1);
    plan.dy1 = int32_t(dy1);
    plan.sx0 = sx0;
    plan.sy0 = sy0;
    plan.stepX = stepX;
    plan.stepY = stepY;
    plan.maxX = float(sourceWidth - 1);
    plan.maxY = float(sourceHeight - 1);
    return true;
}

bool PlanRotatedCopy(const YRect& clip, const YRect& dest, int32_t sourceWidth, int32_t sourceHeight, float sx0,
                     float sy0, float sx1, float sy1, float angle, RotatedCopyPlan& plan) noexcept
{
    if (sourceWidth < 1 || sourceHeight < 1 || !AllFinite(sx0, sy0, sx1, sy1))
        return false;
    // No source column or row inside the source: nothing to read from.
    if (sx1 < 0 || sx0 > float(sourceWidth - 1) || sy1 < 0 || sy0 > float(sourceHeight - 1))
        return false;
    plan.area = YRect{std::max(dest.x0, clip.x0), std::max(dest.y0, clip.y0), std::min(dest.x1, clip.x1),
                      std::min(dest.y1, clip.y1)};
    if (plan.area.IsEmpty())
        return false;
    // A destination one pixel wide divides by zero: the positions are not numbers and nothing
    // is drawn, as the arithmetic says.
    plan.dx0 = dest.x0;
    plan.dy0 = dest.y0;
    plan.stepX = (sx1 - sx0) / float(int64_t(dest.x1) - dest.x0);
    plan.stepY = (sy1 - sy0) / float(int64_t(dest.y1) - dest.y0);
    plan.sx0 = sx0;
    plan.sy0 = sy0;
    plan.sx1 = sx1;
    plan.sy1 = sy1;
    plan.cx = (sx0 + sx1) * 0.5f;
    plan.cy = (sy0 + sy1) * 0.5f;
    plan.cosA = std::cos(angle);
    plan.sinA = std::sin(angle);
    plan.maxX = float(sourceWidth - 1);
    plan.maxY = float(sourceHeight - 1);
    return true;
}
