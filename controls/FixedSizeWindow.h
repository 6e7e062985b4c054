#pragma once
// The flags of a window whose size is its own: neither its content nor a layout resizes it, its
// minimal size stays as set, and it is neither centred on the screen nor remembered in a state
// file. Tests, benchmarks and the style sheet make such windows.

#include "controls/ControlFlags.h"
#include "controls/YControl.h"

inline void SetFixedSizeWindowFlags(YControl& window)
{
    window.SetFlag(ControlFlag::ResizableFromContent, false);
    window.SetFlag(ControlFlag::KeepNonResizableSize, true);
    window.SetFlag(ControlFlag::FixedMinimalSize, true);
    window.SetFlag(ControlFlag::movetoscreencenter, false);
    window.SetFlag(ControlFlag::autosavestate, false);
}
