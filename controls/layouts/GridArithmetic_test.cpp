/*
 * Lays out small grids of test controls and compares the rectangles and accumulators with numbers
 * worked out by hand or with a reference grid. Rectangles include their right and bottom edges, so
 * a width of 30 from x 0 ends at 29. Controls go into the cells first, a wider span is set
 * directly after its control is added, and positions are read only after the arrange.
 */
#include "controls/layouts/GridArithmetic.h"

#include <gtest/gtest.h>

#include <vector>

#include "controls/layouts/LayoutTestItems.h"

using namespace layouttest;

namespace {

// The two gaps differ, 1 between rows and 8 between columns, so mixing them up changes the
// expected numbers.
const GridSpacing Spacing{1, 8};

// Fixed controls of the given widths, 10 high.
std::vector<TestItem> Fixed(const std::vector<int32_t>& widths)
{
    std::vector<TestItem> items(widths.size());
    for (size_t i = 0; i < items.size(); ++i) {
        // With ratio 0 in both directions the control takes no share of the free extent; its size
        // counts instead.
        items[i].ratio[0] = 0;
        items[i].ratio[1] = 0;
        items[i].size[0] = widths[i];
        items[i].size[1] = 10;
    }
    return items;
}

}  // namespace

TEST(GridArithmetic, CellsInColumnsAndSpans)
{
    std::vector<TestItem> items = Fixed({30, 40, 20});
    GridCells cells(2);
    // The cells keep pointers to these items, so the vector must not reallocate from here on.
    for (TestItem& item : items)
        cells.AddControl(item);
    GridRows rows;
    const YRect rest = ArrangeGrid(cells, rows, Spacing, false, {0, 0, 199, 199});
    EXPECT_EQ(Last(items[0]), (YRect{0, 0, 29, 9}));
    EXPECT_EQ(Last(items[1]), (YRect{38, 0, 77, 9}));
    // The control is 20 wide but gets its column's 30, set by the control above it; row 1 starts
    // at 10 + 1.
    EXPECT_EQ(Last(items[2]), (YRect{0, 11, 29, 20}));
    // Two rows of 10, each followed by a gap of 1, put the rest at 22.
    EXPECT_EQ(rest, (YRect{0, 22, 199, 199}));

    // "hspan" 2: the control fills its row over both columns; the next one starts a row.
    std::vector<TestItem> spanning = Fixed({30, 40, 50});
    GridCells spanCells(2);
    spanCells.AddControl(spanning[0]);
    spanCells.AddControl(spanning[1]);
    spanCells.AddControl(spanning[2]);
    spanCells.SetCellSpan(spanning[2], 2, true);
    std::vector<TestItem> after = Fixed({5});
    spanCells.AddControl(after[0]);
    ArrangeGrid(spanCells, rows, Spacing, false, {0, 0, 199, 199});
    // Both columns and the gap between them give 30 + 8 + 40 = 78; the control's own 50 fits, so
    // no column widens.
    EXPECT_EQ(Last(spanning[2]), (YRect{0, 11, 77, 20}));
    EXPECT_EQ(Last(after[0]), (YRect{0, 22, 29, 31}));
}

TEST(GridArithmetic, VerticalFillAndInvisibleRows)
{
    std::vector<TestItem> items(2);
    items[0].ratio[1] = 100;
    items[1].ratio[1] = 300;
    GridCells cells(1);
    for (TestItem& item : items)
        cells.AddControl(item);
    GridRows rows;
    ArrangeGrid(cells, rows, Spacing, true, {0, 0, 49, 400});
    // The area is 401 high: 1 goes to the gap and the other 400 split 1 to 3, as 100 and 300.
    EXPECT_EQ(Last(items[0]), (YRect{0, 0, 49, 99}));
    EXPECT_EQ(Last(items[1]), (YRect{0, 101, 49, 400}));

    // A row of invisible controls has no height and takes no gap.
    std::vector<TestItem> three = Fixed({10, 10, 10});
    three[1].visible = false;
    GridCells column(1);
    for (TestItem& item : three)
        column.AddControl(item);
    ArrangeGrid(column, rows, Spacing, false, {0, 0, 49, 99});
    // The top is 11, one row of 10 and one gap; a gap for the invisible row would make it 12.
    EXPECT_EQ(Last(three[2]), (YRect{0, 11, 9, 20}));  // a fixed column keeps its width
    EXPECT_TRUE(three[1].placed.empty());
}

