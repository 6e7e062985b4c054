#include "controls/layouts/LinePlacement.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "controls/layouts/LayoutTestItems.h"

using namespace layouttest;

TEST(LinePlacement, WeightedColumnsShareWhatIsStillFree)
{
    struct Case {
        const char* what;
        std::vector<int32_t> ratios;
        int32_t height;
        std::vector<YRect> rects;
    };
    for (const Case& c : {
             Case{"100 and 300 in 403 px", {100, 300}, 403, {{0, 0, 9, 99}, {0, 101, 9, 402}}},
             Case{"three of 100 in 301 px", {100, 100, 100}, 301, {{0, 0, 9, 98}, {0, 100, 9, 199}, {0, 201, 9, 300}}},
             Case{"a negative ratio counts as 0", {-50, 100}, 100, {{0, 0, 9, -1}, {0, 1, 9, 99}}},
         }) {
        std::vector<TestItem> items(c.ratios.size());
        for (size_t i = 0; i < items.size(); ++i)
            items[i].ratio[1] = c.ratios[i];
        LinePlacement line = Line(items, 1);
        PlaceColumn(line, {0, 0, 9, c.height - 1});
        for (size_t i = 0; i < items.size(); ++i)
            EXPECT_EQ(Last(items[i]), c.rects[i]) << c.what << ", control " << i;
    }
}

TEST(LinePlacement, ReverseOrderPlacesFromTheFarEnd)
{
    // An Ok / Cancel row with their own widths: Cancel at the right end, Ok left of it,
    // separated by the gap and Cancel's space.
    std::vector<TestItem> items(2);
    for (TestItem& item : items) {
        item.ratio[0] = 0;
        item.border[0] = 2;
    }
    items[0].size[0] = 50;
    items[1].size[0] = 60;
    items[1].space = 3;
    LinePlacement line = Line(items, 1, true);
    PlaceRow(line, {0, 0, 199, 19});
    EXPECT_EQ(Last(items[1]), (YRect{136, 0, 199, 19}));
    EXPECT_EQ(Last(items[0]), (YRect{78, 0, 131, 19}));
}

TEST(LinePlacement, LoneInvisibleAndCappedControls)
{
    // A lone visible control takes the whole rectangle, whatever its ratio and size.
    std::vector<TestItem> items(3);
    items[0].visible = false;
    items[2].visible = false;
    items[1].ratio[1] = 0;
    items[1].size[1] = 5;
    LinePlacement line = Line(items, 4);
    PlaceColumn(line, {3, 4, 50, 60});
    EXPECT_EQ(Last(items[1]), (YRect{3, 4, 50, 60}));
    EXPECT_TRUE(items[0].placed.empty());

    // A weighted control that may not grow stops at its scaled minimal height; the rest goes on.
    std::vector<TestItem> capped(2);
    capped[0].resizable[1] = false;
    capped[0].minimal[1] = 20;  // scaled: 30
    LinePlacement cappedLine = Line(capped, 0);
    PlaceColumn(cappedLine, {0, 0, 9, 99});
    EXPECT_EQ(Last(capped[0]), (YRect{0, 0, 9, 29}));
    EXPECT_EQ(Last(capped[1]), (YRect{0, 30, 9, 99}));

    // All invisible: nothing placed, nothing measured.
    std::vector<TestItem> hidden(2);
    for (TestItem& item : hidden)
        item.visible = false;
    LinePlacement hiddenLine = Line(hidden, 1);
    LineSums sums;
    EXPECT_EQ(hiddenLine.MeasureColumn(10, PreferredExtents(), sums), 0);
    EXPECT_EQ(sums.fixedSum, 0);
}

TEST(LinePlacement, AspectControlsInARowTooShortGetNoNegativeWidth)
{
    std::vector<TestItem> items(3);
    for (TestItem& item : items) {
        item.keepsAspect = true;
        item.minimal[0] = 40;
        item.minimal[1] = 30;
    }
    LinePlacement line = Line(items, 1);
    PlaceRow(line, {0, 0, 49, 29});
    for (size_t i = 0; i < items.size(); ++i) {
        ASSERT_EQ(items[i].placed.size(), 1u);
        EXPECT_GE(items[i].placed[0].x1 - items[i].placed[0].x0 + 1, 0) << i;
    }
    // The first is left no room by the two after it; the last fits into what is free.
    EXPECT_EQ(items[0].placed[0], (YRect{0, 0, -1, 29}));
    EXPECT_EQ(items[2].placed[0].x1 - items[2].placed[0].x0 + 1, 40);
}

TEST(LinePlacement, MeasuresAndMinimalLengths)
{
    std::vector<TestItem> items(3);
    items[0].ratio[1] = 0;  // fixed: its preferred height with borders
    items[0].size[1] = 10;
    items[0].border[1] = 2;
    items[1].ratio[1] = 100;  // weighted: 20 high at 100 of 300
    items[1].minimal[1] = 20;
    items[2].plastic = true;  // half of the column width minus its borders
    items[2].ratio[1] = 200;
    items[2].border[0] = 5;
    items[2].space = 7;
    LinePlacement line = Line(items, 3);
    LineSums sums;
    EXPECT_EQ(line.MeasureColumn(110, PreferredExtents(), sums), 3);
    EXPECT_EQ(items[2].size[1], 50);
    EXPECT_EQ(sums.ratioSum, 300);
    EXPECT_EQ(sums.fixedSum, 14 + 3 * 3 + 7);
    EXPECT_EQ(sums.plasticWeightedSum, 50);
    EXPECT_EQ(sums.plasticFixedSum, 0);
    // The weighted control needs a free length of 20 × 300 / 100; the trailing gap is not needed.
    EXPECT_EQ(line.ColumnMinimumLength(sums.fixedSum, sums.ratioSum, PreferredExtents()), 30 - 3 + 60);
    LinePlacement empty;
    EXPECT_EQ(empty.ColumnMinimumLength(0, 0, PreferredExtents()), 0);
}

