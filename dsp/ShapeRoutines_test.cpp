#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "dsp/Avx512Routines.h"
#include "dsp/KernelSelectTestHelpers.h"
#include "dsp/ShapeKernels.h"
#include "dsp/ShapeKernelsTestHelpers.h"
#include "dsp/VectorMath.h"
#include "testsupport/GuardedArray.h"

// The AVX2 and AVX-512 block routines of the shape kernels: which samples each computes and with
// which formula, where it leaves its position, and how far its approximations lie from the
// baseline.

namespace {

using oscmodel::Form;
using shapemodel::Shape;
using testsupport::GuardedArray;
using vectormath::BitsOf;
using vectormath::FloatFromBits;

using GroupRoutine = void (*)(void*, float*, const float*, const float*, int, int, int*, int);
using BlockRoutine = void (*)(void*, float*, const float*, const float*, int);

// A value that no routine writes.
const float Untouched = FloatFromBits(0x7F812345u);

bool SameValue(float a, float b)
{
    return BitsOf(a) == BitsOf(b) || (std::isnan(a) && std::isnan(b));
}

struct Routine {
    const char* name;
    Shape shape;
    bool inPlace;  // shapes out (the power curve), multiplies it (the ring sine) or combines it with in
                   // (the blends of the mirrored readings) instead of warping in
};

// What the routine of shape writes for a sample in a group (group) or one by one.
float Expected(const Routine& r, bool group, float outBefore, float x, float p)
{
    if (r.shape == Shape::RingSine)
        return outBefore * shapemodel::Factor(r.shape, Form::Avx2, group, x, p);
    if (r.shape == Shape::PowerCurve)
        return shapemodel::Shaping(r.shape, Form::Avx2, group, outBefore, 0.0f, x, p);
    if (r.shape == Shape::MirrorCrossfade || r.shape == Shape::MirrorProduct)  // x is the other reading
        return shapemodel::Shaping(r.shape, Form::Avx2, group, outBefore, x, 0.0f, p);
    return shapemodel::Warp(r.shape, Form::Avx2, group, x, p);
}

std::vector<float> Uniform(int n, unsigned seed, float low = 0.0f, float high = 1.0f)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> uniform(low, high);
    std::vector<float> values(n);
    for (float& v : values)
        v = uniform(random);
    return values;
}

TEST(ShapeRoutines, GroupRoutinesComputeWholeGroupsFromTheirPosition)
{
    SKIP_WITHOUT_AVX2();
    struct Entry {
        Routine routine;
        GroupRoutine fn;
    };
    const Entry routines[] = {
        {{"PowerWarpBlocksShiftedAvx2", Shape::Power, false}, &PowerWarpBlocksShiftedAvx2},
        {{"RingSineBlocksShiftedAvx2", Shape::RingSine, true}, &RingSineBlocksShiftedAvx2},
        {{"CurvePhaseGroupsAvx2", Shape::SCurve, false}, &CurvePhaseGroupsAvx2},
        {{"SplitTrianglePhaseGroupsAvx2", Shape::SplitTriangle, false}, &SplitTrianglePhaseGroupsAvx2},
        {{"PowerTrianglePhaseGroupsAvx2", Shape::PowerTriangle, false}, &PowerTrianglePhaseGroupsAvx2},
        {{"PowerCurveGroupsAvx2", Shape::PowerCurve, true}, &PowerCurveGroupsAvx2},
    };
    struct Case {
        int position, count, shift;
        int expected;  // the position left
    };
    const Case cases[] = {
        {0, 13, 0, 12},                                 // a group of 8, one of 4, one sample left
        {0, 15, 2, 12}, {5, 24, 30, 21},                // groups of 8 at 5 and 13, 3 left
        {0, 11, 1, 8},  {0, 12, 0, 12},  {0, 3, 0, 0},  // nothing: the position stays
        {4, 7, 0, 4},   {0, 0, 0, 0},    {0, -3, 0, 0},
    };
    const std::vector<float> phases = Uniform(32, 1);
    const std::vector<float> outBefore = Uniform(32, 2, -1.0f, 1.0f);
    const std::vector<float> params = Uniform(40, 3);
    const int start = 3;
    for (const Entry& e : routines) {
        for (const Case& c : cases) {
            std::vector<float> out(32, Untouched);
            if (e.routine.inPlace)
                out = outBefore;
            int position = c.position;
            e.fn(nullptr, out.data(), phases.data(), params.data(), start, c.shift, &position, c.count);
            EXPECT_EQ(position, c.expected) << e.routine.name << " count " << c.count;
            for (int i = 0; i < 32; ++i) {
                const float p = params[(start + i) >> c.shift];
                const float before = e.routine.inPlace ? outBefore[i] : Untouched;
                const float expected =
                    i >= c.position && i < c.expected ? Expected(e.routine, true, outBefore[i], phases[i], p) : before;
                EXPECT_TRUE(SameValue(out[i], expected)) << e.routine.name << " count " << c.count << " sample " << i;
            }
        }
    }
}

