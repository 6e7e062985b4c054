#include "text/NumberText.h"

#include <cmath>
#include <limits>

#include "core/DecimalReader.h"
#include "core/YArray.h"
#include "core/YException.h"
#include "core/YFormatter.h"

namespace {

// Nearest 32-bit integer, halves to the even neighbour, independent of the floating-point
// environment. NaN and values outside int32 give the processor's "integer indefinite"
// (INT32_MIN), as the hardware conversion does.
int32_t RoundToInt32(double x) noexcept
{
    if (!(x >= -2147483648.5 && x < 2147483647.5))
        return std::numeric_limits<int32_t>::min();
    double r = std::floor(x);
    const double fraction = x - r;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(r, 2.0) != 0.0))
        r += 1.0;
    return static_cast<int32_t>(r);
}

YString WithUnit(YString number, const YString& unit)
{
    number.Append(unit);
    return number;
}

// A version part: an optional '-', then decimal digits up to the first other character; no
// digit gives 0. Long digit runs saturate rather than overflow.
int64_t VersionPartValue(const YString& part) noexcept
{
    int32_t i = 0;
    bool negative = false;
    if (part.CharAt(0) == u'-') {
        negative = true;
        ++i;
    }
    int64_t value = 0;
    constexpr int64_t limit = std::numeric_limits<int64_t>::max() / 10 - 9;
    for (; i < part.Length(); ++i) {
        const char16_t c = part.CharAt(i);
        if (c < u'0' || c > u'9')
            break;
        if (value < limit)
            value = value * 10 + (c - u'0');
    }
    return negative ? -value : value;
}

}  // namespace

YString FormatLevel(double gain)
{
    if (gain < 1e-10)
        return YString("silence");
    const double level = std::log(gain) * 8.685889638065037;
    return WithUnit(YString::FromDouble(level, std::fabs(level) < 10.0 ? 2 : 1), " dB");
}

YString FormatFrequency(double hertz)
{
    const double a = std::fabs(hertz);
    if (a < 9.9999e-6)
        return YString("0 Hz");
    if (a >= 9999.4999999999)
        return WithUnit(YString::FromDouble(hertz * 0.001, 1), " kHz");
    if (a >= 999.9499999999)
        return WithUnit(YString::FromInteger(RoundToInt32(hertz)), " Hz");
    // Each limit lies where rounding to the current decimals would carry into the next power of
    // ten, so the text keeps about four significant digits.
    const int32_t decimals = a < 0.9999499999 ? 4 : a < 9.9994999999 ? 3 : a < 99.9949999999 ? 2 : 1;
    return WithUnit(YString::FromDouble(hertz, decimals), " Hz");
}

double ParseFrequency(const YString& text)
{
    const double value = ParseDouble(text);
    return text.FindNoCase("kHz") >= 0 ? value * 1000.0 : value;
}

