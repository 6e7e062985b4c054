#include "dsp/ShapeKernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "dsp/KernelSelectTestHelpers.h"
#include "dsp/OscillatorKernels.h"
#include "dsp/ShapeKernelsTestHelpers.h"
#include "dsp/VectorMath.h"
#include "testsupport/GuardedArray.h"

// The shape kernels of shape types 1 to 8: their cells, the contracts' values on both forms,
// and the differential suite against the model of dsp/ShapeKernelsTestHelpers.h.

namespace {

using oscmodel::Form;
using shapemodel::Shape;
using testsupport::GuardedArray;
using vectormath::BitsOf;

using ShapeFn = void (*)(const Wavetable*, float*, const float*, const float*, int, int, bool);

// The forms of every shape kernel, in shape-type order from 1.
const RenderSkewCell::Forms* const AllForms[] = {&RenderSkewForms,
                                                 &RenderPowerForms,
                                                 &RenderSqueezeForms,
                                                 &RenderSyncForms,
                                                 &RenderSyncTukeyForms,
                                                 &RenderSyncHannForms,
                                                 &RenderRingSineForms,
                                                 &RenderBendForms,
                                                 &RenderBendTukeyForms,
                                                 &RenderBendHannForms,
                                                 &RenderSCurveForms,
                                                 &RenderOffsetForms,
                                                 &RenderSplitForms,
                                                 &RenderSplitTriangleForms,
                                                 &RenderPowerTriangleForms,
                                                 &RenderMirrorForms,
                                                 &RenderMirrorCrossfadeForms,
                                                 &RenderSignFlipForms,
                                                 &RenderFoldTopForms,
                                                 &RenderFloorForms,
                                                 &RenderDeadZoneForms,
                                                 &RenderPowerCurveForms,
                                                 &RenderStepsForms,
                                                 &RenderShiftedProductForms,
                                                 &RenderMirrorProductForms,
                                                 &RenderSelfCrossfadeForms,
                                                 &RenderDoubleSelfCrossfadeForms,
                                                 &RenderSelfPhaseForms,
                                                 &RenderDoubleSelfPhaseForms};

ShapeFn ShapeForm(Shape shape, Form form)
{
    const auto& forms = *AllForms[static_cast<int>(shape) - 1];
    return form == Form::Baseline ? forms.baseline : forms.avx2;
}

bool SameValue(float a, float b)
{
    return BitsOf(a) == BitsOf(b) || (std::isnan(a) && std::isnan(b));
}

// A periodic sine table and an edge-hold ramp, 8195 floats each.
struct Tables {
    std::vector<float> sineStorage = std::vector<float>(wavetable::StorageSize);
    std::vector<float> rampStorage = std::vector<float>(wavetable::StorageSize);
    Wavetable sine{}, ramp{};
    Tables()
    {
        oscmodel::FillSineTable(sineStorage.data());
        oscmodel::FillRampTable(rampStorage.data());
        sine.entries = sineStorage.data() + 1;
        ramp.entries = rampStorage.data() + 1;
    }
};

const char* Name(Form form)
{
    return form == Form::Baseline ? "Baseline" : "Avx2";
}

class ShapeKernelsTest : public ::testing::TestWithParam<Form> {
protected:
    void SetUp() override
    {
        if (GetParam() == Form::Avx2)
            SKIP_WITHOUT_AVX2();
    }
    Form form() const { return GetParam(); }
    // The kernel over phases with one parameter p for the block.
    std::vector<float> Render(Shape shape, const std::vector<float>& phases, float p, bool cubic = false) const
    {
        std::vector<float> out(phases.size());
        ShapeForm(shape, form())(&tables.sine, out.data(), phases.data(), &p, 30, static_cast<int>(phases.size()),
                                 cubic);
        return out;
    }
    std::vector<float> Plain(const std::vector<float>& phases) const
    {
        std::vector<float> out(phases.size());
        const auto& forms = InterpolateWavetableLinearForms;
        (form() == Form::Baseline ? forms.baseline : forms.avx2)(&tables.sine, out.data(), phases.data(),
                                                                 static_cast<int>(phases.size()));
        return out;
    }
    // The linear lookup of the sine table at a position given as a phase, by the model.
    float TableAt(float w) const
    {
        float out;
        oscmodel::Lookup(Form::Baseline, false, &tables.sine, &out, &w, 1);
        return out;
    }
    Tables tables;
};

INSTANTIATE_TEST_SUITE_P(Forms, ShapeKernelsTest, ::testing::Values(Form::Baseline, Form::Avx2),
                         [](const auto& info) { return Name(info.param); });

// 15 copies of a phase: groups of 8 and 4 (AVX2) or 4 (baseline), and 3 samples one by one.
std::vector<float> Copies(float x)
{
    return std::vector<float>(15, x);
}

// Phases over one cycle, with the quarter points.
std::vector<float> Cycle()
{
    std::vector<float> phases;
    for (int i = 0; i < 61; ++i)
        phases.push_back(static_cast<float>(i) / 60.0f);
    return phases;
}

TEST(ShapeKernels, CellsSelectBaselineThenAvx2)
{
#define EXPECT_SHAPE_KERNEL(Name) EXPECT_KERNEL_FORMS(Name, &Name##Baseline, &Name##Avx2, &Name##Avx2)
    EXPECT_SHAPE_KERNEL(RenderSkew);
    EXPECT_SHAPE_KERNEL(RenderPower);
    EXPECT_SHAPE_KERNEL(RenderSqueeze);
    EXPECT_SHAPE_KERNEL(RenderSync);
    EXPECT_SHAPE_KERNEL(RenderSyncTukey);
    EXPECT_SHAPE_KERNEL(RenderSyncHann);
    EXPECT_SHAPE_KERNEL(RenderRingSine);
    EXPECT_SHAPE_KERNEL(RenderBend);
    EXPECT_SHAPE_KERNEL(RenderBendTukey);
    EXPECT_SHAPE_KERNEL(RenderBendHann);
    EXPECT_SHAPE_KERNEL(RenderSCurve);
    EXPECT_SHAPE_KERNEL(RenderOffset);
    EXPECT_SHAPE_KERNEL(RenderSplit);
    EXPECT_SHAPE_KERNEL(RenderSplitTriangle);
    EXPECT_SHAPE_KERNEL(RenderPowerTriangle);
    EXPECT_SHAPE_KERNEL(RenderMirror);
    EXPECT_SHAPE_KERNEL(RenderMirrorCrossfade);
    EXPECT_SHAPE_KERNEL(RenderSignFlip);
    EXPECT_SHAPE_KERNEL(RenderFoldTop);
    EXPECT_SHAPE_KERNEL(RenderFloor);
    EXPECT_SHAPE_KERNEL(RenderDeadZone);
    EXPECT_SHAPE_KERNEL(RenderPowerCurve);
    EXPECT_SHAPE_KERNEL(RenderSteps);
    EXPECT_SHAPE_KERNEL(RenderShiftedProduct);
    EXPECT_SHAPE_KERNEL(RenderMirrorProduct);
    EXPECT_SHAPE_KERNEL(RenderSelfCrossfade);
    EXPECT_SHAPE_KERNEL(RenderDoubleSelfCrossfade);
    EXPECT_SHAPE_KERNEL(RenderSelfPhase);
    EXPECT_SHAPE_KERNEL(RenderDoubleSelfPhase);
#undef EXPECT_SHAPE_KERNEL
}

TEST_P(ShapeKernelsTest, NeutralParametersGiveThePlainLookup)
{
    struct Case {
        Shape shape;
        float p;
    };
    const Case cases[] = {
        {Shape::Skew, 0.5f}, {Shape::Power, 0.5f}, {Shape::Squeeze, 1.0f}, {Shape::Sync, 0.0f}, {Shape::Bend, 0.0f}};
    const std::vector<float> phases = Cycle();
    const std::vector<float> plain = Plain(phases);
    for (const Case& c : cases) {
        const std::vector<float> out = Render(c.shape, phases, c.p);
        // The AVX2 power groups take x^1 as exp(log x): exact only to the last bits.
        const bool exact = !(c.shape == Shape::Power && form() == Form::Avx2);
        for (size_t i = 0; i < phases.size(); ++i) {
            if (exact)
                EXPECT_TRUE(SameValue(out[i], plain[i])) << ShapeName(c.shape) << " at " << phases[i];
            else
                EXPECT_NEAR(out[i], plain[i], 1e-5f) << phases[i];
        }
    }
}

TEST_P(ShapeKernelsTest, WarpsMovePhasesAsTheirFormulasSay)
{
    struct Case {
        Shape shape;
        float p, x;
        float position;  // the warped phase that the lookup reads
        float tolerance;
    };
    const Case cases[] = {
        {Shape::Skew, 0.0f, 0.005f, 0.25f, 1e-6f},       // half a cycle in the first 1 %
        {Shape::Skew, 0.0f, 0.01f, 0.5f, 1e-6f},         // d = 0.01 reaches the middle
        {Shape::Power, 1.0f, 0.5f, 0.00390625f, 1e-6f},  // 0.5^8
        {Shape::Power, 0.0f, 0.5f, 0.99609375f, 1e-6f},  // 1 − 0.5^8
        {Shape::Squeeze, 0.0f, 0.005f, 0.5f, 1e-6f},
        {Shape::Squeeze, 0.0f, 0.02f, 0.0f, 0.0f},  // beyond d: the table at phase 0
        {Shape::Squeeze, 0.0f, 0.9f, 0.0f, 0.0f},
        {Shape::Sync, 1.0f, 0.5f, 0.0f, 0.0f},        // phase 8 reads entry 0
        {Shape::Sync, 1.0f, 0.015625f, 0.25f, 0.0f},  // 16 / 64
        {Shape::Bend, 1.0f, 0.5f, 0.25f, 0.0f},       // 4.25 read at 0.25
    };
    for (const Case& c : cases) {
        const std::vector<float> out = Render(c.shape, Copies(c.x), c.p);
        for (float v : out)
            EXPECT_NEAR(v, TableAt(c.position), c.tolerance) << ShapeName(c.shape) << " p " << c.p << " x " << c.x;
    }
}

TEST_P(ShapeKernelsTest, WindowsFadeTheSyncedWaveAtTheEnds)
{
    const std::vector<float> phases = Cycle();
    for (float p : {0.0f, 0.3f, 1.0f}) {
        const std::vector<float> sync = Render(Shape::Sync, phases, p);
        const std::vector<float> tukey = Render(Shape::SyncTukey, phases, p);
        const std::vector<float> hann = Render(Shape::SyncHann, phases, p);
        for (size_t i = 0; i < phases.size(); ++i) {
            const float x = phases[i];
            if (x >= 0.25f && x <= 0.75f)
                EXPECT_TRUE(SameValue(tukey[i], sync[i])) << x;
            else
                EXPECT_LE(std::fabs(tukey[i]), std::fabs(sync[i])) << x;
            EXPECT_LE(std::fabs(hann[i]), std::fabs(sync[i])) << x;
        }
        EXPECT_EQ(tukey[0], 0.0f);
        EXPECT_EQ(hann[0], 0.0f);
        EXPECT_TRUE(SameValue(hann[30], sync[30]));  // phase 0.5: window 1
        // The Tukey window halfway up its first quarter and down its last: 1/2.
        const std::vector<float> eighth = Render(Shape::SyncTukey, Copies(0.125f), p);
        const std::vector<float> syncEighth = Render(Shape::Sync, Copies(0.125f), p);
        for (size_t i = 0; i < eighth.size(); ++i)
            EXPECT_NEAR(eighth[i], syncEighth[i] * 0.5f, 1e-6f);
    }
}

TEST_P(ShapeKernelsTest, RingSineMultipliesThePlainWaveBySyncedSine)
{
    const std::vector<float> zero = Render(Shape::RingSine, Copies(0.0f), 0.0f);
    const std::vector<float> half = Render(Shape::RingSine, Copies(0.5f), 0.0f);
    for (size_t i = 0; i < zero.size(); ++i) {
        EXPECT_EQ(zero[i], 0.0f);
        EXPECT_NEAR(half[i], 0.0f, 1e-7f);
    }
    // p = 1: sixteen sine cycles per period; at x = 1/64 the sine is at its crest.
    const std::vector<float> crest = Render(Shape::RingSine, Copies(0.015625f), 1.0f);
    for (float v : crest)
        EXPECT_NEAR(v, TableAt(0.015625f), 1e-6f);
}

TEST_P(ShapeKernelsTest, OneParameterWithShift30EqualsAFullArray)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<float> uniform(0.0f, 1.0f);
    for (Shape shape : shapemodel::AllShapes()) {
        for (int count : {3, 13, 29}) {
            std::vector<float> phases(count);
            for (float& x : phases)
                x = uniform(random);
            const float p = 0.37f;
            const std::vector<float> params(count, p);
            std::vector<float> shifted(count), full(count);
            ShapeForm(shape, form())(&tables.sine, shifted.data(), phases.data(), &p, 30, count, true);
            ShapeForm(shape, form())(&tables.sine, full.data(), phases.data(), params.data(), 0, count, true);
            for (int i = 0; i < count; ++i)
                EXPECT_TRUE(SameValue(shifted[i], full[i])) << ShapeName(shape) << " " << count << " " << i;
        }
    }
}

