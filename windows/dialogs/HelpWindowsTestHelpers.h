#pragma once
// Test support of the help windows (header only, tests only).

#include "controls/YControl.h"
#include "gui/WindowSystem.h"

namespace helptest {

// The shown top-level window with the id "help" (the one a help function runs), or null.
inline YControl* FindShownHelpWindow()
{
    for (GuiControl* shown : GetGuiObject()->GetTopLevelWindows()) {
        YControl* control = shown->GetControl();
        if (control != nullptr && control->GetId() == YString("help") && control->IsNativeWindowVisible())
            return control;
    }
    return nullptr;
}

}  // namespace helptest
