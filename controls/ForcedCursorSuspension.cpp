#include "controls/ForcedCursorSuspension.h"

#include "gui/WindowSystem.h"

ForcedCursorSuspension::ForcedCursorSuspension()
{
    if (YWindows* windows = GetGuiObject()) {
        saved = windows->GetCursorType();
        windows->RefreshCursor();
    }
}

ForcedCursorSuspension::~ForcedCursorSuspension()
{
    // The GUI object is asked again: the scope may have outlived the one it began with.
    if (YWindows* windows = GetGuiObject())
        windows->SetCursor(saved);
}
