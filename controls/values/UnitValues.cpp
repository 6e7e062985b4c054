/*
 * Converts between the stored base-unit doubles and the texts, positions, wheel notches and tap
 * intervals through which users see and change them. Typed text goes through a reader into the
 * base unit and then into AssignAndClamp, while a position goes through FromPosition before it is
 * formatted. The buffer conversions repeat the single-value mapping over an array in place, so the
 * two must be changed together. The logarithmic frequency kind also keeps cached logarithms, which
 * have to be rebuilt whenever its range changes.
 */
#include "controls/values/UnitValues.h"

#include <cmath>

#include "controls/values/FrequencyEditor.h"
#include "controls/values/TimeEditor.h"
#include "controls/values/ValueHelpers.h"
#include "dsp/DoubleKernels.h"
#include "dsp/FloatKernels.h"
#include "dsp/ShapeNames.h"
#include "text/NumberText.h"

using namespace valuehelpers;

namespace {

// Serves as the shortest usable tap interval, the floor for logarithms and the distance within
// which a pitch counts as 0.
constexpr double Tiny = 1e-10;

// The characters of a typed frequency: the number's, and the unit with its space ("1,5 kHz"),
// which the frequency reader understands. The keyboard kind stays the number pad's.
class FrequencyTextFilter final : public CharacterFilter {
public:
    bool Accepts(char16_t c) const noexcept override
    {
        return CharacterFilter::Number().Accepts(c) || c == u' ' || c == u'k' || c == u'K' || c == u'h' || c == u'H' ||
               c == u'z' || c == u'Z';
    }
    uint8_t GetKind() const noexcept override { return CharacterFilter::Number().GetKind(); }
};

// One stateless instance serves all the frequency kinds; it is returned by reference and so has to
// outlive every value.
const FrequencyTextFilter kFrequencyText;

// One notch of 120 moves 3 % of the drawn travel.
bool WheelByPosition(YDoubleValue& value, int32_t delta)
{
    // A delta of 120 takes position 0.5 to 0.53, and -240 takes it to 0.44.
    return value.SetPosition(LimitPosition(value.GetPosition() + double(delta) * 0.00025));
}

// Own storage holding the value, which is also the default.
void SetCreatorDefaults(YDoubleValue& d, double value, double min, double max, double inc, double maxinc)
{
    // Nothing here clamps the value or calls OnRangeChanged, so callers pass a value inside
    // min..max.
    d.Binding.Assign(value);
    d.Default = value;
    d.Min = min;
    d.Max = max;
    d.Inc = inc;
    d.MaxInc = maxinc;
}

}  // namespace

// --- readers of typed texts ---------------------------------------------------------------------

double unittext::Percent(const YString& text)
{
    return ParseDouble(text) * 0.01;
}

double unittext::Degrees(const YString& text)
{
    return ParseDouble(text) * (1.0 / 360.0);
}

double unittext::Milliseconds(const YString& text)
{
    return ParseDouble(text) * 0.001;
}

double unittext::Level(const YString& text)
{
    const double d = ParseDouble(text);
    // A plain 0 means 0 dB, which is gain 1, so only the word, in any case, turns a zero reading
    // into gain 0.
    if (d == 0.0 && text.FindNoCase(YString("silence")) >= 0)
        return 0.0;
    // The factor is ln(10) / 20, making this 10^(d / 20): -6 gives about 0.501.
    return std::exp(d * 0.11512925464970228);
}

// --- logarithmic frequency value ----------------------------------------------------------------

YFrequencyLogValue::YFrequencyLogValue()
{
    // The range spans three decades; Inc is 1/4000 of it, about 0.17 % in frequency per step.
    SetCreatorDefaults(*this, 2.6434526764861874, 1.3010299956639813, 4.301029995663981, 0.00075, 0.0075);
}

YString YFrequencyLogValue::FormatValue() const
{
    return FormatFrequency(std::pow(10.0, GetValue()));
}

bool YFrequencyLogValue::SetFromText(const YString& text)
{
    const double f = ParseFrequency(text);
    // Written as a negation so that NaN is refused along with 0 and below, which have no finite
    // logarithm; the value then stays as it was.
    if (!(f > 0.0))
        return false;
    return AssignAndClamp(std::log10(f));
}

YString YFrequencyLogValue::FormatPosition(double x) const
{
    return FormatFrequency(std::pow(10.0, FromPosition(x)));
}

