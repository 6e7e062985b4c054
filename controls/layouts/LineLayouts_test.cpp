/*
 * Drives the side strip and the stack line with test controls, then compares the rectangles the
 * controls were given, the area handed back and the accumulators. Controls are linked into a
 * LinePlacement through pointers, so a test can change an item afterwards and reuse the same line.
 * A side strip passes on what it leaves of the area, while a stack passes on the empty rectangle.
 * The expected numbers depend on inclusive rectangle ends and on the gap given to Line.
 */
#include "controls/layouts/LineLayouts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/layouts/LayoutTestItems.h"
#include "core/YException.h"
#include "core/testsupport/TextConversions.h"

using namespace layouttest;

namespace {

// Compares field by field, so a field added to LayoutAccumulators must be added here too, or the
// checks that a call changed nothing would miss it.
bool SameAccumulators(const LayoutAccumulators& a, const LayoutAccumulators& b)
{
    return a.fixedWidth == b.fixedWidth && a.fixedHeight == b.fixedHeight && a.flexibleWidth == b.flexibleWidth &&
           a.flexibleHeight == b.flexibleHeight && a.marginLeft == b.marginLeft && a.marginTop == b.marginTop &&
           a.marginRight == b.marginRight && a.marginBottom == b.marginBottom;
}

}  // namespace

TEST(LineLayouts, SideStripsTakeTheirThicknessFromTheArea)
{
    struct Case {
        int32_t side;
        YRect strip0;  // the first control's rectangle
        YRect rest;
    };
    // Both ends count, so this is 100 by 403 px. The left strip is 20 wide (0 to 19), the gap
    // takes column 20, and the rest starts at 21.
    const YRect area{0, 0, 99, 402};
    for (const Case& c : {
             Case{SideLeft, {0, 0, 19, 99}, {21, 0, 99, 402}},
             Case{SideRight, {80, 0, 99, 99}, {0, 0, 78, 402}},
             Case{SideTop, {0, 0, 23, 9}, {0, 11, 99, 402}},
             Case{SideBottom, {0, 393, 23, 402}, {0, 0, 99, 391}},
         }) {
        std::vector<TestItem> items(2);
        items[0].size[0] = 20;
        items[0].size[1] = 10;
        items[1].size[0] = 15;
        items[1].size[1] = 8;
        // Weights are set along both axes because the strip runs along y at the left and right but
        // along x at the top and bottom. There, 99 px are free after the gap and the first control
        // gets 100 × 99 / 400 = 24, hence x 0 to 23.
        items[1].ratio[1] = 300;
        items[1].ratio[0] = 300;
        LinePlacement line = Line(items, 1);
        EXPECT_EQ(ArrangeSideStrip(line, c.side, area), c.rest) << c.side;
        EXPECT_EQ(Last(items[0]), c.strip0) << c.side;
    }
    // The left strip of 100 and 300 in 403 px: 100 and 302 high.
    std::vector<TestItem> items(2);
    items[1].ratio[1] = 300;
    // Only the first control has a width; the second still comes out 20 wide, because controls
    // span the strip's full thickness.
    items[0].size[0] = 20;
    LinePlacement line = Line(items, 1);
    ArrangeSideStrip(line, SideLeft, area);
    EXPECT_EQ(Last(items[1]), (YRect{0, 101, 19, 402}));
}

TEST(LineLayouts, StripsWithoutVisibleControlsAndBadSides)
{
    std::vector<TestItem> hidden(2);
    for (TestItem& item : hidden) {
        item.visible = false;
        item.size[0] = 30;
    }
    LinePlacement line = Line(hidden, 4);
    const YRect area{0, 0, 99, 99};
    LayoutAccumulators a;
    // A non-zero start value reveals a measure that clears or reduces the field although no
    // control is visible.
    a.flexibleWidth = 7;
    const LayoutAccumulators before = a;
    EXPECT_EQ(ArrangeSideStrip(line, SideLeft, area), area);
    MeasureSideStrip(line, SideTop, a, MinimumExtents());
    EXPECT_TRUE(SameAccumulators(a, before));

    std::vector<TestItem> one(1);
    LinePlacement bad = Line(one, 1);
    for (const std::function<void()>& call : std::vector<std::function<void()>>{
             [&] { ArrangeSideStrip(bad, 7, area); }, [&] { MeasureSideStrip(bad, 7, a, MinimumExtents()); }}) {
        try {
            call();
            ADD_FAILURE() << "nothing thrown";
        } catch (const YException& e) {
            EXPECT_EQ(testsupport::Utf8(e.message), "Invalid side-layout direction.");
        }
    }
    EXPECT_TRUE(SameAccumulators(a, before));
    // With an empty list the same bad side code is accepted and the area comes back whole.
    LinePlacement empty;
    EXPECT_EQ(ArrangeSideStrip(empty, 7, area), area);
}

