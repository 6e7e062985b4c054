/*
 * Converts between raw bytes and base64 or hexadecimal text, for 8-bit and 16-bit characters
 * alike. Templates in the unnamed namespace do the work, and the public overloads only choose the
 * character type. Encoding writes to a caller's array, which the stream version feeds block by
 * block into a string. Decoding gathers its bytes in memory and hands them to the target stream in
 * one write at the end. No state is kept between calls; the lookup table is constant.
 */
#include "text/Base64.h"

#include <array>
#include <cstring>
#include <vector>

#include "core/YException.h"
#include "core/YStream.h"

namespace {

// The 65th element holds the literal's terminating zero; only indexes 0 to 63 are used.
constexpr char Alphabet[65] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+-";

// Decoding table entries besides the values 0 to 63.
constexpr int8_t Invalid = -1;
constexpr int8_t Skip = -2;
constexpr int8_t End = -3;

// Built at compile time. Every entry starts as Invalid because zero, the default, is the value of
// 'A'.
constexpr std::array<int8_t, 256> MakeDecodeTable()
{
    std::array<int8_t, 256> table{};
    for (auto& entry : table)
        entry = Invalid;
    for (int i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(Alphabet[i])] = static_cast<int8_t>(i);
    table['\n'] = Skip;
    table['='] = End;
    return table;
}
constexpr std::array<int8_t, 256> DecodeTable = MakeDecodeTable();

template <class Char>
int64_t EncodeChars(const void* bytes, int64_t count, Char* out) noexcept
{
    const uint8_t* in = static_cast<const uint8_t*>(bytes);
    int64_t o = 0;
    int64_t i = 0;
    for (; i + 3 <= count; i += 3) {
        // Three bytes form a 24-bit number that is cut into four 6-bit indexes: "abc" is 0x616263,
        // giving 24, 22, 9, 35, hence "YWJj".
        const uint32_t v = (uint32_t{in[i]} << 16) | (uint32_t{in[i + 1]} << 8) | in[i + 2];
        out[o++] = static_cast<Char>(Alphabet[v >> 18]);
        out[o++] = static_cast<Char>(Alphabet[(v >> 12) & 63]);
        out[o++] = static_cast<Char>(Alphabet[(v >> 6) & 63]);
        out[o++] = static_cast<Char>(Alphabet[v & 63]);
    }
    const int64_t rest = count - i;
    if (rest > 0) {
        // Missing low bytes count as zero: a single 0xFF gives indexes 63 and 48, so "-w" and then
        // two '='.
        uint32_t v = uint32_t{in[i]} << 16;
        if (rest == 2)
            v |= uint32_t{in[i + 1]} << 8;
        out[o++] = static_cast<Char>(Alphabet[v >> 18]);
        out[o++] = static_cast<Char>(Alphabet[(v >> 12) & 63]);
        out[o++] = rest == 2 ? static_cast<Char>(Alphabet[(v >> 6) & 63]) : static_cast<Char>('=');
        out[o++] = static_cast<Char>('=');
    }
    return o;
}

template <class Char>
int64_t DecodeBase64Chars(YStream& target, const Char* text, int64_t n)
{
    if (n <= 0)
        return 0;
    // Room for n rounded up to whole groups, so the writes below stay inside: 7 characters reserve
    // 6 bytes and yield at most 5. Skipped characters only lower the need.
    std::vector<uint8_t> work(static_cast<size_t>((n + 3) / 4 * 3));
    int64_t made = 0;
    uint32_t bits = 0;
    int32_t inGroup = 0;
    bool invalid = false;
    for (int64_t i = 0; i < n; ++i) {
        const uint32_t c = static_cast<std::make_unsigned_t<Char>>(text[i]);
        // The range test comes first because a 16-bit character can exceed the table's 256
        // entries.
        const int8_t value = c < 256 ? DecodeTable[c] : Invalid;
        if (value == Skip)
            continue;
        if (value == End)
            break;
        if (value == Invalid) {
            // Both '=' and an invalid character leave the loop, so this flag tells them apart
            // afterwards: "YWJjZA=" gives "abcd", but "YWJjZA" followed by '/' gives "abc".
            invalid = true;
            break;
        }
        bits = (bits << 6) | static_cast<uint32_t>(value);
        if (++inGroup == 4) {
            work[static_cast<size_t>(made++)] = static_cast<uint8_t>(bits >> 16);
            work[static_cast<size_t>(made++)] = static_cast<uint8_t>(bits >> 8);
            work[static_cast<size_t>(made++)] = static_cast<uint8_t>(bits);
            bits = 0;
            inGroup = 0;
        }
    }
    // An incomplete last group: 3 characters give 2 bytes, 2 give 1; an invalid character drops it.
    if (!invalid && inGroup >= 2) {
        // Moves the partial group to the top of 24 bits, as if it were full. "YW" is 0x616,
        // shifted by 12 to 0x616000, whose top byte is 'a'. Leftover low bits are ignored.
        bits <<= 6 * (4 - inGroup);
        work[static_cast<size_t>(made++)] = static_cast<uint8_t>(bits >> 16);
        if (inGroup == 3)
            work[static_cast<size_t>(made++)] = static_cast<uint8_t>(bits >> 8);
    }
    if (made > 0)
        target.Write(work.data(), made);
    return made;
}

int32_t HexValue(uint32_t c)
{
    if (c >= '0' && c <= '9')
        return static_cast<int32_t>(c - '0');
    if (c >= 'A' && c <= 'F')
        return static_cast<int32_t>(c - 'A' + 10);
    if (c >= 'a' && c <= 'f')
        return static_cast<int32_t>(c - 'a' + 10);
    ThrowException("Invalid character to be converted to a number.");
}

template <class Char>
int64_t DecodeHexChars(YStream& target, const Char* text, int64_t n)
{
    const int64_t pairs = n / 2;
    if (pairs <= 0)
        return 0;
    // All pairs are converted before the write, so a bad digit throws with nothing written to the
    // target.
    std::vector<uint8_t> bytes(static_cast<size_t>(pairs));
    for (int64_t i = 0; i < pairs; ++i) {
        const uint32_t high = static_cast<std::make_unsigned_t<Char>>(text[2 * i]);
        const uint32_t low = static_cast<std::make_unsigned_t<Char>>(text[2 * i + 1]);
        bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(HexValue(high) * 16 + HexValue(low));
    }
    target.Write(bytes.data(), pairs);
    return pairs;
}

template <class Char>
int64_t DecodeChars(YStream& target, const Char* text, int64_t n, bool dollarMode)
{
    // Must precede the look at text[0], since an empty text has no first character.
    if (n <= 0)
        return 0;
    if (!dollarMode)
        return DecodeBase64Chars(target, text, n);
    if (text[0] == '$')
        return DecodeBase64Chars(target, text + 1, n - 1);
    return DecodeHexChars(target, text, n);
}

}  // namespace

// The destination needs room for Base64EncodedLength(count) characters; nothing here checks it.
int64_t Base64Encode(const void* bytes, int64_t count, char16_t* destination) noexcept
{
    return EncodeChars(bytes, count, destination);
}

int64_t Base64Encode(const void* bytes, int64_t count, char* destination) noexcept
{
    return EncodeChars(bytes, count, destination);
}

YString Base64EncodeStream(YStream& stream, Base64StreamOptions options)
{
    if (options.rewind)
        stream.Seek(0, YStream::FromStart);
    YString result;
    if (options.dollar)
        result.AppendChar(u'$');
    // 192 bytes are 64 whole groups and fill exactly 256 characters, so a full block never puts
    // padding in the middle of the text.
    uint8_t block[192];
    char16_t characters[256];
    for (;;) {
        const int64_t got = stream.Read(block, sizeof block);
        if (got <= 0)
            break;
        const int64_t n = Base64Encode(block, got, characters);
        // Tested before appending and written as a subtraction, so the length, including any '$',
        // stays below WholeText.
        if (n > static_cast<int64_t>(YString::WholeText) - 1 - result.Length())
            ThrowException("The stream is too large for its base64 text.");
        result.Append(characters, static_cast<int32_t>(n));
    }
    return result;
}

int64_t Base64Decode(YStream& target, const YString& text, bool dollarMode)
{
    return text.Visit([&](const auto* p, int32_t n) { return DecodeChars(target, p, n, dollarMode); });
}

int64_t Base64Decode(YStream& target, std::string_view text, bool dollarMode)
{
    return DecodeChars(target, text.data(), static_cast<int64_t>(text.size()), dollarMode);
}

// No '$' form here: the sign counts as an ordinary character, so "$4" throws.
int64_t HexDecode(YStream& target, const YString& text)
{
    return text.Visit([&](const auto* p, int32_t n) { return DecodeHexChars(target, p, n); });
}

int64_t HexDecode(YStream& target, std::string_view text)
{
    return DecodeHexChars(target, text.data(), static_cast<int64_t>(text.size()));
}
