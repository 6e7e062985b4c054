/*
 * Runs one libzstd context, kept as an untyped pointer whose real type follows from the mode,
 * between the caller and the inner stream. A single work buffer holds compressed bytes: output on
 * its way out when compressing, input not yet taken when decompressing. Init sets up context and
 * buffer, and the buffer is kept for a later Init if it is large enough. Finish closes the frame
 * and lets the inner stream go, after which Init is needed before further writing.
 */
#include "io/YZstdStream.h"

#include <cstdlib>
#include <zstd.h>

#include "core/YException.h"
#include "dsp/ByteScrambler.h"

// libzstd returns counts and errors in the same size_t, so a result has to pass here before it is
// used as a number. The library's error name is appended to the prefix.
void CheckZstdResult(size_t result, const YString& prefix)
{
    if (!ZSTD_isError(result))
        return;
    YString message = prefix;
    message.Append(YString::FromLatin1(ZSTD_getErrorName(result)));
    throw YException(message, ErrorCodeStreamRead);
}

YZstdStream::YZstdStream(YStream* newInner, bool newCompressing, int32_t level)
{
    Init(newInner, newCompressing, level);
}

YZstdStream::~YZstdStream()
{
    FreeContext();
    if (ownsInner)
        delete inner;
    inner = nullptr;
    // A borrowed block belongs to its lender and is left alone.
    if (!bufferBorrowed)
        std::free(workBuffer);
}

void YZstdStream::FreeContext()
{
    if (context == nullptr)
        return;
    // Depends on compressing still describing the context, which is why Init detaches before it
    // sets the new mode.
    if (compressing)
        ZSTD_freeCCtx(static_cast<ZSTD_CCtx*>(context));
    else
        ZSTD_freeDCtx(static_cast<ZSTD_DCtx*>(context));
    context = nullptr;
}

// Deletes nothing: a caller that owns the inner stream has to save the pointer first, as Init and
// Finish do.
void YZstdStream::DetachInner()
{
    FreeContext();
    inner = nullptr;
}

// The block must stay valid while the stream uses it. If it is smaller than Init wants, Init
// allocates a buffer of its own instead and no longer uses the block; a null block counts as size
// 0 and leads to the same.
void YZstdStream::BorrowWorkBuffer(uint8_t* block, int64_t size)
{
    if (!bufferBorrowed)
        std::free(workBuffer);
    workBuffer = block;
    workBufferSize = block != nullptr && size > 0 ? size : 0;
    bufferBorrowed = 1;
}

void YZstdStream::ScrambleIfAsked(uint8_t* block, int64_t length)
{
    if (scramble && length > 0)
        ScrambleBytes(block, static_cast<int>(length), &scramblerState);
}

void YZstdStream::Init(YStream* newInner, bool newCompressing, int32_t level)
{
    YStream* old = inner;
    DetachInner();
    if (ownsInner && old != nullptr && old != newInner)
        delete old;
    compressing = newCompressing ? 1 : 0;
    inner = newInner;
    position = 0;
    ended = 0;
    scramblerState = ScrambleStartKey;
    // Drops input left from earlier use, so Read does not feed old bytes to the new context.
    inputPosition = 0;
    inputSize = 0;
    if (inner == nullptr)
        return;
    int64_t wanted = 0;
    bool ready = false;
    if (compressing) {
        ZSTD_CCtx* cctx = ZSTD_createCCtx();
        context = cctx;
        // A window log of 16 means 2^16 bytes, so matches reach back at most 64 KiB.
        ready = cctx != nullptr && !ZSTD_isError(ZSTD_CCtx_setParameter(cctx, ZSTD_c_compressionLevel, level)) &&
                !ZSTD_isError(ZSTD_CCtx_setParameter(cctx, ZSTD_c_windowLog, 16));
        // The high levels size their match tables for windows of many megabytes (about
        // 168 MiB per stream at level 20); with a 64 KiB window, tables of 2^17 find the same
        // matches, so a writer running one stream per core stays within a few megabytes.
        if (ready && level > 8)
            ready = !ZSTD_isError(ZSTD_CCtx_setParameter(cctx, ZSTD_c_hashLog, 17)) &&
                    !ZSTD_isError(ZSTD_CCtx_setParameter(cctx, ZSTD_c_chainLog, 17));
        wanted = static_cast<int64_t>(ZSTD_CStreamOutSize());
    } else {
        ZSTD_DCtx* dctx = ZSTD_createDCtx();
        context = dctx;
        ready = dctx != nullptr && !ZSTD_isError(ZSTD_DCtx_reset(dctx, ZSTD_reset_session_only));
        wanted = DecompressingBufferSize;
    }
    if (ready && wanted > LargestBufferSize)
        wanted = LargestBufferSize;
    if (ready && workBufferSize < wanted) {
        // A borrowed block did not come from this stream's allocation, so it must not go to
        // realloc. Its content need not be copied, since the buffer holds nothing of use at this
        // point.
        void* grown = bufferBorrowed ? std::malloc(static_cast<size_t>(wanted))
                                     : std::realloc(workBuffer, static_cast<size_t>(wanted));
        // After a failed realloc the old block is still valid, and workBuffer still points to it
        // for the destructor to free.
        if (grown == nullptr) {
            ready = false;
        } else {
            workBuffer = static_cast<uint8_t*>(grown);
            workBufferSize = wanted;
            bufferBorrowed = 0;
        }
    }
    if (!ready) {
        DetachInner();
        ThrowException("Could not initialize ZSTD.", ErrorCodeStreamInit);
    }
}

