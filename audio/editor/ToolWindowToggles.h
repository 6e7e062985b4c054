#pragma once
// The two ways the signal-generator editor's buttons open and close its tool windows. The slot
// owns the window it holds; the factory builds a new one (its on-change event already connected)
// or gives null, which leaves the slot as it was.
//
//     ToggleKeptWindow(advancedWindow, [&] { return new AdvancedSettingsWindow(...); });
//
// A new window is shown inside the work area of its monitor (moved in where centring it on the
// editor's window would leave part of it outside); a window shown again stays where it was.
//
// A window counts as usable while the size its state would store ("WindowSize": the expanded
// size of a collapsed window) is positive both ways (HasUsableWindowSize, StepSequencerWindow.h).
//
// GUI thread only.

#include <functional>

class YControl;

using ToolWindowFactory = std::function<YControl*()>;

// Kept windows (advanced settings, harmonics generator): a shown usable window is closed and
// kept, a hidden one is shown again with its state; a new one is built only when none is held.
void ToggleKeptWindow(YControl*& slot, const ToolWindowFactory& make);
// Fresh windows (custom shape, step sequencer): a shown usable window is closed and deleted;
// otherwise a held window is discarded and a new one is built and shown.
void ToggleFreshWindow(YControl*& slot, const ToolWindowFactory& make);
// Closes, releases and deletes the held window; the slot becomes null.
void DiscardToolWindow(YControl*& slot);
