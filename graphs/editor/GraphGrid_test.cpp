/*
 * Checks the graph grid from three sides: the choice of step sizes, the ticks the builders
 * produce, and the labels and small lines laid out for a view. The builder tests read items by
 * index, so they pin down order and count as well as level, position and label. The layout tests
 * share a fixture whose Compute fills one label list, which helper methods turn into plain texts
 * and numbers to compare.
 */
#include "graphs/editor/GraphGrid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/testsupport/TextConversions.h"
#include "graphics/text/StmlTestHelpers.h"
#include "text/NumberText.h"

using testsupport::Utf8;

namespace {

// Reads without taking the grid's lock, which is enough here because each test builds and reads
// its grids on one thread.
std::string LabelOf(const GraphGrid& grid, int32_t i)
{
    return Utf8(grid.GetItem(i).label.GetText());
}

TEST(GraphGridSteps, ExamplesAndFixedChoices)
{
    struct Case {
        int32_t total;
        GridSteps steps;
    };
    // 24 shows the divisor search: 5 and 10 do not divide it, 6 does and gives 4, then 4 divided
    // by 4 gives 1, which stays 1. 96 goes to 16, 2 and 1 by way of 6, 8 and 2. No divisor fits
    // 127, so all three steps stay at the total.
    const Case cases[] = {
        {-5, {1, 1, 1}},     {9, {1, 1, 1}},    {10, {2, 1, 1}},    {12, {2, 1, 1}},      {16, {2, 1, 1}},
        {20, {5, 1, 1}},     {24, {4, 1, 1}},   {25, {5, 1, 1}},    {40, {8, 1, 1}},      {50, {10, 2, 1}},
        {60, {20, 5, 1}},    {90, {18, 3, 1}},  {96, {16, 2, 1}},   {100, {20, 5, 1}},    {120, {24, 4, 1}},
        {180, {60, 10, 2}},  {200, {40, 8, 1}}, {360, {72, 12, 2}}, {1000, {200, 40, 8}}, {127, {127, 127, 127}},
        {500, {100, 20, 4}},
    };
    for (const Case& c : cases) {
        const GridSteps s = ComputeGridSteps(c.total);
        EXPECT_EQ(s, c.steps) << c.total << " gave " << s.s1 << ", " << s.s2 << ", " << s.s3;
    }
}

TEST(GraphGridBuilders, PercentNumbersStepsAndBarsGiveTheirTicksAndLevels)
{
    GraphGrid grid;
    grid.BuildGraphGrid(0, 100, 100);
    ASSERT_EQ(grid.GetCount(), 101);
    for (int32_t t = 0; t <= 100; ++t) {
        const GraphGridItem& item = grid.GetItem(t);
        EXPECT_EQ(LabelOf(grid, t), std::to_string(t) + "%");
        EXPECT_DOUBLE_EQ(item.value, t / 100.0);
        // The coarsest match wins: 40 is a multiple of both 20 and 5 and gets level 1, 35 gets
        // level 2 and 37 gets level 3.
        const int expected = t % 100 == 0 ? 0 : t % 20 == 0 ? 1 : t % 5 == 0 ? 2 : 3;
        EXPECT_EQ(item.level, expected) << t;
    }

    // Negative ranges: positions over the range, levels from the tick's own value.
    grid.BuildNumbers(-100, 100, 50);
    // A total of 50 has the steps 10, 2 and 1, so the ticks advance by 1 and item i stands for the
    // number i - 100.
    ASSERT_EQ(grid.GetCount(), 201);
    EXPECT_EQ(LabelOf(grid, 0), "-100");
    EXPECT_EQ(grid.GetItem(50).level, 0) << "-50 is a multiple of the total";
    EXPECT_EQ(grid.GetItem(60).level, 1) << "-40";
    EXPECT_EQ(grid.GetItem(62).level, 2) << "-38";
    EXPECT_EQ(grid.GetItem(63).level, 3) << "-37";
    EXPECT_DOUBLE_EQ(grid.GetItem(100).value, 0.5);

    grid.BuildSteps(0, 16, 16);
    ASSERT_EQ(grid.GetCount(), 17);
    for (int32_t t = 0; t < 16; ++t)
        EXPECT_EQ(LabelOf(grid, t), std::to_string(t));
    // The numbered ticks stop at 15; the closing tick marks the end of the last step and has no
    // number of its own.
    EXPECT_EQ(LabelOf(grid, 16), "");
    EXPECT_EQ(grid.GetItem(16).value, 1);
    EXPECT_EQ(grid.GetItem(16).level, 0);

    GraphGrid bars(GraphGridContent::BarsAndBeats);
    ASSERT_EQ(bars.GetCount(), 17);
    const char* expected[] = {"1",   "1.2", "1.3", "1.4", "2",   "2.2", "2.3", "2.4", "3",
                              "3.2", "3.3", "3.4", "4",   "4.2", "4.3", "4.4", ""};
    for (int32_t k = 0; k < 17; ++k) {
        EXPECT_EQ(LabelOf(bars, k), expected[k]);
        EXPECT_DOUBLE_EQ(bars.GetItem(k).value, k / 16.0);
        EXPECT_EQ(bars.GetItem(k).level, (k % 4 == 0 || k == 16) ? 0 : 1) << k;
    }
}

TEST(GraphGridBuilders, TimeGridsTakeTheMillisecondOrTheStepPath)
{
    // 0 to 2 s by 0.5 s: whole milliseconds with S = 500, steps (100, 20, 4) and short labels.
    GraphGrid grid;
    grid.BuildTime(0, 2, 0.5, GraphGrid::TimeLabelEndIsEnd);
    // 2000 ms in steps of 4 ms are 500 intervals and so 501 ticks, and item i stands for 4 * i ms.
    ASSERT_EQ(grid.GetCount(), 501);
    // These items are the times 0, 4, 100, 500, 1000 and 2000 ms, which have the levels 0, 3, 1,
    // 0, 0 and 0.
    for (int32_t i : {0, 1, 25, 125, 250, 500}) {
        const int32_t t = 4 * i;
        EXPECT_EQ(LabelOf(grid, i), Utf8(FormatMilliseconds(t, true)));
        EXPECT_DOUBLE_EQ(grid.GetItem(i).value, t / 2000.0);
        const int expected = t % 500 == 0 ? 0 : t % 100 == 0 ? 1 : t % 20 == 0 ? 2 : 3;
        EXPECT_EQ(grid.GetItem(i).level, expected) << t;
    }

    // A label end before the end: positions run to the label end.
    grid.BuildTime(0, 2, 0.5, 1);
    ASSERT_EQ(grid.GetCount(), 251);
    // Positions are fractions of the label end, not of the 2 s range: the tick at 1000 ms lies at
    // 1, not at 0.5.
    EXPECT_DOUBLE_EQ(grid.GetItem(250).value, 1);
    // A label end off the millisecond grid: ticks up to its nearest millisecond.
    grid.BuildTime(0, 2, 0.5, 1.0004);
    ASSERT_EQ(grid.GetCount(), 251);
    // The tick is rounded to 1000 ms but the divisor keeps the exact label end of 1000.4 ms, so
    // the last tick stops just short of 1.
    EXPECT_DOUBLE_EQ(grid.GetItem(250).value, 1000 / 1000.4);

    // Long labels from 10 s on; S = 5000 ticks by 40 ms.
    grid.BuildTime(0, 20, 5, GraphGrid::TimeLabelEndIsEnd);
    ASSERT_EQ(grid.GetCount(), 501);
    // 5000 divides into 1000, 200 and 40, so item 25 is at 25 * 40 = 1000 ms. It has the long form
    // although it is itself below 10 s: the form follows the range, not the single tick.
    EXPECT_EQ(LabelOf(grid, 25), Utf8(FormatMilliseconds(1000, false)));

    // Half a millisecond is off the grid: ticks by the step itself, all level 0.
    grid.BuildTime(0, 0.002, 0.0005, GraphGrid::TimeLabelEndIsEnd);
    ASSERT_EQ(grid.GetCount(), 5);
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_DOUBLE_EQ(grid.GetItem(i).value, i / 4.0);
        EXPECT_EQ(grid.GetItem(i).level, 0);
        // In the default rounding mode lrint takes halves to the even number, so the ticks at 0,
        // 0.5, 1, 1.5 and 2 ms are labelled as 0, 0, 1, 2 and 2 ms. Neighbouring ticks can share a
        // text while their positions differ.
        EXPECT_EQ(LabelOf(grid, i), Utf8(FormatMilliseconds(int32_t(std::lrint(i * 0.5)), true)));
    }
}