// Every kernel in both forms against the model, bit for bit: every count from 0 to 40 and a
// long one, per-sample, shifted and single parameters, both lookups, both tables, the output
// against a guard page.
TEST_P(ShapeKernelsTest, MatchesTheModel)
{
    std::mt19937 random(5);
    std::uniform_real_distribution<float> uniform(0.0f, 1.0f);
    std::vector<int> counts;
    for (int n = 0; n <= 40; ++n)
        counts.push_back(n);
    counts.push_back(203);
    for (Shape shape : shapemodel::AllShapes()) {
        const ShapeFn kernel = ShapeForm(shape, form());
        for (int count : counts) {
            for (int shift : {0, 2, 30}) {
                std::vector<float> phases(count);
                for (float& x : phases)
                    x = uniform(random);
                // The quarter points and the ends appear among the phases.
                const float special[] = {0.0f, 0.25f, 0.5f, 0.75f, 0.999999f};
                for (int i = 0; i < count && i < 5; ++i)
                    phases[(i * 7) % count] = special[i];
                std::vector<float> params(count + 1);
                for (float& p : params)
                    p = uniform(random);
                if (count > 2) {
                    params[0] = 0.0f;
                    params[1] = 1.0f;
                    params[2] = 0.5f;
                }
                for (bool cubic : {false, true}) {
                    for (const Wavetable* table : {&tables.sine, &tables.ramp}) {
                        GuardedArray<float> out(static_cast<size_t>(count));
                        std::vector<float> expected(count);
                        kernel(table, out.data(), phases.data(), params.data(), shift, count, cubic);
                        shapemodel::Render(shape, form(), table, expected.data(), phases.data(), params.data(), shift,
                                           count, cubic);
                        for (int i = 0; i < count; ++i)
                            ASSERT_TRUE(SameValue(out.data()[i], expected[i]))
                                << ShapeName(shape) << " count " << count << " shift " << shift << " cubic " << cubic
                                << " sample " << i << ": " << out.data()[i] << " vs " << expected[i];
                    }
                }
            }
        }
    }
}

