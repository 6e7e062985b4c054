#pragma once
// A GUI for fuzz targets whose windows exist as objects only: the window system makes no native
// windows, so a modal box answers at once as its default choice would, and an owner window for
// the windows a target builds.

#include <memory>

#include "controls/TestStyle.h"
#include "controls/YControl.h"
#include "gui/GuiHooks.h"
#include "gui/NativeWindowSystem.h"
#include "gui/WindowSystem.h"

namespace fuzzwindows {

class NoNativeWindows : public YHeadlessWindowSystem {
public:
    void CreateNativeWindow(GuiControl*, const YString&, const WindowOptions&) override {}
};

// The GUI module with its root control, and a window "Owner" in the style.
struct HeadlessGui {
    explicit HeadlessGui(TestStyle& style)
    {
        BindRootControlFactory([](YWindowsModule& m) -> GuiControl* { return YControl::CreateRootControl(m); });
        module = std::make_unique<YWindowsModule>();
        module->InitGUI(nullptr, nullptr, std::make_unique<NoNativeWindows>());
        owner = std::make_unique<YControl>(module->rootControl->GetControl(), "Owner");
        owner->SetWindowStyle(&style);
        owner->InitWindow(nullptr, "Owner");
    }

    std::unique_ptr<YWindowsModule> module;
    std::unique_ptr<YControl> owner;
};

}  // namespace fuzzwindows
