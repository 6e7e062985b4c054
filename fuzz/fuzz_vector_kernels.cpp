// Fuzzes the vector kernels, float and double: every form against the baseline by the
// differential rules, on exactly sized heap arrays, so the sanitizers see any access outside
// [0, count).
//
// Input: byte 0 picks the kernel, bytes 1-2 the count (−2 to 1100), byte 3 the start offset of
// every array (0 to 15 elements), bytes 4-15 three float scalars as bit patterns, byte 16 the
// flags (add, envelope, in place); the rest are the arrays' bit patterns, repeated as needed.
//
// Checks (on a processor with AVX2; elsewhere only the baseline runs, under the sanitizers):
// - kernels whose forms give the same values: the AVX2 form equals the baseline bit for bit
//   (NaNs equal; the extremes by ==, where only the sign of a zero may differ);
// - kernels whose AVX2 values the contracts fix otherwise (fused products, vector lanes): the AVX2
//   form equals its model (dsp/FloatKernelsTestHelpers.h, dsp/DoubleKernelsTestHelpers.h) bit for
//   bit.
// At level 9 the same checks run a second time with the AVX-512 forms, which give the AVX2 forms'
// values except the sine and cosine kernels (their own models: groups of 16 floats or 8 doubles).
// The double kernels follow the float ones in the numbering of byte 0; they take the scalars
// widened to double and the arrays' bytes as doubles.

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "core/ProcessorInfo.h"
#include "dsp/DoubleKernels.h"
#include "dsp/DoubleKernelsTestHelpers.h"
#include "dsp/FloatKernels.h"
#include "dsp/FloatKernelsTestHelpers.h"

namespace {

// Calls abort rather than assert, so a mismatch still stops the run in builds with NDEBUG, and the
// fuzzer keeps the input that caused it.
void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// Comparing bits tells +0 from -0, which == would not. Two NaNs match whatever their sign and
// payload, for example 0x7FC00000 and 0xFFC00001.
bool Same(float a, float b)
{
    return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b) || (std::isnan(a) && std::isnan(b));
}

// The same rule for doubles. The float kernels' scalar results come here too, because they are
// collected as doubles.
bool Same(double a, double b)
{
    return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b) || (std::isnan(a) && std::isnan(b));
}

// What one input asks for.
struct Input {
    // May be negative and is handed to the kernels as it stands; only the array sizes go through
    // Elements. What one count stands for (a value, or a pair of two) depends on the kernel.
    int count;
    // Counted in elements, not bytes: an offset of 3 moves a float pointer by 12 bytes and a
    // double pointer by 24. This is how the kernels get to see different alignments.
    size_t offset;
    // Any bit pattern is possible, so a kernel may get NaN, infinities or denormals as its
    // scalars.
    float k[3];
    // add and envelope matter only to PanStereo. inPlace is read by the kernels that have an
    // aliased form and ignored by the others.
    bool add, envelope, inPlace;
    std::vector<uint8_t> bytes;  // the arrays' bit patterns
};

// One array of exactly offset + n elements; the kernel gets the pointer at offset.
class Array {
public:
    // The contents depend on the input and the salt alone, so each form of a kernel starts from
    // identical arrays. The salt shifts the start by 7 elements to make one kernel's arrays
    // differ: element 0 with salt 1 takes the same bytes as element 7 with salt 0.
    Array(const Input& in, size_t n, size_t salt) : m_size(in.offset + n), m_data(new float[in.offset + n])
    {
        for (size_t i = 0; i < m_size; ++i) {
            uint32_t bits = 0;
            // With no bytes left the modulo would divide by zero, so the elements stay +0.
            // Otherwise the bytes wrap and go in lowest first: with 6 bytes and salt 0, element 1
            // is built from bytes 4, 5, 0 and 1.
            if (!in.bytes.empty())
                for (size_t b = 0; b < 4; ++b)
                    bits |= static_cast<uint32_t>(in.bytes[(4 * (i + salt * 7) + b) % in.bytes.size()]) << (8 * b);
            m_data[i] = std::bit_cast<float>(bits);
        }
        m_offset = in.offset;
    }
    // The kernel's range ends exactly where the heap block ends, so reading even one element too
    // many leaves the allocation. For an empty range the pointer is already the end of the block.
    float* get() { return m_data.get() + m_offset; }
    // Copies the kernel's range, because the array is local to a run and is gone by the time the
    // results are compared.
    std::vector<float> Values() const { return std::vector<float>(m_data.get() + m_offset, m_data.get() + m_size); }

private:
    size_t m_size;
    std::unique_ptr<float[]> m_data;
    size_t m_offset = 0;
};

