/*
 * Runs the baseline, AVX2 and AVX-512 forms of the segment kernels against one another, against
 * models of their rounding and against hand-worked values. RunRow turns a table row into random
 * cases, runs the forms on them and compares the results; SegmentDifferential calls it in the
 * current floating-point mode and SegmentFlushToZero with two MXCSR bits added. SegmentForms runs
 * the contract cases once per form and picks the form through P. Both routes reach the AVX-512
 * forms through the global UseAvx512Forms, so whoever sets it has to clear it before the next AVX2
 * run. PowerCurveAvx512 does without that flag and names the two forms it compares, while
 * SegmentCells checks which form a kernel's cell holds.
 */
#include "dsp/SegmentKernels.h"

#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "dsp/KernelSelectTestHelpers.h"
#include "dsp/VectorMath.h"
#include "dsp/SegmentKernelsTestHelpers.h"
#include "testsupport/GuardedArray.h"

namespace {

using namespace segmenttest;
using testsupport::GuardedArray;
using testsupport::Placement;

class SegmentDifferential : public ::testing::TestWithParam<Row> {};

// GoogleTest builds the test name from this string, so row names have to be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Kernels, SegmentDifferential, ::testing::ValuesIn(MakeRows()),
                         [](const auto& info) { return info.param.name; });

// Rule (a) rows: the AVX2 form equals the baseline. Rule (b) rows: each form equals its model,
// and the AVX2 form lies near the baseline. Every count, placement, in-place use, random and
// edge positions, random records and ramps (steps below 1e-10 included).
// Sets MXCSR bits for its lifetime and restores the mode after.
class MxcsrScope {
public:
    // The bits are ORed into the current mode, so the rounding mode and exception masks stay as
    // they were, and 0 changes nothing.
    explicit MxcsrScope(unsigned bits) : m_saved(_mm_getcsr()) { _mm_setcsr(m_saved | bits); }
    ~MxcsrScope() { _mm_setcsr(m_saved); }
    // A copy would write the saved mode back when it died, which could end the mode while the
    // first scope is still in use.
    MxcsrScope(const MxcsrScope&) = delete;
    MxcsrScope& operator=(const MxcsrScope&) = delete;

private:
    unsigned m_saved;
};

// Compares the forms over counts, flavours, placements and in-place use. The ASSERT macros return
// from this function at the first mismatch, so one bad element ends the row instead of flooding
// the log.
void RunRow(const Row& row, unsigned mxcsrBits)
{
    const bool withAvx512 = kernelselecttest::RunAvx512Checks();
    // Fresh on every run, so repeated runs cover different data. The seed printed by the trace
    // below is what rebuilds a failing case.
    const uint32_t seedBase = std::random_device{}();
    for (int count : Counts) {
        for (Flavour flavour : Flavours) {
            const uint32_t seed = seedBase + static_cast<uint32_t>(count) * 31u + static_cast<uint32_t>(flavour);
            Case c;
            c.count = count;
            c.records = MakeRecords(seed);
            // The extra position means x[0], which may become the ramp start below, exists even if
            // Elements gives 0.
            c.x = MakePositions(flavour, Elements(count) + 1, seed);
            std::mt19937 random(seed);
            // The start is drawn before the step from the same engine, so swapping the two draws
            // would change the case a printed seed stands for.
            c.start = std::uniform_real_distribution<double>(-3, 3)(random);
            // 1e-12 lies below the 1e-10 threshold for tiny steps and 0.0 keeps a ramp at its
            // start; the others move it up or down.
            const double steps[] = {0.01, 0.37, -0.2, 1e-12, 0.0};
            c.step = steps[random() % 5];
            // Edge positions reach the ramp kernels only through their start, as they take no
            // position array. Bell rows keep the random start.
            if (flavour == Flavour::Edges && row.name.find("Bell") == std::string::npos)
                c.start = c.x[0];
            for (Placement placement : Placements) {
                for (bool inPlace : {false, true}) {
                    // A ramp computes its positions from start and step, so there is no input
                    // array that the output could share.
                    if (inPlace && row.ramp)
                        continue;
                    c.placement = placement;
                    c.inPlace = inPlace;
                    SCOPED_TRACE(::testing::Message()
                                 << row.name << " count " << count << " flavour " << static_cast<int>(flavour)
                                 << " placement " << static_cast<int>(placement) << (inPlace ? " in place" : "")
                                 << " start " << c.start << " step " << c.step << " seed " << seed);
                    // wide stays empty without AVX-512, and the comparison loop over it then does
                    // nothing.
                    std::vector<double> base, fast, wide;
                    {
                        // The mode covers the kernel calls only. It is restored before the
                        // comparisons and before the models run.
                        MxcsrScope mode(mxcsrBits);
                        base = row.run(false, c);
                        fast = row.run(true, c);
                        if (withAvx512) {
                            // With the flag set, the same run(true, c) call yields the AVX-512
                            // form. It is cleared at once because the next pass takes its AVX2
                            // result from an identical call.
                            UseAvx512Forms = true;
                            wide = row.run(true, c);
                            UseAvx512Forms = false;
                        }
                    }
                    // The loops below index one vector by the size of another, so equal sizes have
                    // to be established first.
                    ASSERT_EQ(base.size(), fast.size());
                    // The AVX-512 forms give the AVX2 forms' values bit for bit.
                    for (size_t i = 0; i < wide.size(); ++i)
                        ASSERT_TRUE(Same(wide[i], fast[i]))
                            << "element " << i << ": AVX-512 " << wide[i] << " AVX2 " << fast[i];
                    // Equal rows are finished after this bit-for-bit check; the models and the
                    // tolerance are consulted only for the other rows.
                    if (row.rule == Rule::Equal) {
                        for (size_t i = 0; i < base.size(); ++i)
                            ASSERT_TRUE(Same(fast[i], base[i]))
                                << "element " << i << ": AVX2 " << fast[i] << " baseline " << base[i];
                        continue;
                    }
                    // Each form has its own model because the two may round differently, for
                    // instance where one fuses a multiply and an add. Both must match their model
                    // exactly, and only the comparison between them has a tolerance.
                    const std::vector<double> baseModel = row.model(false, c);
                    const std::vector<double> fastModel = row.model(true, c);
                    for (size_t i = 0; i < base.size(); ++i) {
                        ASSERT_TRUE(Same(base[i], baseModel[i]))
                            << "baseline element " << i << ": " << base[i] << " instead of " << baseModel[i];
                        ASSERT_TRUE(Same(fast[i], fastModel[i]))
                            << "AVX2 element " << i << ": " << fast[i] << " instead of " << fastModel[i];
                        ASSERT_TRUE(row.near(c, i, fast[i], base[i]))
                            << "element " << i << ": AVX2 " << fast[i] << " baseline " << base[i];
                    }
                }
            }
        }
    }
}

