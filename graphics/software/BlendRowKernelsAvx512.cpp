// The AVX-512 forms of the "AlphaBlend" row kernel and the fill: the AVX2 forms' lanes
// (BlendRowKernelsAvx2.cpp) sixteen pixels at a time, the row's ends through masked loads and
// stores. The blend needs AVX512BW besides the AVX512F of instruction-set level 9, and hands the
// row to the AVX2 form without it; the fill needs AVX512F only.

#include "dsp/KernelTarget.h"
#include "graphics/software/BlendRowKernels.h"

// GCC 12's AVX-512 headers fill unused lanes from a self-initialised variable, which its
// uninitialised-use warning flags wherever the intrinsics are inlined.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif
#include <immintrin.h>

#include <cstdint>

namespace {

// (s * ws + d * wd) >> 8 per channel of sixteen pixels, the alpha bytes kept from d.
DSP_AVX512 inline __m512i MixSixteen(__m512i s, __m512i d, uint32_t globalAlpha)
{
    const __m512i one = _mm512_set1_epi32(1);
    const __m512i full = _mm512_set1_epi32(255);
    const __m512i evenBytes = _mm512_set1_epi32(0x00FF00FF);
    const __m512i pairWords = _mm512_set4_epi32(0x0D0C0D0C, 0x09080908, 0x05040504, 0x01000100);
    // a = ((A + 1) * g) >> 8, which at g = 255 is A; the product fits 16 bits.
    const __m512i alpha = _mm512_srli_epi32(s, 24);
    const __m512i a =
        globalAlpha == 255
            ? alpha
            : _mm512_srli_epi32(
                  _mm512_mullo_epi16(_mm512_add_epi32(alpha, one), _mm512_set1_epi32(int32_t(globalAlpha))), 8);
    const __m512i ws = _mm512_mask_add_epi32(a, _mm512_cmpeq_epi32_mask(a, full), a, one);  // 256 at a = 255
    const __m512i rest = _mm512_sub_epi32(full, a);
    const __m512i wd = _mm512_mask_add_epi32(rest, _mm512_cmpeq_epi32_mask(a, _mm512_setzero_si512()), rest, one);
    const __m512i rb = _mm512_srli_epi16(
        _mm512_add_epi16(_mm512_mullo_epi16(_mm512_and_si512(s, evenBytes), _mm512_shuffle_epi8(ws, pairWords)),
                         _mm512_mullo_epi16(_mm512_and_si512(d, evenBytes), _mm512_shuffle_epi8(wd, pairWords))),
        8);
    const __m512i ga = _mm512_add_epi16(
        _mm512_mullo_epi16(_mm512_srli_epi16(s, 8), ws),
        _mm512_mullo_epi16(_mm512_srli_epi16(d, 8), _mm512_or_si512(wd, _mm512_set1_epi32(256 << 16))));
    return _mm512_or_si512(rb, _mm512_and_si512(ga, _mm512_set1_epi32(int32_t(0xFF00FF00u))));
}

}  // namespace

DSP_AVX512 void BlendRowAlphaBlendAvx512(uint32_t* target, const uint32_t* source, int32_t count, uint32_t globalAlpha)
{
    static const bool byteAndWord = __builtin_cpu_supports("avx512bw");
    if (!byteAndWord) {
        BlendRowAlphaBlendAvx2(target, source, count, globalAlpha);
        return;
    }
    int32_t i = 0;
    for (; i + 16 <= count; i += 16) {
        _mm_prefetch(reinterpret_cast<const char*>(source + i) + 2048, _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char*>(target + i) + 2048, _MM_HINT_T0);
        const __m512i s = _mm512_loadu_si512(source + i);
        const __m512i d = _mm512_loadu_si512(target + i);
        _mm512_storeu_si512(target + i, MixSixteen(s, d, globalAlpha));
    }
    if (i < count) {
        const __mmask16 rest = __mmask16((1u << (count - i)) - 1);
        const __m512i s = _mm512_maskz_loadu_epi32(rest, source + i);
        const __m512i d = _mm512_maskz_loadu_epi32(rest, target + i);
        _mm512_mask_storeu_epi32(target + i, rest, MixSixteen(s, d, globalAlpha));
    }
}

DSP_AVX512 void FillRowCopyAvx512(uint32_t* target, int32_t count, uint32_t color)
{
    if (count <= 0)
        return;
    const __m512i c = _mm512_set1_epi32(int32_t(color));
    int32_t i = 0;
    // Up to the first 64-byte boundary through a masked store, then whole cache lines.
    const int32_t lead = int32_t((64 - (reinterpret_cast<uintptr_t>(target) & 63)) & 63) / 4;
    if (lead > 0) {
        const int32_t n = lead < count ? lead : count;
        _mm512_mask_storeu_epi32(target, __mmask16((1u << n) - 1), c);
        i = n;
    }
    for (; i + 64 <= count; i += 64) {
        _mm_prefetch(reinterpret_cast<const char*>(target + i) + 2048, _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char*>(target + i) + 2048 + 64, _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char*>(target + i) + 2048 + 128, _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char*>(target + i) + 2048 + 192, _MM_HINT_T0);
        _mm512_store_si512(target + i, c);
        _mm512_store_si512(target + i + 16, c);
        _mm512_store_si512(target + i + 32, c);
        _mm512_store_si512(target + i + 48, c);
    }
    for (; i + 16 <= count; i += 16)
        _mm512_store_si512(target + i, c);
    if (i < count)
        _mm512_mask_storeu_epi32(target + i, __mmask16((1u << (count - i)) - 1), c);
}