// The whole-block routines with one parameter per sample: groups of 8 and one of 4, then the
// last count mod 4 samples with the standard library.
TEST(ShapeRoutines, BlockRoutinesComputeEverySample)
{
    SKIP_WITHOUT_AVX2();
    struct Entry {
        Routine routine;
        BlockRoutine fn;
    };
    const Entry routines[] = {
        {{"PowerWarpBlocksAvx2", Shape::Power, false}, &PowerWarpBlocksAvx2},
        {{"CurvePhaseAvx2", Shape::SCurve, false}, &CurvePhaseAvx2},
        {{"PowerTrianglePhaseAvx2", Shape::PowerTriangle, false}, &PowerTrianglePhaseAvx2},
        {{"PowerCurveAvx2", Shape::PowerCurve, true},
         [](void* context, float* out, const float*, const float* param, int count) {
             PowerCurveAvx2(context, out, nullptr, param, count);
         }},
    };
    const std::vector<float> phases = Uniform(16, 4);
    const std::vector<float> outBefore = Uniform(16, 5, -1.0f, 1.0f);
    const std::vector<float> params = Uniform(16, 6);
    for (const Entry& e : routines) {
        for (int count : {0, 3, 4, 7, 8, 11, 12, 15}) {
            std::vector<float> out(16, Untouched);
            if (e.routine.inPlace)
                out = outBefore;
            e.fn(nullptr, out.data(), phases.data(), params.data(), count);
            const int groupEnd = count - count % 4;
            for (int i = 0; i < 16; ++i) {
                const float expected = i < count ? Expected(e.routine, i < groupEnd, outBefore[i], phases[i], params[i])
                                                 : (e.routine.inPlace ? outBefore[i] : Untouched);
                EXPECT_TRUE(SameValue(out[i], expected)) << e.routine.name << " count " << count << " sample " << i;
            }
        }
    }
}

// The split point is one fused multiply-add: q = 0.025 gives 0.034499999, where the baseline's
// two roundings give 0.034500003.
TEST(ShapeRoutines, SplitTriangleFusesItsSplitPoint)
{
    SKIP_WITHOUT_AVX2();
    ASSERT_EQ(0.025f * 0.98f + 0.01f, 0.034500003f);
    const float q = 0.025f;
    std::vector<float> phases(8, 0.5172f), out(8);
    int position = 0;
    SplitTrianglePhaseGroupsAvx2(nullptr, out.data(), phases.data(), &q, 0, 30, &position, 8);
    const float t = std::fabs(std::fma(0.5172f, 2.0f, -1.0f));
    for (float v : out) {
        EXPECT_EQ(v, (t * 0.5f) / 0.034499999f);
        EXPECT_NE(v, (t * 0.5f) / 0.034500003f);
    }
}

float UlpOf(float x)
{
    const float a = std::fabs(x);
    return std::nextafter(a, std::numeric_limits<float>::infinity()) - a;
}

