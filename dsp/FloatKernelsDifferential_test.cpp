// The differential suite of the float kernels: each kernel with its rule and its model, over the
// counts where the vector steps change, arrays against guard pages at three placements, edge
// inputs, bit patterns and seeded random arrays, the in-place uses, and under flush-to-zero and
// denormals-are-zero.
//
// Rule (a): the AVX2 form equals the baseline bit for bit (NaNs count as equal).
// Rule (b): the AVX2 form equals the model bit for bit (the model fuses where the contract does
// and evaluates the vector approximations where the AVX2 form does), and lies within the
// stated distance of the baseline except at the values the contract names.
//
// At level 9 every call also runs the AVX-512 form (through a cell whose level source answers 9),
// which equals the AVX2 form bit for bit, except SinCosBuffer, which equals its own model (the
// last count mod 16 elements of a block from the run-time), and, under denormals-are-zero,
// ComplexPhase at pairs whose OR-ed magnitude bits are subnormal.

#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "dsp/FloatKernels.h"
#include "dsp/FloatKernelsTestHelpers.h"
#include "dsp/KernelSelectTestHelpers.h"
#include "dsp/VectorMath.h"
#include "testsupport/GuardedArray.h"

namespace {

using testsupport::GuardedArray;
using testsupport::Placement;
using vectormath::BitsOf;
using vectormath::FloatFromBits;

constexpr float Inf = std::numeric_limits<float>::infinity();

// The smallest count is -5, which the seed formula in RunRow relies on. Most of the others sit on
// or next to a multiple of 8, such as 7, 8, 9 or 255, 256, 257, so that full vector steps,
// leftovers and their boundaries are each met. Odd counts also give DeinterleavePairs an element
// without a partner.
const int Counts[] = {-5, 0,  1,  3,  4,  5,   7,   8,   9,   10,  11,  12,  15,  16,  17,   24,   31,   32,
                      33, 63, 64, 65, 71, 127, 128, 129, 255, 256, 257, 264, 300, 301, 1000, 1023, 1024, 1025};
const Placement Placements[] = {Placement::Front, Placement::FrontPlusOne, Placement::Back};

// The enumerator's number is added to the seed in RunRow, so reordering the list or inserting into
// it changes the inputs of the other flavours.
enum class Flavour { Random, Edges, Patterns, InRange };
const Flavour Flavours[] = {Flavour::Random, Flavour::Edges, Flavour::Patterns, Flavour::InRange};

const char* Name(Flavour f)
{
    switch (f) {
    case Flavour::Random: return "random";
    case Flavour::Edges: return "edges";
    case Flavour::Patterns: return "bit patterns";
    case Flavour::InRange: return "in range";
    }
    return "";
}

const char* Name(Placement p)
{
    switch (p) {
    case Placement::Front: return "front";
    case Placement::FrontPlusOne: return "front+1";
    case Placement::Back: return "back";
    }
    return "";
}

// The edge inputs with their neighbours and negatives.
std::vector<float> EdgeValues()
{
    // The three small bit patterns are the smallest subnormal, the largest subnormal and the
    // smallest normal float. Their neighbours therefore cross both the step to zero and the step
    // between subnormal and normal numbers.
    std::vector<float> centres = {0.0f,
                                  1.0f,
                                  87.0f,
                                  87.3f,
                                  88.0f,
                                  88.72f,
                                  174.6f,
                                  708.0f,
                                  708.39f,
                                  709.78f,
                                  8192.0f,
                                  8192.5f,
                                  1e6f,
                                  1e30f,
                                  1.5707964f,
                                  3.1415927f,
                                  FloatFromBits(1),
                                  FloatFromBits(0x007FFFFFu),
                                  FloatFromBits(0x00800000u),
                                  std::numeric_limits<float>::max()};
    std::vector<float> values;
    // Each centre gives six values: itself, the next float up and the next float toward zero, each
    // with both signs. For 0 these are ±0, the smallest subnormal with both signs, and ±0 again.
    // For the largest float the upper neighbour is infinity.
    for (float c : centres)
        for (float v : {c, std::nextafter(c, Inf), std::nextafter(c, 0.0f)})
            for (float s : {v, -v})
                values.push_back(s);
    // The three patterns are NaNs: a quiet one with a payload, a negative signalling one and a
    // positive signalling one. They are pushed as they are, without neighbours or negatives.
    for (float v : {Inf, -Inf, FloatFromBits(0x7FC01234u), FloatFromBits(0xFFA00001u), FloatFromBits(0x7F800001u)})
        values.push_back(v);
    return values;
}

const std::vector<float>& Edges()
{
    // A local static is built on the first call and kept, so the many draws in MakeInputs only
    // index into it.
    static const std::vector<float> values = EdgeValues();
    return values;
}

// What a kernel is given: up to three source arrays (with room for pairs), the scalars, and the
// seed that made them.
struct Inputs {
    // The arrays hold lengthFactor times the count, plus one value. Besides feeding the sources, b
    // and c supply the starting contents of destinations, so an element that one form leaves
    // unwritten shows up as a difference.
    std::vector<float> a, b, c;
    // Most kernels take k[0] and k[1]. k[2] is the exponent for PowBuffer and the width for
    // PanStereo.
    float k[3];
    // The seed is more than a label: its low bits also choose variants inside two runners.
    // PanStereo reads bits 0 to 2, and SinCosBuffer reads bit 0 for its in-place call.
    uint32_t seed;
    // Read back only by Describe, for the failure text.
    Flavour flavour;
};

// The sources of one call: the range decides the in-range flavour.
using RangeFn = float (*)(std::mt19937&);

float Uniform(std::mt19937& r, float lo, float hi)
{
    // The distribution object is new for each draw, so no state carries over from one draw to the
    // next. The mapping from generator bits to floats belongs to the standard library, so one seed
    // may give other values with another library.
    return std::uniform_real_distribution<float>(lo, hi)(r);
}

Inputs MakeInputs(Flavour flavour, size_t length, uint32_t seed, RangeFn inRange)
{
    // One generator feeds a, b, c and then k, in that order. Equal arguments therefore give equal
    // inputs, and an extra draw anywhere shifts the values that come after it.
    std::mt19937 random(seed);
    Inputs in;
    in.seed = seed;
    in.flavour = flavour;
    // The scalar flag matters only to the edge flavour. A scalar always comes from the edge list,
    // while about a third of the array elements are ordinary values, so that ordinary and edge
    // values share a vector.
    auto one = [&](bool scalar) -> float {
        switch (flavour) {
        case Flavour::Random: return Uniform(random, -4.0f, 4.0f);
        case Flavour::Edges:
            if (!scalar && random() % 3 == 0)
                return Uniform(random, -2.0f, 2.0f);
            return Edges()[random() % Edges().size()];
        // Each 32-bit pattern is equally likely, so one value in 256 on average has the all-ones
        // exponent of an infinity or NaN: about four in an array of 1024. The cast is needed
        // because the generator's result type may be wider than 32 bits.
        case Flavour::Patterns: return FloatFromBits(static_cast<uint32_t>(random()));
        case Flavour::InRange: return inRange ? inRange(random) : Uniform(random, 0.5f, 2.0f);
        }
        return 0.0f;
    };
    for (std::vector<float>* v : {&in.a, &in.b, &in.c}) {
        v->resize(length);
        for (float& x : *v)
            x = one(false);
    }
    // With bit patterns the scalars stay between -3 and 3. A NaN or huge scalar would turn nearly
    // the whole output into NaN or infinity and hide differences between elements. The in-range
    // flavour draws scalars from the row's own range too.
    for (float& k : in.k)
        k = flavour == Flavour::Patterns ? Uniform(random, -3.0f, 3.0f) : one(true);
    return in;
}

// What one call produced: its output arrays and its scalar results.
struct Outputs {
    // One entry for each output array of the kernel. For a count of 0 or less the entries are
    // still there but empty, so the number of arrays compares the same for every count.
    std::vector<std::vector<float>> arrays;
    // Float and int results convert to double without loss, so one vector serves sums, extremes
    // and indices alike.
    std::vector<double> scalars;
};

// One call's arrays, each against a guard page; with a count of 0 or less every pointer points
// into a guard page, so any access faults.
class Arena {
public:
    Arena(int count, Placement placement) : m_empty(count <= 0), m_placement(placement) {}

