#pragma once
// Window set-up shared by the benchmark programs that paint a whole window: the GUI on the
// headless window system with one bitmap as every window's drawer (so nothing is presented and
// no back buffer is copied), and a window of a fixed size that no layout changes.
//
//     benchwindows::BitmapWindowSystem* system = nullptr;
//     auto module = benchwindows::StartHeadlessGui("quarrio-controls-bench", 1280, 800, system,
//                                                  [] { styletest::LoadBuiltInStyleBlock(); });
//     auto window = benchwindows::MakeFixedWindow(*module, style, YString("grid"), YString("Controls"),
//                                                 YPoint{1280, 800});
//
// A set-up that fails (no temporary folder) aborts the program: a benchmark has no one to report
// to. GUI thread only.

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "controls/YControl.h"
#include "controls/FixedSizeWindow.h"
#include "core/SpecialFolders.h"
#include "core/Upward.h"
#include "graphics/bitmaps/YBitmap.h"
#include "graphics/fonts/FontLibrary.h"
#include "gui/GuiHooks.h"
#include "gui/GuiSettings.h"
#include "gui/NativeWindowSystem.h"
#include "gui/WindowSystem.h"
#include "io/BindCompressionStreams.h"

namespace benchwindows {

// The headless window system with the benchmark's bitmap drawer as every window's drawer.
class BitmapWindowSystem : public YHeadlessWindowSystem {
public:
    BitmapWindowSystem(int32_t width, int32_t height) : target(width, height) { drawer.bitmap = &target; }

    YDrawer* GetWindowDrawer(GuiControl*) override
    {
        drawer.SetClip(YRect{0, 0, target.width - 1, target.height - 1});
        return &drawer;
    }

    YBitmap target;
    YWindowSoftwareDrawer drawer;
};

inline void QuietLog(const YString&) {}

// The GUI with a fresh user-data folder under /tmp (named by the prefix), no log, the software
// drawer, the compression streams and the font library, then the caller's own set-up, then the
// root control and the headless system at 96 DPI with a bitmap of the size; system points to it.
inline std::unique_ptr<YWindowsModule> StartHeadlessGui(const char* folderPrefix, int32_t width, int32_t height,
                                                        BitmapWindowSystem*& system,
                                                        const std::function<void()>& beforeWindows)
{
    BindLogSink(&QuietLog);
    std::string folder = std::string("/tmp/") + folderPrefix + "-XXXXXX";
    if (mkdtemp(folder.data()) == nullptr)
        std::abort();
    GetSpecialFolderTable().SetPath(SpecialFolderUserData, YString::FromLatin1(folder.c_str()));
    InitGuiGlobals();
    GpuEnabled = 0;
    BindCompressionStreams();
    fontlibrary::Start();
    if (beforeWindows)
        beforeWindows();
    BindRootControlFactory([](YWindowsModule& m) -> GuiControl* { return YControl::CreateRootControl(m); });
    auto made = std::make_unique<BitmapWindowSystem>(width, height);
    made->GetHeadlessDisplay().SetDpi(96);
    system = made.get();
    auto module = std::make_unique<YWindowsModule>();
    module->InitGUI(nullptr, nullptr, std::move(made));
    return module;
}

// A window under the module's root in the style, of the size whatever its content asks, at
// (0, 0), captioned, made but not shown.
inline std::unique_ptr<YControl> MakeFixedWindow(YWindowsModule& module, YStyles& style, const YString& id,
                                                 const YString& caption, YPoint size)
{
    auto window = std::make_unique<YControl>(module.rootControl->GetControl(), id);
    window->SetWindowStyle(&style);
    SetFixedSizeWindowFlags(*window);
    window->SetSize(size);
    window->SetMinimalSize(size);
    window->SetPosition(YPoint{0, 0});
    window->InitWindow(nullptr, caption);
    return window;
}

}  // namespace benchwindows