TEST_P(SegmentDifferential, FormsAgree)
{
    SKIP_WITHOUT_AVX2();
    // No extra bits: the kernels run in whatever mode the thread already has.
    RunRow(GetParam(), 0);
}

// The rule-(a) rows under the GUI thread's mode, flush-to-zero and denormals-are-zero (the
// models of the others assume the default mode).
std::vector<Row> EqualRows()
{
    std::vector<Row> rows;
    // The range-for keeps the returned container alive until the loop ends, so its rows can be
    // moved out instead of copied.
    for (Row& row : MakeRows())
        if (row.rule == Rule::Equal)
            rows.push_back(std::move(row));
    return rows;
}

// A fixture of its own, because a suite instantiated with all rows could not leave out the rows
// whose models need the default mode.
class SegmentFlushToZero : public ::testing::TestWithParam<Row> {};

INSTANTIATE_TEST_SUITE_P(EqualKernels, SegmentFlushToZero, ::testing::ValuesIn(EqualRows()),
                         [](const auto& info) { return info.param.name; });

TEST_P(SegmentFlushToZero, FormsStayEqual)
{
    SKIP_WITHOUT_AVX2();
    // 0x8000 is the flush-to-zero bit, for results, and 0x0040 the denormals-are-zero bit, for
    // operands.
    RunRow(GetParam(), 0x8040);
}

// =============================================================================================
// The contracts' own cases, on both forms.

struct FormCase {
    const char* name;
    // Also true for the AVX-512 case, so expectations that depend on Avx2() hold for both vector
    // forms.
    bool avx2;
    bool avx512;  // the AVX-512 form where the kernel has one, else the AVX2 form
};

class SegmentForms : public ::testing::TestWithParam<FormCase> {
protected:
    // A skip here keeps the test body from running. The flag is set for the baseline case too,
    // where it becomes false, so a case doesn't depend on what ran before it.
    void SetUp() override
    {
        if (GetParam().avx512)
            SKIP_WITHOUT_AVX512();
        if (GetParam().avx2)
            SKIP_WITHOUT_AVX2();
        UseAvx512Forms = GetParam().avx512;
    }
    // The flag outlives the fixture. Left set, it would make a later RunRow take the AVX-512 form
    // where it expects the AVX2 one.
    void TearDown() override { UseAvx512Forms = false; }
    bool Avx2() const { return GetParam().avx2; }
    // Returns the chosen form itself, so a test calls it directly and not through the kernel's
    // cell.
    template <typename Forms>
    auto P(const Forms& forms) const
    {
        return Pick(forms, GetParam().avx2);
    }
};

INSTANTIATE_TEST_SUITE_P(Forms, SegmentForms,
                         ::testing::Values(FormCase{"Baseline", false, false}, FormCase{"Avx2", true, false},
                                           FormCase{"Avx512", true, true}),
                         [](const auto& info) { return info.param.name; });

