#pragma once
// UTF-8 conversion between 16-bit text and bytes, the one place where it is done.
//
// Decoding never fails: every fault (a stray continuation byte, a byte that cannot start a
// sequence, an overlong form, a value above U+10FFFF, a sequence cut short) gives U+0001, the
// only replacement character. A byte-order mark U+FEFF is dropped wherever it stands, a zero
// byte ends the text, and encoded surrogates pass through as they are.
// Encoding writes the shortest form, drops unpaired surrogates and never writes a byte-order
// mark. An 8-bit literal text reads as if widened: each byte is the character of that code.
//
// These are the decoder and encoder of the UTF-8 text codec; file names go through the path
// codec instead (core/PathCodec.h), which keeps every byte.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/YShortString.h"
#include "core/YString.h"

inline constexpr char16_t Utf8FaultCharacter = 1;

// The text of bytes[0 .. size).
YString DecodeUTF8(const uint8_t* bytes, int64_t size);
YString DecodeUTF8(const YBuffer& bytes);
YString DecodeUTF8(std::string_view bytes);
// The same text in the compact string type (for values, which keep that type).
YShortString DecodeUTF8Short(const uint8_t* bytes, int64_t size);
// The same, decoded straight into an empty text's own storage (no text made and moved in); a
// failure leaves it empty.
void DecodeUTF8Into(YShortString& emptyText, const uint8_t* bytes, int64_t size);
// Decodes bytes[0 .. size) (the same rules) into out, which has room for size + 1 units, and
// returns the units written. It stores only inside out[0 .. size], though units past those
// written may be overwritten. For readers that keep their own buffers; size must be below 2^31 - 1.
int32_t DecodeUTF8Units(const uint8_t* bytes, int64_t size, char16_t* out) noexcept;

// The UTF-8 bytes of the text, plus one zero byte when zeroTerminate is set.
YBuffer EncodeUTF8(const YString& text, bool zeroTerminate);
// The UTF-8 bytes of the text as a standard string (no terminating zero inside it).
std::string EncodeUTF8ToStdString(const YString& text);
// Appends the UTF-8 bytes of n 16-bit units to out (the same rules).
void AppendUTF8(std::string& out, const char16_t* units, int64_t count);
