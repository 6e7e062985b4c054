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
//
// ReadDecimalInteger reads the whole numbers of sizes and counts in files: an optional '-', then
// decimal digits up to the first other character (no white space, no '+'); no digits give 0. A
// magnitude beyond INT64_MAX saturates at INT64_MAX (-INT64_MAX with '-'), never keeping a
// wrapped remainder, so that a damaged or hostile size reads as one that no file has. The result
// lies in [-INT64_MAX, INT64_MAX]: a caller may negate it or step it by one without overflow.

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

int64_t ReadDecimalInteger(std::u16string_view text) noexcept;
int64_t ReadDecimalInteger(const YString& text) noexcept;
