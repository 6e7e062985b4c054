#pragma once
// The reader of RIFF WAVE streams (the 32-bit RIFF form only: every length is a little-endian
// signed 32-bit value; RF64 is refused). Open walks the chunks up to the first "data" chunk and
// leaves the stream at its first sample byte; Read converts the samples into a buffer that the
// loader has sized from the reader. Every file fault is a YException "Invalid file contents. …"
// with code 256.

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

// Throws the WAV reader's fault: "Invalid file contents. " + text, code 256.
[[noreturn]] void ThrowWavFault(const char* text);
