/*
 * Opens, hides and deletes tool windows through a raw owning slot. Both toggles close only a
 * window that is shown and has a usable size; otherwise one shows the held object again and the
 * other replaces it.
 */
#include "audio/editor/ToolWindowToggles.h"

#include "audio/editor/StepSequencerWindow.h"
#include "controls/YControl.h"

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

// A new window into the empty slot, shown (centred on the editor's window, inside the work area).
void OpenNewWindow(YControl*& slot, const ToolWindowFactory& make)
{
    YControl* made = make();
    if (made == nullptr)
        return;
    // Stored before showing, so the slot owns the window even if ShowWindow throws.
    slot = made;
    made->ShowWindow();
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
        // Read before the discard, which deletes the window and nulls the slot.
        const bool closing = HasUsableWindowSize(*slot) && slot->IsShownInTree(true);
        DiscardToolWindow(slot);
        if (closing)
            return;
    }
    OpenNewWindow(slot, make);
}
