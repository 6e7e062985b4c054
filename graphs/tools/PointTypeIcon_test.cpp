#include "graphs/tools/PointTypeIcon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "dsp/envelope/YEnvelope.h"

namespace {

// The centres of every 3 × 3 block of full coverage: only a disc makes one (lines are at most
// two pixels wide where they are antialiased, and one where they are not).
std::vector<YPoint> FullBlocks(const PointTypeIcon& icon)
{
    std::vector<YPoint> centres;
    for (int32_t y = 1; y + 1 < icon.height; ++y)
        for (int32_t x = 1; x + 1 < icon.width; ++x) {
            bool full = true;
            for (int32_t dy = -1; dy <= 1 && full; ++dy)
                for (int32_t dx = -1; dx <= 1 && full; ++dx)
                    full = icon.At(x + dx, y + dy) == 255;
            if (full)
                centres.push_back(YPoint{x, y});
        }
    return centres;
}

TEST(PointTypeIcon, ADiscOfRadiusTwoCoversRowsOfThreeFiveFiveFiveThree)
{
    PointTypeIcon icon;
    icon.SetSize(9, 9);
    icon.Fill(0);
    icon.FillDisc(YPoint{4, 4}, 2, 255);
    const int32_t widths[] = {0, 0, 3, 5, 5, 5, 3, 0, 0};
    for (int32_t y = 0; y < 9; ++y) {
        int32_t covered = 0;
        for (int32_t x = 0; x < 9; ++x)
            covered += icon.At(x, y) != 0 ? 1 : 0;
        EXPECT_EQ(covered, widths[y]) << y;
    }
    // The middle rows are full to their ends; the outer rows by distance to the circle.
    for (int32_t x = 2; x <= 6; ++x)
        EXPECT_EQ(icon.At(x, 4), 255) << x;
    EXPECT_EQ(icon.At(4, 2), 255);
    EXPECT_EQ(icon.At(3, 2), int32_t(std::clamp(2 - std::sqrt(5.0) + 1, 0.0, 1.0) * 255) * 256 >> 8);
    // A disc across the mask's edge draws only its inside part; one wholly outside nothing.
    icon.Fill(0);
    icon.FillDisc(YPoint{0, 0}, 2, 255);
    EXPECT_EQ(icon.At(0, 0), 255);
    icon.Fill(0);
    icon.FillDisc(YPoint{-5, 20}, 2, 255);
    for (int32_t y = 0; y < 9; ++y)
        for (int32_t x = 0; x < 9; ++x)
            EXPECT_EQ(icon.At(x, y), 0);
}

TEST(PointTypeIcon, LinesAddTheirFractionsAndSaturate)
{
    PointTypeIcon icon;
    icon.SetSize(8, 8);
    icon.Fill(0);
    // On whole pixels a horizontal line covers its row alone.
    icon.DrawLine(YPointD{1, 3}, YPointD{6, 3}, 255);
    for (int32_t x = 1; x <= 6; ++x) {
        EXPECT_EQ(icon.At(x, 3), 255) << x;
        EXPECT_EQ(icon.At(x, 4), 0) << x;
    }
    // Half a pixel down it shares the coverage between two rows.
    icon.Fill(0);
    icon.DrawLine(YPointD{1, 3.5}, YPointD{6, 3.5}, 255);
    EXPECT_EQ(icon.At(3, 3), (((255 - 127) * 256) >> 8) * 256 >> 8);
    EXPECT_EQ(icon.At(3, 4), ((127 * 256) >> 8) * 256 >> 8);
    // Drawn twice the coverage saturates; a line running right to left draws nothing.
    icon.Fill(0);
    icon.DrawLine(YPointD{1, 3}, YPointD{6, 3}, 255);
    icon.DrawLine(YPointD{1, 3}, YPointD{6, 3}, 255);
    EXPECT_EQ(icon.At(2, 3), 255);
    icon.Fill(0);
    icon.DrawLine(YPointD{6, 2}, YPointD{1, 2}, 255);
    EXPECT_EQ(icon.At(3, 2), 0);
    // Vertical lines run either way; a line far outside the mask draws nothing.
    icon.DrawLine(YPointD{2, 6}, YPointD{2, 1}, 255);
    for (int32_t y = 1; y <= 6; ++y)
        EXPECT_EQ(icon.At(2, y), 255) << y;
    icon.Fill(0);
    icon.DrawLine(YPointD{-100, -50}, YPointD{-10, -50}, 255);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x)
            EXPECT_EQ(icon.At(x, y), 0);
}

TEST(PointTypeIcon, DiscsMarkTheMiddleOfTheCurvedTypesAndTheControlPointOfFreeOne)
{
    struct Case {
        int32_t type;
        bool middleDisc;   // at x = 24
        bool controlDisc;  // at (45, 37)
    };
    const Case cases[] = {
        {EnvelopeMode1, true, false},    {EnvelopeMode2, true, false},    {EnvelopeMode3, true, false},
        {EnvelopeFree1, false, true},    {EnvelopeDouble1, true, false},  {EnvelopeDouble2, true, false},
        {EnvelopeSmooth1, false, false}, {EnvelopeSmooth2, false, false}, {EnvelopeStairs, false, false},
        {EnvelopePulses, false, false},  {EnvelopeSaw, false, false},     {EnvelopeTriangles, false, false},
        {EnvelopeSines, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        PointTypeIcon icon;
        icon.Draw(c.type);
        ASSERT_EQ(icon.width, 48);
        ASSERT_EQ(icon.height, 48);
        const std::vector<YPoint> blocks = FullBlocks(icon);
        bool middle = false, control = false;
        for (const YPoint& b : blocks) {
            middle = middle || b.x == 24;
            control = control || (b.x == 45 && b.y == 37);
            EXPECT_TRUE((b.x >= 23 && b.x <= 25) || (b.x >= 44 && b.x <= 46)) << b.x << ", " << b.y;
        }
        EXPECT_EQ(middle, c.middleDisc);
        EXPECT_EQ(control, c.controlDisc);
        // Every type draws from the bottom-left corner (pen at 3, 45) toward the top right.
        EXPECT_GT(icon.At(3, 45) + icon.At(4, 45) + icon.At(4, 44), 0);
    }
}

TEST(PointTypeIcon, AnUnknownTypeLeavesTheIconCleared)
{
    PointTypeIcon icon;
    icon.Draw(13);
    ASSERT_EQ(icon.width, 48);
    for (int32_t y = 0; y < 48; ++y)
        for (int32_t x = 0; x < 48; ++x)
            ASSERT_EQ(icon.At(x, y), 0);
}

}  // namespace