// The pointers lead to memory that can't be accessed, so a single load or store faults even if the
// result would have been right. The count of -1 catches a kernel that tests only for zero or
// converts the count to unsigned too early.
TEST_P(SegmentForms, CountZeroOrLessTouchesNothing)
{
    GuardedArray<double> none(1);
    GuardedArray<float> noneF(1);
    const StairsShape stairs{0, 0, 0, 1, 1, 1};
    const BellShape bell{0, 0, 1, 1};
    const PowerCurvePiece piece{0, 1, 0, 1, 2, 0.5};
    for (int count : {0, -1}) {
        P(EvaluateStairsRampForms)(&stairs, noneF.Inaccessible(), 0, 1, count);
        P(EvaluateStairsRampDoubleForms)(&stairs, none.Inaccessible(), 0, 1, count);
        P(AccumulateBellPointsForms)(&bell, noneF.Inaccessible(), noneF.Inaccessible(), count);
        P(AccumulateBellRampDoubleForms)(&bell, none.Inaccessible(), 0, 1, count);
        P(EvaluateDoublePowerRampForms)(&piece, noneF.Inaccessible(), 0, 1, count);
        const SinesShape sines{0, 0, 0, 1, 0, 1};
        P(EvaluateSinesPointsDoubleForms)(&sines, none.Inaccessible(), none.Inaccessible(), count);
    }
}

TEST_P(SegmentForms, LinearRampAccumulatesTheValue)
{
    const LineShape line{0, 1, 2};
    std::vector<float> out(3);
    // The line is 1 + 2x, so a step of 0.5 adds 1 to the value per element: 1, 2, 3.
    P(EvaluateLinearRampForms)(&line, out.data(), 0, 0.5, 3);
    EXPECT_EQ(out, (std::vector<float>{1, 2, 3}));
    std::vector<double> y(4);
    const LineShape tenth{0, 0, 1};
    P(EvaluateLinearRampDoubleForms)(&tenth, y.data(), 0, 0.1, 4);
    EXPECT_EQ(y[3], 0.1 + 0.1 + 0.1);  // the sum of the deltas, not 3 · 0.1
}

// The offset belongs in the starting position and not in the increment. With offset 1 and step 1
// the positions are 1, 2, 3; adding the offset again at every step would give 1, 3, 5.
TEST_P(SegmentForms, QuarticRampAddsTheOffsetOnce)
{
    QuarticShape q{1, 0, 0, 0, 1, 0};
    std::vector<double> y(3);
    P(EvaluateQuarticRampDoubleForms)(&q, y.data(), 0, 1, 3);
    EXPECT_EQ(y, (std::vector<double>{1, 2, 3}));
    // These values fix the order of the additions. The offset goes in first, 0.1 - 0.3, and then
    // 0.1 is added twice, which ends at 2.78e-17. Summing the steps first and subtracting 0.3 last
    // would end at 5.55e-17.
    q = {-0.3, 0, 0, 0, 1, 0};
    P(EvaluateQuarticRampDoubleForms)(&q, y.data(), 0.1, 0.1, 3);
    EXPECT_EQ(y[0], -0.19999999999999998);
    EXPECT_EQ(y[1], -0.09999999999999998);
    EXPECT_EQ(y[2], 2.7755575615628914e-17);
}

TEST_P(SegmentForms, StairsPulsesSawTriangles)
{
    const StairsShape stairs{0, 0, 0, 1, 1, 1};
    // Truncation goes toward zero, so -0.5 lands on step 0 where a floor would give -1, and 2.9
    // lands on step 2.
    std::vector<float> x = {-0.5f, 0.5f, 2.9f}, y(3);
    P(EvaluateStairsPointsForms)(&stairs, y.data(), x.data(), 3);
    EXPECT_EQ(y, (std::vector<float>{0, 0, 2}));

    const PulsesShape pulses{0, 0, 10, 20, 1, 1};
    // The parity of the truncated position picks the level: 0.2 and -0.5 become 0 and give 10,
    // while 1.5 and -1.5 become 1 and -1 and give 20. A negative odd number has to count as odd.
    std::vector<double> xd = {0.2, 1.5, -1.5, -0.5}, yd(4);
    P(EvaluatePulsesPointsDoubleForms)(&pulses, yd.data(), xd.data(), 4);
    EXPECT_EQ(yd, (std::vector<double>{10, 20, 20, 10}));

    const SawShape saw{0, 0, 0, 1, 1};
    // The saw, unlike the stairs, rounds down: -0.75 lies 0.25 above -1, so the result is 0.25.
    std::vector<float> sx = {-0.75f}, sy(1);
    P(EvaluateSawPointsForms)(&saw, sy.data(), sx.data(), 1);
    EXPECT_EQ(sy[0], 0.25f);

    const TrianglesShape triangles{0, 0, 0, 1, 0, 1};
    // The triangle climbs from 0 to its peak of 1 at half a period and falls again, so 0.75 is
    // halfway down at 0.5.
    std::vector<double> tx = {0, 0.5, 0.75}, ty(3);
    P(EvaluateTrianglesPointsDoubleForms)(&triangles, ty.data(), tx.data(), 3);
    EXPECT_EQ(ty, (std::vector<double>{0, 1, 0.5}));
}

