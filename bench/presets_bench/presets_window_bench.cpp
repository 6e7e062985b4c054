// Refreshing the Presets window: a headless window in the built-in style over a preset file of
// one folder holding 10,000 named presets (unique names, so no name is repaired and nothing is
// saved), refreshed by PresetsWindow::Actualise (BM_PresetsWindowActualise): the rows deleted,
// the folder captions counted and laid out, one caption per preset made by the target and
// measured, the rows appended, the stored order compared, the list actualised and the buttons
// enabled. The reference (BM_PresetCaptionsDirect) makes and measures the same 10,000 captions
// in a plain loop with the same drawer: what the window adds is its own bookkeeping.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "bench/BenchStyle.h"
#include "bench/BenchWindows.h"
#include "controls/ControlInternals.h"
#include "controls/YPresetable.h"
#include "core/Paths.h"
#include "core/SpecialFolders.h"
#include "presets/PresetTree.h"
#include "presets/YPresetManager.h"
#include "presets/window/PresetList.h"
#include "presets/window/PresetsWindow.h"
#include "text/YElement.h"

namespace {

constexpr int32_t PresetCount = 10000;

class NamedSettings : public YPresetable {
public:
    bool LoadPreset(YElement&, YControl*) override { return true; }
};

// The GUI, the style, the preset file and the window; made on first use.
struct Scene {
    benchwindows::BitmapWindowSystem* system = nullptr;
    std::unique_ptr<YWindowsModule> module;
    std::unique_ptr<YTexturedStyles> style;
    std::unique_ptr<YControl> editor;
    NamedSettings settings;
    YPresetManager manager;
    std::unique_ptr<PresetsWindow> window;

    Scene()
    {
        module = benchwindows::StartHeadlessGui("quarrio-presets-bench", 1280, 800, system, nullptr);
        style = benchstyle::MakeBuiltInStyle();
        editor = benchwindows::MakeFixedWindow(*module, *style, YString("editor"), YString("Editor"), YPoint{400, 300});
        YElement tree;
        InitPresetTree(tree, YString("ybench"));
        YElement* folder = tree.AddChild(FolderElementName);
        folder->SetAttribute(FolderNameKey, YVariant(YString("Many")));
        for (int32_t i = 0; i < PresetCount; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "Preset %05d", int(i));
            YElement* preset = folder->AddChild(PresetElementName);
            preset->SetAttribute(PresetNameKey, YVariant(YString::FromLatin1(name)));
            preset->SetAttribute(YKey("A"), YVariant(i));
        }
        const YString file = JoinPath(GetSpecialFolder(SpecialFolderUserData), YString("ybench.presets"));
        SavePresetTree(tree, file, false);
        manager.SetTarget(&settings, YString("ybench"), editor.get(), file);
        window = std::make_unique<PresetsWindow>(manager, editor.get());
        window->SetWindowStyle(style.get());
        window->SetSize(YPoint{900, 700});
        window->UpdateVisualState();
        window->folderTree->SelectNode(window->rootNode->GetChild(0));
        window->Actualise();
    }
    ~Scene() { window.reset(); }
};

Scene& TheScene()
{
    static Scene scene;
    return scene;
}

void BM_PresetsWindowActualise(benchmark::State& state)
{
    Scene& scene = TheScene();
    for (auto _ : state) {
        scene.window->Actualise();
        benchmark::DoNotOptimize(scene.window->presetList->Items().GetCount());
    }
    if (scene.window->presetList->Items().GetCount() != int32_t(state.range(0)))
        state.SkipWithError("the list does not hold every preset");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PresetsWindowActualise)->Arg(PresetCount)->Unit(benchmark::kMillisecond);

void BM_PresetCaptionsDirect(benchmark::State& state)
{
    Scene& scene = TheScene();
    YElement& folder = *scene.window->rootNode->GetChild(0)->folder;
    int32_t made = 0;
    for (auto _ : state) {
        controlinternals::MeasuringDrawer measuring(*scene.window->presetList);
        int32_t widest = 0;
        made = 0;
        for (YElement* preset = folder.firstChild; preset != nullptr; preset = preset->nextSibling) {
            YTextPainterPtr painter;
            if (!scene.settings.GetPresetCaption(*preset, painter, scene.window.get()))
                continue;
            int32_t width = 0;
            int32_t height = 0;
            painter->GetSize(painter, measuring.Get(), width, height);
            widest = std::max(widest, width);
            ++made;
        }
        benchmark::DoNotOptimize(widest);
    }
    if (made != int32_t(state.range(0)))
        state.SkipWithError("not every caption was made");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PresetCaptionsDirect)->Arg(PresetCount)->Unit(benchmark::kMillisecond);

}  // namespace
