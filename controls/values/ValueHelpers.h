#pragma once
// Pieces shared by the descriptor kinds (not for callers): the formatted text and formatted
// parse of a value, position guards and the common steps of a numeric definition.

#include <cmath>
#include <cstdint>

#include "controls/values/YValueDescriptor.h"
#include "core/YException.h"
#include "core/YFormatter.h"
#include "text/FormatScanner.h"
#include "text/YElement.h"

namespace valuehelpers {

// The format applied to the value; a format that cannot be parsed gives the fallback, since
// descriptors never throw.
template <class T>
YString Formatted(const YString& format, T value, const YString& fallback)
{
    try {
        return YFormatter(format).Arg(value).Result();
    } catch (const YException&) {
        return fallback;  // a broken format shows the plain form
    }
}

// The first field of the text read by the format into out; true only when the text matched the
// format with exactly that one field and the field held a number. A format that cannot be
// parsed reads nothing.
template <class T>
bool ScanOne(const YString& format, const YString& text, T& out)
{
    try {
        YFormatScanner scanner(format, text);
        T value{};
        scanner.Get(value);
        if (scanner.GetPlaceholderCount() != 1 || scanner.GetNext() != 1)
            return false;
        // The 64-bit getter goes on past a field without a number: check the field itself.
        const YString& field = scanner.GetField(0).text;
        if constexpr (sizeof(T) == 8 && !std::is_floating_point_v<T>) {
            const char16_t c = field[0];
            if (!(c == '-' || (c >= '0' && c <= '9')))
                return false;
        }
        out = value;
        return true;
    } catch (const YException&) {
        return false;  // a broken format matches no text
    }
}

// A position that is not a number counts as 0.
inline double CleanPosition(double x) noexcept
{
    return std::isnan(x) ? 0.0 : x;
}
// The same, limited to 0..1.
inline double LimitPosition(double x) noexcept
{
    if (std::isnan(x) || x < 0.0)
        return 0.0;
    return x > 1.0 ? 1.0 : x;
}

// Two values differ (two NaN do not).
inline bool Differs(double a, double b) noexcept
{
    return !(a == b) && !(std::isnan(a) && std::isnan(b));
}

// The definition steps that every numeric kind shares, up to (not including) OnRangeChanged:
// id, "min", "max", "default" (value and default), "value" (the default too when there was no
// "default"), "inc", "maxinc" (else the larger of inc and the current maxinc, inc where that is
// not a number) and "format".
template <class T, class Convert>
void LoadNumericDefinition(YNumericValue<T>& d, YElement& node, Convert convert)
{
    d.LoadId(node);
    if (node.HasAttribute(YKey("min")))
        d.Min = convert(node.GetAttribute());
    if (node.HasAttribute(YKey("max")))
        d.Max = convert(node.GetAttribute());
    const bool hasDefault = node.HasAttribute(YKey("default"));
    if (hasDefault) {
        d.Default = convert(node.GetAttribute());
        d.Binding.Assign(d.Default);
    }
    if (node.HasAttribute(YKey("value"))) {
        d.Binding.Assign(convert(node.GetAttribute()));
        if (!hasDefault)
            d.Default = d.GetValue();
    }
    if (node.HasAttribute(YKey("inc")))
        d.Inc = convert(node.GetAttribute());
    if (node.HasAttribute(YKey("maxinc"))) {
        d.MaxInc = convert(node.GetAttribute());
    } else if constexpr (std::is_floating_point_v<T>) {
        d.MaxInc = std::isnan(d.MaxInc) ? d.Inc : (d.Inc > d.MaxInc ? d.Inc : d.MaxInc);
    } else {
        d.MaxInc = d.Inc > d.MaxInc ? d.Inc : d.MaxInc;
    }
    if (node.HasAttribute(YKey("format")))
        d.Format = node.GetAttribute().ToText();
}

}  // namespace valuehelpers
