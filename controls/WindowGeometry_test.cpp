#include "controls/WindowGeometry.h"

#include <gtest/gtest.h>

TEST(WindowGeometry, FitRectIntoArea)
{
    const YRect area{0, 0, 1919, 1039};
    struct Case {
        YRect rect;
        bool cut;
        YRect expected;
    } cases[] = {
        {{100, 100, 499, 399}, false, {100, 100, 499, 399}},          // inside: unchanged
        {{1800, 1000, 2099, 1199}, false, {1620, 840, 1919, 1039}},   // beyond the far edges: moved back
        {{-50, -20, 249, 179}, false, {0, 0, 299, 199}},              // before the near edges: moved in
        {{-100, 10, 2099, 109}, false, {0, 10, 2199, 109}},           // wider: starts at the near edge
        {{-100, 10, 2099, 109}, true, {0, 10, 1919, 109}},            // and is cut to the area
        {{5000, 5000, 5799, 5599}, true, {1120, 440, 1919, 1039}},    // a vanished monitor's place
        {{2147483000, 0, 2147483647, 9}, false, {1272, 0, 1919, 9}},  // no overflow near the limits
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitRectIntoArea(c.rect, area, c.cut), c.expected) << c.rect.x0 << "," << c.rect.y0;
}

TEST(WindowGeometry, CenteredPositionTruncatesAndStaysOnScreen)
{
    EXPECT_EQ(CenteredPosition(YRect{0, 0, 1919, 1039}, YPoint{801, 601}), (YPoint{559, 219}));
    EXPECT_EQ(CenteredPosition(YRect{100, 100, 299, 199}, YPoint{1000, 1000}), (YPoint{0, 0}));
}

TEST(WindowGeometry, RoundUpToStep)
{
    EXPECT_EQ(RoundUpToStep(801, 8), 808);
    EXPECT_EQ(RoundUpToStep(800, 8), 800);
    EXPECT_EQ(RoundUpToStep(801, 1), 801);
    EXPECT_EQ(RoundUpToStep(801, 0), 801);
}

TEST(WindowGeometry, BorderBandIsFullOnlyNearTheCorners)
{
    // A 400 x 300 window with a 24-pixel border: 6 pixels along the edges.
    struct Case {
        YPoint point;
        bool resizableX, resizableY, hosted;
        uint8_t expected;
    } cases[] = {
        {{390, 290}, true, true, false, DragEdgeRight | DragEdgeBottom},  // corner: full width
        {{380, 150}, true, true, false, 0},                               // 20 from the edge: outside the band
        {{396, 150}, true, true, false, DragEdgeRight},                   // within the quarter band
        {{3, 150}, true, true, false, DragEdgeLeft},
        {{3, 150}, true, true, true, 0},                   // hosted: no left edge
        {{10, 10}, true, true, true, 0},                   // nor top
        {{396, 296}, false, true, false, DragEdgeBottom},  // only the resizable axis
        {{200, 150}, true, true, false, 0},
    };
    for (const Case& c : cases) {
        BorderHitInput input{c.point, {400, 300}, 24, c.resizableX, c.resizableY, c.hosted};
        EXPECT_EQ(BorderEdgesAt(input), c.expected) << c.point.x << "," << c.point.y;
    }
}

TEST(WindowGeometry, DragAxisKeepsTheFarEdgeOfANearEdgeDrag)
{
    // A window at 100, 300 wide (right edge 399), minimum 200, maximum 360.
    struct Case {
        int32_t point;
        bool nearEdge, farEdge, resizable;
        DragAxis expected;
    } cases[] = {
        {20, true, false, true, {120, 280}},    // the left edge follows the mouse
        {150, true, false, true, {200, 200}},   // past the minimum: the right edge stays at 399
        {-100, true, false, true, {40, 360}},   // past the maximum: the right edge stays too
        {250, false, true, true, {100, 310}},   // right edge: offset 60 + 250
        {400, false, true, true, {100, 360}},   // capped by the maximum
        {250, false, true, false, {100, 200}},  // not resizable: the minimum
        {0, false, false, true, {100, 300}},    // the axis is not dragged
    };
    for (const Case& c : cases) {
        DragAxisInput input{100, 300, c.point, 60, c.nearEdge, c.farEdge, 200, 360, c.resizable};
        DragAxis axis = ComputeDragAxis(input);
        EXPECT_EQ(axis.position, c.expected.position) << c.point;
        EXPECT_EQ(axis.length, c.expected.length) << c.point;
    }
}