YString FormatPitch(double hertz)
{
    static const char* const names[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    // The note number with A4 = 440 Hz = 69, shifted by 1200 to stay positive.
    const double note = hertz < 1.0 ? 1199.0 : std::log(hertz / 440.0) * 1.4426950408889634 * 12.0 + 69.0 + 1200.0;
    const int32_t n = RoundToInt32(note);
    if (n < 0)
        return YString();
    const int32_t cents = RoundToInt32((note - n) * 100.0);
    YFormatter formatter(YString("{0}{1} ({2+} cents)"));
    formatter.Substitute(YString::FromLiteral(names[n % 12]))
        .Substitute(YString::FromInteger(n / 12 - 101))
        .Arg(static_cast<int64_t>(cents));
    return formatter.Result();
}

YString FormatPan(double pan)
{
    if (std::fabs(pan) < 1e-10)
        return YString("center");
    if (pan < 0)
        return WithUnit(YString::FromInteger(RoundToInt32(-pan * 100.0)), "% left");
    return WithUnit(YString::FromInteger(RoundToInt32(pan * 100.0)), "% right");
}

YString FormatPhase(double fraction)
{
    constexpr char16_t degree = 0x00B0;
    if (std::fabs(fraction) < 1e-10)
        return FormatText(YString("0{0} (0%)"), degree);
    return FormatText(YString("{0}{1} ({2.1}%)"), static_cast<int64_t>(RoundToInt32(fraction * 360.0)), degree,
                      fraction * 100.0);
}

YString FormatPercent(double fraction)
{
    return FormatText(std::fabs(fraction) < 0.01 ? YString("{0.2}%") : YString("{0.1}%"), fraction * 100.0);
}

YString FormatByteSize(int64_t bytes)
{
    if (bytes <= 2047)
        return WithUnit(YString::FromInteger(bytes), " B");
    if (bytes <= 2097151)
        return WithUnit(YString::FromInteger(bytes >> 10), " kB");
    if (bytes <= 2147483647)
        return WithUnit(YString::FromInteger(bytes >> 20), " MB");
    return WithUnit(YString::FromInteger(bytes >> 30), " GB");
}

YString FormatDuration(int64_t seconds)
{
    const int64_t days = seconds / 86400;
    const int64_t rest = seconds % 86400;
    const int64_t hours = rest / 3600;
    const int64_t minutes = (rest % 3600) / 60;
    if (seconds >= 86400)
        return FormatText(YString("{0} days, {1} hours"), days, hours);
    if (rest >= 3600)
        return FormatText(YString("{0} hours, {1} min"), hours, minutes);
    return FormatText(YString("{0} min, {1} sec"), minutes, rest % 60);
}

YString FormatTimeMs(double seconds)
{
    const double a = std::fabs(seconds);
    const double ms = seconds * 1000.0;
    if (a < 1e-10)
        return YString("0 ms");
    if (a < 1e-4)
        return WithUnit(YString::FromDouble(ms, 3), " ms");
    if (a < 0.001)
        return WithUnit(YString::FromDouble(ms, 2), " ms");
    if (a < 0.01)
        return WithUnit(YString::FromDouble(ms, 1), " ms");
    return WithUnit(YString::FromInteger(RoundToInt32(ms)), " ms");
}

YString FormatMilliseconds(int32_t milliseconds, bool allowMs)
{
    const int64_t ms = milliseconds;
    const int64_t whole = ms / 1000;
    const int64_t rest = ms % 1000;
    if (ms == 0)
        return YString("0 s");
    if (rest != 0 && allowMs)
        return WithUnit(YString::FromInteger(ms), "ms");
    if (rest == 0)
        return WithUnit(YString::FromInteger(whole), " s");
    // Seconds with up to three decimals; a negative count is written as its magnitude after a
    // '-', so -500 gives "-0,5" rather than digits of a negative remainder.
    YString out;
    if (ms < 0)
        out.AppendChar(u'-');
    out.Append(YString::FromInteger(whole < 0 ? -whole : whole));
    out.AppendChar(u',');
    int64_t digits = rest < 0 ? -rest : rest;
    int32_t count = 3;
    while (digits % 10 == 0) {
        digits /= 10;
        --count;
    }
    out.Append(YString::FromInteger(digits, 10, count, u'0'));
    return out;
}

double ParseDouble(const YString& text)
{
    return ReadDecimal(text, 0, true).value;
}

int32_t HexDigitValueOrMinusOne(char16_t c) noexcept
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    return -1;
}

int32_t HexDigitValue(char16_t c)
{
    const int32_t value = HexDigitValueOrMinusOne(c);
    if (value < 0)
        ThrowException(YString("Invalid character to be converted to a number."), 0);
    return value;
}

bool IsNewerVersion(const YString& a, const YString& b)
{
    if (a.EqualsNoCase(b))
        return false;
    YStringArray partsA;
    YStringArray partsB;
    a.SplitToArray(u'.', partsA);
    b.SplitToArray(u'.', partsB);
    // A part that one text lacks counts as 0, so "1.2.1" is newer than "1.2" and "1.2" equals
    // "1.2.0".
    const int32_t count = partsA.GetCount() > partsB.GetCount() ? partsA.GetCount() : partsB.GetCount();
    for (int32_t i = 0; i < count; ++i) {
        const int64_t va = i < partsA.GetCount() ? VersionPartValue(partsA[i]) : 0;
        const int64_t vb = i < partsB.GetCount() ? VersionPartValue(partsB[i]) : 0;
        if (va != vb)
            return va > vb;
    }
    return false;
}