double YFrequencyLogValue::ParsePosition(const YString& text) const
{
    const double f = ParseFrequency(text);
    // There is no failure result here: a text without a positive frequency lands on position 0,
    // the low end.
    return f > 0.0 ? ToPosition(std::log10(f)) : 0.0;
}

bool YFrequencyLogValue::SetFromTapInterval(double seconds)
{
    // Refuses zero, negative and NaN intervals before the division. True then means that the
    // interval was usable, not that the value changed: 0.5 s is 2 Hz, which the clamp raises to 20
    // Hz.
    if (!(seconds - Tiny > 0.0))
        return false;
    AssignAndClamp(std::log10(1.0 / seconds));
    return true;
}

void YFrequencyLogValue::AddEditorControls(ValueEntryWindow& window)
{
    CreateLogFrequencyEditor(*this, window);
}

const CharacterFilter& YFrequencyLogValue::GetCharacterFilter() const
{
    return kFrequencyText;
}

// --- hertz --------------------------------------------------------------------------------------

YHertzValue::YHertzValue(const YValueBinding<double>& binding, double min, double max) : YDoubleValue(binding, min, max)
{
    const double small = (max - min) * 0.01;
    // A range 0..50 gives Inc 0.5 and MaxInc 5; 20..20000 gives 1 and 100.
    Inc = small < 1.0 ? small : 1.0;
    MaxInc = small < 1.0 ? 10.0 * small : 100.0;
}

const CharacterFilter& YHertzValue::GetCharacterFilter() const
{
    return kFrequencyText;
}

bool YHertzValue::Wheel(int32_t delta)
{
    return WheelByPosition(*this, delta);
}

YFrequencyLinearValue::YFrequencyLinearValue()
{
    SetCreatorDefaults(*this, 1000.0, 20.0, 20000.0, 1.0, 100.0);
}

bool YFrequencyLinearValue::SetFromTapInterval(double seconds)
{
    if (!(seconds - Tiny > 0.0))
        return false;
    AssignAndClamp(1.0 / seconds);
    return true;
}

void YFrequencyLinearValue::AddEditorControls(ValueEntryWindow& window)
{
    CreateFrequencyEditor(*this, window);
}

// --- logarithmically mapped frequency -----------------------------------------------------------

YFrequencyValue::YFrequencyValue() : YFrequencyValue(YValueBinding<double>(0.0)) {}

YFrequencyValue::YFrequencyValue(const YValueBinding<double>& binding) : YFrequencyValue(binding, 20.0, 20000.0) {}

YFrequencyValue::YFrequencyValue(const YValueBinding<double>& binding, double min, double max)
    : YUnitTextValue(binding, min, max)
{
    YDoubleValue::Clamp();
    const double d = (max - min) * 0.00025;
    // Replaces the steps set by the YHertzValue constructor: 20..20000 gives Inc 4.995 and MaxInc
    // 49.95. An empty range falls back to 1 and 10.
    Inc = d > 0.0 ? d : 1.0;
    MaxInc = 10.0 * Inc;
    // Needed here because a base constructor cannot reach this class's OnRangeChanged.
    CacheLogarithms();
}

void YFrequencyValue::CacheLogarithms()
{
    // ln of a minimum of 0 or below would make every position NaN; the range itself stays.
    low = Min > Tiny ? Min : Tiny;
    // A maximum not above the floor makes both logarithms equal, which ToPosition checks before
    // dividing.
    const double high = Max > low ? Max : low;
    lnMin = std::log(low);
    lnMax = std::log(high);
}

bool YFrequencyValue::SetFromTapInterval(double seconds)
{
    if (!(seconds - Tiny > 0.0))
        return false;
    AssignAndClamp(1.0 / seconds);
    return true;
}

void YFrequencyValue::AddEditorControls(ValueEntryWindow& window)
{
    CreateFrequencyEditor(*this, window);
}

double YFrequencyValue::ToPosition(double value) const
{
    if (Max == Min || lnMax == lnMin)
        return 0.0;
    double v = std::isnan(value) ? Min : value;
    v = v > Max ? Max : (v < Min ? Min : v);
    // Comes after the range clamp, since a minimum of 0 lets through a 0 that has no logarithm.
    // For 20..20000, 200 Hz gives ln 10 / ln 1000, a third of the travel.
    v = v > low ? v : low;
    return LimitPosition((std::log(v) - lnMin) / (lnMax - lnMin));
}

