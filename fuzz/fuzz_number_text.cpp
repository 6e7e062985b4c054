// Fuzzes the number texts.
//
// Checks (abort on a mismatch):
// - the decimal reader equals the C library's strtod_l in the "C" locale, value and length, on
//   ASCII input without 'x' or 'X' (we read no hexadecimal forms);
// - CompareNatural of a text with itself is 0 in all four widths;
// - YString::FromInteger and YString::FromDouble equal snprintf in the "C" locale, with the
//   definitions of those operations: the width does not count the sign; 0 decimals round halves
//   to even into a 64-bit integer ('0' for NaN, infinities and values outside it); 1 to 9 decimals
//   are fixed notation with magnitudes below 1e-6 written as zero; 10 to 99 general notation.

#include <locale.h>
#include <stdlib.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/DecimalReader.h"
#include "core/FolderList.h"
#include "core/YString.h"

namespace {

locale_t CLocale()
{
    static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return c;
}

void Check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "mismatch: %s\n", what);
        std::abort();
    }
}

std::string Narrow(const YString& s)
{
    std::string out;
    for (int32_t i = 0; i < s.Length(); ++i)
        out.push_back(static_cast<char>(s.CharAt(i)));
    return out;
}

bool SameDouble(double a, double b)
{
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b) && std::signbit(a) == std::signbit(b);
    return std::memcmp(&a, &b, sizeof a) == 0;
}

void CheckDecimalReader(const uint8_t* data, size_t size)
{
    for (size_t i = 0; i < size; ++i)
        if (data[i] >= 0x80 || data[i] == 'x' || data[i] == 'X')
            return;
    const std::string text(reinterpret_cast<const char*>(data), size);  // zero-terminated for strtod_l
    char* end = nullptr;
    const double expected = strtod_l(text.c_str(), &end, CLocale());
    const DecimalReadResult r = ReadDecimal(std::string_view(text));
    Check(SameDouble(r.value, expected), "decimal reader value");
    Check(r.length == static_cast<size_t>(end - text.c_str()), "decimal reader length");
}

void CheckNatural(const uint8_t* data, size_t size)
{
    std::string a8(reinterpret_cast<const char*>(data), size);
    std::u16string a16(a8.begin(), a8.end());
    for (char16_t& c : a16)
        c = static_cast<char16_t>(static_cast<unsigned char>(c));
    std::u16string units(size / 2, u'\0');
    for (size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    const int32_t all = YString::WholeText;
    Check(CompareNatural(a8.c_str(), a8.c_str(), all) == 0, "natural 8/8");
    Check(CompareNatural(a8.c_str(), a16.c_str(), all) == 0, "natural 8/16");
    Check(CompareNatural(a16.c_str(), a8.c_str(), all) == 0, "natural 16/8");
    Check(CompareNatural(units.c_str(), units.c_str(), all) == 0, "natural 16/16");
    const std::u16string copy = units;
    Check(CompareNatural(units.c_str(), copy.c_str(), all) == 0, "natural 16/16 copies");
}

void CheckFromInteger(int64_t value, uint8_t selector)
{
    static const int kBases[] = {10, 16, 8};
    const int base = kBases[selector % 3];
    const int width = (selector >> 2) % 40;
    const bool zeroFill = (selector & 2) != 0;
    const uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    char digits[96];
    const char* format = base == 10   ? (zeroFill ? "%0*llu" : "%*llu")
                         : base == 16 ? (zeroFill ? "%0*llX" : "%*llX")
                                      : (zeroFill ? "%0*llo" : "%*llo");
    std::snprintf(digits, sizeof(digits), format, width, static_cast<unsigned long long>(magnitude));
    std::string expected = value < 0 ? std::string("-") + digits : std::string(digits);
    const YString ours = YString::FromInteger(value, base, width, zeroFill ? u'0' : u' ');
    Check(Narrow(ours) == expected, "FromInteger");
}

void CheckFromDouble(double value, int decimals)
{
    char text[600];
    if (decimals == 0) {
        const double r = std::nearbyint(value);  // the default rounding mode: halves to even
        if (std::isnan(value) || !(r >= -9223372036854775808.0 && r < 9223372036854775808.0))
            std::snprintf(text, sizeof(text), "0");
        else
            std::snprintf(text, sizeof(text), "%lld", static_cast<long long>(r));
    } else if (decimals <= 9) {
        const double v = std::fabs(value) < 1e-6 ? 0.0 : value;
        std::snprintf(text, sizeof(text), "%.*f", decimals, v);
    } else {
        std::snprintf(text, sizeof(text), "%.*g", decimals, value);
    }
    Check(Narrow(YString::FromDouble(value, decimals)) == text, "FromDouble");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!CLocale())
        std::abort();
    // printf-style formatting follows the process locale: keep it "C" as the definitions say.
    uselocale(CLocale());

    CheckDecimalReader(data, size);
    CheckNatural(data, size);

    if (size >= 9) {
        int64_t value;
        std::memcpy(&value, data, sizeof value);
        CheckFromInteger(value, data[8]);
        double d;
        std::memcpy(&d, data, sizeof d);
        CheckFromDouble(d, data[8] % 100);
        // The bytes as a number text, too: values people write.
        const DecimalReadResult r = ReadDecimal(std::string_view(reinterpret_cast<const char*>(data), size));
        CheckFromDouble(r.value, data[8] % 12);
    }
    return 0;
}