// Turns a count of zero or less into an empty array. A direct cast of -2 to size_t would ask for a
// gigantic allocation.
size_t Elements(int count)
{
    return count > 0 ? static_cast<size_t>(count) : 0;
}

void ExpectSameArrays(const std::vector<float>& a, const std::vector<float>& b)
{
    // Has to come first, since the loop indexes both vectors by the size of a.
    Check(a.size() == b.size());
    for (size_t i = 0; i < a.size(); ++i)
        Check(Same(a[i], b[i]));
}

// Equal compares form 1 with form 0; Model compares form 1 with form 2.
enum class Rule { Equal, Model };

// The fast form that a run of form 1 takes: the AVX2 one, or in the second pass the AVX-512 one.
bool g_avx512 = false;

template <typename Forms>
auto Fast(const Forms& forms)
{
    // The flag is read at each call, not when the kernel tables are built, so tables built once
    // serve both passes.
    return g_avx512 ? forms.avx512 : forms.avx2;
}

// A kernel's run: fills the outputs of one form (0 baseline, 1 AVX2, 2 model) and returns them.
using Run = std::function<std::vector<std::vector<float>>(int form, const Input&, std::vector<double>& scalars)>;

// A run hands back results in two ways: arrays as its return value and single numbers through
// scalars. CheckFloat compares both for Rule::Equal, but only the arrays for Rule::Model, so a
// Model kernel has to return all it computes as arrays.
struct Kernel {
    Rule rule;
    Run run;
    // Compares the scalars with ==, so that +0 and -0 count as equal. It has no effect on returned
    // arrays.
    bool extremes = false;
};

template <typename Forms, typename Model>
auto Choose(const Forms& forms, Model model, int form)
{
    using Fn = decltype(forms.baseline);
    // The cast gives the model the same function pointer type as the table's entries, which the
    // conditional needs for a single return type. A model with a different signature fails to
    // compile here.
    return form == 0 ? forms.baseline : form == 1 ? Fast(forms) : static_cast<Fn>(model);
}

// dst = f(src, scalars): one source, one destination (or in place).
template <typename Forms, typename Call>
Run Unary(const Forms& forms, Call call)
{
    // The table is captured by reference and must outlive the returned Run; call is copied. A form
    // other than 0 means the fast one here, so this helper suits only Rule::Equal, where form 2 is
    // never asked for.
    return [&forms, call](int form, const Input& in, std::vector<double>&) {
        const size_t n = Elements(in.count);
        // dst is filled from the input as well, so an element that a kernel leaves unwritten has a
        // defined value and compares the same way in each run.
        Array src(in, n, 0), dst(in, n, 1);
        float* d = in.inPlace ? src.get() : dst.get();
        call(form == 0 ? forms.baseline : Fast(forms), d, src.get(), in);
        return std::vector<std::vector<float>>{in.inPlace ? src.Values() : dst.Values()};
    };
}

