// The AIFF and AIFC reader: the common chunk gives channels, bits and rate, the sound data chunk
// the interleaved big-endian (or "sowt" little-endian) samples, which are brought into the
// conversion's little-endian, unsigned-8-bit form in place and converted.

#include <cmath>
#include <cstring>
#include <new>

#include "audio/YSampleBuffer.h"
#include "core/AlignedArray.h"
#include "core/YException.h"
#include "core/YStream.h"

namespace {

[[noreturn]] void ThrowAiffFault(const char* text)
{
    ThrowException(YString("Invalid file contents. ") + YString::FromLatin1(text), ErrorCodeStreamRead);
}

// A short read throws, so the parser does not go on with unfilled bytes. This also ends LoadAIFF's
// chunk loop when the stream runs out before any sound data.
void ReadField(YStream& stream, void* to, int64_t count)
{
    if (stream.Read(to, count) != count)
        ThrowStreamReadError();
}

uint32_t Be32(const uint8_t* p)
{
    // Widened before the shift: a plain uint8_t is promoted to int, and a top byte of 0x80 or more
    // shifted by 24 would reach the sign bit.
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

int32_t Be16(const uint8_t* p)
{
    // The cast to int16_t extends the sign: bytes FF FF give -1, not 65535. A channel count can
    // therefore come out negative.
    return int16_t(uint16_t(p[0] << 8 | p[1]));
}

// The 80-bit IEEE extended number of the common chunk.
double ExtendedToDouble(const uint8_t* p)
{
    const int32_t exponent = (int32_t(p[0] & 0x7F) << 8) | p[1];
    const uint32_t high = Be32(p + 2);
    const uint32_t low = Be32(p + 6);
    if (exponent == 0 && high == 0 && low == 0)
        return 0.0;
    if (exponent == 32767)
        return std::nan("");
    // The exponent bias is 16383 and the 64-bit mantissa has 63 fraction bits, so the upper half
    // is scaled by 2^(exponent - 16383 - 31) and the lower by 2^(exponent - 16383 - 63). For 44100
    // the exponent is 16398 and the upper half 44100 * 65536; scaling by 2^-16 gives 44100 again.
    double value = std::ldexp(double(high), exponent - 16414) + std::ldexp(double(low), exponent - 16446);
    return (p[0] & 0x80) != 0 ? -value : value;
}

// Rounded to the nearest integer, halves away from zero; 0 for NaN, infinities and values
// outside the int32 range.
double RoundedRate(double value)
{
    if (!std::isfinite(value) || value < -2147483648.0 || value > 2147483647.0)
        return 0.0;
    return std::round(value);
}

// Reverses whole samples in place; leftover bytes that fill no sample stay as they are. 8-bit data
// reaches the default case, having no byte order.
void SwapBytes(uint8_t* data, int64_t bytes, int32_t bits)
{
    if (bits == 64) {
        for (int64_t i = 0; i + 8 <= bytes; i += 8)
            for (int k = 0; k < 4; ++k)
                std::swap(data[i + k], data[i + 7 - k]);
        return;
    }
    switch (bits / 8) {
    case 2:
        for (int64_t i = 0; i + 2 <= bytes; i += 2)
            std::swap(data[i], data[i + 1]);
        break;
    case 3:
        for (int64_t i = 0; i + 3 <= bytes; i += 3)
            std::swap(data[i], data[i + 2]);
        break;
    case 4:
        for (int64_t i = 0; i + 4 <= bytes; i += 4) {
            std::swap(data[i], data[i + 3]);
            std::swap(data[i + 1], data[i + 2]);
        }
        break;
    default: break;
    }
}

// Integer data whose every sample is a finite float pattern is taken as float data.
bool LooksLikeFloat(const uint8_t* data, int64_t bytes, int32_t bits)
{
    if (bits == 32) {
        for (int64_t i = 0; i + 4 <= bytes; i += 4) {
            uint32_t v;
            std::memcpy(&v, data + i, 4);
            // An exponent field of all ones means infinity or NaN, and one such sample settles the
            // data as integer. Small negative integers have it: -1 is 0xFFFFFFFF. The test needs
            // samples in their final byte order, so LoadAIFF swaps first.
            if ((v & 0x7F800000u) == 0x7F800000u)
                return false;
        }
        return true;
    }
    if (bits == 64) {
        for (int64_t i = 0; i + 8 <= bytes; i += 8) {
            uint64_t v;
            std::memcpy(&v, data + i, 8);
            if ((v & 0x7FF0000000000000ull) == 0x7FF0000000000000ull)
                return false;
        }
        return true;
    }
    return false;
}

// Frees the sample block however LoadAIFF is left, also when the read or ImportSamples throws.
struct AlignedBlock {
    void* data = nullptr;
    ~AlignedBlock() { AlignedFree(data); }
};

}  // namespace

void YSampleBuffer::LoadAIFF(YStream& stream)
{
    Clear();
    try {
        uint8_t form[12];
        ReadField(stream, form, 4);
        if (std::memcmp(form, "FORM", 4) != 0)
            ThrowAiffFault("The stream is not an AIFF standard file.");
        ReadField(stream, form + 4, 8);
        const bool aifc = std::memcmp(form + 8, "AIFC", 4) == 0;
        if (!aifc && std::memcmp(form + 8, "AIFF", 4) != 0)
            ThrowAiffFault("The stream is not an AIFF standard file.");
        bool swap = true;
        char compression[4] = {0, 0, 0, 0};
        bool commonSeen = false;
        uint32_t chunkSize = 0;
        for (;;) {
            uint8_t chunk[8];
            ReadField(stream, chunk, 8);
            chunkSize = Be32(chunk + 4);
            if (int32_t(chunkSize) < 0)
                ThrowAiffFault("The file format seems to be broken.");
            if (std::memcmp(chunk, "SSND", 4) == 0)
                break;
            if (std::memcmp(chunk, "COMM", 4) == 0) {
                uint8_t common[22];
                ReadField(stream, common, 18);
                channels = Be16(common);
                bitsPerSample = Be16(common + 6);
                sampleRate = RoundedRate(ExtendedToDouble(common + 8));
                // A plain AIFF common chunk has 18 bytes, so these four already belong to what
                // follows, and the seek below by 18 - 22 = -4 steps back over them. In an AIFC
                // file they are the compression type, and the seek skips the rest of the chunk.
                ReadField(stream, common + 18, 4);
                if (std::memcmp(common + 18, "sowt", 4) == 0)
                    swap = false;
                if (aifc)
                    std::memcpy(compression, common + 18, 4);
                stream.Seek(int64_t(chunkSize) - 22, YStream::FromCurrent);
                commonSeen = true;
            } else {
                stream.Seek(chunkSize, YStream::FromCurrent);
            }
            if (chunkSize % 2 != 0) {
                // A missing pad byte is tolerated.
                const int64_t position = stream.GetPosition();
                uint8_t pad;
                // A pad byte is zero. Another value is taken as the first letter of the next
                // chunk's name, so the stream goes back to it.
                if (stream.Read(&pad, 1) == 1 && pad != 0)
                    stream.Seek(position, YStream::FromStart);
            }
        }
        uint8_t sound[8];
        ReadField(stream, sound, 8);
        const uint32_t offset = Be32(sound);
        stream.Seek(offset, YStream::FromCurrent);
        // The samples cannot be interpreted without the common chunk, so a file whose sound data
        // comes first is refused.
        if (!commonSeen || channels <= 0)
            ThrowAiffFault("Could not load AIFF samples.");
        // The chunk size also counts the 8 bytes just read and the skipped offset. With size 1208
        // and offset 8, rest is 1200 and the samples take 1192 bytes.
        const int64_t rest = int64_t(chunkSize) - int64_t(offset);
        if (rest <= 7)
            ThrowAiffFault("Could not load AIFF samples.");
        const int64_t dataBytes = rest - 8;
        // A chunk that promises more than the stream holds fails before anything is allocated.
        if (dataBytes > stream.GetSize() - stream.GetPosition())
            ThrowAiffFault("Could not load AIFF samples.");
        const int32_t bytesPerSample = bitsPerSample / 8;
        // Fewer than 8 bits give 0 bytes per sample, which would divide by zero here. 1200 bytes
        // of 16-bit stereo are 1200 / (2 * 2) = 300 frames.
        if (bytesPerSample > 0)
            CheckAudioSampleLimit(channels, dataBytes / (int64_t(channels) * bytesPerSample));
        AlignedBlock block;
        try {
            block.data = AlignedAllocate(size_t(dataBytes > 0 ? dataBytes : 1));
        } catch (const std::bad_alloc&) {
            ThrowAiffFault("Could not load AIFF samples.");
        }
        uint8_t* data = static_cast<uint8_t*>(block.data);
        if (stream.Read(data, dataBytes) != dataBytes)
            ThrowAiffFault("Could not load AIFF samples.");
        if (swap)
            SwapBytes(data, dataBytes, bitsPerSample);
        // AIFF stores 8-bit samples signed. Flipping the top bit maps -128 to 0 and 0 to 128; the
        // type "raw " is unsigned already.
        if (bitsPerSample == 8 && dataBytes > 0 && std::memcmp(compression, "raw ", 4) != 0)
            for (int64_t i = 0; i < dataBytes; ++i)
                data[i] ^= 0x80;
        bool isFloat = std::memcmp(compression, "FL32", 4) == 0 || std::memcmp(compression, "fl32", 4) == 0 ||
                       std::memcmp(compression, "FL64", 4) == 0 || std::memcmp(compression, "fl64", 4) == 0;
        if (!isFloat)
            isFloat = LooksLikeFloat(data, dataBytes, bitsPerSample);
        ImportSamples(data, static_cast<int32_t>(dataBytes), bitsPerSample, channels, isFloat, 0, 0);
    } catch (...) {
        Clear();
        // A negative count from a damaged common chunk is not kept.
        if (channels < 0)
            channels = 0;
        throw;
    }
}
