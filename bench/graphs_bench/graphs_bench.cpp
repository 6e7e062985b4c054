// The graph editor's drawing against references doing the same pixel work.
//
// BM_SampleWaveformRender/600 vs BM_WaveformPlainLoop/600: ten minutes of 48 kHz stereo (seeded
// noise under a slow sine) drawn into a 1920 x 400 plot by a sample waveform graph whose drawing
// is marked for a redraw before every paint, against a loop that takes std::minmax_element over
// the same per-column spans, stores the same column ranges plainly into a bitmap and makes the
// same 1:1 StretchBlt. Both read all 230 MB of samples per paint.
// BM_SampleWaveformPaintCached vs BM_DrawerStretchBlt1to1: a warm paint (one copy and the
// duration label) against the copy alone.
// BM_GraphEditorPaintAxes vs BM_GraphEditorAxesReplay: a 1000 x 600 editor without sources, per-cent
// grids on both axes and the horizontal view at 0.3..0.6, painted whole (layout and measuring of
// the ticks at every paint), against the same drawing calls recorded once and replayed into an
// equal bitmap drawer.
// BM_EnvelopeGraphPaint/N vs BM_EnvelopeGraphReplay/N: a 1024 x 512 editor with per-cent grids
// showing an envelope of N points of every type, each with a smoothing bar and a curvature, its
// points shown, repainted whole (paint copy, compile, one curve value per column, the handles and
// the hit test at every paint) against the same drawing calls recorded once and replayed.
//
// Everything runs on the headless window system in the built-in style at scale 1.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "audio/YSampleBuffer.h"
#include "audio/graphs/SampleWaveformGraph.h"
#include "bench/BenchStyledGui.h"
#include "bench/BenchWindows.h"
#include "bench/ControlCanvas.h"
#include "bench/ReplayDrawer.h"
#include "controls/YControl.h"
#include "controls/standard/YZoomer.h"
#include "graphics/bitmaps/YBitmap.h"
#include "graphs/editor/GraphGrid.h"
#include "graphs/editor/YGraphEditor.h"
#include "graphs/envelopegraph/EnvelopeEditor.h"
#include "graphs/envelopegraph/EnvelopeGraph.h"

namespace {

constexpr int32_t PlotWidth = 1920, PlotHeight = 400;
constexpr int32_t AxesWidth = 1000, AxesHeight = 600;
constexpr int32_t EnvelopeWidth = 1024, EnvelopeHeight = 512;
constexpr int32_t Rate = 48000;

struct Scene : benchwindows::StyledHeadlessGui {
    std::unique_ptr<YControl> window;
    YGraphEditor* waveEditor = nullptr;
    YGraphEditor* axesEditor = nullptr;
    YGraphEditor* envelopeEditor = nullptr;
    GraphGrid percentX, percentY;

    Scene() : StyledHeadlessGui("quarrio-graphs-bench", 2200, 1400)
    {
        window =
            benchwindows::MakeFixedWindow(*module, *style, YString("graphs"), YString("Graphs"), YPoint{2200, 1400});
        waveEditor = new YGraphEditor(window.get(), YString("wave"));
        axesEditor = new YGraphEditor(window.get(), YString("axes"));
        envelopeEditor = new YGraphEditor(window.get(), YString("envelope"));
        window->ShowWindow();
        window->RefreshAndUpdateWindow();
        SizeEditor(*axesEditor, YPoint{AxesWidth, AxesHeight});
        percentX.BuildGraphGrid(0, 100, 100);
        percentY.BuildGraphGrid(0, 100, 100);
        axesEditor->gridBottom = &percentX;
        axesEditor->gridLeft = &percentY;
        axesEditor->zoomerX->SetRange(0, 1, 0.3, 0.3, ChangeNotification::On);
        envelopeEditor->gridBottom = &percentX;
        envelopeEditor->gridLeft = &percentY;
        SizeEditor(*envelopeEditor, YPoint{EnvelopeWidth, EnvelopeHeight});
        SizeEditor(*waveEditor, YPoint{PlotWidth + 200, PlotHeight + 200});
        // The waveform reads only the plot rectangle: one of exactly the benchmark's size.
        waveEditor->plotRect = YRect{0, 0, PlotWidth - 1, PlotHeight - 1};
    }