TEST(GraphGridBuilders, RangesThatCannotMakeAGridLeaveItEmptyAndLargeOnesAreLimited)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    enum Builder { Percent, Numbers, Steps, Time };
    struct Case {
        Builder builder;
        double a, b, c;
        int32_t count;  // -1: at most MaxItems, at least 2
    };
    // A total of 0 or below still builds, because the steps are then all 1: 0 to 10 gives 11
    // ticks. In the case of 600 s by 0.1 s the steps are 20, 5 and 1 ms; they would give 30001,
    // 120001 and 600001 ticks, so the builder advances by the whole 100 ms and gets 6001.
    const Case cases[] = {
        {Percent, 0, 0, 20, 0},     {Percent, 5, 5, 0, 0},           {Percent, 0, 100, 100, 101},
        {Percent, 10, 0, 10, 0},    {Percent, nan, 100, 100, 0},     {Numbers, 0, inf, 10, 0},
        {Numbers, 0, 10, nan, 0},   {Numbers, 0, 10, 0, 11},         {Numbers, 0, 10, -3, 11},
        {Steps, 0, 0, 4, 0},        {Percent, -1e12, 1e12, 100, -1}, {Numbers, 0, 100000, 7, -1},
        {Steps, 0, 1000000, 1, -1}, {Time, 0, inf, 0.1, 0},          {Time, 0, 600, 0.1, 6001},
        {Time, 0, 1, 0, 0},         {Time, 0, 1, -0.5, 0},           {Time, 1, 1, 0.1, 0},
        {Time, 0, 1e6, 0.0003, -1}, {Time, nan, 1, 0.1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.builder) << ": " << c.a << ", " << c.b << ", " << c.c);
        GraphGrid grid;
        // The grid starts with 11 items, so a count of 0 afterwards shows that a refused range
        // also removes the old ticks.
        grid.BuildGraphGrid(0, 10, 10);
        switch (c.builder) {
        case Percent: grid.BuildGraphGrid(c.a, c.b, c.c); break;
        case Numbers: grid.BuildNumbers(c.a, c.b, c.c); break;
        case Steps: grid.BuildSteps(c.a, c.b, c.c); break;
        case Time: grid.BuildTime(c.a, c.b, c.c, GraphGrid::TimeLabelEndIsEnd); break;
        }
        if (c.count >= 0) {
            EXPECT_EQ(grid.GetCount(), c.count);
        } else {
            EXPECT_LE(grid.GetCount(), GraphGrid::MaxItems);
            EXPECT_GE(grid.GetCount(), 2);
        }
        if (grid.GetCount() == 0)
            continue;
        EXPECT_EQ(grid.GetItem(0).value, 0);
        EXPECT_LE(grid.GetItem(grid.GetCount() - 1).value, 1);
        // Strict growth rules out two ticks at one position, which matters where the numbers are
        // rounded to integers or, as with 1e12, do not fit 32 bits. The assertions end the test at
        // the first bad item instead of reporting thousands.
        for (int32_t i = 0; i < grid.GetCount(); ++i) {
            ASSERT_TRUE(std::isfinite(grid.GetItem(i).value));
            if (i > 0) {
                ASSERT_LT(grid.GetItem(i - 1).value, grid.GetItem(i).value);
            }
        }
    }

    // Ten minutes at 0.1 s: ticks every 100 ms (the step itself, main ticks), from 0 to 1.
    GraphGrid grid;
    grid.BuildTime(0, 600, 0.1, GraphGrid::TimeLabelEndIsEnd);
    EXPECT_DOUBLE_EQ(grid.GetItem(6000).value, 1);
    EXPECT_EQ(grid.GetItem(1).level, 0);
    EXPECT_EQ(LabelOf(grid, 6000), Utf8(FormatMilliseconds(600000, false)));
    // A limited percent grid keeps the levels of its ticks: advancing by multiples of 100 from
    // 0 keeps them main ticks.
    grid.BuildGraphGrid(0, 1e7, 100);
    // Even an advance of 100 would give 100001 ticks, so the builder has to go on to larger
    // multiples of the total.
    ASSERT_LE(grid.GetCount(), GraphGrid::MaxItems);
    for (int32_t i = 0; i < grid.GetCount(); ++i)
        ASSERT_EQ(grid.GetItem(i).level, 0);
}

