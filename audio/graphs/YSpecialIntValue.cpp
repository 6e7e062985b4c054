/*
 * Replaces one chosen integer by a word in the formatted value and in the step labels; other
 * values keep the integer descriptor's texts.
 */
#include "audio/graphs/YSpecialIntValue.h"

#include <algorithm>
#include <cmath>

YSpecialIntValue::YSpecialIntValue(const YValueBinding<int32_t>& binding, int32_t specialValue,
                                   const YString& specialText, int32_t minimum, int32_t maximum)
    : YIntegerValue<int32_t>(binding), specialValue(specialValue), specialText(specialText)
{
    Name = YString("value");
    Min = minimum;
    Max = maximum;
    Clamp();
    Default = GetValue();
    // Computed in double, as the difference of two int32_t limits can overflow.
    const double span = double(maximum) - double(minimum);
    Inc = std::max<int32_t>(1, int32_t(std::trunc(span * 0.00025)));
    MaxInc = Inc * 10;
    Discrete = span <= 32 ? 1 : 0;
}

YSpecialIntValue::~YSpecialIntValue() = default;

YString YSpecialIntValue::FormatValue() const
{
    return GetValue() == specialValue ? specialText : YIntegerValue<int32_t>::FormatValue();
}

YTextPainterPtr YSpecialIntValue::GetStepTextPainter(int32_t index) const
{
    // The index counts from Min: with Min 1, index 0 is the value 1. The 64-bit sum cannot
    // overflow.
    if (int64_t(Min) + index == specialValue)
        return MakeTextPainter(specialText, TextLayout::SingleLineVCenter);
    return YIntegerValue<int32_t>::GetStepTextPainter(index);
}