// The order of the push_back calls is the numbering that byte 0 selects from. Adding, removing or
// moving an entry makes stored inputs reach different kernels.
std::vector<Kernel> MakeKernels()
{
    std::vector<Kernel> k;
    // The helpers hold k by reference, which is fine as they are used only inside this function.
    // The stored runs must not capture k, since they live on after it returns.
    auto equalUnary = [&](const auto& forms, auto call) { k.push_back({Rule::Equal, Unary(forms, call)}); };
    // For kernels whose result is one or more numbers. The run returns no arrays, so the whole
    // comparison rests on what fn puts into scalars.
    auto scalar = [&](auto fn, bool extremes = false) {
        k.push_back({Rule::Equal,
                     [fn](int form, const Input& in, std::vector<double>& scalars) {
                         Array a(in, Elements(in.count), 0), b(in, Elements(in.count), 1);
                         scalars = fn(form, a.get(), b.get(), in);
                         return std::vector<std::vector<float>>{};
                     },
                     extremes});
    };
    scalar([](int f, float* a, float*, const Input& in) {
        // Widening a float to double is exact, so a difference in the last bit of a float result
        // still shows.
        return std::vector<double>{(f == 0 ? SumBufferForms.baseline : Fast(SumBufferForms))(a, in.count)};
    });
    scalar([](int f, float* a, float* b, const Input& in) {
        return std::vector<double>{(f == 0 ? DotProductForms.baseline : Fast(DotProductForms))(a, b, in.count)};
    });
    scalar([](int f, float* a, float*, const Input& in) {
        // This kernel yields both a value and an array. The elements are appended after the end
        // value, so a count of 3 gives four scalars, and a count of 0 still compares the end
        // value.
        const double end = (f == 0 ? FillRampForms.baseline : Fast(FillRampForms))(a, in.count, in.k[0], in.k[1]);
        std::vector<double> v{end};
        for (size_t i = 0; i < Elements(in.count); ++i)
            v.push_back(a[i]);
        return v;
    });
    scalar(
        [](int f, float* a, float*, const Input& in) {
            return std::vector<double>{(f == 0 ? FindMaximumForms.baseline : Fast(FindMaximumForms))(a, in.count)};
        },
        true);
    scalar(
        [](int f, float* a, float*, const Input& in) {
            // Start values keep the comparison defined if a form leaves the outputs untouched on
            // an empty range.
            float mn = 0, mx = 0;
            (f == 0 ? FindMinMaxForms.baseline : Fast(FindMinMaxForms))(a, in.count, &mn, &mx);
            return std::vector<double>{mn, mx};
        },
        true);
    scalar([](int f, float* a, float*, const Input& in) {
        return std::vector<double>{(f == 0 ? FindPeakForms.baseline : Fast(FindPeakForms))(a, in.count)};
    });
    // An index into at most 1100 elements converts to double exactly, so comparing as doubles
    // loses nothing.
    scalar([](int f, float* a, float*, const Input& in) {
        return std::vector<double>{
            static_cast<double>((f == 0 ? FindMaximumIndexForms.baseline : Fast(FindMaximumIndexForms))(a, in.count))};
    });
    scalar([](int f, float* a, float*, const Input& in) {
        return std::vector<double>{
            static_cast<double>((f == 0 ? FindPeakIndexForms.baseline : Fast(FindPeakIndexForms))(a, in.count))};
    });

    // The kernel takes a single pointer and works in place by nature, so the inPlace flag plays no
    // part.
    k.push_back({Rule::Equal, [](int form, const Input& in, std::vector<double>&) {
                     Array x(in, Elements(in.count), 0);
                     (form == 0 ? NegateBufferForms.baseline : Fast(NegateBufferForms))(x.get(), in.count);
                     return std::vector<std::vector<float>>{x.Values()};
                 }});
    k.push_back({Rule::Equal, [](int form, const Input& in, std::vector<double>&) {
                     // Here the count is the number of source floats, not of pairs. A count of 5
                     // gives a source of 5 and two outputs of 2 elements, so writing the unpaired
                     // last value to either output would leave its array.
                     const size_t pairs = Elements(in.count) / 2;
                     Array src(in, Elements(in.count), 0), first(in, pairs, 1), second(in, pairs, 2);
                     (form == 0 ? DeinterleavePairsForms.baseline
                                : Fast(DeinterleavePairsForms))(first.get(), second.get(), src.get(), in.count);
                     return std::vector<std::vector<float>>{first.Values(), second.Values()};
                 }});
    // Both limits come raw from the input: they may be in reverse order or NaN, and the forms
    // still have to agree.
    equalUnary(ClampBufferForms,
               [](auto fn, float* d, float* s, const Input& in) { fn(d, s, in.count, in.k[0], in.k[1]); });
    equalUnary(ScaleBufferForms, [](auto fn, float* d, float* s, const Input& in) { fn(d, s, in.count, in.k[0]); });
    equalUnary(OffsetAndScaleBufferForms,
               [](auto fn, float* d, float* s, const Input& in) { fn(d, s, in.count, in.k[0], in.k[1]); });
    equalUnary(RaiseToFourthForms, [](auto fn, float* d, float* s, const Input& in) { fn(d, s, in.count); });
    equalUnary(AddConstantForms, [](auto fn, float* d, float* s, const Input& in) { fn(d, s, in.count, in.k[0]); });
    equalUnary(ClampBelowForms, [](auto fn, float* d, float* s, const Input& in) { fn(d, s, in.count, in.k[0]); });
    // Negative elements give NaN, whose sign and payload Same ignores.
    equalUnary(SquareRootBufferForms, [](auto fn, float* d, float* s, const Input& in) { fn(d, s, in.count); });
    // In place, the two ends have to be exchanged: a plain forward copy would turn 1, 2, 3 into 3,
    // 2, 3, having overwritten the first value before reading it.
    equalUnary(ReverseBufferForms, [](auto fn, float* d, float* s, const Input& in) { fn(d, s, in.count); });
    // acc = f(acc, src): the source may be the accumulator itself.
    auto accumulating = [&](const auto& forms) {
        // The result is in acc with or without aliasing, so acc is what gets returned. The lambda
        // refers to the table itself and not to this helper's parameter, so it stays valid after
        // the helper returns.
        k.push_back({Rule::Equal, [&forms](int form, const Input& in, std::vector<double>&) {
                         Array acc(in, Elements(in.count), 0), src(in, Elements(in.count), 1);
                         (form == 0 ? forms.baseline : Fast(forms))(acc.get(), in.inPlace ? acc.get() : src.get(),
                                                                    in.count);
                         return std::vector<std::vector<float>>{acc.Values()};
                     }});
    };
    accumulating(AccumulateBufferForms);
    accumulating(ModulateBufferForms);
    k.push_back({Rule::Equal, [](int form, const Input& in, std::vector<double>&) {
                     // In place the destination is the first factor; the second one never shares
                     // memory with it.
                     Array a(in, Elements(in.count), 0), b(in, Elements(in.count), 1), d(in, Elements(in.count), 2);
                     (form == 0 ? MultiplyBuffersForms.baseline : Fast(MultiplyBuffersForms))(
                         in.inPlace ? a.get() : d.get(), a.get(), b.get(), in.count);
                     return std::vector<std::vector<float>>{in.inPlace ? a.Values() : d.Values()};
                 }});
    auto pairScaled = [&](const auto& forms) {
        k.push_back({Rule::Equal, [&forms](int form, const Input& in, std::vector<double>&) {
                         const size_t n = Elements(in.count);
                         // The three arrays are separate whatever the flag says. The outputs'
                         // starting contents also come from the input and are the same for each
                         // form, which an accumulating kernel needs for its results to be
                         // comparable.
                         Array src(in, n, 0), outA(in, n, 1), outB(in, n, 2);
                         (form == 0 ? forms.baseline : Fast(forms))(outA.get(), outB.get(), src.get(), in.count,
                                                                    in.k[0]);
                         return std::vector<std::vector<float>>{outA.Values(), outB.Values()};
                     }});
    };
    pairScaled(ScaleBufferToPairForms);
    pairScaled(AccumulateScaledToPairForms);
    auto pairProduct = [&](const auto& forms) {
        k.push_back({Rule::Equal, [&forms](int form, const Input& in, std::vector<double>&) {
                         const size_t n = Elements(in.count);
                         // Four salts, so that both factors and both outputs begin with different
                         // stretches of the input.
                         Array a(in, n, 0), b(in, n, 1), outA(in, n, 2), outB(in, n, 3);
                         (form == 0 ? forms.baseline : Fast(forms))(outA.get(), outB.get(), a.get(), b.get(), in.count);
                         return std::vector<std::vector<float>>{outA.Values(), outB.Values()};
                     }});
    };
    pairProduct(MultiplyBuffersToPairForms);
    pairProduct(AccumulateProductToPairForms);

    // Rule (b): the AVX2 form against its model (form 2).
    k.push_back({Rule::Model, [](int form, const Input& in, std::vector<double>&) {
                     Array acc(in, Elements(in.count), 0), src(in, Elements(in.count), 1);
                     // Form 2 runs the model on arrays built just like those of form 1, including
                     // the aliasing chosen below.
                     auto fn = Choose(AccumulateScaledForms, floatmodel::AccumulateScaled, form);
                     fn(acc.get(), in.inPlace ? acc.get() : src.get(), in.count, in.k[0]);
                     return std::vector<std::vector<float>>{acc.Values()};
                 }});
    k.push_back({Rule::Model, [](int form, const Input& in, std::vector<double>&) {
                     Array src(in, Elements(in.count), 0), dst(in, Elements(in.count), 1);
                     auto fn = Choose(ScaleAndOffsetBufferForms, floatmodel::ScaleAndOffsetBuffer, form);
                     fn(in.inPlace ? src.get() : dst.get(), src.get(), in.count, in.k[0], in.k[1]);
                     return std::vector<std::vector<float>>{in.inPlace ? src.Values() : dst.Values()};
                 }});
    k.push_back({Rule::Model, [](int form, const Input& in, std::vector<double>&) {
                     Array a(in, Elements(in.count), 0), b(in, Elements(in.count), 1), d(in, Elements(in.count), 2);
                     auto fn = Choose(MixBuffersForms, floatmodel::MixBuffers, form);
                     fn(in.inPlace ? a.get() : d.get(), a.get(), b.get(), in.count, in.k[0], in.k[1]);
                     return std::vector<std::vector<float>>{in.inPlace ? a.Values() : d.Values()};
                 }});
    k.push_back({Rule::Model, [](int form, const Input& in, std::vector<double>&) {
                     // No aliased variant here: the accumulator and the two factors are always
                     // three arrays.
                     Array acc(in, Elements(in.count), 0), a(in, Elements(in.count), 1), b(in, Elements(in.count), 2);
                     auto fn = Choose(AccumulateProductForms, floatmodel::AccumulateProduct, form);
                     fn(acc.get(), a.get(), b.get(), in.count);
                     return std::vector<std::vector<float>>{acc.Values()};
                 }});
    auto complexProduct = [&](const auto& forms, auto model) {
        k.push_back({Rule::Model, [&forms, model](int form, const Input& in, std::vector<double>&) {
                         // The count is in complex values of two floats each, so 1100 means arrays
                         // of 2200 floats, while the kernel still gets 1100. Without the factor it
                         // would run past the end.
                         const size_t n = 2 * Elements(in.count);
                         Array a(in, n, 0), b(in, n, 1), d(in, n, 2);
                         auto fn = Choose(forms, model, form);
                         fn(in.inPlace ? a.get() : d.get(), a.get(), b.get(), in.count);
                         return std::vector<std::vector<float>>{in.inPlace ? a.Values() : d.Values()};
                     }});
    };
    complexProduct(MultiplyComplexForms, floatmodel::MultiplyComplex);
    complexProduct(MultiplyConjugateForms, floatmodel::MultiplyConjugate);
    auto fromPairs = [&](const auto& forms, auto model) {
        k.push_back({Rule::Model, [&forms, model](int form, const Input& in, std::vector<double>&) {
                         // Two source floats give one result: a count of 3 reads 6 floats and
                         // writes 3. The sizes differ, so source and destination are never shared.
                         Array src(in, 2 * Elements(in.count), 0), dst(in, Elements(in.count), 1);
                         Choose(forms, model, form)(dst.get(), src.get(), in.count);
                         return std::vector<std::vector<float>>{dst.Values()};
                     }});
    };
    fromPairs(ComplexMagnitudeForms, floatmodel::ComplexMagnitude);
    fromPairs(ComplexPhaseForms, floatmodel::ComplexPhase);
    k.push_back({Rule::Model, [](int form, const Input& in, std::vector<double>&) {
                     const size_t n = Elements(in.count);
                     Array l(in, n, 0), r(in, n, 1), e(in, n, 2), dl(in, n, 3), dr(in, n, 4);
                     // In place applies to both channels together: left is written over l and
                     // right over r, never crosswise or just one of them.
                     float* left = in.inPlace ? l.get() : dl.get();
                     float* right = in.inPlace ? r.get() : dr.get();
                     // Without the envelope flag the kernel gets a null pointer, which selects its
                     // path without an envelope. The array e is built either way.
                     Choose(PanStereoForms, floatmodel::PanStereo, form)(left, right, l.get(), r.get(), in.count,
                                                                         in.k[0], in.k[1], in.k[2], in.add,
                                                                         in.envelope ? e.get() : nullptr);
                     return std::vector<std::vector<float>>{in.inPlace ? l.Values() : dl.Values(),
                                                            in.inPlace ? r.Values() : dr.Values()};
                 }});
    auto transcendental = [&](const auto& forms, auto model) {
        k.push_back({Rule::Model, [&forms, model](int form, const Input& in, std::vector<double>&) {
                         Array src(in, Elements(in.count), 0), dst(in, Elements(in.count), 1);
                         Choose(forms, model, form)(in.inPlace ? src.get() : dst.get(), src.get(), in.count);
                         return std::vector<std::vector<float>>{in.inPlace ? src.Values() : dst.Values()};
                     }});
    };
    transcendental(ExpBufferForms, floatmodel::ExpBuffer);
    transcendental(LogBufferForms, floatmodel::LogBuffer);
    k.push_back({Rule::Model, [](int form, const Input& in, std::vector<double>&) {
                     Array src(in, Elements(in.count), 0), s(in, Elements(in.count), 1), c(in, Elements(in.count), 2);
                     // Only the sine output may overwrite the source; the cosines have their own
                     // array, so both results are returned separately.
                     float* sinOut = in.inPlace ? src.get() : s.get();
                     // The model is picked by the same flag that Fast reads, and inside the run,
                     // so form and model change together between the passes. Choosing it while the
                     // table is built would fix one model for both.
                     Choose(SinCosBufferForms, g_avx512 ? floatmodel::SinCosBufferAvx512 : floatmodel::SinCosBuffer,
                            form)(sinOut, c.get(), src.get(), in.count);
                     return std::vector<std::vector<float>>{in.inPlace ? src.Values() : s.Values(), c.Values()};
                 }});
    k.push_back({Rule::Model, [](int form, const Input& in, std::vector<double>&) {
                     Array src(in, Elements(in.count), 0), dst(in, Elements(in.count), 1);
                     // Takes its scalar from k[2], so bytes 12 to 15 of the input steer this
                     // kernel.
                     Choose(PowBufferForms, floatmodel::PowBuffer, form)(in.inPlace ? src.get() : dst.get(), src.get(),
                                                                         in.count, in.k[2]);
                     return std::vector<std::vector<float>>{in.inPlace ? src.Values() : dst.Values()};
                 }});
    return k;
}