    // Copies the first n values into a new guarded array, so each call starts from unchanged
    // inputs and values must hold at least n elements. The pointer lives as long as the arena.
    // DeinterleavePairs with a count of 1 asks for n = 0 while m_empty is false, so GuardedArray
    // has to accept a size of zero.
    float* Array(const std::vector<float>& values, size_t n)
    {
        m_arrays.push_back(std::make_unique<GuardedArray<float>>(m_empty ? 1 : n, m_placement));
        GuardedArray<float>& g = *m_arrays.back();
        if (m_empty)
            return g.Inaccessible();
        for (size_t i = 0; i < n; ++i)
            g[i] = values[i];
        return g.data();
    }

    // The results are copied out, because the arrays go away with the arena when the runner
    // returns. In the empty case p points into a guard page and must not be read.
    std::vector<float> Read(const float* p, size_t n) const
    {
        return m_empty ? std::vector<float>() : std::vector<float>(p, p + n);
    }

private:
    bool m_empty;
    Placement m_placement;
    // Held through pointers, so growth of the vector moves only the pointers and never the arrays
    // that earlier calls to Array handed out.
    std::vector<std::unique_ptr<GuardedArray<float>>> m_arrays;
};

enum class Form { Baseline, Avx2, Avx512 };

// The return type is deduced, so the baseline, the AVX2 form and the result of ChosenAt must have
// one and the same type.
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

// How one call is made: the form, the count, the placement, and whether the destination is a
// source (the in-place use).
struct Call {
    Form form;
    // Passed to the kernel as it is, zero and negative values included. Only array sizes go
    // through Elements.
    int count;
    Placement placement;
    bool inPlace;
};

size_t Elements(int count)
{
    // Without the test, a count of -5 cast to size_t would become a huge number and be used as an
    // allocation size.
    return count > 0 ? static_cast<size_t>(count) : 0;
}

using Runner = std::function<Outputs(const Call&, const Inputs&)>;
using Model = std::function<Outputs(int count, const Inputs&)>;
// Whether an AVX2 value may lie this far from the baseline's: (array, index, inputs, avx2,
// baseline) → true when acceptable.
using Near = std::function<bool(size_t, size_t, const Inputs&, float, float)>;

// An Equal row needs neither model nor near. A Model row needs both, since RunRow calls them
// without checking, and an empty std::function throws when called.
enum class Rule { Equal, Model };

// One kernel's entry in the suite. RunRow builds the inputs, calls run for each form and
// placement, and judges the outputs by rule. MakeRows fills the leading fields by position, so a
// field inserted among them shifts the initialisers there; optional ones belong at the end with a
// default.
struct Row {
    // Also the test's name suffix, so it must be unique and made of letters, digits or underscores
    // as GoogleTest requires. Its first character goes into the seed.
    const char* name;
    Rule rule;
    Runner run;
    Model model;
    Near near;
    // Null makes the in-range flavour draw from 0.5 to 2.
    RangeFn inRange = nullptr;
    // Multiplies the array length only, not the count given to the kernel: with 2, a count of 8
    // gives arrays of 17 values, 16 for the pairs and one spare.
    size_t lengthFactor = 1;  // 2 for pairs
    bool hasInPlace = false;
    bool compareScalarsWithEquals = false;  // extremes: the sign of a zero may differ
    // For an in-place call: makes the aliased source arrays hold the same values, so that the
    // model and the out-of-place call see what the in-place call sees.
    void (*alias)(Inputs&) = nullptr;
    // The AVX-512 form's own model where it differs from the AVX2 form's values.
    Model avx512Model = nullptr;
    // Under denormals-are-zero: whether output [array][index] may differ between the AVX-512 and
    // AVX2 forms.
    bool (*avx512MayDifferUnderDaz)(size_t, size_t, const Inputs&) = nullptr;
};

// --- Distances --------------------------------------------------------------------------------

// The spacing of floats at |x| (the smallest subnormal at zero).
double Ulp(double x)
{
    float f = static_cast<float>(std::fabs(x));
    // Infinity and NaN get an infinite spacing, so a tolerance built from them accepts any finite
    // difference.
    if (!std::isfinite(f))
        return std::numeric_limits<double>::infinity();
    // At 1.0 this is 2^-23, about 1.19e-7, and it doubles at each power of two. Going up from x
    // matters at a power of two, where the spacing below is half as large.
    return static_cast<double>(std::nextafter(f, Inf)) - static_cast<double>(f);
}

int64_t UlpDistance(float a, float b)
{
    auto ordered = [](float x) {
        // Turns the bits into integers that rise with the float's value. A negative float reads as
        // INT32_MIN plus its magnitude bits, so INT32_MIN - i is minus that magnitude: -0 maps to
        // 0 and the negative smallest subnormal to -1, two steps from its positive twin.
        int32_t i = static_cast<int32_t>(BitsOf(x));
        return i < 0 ? static_cast<int64_t>(INT32_MIN) - i : static_cast<int64_t>(i);
    };
    // The distance can exceed 32 bits, hence int64_t. A NaN would also map to some integer, so
    // callers must rule NaNs out first, as WithinUlps does.
    return std::llabs(ordered(a) - ordered(b));
}

bool SameValue(float a, float b)
{
    // Comparing bits tells +0 from -0, which == would not. NaNs match whatever their sign or
    // payload.
    return BitsOf(a) == BitsOf(b) || (std::isnan(a) && std::isnan(b));
}

bool SameValue(double a, double b)
{
    return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b) || (std::isnan(a) && std::isnan(b));
}

