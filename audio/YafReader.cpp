// The YAF reader: a 60-byte little-endian header ("YAF1", rate, channels, frames, a float scale)
// and 32-bit integer samples stored channel after channel.

#include <cstring>

#include "audio/YSampleBuffer.h"
#include "core/YException.h"
#include "core/YStream.h"

namespace {

[[noreturn]] void ThrowYafFault(const char* text)
{
    ThrowException(YString("Invalid file contents. ") + YString::FromLatin1(text), ErrorCodeStreamRead);
}

int32_t Le32(const uint8_t* p)
{
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

// The file stream does not buffer: each channel is read in blocks of up to 64 KB.
constexpr int32_t BlockSamples = 16384;

}  // namespace

void YSampleBuffer::LoadYAF(YStream& stream)
{
    Clear();
    try {
        uint8_t header[60];
        if (stream.Read(header, 60) != 60)
            ThrowYafFault("No YAF header found.");
        const int32_t rate = Le32(header + 36);
        const int32_t channelCount = Le32(header + 40);
        const int32_t frameCount = Le32(header + 44);
        if (std::memcmp(header, "YAF1", 4) != 0 || channelCount <= 0 || frameCount <= 0 || rate <= 0)
            ThrowYafFault("Invalid YAF header.");
        float scale;
        std::memcpy(&scale, header + 48, 4);
        // Sizes in 64 bits: a header promising more samples than the stream holds fails before
        // anything is allocated.
        const int64_t available = stream.GetSize() - stream.GetPosition();
        if (available < 0 || int64_t(frameCount) > available / 4 / channelCount)
            ThrowYafFault("Could not load samples.");
        CheckAudioSampleLimit(channelCount, frameCount);
        sampleRate = rate;
        bitsPerSample = 32;
        SetSize(channelCount, frameCount);
        const double factor = double(scale) / 2147483647.0;
        int32_t block[BlockSamples];
        for (int32_t c = 0; c < channelCount; ++c) {
            float* out = channelPointers.data[c];
            for (int32_t done = 0; done < frameCount;) {
                const int32_t count = frameCount - done < BlockSamples ? frameCount - done : BlockSamples;
                if (stream.Read(block, int64_t(count) * 4) != int64_t(count) * 4)
                    ThrowYafFault("Could not load samples.");
                for (int32_t i = 0; i < count; ++i) {
                    const uint8_t* p = reinterpret_cast<const uint8_t*>(block + i);
                    out[done + i] = float(double(Le32(p)) * factor);
                }
                done += count;
            }
        }
    } catch (...) {
        Clear();
        throw;
    }
}
