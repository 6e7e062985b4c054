#pragma once
// The unit kinds: doubles stored in a base unit (a fraction, hertz, a linear gain, seconds,
// semitones) and shown and typed in the user's unit. Every operation not named here is the
// YDoubleValue one (FloatingValues.h); where a kind names its own formatter or reader, the
// format field is not used by that operation.
//
// | kind                  | type name              | text                     | typed text            |
// | YPercentValue         | "percents"             | FormatPercent            | percent               |
// | YPhaseValue           | (made in code)         | FormatPhase              | degrees               |
// | YFrequencyLogValue    | "frequencylog"         | FormatFrequency of 10^v  | Hz or kHz, above 0    |
// | YFrequencyLinearValue | "frequencylinear"      | FormatFrequency          | Hz or kHz             |
// | YFrequencyValue       | "frequency"            | FormatFrequency          | Hz or kHz             |
// | YVolumeValue          | "volume"               | FormatLevel              | dB, or "silence"      |
// | YPanoramaValue        | "panorama"             | FormatPan                | percent (no words)    |
// | YPitchValue           | "pitch"                | "0", else the format     | the format            |
// | YTimeMsValue          | "timems"               | FormatTimeMs             | milliseconds          |
// | YTimeCurveValue       | (made in code)         | FormatTimeMs             | milliseconds          |
// | YSignalShapeValue     | "signalgeneratorshape" | FormatShapeMix           | shape number          |
//
// The hertz kinds and the time curve wheel by position: one notch of 120 moves 3 % of the drawn
// travel whatever the range. YFrequencyValue maps positions logarithmically; its cached
// logarithms take the range's ends at 1e-10 or more, so a range from 0 still has finite
// positions. YTimeCurveValue draws x^(1/4), so short times get most of the travel. The frequency
// and time kinds read a tap interval (seconds between taps) as a frequency or a time. The hertz
// and frequency kinds let a typed text hold the unit ("1,5 kHz"): their character filter adds a
// space and the letters of "kHz" to the number's.

#include "controls/values/FloatingValues.h"
#include "text/NumberText.h"

// Readers of typed texts in the units of the kinds below.
namespace unittext {
double Percent(const YString& text);       // percent to a fraction
double Degrees(const YString& text);       // degrees to a fraction of a cycle
double Milliseconds(const YString& text);  // milliseconds to seconds
double Level(const YString& text);         // decibels to a gain; 0 with "silence" gives 0
}  // namespace unittext

// A kind whose texts are one formatter of the value and one reader of typed texts (the format
// field unused); a typed text always reads.
template <class Base, YString (*Show)(double), double (*Read)(const YString&)>
class YUnitTextValue : public Base {
public:
    using Base::Base;
    YString FormatValue() const override { return Show(this->GetValue()); }
    bool SetFromText(const YString& text) override { return this->AssignAndClamp(Read(text)); }
    YString FormatPosition(double x) const override { return Show(this->FromPosition(x)); }
    double ParsePosition(const YString& text) const override { return this->ToPosition(Read(text)); }
};

class YPercentValue : public YUnitTextValue<YDoubleValue, &FormatPercent, &unittext::Percent> {
public:
    using YUnitTextValue::YUnitTextValue;
};

class YPhaseValue : public YUnitTextValue<YDoubleValue, &FormatPhase, &unittext::Degrees> {
public:
    using YUnitTextValue::YUnitTextValue;
};

// The value is log10 of a frequency in hertz.
class YFrequencyLogValue : public YDoubleValue {
public:
    // Creator defaults: log10 20 .. log10 20000, value and default log10 440.
    YFrequencyLogValue();
    YString FormatValue() const override;
    bool SetFromText(const YString& text) override;
    YString FormatPosition(double x) const override;
    double ParsePosition(const YString& text) const override;
    bool SetFromTapInterval(double seconds) override;
    void AddEditorControls(ValueEntryWindow& window) override;
    // Digits, signs, separators and the unit: "2,5 kHz".
    const CharacterFilter& GetCharacterFilter() const override;
};

