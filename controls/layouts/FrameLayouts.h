#pragma once
// The arithmetic of the three small layout kinds: the corner layout's frame (four corner cells
// and four edge strips around an inner area), the overlay (controls on top of each other, as
// large as the largest), and the absolute layout's border reserved around the area.
//
//     CornerFrame frame = ComputeCornerFrame(area, {L, T, R, B}, shown, gap);
//     // place shown corners in frame.corners[i], arrange the edge stacks in frame.edges[i]
//
// Extents here are pixels; the callers scale logical widths with their style first.

#include <array>
#include <cstdint>
#include <vector>

#include "controls/layouts/LineLayouts.h"

// The corner layout's targets, in keyword order: corners 0 to 3 (top-left, top-right,
// bottom-left, bottom-right), then the left, top, right and bottom edges.
enum CornerTarget : int32_t {
    CornerTopLeft = 0,
    CornerTopRight = 1,
    CornerBottomLeft = 2,
    CornerBottomRight = 3,
    EdgeLeft = 4,
    EdgeTop = 5,
    EdgeRight = 6,
    EdgeBottom = 7,
};
// The target of a "target" attribute's text (no case); throws YException for any other text.
int32_t ParseCornerTarget(const YString& text);

// What the edges need: thicknesses and the lengths along them.
struct CornerEdges {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    int32_t horizontalLength = 0;  // HL: what the top and bottom edges need along x
    int32_t verticalLength = 0;    // VL: what the left and right edges need along y
};

struct CornerFrame {
    std::array<YRect, 4> corners;  // by corner number
    std::array<YRect, 4> edges;    // left, top, right, bottom
    YRect inner;                   // what the next layout gets
};

// The corner cells, the edge strips (kept clear of shown corners by the gap) and the inner area.
CornerFrame ComputeCornerFrame(const YRect& area, const CornerEdges& edges, const std::array<bool, 4>& shown,
                               int32_t gap);
void MeasureCornerFrame(const CornerEdges& edges, const std::array<bool, 4>& shown, int32_t gap,
                        LayoutAccumulators& accumulators);

// The first visible control gets the whole area (and the empty rectangle is returned); with
// none visible nothing is placed and the area is returned.
YRect ArrangeOverlay(const std::vector<LayoutItem*>& items, const YRect& area);
// As large as the largest control, shown or hidden.
void MeasureOverlay(const std::vector<LayoutItem*>& items, LayoutAccumulators& accumulators,
                    const LayoutExtentQuery& query);
// The OR of every control's resizable flags, shown or hidden.
int32_t GetOverlayResizableFlags(const std::vector<LayoutItem*>& items);

// The area less the scaled borders; the right and bottom never move past the left and top.
YRect ArrangeAbsolute(const YRect& area, int32_t left, int32_t top, int32_t right, int32_t bottom);
// A top strip of the borders' height that needs their width, then a left strip of their width
// that needs their height.
void MeasureAbsolute(int32_t width, int32_t height, int32_t gap, LayoutAccumulators& accumulators);
