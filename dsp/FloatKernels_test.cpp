/*
 * Checks the float kernels against fixed example results, with each parameterized test run for the
 * baseline, AVX2 and AVX-512 forms. The fixture carries the form, skips what the processor can't
 * run, and Pick turns the form into a function pointer that the test body calls on small arrays.
 * The plain tests look at the cells' own choice of form and at places where AVX2 results depend on
 * fusing, on blocks of 256 or on the leftover elements. Results are compared by bits where ==
 * can't decide, as with NaN and the sign of zero.
 */
#include "dsp/FloatKernels.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "dsp/KernelSelectTestHelpers.h"
#include "dsp/VectorMath.h"

// The contracts' own examples, on every form (the differential suite compares the forms over
// many more inputs). The AVX-512 forms are reached through a cell whose level source answers 9.

namespace {

using vectormath::BitsOf;
using vectormath::FloatFromBits;

constexpr float Inf = std::numeric_limits<float>::infinity();
// A quiet NaN with a nonzero payload: the reversal and negation tests compare its bits, so a
// kernel that replaced it by another NaN would fail even though isnan still held.
const float NaN = FloatFromBits(0x7FC01234u);

enum class Form { Baseline, Avx2, Avx512 };

// The deduced return type must be the same at each return, so this compiles only while both struct
// members and ChosenAt give one and the same function pointer type.
template <typename Forms>
auto Pick(const Forms& forms, Form form)
{
    switch (form) {
    case Form::Baseline: return forms.baseline;
    case Form::Avx2: return forms.avx2;
    // Leaves the switch for the return below it, which also gives the function a return on the
    // path after the switch.
    case Form::Avx512: break;
    }
    return kernelselecttest::ChosenAt<9>(forms, KernelRow::Standard);
}

class FloatKernelsTest : public ::testing::TestWithParam<Form> {
protected:
    // Skipping here, not in the test bodies, keeps gtest from entering the body at all, so no
    // instruction the processor lacks gets executed. The baseline form has no condition.
    void SetUp() override
    {
        if (GetParam() == Form::Avx2)
            SKIP_WITHOUT_AVX2();
        if (GetParam() == Form::Avx512)
            SKIP_WITHOUT_AVX512();
    }
    Form form() const { return GetParam(); }
};

// The lambda replaces gtest's default suffixes 0, 1 and 2 by the form's name. Such names must be
// unique and hold only letters, digits and underscores. A new Form value needs its own branch
// here, or it would also be called Avx512 and clash.
INSTANTIATE_TEST_SUITE_P(Forms, FloatKernelsTest, ::testing::Values(Form::Baseline, Form::Avx2, Form::Avx512),
                         [](const auto& info) {
                             return info.param == Form::Baseline ? "Baseline"
                                    : info.param == Form::Avx2   ? "Avx2"
                                                                 : "Avx512";
                         });

TEST(FloatKernels, CellsSelectBaselineThenAvx2ThenAvx512)
{
// Pastes the three suffixes to the kernel's name, so SumBuffer is checked against
// &SumBufferBaseline, &SumBufferAvx2 and &SumBufferAvx512. This relies on the naming scheme;
// comparing addresses finds a form put in the wrong slot even when its results would agree.
#define EXPECT_FLOAT_KERNEL(Name) EXPECT_KERNEL_FORMS(Name, &Name##Baseline, &Name##Avx2, &Name##Avx512)
    EXPECT_FLOAT_KERNEL(SumBuffer);
    EXPECT_FLOAT_KERNEL(NegateBuffer);
    EXPECT_FLOAT_KERNEL(FillRamp);
    EXPECT_FLOAT_KERNEL(ClampBuffer);
    EXPECT_FLOAT_KERNEL(DeinterleavePairs);
    EXPECT_FLOAT_KERNEL(ScaleBuffer);
    EXPECT_FLOAT_KERNEL(AccumulateScaled);
    EXPECT_FLOAT_KERNEL(OffsetAndScaleBuffer);
    EXPECT_FLOAT_KERNEL(ScaleAndOffsetBuffer);
    EXPECT_FLOAT_KERNEL(ScaleBufferToPair);
    EXPECT_FLOAT_KERNEL(AccumulateScaledToPair);
    EXPECT_FLOAT_KERNEL(MultiplyBuffersToPair);
    EXPECT_FLOAT_KERNEL(AccumulateProductToPair);
    EXPECT_FLOAT_KERNEL(MixBuffers);
    EXPECT_FLOAT_KERNEL(MultiplyConjugate);
    EXPECT_FLOAT_KERNEL(RaiseToFourth);
    EXPECT_FLOAT_KERNEL(PanStereo);
    EXPECT_FLOAT_KERNEL(FindMaximum);
    EXPECT_FLOAT_KERNEL(FindMinMax);
    EXPECT_FLOAT_KERNEL(FindPeak);
    EXPECT_FLOAT_KERNEL(FindMaximumIndex);
    EXPECT_FLOAT_KERNEL(FindPeakIndex);
    EXPECT_FLOAT_KERNEL(DotProduct);
    EXPECT_FLOAT_KERNEL(AddConstant);
    EXPECT_FLOAT_KERNEL(AccumulateBuffer);
    EXPECT_FLOAT_KERNEL(ModulateBuffer);
    EXPECT_FLOAT_KERNEL(MultiplyBuffers);
    EXPECT_FLOAT_KERNEL(AccumulateProduct);
    EXPECT_FLOAT_KERNEL(ClampBelow);
    EXPECT_FLOAT_KERNEL(SquareRootBuffer);
    EXPECT_FLOAT_KERNEL(ReverseBuffer);
    EXPECT_FLOAT_KERNEL(ExpBuffer);
    EXPECT_FLOAT_KERNEL(LogBuffer);
    EXPECT_FLOAT_KERNEL(SinCosBuffer);
    EXPECT_FLOAT_KERNEL(PowBuffer);
    EXPECT_FLOAT_KERNEL(MultiplyComplex);
    EXPECT_FLOAT_KERNEL(ComplexMagnitude);
    EXPECT_FLOAT_KERNEL(ComplexPhase);
#undef EXPECT_FLOAT_KERNEL
}

TEST(FloatKernels, CellCallsTheChosenForm)
{
    std::vector<float> x{1.0f, -2.0f, 3.0f};
    // The magnitudes are 1, 2 and 3, so the answer is 2. The call precedes the look at Current(),
    // so the pointer compared below is the one held after real use.
    EXPECT_EQ(FindPeakIndex(x.data(), 3), 2);
    const int level = GetInstructionSetLevel();
    // The expected pointer follows the level of the machine running the test, so this passes on
    // any processor: above the AVX2 level the AVX-512 form, at it the AVX2 form, below it the
    // baseline.
    EXPECT_EQ(FindPeakIndex.Current(), level > KernelLevelAvx2    ? &FindPeakIndexAvx512
                                       : level == KernelLevelAvx2 ? &FindPeakIndexAvx2
                                                                  : &FindPeakIndexBaseline);
}

TEST(FloatKernels, RealCellsHoldTheAvx512FormsAtLevel9)
{
    SKIP_WITHOUT_AVX512();
    std::vector<float> x{1.0f, -2.0f, 3.0f}, out(3), out2(3);
    // Each cell is called before its Current() is read, as in the test above. The values written
    // to out don't matter here; only the pointers and the maximum are checked.
    ExpBuffer(out.data(), x.data(), 3);
    EXPECT_EQ(ExpBuffer.Current(), &ExpBufferAvx512);
    SinCosBuffer(out.data(), out2.data(), x.data(), 3);
    EXPECT_EQ(SinCosBuffer.Current(), &SinCosBufferAvx512);
    AccumulateProduct(out.data(), x.data(), x.data(), 3);
    EXPECT_EQ(AccumulateProduct.Current(), &AccumulateProductAvx512);
    EXPECT_EQ(FindMaximum(x.data(), 3), 3.0f);
    EXPECT_EQ(FindMaximum.Current(), &FindMaximumAvx512);
}

TEST_P(FloatKernelsTest, EmptyArraysGiveTheEmptyResults)
{
    // A negative count must act like zero. The null pointers make a read or write before the count
    // test likely to crash.
    for (int count : {0, -5}) {
        EXPECT_EQ(Pick(SumBufferForms, form())(nullptr, count), 0.0);
        EXPECT_EQ(Pick(DotProductForms, form())(nullptr, nullptr, count), 0.0);
        // With nothing to write, the ramp's next value is its start, 1.25.
        EXPECT_EQ(Pick(FillRampForms, form())(nullptr, count, 1.25, 2.0), 1.25);
        EXPECT_EQ(Pick(FindMaximumForms, form())(nullptr, count), 0.0f);
        EXPECT_EQ(Pick(FindPeakForms, form())(nullptr, count), 0.0f);
        // The index searches return -1, since 0 would name a real element; the value searches
        // return 0.
        EXPECT_EQ(Pick(FindMaximumIndexForms, form())(nullptr, count), -1);
        EXPECT_EQ(Pick(FindPeakIndexForms, form())(nullptr, count), -1);
        // Starting from 7 shows that the kernel writes both outputs on empty input, not merely
        // leaves them alone.
        float mn = 7, mx = 7;
        Pick(FindMinMaxForms, form())(nullptr, count, &mn, &mx);
        EXPECT_EQ(mn, 0.0f);
        EXPECT_EQ(mx, 0.0f);
    }
}

TEST_P(FloatKernelsTest, FillRampContinuesFromItsResult)
{
    std::vector<float> out(3);
    // The result is the value the next element would have, 1.0 + 3 · 0.5 = 2.5, so a caller can
    // pass it as the start of the following call.
    EXPECT_EQ(Pick(FillRampForms, form())(out.data(), 3, 1.0, 0.5), 2.5);
    EXPECT_EQ(out, (std::vector<float>{1.0f, 1.5f, 2.0f}));
    // The exact double shows that the ramp is carried in double precision and rounded to float
    // only when stored: three steps of 0.1 give 0.30000000000000004, which a float can't hold.
    EXPECT_EQ(Pick(FillRampForms, form())(out.data(), 3, 0.0, 0.1), 0.30000000000000004);
    EXPECT_EQ(out, (std::vector<float>{0.0f, 0.1f, 0.2f}));
}

TEST_P(FloatKernelsTest, ClampsAndFloors)
{
    std::vector<float> src{-3.0f, 0.5f, NaN, 7.0f, -0.0f};
    std::vector<float> dst(5);
    // The bounds are crossed, lower 1 and upper 0, and the lower one wins: 7 is cut to 0 and then
    // raised to 1. NaN passes through.
    Pick(ClampBufferForms, form())(dst.data(), src.data(), 5, 1.0f, 0.0f);
    EXPECT_EQ(dst[0], 1.0f);
    EXPECT_EQ(dst[1], 1.0f);
    EXPECT_TRUE(std::isnan(dst[2]));
    EXPECT_EQ(dst[3], 1.0f);
    Pick(ClampBufferForms, form())(dst.data(), src.data(), 5, -1.0f, 1.0f);
    EXPECT_EQ(dst[0], -1.0f);
    EXPECT_EQ(dst[1], 0.5f);
    EXPECT_TRUE(std::isnan(dst[2]));
    EXPECT_EQ(dst[3], 1.0f);
    Pick(ClampBufferForms, form())(dst.data(), src.data(), 5, NaN, NaN);  // NaN bounds change nothing
    EXPECT_EQ(dst[0], -3.0f);
    EXPECT_EQ(dst[3], 7.0f);

    // Unlike ClampBuffer, this kernel doesn't keep a NaN. Negative zero stays, as it is not less
    // than the floor 0; only the bit comparison can tell it from +0.
    Pick(ClampBelowForms, form())(dst.data(), src.data(), 5, 0.0f);
    EXPECT_EQ(dst[0], 0.0f);
    EXPECT_EQ(dst[1], 0.5f);
    EXPECT_EQ(BitsOf(dst[2]), 0u);  // a NaN becomes the floor
    EXPECT_EQ(dst[3], 7.0f);
    EXPECT_EQ(BitsOf(dst[4]), BitsOf(-0.0f));
}

TEST_P(FloatKernelsTest, ExtremesSkipNaN)
{
    const std::vector<float> mixed{NaN, 3.0f, 5.0f, NaN, 4.0f};
    EXPECT_EQ(Pick(FindMaximumForms, form())(mixed.data(), 5), 5.0f);
    float mn, mx;
    Pick(FindMinMaxForms, form())(mixed.data(), 5, &mn, &mx);
    EXPECT_EQ(mn, 3.0f);
    EXPECT_EQ(mx, 5.0f);
    const std::vector<float> nans{NaN, NaN};
    // With nothing but NaN the searches part ways: the maximum is NaN, the peak is 0 and both
    // indices are 0, not the -1 of an empty array.
    EXPECT_TRUE(std::isnan(Pick(FindMaximumForms, form())(nans.data(), 2)));
    EXPECT_TRUE(std::isnan(Pick(FindMaximumForms, form())(nans.data(), 1)));
    EXPECT_EQ(Pick(FindPeakForms, form())(nans.data(), 2), 0.0f);
    EXPECT_EQ(Pick(FindMaximumIndexForms, form())(nans.data(), 2), 0);
    EXPECT_EQ(Pick(FindPeakIndexForms, form())(nans.data(), 2), 0);

    // Ties go to the first position: a gives 1 for its two sevens, b gives 1 as |-3| equals |3|,
    // and z gives 0 as the two zeros compare equal. In d the leading NaN is passed over for the 2
    // at index 2.
    const std::vector<float> a{2, 7, 7, 1}, b{0.5f, -3, 3}, c{-4, 2}, d{NaN, 1, 2}, z{-0.0f, 0.0f};
    EXPECT_EQ(Pick(FindMaximumIndexForms, form())(a.data(), 4), 1);
    EXPECT_EQ(Pick(FindPeakIndexForms, form())(b.data(), 3), 1);
    EXPECT_EQ(Pick(FindPeakForms, form())(c.data(), 2), 4.0f);
    EXPECT_EQ(Pick(FindMaximumIndexForms, form())(d.data(), 3), 2);
    EXPECT_EQ(Pick(FindMaximumIndexForms, form())(z.data(), 2), 0);
    // The peak of -0.0 is +0, which shows the sign being removed even from zero.
    EXPECT_EQ(BitsOf(Pick(FindPeakForms, form())(z.data(), 1)), 0u);

    // A NaN inside the vector groups stops them; the sequential rule takes over there.
    std::vector<float> long1(100);
    // The sines stay within ±10, so the 20 at index 70 and the -30 at index 90 are the sole
    // extremes. Both lie after the NaN at 40, so a form that gave up there or let the NaN spread
    // would miss them.
    for (int i = 0; i < 100; ++i)
        long1[i] = std::sin(static_cast<float>(i)) * 10.0f;
    long1[40] = NaN;
    long1[70] = 20.0f;
    long1[90] = -30.0f;
    EXPECT_EQ(Pick(FindMaximumForms, form())(long1.data(), 100), 20.0f);
    Pick(FindMinMaxForms, form())(long1.data(), 100, &mn, &mx);
    EXPECT_EQ(mn, -30.0f);
    EXPECT_EQ(mx, 20.0f);
    EXPECT_EQ(Pick(FindMaximumIndexForms, form())(long1.data(), 100), 70);
    EXPECT_EQ(Pick(FindPeakIndexForms, form())(long1.data(), 100), 90);
}

TEST_P(FloatKernelsTest, SumsInDoublePrecision)
{
    // 2^24 plus sixteen ones is 16777232. In float, 2^24 + 1 rounds back to 2^24, so adding the
    // ones one by one would lose them all.
    std::vector<float> x(17, 1.0f);
    x[0] = 16777216.0f;
    EXPECT_EQ(Pick(SumBufferForms, form())(x.data(), 17), 16777232.0);
    // 4096 · 4096 is 2^24 again, so the two products of 1 survive only if the running sum is a
    // double.
    std::vector<float> a{4096.0f, 1.0f, 1.0f}, b{4096.0f, 1.0f, 1.0f};
    EXPECT_EQ(Pick(DotProductForms, form())(a.data(), b.data(), 3), 16777218.0);
}

TEST_P(FloatKernelsTest, BitCopiesAndSignFlips)
{
    std::vector<float> src{1, 2, 3, 4, NaN};
    std::vector<float> first(3, -1), second(3, -1);
    // The count is in source floats, not pairs: 5 gives two pairs and drops the odd last element.
    // The -1 left in the third place shows that nothing is written past them.
    Pick(DeinterleavePairsForms, form())(first.data(), second.data(), src.data(), 5);
    EXPECT_EQ(first, (std::vector<float>{1, 3, -1}));
    EXPECT_EQ(second, (std::vector<float>{2, 4, -1}));
    // A count of 1 holds no whole pair, so first[0] keeps its 1 from the call before.
    Pick(DeinterleavePairsForms, form())(first.data(), second.data(), src.data(), 1);
    EXPECT_EQ(first[0], 1);

    std::vector<float> r{1, 2, 3, 4, 5};
    // Source and destination are the same array here, so a form must load both ends before storing
    // either. The odd length leaves a middle element that stays in place.
    Pick(ReverseBufferForms, form())(r.data(), r.data(), 5);
    EXPECT_EQ(r, (std::vector<float>{5, 4, 3, 2, 1}));
    std::vector<float> out(5);
    Pick(ReverseBufferForms, form())(out.data(), src.data(), 5);
    EXPECT_EQ(BitsOf(out[0]), BitsOf(NaN));
    EXPECT_EQ(out[4], 1.0f);
    EXPECT_EQ(src[0], 1.0f);

    std::vector<float> n{0.0f, NaN};
    Pick(NegateBufferForms, form())(n.data(), 2);
    EXPECT_EQ(BitsOf(n[0]), 0x80000000u);
    // Negation flips the sign bit and nothing else: 0x7FC01234 becomes 0xFFC01234. Subtracting
    // from zero would fail on the 0.0 above too, giving +0.
    EXPECT_EQ(BitsOf(n[1]), BitsOf(NaN) ^ 0x80000000u);
}

TEST_P(FloatKernelsTest, SquareRootKeepsTheRunTimeDomainError)
{
    std::vector<float> src{-0.0f, Inf, 4.0f, 2.0f, -4.0f, 9.0f, 16.0f, 25.0f, -4.0f};
    std::vector<float> dst(9);
    // Library functions don't reset errno on success, so it must be cleared before each call whose
    // errno is checked. The root of -0.0 is -0.0 and isn't a domain error.
    errno = 0;
    Pick(SquareRootBufferForms, form())(dst.data(), src.data(), 4);
    EXPECT_EQ(errno, 0);
    EXPECT_EQ(BitsOf(dst[0]), BitsOf(-0.0f));
    EXPECT_EQ(dst[1], Inf);
    EXPECT_EQ(dst[2], 2.0f);
    EXPECT_EQ(dst[3], std::sqrt(2.0f));
    for (int count : {9, 5}) {  // the negative element in a group and alone
        errno = 0;
        // Both runs end at the last -4: a count of 9 starts at index 0 and a count of 5 at index
        // 4. The checked result is therefore dst[8] and then dst[4].
        Pick(SquareRootBufferForms, form())(dst.data(), src.data() + 9 - count, count);
        EXPECT_TRUE(std::isnan(dst[count - 1])) << count;
        EXPECT_EQ(errno, EDOM) << count;
    }
}

TEST_P(FloatKernelsTest, FourthPowerAndComplexExamples)
{
    std::vector<float> x{1.005f}, y(1);
    Pick(RaiseToFourthForms, form())(y.data(), x.data(), 1);
    EXPECT_EQ(y[0], 1.0201504f);
    std::vector<float> pair{3, 4}, out(2);
    // A count of 1 means one complex number, two floats. (3 + 4i) times its own conjugate is 9 +
    // 16 = 25 with imaginary part 12 - 12 = 0.
    Pick(MultiplyConjugateForms, form())(out.data(), pair.data(), pair.data(), 1);
    EXPECT_EQ(out, (std::vector<float>{25, 0}));
    Pick(ComplexMagnitudeForms, form())(out.data(), pair.data(), 1);
    EXPECT_EQ(out[0], 5.0f);
}

TEST_P(FloatKernelsTest, PanStereoMatrix)
{
    const std::vector<float> l{0.25f, -1.5f, 3.0f, 0.1f, 7.0f}, r{1.0f, 2.0f, -0.5f, 0.3f, -2.0f};
    std::vector<float> ol(5), orr(5);
    auto pan = Pick(PanStereoForms, form());
    // The arguments after the count are gain, pan, width, add and envelope. Width 1 gives t = 1
    // and u = 0 in floatmodel::PanStereo, and pan 0 leaves the gains at 1, so the input comes back
    // exactly.
    pan(ol.data(), orr.data(), l.data(), r.data(), 5, 1.0f, 0.0f, 1.0f, false, nullptr);
    EXPECT_EQ(ol, l);
    EXPECT_EQ(orr, r);
    // Width -1 gives t = 0 and u = 1, which swaps the channels.
    pan(ol.data(), orr.data(), l.data(), r.data(), 5, 1.0f, 0.0f, -1.0f, false, nullptr);
    EXPECT_EQ(ol, r);
    EXPECT_EQ(orr, l);
    // Pan -1 moves the right input wholly to the left: the factors to the left are both 1 and
    // those to the right both 0.
    pan(ol.data(), orr.data(), l.data(), r.data(), 5, 1.0f, -1.0f, 1.0f, false, nullptr);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(ol[i], l[i] + r[i]) << i;
        EXPECT_EQ(orr[i], 0.0f) << i;
    }
    // Width 0 makes t and u equal, 0.5 / √0.5 ≈ 0.7071, so both outputs are the same scaled sum.
    // The sum is compared with a tolerance for rounding, but the two channels must match exactly.
    pan(ol.data(), orr.data(), l.data(), r.data(), 5, 1.0f, 0.0f, 0.0f, false, nullptr);
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(ol[i], (l[i] + r[i]) * 0.70710677f, 1e-6f) << i;
        EXPECT_EQ(ol[i], orr[i]) << i;
    }
    // An envelope of ones is no envelope; add true with count 0 changes nothing.
    const std::vector<float> ones(5, 1.0f);
    std::vector<float> el(5), er(5);
    pan(ol.data(), orr.data(), l.data(), r.data(), 5, 0.8f, 0.3f, 0.6f, false, nullptr);
    pan(el.data(), er.data(), l.data(), r.data(), 5, 0.8f, 0.3f, 0.6f, false, ones.data());
    EXPECT_EQ(ol, el);
    EXPECT_EQ(orr, er);
    pan(el.data(), er.data(), l.data(), r.data(), 0, 0.8f, 0.3f, 0.6f, true, nullptr);
    EXPECT_EQ(ol, el);
    // el still holds the result of the same settings, so adding once more must give exactly twice
    // ol.
    pan(el.data(), er.data(), l.data(), r.data(), 5, 0.8f, 0.3f, 0.6f, true, nullptr);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(el[i], ol[i] + ol[i]) << i;
}

