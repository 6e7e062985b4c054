#include <immintrin.h>

#include <array>

#include "dsp/ByteScrambler.h"
#include "dsp/KernelTarget.h"

namespace {

// The key stream runs through all 256 key bytes before it repeats, whatever key it starts from,
// so it is one cycle: the stream from any key is the cycle read from that key's place. The
// table holds the cycle twice, so 32 keys can be loaded from any place without wrapping.
struct KeyCycle {
    std::array<uint8_t, 512> keys{};
    std::array<uint8_t, 256> place{};
};

constexpr KeyCycle MakeKeyCycle()
{
    KeyCycle cycle;
    uint8_t key = ScrambleStartKey;
    for (int i = 0; i < 512; ++i) {
        cycle.keys[i] = key;
        if (i < 256)
            cycle.place[key] = static_cast<uint8_t>(i);
        key = static_cast<uint8_t>((key + ScrambleAddend) ^ ScrambleMask);
    }
    return cycle;
}

constexpr KeyCycle Cycle = MakeKeyCycle();

constexpr bool IsOneCycle()
{
    for (int i = 0; i < 256; ++i)
        if (Cycle.keys[Cycle.place[i]] != i)
            return false;
    return true;
}
static_assert(IsOneCycle(), "the key step must run through all 256 keys");

DSP_AVX2 __m256i KeysAt(unsigned place)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(Cycle.keys.data() + (place & 255)));
}

DSP_AVX2 void XorBlock(uint8_t* bytes, __m256i keys)
{
    __m256i* p = reinterpret_cast<__m256i*>(bytes);
    _mm256_storeu_si256(p, _mm256_xor_si256(_mm256_loadu_si256(p), keys));
}

}  // namespace

// 256 bytes use the whole cycle once and leave the place where it was, so long buffers keep
// their eight key vectors in registers.
DSP_AVX2 uint8_t ScrambleBytesAvx2(uint8_t* buffer, int length, uint8_t* state)
{
    const unsigned start = Cycle.place[*state];
    unsigned i = 0;
    const unsigned n = length > 0 ? static_cast<unsigned>(length) : 0;
    if (n >= 256) {
        __m256i keys[8];
        for (unsigned j = 0; j < 8; ++j)
            keys[j] = KeysAt(start + 32 * j);
        for (; i + 256 <= n; i += 256)
            for (unsigned j = 0; j < 8; ++j)
                XorBlock(buffer + i + 32 * j, keys[j]);
    }
    for (; i + 32 <= n; i += 32)
        XorBlock(buffer + i, KeysAt(start + i));
    for (; i < n; ++i)
        buffer[i] ^= Cycle.keys[(start + i) & 255];
    const uint8_t key = Cycle.keys[(start + n) & 255];
    *state = key;
    return key;
}
