/*
 * Implements one integer value at three widths, whose text, step, wheel and position input all
 * ends in the bound variable. Sums, products and positions are computed in 64 bits or long double,
 * saturated to the width and then clamped to Min..Max, so a large input stops at a limit instead
 * of wrapping. Steps and wheel turns share MoveBy, typed text goes through ParseText and positions
 * through FromPosition. Code that sets Min or Max must call OnRangeChanged afterwards, which
 * clamps the value and derives the increments.
 */
#include "controls/values/IntegerValues.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "controls/values/ValueHelpers.h"
#include "core/DecimalReader.h"
#include "core/FloatConversion.h"
#include "dsp/DoubleKernels.h"
#include "dsp/FloatKernels.h"
#include "text/YElement.h"

using namespace valuehelpers;

namespace {

template <class T>
T SaturateTo(int64_t value) noexcept
{
    if (value > int64_t(std::numeric_limits<T>::max()))
        return std::numeric_limits<T>::max();
    if (value < int64_t(std::numeric_limits<T>::min()))
        return std::numeric_limits<T>::min();
    return T(value);
}

template <class T>
T SaturateTo(long double value) noexcept
{
    // NaN compares false with both limits and would reach the cast, which is undefined for it.
    if (std::isnan(value))
        return 0;
    // The equality matters at 64 bits: where long double cannot hold INT64_MAX it rounds up to
    // 2^63, and a value of 2^63 must not reach the cast.
    if (value >= (long double)std::numeric_limits<T>::max())
        return std::numeric_limits<T>::max();
    if (value <= (long double)std::numeric_limits<T>::min())
        return std::numeric_limits<T>::min();
    return T(value);
}

int64_t SaturatingAdd(int64_t a, int64_t b) noexcept
{
    int64_t sum = 0;
    // A sum overflows only when both operands have the same sign, so the sign of b tells which end
    // was passed.
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? INT64_MAX : INT64_MIN;
    return sum;
}

int64_t SaturatingMultiply(int64_t a, int64_t b) noexcept
{
    int64_t product = 0;
    // Neither factor can be 0 after an overflow, so the two signs settle the direction.
    if (__builtin_mul_overflow(a, b, &product))
        return (a < 0) != (b < 0) ? INT64_MIN : INT64_MAX;
    return product;
}

template <class T>
T Convert(const YVariant& value) noexcept
{
    if constexpr (sizeof(T) == 8)
        return value.ToInt64();
    else if constexpr (sizeof(T) == 2)
        return value.ToInt16();
    else
        return value.ToInt();
}

}  // namespace

template <class T>
YIntegerValue<T>::YIntegerValue()
{
    this->Discrete = 1;
    this->Min = 0;
    this->Max = 1;
    this->Inc = 1;
    this->MaxInc = 10;
    this->Default = 0;
}

template <class T>
YIntegerValue<T>::YIntegerValue(const YValueBinding<T>& binding) : YIntegerValue()
{
    // The bound value is not clamped here and the range is still 0..1. Set the range first, or the
    // next Clamp turns a bound 42 into 1.
    this->Binding = binding;
}

template <class T>
YString YIntegerValue<T>::GetRawText() const
{
    return YString::FromInteger(int64_t(this->GetValue()));
}

template <class T>
void YIntegerValue<T>::SetRawText(const YString& text)
{
    *this->Binding.variable = SaturateTo<T>(ReadDecimalInteger(text));
    Clamp();
}

template <class T>
bool YIntegerValue<T>::Reset()
{
    const T before = this->GetValue();
    this->Binding.Assign(this->Default);
    Clamp();
    return before != this->Default;
}

template <class T>
bool YIntegerValue<T>::IsDefault() const
{
    return this->GetValue() == this->Default;
}

template <class T>
void YIntegerValue<T>::Serialize(YElementIO& io)
{
    YNamedValue::Serialize(io);
    Clamp();
}

template <class T>
void YIntegerValue<T>::LoadDefinition(YElement& node)
{
    LoadNumericDefinition(*this, node, &Convert<T>);
    // Has to follow the load, because it clamps to the range just read and derives the increments
    // from it.
    OnRangeChanged();
}

template <class T>
YString YIntegerValue<T>::FormatNumber(T value) const
{
    const YString plain = YString::FromInteger(int64_t(value));
    // The plain text goes along as the fallback for a format that cannot be applied.
    return this->Format.IsEmpty() ? plain : Formatted(this->Format, int64_t(value), plain);
}

template <class T>
YString YIntegerValue<T>::FormatValue() const
{
    return FormatNumber(this->GetValue());
}

template <class T>
bool YIntegerValue<T>::ParseText(const YString& text, T& out) const
{
    if (this->Format.IsEmpty()) {
        out = SaturateTo<T>(ReadDecimalInteger(text));
        return true;
    }
    return ScanOne(this->Format, text, out);
}

template <class T>
bool YIntegerValue<T>::SetFromText(const YString& text)
{
    T parsed = 0;
    if (!ParseText(text, parsed))
        return false;
    const T before = this->GetValue();
    this->Binding.Assign(parsed);
    Clamp();
    // Compared after the clamp: typing 500 when value and Max are both 100 returns false, the same
    // answer as a failed parse.
    return this->GetValue() != before;
}

template <class T>
void YIntegerValue<T>::Clamp()
{
    // Max is applied before Min, so Min wins when the two are crossed: 7 in 10..5 goes to 5 and
    // then to 10.
    if (this->GetValue() > this->Max)
        this->Binding.Assign(this->Max);
    if (this->GetValue() < this->Min)
        this->Binding.Assign(this->Min);
}