TEST(FloatKernels, FusedFormsDifferWhereTheContractSays)
{
    SKIP_WITHOUT_AVX2();
    // g is 1 + 2^-12, so its square is 1 + 2^-11 + 2^-24, and acc starts at -(1 + 2^-11). Rounding
    // the product to float drops the 2^-24 and the baseline gives 0; the fused form rounds once,
    // after the addition, and keeps 2^-24 = 5.9604645e-8.
    const float g = 1.000244140625f;
    std::vector<float> src{g}, acc{-1.00048828125f}, fused = acc;
    AccumulateScaledForms.baseline(acc.data(), src.data(), 1, g);
    AccumulateScaledForms.avx2(fused.data(), src.data(), 1, g);
    EXPECT_EQ(acc[0], 0.0f);
    EXPECT_EQ(fused[0], 5.9604645e-8f);
}

TEST_P(FloatKernelsTest, TranscendentalExamples)
{
    std::vector<float> x{0.0f, 1.0f, 88.0f, -88.0f, 2.0f, 3.0f, -1.0f}, y(7);
    // A count of 4 puts all the elements in one vector group, so no value comes from the leftover
    // path.
    Pick(ExpBufferForms, form())(y.data(), x.data(), 4);
    EXPECT_EQ(y[0], 1.0f);
    if (form() != Form::Baseline) {
        const float half = VectorExpFloat(44.0f);
        // Above 87 the exponential is taken as the square of e^(x/2), here e^44. e^-88 lies below
        // the smallest normal float, and the vector forms give +0 for it.
        EXPECT_EQ(y[2], half * half);
        EXPECT_EQ(BitsOf(y[3]), 0u);
    } else {
        EXPECT_EQ(y[2], expf(44.0f) * expf(44.0f));
    }
    // Seven elements leave 2, 3 and -1 after the first group of four, so y[6] must have the bits
    // of logf even in the vector forms.
    Pick(LogBufferForms, form())(y.data(), x.data(), 7);
    EXPECT_EQ(BitsOf(y[1]), 0u);
    if (form() != Form::Baseline) {
        EXPECT_EQ(BitsOf(y[2]), BitsOf(VectorLogFloat(88.0f)));
        const std::vector<float> lanes{-1.0f, FloatFromBits(1), 0.0f, 1.0f};
        Pick(LogBufferForms, form())(y.data(), lanes.data(), 4);
        EXPECT_EQ(BitsOf(y[0]), 0x7FC00101u);  // a negative number in a lane
        EXPECT_EQ(y[1], -Inf);                 // a subnormal in a lane
        EXPECT_EQ(y[2], -Inf);
        EXPECT_EQ(BitsOf(y[3]), 0u);
    }
    EXPECT_EQ(BitsOf(y[6]), BitsOf(logf(-1.0f)));  // an element step
    std::vector<float> base{3.0f, 3.0f, 3.0f, 3.0f};
    Pick(PowBufferForms, form())(y.data(), base.data(), 4, 2.0f);
    EXPECT_EQ(y[0], 9.0f);

    // The pairs are real part first: (1, 1) gives π/4, (-1, 0) gives π, (0, -0) gives -0. The
    // last, (-0, +0), is where the forms differ.
    const std::vector<float> pairs{1, 1, -1, 0, 0, -0.0f, -0.0f, 0};
    std::vector<float> phase(4);
    Pick(ComplexPhaseForms, form())(phase.data(), pairs.data(), 4);
    EXPECT_EQ(phase[0], 0.7853982f);
    EXPECT_EQ(phase[1], 3.1415927f);
    EXPECT_EQ(BitsOf(phase[2]), BitsOf(-0.0f));
    if (form() != Form::Baseline) {
        EXPECT_EQ(BitsOf(phase[3]), 0u);  // the lanes' rule for two zeros
    } else {
        EXPECT_EQ(phase[3], 3.1415927f);  // atan2f of (+0, −0)
    }
}

}  // namespace