void YFrequencyValue::OnRangeChanged()
{
    YDoubleValue::OnRangeChanged();
    // Without this, positions would still map to the old range.
    CacheLogarithms();
}

double YFrequencyValue::FromPosition(double x) const
{
    // The middle of 20..20000 is the geometric mean, about 632 Hz, not 10010.
    return std::exp(lnMin + (lnMax - lnMin) * CleanPosition(x));
}

void YFrequencyValue::FromPositionsDoubles(double* values, int32_t count) const
{
    // The buffer holds positions on entry and frequencies on return; each step overwrites it, so
    // the order is fixed.
    ApplyInverseCurveToDoubles(values, count);
    ScaleAndOffsetDouble(values, values, count, lnMax - lnMin, lnMin);
    ExpBufferDouble(values, values, count);
}

void YFrequencyValue::FromPositionsFloats(float* values, int32_t count) const
{
    ApplyInverseCurveToFloats(values, count);
    // Scaled in double, so that rounding to float happens once, just before the exponential.
    for (int32_t i = 0; i < count; ++i)
        values[i] = float(lnMin + (lnMax - lnMin) * double(values[i]));
    ExpBuffer(values, values, count);
}

// --- volume and panorama ------------------------------------------------------------------------

YVolumeValue::YVolumeValue()
{
    SetCreatorDefaults(*this, 1.0, 0.0, 1.0, 0.00025, 0.0025);
}

YPanoramaValue::YPanoramaValue()
{
    SetCreatorDefaults(*this, 0.0, -1.0, 1.0, 0.0005, 0.005);
    Origin = 0.5;
}

YString YPanoramaValue::FormatPosition(double x) const
{
    return FormatPan(double(float(FromPosition(x))));
}

// --- pitch --------------------------------------------------------------------------------------

YPitchValue::YPitchValue() : YDoubleValue(YValueBinding<double>(0.0), -12.0, 12.0)
{
    Format = YString("{0;+.02}");
    Origin = 0.5;
}

YString YPitchValue::FormatValue() const
{
    // Keeps a rounding residue such as 1e-12 from going through the number format.
    return std::fabs(GetValue()) < Tiny ? YString("0") : YDoubleValue::FormatValue();
}

YString YPitchValue::FormatPosition(double x) const
{
    const double v = FromPosition(x);
    return std::fabs(v) < Tiny ? YString("0") : FormatNumber(v);
}

// --- times --------------------------------------------------------------------------------------

YTimeMsValue::YTimeMsValue()
{
    SetCreatorDefaults(*this, 1.0, 0.0, 1.0, 0.00025, 0.0025);
}

bool YTimeMsValue::SetFromTapInterval(double seconds)
{
    // The interval is itself the value, so there is no division to guard; with the default range,
    // 3 s becomes 1 s.
    AssignAndClamp(seconds);
    return true;
}

void YTimeMsValue::AddEditorControls(ValueEntryWindow& window)
{
    CreateTimeEditor(*this, window);
}

bool YTimeCurveValue::Wheel(int32_t delta)
{
    return WheelByPosition(*this, delta);
}

double YTimeCurveValue::ApplyCurve(double x) const
{
    // Expects x of 0 or more, as a negative x gives NaN. With the range 0..1 s, 0.0625 s is drawn
    // at 0.5.
    return std::pow(x, 0.25);
}

double YTimeCurveValue::ApplyInverseCurve(double x) const
{
    // Must stay the exact inverse of ApplyCurve, and the two buffer forms below must match it: 0.5
    // gives 0.0625.
    return x * x * x * x;
}

void YTimeCurveValue::ApplyInverseCurveToDoubles(double* values, int32_t count) const
{
    RaiseToFourthDouble(values, values, count);
}

void YTimeCurveValue::ApplyInverseCurveToFloats(float* values, int32_t count) const
{
    RaiseToFourth(values, values, count);
}

// --- signal shape -------------------------------------------------------------------------------

YSignalShapeValue::YSignalShapeValue()
{
    SetCreatorDefaults(*this, 5.0, 0.0, 15.0, 0.01, 0.1);
}

YString YSignalShapeValue::FormatValue() const
{
    return FormatShapeMix(GetValue());
}

YString YSignalShapeValue::FormatPosition(double x) const
{
    // Uses the fixed top of the default range rather than Max, so it agrees with FormatValue while
    // the range is 0..15. Position 0.35 gives 5.25, a mix of shapes 5 and 6.
    return FormatShapeMix(CleanPosition(x) * 15.0);
}
