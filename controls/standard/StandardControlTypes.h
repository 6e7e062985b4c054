#pragma once
// The creators of the standard controls' type names: "panel", "container", "static", "label",
// "multilinestatic", "button", "repeaterbutton", "progressbar" (range 0 to 100), "scrollbar"
// (vertical, range 0 to 100, page 10), "edit" and "multilineedit" (five rows, growing in
// height), "comboedit" (its items from the node's "items"). Each builds its control under the
// parent with an empty id and the registry's default content, lets it read the node's
// properties and, when asked to, adds it to the parent's current layout unless it became the
// parent's client control (as the core's creators do, CoreControlTypes.h).
// "checkbox" builds a check box over its own storage, which starts at 0. "switcher" builds a
// switcher with arrows whose value comes from the node's "value" child; "selector" a selector
// without a descriptor whose items are the node's "item" children.
// "tracker" builds a slider without descriptors: the node's "value" and "maxvalue" children
// make them.
// "knob", "rotator" (a knob of type 13 in the first large font), "valuebutton" and "vtracker"
// build value controls without a value: the node's "value" child binds one, and their drag
// keeps one unit a step.
//
//     BindStandardControlTypes();   // at start-up, beside BindCoreControlTypes
//
// Errors: what a constructor or LoadProperties throws propagates; what was built stays in the
// parent's tree.

#include <span>

#include "controls/registry/ControlTypeRegistry.h"

// The provisions of the standard controls' names, in table order.
std::span<const ControlTypeProvision> GetStandardControlTypeProvisions();
// Provides them to the process's registry. Once per process: later calls do nothing.
void BindStandardControlTypes();
