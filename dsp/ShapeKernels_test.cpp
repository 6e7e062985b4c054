#include "dsp/ShapeKernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include <xmmintrin.h>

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
const RenderSkewCell::Forms* const AllForms[] = {
#define DSP_SHAPE_KERNEL(Type, Name) &Render##Name##Forms,
#include "dsp/ShapeKernels.def"
};

const RenderSkewCell* const AllCells[] = {
#define DSP_SHAPE_KERNEL(Type, Name) &Render##Name,
#include "dsp/ShapeKernels.def"
};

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

TEST(ShapeKernels, TheTableListsShapeTypesOneToTwentyNineInOrder)
{
    // RenderShape and the tables above index the entries by shape type - 1.
    const int types[] = {
#define DSP_SHAPE_KERNEL(Type, Name) Type,
#include "dsp/ShapeKernels.def"
    };
    ASSERT_EQ(std::size(types), size_t(shapemodel::ShapeCount));
    for (size_t i = 0; i < std::size(types); ++i)
        EXPECT_EQ(types[i], int(i) + 1);
}

TEST(ShapeKernels, CellsSelectBaselineThenAvx2)
{
#define DSP_SHAPE_KERNEL(Type, Name)                                                                                   \
    EXPECT_KERNEL_FORMS(Render##Name, &Render##Name##Baseline, &Render##Name##Avx2, &Render##Name##Avx512);
#include "dsp/ShapeKernels.def"
}

// The shape types with an AVX-512 form, and the form.
struct Avx512Kernel {
    Shape shape;
    ShapeFn form;
};
const Avx512Kernel Avx512Kernels[] = {
#define DSP_SHAPE_KERNEL(Type, Name) {Shape::Name, &Render##Name##Avx512},
#include "dsp/ShapeKernels.def"
};

TEST(ShapeKernels, RealCellsHoldTheAvx512FormsAtLevel9)
{
    SKIP_WITHOUT_AVX512();
    const Tables tables;
    const float phase[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    const float p = 0.5f;
    float out[4];
    for (const Avx512Kernel& k : Avx512Kernels) {
        const RenderSkewCell& cell = *AllCells[static_cast<int>(k.shape) - 1];
        cell(&tables.sine, out, phase, &p, 30, 4, false);
        EXPECT_EQ(cell.Current(), k.form) << ShapeName(k.shape);
    }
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
        {Shape::BendTukey, 1.0f, 0.5f, 0.25f, 0.0f},  // and the windows are 1 in the middle
        {Shape::BendHann, 1.0f, 0.5f, 0.25f, 1e-6f},
        {Shape::SCurve, 0.5f, 0.3f, 0.3f, 1e-5f},         // exponent 1
        {Shape::SCurve, 1.0f, 0.25f, 0.0f, 1e-6f},        // 0.5 · 0.5^54.6
        {Shape::Offset, 0.75f, 0.5f, 0.25f, 0.0f},        // 1.25 wraps
        {Shape::Split, 0.0f, 0.005f, 0.5f, 1e-6f},        // the whole table in the first 1 %
        {Shape::Split, 0.0f, 0.01f, 0.0f, 0.0f},          // and again from the start
        {Shape::SplitTriangle, 0.5f, 0.2f, 0.6f, 1e-6f},  // d = 0.5: the folded phase
        {Shape::SplitTriangle, 0.0f, 0.4975f, 0.25f, 1e-5f},
        {Shape::PowerTriangle, 0.5f, 0.2f, 0.6f, 1e-5f},
        {Shape::PowerTriangle, 1.0f, 0.25f, 0.00390625f, 1e-6f},  // 0.5^8
        {Shape::Mirror, 0.0f, 0.0f, 0.0f, 0.0f},                  // position 1 wraps to 0
        {Shape::Mirror, 0.0f, 0.3f, 0.7f, 0.0f},                  // backwards
        {Shape::Mirror, 1.0f, 0.3f, 0.3f, 0.0f},
        {Shape::Steps, 0.0f, 0.3f, 0.0f, 0.0f},  // two steps
        {Shape::Steps, 0.0f, 0.7f, 0.5f, 0.0f},
        {Shape::Steps, 1.0f, 0.5f, 0.5f, 0.0f},  // 102 steps: 51 / 102
        {Shape::Steps, 1.0f, 0.011f, 0.009803922f, 0.0f},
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

TEST_P(ShapeKernelsTest, TrianglesGiveTheSameValueForPhaseAndItsMirror)
{
    for (Shape shape : {Shape::SplitTriangle, Shape::PowerTriangle}) {
        for (float k : {0.0f, 0.3f, 0.5f, 1.0f}) {
            const std::vector<float> phases = {0.1f, 0.2f, 0.3f, 0.45f, 0.05f};
            std::vector<float> mirrored;
            for (float x : phases)
                mirrored.push_back(1.0f - x);
            const std::vector<float> a = Render(shape, phases, k), b = Render(shape, mirrored, k);
            for (size_t i = 0; i < phases.size(); ++i)
                EXPECT_NEAR(a[i], b[i], 2e-5f) << ShapeName(shape) << " " << k << " " << phases[i];
        }
    }
}

// The shaping after the lookup on a table that holds one value c everywhere (its linear lookup
// gives c exactly at every phase).
TEST_P(ShapeKernelsTest, ShapedSamplesFollowTheirFormulas)
{
    struct Case {
        Shape shape;
        float c, k, x;
        float expected, tolerance;
    };
    const Case cases[] = {
        {Shape::SignFlip, 0.4f, 0.0f, 0.3f, -0.4f, 0.0f},  // beyond k
        {Shape::SignFlip, 0.4f, 0.0f, 0.0f, 0.4f, 0.0f},
        {Shape::SignFlip, 0.4f, 1.0f, 0.9f, 0.4f, 0.0f},
        {Shape::FoldTop, 0.0f, 0.5f, 0.3f, 1.0f, 0.0f},  // t = 0: 0 becomes 1 and 1 becomes 0
        {Shape::FoldTop, 1.0f, 0.5f, 0.3f, 0.0f, 0.0f},
        {Shape::FoldTop, 0.3f, 0.0f, 0.3f, -0.3f, 1e-7f},  // t = −1 negates
        {Shape::FoldTop, 1.5f, 1.0f, 0.3f, 0.5f, 0.0f},    // t = 1: 2 − v
        {Shape::FoldTop, 0.9f, 1.0f, 0.3f, 0.9f, 0.0f},
        {Shape::Floor, -0.7f, 0.0f, 0.3f, -0.7f, 0.0f},
        {Shape::Floor, 0.2f, 1.0f, 0.3f, 1.0f, 0.0f},
        {Shape::DeadZone, 0.5f, 0.5f, 0.3f, 0.5f, 0.0f},
        {Shape::DeadZone, -0.5f, 0.5f, 0.3f, -0.5f, 0.0f},
        {Shape::DeadZone, 0.49f, 0.5f, 0.3f, 0.0f, 0.0f},
        {Shape::DeadZone, -0.1f, 0.0f, 0.3f, -0.1f, 0.0f},
        {Shape::PowerCurve, 0.5f, 1.0f, 0.3f, 9.536743e-7f, 1e-12f},  // 0.5^20
        {Shape::PowerCurve, -0.5f, 1.0f, 0.3f, -9.536743e-7f, 1e-12f},
        {Shape::PowerCurve, 0.0f, 0.7f, 0.3f, 0.0f, 0.0f},
        {Shape::PowerCurve, 0.3f, 0.5f, 0.3f, 0.3f, 1e-7f},          // exponent 1
        {Shape::PowerCurve, 0.25f, 0.0f, 0.3f, 0.93303299f, 1e-6f},  // 0.25^(1/20)
    };
    std::vector<float> storage(wavetable::StorageSize);
    for (const Case& c : cases) {
        std::fill(storage.begin(), storage.end(), c.c);
        const Wavetable table{storage.data() + 1};
        const std::vector<float> phases = Copies(c.x);
        std::vector<float> out(phases.size());
        ShapeForm(c.shape, form())(&table, out.data(), phases.data(), &c.k, 30, static_cast<int>(out.size()), false);
        for (float v : out) {
            EXPECT_NEAR(v, c.expected, c.tolerance) << ShapeName(c.shape) << " c " << c.c << " k " << c.k;
            EXPECT_EQ(std::signbit(v), std::signbit(c.expected)) << ShapeName(c.shape) << " c " << c.c;
        }
    }
}

// The kernels with a second reading against the plain lookups of the sine table.
TEST_P(ShapeKernelsTest, SecondReadingsCombineAsTheirFormulasSay)
{
    const std::vector<float> phases = Cycle();
    const std::vector<float> plain = Plain(phases);
    std::vector<float> mirroredPhases, shiftedPhases;
    for (float x : phases) {
        mirroredPhases.push_back(std::max(1.0f - x, 0.0f));
        shiftedPhases.push_back(x + 0.5f);
    }
    const std::vector<float> mirrored = Plain(mirroredPhases), shifted = Plain(shiftedPhases);
    struct Case {
        Shape shape;
        float k;
        std::vector<float> expected;
        float tolerance;
    };
    auto times = [](const std::vector<float>& a, const std::vector<float>& b) {
        std::vector<float> c(a.size());
        for (size_t i = 0; i < a.size(); ++i)
            c[i] = a[i] * b[i];
        return c;
    };
    const Case cases[] = {
        {Shape::MirrorCrossfade, 0.0f, plain, 0.0f},
        {Shape::MirrorCrossfade, 1.0f, mirrored, 1e-6f},  // the wave backwards
        {Shape::ShiftedProduct, 0.0f, times(plain, plain), 0.0f},
        {Shape::ShiftedProduct, 0.5f, times(plain, shifted), 0.0f},  // half a cycle later
        {Shape::MirrorProduct, 0.0f, plain, 0.0f},
        {Shape::MirrorProduct, 1.0f, times(plain, mirrored), 1e-6f},
        {Shape::SelfCrossfade, 0.0f, plain, 0.0f},
        {Shape::DoubleSelfCrossfade, 0.0f, plain, 0.0f},
    };
    for (const Case& c : cases) {
        const std::vector<float> out = Render(c.shape, phases, c.k);
        for (size_t i = 0; i < phases.size(); ++i) {
            if (c.tolerance == 0.0f)
                EXPECT_TRUE(SameValue(out[i], c.expected[i])) << ShapeName(c.shape) << " k " << c.k << " " << i;
            else
                EXPECT_NEAR(out[i], c.expected[i], c.tolerance) << ShapeName(c.shape) << " k " << c.k << " " << i;
        }
    }
    // ShiftedProduct at 0.5 is about −v · v for the sine.
    const std::vector<float> half = Render(Shape::ShiftedProduct, phases, 0.5f);
    for (size_t i = 0; i < phases.size(); ++i)
        EXPECT_NEAR(half[i], -plain[i] * plain[i], 1e-5f) << i;
}

// The re-reading kernels take the sample as a position: −1 reads position 0, 1 position 1 (the
// table's start again), and samples beyond ±1 are clamped first.
TEST_P(ShapeKernelsTest, SelfReadingsTakeTheSampleAsAPosition)
{
    std::vector<float> loudStorage(wavetable::StorageSize);
    oscmodel::FillSineTable(loudStorage.data());
    for (float& v : loudStorage)
        v *= 1.5f;
    const Wavetable loud{loudStorage.data() + 1};
    struct Case {
        Shape shape;
        const Wavetable* table;
        float k, x;  // the sample at phase 0.75 is −1 (−1.5 on the loud table), at 0.25 it is 1
        float expected, tolerance;
    };
    const Case cases[] = {
        {Shape::SelfPhase, &tables.sine, 0.0f, 0.75f, 0.0f, 0.0f},  // position 0
        {Shape::SelfPhase, &tables.sine, 0.0f, 0.25f, 0.0f, 0.0f},  // position 1 wraps
        {Shape::SelfPhase, &tables.sine, 1.0f, 0.75f, 0.0f, 0.0f},
        {Shape::SelfPhase, &loud, 0.0f, 0.25f, 0.0f, 0.0f},  // 1.5 reads as 1
        {Shape::SelfPhase, &loud, 0.0f, 0.75f, 0.0f, 0.0f},  // −1.5 as −1
        {Shape::DoubleSelfPhase, &tables.sine, 0.0f, 0.75f, 0.0f, 1e-6f},
        {Shape::SelfCrossfade, &tables.sine, 1.0f, 0.75f, 0.0f, 0.0f},  // −1 + (T[0] + 1) · 1
        {Shape::SelfCrossfade, &tables.sine, 1.0f, 0.25f, 0.0f, 0.0f},
        {Shape::SelfCrossfade, &loud, 1.0f, 0.25f, 0.0f, 0.0f},
        {Shape::DoubleSelfCrossfade, &tables.sine, 1.0f, 0.75f, 0.0f, 1e-6f},  // T[4096]
    };
    for (const Case& c : cases) {
        const std::vector<float> phases = Copies(c.x);
        std::vector<float> out(phases.size());
        ShapeForm(c.shape, form())(c.table, out.data(), phases.data(), &c.k, 30, static_cast<int>(out.size()), false);
        for (float v : out)
            EXPECT_NEAR(v, c.expected, c.tolerance) << ShapeName(c.shape) << " k " << c.k << " x " << c.x;
    }
}

TEST(ShapeKernels, RenderShapeCallsTheKernelOfItsShapeType)
{
    Tables tables;
    std::vector<float> phases = Cycle();
    const int count = static_cast<int>(phases.size());
    const float p = 0.3f;
    for (bool cubic : {false, true}) {
        for (int type = 0; type <= shapemodel::ShapeCount; ++type) {
            std::vector<float> out(count, 7.0f), expected(count);
            RenderShape(type, &tables.sine, out.data(), phases.data(), &p, 30, count, cubic);
            if (type == 0 && cubic)
                InterpolateWavetableCubic(&tables.sine, expected.data(), phases.data(), count);
            else if (type == 0)
                InterpolateWavetableLinear(&tables.sine, expected.data(), phases.data(), count);
            else
                (*AllCells[type - 1])(&tables.sine, expected.data(), phases.data(), &p, 30, count, cubic);
            for (int i = 0; i < count; ++i)
                ASSERT_TRUE(SameValue(out[i], expected[i])) << type << " " << i;
        }
        for (int type : {-1, 30, 1000}) {
            std::vector<float> out(count, 7.0f);
            RenderShape(type, &tables.sine, out.data(), phases.data(), &p, 30, count, cubic);
            for (float v : out)
                EXPECT_EQ(v, 7.0f) << type;
        }
    }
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

// Every kernel in both forms against the model, bit for bit: every count from 0 to 40, one of
// 203 and the sub-block seams (255, 256, 257, 515, 600), per-sample, shifted and single
// parameters (the edge values first, then seeded ones), seeded phases and phases from PhaseRamp,
// both lookups, both tables; the output, the phases and a parameter array of exactly
// ((count − 1) >> shift) + 1 values against guard pages.
TEST_P(ShapeKernelsTest, MatchesTheModel)
{
    std::mt19937 random(5);
    std::uniform_real_distribution<float> uniform(0.0f, 1.0f);
    struct Run {
        int count, shift;
    };
    std::vector<Run> runs;
    for (int n = 0; n <= 40; ++n)
        for (int shift : {0, 2, 30})
            runs.push_back({n, shift});
    for (int n : {203, 255, 256, 257, 515, 600})
        for (int shift : {0, 8, 30})
            runs.push_back({n, shift});
    const float edgeParams[] = {0.0f, 0.025f, 0.038f, 0.25f, 0.5f, 0.75f, 1.0f};
    for (Shape shape : shapemodel::AllShapes()) {
        const ShapeFn kernel = ShapeForm(shape, form());
        for (const Run& run : runs) {
            const int count = run.count, shift = run.shift;
            std::vector<float> phases(count);
            if (count % 2) {
                oscmodel::PhaseRamp(phases.data(), 0.3, 1.0 / 97.0, count);
            } else {
                for (float& x : phases)
                    x = uniform(random);
                // The quarter points and the ends appear among the phases.
                const float special[] = {0.0f, 0.25f, 0.5f, 0.75f, 0.999999f};
                for (int i = 0; i < count && i < 5; ++i)
                    phases[(i * 7) % count] = special[i];
            }
            const int paramCount = count > 0 ? ((count - 1) >> shift) + 1 : 1;
            std::vector<float> params(paramCount);
            for (int i = 0; i < paramCount; ++i)
                params[i] = i < 7 ? edgeParams[(i + count) % 7] : uniform(random);
            const GuardedArray<float> guardedPhases(phases, testsupport::Placement::Back);
            const GuardedArray<float> guardedParams(params, testsupport::Placement::Back);
            for (bool cubic : {false, true}) {
                for (const Wavetable* table : {&tables.sine, &tables.ramp}) {
                    GuardedArray<float> out(static_cast<size_t>(count));
                    std::vector<float> expected(count);
                    kernel(table, out.data(), guardedPhases.data(), guardedParams.data(), shift, count, cubic);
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
                          {Shape::Bend, &BendPhase, Form::Avx2},
                          {Shape::SCurve, &CurvePhase, Form::Avx2},
                          {Shape::Offset, &OffsetPhase, Form::Avx2},
                          {Shape::Split, &SplitPhase, Form::Avx2},
                          {Shape::SplitTriangle, &SplitTrianglePhase, Form::Avx2},
                          {Shape::PowerTriangle, &PowerTrianglePhase, Form::Avx2},
                          {Shape::Mirror, &MirrorPhase, Form::Avx2},
                          {Shape::Steps, &StepPhase, Form::Avx2}};
    std::mt19937 random(3);
    std::uniform_real_distribution<float> uniform(0.0f, 1.0f);
    std::vector<float> params(32);
    for (float& p : params)
        p = uniform(random);
    for (const Step& s : steps) {
        if (s.form != form())
            continue;
        for (int shift : {0, 2}) {
            for (int count : {3, 13, 19}) {
                std::vector<float> in(count), out(count);
                for (float& x : in)
                    x = uniform(random);
                const int start = 5;
                s.step(nullptr, out.data(), in.data(), params.data(), start, shift, count);
                const int groupEnd = count - count % 4;
                for (int i = 0; i < count; ++i)
                    EXPECT_TRUE(SameValue(
                        out[i], shapemodel::Warp(s.shape, s.form, i < groupEnd, in[i], params[(start + i) >> shift])))
                        << ShapeName(s.shape) << " shift " << shift << " count " << count << " " << i;
            }
        }
    }
}

// The output steps shape out in place (from the other reading in, where they take one) with
// the parameter of sample start + i.
TEST_P(ShapeKernelsTest, OutputStepsReadTheirParametersFromStart)
{
    using StepFn = void (*)(void*, float*, const float*, const float*, int, int, int);
    struct Step {
        Shape shape;
        StepFn step;
        Form form;  // PowerCurve is the baseline step, the others the AVX2 steps
    };
    const Step steps[] = {{Shape::PowerCurve, &PowerCurve, Form::Baseline},
                          {Shape::MirrorCrossfade, &CrossfadeBuffers, Form::Avx2},
                          {Shape::MirrorProduct, &MixMirrorProduct, Form::Avx2},
                          {Shape::FoldTop, &FoldTop, Form::Avx2}};
    std::mt19937 random(4);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    std::vector<float> params(32);
    for (float& p : params)
        p = uniform(random) * 0.5f + 0.5f;
    for (const Step& s : steps) {
        if (s.form != form())
            continue;
        for (int shift : {0, 2}) {
            for (int count : {3, 13, 19}) {
                std::vector<float> in(count), out(count);
                for (float& v : in)
                    v = uniform(random);
                for (float& v : out)
                    v = uniform(random);
                const std::vector<float> before = out;
                const int start = 7;
                s.step(nullptr, out.data(), in.data(), params.data(), start, shift, count);
                const int groupEnd = count - count % 4;
                for (int i = 0; i < count; ++i)
                    EXPECT_TRUE(SameValue(out[i], shapemodel::Shaping(s.shape, s.form, i < groupEnd, before[i], in[i],
                                                                      0.0f, params[(start + i) >> shift])))
                        << ShapeName(s.shape) << " shift " << shift << " count " << count << " " << i;
            }
        }
    }
}

// Parameters outside 0 to 1 and phases outside the callers' range (negative, huge, NaN, or
// warped to such values by a division by zero) stay inside a table of exactly 8195 floats, with
// one parameter for the block (shift 30) and one per sample (shift 0), on both tables.
TEST_P(ShapeKernelsTest, OutOfRangeInputsStayInsideTheTable)
{
    constexpr float Inf = std::numeric_limits<float>::infinity();
    constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
    const std::vector<float> phases = {-3.0f, -0.5f,   0.0f, 1e9f,  -1e30f, NaN,    Inf,       -Inf, 0.5f,
                                       1.0f,  0.0101f, 2.0f, 0.25f, -1e-7f, -3.25f, 262144.0f, 1e30f};
    const std::vector<float> params = {-1.0f, -0.0102040816f, 2.0f, NaN, Inf, -Inf, -5.0f, 1.0f, 0.0f, 3e38f};
    const int count = static_cast<int>(phases.size());
    for (testsupport::Placement placement : {testsupport::Placement::Front, testsupport::Placement::Back}) {
        GuardedArray<float> storage(wavetable::StorageSize, placement);
        if (placement == testsupport::Placement::Front)
            oscmodel::FillSineTable(storage.data());
        else
            oscmodel::FillRampTable(storage.data());
        const Wavetable table{storage.data() + 1};
        for (Shape shape : shapemodel::AllShapes()) {
            for (size_t j = 0; j < params.size(); ++j) {
                std::vector<float> perSample(count);
                for (int i = 0; i < count; ++i)
                    perSample[i] = params[(j + i) % params.size()];
                for (bool cubic : {false, true}) {
                    for (int shift : {0, 30}) {
                        const float* param = shift == 0 ? perSample.data() : &params[j];
                        GuardedArray<float> out(static_cast<size_t>(count));
                        ShapeForm(shape, form())(&table, out.data(), phases.data(), param, shift, count, cubic);
                        std::vector<float> expected(count);
                        shapemodel::Render(shape, form(), &table, expected.data(), phases.data(), param, shift, count,
                                           cubic);
                        for (int i = 0; i < count; ++i)
                            EXPECT_TRUE(SameValue(out.data()[i], expected[i]))
                                << ShapeName(shape) << " p " << params[j] << " shift " << shift << " " << i;
                    }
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

// Sets MXCSR for its lifetime (0x8040: flush-to-zero and denormals-are-zero).
class MxcsrScope {
public:
    explicit MxcsrScope(unsigned bits) : m_saved(_mm_getcsr()) { _mm_setcsr(m_saved | bits); }
    ~MxcsrScope() { _mm_setcsr(m_saved); }
    MxcsrScope(const MxcsrScope&) = delete;
    MxcsrScope& operator=(const MxcsrScope&) = delete;

private:
    unsigned m_saved;
};

// The AVX-512 forms give the AVX2 forms' values, bit for bit: against the AVX2 model in the
// default mode and against the AVX2 form with flush-to-zero and denormals-are-zero, over every
// count from 0 to 40 (blocks of 16, the masked block, the AVX2 step's groups of 8 and 4 and its
// last samples), longer blocks, per-sample, shifted and single parameters, subnormal and
// out-of-range values among phases and parameters, both lookups and tables; the output, the
// phases and a parameter array of exactly ((count − 1) >> shift) + 1 values against guard pages.
TEST(ShapeKernels, Avx512FormsGiveTheAvx2Values)
{
    SKIP_WITHOUT_AVX512();
    const Tables tables;
    std::mt19937 random(11);
    std::uniform_real_distribution<float> uniform(0.0f, 1.0f);
    constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
    const float odd[] = {1e-40f, -1e-40f, NaN, -0.0f, 1.5f, -0.25f, 1e-39f, 0.9999999f};
    for (unsigned mxcsr : {0u, 0x8040u}) {
        for (int count : {0, 1, 3, 4, 7, 8, 12, 15, 16, 17, 20, 23, 24, 28, 31, 32, 33, 40, 203, 300, 301, 515}) {
            for (int shift : {0, 2, 30}) {
                std::vector<float> phases(count);
                for (int i = 0; i < count; ++i)
                    phases[i] = i % 5 == 4 ? odd[(i / 5) % 8] : uniform(random);
                const int paramCount = count > 0 ? ((count - 1) >> shift) + 1 : 1;
                std::vector<float> params(paramCount);
                for (int i = 0; i < paramCount; ++i)
                    params[i] = i % 3 == 2 ? odd[(i / 3 + 3) % 8] : uniform(random);
                const GuardedArray<float> guardedPhases(phases, testsupport::Placement::Back);
                const GuardedArray<float> guardedParams(params, testsupport::Placement::Back);
                for (const Avx512Kernel& k : Avx512Kernels) {
                    for (bool cubic : {false, true}) {
                        for (const Wavetable* table : {&tables.sine, &tables.ramp}) {
                            const MxcsrScope mode(mxcsr);
                            GuardedArray<float> out(static_cast<size_t>(count));
                            std::vector<float> expected(count);
                            k.form(table, out.data(), guardedPhases.data(), guardedParams.data(), shift, count, cubic);
                            if (mxcsr == 0)
                                shapemodel::Render(k.shape, Form::Avx2, table, expected.data(), phases.data(),
                                                   params.data(), shift, count, cubic);
                            else
                                ShapeForm(k.shape, Form::Avx2)(table, expected.data(), phases.data(), params.data(),
                                                               shift, count, cubic);
                            for (int i = 0; i < count; ++i)
                                ASSERT_TRUE(SameValue(out.data()[i], expected[i]))
                                    << ShapeName(k.shape) << " mxcsr " << mxcsr << " count " << count << " shift "
                                    << shift << " cubic " << cubic << " sample " << i << ": " << out.data()[i] << " vs "
                                    << expected[i];
                        }
                    }
                }
            }
        }
    }
}

TEST(ShapeKernels, Avx512FormsWriteNothingForNonPositiveCounts)
{
    SKIP_WITHOUT_AVX512();
    const Tables tables;
    const float phase[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    const float p = 0.5f;
    for (const Avx512Kernel& k : Avx512Kernels) {
        for (int shift : {0, 30}) {
            for (int count : {0, -1, -16}) {
                float out[4] = {7.0f, 7.0f, 7.0f, 7.0f};
                k.form(&tables.sine, out, phase, &p, shift, count, false);
                for (float v : out)
                    EXPECT_EQ(v, 7.0f) << ShapeName(k.shape) << " count " << count;
            }
        }
    }
}

// Phases far outside the cycle (negative, huge, infinite, NaN) and parameters far outside 0 to 1
// keep the AVX-512 forms inside a table of exactly 8195 readable floats, with one parameter for
// the block (shift 30) and one per sample, and they give the AVX2 forms' values there too; the
// shift counts its low 5 bits (32, 37 and −1 give the values of 0, 5 and 31).
TEST(ShapeKernels, Avx512FormsStayInsideTheTable)
{
    SKIP_WITHOUT_AVX512();
    constexpr float Inf = std::numeric_limits<float>::infinity();
    constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
    const float odd[] = {-0.3f, -1e-7f, -262143.9f, 262144.0f, 3e9f, -3e9f, Inf, -Inf, NaN, 0.4f, 0.999f};
    const float constants[] = {-5.0f, 2.0f, 1e6f};
    const int count = 37;  // two blocks of 16, a group of 4 and one sample
    std::vector<float> phases(count), perSample(count);
    for (int i = 0; i < count; ++i) {
        phases[i] = odd[i % 11];
        perSample[i] = constants[(i / 11) % 3];
    }
    for (testsupport::Placement placement : {testsupport::Placement::Front, testsupport::Placement::Back}) {
        GuardedArray<float> storage(wavetable::StorageSize, placement);
        if (placement == testsupport::Placement::Front)
            oscmodel::FillSineTable(storage.data());
        else
            oscmodel::FillRampTable(storage.data());
        const Wavetable table{storage.data() + 1};
        for (const Avx512Kernel& k : Avx512Kernels) {
            for (bool cubic : {false, true}) {
                struct Run {
                    const float* param;
                    int shift, sameAs;
                };
                const Run runs[] = {{perSample.data(), 0, 0},   {perSample.data(), 32, 0}, {perSample.data(), 37, 5},
                                    {perSample.data(), -1, 31}, {&constants[0], 30, 30},   {&constants[1], 30, 30},
                                    {&constants[2], 30, 30}};
                for (const Run& run : runs) {
                    const int shift = run.shift;
                    GuardedArray<float> out(static_cast<size_t>(count));
                    std::vector<float> expected(count);
                    k.form(&table, out.data(), phases.data(), run.param, shift, count, cubic);
                    ShapeForm(k.shape, Form::Avx2)(&table, expected.data(), phases.data(), run.param, run.sameAs, count,
                                                   cubic);
                    for (int i = 0; i < count; ++i)
                        EXPECT_TRUE(SameValue(out.data()[i], expected[i]))
                            << ShapeName(k.shape) << " shift " << shift << " cubic " << cubic << " sample " << i;
                }
            }
        }
    }
}

float UlpOf(float x)
{
    const float a = std::fabs(x);
    return std::nextafter(a, std::numeric_limits<float>::infinity()) - a;
}

// The AVX-512 forms of the kernels with second readings against the baseline forms, by the map
// of the samples allowed to differ, on the sine table and a periodic ramp (entry k = k / 8192,
// so a reading is the fraction of its position), with phases and parameters in 0 to 1:
// - Tail: the plain second readings and feedback readings (17, 24, 25, 28, 29) are the
//   baseline's bit for bit except in the last count mod 4 samples (fused lookups and blends);
// - Blend: the self crossfades (26, 27) fuse their blend everywhere: within 2 ulps of the
//   largest of the readings and the result where the lookups are plain;
// - Power: the power curve (22) approximates its power in the blocks, within 16 ulps or 2^-21.
// The last count mod 4 samples stay within 2^-12 of the baseline's in every row.
TEST(ShapeKernels, Avx512FormsDifferFromTheBaselineOnlyWhereTheMapAllows)
{
    SKIP_WITHOUT_AVX512();
    enum class Map { Tail, Blend, Power };
    struct Row {
        Shape shape;
        ShapeFn form;
        Map map;
    };
    const Row rows[] = {{Shape::MirrorCrossfade, &RenderMirrorCrossfadeAvx512, Map::Tail},
                        {Shape::PowerCurve, &RenderPowerCurveAvx512, Map::Power},
                        {Shape::ShiftedProduct, &RenderShiftedProductAvx512, Map::Tail},
                        {Shape::MirrorProduct, &RenderMirrorProductAvx512, Map::Tail},
                        {Shape::SelfCrossfade, &RenderSelfCrossfadeAvx512, Map::Blend},
                        {Shape::DoubleSelfCrossfade, &RenderDoubleSelfCrossfadeAvx512, Map::Blend},
                        {Shape::SelfPhase, &RenderSelfPhaseAvx512, Map::Tail},
                        {Shape::DoubleSelfPhase, &RenderDoubleSelfPhaseAvx512, Map::Tail}};
    const Tables tables;
    std::vector<float> rampStorage(wavetable::StorageSize);
    for (int k = 0; k < wavetable::Size; ++k)
        rampStorage[k + 1] = static_cast<float>(k) / static_cast<float>(wavetable::Size);
    wavetable::SetPeriodicGuards(rampStorage.data() + 1);
    const Wavetable ramp{rampStorage.data() + 1};
    std::mt19937 random(23);
    std::uniform_real_distribution<float> uniform(0.0f, 1.0f);
    for (int count : {1, 3, 7, 16, 17, 31, 33, 64, 65, 255, 256, 257, 300, 301, 1025}) {
        std::vector<float> phases(count), params(count);
        for (int i = 0; i < count; ++i) {
            phases[i] = uniform(random);
            params[i] = uniform(random);
        }
        params[0] = count % 2 ? 0.5f : 1.0f;  // the neutral exponent and the full blend, as the block's one value
        const int tailStart = count - count % 4;
        for (const Row& row : rows) {
            for (int shift : {0, 30}) {
                for (bool cubic : {false, true}) {
                    for (const Wavetable* table : {&tables.sine, &ramp}) {
                        std::vector<float> out(count), baseline(count), plain(count);
                        row.form(table, out.data(), phases.data(), params.data(), shift, count, cubic);
                        ShapeForm(row.shape, Form::Baseline)(table, baseline.data(), phases.data(), params.data(),
                                                             shift, count, cubic);
                        oscmodel::Lookup(Form::Baseline, cubic, table, plain.data(), phases.data(), count);
                        for (int i = 0; i < count; ++i) {
                            const float d = std::fabs(out[i] - baseline[i]);
                            float bound = 0x1p-12f;
                            if (i < tailStart && row.map == Map::Tail)
                                bound = 0.0f;
                            if (i < tailStart && row.map == Map::Power)
                                bound = std::max(16.0f * UlpOf(baseline[i]), 0x1p-21f);
                            if (i < tailStart && row.map == Map::Blend) {
                                // The second reading b as the baseline takes it (its lookups are plain).
                                float b = plain[i];
                                for (int r = 0; r < (row.shape == Shape::SelfCrossfade ? 1 : 2); ++r) {
                                    const float position = shapemodel::SelfPosition(b);
                                    oscmodel::Lookup(Form::Baseline, cubic, table, &b, &position, 1);
                                }
                                bound = 2.0f * UlpOf(std::max({std::fabs(plain[i]), std::fabs(b), std::fabs(out[i])}));
                            }
                            ASSERT_TRUE(bound == 0.0f ? SameValue(out[i], baseline[i]) : d <= bound)
                                << ShapeName(row.shape) << " count " << count << " shift " << shift << " cubic "
                                << cubic << " sample " << i << ": " << out[i] << " vs " << baseline[i];
                        }
                    }
                }
            }
        }
    }
}

}  // namespace
