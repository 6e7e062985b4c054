#pragma once
// The presets' part of the program's start-up: binds the hooks that lower layers call for
// presets. The program calls BindPresets() once among its bindings; tests call it too.
//
// Bound here: the preset name question of YPresetable (controls/YPresetable.h), answered by
// the edit dialog with information over the editor's window ("Enter the name of the new
// preset", the information field labelled "Information"). A question without a window to show
// it over is answered "cancelled", as in a silent run.
//
// Also bound: the colour editor's presets (a manager of type "ycolor" owned by the panel, its
// preset bar and clipboard pair on the panel's caption; a loaded or pasted preset posts the
// panel's change), and the style settings' colour scheme lookup (the scheme by its position
// among the top-level presets of the style's scheme file; a number beyond them is not found).

void BindPresets();
