/*
 * Checks the double kernels in two ways. Hand-worked cases pin the values that the contracts name,
 * once for each form, through a fixture that picks the function pointer. A differential suite then
 * drives a table of rows: RunRow makes seeded inputs, has a row's runner place them against guard
 * pages and call the forms, and compares the outputs with each other or with a scalar model. A row
 * carries its rule, runner, model, tolerance and input range, so both parameterized suites share
 * one loop and differ only in the floating-point mode. Inputs are made before that mode is set,
 * and outputs are copied out before the guarded arrays are freed.
 */
#include "dsp/DoubleKernels.h"

#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "dsp/KernelSelectTestHelpers.h"
#include "dsp/VectorMath.h"
#include "testsupport/GuardedArray.h"

namespace {

using testsupport::GuardedArray;
using testsupport::Placement;

constexpr double Inf = std::numeric_limits<double>::infinity();

// Stricter than == on zeros and looser on NaNs: 0.0 and -0.0 differ here, while two NaNs match
// whatever their sign or payload.
bool Same(double a, double b)
{
    return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b) || (std::isnan(a) && std::isnan(b));
}

// Counts the representable doubles between two values. It gives a number for NaN bit patterns too,
// so WithinUlps rules NaNs out before calling it.
int64_t UlpDistance(double a, double b)
{
    // The bits of positive doubles already rise with the value, but those of negative ones rise
    // with the magnitude, so these are mirrored below zero. -0.0 has the bits of the int64_t
    // minimum and maps to 0, the same as +0.0; the smallest negative denormal maps to -1. The two
    // smallest denormals of opposite sign are therefore 2 apart.
    auto ordered = [](double x) {
        const int64_t i = std::bit_cast<int64_t>(x);
        return i < 0 ? std::numeric_limits<int64_t>::min() - i : i;
    };
    const int64_t d = ordered(a) - ordered(b);
    return d < 0 ? -d : d;
}

// The gap from |x| to the next double above: Ulp(1.0) is 2^-52 and Ulp(0.0) the smallest denormal.
// Infinity and NaN give infinity, as does the largest double, whose upper neighbour is infinity.
double Ulp(double x)
{
    const double m = std::fabs(x);
    return std::isfinite(m) ? std::nextafter(m, Inf) - m : Inf;
}

// ---------------------------------------------------------------------------------------------
// The contracts' own cases, on both forms.

enum class Form { Baseline, Avx2, Avx512 };

struct FormCase {
    const char* name;
    Form form;
};

// Runs each TEST_P below once per form. A skip in SetUp keeps the test body from running, so a
// form is not called on a machine without its instructions.
class DoubleKernelForms : public ::testing::TestWithParam<FormCase> {
protected:
    void SetUp() override
    {
        if (GetParam().form == Form::Avx2)
            SKIP_WITHOUT_AVX2();
        if (GetParam().form == Form::Avx512)
            SKIP_WITHOUT_AVX512();
    }
    // Returns the function pointer of the form under test. The AVX-512 case leaves the switch and
    // goes through ChosenAt<9>, so it tests what the selection yields at level 9 and not a pointer
    // named here. The deduced return type requires each branch to give the same pointer type.
    template <typename Forms>
    auto Pick(const Forms& forms) const
    {
        switch (GetParam().form) {
        case Form::Baseline: return forms.baseline;
        case Form::Avx2: return forms.avx2;
        case Form::Avx512: break;
        }
        return kernelselecttest::ChosenAt<9>(forms, KernelRow::Standard);
    }
};

// The name becomes part of the test's name, so a new case needs a unique one made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Forms, DoubleKernelForms,
                         ::testing::Values(FormCase{"Baseline", Form::Baseline}, FormCase{"Avx2", Form::Avx2},
                                           FormCase{"Avx512", Form::Avx512}),
                         [](const auto& info) { return info.param.name; });

// The contract is repeated addition, not start + i * step. Ten additions of 0.1 give
// 0.9999999999999999 where 10 * 0.1 would give 1.0, so a form that multiplies fails here. The
// return value is the ramp's next value, one step past the last element written.
TEST_P(DoubleKernelForms, RampAddsTheStepOverAndOver)
{
    std::vector<double> out(10);
    EXPECT_EQ(Pick(FillRampDoubleForms)(out.data(), 10, 0.0, 0.1), 0.9999999999999999);
    EXPECT_EQ(out[9], 0.8999999999999999);
    std::vector<double> three(3);
    EXPECT_EQ(Pick(FillRampDoubleForms)(three.data(), 3, 1.0, 0.5), 2.5);
    EXPECT_EQ(three, (std::vector<double>{1, 1.5, 2}));
    // With a count of 0 or less the start value comes back unchanged and dst must not be touched;
    // a write through this pointer would fault.
    GuardedArray<double> none(1);
    EXPECT_EQ(Pick(FillRampDoubleForms)(none.Inaccessible(), 0, 7.0, 1.0), 7.0);
    EXPECT_EQ(Pick(FillRampDoubleForms)(none.Inaccessible(), -1, 7.0, 1.0), 7.0);
}

