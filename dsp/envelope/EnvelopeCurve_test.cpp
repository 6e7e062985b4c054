/*
 * Checks the compiled curve's numbers against closed formulas and its evaluators against each
 * other. Each test fills an envelope from a short point list, compiles it and reads values or the
 * Segments array directly. The middle tests pin down compile rules, smoothing, the failure path
 * and the segment search; the last one compares all evaluators over random envelopes. A point
 * changed through GetPoint needs BumpChangeCounter before Build, or the curve still counts as up
 * to date.
 */
#include "dsp/envelope/EnvelopeCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "core/YException.h"

namespace {

// Shorthand for one control point. The defaults give a straight line to the next point, as a Mode
// 2 span with c 0 compiles to Linear. smooth sets SmoothX1 only, not SmoothX2.
struct P {
    double x;
    double y;
    int32_t type = EnvelopeMode2;
    double c = 0;
    double smooth = 0;
    int32_t smoothingType = 0;
    double cx = 0;
};

void Fill(YEnvelope& env, const std::vector<P>& points)
{
    env.DeleteAllPoints();
    if (env.ChangeCounter <= 0)
        env.ChangeCounter = 1;  // a counter of 0 always compiles
    for (const P& p : points) {
        EnvelopePoint point(p.x, p.y, p.c);
        point.Type = p.type;
        point.SmoothX1 = p.smooth;
        point.SmoothingType = p.smoothingType;
        point.cx = p.cx;
        env.AppendPoint(point);
    }
    // The bump comes last, when the points are complete, so that a curve compiled from the earlier
    // contents compiles again.
    env.BumpChangeCounter();
}

// The curve at x through all four evaluators: scalar, double grid, float grid, float positions.
struct Results {
    double scalar, rangeDouble, atDouble;
    float rangeFloat, at;
};

// One curve object serves all calls, so each evaluator also has to cope with the state the one
// before it left. Only the first value of each grid, the one at x itself, is returned.
Results EvaluateAll(EnvelopeCurve& curve, double x)
{
    Results r{};
    r.scalar = curve.Evaluate(x);
    double d[3];
    curve.EvaluateRange(d, x, 1e-3, 3);
    r.rangeDouble = d[0];
    float f[3];
    curve.EvaluateRange(f, x, 1e-3, 3);
    r.rangeFloat = f[0];
    // Source and destination are the same array in both position calls, so no result may overwrite
    // a position that is still to be read.
    float xs[2] = {static_cast<float>(x), static_cast<float>(x)};
    curve.EvaluateAt(xs, xs, 2);
    r.at = xs[0];
    double ds[2] = {x, x};
    curve.EvaluateAt(ds, ds, 2);
    r.atDouble = ds[0];
    return r;
}

long double PowerCurve(long double t, long double p)
{
    return 1 - std::pow(1 - std::pow(t, p), 1 / p);
}

TEST(EnvelopeCurve, FormulaTableThroughEveryEvaluator)
{
    // The builder's exponents for c = 0.5: exp(3 · 0.5) for Mode 3, and for Double 2 the powers
    // that take 0.75 (first half) and 0.25 (second half) to one half.
    const long double p3 = std::exp(1.5L);
    const long double pa = std::log(2.0L) / std::log(1 / 0.75L);
    const long double pb = std::log(2.0L) / std::log(1 / 0.25L);
    struct Case {
        const char* name;
        int32_t type;
        double c;
        double x;
        double expected;
    };
    // Every case is one span from (0, 0) to (1, 1), so the expected value is the bare shape. Mode
    // 2 with c 0.5 at x 0.5 is 0.5 · 0.0625 + 0.5 · 0.5 = 0.28125, and c -0.5 mirrors it to 1 -
    // 0.28125. The triangles run 3.5 cycles, so x 0.1 is phase 0.35 and the value 0.7.
    const Case cases[] = {
        {"Mode 1 +", EnvelopeMode1, 1, 0.5, 0.25},
        {"Mode 1 -", EnvelopeMode1, -1, 0.5, 0.75},
        {"Mode 2 +", EnvelopeMode2, 0.5, 0.5, 0.28125},
        {"Mode 2 -", EnvelopeMode2, -0.5, 0.5, 0.71875},
        {"Free 1", EnvelopeFree1, 0.5, 0.5, 0.625},
        {"Double 1 first", EnvelopeDouble1, 0.5, 0.25, 0.140625},
        {"Double 1 second", EnvelopeDouble1, 0.5, 0.75, 0.859375},
        {"Mode 3 0.3", EnvelopeMode3, 0.5, 0.3, double(PowerCurve(0.3L, p3))},
        {"Mode 3 0.8", EnvelopeMode3, 0.5, 0.8, double(PowerCurve(0.8L, p3))},
        {"Double 2 first", EnvelopeDouble2, 0.5, 0.2, double(0.5L * PowerCurve(0.4L, pa))},
        {"Double 2 second", EnvelopeDouble2, 0.5, 0.7, double(0.5L + 0.5L * PowerCurve(0.4L, pb))},
        {"Stairs 1", EnvelopeStairs, 0.25, 0.125, 0},
        {"Stairs 2", EnvelopeStairs, 0.25, 0.375, 0.25},
        {"Stairs 3", EnvelopeStairs, 0.25, 0.625, 0.5},
        {"Stairs 4", EnvelopeStairs, 0.25, 0.875, 0.75},
        {"Pulses + first", EnvelopePulses, 0.25, 0.0625, 1},
        {"Pulses + second", EnvelopePulses, 0.25, 0.1875, 0},
        {"Pulses - first", EnvelopePulses, -0.25, 0.0625, 0},
        {"Pulses - second", EnvelopePulses, -0.25, 0.1875, 1},
        {"Saw +", EnvelopeSaw, 0.25, 0.1, 0.4},
        {"Saw -", EnvelopeSaw, -0.25, 0.1, 0.6},
        {"Triangles", EnvelopeTriangles, 0.25, 0.1, 0.7},
        {"Sines", EnvelopeSines, 0.125, 0.3, 0.5 - 0.5 * std::cos(std::numbers::pi * 0.3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        YEnvelope env;
        Fill(env, {{0, 0, c.type, c.c}, {1, 1}});
        EnvelopeCurve curve(&env);
        Results r = EvaluateAll(curve, c.x);
        EXPECT_NEAR(r.scalar, c.expected, 1e-12);
        EXPECT_NEAR(r.rangeDouble, c.expected, 1e-12);
        EXPECT_NEAR(r.atDouble, c.expected, 1e-12);
        EXPECT_NEAR(r.rangeFloat, c.expected, 1e-5);
        EXPECT_NEAR(r.at, c.expected, 1e-5);
    }

    // At 1/16 beside the centre the value is exp(-1), so a smoothing of 0.5 must give the bell a
    // scale of 16: (16 / 16)² = 1. The outer points have y 0 and must add nothing here.
    YEnvelope bells;
    bells.Mode = YEnvelope::ModeBells;
    Fill(bells, {{0, 0}, {0.5, 1, EnvelopeMode2, 0, 0.5}, {1, 0}});
    EnvelopeCurve curve(&bells);
    Results r = EvaluateAll(curve, 0.5 + 1.0 / 16);
    EXPECT_NEAR(r.scalar, std::exp(-1.0), 1e-12);
    EXPECT_NEAR(r.rangeDouble, std::exp(-1.0), 1e-12);
    EXPECT_NEAR(r.atDouble, std::exp(-1.0), 1e-12);
    EXPECT_NEAR(r.rangeFloat, std::exp(-1.0), 1e-5);
    EXPECT_NEAR(r.at, std::exp(-1.0), 1e-5);
    EXPECT_NEAR(curve.Evaluate(0.5), 1.0, 1e-12);
}

TEST(EnvelopeCurve, CompilationRules)
{
    YEnvelope env;
    Fill(env, {{0, 0}, {1, 1}});
    EnvelopeCurve curve(&env);
    // Two points give three segments: a constant for x below 0, the span, and a tail that holds
    // the last y out to 1.7e308.
    ASSERT_EQ(curve.Segments.count, 3);
    EXPECT_EQ(curve.Segments[0].Kind, SegmentKind::Constant);
    EXPECT_EQ(curve.Segments[0].GetEnd(), 0);
    EXPECT_EQ(curve.Segments[1].Kind, SegmentKind::Linear);
    EXPECT_EQ(curve.Segments[1].GetEnd(), 1);
    EXPECT_EQ(curve.Segments[2].GetEnd(), 1.7e308);
    EXPECT_EQ(curve.Segments[2].GetValue(5), 1);

    EXPECT_FALSE(curve.Build(&env));
    // Update() has to move the change counter, otherwise the next Build would return false like
    // the one before.
    env.Update();
    EXPECT_TRUE(curve.Build(&env));
    EXPECT_TRUE(curve.Build(&env, {.force = true}));

    // Two points at one x: a zero-width constant, so the curve jumps there.
    Fill(env, {{0, 0}, {0.5, 0}, {0.5, 1}, {1, 1}});
    // A segment stops short of its end x, so 0.5 itself belongs to the span that starts at the
    // second of the two points.
    curve.Build(&env);
    EXPECT_EQ(curve.Evaluate(0.49), 0);
    EXPECT_EQ(curve.Evaluate(0.5), 1);

    // Equal y values give a constant, not a quartic.
    Fill(env, {{0, 0.3, EnvelopeMode2, 0.5}, {1, 0.3}});
    curve.Build(&env);
    EXPECT_EQ(curve.Segments[1].Kind, SegmentKind::Constant);

    // Stairs with one repeat is a constant.
    Fill(env, {{0, 0, EnvelopeStairs, 0.1}, {1, 1}});
    // With c 0.1 the repeat count is at most 1, so there is no step inside the span and the left y
    // holds throughout.
    curve.Build(&env);
    EXPECT_EQ(curve.Segments[1].Kind, SegmentKind::Constant);

    // No point and one point.
    env.DeleteAllPoints();
    env.MinY = 0.2;
    env.BumpChangeCounter();
    curve.Build(&env);
    EXPECT_EQ(curve.Evaluate(3), 0.6);
    Fill(env, {{0.5, 0.7}});
    curve.Build(&env);
    EXPECT_EQ(curve.Evaluate(-3), 0.7);
}

TEST(EnvelopeCurve, CacheByHashCompilesFromThePointCache)
{
    YEnvelope env;
    env.SetOption(YEnvelope::CacheByHash, true);
    Fill(env, {{0, 0}, {0.5, 1}, {1, 0}});
    env.RefreshPointCache();
    env.GetPoint(1).y = 0.2;  // not yet in the cache
    env.BumpChangeCounter();
    EnvelopeCurve curve;
    curve.Build(&env);
    EXPECT_DOUBLE_EQ(curve.Evaluate(0.5), 1.0);
    curve.Build(&env, {.livePoints = true, .force = true});
    EXPECT_DOUBLE_EQ(curve.Evaluate(0.5), 0.2);
    // A cache out of order is sorted before the spans are compiled.
    env.PointCache[1].x = 0.9;
    env.PointCache[2].x = 0.1;
    // Writing to PointCache leaves the counter alone, so this Build is forced. It reads the cache
    // again because livePoints is back at its default.
    curve.Build(&env, {.force = true});
    EXPECT_DOUBLE_EQ(curve.Points[1].x, 0.1);
    EXPECT_DOUBLE_EQ(curve.Points[2].x, 0.9);
}

TEST(EnvelopeCurve, ZeroFromXAndSmoothing)
{
    YEnvelope env;
    Fill(env, {{0, 1}, {0.5, 0}, {1, 0}});
    EnvelopeCurve curve(&env);
    EXPECT_EQ(curve.ZeroFromX, 0.5);

    // A SmoothX1 of 1 takes half of the 0.5 gap on either side, so the blend runs from 0.25 to
    // 0.75 and both lines are cut there. The constant before and the tail after make it five
    // segments.
    Fill(env, {{0, 0}, {0.5, 1, EnvelopeMode2, 0, 1}, {1, 0}});
    curve.Build(&env);
    ASSERT_EQ(curve.Segments.count, 5);
    const EnvelopeSegment& blend = curve.Segments[2];
    EXPECT_EQ(blend.Kind, SegmentKind::Bezier);
    EXPECT_DOUBLE_EQ(curve.Segments[1].GetEnd(), 0.25);
    EXPECT_DOUBLE_EQ(blend.GetEnd(), 0.75);
    // Control point (0.5, 1): the Bézier peaks at 0.75 at its middle.
    EXPECT_NEAR(curve.Evaluate(0.5), 0.75, 1e-12);

    // SmoothingType 1 selects the cubic, which has to meet both lines with their own slopes: a
    // rise of 1 over 0.5 is 2, the fall is -2.
    env.GetPoint(1).SmoothingType = 1;
    env.BumpChangeCounter();
    curve.Build(&env);
    EXPECT_EQ(curve.Segments[2].Kind, SegmentKind::Cubic);
    EXPECT_NEAR(curve.Segments[2].GetLeftSlope(0.25), 2, 1e-6);
    EXPECT_NEAR(curve.Segments[2].GetRightSlope(0.75), -2, 1e-6);
}

TEST(EnvelopeCurve, EveryBlendSitsRightAfterTheSegmentItSmooths)
{
    // Three smoothed corners, the middle one a cubic blend: each blend follows the segment
    // ending at it, and the ends keep ascending.
    YEnvelope env;
    Fill(env, {{0, 0},
               {0.25, 1, EnvelopeMode2, 0, 0.5},
               {0.5, 0, EnvelopeMode2, 0, 0.5, 1},
               {0.75, 1, EnvelopeMode2, 0, 0.5},
               {1, 0}});
    EnvelopeCurve curve(&env);
    // One constant, four lines, three blends and the tail. The line before corner b is at index 1
    // + 2b and its blend at 2 + 2b.
    ASSERT_EQ(curve.Segments.count, 9);
    // Half of each half gap on either side: corner x ± 0.0625.
    for (int32_t b = 0; b < 3; ++b) {
        SCOPED_TRACE(b);
        const double corner = 0.25 * (b + 1);
        const EnvelopeSegment& blend = curve.Segments[2 + 2 * b];
        EXPECT_EQ(blend.Kind, b == 1 ? SegmentKind::Cubic : SegmentKind::Bezier);
        EXPECT_DOUBLE_EQ(curve.Segments[1 + 2 * b].GetEnd(), corner - 0.0625);
        EXPECT_DOUBLE_EQ(blend.GetEnd(), corner + 0.0625);
    }
    for (int32_t i = 0; i + 2 < curve.Segments.count; ++i)
        EXPECT_LT(curve.Segments[i].GetEnd(), curve.Segments[i + 1].GetEnd()) << i;
    // A corner's blend is symmetric here: the curve passes its middle at the corner's x.
    EXPECT_NEAR(curve.Evaluate(0.25), curve.Evaluate(0.75), 1e-12);
}

TEST(EnvelopeCurve, ZeroWidthBlendIsSkipped)
{
    // LockSides with SmoothX1 0: a stored SmoothX2 of 0.5 does not count.
    YEnvelope env;
    // A blend of zero width would make the Bézier builder divide by x2 - x1 = 0, so none may be
    // built. Constant, saw, line and tail remain.
    Fill(env, {{0, 0, EnvelopeSaw, 0.25}, {0.5, 1}, {1, 0}});
    env.GetPoint(1).SmoothX2 = 0.5;
    env.BumpChangeCounter();
    EnvelopeCurve curve(&env);
    EXPECT_EQ(curve.Segments.count, 4);
    double values[101];
    curve.EvaluateRange(values, 0, 0.01, 101);
    for (double v : values)
        EXPECT_TRUE(std::isfinite(v));
}

TEST(EnvelopeCurve, InvalidTypeLeavesAnEvaluableCurve)
{
    YEnvelope env;
    // Type 13 has no case in the span builder. It sits between a valid span and a Smooth 1 span,
    // which is resolved only after the other segments.
    Fill(env, {{0, 0}, {0.3, 0.5, 13, 0.5}, {0.6, 0.2, EnvelopeSmooth1}, {1, 1}});
    // Built separately, because the constructor that takes an envelope compiles at once; if it
    // threw, there would be no curve left to examine.
    EnvelopeCurve curve;
    try {
        curve.Build(&env);
        FAIL() << "no exception";
    } catch (const YException& e) {
        EXPECT_EQ(e.message.ToUTF8StdString(), "Invalid control point type.");
    }
    double values[64];
    EXPECT_GE(curve.EvaluateRange(values, 0, 1.0 / 63, 64), 0);
    for (double v : values)
        EXPECT_TRUE(std::isfinite(v));
    float xs[64];
    for (int i = 0; i < 64; ++i)
        xs[i] = float(i) / 63;
    curve.EvaluateAt(xs, xs, 64);
    for (float v : xs)
        EXPECT_TRUE(std::isfinite(v));
    EXPECT_EQ(curve.BuiltCounter, -1);

    // The same span with c 0 compiles to a line; the next Build compiles even without a bump.
    env.GetPoint(1).c = 0;
    EXPECT_TRUE(curve.Build(&env));
    EXPECT_EQ(curve.Segments[2].Kind, SegmentKind::Linear);
}

TEST(EnvelopeCurve, EvaluateFindsEarlierSegmentsAgain)
{
    YEnvelope env;
    Fill(env, {{0, 0}, {0.5, 1}, {1, 0}});
    env.GetPoint(0).c = 0.5;
    env.GetPoint(1).c = 0.5;
    env.BumpChangeCounter();
    EnvelopeCurve fresh(&env);
    double expected = fresh.Evaluate(0.1);
    EnvelopeCurve curve(&env);
    // Leaves the cursor at the last span, so the next call has to search backwards. The results
    // are compared exactly, since the same segment must give the same value.
    curve.Evaluate(0.9);
    EXPECT_EQ(curve.Evaluate(0.1), expected);
    EXPECT_EQ(curve.Evaluate(-1), 0);
    EXPECT_EQ(curve.Evaluate(0.9), fresh.Evaluate(0.9));
}

TEST(EnvelopeCurve, RangeAcrossASegmentEndAndPositionsThatFallBack)
{
    YEnvelope env;
    Fill(env, {{0, 0}, {1, 0.5}, {2, 0.5, EnvelopeMode2}, {3, 1}});
    EnvelopeCurve curve(&env);
    // The linear span ends at 1: positions 0, 0.25, 0.5, 0.75 come from it, 1.0 on from the next.
    float values[8];
    EXPECT_EQ(curve.EvaluateRange(values, 0, 0.25, 8), 2);
    EXPECT_FLOAT_EQ(values[3], 0.375f);
    EXPECT_FLOAT_EQ(values[4], 0.5f);
    EXPECT_FLOAT_EQ(values[7], 0.5f);
    // The cursor ends one step past the last value: 0 + 8 · 0.25 = 2.
    EXPECT_DOUBLE_EQ(curve.CursorX, 2.0);

    float xs[] = {2.5f, 1.5f, 0.5f, 0.25f, -1.0f, 2.75f, 0.75f};
    float out[7];
    curve.EvaluateAt(out, xs, 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_NEAR(out[i], curve.Evaluate(xs[i]), 1e-6) << i;
    // In place gives the same.
    curve.EvaluateAt(xs, xs, 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(xs[i], out[i]) << i;
}

TEST(EnvelopeCurve, HugeAndNonFiniteGridStepsStayInRange)
{
    YEnvelope env;
    Fill(env, {{0, 0}, {0.5, 1}, {1, 0}});
    EnvelopeCurve curve(&env);
    float values[16];
    // Steps that upset a count taken as distance over step: up to the span end at 0.5 it would be
    // 0.25 / 1e-300 = 2.5e299, far outside int32_t. Step 0 would divide by zero, and no ordering
    // comparison with NaN holds.
    for (double step : {1e-300, 0.0, -0.1, 1e300, std::nan("")}) {
        curve.EvaluateRange(values, 0.25, step, 16);
        // Only the first value is checked, because with a NaN step the later positions are not
        // numbers themselves.
        EXPECT_TRUE(std::isfinite(values[0])) << step;
    }
}

// Random envelopes of every type, smoothing and bells: grid and position results equal the
// scalar value away from edges, every value is finite, and each segment's fills equal its value.
TEST(EnvelopeCurve, RandomEnvelopesAgreeAcrossEvaluators)
{
    std::mt19937 rng(12345);
    std::uniform_real_distribution<double> unit(0, 1);
    std::uniform_real_distribution<double> signedUnit(-1, 1);
    constexpr int kGrid = 257;
    for (int trial = 0; trial < 1000; ++trial) {
        SCOPED_TRACE(trial);
        YEnvelope env;
        env.Mode = trial % 10 == 9 ? YEnvelope::ModeBells : YEnvelope::ModeNormal;
        const int n = 2 + int(rng() % 9);
        std::vector<P> points;
        for (int i = 0; i < n; ++i) {
            P p{i == 0 ? 0 : i == n - 1 ? 1 : unit(rng), unit(rng)};
            p.type = int32_t(rng() % 13);
            p.c = signedUnit(rng) * (rng() % 4 == 0 ? 0 : 1);
            p.cx = rng() % 3 == 0 ? signedUnit(rng) : 0;
            p.smooth = rng() % 3 == 0 ? unit(rng) : 0;
            p.smoothingType = int32_t(rng() % 2);
            points.push_back(p);
        }
        Fill(env, points);
        for (int i = 0; i < n; ++i)
            if (rng() % 4 == 0)
                env.GetPoint(i).Flags &= uint8_t(~EnvelopePoint::Proportional);
        env.Update();
        EnvelopeCurve curve(&env);

        double grid[kGrid];
        float gridFloat[kGrid];
        float positions[kGrid];
        // 1/256 is a power of two, so every i · step is exact, also after the cast to float for
        // positions.
        const double step = 1.0 / (kGrid - 1);
        curve.EvaluateRange(grid, 0, step, kGrid);
        curve.EvaluateRange(gridFloat, 0, step, kGrid);
        for (int i = 0; i < kGrid; ++i)
            positions[i] = float(i * step);
        float at[kGrid];
        curve.EvaluateAt(at, positions, kGrid);
        for (int i = 0; i < kGrid; ++i) {
            const double x = i * step;
            ASSERT_TRUE(std::isfinite(grid[i]) && std::isfinite(gridFloat[i]) && std::isfinite(at[i])) << x;
            // Away from edges: no segment end within 1e-4 (float positions round), and a scalar
            // value that barely changes around x (step edges inside periodic segments).
            const double v = curve.Evaluate(x);
            if (std::fabs(curve.Evaluate(x + 1e-6) - curve.Evaluate(x - 1e-6)) > 1e-3)
                continue;
            // Narrow cubic blends are polynomials in x whose large terms cancel.
            EXPECT_NEAR(grid[i], v, 1e-7) << x;
            // In bells mode the segments overlap instead of dividing the x axis, so their ends
            // mark no edges of the curve.
            bool nearEnd = false;
            for (int32_t s = 0; s < curve.Segments.count && curve.Mode != YEnvelope::ModeBells; ++s)
                nearEnd = nearEnd || std::fabs(curve.Segments[s].GetEnd() - x) < 1e-4;
            if (nearEnd || std::fabs(curve.Evaluate(x + 1e-4) - curve.Evaluate(x - 1e-4)) > 1e-2)
                continue;
            EXPECT_NEAR(gridFloat[i], v, 2e-3) << x;
            EXPECT_NEAR(at[i], curve.Evaluate(double(positions[i])), 2e-3) << x;
        }
        for (int32_t s = 0; s < curve.Segments.count; ++s) {
            const EnvelopeSegment& seg = curve.Segments[s];
            double start = s > 0 && curve.Mode != YEnvelope::ModeBells ? curve.Segments[s - 1].GetEnd() : 0;
            // The tail's end of 1.7e308 is capped at 2 to keep the sample spacing sensible. Bells
            // are sampled over 0 to 1.
            double end = curve.Mode == YEnvelope::ModeBells ? 1 : std::min(seg.GetEnd(), 2.0);
            if (!(end - start > 1e-6))
                continue;
            // The zeros matter for bells, whose fill adds to the output instead of overwriting it.
            double fills[9] = {};
            double xs[9];
            // Nine values spaced by a ninth of the width stop at 8/9 of it, so none lands on the
            // end, which belongs to the next segment.
            seg.FillRange(fills, start, (end - start) / 9, 9);
            for (int k = 0; k < 9; ++k) {
                xs[k] = start + k * (end - start) / 9;
                double v = seg.GetValue(xs[k]);
                // A large difference means a jump within 1e-7 of the sample, such as a stair edge.
                // Fill and value may then fall on different sides, so they are not compared.
                double around = std::fabs(seg.GetValue(xs[k] + 1e-7) - seg.GetValue(xs[k] - 1e-7));
                // A cubic is a polynomial in x: a narrow blend has large terms that cancel, and
                // the kernels may fuse them, so its tolerance follows the size of the terms.
                double tolerance = 1e-9 * std::max(1.0, std::fabs(v));
                if (seg.Kind == SegmentKind::Cubic) {
                    const CubicShape& c = seg.Record.Tail.Cubic;
                    double x = std::fabs(xs[k]);
                    tolerance += 1e-14 * (std::fabs(c.C3) * x * x * x + std::fabs(c.C2) * x * x + std::fabs(c.C1) * x +
                                          std::fabs(c.C0));
                }
                if (around < 1e-4) {
                    EXPECT_NEAR(fills[k], v, tolerance) << s << " " << k;
                }
            }
        }
    }
}

}  // namespace
