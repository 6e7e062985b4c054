// Scrolling the main window's plug-in tiles: the window of a run with its 60 tiles (the demo
// catalogue with 57 extra plug-ins, each with its picture) at 1280 x 800 in the built-in style,
// on the display, with the software drawer (/0) or the OpenGL drawer (/1, Mesa's under Xvfb).
//
// - BM_TileGridScrollFrame: one frame is one wheel notch on the grid, alternately down and up
//   (between the top and one notch below it), delivered through the window's message routing
//   with the pointer over the grid (moved there by a fake input, as a person moves it), then the
//   paint of what it left invalid and the present, as the window system does them;
// - BM_TileGridDirectPaint: the same frames without the control tree: the visible category
//   headings and tiles (a twin tile's too), each tile with its picture, name, status and web
//   button, of the same two scroll positions, taken from the laid-out window and painted each by
//   its own paint (its style's background, then the control's) straight through the same kind of
//   window's drawer at the same places and clipped alike, over the grid's rectangle filled with
//   the page's colour, then the same present: no walk of the tree, no layers, no dispatch. The
//   grid's scroll bar is left out.
// Both time by the wall clock: the X server's share of a present (and Mesa's of an OpenGL
// frame) is not this thread's processor time. scripts/bench.sh prints
// BM_TileGridDirectPaint / BM_TileGridScrollFrame for each drawer.
//
// Needs DISPLAY (the scripts give the program an Xvfb screen of its own); without it the
// benchmarks skip themselves.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/BenchSkip.h"
#include "app/catalog/CatalogTestSupport.h"
#include "app/catalog/PluginRecord.h"
#include "app/engine/Quarrios.h"
#include "app/startup/ManagerStartup.h"
#include "app/ui/MainWindowControls.h"
#include "app/ui/QuarriosMainWindow.h"
#include "bench/BenchStyle.h"
#include "bench/ui_bench/FakeInput.h"
#include "controls/FixedSizeWindow.h"
#include "controls/YControl.h"
#include "controls/standard/YButton.h"
#include "controls/standard/YLabel.h"
#include "controls/standard/YPanel.h"
#include "core/Upward.h"
#include "core/YFileStream.h"
#include "graphics/drawing/YDrawerOffset.h"
#include "gui/ControlMessage.h"
#include "gui/GuiHooks.h"
#include "gui/GuiSettings.h"
#include "gui/NativeWindowSystem.h"
#include "gui/WindowPainter.h"
#include "gui/WindowSystem.h"
#include "io/BindCompressionStreams.h"
#include "testsupport/TestData.h"
#include "text/YElement.h"
#include "tools/demo_catalog/DemoCatalog.h"
#include "windows/StandardWindows.h"

namespace {

constexpr int32_t Width = 1280;
constexpr int32_t Height = 800;
constexpr int ExtraPlugins = 57;  // with the catalogue's three: 60 tiles
constexpr int32_t Notch = 120;

void QuietLog(const YString&) {}

// The GUI on the display with the built-in style and the demo catalogue, once per process.
struct Gui {
    Gui()
    {
        if (const char* display = std::getenv("DISPLAY"); display == nullptr || *display == '\0') {
            error = "no display (DISPLAY is not set)";
            return;
        }
        BindLogSink(&QuietLog);
        // The OpenGL side of each pair is Mesa's software renderer, which the window system
        // counts as no GPU unless asked for it.
        setenv("QUARRIO_ALLOW_SOFTWARE_GL", "1", 1);
        BindCompressionStreams();
        catalog = WriteDemoCatalog(catalogFolder.Path(), 1, ExtraPlugins);
        style = benchstyle::MakeBuiltInStyle();
        InitGuiGlobals();
        BindRootControlFactory([](YWindowsModule& m) -> GuiControl* { return YControl::CreateRootControl(m); });
        module = std::make_unique<YWindowsModule>();
        module->InitGUI(nullptr, nullptr, nullptr);
        BindStandardWindows();
    }