TEST_P(DoubleKernelForms, NormalizeFloorsTheSquaredLength)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<double> v = {3, 4, 0, 0, 1e-6, 0, nan, 2, 0, -5};
    Pick(NormalizeVectors2DForms)(v.data(), v.data(), 5);
    EXPECT_EQ(v[0], 0.6000000000000001);
    EXPECT_EQ(v[1], 0.8);
    EXPECT_EQ(v[2], 0.0);
    EXPECT_EQ(v[3], 0.0);
    // (1e-6, 0) has squared length 1e-12, below the floor of 1e-10, so its factor is that of the
    // floor and the result is about 0.1, not 1.
    const double tinyFactor = 1.0 / std::sqrt(1e-10);
    EXPECT_EQ(tinyFactor, 99999.99999999999);
    EXPECT_EQ(v[4], 1e-6 * tinyFactor);
    EXPECT_EQ(v[5], 0.0);
    // A NaN squared length takes the floor as well, because the comparison with 1e-10 is false for
    // it. The NaN stays in its own coordinate, and the 2 beside it comes out as a finite number.
    EXPECT_TRUE(std::isnan(v[6]));
    EXPECT_EQ(v[7], 2 * tinyFactor);
    EXPECT_EQ(v[8], 0.0);
    EXPECT_EQ(v[9], -1.0);
}

// (x, y) becomes (-y, x), so (1, 2) gives (-2, 1). The zeros are compared by their bits because ==
// takes -0.0 for 0.0: the y of 0 must have its sign flipped, whereas 0 - y would give +0.
TEST_P(DoubleKernelForms, TurnIsAQuarterTurn)
{
    std::vector<double> v = {1, 0, 0, 1, 1, 2, 0, 0};
    Pick(TurnVectors2DForms)(v.data(), v.data(), 4);
    EXPECT_EQ(std::bit_cast<uint64_t>(v[0]), std::bit_cast<uint64_t>(-0.0));
    EXPECT_EQ(v[1], 1.0);
    EXPECT_EQ(v[2], -1.0);
    EXPECT_EQ(v[3], 0.0);
    EXPECT_EQ(v[4], -2.0);
    EXPECT_EQ(v[5], 1.0);
    EXPECT_EQ(std::bit_cast<uint64_t>(v[6]), std::bit_cast<uint64_t>(-0.0));
    EXPECT_EQ(v[7], 0.0);

    // Negation and swapping are exact, so four turns must restore each vector without tolerance.
    // The 21 vectors are an odd count, which leaves a remainder after groups of two or four
    // vectors.
    std::mt19937 random(3);
    std::vector<double> start(2 * 21);
    for (double& x : start)
        x = std::uniform_real_distribution<double>(-5, 5)(random);
    std::vector<double> turned = start;
    for (int i = 0; i < 4; ++i)
        Pick(TurnVectors2DForms)(turned.data(), turned.data(), 21);
    EXPECT_EQ(turned, start);
}

// Above 708 the grouped elements are computed as the square of exp(x / 2), in the baseline as well
// as in the vector forms. So 709 is expected as exp(354.5) squared, which can differ in its last
// bits from exp(709).
TEST_P(DoubleKernelForms, ExpStaysFiniteTo709InGroups)
{
    std::vector<double> in = {709, 0, -709, 1, 709.5};
    std::vector<double> out(5);
    Pick(ExpBufferDoubleForms)(out.data(), in.data(), 5);
    EXPECT_TRUE(std::isfinite(out[0]));
    EXPECT_EQ(out[1], 1.0);
    // The fifth element is the odd last one: the C run-time's exp, without the squaring.
    EXPECT_EQ(out[4], std::exp(709.5));
    // Both branches expect the squaring for 709 and differ in the exponential used. At -709 the
    // vector one has already dropped to 0, while std::exp still gives a denormal.
    if ((GetParam().form != Form::Baseline)) {
        const double half = VectorExp(354.5);
        EXPECT_EQ(out[0], half * half);
        EXPECT_EQ(out[2], 0.0) << "-709 is beyond the vector exponential's range";
    } else {
        const double half = std::exp(354.5);
        EXPECT_EQ(out[0], half * half);
        EXPECT_EQ(out[2], std::exp(-709.0));
    }
    // A lone element is the odd last one of its block, so even 709 goes straight to std::exp.
    std::vector<double> single = {709};
    Pick(ExpBufferDoubleForms)(single.data(), single.data(), 1);
    EXPECT_EQ(single[0], std::exp(709.0));
}

