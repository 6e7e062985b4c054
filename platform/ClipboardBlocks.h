#pragma once
// Clipboard blocks and the data of the X selection targets. A clipboard block is a format
// number and its bytes:
//  - format 13 (Unicode text): UTF-16 code units, little-endian, the text ending at the first
//    zero unit (or the block's end);
//  - format 1 (8-bit text): Latin-1 bytes, the text ending at the first zero byte (or the end).
// No other format can be handed over. Selection targets carry UTF-8 (UTF8_STRING) or Latin-1
// (STRING) without a terminator. Nothing here fails: what cannot be said in Latin-1 becomes '?',
// what is not UTF-8 becomes U+FFFD, an unpaired surrogate becomes U+FFFD.

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

constexpr uint32_t ClipboardFormatText = 1;
constexpr uint32_t ClipboardFormatUnicodeText = 13;

// Block sizes are 32-bit signed: a block holds at most this many bytes.
constexpr uint64_t MaxClipboardBlockBytes = 2147483647;

bool IsClipboardTextFormat(uint32_t format);

// The UTF8_STRING and STRING data that a block of a text format gives.
std::string SelectionUtf8FromBlock(uint32_t format, std::string_view block);
std::string SelectionLatin1FromBlock(uint32_t format, std::string_view block);

// The block of a text format made from another client's data: UTF-8 of UTF8_STRING for format
// 13, Latin-1 of STRING for format 1, each followed by its zero terminator.
std::string UnicodeBlockFromUtf8(std::string_view utf8);
std::string TextBlockFromLatin1(std::string_view latin1);

// How a clipboard operation ended.
enum class ClipboardStatus {
    Ok,
    NoData,     // no owner, no block of the format, or the owner refused the conversion
    NoAnswer,   // the owner did not answer in time
    TooLarge,   // more than MaxClipboardBlockBytes
    NotOwner,   // the selection could not be taken
    BadFormat,  // a format that cannot be handed over
};

// The exception message of a failed status: its text ("No data present in clipboard. " and
// the others) followed by the system text of the matching errno value (ENODATA, ETIMEDOUT,
// ENOMEM, EBUSY, EINVAL).
std::string ClipboardFailureText(ClipboardStatus status);

// The block of format `wanted` from our own block of format `stored` (both text formats): the
// same bytes for the same format, else converted with a terminator.
std::string ConvertClipboardBlock(uint32_t stored, std::string_view block, uint32_t wanted);

}  // namespace platform