// The approximated warps and factors against the baseline's formulas: within 4 ulp of the
// baseline's value, or within 2^-24 where that lies below 2^-4. The power warps of RenderPower
// and RenderPowerTriangle reach 8 ulp and the power curve 6 just above 2^-4, where the error of
// the logarithm, multiplied by the exponent, meets the finer ulp: their bounds are the measured
// maxima. The warps are measured on the
// routines (the table's slope would magnify a phase error), the factors on the model, whose
// values the kernel tests show equal to the kernels'.
TEST(ShapeRoutines, ApproximationsStayNearTheBaseline)
{
    SKIP_WITHOUT_AVX2();
    const int count = 4096;
    std::vector<float> phases = Uniform(count, 7), params = Uniform(count, 8), values = Uniform(count, 9, -1.0f, 1.0f);
    const float edges[] = {0.0f, 0.025f, 0.038f, 0.25f, 0.5f, 0.75f, 1.0f};
    for (int i = 0; i < 7 * 64; ++i)
        params[i] = edges[i % 7];
    auto withinBound = [](float value, float baseline, float ulps) {
        if (std::fabs(baseline) < 0.0625f)
            return std::fabs(value - baseline) <= 0x1p-24f;
        return std::fabs(value - baseline) <= ulps * UlpOf(baseline);
    };
    struct Warp {
        Shape shape;
        BlockRoutine fn;  // nullptr: a factor, measured on the model
        float ulps;
    };
    const Warp warps[] = {
        {Shape::Power, &PowerWarpBlocksAvx2, 8.0f},
        {Shape::SCurve, &CurvePhaseAvx2, 4.0f},
        {Shape::PowerTriangle, &PowerTrianglePhaseAvx2, 8.0f},
        {Shape::PowerCurve,
         [](void* context, float* out, const float*, const float* param, int n) {
             PowerCurveAvx2(context, out, nullptr, param, n);
         },
         6.0f},
        {Shape::SyncTukey, nullptr, 4.0f},
        {Shape::SyncHann, nullptr, 4.0f},
        {Shape::RingSine, nullptr, 4.0f},
    };
    for (const Warp& w : warps) {
        std::vector<float> out = values;
        if (w.fn)
            w.fn(nullptr, out.data(), phases.data(), params.data(), count);
        for (int i = 0; i < count; ++i) {
            const float x = phases[i], p = params[i];
            float value, baseline;
            if (!w.fn) {
                value = shapemodel::Factor(w.shape, Form::Avx2, true, x, p);
                baseline = shapemodel::Factor(w.shape, Form::Baseline, true, x, p);
            } else if (w.shape == Shape::PowerCurve) {
                value = out[i];
                baseline = shapemodel::Shaping(w.shape, Form::Baseline, true, values[i], 0.0f, x, p);
            } else {
                value = out[i];
                baseline = shapemodel::Warp(w.shape, Form::Baseline, true, x, p);
            }
            EXPECT_TRUE(withinBound(value, baseline, w.ulps))
                << shapemodel::ShapeName(w.shape) << " x " << x << " p " << p << ": " << value << " vs " << baseline;
        }
    }
}

// The warps whose AVX2 form only fuses, against the baseline in groups and one by one, in ulp of
// their largest term (the phase or the warped phase). Bend stays within 1 ulp; the others exceed
// it, their bounds are the measured maxima: the sync product rounds twice after the fused sum,
// the squeeze divides by the fused split point, and skew and split divide by 1 − d, which
// cancels for d near 0.99 and magnifies the last bit of the fused d.
TEST(ShapeRoutines, FusedWarpsStayNearTheBaseline)
{
    const std::vector<float> phases = Uniform(4096, 10), params = Uniform(4096, 11);
    const struct {
        Shape shape;
        float ulps;
    } warps[] = {{Shape::Bend, 1.0f},  {Shape::Sync, 2.0f},   {Shape::Squeeze, 2.0f},
                 {Shape::Skew, 19.0f}, {Shape::Split, 36.0f}, {Shape::SplitTriangle, 17.0f}};
    for (const auto& w : warps) {
        for (bool group : {true, false}) {
            for (size_t i = 0; i < phases.size(); ++i) {
                const float x = phases[i], p = params[i];
                const float fused = shapemodel::Warp(w.shape, Form::Avx2, group, x, p);
                const float plain = shapemodel::Warp(w.shape, Form::Baseline, group, x, p);
                EXPECT_LE(std::fabs(fused - plain), w.ulps * UlpOf(std::max(std::fabs(plain), std::fabs(x))))
                    << shapemodel::ShapeName(w.shape) << " x " << x << " p " << p;
            }
        }
    }
}

// The AVX-512 block loops: blocks of 16, 8 and 4 from the progress index, sample i with the
// parameter of start + i (shift 32 counting as 0), each sample the AVX2 groups' value; the
// index advances past the blocks (and stays below 4 samples), nothing outside them is written,
// and nothing at or past end is read (out and in end at a guard page).
TEST(ShapeRoutines, Avx512BlockLoopsComputeWholeBlocksFromTheirProgress)
{
    SKIP_WITHOUT_AVX512();
    using BlockLoop = void (*)(float*, const float*, const float*, int, int, int*, int);
    struct Entry {
        Routine routine;
        BlockLoop fn;
    };
    const Entry loops[] = {
        {{"PowerCurveWarpBlocks", Shape::Power, false}, &avx512::PowerCurveWarpBlocks},
        {{"SineRingBlocks", Shape::RingSine, true}, &avx512::SineRingBlocks},
        {{"SCurveWarpBlocks", Shape::SCurve, false}, &avx512::SCurveWarpBlocks},
        {{"FoldedPowerCurveWarpBlocks", Shape::PowerTriangle, false}, &avx512::FoldedPowerCurveWarpBlocks},
        {{"PhaseOffsetBlocks", Shape::Offset, false}, &avx512::PhaseOffsetBlocks},
        {{"ReversedBlendBlocks", Shape::MirrorCrossfade, true}, &avx512::ReversedBlendBlocks},
        {{"ReversedRingBlocks", Shape::MirrorProduct, true}, &avx512::ReversedRingBlocks},
        {{"SignedPowerCurveBlocks", Shape::PowerCurve, true}, &avx512::SignedPowerCurveBlocks},
    };
    constexpr int Size = 64;
    const int start = 3;
    const std::vector<float> phases = Uniform(Size, 12);
    const std::vector<float> outBefore = Uniform(Size, 13, -1.0f, 1.0f);
    const std::vector<float> params = Uniform(Size + start, 14);
    for (const Entry& e : loops) {
        for (int remaining : {0, 3, 4, 7, 8, 12, 16, 19, 23, 31, 48}) {
            for (int first : {0, 5}) {
                for (int shift : {0, 8, 30, 32}) {
                    const int end = first + remaining;
                    std::vector<float> initial = e.routine.inPlace ? outBefore : std::vector<float>(Size, Untouched);
                    initial.resize(end);
                    GuardedArray<float> out(initial, testsupport::Placement::Back);
                    const GuardedArray<float> in(std::vector<float>(phases.begin(), phases.begin() + end),
                                                 testsupport::Placement::Back);
                    int progress = first;
                    e.fn(out.data(), in.data(), params.data(), start, shift, &progress, end);
                    const int computed = remaining >= 4 ? remaining - remaining % 4 : 0;
                    EXPECT_EQ(progress, first + computed) << e.routine.name << " " << remaining << " from " << first;
                    for (int i = 0; i < end; ++i) {
                        const float p = params[(start + i) >> (shift & 31)];
                        const float before = e.routine.inPlace ? outBefore[i] : Untouched;
                        const float expected = i >= first && i < first + computed
                                                   ? Expected(e.routine, true, outBefore[i], phases[i], p)
                                                   : before;
                        ASSERT_TRUE(SameValue(out.data()[i], expected))
                            << e.routine.name << " " << remaining << " from " << first << " shift " << shift
                            << " sample " << i;
                    }
                }
            }
        }
    }
}