// Truncation by the conversion instructions: out of range and NaN give -2^31.
TEST_P(SegmentForms, StairsAndPulsesBeyondTheIntegerRange)
{
    const StairsShape stairs{0, 0, 5, 1, 1, 0.5};
    const PulsesShape pulses{0, 0, 10, 20, 1, 1};
    // 0x1p31 is the first positive value outside the 32-bit range, whose maximum is 2^31 - 1. The
    // list holds no value that fits, so one expected result serves for all.
    const double values[] = {NaN, Inf, -Inf, 3e9, -3e9, 0x1p31, 1e19};
    std::vector<double> xd(std::begin(values), std::end(values));
    std::vector<float> xf(xd.begin(), xd.end());
    const int n = static_cast<int>(xd.size());
    std::vector<double> yd(n);
    std::vector<float> yf(n);
    P(EvaluateStairsPointsDoubleForms)(&stairs, yd.data(), xd.data(), n);
    P(EvaluateStairsPointsForms)(&stairs, yf.data(), xf.data(), n);
    for (int i = 0; i < n; ++i) {
        // The truncated value -2^31 times the step height 0.5, plus the base 5, gives -1073741819.
        EXPECT_EQ(yd[i], 5 - 0x1p31 * 0.5) << xd[i];
        EXPECT_EQ(yf[i], 5.0f - 0x1p31f * 0.5f) << xd[i];
    }
    P(EvaluatePulsesPointsDoubleForms)(&pulses, yd.data(), xd.data(), n);
    P(EvaluatePulsesPointsForms)(&pulses, yf.data(), xf.data(), n);
    for (int i = 0; i < n; ++i) {
        // -2^31 is even, so an out-of-range position takes the first level.
        EXPECT_EQ(yd[i], 10.0) << xd[i];
        EXPECT_EQ(yf[i], 10.0f) << xd[i];
    }
    // Ramps from beyond the range, stepping out of it, with a NaN start or step.
    const auto k = [](double v) { return std::fabs(v) < 0x1p31 ? static_cast<int64_t>(v) : -(int64_t{1} << 31); };
    // The ramp from 2^31 - 2.5 leaves the range on the way: in double its elements truncate to
    // 2147483645, 2147483646 and 2147483647, then the fourth becomes -2^31, so the pulses read 20,
    // 10, 20, 10. The ramp from -3e9 goes the other way and enters the range at its second
    // element.
    const double ramps[][2] = {{NaN, 1}, {0, NaN}, {3e9, 1}, {-3e9, 1e9}, {0x1p31 - 2.5, 1}, {0, Inf}};
    for (const auto& r : ramps) {
        std::vector<double> pd(4), sd(4);
        std::vector<float> pf(4);
        P(EvaluatePulsesRampDoubleForms)(&pulses, pd.data(), r[0], r[1], 4);
        P(EvaluatePulsesRampForms)(&pulses, pf.data(), r[0], r[1], 4);
        P(EvaluateStairsRampDoubleForms)(&stairs, sd.data(), r[0], r[1], 4);
        double x = r[0];
        // The expected position is built by repeated addition, because i times the step could
        // round differently.
        for (int i = 0; i < 4; ++i, x = x + r[1]) {
            SCOPED_TRACE(::testing::Message() << "ramp from " << r[0] << " by " << r[1] << ", element " << i);
            EXPECT_EQ(pd[i], k(x) % 2 ? 20.0 : 10.0);
            // The position is summed in double and narrowed before it is truncated. Narrowing
            // matters near the limit: 2^31 - 2.5 rounds to 2^31 as a float, which is out of range
            // and gives 10, where the double form gives 20.
            EXPECT_EQ(pf[i], k(static_cast<float>(x)) % 2 ? 20.0f : 10.0f);
            EXPECT_EQ(sd[i], 5 + static_cast<double>(k(x)) * 0.5);
        }
    }
}

TEST_P(SegmentForms, StairsBlocksAndTail)
{
    // A step height whose product and sum round differently from the fused form.
    const StairsShape stairs{0, 0, 0.1, 1, 1, 0.7};
    std::vector<float> x(12);
    // The half keeps the positions away from the step edges, so element i truncates to exactly i.
    for (int i = 0; i < 12; ++i)
        x[i] = static_cast<float>(i) + 0.5f;
    for (int count : {11, 12, 7}) {
        std::vector<float> y(count);
        P(EvaluateStairsPointsForms)(&stairs, y.data(), x.data(), count);
        // Elements before this index go through whole blocks of four. Count 11 leaves 8 to 10 for
        // the tail, count 7 leaves 4 to 6, and count 12 leaves none.
        const int blockEnd = count - count % 4;
        for (int i = 0; i < count; ++i) {
            const float k = static_cast<float>(i);
            // plain rounds after the multiplication and again after the addition, fused only once.
            // The vector forms are expected to fuse in the tail alone, so a change to the block
            // size or to the tail's arithmetic shows up here.
            const float plain = 0.1f + 0.7f * k, fused = std::fma(k, 0.7f, 0.1f);
            EXPECT_EQ(y[i], Avx2() && i >= blockEnd ? fused : plain) << count << " " << i;
        }
    }
}

