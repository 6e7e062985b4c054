/*
 * Keeps an index into a list of names and moves it by steps, wheel amounts, positions or direct
 * choice. Steps, positions and resets assign through Binding first and then call Clamp, so the
 * index ends inside the list even when an outside variable held something else; SetStep checks its
 * index beforehand instead. Derived classes supply the names through GetName, the index for a
 * position through IndexAt and the text lookup through SetFromText.
 */
#include "controls/values/YIndexValue.h"

#include <algorithm>

#include "controls/values/ValueHelpers.h"

YIndexValue::YIndexValue(int32_t count, int32_t defaultIndex)
    : Binding(int32_t(0)), Default(defaultIndex), count(count < 0 ? 0 : count)
{
    Discrete = 1;
}

YIndexValue::YIndexValue(int32_t count, int32_t defaultIndex, const YValueBinding<int32_t>& binding)
    : YIndexValue(count, defaultIndex)
{
    Binding = binding;
}

YString YIndexValue::NameText(int32_t index) const
{
    const char* name = GetName(index);
    return name != nullptr ? YString::FromLiteral(name) : YString();
}

void YIndexValue::SetRawText(const YString& text)
{
    SetFromText(text);
    Clamp();
}

bool YIndexValue::Reset()
{
    const int32_t before = GetValue();
    Binding.Assign(Default);
    Clamp();
    return before != Default;
}

bool YIndexValue::IsDefault() const
{
    return GetValue() == Default;
}

void YIndexValue::Serialize(YElementIO& io)
{
    YNamedValue::Serialize(io);
    // Runs after the base has read or written, so an index outside the list is brought back in
    // either direction.
    Clamp();
}

const CharacterFilter& YIndexValue::GetCharacterFilter() const
{
    return CharacterFilter::AcceptAll();
}

YString YIndexValue::FormatValue() const
{
    return NameText(GetValue());
}

void YIndexValue::Clamp()
{
    // Assigns only when the index is out of range, since an assignment also sets the assigned
    // flag.
    const int32_t v = GetValue();
    if (count == 0 && v != 0)
        Binding.Assign(0);
    else if (v < 0)
        Binding.Assign(0);
    else if (count > 0 && v >= count)
        Binding.Assign(count - 1);
}

bool YIndexValue::MoveBy(int64_t amount)
{
    const int32_t before = GetValue();
    // The sum is made in 64 bits and limited to 32, so a huge wheel amount cannot wrap round to
    // the other end of the list.
    const int64_t sum = std::clamp<int64_t>(int64_t(before) + amount, INT32_MIN, INT32_MAX);
    Binding.Assign(int32_t(sum));
    Clamp();
    // Compared after Clamp, so a step up from the last name answers false.
    return GetValue() != before;
}

bool YIndexValue::Step(int32_t direction, int32_t)
{
    return MoveBy(direction);
}

bool YIndexValue::Wheel(int32_t delta)
{
    // INT32_MIN has no positive 32-bit counterpart, so the negation is done in 64 bits.
    const int64_t magnitude = delta < 0 ? -int64_t(delta) : int64_t(delta);
    const int64_t sign = delta > 0 ? 1 : (delta < 0 ? -1 : 0);
    return MoveBy(sign * std::max<int64_t>(1, magnitude >> 2));
}

double YIndexValue::GetPosition() const
{
    if (count < 2)
        return 0.0;
    const int32_t v = std::clamp(GetValue(), 0, count - 1);
    return double(v) / double(count - 1);
}

bool YIndexValue::SetPosition(double x)
{
    const int32_t v = IndexAt(valuehelpers::CleanPosition(x));
    const int32_t before = GetValue();
    Binding.Assign(v);
    Clamp();
    return v != before;
}

YString YIndexValue::FormatPosition(double x) const
{
    return NameText(IndexAt(valuehelpers::CleanPosition(x)));
}

YTextPainterPtr YIndexValue::GetStepTextPainter(int32_t index) const
{
    return MakeTextPainter(NameText(index), TextLayout::SingleLineVCenter);
}

bool YIndexValue::SetStep(int32_t index)
{
    // A stored window state hands its index here unchecked.
    if (index < 0 || index >= count)
        return false;
    const int32_t before = GetValue();
    Binding.Assign(index);
    return index != before;
}
