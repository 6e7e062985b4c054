// BM_HarmonicBarsPaint/N vs BM_HarmonicBarsReplay/N: the signal generator editor's two harmonic
// bar graphs (levels and phases) of N bars, each on a plot of 1200 x 300 pixels, painted whole
// with their labels already cached (the bars' rectangles, the octave colours and the cache
// lookups at every paint) against the same drawing calls recorded once and replayed.
//
// Everything runs on the headless window system in the built-in style at scale 1.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>

#include "audio/editor/HarmonicBarGraph.h"
#include "bench/BenchStyledGui.h"
#include "bench/BenchWindows.h"
#include "bench/ControlCanvas.h"
#include "bench/ReplayDrawer.h"
#include "controls/YControl.h"
#include "graphics/bitmaps/YBitmap.h"
#include "graphs/editor/YGraphEditor.h"

namespace {

constexpr int32_t PlotWidth = 1200, PlotHeight = 300;

struct Scene : benchwindows::StyledHeadlessGui {
    std::unique_ptr<YControl> window;
    YGraphEditor* editors[2] = {};
    HarmonicGraphSet set;
    float levels[256];
    float phases[256];
    int32_t count = 256;

    Scene() : StyledHeadlessGui("quarrio-signal-editor-bench", 1600, 900)
    {
        window = benchwindows::MakeFixedWindow(*module, *style, YString("harmonics"), YString("Harmonics"),
                                               YPoint{1600, 900});
        for (int32_t k = 0; k < 256; ++k) {
            levels[k] = 1.0f / float(k + 1);
            phases[k] = float(k % 7) / 7.0f;
        }
        HarmonicBarGraph* graphs[2] = {&set.levelBars, &set.phaseBars};
        float* values[2] = {levels, phases};
        for (int32_t i = 0; i < 2; ++i) {
            editors[i] = new YGraphEditor(window.get(), YString::FromLatin1(i == 0 ? "Magnitudes" : "Phases"));
            graphs[i]->values = values[i];
            graphs[i]->count = &count;
            editors[i]->AddGraph(graphs[i], GraphRange::Take);
        }
        window->ShowWindow();
        window->RefreshAndUpdateWindow();
        for (YGraphEditor* editor : editors) {
            editor->SetSize(YPoint{PlotWidth + 200, PlotHeight + 200});
            editor->UpdateVisualState();
            editor->UpdateLayout();
            // The bars read only the plot rectangle: one of exactly the benchmark's size.
            editor->plotRect = YRect{0, 0, PlotWidth - 1, PlotHeight - 1};
            for (int32_t i = 0; i < editor->GetGraphCount(); ++i)
                editor->GetGraph(i)->UpdateLayout(*editor);
        }
        set.magnitudesEditor = editors[0];
        set.phasesEditor = editors[1];
    }

    void Paint(YDrawer& drawer)
    {
        set.levelBars.Paint(*editors[0], drawer);
        set.phaseBars.Paint(*editors[1], drawer);
    }
};

Scene& TheScene()
{
    static Scene scene;
    return scene;
}

void BM_HarmonicBarsPaint(benchmark::State& state)
{
    Scene& scene = TheScene();
    scene.count = int32_t(state.range(0));
    ControlCanvas canvas(*scene.editors[0], PlotWidth, PlotHeight);
    scene.Paint(canvas.drawer);  // the labels rendered once
    for (auto _ : state) {
        scene.Paint(canvas.drawer);
        benchmark::ClobberMemory();
    }
    ReplayDrawer counter(&canvas.drawer);
    scene.Paint(counter);
    state.counters["calls"] = double(counter.CallCount());
}
BENCHMARK(BM_HarmonicBarsPaint)->Arg(32)->Arg(256)->Unit(benchmark::kMicrosecond);

void BM_HarmonicBarsReplay(benchmark::State& state)
{
    Scene& scene = TheScene();
    scene.count = int32_t(state.range(0));
    ControlCanvas recorded(*scene.editors[0], PlotWidth, PlotHeight);
    ReplayDrawer recorder(&recorded.drawer);
    scene.Paint(recorder);
    if (recorder.unkept != 0) {
        state.SkipWithError("the paint made calls that the replay cannot keep");
        return;
    }
    ControlCanvas canvas(*scene.editors[0], PlotWidth, PlotHeight);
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
BENCHMARK(BM_HarmonicBarsReplay)->Arg(32)->Arg(256)->Unit(benchmark::kMicrosecond);

}  // namespace
