// The AVX-512 forms of the float, double, segment, interpolation, oscillator and shape kernels
// against their AVX2 forms and against SLEEF's AVX-512 functions, on the same seeded arrays in
// the same run. The forms are called directly; every AVX-512 benchmark skips below level 9,
// every AVX2 one below level 8. The SLEEF rows and our exponential, logarithm and sine rows
// report max_ulp: the largest distance in units in the last place from a double-precision
// reference over the benchmark's array.

#include "dsp/IntrinsicsAvx512.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "DspBench.h"
#include "dsp/DoubleKernels.h"
#include "dsp/FloatKernels.h"
#include "dsp/Interpolation.h"
#include "dsp/KernelSelect.h"
#include "dsp/KernelTarget.h"
#include "dsp/OscillatorKernels.h"
#include "dsp/SegmentKernels.h"
#include "dsp/ShapeKernels.h"

// SLEEF declares its AVX-512 entry points only where the compiler targets AVX-512; this file is
// compiled for the baseline, so they are declared here with the AVX-512 calling convention.
extern "C" {
// Sleef_sincosf16_u35avx512f returns this struct by value: SleefSincosf16 stores x as the sine and
// y as the cosine. C linkage carries no type information, so neither the compiler nor the linker
// would notice if the member order stopped matching the library's.
typedef struct {
    __m512 x, y;
} SleefFloat16Pair;
// The double counterpart, with 8 lanes to a vector: x is the sine and y the cosine, as
// SleefSincosd8 unpacks them.
typedef struct {
    __m512d x, y;
} SleefDouble8Pair;
// In SLEEF's names u10 stands for an error bound of 1.0 ULP and u35 for 3.5, so the max_ulp of the
// sine rows is to be read against a looser bound than that of the exponential, logarithm and power
// rows.
DSP_AVX512 __m512 Sleef_expf16_u10avx512f(__m512);
DSP_AVX512 __m512 Sleef_logf16_u10avx512f(__m512);
DSP_AVX512 __m512 Sleef_powf16_u10avx512f(__m512, __m512);
DSP_AVX512 SleefFloat16Pair Sleef_sincosf16_u35avx512f(__m512);
DSP_AVX512 __m512d Sleef_expd8_u10avx512f(__m512d);
DSP_AVX512 SleefDouble8Pair Sleef_sincosd8_u35avx512f(__m512d);
}