    static void SizeEditor(YGraphEditor& editor, YPoint size)
    {
        editor.SetSize(size);
        editor.UpdateVisualState();
        editor.UpdateLayout();
    }
};

Scene& TheScene()
{
    static Scene scene;
    return scene;
}

// Seeded noise under a slow sine, the same for every run.
void FillTestSignal(YSampleBuffer& buffer, int32_t seconds)
{
    const int32_t frames = seconds * Rate;
    buffer.SetSize(2, frames);
    buffer.sampleRate = Rate;
    uint32_t state = 0x2545F491u;
    for (int32_t c = 0; c < 2; ++c) {
        float* samples = buffer.GetChannel(c);
        for (int32_t k = 0; k < frames; ++k) {
            state = state * 1664525u + 1013904223u;
            const float noise = float(int32_t(state) >> 8) * (1.0f / 8388608.0f);
            samples[k] = 0.6f * std::sin(float(k) * (6.2831853f * 0.25f / Rate) + float(c)) + 0.3f * noise;
        }
    }
}

YSampleBuffer& SignalOf(int32_t seconds)
{
    static int32_t made = -1;
    static YSampleBuffer buffer;
    if (made != seconds) {
        FillTestSignal(buffer, seconds);
        made = seconds;
    }
    return buffer;
}

void BM_SampleWaveformRender(benchmark::State& state)
{
    Scene& scene = TheScene();
    YSampleBuffer& buffer = SignalOf(int32_t(state.range(0)));
    SampleWaveformGraph waveform;
    waveform.SetSample(&buffer);
    ControlCanvas canvas(*scene.waveEditor, PlotWidth, PlotHeight);
    for (auto _ : state) {
        waveform.dirty = true;
        waveform.Paint(*scene.waveEditor, canvas.drawer);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(buffer.frames) * buffer.channels * 4);
}
BENCHMARK(BM_SampleWaveformRender)->Arg(600)->Unit(benchmark::kMillisecond);

// The reference's drawing: per column the span's extremes by std::minmax_element, then the
// column's rows between them stored plainly.
void PlainWaveformLoop(const YSampleBuffer& buffer, YBitmap& plot, const YColor colors[2])
{
    plot.Fill(0x00FFFFFF);
    const int64_t t = plot.width, n = int64_t(buffer.frames) - 1;
    const double perUnit = plot.height / 2.0;
    for (int32_t c = 0; c < buffer.channels; ++c) {
        const float* samples = buffer.GetChannel(c);
        const YColor color = colors[c & 1];
        double prevLo = 0, prevHi = 0;
        for (int64_t k = 1; k <= t; ++k) {
            const int64_t first = (k - 1) * (n + 1) / t, end = k * (n + 1) / t;
            const auto [mn, mx] = std::minmax_element(samples + first, samples + std::max(end, first + 1));
            const double lo = std::min(std::max(-1.0, double(*mn)), prevHi);
            const double hi = std::max(std::min(1.0, double(*mx)), prevLo);
            prevLo = lo;
            prevHi = hi;
            const int32_t a = std::clamp(int32_t((1 - hi) * perUnit), 0, plot.height - 1);
            const int32_t b = std::clamp(int32_t((1 - lo) * perUnit), 0, plot.height - 1);
            for (int32_t y = a; y <= b; ++y)
                plot.Row(y)[k - 1] = color;
        }
    }
    plot.SetModified();
}

void BM_WaveformPlainLoop(benchmark::State& state)
{
    Scene& scene = TheScene();
    YSampleBuffer& buffer = SignalOf(int32_t(state.range(0)));
    ControlCanvas canvas(*scene.waveEditor, PlotWidth, PlotHeight);
    YBitmap plot(PlotWidth, PlotHeight);
    const YColor colors[2] = {0xFFC00000, 0xFF00C000};
    for (auto _ : state) {
        PlainWaveformLoop(buffer, plot, colors);
        canvas.drawer.StretchBlt(YRect{0, 0, PlotWidth - 1, PlotHeight - 1}, plot,
                                 YRect{0, 0, PlotWidth - 1, PlotHeight - 1}, 191, BlendMode::AlphaBlend);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(buffer.frames) * buffer.channels * 4);
}
BENCHMARK(BM_WaveformPlainLoop)->Arg(600)->Unit(benchmark::kMillisecond);

void BM_SampleWaveformPaintCached(benchmark::State& state)
{
    Scene& scene = TheScene();
    YSampleBuffer& buffer = SignalOf(60);
    SampleWaveformGraph waveform;
    waveform.SetSample(&buffer);
    ControlCanvas canvas(*scene.waveEditor, PlotWidth, PlotHeight);
    waveform.Paint(*scene.waveEditor, canvas.drawer);
    for (auto _ : state) {
        waveform.Paint(*scene.waveEditor, canvas.drawer);
        benchmark::ClobberMemory();
    }
    if (waveform.dirty)
        state.SkipWithError("the drawing was not kept between paints");
}
BENCHMARK(BM_SampleWaveformPaintCached)->Unit(benchmark::kMicrosecond);

void BM_DrawerStretchBlt1to1(benchmark::State& state)
{
    Scene& scene = TheScene();
    SampleWaveformGraph waveform;
    waveform.SetSample(&SignalOf(60));
    ControlCanvas canvas(*scene.waveEditor, PlotWidth, PlotHeight);
    waveform.Paint(*scene.waveEditor, canvas.drawer);
    YBitmap& plot = waveform.cache;
    for (auto _ : state) {
        canvas.drawer.StretchBlt(YRect{0, 0, PlotWidth - 1, PlotHeight - 1}, plot,
                                 YRect{0, 0, PlotWidth - 1, PlotHeight - 1}, 191, BlendMode::AlphaBlend);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DrawerStretchBlt1to1)->Unit(benchmark::kMicrosecond);

void BM_GraphEditorPaintAxes(benchmark::State& state)
{
    Scene& scene = TheScene();
    ControlCanvas canvas(*scene.axesEditor, AxesWidth, AxesHeight);
    for (auto _ : state) {
        scene.axesEditor->Paint(canvas.drawer);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_GraphEditorPaintAxes)->Unit(benchmark::kMicrosecond);

// The replay reference of an editor's paint: its drawing calls recorded once, checked to leave
// the paint's pixels, then replayed into an equal bitmap drawer.
void ReplayEditorPaint(benchmark::State& state, YGraphEditor& editor, int32_t width, int32_t height)
{
    ControlCanvas recorded(editor, width, height);
    ReplayDrawer recorder(&recorded.drawer);
    editor.Paint(recorder);
    if (recorder.unkept != 0) {
        state.SkipWithError("the paint made calls that the replay cannot keep");
        return;
    }
    ControlCanvas canvas(editor, width, height);
    recorder.Replay(canvas.drawer);
    if (!PixelsMatch(canvas.target, recorded.target)) {
        state.SkipWithError("the replay leaves other pixels than the paint");
        return;
    }
    for (auto _ : state) {
        recorder.Replay(canvas.drawer);
        benchmark::ClobberMemory();
    }
    state.counters["calls"] = double(recorder.CallCount());
}

void BM_GraphEditorAxesReplay(benchmark::State& state)
{
    ReplayEditorPaint(state, *TheScene().axesEditor, AxesWidth, AxesHeight);
}
BENCHMARK(BM_GraphEditorAxesReplay)->Unit(benchmark::kMicrosecond);

// An envelope of count points cycling through every type, each with a curvature and a smoothing
// bar of 0.3 on both sides, the points shown.
void FillTestEnvelope(YEnvelope& envelope, int32_t count)
{
    envelope.DeleteAllPoints();
    uint32_t state = 0x9E3779B9u;
    const double span = 1.0 / (count - 1);
    for (int32_t k = 0; k < count; ++k) {
        state = state * 1664525u + 1013904223u;
        EnvelopePoint point(k * span, double(state >> 8) / 16777216.0);
        point.Type = k % EnvelopePointTypeCount;
        point.c = 0.1 + 0.4 * double((state >> 4) & 0xFF) / 255.0;
        point.cx = 0.5;
        point.SmoothX1 = point.SmoothX2 = 0.3;
        point.SmoothingType = k & 1;
        envelope.AppendPoint(point);
    }
    envelope.ShowEnvPoints = true;
    envelope.Update();
}

// The editor showing an envelope of the benchmark's point count, laid out for painting.
struct EnvelopeScene {
    explicit EnvelopeScene(Scene& scene, int32_t count) : editor(*scene.envelopeEditor)
    {
        FillTestEnvelope(*graph.GetEnvelope(), count);
        editor.AddGraph(&graph, GraphRange::Take);
        editor.gridBottom = &scene.percentX;
        editor.gridLeft = &scene.percentY;
        Scene::SizeEditor(editor, YPoint{EnvelopeWidth, EnvelopeHeight});
    }
    ~EnvelopeScene() { editor.RemoveGraph(&graph); }

    YGraphEditor& editor;
    EnvelopeGraph graph;
};

void BM_EnvelopeGraphPaint(benchmark::State& state)
{
    EnvelopeScene scene(TheScene(), int32_t(state.range(0)));
    ControlCanvas canvas(scene.editor, EnvelopeWidth, EnvelopeHeight);
    // One untimed paint first, as the replay records one before its loop: the first paint of a
    // new envelope compiles it and fills the drawer's caches.
    scene.editor.Paint(canvas.drawer);
    for (auto _ : state) {
        scene.editor.Paint(canvas.drawer);
        benchmark::ClobberMemory();
    }
    ReplayDrawer counter(&canvas.drawer);
    scene.editor.Paint(counter);
    state.counters["calls"] = double(counter.CallCount());
}
BENCHMARK(BM_EnvelopeGraphPaint)->Arg(64)->Arg(4096)->Unit(benchmark::kMicrosecond);

void BM_EnvelopeGraphReplay(benchmark::State& state)
{
    EnvelopeScene scene(TheScene(), int32_t(state.range(0)));
    ReplayEditorPaint(state, scene.editor, EnvelopeWidth, EnvelopeHeight);
}
BENCHMARK(BM_EnvelopeGraphReplay)->Arg(64)->Arg(4096)->Unit(benchmark::kMicrosecond);

}  // namespace

// The scene's window, for the benchmarks of the other files of this program that need a GUI.
YControl& GraphsBenchWindow()
{
    return *TheScene().window;
}
