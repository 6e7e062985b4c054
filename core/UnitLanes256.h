#pragma once
// The pieces that the 256-bit (AVX2) forms of the text kernels share: the attribute that
// compiles a function for them, and the packing of the kept lanes of eight 16-bit units.
//
//     QUARRIO_AVX2_TEXT void Put(char16_t*& out, __m128i units, uint32_t keep)
//     {
//         out = unitlanes::PutKept(out, units, keep & 0xFF);   // eight units, the kept ones
//     }
//
// Only code that has checked HasAvx2TextKernels (core/ProcessorInfo.h) may call them; the rest
// of the program stays x86-64 baseline.

#include <cstdint>

#if defined(__x86_64__)
#include <immintrin.h>

#define QUARRIO_AVX2_TEXT __attribute__((target("avx2,bmi,bmi2,popcnt")))

namespace unitlanes {

// For each set of kept lanes among eight (bit k: lane k kept), the byte shuffle that moves the
// kept 16-bit units to the front in order; the lanes behind them are zero.
struct KeptUnitShuffles {
    alignas(16) uint8_t shuffle[256][16];
    constexpr KeptUnitShuffles() : shuffle{}
    {
        for (int keep = 0; keep < 256; ++keep) {
            int put = 0;
            for (int lane = 0; lane < 8; ++lane) {
                if ((keep >> lane) & 1) {
                    shuffle[keep][2 * put] = static_cast<uint8_t>(2 * lane);
                    shuffle[keep][2 * put + 1] = static_cast<uint8_t>(2 * lane + 1);
                    ++put;
                }
            }
            for (int rest = 2 * put; rest < 16; ++rest)
                shuffle[keep][rest] = 0x80;
        }
    }
};
inline constexpr KeptUnitShuffles keptUnitShuffles;

// Writes the kept units of the eight (keep: at most eight bits) at out and returns the end of
// them. All eight places from out on are written.
QUARRIO_AVX2_TEXT inline char16_t* PutKept(char16_t* out, __m128i units, uint32_t keep) noexcept
{
    const __m128i shuffle = _mm_load_si128(reinterpret_cast<const __m128i*>(keptUnitShuffles.shuffle[keep]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(units, shuffle));
    return out + _mm_popcnt_u32(keep);
}

// Lanes of bytes as bits (bit k for lane k): the top bit of each byte.
QUARRIO_AVX2_TEXT inline uint32_t Bits(__m256i mask) noexcept
{
    return static_cast<uint32_t>(_mm256_movemask_epi8(mask));
}

// Lanes of 16-bit units as bits (bit k for unit k) from a mask of whole units.
QUARRIO_AVX2_TEXT inline uint32_t UnitBits(__m256i mask) noexcept
{
    return _pext_u32(static_cast<uint32_t>(_mm256_movemask_epi8(mask)), 0x55555555u);
}

// Bytes at most b, and at least b (unsigned), as lane masks.
QUARRIO_AVX2_TEXT inline __m256i AtMost(__m256i v, uint8_t b) noexcept
{
    return _mm256_cmpeq_epi8(_mm256_min_epu8(v, _mm256_set1_epi8(static_cast<char>(b))), v);
}
QUARRIO_AVX2_TEXT inline __m256i AtLeast(__m256i v, uint8_t b) noexcept
{
    return _mm256_cmpeq_epi8(_mm256_max_epu8(v, _mm256_set1_epi8(static_cast<char>(b))), v);
}

// The 16-bit units of half H (lanes 16H to 16H + 15) of 32 bytes, zero-extended, and the same
// half of a byte mask widened to 16-bit lanes.
template <int H>
QUARRIO_AVX2_TEXT inline __m256i WidenHalf(__m256i v) noexcept
{
    return _mm256_cvtepu8_epi16(_mm256_extracti128_si256(v, H));
}
template <int H>
QUARRIO_AVX2_TEXT inline __m256i WidenMaskHalf(__m256i mask) noexcept
{
    return _mm256_cvtepi8_epi16(_mm256_extracti128_si256(mask, H));
}

}  // namespace unitlanes

#endif