// The phase steps read the parameter of sample start + i and split their own block into groups.
TEST_P(ShapeKernelsTest, PhaseStepsReadTheirParametersFromStart)
{
    using StepFn = void (*)(void*, float*, const float*, const float*, int, int, int);
    struct Step {
        Shape shape;
        StepFn step;
        Form form;  // PowerPhase is the baseline warp, the others the AVX2 warps
    };
    const Step steps[] = {{Shape::Power, &PowerPhase, Form::Baseline},
                          {Shape::Skew, &SkewPhase, Form::Avx2},
                          {Shape::Squeeze, &SqueezePhase, Form::Avx2},
                          {Shape::Sync, &SyncPhase, Form::Avx2},
                          {Shape::Bend, &BendPhase, Form::Avx2}};
    std::mt19937 random(3);
    std::uniform_real_distribution<float> uniform(0.0f, 1.0f);
    std::vector<float> params(16);
    for (float& p : params)
        p = uniform(random);
    for (const Step& s : steps) {
        if (s.form != form())
            continue;
        for (int count : {3, 13, 19}) {
            std::vector<float> in(count), out(count);
            for (float& x : in)
                x = uniform(random);
            const int start = 5, shift = 2;
            s.step(nullptr, out.data(), in.data(), params.data(), start, shift, count);
            const int groupEnd = count - count % 4;
            for (int i = 0; i < count; ++i)
                EXPECT_TRUE(SameValue(
                    out[i], shapemodel::Warp(s.shape, s.form, i < groupEnd, in[i], params[(start + i) >> shift])))
                    << ShapeName(s.shape) << " " << count << " " << i;
        }
    }
}