// The magnitude gate is decided per block of 256. The 2e6 at index 17 sends elements 0 to 255 to
// std::sin and std::cos, and the block from 256 to 511 must be unaffected.
TEST_P(DoubleKernelForms, SinCosGateSendsOnlyItsBlockToTheRunTime)
{
    std::vector<double> x(600);
    std::mt19937 random(9);
    for (double& v : x)
        v = std::uniform_real_distribution<double>(-10, 10)(random);
    x[17] = 2e6;
    // A NaN does not close the gate, since fabs(NaN) > 1e6 is false. Its block stays on the vector
    // path and just this element comes out as NaN.
    x[300] = std::numeric_limits<double>::quiet_NaN();
    std::vector<double> s(600), c(600);
    Pick(SinCosBufferDoubleForms)(s.data(), c.data(), x.data(), 600);
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(s[i], std::sin(x[i])) << i;
        EXPECT_EQ(c[i], std::cos(x[i])) << i;
    }
    EXPECT_TRUE(std::isnan(s[300]) && std::isnan(c[300]));
    for (int i = 256; i < 512; ++i) {
        if (i == 300)
            continue;
        const double wantS = (GetParam().form != Form::Baseline) ? VectorSinCos(x[i]).sine : std::sin(x[i]);
        const double wantC = (GetParam().form != Form::Baseline) ? VectorSinCos(x[i]).cosine : std::cos(x[i]);
        EXPECT_TRUE(Same(s[i], wantS)) << i;
        EXPECT_TRUE(Same(c[i], wantC)) << i;
    }
    // The last block holds 88 elements: 22 groups of 4, nothing left for the run-time.
    // A block of 2 (count 258) and the last 3 of a count of 7 go to the run-time.
    for (int count : {258, 7}) {
        // Starting at x + 256 leaves the 2e6 behind, so size alone decides the path. Of 258
        // elements the last 2 form a block smaller than a group. Of 7, groups of 4 leave the last
        // 3, and with groups of 8 the whole block is too small, so those 3 go to the run-time in
        // each form.
        std::vector<double> ss(count), cc(count);
        Pick(SinCosBufferDoubleForms)(ss.data(), cc.data(), x.data() + 256, count);
        for (int i = count - (count == 258 ? 2 : 3); i < count; ++i) {
            EXPECT_EQ(ss[i], std::sin(x[256 + i])) << count << " " << i;
            EXPECT_EQ(cc[i], std::cos(x[256 + i])) << count << " " << i;
        }
    }
}

// The source may be either output. A form that stores one result before it has read x for the
// other would compute from overwritten input; comparing with the separate-buffer run shows that.
// 41 elements also cover a tail of one after groups of 4 or 8.
TEST_P(DoubleKernelForms, SinCosOutputMayBeTheInput)
{
    std::vector<double> x(41);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = 0.37 * static_cast<double>(i) - 3;
    std::vector<double> s(41), c(41);
    Pick(SinCosBufferDoubleForms)(s.data(), c.data(), x.data(), 41);
    std::vector<double> inSine = x, inCosine = x, other(41);
    Pick(SinCosBufferDoubleForms)(inSine.data(), other.data(), inSine.data(), 41);
    EXPECT_EQ(inSine, s);
    EXPECT_EQ(other, c);
    Pick(SinCosBufferDoubleForms)(other.data(), inCosine.data(), inCosine.data(), 41);
    EXPECT_EQ(other, s);
    EXPECT_EQ(inCosine, c);
}

TEST(DoubleKernelCells, FormsAtEachLevel)
{
// Pastes the suffixes onto the kernel's name, so FillRampDouble is checked against
// &FillRampDoubleBaseline, &FillRampDoubleAvx2 and &FillRampDoubleAvx512. A kernel listed here
// must have functions with exactly these names.
#define EXPECT_STANDARD(Name) EXPECT_KERNEL_FORMS(Name, &Name##Baseline, &Name##Avx2, &Name##Avx512)
    EXPECT_STANDARD(FillRampDouble);
    EXPECT_STANDARD(ScaleBufferDouble);
    EXPECT_STANDARD(ScaleAndOffsetDouble);
    EXPECT_STANDARD(NormalizeVectors2D);
    EXPECT_STANDARD(TurnVectors2D);
    EXPECT_STANDARD(RaiseToFourthDouble);
    EXPECT_STANDARD(MultiplyBuffersDouble);
    EXPECT_STANDARD(ExpBufferDouble);
    EXPECT_STANDARD(SinCosBufferDouble);
#undef EXPECT_STANDARD
}

// Uses the real kernel objects and not a cell built for the test. Each is called before its
// Current() is read, so the check sees the form held after an ordinary call.
TEST(DoubleKernelCells, RealCellsHoldTheAvx512FormsAtLevel9)
{
    SKIP_WITHOUT_AVX512();
    std::vector<double> x{1.0, 2.0, 3.0}, out(3), out2(3);
    ExpBufferDouble(out.data(), x.data(), 3);
    EXPECT_EQ(ExpBufferDouble.Current(), &ExpBufferDoubleAvx512);
    SinCosBufferDouble(out.data(), out2.data(), x.data(), 3);
    EXPECT_EQ(SinCosBufferDouble.Current(), &SinCosBufferDoubleAvx512);
    // The count is in vectors, so 1 already reads and writes two doubles of the three.
    NormalizeVectors2D(out.data(), x.data(), 1);
    EXPECT_EQ(NormalizeVectors2D.Current(), &NormalizeVectors2DAvx512);
}

// ---------------------------------------------------------------------------------------------
// The differential suite.
//
// Rule (a): the AVX2 form equals the baseline bit for bit (NaNs count as equal), also under
// flush-to-zero and denormals-are-zero. Rule (b): the AVX2 form equals the model bit for bit
// and lies within the stated distance of the baseline, except at the values the contract names.
// At level 9 the AVX-512 form (through a cell whose level source answers 9) equals the AVX2 form
// bit for bit, in both modes, except SinCosBufferDouble, which equals its own model (groups of 8).

const int Counts[] = {-5, 0,  1,  3,  4,   5,   7,   8,   9,   11,  12,  15,  16,  17,   31,   32,   33,
                      63, 64, 65, 71, 127, 128, 129, 255, 256, 257, 264, 300, 301, 1000, 1023, 1024, 1025};
