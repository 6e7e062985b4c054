// The AVX2 forms of the phase ramp, the oscillators and the cubic lookup against scalar loops
// compiled with -O3 -march=x86-64-v3 (reference_loops.cpp) that step the same accumulator and
// read the same entries, and three shape kernels against the same steps with SLEEF's functions
// and our linear lookup, at the shape view's block of 1024 samples and at 4096. Every benchmark
// skips on a processor without AVX2 (level below 8).

#include <benchmark/benchmark.h>

#include "DspBench.h"
#include "ReferenceLoops.h"
#include "dsp/OscillatorKernels.h"
#include "dsp/OscillatorKernelsTestHelpers.h"
#include "dsp/ShapeKernels.h"

namespace {

using dspbench::Array;
using dspbench::Count;
using dspbench::Processed;
using dspbench::SkipWithoutAvx2;

// Kernels receive these two values as doubles, while the scalar loops receive them converted to
// StartUnits and IncrementUnits. Over 1024 samples the phase advances by about 12.6, so a run goes
// through the periodic table many times.
constexpr double Start = 0.1;
constexpr double Increment = 0.0123;

// A periodic sine table, an output array, phases from the ramp and a parameter per sample
// rising from 0 to 1.
struct Oscillator {
    // Declared before table because table.entries will point into it. That pointer belongs to this
    // object's storage, which is why the lambdas take the Oscillator by reference.
    Array<float> storage = Array<float>(wavetable::StorageSize);
    Wavetable table{};
    Array<float> out, phase, param;
    explicit Oscillator(int count) : out(count), phase(count), param(count)
    {
        oscmodel::FillSineTable(storage.data());
        // Entry 0 is the second float of the storage, so index -1 is still a valid read for a
        // cubic lookup that needs the neighbour before its first point.
        table.entries = storage.data() + 1;
        oscmodel::PhaseRamp(phase.data(), Start, Increment, count);
        // Dividing by count - 1 makes the last value exactly 1: with 1024 samples param[1023] =
        // 1023 / 1023. The count must be at least 2, since 1 would give 0 / 0.
        for (int i = 0; i < count; ++i)
            param[i] = static_cast<float>(i) / static_cast<float>(count - 1);
    }
};

// Converted once, outside any timed loop. The accumulator is an unsigned 32-bit integer, so adding
// the increment wraps without undefined behaviour.
const uint32_t StartUnits = wavetable::PhaseToAccumulator(Start);
const uint32_t IncrementUnits = wavetable::PhaseToAccumulator(Increment);

template <typename Run>
void RunOscillator(benchmark::State& state, Run run)
{
    if (SkipWithoutAvx2(state))
        return;
    // Table, phases and parameters are built once before timing. The lambdas write only x.out, so
    // each iteration starts from the same inputs; a lambda that changed phase or param would break
    // that.
    Oscillator x(Count(state));
    for (auto _ : state) {
        run(x, Count(state));
        benchmark::ClobberMemory();
    }
    Processed(state);
}

#define OSCILLATOR_ARGS ->Arg(1024)->Arg(4096)

void BM_PhaseRampAvx2(benchmark::State& state)
{
    RunOscillator(state, [](Oscillator& x, int n) {
        // Each call begins again at Start and its result is not passed on, so iterations do equal
        // work.
        benchmark::DoNotOptimize(PhaseRampForms.avx2(x.out.data(), Start, Increment, n));
    });
}
BENCHMARK(BM_PhaseRampAvx2) OSCILLATOR_ARGS;

void BM_LoopPhaseRamp(benchmark::State& state)
{
    RunOscillator(state, [](Oscillator& x, int n) {
        benchmark::DoNotOptimize(LoopPhaseRamp(x.out.data(), StartUnits, IncrementUnits, n));
    });
}
BENCHMARK(BM_LoopPhaseRamp) OSCILLATOR_ARGS;

void BM_OscillateLinearAvx2(benchmark::State& state)
{
    RunOscillator(state, [](Oscillator& x, int n) {
        benchmark::DoNotOptimize(OscillateLinearForms.avx2(&x.table, x.out.data(), Start, Increment, n));
    });
}
BENCHMARK(BM_OscillateLinearAvx2) OSCILLATOR_ARGS;

void BM_LoopOscillateLinear(benchmark::State& state)
{
    RunOscillator(state, [](Oscillator& x, int n) {
        benchmark::DoNotOptimize(LoopOscillateLinear(x.table.entries, x.out.data(), StartUnits, IncrementUnits, n));
    });
}
BENCHMARK(BM_LoopOscillateLinear) OSCILLATOR_ARGS;

void BM_OscillateCubicAvx2(benchmark::State& state)
{
    RunOscillator(state, [](Oscillator& x, int n) {
        benchmark::DoNotOptimize(OscillateCubicForms.avx2(&x.table, x.out.data(), Start, Increment, n));
    });
}
BENCHMARK(BM_OscillateCubicAvx2) OSCILLATOR_ARGS;

void BM_LoopOscillateCubic(benchmark::State& state)
{
    RunOscillator(state, [](Oscillator& x, int n) {
        benchmark::DoNotOptimize(LoopOscillateCubic(x.table.entries, x.out.data(), StartUnits, IncrementUnits, n));
    });
}
BENCHMARK(BM_LoopOscillateCubic) OSCILLATOR_ARGS;

void BM_InterpolateWavetableCubicAvx2(benchmark::State& state)
{
    RunOscillator(state, [](Oscillator& x, int n) {
        // The phases come ready from an array, so this measures the lookup without the stepping
        // that the oscillator kernels include.
        InterpolateWavetableCubicForms.avx2(&x.table, x.out.data(), x.phase.data(), n);
    });
}
BENCHMARK(BM_InterpolateWavetableCubicAvx2) OSCILLATOR_ARGS;

void BM_LoopWavetableCubic(benchmark::State& state)
{
    RunOscillator(state,
                  [](Oscillator& x, int n) { LoopWavetableCubic(x.table.entries, x.out.data(), x.phase.data(), n); });
}
BENCHMARK(BM_LoopWavetableCubic) OSCILLATOR_ARGS;

// The shape kernels with one parameter per sample (shift 0) and the linear lookup.
void BM_RenderSCurveAvx2(benchmark::State& state)
{
    RunOscillator(state, [](Oscillator& x, int n) {
        RenderSCurveForms.avx2(&x.table, x.out.data(), x.phase.data(), x.param.data(), 0, n, false);
    });
}
BENCHMARK(BM_RenderSCurveAvx2) OSCILLATOR_ARGS;

void BM_SleefSCurveShape(benchmark::State& state)
{
    RunOscillator(state, [](Oscillator& x, int n) {
        // The curve bends the phase, so the warp must come before the lookup, which then reads the
        // warped phases from out and overwrites them with samples. Warping into out leaves x.phase
        // intact for the next iteration.
        SleefSCurveWarp(x.out.data(), x.phase.data(), x.param.data(), n);
        InterpolateWavetableLinearForms.avx2(&x.table, x.out.data(), x.out.data(), n);
    });
}
BENCHMARK(BM_SleefSCurveShape) OSCILLATOR_ARGS;

void BM_RenderPowerCurveAvx2(benchmark::State& state)
{
    RunOscillator(state, [](Oscillator& x, int n) {
        RenderPowerCurveForms.avx2(&x.table, x.out.data(), x.phase.data(), x.param.data(), 0, n, false);
    });
}
BENCHMARK(BM_RenderPowerCurveAvx2) OSCILLATOR_ARGS;

void BM_SleefPowerCurveShape(benchmark::State& state)
{
    RunOscillator(state, [](Oscillator& x, int n) {
        // The reverse order of the S-curve: the power applies to the looked-up sample, so out must
        // hold samples before SleefPowerCurve works on them in place.
        InterpolateWavetableLinearForms.avx2(&x.table, x.out.data(), x.phase.data(), n);
        SleefPowerCurve(x.out.data(), x.param.data(), n);
    });
}
BENCHMARK(BM_SleefPowerCurveShape) OSCILLATOR_ARGS;

void BM_RenderRingSineAvx2(benchmark::State& state)
{
    RunOscillator(state, [](Oscillator& x, int n) {
        RenderRingSineForms.avx2(&x.table, x.out.data(), x.phase.data(), x.param.data(), 0, n, false);
    });
}
BENCHMARK(BM_RenderRingSineAvx2) OSCILLATOR_ARGS;

void BM_SleefRingSineShape(benchmark::State& state)
{
    RunOscillator(state, [](Oscillator& x, int n) {
        // The lookup writes to out and not over the phases, because the factor step after it still
        // needs the original phase along with the parameter.
        InterpolateWavetableLinearForms.avx2(&x.table, x.out.data(), x.phase.data(), n);
        SleefRingSineFactor(x.out.data(), x.phase.data(), x.param.data(), n);
    });
}
BENCHMARK(BM_SleefRingSineShape) OSCILLATOR_ARGS;

}  // namespace
