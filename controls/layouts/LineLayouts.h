#pragma once
// The side strip and the stack line: the arrange and measure rules of the side layout (a strip
// taken from one side of the remaining area) and of the stack layout (one line over the whole
// area), over the line placement of their control list.
//
//     YRect rest = ArrangeSideStrip(line, SideLeft, area);  // the area left for the next layout
//     MeasureStackLine(line, StackVertical, accumulators, MinimumExtents());
//
// Errors: a side code outside 0 to 3 with a non-empty list throws YException "Invalid
// side-layout direction." and changes nothing.

#include <cstdint>

#include "controls/layouts/LinePlacement.h"

constexpr int32_t SideLeft = 0;
constexpr int32_t SideRight = 1;
constexpr int32_t SideTop = 2;
constexpr int32_t SideBottom = 3;
constexpr int32_t StackHorizontal = 0;
constexpr int32_t StackVertical = 1;

// The ten values a layout measure adds to (the owner's minimal size is fixed plus flexible along
// each axis, after the margins' correction).
struct LayoutAccumulators {
    int32_t fixedWidth = 0;     // taken by strips beside the remaining area, trailing gaps included
    int32_t fixedHeight = 0;    // taken by strips above or below it
    int32_t flexibleWidth = 0;  // still required inside the remaining area
    int32_t flexibleHeight = 0;
    int32_t marginLeft = 0;  // trailing gaps that nothing inside needs
    int32_t marginTop = 0;
    int32_t marginRight = 0;
    int32_t marginBottom = 0;
};

// Places the strip's controls and returns the area that remains (unchanged for an empty list,
// no visible control or a strip of thickness 0).
YRect ArrangeSideStrip(LinePlacement& line, int32_t side, const YRect& area);
void MeasureSideStrip(LinePlacement& line, int32_t side, LayoutAccumulators& accumulators,
                      const LayoutExtentQuery& query);
// Bit 0 for a top or bottom strip, bit 1 for a left or right one, when some visible weighted
// control is resizable along the strip; never across it.
int32_t GetSideStripResizableFlags(LinePlacement& line, int32_t side);

// Places the line over the whole area; the stack leaves nothing (the empty rectangle).
YRect ArrangeStackLine(LinePlacement& line, int32_t orientation, const YRect& area);
void MeasureStackLine(LinePlacement& line, int32_t orientation, LayoutAccumulators& accumulators,
                      const LayoutExtentQuery& query);
// Bit 0 when some visible control weighted along x is resizable along x, bit 1 the same along y.
int32_t GetStackLineResizableFlags(LinePlacement& line);