TEST(LinePlacement, ExtentQueries)
{
    TestItem item;
    item.size[0] = 30;
    item.size[1] = 20;
    item.minimal[0] = 10;
    item.minimal[1] = 25;
    item.border[0] = 1;
    item.border[1] = 2;
    item.collapsedSize[0] = 50;
    item.collapsedSize[1] = 6;
    EXPECT_EQ(MinimumExtents().Width(item), 10 + 2);  // weighted along x: its minimal width
    EXPECT_EQ(PreferredExtents().Width(item), 30 + 2);
    EXPECT_EQ(PreferredExtents().Height(item), 25 + 4);
    item.ratio[0] = 0;
    EXPECT_EQ(MinimumExtents().Width(item), 30 + 2);
    item.collapsed = true;  // preferred: keeps at least its width, takes its collapsed height
    EXPECT_EQ(PreferredExtents().Width(item), 50 + 2);
    EXPECT_EQ(PreferredExtents().Height(item), 6 + 4);
    EXPECT_EQ(MinimumExtents().Height(item), 6 + 4);
}

namespace {

TestItem Transposed(TestItem item)
{
    std::swap(item.resizable[0], item.resizable[1]);
    std::swap(item.ratio[0], item.ratio[1]);
    std::swap(item.border[0], item.border[1]);
    std::swap(item.size[0], item.size[1]);
    std::swap(item.minimal[0], item.minimal[1]);
    std::swap(item.maximal[0], item.maximal[1]);
    std::swap(item.collapsedSize[0], item.collapsedSize[1]);
    return item;
}

YRect Transposed(const YRect& r)
{
    return YRect{r.y0, r.x0, r.y1, r.x1};
}

}  // namespace

// Without the rules that only one direction has (collapsing, aspect keeping, caption strips), a
// row is a column turned on its side: the same controls transposed measure, need and get the
// same extents. Random lines from a fixed seed, so a failure repeats.
TEST(LinePlacement, ARowIsAColumnTurnedOnItsSide)
{
    std::mt19937 random(20261231);
    auto pick = [&random](int32_t low, int32_t high) {
        return std::uniform_int_distribution<int32_t>(low, high)(random);
    };
    for (int32_t round = 0; round < 300; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::vector<TestItem> column(size_t(pick(1, 6)));
        for (TestItem& item : column) {
            item.visible = pick(0, 5) != 0;
            item.plastic = pick(0, 3) == 0;
            item.resizableFlags = pick(0, 3);
            for (int32_t a = 0; a < 2; ++a) {
                item.resizable[a] = pick(0, 1) != 0;
                item.ratio[a] = pick(0, 2) == 0 ? 0 : pick(-20, 300);
                item.border[a] = pick(0, 3);
                item.size[a] = pick(0, 60);
                item.minimal[a] = pick(0, 40);
                item.maximal[a] = pick(0, 2) == 0 ? pick(5, 80) : item.maximal[a];
            }
            item.space = pick(0, 5);
        }
        std::vector<TestItem> row;
        for (const TestItem& item : column)
            row.push_back(Transposed(item));
        const int32_t gap = pick(0, 4);
        const bool reverse = pick(0, 1) != 0;
        LinePlacement columnLine = Line(column, gap, reverse);
        LinePlacement rowLine = Line(row, gap, reverse);
        const YRect rect{pick(-5, 5), pick(-5, 5), pick(10, 120), pick(10, 200)};

        LineSums columnSums, rowSums;
        const int32_t width = rect.x1 - rect.x0 + 1;
        ASSERT_EQ(columnLine.MeasureColumn(width, PreferredExtents(), columnSums),
                  rowLine.MeasureRow(width, PreferredExtents(), rowSums));
        EXPECT_EQ(columnSums.ratioSum, rowSums.ratioSum);
        EXPECT_EQ(columnSums.fixedSum, rowSums.fixedSum);
        EXPECT_EQ(columnSums.plasticWeightedSum, rowSums.plasticWeightedSum);
        EXPECT_EQ(columnSums.plasticFixedSum, rowSums.plasticFixedSum);
        for (const LayoutExtentQuery* query : {&PreferredExtents(), &MinimumExtents()})
            EXPECT_EQ(columnLine.ColumnMinimumLength(columnSums.fixedSum, columnSums.ratioSum, *query),
                      rowLine.RowMinimumLength(rowSums.fixedSum, rowSums.ratioSum, *query));

        const int32_t fixed = columnSums.plasticFixedSum + columnSums.fixedSum;
        columnLine.ArrangeColumn(rect, fixed, columnSums.ratioSum);
        rowLine.ArrangeRow(Transposed(rect), fixed, rowSums.ratioSum);
        for (size_t i = 0; i < column.size(); ++i) {
            EXPECT_EQ(column[i].size[1], row[i].size[0]) << "item " << i;
            ASSERT_EQ(column[i].placed.size(), row[i].placed.size()) << "item " << i;
            for (size_t k = 0; k < column[i].placed.size(); ++k)
                EXPECT_EQ(Transposed(column[i].placed[k]), row[i].placed[k]) << "item " << i;
        }
    }
}