TEST_P(SegmentForms, RampsWithATinyStepStayAtStart)
{
    const PowerCurvePiece piece{0, 0.25, 1, 2, 2, 0.5};
    const StairsShape stairs{0, 0, 0, 1, 1, 1};
    const SinesShape sines{0, 0, 0, 1, 0, 1};
    // Nine elements are two blocks of four, or one of eight, plus one for the tail.
    std::vector<float> p(9), s(9), n(9);
    P(EvaluateDoublePowerRampForms)(&piece, p.data(), 1.5, 1e-12, 9);
    P(EvaluateStairsRampForms)(&stairs, s.data(), 2.5, 0, 9);
    P(EvaluateSinesRampForms)(&sines, n.data(), 0, 1e-11, 9);
    for (int i = 1; i < 9; ++i) {
        EXPECT_EQ(s[i], 2.0f);
        EXPECT_EQ(n[i], n[0]);
    }
    // Stops before element 8, which falls outside the blocks and may round its power differently
    // at the same position.
    for (int i = 1; i < 8; ++i)
        EXPECT_EQ(p[i], p[0]) << "the block values at one x";
}

TEST_P(SegmentForms, PowerCurveEnds)
{
    // The position is (x - 1) · 0.5 held within 0 to 1, then the curve runs from the base 3 to 3 +
    // 2. So x = -5 gives 3 and x = 4, at 1.5 before clamping, gives 5. The ends have to be exact,
    // not merely close.
    const PowerCurvePiece piece{-1, 0.5, 3, 2, 2.5, 0.4};  // x from 1 to 3
    const double xs[] = {-5, 0, 1, 3, 4, 100};
    std::vector<double> x(std::begin(xs), std::end(xs)), y(6);
    P(EvaluateDoublePowerPointsDoubleForms)(&piece, y.data(), x.data(), 6);
    EXPECT_EQ(y, (std::vector<double>{3, 3, 3, 5, 5, 5}));
    std::vector<float> xf(x.begin(), x.end()), yf(6);
    P(EvaluateDoublePowerPointsForms)(&piece, yf.data(), xf.data(), 6);
    EXPECT_EQ(yf, (std::vector<float>{3, 3, 3, 5, 5, 5}));
}

TEST_P(SegmentForms, SplitShapesTakeTheSecondPieceAtSplitAndNaN)
{
    // A NaN gives NaN through either polynomial; the power curve below shows its piece.
    const TwoPieceQuarticShape quartic{{0, 0, 0, 0, 0, 1}, {0, 0, 0, 0, 0, 2}, 0.5};
    std::vector<float> x = {0.25f, 0.5f, 0.75f}, y(3);
    P(EvaluateSplitQuarticPointsForms)(&quartic, y.data(), x.data(), 3);
    EXPECT_EQ(y, (std::vector<float>{1, 2, 2}));

    // Exponents of 1 make the pieces straight lines, 10 + x and 20 + x, so 0.5 gives 20.5 from the
    // second piece and 0.25 gives 10.25 from the first.
    const TwoPiecePowerCurve curve{{0, 1, 10, 1, 1, 1}, {0, 1, 20, 1, 1, 1}, 0.5};
    // One NaN sits in the first block of four and one in the fifth element, because the block path
    // and the element path treat it differently.
    std::vector<double> xd = {NaN, 0.5, 0.25, 0.75, NaN}, yd(5);
    P(EvaluateSplitDoublePowerPointsDoubleForms)(&curve, yd.data(), xd.data(), 5);
    EXPECT_TRUE(std::isnan(yd[0])) << "blocks pass a NaN";
    EXPECT_NEAR(yd[1], 20.5, 1e-12);
    EXPECT_NEAR(yd[2], 10.25, 1e-12);
    if (Avx2())
        EXPECT_EQ(yd[4], 20.0) << "the element path clamps a NaN to 0: the second piece's Base";
    else
        EXPECT_TRUE(std::isnan(yd[4])) << "every baseline element passes a NaN";
}

// Infinite positions: the first piece's Base at -inf, the second's Base + Span at +inf, on both
// paths (counts 4 and 1).
TEST_P(SegmentForms, SplitPowerCurveAtInfinity)
{
    // The second piece has base 4 and span -2, so it ends at 2; the first begins at 1. Infinity
    // must not turn into NaN on its way through the clamp and the powers.
    const TwoPiecePowerCurve curve{{0, 2, 1, 3, 2.5, 0.4}, {-0.5, 2, 4, -2, 0.6, 1 / 0.6}, 0.5};
    for (int count : {4, 1}) {
        std::vector<double> x = {-Inf, Inf, -Inf, Inf}, y(4);
        P(EvaluateSplitDoublePowerPointsDoubleForms)(&curve, y.data(), x.data(), count);
        std::vector<float> xf(x.begin(), x.end()), yf(4);
        P(EvaluateSplitDoublePowerPointsForms)(&curve, yf.data(), xf.data(), count);
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(y[i], i % 2 ? 2.0 : 1.0) << count << " " << i;
            EXPECT_EQ(yf[i], i % 2 ? 2.0f : 1.0f) << count << " " << i;
        }
    }
}

