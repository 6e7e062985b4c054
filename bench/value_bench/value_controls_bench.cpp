// Painting value controls: a headless 640 x 480 window in the test style (with one font and a
// bar colour) holding 64 value controls in an 8-column grid, alternately on "percents" and
// "frequency", each at another value and with its value bar, painted whole through the window's
// paint pass (InvalidateAll, then the control paint dispatch through the software window
// painter) into a 640 x 480 bitmap drawer (BM_ValueControlsPaint), against the same 64 values
// painted by hand into a bitmap of the same size (BM_ValueTextsDirectPaint): the test style's one
// background fill per control (and the window's), the bar of the same colour by FillRectangle,
// and a new painter from the descriptor's GetTextPainter with the control's text flags and
// opacity. Both sides end with the same pixels (the reference checks it once before timing).
// The value control formats its value text before every paint (keeping its painter while the
// text stays), so both sides format and lay out the same 64 texts; the tree walk, the layers, the
// clipping and the style calls are what ours adds.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "bench/BenchWindows.h"
#include "controls/ControlInternals.h"
#include "controls/TestStyle.h"
#include "controls/YControl.h"
#include "controls/layouts/YGridLayout.h"
#include "controls/values/UnitValues.h"
#include "controls/values/YValueControl.h"
#include "core/SpecialFolders.h"
#include "core/Upward.h"
#include "graphics/bitmaps/YBitmap.h"
#include "graphics/drawing/YDrawerOffset.h"
#include "graphics/fonts/FontLibrary.h"
#include "graphics/fonts/YFont.h"
#include "graphics/software/BlendRules.h"
#include "graphics/software/YDrawerToYBitmap.h"
#include "gui/GuiHooks.h"
#include "gui/GuiSettings.h"
#include "gui/NativeWindowSystem.h"
#include "gui/WindowSystem.h"
#include "io/BindCompressionStreams.h"

namespace {

constexpr int32_t Width = 640;
constexpr int32_t Height = 480;
constexpr int32_t Columns = 8;
constexpr YColor BarColor = 0x80306090u;

// The test style with one font for every index and a bar colour.
class BarStyle : public TestStyle {
public:
    YFont* font = nullptr;
    YFont* GetFont(StyleFont, YControl*, uint8_t) override { return font; }
    YColor GetColor(StyleColor, YControl*, uint8_t) override { return 0xFFF0F0F0u; }
    YColor GetValueControlColor(YControl*) override { return BarColor; }
};

using benchwindows::BitmapWindowSystem;

struct Scene {
    std::unique_ptr<YWindowsModule> module;
    BitmapWindowSystem* system = nullptr;
    YFont font;
    BarStyle style;
    std::unique_ptr<YControl> window;
    std::vector<YValueControl*> controls;

    Scene()
    {
        module = benchwindows::StartHeadlessGui("quarrio-value-bench", Width, Height, system, [this] {
            FontDescription description;
            description.family = YString("DejaVu Sans");
            description.height = 12;
            font.SetDescription(description);
            style.font = &font;
        });
        MakeWindow();
    }

    void MakeWindow()
    {
        window =
            benchwindows::MakeFixedWindow(*module, style, YString("values"), YString("Values"), YPoint{Width, Height});
        auto* grid = new YGridLayout(window.get(), Columns);
        for (int32_t i = 0; i < 64; ++i) {
            YValueDescriptor* value = nullptr;
            if (i % 2 == 0) {
                auto* percent = new YPercentValue();
                percent->Min = 0;
                percent->Max = 1;
                percent->OnRangeChanged();
                percent->Binding.Assign(double(i) / 64);
                value = percent;
            } else {
                auto* frequency = new YFrequencyValue();
                frequency->Binding.Assign(20.0 + 300.0 * i);
                frequency->Clamp();
                value = frequency;
            }
            auto* control = new YValueControl(window.get(), YString("value") + YString::FromInteger(i), value,
                                              DescriptorOwnership::Owned, nullptr, DescriptorOwnership::Borrowed);
            control->BarOpacity = 255;
            grid->AddControl(control);
            controls.push_back(control);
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

void BM_ValueControlsPaint(benchmark::State& state)
{
    Scene& scene = TheScene();
    for (auto _ : state) {
        scene.window->InvalidateAll();
        scene.window->PerformPaintDispatch();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(scene.controls.size()));
}
BENCHMARK(BM_ValueControlsPaint)->Arg(64)->Unit(benchmark::kMicrosecond);

// The reference's work for the same values: the style's fill, the bar, a new text painter.
class DirectPainter {
public:
    explicit DirectPainter(Scene& scene)
        : scene(scene), target(Width, Height), canvas(&target, controlinternals::StyleContextOf(*scene.window))
    {
    }

    void Paint()
    {
        {
            YControlDrawer drawer(&canvas, YPoint{0, 0}, controlinternals::StyleContextOf(*scene.window));
            scene.style.PaintControl(scene.window.get(), scene.window->Described(), drawer);
        }
        for (YValueControl* control : scene.controls) {
            YControlDrawer drawer(&canvas, control->GetWindowOrigin(), controlinternals::StyleContextOf(*control));
            scene.style.PaintControl(control, control->Described(), drawer);
            YRect bar;
            if (control->GetBarRect(bar))
                drawer.FillRectangle(bar, BarColor, BlendModeAlphaBlend);
            YTextPainterPtr text = control->GetValueDescriptor()->GetTextPainter();
            YTextPainter& edit = text.Edit();
            edit.layoutFlags = TextLayout::SingleLineCentered;
            edit.painterAlpha = control->TextOpacity;
            edit.iconAlpha = control->TextOpacity;
            text->Paint(text, drawer, control->GetClientArea(), nullptr, control->ContentAlpha);
        }
    }

    bool MatchesDispatch()
    {
        scene.window->InvalidateAll();
        scene.window->PerformPaintDispatch();
        const YBitmap& dispatched = scene.system->target;
        return std::equal(target.pixels, target.pixels + size_t(Width) * Height, dispatched.pixels);
    }

private:
    Scene& scene;
    YBitmap target;
    YDrawerToYBitmap canvas;
};

void BM_ValueTextsDirectPaint(benchmark::State& state)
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
    state.SetItemsProcessed(state.iterations() * int64_t(scene.controls.size()));
}
BENCHMARK(BM_ValueTextsDirectPaint)->Arg(64)->Unit(benchmark::kMicrosecond);

}  // namespace
