#pragma once
// The creator of the control type name "signalgeneratoreditor": a SignalGeneratorEditor built
// under the parent with an empty id, which reads the node's properties and, when asked to, goes
// into the parent's current layout (as the core's creators do, controls/registry/CoreControlTypes.h).
//
//     BindSignalGeneratorControlTypes();   // at start-up, after BindCoreControlTypes
//
// Errors: what the constructor or LoadProperties throws propagates.

#include <span>

#include "controls/registry/ControlTypeRegistry.h"

// The provisions of the signal generator's names, in table order.
std::span<const ControlTypeProvision> GetSignalGeneratorControlTypeProvisions();
// Provides them to the process's registry. Once per process: later calls do nothing.
void BindSignalGeneratorControlTypes();
