#pragma once
// The format-directed scanner: the reverse of the message formatter. It reads a text by a format
// of the same placeholder grammar ("{0:02}:{1:02}:{2:02}.{3}", "{0},{1}", "{0x}") and cuts it into
// the texts of the placeholders; typed getters then convert them in the order of the argument
// numbers.
//
//     int32_t x = 0, y = 0;                       // defaults first: fields not reached stay as set
//     YFormatScanner("{0},{1}", text).Get(x).Get(y);
//
// A text that does not fit the format is not an error: reading stops at the first mismatch and
// the getters of the fields beyond it leave their outputs unchanged.

#include <cstdint>

#include "core/YString.h"

struct ScanField {
    YString text;       // the characters captured for the placeholder
    uint8_t flags = 0;  // FormatFlagHex (1) 'x', FormatFlagPlus (2) '+'
};

class YFormatScanner {
public:
    static constexpr int32_t MaximumArguments = 32;

    // Reads the whole text at once. Throws UnclosedPlaceholderMessage() (code 0) when reading
    // reaches a placeholder that the format does not close.
    YFormatScanner(const YString& format, const YString& text);

    // Integers: an optional '-', then decimal digits (hexadecimal with 'x'), accumulated in the
    // output's width. A field without a number gives 0; the 32-, 16- and 8-bit getters then stop
    // the scanner (every later getter does nothing), the 64-bit getter goes on.
    YFormatScanner& Get(int64_t& out);
    YFormatScanner& Get(int32_t& out);
    YFormatScanner& Get(int16_t& out);
    YFormatScanner& Get(int8_t& out);
    // ParseDouble of the field (',' read as the decimal point; no number gives 0).
    YFormatScanner& Get(double& out);
    YFormatScanner& Get(float& out);

    // Placeholders reached while reading (every occurrence, also numbers outside 0..31); lowered
    // when a getter stops the scanner.
    int32_t GetPlaceholderCount() const noexcept { return placeholders; }
    // The field of an argument number (0..31), as captured.
    const ScanField& GetField(int32_t number) const noexcept { return fields[number & 31]; }
    // The argument number that the next getter reads.
    int32_t GetNext() const noexcept { return next; }

private:
    void Read(const YString& format);
    // The field the next getter converts, or null when the getter has nothing to do.
    const ScanField* Current() const noexcept;
    // Reads an integer of the field into an unsigned accumulator of the output's width; returns
    // false when neither a '-' nor a digit was found.
    template <class Unsigned>
    static bool ReadInteger(const ScanField& field, Unsigned& value) noexcept;
    template <class Signed>
    YFormatScanner& GetStopping(Signed& out);

    ScanField fields[MaximumArguments];
    YString text;
    int32_t placeholders = 0;
    int32_t next = 0;
};