TEST(GraphGridBuilders, AddLineKeepsPositionOrderAndSharesTheLabel)
{
    GraphGrid grid;
    YTextPainterPtr a = MakeTextPainter("a", TextLayout::Left), b = MakeTextPainter("b", TextLayout::Left),
                    c = MakeTextPainter("c", TextLayout::Left);
    grid.AddLine(0.5, a);
    grid.AddLine(1, b);
    // The smallest position comes last, so this call has to insert in front of both existing items
    // instead of appending.
    grid.AddLine(0, c);
    ASSERT_EQ(grid.GetCount(), 3);
    EXPECT_EQ(LabelOf(grid, 0), "c");
    EXPECT_EQ(LabelOf(grid, 1), "a");
    EXPECT_EQ(LabelOf(grid, 2), "b");
    EXPECT_EQ(a.GetReferenceCount(), 2) << "the grid holds a reference";
    EXPECT_EQ(grid.GetItem(0).level, 0);
    grid.Clear();
    // Clearing must also release the painters, which leaves the local variable as the one holder.
    EXPECT_EQ(a.GetReferenceCount(), 1);
}

class GraphAxisTicksTest : public stmltest::StmlTest {
protected:
    // Labels without borders: extents are the texts' own.
    void SetUp() override
    {
        // The base set-up runs first, so that nothing it puts into the drawer's metrics can bring
        // back the borders erased below.
        StmlTest::SetUp();
        drawer.metrics.erase(StyleMetric::XBorderInYContent);
        drawer.metrics.erase(StyleMetric::YBorderInYContent);
    }
    bool Compute(GraphGrid& grid, const YRect& rect, double vs, double ve,
                 AxisOrientation orientation = AxisOrientation::Horizontal, GraphTickOptions options = {})
    {
        // The font is fixed to the small one, which lets the vertical test compare a label's
        // extent with the line height of that font.
        return grid.ComputeAxisTicks(drawer, rect, orientation, labels, options, vs, ve, StyleFont::Small);
    }
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (int32_t i = 0; i < labels.labels.GetCount(); ++i)
            texts.push_back(Utf8(labels.labels[i]->label.GetText()));
        return texts;
    }
    std::vector<double> SmallValues() const
    {
        std::vector<double> values;
        // Rounding to six decimals removes the noise of the position arithmetic, so the values can
        // be compared exactly with literals such as 0.35.
        for (const GraphGridLine& l : labels.smallLines)
            values.push_back(std::round(l.value * 1e6) / 1e6);
        return values;
    }
    // Comparing neighbours is enough because the labels are in ascending order along the axis. The
    // check reads x edges, so it suits horizontal axes; its default gap equals that of
    // GraphTickOptions.
    void ExpectNoCollisions(int32_t gap = 4) const
    {
        for (int32_t i = 1; i < labels.labels.GetCount(); ++i)
            EXPECT_GE(labels.labels[i]->rect.x0 - labels.labels[i - 1]->rect.x1, gap)
                << "labels " << i - 1 << ", " << i;
    }

    // Refilled by each Compute, so a reference into it, such as forty below, has to be read before
    // the next call.
    GraphLabelList labels;
};

