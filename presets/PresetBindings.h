#pragma once
// The presets' part of the program's start-up: binds the hooks that lower layers call for
// presets. The program calls BindPresets() once among its bindings; tests call it too.
//
// Bound here: the preset name question of YPresetable (controls/YPresetable.h), answered by
// the edit dialog with information over the editor's window ("Enter the name of the new
// preset", the information field labelled "Information"). A question without a window to show
// it over is answered "cancelled", as in a silent run.

void BindPresets();