TEST_P(SegmentForms, RootQuadraticOfANegativeArgumentIsAtTOffset)
{
    const ParametricQuadraticShape s{{1, 0, 0}, 0, 0, 0, 0, 0, 1, 1};
    // For 4 the root is 2 and its square is 4. The other two inputs have no usable root, and the
    // result is the polynomial at a root of 0 instead of a NaN.
    std::vector<double> x = {4, -1, NaN}, y(3);
    P(EvaluateRootQuadraticPointsDoubleForms)(&s, y.data(), x.data(), 3);
    EXPECT_EQ(y[0], 4.0);
    EXPECT_EQ(y[1], 0.0);
    EXPECT_EQ(y[2], 0.0);
}

TEST_P(SegmentForms, SinesStartAtMiddleMinusAmplitude)
{
    // Position 2 is where this wave starts, at its lowest point: middle 1 minus amplitude 0.5 is
    // 0.5. Nine equal inputs make the blocks and the tail produce the same exact value.
    const SinesShape s{0, 2, 1, 0.5, 0, 3};
    std::vector<float> x(9, 2.0f), y(9);
    P(EvaluateSinesPointsForms)(&s, y.data(), x.data(), 9);
    for (float v : y)
        EXPECT_EQ(v, 0.5f);
    const SinesShape unit{0, 0, 0, 1, 0, 1};
    std::vector<double> xd = {0}, yd(1);
    P(EvaluateSinesPointsDoubleForms)(&unit, yd.data(), xd.data(), 1);
    EXPECT_EQ(yd[0], -1.0);
}

TEST_P(SegmentForms, BellsAdd)
{
    // The centre is at x = 1 and the height is 3. A point there goes from 1 to 4 and, after a
    // second call, to 7, which shows that the kernel adds to y and doesn't overwrite it.
    const BellShape bell{0, -1, 2, 3};
    std::vector<float> x = {1.0f, 1.25f, 100.0f}, y = {1, 1, 1};
    P(AccumulateBellPointsForms)(&bell, y.data(), x.data(), 3);
    const std::vector<float> once = y;
    EXPECT_EQ(once[0], 4.0f);
    EXPECT_EQ(once[2], 1.0f) << "far from the centre the bell adds 0";
    P(AccumulateBellPointsForms)(&bell, y.data(), x.data(), 3);
    EXPECT_EQ(y[0], 7.0f);
    // A bell of height 0 must leave the existing values exactly as they are.
    const BellShape flat{0, -1, 2, 0};
    std::vector<double> yd = {5, 6}, xd = {1, 2};
    P(AccumulateBellPointsDoubleForms)(&flat, yd.data(), xd.data(), 2);
    EXPECT_EQ(yd, (std::vector<double>{5, 6}));
}

