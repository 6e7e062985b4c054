// The AVX2 forms of the float kernels against SLEEF's AVX2 functions and against plain loops
// compiled with -O3 -march=x86-64-v3 (reference_loops.cpp), on the same arrays in the same run.
// Every benchmark skips on a processor without AVX2 (level below 8).

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "DspBench.h"
#include "ReferenceLoops.h"
#include "core/ProcessorInfo.h"
#include "dsp/FloatKernels.h"
#include "dsp/KernelSelect.h"

namespace {

using dspbench::Array;
using dspbench::Count;
using dspbench::Processed;
using dspbench::SkipWithoutAvx2;

// A fixed seed makes the sequence repeatable: the same n, range and seed give the same values,
// which is how a kernel and its reference get equal input though each builds its own arrays.
Array<float> Values(size_t n, float lo, float hi, uint32_t seed)
{
    std::mt19937 random(seed);
    // The interval includes lo and excludes hi, so a positive lo guarantees strictly positive
    // input, which the logarithm and power benchmarks rely on.
    std::uniform_real_distribution<float> d(lo, hi);
    Array<float> v(n);
    for (float& x : v)
        x = d(random);
    return v;
}

// The arrays of one benchmark: two sources and two destinations of count (pairs: 2 · count).
struct Arrays {
    // Sources a and b use seeds 1 and 2, so two-input kernels do not read identical data. All four
    // arrays are made even when a benchmark uses fewer, so both sides of a comparison allocate
    // alike. With count 4096 and factor 2 each holds 8192 floats.
    Array<float> a, b, outA, outB;
    Arrays(int count, float lo, float hi, size_t factor = 1)
        : a(Values(factor * count, lo, hi, 1)), b(Values(factor * count, lo, hi, 2)), outA(factor * count),
          outB(factor * count)
    {
    }
};

// For one float per element these are 1 KiB, 16 KiB and 4 MiB per array, half the bytes that the
// same counts take in doubles.
#define ELEMENTWISE_ARGS ->Arg(256)->Arg(4096)->Arg(1048576)
#define BLOCK_ARGS ->Arg(256)->Arg(4096)

// --- Element-wise kernels and their loops ------------------------------------------------------

void BM_ScaleBufferAvx2(benchmark::State& state)
{
    if (SkipWithoutAvx2(state))
        return;
    // The output goes to outA and the source is left unchanged, so every iteration works on the
    // same input.
    Arrays x(Count(state), -1, 1);
    for (auto _ : state) {
        ScaleBufferForms.avx2(x.outA.data(), x.a.data(), Count(state), 0.75f);
        benchmark::ClobberMemory();
    }
    Processed(state);
}
BENCHMARK(BM_ScaleBufferAvx2) ELEMENTWISE_ARGS;

void BM_LoopScaleBuffer(benchmark::State& state)
{
    if (SkipWithoutAvx2(state))
        return;
    Arrays x(Count(state), -1, 1);
    for (auto _ : state) {
        LoopScaleBuffer(x.outA.data(), x.a.data(), Count(state), 0.75f);
        benchmark::ClobberMemory();
    }
    Processed(state);
}
BENCHMARK(BM_LoopScaleBuffer) ELEMENTWISE_ARGS;

void BM_AccumulateScaledAvx2(benchmark::State& state)
{
    if (SkipWithoutAvx2(state))
        return;
    // outA is not reset between iterations, so the sums carry on from one to the next. The gain of
    // 1e-6 keeps them small: with samples within ±1, a million iterations move an element by about
    // 1 at most.
    Arrays x(Count(state), -1, 1);
    for (auto _ : state) {
        AccumulateScaledForms.avx2(x.outA.data(), x.a.data(), Count(state), 1e-6f);
        benchmark::ClobberMemory();
    }
    Processed(state);
}
BENCHMARK(BM_AccumulateScaledAvx2) ELEMENTWISE_ARGS;

void BM_LoopAccumulateScaled(benchmark::State& state)
{
    if (SkipWithoutAvx2(state))
        return;
    // Range and gain match BM_AccumulateScaledAvx2, so the running sums grow at the same slow rate
    // here.
    Arrays x(Count(state), -1, 1);
    for (auto _ : state) {
        LoopAccumulateScaled(x.outA.data(), x.a.data(), Count(state), 1e-6f);
        benchmark::ClobberMemory();
    }
    Processed(state);
}
BENCHMARK(BM_LoopAccumulateScaled) ELEMENTWISE_ARGS;

void BM_MixBuffersAvx2(benchmark::State& state)
{
    if (SkipWithoutAvx2(state))
        return;
    // Both sources are read here, and the gains 0.25 and 0.75 must stay equal to those in
    // BM_LoopMixBuffers.
    Arrays x(Count(state), -1, 1);
    for (auto _ : state) {
        MixBuffersForms.avx2(x.outA.data(), x.a.data(), x.b.data(), Count(state), 0.25f, 0.75f);
        benchmark::ClobberMemory();
    }
    Processed(state);
}
BENCHMARK(BM_MixBuffersAvx2) ELEMENTWISE_ARGS;

void BM_LoopMixBuffers(benchmark::State& state)
{
    if (SkipWithoutAvx2(state))
        return;
    Arrays x(Count(state), -1, 1);
    for (auto _ : state) {
        LoopMixBuffers(x.outA.data(), x.a.data(), x.b.data(), Count(state), 0.25f, 0.75f);
        benchmark::ClobberMemory();
    }
    Processed(state);
}
BENCHMARK(BM_LoopMixBuffers) ELEMENTWISE_ARGS;

void BM_ClampBufferAvx2(benchmark::State& state)
{
    if (SkipWithoutAvx2(state))
        return;
    // Drawing from ±2 and clamping to ±1 leaves about half the samples unchanged and puts about a
    // quarter beyond each limit, so both limits take effect.
    Arrays x(Count(state), -2, 2);
    for (auto _ : state) {
        ClampBufferForms.avx2(x.outA.data(), x.a.data(), Count(state), -1.0f, 1.0f);
        benchmark::ClobberMemory();
    }
    Processed(state);
}
BENCHMARK(BM_ClampBufferAvx2) ELEMENTWISE_ARGS;

void BM_LoopClampBuffer(benchmark::State& state)
{
    if (SkipWithoutAvx2(state))
        return;
    Arrays x(Count(state), -2, 2);
    for (auto _ : state) {
        LoopClampBuffer(x.outA.data(), x.a.data(), Count(state), -1.0f, 1.0f);
        benchmark::ClobberMemory();
    }
    Processed(state);
}
BENCHMARK(BM_LoopClampBuffer) ELEMENTWISE_ARGS;

void BM_PanStereoAvx2(benchmark::State& state)
{
    if (SkipWithoutAvx2(state))
        return;
    Arrays x(Count(state), -1, 1);
    for (auto _ : state) {
        PanStereoForms.avx2(x.outA.data(), x.outB.data(), x.a.data(), x.b.data(), Count(state), 0.8f, 0.3f, 0.6f, false,
                            nullptr);
        benchmark::ClobberMemory();
    }
    Processed(state);
}
BENCHMARK(BM_PanStereoAvx2) ELEMENTWISE_ARGS;

void BM_LoopPanStereo(benchmark::State& state)
{
    if (SkipWithoutAvx2(state))
        return;
    Arrays x(Count(state), -1, 1);
    // The same gain, pan and width as the 0.8, 0.3 and 0.6 given to the kernel in
    // BM_PanStereoAvx2. Width is a plain variable handed to DoNotOptimize, which makes the
    // compiler treat it as changed; otherwise it could compute the coefficients once and move them
    // out of the loop.
    float width = 0.6f, pan = 0.3f, gain = 0.8f;
    for (auto _ : state) {
        // The coefficients of gain, pan and width, made at each call as the kernel makes them.
        benchmark::DoNotOptimize(width);
        // The factor h keeps t² + u² = 1 for any width. Width 1 gives h = 0.5, t = 1 and u = 0,
        // leaving the channels apart; width 0 gives t = u = 0.707, the same mix in both. Here
        // width 0.6 gives h = 0.606, t = 0.970 and u = 0.243.
        const float h = 0.5f / std::sqrt(0.5f * (width * width) + 0.5f), t = (width + 1) * h, u = (1 - width) * h;
        // Pan 0.3 moves that share of the left signal to the right: LL = 0.56, LR = 0.24 and RR =
        // 0.8. These formulas suit pan values from 0 to 1; a negative pan would make LR negative.
        const float LL = gain * (1 - pan), LR = gain * pan, RR = gain;
        // The width step and the pan step multiplied into one: the first pair weighs left and
        // right input for the left output, the second pair for the right output. With the values
        // above it is about 0.543, 0.136, 0.427, 0.834.
        const float matrix[4] = {t * LL, u * LL, t * LR + u * RR, u * LR + t * RR};
        LoopPanStereo(x.outA.data(), x.outB.data(), x.a.data(), x.b.data(), Count(state), matrix);
        benchmark::ClobberMemory();
    }
    Processed(state);
}
BENCHMARK(BM_LoopPanStereo) ELEMENTWISE_ARGS;

void BM_MultiplyComplexAvx2(benchmark::State& state)
{
    if (SkipWithoutAvx2(state))
        return;
    // Factor 2 makes room for a real and an imaginary part per element; the kernel is still given
    // the number of complex values, not of floats.
    Arrays x(Count(state), -1, 1, 2);
    for (auto _ : state) {
        MultiplyComplexForms.avx2(x.outA.data(), x.a.data(), x.b.data(), Count(state));
        benchmark::ClobberMemory();
    }
    Processed(state);
}
BENCHMARK(BM_MultiplyComplexAvx2) ELEMENTWISE_ARGS;

void BM_LoopMultiplyComplex(benchmark::State& state)
{
    if (SkipWithoutAvx2(state))
        return;
    Arrays x(Count(state), -1, 1, 2);
    for (auto _ : state) {
        LoopMultiplyComplex(x.outA.data(), x.a.data(), x.b.data(), Count(state));
        benchmark::ClobberMemory();
    }
    Processed(state);
}
BENCHMARK(BM_LoopMultiplyComplex) ELEMENTWISE_ARGS;

// --- Reductions, searches and the sequential kernels -------------------------------------------

void BM_FindMaximumAvx2(benchmark::State& state)
{
    if (SkipWithoutAvx2(state))
        return;
    Arrays x(Count(state), -1, 1);
    // The search writes no array, so its return value is its only effect. DoNotOptimize keeps that
    // value in use, without which the compiler could drop a call it can see through.
    for (auto _ : state)
        benchmark::DoNotOptimize(FindMaximumForms.avx2(x.a.data(), Count(state)));
    Processed(state);
}
BENCHMARK(BM_FindMaximumAvx2) ELEMENTWISE_ARGS;

void BM_LoopFindMaximum(benchmark::State& state)
{
    if (SkipWithoutAvx2(state))
        return;
    Arrays x(Count(state), -1, 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(LoopFindMaximum(x.a.data(), Count(state)));
    Processed(state);
}
BENCHMARK(BM_LoopFindMaximum) ELEMENTWISE_ARGS;

void BM_FindPeakIndexAvx2(benchmark::State& state)
{
    if (SkipWithoutAvx2(state))
        return;
    Arrays x(Count(state), -1, 1);
    // The result is not fed back and the source does not change, so each pass searches the same
    // data for the same peak.
    for (auto _ : state)
        benchmark::DoNotOptimize(FindPeakIndexForms.avx2(x.a.data(), Count(state)));
    Processed(state);
}
BENCHMARK(BM_FindPeakIndexAvx2) ELEMENTWISE_ARGS;

void BM_LoopFindPeakIndex(benchmark::State& state)
{
    if (SkipWithoutAvx2(state))
        return;
    Arrays x(Count(state), -1, 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(LoopFindPeakIndex(x.a.data(), Count(state)));
    Processed(state);
}
BENCHMARK(BM_LoopFindPeakIndex) ELEMENTWISE_ARGS;

void BM_SumBufferAvx2(benchmark::State& state)
{
    if (SkipWithoutAvx2(state))
        return;
    Arrays x(Count(state), -1, 1);
    // Values spread evenly around zero keep the running sum small: for 1048576 of them its typical
    // size is about 600, not a million.
    for (auto _ : state)
        benchmark::DoNotOptimize(SumBufferForms.avx2(x.a.data(), Count(state)));
    Processed(state);
}
BENCHMARK(BM_SumBufferAvx2) ELEMENTWISE_ARGS;

void BM_LoopSumBuffer(benchmark::State& state)
{
    if (SkipWithoutAvx2(state))
        return;
    Arrays x(Count(state), -1, 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(LoopSumBuffer(x.a.data(), Count(state)));
    Processed(state);
}
BENCHMARK(BM_LoopSumBuffer) ELEMENTWISE_ARGS;

void BM_FillRampAvx2(benchmark::State& state)
{
    if (SkipWithoutAvx2(state))
        return;
    Arrays x(Count(state), -1, 1);
    for (auto _ : state) {
        // This kernel both returns a value and fills outA, so the result goes to DoNotOptimize and
        // the array is covered by the ClobberMemory that follows.
        benchmark::DoNotOptimize(FillRampForms.avx2(x.outA.data(), Count(state), 0.25, 1e-3));
        benchmark::ClobberMemory();
    }
    Processed(state);
}
BENCHMARK(BM_FillRampAvx2) ELEMENTWISE_ARGS;

void BM_LoopFillRamp(benchmark::State& state)
{
    if (SkipWithoutAvx2(state))
        return;
    Arrays x(Count(state), -1, 1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(LoopFillRamp(x.outA.data(), Count(state), 0.25, 1e-3));
        benchmark::ClobberMemory();
    }
    Processed(state);
}
BENCHMARK(BM_LoopFillRamp) ELEMENTWISE_ARGS;

// --- Transcendental kernels against SLEEF ------------------------------------------------------

template <typename Run>
void Transcendental(benchmark::State& state, float lo, float hi, size_t factor, Run run)
{
    // The check sits in this shared body, so the lambdas below need none of their own: they run
    // only after it has passed.
    if (SkipWithoutAvx2(state))
        return;
    // The factor enlarges the arrays only; run receives the plain count, so a lambda working on
    // pairs must treat n as a number of pairs.
    Arrays x(Count(state), lo, hi, factor);
    for (auto _ : state) {
        run(x, Count(state));
        benchmark::ClobberMemory();
    }
    Processed(state);
}

void BM_ExpBufferAvx2(benchmark::State& state)
{
    // Results lie between about 4.5e-5 and 22026, far from float overflow, which exp reaches near
    // 88.7.
    Transcendental(state, -10, 10, 1, [](Arrays& x, int n) { ExpBufferForms.avx2(x.outA.data(), x.a.data(), n); });
}
BENCHMARK(BM_ExpBufferAvx2) BLOCK_ARGS;

void BM_SleefExpfU10(benchmark::State& state)
{
    Transcendental(state, -10, 10, 1, [](Arrays& x, int n) { SleefExpfU10(x.outA.data(), x.a.data(), n); });
}
BENCHMARK(BM_SleefExpfU10) BLOCK_ARGS;

void BM_LogBufferAvx2(benchmark::State& state)
{
    // The draw is even over the values, not over their logarithms, so about 99.9% of the inputs
    // are above 1. Results lie within about ±6.9.
    Transcendental(state, 1e-3f, 1e3f, 1, [](Arrays& x, int n) { LogBufferForms.avx2(x.outA.data(), x.a.data(), n); });
}
BENCHMARK(BM_LogBufferAvx2) BLOCK_ARGS;

void BM_SleefLogfU10(benchmark::State& state)
{
    Transcendental(state, 1e-3f, 1e3f, 1, [](Arrays& x, int n) { SleefLogfU10(x.outA.data(), x.a.data(), n); });
}
BENCHMARK(BM_SleefLogfU10) BLOCK_ARGS;

void BM_SinCosBufferAvx2(benchmark::State& state)
{
    // Sine goes to outA and cosine to outB in a single call; 200 radians cover about 32 periods.
    Transcendental(state, -100, 100, 1,
                   [](Arrays& x, int n) { SinCosBufferForms.avx2(x.outA.data(), x.outB.data(), x.a.data(), n); });
}
BENCHMARK(BM_SinCosBufferAvx2) BLOCK_ARGS;

void BM_SleefSincosfU35(benchmark::State& state)
{
    Transcendental(state, -100, 100, 1,
                   [](Arrays& x, int n) { SleefSincosfU35(x.outA.data(), x.outB.data(), x.a.data(), n); });
}
BENCHMARK(BM_SleefSincosfU35) BLOCK_ARGS;

void BM_PowBufferAvx2(benchmark::State& state)
{
    // A base below zero with the exponent 1.7 would have no real result, so the range starts at
    // 0.01. Results run from about 0.0004 to 2512.
    Transcendental(state, 0.01f, 100, 1,
                   [](Arrays& x, int n) { PowBufferForms.avx2(x.outA.data(), x.a.data(), n, 1.7f); });
}
BENCHMARK(BM_PowBufferAvx2) BLOCK_ARGS;

void BM_SleefPowfU10(benchmark::State& state)
{
    Transcendental(state, 0.01f, 100, 1, [](Arrays& x, int n) { SleefPowfU10(x.outA.data(), x.a.data(), n, 1.7f); });
}
BENCHMARK(BM_SleefPowfU10) BLOCK_ARGS;

void BM_ComplexPhaseAvx2(benchmark::State& state)
{
    // Each pair takes both parts from ±1, so the angles fall in all four quadrants. The input has
    // 2 · n floats for n pairs.
    Transcendental(state, -1, 1, 2, [](Arrays& x, int n) { ComplexPhaseForms.avx2(x.outA.data(), x.a.data(), n); });
}
BENCHMARK(BM_ComplexPhaseAvx2) BLOCK_ARGS;

void BM_SleefAtan2fU35(benchmark::State& state)
{
    // Reads the same pairs as BM_ComplexPhaseAvx2, since range, factor and seed agree.
    Transcendental(state, -1, 1, 2, [](Arrays& x, int n) { SleefAtan2fU35(x.outA.data(), x.a.data(), n); });
}
BENCHMARK(BM_SleefAtan2fU35) BLOCK_ARGS;

}  // namespace
