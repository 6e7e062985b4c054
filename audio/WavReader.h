#pragma once
// The reader of RIFF WAVE streams (the 32-bit RIFF form only: every length is a little-endian
// signed 32-bit value; RF64 is refused). Open walks the chunks up to the first "data" chunk and
// leaves the stream at its first sample byte; Read converts the samples into a buffer that the
// loader has sized from the reader.
//
// Errors (YException, core/YException.h):
// - Open: every fault of the file's structure is "Invalid file contents. …" with
//   ErrorCodeStreamRead (256), thrown through ThrowWavFault.
// - Read: a sample size other than 8, 16, 24, 32 or 64 bits is "Invalid source bitrate." and a
//   conversion block that cannot be allocated is "Out of memory.", both with ErrorCodeGeneral.
//   Sample data that end early are no fault: the buffer keeps the whole frames read.

#include <cstdint>

class YSampleBuffer;
class YStream;

class WavReader {
public:
    WavReader() = default;
    ~WavReader();
    WavReader(const WavReader&) = delete;
    WavReader& operator=(const WavReader&) = delete;

    void Open(YStream& source);
    // Reads min(bytes per frame × buffer frames, remaining) bytes into the buffer's channels;
    // data that ends early lowers the buffer's frame count to the whole frames read.
    void Read(YSampleBuffer& buffer);
    // Frees the conversion block.
    void FreeBlock();

    // Bytes of one frame of the file: channels × (bits per sample / 8).
    int64_t BytesPerFrame() const { return int64_t(channels) * (bitsPerSample / 8); }

    int32_t formatCode = 0;  // 0 integer PCM, 1 IEEE float
    YStream* stream = nullptr;
    int32_t channels = 0;
    int32_t bitsPerSample = 0;
    int32_t dataLength = 0;
    int32_t remaining = 0;
    int64_t dataPosition = 0;
    int32_t sampleRate = 0;
    bool isFloat = false;

private:
    void* block = nullptr;
    int64_t blockBytes = 0;
};

// Throws the WAV reader's structure fault: "Invalid file contents. " + text, ErrorCodeStreamRead.
[[noreturn]] void ThrowWavFault(const char* text);