// Producing nothing is normal, as libzstd may take input and hold it back. Scrambling happens in
// place, so the block must be handed over just once.
void YZstdStream::WriteOutput(int64_t produced)
{
    if (produced <= 0)
        return;
    ScrambleIfAsked(workBuffer, produced);
    inner->Write(workBuffer, produced);
}

void YZstdStream::Write(const void* bytes, int64_t count)
{
    if (count == 0)
        return;
    if (!compressing || context == nullptr) {
        YStream::Write(bytes, count);  // throws: this stream is not for writing
        return;
    }
    ZSTD_CCtx* cctx = static_cast<ZSTD_CCtx*>(context);
    // A negative count closes the frame; Finish uses it. With ZSTD_e_end the result tells how much
    // is still to be flushed, so the loop goes on until it is 0. Neither position nor the
    // context's lifetime changes here.
    if (count < 0) {
        ZSTD_inBuffer input{nullptr, 0, 0};
        size_t left = 0;
        do {
            ZSTD_outBuffer output{workBuffer, static_cast<size_t>(workBufferSize), 0};
            left = ZSTD_compressStream2(cctx, &output, &input, ZSTD_e_end);
            CheckZstdResult(left, "Error encoding data. ");
            WriteOutput(static_cast<int64_t>(output.pos));
        } while (left != 0);
        return;
    }
    ZSTD_inBuffer input{bytes, static_cast<size_t>(count), 0};
    // The loop ends when the input is taken, not when it is written: the compressor may keep some
    // of it until the frame is closed.
    while (input.pos < input.size) {
        ZSTD_outBuffer output{workBuffer, static_cast<size_t>(workBufferSize), 0};
        size_t result = ZSTD_compressStream2(cctx, &output, &input, ZSTD_e_continue);
        CheckZstdResult(result, "Error encoding data. ");
        WriteOutput(static_cast<int64_t>(output.pos));
    }
    position += count;
}

void YZstdStream::Finish()
{
    if (!compressing || context == nullptr)
        return;
    // The frame has to be closed while context and inner stream are still attached. An owned inner
    // stream is deleted after that, and since inner is null by then, the destructor does not
    // delete it again.
    Write(nullptr, -1);
    YStream* old = inner;
    DetachInner();
    if (ownsInner)
        delete old;
}

int64_t YZstdStream::Read(void* buffer, int64_t count)
{
    if (count < 1 || ended)
        return 0;
    if (compressing || context == nullptr)
        return YStream::Read(buffer, count);  // throws: this stream is not for reading
    ZSTD_DCtx* dctx = static_cast<ZSTD_DCtx*>(context);
    ZSTD_outBuffer output{buffer, static_cast<size_t>(count), 0};
    while (output.pos < output.size) {
        // Decompress first, even with the work buffer used up: the context may still hold
        // output of the input it has taken. Only when it stops with room left in the buffer
        // and no input left does the inner stream have to give more.
        ZSTD_inBuffer input{workBuffer, static_cast<size_t>(inputSize), static_cast<size_t>(inputPosition)};
        size_t outputBefore = output.pos;
        int64_t inputBefore = inputPosition;
        size_t result = ZSTD_decompressStream(dctx, &output, &input);
        // Kept in the member so that unused input serves the next call: if 1000 bytes were fetched
        // and 400 taken when the caller's buffer filled up, the next Read goes on at byte 400.
        inputPosition = static_cast<int64_t>(input.pos);
        CheckZstdResult(result, "Source compressed stream has invalid content.\n\nError: ");
        // Zero means the frame is fully decoded and flushed. Reading stops there, even if bytes
        // follow it in the work buffer.
        if (result == 0) {
            ended = 1;
            break;
        }
        // Checked before the refill, so a request that is already met does not touch the inner
        // stream or fail because it has ended.
        if (output.pos == output.size)
            break;
        if (inputPosition < inputSize) {
            // libzstd always takes input or gives output here; a pass that does neither would
            // never end.
            if (output.pos == outputBefore && inputPosition == inputBefore)
                ThrowException("Source compressed stream has invalid content.", ErrorCodeStreamRead);
            continue;
        }
        int64_t got = inner->Read(workBuffer, workBufferSize);
        if (got <= 0)
            ThrowException("Source compressed stream ended before the ZSTD frame was complete.", ErrorCodeStreamRead);
        // Unscrambled once, right after the fetch; later passes and calls find the block ready to
        // decode.
        ScrambleIfAsked(workBuffer, got);
        inputPosition = 0;
        inputSize = got;
    }
    int64_t delivered = static_cast<int64_t>(output.pos);
    position += delivered;
    return delivered;
}

int64_t YZstdStream::Seek(int64_t offset, int32_t origin)
{
    if (!compressing && inner != nullptr && offset == 0 && origin == FromStart) {
        inner->Seek(0, FromStart);
        // Starts a new context at the first byte. The level is ignored when decompressing, and
        // because the inner stream is the same one, Init does not delete it.
        Init(inner, false, 0);
        return 0;
    }
    return YStream::Seek(offset, origin);
}

// Data still held by the compressor is not pushed out; that happens in Finish.
void YZstdStream::Flush()
{
    if (inner != nullptr)
        inner->Flush();
}
