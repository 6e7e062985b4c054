/*
 * Translates between bytes and hexadecimal text through a small buffer on the stack, piece by
 * piece, so that the length of a request does not affect the memory used.
 */
#include "io/YHexStream.h"

#include "core/YException.h"
#include "text/NumberText.h"

namespace {

constexpr int64_t PieceBytes = 128;

}  // namespace

void YHexStream::Write(const void* bytes, int64_t count)
{
    static const char digits[] = "0123456789ABCDEF";
    const uint8_t* source = static_cast<const uint8_t*>(bytes);
    char text[PieceBytes * 2];
    while (count > 0) {
        int64_t piece = count < PieceBytes ? count : PieceBytes;
        for (int64_t i = 0; i < piece; ++i) {
            // The high half comes first: 0xAF gives index 10, 'A', and then index 15, 'F'.
            text[2 * i] = digits[source[i] >> 4];
            text[2 * i + 1] = digits[source[i] & 15];
        }
        inner->Write(text, piece * 2);
        source += piece;
        count -= piece;
    }
}

int64_t YHexStream::Read(void* buffer, int64_t count)
{
    uint8_t* target = static_cast<uint8_t*>(buffer);
    uint8_t text[PieceBytes * 2];
    int64_t total = 0;
    while (count > 0) {
        int64_t piece = count < PieceBytes ? count : PieceBytes;
        // Fill the piece completely unless the inner stream ends, so that a short read in the
        // middle never splits a pair of digits.
        int64_t characters = 0;
        while (characters < piece * 2) {
            int64_t got = inner->Read(text + characters, piece * 2 - characters);
            if (got <= 0)
                break;
            characters += got;
        }
        int64_t produced = characters / 2;
        // The digits '4' and 'F' give 4 << 4 | 15, which is 79.
        for (int64_t i = 0; i < produced; ++i)
            target[i] = static_cast<uint8_t>(HexDigitValue(text[2 * i]) << 4 | HexDigitValue(text[2 * i + 1]));
        target += produced;
        total += produced;
        count -= produced;
        // The inner loop stops short only when the inner stream gives nothing more, so an
        // incomplete piece is the last one.
        if (produced < piece)
            break;
    }
    return total;
}