// --- The double kernels ------------------------------------------------------------------------

// One array of exactly offset + n doubles from the input's bytes; the kernel gets the pointer at
// offset.
class DoubleArray {
public:
    // Works like Array with 8 bytes per element: with salt 0, double i is made of the bits of
    // floats 2i (low half) and 2i + 1 (high half). A salt step of 7 elements is 56 bytes here.
    DoubleArray(const Input& in, size_t n, size_t salt) : m_size(in.offset + n), m_data(new double[in.offset + n])
    {
        for (size_t i = 0; i < m_size; ++i) {
            uint64_t bits = 0;
            if (!in.bytes.empty())
                for (size_t b = 0; b < 8; ++b)
                    bits |= static_cast<uint64_t>(in.bytes[(8 * (i + salt * 7) + b) % in.bytes.size()]) << (8 * b);
            m_data[i] = std::bit_cast<double>(bits);
        }
        m_offset = in.offset;
    }
    double* get() { return m_data.get() + m_offset; }
    std::vector<double> Values() const { return std::vector<double>(m_data.get() + m_offset, m_data.get() + m_size); }

private:
    size_t m_size;
    std::unique_ptr<double[]> m_data;
    size_t m_offset = 0;
};

using DoubleRun = std::function<std::vector<std::vector<double>>(int form, const Input&)>;