TEST_F(GraphAxisTicksTest, LevelsFollowTheSpanOfTheView)
{
    GraphGrid grid;
    grid.BuildGraphGrid(0, 100, 100);
    const YRect rect{0, 300, 1000, 320};

    // Whole view: the ends only (the level-0 ticks), level 1 as small lines.
    ASSERT_TRUE(Compute(grid, rect, 0, 1));
    EXPECT_EQ(Texts(), (std::vector<std::string>{"0%", "100%"}));
    EXPECT_EQ(SmallValues(), (std::vector<double>{0.2, 0.4, 0.6, 0.8}));
    EXPECT_EQ(labels.labels[0]->rect.x0, 0) << "the first label starts at its pixel";
    EXPECT_EQ(labels.labels[1]->rect.x1, 1000) << "the last label ends at its pixel";
    EXPECT_EQ(labels.labels[0]->rect.y0, 300);
    EXPECT_EQ(labels.labels[0]->rect.y1, 320);

    // A span of 0.29: level 1 competes for labels, level 2 in view becomes small lines.
    ASSERT_TRUE(Compute(grid, rect, 0.35, 0.64));
    // Both ends are in the list although 0 and 1 lie outside the view, so being listed does not
    // mean being in view.
    EXPECT_EQ(Texts(), (std::vector<std::string>{"0%", "40%", "60%", "100%"}));
    EXPECT_EQ(SmallValues(), (std::vector<double>{0.35, 0.45, 0.5, 0.55}));
    const GraphLabel& forty = *labels.labels[1];
    // 40% lies 0.05 into a view 0.29 wide, at about pixel 172.4 of 1000. An inner label is centred
    // on the rounded pixel, here 172, whereas the end labels are aligned to theirs.
    EXPECT_NEAR(forty.pixel, 1000 * (0.05 / 0.29), 1e-6);
    EXPECT_NEAR(forty.viewPos, 0.05 / 0.29, 1e-9);
    EXPECT_EQ(forty.rect.x0, std::lrint(forty.pixel) - forty.extent / 2);
    EXPECT_GT(forty.extent, 0);

    // Below 0.2: level 3 shown; accepted while more than three ticks are in view.
    ASSERT_TRUE(Compute(grid, rect, 0.42, 0.5));
    EXPECT_GT(labels.labels.GetCount(), 4);
    ExpectNoCollisions();

    // The bars grid at a span of 0.05 holds one tick in view: refused.
    GraphGrid bars(GraphGridContent::BarsAndBeats);
    // The tick in view is 8/16 = 0.5; the next one, 9/16 = 0.5625, already lies beyond 0.55.
    EXPECT_FALSE(Compute(bars, rect, 0.5, 0.55));
    EXPECT_TRUE(Compute(bars, rect, 0.5, 0.75)) << "a span of 0.25 is accepted";
    GraphGrid empty;
    EXPECT_FALSE(Compute(empty, rect, 0, 1));
    // The accepted call before left its labels in the list, so a count of 0 shows that a refusal
    // empties the list as well.
    EXPECT_EQ(labels.labels.GetCount(), 0);
    EXPECT_FALSE(Compute(grid, rect, 0.5, 0.5)) << "an empty view";
}