// The arrays of one call share a placement, so an access past the guarded end of an array faults
// in one run or another instead of going unnoticed.
const Placement Placements[] = {Placement::Front, Placement::FrontPlusOne, Placement::Back};

// Each of the 17 centres gives itself and its neighbours on both sides, in both signs, so a
// threshold is met exactly and one step off. For example 708.0 is not squared by the exponential
// while the next double up is, and 1e6 passes the sine gate while the next double up closes it.
// With three NaNs and two infinities this makes 107 values, some of them repeated around zero.
std::vector<double> EdgeValues()
{
    const double centres[] = {0.0,
                              1.0,
                              87.0,
                              87.3,
                              88.0,
                              88.72,
                              174.6,
                              708.0,
                              708.39,
                              709.78,
                              8192.0,
                              8192.5,
                              1e6,
                              1e30,
                              std::numeric_limits<double>::denorm_min(),
                              std::numeric_limits<double>::min(),
                              std::numeric_limits<double>::max()};
    std::vector<double> values;
    for (double c : centres)
        for (double v : {c, std::nextafter(c, Inf), std::nextafter(c, 0.0)})
            for (double s : {v, -v})
                values.push_back(s);
    // Built from bits because quiet_NaN() would give a single pattern. These differ in sign,
    // payload and the quiet bit.
    for (uint64_t bits : {0x7FF8000000012345ull, 0xFFF4000000000001ull, 0x7FF0000000000001ull})
        values.push_back(std::bit_cast<double>(bits));
    values.push_back(Inf);
    values.push_back(-Inf);
    return values;
}

enum class Flavour { Random, Edges, Patterns, InRange };
const Flavour Flavours[] = {Flavour::Random, Flavour::Edges, Flavour::Patterns, Flavour::InRange};
// Indexed by the numeric value of Flavour, so the order must follow the enum's.
const char* const FlavourNames[] = {"random", "edges", "bit patterns", "in range"};

// The sources for one call. b is the second factor for the product and elsewhere the initial
// content of an output array; k holds the scalars, which kernels without scalars ignore.
struct Inputs {
    std::vector<double> a, b;
    double k[2];
};

using RangeFn = double (*)(std::mt19937&);

// The same seed, flavour, length and range function give the same inputs, so a failure can be
// repeated from the seed in its message. Both generators start from that seed; random32 exists
// because a RangeFn takes the 32-bit engine.
Inputs MakeInputs(Flavour flavour, size_t length, uint32_t seed, RangeFn inRange)
{
    static const std::vector<double> edges = EdgeValues();
    std::mt19937_64 random(seed);
    std::mt19937 random32(seed);
    auto one = [&]() -> double {
        switch (flavour) {
        case Flavour::Random: return std::uniform_real_distribution<double>(-4, 4)(random);
        case Flavour::Edges:
            // A third of the elements are ordinary numbers, so special and plain values share a
            // vector group and a special lane that disturbs its neighbours is noticed.
            if (random() % 3 == 0)
                return std::uniform_real_distribution<double>(-2, 2)(random);
            return edges[random() % edges.size()];
        // Any 64 bits are a double, so this reaches denormals, huge values, infinities and NaNs.
        case Flavour::Patterns: return std::bit_cast<double>(random());
        case Flavour::InRange:
            return inRange ? inRange(random32) : std::uniform_real_distribution<double>(0.5, 2)(random);
        }
        return 0;
    };
    Inputs in;
    for (std::vector<double>* v : {&in.a, &in.b}) {
        v->resize(length);
        for (double& x : *v)
            x = one();
    }
    // With raw bit patterns in the arrays the scalars stay between -3 and 3. An arbitrary scalar
    // would often be so large or so small that most products overflowed or vanished.
    for (double& k : in.k)
        k = flavour == Flavour::Patterns ? std::uniform_real_distribution<double>(-3, 3)(random) : one();
    return in;
}

// What one call produced, copied out of the guarded memory. The runner and the model of a row must
// list arrays in the same order, since they are compared by position.
struct Outputs {
    std::vector<std::vector<double>> arrays;
    std::vector<double> scalars;
};

// One call's arrays, each against a guard page; with a count of 0 or less every pointer points
// into a guard page.
class Arena {
public:
    Arena(int count, Placement placement) : m_empty(count <= 0), m_placement(placement) {}

    // Copies n values into a new guarded array, so kernels never write to the shared Inputs;
    // values must hold at least n. For an empty call one element is allocated just to have a guard
    // page to point into, and a kernel that touches memory in spite of the count faults.
    double* Array(const std::vector<double>& values, size_t n)
    {
        // Held through unique_ptr so that pointers handed out earlier stay valid when the vector
        // grows. The arrays die with the Arena.
        m_arrays.push_back(std::make_unique<GuardedArray<double>>(m_empty ? 1 : n, m_placement));
        GuardedArray<double>& g = *m_arrays.back();
        if (m_empty)
            return g.Inaccessible();
        for (size_t i = 0; i < n; ++i)
            g[i] = values[i];
        return g.data();
    }

    // Must be called while the Arena lives. An empty call returns before p is used, because p then
    // points at inaccessible memory.
    std::vector<double> Read(const double* p, size_t n) const
    {
        return m_empty ? std::vector<double>() : std::vector<double>(p, p + n);
    }

private:
    bool m_empty;
    Placement m_placement;
    std::vector<std::unique_ptr<GuardedArray<double>>> m_arrays;
};

