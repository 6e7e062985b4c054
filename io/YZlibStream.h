#pragma once
// Deflate in the zlib format (header and Adler-32 trailer) over an inner stream: a compressing
// stream deflates what is written to it into the inner stream (call Finish after the last
// write); a decompressing stream inflates what it reads from the inner stream. Compressed bytes
// can pass through the byte scrambler on their way to or from the inner stream.

#include <cstdint>

#include "core/CompressionStream.h"

class YZlibStream : public YCompressionStream {
public:
    static constexpr int64_t BlockSize = 4096;

    // Inert until Init; scrambling and owning are off.
    YZlibStream() = default;
    // Constructs and Inits.
    YZlibStream(YStream* inner, bool compressing, int32_t quality);
    // Ends the zlib state; deletes an owned inner stream.
    ~YZlibStream() override;

    // Frees an earlier zlib state, then sets the mode and the inner stream, position 0, not
    // ended, the scrambler at its start key. With an inner stream: deflate at level
    // DeflateLevelForQuality(quality), failing with "Could not initialize deflating.", or
    // inflate, failing with "Could not initialize inflating." (code 257). The scramble and
    // owning flags stay as they are; an owned inner stream that is replaced by another is
    // deleted.
    void Init(YStream* inner, bool compressing, int32_t quality);

    // Compressed bytes pass through the scrambler (set after Init; survives a repeated Init).
    void SetScramble(bool on) { scramble = on ? 1 : 0; }
    bool GetScramble() const { return scramble != 0; }
    // The stream deletes its inner stream when destroyed.
    void SetOwnsInner(bool on) { ownsInner = on ? 1 : 0; }
    bool GetOwnsInner() const { return ownsInner != 0; }
    bool IsCompressing() const { return compressing != 0; }

    YStream* GetSubstream() override { return inner; }
    // Compressing only (otherwise 'Service "write to stream" is not implemented.', code 1).
    void Write(const void* bytes, int64_t count) override;
    // Decompressing only (otherwise 'Service "read from stream" is not implemented.', code 1).
    // Fills the buffer unless the data ends. Data that is not valid zlib data throws "Source
    // compressed stream has invalid content." (code 256); an inner stream that ends before the
    // data does throws the same message with code 0.
    int64_t Read(void* buffer, int64_t count) override;
    // Decompressing, offset 0 from the start: seeks the inner stream to its start and starts
    // inflating again. Anything else: the forward-only default (skipping by reading).
    int64_t Seek(int64_t offset, int32_t origin) override;
    int64_t GetPosition() override { return position; }
    // The inner stream's flush; the compressor is not flushed.
    void Flush() override;
    bool IsEnd() override { return ended != 0; }
    bool IsOpen() override { return true; }

    // Compressing: deflates what is pending, writes it and ends the zlib state; the inner
    // stream stays attached. Nothing for a decompressing or finished stream.
    void Finish() override;

private:
    struct State;

    void EndState();
    void ScrambleIfAsked(uint8_t* block, int64_t length);

    uint8_t compressing = 0;
    YStream* inner = nullptr;
    State* zlib = nullptr;
    int64_t position = 0;
    uint8_t ended = 0;
    uint8_t scramblerState = 0;
    uint8_t inputBlock[BlockSize];
    uint8_t outputBlock[BlockSize];
    uint8_t ownsInner = 0;
    uint8_t scramble = 0;
};
