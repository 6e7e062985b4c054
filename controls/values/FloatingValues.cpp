/*
 * Implements numeric values of single and double precision that live in a bound variable and are
 * edited as text, by steps, by wheel or as a position on a curve. Typed texts, steps and wheel
 * moves meet in AssignAndClamp; positions pass through FromPosition and ToPosition, which run the
 * curve in opposite directions. Clamp is virtual, so the shared paths also pick up the rounding of
 * the stepped kind at the end. Increments are derived from the range, so code that sets Min or Max
 * directly must call OnRangeChanged afterwards.
 */
#include "controls/values/FloatingValues.h"

#include <cmath>
#include <utility>

#include "controls/values/ValueHelpers.h"
#include "dsp/DoubleKernels.h"
#include "dsp/FloatKernels.h"
#include "text/NumberText.h"
#include "text/YElement.h"

using namespace valuehelpers;

namespace {

// LoadNumericDefinition receives this as a function pointer, so one loader serves both precisions.
template <class T>
T Convert(const YVariant& value)
{
    if constexpr (sizeof(T) == 4)
        return value.ToFloat();
    else
        return value.ToDouble();
}

// For 20..20000 this gives 19980 * 0.00025 = 4.995. An empty or reversed range has no usable
// difference and gives 1, so Step and Wheel still have a nonzero amount.
template <class T>
T IncrementOf(T min, T max) noexcept
{
    if constexpr (sizeof(T) == 4) {
        // In double from the single-precision difference; an amount that would become zero in
        // single precision, or is negative, gives 1.
        const double d = double(float(max - min)) * 0.00025;
        // The smallest float above zero is 2^-149, and exactly half of it rounds to zero. The
        // comparison is therefore strict, and it also sends a NaN to 1.
        return d > 0x1p-150 ? float(d) : 1.0f;
    } else {
        const double d = (max - min) * 0.00025;
        return d > 0.0 ? d : 1.0;
    }
}

// The tolerance of IsDefault.
template <class T>
bool IsNear(T a, T b) noexcept
{
    // A NaN on either side compares false and so is never near. Floats around 0.5 lie more than
    // 1e-8 apart, so there only equal values pass; the tolerance matters to floats only close to
    // zero.
    return std::fabs(a - b) < T(1e-10);
}

// The storage text of a value: ten significant digits (doubles), eight decimals (floats).
template <class T>
YString StorageText(T value)
{
    // Fixed decimals drop small floats: 5e-7 becomes "0.00000000", while a double keeps "5e-07".
    // Serialize has to allow for this loss.
    return YString::FromDouble(double(value), sizeof(T) == 4 ? 8 : 10);
}

}  // namespace

template <class T>
YFloatingValue<T>::YFloatingValue()
{
    this->Min = T(0);
    this->Max = T(1);
    this->Inc = T(0.00025);
    this->MaxInc = T(0.0025);
    this->Default = T(0);
}

template <class T>
YFloatingValue<T>::YFloatingValue(const YValueBinding<T>& binding, T min, T max) : YFloatingValue()
{
    this->Binding = binding;
    this->Min = min;
    this->Max = max;
    // The default is read before the clamp and may lie outside the range: a variable of 3 on 0..2
    // gives a default of 3 and is then itself set to 2.
    this->Default = this->GetValue();
    YFloatingValue::Clamp();
    this->Inc = IncrementOf(min, max);
    this->MaxInc = T(10) * this->Inc;
}

template <class T>
YString YFloatingValue<T>::GetRawText() const
{
    return StorageText(this->GetValue());
}

// Writes straight through the variable instead of Binding.Assign, so in this class Assign runs
// only if Clamp has to pull the value back into the range.
template <class T>
void YFloatingValue<T>::SetRawText(const YString& text)
{
    *this->Binding.variable = T(ParseDouble(text));
    this->Clamp();
}

template <class T>
bool YFloatingValue<T>::Reset()
{
    const T before = this->GetValue();
    this->Binding.Assign(this->Default);
    this->Clamp();
    // An exact comparison, stricter than IsDefault: 0.5 + 1e-11 counts as the default 0.5 there,
    // yet resetting it reports a change. A NaN also reports one.
    return !(before == this->Default);
}

template <class T>
bool YFloatingValue<T>::IsDefault() const
{
    return IsNear(this->GetValue(), this->Default);
}