struct Call {
    Form form;
    int count;
    Placement placement;
    bool inPlace;
};

// Clamps before converting: -5 gives 0, where a plain cast to size_t would give an enormous
// length.
size_t Elements(int count)
{
    return count > 0 ? static_cast<size_t>(count) : 0;
}

// The fixture's choice again, for the table's runners, which get the form from the Call and not
// from a test parameter.
template <typename Forms>
auto Pick(const Forms& forms, Form form)
{
    switch (form) {
    case Form::Baseline: return forms.baseline;
    case Form::Avx2: return forms.avx2;
    case Form::Avx512: break;
    }
    return kernelselecttest::ChosenAt<9>(forms, KernelRow::Standard);
}

using Runner = std::function<Outputs(const Call&, const Inputs&)>;
using Model = std::function<Outputs(int count, const Inputs&)>;
// (array, index, inputs, avx2 value, baseline value) → acceptable.
using Near = std::function<bool(size_t, size_t, const Inputs&, double, double)>;

enum class Rule { Equal, Model };

// One kernel's entry in the table. Rows with Rule::Equal leave model and near empty, since RunRow
// moves on before calling them; a Rule::Model row must supply both.
struct Row {
    const char* name;
    Rule rule;
    Runner run;
    Model model;
    Near near;
    // Null makes the in-range flavour draw from 0.5 to 2.
    RangeFn inRange = nullptr;
    // Must match the factor given to Unary. RunRow sizes the inputs by this one and the runner
    // copies count * factor elements out of them, so a smaller value here would read past their
    // end.
    size_t lengthFactor = 1;  // 2 for vectors
    bool hasInPlace = false;
    // The AVX-512 form's own model where it differs from the AVX2 form's values.
    Model avx512Model = nullptr;
};

// dst = f(src) kernels with up to two scalars.
template <typename Fn>
Runner Unary(Fn call, size_t factor = 1)
{
    // Captures by value, because the runner outlives this function. Out of place, dst starts with
    // the contents of b, so an element that the kernel leaves unwritten shows up as a foreign
    // value.
    return [call, factor](const Call& c, const Inputs& in) {
        Arena arena(c.count, c.placement);
        const size_t n = Elements(c.count) * factor;
        double* src = arena.Array(in.a, n);
        double* dst = c.inPlace ? src : arena.Array(in.b, n);
        call(c.form, dst, src, c.count, in.k[0], in.k[1]);
        return Outputs{{arena.Read(dst, n)}, {}};
    };
}

// An element on the vector path of the exponential. Count 5 has lanes 0 to 3 and sends element 4
// to the run-time; count 257 fills one block with lanes and leaves element 256 alone in the next,
// so that goes to the run-time too.
bool IsExpLane(int i, int count)
{
    const int blockStart = i / 256 * 256;
    const int n = std::min(256, count - blockStart);
    return i - blockStart < n - n % 2;
}

// The sine and cosine path of element i: true for VectorSinCos. group: 4 for the AVX2 form, 8 for
// the AVX-512 form (a block of fewer goes to the run-time whole).
bool IsSinCosLane(int i, int count, const std::vector<double>& x, int group = 4)
{
    const int blockStart = i / 256 * 256;
    const int n = std::min(256, count - blockStart);
    if (n < group)
        return false;
    // Looks at the whole block, since one large element changes the path of its neighbours as
    // well. Infinity closes the gate; exactly 1e6 and NaN do not.
    for (int j = blockStart; j < blockStart + n; ++j)
        if (std::fabs(x[j]) > 1e6)
            return false;
    // With count 300 the second block holds 44 elements. Groups of 4 cover them all, while groups
    // of 8 cover 40 and leave 296 to 299 to the run-time, which is why the two vector forms need
    // separate models.
    return i - blockStart < n - n % group;
}

// Reads in.a, which the kernel under test has not altered, so the result holds for in-place calls
// too. The sine comes first, as in the runner.
Outputs SinCosModel(int count, const Inputs& in, int group)
{
    std::vector<double> s(Elements(count)), c(Elements(count));
    for (int i = 0; i < count; ++i) {
        if (IsSinCosLane(i, count, in.a, group)) {
            const SinCosDouble r = VectorSinCos(in.a[i]);
            s[i] = r.sine;
            c[i] = r.cosine;
        } else {
            s[i] = std::sin(in.a[i]);
            c[i] = std::cos(in.a[i]);
        }
    }
    return Outputs{{s, c}, {}};
}

// Stays clear of the squaring above 708 and of the cut to zero near -708.39, so this flavour tests
// the ordinary path; the edge values cover the rest.
double RangeExp(std::mt19937& r)
{
    return std::uniform_real_distribution<double>(-700, 700)(r);
}
// One draw in four spans the full range up to 1e6, and the others shrink to within 10. None
// exceeds the gate, so full groups stay on the vector path.
double RangeSinCos(std::mt19937& r)
{
    return std::uniform_real_distribution<double>(-1e6, 1e6)(r) * (r() % 4 == 0 ? 1.0 : 1e-5);
}
// One coordinate in four is scaled down to at most 1e-5, whose square is the floor of 1e-10.
// Vectors with two such coordinates fall on both sides of the floor.
double RangeLength(std::mt19937& r)
{
    return std::uniform_real_distribution<double>(-1e3, 1e3)(r) * (r() % 4 == 0 ? 1e-8 : 1.0);
}

