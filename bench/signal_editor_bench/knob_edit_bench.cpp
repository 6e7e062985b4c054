// The signal-generator editor's edit of one knob against the work it cannot avoid.
//
// BM_SignalEditorKnobEdit vs BM_SignalEditorRebuildReplay: an 800 x 500 editor on the Normal page
// (custom shape and 8 steps at depth 0.5, smoothing 0.3). Ours: one step of the "Smooth" knob
// through the editor (the descriptor, the knob's change event, apply, rebuild, the forwarding to
// the generator's event) and a repaint of the page's controls, each into a bitmap drawer of its
// size (the shape view builds the edited wave again for its picture). The reference applies and
// rebuilds directly and replays the drawing calls of that repaint, recorded once, into equal
// drawers. Ours adds the knobs' re-reading, the event forwarding and the view's preview build.
//
// Everything runs on the headless window system in the built-in style at scale 1.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "audio/editor/SignalGeneratorEditor.h"
#include "bench/BenchStyledGui.h"
#include "bench/BenchWindows.h"
#include "bench/ControlCanvas.h"
#include "bench/ReplayDrawer.h"
#include "controls/standard/YKnob.h"
#include "graphics/bitmaps/YBitmap.h"

namespace {

struct Scene : benchwindows::StyledHeadlessGui {
    std::unique_ptr<YControl> window;
    SignalGeneratorEditor* editor = nullptr;

    Scene() : StyledHeadlessGui("quarrio-signal-editor-bench", 1280, 800)
    {
        window = benchwindows::MakeFixedWindow(*module, *style, YString("signalgen"), YString("Oscillator"),
                                               YPoint{800, 500});
        editor = new SignalGeneratorEditor(window.get(), YString("editor"));
        window->SetClientControl(editor);
        YSignalGenerator& generator = *editor->generator;
        generator.Edited.EnvelopeDepth = 0.5;
        generator.Edited.StepDepth = 0.5;
        generator.Edited.Smoothness = 0.3;
        generator.StepItemCount = 8;
        generator.ApplySettings();
        generator.Rebuild();
        editor->Actualise();
        window->ShowWindow();
        window->RefreshAndUpdateWindow();
    }
};

Scene& TheScene()
{
    static Scene scene;
    return scene;
}

// The shown controls of the page with a size, in painting order.
void CollectPainted(YControl& control, std::vector<YControl*>& out)
{
    if (!control.IsVisible())
        return;
    if (control.GetSize().x > 0 && control.GetSize().y > 0)
        out.push_back(&control);
    for (int32_t i = 0; i < control.GetChildren().GetCount(); ++i)
        CollectPainted(*control.GetChildren()[i], out);
}

void PaintControl(YControl& control, YDrawer& drawer)
{
    if (control.PaintBackground(drawer))
        control.Paint(drawer);
}

struct PagePaint {
    std::vector<YControl*> controls;
    std::vector<std::unique_ptr<ControlCanvas>> canvases;

    explicit PagePaint(YControl& page)
    {
        CollectPainted(page, controls);
        for (YControl* control : controls)
            canvases.push_back(std::make_unique<ControlCanvas>(*control));
    }
    void Paint()
    {
        for (size_t i = 0; i < controls.size(); ++i)
            PaintControl(*controls[i], canvases[i]->drawer);
    }
};

// One step of the knob, up and down in turn so the value stays in its range.
void StepSmoothKnob(YKnob& knob, int32_t& direction)
{
    knob.WheelValue(direction * 120, ValueEnd::Value);
    direction = -direction;
}

void BM_SignalEditorKnobEdit(benchmark::State& state)
{
    Scene& scene = TheScene();
    PagePaint page(*scene.editor->normalPage);
    int32_t direction = 1;
    for (auto _ : state) {
        StepSmoothKnob(*scene.editor->smoothKnob, direction);
        page.Paint();
        benchmark::ClobberMemory();
    }
    state.counters["controls"] = double(page.controls.size());
}
BENCHMARK(BM_SignalEditorKnobEdit)->Unit(benchmark::kMicrosecond);

void BM_SignalEditorRebuildReplay(benchmark::State& state)
{
    Scene& scene = TheScene();
    YSignalGenerator& generator = *scene.editor->generator;
    PagePaint page(*scene.editor->normalPage);
    std::vector<std::unique_ptr<ReplayDrawer>> recorders;
    for (size_t i = 0; i < page.controls.size(); ++i) {
        recorders.push_back(std::make_unique<ReplayDrawer>(&page.canvases[i]->drawer));
        PaintControl(*page.controls[i], *recorders.back());
        if (recorders.back()->unkept != 0) {
            state.SkipWithError("the paint made calls that the replay cannot keep");
            return;
        }
    }
    std::vector<std::unique_ptr<ControlCanvas>> canvases;
    for (YControl* control : page.controls)
        canvases.push_back(std::make_unique<ControlCanvas>(*control));
    double step = 0.03;
    for (auto _ : state) {
        generator.Edited.Smoothness += step;
        step = -step;
        generator.ApplySettings();
        generator.Rebuild();
        for (size_t i = 0; i < recorders.size(); ++i)
            recorders[i]->Replay(canvases[i]->drawer);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SignalEditorRebuildReplay)->Unit(benchmark::kMicrosecond);

}  // namespace
