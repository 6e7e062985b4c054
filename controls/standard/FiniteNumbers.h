#pragma once
// Doubles read from layout nodes and window states: a value that is not finite (NaN, an
// infinity, a text that reads as one) is ignored, so the field keeps what it held.

#include <cmath>

#include "text/YElement.h"

// Stores the node's attribute in field when the node has it and it is finite; true when stored.
inline bool ReadFiniteDouble(YElement& node, const YKey& key, double& field)
{
    if (!node.HasAttribute(key))
        return false;
    const double value = node.GetAttribute().ToDouble();
    if (!std::isfinite(value))
        return false;
    field = value;
    return true;
}