// Within `ulps` units of the largest of the terms, the result (the baseline's) counting as one:
// a sum can reach the next binade above its largest term.
bool WithinUlpsOfTerms(float avx2, float base, std::initializer_list<double> terms, double ulps)
{
    // This has to come first: two equal infinities would otherwise give a NaN difference below,
    // and two NaNs likewise, and both would be rejected.
    if (SameValue(avx2, base))
        return true;
    double largest = std::isnan(base) ? 0.0 : std::fabs(static_cast<double>(base));
    for (double t : terms)
        if (!std::isnan(t))
            largest = std::max(largest, std::fabs(t));
    // A product that overflows when rounded alone may stay finite when fused (or give an
    // infinity where the rounded sum is NaN); the model check holds those values.
    if (largest > std::numeric_limits<float>::max())
        return true;
    // Measuring by the largest term allows for cancellation. For 1.0 - 0.9999999 the allowance of
    // one unit is 2^-23, the spacing at 1.0, although the result near 1e-7 has a far finer
    // spacing. If just one of the two values is NaN the comparison is false, and the pair is
    // refused.
    return std::fabs(static_cast<double>(avx2) - static_cast<double>(base)) <= ulps * Ulp(largest);
}

bool WithinUlps(float avx2, float base, int64_t ulps)
{
    if (SameValue(avx2, base))
        return true;
    if (std::isnan(avx2) || std::isnan(base))
        return false;
    // Counts the representable steps between the two results themselves, with no allowance for
    // cancellation. Infinity lies one step beyond the largest float in this order, so a result
    // that just overflows is still accepted next to one that just does not.
    return UlpDistance(avx2, base) <= ulps;
}

// --- The models of the rule-(b) kernels -------------------------------------------------------

float Fma(float a, float b, float c)
{
    // Rounds once, after the exact product and sum. Which product is fused therefore decides the
    // last bit, and the argument order in each model below must follow the kernel's.
    return std::fma(a, b, c);
}

// --- The rows ---------------------------------------------------------------------------------

float RangeExp(std::mt19937& r)
{
    // Reaches past both ends of the float result: e^x overflows above about 88.72, and at -100 the
    // result, about 3.8e-44, is subnormal.
    return Uniform(r, -100.0f, 100.0f);
}
float RangeLog(std::mt19937& r)
{
    // Spreads the values evenly over exponents instead of magnitudes. Exponents below -126 give
    // subnormals, about one draw in twenty, and no draw is zero, negative or infinite.
    return std::exp2(Uniform(r, -140.0f, 127.0f));
}
float RangeSinCos(std::mt19937& r)
{
    // About one draw in four spans ±8000 and the rest span ±8, so both large arguments and the
    // first few periods are well covered.
    return Uniform(r, -8000.0f, 8000.0f) * (r() % 4 == 0 ? 1.0f : 1e-3f);
}
float RangePow(std::mt19937& r)
{
    // Bases are positive, from 2^-40 to 2^40. MakeInputs draws the scalars from the same function,
    // so in this flavour the exponent is positive and spread just as widely.
    return std::exp2(Uniform(r, -40.0f, 40.0f));
}
float RangeComplex(std::mt19937& r)
{
    // Exact zeros are frequent enough that pairs with one zero component, and now and then with
    // two, turn up.
    return r() % 8 == 0 ? 0.0f : Uniform(r, -1e3f, 1e3f);
}

// Element-wise kernels with one source: dst = f(src).
template <typename Fn>
Runner Unary(Fn fnOf)
{
    // fnOf works in two stages: given the form it returns a callable, which then takes (dst, src,
    // count, k0, k1).
    return [fnOf](const Call& c, const Inputs& in) {
        Arena arena(c.count, c.placement);
        const size_t n = Elements(c.count);
        float* src = arena.Array(in.a, n);
        // Out of place, the destination starts with b's values, so an element the kernel skips
        // keeps a value that has nothing to do with the source.
        float* dst = c.inPlace ? src : arena.Array(in.b, n);
        fnOf(c.form)(dst, src, c.count, in.k[0], in.k[1]);
        return Outputs{{arena.Read(dst, n)}, {}};
    };
}

void AliasSecondToFirst(Inputs& in)
{
    // Used where the in-place call passes the accumulator as its own source. Out of place, b must
    // then equal a, or the two calls would compute different things.
    in.b = in.a;
}

