// The compiled envelope curve over whole blocks against the per-value scalar way of the
// reference (bench/envelope_bench/reference_envelope.cpp), on the same segments.

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "bench/envelope_bench/ReferenceEnvelope.h"
#include "dsp/envelope/EnvelopeCurve.h"

namespace {

// 24 points on 0..1 cycling through the types 0 to 5 and 8 to 12.
void MakeRangeEnvelope(YEnvelope& env)
{
    // The index i % 11 runs through this table twice and then takes its first two entries again,
    // so types 0 and 1 occur three times (types 0 at i = 0, 11 and 22) and the others twice.
    static const int32_t kTypes[] = {0, 1, 2, 3, 4, 5, 8, 9, 10, 11, 12};
    env.DeleteAllPoints();
    for (int i = 0; i < 24; ++i) {
        // x reaches exactly 0 at i = 0 and 1 at i = 23, and y stays between 0.1 and 0.9. The third
        // argument changes sign from point to point, so both signs are exercised.
        EnvelopePoint p(i / 23.0, 0.5 + 0.4 * std::sin(i * 1.7), i % 2 ? 0.35 : -0.45);
        p.Type = kTypes[i % 11];
        env.AppendPoint(p);
    }
    // Called once the last point is in place and before a curve is built from the envelope.
    env.Update();
}

// 8 points on -1..1 of the smooth kinds.
void MakeAtEnvelope(YEnvelope& env)
{
    static const int32_t kTypes[] = {0, 1, 2, 3, 4, 5, 1, 0};
    // Set before any point is added, because the first one lies at x = -1.
    env.MinX = -1;
    env.DeleteAllPoints();
    for (int i = 0; i < 8; ++i) {
        // x runs from -1 at i = 0 to 1 at i = 7, which spans the whole range that SinePositions
        // produces.
        EnvelopePoint p(-1 + 2 * i / 7.0, 0.5 + 0.4 * std::cos(i * 2.1), 0.4);
        p.Type = kTypes[i];
        env.AppendPoint(p);
    }
    env.Update();
}

void BM_EnvelopeEvaluateRange(benchmark::State& state)
{
    YEnvelope env;
    MakeRangeEnvelope(env);
    EnvelopeCurve curve(&env);
    const int32_t n = int32_t(state.range(0));
    std::vector<float> out(static_cast<size_t>(n));
    for (auto _ : state) {
        // With a step of 1 / n the positions are 0, 1/8192 and so on up to 8191/8192, so x = 1
        // itself is not evaluated.
        curve.EvaluateRange(out.data(), 0, 1.0 / n, n);
        benchmark::DoNotOptimize(out.data());
        // Makes the compiler treat the written block as observed, so the stores to out cannot be
        // dropped.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_EnvelopeEvaluateRange)->Arg(8192);

void BM_EnvelopeRangeScalarLoop(benchmark::State& state)
{
    YEnvelope env;
    MakeRangeEnvelope(env);
    EnvelopeCurve curve(&env);
    const int32_t n = int32_t(state.range(0));
    std::vector<float> out(static_cast<size_t>(n));
    for (auto _ : state) {
        // The segments come from a curve built from the same envelope, so both range benchmarks
        // evaluate the same shapes and differ in the evaluation alone.
        ReferenceRange(curve.Segments.data, curve.Segments.count, out.data(), 0, 1.0 / n, n);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_EnvelopeRangeScalarLoop)->Arg(8192);

// One full sine turn: the positions rise from 0 to 1, fall to -1 and return, so they are not
// sorted and a search that only walks forward would not serve.
std::vector<float> SinePositions(int32_t n)
{
    std::vector<float> xs(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i)
        xs[size_t(i)] = float(std::sin(2 * std::numbers::pi * i / n));
    return xs;
}

void BM_EnvelopeEvaluateAt(benchmark::State& state)
{
    YEnvelope env;
    MakeAtEnvelope(env);
    EnvelopeCurve curve(&env);
    const int32_t n = int32_t(state.range(0));
    // Computed before the timed loop, so the cost of std::sin stays out of the result.
    const std::vector<float> xs = SinePositions(n);
    std::vector<float> out(static_cast<size_t>(n));
    for (auto _ : state) {
        curve.EvaluateAt(out.data(), xs.data(), n);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_EnvelopeEvaluateAt)->Arg(8192);

void BM_EnvelopeAtScalarLoop(benchmark::State& state)
{
    YEnvelope env;
    MakeAtEnvelope(env);
    EnvelopeCurve curve(&env);
    const int32_t n = int32_t(state.range(0));
    const std::vector<float> xs = SinePositions(n);
    std::vector<float> out(static_cast<size_t>(n));
    for (auto _ : state) {
        ReferenceAt(curve.Segments.data, curve.Segments.count, out.data(), xs.data(), n);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
// Uses the same n as the block version, since items per second count positions in both.
BENCHMARK(BM_EnvelopeAtScalarLoop)->Arg(8192);

}  // namespace
