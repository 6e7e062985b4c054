#pragma once
// Base64 in the system's own alphabet, and hexadecimal pairs.
//
// Alphabet: 0-25 'A'-'Z', 26-51 'a'-'z', 52-61 '0'-'9', 62 '+', 63 '-' (not '/'); '=' pads the last
// group; no line breaks are written. The decoder skips '\n', stops at '=', and ends at any other
// character outside the alphabet (including '\r', '/' and every code from 128 up), keeping what it
// decoded before it. A buffer's text form is '$' followed by base64.
//
//     Base64EncodeStream(stream, {.rewind = true, .dollar = true})  // "$YWJj" for a stream holding "abc"
//     Base64Decode(target, YString("$YWJj"), true)  // writes "abc"; without '$' the text is hex

#include <cstdint>
#include <string_view>

#include "core/YString.h"

class YStream;

// Characters for count bytes: 4 for every 3 bytes, the last group padded.
constexpr int64_t Base64EncodedLength(int64_t count) noexcept
{
    return (count + 2) / 3 * 4;
}

// Writes the base64 characters of the bytes and returns their number; no terminating zero.
int64_t Base64Encode(const void* bytes, int64_t count, char16_t* destination) noexcept;
int64_t Base64Encode(const void* bytes, int64_t count, char* destination) noexcept;

struct Base64StreamOptions {
    bool rewind = false;  // from the start of the stream, else from its position
    bool dollar = false;  // the '$' of a buffer's text form first
};
// '$' (when dollar is set) followed by the base64 text of the stream's bytes from its start
// (rewind) or from its position, to its end. The stream is read in blocks of 192 bytes.
YString Base64EncodeStream(YStream& stream, Base64StreamOptions options);

// Decodes the text into the target stream (one write) and returns the number of bytes. Without
// dollarMode the text is base64; with it a text beginning with '$' is base64 from its second
// character, and any other text is hexadecimal pairs (HexDecode). Base64 decoding never fails.
int64_t Base64Decode(YStream& target, const YString& text, bool dollarMode);
int64_t Base64Decode(YStream& target, std::string_view text, bool dollarMode);

// One byte for every pair of hexadecimal digits (either case); an odd last character is ignored.
// Returns the number of pairs. A character that is not a hexadecimal digit throws "Invalid
// character to be converted to a number." (code 0).
int64_t HexDecode(YStream& target, const YString& text);
int64_t HexDecode(YStream& target, std::string_view text);
