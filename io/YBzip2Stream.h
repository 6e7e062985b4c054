#pragma once
// bzip2 over an inner stream: a compressing stream compresses what is written to it (call
// Finish after the last write); a decompressing stream expands what it reads. It never owns
// its inner stream and has no scrambler.

#include <cstdint>

#include "core/YStream.h"

class YBzip2Stream : public YStream {
public:
    static constexpr int64_t InputBlockSize = 4096;
    static constexpr int64_t OutputBlockSize = 16384;

    YBzip2Stream() = default;
    YBzip2Stream(YStream* inner, bool compressing, int32_t quality);
    // Ends an active bzip2 state; the inner stream is left alone.
    ~YBzip2Stream() override;

    // Close, then the mode and the inner stream, position 0, not ended. With an inner stream:
    // compressing with block size Bzip2BlockSizeForQuality(quality), failing with "Could not
    // initialize deflating.", or decompressing, failing with "Could not initialize
    // inflating." (code 257).
    void Init(YStream* inner, bool compressing, int32_t quality);
    bool IsCompressing() const { return compressing != 0; }

    YStream* GetSubstream() override { return inner; }
    // Compressing only. Failure: "Data could not be compressed." (code 256).
    void Write(const void* bytes, int64_t count) override;
    // Decompressing only. Fills the buffer unless the data ends. Invalid data, and an inner
    // stream that ends before the data does: "Source compressed stream has invalid content."
    // (code 256).
    int64_t Read(void* buffer, int64_t count) override;
    int64_t GetPosition() override { return position; }
    void Flush() override;
    bool IsEnd() override { return ended != 0; }
    bool IsOpen() override { return true; }

    // Ends and frees the bzip2 state of the current mode and detaches the inner stream.
    virtual void Close();
    // Compressing: writes what is pending and ends the state ("Data could not be compressed.",
    // code 0). Nothing for a decompressing or finished stream.
    virtual void Finish();

private:
    struct State;

    void EndState();

    uint8_t compressing = 0;
    YStream* inner = nullptr;
    State* bzip2 = nullptr;
    uint8_t inputBlock[InputBlockSize];
    uint8_t outputBlock[OutputBlockSize];
    int64_t position = 0;
    uint8_t ended = 0;
};