std::vector<Row> MakeRows()
{
    // A row's position becomes its test parameter. Extra fields are set through rows.back() right
    // after a row is added, so no other registration may come between the two.
    std::vector<Row> rows;
    auto equal = [&](const char* name, Runner run, bool inPlace = false, RangeFn range = nullptr, size_t factor = 1) {
        Row row{name, Rule::Equal, std::move(run), nullptr, nullptr, range, factor, inPlace};
        rows.push_back(std::move(row));
    };
    auto modelled = [&](const char* name, Runner run, Model model, Near near, bool inPlace = false,
                        RangeFn range = nullptr, size_t factor = 1) {
        rows.push_back(
            Row{name, Rule::Model, std::move(run), std::move(model), std::move(near), range, factor, inPlace});
    };
    // Adapters from a kernel's own arguments to (dst, src, count, k0, k1).
    auto unary = [&](auto forms, auto call) {
        // Pick runs when the runner asks for a form, not when the row is built, so building the
        // table does not choose an AVX-512 form.
        return [forms, call](Form f) {
            return [fn = Pick(*forms, f), call](float* d, const float* s, int n, float k0, float k1) {
                call(fn, d, s, n, k0, k1);
            };
        };
    };

    // Sum, ramp, dot product: scalar results.
    equal("SumBuffer", [](const Call& c, const Inputs& in) {
        Arena arena(c.count, c.placement);
        const float* src = arena.Array(in.a, Elements(c.count));
        return Outputs{{}, {Pick(SumBufferForms, c.form)(src, c.count)}};
    });
    equal("DotProduct", [](const Call& c, const Inputs& in) {
        Arena arena(c.count, c.placement);
        const float* a = arena.Array(in.a, Elements(c.count));
        const float* b = arena.Array(in.b, Elements(c.count));
        return Outputs{{}, {Pick(DotProductForms, c.form)(a, b, c.count)}};
    });
    equal("FillRamp", [](const Call& c, const Inputs& in) {
        Arena arena(c.count, c.placement);
        float* dst = arena.Array(in.a, Elements(c.count));
        // The products are computed in double and in general need more bits than a float has. The
        // returned double is compared in all 64 bits, beside the array itself.
        double end = Pick(FillRampForms, c.form)(dst, c.count, in.k[0] * 1000.0, in.k[1] * 0.37);
        return Outputs{{arena.Read(dst, Elements(c.count))}, {end}};
    });
    equal("NegateBuffer", [](const Call& c, const Inputs& in) {
        // This kernel has a single array that it both reads and writes, so there is no separate
        // in-place variant to run.
        Arena arena(c.count, c.placement);
        float* x = arena.Array(in.a, Elements(c.count));
        Pick(NegateBufferForms, c.form)(x, c.count);
        return Outputs{{arena.Read(x, Elements(c.count))}, {}};
    });
    equal("ClampBuffer",
          Unary(unary(&ClampBufferForms,
                      [](auto fn, float* d, const float* s, int n, float k0, float k1) { fn(d, s, n, k0, k1); })),
          true);
    equal("ScaleBuffer",
          Unary(unary(&ScaleBufferForms,
                      [](auto fn, float* d, const float* s, int n, float k0, float) { fn(d, s, n, k0); })),
          true);
    equal("OffsetAndScaleBuffer",
          Unary(unary(&OffsetAndScaleBufferForms,
                      [](auto fn, float* d, const float* s, int n, float k0, float k1) { fn(d, s, n, k0, k1); })),
          true);
    equal(
        "RaiseToFourth",
        Unary(unary(&RaiseToFourthForms, [](auto fn, float* d, const float* s, int n, float, float) { fn(d, s, n); })),
        true);
    equal("AddConstant",
          Unary(unary(&AddConstantForms,
                      [](auto fn, float* d, const float* s, int n, float k0, float) { fn(d, s, n, k0); })),
          true);
    equal("ClampBelow",
          Unary(unary(&ClampBelowForms,
                      [](auto fn, float* d, const float* s, int n, float k0, float) { fn(d, s, n, k0); })),
          true);
    equal("SquareRootBuffer",
          Unary(unary(&SquareRootBufferForms,
                      [](auto fn, float* d, const float* s, int n, float, float) { fn(d, s, n); })),
          true);
    // In place, each store at one end overwrites a source element that belongs at the other end,
    // so a form has to load both ends before it stores either. The in-place run checks this.
    equal(
        "ReverseBuffer",
        Unary(unary(&ReverseBufferForms, [](auto fn, float* d, const float* s, int n, float, float) { fn(d, s, n); })),
        true);
    equal("DeinterleavePairs", [](const Call& c, const Inputs& in) {
        Arena arena(c.count, c.placement);
        // The count is in floats, not pairs, which is why lengthFactor stays 1. A count of 5 gives
        // two elements in each output, while the source still has all five.
        const size_t pairs = Elements(c.count) / 2;
        const float* src = arena.Array(in.a, Elements(c.count));
        float* first = arena.Array(in.b, pairs);
        float* second = arena.Array(in.c, pairs);
        Pick(DeinterleavePairsForms, c.form)(first, second, src, c.count);
        return Outputs{{arena.Read(first, pairs), arena.Read(second, pairs)}, {}};
    });

    // Two sources: dst = f(a, b); the accumulating ones read dst.
    auto binary = [](auto forms) {
        return [forms](const Call& c, const Inputs& in) {
            Arena arena(c.count, c.placement);
            const size_t n = Elements(c.count);
            float* a = arena.Array(in.a, n);
            float* b = arena.Array(in.b, n);
            // In place, the destination is the first source; the second stays a separate array.
            float* dst = c.inPlace ? a : arena.Array(in.c, n);
            Pick(*forms, c.form)(dst, a, b, c.count);
            return Outputs{{arena.Read(dst, n)}, {}};
        };
    };
    equal("MultiplyBuffers", binary(&MultiplyBuffersForms), true);
    auto accumulating = [](auto forms) {
        return [forms](const Call& c, const Inputs& in) {
            Arena arena(c.count, c.placement);
            const size_t n = Elements(c.count);
            float* acc = arena.Array(in.a, n);
            // In place, the source is the accumulator itself, so each element is combined with its
            // own old value.
            float* src = c.inPlace ? acc : arena.Array(in.b, n);
            Pick(*forms, c.form)(acc, src, c.count);
            return Outputs{{arena.Read(acc, n)}, {}};
        };
    };
    equal("AccumulateBuffer", accumulating(&AccumulateBufferForms), true);
    rows.back().alias = AliasSecondToFirst;
    equal("ModulateBuffer", accumulating(&ModulateBufferForms), true);
    rows.back().alias = AliasSecondToFirst;

    // Two outputs.
    auto pairScaled = [](auto forms) {
        return [forms](const Call& c, const Inputs& in) {
            Arena arena(c.count, c.placement);
            const size_t n = Elements(c.count);
            float* src = arena.Array(in.a, n);
            float* outA = arena.Array(in.b, n);
            // In place, the second output is the source, while the first stays separate. That
            // output then starts from a instead of c; no alias is needed as long as the kernel
            // only writes it, and a kernel that read it would fail the comparison with the
            // out-of-place call.
            float* outB = c.inPlace ? src : arena.Array(in.c, n);
            Pick(*forms, c.form)(outA, outB, src, c.count, in.k[0]);
            return Outputs{{arena.Read(outA, n), arena.Read(outB, n)}, {}};
        };
    };
    equal("ScaleBufferToPair", pairScaled(&ScaleBufferToPairForms), true);
    equal("AccumulateScaledToPair", pairScaled(&AccumulateScaledToPairForms), false);
    auto pairProduct = [](auto forms) {
        return [forms](const Call& c, const Inputs& in) {
            Arena arena(c.count, c.placement);
            const size_t n = Elements(c.count);
            float* a = arena.Array(in.a, n);
            float* b = arena.Array(in.b, n);
            float* outA = arena.Array(in.c, n);
            // A second array holding the same values as b, not the same memory: the inputs have
            // only three sources, and c already fills the first output.
            float* outB = arena.Array(in.b, n);
            Pick(*forms, c.form)(outA, outB, a, b, c.count);
            return Outputs{{arena.Read(outA, n), arena.Read(outB, n)}, {}};
        };
    };
    equal("MultiplyBuffersToPair", pairProduct(&MultiplyBuffersToPairForms));
    equal("AccumulateProductToPair", pairProduct(&AccumulateProductToPairForms));

    // Extremes and searches.
    Row findMaximum{"FindMaximum", Rule::Equal,
                    [](const Call& c, const Inputs& in) {
                        Arena arena(c.count, c.placement);
                        const float* src = arena.Array(in.a, Elements(c.count));
                        return Outputs{{}, {Pick(FindMaximumForms, c.form)(src, c.count)}};
                    },
                    nullptr, nullptr};
    // With == in place of a bit comparison, a maximum of +0 in one form and -0 in another passes.
    findMaximum.compareScalarsWithEquals = true;
    rows.push_back(findMaximum);
    Row findMinMax{"FindMinMax", Rule::Equal,
                   [](const Call& c, const Inputs& in) {
                       Arena arena(c.count, c.placement);
                       const float* src = arena.Array(in.a, Elements(c.count));
                       // The 99s show whether a form writes its results when the count is 0 or
                       // less: the forms must agree either on writing them or on leaving them
                       // alone.
                       float mn = 99, mx = 99;
                       Pick(FindMinMaxForms, c.form)(src, c.count, &mn, &mx);
                       return Outputs{{}, {mn, mx}};
                   },
                   nullptr, nullptr};
    findMinMax.compareScalarsWithEquals = true;
    rows.push_back(findMinMax);
    auto search = [](auto forms) {
        return [forms](const Call& c, const Inputs& in) {
            Arena arena(c.count, c.placement);
            const float* src = arena.Array(in.a, Elements(c.count));
            // Indices and peak values both go through double, which holds an int or a float
            // exactly, so the bit comparison loses nothing.
            return Outputs{{}, {static_cast<double>(Pick(*forms, c.form)(src, c.count))}};
        };
    };
    equal("FindPeak", search(&FindPeakForms));
    equal("FindMaximumIndex", search(&FindMaximumIndexForms));
    equal("FindPeakIndex", search(&FindPeakIndexForms));

    // --- Rule (b): fused element-wise kernels ---
    modelled(
        "AccumulateScaled",
        [](const Call& c, const Inputs& in) {
            Arena arena(c.count, c.placement);
            const size_t n = Elements(c.count);
            float* acc = arena.Array(in.a, n);
            float* src = c.inPlace ? acc : arena.Array(in.b, n);
            Pick(AccumulateScaledForms, c.form)(acc, src, c.count, in.k[0]);
            return Outputs{{arena.Read(acc, n)}, {}};
        },
        [](int count, const Inputs& in) {
            std::vector<float> out(Elements(count));
            for (size_t i = 0; i < out.size(); ++i)
                out[i] = Fma(in.k[0], in.b[i], in.a[i]);
            return Outputs{{out}, {}};
        },
        [](size_t, size_t i, const Inputs& in, float v, float b) {
            // The product is formed in double, where two 24-bit significands multiply exactly, so
            // the size of the term carries no rounding of its own.
            return WithinUlpsOfTerms(v, b, {double(in.b[i]) * in.k[0], in.a[i]}, 1);
        },
        true);
    rows.back().alias = AliasSecondToFirst;
    modelled(
        "ScaleAndOffsetBuffer",
        Unary(unary(&ScaleAndOffsetBufferForms,
                    [](auto fn, float* d, const float* s, int n, float k0, float k1) { fn(d, s, n, k0, k1); })),
        [](int count, const Inputs& in) {
            std::vector<float> out(Elements(count));
            for (size_t i = 0; i < out.size(); ++i)
                out[i] = Fma(in.a[i], in.k[0], in.k[1]);
            return Outputs{{out}, {}};
        },
        [](size_t, size_t i, const Inputs& in, float v, float b) {
            return WithinUlpsOfTerms(v, b, {double(in.a[i]) * in.k[0], in.k[1]}, 1);
        },
        true);
    modelled(
        "MixBuffers",
        [](const Call& c, const Inputs& in) {
            Arena arena(c.count, c.placement);
            const size_t n = Elements(c.count);
            float* a = arena.Array(in.a, n);
            float* b = arena.Array(in.b, n);
            float* dst = c.inPlace ? a : arena.Array(in.c, n);
            Pick(MixBuffersForms, c.form)(dst, a, b, c.count, in.k[0], in.k[1]);
            return Outputs{{arena.Read(dst, n)}, {}};
        },
        [](int count, const Inputs& in) {
            std::vector<float> out(Elements(count));
            // Only the product with k[0] is fused; the one with k[1] is rounded first. Swapping
            // the two would give the same sum mathematically but sometimes another last bit.
            for (size_t i = 0; i < out.size(); ++i)
                out[i] = Fma(in.k[0], in.a[i], in.k[1] * in.b[i]);
            return Outputs{{out}, {}};
        },
        [](size_t, size_t i, const Inputs& in, float v, float b) {
            return WithinUlpsOfTerms(v, b, {double(in.a[i]) * in.k[0], double(in.b[i]) * in.k[1]}, 1);
        },
        true);
    modelled(
        "AccumulateProduct",
        [](const Call& c, const Inputs& in) {
            Arena arena(c.count, c.placement);
            const size_t n = Elements(c.count);
            // The accumulator comes from c because a and b are both sources here.
            float* acc = arena.Array(in.c, n);
            float* a = arena.Array(in.a, n);
            float* b = arena.Array(in.b, n);
            Pick(AccumulateProductForms, c.form)(acc, a, b, c.count);
            return Outputs{{arena.Read(acc, n)}, {}};
        },
        [](int count, const Inputs& in) {
            std::vector<float> out(Elements(count));
            for (size_t i = 0; i < out.size(); ++i)
                out[i] = Fma(in.a[i], in.b[i], in.c[i]);
            return Outputs{{out}, {}};
        },
        [](size_t, size_t i, const Inputs& in, float v, float b) {
            return WithinUlpsOfTerms(v, b, {double(in.a[i]) * in.b[i], in.c[i]}, 1);
        });

    // Complex kernels on count pairs.
    auto complexRun = [](auto forms) {
        return [forms](const Call& c, const Inputs& in) {
            Arena arena(c.count, c.placement);
            // Each element is a pair of floats, real then imaginary, so arrays are twice the count
            // and the row needs a lengthFactor of 2.
            const size_t n = 2 * Elements(c.count);
            float* a = arena.Array(in.a, n);
            float* b = arena.Array(in.b, n);
            float* dst = c.inPlace ? a : arena.Array(in.c, n);
            Pick(*forms, c.form)(dst, a, b, c.count);
            return Outputs{{arena.Read(dst, n)}, {}};
        };
    };
    auto complexNear = [](bool conjugate) {
        return [conjugate](size_t, size_t j, const Inputs& in, float v, float b) {
            // Rounds the float index down to the start of its pair: j = 5 gives k = 4, so the
            // imaginary part at 5 is judged by the pair at 4 and 5.
            const size_t k = j / 2 * 2;
            const double ar = in.a[k], ai = in.a[k + 1], br = in.b[k], bi = in.b[k + 1];
            // WithinUlpsOfTerms takes magnitudes, so the minus signs of the real formulas do not
            // appear in the terms.
            if (j % 2 == 0)
                return WithinUlpsOfTerms(v, b, {ar * br, ai * bi}, 1);
            return conjugate ? WithinUlpsOfTerms(v, b, {ai * br, ar * bi}, 1)
                             : WithinUlpsOfTerms(v, b, {ar * bi, ai * br}, 1);
        };
    };
    modelled(
        "MultiplyComplex", complexRun(&MultiplyComplexForms),
        [](int count, const Inputs& in) {
            std::vector<float> out(2 * Elements(count));
            // For (1 + 2i)(3 + 4i): the real part is Fma(1, 3, -8) = -5 and the imaginary part
            // Fma(1, 4, 6) = 10. The products with ai are rounded first and those with ar are
            // fused.
            for (size_t k = 0; k < out.size(); k += 2) {
                const float ar = in.a[k], ai = in.a[k + 1], br = in.b[k], bi = in.b[k + 1];
                out[k] = Fma(ar, br, -(ai * bi));
                out[k + 1] = Fma(ar, bi, ai * br);
            }
            return Outputs{{out}, {}};
        },
        complexNear(false), true, nullptr, 2);
    modelled(
        "MultiplyConjugate", complexRun(&MultiplyConjugateForms),
        [](int count, const Inputs& in) {
            std::vector<float> out(2 * Elements(count));
            // The second factor is conjugated: for (1 + 2i)(3 - 4i) the real part is Fma(1, 3, 8)
            // = 11 and the imaginary part Fma(-1, 4, 6) = 2.
            for (size_t k = 0; k < out.size(); k += 2) {
                const float ar = in.a[k], ai = in.a[k + 1], br = in.b[k], bi = in.b[k + 1];
                out[k] = Fma(ar, br, ai * bi);
                out[k + 1] = Fma(-ar, bi, ai * br);
            }
            return Outputs{{out}, {}};
        },
        complexNear(true), true, nullptr, 2);
    modelled(
        "ComplexMagnitude",
        [](const Call& c, const Inputs& in) {
            Arena arena(c.count, c.placement);
            const float* src = arena.Array(in.a, 2 * Elements(c.count));
            float* dst = arena.Array(in.b, Elements(c.count));
            Pick(ComplexMagnitudeForms, c.form)(dst, src, c.count);
            return Outputs{{arena.Read(dst, Elements(c.count))}, {}};
        },
        [](int count, const Inputs& in) {
            std::vector<float> out(Elements(count));
            // The imaginary square is rounded and the real one fused, so swapping the components
            // of a pair may change the last bit. There is no scaling: a component above about
            // 1.8e19 overflows when squared and gives infinity.
            for (size_t k = 0; k < out.size(); ++k)
                out[k] = std::sqrt(Fma(in.a[2 * k], in.a[2 * k], in.a[2 * k + 1] * in.a[2 * k + 1]));
            return Outputs{{out}, {}};
        },
        [](size_t, size_t, const Inputs&, float v, float b) { return WithinUlps(v, b, 1); }, false, nullptr, 2);

    // The stereo mixer: gain k0, pan k1, width k2; by the seed: add, an envelope (c) and a mono
    // source (srcR = srcL). Out of place both outputs start from c; in place they are the sources.
    modelled(
        "PanStereo",
        [](const Call& c, const Inputs& in) {
            Arena arena(c.count, c.placement);
            const size_t n = Elements(c.count);
            // Mono is dropped for in-place calls, because both outputs would otherwise be the same
            // array.
            const bool add = in.seed & 1, envelope = in.seed & 2, mono = (in.seed & 4) && !c.inPlace;
            float* l = arena.Array(in.a, n);
            float* r = mono ? l : arena.Array(in.b, n);
            float* e = envelope ? arena.Array(in.c, n) : nullptr;
            float* dl = c.inPlace ? l : arena.Array(in.c, n);
            float* dr = c.inPlace ? r : arena.Array(in.c, n);
            Pick(PanStereoForms, c.form)(dl, dr, l, r, c.count, in.k[0], in.k[1], in.k[2], add, e);
            return Outputs{{arena.Read(dl, n), arena.Read(dr, n)}, {}};
        },
        [](int count, const Inputs& in) {
            // Mono is read from the seed alone here, as the model does not know whether the call
            // is in place. That agrees with the runner only because the alias function clears the
            // bit for in-place inputs.
            const bool add = in.seed & 1, envelope = in.seed & 2, mono = in.seed & 4;
            // Starting from c matters when add is set, since the model then adds to these values.
            // For in-place inputs c equals a, which is what the outputs hold there.
            std::vector<float> outL(in.c.begin(), in.c.begin() + Elements(count)), outR = outL;
            floatmodel::PanStereo(outL.data(), outR.data(), in.a.data(), mono ? in.a.data() : in.b.data(), count,
                                  in.k[0], in.k[1], in.k[2], add, envelope ? in.c.data() : nullptr);
            return Outputs{{outL, outR}, {}};
        },
        [](size_t which, size_t i, const Inputs& in, float v, float b) {
            // The terms are those of the coefficients' own products times the samples: a
            // coefficient that cancels carries the rounding of its larger product. Two fused
            // stages (coefficient, output) allow 3 units of the largest term.
            const double gain = in.k[0], pan = in.k[1], width = in.k[2];
            // t is the share of a channel's own sample and u that of the other channel. With width
            // 1, h is 0.5, so t = 1 and u = 0 and nothing crosses over; with width 0 both are
            // about 0.707, and the two channels become equal.
            const double h = 0.5 / std::sqrt(0.5 * width * width + 0.5), t = (width + 1) * h, u = (1 - width) * h;
            // Panning to one side moves part of the opposite channel over. With gain 2 and pan
            // 0.25, LL = 1.5, LR = 0.5, RL = 0 and RR = 2; with pan -0.25, LL = 2, RL = 0.5, LR =
            // 0 and RR = 1.5.
            const double LL = pan < 0 ? gain : gain * (1 - pan), RL = pan < 0 ? -gain * pan : 0;
            const double LR = pan < 0 ? 0 : gain * pan, RR = pan < 0 ? gain * (pan + 1) : gain;
            double a = in.a[i], s = (in.seed & 4) ? in.a[i] : in.b[i];
            // The envelope scales the samples but not the prior output, so it is applied before
            // the terms are formed.
            if (in.seed & 2) {
                a *= in.c[i];
                s *= in.c[i];
            }
            const double prior = (in.seed & 1) ? in.c[i] : 0.0;
            if (which == 0)
                return WithinUlpsOfTerms(v, b, {a * t * LL, a * u * RL, s * u * LL, s * t * RL, prior}, 3);
            return WithinUlpsOfTerms(v, b, {a * t * LR, a * u * RR, s * u * LR, s * t * RR, prior}, 3);
        },
        true);
    // In place the outputs are the sources, so all three arrays must match for the model and the
    // out-of-place call to start from the same values. Clearing bit 2 turns mono off for them too;
    // the seed that Describe prints for such a call is the changed one.
    rows.back().alias = [](Inputs& in) {
        in.b = in.a;
        in.c = in.a;
        in.seed &= ~4u;
    };

    // --- Rule (b): the transcendental kernels ---
    auto transcendental = [](auto forms) {
        return [forms](const Call& c, const Inputs& in) {
            Arena arena(c.count, c.placement);
            const size_t n = Elements(c.count);
            float* src = arena.Array(in.a, n);
            float* dst = c.inPlace ? src : arena.Array(in.b, n);
            Pick(*forms, c.form)(dst, src, c.count);
            return Outputs{{arena.Read(dst, n)}, {}};
        };
    };
    // An input exempted by this near function escapes only the comparison with the baseline.
    // RunRow has already required the model's exact bits for it.
    modelled(
        "ExpBuffer", transcendental(&ExpBufferForms),
        [](int count, const Inputs& in) {
            std::vector<float> out(Elements(count));
            floatmodel::ExpBuffer(out.data(), in.a.data(), count);
            return Outputs{{out}, {}};
        },
        [](size_t, size_t i, const Inputs& in, float v, float b) {
            // Named values: lanes give +0 from −87.3 down, where expf still has subnormals.
            return in.a[i] <= -87.3f || WithinUlps(v, b, 3);
        },
        true, RangeExp);
    modelled(
        "LogBuffer", transcendental(&LogBufferForms),
        [](int count, const Inputs& in) {
            std::vector<float> out(Elements(count));
            floatmodel::LogBuffer(out.data(), in.a.data(), count);
            return Outputs{{out}, {}};
        },
        [](size_t, size_t i, const Inputs& in, float v, float b) {
            // Named values: subnormals give −∞ in the lanes.
            return std::fpclassify(in.a[i]) == FP_SUBNORMAL || WithinUlps(v, b, 3);
        },
        true, RangeLog);
    Row sincos{"SinCosBuffer",
               Rule::Model,
               [](const Call& c, const Inputs& in) {
                   Arena arena(c.count, c.placement);
                   const size_t n = Elements(c.count);
                   float* src = arena.Array(in.a, n);
                   // The seed's low bit decides which output overwrites the source, so over the
                   // many seeds both the sine and the cosine take that place.
                   float* s = c.inPlace && (in.seed & 1) ? src : arena.Array(in.b, n);
                   float* co = c.inPlace && !(in.seed & 1) ? src : arena.Array(in.c, n);
                   Pick(SinCosBufferForms, c.form)(s, co, src, c.count);
                   return Outputs{{arena.Read(s, n), arena.Read(co, n)}, {}};
               },
               [](int count, const Inputs& in) {
                   std::vector<float> s(Elements(count)), c(Elements(count));
                   floatmodel::SinCosBuffer(s.data(), c.data(), in.a.data(), count);
                   return Outputs{{s, c}, {}};
               },
               [](size_t, size_t, const Inputs&, float v, float b) {
                   // Close to a zero of the function a small absolute error spans many floats: for
                   // a baseline value of 1e-4 the spacing is 2^-37, so 2^-26 is 2048 steps. Below
                   // 1/16 an absolute limit therefore applies as an alternative to the three
                   // units.
                   if (std::fabs(b) < 0.0625f && std::fabs(double(v) - b) <= std::ldexp(1.0, -26))
                       return true;
                   return WithinUlps(v, b, 3);
               },
               RangeSinCos,
               1,
               true};
    sincos.avx512Model = [](int count, const Inputs& in) {
        std::vector<float> s(Elements(count)), c(Elements(count));
        floatmodel::SinCosBufferAvx512(s.data(), c.data(), in.a.data(), count);
        return Outputs{{s, c}, {}};
    };
    rows.push_back(sincos);
    modelled(
        "PowBuffer",
        [](const Call& c, const Inputs& in) {
            // The exponent is k[2], so this row cannot use the shared runner, which passes no
            // scalars.
            Arena arena(c.count, c.placement);
            const size_t n = Elements(c.count);
            float* src = arena.Array(in.a, n);
            float* dst = c.inPlace ? src : arena.Array(in.b, n);
            Pick(PowBufferForms, c.form)(dst, src, c.count, in.k[2]);
            return Outputs{{arena.Read(dst, n)}, {}};
        },
        [](int count, const Inputs& in) {
            std::vector<float> out(Elements(count));
            floatmodel::PowBuffer(out.data(), in.a.data(), count, in.k[2]);
            return Outputs{{out}, {}};
        },
        [](size_t, size_t i, const Inputs& in, float v, float b) {
            // Named: base 1 with an infinite exponent gives NaN in the vector path.
            return (in.a[i] == 1.0f && std::isinf(in.k[2])) || WithinUlps(v, b, 1);
        },
        true, RangePow);
    modelled(
        "ComplexPhase",
        [](const Call& c, const Inputs& in) {
            Arena arena(c.count, c.placement);
            const float* src = arena.Array(in.a, 2 * Elements(c.count));
            float* dst = arena.Array(in.b, Elements(c.count));
            Pick(ComplexPhaseForms, c.form)(dst, src, c.count);
            return Outputs{{arena.Read(dst, Elements(c.count))}, {}};
        },
        [](int count, const Inputs& in) {
            std::vector<float> out(Elements(count));
            floatmodel::ComplexPhase(out.data(), in.a.data(), count);
            return Outputs{{out}, {}};
        },
        [](size_t, size_t k, const Inputs& in, float v, float b) {
            const float re = in.a[2 * k], im = in.a[2 * k + 1];
            // Named: two zeros, two infinities.
            if ((re == 0.0f && im == 0.0f) || (std::isinf(re) && std::isinf(im)))
                return true;
            return WithinUlps(v, b, 4);
        },
        false, RangeComplex, 2);
    rows.back().avx512MayDifferUnderDaz = [](size_t, size_t k, const Inputs& in) {
        // The mask drops the signs. The OR stays below 0x00800000 only if both exponent fields are
        // zero, so the pair holds nothing but zeros and subnormals, and a nonzero OR means at
        // least one subnormal.
        const uint32_t bits = (BitsOf(in.a[2 * k]) | BitsOf(in.a[2 * k + 1])) & 0x7FFFFFFFu;
        return bits != 0 && bits < 0x00800000u;
    };
    return rows;
}

