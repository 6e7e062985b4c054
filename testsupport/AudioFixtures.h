#pragma once
// Audio file bytes for the readers' tests and the fuzz seeds: RIFF WAVE (PCM, float and
// extensible), AIFF and AIFC, and YAF streams built from given sample bytes, plus seeded
// sample bytes with the extremes of each format at the start. Bytes only: nothing here
// decodes, so the tests compare the readers with their own expectations.
//
// Usage:
//
//     std::string data = testsupport::SeededSampleBytes(16, false, 2 * 100, 7);  // LE samples
//     std::string wav = testsupport::WavFile({1, 2, 44100, 16}, data);
//     std::string aiff = testsupport::AiffFile({false, "", 2, 16, 44100.0}, BigEndian(data, 16));

#include <cstdint>
#include <string>
#include <string_view>

namespace testsupport {

struct WavFormat {
    int tag = 1;  // 1 PCM, 3 float, 0xFFFE extensible
    int channels = 1;
    int rate = 48000;
    int bits = 16;
    int formatLength = 16;  // 16, 18 or 40 (the extensible form's full chunk)
    int subFormatTag = 1;   // the extensible form's sub-format
};

struct AiffFormat {
    bool aifc = false;
    const char* compression = "NONE";  // four characters, read only in AIFC forms
    int channels = 1;
    int bits = 16;
    double rate = 48000.0;
};

// A chunk: id, little-endian (or big-endian) length, the body and a zero pad byte for odd bodies.
std::string RiffChunk(std::string_view id, std::string_view body, bool bigEndianLength = false);
// "RIFF", size, "WAVE", the chunks before, the format chunk, the data chunk, the chunks after.
std::string WavFile(const WavFormat& format, std::string_view data, std::string_view chunksBefore = {},
                    std::string_view chunksAfter = {});
// The format chunk alone.
std::string WavFormatChunk(const WavFormat& format);
// "FORM", size, "AIFF"/"AIFC", COMM, SSND (offset 0) with the data.
std::string AiffFile(const AiffFormat& format, std::string_view data);
// The 10-byte 80-bit extended form of a rate.
std::string Extended80(double value);
// The 60-byte header and the samples (int32, channel after channel, little-endian).
std::string YafFile(int32_t rate, int32_t channels, int32_t frames, float scale, std::string_view samples);

// count little-endian samples of the format (8-bit unsigned, 16/24/32/64-bit signed, or IEEE
// 32/64 floats when isFloat): first the format's extremes and zero, then seeded values.
std::string SeededSampleBytes(int bits, bool isFloat, int count, uint32_t seed);
// The byte order of every sample of width bits / 8 reversed (8-bit data unchanged).
std::string SwapSampleBytes(std::string_view data, int bits);

// Little-endian integers as bytes.
std::string Le16(uint32_t value);
std::string Le32(uint32_t value);

}  // namespace testsupport
