#pragma once
// The attribute readers the style-image files share: a value by its literal name, read as an
// integer or a double with a default when the element lacks it, and a double narrowed to single
// precision without leaving the float range.

#include <algorithm>

#include "text/YElement.h"

namespace styleimages {

inline const YVariant* Find(const YElement& element, const char* name)
{
    const AttributeNode* node = element.FindAttribute(YKey(YString::FromLiteral(name)));
    return node ? &node->value : nullptr;
}

inline int32_t ReadInt(const YElement& element, const char* name, int32_t defaultValue)
{
    const YVariant* value = Find(element, name);
    return value ? value->ToInt() : defaultValue;
}

inline double ReadDouble(const YElement& element, const char* name, double defaultValue)
{
    const YVariant* value = Find(element, name);
    return value ? value->ToDouble() : defaultValue;
}

// The filters compute in single precision, and converting a double beyond the float range is
// undefined; NaN gives 0.
inline float ToFloatClamped(double value) noexcept
{
    if (value != value)
        return 0.0f;
    return static_cast<float>(std::clamp(value, -1e30, 1e30));
}

}  // namespace styleimages
