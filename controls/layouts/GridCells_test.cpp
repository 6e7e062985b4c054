#include "controls/layouts/GridCells.h"

#include <gtest/gtest.h>

#include <vector>

#include "controls/layouts/LayoutTestItems.h"

using namespace layouttest;

TEST(GridCells, ControlsFillRowsFromTheCursor)
{
    std::vector<TestItem> c(4);
    GridCells grid(2);
    EXPECT_EQ(grid.GetRows(), 1);
    grid.AddControl(c[0]);
    grid.AddControl(c[1]);
    EXPECT_EQ(grid.GetRows(), 1);  // row 1 comes with the next control, not when row 0 is full
    EXPECT_EQ(grid.GetCursorRow(), 1);
    grid.AddControl(c[2]);
    EXPECT_EQ(grid.GetRows(), 2);
    EXPECT_EQ(grid.GetCell(0, 0), &c[0]);
    EXPECT_EQ(grid.GetCell(0, 1), &c[1]);
    EXPECT_EQ(grid.GetCell(1, 0), &c[2]);
    EXPECT_EQ(GetColumnSpan(c[2]), 1);
    EXPECT_EQ(GetRowSpan(c[2]), 1);
    EXPECT_EQ(grid.GetCell(5, 0), nullptr);

    // A column span of 2 fills the row: the next control goes to the next one.
    grid.SetCellSpan(c[2], 2, true);
    grid.AddControl(c[3]);
    EXPECT_EQ(grid.GetCell(2, 0), &c[3]);
    EXPECT_EQ(GetColumnSpan(c[2]), 2);

    // Reading the column count again empties every cell; the rows stay.
    grid.SetColumns(3);
    EXPECT_EQ(grid.GetColumns(), 3);
    EXPECT_EQ(grid.GetRows(), 3);
    for (int32_t r = 0; r < 3; ++r)
        for (int32_t col = 0; col < 3; ++col)
            EXPECT_EQ(grid.GetCell(r, col), nullptr);
}

TEST(GridCells, RemovalEmptiesTheCellOnly)
{
    std::vector<TestItem> c(3);
    GridCells grid(2);
    EXPECT_EQ(grid.AddControl(c[0]), nullptr);
    EXPECT_EQ(grid.AddControl(c[1]), nullptr);
    grid.RemoveControl(c[2]);  // not in the grid: nothing changes
    grid.RemoveControl(c[0]);
    EXPECT_EQ(grid.GetCell(0, 0), nullptr);
    EXPECT_EQ(grid.GetCell(0, 1), &c[1]);
    // The cursor only moves forward: the freed cell is not filled again.
    grid.AddControl(c[2]);
    EXPECT_EQ(grid.GetCell(1, 0), &c[2]);
}

TEST(GridCells, CountsAndSpansFromOutsideAreClamped)
{
    struct Case {
        int64_t value;
        int32_t clamped;
    };
    for (const Case& c : {Case{0, 1}, Case{-3, 1}, Case{100000, 1024}, Case{2, 2}, Case{-1, 1}, Case{5000, 1024}}) {
        EXPECT_EQ(ClampGridExtent(c.value), c.clamped) << c.value;
        GridCells grid(static_cast<int32_t>(c.value));
        EXPECT_EQ(grid.GetColumns(), c.clamped) << c.value;

        TestItem item;
        GridCells spans(2);
        spans.AddControl(item);
        spans.SetCellSpan(item, static_cast<int32_t>(c.value), true);
        SetRowSpan(item, static_cast<int32_t>(c.value));
        EXPECT_EQ(GetColumnSpan(item), c.clamped) << c.value;
        EXPECT_EQ(GetRowSpan(item), c.clamped) << c.value;
        // The cursor moved past the covered cells, within the rows that exist or come next.
        EXPECT_LE(spans.GetCursorRow(), spans.GetRows());
        EXPECT_EQ(spans.GetCursorRow() * 2 + spans.GetCursorColumn(), 1 + (c.clamped - 1)) << c.value;
    }
}