// The AVX-512 whole-array loops and windows compute every sample: the groups' value up to the
// last count mod 4, which the standard library computes; nothing past count is written.
TEST(ShapeRoutines, Avx512ArrayLoopsComputeEverySample)
{
    SKIP_WITHOUT_AVX512();
    using ArrayLoop = void (*)(float*, const float*, const float*, int);
    struct Entry {
        Routine routine;
        ArrayLoop fn;
    };
    const Entry loops[] = {
        {{"PowerCurveWarpArray", Shape::Power, false}, &avx512::PowerCurveWarpArray},
        {{"SineRingArray", Shape::RingSine, true}, &avx512::SineRingArray},
        {{"SCurveWarpArray", Shape::SCurve, false}, &avx512::SCurveWarpArray},
        {{"FoldedPowerCurveWarpArray", Shape::PowerTriangle, false}, &avx512::FoldedPowerCurveWarpArray},
        {{"FadeCycleEdges", Shape::SyncTukey, true},
         [](float* out, const float* in, const float*, int count) { avx512::FadeCycleEdges(out, in, count); }},
        {{"HannWindowCycle", Shape::SyncHann, true},
         [](float* out, const float* in, const float*, int count) { avx512::HannWindowCycle(out, in, count); }},
        {{"SignedPowerCurveArray", Shape::PowerCurve, true}, &avx512::SignedPowerCurveArray},
    };
    constexpr int Size = 40;
    std::vector<float> phases = Uniform(Size, 15);
    // The window edges and the middle among the phases.
    const float special[] = {0.0f, 0.25f, 0.5f, 0.75f, 0.7500001f, 0.2499999f};
    for (int i = 0; i < 6; ++i)
        phases[i * 3] = special[i];
    const std::vector<float> outBefore = Uniform(Size, 16, -1.0f, 1.0f);
    const std::vector<float> params = Uniform(Size, 17);
    for (const Entry& e : loops) {
        for (int count : {-1, 0, 3, 19, 20, 21, 35}) {
            std::vector<float> out(Size, Untouched);
            if (e.routine.inPlace)
                out = outBefore;
            e.fn(out.data(), phases.data(), params.data(), count);
            const int groupEnd = count - count % 4;
            for (int i = 0; i < Size; ++i) {
                float expected = e.routine.inPlace ? outBefore[i] : Untouched;
                if (i < count && (e.routine.shape == Shape::SyncTukey || e.routine.shape == Shape::SyncHann))
                    expected = outBefore[i] *
                               shapemodel::Factor(e.routine.shape, Form::Avx2, i < groupEnd, phases[i], params[i]);
                else if (i < count)
                    expected = Expected(e.routine, i < groupEnd, outBefore[i], phases[i], params[i]);
                ASSERT_TRUE(SameValue(out[i], expected)) << e.routine.name << " count " << count << " sample " << i;
            }
        }
    }
}

