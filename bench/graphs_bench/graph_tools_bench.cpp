// The envelope tools' computations against plain references doing the same arithmetic.
//
// BM_LevelAnalysis/600 vs BM_PeakScanReference/600: ten minutes of 48 kHz mono (seeded noise
// under a slow sine) analysed with Detail 10 ms, 60,000 windows: ours replaces an envelope's
// points by the window peaks (the peak kernel per window, one point appended per window, the
// scaling, the sort and the update); the reference takes the largest std::fabs of each window in
// a plain loop and scales the 60,000 values.
// BM_ExpressionToolEvaluate/256 vs BM_MuparserSample/256: "ln(x^3 + 1) - sin(x*x)" parsed and
// sampled at 256 even x values over 0..1: ours through the expression tool's rebuild (parse,
// sample, clamp, replace the envelope's points, sort, update, the change notice); muparser
// parses the formula and evaluates its byte code into an array.

#include <benchmark/benchmark.h>
#include <muParser.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "audio/YSampleBuffer.h"
#include "audio/graphs/YSampleLevelAnalyzer.h"
#include "controls/standard/YEdit.h"
#include "dsp/envelope/YEnvelope.h"
#include "graphs/envelopegraph/EnvelopeGraph.h"
#include "graphs/tools/GraphExpressionDialog.h"
#include "windows/dialogs/EditDialogs.h"

// graphs_bench.cpp: the program's headless GUI window.
YControl& GraphsBenchWindow();

namespace {

constexpr int32_t Rate = 48000;
constexpr double Detail = 0.01;
constexpr const char* Formula = "ln(x^3 + 1) - sin(x*x)";

// Mono seeded noise under a slow sine, the same for every run.
YSampleBuffer& MonoSignalOf(int32_t seconds)
{
    static int32_t made = -1;
    static YSampleBuffer buffer;
    if (made != seconds) {
        const int32_t frames = seconds * Rate;
        buffer.Configure(1, Rate, frames, false);
        float* samples = buffer.GetChannel(0);
        uint32_t state = 0x9E3779B9u;
        for (int32_t k = 0; k < frames; ++k) {
            state = state * 1664525u + 1013904223u;
            const float noise = float(int32_t(state) >> 8) * (1.0f / 8388608.0f);
            samples[k] = 0.6f * std::sin(float(k) * (6.2831853f * 0.5f / Rate)) + 0.3f * noise;
        }
        made = seconds;
    }
    return buffer;
}

void BM_LevelAnalysis(benchmark::State& state)
{
    const YSampleBuffer& sample = MonoSignalOf(int32_t(state.range(0)));
    const double seconds = double(state.range(0));
    YEnvelope envelope;
    for (auto _ : state) {
        ReplaceByLevels(envelope, sample, 0, seconds, Detail, YSampleLevelAnalyzer::MaximumPoints);
        benchmark::DoNotOptimize(envelope.GetPoint(envelope.GetPointCount() - 1).y);
    }
    state.counters["points"] = double(envelope.GetPointCount());
    state.SetBytesProcessed(state.iterations() * int64_t(sample.frames) * int64_t(sizeof(float)));
}
BENCHMARK(BM_LevelAnalysis)->Arg(600)->Unit(benchmark::kMillisecond);

void BM_PeakScanReference(benchmark::State& state)
{
    const YSampleBuffer& sample = MonoSignalOf(int32_t(state.range(0)));
    const float* s = sample.GetChannel(0);
    const int64_t frames = sample.frames;
    const int64_t window = std::lrint(Rate * Detail);
    const int64_t end = frames - 1;  // the analyser's last frame index
    std::vector<double> levels(size_t((end + window - 1) / window));
    for (auto _ : state) {
        float peak = 0;
        size_t n = 0;
        for (int64_t m = 0; m < end; m += window) {
            const int64_t stop = std::min(frames, m + window);
            float v = 0;
            for (int64_t i = m; i < stop; ++i)
                v = std::max(v, std::fabs(s[i]));
            levels[n++] = v;
            peak = std::max(peak, v);
        }
        const double scale = 1.0 / std::max(double(peak), 1e-10);
        for (double& level : levels)
            level *= scale;
        benchmark::DoNotOptimize(levels.data());
        benchmark::ClobberMemory();
    }
    state.counters["points"] = double(levels.size());
    state.SetBytesProcessed(state.iterations() * frames * int64_t(sizeof(float)));
}
BENCHMARK(BM_PeakScanReference)->Arg(600)->Unit(benchmark::kMillisecond);

// An envelope graph on its own envelope, for the expression tool.
struct ExpressionScene {
    ExpressionScene()
    {
        graph.SetEnvelope(&envelope, false);
        envelope.MinY = -1;
        envelope.MaxY = 1;
        envelope.Reset(0, 0);
    }
    YEnvelope envelope;
    EnvelopeGraph graph;
};

void BM_ExpressionToolEvaluate(benchmark::State& state)
{
    ExpressionScene scene;
    YGraphExpressionDialog tool(GraphsBenchWindow(), scene.graph);
    tool.pointCount.Binding.Assign(int32_t(state.range(0)));
    tool.dialog->Edit->SetText(YString::FromLatin1(Formula));
    tool.Evaluate();
    if (scene.envelope.GetPointCount() != state.range(0)) {
        state.SkipWithError("the tool made no points");
        return;
    }
    for (auto _ : state) {
        // One moved point: the tool sees other points than the formula's and rebuilds them all.
        scene.envelope.GetPoint(0).x = -1;
        tool.Evaluate();
        benchmark::DoNotOptimize(scene.envelope.GetPoint(0).y);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ExpressionToolEvaluate)->Arg(256)->Unit(benchmark::kMicrosecond);

void BM_MuparserSample(benchmark::State& state)
{
    const int32_t n = int32_t(state.range(0));
    std::vector<double> values(static_cast<size_t>(n));
    double x = 0;
    mu::Parser parser;
    parser.DefineVar("x", &x);
    for (auto _ : state) {
        parser.SetExpr(Formula);
        for (int32_t i = 0; i < n; ++i) {
            x = double(i) / (n - 1);
            values[size_t(i)] = parser.Eval();
        }
        benchmark::DoNotOptimize(values.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_MuparserSample)->Arg(256)->Unit(benchmark::kMicrosecond);

}  // namespace
