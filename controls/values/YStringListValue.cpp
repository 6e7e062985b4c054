/*
 * Maps texts, indices and positions from 0 to 1 onto one another for a choice list, reading the
 * owner's array at each use. Typed text and ParsePosition both go through Find, and the count is
 * checked first so that a list of one item does not divide by zero.
 */
#include "controls/values/YStringListValue.h"

#include <algorithm>
#include <cmath>

#include "core/FloatConversion.h"

YStringListValue::YStringListValue(const char* const* items, int32_t count, int32_t defaultIndex)
    : YIndexValue(count, defaultIndex, YValueBinding<int32_t>(defaultIndex)), items(items)
{
}

YStringListValue::YStringListValue(const char* const* items, int32_t count, int32_t defaultIndex,
                                   const YValueBinding<int32_t>& binding)
    : YIndexValue(count, defaultIndex, binding), items(items)
{
}

const char* YStringListValue::GetName(int32_t index) const
{
    return index >= 0 && index < GetCount() ? items[index] : nullptr;
}

int32_t YStringListValue::Find(const YString& text) const
{
    for (int32_t i = 0; i < GetCount(); ++i) {
        if (text.EqualsNoCase(YString::FromLiteral(items[i])))
            return i;
    }
    return -1;
}

void YStringListValue::LoadDefinition(YElement& node)
{
    LoadId(node);
}

bool YStringListValue::SetFromText(const YString& text)
{
    const int32_t found = Find(text);
    if (found < 0)
        return false;
    // The result tells whether the index changed, so typing the selected item again returns false,
    // just as a text without a match does.
    const int32_t before = GetValue();
    Binding.Assign(found);
    return found != before;
}

YString YStringListValue::FormatPosition(double x) const
{
    return GetCount() <= 1 ? YString() : YIndexValue::FormatPosition(x);
}

double YStringListValue::ParsePosition(const YString& text) const
{
    if (GetCount() <= 1)
        return 0.0;
    const int32_t found = Find(text);
    return found < 0 ? 0.0 : double(found) / double(GetCount() - 1);
}

int32_t YStringListValue::IndexAt(double x) const
{
    const int32_t count = GetCount();
    if (count < 2)
        return 0;
    // With 12 items, x = 1 gives 11.5, which rounds to 12 and needs the clamp to 11.
    return std::clamp(TruncateToInt32(std::round(x * double(count) - 0.5)), 0, count - 1);
}