const std::vector<Row>& Rows()
{
    // Built on first use and never changed afterwards, so both suites index the same table and
    // references to its rows stay valid.
    static const std::vector<Row> rows = MakeRows();
    return rows;
}

std::string Describe(const Row& row, const Call& call, const Inputs& in)
{
    char text[200];
    // The seed, with the row, the count and the flavour, is enough to make the inputs again
    // through MakeInputs. snprintf cuts the text at the buffer's size.
    std::snprintf(text, sizeof text, "%s count %d, %s, %s, seed %u%s", row.name, call.count, Name(call.placement),
                  Name(in.flavour), in.seed, call.inPlace ? ", in place" : "");
    return text;
}

// Compares two outputs value by value; at most a few failures per call are shown.
void ExpectSame(const Outputs& got, const Outputs& want, const std::string& what, bool scalarsWithEquals,
                const char* against, const std::function<bool(size_t, size_t)>& mayDiffer = nullptr)
{
    // A fatal assertion leaves only this function; the caller goes on. The size checks must
    // precede the loops, which index both outputs with the same positions.
    ASSERT_EQ(got.arrays.size(), want.arrays.size()) << what;
    int shown = 0;
    for (size_t a = 0; a < got.arrays.size(); ++a) {
        ASSERT_EQ(got.arrays[a].size(), want.arrays[a].size()) << what;
        // The cap of three covers the arrays of this call together, so one broken kernel does not
        // flood the log.
        for (size_t i = 0; i < got.arrays[a].size() && shown < 3; ++i)
            if (!SameValue(got.arrays[a][i], want.arrays[a][i]) && !(mayDiffer && mayDiffer(a, i))) {
                ++shown;
                ADD_FAILURE() << what << ": output " << a << "[" << i << "] is " << got.arrays[a][i] << " (0x"
                              << std::hex << BitsOf(got.arrays[a][i]) << "), " << against << " 0x"
                              << BitsOf(want.arrays[a][i]) << std::dec << " (" << want.arrays[a][i] << ")";
            }
    }
    ASSERT_EQ(got.scalars.size(), want.scalars.size()) << what;
    for (size_t s = 0; s < got.scalars.size(); ++s) {
        // Even with ==, two NaNs have to be matched by hand, since a NaN never equals itself.
        const bool same = scalarsWithEquals ? (got.scalars[s] == want.scalars[s] ||
                                               (std::isnan(got.scalars[s]) && std::isnan(want.scalars[s])))
                                            : SameValue(got.scalars[s], want.scalars[s]);
        EXPECT_TRUE(same) << what << ": result " << s << " is " << got.scalars[s] << ", " << against << " "
                          << want.scalars[s];
    }
}