// Values the loops' lanes give at the points that matter: the neutral parameter, the ends and
// the middle of the cycle, the extreme exponents, and the two branches of the folded warp,
// which mirror each other.
TEST(ShapeRoutines, Avx512LoopsGiveTheirKnownValues)
{
    SKIP_WITHOUT_AVX512();
    using ArrayLoop = void (*)(float*, const float*, const float*, int);
    struct Case {
        const char* name;
        ArrayLoop fn;
        float x, p;
        float expected;
    };
    const ArrayLoop power = &avx512::PowerCurveWarpArray, curve = &avx512::SCurveWarpArray,
                    folded = &avx512::FoldedPowerCurveWarpArray, ring = &avx512::SineRingArray;
    const Case cases[] = {
        {"power", power, 0.25f, 0.5f, 0.25f},  // exponent 1
        {"power", power, 0.5f, 0.5f, 0.5f},
        {"power", power, 0.75f, 0.5f, 0.75f},
        {"power", power, 0.0f, 0.3f, 0.0f},  // base 1 gives 1 exactly
        {"power", power, 0.0f, 0.8f, 0.0f},
        {"power", power, 0.5f, 1.0f, 0.00390625f},  // exponent exactly 8
        {"power", power, 0.5f, 0.0f, 0.99609375f},
        {"power", power, 0.25f, 0.0f, 0.899887085f},
        {"power", power, 0.5f, 0.75f, 0.14078572f},
        {"S-curve", curve, 0.5f, 0.0f, 0.5f},
        {"S-curve", curve, 0.5f, 0.3f, 0.5f},
        {"S-curve", curve, 0.5f, 1.0f, 0.5f},
        {"S-curve", curve, 0.0f, 0.7f, 0.0f},
        {"S-curve", curve, 1.0f, 0.7f, 1.0f},
        {"S-curve", curve, 0.25f, 0.5f, 0.25f},
        {"S-curve", curve, 0.1f, 0.5f, 0.099999994f},  // one unit below 0.1
        {"S-curve", curve, 0.25f, 0.0f, 0.493692398f},
        {"S-curve", curve, 0.75f, 0.0f, 0.506307602f},
        {"folded", folded, 0.25f, 1.0f, 0.00390625f},
        {"folded", folded, 0.25f, 0.0f, 0.99609375f},
        {"folded", folded, 0.25f, 0.5f, 0.5f},
        {"folded", folded, 0.5f, 0.2f, 0.0f},
        {"folded", folded, 0.5f, 0.9f, 0.0f},
        {"folded", folded, 0.0f, 0.2f, 1.0f},
        {"folded", folded, 1.0f, 0.9f, 1.0f},
        {"folded", folded, 0.1f, 0.75f, 0.531982183f},
        {"folded", folded, 0.4f, 0.25f, 0.468017817f},
        {"ring", ring, 0.25f, 0.0f, 1.0f},  // the reading 1 times the sine at π/2
        {"ring", ring, 0.75f, 0.0f, -1.0f},
        {"ring", ring, 0.0f, 0.3f, 0.0f},
        {"ring", ring, 0.5f, 0.0f, -8.74227766e-08f},  // the sine of the float nearest π
        {"ring", ring, 0.03125f, 1.0f, -8.74227766e-08f},
    };
    for (const Case& c : cases) {
        const std::vector<float> x(16, c.x), p(16, c.p);
        std::vector<float> out(16, 1.0f);
        c.fn(out.data(), x.data(), p.data(), 16);
        for (float v : out)
            EXPECT_EQ(v, c.expected) << c.name << " x " << c.x << " p " << c.p;
    }
    // The strongest S-curve: about 1.83e-17.
    const std::vector<float> x(16, 0.25f), p(16, 1.0f);
    std::vector<float> out(16);
    avx512::SCurveWarpArray(out.data(), x.data(), p.data(), 16);
    for (float v : out)
        EXPECT_NEAR(v, 1.83e-17f, 0.01e-17f);
}

// With in = 0 and modulation[k] = k the offset loop writes the index that each element read:
// (start + i) >> shift with the low 5 bits of the shift (32, 37 and −1 act as 0, 5 and 31).
TEST(ShapeRoutines, Avx512ElementsReadTheModulationOfTheirIndexInTheCall)
{
    SKIP_WITHOUT_AVX512();
    const int end = 44, start = 256;  // 39 from progress 5: blocks of 16, 16 and 4
    std::vector<float> modulation(start + end);
    for (size_t k = 0; k < modulation.size(); ++k)
        modulation[k] = static_cast<float>(k);
    const std::vector<float> in(end, 0.0f);
    for (int shift : {0, 2, 8, 30, 32, 37, -1}) {
        std::vector<float> out(end, Untouched);
        int progress = 5;
        avx512::PhaseOffsetBlocks(out.data(), in.data(), modulation.data(), start, shift, &progress, end);
        EXPECT_EQ(progress, 41);
        for (int i = 5; i < 41; ++i)
            EXPECT_EQ(out[i], static_cast<float>((start + i) >> (shift & 31))) << "shift " << shift << " element " << i;
        EXPECT_TRUE(SameValue(out[41], Untouched));
    }
}