class YHertzValue : public YDoubleValue {
public:
    YHertzValue() = default;
    // The YDoubleValue binding form; Inc 1 and MaxInc 100, or (Max - Min) * 0.01 and ten times
    // that when that is below 1.
    YHertzValue(const YValueBinding<double>& binding, double min, double max);
    bool Wheel(int32_t delta) override;
    // Digits, signs, separators and the unit: "2,5 kHz".
    const CharacterFilter& GetCharacterFilter() const override;
};

class YFrequencyLinearValue : public YUnitTextValue<YHertzValue, &FormatFrequency, &ParseFrequency> {
public:
    // Creator defaults: 20..20000 Hz, value and default 1000, Inc 1, MaxInc 100.
    YFrequencyLinearValue();
    using YUnitTextValue::YUnitTextValue;
    bool SetFromTapInterval(double seconds) override;
    void AddEditorControls(ValueEntryWindow& window) override;
};

class YFrequencyValue : public YUnitTextValue<YHertzValue, &FormatFrequency, &ParseFrequency> {
public:
    // 20..20000 Hz on own storage holding 0, so the default lies below the range.
    YFrequencyValue();
    explicit YFrequencyValue(const YValueBinding<double>& binding);
    YFrequencyValue(const YValueBinding<double>& binding, double min, double max);

    bool SetFromTapInterval(double seconds) override;
    void AddEditorControls(ValueEntryWindow& window) override;
    double ToPosition(double value) const override;
    void OnRangeChanged() override;
    double FromPosition(double x) const override;
    void FromPositionsDoubles(double* values, int32_t count) const override;
    void FromPositionsFloats(float* values, int32_t count) const override;

private:
    void CacheLogarithms();
    double low = 20.0;  // the range's ends as the logarithms see them
    double lnMin = 0.0;
    double lnMax = 0.0;
};

class YVolumeValue : public YUnitTextValue<YDoubleValue, &FormatLevel, &unittext::Level> {
public:
    // Creator defaults: 0..1, value and default 1.
    YVolumeValue();
    using YUnitTextValue::YUnitTextValue;
};

class YPanoramaValue : public YUnitTextValue<YDoubleValue, &FormatPan, &unittext::Percent> {
public:
    // Creator defaults: -1..1, value and default 0, Inc 0.0005, MaxInc 0.005, origin 0.5.
    YPanoramaValue();
    using YUnitTextValue::YUnitTextValue;
    // The pan of the position's value taken in single precision.
    YString FormatPosition(double x) const override;
};

class YPitchValue : public YDoubleValue {
public:
    // -12..12 semitones on own storage holding 0, format "{0;+.02}", origin 0.5.
    YPitchValue();
    YString FormatValue() const override;
    YString FormatPosition(double x) const override;
};

class YTimeMsValue : public YUnitTextValue<YDoubleValue, &FormatTimeMs, &unittext::Milliseconds> {
public:
    // Creator defaults: 0..1 s, value and default 1.
    YTimeMsValue();
    using YUnitTextValue::YUnitTextValue;
    bool SetFromTapInterval(double seconds) override;
    void AddEditorControls(ValueEntryWindow& window) override;
};

class YTimeCurveValue : public YTimeMsValue {
public:
    using YTimeMsValue::YTimeMsValue;
    bool Wheel(int32_t delta) override;
    double ApplyCurve(double x) const override;
    double ApplyInverseCurve(double x) const override;
    void ApplyInverseCurveToDoubles(double* values, int32_t count) const override;
    void ApplyInverseCurveToFloats(float* values, int32_t count) const override;
};

// A signal-generator shape 0..15 on steps of 0.01; fractions mix two neighbouring shapes.
class YSignalShapeValue : public YStepDoubleValue {
public:
    // Creator defaults: 0..15, value and default 5, Inc 0.01, MaxInc 0.1.
    YSignalShapeValue();
    YString FormatValue() const override;
    YString FormatPosition(double x) const override;
};