TEST(LineLayouts, SideMeasuresRecordTheirTrailingGapAsMargin)
{
    std::vector<TestItem> items(2);
    items[0].minimal[0] = 20;  // weighted along x: the minimum takes its minimal width
    // Weight 0 along y makes this control fixed in the strip's direction, so its height of 10
    // counts directly.
    items[0].ratio[1] = 0;
    items[0].size[1] = 10;
    items[1].minimal[1] = 30;
    LinePlacement line = Line(items, 3);
    LayoutAccumulators a;
    MeasureSideStrip(line, SideLeft, a, MinimumExtents());
    EXPECT_EQ(a.fixedWidth, 23);
    EXPECT_EQ(a.flexibleWidth, 0);
    EXPECT_EQ(a.marginLeft, 3);  // an owner without client content drops the gap again
    EXPECT_EQ(a.marginRight, 0);
    // 10 + two gaps, less the trailing one, plus the weighted control's 30 at its full weight.
    EXPECT_EQ(a.flexibleHeight, 10 + 6 - 3 + 30);

    // With 100 already required inside, the strip's 20 + 3 is deducted from it, leaving 77. The
    // gap is used up there, so no margin is recorded.
    LayoutAccumulators roomy;
    roomy.flexibleWidth = 100;
    MeasureSideStrip(line, SideRight, roomy, MinimumExtents());
    EXPECT_EQ(roomy.flexibleWidth, 77);
    EXPECT_EQ(roomy.marginRight, 0);
}

TEST(LineLayouts, StacksTakeTheWholeArea)
{
    std::vector<TestItem> items(3);
    LinePlacement line = Line(items, 1);
    EXPECT_EQ(ArrangeStackLine(line, StackVertical, {0, 0, 9, 300}), YRect{});
    // Two inner gaps leave 299 of 301 px. The first share is 100 × 299 / 300 = 99, then 200 px
    // remain for two equal weights, 100 each.
    EXPECT_EQ(Last(items[0]), (YRect{0, 0, 9, 98}));
    EXPECT_EQ(Last(items[1]), (YRect{0, 100, 9, 199}));
    EXPECT_EQ(Last(items[2]), (YRect{0, 201, 9, 300}));
    // Even an empty stack leaves nothing, whereas an empty side strip returns its area.
    LinePlacement empty;
    EXPECT_EQ(ArrangeStackLine(empty, StackHorizontal, {0, 0, 9, 9}), YRect{});

    // The minimal width is the widest control plus one gap; the length counts weighted plastic
    // controls too.
    std::vector<TestItem> measured(2);
    measured[0].minimal[0] = 40;
    measured[0].minimal[1] = 12;
    measured[0].ratio[1] = 0;
    measured[1].plastic = true;
    measured[1].minimal[0] = 30;
    LinePlacement column = Line(measured, 2);
    LayoutAccumulators a;
    a.marginLeft = 5;
    MeasureStackLine(column, StackVertical, a, MinimumExtents());
    EXPECT_EQ(a.fixedWidth, 42);
    // Measuring stores the plastic control's computed height as its size, so the measure has a
    // side effect on the items.
    EXPECT_EQ(measured[1].size[1], 20);  // half of the 40 px column
    EXPECT_EQ(a.flexibleHeight, 20 + 12 + 4 - 2);
    EXPECT_EQ(a.marginLeft, 0);

    for (TestItem& item : measured)
        item.visible = false;
    // Without visible controls the margin is still cleared, but the fixed width already collected
    // stays.
    LayoutAccumulators hiddenOnly;
    hiddenOnly.marginTop = 4;
    hiddenOnly.fixedWidth = 9;
    MeasureStackLine(column, StackVertical, hiddenOnly, MinimumExtents());
    EXPECT_EQ(hiddenOnly.marginTop, 0);
    EXPECT_EQ(hiddenOnly.fixedWidth, 9);

    // A control as wide as the whole coordinate range (a list of countless columns): the sums
    // stop at its end, in both directions.
    for (const int32_t orientation : {StackVertical, StackHorizontal}) {
        std::vector<TestItem> huge(1);
        huge[0].minimal[0] = huge[0].minimal[1] = INT32_MAX;
        LinePlacement line = Line(huge, 2);
        LayoutAccumulators whole;
        // Starting at 7 pushes the sum past the int32_t range once the huge extent is added, so
        // wrapping instead of clamping would show.
        whole.fixedWidth = whole.fixedHeight = 7;
        MeasureStackLine(line, orientation, whole, MinimumExtents());
        EXPECT_EQ(orientation == StackVertical ? whole.fixedWidth : whole.fixedHeight, INT32_MAX) << orientation;
        EXPECT_GE(orientation == StackVertical ? whole.flexibleHeight : whole.flexibleWidth, 0) << orientation;
    }
}

TEST(LineLayouts, ResizableFlagsFollowTheWeightedControls)
{
    std::vector<TestItem> items(2);
    // Each control is resizable along just the axis where its weight is 0, so neither the flag nor
    // the weight alone may set a bit.
    items[0].ratio[0] = 0;
    items[0].resizableFlags = 1;
    items[1].ratio[1] = 0;
    items[1].resizableFlags = 2;
    LinePlacement line = Line(items, 1);
    EXPECT_EQ(GetSideStripResizableFlags(line, SideTop), 0);   // the x-resizable one is fixed along x
    EXPECT_EQ(GetSideStripResizableFlags(line, SideLeft), 0);  // the y-resizable one is fixed along y
    EXPECT_EQ(GetStackLineResizableFlags(line), 0);
    items[0].ratio[0] = 100;
    items[1].ratio[1] = 100;
    EXPECT_EQ(GetSideStripResizableFlags(line, SideBottom), 1);
    EXPECT_EQ(GetSideStripResizableFlags(line, SideRight), 2);
    // An unknown side gives 0 here instead of the exception that arranging and measuring throw.
    EXPECT_EQ(GetSideStripResizableFlags(line, 9), 0);
    EXPECT_EQ(GetStackLineResizableFlags(line), 3);
}
