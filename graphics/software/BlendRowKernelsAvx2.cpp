// The AVX2 forms of the blend row kernels. Each channel is mixed in a 16-bit lane as
// (s * ws + d * wd) >> 8 with the weights (a, 255 - a), the ends taken as (0, 256) and (256, 0),
// and the alpha lane with the weights (0, 256), which keeps the target's alpha: no sum exceeds
// 255 * 256, and every byte equals the scalar rule's.

#include "dsp/KernelTarget.h"
#include "graphics/software/BlendRowKernels.h"
#include "graphics/software/BlendRules.h"

#include <immintrin.h>

#include <cstddef>

namespace {

// (d * wd + products) >> 8 in each 16-bit lane of eight pixels.
DSP_AVX2 inline __m256i MixWithColour(__m256i d, __m256i weights, __m256i products)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i lo =
        _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), weights), products), 8);
    const __m256i hi =
        _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), weights), products), 8);
    return _mm256_packus_epi16(lo, hi);
}

}  // namespace

DSP_AVX2 void BlendRowAlphaBlendAvx2(uint32_t* target, const uint32_t* source, int32_t count, uint32_t globalAlpha)
{
    const bool opaque = globalAlpha == 255;
    const __m256i g = _mm256_set1_epi32(int32_t(globalAlpha));
    const __m256i one = _mm256_set1_epi32(1);
    const __m256i full = _mm256_set1_epi32(255);
    const __m256i evenBytes = _mm256_set1_epi32(0x00FF00FF);
    const __m256i oddBytes = _mm256_set1_epi32(int32_t(0xFF00FF00u));
    const __m256i keepAlpha = _mm256_set1_epi32(256 << 16);
    // Copies the low 16 bits of each 32-bit lane into its high 16 bits.
    const __m256i pairWords = _mm256_setr_epi8(0, 1, 0, 1, 4, 5, 4, 5, 8, 9, 8, 9, 12, 13, 12, 13, 0, 1, 0, 1, 4, 5, 4,
                                               5, 8, 9, 8, 9, 12, 13, 12, 13);
    int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        // The loads run ahead of the hardware's own prefetching on rows longer than the caches.
        _mm_prefetch(reinterpret_cast<const char*>(source + i) + 2048, _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char*>(target + i) + 2048, _MM_HINT_T0);
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + i));
        __m256i* out = reinterpret_cast<__m256i*>(target + i);
        const __m256i d = _mm256_loadu_si256(out);
        // a = ((A + 1) * g) >> 8, which at g = 255 is A; the product fits 16 bits.
        const __m256i alpha = _mm256_srli_epi32(s, 24);
        const __m256i a = opaque ? alpha : _mm256_srli_epi32(_mm256_mullo_epi16(_mm256_add_epi32(alpha, one), g), 8);
        const __m256i ws = _mm256_sub_epi32(a, _mm256_cmpeq_epi32(a, full));  // 256 at a = 255
        const __m256i wd = _mm256_sub_epi32(_mm256_sub_epi32(full, a), _mm256_cmpeq_epi32(a, _mm256_setzero_si256()));
        // Blue and red in the 16-bit halves of each lane, weights (ws, ws) and (wd, wd); green
        // and alpha shifted down, weights (ws, 0) and (wd, 256).
        const __m256i rb = _mm256_srli_epi16(
            _mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(s, evenBytes), _mm256_shuffle_epi8(ws, pairWords)),
                             _mm256_mullo_epi16(_mm256_and_si256(d, evenBytes), _mm256_shuffle_epi8(wd, pairWords))),
            8);
        const __m256i ga = _mm256_and_si256(
            _mm256_add_epi16(_mm256_mullo_epi16(_mm256_srli_epi16(s, 8), ws),
                             _mm256_mullo_epi16(_mm256_srli_epi16(d, 8), _mm256_or_si256(wd, keepAlpha))),
            oddBytes);
        _mm256_storeu_si256(out, _mm256_or_si256(rb, ga));
    }
    for (; i < count; ++i)
        BlendPixel<BlendModeAlphaBlend>(target[i], source[i],
                                        blend_detail::EffectiveAlpha(source[i] >> 24, globalAlpha));
}

DSP_AVX2 void FillRowAlphaBlendAvx2(uint32_t* target, int32_t count, uint32_t color, uint32_t a)
{
    if (a == 0)
        return;
    const int16_t ws = int16_t(a == 255 ? 256 : a);
    const int16_t wd = int16_t(a == 255 ? 0 : 255 - a);
    const __m256i zero = _mm256_setzero_si256();
    // The colour's share is the same in every pixel; the alpha lanes take the target's alpha.
    const __m256i weights = _mm256_setr_epi16(wd, wd, wd, 256, wd, wd, wd, 256, wd, wd, wd, 256, wd, wd, wd, 256);
    const __m256i colour = _mm256_unpacklo_epi8(_mm256_set1_epi32(int32_t(color & 0x00FFFFFFu)), zero);
    const __m256i products = _mm256_mullo_epi16(colour, _mm256_set1_epi16(ws));
    int32_t i = 0;
    for (; i + 16 <= count; i += 16) {
        _mm_prefetch(reinterpret_cast<const char*>(target + i) + 2048, _MM_HINT_T0);
        __m256i* out = reinterpret_cast<__m256i*>(target + i);
        const __m256i d0 = _mm256_loadu_si256(out);
        const __m256i d1 = _mm256_loadu_si256(out + 1);
        _mm256_storeu_si256(out, MixWithColour(d0, weights, products));
        _mm256_storeu_si256(out + 1, MixWithColour(d1, weights, products));
    }
    for (; i + 8 <= count; i += 8) {
        __m256i* out = reinterpret_cast<__m256i*>(target + i);
        _mm256_storeu_si256(out, MixWithColour(_mm256_loadu_si256(out), weights, products));
    }
    for (; i < count; ++i)
        BlendPixel<BlendModeAlphaBlend>(target[i], color, a);
}

DSP_AVX2 void FillRowCopyAvx2(uint32_t* target, int32_t count, uint32_t color)
{
    const __m256i c = _mm256_set1_epi32(int32_t(color));
    int32_t i = 0;
    // Up to the first 32-byte boundary one pixel at a time, then whole aligned stores, the
    // lines ahead fetched before the stores reach them.
    while (i < count && (reinterpret_cast<uintptr_t>(target + i) & 31) != 0)
        target[i++] = color;
    for (; i + 32 <= count; i += 32) {
        _mm_prefetch(reinterpret_cast<const char*>(target + i) + 2048, _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char*>(target + i) + 2048 + 64, _MM_HINT_T0);
        __m256i* out = reinterpret_cast<__m256i*>(target + i);
        _mm256_store_si256(out, c);
        _mm256_store_si256(out + 1, c);
        _mm256_store_si256(out + 2, c);
        _mm256_store_si256(out + 3, c);
    }
    for (; i + 8 <= count; i += 8)
        _mm256_store_si256(reinterpret_cast<__m256i*>(target + i), c);
    for (; i < count; ++i)
        target[i] = color;
}
