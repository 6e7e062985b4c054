#include "audio/editor/ToolWindowToggles.h"

#include "audio/editor/StepSequencerWindow.h"
#include "controls/WindowGeometry.h"
#include "controls/YControl.h"
#include "gui/WindowSystem.h"

void DiscardToolWindow(YControl*& slot)
{
    YControl* window = slot;
    if (window == nullptr)
        return;
    window->HideWindow();
    window->DestroyNativeWindow();
    slot = nullptr;
    delete window;
}

namespace {

// A window its first placement (centred on the editor's window) left partly outside the work
// area of its monitor is moved inside it; one larger than the area starts at its near edges.
void KeepInsideWorkArea(YControl& window)
{
    YWindows* gui = GetGuiObject();
    YWindowSystem* system = gui != nullptr ? gui->GetWindowSystem() : nullptr;
    if (system == nullptr || !window.HasNativeWindow())
        return;
    const YRect rect = system->GetWindowRect(&window);
    const YRect area = system->GetWorkArea(&window);
    if (rect.IsEmpty() || area.IsEmpty())
        return;
    const YRect inside = FitRectIntoArea(rect, area, false);
    if (inside.x0 != rect.x0 || inside.y0 != rect.y0)
        window.MoveNativeWindowTo(YPoint{inside.x0, inside.y0});
}

// A new window into the empty slot, shown inside the work area.
void OpenNewWindow(YControl*& slot, const ToolWindowFactory& make)
{
    YControl* made = make();
    if (made == nullptr)
        return;
    slot = made;
    made->ShowWindow();
    KeepInsideWorkArea(*made);
}

}  // namespace

void ToggleKeptWindow(YControl*& slot, const ToolWindowFactory& make)
{
    if (slot != nullptr) {
        if (HasUsableWindowSize(*slot) && slot->IsShownInTree(true))
            slot->HideWindow();
        else
            slot->ShowWindow();
        return;
    }
    OpenNewWindow(slot, make);
}

void ToggleFreshWindow(YControl*& slot, const ToolWindowFactory& make)
{
    if (slot != nullptr) {
        const bool closing = HasUsableWindowSize(*slot) && slot->IsShownInTree(true);
        DiscardToolWindow(slot);
        if (closing)
            return;
    }
    OpenNewWindow(slot, make);
}
