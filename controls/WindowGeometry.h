#pragma once
// The arithmetic of window placement, in screen pixels with inclusive rectangles: fitting a window
// into a work area, centring it, the size step, the band of the resize border and the rectangle
// that a border drag proposes. Pure functions of their arguments; the window operations of
// YControl (YControlWindows.cpp) feed them the window's fields and the window system's answers.

#include <cstdint>

#include "graphics/base/DrawingTypes.h"

// Edges of a border drag (a window's SizingEdges); 0 is a move.
constexpr uint8_t DragEdgeLeft = 1;
constexpr uint8_t DragEdgeRight = 2;
constexpr uint8_t DragEdgeTop = 4;
constexpr uint8_t DragEdgeBottom = 8;

// The maximal size that means "unlimited" (logical units and pixels alike).
constexpr int32_t UnlimitedSize = 2147483647;

// The inclusive rectangle of a window of the size at the position.
inline YRect RectOf(const YPoint& position, const YPoint& size)
{
    return YRect{position.x, position.y, position.x + size.x - 1, position.y + size.y - 1};
}

// Moves the rectangle left (up) until its far edge is not beyond the area's, then right (down)
// until its near edge is not before the area's: a rectangle larger than the area starts at the
// area's near edge. With cut, the far edges are then limited to the area's.
YRect FitRectIntoArea(const YRect& rect, const YRect& area, bool cut);

// The top-left corner of a window of the size centred on the reference rectangle, halves
// truncated toward zero, each coordinate at least 0.
YPoint CenteredPosition(const YRect& reference, const YPoint& size);

// The length rounded up to the next multiple of the step; a step of 1 or less changes nothing.
int32_t RoundUpToStep(int32_t length, int32_t step);

// The resize-border edges under a point of a window of the size (window coordinates). The full
// border width counts only near the corners; along an edge the band is a quarter of it. A hosted
// window has no left or top edge to drag.
struct BorderHitInput {
    YPoint point;
    YPoint size;
    int32_t borderWidth = 0;  // pixels
    bool resizableX = false;
    bool resizableY = false;
    bool hosted = false;
};
uint8_t BorderEdgesAt(const BorderHitInput& input);

// One axis of the rectangle a border drag proposes. The near edge (left or top) follows the point
// and the far edge stays; the far edge (right or bottom) follows the point plus the drag offset.
// The length is held within the limits (the maximum only when the axis is resizable, else the
// minimum), and a near-edge drag keeps the far edge where it was, whatever the limits did.
struct DragAxisInput {
    int32_t position = 0;  // the window's, on the screen
    int32_t length = 0;    // the window's effective length
    int32_t point = 0;     // the mouse, in window coordinates
    int32_t offset = 0;    // distance from the mouse to the far edge when the drag began
    bool nearEdge = false;
    bool farEdge = false;
    int32_t minimum = 0;
    int32_t maximum = UnlimitedSize;  // pixels
    bool resizable = false;
};
struct DragAxis {
    int32_t position = 0;
    int32_t length = 0;
};
DragAxis ComputeDragAxis(const DragAxisInput& input);
