#pragma once
// YSpecialIntValue: an integer value descriptor with one value shown as a word instead of its
// number, such as a quantisation of 1 shown as "Off". Everything but the texts (range, clamping,
// steps, positions) is the integer descriptor's.
//
//     YSpecialIntValue quantisation(YValueBinding<int32_t>(&levels), 1, YString("Off"), 1, 100);
//     quantisation.FormatValue();   // "Off" while levels is 1
//
// Construction clamps the bound value into the range and takes it as the default; the step is
// max(1, trunc(range · 0.00025)), the large step ten times that; the value is discrete only for
// a range of 32 or less.

#include <cstdint>

#include "controls/values/IntegerValues.h"

class YSpecialIntValue final : public YIntegerValue<int32_t> {
public:
    YSpecialIntValue(const YValueBinding<int32_t>& binding, int32_t specialValue, const YString& specialText,
                     int32_t minimum, int32_t maximum);
    ~YSpecialIntValue() override;

    YString FormatValue() const override;
    YTextPainterPtr GetStepTextPainter(int32_t index) const override;

    int32_t specialValue;
    YString specialText;
};
