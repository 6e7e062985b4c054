/*
 * Checks the arithmetic of the corner, overlay and absolute layouts with small numbers that can be
 * followed by hand. Arranging is compared as inclusive rectangles, and measuring through
 * accumulators that start fresh in each test. The overlay test uses the test items to see which
 * control was placed and where.
 */
#include "controls/layouts/FrameLayouts.h"

#include <gtest/gtest.h>

#include <vector>

#include "controls/layouts/LayoutTestItems.h"
#include "core/YException.h"
#include "core/testsupport/TextConversions.h"

using namespace layouttest;

TEST(FrameLayouts, CornerTargets)
{
    EXPECT_EQ(ParseCornerTarget("corner0"), CornerTopLeft);
    EXPECT_EQ(ParseCornerTarget("CORNER3"), CornerBottomRight);
    EXPECT_EQ(ParseCornerTarget("Top"), EdgeTop);
    EXPECT_EQ(ParseCornerTarget("bottom"), EdgeBottom);
    // An empty text, a number past the last corner and an unknown word all have to throw; reaching
    // the line after the call records a failure.
    for (const char* bad : {"", "corner4", "middle"}) {
        try {
            ParseCornerTarget(YString::FromLatin1(bad));
            ADD_FAILURE() << bad;
        } catch (const YException& e) {
            EXPECT_EQ(testsupport::Utf8(e.message), "Invalid target for corner layout.");
        }
    }
}

TEST(FrameLayouts, ALoneCornerAndTheInnerArea)
{
    // A control of minimal size 20 x 10 in corner 0 and nothing else.
    const CornerFrame frame =
        ComputeCornerFrame({5, 7, 204, 106}, {20, 10, 0, 0, 0, 0}, {true, false, false, false}, 3);
    EXPECT_EQ(frame.corners[0], (YRect{5, 7, 24, 16}));
    // The gap is added on the left and top only, as the right and bottom edges have no thickness.
    EXPECT_EQ(frame.inner, (YRect{5 + 20 + 3, 7 + 10 + 3, 204, 106}));
    EXPECT_EQ(frame.edges[1], (YRect{28, 7, 204, 16}));  // the top edge keeps clear of corner 0
    EXPECT_EQ(frame.edges[0], (YRect{5, 20, 24, 106}));

    LayoutAccumulators a;
    a.flexibleWidth = 100;
    // Set to a nonzero value so that the check for 0 below proves the margin was cleared.
    a.marginLeft = 2;
    // The fixed extents are 20 + 3 and 10 + 3. The width left is 100 - 23 = 77, already above the
    // length of 50, while the height left is 0 and rises to 4.
    MeasureCornerFrame({20, 10, 0, 0, 50, 4}, {true, false, false, false}, 3, a);
    EXPECT_EQ(a.fixedWidth, 23);
    EXPECT_EQ(a.fixedHeight, 13);
    EXPECT_EQ(a.flexibleWidth, 77);
    EXPECT_EQ(a.flexibleHeight, 4);
    EXPECT_EQ(a.marginLeft, 0);
}

TEST(FrameLayouts, OverlaysShowTheFirstVisibleAndMeasureTheLargest)
{
    std::vector<TestItem> items(3);
    // Only the middle item is visible, yet the hidden ones supply the largest width, the largest
    // height and both flags. The measured size therefore does not change when another item is
    // shown.
    items[0].visible = false;
    items[2].visible = false;
    items[0].size[0] = 80;
    items[0].ratio[0] = 0;
    items[2].minimal[1] = 40;
    items[0].resizableFlags = 1;
    items[1].resizableFlags = 0;
    items[2].resizableFlags = 2;
    std::vector<LayoutItem*> list = {&items[0], &items[1], &items[2]};
    EXPECT_EQ(ArrangeOverlay(list, {0, 0, 99, 99}), YRect{});
    EXPECT_EQ(Last(items[1]), (YRect{0, 0, 99, 99}));
    // The hidden first item comes earlier in the list but must not be given a rectangle.
    EXPECT_TRUE(items[0].placed.empty());
    LayoutAccumulators a;
    MeasureOverlay(list, a, MinimumExtents());
    EXPECT_EQ(a.flexibleWidth, 80);
    EXPECT_EQ(a.flexibleHeight, 40);
    // 1 | 0 | 2 gives 3.
    EXPECT_EQ(GetOverlayResizableFlags(list), 3);

    items[1].visible = false;
    // With nothing visible, or no items at all, the area comes back whole for the next layout.
    EXPECT_EQ(ArrangeOverlay(list, {0, 0, 9, 9}), (YRect{0, 0, 9, 9}));
    EXPECT_EQ(ArrangeOverlay({}, {1, 1, 9, 9}), (YRect{1, 1, 9, 9}));
}

TEST(FrameLayouts, AbsoluteBorders)
{
    EXPECT_EQ(ArrangeAbsolute({0, 0, 99, 49}, 10, 0, 10, 0), (YRect{10, 0, 89, 49}));
    // Narrower than its borders: right stays at left.
    EXPECT_EQ(ArrangeAbsolute({0, 0, 15, 49}, 10, 5, 10, 60), (YRect{10, 5, 10, 5}));
    LayoutAccumulators a;
    // The flexible width is first raised to 20 for the top strip and then loses the same 20 to the
    // left strip, so it ends at 0.
    MeasureAbsolute(20, 0, 0, a);
    EXPECT_EQ(a.fixedWidth, 20);
    EXPECT_EQ(a.fixedHeight, 0);
    EXPECT_EQ(a.flexibleWidth, 0);
}
