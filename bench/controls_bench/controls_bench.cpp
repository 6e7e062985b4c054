// Painting a window of standard controls: a 1280 x 800 window in the built-in style at scale 1,
// 100 labels and 100 buttons in a 20-column grid, painted whole through the control paint
// dispatch (the software window painter) into a 1280 x 800 bitmap drawer (BM_PaintControlGrid),
// against the same work done by hand into a 1280 x 800 bitmap drawer (BM_PaintContentsDirect):
// the window's frame and the 100 button frames by the style's PaintControl, then the 200
// contents straight through YTextPainter::Paint into the same content rectangles at the same
// content alpha (a label's is below 255). The window's three caption buttons are painted by both
// sides, frames and contents alike. The window lives on the headless window system, whose window
// drawer is swapped for the benchmark's bitmap drawer, so nothing is presented and no back
// buffer is copied; both sides end with the same pixels (the reference checks it once before
// timing). The gap is what the dispatch adds per control: its clip, its draw state, the style
// call and the paint bookkeeping (a control without children has no layer of its own and paints
// straight onto the drawer over the window's pixels there). The window is a control too: its
// frame begins with a fill that stores its background, so it paints straight onto the drawer as
// well; its 1280 x 800 layer, where a child repainted alone takes its background from, is left
// out of date where it stored and painted again, part by part, only when such a child reads it.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchStyledGui.h"
#include "bench/BenchWindows.h"
#include "controls/ControlInternals.h"
#include "gui/ControlKind.h"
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

using benchwindows::BitmapWindowSystem;

// The GUI on the headless system, the built-in style and the window, made once.
struct Scene : benchwindows::StyledHeadlessGui {
    std::unique_ptr<YControl> window;
    std::vector<YCaptionedControl*> contents;  // the 100 labels and the 100 buttons
    std::vector<YControl*> buttons;
    std::vector<YCaptionedControl*> captionButtons;  // the window's Minimize, Maximize and Close

    Scene() : StyledHeadlessGui("quarrio-controls-bench", Width, Height) { MakeWindow(); }

    void MakeWindow()
    {
        window =
            benchwindows::MakeFixedWindow(*module, *style, YString("grid"), YString("Controls"), YPoint{Width, Height});
        auto* grid = new YGridLayout(window.get(), Columns);
        for (int32_t i = 0; i < 100; ++i) {
            const YString number = YString::FromInteger(i);
            auto* label = new YLabel(window.get(), YString("label") + number,
                                     MakeTextPainter(YString("Label ") + number, TextLayout::SingleLineVCenter),
                                     LabelWidth::Stretch);
            auto* button = new YButton(window.get(), YString("button") + number,
                                       MakeTextPainter(YString("Button ") + number, TextLayout::SingleLineVCenter));
            grid->AddControl(label);
            grid->AddControl(button);
            contents.push_back(label);
            contents.push_back(button);
            buttons.push_back(button);
        }
        window->ShowWindow();
        window->RefreshAndUpdateWindow();
        FindCaptionButtons(*window);
    }

    void FindCaptionButtons(YControl& control)
    {
        if (control.Kind() == ControlKind::CaptionButton)
            if (auto* button = dynamic_cast<YCaptionedControl*>(&control))
                captionButtons.push_back(button);
        for (int32_t i = 0; i < control.GetChildren().GetCount(); ++i)
            FindCaptionButtons(*control.GetChildren()[i]);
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
        scene.window->MarkAllDirty();
        scene.window->PerformPaintDispatch();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(scene.contents.size()));
}
BENCHMARK(BM_PaintControlGrid)->Arg(200)->Unit(benchmark::kMicrosecond);

// The reference's work: the frames by the style, then the contents straight through their painters.
class DirectPainter {
public:
    explicit DirectPainter(Scene& scene)
        : scene(scene), target(Width, Height), canvas(&target, controlinternals::StyleContextOf(*scene.window)),
          frames(scene.buttons)
    {
        frames.insert(frames.end(), scene.captionButtons.begin(), scene.captionButtons.end());
        std::vector<YCaptionedControl*> captioned(scene.contents);
        captioned.insert(captioned.end(), scene.captionButtons.begin(), scene.captionButtons.end());
        for (YCaptionedControl* control : captioned) {
            YRect frame, content;
            scene.style->GetContentRects(control, frame, content);
            pieces.push_back(Piece{control, control->ContentHandle(), content, control->ContentAlpha});
        }
    }

    void Paint()
    {
        {
            YControlDrawer drawer(&canvas, YPoint{0, 0}, controlinternals::StyleContextOf(*scene.window));
            scene.style->PaintControl(scene.window.get(), scene.window->Described(), drawer);
        }
        for (YControl* button : frames) {
            YControlDrawer drawer(&canvas, button->GetWindowOrigin(), controlinternals::StyleContextOf(*button));
            scene.style->PaintControl(button, button->Described(), drawer);
        }
        for (const Piece& piece : pieces) {
            YControlDrawer drawer(&canvas, piece.control->GetWindowOrigin(),
                                  controlinternals::StyleContextOf(*piece.control));
            piece.content->Paint(piece.content, drawer, piece.rect, nullptr, piece.alpha);
        }
    }

    // Whether the last Paint left the pixels the paint dispatch leaves.
    bool MatchesDispatch()
    {
        scene.window->MarkAllDirty();
        scene.window->PerformPaintDispatch();
        const YBitmap& dispatched = scene.system->target;
        return std::equal(target.pixels, target.pixels + size_t(Width) * Height, dispatched.pixels);
    }

private:
    struct Piece {
        YControl* control;
        YTextPainterPtr content;
        YRect rect;
        uint8_t alpha;
    };

    Scene& scene;
    YBitmap target;
    YDrawerToYBitmap canvas;
    std::vector<YControl*> frames;  // the 100 buttons and the caption buttons
    std::vector<Piece> pieces;
};

void BM_PaintContentsDirect(benchmark::State& state)
{
    Scene& scene = TheScene();
    DirectPainter painter(scene);
    painter.Paint();
    if (!painter.MatchesDispatch()) {
        state.SkipWithError("the direct paint and the paint dispatch leave different pixels");
        return;
    }
    for (auto _ : state) {
        painter.Paint();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(scene.contents.size()));
}
BENCHMARK(BM_PaintContentsDirect)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace
