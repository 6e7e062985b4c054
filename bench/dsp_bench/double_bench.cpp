// The AVX2 forms of the double, segment, interpolation and scrambler kernels against SLEEF's
// AVX2 functions and plain loops compiled with -O3 -march=x86-64-v3
// (reference_loops_double.cpp), on the same arrays in the same run. Every benchmark skips on a
// processor without AVX2 (level below 8).

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

#include "ReferenceLoopsDouble.h"
#include "DspBench.h"
#include "dsp/ByteScrambler.h"
#include "dsp/DoubleKernels.h"
#include "dsp/Interpolation.h"
#include "dsp/KernelSelect.h"
#include "dsp/SegmentKernels.h"

namespace {

using dspbench::Array;
using dspbench::Count;
using dspbench::Processed;
using dspbench::SkipWithoutAvx2;
using dspbench::Values;

// Starts with an arrow because it continues the registration that BENCHMARK(...) returns, so it
// must follow directly with no semicolon between. For arrays of one double per element, the sizes
// come to 2 KiB, 32 KiB and 8 MiB.
#define ELEMENTWISE_ARGS ->Arg(256)->Arg(4096)->Arg(1048576)
#define BLOCK_ARGS ->Arg(256)->Arg(4096)

// --- Exponential and sine with cosine ---------------------------------------------------------

void BM_ExpBufferDoubleAvx2(benchmark::State& state)
{
    // Has to stay first: the body calls the avx2 member directly, with no choice by processor
    // level, so without this return a processor lacking AVX2 would meet instructions it cannot
    // run.
    if (SkipWithoutAvx2(state))
        return;
    // The range keeps results in the normal doubles: exp(700) is about 1e304 and exp(-700) about
    // 1e-304, so no overflow or subnormal result enters the timing. BM_SleefExpdU10 passes the
    // same four arguments; change both together or the two times stop being comparable.
    const Array<double> x = Values<double>(Count(state), -700, 700, 1);
    Array<double> y(x.size());
    for (auto _ : state) {
        ExpBufferDoubleForms.avx2(y.data(), x.data(), Count(state));
        // Makes the compiler assume memory is read here, so the writes to y count as used and must
        // be finished in each iteration.
        benchmark::ClobberMemory();
    }
    Processed(state);
}
BENCHMARK(BM_ExpBufferDoubleAvx2) BLOCK_ARGS;

void BM_SleefExpdU10(benchmark::State& state)
{
    if (SkipWithoutAvx2(state))
        return;
    const Array<double> x = Values<double>(Count(state), -700, 700, 1);
    Array<double> y(x.size());
    for (auto _ : state) {
        SleefExpdU10(y.data(), x.data(), Count(state));
        benchmark::ClobberMemory();
    }
    Processed(state);
}
BENCHMARK(BM_SleefExpdU10) BLOCK_ARGS;

void BM_SinCosBufferDoubleAvx2(benchmark::State& state)
{
    if (SkipWithoutAvx2(state))
        return;
    // 200 radians span about 32 periods, so most inputs need reduction to a base interval before
    // sine and cosine can be evaluated.
    const Array<double> x = Values<double>(Count(state), -100, 100, 2);
    Array<double> s(x.size()), c(x.size());
    for (auto _ : state) {
        SinCosBufferDoubleForms.avx2(s.data(), c.data(), x.data(), Count(state));
        benchmark::ClobberMemory();
    }
    Processed(state);
}
BENCHMARK(BM_SinCosBufferDoubleAvx2) BLOCK_ARGS;

void BM_SleefSincosdU35(benchmark::State& state)
{
    if (SkipWithoutAvx2(state))
        return;
    const Array<double> x = Values<double>(Count(state), -100, 100, 2);
    Array<double> s(x.size()), c(x.size());
    for (auto _ : state) {
        SleefSincosdU35(s.data(), c.data(), x.data(), Count(state));
        benchmark::ClobberMemory();
    }
    Processed(state);
}
BENCHMARK(BM_SleefSincosdU35) BLOCK_ARGS;

// --- The two-piece power curve ----------------------------------------------------------------

// A "Double 2" segment over [0, 1] with its pieces meeting at 0.5.
const TwoPiecePowerCurve SplitCurve{{0.0, 2.0, 0.0, 0.5, 2.5, 0.4}, {-0.5, 2.0, 0.5, 0.5, 0.6, 1 / 0.6}, 0.5};

void BM_EvaluateSplitDoublePowerPointsDoubleAvx2(benchmark::State& state)
{
    if (SkipWithoutAvx2(state))
        return;
    // The inputs run across the joint at 0.5, so both pieces of the curve are used and not just
    // one.
    const Array<double> x = Values<double>(Count(state), 0, 1, 3);
    Array<double> y(x.size());
    for (auto _ : state) {
        EvaluateSplitDoublePowerPointsDoubleForms.avx2(&SplitCurve, y.data(), x.data(), Count(state));
        benchmark::ClobberMemory();
    }
    Processed(state);
}
BENCHMARK(BM_EvaluateSplitDoublePowerPointsDoubleAvx2) BLOCK_ARGS;

void BM_SleefPowdSplitCurve(benchmark::State& state)
{
    if (SkipWithoutAvx2(state))
        return;
    const Array<double> x = Values<double>(Count(state), 0, 1, 3);
    Array<double> y(x.size());
    for (auto _ : state) {
        SleefPowdSplitCurve(SplitCurve, y.data(), x.data(), Count(state));
        benchmark::ClobberMemory();
    }
    Processed(state);
}
BENCHMARK(BM_SleefPowdSplitCurve) BLOCK_ARGS;

// --- Element-wise kernels and their loops ------------------------------------------------------

void BM_NormalizeVectors2DAvx2(benchmark::State& state)
{
    if (SkipWithoutAvx2(state))
        return;
    // The count is in vectors of two doubles, so the arrays hold twice as many values while the
    // kernel still receives the vector count. The cast comes before the product, which is
    // therefore computed in size_t.
    const Array<double> v = Values<double>(2 * static_cast<size_t>(Count(state)), -10, 10, 4);
    Array<double> out(v.size());
    for (auto _ : state) {
        NormalizeVectors2DForms.avx2(out.data(), v.data(), Count(state));
        benchmark::ClobberMemory();
    }
    Processed(state);
}
BENCHMARK(BM_NormalizeVectors2DAvx2) ELEMENTWISE_ARGS;

void BM_LoopNormalizeVectors2D(benchmark::State& state)
{
    if (SkipWithoutAvx2(state))
        return;
    const Array<double> v = Values<double>(2 * static_cast<size_t>(Count(state)), -10, 10, 4);
    Array<double> out(v.size());
    for (auto _ : state) {
        LoopNormalizeVectors2D(out.data(), v.data(), Count(state));
        benchmark::ClobberMemory();
    }
    Processed(state);
}
BENCHMARK(BM_LoopNormalizeVectors2D) ELEMENTWISE_ARGS;

// One object serves the kernel, which takes its address, and the plain loop, so the two cannot
// drift apart in their shape.
const QuarticShape Quartic{-0.5, 1.5, -2.0, 0.75, 0.25, 0.1};

void BM_EvaluateQuarticPointsDoubleAvx2(benchmark::State& state)
{
    if (SkipWithoutAvx2(state))
        return;
    const Array<double> x = Values<double>(Count(state), 0, 1, 5);
    Array<double> y(x.size());
    for (auto _ : state) {
        EvaluateQuarticPointsDoubleForms.avx2(&Quartic, y.data(), x.data(), Count(state));
        benchmark::ClobberMemory();
    }
    Processed(state);
}
BENCHMARK(BM_EvaluateQuarticPointsDoubleAvx2) ELEMENTWISE_ARGS;

void BM_LoopEvaluateQuarticPointsDouble(benchmark::State& state)
{
    if (SkipWithoutAvx2(state))
        return;
    const Array<double> x = Values<double>(Count(state), 0, 1, 5);
    Array<double> y(x.size());
    for (auto _ : state) {
        LoopEvaluateQuarticPointsDouble(Quartic, y.data(), x.data(), Count(state));
        benchmark::ClobberMemory();
    }
    Processed(state);
}
BENCHMARK(BM_LoopEvaluateQuarticPointsDouble) ELEMENTWISE_ARGS;

// --- Resampling --------------------------------------------------------------------------------

constexpr double ResampleStep = 0.91875;

// A source long enough for count positions at the step, with its guard samples.
Array<float> ResampleSource(int count)
{
    // The cast drops the fraction and the 8 extra samples cover the start offset and the
    // neighbours. For 256 outputs: 256 · 0.91875 = 235.2, so n = 243, while the last position read
    // is 0.5 + 255 · 0.91875 = 234.78.
    const size_t n = static_cast<size_t>(count * ResampleStep) + 8;
    Array<float> s(n);
    for (size_t i = 0; i < n; ++i)
        s[i] = std::sin(static_cast<float>(i) * 0.01f);
    return s;
}

void BM_CubicInterpolateBufferAvx2(benchmark::State& state)
{
    if (SkipWithoutAvx2(state))
        return;
    const Array<float> source = ResampleSource(Count(state));
    // With 243 samples srcCount is 239. The kernel gets a pointer to element 1, so elements 1 to
    // 239 are the counted source, element 0 stays readable before it and elements 240 to 242 after
    // it.
    const int srcCount = static_cast<int>(source.size()) - 4;
    Array<float> out(Count(state));
    for (auto _ : state) {
        CubicInterpolateBufferForms.avx2(out.data(), Count(state), source.data() + 1, srcCount, 0.5, ResampleStep);
        benchmark::ClobberMemory();
    }
    Processed(state);
}
BENCHMARK(BM_CubicInterpolateBufferAvx2) BLOCK_ARGS;

void BM_LoopCubicResample(benchmark::State& state)
{
    if (SkipWithoutAvx2(state))
        return;
    const Array<float> source = ResampleSource(Count(state));
    Array<float> out(Count(state));
    // The same start and step as 32.32 fixed point: 2^31 is 0.5, and the step is cut to
    // 3946001203. The cut loses about 0.2 / 2^32 of a sample per output, under 1e-6 even after
    // 4096 outputs. Neither value fits a signed 32-bit integer, hence int64_t.
    const int64_t start = int64_t{1} << 31, step = static_cast<int64_t>(ResampleStep * 4294967296.0);
    for (auto _ : state) {
        // No source length is passed here, so the reads stay in bounds only because ResampleSource
        // sized the array for this count and step.
        LoopCubicResample(out.data(), Count(state), source.data() + 1, start, step);
        benchmark::ClobberMemory();
    }
    Processed(state);
}
BENCHMARK(BM_LoopCubicResample) BLOCK_ARGS;

// --- The scrambler -----------------------------------------------------------------------------

void BM_ScrambleBytesAvx2(benchmark::State& state)
{
    if (SkipWithoutAvx2(state))
        return;
    Array<uint8_t> bytes(Count(state), 0x5A);
    // Declared outside the loop and passed by address, so a key the kernel writes back carries
    // into the next iteration, as do the bytes changed in place.
    uint8_t key = ScrambleStartKey;
    for (auto _ : state) {
        ScrambleBytesForms.avx2(bytes.data(), Count(state), &key);
        benchmark::ClobberMemory();
    }
    Processed(state);
}
BENCHMARK(BM_ScrambleBytesAvx2)->Arg(65536);

void BM_LoopXorKeyPattern(benchmark::State& state)
{
    if (SkipWithoutAvx2(state))
        return;
    Array<uint8_t> bytes(Count(state), 0x5A);
    // The key table is built before the timed loop, so its cost is not measured. The first byte is
    // the start key itself; each later one adds and then XORs, and the cast wraps the result to 8
    // bits. The 65536 bytes of the run are 256 lengths of this table.
    uint8_t key[256];
    uint8_t k = ScrambleStartKey;
    for (uint8_t& b : key) {
        b = k;
        k = static_cast<uint8_t>((k + ScrambleAddend) ^ ScrambleMask);
    }
    for (auto _ : state) {
        LoopXorKeyPattern(bytes.data(), Count(state), key);
        benchmark::ClobberMemory();
    }
    Processed(state);
}
BENCHMARK(BM_LoopXorKeyPattern)->Arg(65536);

}  // namespace