    YControl* Root() { return module->rootControl->GetControl(); }
    YNativeWindowSystem* System() { return static_cast<YNativeWindowSystem*>(GetGuiObject()->GetWindowSystem()); }

    // Takes what has arrived (the window's map and exposure) without blocking.
    void Settle()
    {
        for (int32_t i = 0; i < 50 && System()->ProcessPendingMessages() > 0; ++i) {
        }
        GetGlobalEventDispatcher().Drain();
    }

    std::string error;
    CatalogTestEnvironment environment;
    testsupport::TempFolder catalogFolder{"quarrio-bench-tiles-"};
    DemoCatalog catalog;
    std::unique_ptr<YTexturedStyles> style;
    std::unique_ptr<YWindowsModule> module;
};

Gui& TheGui()
{
    static Gui gui;
    return gui;
}

// The main window of the catalogue, 1280 x 800 at (0, 0), shown and painted, the grid at its top.
struct MainWindowScene {
    explicit MainWindowScene(Gui& gui) : gui(gui)
    {
        // Every scene starts as the first: no window state of an earlier one (its place and
        // scroll positions).
        std::error_code ignored;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(gui.environment.temp.Path(), ignored))
            if (entry.path().extension() == ".winstate")
                std::filesystem::remove(entry.path(), ignored);
        const std::string definition = gui.catalogFolder / "downloads/corvantamanager/CVInstallerDefinition.ybx";
        manager.installerDefinition.LoadFile(Y(definition));
        BuildPluginRecords(manager);
        window = std::make_unique<QuarriosMainWindow>(gui.Root(), manager);
        window->SetWindowStyle(gui.style.get());
        const std::string served = gui.catalogFolder.Path();
        window->pictureSettings = [served] {
            TilePictureSettings settings = TilePictureSettings::OfThisRun();
            settings.silent = false;
            settings.offline = false;
            settings.download = [served](const YString& serverPath, YMemoryStream& target) {
                std::ifstream in(served + serverPath.ToUTF8StdString(), std::ios::binary);
                std::ostringstream bytes;
                bytes << in.rdbuf();
                const std::string picture = bytes.str();
                target.Write(picture.data(), static_cast<int64_t>(picture.size()));
                return picture.empty() ? YString("no picture") : YString();
            };
            return settings;
        };
        manager.BindView(window.get());
        window->BuildWindow();
        window->SetPosition(YPoint{0, 0});
        window->SetSize(YPoint{Width, Height});
        window->ShowWindow();
        gui.Settle();
        window->RefreshAndUpdateWindow();
        gui.Settle();
    }
    ~MainWindowScene() { window.reset(); }

    // One wheel notch over the middle of the grid, through the window's routing.
    void Wheel(int32_t delta)
    {
        const YPoint middle = GridMiddle();
        ControlMessage message;
        message.target = window.get();
        message.type = MessageWheel;
        message.x = middle.x;
        message.y = middle.y;
        message.wheelDelta = delta;
        window->RouteMessage(message);
    }
    int32_t ScrollPosition() const { return window->tileGrid->Inner->GetOffsetInParent().y; }

    // Where the wheel turns: the middle of the grid, in the window.
    YPoint GridMiddle() const
    {
        PluginTileGrid* grid = window->tileGrid;
        const YPoint origin = grid->GetWindowOrigin();
        const YPoint size = grid->GetEffectiveSize();
        return YPoint{origin.x + size.x / 2, origin.y + size.y / 2};
    }

