/*
 * Moves a zoom view between its fields and the attributes of a named child element, with one
 * method for both directions. Reading first restores the default view, then lets ReadWindow and
 * ReadFinite overwrite what a usable attribute supplies, so missing numbers need no handling of
 * their own.
 */
#include "graphs/GraphZoomState.h"

#include <algorithm>
#include <cmath>

#include "text/YElement.h"

namespace {

// A stored number, or nothing when missing or not finite.
bool ReadFinite(const YElement& e, const YKey& key, double& value)
{
    const AttributeNode* node = e.FindAttribute(key);
    if (node == nullptr)
        return false;
    const double v = node->value.ToDouble();
    if (!std::isfinite(v))
        return false;
    value = v;
    return true;
}

void ReadWindow(const YElement& e, const YKey& minKey, const YKey& maxKey, double& minValue, double& maxValue)
{
    ReadFinite(e, minKey, minValue);
    // The minimum is capped first, which leaves room for a window of 1e-10 below 1; the maximum is
    // then held above it. A stored 3 and 7 become 0.9999999999 and 1.
    minValue = std::min(minValue, 0.9999999999);
    double stored = maxValue;
    if (ReadFinite(e, maxKey, stored))
        maxValue = std::max(minValue + 1e-10, std::min(stored, 1.0));
}

}  // namespace

void GraphZoomState::Serialize(YElementIO& io, const YString& name)
{
    YElement* child = io.element->GetOrAddSubItem(name);
    if (io.IsWriting()) {
        if (std::fabs(MinX) >= 1e-10)
            child->SetAttribute("MinX", YVariant(MinX));
        if (std::fabs(MaxX - 1) >= 1e-10)
            child->SetAttribute("MaxX", YVariant(MaxX));
        if (std::fabs(MinY) >= 1e-10)
            child->SetAttribute("MinY", YVariant(MinY));
        if (std::fabs(MaxY - 1) >= 1e-10)
            child->SetAttribute("MaxY", YVariant(MaxY));
        if (LX)
            child->SetAttribute("LX", YVariant(int8_t(1)));
        if (LY)
            child->SetAttribute("LY", YVariant(int8_t(1)));
    } else {
        MinX = 0;
        MaxX = 1;
        MinY = 0;
        MaxY = 1;
        ReadWindow(*child, "MinX", "MaxX", MinX, MaxX);
        ReadWindow(*child, "MinY", "MaxY", MinY, MaxY);
        const AttributeNode* lx = child->FindAttribute("LX");
        const AttributeNode* ly = child->FindAttribute("LY");
        LX = lx != nullptr && lx->value.ToBool();
        LY = ly != nullptr && ly->value.ToBool();
    }
    // GetOrAddSubItem creates the child when reading too, so this clean-up has to follow both
    // branches.
    if (child->attributeCount == 0 && !child->HasChildren())
        io.element->RemoveChild(child);
}