// There is no channel for single numbers as in Kernel; a run returns such a value as an extra
// array of one element.
struct DoubleKernel {
    Rule rule;
    DoubleRun run;
};

template <typename Forms, typename Model>
auto ChooseDouble(const Forms& forms, Model model, int form)
{
    using Fn = decltype(forms.baseline);
    return form == 0 ? forms.baseline : form == 1 ? Fast(forms) : static_cast<Fn>(model);
}

std::vector<DoubleKernel> MakeDoubleKernels()
{
    std::vector<DoubleKernel> k;
    // dst = f(src) with the pair factor of the layout (2 for vectors).
    auto unary = [&](Rule rule, size_t factor, auto call) {
        // The form is passed on and call makes the choice itself, so unlike Unary this helper
        // serves both rules.
        k.push_back({rule, [factor, call](int form, const Input& in) {
                         // The factor enlarges the arrays only. With factor 2 a count of 5 gives
                         // 10 doubles, and the kernel is told 5 vectors.
                         const size_t n = Elements(in.count) * factor;
                         DoubleArray src(in, n, 0), dst(in, n, 1);
                         double* d = in.inPlace ? src.get() : dst.get();
                         call(form, d, src.get(), in);
                         return std::vector<std::vector<double>>{in.inPlace ? src.Values() : dst.Values()};
                     }});
    };
    k.push_back({Rule::Equal, [](int form, const Input& in) {
                     DoubleArray dst(in, Elements(in.count), 0);
                     const double end = (form == 0 ? FillRampDoubleForms.baseline
                                                   : Fast(FillRampDoubleForms))(dst.get(), in.count, in.k[0], in.k[1]);
                     // The end value travels as a second array of one element, so it is compared
                     // even when the count leaves dst empty.
                     return std::vector<std::vector<double>>{dst.Values(), {end}};
                 }});
    unary(Rule::Equal, 1, [](int form, double* d, double* s, const Input& in) {
        (form == 0 ? ScaleBufferDoubleForms.baseline : Fast(ScaleBufferDoubleForms))(d, s, in.count, in.k[0]);
    });
    unary(Rule::Model, 1, [](int form, double* d, double* s, const Input& in) {
        ChooseDouble(ScaleAndOffsetDoubleForms, doublemodel::ScaleAndOffsetDouble, form)(d, s, in.count, in.k[0],
                                                                                         in.k[1]);
    });
    unary(Rule::Model, 2, [](int form, double* d, double* s, const Input& in) {
        ChooseDouble(NormalizeVectors2DForms, doublemodel::NormalizeVectors2D, form)(d, s, in.count);
    });
    unary(Rule::Equal, 2, [](int form, double* d, double* s, const Input& in) {
        (form == 0 ? TurnVectors2DForms.baseline : Fast(TurnVectors2DForms))(d, s, in.count);
    });
    unary(Rule::Equal, 1, [](int form, double* d, double* s, const Input& in) {
        (form == 0 ? RaiseToFourthDoubleForms.baseline : Fast(RaiseToFourthDoubleForms))(d, s, in.count);
    });
    k.push_back({Rule::Equal, [](int form, const Input& in) {
                     // As with the float product, only a can double as the destination.
                     DoubleArray a(in, Elements(in.count), 0), b(in, Elements(in.count), 1),
                         dst(in, Elements(in.count), 2);
                     double* d = in.inPlace ? a.get() : dst.get();
                     (form == 0 ? MultiplyBuffersDoubleForms.baseline
                                : Fast(MultiplyBuffersDoubleForms))(d, a.get(), b.get(), in.count);
                     return std::vector<std::vector<double>>{in.inPlace ? a.Values() : dst.Values()};
                 }});
    unary(Rule::Model, 1, [](int form, double* d, double* s, const Input& in) {
        ChooseDouble(ExpBufferDoubleForms, doublemodel::ExpBufferDouble, form)(d, s, in.count);
    });
    k.push_back({Rule::Model, [](int form, const Input& in) {
                     DoubleArray src(in, Elements(in.count), 0), s(in, Elements(in.count), 1),
                         c(in, Elements(in.count), 2);
                     double* sinOut = in.inPlace ? src.get() : s.get();
                     // Model and fast form must follow the same flag here too, since the two
                     // vector widths have separate models.
                     ChooseDouble(SinCosBufferDoubleForms,
                                  g_avx512 ? doublemodel::SinCosBufferDoubleAvx512 : doublemodel::SinCosBufferDouble,
                                  form)(sinOut, c.get(), src.get(), in.count);
                     return std::vector<std::vector<double>>{in.inPlace ? src.Values() : s.Values(), c.Values()};
                 }});
    return k;
}

