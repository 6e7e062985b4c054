/*
 * Works out where a window goes, how long its sides are and which border edges lie under a point.
 * No state is kept and no window is touched, so the functions can be called in any order. Fitting,
 * centring, step rounding and drag sizes add in 64 bits and narrow at the end.
 */
#include "controls/WindowGeometry.h"

#include <algorithm>

namespace {

// One axis of FitRectIntoArea; 64-bit sums so that far-off rectangles cannot overflow.
void FitAxis(int32_t& near, int32_t& far, int32_t areaNear, int32_t areaFar, bool cut)
{
    int64_t first = near;
    int64_t last = far;
    if (last > areaFar) {
        first -= last - areaFar;
        last = areaFar;
    }
    // After the far edge, so that the near edge wins when both cannot fit: -100..2099 in 0..1919
    // goes to -280..1919, then to 0..2199.
    if (first < areaNear) {
        last += areaNear - first;
        first = areaNear;
    }
    if (cut && last > areaFar)
        last = areaFar;
    near = static_cast<int32_t>(first);
    far = static_cast<int32_t>(std::clamp<int64_t>(last, INT32_MIN, INT32_MAX));
}

}  // namespace

YRect FitRectIntoArea(const YRect& rect, const YRect& area, bool cut)
{
    YRect fitted = rect;
    FitAxis(fitted.x0, fitted.x1, area.x0, area.x1, cut);
    FitAxis(fitted.y0, fitted.y1, area.y0, area.y1, cut);
    return fitted;
}

YPoint CenteredPosition(const YRect& reference, const YPoint& size)
{
    int64_t x = (int64_t(reference.x0) + reference.x1) / 2 - size.x / 2;
    int64_t y = (int64_t(reference.y0) + reference.y1) / 2 - size.y / 2;
    return YPoint{static_cast<int32_t>(std::max<int64_t>(x, 0)), static_cast<int32_t>(std::max<int64_t>(y, 0))};
}

int32_t RoundUpToStep(int32_t length, int32_t step)
{
    if (step <= 1 || length <= 0)
        return length;
    int64_t rounded = (int64_t(length) + step - 1) / step * step;
    // The cap is the largest multiple of the step that fits: for step 8 it is 2147483640, not
    // INT32_MAX.
    return static_cast<int32_t>(std::min<int64_t>(rounded, INT32_MAX / step * step));
}

uint8_t BorderEdgesAt(const BorderHitInput& input)
{
    const int32_t x = input.point.x;
    const int32_t y = input.point.y;
    const int32_t width = input.size.x;
    const int32_t height = input.size.y;
    int32_t band = input.borderWidth;
    const int32_t fromVertical = std::min(x, width - 1 - x);
    const int32_t fromHorizontal = std::min(y, height - 1 - y);
    // Near a corner both distances are within the band; otherwise it shrinks. In 400 x 300 with a
    // width of 24, point (380, 150) has distances 19 and 149, so the band is 6.
    if (fromVertical > band || fromHorizontal > band)
        band /= 4;
    uint8_t edges = 0;
    if (input.resizableX) {
        if (x > width - band)
            edges |= DragEdgeRight;
        else if (x < band && !input.hosted)
            edges |= DragEdgeLeft;
    }
    if (input.resizableY) {
        if (y > height - band)
            edges |= DragEdgeBottom;
        else if (y < band && !input.hosted)
            edges |= DragEdgeTop;
    }
    return edges;
}

DragAxis ComputeDragAxis(const DragAxisInput& input)
{
    int64_t length = input.length;
    if (input.nearEdge)
        length = int64_t(input.length) - input.point;
    else if (input.farEdge)
        length = int64_t(input.offset) + input.point;
    length = std::min<int64_t>(length, input.resizable ? input.maximum : input.minimum);
    // After the maximum, so the minimum wins if the two contradict each other.
    length = std::max<int64_t>(length, input.minimum);
    length = std::clamp<int64_t>(length, 0, INT32_MAX);
    DragAxis axis{input.position, static_cast<int32_t>(length)};
    if (input.nearEdge) {
        // The far edge stays: position + length - 1 is the window's far edge before the drag.
        int64_t far = int64_t(input.position) + input.length - 1;
        axis.position = static_cast<int32_t>(std::clamp<int64_t>(far - length + 1, INT32_MIN, INT32_MAX));
    }
    return axis;
}
