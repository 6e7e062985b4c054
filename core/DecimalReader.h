#pragma once

// The one reader of decimal numbers in texts. It reads exactly what the C library's
// text-to-double conversion reads in the "C" locale, whatever locale the process runs in:
// leading white space (space, \t, \n, \v, \f, \r), an optional sign, digits with an optional
// decimal point, an optional exponent ('e' or 'E', optional sign, digits), or the forms "inf",
// "infinity" and "nan" / "nan(...)" in any case. Hexadecimal forms are not read ("0x1p3" reads
// as 0, stopping at 'x'). Values are correctly rounded; an overflow gives an infinity with the
// sign, an underflow a zero (or the nearest subnormal).
//
// commaIsPoint: ',' counts as the decimal point as well (text typed by the user).

#include <cstddef>
#include <cstdint>
#include <string_view>

class YString;

struct DecimalReadResult {
    double value = 0.0;  // 0 when no number was read
    size_t length = 0;   // characters consumed, white space included; 0 when no number was read
};

DecimalReadResult ReadDecimal(std::string_view text, bool commaIsPoint = false) noexcept;
DecimalReadResult ReadDecimal(std::u16string_view text, bool commaIsPoint = false);
// Reads from a string at start (clamped to the text).
DecimalReadResult ReadDecimal(const YString& text, int32_t start = 0, bool commaIsPoint = false);