void ExpectSameDoubles(const std::vector<std::vector<double>>& a, const std::vector<std::vector<double>>& b)
{
    Check(a.size() == b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        // The inner sizes are checked before the loop indexes b by the length of a.
        Check(a[i].size() == b[i].size());
        for (size_t j = 0; j < a[i].size(); ++j)
            Check(Same(a[i][j], b[i][j]));
    }
}

float ScalarAt(const uint8_t* data, size_t at)
{
    uint32_t bits;
    // data + at may be unaligned for a float, so the bits are copied rather than read through a
    // cast pointer. The caller must ensure that 4 bytes are there.
    std::memcpy(&bits, data + at, 4);
    return std::bit_cast<float>(bits);
}

// The fast form (AVX2, or AVX-512 in the second pass) against the baseline or the model.
void CheckDouble(const DoubleKernel& kernel, const Input& in)
{
    // The baseline also runs for Rule::Model, where its result is not compared, so that the
    // sanitizers watch it on this input.
    const auto baseline = kernel.run(0, in);
    ExpectSameDoubles(kernel.run(1, in), kernel.rule == Rule::Model ? kernel.run(2, in) : baseline);
}

void CheckFloat(const Kernel& kernel, const Input& in)
{
    // modelScalars only satisfies the signature of Run; the Model kernels return arrays and leave
    // it empty.
    std::vector<double> baselineScalars, fastScalars, modelScalars;
    const auto baseline = kernel.run(0, in, baselineScalars);
    const auto wide = kernel.run(1, in, fastScalars);
    if (kernel.rule == Rule::Model) {
        const auto model = kernel.run(2, in, modelScalars);
        Check(wide.size() == model.size());
        for (size_t a = 0; a < wide.size(); ++a)
            ExpectSameArrays(wide[a], model[a]);
        // Stops before the comparison with the baseline, whose values may rightly differ under
        // this rule.
        return;
    }
    // A kernel made by the scalar helper has no arrays here and the others have no scalars, so one
    // of the two loops is empty for each kernel.
    Check(wide.size() == baseline.size());
    for (size_t a = 0; a < wide.size(); ++a)
        ExpectSameArrays(wide[a], baseline[a]);
    Check(fastScalars.size() == baselineScalars.size());
    for (size_t s = 0; s < fastScalars.size(); ++s)
        Check(kernel.extremes ? (fastScalars[s] == baselineScalars[s] ||
                                 (std::isnan(fastScalars[s]) && std::isnan(baselineScalars[s])))
                              : Same(fastScalars[s], baselineScalars[s]));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The 17 header bytes are read below without further checks, so anything shorter must stop
    // here. Exactly 17 bytes pass and give arrays of zeros.
    if (size < 17 || size > 65536)
        return 0;
    // The tables and the processor level are set up on the first input and kept, as the fuzzer
    // calls this function over and over in one process.
    static const std::vector<Kernel> kernels = MakeKernels();
    static const std::vector<DoubleKernel> doubleKernels = MakeDoubleKernels();
    static const bool avx2 = GetInstructionSetLevel() >= KernelLevelAvx2;
    // With 38 float and 9 double kernels, a byte of 60 gives 60 % 47 = 13, RaiseToFourth, and 40
    // gives 40 - 38 = 2, the double ScaleAndOffset.
    const size_t pick = data[0] % (kernels.size() + doubleKernels.size());
    Input in;
    // Low byte first. Bytes 0x4E 0x04 are 1102 and give 1100, the largest count; 0x4F 0x04 are
    // 1103, wrap to 0 and give -2.
    in.count = static_cast<int>((data[1] | (data[2] << 8)) % 1103) - 2;
    in.offset = data[3] % 16;
    for (int i = 0; i < 3; ++i)
        in.k[i] = ScalarAt(data, 4 + 4 * i);
    // Any non-zero result of the masks becomes true: a flags byte of 5 means add and in place
    // without the envelope.
    in.add = data[16] & 1;
    in.envelope = data[16] & 2;
    in.inPlace = data[16] & 4;
    in.bytes.assign(data + 17, data + size);

    // Any level above AVX2 counts as having the AVX-512 forms.
    static const bool avx512 = GetInstructionSetLevel() > KernelLevelAvx2;
    if (!avx2) {
        // Only form 0 may run here, since the fast forms would execute instructions this processor
        // lacks. The results are dropped.
        std::vector<double> scalars;
        if (pick >= kernels.size())
            doubleKernels[pick - kernels.size()].run(0, in);
        else
            kernels[pick].run(0, in, scalars);
        return 0;
    }
    for (bool wide : {false, true}) {
        if (wide && !avx512)
            break;
        // Has to be set before the check, because Fast and the sine and cosine runs read it while
        // the kernel runs.
        g_avx512 = wide;
        if (pick >= kernels.size())
            CheckDouble(doubleKernels[pick - kernels.size()], in);
        else
            CheckFloat(kernels[pick], in);
    }
    // The flag is global and outlives this call; after a second pass it would otherwise still be
    // true.
    g_avx512 = false;
    return 0;
}