template <class T>
void YFloatingValue<T>::Serialize(YElementIO& io)
{
    // A value off the default is saved as a text that the next load and save keep. Its storage
    // text may read back as a value whose own text differs (a float just above 1e-6 reads back
    // just below it, which is written as zero): then the text of what it reads back as is saved.
    // A text that reads back as the default (a float nearer zero than its last decimal) is saved
    // as the default is, with no attribute: else the next load and save would drop it.
    if (io.element != nullptr && !io.IsReading() && !IsDefault()) {
        YString text = GetRawText();
        for (int32_t step = 0; step < 3; ++step) {
            T readBack = T(ParseDouble(text));
            // Limits the value as a load would, so the next text belongs to a value inside the
            // range. A NaN passes through unchanged.
            readBack = readBack > this->Max ? this->Max : (readBack < this->Min ? this->Min : readBack);
            if (IsNear(readBack, this->Default))
                return;
            // With a default of 0.25, the float 0.0000010028866 gives "0.00000100", which reads
            // back just below 1e-6 and gives "0.00000000". That text reproduces itself, so the
            // loop stops and it is saved.
            YString again = StorageText(readBack);
            if (again == text)
                break;
            text = std::move(again);
        }
        io.element->SetAttribute(YKey(this->Name), YVariant(text));
        this->Clamp();
        return;
    }
    // Loads, values at their default and calls without an element take this path.
    YNamedValue::Serialize(io);
    this->Clamp();
}

template <class T>
void YFloatingValue<T>::LoadDefinition(YElement& node)
{
    LoadNumericDefinition(*this, node, &Convert<T>);
    // Must follow the load, because the clamp and both increments need the final Min and Max.
    this->OnRangeChanged();
}

template <class T>
const CharacterFilter& YFloatingValue<T>::GetCharacterFilter() const
{
    return CharacterFilter::Number();
}

template <class T>
YString YFloatingValue<T>::FormatNumber(double value) const
{
    const YString plain = YString::FromDouble(value, 4);
    return this->Format.IsEmpty() ? plain : Formatted(this->Format, value, plain);
}

template <class T>
YString YFloatingValue<T>::FormatValue() const
{
    return FormatNumber(double(this->GetValue()));
}

template <class T>
bool YFloatingValue<T>::ParseText(const YString& text, double& out) const
{
    if (this->Format.IsEmpty()) {
        out = ParseDouble(text);
        return true;
    }
    // Scanned in the precision of the kind. When the text does not fit the format, out keeps what
    // the caller put there.
    T value{};
    if (!ScanOne(this->Format, text, value))
        return false;
    out = double(value);
    return true;
}

template <class T>
bool YFloatingValue<T>::AssignAndClamp(double value)
{
    const T before = this->GetValue();
    this->Binding.Assign(T(value));
    this->Clamp();
    // Compares the value after the clamp, so stepping up from Max is no change.
    return Differs(double(this->GetValue()), double(before));
}

template <class T>
bool YFloatingValue<T>::SetFromText(const YString& text)
{
    double parsed = 0.0;
    // The parse comes first, so a text that does not fit the format leaves the variable untouched.
    return ParseText(text, parsed) && AssignAndClamp(parsed);
}

template <class T>
void YFloatingValue<T>::Clamp()
{
    // A NaN fails both comparisons and stays. Min is checked last and wins on a reversed range:
    // with Min 5 and Max 1, a value of 3 goes to 1 and then to 5.
    if (this->GetValue() > this->Max)
        this->Binding.Assign(this->Max);
    if (this->GetValue() < this->Min)
        this->Binding.Assign(this->Min);
}

template <class T>
bool YFloatingValue<T>::Step(int32_t direction, int32_t shift)
{
    // Limiting the shift keeps ldexp at doublings from 2^0 to 2^31. With Inc 0.00025, shift 3
    // moves by 0.002, while shift 4 would give 0.004 and is cut to MaxInc, 0.0025.
    const int32_t bits = shift < 0 ? 0 : (shift > 31 ? 31 : shift);
    const T shifted = T(std::ldexp(double(this->Inc), bits));
    const T step = this->MaxInc < shifted ? this->MaxInc : shifted;
    return AssignAndClamp(double(this->GetValue()) + double(direction) * double(step));
}

template <class T>
bool YFloatingValue<T>::Wheel(int32_t delta)
{
    return AssignAndClamp(double(this->GetValue()) + double(delta) * double(this->Inc));
}

