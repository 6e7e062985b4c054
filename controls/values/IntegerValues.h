#pragma once
// The integer kinds: YIntValue ("int", "int32"), YInt64Value ("int64") and YInt16Value ("int16").
// They share one behaviour at three widths (the rules of YValueDescriptor.h hold):
// - storage and display text: decimal, '-' for negatives; a typed text without a format is an
//   optional '-' and the digits up to the first other character (none give 0, a run beyond the
//   width saturates); with a format, the text must match it with exactly one integer field;
// - Step moves by min(Inc << shift, MaxInc) times the direction; Wheel by max(1, |delta| >> 2)
//   increments with the sign of delta; both saturate at the width before the clamp;
// - positions: (value - Min) / (Max - Min), 0 on an empty range; FromPosition rounds halves up;
// - steps: Max - Min + 1 of them, the 32-bit count wrapping for wider ranges;
// - OnRangeChanged: Inc is (Max - Min) * 0.00025 truncated (1 below 2; for int16 that amount
//   taken as 16 bits), MaxInc ten times Inc.
// Defaults: own storage 0, range 0..1, Inc 1, MaxInc 10, default 0, discrete.

#include "controls/values/YValueDescriptor.h"

template <class T>
class YIntegerValue : public YNumericValue<T> {
public:
    YIntegerValue();
    explicit YIntegerValue(const YValueBinding<T>& binding);

    YString GetRawText() const override;
    void SetRawText(const YString& text) override;
    bool Reset() override;
    bool IsDefault() const override;
    void Serialize(YElementIO& io) override;
    void LoadDefinition(YElement& node) override;
    YString FormatValue() const override;
    bool SetFromText(const YString& text) override;
    void Clamp() override;
    bool Step(int32_t direction, int32_t shift) override;
    bool Wheel(int32_t delta) override;
    double ToPosition(double value) const override;
    double GetPosition() const override;
    bool SetPosition(double x) override;
    YString FormatPosition(double x) const override;
    double ParsePosition(const YString& text) const override;
    int32_t GetStepCount() const override;
    void OnRangeChanged() override;
    T FromPosition(double x) const override;
    void FromPositionsDoubles(double* values, int32_t count) const override;
    void FromPositionsFloats(float* values, int32_t count) const override;

    // The text of a value as FormatValue gives it.
    YString FormatNumber(T value) const;
    // A typed text: the digit parse without a format, else the formatted parse.
    bool ParseText(const YString& text, T& out) const;

private:
    // Adds the value, saturating at the width, then assigns and clamps; true when changed.
    bool MoveBy(int64_t amount);
};

extern template class YIntegerValue<int32_t>;
extern template class YIntegerValue<int64_t>;
extern template class YIntegerValue<int16_t>;

class YIntValue final : public YIntegerValue<int32_t> {
public:
    using YIntegerValue::YIntegerValue;
};

class YInt64Value final : public YIntegerValue<int64_t> {
public:
    using YIntegerValue::YIntegerValue;
};

class YInt16Value final : public YIntegerValue<int16_t> {
public:
    using YIntegerValue::YIntegerValue;
};