    // The pointer moved to where the wheel turns, by a person's move (the display takes a warp
    // of the program's own as no input): from then on the key state and the pointer's place are
    // the last input's, as when a person wheels the grid, not asked of the server (a round
    // trip) at each notch. What the window's show brings first (its focus, after which the
    // server's key state counts until the next input) is taken before the move.
    bool PointAtGrid()
    {
        const YPoint middle = GridMiddle();
        YNativeWindowSystem* system = gui.System();
        _XDisplay* own = system->GetDisplay().GetXDisplay();
        const char* name = std::getenv("DISPLAY");
        FakeInput input(name != nullptr ? name : "");
        SyncDisplay(own);
        gui.Settle();
        // The window lies at (0, 0) of the screen. Twice, a pixel apart: a move to where the
        // pointer is already makes no motion.
        for (int32_t step : {1, 0}) {
            if (!input.Move(middle.x + step, middle.y))
                return false;
            SyncDisplay(own);
            gui.Settle();
        }
        return true;
    }

    Gui& gui;
    Quarrios manager;
    std::unique_ptr<QuarriosMainWindow> window;
};

// A window of the main window's size whose paint pass draws the recorded pieces straight
// through its drawer: no walk of the control tree, no layers.
class DirectWindow : public YControl {
public:
    struct Piece {
        YControl* control = nullptr;  // a heading, a tile or a part of a tile
        YPoint origin;                // in the window at the scroll position
        YRect clip;                   // the visible part, window coordinates
    };

    DirectWindow(YControl* root, YStyles* style) : YControl(root, YString("DirectTiles"))
    {
        SetWindowStyle(style);
        SetFixedSizeWindowFlags(*this);
        StoreSize(YPoint{Width, Height});
        SetMinimalSize(YPoint{Width, Height});
        SetPosition(YPoint{0, 0});
        InitWindow(nullptr, YString("Tiles"));
    }

    void PerformPaintDispatch() override
    {
        YWindowSystem* system = GetGuiObject()->GetWindowSystem();
        YDrawer* target = system->GetWindowDrawer(this);
        if (target == nullptr || pieces == nullptr)
            return;
        // What lies under the tiles: the page's background over the grid's rectangle.
        YRect area = grid;
        target->SetClip(area);
        target->FillRectangle(area, background, BlendModeCopy);
        for (const Piece& piece : *pieces) {
            target->SetClip(piece.clip);
            YControlDrawer drawer(target, piece.origin, StyleContextOf(piece.control));
            PaintWithBackground(piece.control, drawer);
        }
    }

    const std::vector<Piece>* pieces = nullptr;
    YRect grid;
    YColor background = 0;
};

YRect InWindow(const YRect& rect, YPoint origin)
{
    return YRect{rect.x0 + origin.x, rect.y0 + origin.y, rect.x1 + origin.x, rect.y1 + origin.y};
}

bool IsEmptyRect(const YRect& rect)
{
    return rect.x1 < rect.x0 || rect.y1 < rect.y0;
}

// A control as a piece at the window's present scroll position; false when none of it is
// visible.
bool VisiblePiece(YControl* control, DirectWindow::Piece& piece)
{
    if (IsEmptyRect(control->GetVisibleArea()) || !control->IsShownInTree(true))
        return false;
    piece.control = control;
    piece.origin = control->GetWindowOrigin();
    piece.clip = InWindow(control->GetVisibleArea(), piece.origin);
    return true;
}

// The visible category headings and tiles as pieces at the window's present scroll position.
std::vector<DirectWindow::Piece> VisiblePieces(MainWindowScene& scene)
{
    std::vector<DirectWindow::Piece> pieces;
    for (YLabel* heading : scene.window->categoryLabels)
        if (DirectWindow::Piece piece; VisiblePiece(heading, piece))
            pieces.push_back(piece);
    const auto addTile = [&](const PluginTileParts& parts) {
        const std::initializer_list<YControl*> controls{parts.tile, parts.picture, parts.name, parts.status, parts.web};
        for (YControl* control : controls) {
            if (DirectWindow::Piece piece; control != nullptr && VisiblePiece(control, piece))
                pieces.push_back(piece);
            else if (control == parts.tile)
                return;
        }
    };
    for (size_t i = 0; i < scene.manager.pluginRecords.size(); ++i)
        if (const PluginTileParts* parts = scene.window->TileAt(static_cast<int32_t>(i))) {
            addTile(*parts);
            // A plug-in shown in a second category has a twin tile there.
            for (const PluginTileParts& twin : parts->twins)
                addTile(twin);
        }
    return pieces;
}