TEST(SegmentCells, FormsAtEachLevel)
{
// For kernels without an AVX-512 form: the AVX2 form is expected in the last place too. The names
// are pasted together, so a kernel's forms must be called Name plus the level.
#define EXPECT_STANDARD(Name) EXPECT_KERNEL_FORMS(Name, &Name##Baseline, &Name##Avx2, &Name##Avx2)
// Checks the float kernel and its Double twin, both with an AVX-512 form of their own.
#define EXPECT_WIDE(Name)                                                                                              \
    EXPECT_KERNEL_FORMS(Name, &Name##Baseline, &Name##Avx2, &Name##Avx512);                                            \
    EXPECT_KERNEL_FORMS(Name##Double, &Name##Double##Baseline, &Name##Double##Avx2, &Name##Double##Avx512)
// The float and Double pair of a kernel whose widest form is AVX2.
#define EXPECT_BOTH(Name)                                                                                              \
    EXPECT_STANDARD(Name);                                                                                             \
    EXPECT_STANDARD(Name##Double)
    EXPECT_WIDE(EvaluateLinearRamp);
    EXPECT_BOTH(EvaluateLinearPoints);
    EXPECT_WIDE(EvaluateQuadraticRamp);
    EXPECT_WIDE(EvaluateQuadraticPoints);
    EXPECT_WIDE(EvaluateRootQuadraticRamp);
    EXPECT_WIDE(EvaluateRootQuadraticPoints);
    EXPECT_WIDE(EvaluateCubicRamp);
    EXPECT_WIDE(EvaluateCubicPoints);
    EXPECT_WIDE(EvaluateQuarticRamp);
    EXPECT_WIDE(EvaluateQuarticPoints);
    EXPECT_WIDE(EvaluateSplitQuarticPoints);
    EXPECT_WIDE(EvaluateDoublePowerRamp);
    EXPECT_WIDE(EvaluateDoublePowerPoints);
    EXPECT_WIDE(EvaluateSplitDoublePowerPoints);
    EXPECT_WIDE(EvaluateStairsRamp);
    EXPECT_WIDE(EvaluateStairsPoints);
    EXPECT_WIDE(EvaluatePulsesRamp);
    EXPECT_WIDE(EvaluatePulsesPoints);
    EXPECT_WIDE(EvaluateSawRamp);
    EXPECT_WIDE(EvaluateSawPoints);
    EXPECT_WIDE(EvaluateTrianglesRamp);
    EXPECT_WIDE(EvaluateTrianglesPoints);
    EXPECT_WIDE(EvaluateSinesRamp);
    EXPECT_WIDE(EvaluateSinesPoints);
    EXPECT_BOTH(AccumulateBellRamp);
    EXPECT_BOTH(AccumulateBellPoints);
#undef EXPECT_BOTH
#undef EXPECT_WIDE
#undef EXPECT_STANDARD
    // These take their AVX2 form above level 8 too, once AVX-512 forms exist for the others.
    for (KernelRow row : {EvaluateLinearPointsRow, EvaluateLinearPointsDoubleRow, AccumulateBellRampRow,
                          AccumulateBellPointsRow, AccumulateBellRampDoubleRow, AccumulateBellPointsDoubleRow})
        EXPECT_EQ(row, KernelRow::Avx2AboveLevel8);
    EXPECT_EQ(EvaluateQuarticPointsDoubleRow, KernelRow::Standard);
}

// The AVX-512 forms of the power-curve kernels against their AVX2 forms, bit for bit (NaN
// equal to NaN): every count from 0 to 40 and the counts where the blocks change, out of place
// against guard pages and in place, positions through and beyond both pieces (NaN, ±∞, the split
// itself), ramps with steps below and above 1e-10, in the default mode and under FTZ and DAZ.
class PowerCurveAvx512 : public ::testing::TestWithParam<unsigned> {
protected:
    void SetUp() override { SKIP_WITHOUT_AVX512(); }
};

// The parameter is the set of MXCSR bits to add, and its value also picks the test's name.
INSTANTIATE_TEST_SUITE_P(Modes, PowerCurveAvx512, ::testing::Values(0u, 0x8040u),
                         [](const auto& info) { return info.param ? "FlushToZero" : "Default"; });

template <typename T>
std::vector<T> PowerPositions(int n, uint32_t seed, double split)
{
    std::mt19937 random(seed);
    // Reaches past both ends of the two curve pieces used below, which run from -0.1 to about 0.67
    // and from 0.2 to 1.45, so clamped and unclamped positions mix within a block.
    std::uniform_real_distribution<double> spread(-0.5, 1.5);
    const T specials[] = {std::numeric_limits<T>::quiet_NaN(),
                          std::numeric_limits<T>::infinity(),
                          -std::numeric_limits<T>::infinity(),
                          static_cast<T>(split),
                          T(0),
                          T(1),
                          T(-0.0)};
    std::vector<T> x(static_cast<size_t>(n));
    for (T& v : x)
        v = random() % 5 == 0 ? specials[random() % std::size(specials)] : static_cast<T>(spread(random));
    return x;
}

// Runs the AVX2 form as form 0 and the AVX-512 form as form 1 on the same input and compares the
// results. The call receives a flag for the wide form, the destination, the source and the count.
template <typename T, typename Call>
void ExpectAvx512EqualsAvx2(const char* name, int count, bool inPlace, const std::vector<T>& x, Call call)
{
    std::vector<std::vector<T>> results;
    for (int form = 0; form < 2; ++form) {
        // New arrays for each form, because an in-place run overwrites its input and the second
        // form would otherwise start from the first one's results. They hold at least one element,
        // even when the count is 0 or -1.
        GuardedArray<T> in(static_cast<size_t>(count > 0 ? count : 1), Placement::Front);
        GuardedArray<T> out(static_cast<size_t>(count > 0 ? count : 1), Placement::Back);
        for (int i = 0; i < count; ++i)
            in[i] = x[i];
        // A count of 0 or less gets pointers that can't be accessed, so a kernel that touches
        // memory faults.
        T* dst = count <= 0 ? out.Inaccessible() : inPlace ? in.data() : out.data();
        call(form == 1, dst, count <= 0 ? in.Inaccessible() : in.data(), count);
        // The values are copied out here because the guarded arrays end with this pass. For a
        // count of 0 or less the range is empty and dst is not read.
        results.emplace_back(dst, dst + (count > 0 ? count : 0));
    }
    // Widening a float to double is exact, so comparing as double hides no difference.
    for (int i = 0; i < count; ++i)
        ASSERT_TRUE(Same(static_cast<double>(results[1][i]), static_cast<double>(results[0][i])))
            << name << " count " << count << (inPlace ? " in place" : "") << " element " << i << ": AVX-512 "
            << results[1][i] << ", AVX2 " << results[0][i];
}

TEST_P(PowerCurveAvx512, FormsEqualTheAvx2Forms)
{
    // Stays in force for the whole test, so both forms run in the same mode.
    MxcsrScope mode(GetParam());
    std::vector<int> counts;
    for (int n = 0; n <= 40; ++n)
        counts.push_back(n);
    for (int n : {-1, 63, 64, 65, 71, 255, 256, 257, 1025})
        counts.push_back(n);
    const PowerCurvePiece pieces[] = {{0.1, 1.3, -0.25, 2.0, 1.7, 0.6}, {-0.2, 0.8, 0.5, -1.5, 0.4, 2.5}};
    const TwoPiecePowerCurve curve{pieces[0], pieces[1], 0.55};
    // Asks for the form that would be chosen at level 9, which leaves UseAvx512Forms out of it.
    // The AVX2 side is read straight from the table.
    const auto wide = [](const auto& forms) { return kernelselecttest::ChosenAt<9>(forms, KernelRow::Standard); };
    for (int count : counts) {
        // The seeds depend only on the count, so a failure comes back on the next run, unlike in
        // RunRow.
        const std::vector<float> xf = PowerPositions<float>(count > 0 ? count : 0, 23112u + count, curve.Split);
        const std::vector<double> xd = PowerPositions<double>(count > 0 ? count : 0, 23113u + count, curve.Split);
        for (bool inPlace : {false, true}) {
            ExpectAvx512EqualsAvx2("EvaluateSplitDoublePowerPoints", count, inPlace, xf,
                                   [&](bool w, float* o, const float* x, int n) {
                                       (w ? wide(EvaluateSplitDoublePowerPointsForms)
                                          : EvaluateSplitDoublePowerPointsForms.avx2)(&curve, o, x, n);
                                   });
            ExpectAvx512EqualsAvx2("EvaluateSplitDoublePowerPointsDouble", count, inPlace, xd,
                                   [&](bool w, double* o, const double* x, int n) {
                                       (w ? wide(EvaluateSplitDoublePowerPointsDoubleForms)
                                          : EvaluateSplitDoublePowerPointsDoubleForms.avx2)(&curve, o, x, n);
                                   });
            for (const PowerCurvePiece& piece : pieces) {
                ExpectAvx512EqualsAvx2("EvaluateDoublePowerPoints", count, inPlace, xf,
                                       [&](bool w, float* o, const float* x, int n) {
                                           (w ? wide(EvaluateDoublePowerPointsForms)
                                              : EvaluateDoublePowerPointsForms.avx2)(&piece, o, x, n);
                                       });
                ExpectAvx512EqualsAvx2("EvaluateDoublePowerPointsDouble", count, inPlace, xd,
                                       [&](bool w, double* o, const double* x, int n) {
                                           (w ? wide(EvaluateDoublePowerPointsDoubleForms)
                                              : EvaluateDoublePowerPointsDoubleForms.avx2)(&piece, o, x, n);
                                       });
            }
            // A fatal failure inside the helper returns from the helper alone, so the test has to
            // look for it and stop by itself.
            if (::testing::Test::HasFatalFailure())
                return;
        }
        // 1e-11 is below the 1e-10 threshold and takes the tiny-step path. From -0.1, the step
        // 0.013 climbs into the curve and, at long counts, past its end, while -0.021 moves away
        // below it.
        for (double step : {1e-11, 0.013, -0.021}) {
            // Ramps take no positions, so the lambda ignores its source argument; xf only fills
            // the helper's input array.
            ExpectAvx512EqualsAvx2("EvaluateDoublePowerRamp", count, false, xf,
                                   [&](bool w, float* o, const float*, int n) {
                                       (w ? wide(EvaluateDoublePowerRampForms)
                                          : EvaluateDoublePowerRampForms.avx2)(&pieces[0], o, -0.1, step, n);
                                   });
            ExpectAvx512EqualsAvx2("EvaluateDoublePowerRampDouble", count, false, xd,
                                   [&](bool w, double* o, const double*, int n) {
                                       (w ? wide(EvaluateDoublePowerRampDoubleForms)
                                          : EvaluateDoublePowerRampDoubleForms.avx2)(&pieces[1], o, -0.1, step, n);
                                   });
        }
    }
}

// Calls the kernel through its own cell, as ordinary code would, with one position on either side
// of the split. The check is on the function the cell holds, not on the values computed.
TEST(SegmentCells, RealCellsHoldTheAvx512FormsAtLevel9)
{
    SKIP_WITHOUT_AVX512();
    const TwoPiecePowerCurve curve{{0, 1, 0, 1, 2, 2}, {0, 1, 0, 1, 2, 2}, 0.5};
    std::vector<double> x{0.25, 0.75}, out(2);
    EvaluateSplitDoublePowerPointsDouble(&curve, out.data(), x.data(), 2);
    EXPECT_EQ(EvaluateSplitDoublePowerPointsDouble.Current(), &EvaluateSplitDoublePowerPointsDoubleAvx512);
}

}  // namespace
