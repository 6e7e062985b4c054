// The baseline (SSE2) forms of the blend row kernels. Each channel is mixed in a 16-bit lane as
// (s * ws + d * wd) >> 8 with the weights (a, 255 - a), the ends taken as (0, 256) and (256, 0),
// and the alpha lane with the weights (0, 256), which keeps the target's alpha: no sum exceeds
// 255 * 256, and every byte equals the scalar rule's.

#include "graphics/software/BlendRowKernels.h"

#include "graphics/software/BlendRules.h"

#include <emmintrin.h>

namespace {

// The 16-bit lane weights of two pixels whose 32-bit lanes hold w0 .. w3: (w, w, w, alphaLane)
// for pixels 0 and 1 (low) or 2 and 3 (high).
inline __m128i SpreadLow(__m128i w, __m128i alphaLane)
{
    const __m128i pairs = _mm_unpacklo_epi32(w, w);
    return _mm_or_si128(_mm_shufflehi_epi16(_mm_shufflelo_epi16(pairs, 0x40), 0x40), alphaLane);
}

inline __m128i SpreadHigh(__m128i w, __m128i alphaLane)
{
    const __m128i pairs = _mm_unpackhi_epi32(w, w);
    return _mm_or_si128(_mm_shufflehi_epi16(_mm_shufflelo_epi16(pairs, 0x40), 0x40), alphaLane);
}

}  // namespace

void BlendRowAlphaBlendBaseline(uint32_t* target, const uint32_t* source, int32_t count, uint32_t globalAlpha)
{
    const __m128i g = _mm_set1_epi32(int32_t(globalAlpha));
    const __m128i one = _mm_set1_epi32(1);
    const __m128i full = _mm_set1_epi32(255);
    const __m128i zero = _mm_setzero_si128();
    const __m128i alphaBits = _mm_set1_epi32(int32_t(0xFF000000u));
    const __m128i colourMask = _mm_set1_epi32(0x00FFFFFF);
    const __m128i keepAlpha = _mm_set_epi16(256, 0, 0, 0, 256, 0, 0, 0);
    int32_t i = 0;
    for (; i + 4 <= count; i += 4) {
        // The loads run ahead of the hardware's own prefetching on rows longer than the caches.
        if ((i & 15) == 0) {
            _mm_prefetch(reinterpret_cast<const char*>(source + i) + 2048, _MM_HINT_T0);
            _mm_prefetch(reinterpret_cast<const char*>(target + i) + 2048, _MM_HINT_T0);
        }
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
        const __m128i sa = _mm_and_si128(s, alphaBits);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(sa, zero)) == 0xFFFF)
            continue;  // a = 0 everywhere: the pixels stay
        __m128i* out = reinterpret_cast<__m128i*>(target + i);
        const __m128i d = _mm_loadu_si128(out);
        if (globalAlpha == 255 && _mm_movemask_epi8(_mm_cmpeq_epi32(sa, alphaBits)) == 0xFFFF) {
            _mm_storeu_si128(out, _mm_or_si128(_mm_and_si128(s, colourMask), _mm_andnot_si128(colourMask, d)));
            continue;  // a = 255 everywhere: the colours replace the target's
        }
        // a = ((A + 1) * g) >> 8; the product fits 16 bits, the lanes' upper halves stay 0.
        const __m128i a = _mm_srli_epi32(_mm_mullo_epi16(_mm_add_epi32(_mm_srli_epi32(s, 24), one), g), 8);
        const __m128i ws = _mm_sub_epi32(a, _mm_cmpeq_epi32(a, full));
        const __m128i wd = _mm_sub_epi32(_mm_sub_epi32(full, a), _mm_cmpeq_epi32(a, zero));
        const __m128i lo =
            _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(s, zero), SpreadLow(ws, zero)),
                                         _mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), SpreadLow(wd, keepAlpha))),
                           8);
        const __m128i hi =
            _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(s, zero), SpreadHigh(ws, zero)),
                                         _mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), SpreadHigh(wd, keepAlpha))),
                           8);
        _mm_storeu_si128(out, _mm_packus_epi16(lo, hi));
    }
    for (; i < count; ++i)
        BlendPixel<BlendModeAlphaBlend>(target[i], source[i],
                                        blend_detail::EffectiveAlpha(source[i] >> 24, globalAlpha));
}

void FillRowAlphaBlendBaseline(uint32_t* target, int32_t count, uint32_t color, uint32_t a)
{
    if (a == 0)
        return;
    const uint32_t ws = a == 255 ? 256 : a;
    const uint32_t wd = a == 0 ? 256 : (a == 255 ? 0 : 255 - a);
    const __m128i zero = _mm_setzero_si128();
    const __m128i weights =
        _mm_set_epi16(256, int16_t(wd), int16_t(wd), int16_t(wd), 256, int16_t(wd), int16_t(wd), int16_t(wd));
    const __m128i colour = _mm_unpacklo_epi8(_mm_set1_epi32(int32_t(color & 0x00FFFFFFu)), zero);
    const __m128i products = _mm_mullo_epi16(colour, _mm_set1_epi16(int16_t(ws)));
    int32_t i = 0;
    for (; i + 4 <= count; i += 4) {
        if ((i & 15) == 0)
            _mm_prefetch(reinterpret_cast<const char*>(target + i) + 2048, _MM_HINT_T0);
        __m128i* out = reinterpret_cast<__m128i*>(target + i);
        const __m128i d = _mm_loadu_si128(out);
        const __m128i lo =
            _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), weights), products), 8);
        const __m128i hi =
            _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), weights), products), 8);
        _mm_storeu_si128(out, _mm_packus_epi16(lo, hi));
    }
    for (; i < count; ++i)
        BlendPixel<BlendModeAlphaBlend>(target[i], color, a);
}

void FillRowCopyBaseline(uint32_t* target, int32_t count, uint32_t color)
{
    const __m128i c = _mm_set1_epi32(int32_t(color));
    int32_t i = 0;
    for (; i + 16 <= count; i += 16) {
        _mm_prefetch(reinterpret_cast<const char*>(target + i) + 2048, _MM_HINT_T0);
        __m128i* out = reinterpret_cast<__m128i*>(target + i);
        _mm_storeu_si128(out, c);
        _mm_storeu_si128(out + 1, c);
        _mm_storeu_si128(out + 2, c);
        _mm_storeu_si128(out + 3, c);
    }
    for (; i + 4 <= count; i += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target + i), c);
    for (; i < count; ++i)
        target[i] = color;
}

DSP_KERNEL_CELL(BlendRowAlphaBlend);
DSP_KERNEL_CELL(FillRowAlphaBlend);
DSP_KERNEL_CELL(FillRowCopy);
