#pragma once
// The creators of the registry's value table: the 16 value types ("int", "int32", "int64",
// "int16", "float", "double", "stepdouble", "percents", "signalgeneratorshape", "frequency",
// "frequencylog", "frequencylinear", "volume", "panorama", "pitch", "timems") and the 14
// enumerations ("stdicon" ... "checkboxstate", YEnumValue.h). A node names its kind by "type":
//
//     BindValueTypes();                                         // at start-up
//     std::unique_ptr<YValueDescriptor> value(
//         GetControlTypeRegistry().FindControlTypeByTypeAttribute(node));   // null: unknown type
//
// Each creator makes the kind with its creator defaults and reads the node with the kind's
// LoadDefinition ("id", "min", "max", "default", "value", "inc", "maxinc", "format", and "step"
// for the stepped kinds; "id", "default" and "value" for enumerations). Creating never fails;
// missing attributes keep the defaults.

#include <span>

#include "controls/registry/ControlTypeRegistry.h"

// The 30 provisions, in the table's order.
std::span<const ControlTypeProvision> GetValueTypeProvisions();
// Provides them to the process's registry. Once per process: later calls do nothing.
void BindValueTypes();