// The AVX-512 form against the AVX2 form's outputs (or its own model), in the same call.
void CheckAvx512(const Row& row, const Call& call, const Inputs& in, const Outputs& avx2, bool flushToZero,
                 const std::string& what)
{
    const Outputs wide = row.run(Call{Form::Avx512, call.count, call.placement, call.inPlace}, in);
    // The models hold in the default floating-point mode only, so under flush-to-zero a row with
    // its own model falls through to the comparison with AVX2.
    if (row.avx512Model && !flushToZero) {
        ExpectSame(wide, row.avx512Model(call.count, in), what + ", AVX-512", false, "its model");
        return;
    }
    std::function<bool(size_t, size_t)> mayDiffer;
    if (flushToZero && row.avx512Model)
        // The elements that the AVX2 form gives to the lanes and the AVX-512 form to the run-time.
        mayDiffer = [&](size_t, size_t i) {
            // Exempts elements that fall in a full group of 8 but not in a full group of 16. In a
            // block of 24 elements, groups of 8 cover everything and groups of 16 stop at 16, so
            // elements 16 to 23 may differ.
            return floatmodel::IsLane(static_cast<int>(i), call.count, 8) &&
                   !floatmodel::IsLane(static_cast<int>(i), call.count, 16);
        };
    else if (flushToZero && row.avx512MayDifferUnderDaz)
        mayDiffer = [&](size_t a, size_t i) { return row.avx512MayDifferUnderDaz(a, i, in); };
    // An empty mayDiffer exempts nothing, so for most rows each output must match the AVX2 form.
    ExpectSame(wide, avx2, what + ", AVX-512", row.compareScalarsWithEquals, "AVX2", mayDiffer);
}