// The grid's rectangle in the window: what a scroll leaves to repaint.
YRect GridRect(MainWindowScene& scene)
{
    PluginTileGrid* grid = scene.window->tileGrid;
    const YPoint size = grid->GetEffectiveSize();
    return InWindow(YRect{0, 0, size.x - 1, size.y - 1}, grid->GetWindowOrigin());
}

bool StartDrawer(benchmark::State& state, Gui& gui)
{
    if (!gui.error.empty()) {
        benchbits::SkipRun(state, gui.error.c_str());
        return false;
    }
    GpuEnabled = static_cast<int32_t>(state.range(0));
    return true;
}

// Whether the window paints with the drawer the argument asks for.
bool HasDrawer(benchmark::State& state, YControl& window)
{
    const NativeWindowRecord* record = YNativeWindowSystem::FindRecord(&window);
    const bool openGL = record != nullptr && record->openGLDrawer.context != nullptr;
    if (openGL == (state.range(0) != 0))
        return true;
    benchbits::SkipRun(state, openGL ? "the window paints with OpenGL" : "no OpenGL context for the window");
    return false;
}

void BM_TileGridScrollFrame(benchmark::State& state)
{
    Gui& gui = TheGui();
    if (!StartDrawer(state, gui))
        return;
    MainWindowScene scene(gui);
    if (!HasDrawer(state, *scene.window))
        return;
    if (!scene.PointAtGrid()) {
        benchbits::SkipRun(state, "no input to the display");
        return;
    }
    const int32_t top = scene.ScrollPosition();
    scene.Wheel(-Notch);
    scene.window->UpdateWindow();
    if (scene.ScrollPosition() == top) {
        benchbits::SkipRun(state, "a wheel notch does not scroll the grid");
        return;
    }
    int32_t delta = Notch;
    for (auto _ : state) {
        scene.Wheel(delta);
        scene.window->UpdateWindow();
        delta = -delta;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TileGridScrollFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_TileGridDirectPaint(benchmark::State& state)
{
    Gui& gui = TheGui();
    if (!StartDrawer(state, gui))
        return;
    // The tiles are the pieces' controls: the scene that owns them lives through the timing,
    // hidden behind the direct window.
    MainWindowScene scene(gui);
    std::vector<DirectWindow::Piece> positions[2];
    positions[0] = VisiblePieces(scene);
    scene.Wheel(-Notch);
    scene.window->UpdateWindow();
    positions[1] = VisiblePieces(scene);
    YRect grid = GridRect(scene);
    if (positions[0].empty()) {
        benchbits::SkipRun(state, "no tile is visible");
        return;
    }
    // The page's colour under the tiles, from a gap left of the first column.
    YBitmap shown;
    gui.System()->TakeScreenshot(scene.window.get(), shown);
    scene.window->HideWindow();
    DirectWindow direct(gui.Root(), gui.style.get());
    direct.grid = grid;
    if (shown.HasPixels())
        direct.background = shown.At(grid.x0 + 3, grid.y0 + 3) | 0xFF000000u;
    if (!HasDrawer(state, direct))
        return;
    direct.ShowWindow();
    gui.Settle();
    direct.RefreshAndUpdateWindow();
    YWindowSystem* system = gui.System();
    size_t which = 0;
    for (auto _ : state) {
        direct.pieces = &positions[which];
        system->InvalidateWindowRect(&direct, grid);
        system->UpdateWindow(&direct);
        which ^= 1;
    }
    direct.pieces = nullptr;
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TileGridDirectPaint)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
