// Painting a window of standard controls: a 1280 x 800 window of the headless window system in
// the built-in style at scale 1, 100 labels and 100 buttons in a 20-column grid, painted whole
// through the paint dispatch into its back buffer (BM_PaintControlGrid), against the same work
// done by hand into a 1280 x 800 bitmap drawer (BM_PaintContentsDirect): the 100 button frames
// by the style's PaintControl, then the 200 contents straight through YTextPainter::Paint into
// the same content rectangles. The gap is what a control adds per paint: its clip, its draw
// state, the style call and the paint bookkeeping; the glyph blits of both should dominate.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "controls/ControlInternals.h"
#include "controls/YControl.h"
#include "controls/layouts/YGridLayout.h"
#include "controls/standard/YButton.h"
#include "controls/standard/YLabel.h"
#include "core/SpecialFolders.h"
#include "core/Upward.h"
#include "graphics/bitmaps/YBitmap.h"
#include "graphics/drawing/YDrawerOffset.h"
#include "graphics/fonts/FontLibrary.h"
#include "graphics/software/YDrawerToYBitmap.h"
#include "gui/GuiHooks.h"
#include "gui/GuiSettings.h"
#include "gui/NativeWindowSystem.h"
#include "gui/WindowSystem.h"
#include "io/BindCompressionStreams.h"
#include "styles/BuiltInStyleTestHelpers.h"
#include "styles/YTexturedStyles.h"

namespace {

constexpr int32_t Width = 1280;
constexpr int32_t Height = 800;
constexpr int32_t Columns = 20;

void QuietLog(const YString&) {}

// The GUI on the headless system, the built-in style and the window, made once.
struct Scene {
    std::unique_ptr<YWindowsModule> module;
    YHeadlessWindowSystem* system = nullptr;
    std::unique_ptr<YTexturedStyles> style;
    std::unique_ptr<YControl> window;
    std::vector<YCaptionedControl*> contents;  // the 100 labels and the 100 buttons
    std::vector<YControl*> buttons;

    Scene()
    {
        BindLogSink(&QuietLog);
        char folder[] = "/tmp/quarrio-controls-bench-XXXXXX";
        if (mkdtemp(folder) == nullptr)
            std::abort();
        GetSpecialFolderTable().SetPath(SpecialFolderUserData, YString::FromLatin1(folder));
        InitGuiGlobals();
        GpuEnabled = 0;
        BindCompressionStreams();
        fontlibrary::Start();
        styletest::LoadBuiltInStyleBlock();
        BindRootControlFactory([](YWindowsModule& m) -> GuiControl* { return YControl::CreateRootControl(m); });
        auto made = std::make_unique<YHeadlessWindowSystem>();
        made->GetHeadlessDisplay().SetDpi(96);
        system = made.get();
        module = std::make_unique<YWindowsModule>();
        module->InitGUI(nullptr, nullptr, std::move(made));
        style = std::make_unique<YTexturedStyles>();
        style->ReadDefinition(module.get());
        MakeWindow();
    }

    void MakeWindow()
    {
        window = std::make_unique<YControl>(module->rootControl->GetControl(), YString("grid"));
        window->SetWindowStyle(style.get());
        window->SetFlag(ControlFlag::ResizableFromContent, false);
        window->SetFlag(ControlFlag::KeepNonResizableSize, true);
        window->SetFlag(ControlFlag::FixedMinimalSize, true);
        window->SetFlag(ControlFlag::movetoscreencenter, false);
        window->SetFlag(ControlFlag::autosavestate, false);
        window->MinimalSize = window->Size = YPoint{Width, Height};
        window->Position = YPoint{0, 0};
        window->InitWindow(nullptr, YString("Controls"), true, YPoint{0, 0}, YPoint{0, 0}, false, false);
        auto* grid = new YGridLayout(window.get(), Columns);
        for (int32_t i = 0; i < 100; ++i) {
            const YString number = YString::FromInteger(i);
            auto* label = new YLabel(window.get(), YString("label") + number,
                                     MakeTextPainter(YString("Label ") + number, 0x18), LabelWidth::Stretch);
            auto* button = new YButton(window.get(), YString("button") + number,
                                       MakeTextPainter(YString("Button ") + number, 0x18));
            grid->AddControl(label);
            grid->AddControl(button);
            contents.push_back(label);
            contents.push_back(button);
            buttons.push_back(button);
        }
        window->ShowWindow();
        window->RefreshAndUpdateWindow();
    }
};

Scene& TheScene()
{
    static Scene scene;
    return scene;
}

void BM_PaintControlGrid(benchmark::State& state)
{
    Scene& scene = TheScene();
    for (auto _ : state) {
        scene.window->RefreshAndUpdateWindow();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(scene.contents.size()));
}
BENCHMARK(BM_PaintControlGrid)->Arg(200)->Unit(benchmark::kMicrosecond);

void BM_PaintContentsDirect(benchmark::State& state)
{
    Scene& scene = TheScene();
    YBitmap target(Width, Height);
    YDrawerToYBitmap canvas(&target, controlinternals::StyleContextOf(*scene.window));
    struct Piece {
        YControl* control;
        YTextPainterPtr content;
        YRect rect;
    };
    std::vector<Piece> pieces;
    for (YCaptionedControl* control : scene.contents) {
        YRect frame, content;
        scene.style->GetContentRects(control, frame, content);
        pieces.push_back(Piece{control, control->ContentHandle(), content});
    }
    for (auto _ : state) {
        target.Fill(0xFF202020u);
        for (YControl* button : scene.buttons) {
            YControlDrawer drawer(&canvas, button->GetWindowOrigin(), controlinternals::StyleContextOf(*button));
            scene.style->PaintControl(button, drawer);
        }
        for (const Piece& piece : pieces) {
            YControlDrawer drawer(&canvas, piece.control->GetWindowOrigin(),
                                  controlinternals::StyleContextOf(*piece.control));
            piece.content->Paint(piece.content, drawer, piece.rect, nullptr, 255);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(pieces.size()));
}
BENCHMARK(BM_PaintContentsDirect)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace
