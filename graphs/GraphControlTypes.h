#pragma once
// The creator of the graph subsystem's control type name "grapheditor": a YGraphEditor built
// under the parent with an empty id, which reads the node's properties and, when asked to, goes
// into the parent's current layout (as the core's creators do, controls/registry/CoreControlTypes.h).
//
//     BindGraphControlTypes();   // at start-up, after BindCoreControlTypes
//
// Errors: what the constructor or LoadProperties throws propagates; what was built stays in the
// parent's tree.

#include <span>

#include "controls/registry/ControlTypeRegistry.h"

// The provisions of the graph subsystem's names, in table order.
std::span<const ControlTypeProvision> GetGraphControlTypeProvisions();
// Provides them to the process's registry. Once per process: later calls do nothing.
void BindGraphControlTypes();
