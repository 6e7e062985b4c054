#pragma once
// The floating kinds: YDoubleValue ("double", also the base of the unit kinds of UnitValues.h),
// YFloatValue ("float", single precision) and YStepDoubleValue ("stepdouble", a double rounded to
// a fixed step). Beside the rules of YValueDescriptor.h:
// - storage text: ten significant digits (doubles), eight decimals (floats); display text without
//   a format: four decimals; typed texts take ',' as the decimal point;
// - IsDefault within 1e-10; a value that is not a number is left alone by Clamp;
// - Step moves by min(MaxInc, Inc * 2^shift), Wheel by delta * Inc (no division);
// - no discrete steps (GetStepCount 0); DisplaySteps of 2 or more snaps the drawn position to
//   k / (n - 1), the value itself untouched;
// - OnRangeChanged: Inc is (Max - Min) * 0.00025, 1 when that is not positive; MaxInc ten times.
// Creator defaults: own storage 0, range 0..1, Inc 0.00025, MaxInc 0.0025, default 0.

#include "controls/values/YValueDescriptor.h"

template <class T>
class YFloatingValue : public YNumericValue<T> {
public:
    YFloatingValue();
    // A variable of the caller's on a range: the default is the variable's current value, which
    // is then clamped; the increments follow the range.
    YFloatingValue(const YValueBinding<T>& binding, T min, T max);

    YString GetRawText() const override;
    void SetRawText(const YString& text) override;
    bool Reset() override;
    bool IsDefault() const override;
    void Serialize(YElementIO& io) override;
    void LoadDefinition(YElement& node) override;
    const CharacterFilter& GetCharacterFilter() const override;
    YString FormatValue() const override;
    bool SetFromText(const YString& text) override;
    void Clamp() override;
    bool Step(int32_t direction, int32_t shift) override;
    bool Wheel(int32_t delta) override;
    double ToPosition(double value) const override;
    double GetPosition() const override;
    double GetDisplayPosition() const override;
    bool SetPosition(double x) override;
    YString FormatPosition(double x) const override;
    double ParsePosition(const YString& text) const override;
    int32_t GetStepCount() const override { return 0; }
    void OnRangeChanged() override;
    T FromPosition(double x) const override;
    void FromPositionsDoubles(double* values, int32_t count) const override;
    void FromPositionsFloats(float* values, int32_t count) const override;

    // The display text of a value: four decimals, or the format.
    YString FormatNumber(double value) const;
    // A typed text: ParseDouble without a format, else the formatted parse.
    bool ParseText(const YString& text, double& out) const;

protected:
    // Assigns, clamps; true when the value changed.
    bool AssignAndClamp(double value);
};

extern template class YFloatingValue<double>;
extern template class YFloatingValue<float>;

class YDoubleValue : public YFloatingValue<double> {
public:
    using YFloatingValue::YFloatingValue;
};

class YFloatValue final : public YFloatingValue<float> {
public:
    using YFloatingValue::YFloatingValue;
};

// A double kept on multiples of Step counted from zero (halves upward) by every Clamp, which sets
// the assigned flag each time. A definition's "step" is read after the range's clamp, so the
// loaded value keeps its digits until the next clamp; a step that is not a positive number is
// ignored.
class YStepDoubleValue : public YDoubleValue {
public:
    using YDoubleValue::YDoubleValue;

    void LoadDefinition(YElement& node) override;
    void Clamp() override;
    // Sets the step and its reciprocal; false (nothing changed) for a step that is not positive
    // and finite.
    bool SetStepSize(double step);

    double StepSize = 0.01;
    double Reciprocal = 100.0;
};
