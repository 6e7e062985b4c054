#pragma once
// The creators of the editors' layout types: "coloreditor" (a YColorEditor over its own colour,
// white until "color" says otherwise), "colorselectbutton" (a YColorSelectButton that opens the
// colour editor, over its own colour, white until "color" says otherwise) and "vector2deditor"
// (a YVectorEditor over its own vector, the zero vector until "value" says otherwise). Each
// builds its control under the parent with an empty id, lets it read the node's properties and,
// when asked to, adds it to the parent's current layout unless it became the parent's client
// control (as the core's creators do, controls/registry/CoreControlTypes.h).
//
//     BindEditorWindows();   // from BindStandardWindows
//
// Errors: what a constructor or LoadProperties throws propagates; what was built stays in the
// parent's tree.

#include <span>

#include "controls/registry/ControlTypeRegistry.h"

// The provisions of the editors' names, in table order.
std::span<const ControlTypeProvision> GetEditorControlTypeProvisions();
// Provides them to the process's registry. Once per process: later calls do nothing.
void BindEditorWindows();