template <class T>
double YFloatingValue<T>::ToPosition(double value) const
{
    // An empty range would divide by zero, so it has the single position 0.
    if (this->Max == this->Min)
        return 0.0;
    const double x = (value - double(this->Min)) / (double(this->Max) - double(this->Min));
    return this->ApplyCurve(LimitPosition(x));
}

template <class T>
double YFloatingValue<T>::GetPosition() const
{
    return this->Max == this->Min ? 0.0 : this->ToPosition(double(this->GetValue()));
}

template <class T>
double YFloatingValue<T>::GetDisplayPosition() const
{
    const double p = this->GetPosition();
    const int32_t n = this->DisplaySteps;
    // One step would make n - 1 zero in the division below.
    if (n < 2)
        return p;
    return std::round(p * double(n - 1)) / double(n - 1);
}

template <class T>
bool YFloatingValue<T>::SetPosition(double x)
{
    const T v = this->FromPosition(x);
    const T before = this->GetValue();
    this->Binding.Assign(v);
    this->Clamp();
    return Differs(double(v), double(before));
}

template <class T>
YString YFloatingValue<T>::FormatPosition(double x) const
{
    return this->FormatNumber(double(this->FromPosition(x)));
}

template <class T>
double YFloatingValue<T>::ParsePosition(const YString& text) const
{
    double parsed = 0.0;
    // A text that cannot be parsed answers position 0, the same as the text of Min does on an
    // uncurved range.
    return ParseText(text, parsed) ? this->ToPosition(parsed) : 0.0;
}

template <class T>
void YFloatingValue<T>::OnRangeChanged()
{
    this->Clamp();
    this->Inc = IncrementOf(this->Min, this->Max);
    this->MaxInc = T(10) * this->Inc;
}

template <class T>
T YFloatingValue<T>::FromPosition(double x) const
{
    // The position is cleaned on both sides of the curve, so a NaN coming in ends at Min instead
    // of reaching the variable.
    const double c = CleanPosition(this->ApplyInverseCurve(CleanPosition(x)));
    // The float kind takes the span in single precision, multiplies in double and rounds before
    // adding Min. Changing that order can change the last bit of the result.
    if constexpr (sizeof(T) == 4)
        return float(double(this->Max - this->Min) * c) + this->Min;
    else
        return this->Min + (this->Max - this->Min) * c;
}

template <class T>
void YFloatingValue<T>::FromPositionsDoubles(double* values, int32_t count) const
{
    // Works in place: the buffer holds positions on entry and values on return, and the curve must
    // be undone before the range is applied.
    this->ApplyInverseCurveToDoubles(values, count);
    ScaleAndOffsetDouble(values, values, count, double(this->Max) - double(this->Min), double(this->Min));
}

template <class T>
void YFloatingValue<T>::FromPositionsFloats(float* values, int32_t count) const
{
    this->ApplyInverseCurveToFloats(values, count);
    ScaleAndOffsetBuffer(values, values, count, float(double(this->Max) - double(this->Min)), float(this->Min));
}

// The header declares these two as extern templates, so their member code is generated here.
// Another T needs a line in both places.
template class YFloatingValue<double>;
template class YFloatingValue<float>;

// --- stepped doubles ----------------------------------------------------------------------------

bool YStepDoubleValue::SetStepSize(double step)
{
    // Written as a negation so that a NaN is refused too. StepSize and Reciprocal change together
    // because Clamp multiplies by both.
    if (!(step > 0.0) || !std::isfinite(step))
        return false;
    StepSize = step;
    Reciprocal = 1.0 / step;
    return true;
}

void YStepDoubleValue::LoadDefinition(YElement& node)
{
    YDoubleValue::LoadDefinition(node);
    // GetAttribute takes no key here and relies on the HasAttribute call just before it, so
    // nothing that looks up another attribute may come between them.
    if (node.HasAttribute(YKey("step")))
        SetStepSize(node.GetAttribute().ToDouble());
}

void YStepDoubleValue::Clamp()
{
    // With a step of 0.25, 0.375 gives floor(1.5 + 0.5) = 2 steps, or 0.5, and -0.375 gives -0.25.
    // The range is applied afterwards, so an end that is not a multiple wins: 0.05 rounds to 0 and
    // then rises to a Min of 0.1.
    Binding.Assign(std::floor(GetValue() * Reciprocal + 0.5) * StepSize);
    YDoubleValue::Clamp();
}