template <class T>
bool YIntegerValue<T>::MoveBy(int64_t amount)
{
    const T before = this->GetValue();
    this->Binding.Assign(SaturateTo<T>(SaturatingAdd(int64_t(before), amount)));
    Clamp();
    return this->GetValue() != before;
}

template <class T>
bool YIntegerValue<T>::Step(int32_t direction, int32_t shift)
{
    // Keeps the shift below defined for any argument; a negative shift counts as 0.
    const int32_t bits = shift < 0 ? 0 : (shift > 31 ? 31 : shift);
    int64_t step = SaturatingMultiply(int64_t(this->Inc), int64_t(1) << bits);
    if (step > int64_t(this->MaxInc))
        step = int64_t(this->MaxInc);
    return MoveBy(SaturatingMultiply(step, direction));
}

template <class T>
bool YIntegerValue<T>::Wheel(int32_t delta)
{
    const int64_t magnitude = delta < 0 ? -int64_t(delta) : int64_t(delta);
    // Shifting the magnitude rounds toward zero for both directions: -5 gives 1 notch, while -5 >>
    // 2 would give -2. A delta of 0 also yields 1 notch here, and its sign of 0 cancels it.
    const int64_t notches = std::max<int64_t>(1, magnitude >> 2);
    const int64_t sign = delta > 0 ? 1 : (delta < 0 ? -1 : 0);
    return MoveBy(SaturatingMultiply(notches * sign, int64_t(this->Inc)));
}

template <class T>
double YIntegerValue<T>::ToPosition(double value) const
{
    // An empty range would divide by zero below.
    if (this->Max == this->Min)
        return 0.0;
    const double x = (value - double(this->Min)) / (double(this->Max) - double(this->Min));
    return this->ApplyCurve(LimitPosition(x));
}

template <class T>
double YIntegerValue<T>::GetPosition() const
{
    return this->Max == this->Min ? 0.0 : ToPosition(double(this->GetValue()));
}

template <class T>
bool YIntegerValue<T>::SetPosition(double x)
{
    const T v = FromPosition(x);
    const T before = this->GetValue();
    this->Binding.Assign(v);
    Clamp();
    return v != before;
}

template <class T>
YString YIntegerValue<T>::FormatPosition(double x) const
{
    return FormatNumber(FromPosition(x));
}

template <class T>
double YIntegerValue<T>::ParsePosition(const YString& text) const
{
    T parsed = 0;
    return ParseText(text, parsed) ? ToPosition(double(parsed)) : 0.0;
}

template <class T>
int32_t YIntegerValue<T>::GetStepCount() const
{
    // On the low 32 bits, so a range wider than 2^31 wraps as the count's width does.
    const uint32_t span = uint32_t(int64_t(this->Max)) - uint32_t(int64_t(this->Min));
    // Unsigned arithmetic makes the wrap well defined: 0..10 gives 11, and the full 32-bit range
    // gives 0.
    return int32_t(span + 1u);
}

template <class T>
void YIntegerValue<T>::OnRangeChanged()
{
    Clamp();
    const double d = (double(this->Max) - double(this->Min)) * 0.00025;
    int64_t inc = 0;
    if constexpr (sizeof(T) == 8)
        inc = TruncateToInt64(d);
    else if constexpr (sizeof(T) == 2)
        inc = int16_t(uint16_t(uint32_t(TruncateToInt32(d))));  // the low 16 bits of the 32-bit amount
    else
        inc = TruncateToInt32(d);
    // Also catches a negative amount from crossed limits, so Inc is at least 1.
    if (inc < 2)
        inc = 1;
    this->Inc = SaturateTo<T>(inc);
    this->MaxInc = SaturateTo<T>(SaturatingMultiply(inc, 10));
}

template <class T>
T YIntegerValue<T>::FromPosition(double x) const
{
    // Cleaned twice, since the curve's result needs the same treatment as the caller's position.
    const double c = CleanPosition(this->ApplyInverseCurve(CleanPosition(x)));
    // Wide enough for the whole 64-bit span and its rounding.
    const long double span = (long double)this->Max - (long double)this->Min;
    // Adding a half before truncating rounds to nearest: 0.26 on 0..10 without a curve is 2.6 +
    // 0.5, cut to 3.
    const long double offset = std::trunc(span * (long double)c + 0.5L);
    return SaturateTo<T>((long double)this->Min + offset);
}

template <class T>
void YIntegerValue<T>::FromPositionsDoubles(double* values, int32_t count) const
{
    this->ApplyInverseCurveToDoubles(values, count);
    // Works in place and does not round, so without a curve 0.26 on 0..10 becomes 2.6, where
    // FromPosition gives 3.
    ScaleAndOffsetDouble(values, values, count, double(this->Max) - double(this->Min), double(this->Min));
}

template <class T>
void YIntegerValue<T>::FromPositionsFloats(float* values, int32_t count) const
{
    this->ApplyInverseCurveToFloats(values, count);
    // The span is taken in double before narrowing; subtracting in T could overflow for a wide
    // range.
    ScaleAndOffsetBuffer(values, values, count, float(double(this->Max) - double(this->Min)), float(this->Min));
}

// The member definitions are visible only in this source, so another width needs its instantiation
// here and an extern declaration in the header.
template class YIntegerValue<int32_t>;
template class YIntegerValue<int64_t>;
template class YIntegerValue<int16_t>;