// Equal values and NaN pairs pass first; a NaN on one side only fails before its bits can be read
// as a distance. Infinity counts as one step beyond the largest double.
bool WithinUlps(double avx2, double base, int64_t ulps)
{
    if (Same(avx2, base))
        return true;
    if (std::isnan(avx2) || std::isnan(base))
        return false;
    return UlpDistance(avx2, base) <= ulps;
}

// Builds the table for both suites. A new kernel needs just a row here, with the runner hiding its
// signature.
std::vector<Row> MakeRows()
{
    std::vector<Row> rows;
    rows.push_back({"FillRampDouble", Rule::Equal,
                    [](const Call& c, const Inputs& in) {
                        Arena arena(c.count, c.placement);
                        double* dst = arena.Array(in.a, Elements(c.count));
                        // The ramp has no source, so it uses the scalars alone and has no in-place
                        // run. Its return value is reported as a scalar and compared as strictly
                        // as the array.
                        const double end =
                            Pick(FillRampDoubleForms, c.form)(dst, c.count, in.k[0] * 1000, in.k[1] * 0.37);
                        return Outputs{{arena.Read(dst, Elements(c.count))}, {end}};
                    },
                    nullptr, nullptr});
    rows.push_back({"ScaleBufferDouble", Rule::Equal,
                    Unary([](Form avx2, double* d, const double* s, int n, double k, double) {
                        // The parameter named avx2 is a Form and takes all three values, here and
                        // in the rows below.
                        Pick(ScaleBufferDoubleForms, avx2)(d, s, n, k);
                    }),
                    nullptr, nullptr, nullptr, 1, true});
    rows.push_back({"TurnVectors2D", Rule::Equal,
                    Unary([](Form avx2, double* d, const double* s, int n, double,
                             double) { Pick(TurnVectors2DForms, avx2)(d, s, n); },
                          2),
                    nullptr, nullptr, nullptr, 2, true});
    rows.push_back({"RaiseToFourthDouble", Rule::Equal,
                    Unary([](Form avx2, double* d, const double* s, int n, double, double) {
                        Pick(RaiseToFourthDoubleForms, avx2)(d, s, n);
                    }),
                    nullptr, nullptr, nullptr, 1, true});
    rows.push_back({"MultiplyBuffersDouble", Rule::Equal,
                    [](const Call& c, const Inputs& in) {
                        Arena arena(c.count, c.placement);
                        const size_t n = Elements(c.count);
                        double* a = arena.Array(in.a, n);
                        double* b = arena.Array(in.b, n);
                        // In place, the product overwrites the first factor; the second is never
                        // shared with the output.
                        double* dst = c.inPlace ? a : arena.Array(in.a, n);
                        Pick(MultiplyBuffersDoubleForms, c.form)(dst, a, b, c.count);
                        return Outputs{{arena.Read(dst, n)}, {}};
                    },
                    nullptr, nullptr, nullptr, 1, true});
    rows.push_back({"ScaleAndOffsetDouble", Rule::Model,
                    Unary([](Form avx2, double* d, const double* s, int n, double k, double o) {
                        Pick(ScaleAndOffsetDoubleForms, avx2)(d, s, n, k, o);
                    }),
                    [](int count, const Inputs& in) {
                        std::vector<double> out(Elements(count));
                        for (size_t i = 0; i < out.size(); ++i)
                            out[i] = std::fma(in.a[i], in.k[0], in.k[1]);
                        return Outputs{{out}, {}};
                    },
                    [](size_t, size_t i, const Inputs& in, double avx2, double base) {
                        if (Same(avx2, base))
                            return true;
                        // A product that overflows only when rounded on its own: the fused value is the
                        // model's, checked above.
                        const double product = in.a[i] * in.k[0];
                        // For example, with the largest double, k = 2 and an offset of minus the
                        // largest double, the fused result is finite while the separate product is
                        // already infinite. The finite checks limit this exemption to real
                        // overflow and keep out infinite operands.
                        if (std::isinf(product) && std::isfinite(in.a[i]) && std::isfinite(in.k[0]))
                            return true;
                        // One rounding fewer: half an ulp of the product and one of the sum.
                        const double largest = std::max({std::fabs(product), std::fabs(in.k[1]), std::fabs(base)});
                        // The bound follows the largest term and not the result, because
                        // cancellation exposes the product's rounding error. With a product near 1
                        // and an offset of -1 the result is nearly 0, yet the forms may differ by
                        // about 2^-53, which is a huge number of ulps at that size.
                        return std::fabs(avx2 - base) <= 1.5 * Ulp(largest);
                    },
                    nullptr, 1, true});
    rows.push_back({"NormalizeVectors2D", Rule::Model,
                    Unary([](Form avx2, double* d, const double* s, int n, double,
                             double) { Pick(NormalizeVectors2DForms, avx2)(d, s, n); },
                          2),
                    [](int count, const Inputs& in) {
                        std::vector<double> out(2 * Elements(count));
                        for (size_t v = 0; v < Elements(count); ++v) {
                            const double x = in.a[2 * v], y = in.a[2 * v + 1];
                            // y * y is rounded and x * x enters exactly. Exchanging the two can
                            // change the last bit, and the comparison with the kernel allows no
                            // difference.
                            double length2 = std::fma(x, x, y * y);
                            // Written as a negated comparison so that NaN takes the floor too;
                            // length2 < 1e-10 would let it through.
                            if (!(length2 > 1e-10))
                                length2 = 1e-10;
                            const double k = 1.0 / std::sqrt(length2);
                            out[2 * v] = x * k;
                            out[2 * v + 1] = y * k;
                        }
                        return Outputs{{out}, {}};
                    },
                    // The fused squared length moves the root by half an ulp; the division and the
                    // products round on top of that.
                    [](size_t, size_t, const Inputs&, double avx2, double base) { return WithinUlps(avx2, base, 3); },
                    RangeLength, 2, true});
    rows.push_back({"ExpBufferDouble", Rule::Model,
                    Unary([](Form avx2, double* d, const double* s, int n, double, double) {
                        Pick(ExpBufferDoubleForms, avx2)(d, s, n);
                    }),
                    [](int count, const Inputs& in) {
                        std::vector<double> out(Elements(count));
                        for (int i = 0; i < count; ++i) {
                            const double x = in.a[i];
                            // Tested before the range, so an odd last element above 708 uses
                            // std::exp and is not squared.
                            if (!IsExpLane(i, count)) {
                                out[i] = std::exp(x);
                            } else if (x > 708.0) {
                                const double half = VectorExp(x * 0.5);
                                out[i] = half * half;
                            } else {
                                out[i] = VectorExp(x);
                            }
                        }
                        return Outputs{{out}, {}};
                    },
                    [](size_t, size_t i, const Inputs& in, double avx2, double base) {
                        // The vector exponential gives +0 at -708.39 and below, where exp() still gives a
                        // tiny value; a squared lane carries the error of its half twice.
                        if (in.a[i] <= -708.39 && avx2 == 0.0)
                            return true;
                        // Squaring doubles the relative error of the half, so the limit doubles
                        // from 3 to 6 ulps.
                        return WithinUlps(avx2, base, in.a[i] > 708.0 ? 6 : 3);
                    },
                    RangeExp, 1, true});
    rows.push_back({"SinCosBufferDouble", Rule::Model,
                    [](const Call& c, const Inputs& in) {
                        Arena arena(c.count, c.placement);
                        const size_t n = Elements(c.count);
                        double* src = arena.Array(in.a, n);
                        // In place, the sine replaces the source and the cosine has its own array.
                        // The cosine written over the source is covered by
                        // SinCosOutputMayBeTheInput.
                        double* s = c.inPlace ? src : arena.Array(in.b, n);
                        double* co = arena.Array(in.b, n);
                        Pick(SinCosBufferDoubleForms, c.form)(s, co, src, c.count);
                        return Outputs{{arena.Read(s, n), arena.Read(co, n)}, {}};
                    },
                    [](int count, const Inputs& in) { return SinCosModel(count, in, 4); },
                    [](size_t, size_t, const Inputs&, double avx2, double base) {
                        // Near a zero of the function the result is tiny and so is its ulp, and a
                        // count of ulps says little. There an absolute error of 2^-54 is accepted,
                        // which is 8 ulps just below 1/16 and far more closer to 0.
                        if (std::fabs(base) < 0x1p-4 && std::fabs(avx2 - base) <= 0x1p-54)
                            return true;
                        return WithinUlps(avx2, base, 3);
                    },
                    RangeSinCos, 1, true});
    // Applies to the row pushed last, so it must directly follow the SinCosBufferDouble entry; a
    // row added in between would receive this model instead.
    rows.back().avx512Model = [](int count, const Inputs& in) { return SinCosModel(count, in, 8); };
    return rows;
}