namespace {

using dspbench::Array;
using dspbench::Count;
using dspbench::Processed;
using dspbench::SkipBelow;
using dspbench::Values;

// Units in the last place of float or double between value and the exact reference.
double UlpsFrom(float value, double exact)
{
    // NaN compares unequal to itself, so without this test a NaN that agrees with the reference
    // would reach the last line and count as INFINITY.
    if (std::isnan(value) && std::isnan(exact))
        return 0;
    // The rounded reference serves to find the spacing of floats there; the distance itself is
    // taken from the unrounded one, so a correctly rounded result scores up to 0.5, not 0. Near
    // 1.0 the spacing is 2^-23, about 1.19e-7, and a result one float above an exact 1.0 scores 1.
    const float rounded = static_cast<float>(exact);
    const double ulp = std::nextafter(std::fabs(rounded), INFINITY) - std::fabs(rounded);
    // The spacing is not finite when the reference rounds to the largest float or to infinity. An
    // exact 1e39, for example, becomes infinity as a float: a result of infinity then scores 0 and
    // anything else INFINITY.
    return std::isfinite(ulp) && ulp > 0 ? std::fabs(value - exact) / ulp : (value == rounded ? 0 : INFINITY);
}

// The overload is picked by the pair of types: the float references return double, the double ones
// long double. A float result with a long double reference would be ambiguous and not compile.
double UlpsFrom(double value, long double exact)
{
    if (std::isnan(value) && std::isnan(exact))
        return 0;
    // As in the float form, the spacing comes from the rounded reference, while the subtraction
    // below runs in long double and keeps whatever extra digits that type has.
    const double rounded = static_cast<double>(exact);
    const double ulp = std::nextafter(std::fabs(rounded), INFINITY) - std::fabs(rounded);
    return std::isfinite(ulp) && ulp > 0 ? static_cast<double>(std::fabs(value - exact) / ulp)
                                         : (value == rounded ? 0 : INFINITY);
}

// Reads the arrays as the last timed pass left them, after the loop, so the slow reference
// functions cost no measured time. It pairs in[i] with out[i], which makes out.size() >= in.size()
// a precondition.
template <typename T, typename Exact>
void ReportMaxUlp(benchmark::State& state, const Array<T>& in, const Array<T>& out, Exact exact)
{
    double worst = 0;
    for (size_t i = 0; i < in.size(); ++i)
        worst = std::max(worst, UlpsFrom(out[i], exact(in[i])));
    // A counter set without flags is printed as it stands, not divided by time or iterations.
    state.counters["max_ulp"] = worst;
}

// One benchmark of dst = f(src) on count seeded floats (pairs: 2 · count).
template <typename Run, typename Exact>
void FloatArray(benchmark::State& state, int level, double lo, double hi, bool logarithmic, Run run, Exact exact,
                size_t factor = 1)
{
    // This comes before the arrays are made because it also sets the slot count back to 0: in, out
    // and second then start 0, 1,088 and 2,176 bytes into their first pages. Returning here also
    // keeps ReportMaxUlp from judging an output that no kernel wrote.
    if (SkipBelow(state, level))
        return;
    // The seed is the same for all callers, so rows with equal range, spacing and count work on
    // identical inputs and their max_ulp values can be compared. With factor 2 and a count of 256
    // this makes 512 floats.
    const Array<float> in = Values<float>(factor * Count(state), lo, hi, 1, logarithmic);
    // second receives the cosines of the sine-cosine rows. It is allocated for the other rows too,
    // and its contents do not enter max_ulp, which looks at out alone.
    Array<float> out(Count(state)), second(Count(state));
    for (auto _ : state) {
        run(out.data(), second.data(), in.data(), Count(state));
        // Each pass writes the same results to the same place; the clobber makes the compiler
        // treat them as read, so that the stores of a pass do not count as dead.
        benchmark::ClobberMemory();
    }
    Processed(state);
    // With factor 2 the input is twice as long as out, and ReportMaxUlp, which runs to in.size(),
    // would read past the end of out. The test is made at run time, so the call is compiled for
    // those rows as well and needs an exact of a fitting type.
    if (factor == 1)
        ReportMaxUlp(state, in, out, exact);
}

// The double counterpart of FloatArray, without logarithmic draws or pairs: run has to write one
// output for each input, since the error is reported unconditionally.
template <typename Run, typename Exact>
void DoubleArray(benchmark::State& state, int level, double lo, double hi, Run run, Exact exact)
{
    if (SkipBelow(state, level))
        return;
    // Made before out and second, as in FloatArray, so that input and outputs keep the same places
    // in their pages for our kernels and SLEEF's.
    const Array<double> in = Values<double>(Count(state), lo, hi, 1);
    Array<double> out(Count(state)), second(Count(state));
    for (auto _ : state) {
        run(out.data(), second.data(), in.data(), Count(state));
        benchmark::ClobberMemory();
    }
    Processed(state);
    ReportMaxUlp(state, in, out, exact);
}

constexpr int Avx2 = KernelLevelAvx2;
// SkipBelow tells the two sets of forms apart by this step of one: a level above KernelLevelAvx2
// gets the AVX-512 message.
constexpr int Avx512 = KernelLevelAvx2 + 1;
// A float on purpose of the comparison: the nearest float to 1.37 is about 1.3700000048, the
// kernels raise to that power, and ExactPow widens the same float. A reference using the double
// 1.37 would charge the difference to the kernels.
constexpr float PowExponent = 1.37f;

// A double carries 29 more significand bits than a float, so the rounding of these references is
// negligible beside the errors they measure.
const auto ExactExp = [](float x) { return std::exp(static_cast<double>(x)); };
const auto ExactLog = [](float x) { return std::log(static_cast<double>(x)); };
const auto ExactSin = [](float x) { return std::sin(static_cast<double>(x)); };
const auto ExactPow = [](float x) { return std::pow(static_cast<double>(x), static_cast<double>(PowExponent)); };
// The cast selects the long double overloads of std::exp and std::sin, and the long double result
// in turn selects the second UlpsFrom.
const auto ExactExpDouble = [](double x) { return std::exp(static_cast<long double>(x)); };
const auto ExactSinDouble = [](double x) { return std::sin(static_cast<long double>(x)); };
// Fills the Exact parameter of the ComplexPhase rows. It is not called there, because they pass
// factor 2, but it must take a float and return double for ReportMaxUlp to compile.
const auto NoExact = [](float) { return 0.0; };

// The leading arrow lets the list follow BENCHMARK(...) directly. The counts are multiples of 16,
// which the SLEEF loops below rely on: at a count of 100 they would stop after 96, and max_ulp
// would compare the last 4 outputs, still zero from the vector, with the reference.
#define BLOCK_ARGS ->Arg(64)->Arg(256)->Arg(4096)
// The added count of 1,048,576 makes each float array 4 MiB, so the time of that row includes a
// good deal of memory traffic.
#define ELEMENTWISE_ARGS ->Arg(64)->Arg(256)->Arg(4096)->Arg(1048576)

// --- SLEEF's AVX-512 functions over whole groups of 16 or 8 ------------------------------------

DSP_AVX512 void SleefExpf16(float* dst, const float* src, int count)
{
    // Whole groups only; a remainder of up to 15 elements is left unwritten. The loads accept any
    // address, but Arrays start at multiples of 1,088 bytes, which is 17 · 64, so here no load or
    // store straddles a cache line.
    for (int i = 0; i + 16 <= count; i += 16)
        _mm512_storeu_ps(dst + i, Sleef_expf16_u10avx512f(_mm512_loadu_ps(src + i)));
}

DSP_AVX512 void SleefLogf16(float* dst, const float* src, int count)
{
    for (int i = 0; i + 16 <= count; i += 16)
        _mm512_storeu_ps(dst + i, Sleef_logf16_u10avx512f(_mm512_loadu_ps(src + i)));
}

DSP_AVX512 void SleefPowf16(float* dst, const float* src, int count, float exponent)
{
    // Spread over the 16 lanes once, outside the loop, since SLEEF's power function takes a vector
    // of exponents.
    const __m512 e = _mm512_set1_ps(exponent);
    for (int i = 0; i + 16 <= count; i += 16)
        _mm512_storeu_ps(dst + i, Sleef_powf16_u10avx512f(_mm512_loadu_ps(src + i), e));
}

// One call yields both results, so sinOut and cosOut must each have room for count floats even if
// the caller looks at the sine alone.
DSP_AVX512 void SleefSincosf16(float* sinOut, float* cosOut, const float* src, int count)
{
    for (int i = 0; i + 16 <= count; i += 16) {
        const SleefFloat16Pair r = Sleef_sincosf16_u35avx512f(_mm512_loadu_ps(src + i));
        _mm512_storeu_ps(sinOut + i, r.x);
        _mm512_storeu_ps(cosOut + i, r.y);
    }
}

DSP_AVX512 void SleefExpd8(double* dst, const double* src, int count)
{
    // Groups of 8, as a 512-bit vector holds half as many doubles as floats; a count of 64 takes 8
    // calls.
    for (int i = 0; i + 8 <= count; i += 8)
        _mm512_storeu_pd(dst + i, Sleef_expd8_u10avx512f(_mm512_loadu_pd(src + i)));
}

DSP_AVX512 void SleefSincosd8(double* sinOut, double* cosOut, const double* src, int count)
{
    for (int i = 0; i + 8 <= count; i += 8) {
        const SleefDouble8Pair r = Sleef_sincosd8_u35avx512f(_mm512_loadu_pd(src + i));
        _mm512_storeu_pd(sinOut + i, r.x);
        _mm512_storeu_pd(cosOut + i, r.y);
    }
}

// --- Float transcendental kernels ----------------------------------------------------------------

#define FLOAT_PAIR(Kernel, Lo, Hi, Logarithmic, Exact, Call)                                                           \
    void BM_##Kernel##Avx512(benchmark::State& state)                                                                  \
    {                                                                                                                  \
        const auto fn = Kernel##Forms.avx512;                                                                          \
        FloatArray(                                                                                                    \
            state, Avx512, Lo, Hi, Logarithmic,                                                                        \
            [fn](float* out, [[maybe_unused]] float* second, const float* in, int n) { Call; }, Exact);                \
    }                                                                                                                  \
    BENCHMARK(BM_##Kernel##Avx512) BLOCK_ARGS;                                                                         \
    void BM_##Kernel##Avx2Twin(benchmark::State& state)                                                                \
    {                                                                                                                  \
        const auto fn = Kernel##Forms.avx2;                                                                            \
        FloatArray(                                                                                                    \
            state, Avx2, Lo, Hi, Logarithmic,                                                                          \
            [fn](float* out, [[maybe_unused]] float* second, const float* in, int n) { Call; }, Exact);                \
    }                                                                                                                  \
    BENCHMARK(BM_##Kernel##Avx2Twin) BLOCK_ARGS

// exp(80) is about 5.5e34 and exp(-80) about 1.8e-35, both normal floats, so overflow and
// subnormal results stay out of the timing and of max_ulp. The last argument is pasted into a
// lambda and may use fn, out, second, in and n.
FLOAT_PAIR(ExpBuffer, -80, 80, false, ExactExp, fn(out, in, n));
// Drawn evenly in the logarithm, the inputs cover all 60 decades; an even draw would put about
// nine in ten of them above 1e29.
FLOAT_PAIR(LogBuffer, 1e-30, 1e30, true, ExactLog, fn(out, in, n));
// The range spans about 32 periods of the sine, so most inputs have to be reduced first. ExactSin
// checks out; the cosines in second are timed but not checked.
FLOAT_PAIR(SinCosBuffer, -100, 100, false, ExactSin, fn(out, second, in, n));
// The bases are positive, so the power is real, and the results run from about 7.8e-5 to 12,900,
// well inside the range of float.
FLOAT_PAIR(PowBuffer, 1e-3, 1e3, true, ExactPow, fn(out, in, n, PowExponent));

// Uses the range and draw of the ExpBuffer rows, and so their inputs. To keep the rows comparable,
// a change to the range there has to be made here too; the same holds for the other SLEEF rows and
// their kernels.
void BM_SleefExpf16U10(benchmark::State& state)
{
    FloatArray(
        state, Avx512, -80, 80, false, [](float* out, float*, const float* in, int n) { SleefExpf16(out, in, n); },
        ExactExp);
}
BENCHMARK(BM_SleefExpf16U10) BLOCK_ARGS;

void BM_SleefLogf16U10(benchmark::State& state)
{
    FloatArray(
        state, Avx512, 1e-30, 1e30, true, [](float* out, float*, const float* in, int n) { SleefLogf16(out, in, n); },
        ExactLog);
}
BENCHMARK(BM_SleefLogf16U10) BLOCK_ARGS;

// The lambda hands on second, so SLEEF stores its cosines as our kernel does, and both rows do the
// same work.
void BM_SleefSincosf16U35(benchmark::State& state)
{
    FloatArray(
        state, Avx512, -100, 100, false,
        [](float* out, float* second, const float* in, int n) { SleefSincosf16(out, second, in, n); }, ExactSin);
}
BENCHMARK(BM_SleefSincosf16U35) BLOCK_ARGS;

void BM_SleefPowf16U10(benchmark::State& state)
{
    FloatArray(
        state, Avx512, 1e-3, 1e3, true,
        [](float* out, float*, const float* in, int n) { SleefPowf16(out, in, n, PowExponent); }, ExactPow);
}
BENCHMARK(BM_SleefPowf16U10) BLOCK_ARGS;

// ComplexPhase on count pairs.
void BM_ComplexPhaseAvx512(benchmark::State& state)
{
    // The 2 makes the input 2 · n floats for n phases. Both parts of a pair run from -1 to 1, so
    // the points fall in all four quadrants. Items are counted in pairs, not floats.
    FloatArray(
        state, Avx512, -1, 1, false,
        [](float* out, float*, const float* in, int n) { ComplexPhaseForms.avx512(out, in, n); }, NoExact, 2);
}
BENCHMARK(BM_ComplexPhaseAvx512) BLOCK_ARGS;

void BM_ComplexPhaseAvx2Twin(benchmark::State& state)
{
    FloatArray(
        state, Avx2, -1, 1, false,
        [](float* out, float*, const float* in, int n) { ComplexPhaseForms.avx2(out, in, n); }, NoExact, 2);
}
BENCHMARK(BM_ComplexPhaseAvx2Twin) BLOCK_ARGS;

// --- Float element-wise kernels and searches ---------------------------------------------------

template <typename Run>
void FloatKernel(benchmark::State& state, int level, Run run)
{
    if (SkipBelow(state, level))
        return;
    const int n = Count(state);
    // The declarators are initialised from left to right, so a, b, outA and outB take the four
    // places 0, 1,088, 2,176 and 3,264. All four are made whatever the kernel uses, and the two
    // seeds keep a and b from being equal.
    Array<float> a = Values<float>(n, -1, 1, 1), b = Values<float>(n, -1, 1, 2), outA(n), outB(n);
    for (auto _ : state) {
        run(outA.data(), outB.data(), a.data(), b.data(), n);
        benchmark::ClobberMemory();
    }
    Processed(state);
}

// Call is pasted into the lambda and sees fn, outA, outB, a, b and n; the parameters are marked
// maybe_unused because calls differ in which they need. Taking fn from the Forms object names the
// form outright, so the row does not depend on which one the library would choose.
#define FLOAT_KERNEL_PAIR(Kernel, Call)                                                                                \
    void BM_##Kernel##Avx512(benchmark::State& state)                                                                  \
    {                                                                                                                  \
        const auto fn = Kernel##Forms.avx512;                                                                          \
        FloatKernel(state, Avx512,                                                                                     \
                    [fn]([[maybe_unused]] float* outA, [[maybe_unused]] float* outB, [[maybe_unused]] const float* a,  \
                         [[maybe_unused]] const float* b, int n) { Call; });                                           \
    }                                                                                                                  \
    BENCHMARK(BM_##Kernel##Avx512) ELEMENTWISE_ARGS;                                                                   \
    void BM_##Kernel##Avx2Twin(benchmark::State& state)                                                                \
    {                                                                                                                  \
        const auto fn = Kernel##Forms.avx2;                                                                            \
        FloatKernel(state, Avx2,                                                                                       \
                    [fn]([[maybe_unused]] float* outA, [[maybe_unused]] float* outB, [[maybe_unused]] const float* a,  \
                         [[maybe_unused]] const float* b, int n) { Call; });                                           \
    }                                                                                                                  \
    BENCHMARK(BM_##Kernel##Avx2Twin) ELEMENTWISE_ARGS

FLOAT_KERNEL_PAIR(PanStereo, fn(outA, outB, a, b, n, 0.8f, 0.3f, 0.6f, false, nullptr));
FLOAT_KERNEL_PAIR(AccumulateProduct, fn(outA, a, b, n));
// The searches return their result and are given no output array, so clobbering memory would not
// mark it as used; DoNotOptimize does.
FLOAT_KERNEL_PAIR(FindPeak, benchmark::DoNotOptimize(fn(a, n)));
FLOAT_KERNEL_PAIR(FindPeakIndex, benchmark::DoNotOptimize(fn(a, n)));

// --- Double kernels --------------------------------------------------------------------------------

#define DOUBLE_PAIR(Kernel, Lo, Hi, Exact, Call, Args)                                                                 \
    void BM_##Kernel##Avx512(benchmark::State& state)                                                                  \
    {                                                                                                                  \
        const auto fn = Kernel##Forms.avx512;                                                                          \
        DoubleArray(                                                                                                   \
            state, Avx512, Lo, Hi,                                                                                     \
            [fn](double* out, [[maybe_unused]] double* second, const double* in, int n) { Call; }, Exact);             \
    }                                                                                                                  \
    BENCHMARK(BM_##Kernel##Avx512) Args;                                                                               \
    void BM_##Kernel##Avx2Twin(benchmark::State& state)                                                                \
    {                                                                                                                  \
        const auto fn = Kernel##Forms.avx2;                                                                            \
        DoubleArray(                                                                                                   \
            state, Avx2, Lo, Hi,                                                                                       \
            [fn](double* out, [[maybe_unused]] double* second, const double* in, int n) { Call; }, Exact);             \
    }                                                                                                                  \
    BENCHMARK(BM_##Kernel##Avx2Twin) Args

// exp(700) is about 1.0e304 and exp(-700) about 9.9e-305, which keeps the results within the
// normal doubles.
DOUBLE_PAIR(ExpBufferDouble, -700, 700, ExactExpDouble, fn(out, in, n), BLOCK_ARGS);
DOUBLE_PAIR(SinCosBufferDouble, -100, 100, ExactSinDouble, fn(out, second, in, n), BLOCK_ARGS);

void BM_SleefExpd8U10(benchmark::State& state)
{
    DoubleArray(
        state, Avx512, -700, 700, [](double* out, double*, const double* in, int n) { SleefExpd8(out, in, n); },
        ExactExpDouble);
}
BENCHMARK(BM_SleefExpd8U10) BLOCK_ARGS;

void BM_SleefSincosd8U35(benchmark::State& state)
{
    DoubleArray(
        state, Avx512, -100, 100,
        [](double* out, double* second, const double* in, int n) { SleefSincosd8(out, second, in, n); },
        ExactSinDouble);
}
BENCHMARK(BM_SleefSincosd8U35) BLOCK_ARGS;

// NormalizeVectors2D on count vectors (2 · count doubles).
template <typename Fn>
void Normalize(benchmark::State& state, int level, Fn fn)
{
    if (SkipBelow(state, level))
        return;
    // The count is widened before it is doubled. At 1,048,576 vectors the input and the output
    // hold 2,097,152 doubles each, 16 MiB.
    const Array<double> in = Values<double>(2 * static_cast<size_t>(Count(state)), -1e3, 1e3, 1);
    Array<double> out(in.size());
    for (auto _ : state) {
        // The third argument counts vectors, not doubles, and Processed likewise reports vectors
        // per second.
        fn(out.data(), in.data(), Count(state));
        benchmark::ClobberMemory();
    }
    Processed(state);
}

void BM_NormalizeVectors2DAvx512(benchmark::State& state)
{
    Normalize(state, Avx512, NormalizeVectors2DForms.avx512);
}
BENCHMARK(BM_NormalizeVectors2DAvx512) ELEMENTWISE_ARGS;

void BM_NormalizeVectors2DAvx2Twin(benchmark::State& state)
{
    Normalize(state, Avx2, NormalizeVectors2DForms.avx2);
}
BENCHMARK(BM_NormalizeVectors2DAvx2Twin) ELEMENTWISE_ARGS;

// --- Segment, interpolation and oscillator kernels ------------------------------------------------

// A pair of benchmarks of one kernel, its AVX-512 form and its AVX2 twin: Setup declares what the
// calls use (n is the count), Call calls fn once.
#define KERNEL_PAIR(Kernel, Args, Setup, Call)                                                                         \
    template <typename Fn>                                                                                             \
    void Run##Kernel(benchmark::State& state, int level, Fn fn)                                                        \
    {                                                                                                                  \
        if (SkipBelow(state, level))                                                                                   \
            return;                                                                                                    \
        [[maybe_unused]] const int n = Count(state);                                                                   \
        Setup;                                                                                                         \
        for (auto _ : state) {                                                                                         \
            Call;                                                                                                      \
            benchmark::ClobberMemory();                                                                                \
        }                                                                                                              \
        Processed(state);                                                                                              \
    }                                                                                                                  \
    void BM_##Kernel##Avx512(benchmark::State& state)                                                                  \
    {                                                                                                                  \
        Run##Kernel(state, Avx512, Kernel##Forms.avx512);                                                              \
    }                                                                                                                  \
    BENCHMARK(BM_##Kernel##Avx512) Args;                                                                               \
    void BM_##Kernel##Avx2Twin(benchmark::State& state)                                                                \
    {                                                                                                                  \
        Run##Kernel(state, Avx2, Kernel##Forms.avx2);                                                                  \
    }                                                                                                                  \
    BENCHMARK(BM_##Kernel##Avx2Twin) Args

#define OSCILLATOR_ARGS ->Arg(64)->Arg(1024)->Arg(4096)

// Serves twice: alone in the EvaluateDoublePowerPoints rows and as the first piece of BenchCurve,
// which copies it and so has to be defined after it. These initialisers go by position, so a
// member inserted in one of the structs would shift the values.
const PowerCurvePiece BenchPiece{0.1, 0.9, -0.25, 1.5, 1.37, 0.8};
const TwoPiecePowerCurve BenchCurve{BenchPiece, {-0.2, 1.1, 0.5, -1.25, 2.2, 0.6}, 0.45};
const CubicShape BenchCubic{0.3, -0.7, 0.25, -1.1};
const SinesShape BenchSines{1.0, 0.0, 0.1, 0.8, 0.0, 9.5};
const StairsShape BenchStairs{1.0, 0.0, -0.5, 0.125, 8.0, 0.2};

// Setup and Call are macro arguments: commas inside parentheses are fine, but one between template
// arguments would split them. Setup runs after SkipBelow and outside the timed loop.
KERNEL_PAIR(EvaluateSplitDoublePowerPoints, BLOCK_ARGS, const Array<float> x = Values<float>(n, 0, 1, 3);
            Array<float> out(n), fn(&BenchCurve, out.data(), x.data(), n));
// Seed 3 again: Values draws in double and then converts, so the float rows above use these same
// points rounded to float.
KERNEL_PAIR(EvaluateSplitDoublePowerPointsDouble, BLOCK_ARGS, const Array<double> x = Values<double>(n, 0, 1, 3);
            Array<double> out(n), fn(&BenchCurve, out.data(), x.data(), n));
KERNEL_PAIR(EvaluateDoublePowerPoints, BLOCK_ARGS, const Array<float> x = Values<float>(n, 0, 1, 4);
            Array<float> out(n), fn(&BenchPiece, out.data(), x.data(), n));
KERNEL_PAIR(EvaluateCubicPointsDouble, BLOCK_ARGS, const Array<double> x = Values<double>(n, 0, 1, 5);
            Array<double> out(n), fn(&BenchCubic, out.data(), x.data(), n));
KERNEL_PAIR(EvaluateSinesPointsDouble, BLOCK_ARGS, const Array<double> x = Values<double>(n, 0, 1, 6);
            Array<double> out(n), fn(&BenchSines, out.data(), x.data(), n));
// There is no input array; the call passes 0.0 and 1.0 / n instead, 0.015625 at a count of 64. The
// 1.0 matters, as 1 / n in integers would be 0.
KERNEL_PAIR(EvaluateStairsRamp, BLOCK_ARGS, Array<float> out(n), fn(&BenchStairs, out.data(), 0.0, 1.0 / n, n));
// The pointer skips one float, so src[-1] is readable, and the buffer goes on past the 2n + 4
// floats the call names. At n = 64 it has 136: one before, 132 named and three after.
KERNEL_PAIR(CubicInterpolateBuffer, BLOCK_ARGS, const Array<float> src = Values<float>(2 * n + 8, -1, 1, 7);
            Array<float> out(n), fn(out.data(), n, src.data() + 1, 2 * n + 4, 0.3, 1.37));

// One cycle of a sine in the 8195 floats of a wavetable with its guards.
struct SineTable {
    Array<float> storage = Array<float>(wavetable::StorageSize);
    // Its entries pointer leads into storage, so a copied SineTable would still point into the
    // original's array; the benchmarks build it in place and pass its address.
    Wavetable table{};
    SineTable()
    {
        // Entry 0 lies one float into the storage, which leaves room for a guard at entries[-1],
        // where a cubic lookup at entry 0 reads its left neighbour.
        float* entries = storage.data() + 1;
        // Stops short of k = Size, where the sine would repeat entry 0: that place belongs to the
        // guards. A quarter of the way through the table the entry is 1.
        for (int k = 0; k < wavetable::Size; ++k)
            entries[k] = static_cast<float>(std::sin(6.283185307179586 * k / wavetable::Size));
        // Called once the entries are filled, since periodic guards continue the cycle with values
        // taken from the table itself.
        wavetable::SetPeriodicGuards(entries);
        table.entries = entries;
    }
};

// The returned value is kept alive but not fed back, so each pass starts from 0.3 and does the
// same work.
KERNEL_PAIR(PhaseRamp, OSCILLATOR_ARGS, Array<float> out(n), benchmark::DoNotOptimize(fn(out.data(), 0.3, 0.0123, n)));
KERNEL_PAIR(OscillateLinear, OSCILLATOR_ARGS, const SineTable t;
            Array<float> out(n), benchmark::DoNotOptimize(fn(&t.table, out.data(), 0.3, 0.0123, n)));
KERNEL_PAIR(OscillateCubic, OSCILLATOR_ARGS, const SineTable t;
            Array<float> out(n), benchmark::DoNotOptimize(fn(&t.table, out.data(), 0.3, 0.0123, n)));
// The phases are random, so successive lookups jump about the table, while the OscillateCubic rows
// pass a fixed start and increment.
KERNEL_PAIR(InterpolateWavetableCubic, OSCILLATOR_ARGS, const SineTable t;
            const Array<float> phases = Values<float>(n, 0, 1, 8);
            Array<float> out(n), fn(&t.table, out.data(), phases.data(), n));

// The shape kernels with one parameter per sample (shift 0) and the linear lookup.
KERNEL_PAIR(RenderPower, OSCILLATOR_ARGS, const SineTable t; const Array<float> phases = Values<float>(n, 0, 1, 9);
            const Array<float> params = Values<float>(n, 0, 1, 10);
            Array<float> out(n), fn(&t.table, out.data(), phases.data(), params.data(), 0, n, false));
// Phases and parameters have seeds of their own, so the two are not correlated. Table, phases,
// params and out fill the four places within a page; a fifth array would start at offset 0 again,
// like the table.
KERNEL_PAIR(RenderRingSine, OSCILLATOR_ARGS, const SineTable t; const Array<float> phases = Values<float>(n, 0, 1, 11);
            const Array<float> params = Values<float>(n, 0, 1, 12);
            Array<float> out(n), fn(&t.table, out.data(), phases.data(), params.data(), 0, n, false));
KERNEL_PAIR(RenderPowerCurve, OSCILLATOR_ARGS, const SineTable t;
            const Array<float> phases = Values<float>(n, 0, 1, 13);
            const Array<float> params = Values<float>(n, 0, 1, 14);
            Array<float> out(n), fn(&t.table, out.data(), phases.data(), params.data(), 0, n, false));
// The order of the declarations in Setup decides which place each array gets, so keep it the same
// as in the other shape rows if their times are to be compared.
KERNEL_PAIR(RenderMirrorCrossfade, OSCILLATOR_ARGS, const SineTable t;
            const Array<float> phases = Values<float>(n, 0, 1, 15);
            const Array<float> params = Values<float>(n, 0, 1, 16);
            Array<float> out(n), fn(&t.table, out.data(), phases.data(), params.data(), 0, n, false));

}  // namespace
