#pragma once
// Zstandard frames over an inner stream: a compressing stream compresses what is written to it
// into one frame (a write with a negative count, or Finish, ends the frame); a decompressing
// stream expands one frame read from the inner stream. Compressed bytes can pass through the
// byte scrambler on their way to or from the inner stream.

#include <cstdint>

#include "core/CompressionStream.h"

// Throws message prefix + libzstd's name of the error (code 256) when result is an error code.
void CheckZstdResult(size_t result, const YString& prefix);

class YZstdStream : public YCompressionStream {
public:
    // Work buffer sizes: libzstd's recommended output block when compressing, the input block
    // when decompressing; never more than 1 MiB.
    static constexpr int64_t CompressingBufferSize = 131591;
    static constexpr int64_t DecompressingBufferSize = 131072;
    static constexpr int64_t LargestBufferSize = 1 << 20;

    // Every field cleared, then Init (inert without an inner stream).
    explicit YZstdStream(YStream* inner = nullptr, bool compressing = false, int32_t level = 0);
    // Frees the context, deletes an owned inner stream that is still attached, frees the work
    // buffer unless it is borrowed.
    ~YZstdStream() override;

    // Detaches an earlier inner stream and frees its context; sets the mode and the inner
    // stream, position 0, not ended, the scrambler at its start key, no buffered input. With an
    // inner stream: creates the context ("Could not initialize ZSTD.", code 257); compressing
    // at the level with a window of 2^16 bytes. The work buffer grows to what the mode wants
    // and never shrinks. The scramble and owning flags stay as they are; an owned inner stream
    // that is replaced by another is deleted.
    void Init(YStream* inner, bool compressing, int32_t level);
    // Uses an outside block as the work buffer (it is never freed by the stream); Init still
    // allocates its own when the block is smaller than the mode wants.
    void BorrowWorkBuffer(uint8_t* block, int64_t size);

    void SetScramble(bool on) { scramble = on ? 1 : 0; }
    bool GetScramble() const { return scramble != 0; }
    void SetOwnsInner(bool on) { ownsInner = on ? 1 : 0; }
    bool GetOwnsInner() const { return ownsInner != 0; }
    bool IsCompressing() const { return compressing != 0; }
    int64_t GetWorkBufferSize() const { return workBufferSize; }

    YStream* GetSubstream() override { return inner; }
    // Compressing only (otherwise 'Service "write to stream" is not implemented.', code 1). A
    // negative count writes nothing and ends the frame. Failure: "Error encoding data. " and
    // libzstd's error name (code 256).
    void Write(const void* bytes, int64_t count) override;
    // Decompressing only. Fills the buffer unless the frame ends. Invalid data throws "Source
    // compressed stream has invalid content.\n\nError: " and libzstd's error name; an inner
    // stream that ends inside the frame throws "Source compressed stream ended before the ZSTD
    // frame was complete." (both code 256).
    int64_t Read(void* buffer, int64_t count) override;
    // Decompressing, offset 0 from the start: seeks the inner stream to its start and starts
    // again. Anything else: the forward-only default.
    int64_t Seek(int64_t offset, int32_t origin) override;
    int64_t GetPosition() override { return position; }
    void Flush() override;
    bool IsEnd() override { return ended != 0; }
    bool IsOpen() override { return true; }

    // Ends the frame, then detaches the inner stream (deleting it when owned) and frees the
    // context. Nothing for a decompressing or finished stream.
    void Finish() override;

private:
    void FreeContext();
    void DetachInner();
    void ScrambleIfAsked(uint8_t* block, int64_t length);
    void WriteOutput(int64_t produced);

    uint8_t compressing = 0;
    YStream* inner = nullptr;
    void* context = nullptr;  // ZSTD_CCtx or ZSTD_DCtx by the mode
    int64_t position = 0;
    uint8_t ended = 0;
    uint8_t scramblerState = 0;
    uint8_t* workBuffer = nullptr;
    int64_t workBufferSize = 0;
    uint8_t bufferBorrowed = 0;
    int64_t inputPosition = 0;
    int64_t inputSize = 0;
    uint8_t ownsInner = 0;
    uint8_t scramble = 0;
};
