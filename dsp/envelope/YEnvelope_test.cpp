/*
 * Checks the envelope's list handling, validation, sorting, lookups and assignment, and the text
 * and shape copying of single points. Most list tests store points through a helper that neither
 * sorts nor clamps, so each test decides which operation meets the raw order. Expected y values
 * often serve as labels that show which point ended up where. The first test sets the state of the
 * random generator that envelope construction draws from; the others set the counter themselves or
 * compare it only with an earlier reading.
 */
#include "dsp/envelope/YEnvelope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "text/FrameworkRandom.h"

namespace {

std::string Utf8(const YString& s)
{
    return s.ToUTF8StdString();
}

// Leaving out the flags gives a free point, since NewPointFlags holds neither FixedX nor Locked.
// EndPointFlags adds FixedX but not FixedY, so such a point is pinned yet gets no precedence in
// sort ties.
struct PointSpec {
    double x;
    double y;
    uint8_t flags = EnvelopePoint::NewPointFlags;
};

// Points go in exactly as listed, even out of order or out of range. The point cache and the
// counter are not touched.
void Fill(YEnvelope& env, const std::vector<PointSpec>& points)
{
    env.DeleteAllPoints();
    for (const PointSpec& p : points) {
        EnvelopePoint point(p.x, p.y);
        point.Flags = p.flags;
        env.AppendPoint(point);
    }
}

std::vector<double> Xs(const YEnvelope& env)
{
    std::vector<double> xs;
    for (int32_t i = 0; i < env.GetPointCount(); ++i)
        xs.push_back(env.GetPoint(i).x);
    return xs;
}

TEST(YEnvelope, NewEnvelopeHasDefaultsAndACounterThatIsNeverMinusOne)
{
    // The draw that yields all 32 bits set must give 0, not -1: step back from that state with
    // the inverse of the multiplier.
    uint64_t inverse = FrameworkRandom::Multiplier;
    // Newton's iteration for an inverse modulo 2^64, which needs an odd multiplier. An odd number
    // is its own inverse in the lowest 3 bits, and each round doubles the correct bits: 6, 12, 24,
    // 48, then all 64.
    for (int i = 0; i < 6; ++i)
        inverse *= 2 - FrameworkRandom::Multiplier * inverse;
    // The 32 ones occupy bits 16 to 47; the bits below are zero.
    const uint64_t wanted = uint64_t(0xFFFFFFFFu) << 16;
    uint64_t state = ((wanted - FrameworkRandom::Addend) * inverse) & FrameworkRandom::StateMask;
    // Confirms the reversed step before the rest of the test relies on it.
    ASSERT_EQ(FrameworkRandom::Step(state), wanted);
    // Must come directly before the construction, which draws the next number.
    FrameworkRandom::SetState(state);
    YEnvelope env;
    EXPECT_EQ(env.ChangeCounter, 0);
    EXPECT_EQ(env.GetPointCount(), 0);
    EXPECT_EQ(env.Mode, 0);
    EXPECT_TRUE(env.ShowEnvPoints);
    EXPECT_TRUE(env.Assignable);
    EXPECT_EQ(env.MinX, 0);
    EXPECT_EQ(env.MaxY, 1);
}

TEST(YEnvelope, ResetMakesTwoPinnedEndPointsAndBumpsTwice)
{
    YEnvelope env;
    env.MinX = 2;
    env.MaxX = 4;
    env.ChangeCounter = 10;
    env.Reset(0.25, 0.75);
    ASSERT_EQ(env.GetPointCount(), 2);
    EXPECT_EQ(env.GetPoint(0).x, 2);
    EXPECT_EQ(env.GetPoint(0).y, 0.25);
    EXPECT_EQ(env.GetPoint(1).x, 4);
    EXPECT_EQ(env.GetPoint(1).y, 0.75);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(env.GetPoint(i).Flags, 0x8D);
        EXPECT_EQ(env.GetPoint(i).Type, EnvelopeMode2);
    }
    // One bump follows the deletion of the old points and one follows the new end points, hence 10
    // to 12.
    EXPECT_EQ(env.ChangeCounter, 12);
    EXPECT_EQ(env.PointCache[1].x, 4);
}

TEST(YEnvelope, CounterBumpWrapsWithoutOverflow)
{
    YEnvelope env;
    env.ChangeCounter = 2147483647;
    env.BumpChangeCounter();
    // Written as a subtraction because 2147483648 does not fit an int, so its negation would have
    // a wider type.
    EXPECT_EQ(env.ChangeCounter, -2147483647 - 1);
    env.BumpChangeCounter();
    EXPECT_EQ(env.ChangeCounter, 0);
    env.BumpChangeCounter();
    EXPECT_EQ(env.ChangeCounter, 1);
}

