#include "text/FormatScanner.h"

#include <cfloat>
#include <cmath>
#include <limits>
#include <type_traits>

#include "core/YException.h"
#include "core/YFormatter.h"
#include "text/NumberText.h"

namespace {

// Length up to the first zero character: both texts end there whatever their stored length.
int32_t ZeroTerminatedLength(const YString& s) noexcept
{
    int32_t n = 0;
    while (n < s.Length() && s.CharAt(n) != 0)
        ++n;
    return n;
}

}  // namespace

YFormatScanner::YFormatScanner(const YString& format, const YString& text) : text(text)
{
    Read(format);
}

void YFormatScanner::Read(const YString& format)
{
    const int32_t formatEnd = ZeroTerminatedLength(format);
    const int32_t textEnd = ZeroTerminatedLength(text);
    auto fa = [&format, formatEnd](int32_t i) -> char16_t { return i < formatEnd ? format.CharAt(i) : char16_t{0}; };
    auto ta = [this, textEnd](int32_t i) -> char16_t { return i < textEnd ? text.CharAt(i) : char16_t{0}; };

    int32_t f = 0;
    int32_t t = 0;
    for (;;) {
        char16_t c = fa(f);
        if (c == 0 || ta(t) == 0)
            return;

        if (c == u'{') {
            if (fa(f + 1) == u'{') {
                if (ta(t) != u'{')
                    return;
                f += 2;
                t += 1;
                continue;
            }
            // A placeholder: its number, then the modifiers up to '}'.
            ++f;
            int32_t number = 0;
            f += ReadPlaceholderNumber(fa, f, 3, number);
            ++placeholders;
            ScanField scratch;
            ScanField* field = number >= 0 && number < MaximumArguments ? &fields[number] : &scratch;
            for (;;) {
                if (f >= formatEnd)
                    throw YException(UnclosedPlaceholderMessage(), 0);
                const char16_t m = fa(f++);
                if (m == u'}')
                    break;
                int32_t unused = 0;
                switch (m) {
                case u'x': field->flags |= FormatFlagHex; break;
                case u'+': field->flags |= FormatFlagPlus; break;
                case u' ':
                case u'0':
                case u'.':
                    // Widths and decimals only shape written numbers.
                    f += ReadPlaceholderNumber(fa, f, 2, unused);
                    break;
                default: break;
                }
            }
            // The capture runs to the delimiter, the format character after the placeholder; a
            // blank, control character or the format's end stands for any such character.
            const char16_t delimiter = fa(f);
            const int32_t start = t;
            if (delimiter <= 0x20) {
                while (ta(t) > 0x20)
                    ++t;
            } else {
                while (ta(t) != 0 && ta(t) != delimiter)
                    ++t;
            }
            field->text = text.Mid(start, t - start);
            continue;
        }

        int32_t after = f + 1;
        if (c == u'}') {
            // "}}" matches one '}'; a single '}' is passed over. At the end of the format there is
            // no character to take after it: reading ends rather than run past the format.
            c = fa(f + 1);
            if (c == 0)
                return;
            after = f + 2;
        }

        if (c <= 0x20) {
            // A run of white space in the format matches a run of any length in the text.
            if (ta(t) > 0x20)
                return;
            f = after;
            while (fa(f) != 0 && fa(f) <= 0x20)
                ++f;
            while (ta(t) != 0 && ta(t) <= 0x20)
                ++t;
            continue;
        }

        if (c != ta(t))
            return;
        f = after;
        ++t;
    }
}

const ScanField* YFormatScanner::Current() const noexcept
{
    if (next >= MaximumArguments || next >= placeholders)
        return nullptr;
    return &fields[next];
}

template <class Unsigned>
bool YFormatScanner::ReadInteger(const ScanField& field, Unsigned& value) noexcept
{
    // Accumulated without sign in the output's width, so long digit runs wrap instead of
    // overflowing.
    const YString& s = field.text;
    const bool hex = (field.flags & FormatFlagHex) != 0;
    int32_t i = 0;
    bool negative = false;
    if (s.CharAt(0) == u'-') {
        negative = true;
        ++i;
    }
    bool taken = negative;
    value = 0;
    for (; i < s.Length(); ++i) {
        const char16_t c = s.CharAt(i);
        uint32_t digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (hex && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else if (hex && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else
            break;
        value = static_cast<Unsigned>(value * static_cast<Unsigned>(hex ? 16 : 10) + digit);
        taken = true;
    }
    if (negative)
        value = static_cast<Unsigned>(Unsigned{0} - value);
    return taken;
}

template <class Signed>
YFormatScanner& YFormatScanner::GetStopping(Signed& out)
{
    const ScanField* field = Current();
    if (!field)
        return *this;
    std::make_unsigned_t<Signed> value = 0;
    if (!ReadInteger(*field, value)) {
        // A field without a number ends the scan: this and every later getter do nothing more.
        out = 0;
        placeholders = next;
        return *this;
    }
    out = static_cast<Signed>(value);
    ++next;
    return *this;
}

YFormatScanner& YFormatScanner::Get(int64_t& out)
{
    const ScanField* field = Current();
    if (!field)
        return *this;
    uint64_t value = 0;
    ReadInteger(*field, value);
    out = static_cast<int64_t>(value);
    ++next;
    return *this;
}

YFormatScanner& YFormatScanner::Get(int32_t& out)
{
    return GetStopping(out);
}

YFormatScanner& YFormatScanner::Get(int16_t& out)
{
    return GetStopping(out);
}

YFormatScanner& YFormatScanner::Get(int8_t& out)
{
    return GetStopping(out);
}

YFormatScanner& YFormatScanner::Get(double& out)
{
    const ScanField* field = Current();
    if (!field)
        return *this;
    out = ParseDouble(field->text);
    ++next;
    return *this;
}

YFormatScanner& YFormatScanner::Get(float& out)
{
    const ScanField* field = Current();
    if (!field)
        return *this;
    const double value = ParseDouble(field->text);
    // Beyond the float range the narrowing gives the infinity of that sign.
    if (std::isfinite(value) && std::fabs(value) > static_cast<double>(FLT_MAX))
        out = value > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
    else
        out = static_cast<float>(value);
    ++next;
    return *this;
}
