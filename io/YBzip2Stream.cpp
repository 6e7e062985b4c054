/*
 * Runs libbz2 between a caller's buffers and an inner stream, in the one direction that Init
 * chooses. Write pushes bytes through the compressor into outputBlock and on to the inner stream,
 * and Finish drains what the library still holds back. Read lets the library write straight into
 * the caller's buffer and refills inputBlock from the inner stream when the input runs out. The
 * library state lives from a successful Init until EndState; a null bzip2 marks a stream that can
 * neither compress nor expand.
 */
#include "io/YBzip2Stream.h"

#include <bzlib.h>

#include "core/YException.h"
#include "io/CompressionLevels.h"

struct YBzip2Stream::State {
    // The zeroed fields matter: null allocator pointers make libbz2 use malloc and free. The
    // library also remembers the address of this struct, so it must not move between init and end.
    bz_stream stream{};
};

namespace {

// bzip2 counts in 32 bits; longer requests go in pieces of this size.
constexpr int64_t LargestPiece = int64_t{1} << 30;

[[noreturn]] void ThrowInvalidContent()
{
    ThrowException("Source compressed stream has invalid content.", ErrorCodeStreamRead);
}

}  // namespace

YBzip2Stream::YBzip2Stream(YStream* newInner, bool newCompressing, int32_t quality)
{
    Init(newInner, newCompressing, quality);
}

YBzip2Stream::~YBzip2Stream()
{
    EndState();
}

void YBzip2Stream::EndState()
{
    // The mode flag selects the matching end call, so it must still describe the state being
    // ended. Clearing the pointer afterwards makes repeated calls harmless.
    if (bzip2 == nullptr)
        return;
    if (compressing)
        BZ2_bzCompressEnd(&bzip2->stream);
    else
        BZ2_bzDecompressEnd(&bzip2->stream);
    delete bzip2;
    bzip2 = nullptr;
}

void YBzip2Stream::Close()
{
    EndState();
    inner = nullptr;
}

void YBzip2Stream::Init(YStream* newInner, bool newCompressing, int32_t quality)
{
    // Must precede the change of compressing, because EndState ends the old state by the old mode.
    Close();
    compressing = newCompressing ? 1 : 0;
    inner = newInner;
    position = 0;
    ended = 0;
    if (inner == nullptr)
        return;
    // The state stays local until the library accepts it. After a failure bzip2 is still null, so
    // the destructor never ends a state that was not initialised.
    State* state = new State;
    int result = compressing ? BZ2_bzCompressInit(&state->stream, Bzip2BlockSizeForQuality(quality), 0, 30)
                             : BZ2_bzDecompressInit(&state->stream, 0, 0);
    if (result != BZ_OK) {
        delete state;
        ThrowException(compressing ? "Could not initialize deflating." : "Could not initialize inflating.",
                       ErrorCodeStreamInit);
    }
    bzip2 = state;
}

void YBzip2Stream::Write(const void* bytes, int64_t count)
{
    if (count <= 0)
        return;
    if (!compressing || bzip2 == nullptr) {
        YStream::Write(bytes, count);  // throws: this stream is not for writing
        return;
    }
    bz_stream& stream = bzip2->stream;
    const char* source = static_cast<const char*>(bytes);
    int64_t left = count;
    while (left > 0) {
        int64_t piece = left < LargestPiece ? left : LargestPiece;
        stream.next_in = const_cast<char*>(source);
        stream.avail_in = static_cast<unsigned int>(piece);
        // BZ_RUN returns when the input is used up or outputBlock is full, so one piece can take
        // several rounds. A count of 2.5 GiB goes in as pieces of 1, 1 and 0.5 GiB.
        while (stream.avail_in > 0) {
            stream.next_out = reinterpret_cast<char*>(outputBlock);
            stream.avail_out = OutputBlockSize;
            int result = BZ2_bzCompress(&stream, BZ_RUN);
            if (result < 0)
                ThrowException("Data could not be compressed.", ErrorCodeStreamRead);
            int64_t produced = OutputBlockSize - stream.avail_out;
            // Often nothing comes out, since bzip2 gathers a whole block before it compresses.
            if (produced > 0)
                inner->Write(outputBlock, produced);
        }
        source += piece;
        left -= piece;
    }
    // Counts uncompressed bytes, and only once the whole call has succeeded.
    position += count;
}

void YBzip2Stream::Finish()
{
    if (!compressing || bzip2 == nullptr)
        return;
    bz_stream& stream = bzip2->stream;
    stream.next_in = nullptr;
    stream.avail_in = 0;
    int result = BZ_FINISH_OK;
    // BZ_FINISH has to be repeated until BZ_STREAM_END; every round may fill outputBlock again.
    do {
        stream.next_out = reinterpret_cast<char*>(outputBlock);
        stream.avail_out = OutputBlockSize;
        result = BZ2_bzCompress(&stream, BZ_FINISH);
        if (result < 0)
            ThrowException("Data could not be compressed.", ErrorCodeGeneral);
        int64_t produced = OutputBlockSize - stream.avail_out;
        if (produced > 0)
            inner->Write(outputBlock, produced);
    } while (result != BZ_STREAM_END);
    EndState();
}

int64_t YBzip2Stream::Read(void* buffer, int64_t count)
{
    // Tested before the mode, so reading on after the end gives 0 and no exception.
    if (count < 1 || ended)
        return 0;
    if (compressing || bzip2 == nullptr)
        return YStream::Read(buffer, count);  // throws: this stream is not for reading
    bz_stream& stream = bzip2->stream;
    char* target = static_cast<char*>(buffer);
    int64_t delivered = 0;
    while (delivered < count) {
        int64_t piece = count - delivered < LargestPiece ? count - delivered : LargestPiece;
        stream.next_out = target + delivered;
        stream.avail_out = static_cast<unsigned int>(piece);
        // Decompress first: output of a block already taken in may still be pending. Only when
        // bzip2 stops with room left has it used all its input.
        int result = BZ2_bzDecompress(&stream);
        delivered += piece - stream.avail_out;
        // Input behind the end mark stays in inputBlock undecoded, so the inner stream may stand
        // past the end of the compressed data.
        if (result == BZ_STREAM_END) {
            ended = 1;
            break;
        }
        if (result != BZ_OK)
            ThrowInvalidContent();
        if (stream.avail_out == 0)
            continue;
        if (stream.avail_in != 0)
            ThrowInvalidContent();  // no progress with input left: never seen
        int64_t got = inner->Read(inputBlock, InputBlockSize);
        if (got <= 0)
            ThrowInvalidContent();
        stream.next_in = reinterpret_cast<char*>(inputBlock);
        stream.avail_in = static_cast<unsigned int>(got);
    }
    position += delivered;
    return delivered;
}

void YBzip2Stream::Flush()
{
    if (inner != nullptr)
        inner->Flush();
}
