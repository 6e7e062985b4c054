#include "testsupport/AudioFixtures.h"

#include <cmath>
#include <cstring>

namespace testsupport {

std::string Le16(uint32_t value)
{
    return std::string{char(value & 0xFF), char((value >> 8) & 0xFF)};
}

std::string Le32(uint32_t value)
{
    return Le16(value & 0xFFFF) + Le16(value >> 16);
}

namespace {

std::string Be32(uint32_t value)
{
    return std::string{char(value >> 24), char((value >> 16) & 0xFF), char((value >> 8) & 0xFF), char(value & 0xFF)};
}

std::string Be16(uint32_t value)
{
    return std::string{char((value >> 8) & 0xFF), char(value & 0xFF)};
}

uint32_t NextRandom(uint32_t& state)
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

}  // namespace

std::string RiffChunk(std::string_view id, std::string_view body, bool bigEndianLength)
{
    std::string chunk(id.substr(0, 4));
    chunk += bigEndianLength ? Be32(uint32_t(body.size())) : Le32(uint32_t(body.size()));
    chunk += body;
    if (body.size() % 2 != 0)
        chunk += '\0';
    return chunk;
}

std::string WavFormatChunk(const WavFormat& f)
{
    const int blockAlign = f.channels * (f.bits / 8);
    std::string body = Le16(uint32_t(f.tag)) + Le16(uint32_t(f.channels)) + Le32(uint32_t(f.rate)) +
                       Le32(uint32_t(f.rate * blockAlign)) + Le16(uint32_t(blockAlign)) + Le16(uint32_t(f.bits));
    if (f.formatLength >= 18)
        body += Le16(f.formatLength >= 40 ? 22 : 0);
    if (f.formatLength >= 40) {
        body += Le16(uint32_t(f.bits)) + Le32(0) + Le16(uint32_t(f.subFormatTag));
        body += std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
    }
    body.resize(size_t(f.formatLength), '\0');
    return RiffChunk("fmt ", body);
}

std::string WavFile(const WavFormat& format, std::string_view data, std::string_view chunksBefore,
                    std::string_view chunksAfter)
{
    std::string chunks =
        std::string(chunksBefore) + WavFormatChunk(format) + RiffChunk("data", data) + std::string(chunksAfter);
    return "RIFF" + Le32(uint32_t(chunks.size() + 4)) + "WAVE" + chunks;
}

std::string Extended80(double value)
{
    std::string out(10, '\0');
    if (value == 0.0)
        return out;
    int exponent = 0;
    double mantissa = std::frexp(std::fabs(value), &exponent);  // value = m × 2^e, m in [0.5, 1)
    const uint64_t bits = uint64_t(std::ldexp(mantissa, 64));
    const uint32_t biased = uint32_t(exponent - 1 + 16383) | (value < 0 ? 0x8000u : 0u);
    out[0] = char(biased >> 8);
    out[1] = char(biased & 0xFF);
    for (int i = 0; i < 8; ++i)
        out[2 + i] = char((bits >> (56 - 8 * i)) & 0xFF);
    return out;
}

std::string AiffFile(const AiffFormat& f, std::string_view data)
{
    const int frameBytes = f.channels * (f.bits / 8 > 0 ? f.bits / 8 : 1);
    std::string common = Be16(uint32_t(f.channels)) + Be32(uint32_t(data.size() / size_t(frameBytes))) +
                         Be16(uint32_t(f.bits)) + Extended80(f.rate);
    if (f.aifc)
        common += std::string(f.compression, 4) + std::string("\0", 2);
    std::string sound = Be32(0) + Be32(0) + std::string(data);
    std::string chunks = RiffChunk("COMM", common, true) + RiffChunk("SSND", sound, true);
    return "FORM" + Be32(uint32_t(chunks.size() + 4)) + (f.aifc ? "AIFC" : "AIFF") + chunks;
}

std::string YafFile(int32_t rate, int32_t channels, int32_t frames, float scale, std::string_view samples)
{
    std::string header =
        "YAF1" + std::string(32, 'x') + Le32(uint32_t(rate)) + Le32(uint32_t(channels)) + Le32(uint32_t(frames));
    uint32_t scaleBits;
    std::memcpy(&scaleBits, &scale, 4);
    header += Le32(scaleBits) + std::string(8, 'y');
    return header + std::string(samples);
}

std::string SeededSampleBytes(int bits, bool isFloat, int count, uint32_t seed)
{
    const int width = bits / 8;
    std::string out;
    out.reserve(size_t(count) * size_t(width));
    uint32_t state = seed * 2654435761u + 1;
    auto put = [&](uint64_t value) {
        for (int b = 0; b < width; ++b)
            out += char((value >> (8 * b)) & 0xFF);
    };
    for (int i = 0; i < count; ++i) {
        const uint64_t r = uint64_t(NextRandom(state)) << 32 | NextRandom(state);
        if (isFloat && bits == 32) {
            const float extremes[] = {1.0f, -1.0f, 0.0f, 1e6f, -0.25f};
            float v = i < 5 ? extremes[i] : float(int32_t(r) % 100000) / 50000.0f;
            uint32_t u;
            std::memcpy(&u, &v, 4);
            put(u);
        } else if (isFloat) {
            const double extremes[] = {1.0, -1.0, 0.0, 1e6, -1e300, 0.25};
            double v = i < 6 ? extremes[i] : double(int64_t(r) % 1000000) / 500000.0;
            uint64_t u;
            std::memcpy(&u, &v, 8);
            put(u);
        } else {
            const uint64_t top = bits == 64 ? ~0ull : (1ull << bits) - 1;
            const uint64_t half = bits == 64 ? 1ull << 63 : 1ull << (bits - 1);
            // Largest, smallest, zero (as stored: 8-bit data is unsigned), one above the smallest.
            const uint64_t extremes[] = {half - 1, half, bits == 8 ? 127u : 0u, half + 1};
            put(i < 4 ? extremes[i] & top : r & top);
        }
    }
    return out;
}

std::string SwapSampleBytes(std::string_view data, int bits)
{
    std::string out(data);
    const size_t width = size_t(bits / 8);
    if (width < 2)
        return out;
    for (size_t i = 0; i + width <= out.size(); i += width)
        for (size_t k = 0; k < width / 2; ++k)
            std::swap(out[i + k], out[i + width - 1 - k]);
    return out;
}

}  // namespace testsupport
