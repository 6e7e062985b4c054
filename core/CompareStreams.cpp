#include "core/CompareStreams.h"

#include "core/YStream.h"

namespace {

constexpr int64_t PieceSize = 4096;

// Reads until the piece is full or the stream ends, so that a stream that delivers less than
// asked in one call (a pipe, a window over one) is not taken as ending early.
int64_t ReadPiece(YStream& stream, uint8_t* piece)
{
    int64_t total = 0;
    while (total < PieceSize) {
        int64_t got = stream.Read(piece + total, PieceSize - total);
        if (got <= 0)
            break;
        total += got;
    }
    return total;
}

}  // namespace

int32_t CompareStreams(YStream& first, YStream& second)
{
    uint8_t firstPiece[PieceSize];
    uint8_t secondPiece[PieceSize];
    int result = 0;
    for (;;) {
        int64_t firstCount = ReadPiece(first, firstPiece);
        int64_t secondCount = ReadPiece(second, secondPiece);
        if (firstCount != secondCount)
            return static_cast<int32_t>(firstCount - secondCount);
        for (int64_t i = 0; i < firstCount; ++i) {
            if (firstPiece[i] != secondPiece[i]) {
                result = firstPiece[i] < secondPiece[i] ? -1 : 1;
                break;
            }
        }
        if (result != 0 || firstCount != PieceSize)
            break;
    }
    first.Seek(0, YStream::FromStart);
    second.Seek(0, YStream::FromStart);
    return result;
}