// flushToZero: under FTZ and DAZ, where only the rule-(a) rows compare with the baseline.
void RunRow(const Row& row, bool flushToZero, bool withAvx512)
{
    // Seeds are fixed, so each run repeats the last one. Rows whose names begin with the same
    // letter share their seeds, and so their inputs when range and length factor agree.
    const uint32_t base = 0x22110000u + static_cast<uint32_t>(row.name[0]) * 977u;
    for (Flavour flavour : Flavours)
        for (int count : Counts) {
            // Adding 16 keeps the term positive: a count of -5 gives 11. The factor 31 is larger
            // than the number of flavours, so no two pairs of count and flavour in one row share a
            // seed.
            const uint32_t seed = base + static_cast<uint32_t>(count + 16) * 31u + static_cast<uint32_t>(flavour);
            // The extra element keeps the vectors from being empty at a count of 0 or less.
            const Inputs separate = MakeInputs(flavour, row.lengthFactor * Elements(count) + 1, seed, row.inRange);
            // The aliased copy serves all calls of the in-place pass, including the out-of-place
            // one it is compared with, so they start from equal data.
            Inputs aliased = separate;
            if (row.alias)
                row.alias(aliased);
            for (bool inPlace : {false, true}) {
                if (inPlace && !row.hasInPlace)
                    continue;
                const Inputs& in = inPlace ? aliased : separate;
                Outputs model;
                // Computed once for the three placements, since where an array lies must not
                // change its values.
                if (row.rule == Rule::Model && !flushToZero)
                    model = row.model(count, in);
                for (Placement placement : Placements) {
                    const Call b{Form::Baseline, count, placement, inPlace};
                    const Call v{Form::Avx2, count, placement, inPlace};
                    const std::string what = Describe(row, v, in);
                    const Outputs baseline = row.run(b, in);
                    const Outputs avx2 = row.run(v, in);
                    if (withAvx512)
                        CheckAvx512(row, v, in, avx2, flushToZero, what);
                    // Ties the in-place baseline to the ordinary one on the same inputs. The AVX2
                    // in-place result is then held to the baseline or the model, so an aliasing
                    // error common to both forms would still be noticed.
                    if (inPlace)
                        ExpectSame(baseline, row.run(Call{Form::Baseline, count, placement, false}, in),
                                   what + ", baseline", row.compareScalarsWithEquals, "out of place");
                    if (row.rule == Rule::Equal) {
                        ExpectSame(avx2, baseline, what, row.compareScalarsWithEquals, "baseline");
                        continue;
                    }
                    // In this mode a Model row has had its AVX-512 and in-place baseline checks by
                    // now; the baseline and AVX2 values are not compared with each other.
                    if (flushToZero)
                        continue;
                    // Two separate demands: the exact bits of the model, then closeness to the
                    // baseline. The second catches a model and a kernel that agree with each other
                    // but are both far off.
                    ExpectSame(avx2, model, what, false, "model");
                    int shown = 0;
                    for (size_t a = 0; a < avx2.arrays.size(); ++a)
                        for (size_t i = 0; i < avx2.arrays[a].size() && shown < 3; ++i)
                            if (!row.near(a, i, in, avx2.arrays[a][i], baseline.arrays[a][i])) {
                                ++shown;
                                ADD_FAILURE() << what << ": output " << a << "[" << i << "] " << avx2.arrays[a][i]
                                              << " lies too far from the baseline's " << baseline.arrays[a][i];
                            }
                    // Stops the row after the first placement with a failure, because further
                    // cases would mostly repeat it. Equal rows leave through the continue above
                    // and run through their remaining cases.
                    if (::testing::Test::HasFailure())
                        return;
                }
            }
        }
}