TEST(YEnvelope, ValidationTable)
{
    constexpr uint8_t kFree = EnvelopePoint::NewPointFlags;
    constexpr uint8_t kFixed = EnvelopePoint::EndPointFlags;
    struct Case {
        const char* name;
        int32_t mode;
        std::vector<PointSpec> points;
        std::vector<double> xs;
        std::vector<double> ys;
    };
    // The y values tell points apart after a reorder. In the second case, pushing without sorting
    // first would move 0.3 up to 0.7 and leave both free points there. In the crossed pinned case,
    // 0.2 goes above 0.7, back to just below 0.3, and the final sort then moves 0.7 to the end.
    const Case cases[] = {
        {"clamps into the ranges", 0, {{-1, 0.5}, {0.5, 2}, {3, -1}}, {0, 0.5, 1}, {0.5, 1, 0}},
        {"sorts free points stored out of order",
         0,
         {{0, 0, kFixed}, {0.7, 0}, {0.3, 0}, {1, 0, kFixed}},
         {0, 0.3, 0.7, 1},
         {0, 0, 0, 0}},
        {"pushes a free point past a pinned neighbour",
         0,
         {{0.5, 0, kFixed}, {0.5, 0.2}, {1, 0, kFixed}},
         {0.5, 0.5 + 1e-10, 1},
         {0, 0.2, 0}},
        {"a free point at 0.4 after a pinned 0.5",
         0,
         {{0, 0, kFixed}, {0.5, 0, kFixed}, {0.4, 0}},
         {0, 0.5, 0.5 + 1e-10},
         {0, 0, 0}},
        {"pinned points out of order are sorted after the pushes",
         0,
         {{0.7, 0, kFixed}, {0.2, 0.1}, {0.3, 0, kFixed}},
         {0.3 - 1e-10, 0.3, 0.7},
         {0.1, 0, 0}},
        {"backward pass keeps a free point before a pinned right neighbour",
         0,
         {{0, 0, kFixed}, {0.6, 0}, {0.6, 0, kFixed}},
         {0, 0.6 - 1e-10, 0.6},
         {0, 0, 0}},
        {"a free point after a pinned end at MaxX stays inside the range",
         0,
         {{0, 0, kFixed}, {1, 0, kFixed}, {1, 0.5}},
         {0, 1, 1},
         {0, 0, 0.5}},
        {"a free point before a pinned start at MinX stays inside the range",
         0,
         {{0, 0.5}, {0, 0, kFixed}, {1, 0, kFixed}},
         {0, 0, 1},
         {0.5, 0, 0}},
        {"bells only clamp and sort", 2, {{0.5, 0, kFixed}, {0.5, 0.2}, {1.5, 0}}, {0.5, 0.5, 1}, {0, 0.2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        YEnvelope env;
        env.Mode = c.mode;
        Fill(env, c.points);
        env.Validate();
        // An assertion, because a wrong count would make the indexing below run out of bounds.
        ASSERT_EQ(env.GetPointCount(), int32_t(c.xs.size()));
        for (size_t i = 0; i < c.xs.size(); ++i) {
            // Exact comparison works since the expected values are built with the same single
            // addition or subtraction of 1e-10 as in Validate.
            EXPECT_EQ(env.GetPoint(int32_t(i)).x, c.xs[i]) << i;
            EXPECT_EQ(env.GetPoint(int32_t(i)).y, c.ys[i]) << i;
        }
    }
    (void)kFree;
}

TEST(YEnvelope, ARangeStoredTheWrongWayRoundKeepsThePointsInOrder)
{
    constexpr uint8_t kFixed = EnvelopePoint::EndPointFlags;
    YEnvelope env;
    Fill(env, {{-2, 0.2, kFixed}, {0.5, 0.9}, {0, 0.1}});
    env.MinX = 121;
    env.MaxX = 3;
    // The clamp first limits x to 3 and then raises it to 121. The 1e-10 gap after the pinned
    // first point is clamped away as well, so all points share one x.
    env.Validate();
    for (int32_t i = 0; i < env.GetPointCount(); ++i)
        EXPECT_EQ(env.GetPoint(i).x, 121) << i;
}

TEST(YEnvelope, SortTiesPutTheFullyFixedPointFirstOtherwiseKeepOrder)
{
    constexpr uint8_t kBoth = EnvelopePoint::FixedX | EnvelopePoint::FixedY;
    YEnvelope env;
    // The first three points tie within 1e-10. Only the second has both fixed bits, so it moves
    // ahead of the first, while the third stays behind both.
    Fill(env, {{0.5, 0.1}, {0.5, 0.2, kBoth}, {0.5 + 1e-11, 0.3}, {0.2, 0.4}});
    env.SortPoints();
    std::vector<double> ys;
    for (int32_t i = 0; i < env.GetPointCount(); ++i)
        ys.push_back(env.GetPoint(i).y);
    EXPECT_EQ(ys, (std::vector<double>{0.4, 0.2, 0.1, 0.3}));

    // A larger set: stable and ordered.
    YEnvelope big;
    std::vector<PointSpec> points;
    // More than 1024 items makes the sort use its heap work array. The formula yields 100 distinct
    // x values, 30 times each, and y records the insertion order.
    for (int i = 0; i < 3000; ++i)
        points.push_back({double((i * 7919) % 100) / 100.0, double(i)});
    Fill(big, points);
    big.SortPoints();
    for (int32_t i = 1; i < big.GetPointCount(); ++i) {
        ASSERT_LE(big.GetPoint(i - 1).x, big.GetPoint(i).x);
        if (big.GetPoint(i - 1).x == big.GetPoint(i).x) {
            // Among equal x values y must still rise, which shows that the sort is stable.
            ASSERT_LT(big.GetPoint(i - 1).y, big.GetPoint(i).y);
        }
    }
}

TEST(YEnvelope, FindSpanAndSmoothingRange)
{
    YEnvelope env;
    // With no points, the count that FindSpan returns is 0.
    EXPECT_EQ(env.FindSpan(0.5), 0);
    Fill(env, {{0, 0}, {0.5, 0}, {1, 0}});
    EXPECT_EQ(env.FindSpan(-1), -1);
    EXPECT_EQ(env.FindSpan(0.25), 0);
    EXPECT_EQ(env.FindSpan(0.5), 1);
    EXPECT_EQ(env.FindSpan(1), 3);

    // Leaves out Proportional, which NewPointFlags contains and which would make every range
    // symmetric.
    constexpr uint8_t kPlain = EnvelopePoint::IntegralCurvature;
    Fill(env, {{0, 0, kPlain}, {0.2, 0, kPlain}, {1, 0, kPlain}});
    double l, r;
    env.GetSmoothingRange(1, l, r);
    EXPECT_DOUBLE_EQ(l, 0.1);
    EXPECT_DOUBLE_EQ(r, 0.6);
    env.GetSmoothingRange(0, l, r);
    // The first point has only a right neighbour: half the gap to 0.2 is 0.1, mirrored to -0.1.
    // The last point likewise mirrors its 0.4 to reach 1.4.
    EXPECT_DOUBLE_EQ(l, -0.1);
    EXPECT_DOUBLE_EQ(r, 0.1);
    env.GetSmoothingRange(2, l, r);
    EXPECT_DOUBLE_EQ(l, 0.6);
    EXPECT_DOUBLE_EQ(r, 1.4);
    env.GetPoint(1).Flags |= EnvelopePoint::Proportional;
    env.GetSmoothingRange(1, l, r);
    // The half gaps are 0.1 and 0.4, and the smaller one now applies to both sides.
    EXPECT_DOUBLE_EQ(l, 0.1);
    EXPECT_DOUBLE_EQ(r, 0.3);
    env.Mode = YEnvelope::ModeBells;
    env.GetSmoothingRange(1, l, r);
    // The bell reach is 0.2 of the range 0..1, whatever the neighbours are.
    EXPECT_DOUBLE_EQ(l, 0.0);
    EXPECT_DOUBLE_EQ(r, 0.4);
}

TEST(YEnvelope, AssignCopiesDeeplyAndKeepsTheTargetsOwnSettings)
{
    YEnvelope source;
    source.Reset(0.1, 0.9);
    source.Assignable = false;
    source.Mode = 1;
    source.MaxY = 5;
    // SetOption accepts a mask, so both bits are set at once; the copy must take over the first
    // and drop the second.
    source.SetOption(YEnvelope::StoreRanges | YEnvelope::CacheByHash, true);
    YEnvelope target;
    target.SetOption(YEnvelope::AllowBells, true);
    int32_t before = target.ChangeCounter;
    target.Assign(source);
    // Changing the source after the copy would show in the target if the points were shared.
    source.GetPoint(0).y = 0.5;
    EXPECT_EQ(target.GetPoint(0).y, 0.1);
    EXPECT_TRUE(target.Assignable);
    EXPECT_EQ(target.Mode, 1);
    EXPECT_EQ(target.MaxY, 5);
    EXPECT_TRUE(target.HasOption(YEnvelope::StoreRanges));
    EXPECT_FALSE(target.HasOption(YEnvelope::CacheByHash));
    EXPECT_TRUE(target.HasOption(YEnvelope::AllowBells));
    EXPECT_NE(target.ChangeCounter, before);
}

TEST(YEnvelope, RemoveCoincidentPointsDropsRepeatsWhateverTheirFlags)
{
    YEnvelope env;
    std::vector<PointSpec> points;
    // Neighbours alternate between FixedX and no flags, so this would keep all 40 repeats if flags
    // counted.
    for (int i = 0; i < 40; ++i)
        points.push_back({0.5, 0.5, uint8_t(i % 2 ? EnvelopePoint::FixedX : 0)});
    points.push_back({0.6, 0.5});
    Fill(env, points);
    env.RemoveCoincidentPoints();
    EXPECT_EQ(Xs(env), (std::vector<double>{0.5, 0.6}));
}

TEST(EnvelopePoint, CurveTextTable)
{
    struct Case {
        int32_t type;
        double c;
        double cx;
        uint8_t flags;
        const char* text;
    };
    // Percentages show halves going to the even neighbour: -37.5 gives -38 and 12.5 gives 12.
    // Counts follow 64 c²: 0.25 gives 4, while 0.1 gives 0.64, raised to a whole 1. Smooth types
    // and the unknown type 42 give empty text.
    const Case cases[] = {
        {EnvelopeSaw, 0.25, 0, EnvelopePoint::NewPointFlags, "4 teeth"},
        {EnvelopeSaw, 0.1, 0, EnvelopePoint::NewPointFlags, "1 tooth"},
        {EnvelopeMode2, -0.375, 0, EnvelopePoint::NewPointFlags, "-38%"},
        {EnvelopeMode1, 0.125, 0, EnvelopePoint::NewPointFlags, "12%"},
        {EnvelopeFree1, 0.5, -0.25, EnvelopePoint::NewPointFlags, "-25% x 50%"},
        {EnvelopeStairs, 0.5, 0, EnvelopePoint::NewPointFlags, "16 stairs"},
        {EnvelopePulses, 0.0, 0, EnvelopePoint::NewPointFlags, "1 pulse"},
        {EnvelopeTriangles, 1.0, 0, EnvelopePoint::NewPointFlags, "64 triangles"},
        {EnvelopeSines, 0.125, 0, 0, "1 wave"},
        {EnvelopeSines, 0.2, 0, 0, "3 waves"},  // 2.56 without IntegralCurvature
        {EnvelopeSmooth1, 0.5, 0, EnvelopePoint::NewPointFlags, ""},
        {42, 0.5, 0, EnvelopePoint::NewPointFlags, ""},
    };
    for (const Case& c : cases) {
        EnvelopePoint p(0, 0, c.c);
        p.Type = c.type;
        p.cx = c.cx;
        p.Flags = c.flags;
        EXPECT_EQ(Utf8(p.GetCurveText()), c.text) << c.type << " " << c.c;
    }
}

TEST(EnvelopePoint, CopyShapeFromTakesTypeAndShapeBitsOnly)
{
    EnvelopePoint a(0.3, 0.4, 0.5);
    a.Flags = EnvelopePoint::FixedX | EnvelopePoint::Selected;
    EnvelopePoint b(0, 0, 0);
    b.Type = EnvelopeSaw;
    b.SmoothingType = 1;
    b.Flags = EnvelopePoint::LockSides | EnvelopePoint::FixedY;
    a.CopyShapeFrom(b);
    EXPECT_EQ(a.Type, EnvelopeSaw);
    EXPECT_EQ(a.SmoothingType, 1);
    // FixedX and Selected remain from a and LockSides arrives from b, but b's FixedY is not a
    // shape bit and stays behind.
    EXPECT_EQ(a.Flags, EnvelopePoint::FixedX | EnvelopePoint::Selected | EnvelopePoint::LockSides);
    EXPECT_EQ(a.c, 0.5);
}

}  // namespace