// Parameters outside 0 to 1 and phases outside the callers' range (negative, huge, NaN, or
// warped to such values by a division by zero) stay inside a table of exactly 8195 floats.
TEST_P(ShapeKernelsTest, OutOfRangeInputsStayInsideTheTable)
{
    constexpr float Inf = std::numeric_limits<float>::infinity();
    constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
    const std::vector<float> phases = {-3.0f, -0.5f, 0.0f, 1e9f,    -1e30f, NaN,  Inf,
                                       -Inf,  0.5f,  1.0f, 0.0101f, 2.0f,   0.25f};
    const std::vector<float> params = {-1.0f, -0.0102040816f, 2.0f, NaN, Inf, -Inf, -5.0f, 1.0f, 0.0f, 3e38f};
    const int count = static_cast<int>(phases.size());
    for (testsupport::Placement placement : {testsupport::Placement::Front, testsupport::Placement::Back}) {
        GuardedArray<float> storage(wavetable::StorageSize, placement);
        oscmodel::FillSineTable(storage.data());
        const Wavetable table{storage.data() + 1};
        for (Shape shape : shapemodel::AllShapes()) {
            for (float p : params) {
                for (bool cubic : {false, true}) {
                    GuardedArray<float> out(static_cast<size_t>(count));
                    ShapeForm(shape, form())(&table, out.data(), phases.data(), &p, 30, count, cubic);
                    std::vector<float> expected(count);
                    shapemodel::Render(shape, form(), &table, expected.data(), phases.data(), &p, 30, count, cubic);
                    for (int i = 0; i < count; ++i)
                        EXPECT_TRUE(SameValue(out.data()[i], expected[i]))
                            << ShapeName(shape) << " p " << p << " " << i;
                }
            }
        }
    }
}

TEST_P(ShapeKernelsTest, NonPositiveCountsWriteNothing)
{
    const float phase[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    const float p = 0.5f;
    for (Shape shape : shapemodel::AllShapes()) {
        for (int count : {0, -1, -8}) {
            float out[4] = {7.0f, 7.0f, 7.0f, 7.0f};
            ShapeForm(shape, form())(&tables.sine, out, phase, &p, 30, count, false);
            for (float v : out)
                EXPECT_EQ(v, 7.0f) << ShapeName(shape);
        }
    }
}

}  // namespace