// Sizes are asserted before elements are indexed. where is a function because the message is
// needed only on failure, which spares building a string for each element. A failed ASSERT leaves
// just this function, so the caller has to check for it.
void ExpectSame(const Outputs& got, const Outputs& want, const char* what, const std::function<std::string()>& where)
{
    ASSERT_EQ(got.arrays.size(), want.arrays.size());
    for (size_t a = 0; a < got.arrays.size(); ++a) {
        ASSERT_EQ(got.arrays[a].size(), want.arrays[a].size());
        for (size_t i = 0; i < got.arrays[a].size(); ++i)
            ASSERT_TRUE(Same(got.arrays[a][i], want.arrays[a][i]))
                << what << " " << where() << " array " << a << " element " << i << ": " << got.arrays[a][i]
                << " instead of " << want.arrays[a][i];
    }
    ASSERT_EQ(got.scalars.size(), want.scalars.size());
    for (size_t i = 0; i < got.scalars.size(); ++i)
        ASSERT_TRUE(Same(got.scalars[i], want.scalars[i])) << what << " " << where() << " result " << i;
}

// Sets MXCSR for its lifetime (flush-to-zero and denormals-are-zero: 0x8040 on top of the
// default) and restores it.
class MxcsrScope {
public:
    // Adds the bits to the thread's current mode and keeps the old value, so 0 changes nothing.
    explicit MxcsrScope(unsigned bits) : m_saved(_mm_getcsr()) { _mm_setcsr(m_saved | bits); }
    // Runs on each way out of the scope, including continue and the return of a failed ASSERT, so
    // the mode cannot leak into later tests.
    ~MxcsrScope() { _mm_setcsr(m_saved); }
    MxcsrScope(const MxcsrScope&) = delete;
    MxcsrScope& operator=(const MxcsrScope&) = delete;

private:
    unsigned m_saved;
};

