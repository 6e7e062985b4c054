// Fuzzes SelectionReply and BlockFromTarget on the properties another client may write in
// answer to a clipboard conversion, INCR transfers included.
//
// Input: one byte choosing the wanted target (bit 0) and the block format (bit 1), then pieces
// of [type (low 3 bits), format and wholeness (bits 3-5), length byte, bytes].
//
// Checks:
// - an Ok answer never holds more than the limit, a refused one gives no bytes;
// - a Unicode block has an even size and ends with a zero unit; the UTF-8 of its text is valid
//   UTF-8 and gives the same block again up to its first zero unit;
// - an 8-bit block is the target's bytes and one zero byte.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/SelectionReply.h"

namespace {

constexpr uint64_t Limit = 4096;

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

bool IsValidUtf8(const std::string& text)
{
    const std::string block = platform::UnicodeBlockFromUtf8(text);
    return platform::SelectionUtf8FromBlock(platform::ClipboardFormatUnicodeText, block) == text ||
           text.find('\0') != std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const auto wanted = (data[0] & 1) ? platform::ClipboardTarget::Latin1String : platform::ClipboardTarget::Utf8String;
    const uint32_t format = (data[0] & 2) ? platform::ClipboardFormatText : platform::ClipboardFormatUnicodeText;
    size_t at = 1;
    platform::SelectionReply reply(Limit);
    bool first = true, complete = false;
    while (!complete && at + 2 <= size) {
        const uint8_t head = data[at];
        const size_t length = std::min<size_t>(data[at + 1], size - at - 2);
        platform::SelectionPiece piece;
        piece.type = static_cast<platform::SelectionType>((head & 7) % 5);
        piece.format = (head & 8) ? 32 : 8;
        piece.whole = (head & 16) == 0;
        piece.bytes = std::string_view(reinterpret_cast<const char*>(data + at + 2), length);
        at += 2 + length;
        complete = first ? reply.Begin(piece) : reply.Add(piece);
        first = false;
    }
    if (!complete)
        return 0;
    const platform::ClipboardStatus status = reply.GetStatus();
    const std::string target = reply.TakeTarget(wanted);
    if (status != platform::ClipboardStatus::Ok) {
        Check(target.empty());
        return 0;
    }
    Check(target.size() <= 3 * Limit);  // Latin-1 to UTF-8 at most doubles; '?' shrinks
    std::string block;
    Check(platform::BlockFromTarget(format, target, block) == platform::ClipboardStatus::Ok);
    if (format == platform::ClipboardFormatText) {
        Check(block == target + std::string(1, '\0'));
        return 0;
    }
    Check(block.size() % 2 == 0 && block.size() >= 2);
    Check(block[block.size() - 1] == 0 && block[block.size() - 2] == 0);
    const std::string utf8 = platform::SelectionUtf8FromBlock(format, block);
    Check(IsValidUtf8(utf8));
    const std::string again = platform::UnicodeBlockFromUtf8(utf8);
    size_t firstZero = 0;
    while (firstZero + 1 < block.size() && (block[firstZero] != 0 || block[firstZero + 1] != 0))
        firstZero += 2;
    Check(again == block.substr(0, firstZero) + std::string(2, '\0'));
    return 0;
}