TEST_F(GraphAxisTicksTest, CollidingLabelsBecomeSmallLinesByLevelThenListOrder)
{
    // List order: "B" is placed, "C" 5 pixels on does not keep the gap.
    GraphGrid grid;
    for (auto [position, text] : {std::pair{0.0, "A"}, {0.5, "B"}, {0.505, "C"}, {1.0, "D"}})
        grid.AddLine(position, MakeTextPainter(YString::FromLatin1(text), TextLayout::SingleLineVCenter));
    // Over 1000 pixels the middle ticks fall at 500 and 505. Both have level 0, so their order in
    // the grid decides which one keeps its label.
    ASSERT_TRUE(Compute(grid, YRect{0, 0, 1000, 20}, 0, 1));
    EXPECT_EQ(Texts(), (std::vector<std::string>{"A", "B", "D"}));
    EXPECT_EQ(SmallValues(), (std::vector<double>{0.505}));

    // Level order: in bars 2..3 at a span of 0.3 over 24 pixels the bar ticks take their places
    // first, so "2.4" (listed before "3") loses to "3".
    GraphGrid bars(GraphGridContent::BarsAndBeats);
    // A beat is 1/16 of the axis and 0.3 of the axis fills 24 pixels, so beats are 5 pixels apart:
    // "2" falls at 4, "2.2" at 9, "2.3" at 14, "2.4" at 19 and "3" at 24.
    ASSERT_TRUE(Compute(bars, YRect{0, 0, 24, 20}, 0.2, 0.5));
    const std::vector<std::string> texts = Texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "2"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "3"), texts.end());
    EXPECT_EQ(std::find(texts.begin(), texts.end(), "2.4"), texts.end());
    EXPECT_EQ(SmallValues(), (std::vector<double>{0.3125, 0.375, 0.4375}));
    ExpectNoCollisions();

    // Many main ticks over a narrow axis: each one is a label or a small line, never both.
    GraphGrid dense;
    dense.BuildGraphGrid(0, 1000, 100);
    ASSERT_TRUE(Compute(dense, YRect{0, 0, 200, 20}, 0, 1));
    ExpectNoCollisions();
    int32_t mainSmall = 0;
    // The small lines also hold level-1 ticks, at multiples of 0.02. A whole number of tenths
    // picks out the main ticks: 0.3 * 10 = 3 counts, 0.32 * 10 = 3.2 does not.
    for (const GraphGridLine& l : labels.smallLines)
        mainSmall += std::fabs(l.value * 10 - std::round(l.value * 10)) < 1e-9;
    // The main ticks 0, 100, .. 1000 are 11. A smaller sum would mean a lost tick, a larger one a
    // tick that is both label and line.
    EXPECT_EQ(labels.labels.GetCount() + mainSmall, 11);
    EXPECT_LT(labels.labels.GetCount(), 11);
}