// The parameter is an index into Rows(), not a row, so GoogleTest handles plain numbers and the
// names come from the lambda at the instantiation.
class FloatKernelsDifferential : public ::testing::TestWithParam<size_t> {};

TEST_P(FloatKernelsDifferential, Avx2AndAvx512AgainstBaselineAndModel)
{
    SKIP_WITHOUT_AVX2();
    RunRow(Rows()[GetParam()], false, kernelselecttest::RunAvx512Checks());
}

// Under flush-to-zero and denormals-are-zero (the GUI thread's mode) the rule-(a) kernels still
// give the baseline's values, and the AVX-512 forms the AVX2 forms' values.
class FloatKernelsFlushToZero : public ::testing::TestWithParam<size_t> {};

TEST_P(FloatKernelsFlushToZero, FormsAgree)
{
    SKIP_WITHOUT_AVX2();
    const Row& row = Rows()[GetParam()];
    const bool withAvx512 = kernelselecttest::RunAvx512Checks();
    // Without AVX-512 a Model row would have almost nothing left to check in this mode, so it is
    // reported as skipped and not as passed.
    if (row.rule != Rule::Equal && !withAvx512)
        GTEST_SKIP() << "the models hold in the default mode only";
    // The register belongs to the thread and outlives the test, so its old value is kept and put
    // back; otherwise later tests in the process would run in the changed mode.
    const unsigned saved = _mm_getcsr();
    // 0x8000 is the flush-to-zero bit and 0x0040 the denormals-are-zero bit. OR-ing them in leaves
    // the rounding mode and exception masks as they were.
    _mm_setcsr(saved | 0x8040u);
    RunRow(row, true, withAvx512);
    _mm_setcsr(saved);
}

// The lambda names each test after its kernel, so a single kernel can be picked with a filter in
// either suite. A new row in MakeRows is taken up here without further changes.
INSTANTIATE_TEST_SUITE_P(Kernels, FloatKernelsDifferential, ::testing::Range<size_t>(0, Rows().size()),
                         [](const auto& info) { return std::string(Rows()[info.param].name); });
INSTANTIATE_TEST_SUITE_P(Kernels, FloatKernelsFlushToZero, ::testing::Range<size_t>(0, Rows().size()),
                         [](const auto& info) { return std::string(Rows()[info.param].name); });

}  // namespace