namespace {

// The range tests of the AVX2 forms send a whole block of 256 to the run-time, and only that block.
TEST(FloatKernels, RangeTestsSendWholeBlocksToTheRunTime)
{
    SKIP_WITHOUT_AVX2();
    std::vector<float> x(300);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = 0.37f + 0.01f * static_cast<float>(i);
    // Puts the special value at index 100, inside the first block of 0 to 255, and returns the
    // changed input too, so the checks use what the kernel really read.
    auto sines = [&](float special) {
        std::vector<float> in = x, s(300), c(300);
        in[100] = special;
        SinCosBufferForms.avx2(s.data(), c.data(), in.data(), 300);
        return std::make_pair(in, s);
    };
    // 8192.5 is just over the limit, and -Inf shows that the magnitude is tested. Index 5 is far
    // from 100, so its value tells how the whole block went.
    for (float special : {8192.5f, -Inf}) {
        auto [in, s] = sines(special);
        EXPECT_EQ(BitsOf(s[5]), BitsOf(sinf(in[5]))) << special;                        // the whole first block
        EXPECT_EQ(BitsOf(s[260]), BitsOf(VectorSinCosFloat(in[260]).sine)) << special;  // not the second
    }
    // The limit itself still belongs to the lanes, as the test is strictly greater. NaN stays
    // there too, because a comparison with it is false.
    for (float special : {8192.0f, NaN}) {
        auto [in, s] = sines(special);
        EXPECT_EQ(BitsOf(s[5]), BitsOf(VectorSinCosFloat(in[5]).sine)) << special;
    }
    EXPECT_TRUE(std::isnan(sines(NaN).second[100]));

    // A NaN in the same group of the range test as a large argument does not hide it, in either
    // vector form; every position of a group's test takes its turn.
    std::vector<SinCosBufferCell::Function> forms{SinCosBufferForms.avx2};
    if (kernelselecttest::RunAvx512Checks())
        forms.push_back(SinCosBufferForms.avx512);
    for (const auto form : forms)
        for (int at = 0; at < 64; ++at) {
            std::vector<float> in = x, s(300), c(300);
            in[at] = NaN;
            // Flipping the bit of value 16 pairs positions sixteen apart, 0 with 16 and 63 with
            // 47, so the NaN stands before the large argument in some rounds and after it in
            // others.
            in[at ^ 16] = 8192.5f;
            form(s.data(), c.data(), in.data(), 300);
            int fromRunTime = 0;
            for (int i = 0; i < 256; ++i)
                fromRunTime += BitsOf(s[i]) == BitsOf(sinf(in[i]));
            EXPECT_EQ(fromRunTime, 256) << at;
        }
    // So does one among the last elements, after the block's last whole group.
    for (const auto form : forms) {
        std::vector<float> in = x, s(300), c(300);
        // The second block has 44 elements, from 256 to 299. Whole groups of 8 end at 296 and
        // groups of 16 at 288, so 298 is a leftover element for both forms.
        in[298] = 8192.5f;
        form(s.data(), c.data(), in.data(), 300);
        int fromRunTime = 0;
        for (int i = 256; i < 300; ++i)
            fromRunTime += BitsOf(s[i]) == BitsOf(sinf(in[i])) && BitsOf(c[i]) == BitsOf(cosf(in[i]));
        EXPECT_EQ(fromRunTime, 44);
    }
    // A buffer of whole groups no longer than a block, written apart from its input, goes the same
    // way: one large argument, wherever it stands, sends all of it to the run time.
    for (const auto form : forms)
        for (int count : {16, 64, 256})
            for (int at : {0, count - 1}) {
                std::vector<float> in(x.begin(), x.begin() + count), s(count), c(count);
                in[at] = 8192.5f;
                form(s.data(), c.data(), in.data(), count);
                int fromRunTime = 0;
                for (int i = 0; i < count; ++i)
                    fromRunTime += BitsOf(s[i]) == BitsOf(sinf(in[i])) && BitsOf(c[i]) == BitsOf(cosf(in[i]));
                EXPECT_EQ(fromRunTime, count) << count << " at " << at;
            }

    auto powers = [&](float special) {
        std::vector<float> in = x, out(300);
        in[7] = special;
        PowBufferForms.avx2(out.data(), in.data(), 300, 1.7f);
        return std::make_pair(in, out);
    };
    // The accepted range is open at both ends, so 0 and 1e30 themselves fail it. One such value at
    // index 7 sends out[0] to powf, while out[256] in the next block stays with VectorPow.
    for (float special : {0.0f, -1.0f, 1e30f, NaN}) {
        auto [in, out] = powers(special);
        EXPECT_EQ(BitsOf(out[0]), BitsOf(powf(in[0], 1.7f))) << special;
        EXPECT_EQ(BitsOf(out[256]), BitsOf(static_cast<float>(VectorPow(in[256], 1.7f)))) << special;
    }
    // The largest float below 1e30 passes the range test and keeps the block in the lanes.
    auto [in, out] = powers(std::nextafter(1e30f, 0.0f));
    EXPECT_EQ(BitsOf(out[0]), BitsOf(static_cast<float>(VectorPow(in[0], 1.7f))));
    // Base 1 with an infinite exponent: NaN in the groups (e^(∞ · 0), in both forms), 1 from powf
    // on the element path.
    std::vector<float> ones(8, 1.0f), r(8);
    for (auto pow : {PowBufferForms.baseline, PowBufferForms.avx2}) {
        pow(r.data(), ones.data(), 8, Inf);
        EXPECT_TRUE(std::isnan(r[0]));
        // Three elements make no group of 4, so all go through powf, which gives 1 for base 1
        // whatever the exponent.
        pow(r.data(), ones.data(), 3, Inf);
        EXPECT_EQ(r[0], 1.0f);
    }
}

// ComplexPhase of 300 pairs: the second block's 44 pairs are five groups of 8 and one of 4; with
// 301 the last pair goes to atan2f.
TEST(FloatKernels, ComplexPhaseTailGoesToTheRunTime)
{
    SKIP_WITHOUT_AVX2();
    std::vector<float> pairs(602);
    for (size_t i = 0; i < pairs.size(); ++i)
        pairs[i] = std::sin(static_cast<float>(i) * 0.7f) * 3.0f;
    std::vector<float> out(301);
    ComplexPhaseForms.avx2(out.data(), pairs.data(), 300);
    // Pair k sits at 2k and 2k + 1, so pair 299 is floats 598 and 599, and the imaginary part is
    // passed first.
    EXPECT_EQ(BitsOf(out[299]), BitsOf(VectorAtan2Float(pairs[599], pairs[598])));
    ComplexPhaseForms.avx2(out.data(), pairs.data(), 301);
    EXPECT_EQ(BitsOf(out[300]), BitsOf(atan2f(pairs[601], pairs[600])));
    // The added pair must not change the path of the one before it: with 45 pairs in the second
    // block, 44 still go through the lanes.
    EXPECT_EQ(BitsOf(out[299]), BitsOf(VectorAtan2Float(pairs[599], pairs[598])));
}

}  // namespace