TEST(GridArithmetic, MeasuresWeightsInProportionAndSkipsAllPlasticGrids)
{
    std::vector<TestItem> items(2);
    for (TestItem& item : items) {
        item.minimal[0] = 10;
        item.minimal[1] = 6;
    }
    items[1].ratio[0] = 300;
    GridCells cells(2);
    for (TestItem& item : items)
        cells.AddControl(item);
    GridRows rows;
    LayoutAccumulators a;
    MeasureGrid(cells, rows, Spacing, a, MinimumExtents());
    // Weights 100 and 300 keep their proportion while each reaches 10: 10 and 30, one gap.
    EXPECT_EQ(a.flexibleWidth, 10 + 30 + 8);
    EXPECT_EQ(a.fixedHeight, 6 + 1);
    EXPECT_EQ(a.marginTop, 1);

    std::vector<TestItem> plastic(2);
    for (TestItem& item : plastic)
        item.plastic = true;
    GridCells plasticCells(1);
    for (TestItem& item : plastic)
        plasticCells.AddControl(item);
    LayoutAccumulators untouched;
    // Starts at a value other than 0, so that a reset would show as well as an addition.
    untouched.flexibleHeight = 3;
    MeasureGrid(plasticCells, rows, Spacing, untouched, MinimumExtents());
    EXPECT_EQ(untouched.fixedHeight, 0);
    EXPECT_EQ(untouched.flexibleHeight, 3);
}

TEST(GridArithmetic, OutsideCountsAndSpansLayOutAsTheirClampedValues)
{
    // Columns and spans read as 0, negative or huge lay out as 1 or the limit.
    struct Case {
        int32_t columns;
        int32_t span;
        int32_t asColumns;
        int32_t asSpan;
    };
    for (const Case& c : {Case{0, 0, 1, 1}, Case{-3, -1, 1, 1}, Case{100000, 5000, 1024, 1024}}) {
        // With inclusive edges these are an empty area, a single pixel and 1920 by 1080.
        for (const YRect& area : {YRect{0, 0, -1, -1}, YRect{0, 0, 0, 0}, YRect{0, 0, 1919, 1079}}) {
            std::vector<TestItem> items = Fixed({12, 7, 9});
            // Spans are stored in the controls themselves, so the reference grid needs a set of
            // its own.
            std::vector<TestItem> same = Fixed({12, 7, 9});
            GridCells cells(c.columns);
            GridCells reference(c.asColumns);
            for (size_t i = 0; i < items.size(); ++i) {
                cells.AddControl(items[i]);
                cells.SetCellSpan(items[i], c.span, true);
                SetRowSpan(items[i], c.span);
                reference.AddControl(same[i]);
                reference.SetCellSpan(same[i], c.asSpan, true);
                SetRowSpan(same[i], c.asSpan);
            }
            GridRows rows;
            GridRows referenceRows;
            LayoutAccumulators a;
            LayoutAccumulators b;
            MeasureGrid(cells, rows, Spacing, a, MinimumExtents());
            MeasureGrid(reference, referenceRows, Spacing, b, MinimumExtents());
            EXPECT_EQ(a.flexibleWidth, b.flexibleWidth);
            EXPECT_EQ(ArrangeGrid(cells, rows, Spacing, true, area),
                      ArrangeGrid(reference, referenceRows, Spacing, true, area));
            for (size_t i = 0; i < items.size(); ++i)
                EXPECT_EQ(Last(items[i]), Last(same[i])) << c.columns << " " << c.span << " " << i;
        }
    }
}
