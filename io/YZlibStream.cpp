/*
 * Moves data between the caller and the inner stream through zlib, with a 4096-byte block for
 * compressed bytes in either direction. Init creates the zlib state that Write and Finish, or
 * Read, then work on; EndState frees it, and a null state sends later transfers to the base class.
 * Output is scrambled after deflating and input is unscrambled before inflating, with one
 * scrambler state running through all blocks. Finish must come before destruction, because
 * EndState writes nothing.
 */
#include "io/YZlibStream.h"

#include <zlib.h>

#include "core/YException.h"
#include "dsp/ByteScrambler.h"
#include "io/CompressionLevels.h"

// The braces zero the structure, which gives zlib its default allocators and an empty input, as
// inflateInit expects.
struct YZlibStream::State {
    z_stream stream{};
};

namespace {

// zlib counts in 32 bits; longer requests go in pieces of this size.
constexpr int64_t LargestPiece = int64_t{1} << 30;

[[noreturn]] void ThrowInvalidContent(int32_t code)
{
    ThrowException("Source compressed stream has invalid content.", code);
}

}  // namespace

YZlibStream::YZlibStream(YStream* newInner, bool newCompressing, int32_t quality)
{
    Init(newInner, newCompressing, quality);
}

YZlibStream::~YZlibStream()
{
    EndState();
    if (ownsInner)
        delete inner;
}

void YZlibStream::EndState()
{
    if (zlib == nullptr)
        return;
    // The mode must still be the one the state was created with, so Init calls EndState before it
    // changes compressing.
    if (compressing)
        deflateEnd(&zlib->stream);
    else
        inflateEnd(&zlib->stream);
    delete zlib;
    zlib = nullptr;
}

// The scrambler state carries over from block to block, so blocks have to pass here once and in
// stream order. Lengths are at most BlockSize, which fits the int.
void YZlibStream::ScrambleIfAsked(uint8_t* block, int64_t length)
{
    if (scramble && length > 0)
        ScrambleBytes(block, static_cast<int>(length), &scramblerState);
}

void YZlibStream::Init(YStream* newInner, bool newCompressing, int32_t quality)
{
    EndState();
    if (ownsInner && inner != nullptr && inner != newInner)
        delete inner;
    compressing = newCompressing ? 1 : 0;
    inner = newInner;
    position = 0;
    ended = 0;
    // Both directions start from the same key, so a rewound stream can unscramble its first block
    // again.
    scramblerState = ScrambleStartKey;
    if (inner == nullptr)
        return;
    State* state = new State;
    int result =
        compressing ? deflateInit(&state->stream, DeflateLevelForQuality(quality)) : inflateInit(&state->stream);
    // The state is stored in the member only after success; otherwise EndState would later end a
    // zlib stream that was never set up.
    if (result != Z_OK) {
        delete state;
        ThrowException(compressing ? "Could not initialize deflating." : "Could not initialize inflating.",
                       ErrorCodeStreamInit);
    }
    zlib = state;
}

void YZlibStream::Write(const void* bytes, int64_t count)
{
    if (count <= 0)
        return;
    if (!compressing || zlib == nullptr) {
        YStream::Write(bytes, count);  // throws: this stream is not for writing
        return;
    }
    z_stream& stream = zlib->stream;
    const uint8_t* source = static_cast<const uint8_t*>(bytes);
    int64_t left = count;
    while (left > 0) {
        // A write of 3 GiB goes to zlib as three pieces of 1 GiB.
        int64_t piece = left < LargestPiece ? left : LargestPiece;
        stream.next_in = const_cast<Bytef*>(source);
        stream.avail_in = static_cast<uInt>(piece);
        // A full output block means deflate may have more to give, so the loop ends only when room
        // is left. For 10000 compressed bytes the passes give 4096, 4096 and 1808; for exactly
        // 8192, a third pass gives nothing and writes nothing.
        do {
            stream.next_out = outputBlock;
            stream.avail_out = BlockSize;
            deflate(&stream, Z_NO_FLUSH);
            int64_t produced = BlockSize - stream.avail_out;
            ScrambleIfAsked(outputBlock, produced);
            if (produced > 0)
                inner->Write(outputBlock, produced);
        } while (stream.avail_out == 0);
        source += piece;
        left -= piece;
    }
    // Counts plain bytes, not compressed ones.
    position += count;
}

void YZlibStream::Finish()
{
    if (!compressing || zlib == nullptr)
        return;
    z_stream& stream = zlib->stream;
    stream.next_in = nullptr;
    stream.avail_in = 0;
    do {
        stream.next_out = outputBlock;
        stream.avail_out = BlockSize;
        deflate(&stream, Z_FINISH);
        int64_t produced = BlockSize - stream.avail_out;
        ScrambleIfAsked(outputBlock, produced);
        if (produced > 0)
            inner->Write(outputBlock, produced);
    } while (stream.avail_out == 0);
    // With the state gone, a second Finish does nothing and a further Write ends in the base
    // class.
    EndState();
}

int64_t YZlibStream::Read(void* buffer, int64_t count)
{
    if (count < 1 || ended)
        return 0;
    if (compressing || zlib == nullptr)
        return YStream::Read(buffer, count);  // throws: this stream is not for reading
    z_stream& stream = zlib->stream;
    uint8_t* target = static_cast<uint8_t*>(buffer);
    int64_t delivered = 0;
    while (delivered < count) {
        int64_t piece = count - delivered < LargestPiece ? count - delivered : LargestPiece;
        stream.next_out = target + delivered;
        stream.avail_out = static_cast<uInt>(piece);
        // inflate first: it may still hold output (the rest of a match, the end of the data)
        // although its input is used up. Only when it stops with room left in the buffer has it
        // used all its input, and then the inner stream must give more.
        int result = inflate(&stream, Z_SYNC_FLUSH);
        // Whatever part of the piece is not still free has been filled by inflate.
        delivered += piece - stream.avail_out;
        if (result == Z_STREAM_END) {
            ended = 1;
            break;
        }
        // Z_BUF_ERROR only says that no progress was possible, which is normal when the input
        // block is used up.
        if (result != Z_OK && result != Z_BUF_ERROR)
            ThrowInvalidContent(ErrorCodeStreamRead);
        if (stream.avail_out == 0)
            continue;
        if (stream.avail_in != 0)
            ThrowInvalidContent(ErrorCodeStreamRead);  // no progress with input left: never seen
        int64_t got = inner->Read(inputBlock, BlockSize);
        if (got <= 0)
            ThrowInvalidContent(ErrorCodeGeneral);
        ScrambleIfAsked(inputBlock, got);
        stream.next_in = inputBlock;
        stream.avail_in = static_cast<uInt>(got);
    }
    // When the buffer fills just as the data ends, the end mark may be met only by the next Read,
    // which then returns 0 and sets ended.
    position += delivered;
    return delivered;
}

int64_t YZlibStream::Seek(int64_t offset, int32_t origin)
{
    if (!compressing && inner != nullptr && offset == 0 && origin == FromStart) {
        inner->Seek(0, FromStart);
        // Passing the same inner stream keeps an owned one alive, and the quality has no effect on
        // inflating.
        Init(inner, false, 0);
        return 0;
    }
    return YStream::Seek(offset, origin);
}

void YZlibStream::Flush()
{
    if (inner != nullptr)
        inner->Flush();
}
