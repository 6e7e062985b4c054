// The baseline (SSE2) forms of the bilinear row kernels. Blue and red are mixed in the 16-bit
// halves of each pixel's lane, green and alpha shifted down into them, with the weights
// (255 - w, w), the ends taken as (256, 0) and (0, 256): no sum exceeds 255 * 256.

#include "graphics/bitmaps/BilinearRowKernels.h"

#include "graphics/bitmaps/YBitmapSamplers.h"

#include <emmintrin.h>

namespace {

// Each lane's low 16 bits also in its high 16 bits.
inline __m128i PairWords(__m128i w)
{
    return _mm_or_si128(w, _mm_slli_epi32(w, 16));
}

// Lerp of four pixel pairs with the weights w (one per 32-bit lane, 0 .. 255).
inline __m128i LerpFour(__m128i a, __m128i b, __m128i w)
{
    const __m128i full = _mm_set1_epi32(255);
    const __m128i evenBytes = _mm_set1_epi32(0x00FF00FF);
    const __m128i wb = _mm_sub_epi32(w, _mm_cmpeq_epi32(w, full));
    const __m128i wa = _mm_sub_epi32(_mm_sub_epi32(full, w), _mm_cmpeq_epi32(w, _mm_setzero_si128()));
    const __m128i wa2 = PairWords(wa), wb2 = PairWords(wb);
    const __m128i rb = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(a, evenBytes), wa2),
                                                    _mm_mullo_epi16(_mm_and_si128(b, evenBytes), wb2)),
                                      8);
    const __m128i ga =
        _mm_add_epi16(_mm_mullo_epi16(_mm_srli_epi16(a, 8), wa2), _mm_mullo_epi16(_mm_srli_epi16(b, 8), wb2));
    return _mm_or_si128(rb, _mm_andnot_si128(evenBytes, ga));
}

}  // namespace

void BlendBilinearColumnsBaseline(const uint32_t* row, const int32_t* index, const uint32_t* weight, int32_t count,
                                  uint32_t* out)
{
    int32_t i = 0;
    for (; i + 4 <= count; i += 4) {
        // Each cell's two pixels, then the left ones and the right ones together.
        const __m128i p0 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + index[i]));
        const __m128i p1 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + index[i + 1]));
        const __m128i p2 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + index[i + 2]));
        const __m128i p3 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + index[i + 3]));
        const __m128i t0 = _mm_unpacklo_epi32(p0, p1);  // a0 a1 b0 b1
        const __m128i t1 = _mm_unpacklo_epi32(p2, p3);  // a2 a3 b2 b3
        const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(weight + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                         LerpFour(_mm_unpacklo_epi64(t0, t1), _mm_unpackhi_epi64(t0, t1), w));
    }
    for (; i < count; ++i)
        out[i] = BitmapSamplers::Lerp(row[index[i]], row[index[i] + 1], weight[i]);
}

void BlendBilinearRowsBaseline(const uint32_t* top, const uint32_t* bottom, uint32_t w, int32_t count, uint32_t* out)
{
    const __m128i weights = _mm_set1_epi32(int32_t(w));
    int32_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), LerpFour(a, b, weights));
    }
    for (; i < count; ++i)
        out[i] = BitmapSamplers::Lerp(top[i], bottom[i], w);
}

DSP_KERNEL_CELL(BlendBilinearColumns);
DSP_KERNEL_CELL(BlendBilinearRows);
