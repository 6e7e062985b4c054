/*
 * Checks the wavetable lookups, the phase ramp and the oscillators with worked values, then
 * against the scalar models and against each other. A test picks a kernel through PickForm or one
 * of its wrappers, runs it as a plain function pointer on a GuardedTable, and compares the samples
 * with EXPECT_EQ, a tolerance or SameValue. Expectations depend on where a kernel's groups end,
 * because group samples wrap their entries and are plain, while one-by-one samples read the guards
 * and may be fused. A change of a group size or of the tail's arithmetic therefore has to reach
 * the models and the counts chosen here as well.
 */
#include "dsp/OscillatorKernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "dsp/KernelSelectTestHelpers.h"
#include "dsp/OscillatorKernelsTestHelpers.h"
#include "dsp/VectorMath.h"
#include "testsupport/GuardedArray.h"

// The lookups and the oscillators: the contracts' examples on both forms, the differential
// suite against the models of dsp/OscillatorKernelsTestHelpers.h, and phases or starts outside
// the callers' range on a table of exactly 8195 floats between inaccessible pages.

namespace {

using oscmodel::Form;
using testsupport::GuardedArray;
using testsupport::Placement;
using vectormath::BitsOf;

constexpr float Inf = std::numeric_limits<float>::infinity();
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

using LookupFn = void (*)(const Wavetable*, float*, const float*, int);
using OscillateFn = double (*)(const Wavetable*, float*, double, double, int);
using RampFn = double (*)(float*, double, double, int);

// The form of a kernel; the AVX-512 one through a cell whose level source answers 9.
template <typename Forms>
auto PickForm(const Forms& forms, Form form)
{
    // The return type is deduced, so the two fields and the function that ChosenAt gives must have
    // one and the same pointer type. Avx512 leaves the switch by break, which puts a return at the
    // end of the function for every path.
    switch (form) {
    case Form::Baseline: return forms.baseline;
    case Form::Avx2: return forms.avx2;
    case Form::Avx512: break;
    }
    return kernelselecttest::ChosenAt<9>(forms, KernelRow::Standard);
}

LookupFn LookupForm(Form form, bool cubic)
{
    // Both operands are form sets of the same type, so the choice between linear and cubic can be
    // made at run time and a test can loop over it.
    return PickForm(cubic ? InterpolateWavetableCubicForms : InterpolateWavetableLinearForms, form);
}

OscillateFn OscillateForm(Form form, bool cubic)
{
    return PickForm(cubic ? OscillateCubicForms : OscillateLinearForms, form);
}

RampFn RampForm(Form form)
{
    return PickForm(PhaseRampForms, form);
}

// The forms that may run here (the AVX-512 ones also checked where QUARRIO_REQUIRE_AVX512=1 demands).
std::vector<Form> RunnableForms()
{
    // Baseline needs no processor check and comes first, so the list is never empty, and a machine
    // without the wider forms still compares the baseline with its model.
    std::vector<Form> forms{Form::Baseline};
    if (kernelselecttest::HasAvx2Forms())
        forms.push_back(Form::Avx2);
    if (kernelselecttest::RunAvx512Checks())
        forms.push_back(Form::Avx512);
    return forms;
}

// Stricter than == for numbers, since +0 and −0 differ in their bits, and looser for NaN: two NaNs
// count as equal whatever their sign or payload, which may depend on the order of operands in an
// instruction.
bool SameValue(float a, float b)
{
    return BitsOf(a) == BitsOf(b) || (std::isnan(a) && std::isnan(b));
}

// A table of exactly 8195 floats against a guard page: Front puts entry −1 at a page start,
// Back the last guard entry at a page end.
class GuardedTable {
public:
    // Fills the whole storage, guards included, through the model's helpers: periodic gives the
    // sine, otherwise the rising ramp with edge-hold guards. The ramp is the table that tells a
    // wrapped read from a guard read, because its entry 0 is −1 while the guard after entry 8191
    // holds 1.
    GuardedTable(bool periodic, Placement placement) : m_storage(wavetable::StorageSize, placement)
    {
        if (periodic)
            oscmodel::FillSineTable(m_storage.data());
        else
            oscmodel::FillRampTable(m_storage.data());
        // The storage begins with entry −1, so entry 0 is its second float. The pointer refers to
        // m_storage and is good only while this object lives.
        m_table.entries = m_storage.data() + 1;
    }
    const Wavetable* get() const { return &m_table; }
    // Takes table indices, not storage indices: −1 and the guards 8192 and 8193 are valid too.
    float operator[](int k) const { return m_table.entries[k]; }

private:
    GuardedArray<float> m_storage;
    Wavetable m_table{};
};

// A periodic sine table for the cell checks.
struct GuardedTableForCells : GuardedTable {
    GuardedTableForCells() : GuardedTable(true, Placement::Back) {}
};

// Serves as the suffix of the parametrised test names as well as in failure messages, so the
// results must be distinct and made of characters allowed in a test name.
const char* Name(Form form)
{
    return form == Form::Baseline ? "Baseline" : form == Form::Avx2 ? "Avx2" : "Avx512";
}

// Runs each TEST_P once per form. The skip happens in SetUp, before the body, so a body can call
// its form without asking whether the processor has the instructions.
class OscillatorKernelsTest : public ::testing::TestWithParam<Form> {
protected:
    void SetUp() override
    {
        if (GetParam() == Form::Avx2)
            SKIP_WITHOUT_AVX2();
        if (GetParam() == Form::Avx512)
            SKIP_WITHOUT_AVX512();
    }
    Form form() const { return GetParam(); }
    // The lookup of phases, through the form under test.
    std::vector<float> Lookup(bool cubic, const GuardedTable& table, const std::vector<float>& phases) const
    {
        // The output has exactly as many elements as there are phases, so the size of the vector a
        // test passes decides which samples fall in groups and which are computed one by one.
        std::vector<float> out(phases.size());
        LookupForm(form(), cubic)(table.get(), out.data(), phases.data(), static_cast<int>(phases.size()));
        return out;
    }
};

INSTANTIATE_TEST_SUITE_P(Forms, OscillatorKernelsTest, ::testing::Values(Form::Baseline, Form::Avx2, Form::Avx512),
                         [](const auto& info) { return Name(info.param); });

TEST(OscillatorKernels, CellsSelectBaselineThenAvx2ThenAvx512)
{
// Pastes the suffixes onto the cell's name: PhaseRamp is checked against PhaseRampBaseline,
// PhaseRampAvx2 and PhaseRampAvx512, in that order.
#define EXPECT_OSCILLATOR_KERNEL(Name) EXPECT_KERNEL_FORMS(Name, &Name##Baseline, &Name##Avx2, &Name##Avx512)
    EXPECT_OSCILLATOR_KERNEL(InterpolateWavetableLinear);
    EXPECT_OSCILLATOR_KERNEL(InterpolateWavetableCubic);
    EXPECT_OSCILLATOR_KERNEL(PhaseRamp);
    EXPECT_OSCILLATOR_KERNEL(OscillateLinear);
    EXPECT_OSCILLATOR_KERNEL(OscillateCubic);
#undef EXPECT_OSCILLATOR_KERNEL
}

// Looks at the global cells that callers use, where the other tests take a form out of a form set.
// Each cell is called before Current() is read, so the check concerns the function held after a
// real call.
TEST(OscillatorKernels, RealCellsHoldTheAvx512FormsAtLevel9)
{
    SKIP_WITHOUT_AVX512();
    const GuardedTableForCells table;
    std::vector<float> out(4), phases{0.1f, 0.2f, 0.3f, 0.4f};
    InterpolateWavetableCubic(table.get(), out.data(), phases.data(), 4);
    EXPECT_EQ(InterpolateWavetableCubic.Current(), &InterpolateWavetableCubicAvx512);
    OscillateLinear(table.get(), out.data(), 0.0, 0.01, 4);
    EXPECT_EQ(OscillateLinear.Current(), &OscillateLinearAvx512);
    PhaseRamp(out.data(), 0.0, 0.01, 4);
    EXPECT_EQ(PhaseRamp.Current(), &PhaseRampAvx512);
}

TEST(OscillatorKernels, PhasesConvertToAccumulatorUnits)
{
    struct Case {
        double phase;
        uint32_t accumulator;
    };
    // Each expected value is the phase's fraction times 4294967295, truncated toward zero and
    // taken modulo 2^32. For 0.25 the product is 1073741823.75, which gives 1073741823; for −0.25
    // the result is 4294967296 − 1073741823 = 3221225473. NaN, the infinities and the huge values
    // must all give 0.
    const Case cases[] = {
        {0.0, 0u},
        {0.25, 1073741823u},   // truncation: one unit below the exact product
        {-0.25, 3221225473u},  // a negative fraction lands two units after 0.75
        {0.75, 3221225471u},
        {1.25, 1073741823u},  // the integer part is dropped
        {0.5, 2147483647u},
        {1.0 / 8192, 524287u},  // one unit less than one entry
        {std::numeric_limits<double>::quiet_NaN(), 0u},
        {std::numeric_limits<double>::infinity(), 0u},
        {-std::numeric_limits<double>::infinity(), 0u},
        {3e9, 0u},
        {1e300, 0u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wavetable::PhaseToAccumulator(c.phase), c.accumulator) << c.phase;
    // The largest accumulator is a full cycle, exactly 1.0, in double. The ramp's phase is rounded
    // to float first: 4294967168 is 2^32 − 128, or 1 − 2^-25, halfway between the last float below
    // 1 and 1 itself, and the tie goes to 1. One unit less rounds down.
    EXPECT_EQ(wavetable::AccumulatorToPhase(4294967295u), 1.0);
    EXPECT_EQ(wavetable::AccumulatorToRampPhase(4294967168u), 1.0);
    EXPECT_LT(wavetable::AccumulatorToRampPhase(4294967167u), 1.0);
}

// --- The lookups ----------------------------------------------------------------------------------

TEST_P(OscillatorKernelsTest, LookupsReadTheEntriesOfWholeAndWrappedPhases)
{
    const GuardedTable table(true, Placement::Back);
    for (bool cubic : {false, true}) {
        // Count 8 puts every phase in a group, count 3 every phase on the one-by-one path.
        for (int count : {8, 3}) {
            // These phases times 8192 are whole numbers, so the fraction is 0 and the result must
            // be the entry itself, bit for bit. 3.25 gives 26624, and 26624 AND 8191 is 2048, the
            // same entry as for 0.25.
            const std::vector<float> phases = {0.0f, 0.5f, 1.0f, 3.25f, 0.25f, 2.0f, 1.5f, 0.75f};
            const std::vector<float> head(phases.begin(), phases.begin() + count);
            const std::vector<float> out = Lookup(cubic, table, head);
            EXPECT_EQ(out[0], table[0]) << "cubic " << cubic << " count " << count;
            EXPECT_EQ(out[1], table[4096]) << "cubic " << cubic << " count " << count;
            EXPECT_EQ(out[2], table[0]) << "cubic " << cubic << " count " << count;
            if (count == 8) {
                EXPECT_EQ(out[3], out[4]);
                EXPECT_EQ(out[3], table[2048]);
                EXPECT_EQ(out[5], table[0]);
                EXPECT_EQ(out[6], table[4096]);
            }
        }
    }
}

TEST_P(OscillatorKernelsTest, CubicLookupAtAnExactEntryGivesThatEntry)
{
    const GuardedTable table(false, Placement::Front);
    const std::vector<int> entries = {1, 17, 4095, 8000, 8190, 2, 3};
    std::vector<float> phases;
    // Division by 8192 only changes the exponent, so the phase is exact and the kernel's product
    // gives back k with fraction 0.
    for (int k : entries)
        phases.push_back(static_cast<float>(k) / 8192.0f);
    const std::vector<float> out = Lookup(true, table, phases);  // 4 in a group, 3 one by one
    // With t = 0 the cubic terms vanish and only the current entry remains. Entry 8190 is the
    // fifth phase, so it takes the one-by-one path and reads up to the guard 8192.
    for (size_t n = 0; n < entries.size(); ++n)
        EXPECT_EQ(out[n], table[entries[n]]) << "entry " << entries[n];
}

TEST_P(OscillatorKernelsTest, JustBelowOneGroupsWrapAndSamplesOneByOneReadTheGuard)
{
    // The last float below 1 is 1 − 2^-24. Times 8192 it is 8192 − 2^-11, still exact, so the
    // index is 8191 and t is 1 − 2^-11 = 0.99951171875.
    const float below = std::nextafter(1.0f, 0.0f);
    const float t = below * 8192.0f - 8191.0f;
    for (bool periodic : {true, false}) {
        const GuardedTable table(periodic, Placement::Back);
        // Count 5: samples 0 to 3 in a group, sample 4 one by one.
        const std::vector<float> out = Lookup(false, table, std::vector<float>(5, below));
        // A group reads entry (8191 + 1) AND 8191 = 0 as the next one. On the ramp that goes from
        // 1 almost all the way to −1, about −0.999, although the guard holds 1.
        const float towardEntry0 = wavetable::LinearPlain(table[8191], table[0], t);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(out[i], towardEntry0) << "periodic " << periodic << " sample " << i;
        if (periodic) {
            // The periodic guard equals entry 0, so both paths interpolate between the same
            // values; the tolerance is for the forms that fuse the last sample.
            EXPECT_NEAR(out[4], towardEntry0, 1e-7f);
        } else {
            EXPECT_EQ(out[4], table[8191]);  // the edge-hold guard equals the last entry
        }
    }
}

TEST_P(OscillatorKernelsTest, NanPhasesGiveNanAndCountsBelowOneWriteNothing)
{
    const GuardedTable table(true, Placement::Back);
    // Its inaccessible address stands in for the output and the phases, so a kernel that touched a
    // single element at a count below one would crash the test.
    GuardedArray<float> nowhere(1);
    for (bool cubic : {false, true}) {
        // 8 and 4 put every phase in a group, 1 puts it on the one-by-one path.
        for (int count : {8, 4, 1}) {
            const std::vector<float> out = Lookup(cubic, table, std::vector<float>(count, NaN));
            for (float v : out)
                EXPECT_TRUE(std::isnan(v)) << "cubic " << cubic << " count " << count;
        }
        for (int count : {0, -1, INT32_MIN})
            LookupForm(form(), cubic)(table.get(), nowhere.Inaccessible(), nowhere.Inaccessible(), count);
    }
    for (int count : {0, -3}) {
        // With no samples the accumulator does not move, so each kernel returns its converted
        // start. The ramp rounds 1073741823 to the float 0.25; the oscillators return the
        // unrounded phase, and the integer part of 1.25 is gone.
        EXPECT_EQ(RampForm(form())(nowhere.Inaccessible(), 0.25, 0.5, count), 0.25);
        for (bool cubic : {false, true})
            EXPECT_EQ(OscillateForm(form(), cubic)(table.get(), nowhere.Inaccessible(), 1.25, 0.5, count),
                      wavetable::AccumulatorToPhase(1073741823u));
    }
}

TEST_P(OscillatorKernelsTest, LookupsRunInPlace)
{
    const GuardedTable table(true, Placement::Back);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> phase(0.0f, 4.0f);
    // 23 samples take the AVX-512 lookup through a block of 16, a group of 4 and 3 single samples.
    // Each of these must have read its phases before it writes over them.
    std::vector<float> phases(23);
    for (float& p : phases)
        p = phase(random);
    for (bool cubic : {false, true}) {
        const std::vector<float> apart = Lookup(cubic, table, phases);
        std::vector<float> inPlace = phases;
        LookupForm(form(), cubic)(table.get(), inPlace.data(), inPlace.data(), static_cast<int>(inPlace.size()));
        EXPECT_EQ(inPlace, apart) << "cubic " << cubic;
    }
}

// --- The phase ramp and the oscillators -----------------------------------------------------------

TEST_P(OscillatorKernelsTest, PhaseRampWritesAccumulatorPhasesAndReturnsTheWrappedNext)
{
    float out[4];
    // The start and the increment are 1073741823 units each, so the samples are 1, 2, 3 and 4
    // times that. The fourth, 4294967292, rounds to 1.0f: the ramp can write a full 1. The next
    // accumulator wraps to 1073741819, which rounds to 0.25.
    EXPECT_EQ(RampForm(form())(out, 0.25, 0.25, 4), 0.25);
    EXPECT_EQ(std::vector<float>(out, out + 4), (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}));
    EXPECT_EQ(RampForm(form())(out, 0.25, 0.5, 4), 0.25);
    EXPECT_EQ(std::vector<float>(out, out + 4), (std::vector<float>{0.25f, 0.75f, 0.25f, 0.75f}));
}

TEST_P(OscillatorKernelsTest, OscillatorsReturnTheExactNextPhase)
{
    const GuardedTable table(true, Placement::Back);
    float a[4], b[4];
    for (bool cubic : {false, true}) {
        // 1073741823 + 4 · 2147483647 modulo 2^32 is 1073741819, and divided by 4294967295 that is
        // the expected value. The ramp ends on the same accumulator above but returns 0.25, since
        // only it rounds to float.
        EXPECT_EQ(OscillateForm(form(), cubic)(table.get(), a, 0.25, 0.5, 4), 0.24999999889405444);
        // The integer part of the start is dropped: 1.25 plays the samples of 0.25.
        OscillateForm(form(), cubic)(table.get(), b, 1.25, 0.5, 4);
        EXPECT_EQ(0, std::memcmp(a, b, sizeof a)) << "cubic " << cubic;
        // An increment of 0 repeats the start's sample and returns about its fraction.
        EXPECT_NEAR(OscillateForm(form(), cubic)(table.get(), a, 1.25, 0.0, 4), 0.25, 1e-9);
        EXPECT_EQ(a[0], a[3]);
    }
}

TEST_P(OscillatorKernelsTest, AStepOfOneEntryFallsShortByOneUnit)
{
    // The step 1/8192 converts to 524287 units where an entry spans 524288. Sample i stands at i ·
    // 524288 − i, that is at entry i − 1 with 524288 − i units of fraction.
    const GuardedTable table(true, Placement::Back);
    std::vector<float> out(16);
    OscillateForm(form(), false)(table.get(), out.data(), 0.0, 1.0 / 8192, 16);
    EXPECT_EQ(out[0], table[0]);
    for (int i = 1; i < 16; ++i) {
        const float t = static_cast<float>(524288 - i) * wavetable::FractionScale;
        // The tolerance covers the forms that compute some of these samples fused. The inequality
        // below it shows that the missing units really reach the output.
        EXPECT_NEAR(out[i], wavetable::LinearPlain(table[i - 1], table[i], t), 1e-7f) << i;
        EXPECT_NE(out[i], table[i]) << i;
    }
}

TEST(OscillatorKernels, EdgeHoldLastEntryGroupsOfTheAvx2FormInterpolateTowardEntryZero)
{
    SKIP_WITHOUT_AVX2();
    const GuardedTable table(false, Placement::Back);
    // The accumulator is truncated to 262143 of the 524288 units of fraction, so t is about
    // 0.499998 rather than one half. On the ramp the group's result is then about 3.8e-6 instead
    // of 0, which the tolerance of 1e-5 has to admit.
    const double start = (8191.0 + 0.5) / 8192;  // entry 8191, halfway
    float base[8], avx2[8];
    OscillateLinearForms.baseline(table.get(), base, start, 0.0, 8);
    OscillateLinearForms.avx2(table.get(), avx2, start, 0.0, 8);
    for (int i = 0; i < 8; ++i) {
        // The baseline linear form reads the guard for every sample. Guard and last entry are
        // equal, so their difference is 0 and the result is exact whatever t is.
        EXPECT_EQ(base[i], table[8191]);
        EXPECT_NEAR(avx2[i], 0.5f * (table[8191] + table[0]), 1e-5f);
    }
}

// --- The differential suite -----------------------------------------------------------------------

const int Counts[] = {-5, 0,  1,  2,  3,   4,   5,   7,   8,   9,   11,  12,  13,  15,  16,   17,   31,   32,
                      33, 63, 64, 65, 127, 128, 129, 255, 256, 257, 300, 301, 515, 600, 1000, 1023, 1024, 1025};

// The largest magnitude of the entries that a one-by-one sample at the phase reads.
double LargestEntryRead(const Wavetable* table, float phase, bool cubic)
{
    // The tail uses the element rule, so this gives the index the kernel itself reads from. With
    // an index of at most 8191 the widest cubic read is entry 8193, the last guard.
    const wavetable::Position p = wavetable::ElementPosition(phase);
    double largest = 0.0;
    for (int n = cubic ? -1 : 0; n <= (cubic ? 2 : 1); ++n)
        largest = std::max(largest, std::fabs(static_cast<double>(table->entries[p.index + n])));
    // The bound is scaled by the entries and not by the result: near a zero crossing the result is
    // tiny, while the rounding errors keep the size of the terms that cancel.
    return largest;
}

// How far a fused one-by-one sample may lie from the baseline's, in units of the largest entry
// read: 2 for the linear lookup; the cubic one measures up to 4, since its coefficients reach a
// few times the entries before the last sum.
double TailUlps(bool cubic)
{
    return cubic ? 4.0 : 2.0;
}

double Ulp(double x)
{
    // The distance from |x|, rounded to float, to the next float above: 2^-23 for 1.0. For 0 it is
    // the smallest subnormal float, so the bound is never 0.
    const float f = static_cast<float>(std::fabs(x));
    return static_cast<double>(std::nextafter(f, Inf)) - static_cast<double>(f);
}

// Phases of one flavour: from the phase ramp, or seeded in [0, 1) and in [0, 16).
std::vector<float> Phases(int flavour, int count, std::mt19937& random)
{
    // A negative count gives an empty vector, and the ramp's increment below divides by at least 1
    // for the same reason.
    std::vector<float> phases(std::max(count, 0));
    if (flavour == 0) {
        // The increment shrinks with the count, so these phases climb from 0.1 to below 0.47 at
        // any count and never wrap.
        oscmodel::PhaseRamp(phases.data(), 0.1, 0.37 / std::max(count, 1), count);
    } else {
        std::uniform_real_distribution<float> d(0.0f, flavour == 1 ? 1.0f : 16.0f);
        for (float& p : phases)
            p = d(random);
    }
    return phases;
}

TEST(OscillatorKernelsDifferential, LookupsMatchTheirModelsAndTailsStayNearTheBaseline)
{
    const std::vector<Form> forms = RunnableForms();
    std::mt19937 random(25);
    for (bool periodic : {true, false})
        for (Placement placement : {Placement::Front, Placement::Back}) {
            const GuardedTable table(periodic, placement);
            for (bool cubic : {false, true})
                for (int flavour : {0, 1, 2})
                    for (int count : Counts) {
                        const std::vector<float> values = Phases(flavour, count, random);
                        // For a count of 0 or less n is 0 and the comparisons have nothing to do,
                        // but the kernels still receive the count itself, −5 included.
                        const size_t n = values.size();
                        GuardedArray<float> phases(values, placement);
                        GuardedArray<float> base(n, placement), fast(n, placement), model(n, Placement::Back);
                        LookupForm(Form::Baseline, cubic)(table.get(), base.data(), phases.data(), count);
                        oscmodel::Lookup(Form::Baseline, cubic, table.get(), model.data(), phases.data(), count);
                        // The baseline is settled against its model first, because it serves below
                        // as the reference for the other forms.
                        for (size_t i = 0; i < n; ++i)
                            ASSERT_TRUE(SameValue(base[i], model[i]))
                                << "baseline cubic " << cubic << " count " << count << " sample " << i;
                        for (Form form : forms) {
                            if (form == Form::Baseline)
                                continue;
                            LookupForm(form, cubic)(table.get(), fast.data(), phases.data(), count);
                            oscmodel::Lookup(form, cubic, table.get(), model.data(), phases.data(), count);
                            for (size_t i = 0; i < n; ++i) {
                                ASSERT_TRUE(SameValue(fast[i], model[i]))
                                    << Name(form) << " cubic " << cubic << " count " << count << " sample " << i;
                                // The groups reach down to 4 in every form of the lookups, so only
                                // the last n mod 4 samples may differ from the baseline: with 301
                                // phases that is sample 300 alone.
                                if (i < n - n % 4)
                                    ASSERT_TRUE(SameValue(fast[i], base[i])) << "group sample " << i;
                                else
                                    ASSERT_LE(std::fabs(double(fast[i]) - double(base[i])),
                                              TailUlps(cubic) * Ulp(LargestEntryRead(table.get(), phases[i], cubic)))
                                        << "tail sample " << i << " count " << count;
                            }
                        }
                    }
        }
}

TEST(OscillatorKernelsDifferential, OscillatorsAndRampMatchTheirModels)
{
    const std::vector<Form> forms = RunnableForms();
    const double starts[] = {0.0, 0.1, -0.3, 0.999};
    // One step just short of an entry, a small one, one that runs backwards through the wrap
    // modulo 2^32, half a cycle, and one whose integer part is dropped, so that 7.77 advances like
    // 0.77.
    const double increments[] = {1.0 / 8192, 0.37 / 1024, -0.013, 0.5, 7.77};
    for (bool periodic : {true, false}) {
        const GuardedTable table(periodic, Placement::Front);
        for (double start : starts)
            for (double increment : increments)
                for (int count : Counts) {
                    const size_t n = std::max(count, 0);
                    for (Form form : forms) {
                        GuardedArray<float> out(n), model(n);
                        // Evaluating the two arguments also fills out and model, which the next
                        // line compares; both calls have to stay in front of it.
                        EXPECT_EQ(RampForm(form)(out.data(), start, increment, count),
                                  oscmodel::PhaseRamp(model.data(), start, increment, count));
                        ASSERT_EQ(out.ToVector(), model.ToVector()) << "ramp count " << count;
                        for (bool cubic : {false, true}) {
                            const double r =
                                OscillateForm(form, cubic)(table.get(), out.data(), start, increment, count);
                            const double m =
                                oscmodel::Oscillate(form, cubic, table.get(), model.data(), start, increment, count);
                            EXPECT_EQ(r, m);
                            for (size_t i = 0; i < n; ++i)
                                ASSERT_TRUE(SameValue(out[i], model[i]))
                                    << Name(form) << " cubic " << cubic << " periodic " << periodic << " count "
                                    << count << " sample " << i;
                        }
                    }
                }
    }
}

TEST(OscillatorKernelsDifferential, OscillatorGroupsEqualTheBaselineOnAPeriodicTable)
{
    SKIP_WITHOUT_AVX2();
    const GuardedTable table(true, Placement::Back);
    std::vector<float> base(1024), fast(1024);
    for (bool cubic : {false, true}) {
        // 1021 is 127 groups of 8, ending at 1016, and 5 single samples. Up to 1016 the forms may
        // be compared exactly, because on a periodic table the wrapped entries and the guards hold
        // the same values.
        OscillateForm(Form::Baseline, cubic)(table.get(), base.data(), 0.3, 0.0123, 1021);
        OscillateForm(Form::Avx2, cubic)(table.get(), fast.data(), 0.3, 0.0123, 1021);
        for (int i = 0; i < 1016; ++i)
            ASSERT_EQ(fast[i], base[i]) << "cubic " << cubic << " sample " << i;
        // These samples are fused in the AVX2 form only. The sine's entries do not exceed 1, so
        // the bound is 2 · 2^-23, about 2.4e-7.
        for (int i = 1016; i < 1021; ++i)
            ASSERT_NEAR(fast[i], base[i], 2 * Ulp(1.0)) << "cubic " << cubic << " sample " << i;
    }
}

// --- Inputs outside the callers' range -----------------------------------------------------------

TEST(OscillatorKernelsOutOfRange, PhasesOutsideTheCycleStayInsideTheTable)
{
    // 262144 · 8192 is 2^31, the first product too large for a signed 32-bit index. The list mixes
    // such values with negative, NaN and infinite phases, and with 0.5 as an ordinary neighbour.
    const float phases[] = {-0.5f, -1e-7f, -3.25f, NaN, Inf, -Inf, 262144.0f, 1e30f, -1e30f, 0.5f, 8191.99f};
    std::vector<float> values;
    // Three rounds of the 11 phases give 33 values, enough for a count of 33: two AVX-512 blocks
    // in one step and a single sample.
    for (int round = 0; round < 3; ++round)
        values.insert(values.end(), std::begin(phases), std::end(phases));
    for (bool periodic : {true, false})
        for (Placement placement : {Placement::Front, Placement::Back}) {
            const GuardedTable table(periodic, placement);
            // The counts shift which phases fall in the tail: 5 leaves only Inf there, 7 leaves
            // Inf, −Inf and 262144.
            for (int count : {1, 2, 3, 4, 5, 7, 11, 12, 13, 33}) {
                GuardedArray<float> in(std::vector<float>(values.begin(), values.begin() + count), Placement::Back);
                for (Form form : RunnableForms()) {
                    for (bool cubic : {false, true}) {
                        GuardedArray<float> out(count), model(count);
                        LookupForm(form, cubic)(table.get(), out.data(), in.data(), count);
                        oscmodel::Lookup(form, cubic, table.get(), model.data(), in.data(), count);
                        for (int i = 0; i < count; ++i)
                            ASSERT_TRUE(SameValue(out[i], model[i])) << Name(form) << " phase " << in[i];
                        // Independent of the model: should kernel and model both turn a NaN phase
                        // into a number, the comparison above would pass and this one would fail.
                        for (int i = 0; i < count; ++i)
                            EXPECT_TRUE(!std::isnan(in[i]) || std::isnan(out[i])) << "a NaN phase gives NaN";
                    }
                }
            }
        }
}

TEST(OscillatorKernelsOutOfRange, StartsAndIncrementsOutsideTheirRangeGiveTheSameSamplesInEveryForm)
{
    SKIP_WITHOUT_AVX2();
    const bool avx512 = kernelselecttest::RunAvx512Checks();
    const double D = std::numeric_limits<double>::infinity();
    // Every pair is tried as start and increment. 0.3 is the ordinary value that combines an odd
    // start with a moving phase and an odd increment with a usual start.
    const double odd[] = {std::numeric_limits<double>::quiet_NaN(), D, -D, 3e9, -3e9, 1e300, 0.3};
    const GuardedTable table(true, Placement::Back);
    // Count 16: whole groups in both forms, so the forms agree bit for bit.
    GuardedArray<float> base(16), fast(16);
    for (double start : odd)
        for (double increment : odd) {
            // EXPECT_EQ fails on NaN even when both sides are NaN, so equal returns also show that
            // a NaN or infinite input has not reached the returned phase.
            EXPECT_EQ(PhaseRampForms.baseline(base.data(), start, increment, 16),
                      PhaseRampForms.avx2(fast.data(), start, increment, 16));
            EXPECT_EQ(base.ToVector(), fast.ToVector()) << start << " " << increment;
            for (bool cubic : {false, true}) {
                EXPECT_EQ(OscillateForm(Form::Baseline, cubic)(table.get(), base.data(), start, increment, 16),
                          OscillateForm(Form::Avx2, cubic)(table.get(), fast.data(), start, increment, 16));
                EXPECT_EQ(base.ToVector(), fast.ToVector()) << start << " " << increment << " cubic " << cubic;
                if (!avx512)
                    continue;
                EXPECT_EQ(OscillateForm(Form::Avx512, cubic)(table.get(), fast.data(), start, increment, 16),
                          OscillateForm(Form::Baseline, cubic)(table.get(), base.data(), start, increment, 16));
                EXPECT_EQ(base.ToVector(), fast.ToVector()) << start << " " << increment << " cubic " << cubic;
            }
            if (avx512) {
                // The loop above has left the oscillators' samples in base, so the baseline ramp
                // runs again here before the two buffers are compared.
                EXPECT_EQ(RampForm(Form::Avx512)(fast.data(), start, increment, 16),
                          PhaseRampForms.baseline(base.data(), start, increment, 16));
                EXPECT_EQ(base.ToVector(), fast.ToVector()) << start << " " << increment;
            }
        }
}

}  // namespace
