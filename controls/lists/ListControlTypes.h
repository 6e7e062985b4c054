#pragma once
// The creators of the list controls' type names: "tabset" (a scrolling YTabSet), "listbox" (a
// YCheckListBox), "treecontrol" (a YElementTreeControl), "menubar" (a YMenuBar) and "splitter"
// (a YSplitter without background).
// Each builds its control under the parent with an empty id, lets it read the node's properties
// and, when asked to, adds it to the parent's current layout unless it became the parent's
// client control (as the core's creators do, CoreControlTypes.h).
//
//     BindListControlTypes();   // at start-up, beside BindStandardControlTypes
//
// Errors: what a constructor or LoadProperties throws propagates; what was built stays in the
// parent's tree.

#include <span>

#include "controls/registry/ControlTypeRegistry.h"

// The provisions of the list controls' names, in table order.
std::span<const ControlTypeProvision> GetListControlTypeProvisions();
// Provides them to the process's registry. Once per process: later calls do nothing.
void BindListControlTypes();
