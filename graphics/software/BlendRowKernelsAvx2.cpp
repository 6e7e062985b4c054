// The AVX2 forms of the blend row kernels. Each channel is mixed in a 16-bit lane as
// (s * ws + d * wd) >> 8 with the weights (a, 255 - a), the ends taken as (0, 256) and (256, 0):
// no sum exceeds 255 * 256, and every byte equals the scalar rule's.

#include "dsp/KernelTarget.h"
#include "graphics/software/BlendRowKernels.h"
#include "graphics/software/BlendRules.h"

#include <immintrin.h>

DSP_AVX2 void BlendRowAlphaBlendAvx2(uint32_t* target, const uint32_t* source, int32_t count, uint32_t globalAlpha)
{
    const __m256i g = _mm256_set1_epi32(int32_t(globalAlpha));
    const __m256i one = _mm256_set1_epi32(1);
    const __m256i full = _mm256_set1_epi32(255);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i colourMask = _mm256_set1_epi32(0x00FFFFFF);
    int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + i));
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(target + i));
        // a = ((A + 1) * g) >> 8; the product fits 16 bits, the lanes' upper halves stay 0.
        const __m256i a = _mm256_srli_epi32(_mm256_mullo_epi16(_mm256_add_epi32(_mm256_srli_epi32(s, 24), one), g), 8);
        const __m256i isFull = _mm256_cmpeq_epi32(a, full);
        const __m256i isZero = _mm256_cmpeq_epi32(a, zero);
        const __m256i ws = _mm256_sub_epi32(a, isFull);                          // 256 at a = 255
        const __m256i wd = _mm256_sub_epi32(_mm256_sub_epi32(full, a), isZero);  // 256 at a = 0
        // Each weight into both 16-bit halves of its pixel's lane, then beside each channel.
        const __m256i ws2 = _mm256_or_si256(ws, _mm256_slli_epi32(ws, 16));
        const __m256i wd2 = _mm256_or_si256(wd, _mm256_slli_epi32(wd, 16));
        const __m256i sLo = _mm256_unpacklo_epi8(s, zero), sHi = _mm256_unpackhi_epi8(s, zero);
        const __m256i dLo = _mm256_unpacklo_epi8(d, zero), dHi = _mm256_unpackhi_epi8(d, zero);
        const __m256i lo = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(sLo, _mm256_unpacklo_epi32(ws2, ws2)),
                                                              _mm256_mullo_epi16(dLo, _mm256_unpacklo_epi32(wd2, wd2))),
                                             8);
        const __m256i hi = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(sHi, _mm256_unpackhi_epi32(ws2, ws2)),
                                                              _mm256_mullo_epi16(dHi, _mm256_unpackhi_epi32(wd2, wd2))),
                                             8);
        const __m256i mixed = _mm256_packus_epi16(lo, hi);
        const __m256i out = _mm256_or_si256(_mm256_and_si256(mixed, colourMask), _mm256_andnot_si256(colourMask, d));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(target + i), out);
    }
    for (; i < count; ++i)
        BlendPixel<BlendModeAlphaBlend>(target[i], source[i],
                                        blend_detail::EffectiveAlpha(source[i] >> 24, globalAlpha));
}
