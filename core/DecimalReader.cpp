/*
 * Reads a number from the start of a text and reports how far it reached. The wide overload
 * narrows its text to bytes and, like the YString overload, ends in the byte version, which
 * handles spaces, sign and decimal comma itself and leaves the digits to std::from_chars.
 * ReadDecimalInteger is a separate, simpler path that limits its result to the int64_t range
 * instead of reporting a length.
 */
#include "core/DecimalReader.h"

#include <charconv>
#include <limits>
#include <string>
#include <type_traits>

#include "core/YString.h"

namespace {

inline bool IsCSpace(char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
inline bool IsDigit(char c) noexcept
{
    return c >= '0' && c <= '9';
}

// For a number that does not fit a double: true when it is too large (else too small).
// `text` is the matched unsigned number (digits, point, exponent).
bool IsOverflow(std::string_view text) noexcept
{
    size_t i = 0;
    int64_t digitsBeforePoint = 0;  // significant digits before the point
    int64_t zerosAfterPoint = 0;    // zeros after the point before the first non-zero digit
    bool seenNonZero = false;
    while (i < text.size() && IsDigit(text[i])) {
        // Leading zeros do not count: "007" has one significant digit before the point.
        if (text[i] != '0')
            seenNonZero = true;
        if (seenNonZero)
            ++digitsBeforePoint;
        ++i;
    }
    if (i < text.size() && (text[i] == '.' || text[i] == ',')) {
        ++i;
        while (i < text.size() && IsDigit(text[i])) {
            if (!seenNonZero && text[i] == '0')
                ++zerosAfterPoint;
            else
                seenNonZero = true;
            ++i;
        }
    }
    int64_t exponent = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool negative = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            negative = text[i++] == '-';
        while (i < text.size() && IsDigit(text[i])) {
            // Stops the exponent from growing beyond ten digits, so a very long one cannot
            // overflow int64_t.
            if (exponent < 1000000000)
                exponent = exponent * 10 + (text[i] - '0');
            ++i;
        }
        if (negative)
            exponent = -exponent;
    }
    // The power of ten of the first significant digit. "123e400" gives 3 - 1 + 400 = 402, too
    // large; "0.001e-400" gives -400 - 2 - 1 = -403, too small. The sign is enough, because only
    // numbers already outside the range of double get here.
    const int64_t magnitude = digitsBeforePoint > 0 ? digitsBeforePoint - 1 + exponent : exponent - zerosAfterPoint - 1;
    return magnitude >= 0;
}

}  // namespace

DecimalReadResult ReadDecimal(std::string_view text, bool commaIsPoint) noexcept
{
    size_t i = 0;
    while (i < text.size() && IsCSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    // std::from_chars accepts a minus of its own, so without this test "+-5" would be read as -5.
    if (i >= text.size() || text[i] == '+' || text[i] == '-')
        return {};

    std::string_view rest = text.substr(i);
    // Declared outside the block because rest points into it until the conversion is done.
    std::string replaced;
    if (commaIsPoint && rest.find(',') != std::string_view::npos) {
        // Only the part that can belong to the number needs the replacement.
        size_t end = 0;
        while (end < rest.size() && rest[end] != ' ')
            ++end;
        replaced.assign(rest.substr(0, end));
        for (char& c : replaced)
            if (c == ',')
                c = '.';
        // The replacement keeps the length, so the matched count still fits the original text:
        // "1,5 x" becomes "1.5" and matches 3.
        rest = replaced;
    }
    double value = 0.0;
    const auto [ptr, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), value, std::chars_format::general);
    if (ec == std::errc::invalid_argument)
        return {};
    const size_t matched = static_cast<size_t>(ptr - rest.data());
    // On a range error from_chars leaves value untouched but still sets ptr behind the number, so
    // the matched text can be examined and the length stays right.
    if (ec == std::errc::result_out_of_range)
        value = IsOverflow(rest.substr(0, matched)) ? std::numeric_limits<double>::infinity() : 0.0;
    DecimalReadResult result;
    result.value = negative ? -value : value;
    // Counts the skipped spaces and the sign too: for "  -2.5x" i is 3 and matched is 3, giving 6.
    result.length = i + matched;
    return result;
}

DecimalReadResult ReadDecimal(std::u16string_view text, bool commaIsPoint)
{
    // Only ASCII can belong to a number: anything else becomes a byte that ends it.
    char small[256];
    std::string large;
    char* bytes = small;
    if (text.size() > sizeof(small)) {
        large.resize(text.size());
        bytes = large.data();
    }
    // One byte for each UTF-16 unit keeps the resulting length valid for the wide text. Plain
    // truncation would turn U+0135 into '5'.
    for (size_t i = 0; i < text.size(); ++i)
        bytes[i] = text[i] < 0x80 ? static_cast<char>(text[i]) : '\x01';
    return ReadDecimal(std::string_view(bytes, text.size()), commaIsPoint);
}

DecimalReadResult ReadDecimal(const YString& text, int32_t start, bool commaIsPoint)
{
    if (start < 0)
        start = 0;
    if (start > text.Length())
        start = text.Length();
    // The length in the result counts from the clamped start, not from the beginning of the text.
    return text.Visit([&](auto* p, int32_t n) {
        using Char = std::remove_const_t<std::remove_pointer_t<decltype(p)>>;
        return ReadDecimal(std::basic_string_view<Char>(p + start, static_cast<size_t>(n - start)), commaIsPoint);
    });
}

namespace {

template <typename Char>
int64_t ReadDecimalIntegerOf(const Char* p, size_t n) noexcept
{
    size_t i = 0;
    // Only a minus is taken; a leading space or plus ends the number at once and gives 0.
    const bool negative = n > 0 && p[0] == Char('-');
    if (negative)
        ++i;
    int64_t magnitude = 0;
    for (; i < n && p[i] >= Char('0') && p[i] <= Char('9'); ++i) {
        const int64_t digit = p[i] - Char('0');
        // Tested before multiplying, since signed overflow is undefined. At 922337203685477580 a
        // further 7 still fits, while an 8 sets the maximum and ends the reading.
        if (magnitude > (INT64_MAX - digit) / 10) {
            magnitude = INT64_MAX;
            break;
        }
        magnitude = magnitude * 10 + digit;
    }
    // The magnitude is at most INT64_MAX, so negating it cannot overflow; the smallest result is
    // -INT64_MAX.
    return negative ? -magnitude : magnitude;
}

}  // namespace

int64_t ReadDecimalInteger(std::u16string_view text) noexcept
{
    return ReadDecimalIntegerOf(text.data(), text.size());
}

int64_t ReadDecimalInteger(const YString& text) noexcept
{
    return text.Visit([](auto* p, int32_t n) { return ReadDecimalIntegerOf(p, static_cast<size_t>(n)); });
}