// The values of the blend, ring, offset and power-curve loops at their edges, the same in every
// stage: 31 equal elements give blocks of 16, 8 and 4 and, for the whole-array loop, three
// elements by powf.
TEST(ShapeRoutines, Avx512BlendAndPowerCurveLoopsKeepTheirEdgeValues)
{
    SKIP_WITHOUT_AVX512();
    using BlockLoop = void (*)(float*, const float*, const float*, int, int, int*, int);
    constexpr float Inf = std::numeric_limits<float>::infinity();
    constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        BlockLoop fn;  // nullptr: SignedPowerCurveArray
        float a, b, v;
        float expected, tolerance;
    };
    const Case cases[] = {
        {&avx512::ReversedBlendBlocks, 0.25f, 0.75f, 0.0f, 0.25f, 0.0f},
        {&avx512::ReversedBlendBlocks, 0.25f, 0.75f, 0.5f, 0.5f, 0.0f},
        {&avx512::ReversedBlendBlocks, 0.25f, 0.75f, 1.0f, 0.75f, 0.0f},
        {&avx512::ReversedRingBlocks, 0.5f, -0.5f, 0.0f, 0.5f, 0.0f},
        {&avx512::ReversedRingBlocks, 0.5f, -0.5f, 1.0f, -0.25f, 0.0f},
        {&avx512::ReversedRingBlocks, 0.5f, -0.5f, 0.5f, 0.125f, 0.0f},
        {&avx512::PhaseOffsetBlocks, 0.0f, 0.9f, 0.25f, 1.15f, 0.0f},  // not wrapped
        {nullptr, 0.5f, 0.0f, 0.5f, 0.5f, 0.0f},                       // exponent 1
        {nullptr, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f},
        {nullptr, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f},
        {nullptr, -1.0f, 0.0f, 0.3f, -1.0f, 0.0f},
        {nullptr, -1.0f, 0.0f, 1.0f, -1.0f, 0.0f},
        {nullptr, 0.0f, 0.0f, 0.8f, 0.0f, 0.0f},
        {nullptr, 0.5f, 0.0f, 1.0f, 9.536743e-7f, 1.2e-13f},  // 2^-20, within an ulp
        {nullptr, -0.5f, 0.0f, 1.0f, -9.536743e-7f, 1.2e-13f},
        {nullptr, -0.5f, 0.0f, 0.0f, -0.965936f, 1e-6f},  // −0.5^(1/20)
        {nullptr, Inf, 0.0f, 0.7f, Inf, 0.0f},
        {nullptr, -Inf, 0.0f, 0.7f, -Inf, 0.0f},
        {nullptr, NaN, 0.0f, 0.7f, NaN, 0.0f},
        {nullptr, 0.5f, 0.0f, NaN, NaN, 0.0f},
    };
    const int count = 31;
    for (const Case& c : cases) {
        std::vector<float> out(count, c.a);
        const std::vector<float> in(count, c.b), modulation(count, c.v);
        int progress = 0;
        if (c.fn)
            c.fn(out.data(), in.data(), modulation.data(), 0, 0, &progress, count);
        else
            avx512::SignedPowerCurveArray(out.data(), in.data(), modulation.data(), count);
        const int computed = c.fn ? 28 : count;
        EXPECT_EQ(progress, c.fn ? 28 : 0);
        for (int i = 0; i < computed; ++i) {
            if (std::isnan(c.expected))
                EXPECT_TRUE(std::isnan(out[i])) << c.a << " " << c.v << " element " << i;
            else if (c.tolerance == 0.0f)
                EXPECT_TRUE(SameValue(out[i], c.expected)) << c.a << " " << c.v << " element " << i << ": " << out[i];
            else
                EXPECT_NEAR(out[i], c.expected, c.tolerance) << c.a << " " << c.v << " element " << i;
        }
    }
    // Zeros of either sign give +0 in the lanes.
    std::vector<float> zeros(16, -0.0f);
    const std::vector<float> modulation(16, 0.3f);
    int progress = 0;
    avx512::SignedPowerCurveBlocks(zeros.data(), nullptr, modulation.data(), 0, 0, &progress, 16);
    for (float z : zeros)
        EXPECT_TRUE(SameValue(z, 0.0f));
}

}  // namespace