// mxcsrBits 0x8040 (flush-to-zero, denormals-are-zero): the rule-(b) rows compare only the
// AVX-512 form with the AVX2 form.
void RunRow(const Row& row, unsigned mxcsrBits)
{
    const bool withAvx512 = kernelselecttest::RunAvx512Checks();
    // A fresh seed each run widens the coverage over time.
    const uint32_t seedBase = std::random_device{}();
    for (int count : Counts) {
        for (Flavour flavour : Flavours) {
            // Mixes in the count and flavour so the combinations get different data. A negative
            // count wraps in unsigned arithmetic, which is well defined. The failure message
            // prints this final value, the one MakeInputs takes.
            const uint32_t seed = seedBase + static_cast<uint32_t>(count) * 7919u + static_cast<uint32_t>(flavour);
            // Made before the mode is set, so denormals enter the arrays intact, and shared by the
            // placements and in-place runs below. The extra element keeps the vectors from being
            // empty when the count is 0 or less.
            const Inputs in = MakeInputs(flavour, Elements(count) * row.lengthFactor + 1, seed, row.inRange);
            for (Placement placement : Placements) {
                for (bool inPlace : {false, true}) {
                    if (inPlace && !row.hasInPlace)
                        continue;
                    auto where = [&] {
                        return std::string("count ") + std::to_string(count) + " " +
                               FlavourNames[static_cast<int>(flavour)] + " placement " +
                               std::to_string(static_cast<int>(placement)) + (inPlace ? " in place" : "") + " seed " +
                               std::to_string(seed);
                    };
                    MxcsrScope mode(mxcsrBits);
                    const Outputs base = row.run({Form::Baseline, count, placement, inPlace}, in);
                    const Outputs fast = row.run({Form::Avx2, count, placement, inPlace}, in);
                    if (withAvx512) {
                        // The AVX-512 form: the AVX2 form's values, or its own model's.
                        const Outputs wide = row.run({Form::Avx512, count, placement, inPlace}, in);
                        if (!row.avx512Model)
                            ExpectSame(wide, fast, row.name, [&] { return where() + " AVX-512 against AVX2"; });
                        else if (mxcsrBits == 0)
                            ExpectSame(wide, row.avx512Model(count, in), row.name,
                                       [&] { return where() + " AVX-512 against its model"; });
                    }
                    // Comes after the AVX-512 check, so that these rows still get that comparison
                    // under flush-to-zero before being passed over.
                    if (row.rule == Rule::Model && mxcsrBits != 0)
                        continue;
                    if (row.rule == Rule::Equal) {
                        ExpectSame(fast, base, row.name, where);
                        continue;
                    }
                    // The exact check against the model comes first and near then bounds the
                    // distance to the baseline. The model shows that the kernel follows its
                    // formula; near shows that the formula itself stays close to the baseline.
                    ExpectSame(fast, row.model(count, in), row.name, where);
                    for (size_t a = 0; a < fast.arrays.size(); ++a)
                        for (size_t i = 0; i < fast.arrays[a].size(); ++i)
                            ASSERT_TRUE(row.near(a, i, in, fast.arrays[a][i], base.arrays[a][i]))
                                << row.name << " " << where() << " array " << a << " element " << i << ": AVX2 "
                                << fast.arrays[a][i] << " baseline " << base.arrays[a][i];
                    // Stops a Rule::Model row after its first failing combination, since a failed
                    // ASSERT inside ExpectSame does not leave these loops.
                    if (::testing::Test::HasFatalFailure())
                        return;
                }
            }
        }
    }
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in Row's namespace. Without
// it a parameter would be printed as raw bytes.
void PrintTo(const Row& row, std::ostream* os)
{
    *os << row.name;
}

class DoubleKernelDifferential : public ::testing::TestWithParam<Row> {};

INSTANTIATE_TEST_SUITE_P(Kernels, DoubleKernelDifferential, ::testing::ValuesIn(MakeRows()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(DoubleKernelDifferential, AgreesWithTheBaselineOrTheModel)
{
    // RunRow calls the AVX2 form for each row, so the whole test needs it; the AVX-512 part is
    // decided inside RunRow.
    SKIP_WITHOUT_AVX2();
    RunRow(GetParam(), 0);
}

// Every kernel under the GUI thread's mode: the rule-(a) ones against the baseline, the AVX-512
// forms against the AVX2 forms (the models assume the default mode).
class DoubleKernelFlushToZero : public ::testing::TestWithParam<Row> {};

// The same rows in a second suite, so a failure's name tells both the kernel and the mode.
INSTANTIATE_TEST_SUITE_P(Kernels, DoubleKernelFlushToZero, ::testing::ValuesIn(MakeRows()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(DoubleKernelFlushToZero, FormsStayEqual)
{
    SKIP_WITHOUT_AVX2();
    RunRow(GetParam(), 0x8040);
}

}  // namespace
