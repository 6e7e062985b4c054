// The AVX2 forms of the bilinear row kernels: the baseline's lanes (BilinearRowKernels.cpp)
// eight pixels at a time.

#include "dsp/KernelTarget.h"
#include "graphics/bitmaps/BilinearRowKernels.h"
#include "graphics/bitmaps/YBitmapSamplers.h"

#include <immintrin.h>

namespace {

// Lerp of eight pixel pairs with the weights w (one per 32-bit lane, 0 .. 255).
DSP_AVX2 inline __m256i LerpEight(__m256i a, __m256i b, __m256i w)
{
    const __m256i full = _mm256_set1_epi32(255);
    const __m256i evenBytes = _mm256_set1_epi32(0x00FF00FF);
    // Copies the low 16 bits of each 32-bit lane into its high 16 bits.
    const __m256i pairWords = _mm256_setr_epi8(0, 1, 0, 1, 4, 5, 4, 5, 8, 9, 8, 9, 12, 13, 12, 13, 0, 1, 0, 1, 4, 5, 4,
                                               5, 8, 9, 8, 9, 12, 13, 12, 13);
    const __m256i wb = _mm256_sub_epi32(w, _mm256_cmpeq_epi32(w, full));
    const __m256i wa = _mm256_sub_epi32(_mm256_sub_epi32(full, w), _mm256_cmpeq_epi32(w, _mm256_setzero_si256()));
    const __m256i wa2 = _mm256_shuffle_epi8(wa, pairWords), wb2 = _mm256_shuffle_epi8(wb, pairWords);
    const __m256i rb = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(a, evenBytes), wa2),
                                                          _mm256_mullo_epi16(_mm256_and_si256(b, evenBytes), wb2)),
                                         8);
    const __m256i ga = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_srli_epi16(a, 8), wa2),
                                        _mm256_mullo_epi16(_mm256_srli_epi16(b, 8), wb2));
    return _mm256_or_si256(rb, _mm256_andnot_si256(evenBytes, ga));
}

}  // namespace

DSP_AVX2 void BlendBilinearColumnsAvx2(const uint32_t* row, const int32_t* index, const uint32_t* weight, int32_t count,
                                       uint32_t* out)
{
    // Each cell's two pixels are one 64-bit load (gathers are slow where the processor's gather
    // mitigation is on), regrouped into the left pixels and the right pixels.
    auto pair = [row](int32_t cell) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + cell)); };
    int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m128i t0 = _mm_unpacklo_epi32(pair(index[i]), pair(index[i + 1]));      // a0 a1 b0 b1
        const __m128i t1 = _mm_unpacklo_epi32(pair(index[i + 2]), pair(index[i + 3]));  // a2 a3 b2 b3
        const __m128i t2 = _mm_unpacklo_epi32(pair(index[i + 4]), pair(index[i + 5]));
        const __m128i t3 = _mm_unpacklo_epi32(pair(index[i + 6]), pair(index[i + 7]));
        const __m256i a = _mm256_set_m128i(_mm_unpacklo_epi64(t2, t3), _mm_unpacklo_epi64(t0, t1));
        const __m256i b = _mm256_set_m128i(_mm_unpackhi_epi64(t2, t3), _mm_unpackhi_epi64(t0, t1));
        const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weight + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), LerpEight(a, b, w));
    }
    for (; i < count; ++i)
        out[i] = BitmapSamplers::Lerp(row[index[i]], row[index[i] + 1], weight[i]);
}

DSP_AVX2 void BlendBilinearRowsAvx2(const uint32_t* top, const uint32_t* bottom, uint32_t w, int32_t count,
                                    uint32_t* out)
{
    const __m256i weights = _mm256_set1_epi32(int32_t(w));
    int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(top + i));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bottom + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), LerpEight(a, b, weights));
    }
    for (; i < count; ++i)
        out[i] = BitmapSamplers::Lerp(top[i], bottom[i], w);
}
