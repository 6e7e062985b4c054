#pragma once
// The message formatter: a format text with numbered placeholders ("{0}", "{1:02}", "{2.2}",
// "{0x;02}", "{0+}", "{{" for a literal brace) and arguments supplied one after another, in the
// order of their numbers, through a chain of calls.
//
//     YString text = YFormatter("Could not open \"{0}\" ({1}).").Arg(path).Arg(code).Result();
//     ThrowFormatted(257, "File \"{0}\" could not be opened.", path);

#include <concepts>
#include <cstdint>
#include <string>

#include "core/YException.h"
#include "core/YString.h"

// Where an argument goes and how it is written.
struct FormatPlaceholder {
    int32_t place = -1;    // position in the result; -1 when the number does not occur
    uint8_t flags = 0;     // FormatFlagHex, FormatFlagPlus
    int8_t width = 0;      // minimum characters of an integer's digits, fill included
    char16_t fill = u' ';  // ' ' or '0'
    int8_t decimals = 4;   // decimals of a floating-point argument
    int8_t order = 0;      // placeholders of other numbers already standing at the same place
};

enum : uint8_t {
    FormatFlagHex = 1,
    FormatFlagPlus = 2,
};

// A number of a placeholder ("{12}", width "03", decimals ".2"): at most maxChars characters at
// position i, an optional '-' and decimal digits, stopping at the first other character (no
// digit gives 0). Returns the characters taken. The formatter and the format scanner both read
// placeholders with it, so one format serves both directions.
template <class At>
int32_t ReadPlaceholderNumber(const At& at, int32_t i, int32_t maxChars, int32_t& value)
{
    int32_t taken = 0;
    bool negative = false;
    value = 0;
    if (taken < maxChars && at(i) == u'-') {
        negative = true;
        ++taken;
    }
    while (taken < maxChars) {
        const char16_t c = at(i + taken);
        if (c < u'0' || c > u'9')
            break;
        value = value * 10 + (c - u'0');
        ++taken;
    }
    if (negative)
        value = -value;
    return taken;
}

// The message of a format that ends inside a placeholder, a '{0' without its '}' (code 0).
const YString& UnclosedPlaceholderMessage();

class YFormatter {
public:
    static constexpr int32_t MaximumArguments = 32;

    // Parses the format. Throws UnclosedPlaceholderMessage() (code 0) when the format ends inside
    // a placeholder.
    explicit YFormatter(const YString& format);

    // The next argument as text, inserted unchanged.
    YFormatter& Substitute(const YString& text);

    // The next argument: one character (a zero character is written as a space).
    YFormatter& Arg(char16_t character);
    YFormatter& Arg(char character) { return Arg(static_cast<char16_t>(static_cast<unsigned char>(character))); }
    // Integers: decimal, or hexadecimal with 'x'; width, fill and '+' apply.
    YFormatter& Arg(int64_t value);
    YFormatter& Arg(uint64_t value);
    template <std::signed_integral T>
    YFormatter& Arg(T value)
    {
        return Arg(static_cast<int64_t>(value));
    }
    template <std::unsigned_integral T>
    requires(!std::same_as<T, char16_t> && !std::same_as<T, bool>) YFormatter& Arg(T value)
    {
        return Arg(static_cast<uint64_t>(value));
    }
    YFormatter& Arg(bool value) { return Arg(static_cast<int64_t>(value ? 1 : 0)); }
    // An integer in a given base (2 to 16); the 'x' flag is not consulted.
    YFormatter& Arg(int64_t value, int32_t base);
    // A floating-point value with the placeholder's decimals; '+' applies.
    YFormatter& Arg(double value);
    YFormatter& Arg(float value) { return Arg(static_cast<double>(value)); }
    // Texts, so that every argument can be given through Arg.
    YFormatter& Arg(const YString& text) { return Substitute(text); }
    YFormatter& Arg(const char* text);         // zero-terminated 8-bit text, bytes widened
    YFormatter& Arg(const std::string& text);  // UTF-8 bytes (system texts, std::string data)

    // The result; complete once every argument has been supplied.
    const YString& Result() const { return result; }

private:
    void Parse(const YString& format);
    // Steps every argument call takes; returns the record to fill, or null when the argument
    // is dropped.
    FormatPlaceholder* Next(int32_t& number);
    void Insert(int32_t number, const YString& text);

    FormatPlaceholder placeholders[MaximumArguments];
    YString result;
    int32_t count = 0;
    int32_t next = 0;
};

// The digits of value in base (2 to 16, upper-case), filled on the left with fill up to width
// characters (0 or less adds nothing).
void FormatIntegerDigits(YString& out, uint64_t value, int32_t base, int8_t width, char16_t fill);

// Formats the message from the format and the arguments (each through YFormatter::Arg) and
// throws it as YException with an empty title and the given code.
template <typename... Args>
[[noreturn]] void ThrowFormatted(int32_t code, const YString& format, const Args&... args)
{
    YFormatter formatter(format);
    (formatter.Arg(args), ...);
    throw YException(formatter, code);
}

// The same with code 0, the class of most failures.
template <typename... Args>
[[noreturn]] void ThrowError(const YString& format, const Args&... args)
{
    ThrowFormatted(0, format, args...);
}

// The formatted text in one call.
template <typename... Args>
YString FormatText(const YString& format, const Args&... args)
{
    YFormatter formatter(format);
    (formatter.Arg(args), ...);
    return formatter.Result();
}
