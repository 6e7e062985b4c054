#pragma once
// The measure and the arrange of a grid layout over its cells: column widths and row heights
// from the cells' extents and layout ratios, spanning cells fitted over their columns, weighted
// columns (and, with vertical fill, weighted rows) sharing the free extent, and the grid placed
// as a strip at the top of the area.
//
//     GridRows rows;
//     MeasureGrid(cells, rows, spacing, accumulators, MinimumExtents());
//     YRect rest = ArrangeGrid(cells, rows, spacing, verticalFill, area);
//
// The arrange works on the row records that the last measure left, and rewrites them. Only
// cells naming a visible control take part; a cell's span is cut at the last column.

#include <cstdint>
#include <vector>

#include "controls/layouts/GridCells.h"
#include "controls/layouts/LineLayouts.h"

struct GridRow {
    int32_t height = 0;
    bool allPlastic = false;  // no visible single-row control of the row is non-plastic
};
using GridRows = std::vector<GridRow>;

struct GridSpacing {
    int32_t rowGap = 0;     // the layout gap
    int32_t columnGap = 0;  // the grid's own gap
};

void MeasureGrid(const GridCells& cells, GridRows& rows, const GridSpacing& spacing, LayoutAccumulators& accumulators,
                 const LayoutExtentQuery& query);
// Places the cells and returns the area below the grid.
YRect ArrangeGrid(const GridCells& cells, GridRows& rows, const GridSpacing& spacing, bool verticalFill,
                  const YRect& area);