TEST_F(GraphAxisTicksTest, OneItemGridsAndVerticalAxes)
{
    GraphGrid one;
    one.AddLine(0.5, MakeTextPainter("only", TextLayout::SingleLineVCenter));
    ASSERT_TRUE(Compute(one, YRect{0, 0, 100, 20}, 0, 1));
    EXPECT_EQ(Texts(), (std::vector<std::string>{"only"}));
    // The tick at 0.5 is in view, but a span of 0.1 needs more than three ticks. The full view
    // above has no such minimum.
    EXPECT_FALSE(Compute(one, YRect{0, 0, 100, 20}, 0.4, 0.5));

    // Vertical: counted from the bottom, turned upside down.
    GraphGrid grid;
    grid.BuildGraphGrid(0, 100, 100);
    ASSERT_TRUE(Compute(grid, YRect{0, 100, 50, 300}, 0, 1, AxisOrientation::Vertical));
    ASSERT_EQ(Texts(), (std::vector<std::string>{"0%", "100%"}));
    const GraphLabel& bottom = *labels.labels[0];
    const GraphLabel& top = *labels.labels[1];
    // The pixel is 300 - position * 200, so position 0 is at the bottom edge, 0.2 at 260 and 1 at
    // the top edge.
    EXPECT_EQ(bottom.pixel, 300);
    EXPECT_EQ(top.pixel, 100);
    EXPECT_EQ(bottom.rect.y1, 300);
    // Both end pixels belong to the label: with an extent of 12 it would run from 289 to 300.
    EXPECT_EQ(bottom.rect.y0, 300 - bottom.extent + 1);
    EXPECT_EQ(top.rect.y0, 100);
    EXPECT_EQ(bottom.rect.x0, 0);
    EXPECT_EQ(bottom.rect.x1, 50);
    EXPECT_EQ(bottom.extent, Line(StyleFont::Small)) << "the height of the small font";
    ASSERT_EQ(labels.smallLines.size(), 4u);
    EXPECT_DOUBLE_EQ(labels.smallLines[0].pixel, 300 - 0.2 * 200);

    // Labels not wanted: no extents, the same ticks.
    ASSERT_TRUE(Compute(grid, YRect{0, 0, 1000, 20}, 0, 1, AxisOrientation::Horizontal, {4, false}));
    EXPECT_EQ(labels.labels.GetCount(), 2);
    // Without labels the texts are not measured, so the extent stays 0 while the ticks are still
    // placed and handed out.
    EXPECT_EQ(labels.labels[0]->extent, 0);
}

}  // namespace
