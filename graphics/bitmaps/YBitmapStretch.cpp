// The bilinear scaled copy over whole rows: the column cells and weights are the same for every
// row and the row cell and weight the same along a row, so both are worked out once, and each
// source row is blended horizontally once for the destination rows that use it. The results
// equal the per-pixel sampler bit for bit.
//
// With SSE2 four channels of a pixel are blended in 16-bit lanes: the weights 255 - w and w
// keep every sum below 2^16, and the exact ends w = 0 and w = 255 (which return a pixel
// unchanged) use the weights 256 and 0, which shift back to the pixel itself.

#include "graphics/bitmaps/YBitmapSamplers.h"

#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace BitmapSamplers {

namespace {

struct ColumnCell {
    int32_t index;
    uint32_t weight;
};

#if defined(__SSE2__)

// The lane weights of one blend: (255 - w) for the first pixel's channels, w for the second's.
struct alignas(16) LaneWeights {
    uint16_t lanes[8];
};

LaneWeights WeightsFor(uint32_t w)
{
    const uint16_t first = uint16_t(w == 0 ? 256 : (w == 255 ? 0 : 255 - w));
    const uint16_t second = uint16_t(w == 0 ? 0 : (w == 255 ? 256 : w));
    return LaneWeights{{first, first, first, first, second, second, second, second}};
}

// Pixels (a, b) in the low and high half of a 16-bit lane vector, blended into 4 lanes.
inline __m128i BlendPair(__m128i pair16, __m128i weights)
{
    const __m128i products = _mm_mullo_epi16(pair16, weights);
    return _mm_srli_epi16(_mm_add_epi16(products, _mm_srli_si128(products, 8)), 8);
}

void BlendRow(const YColor* row, const ColumnCell* columns, const LaneWeights* weights, int32_t count, YColor* out)
{
    const __m128i zero = _mm_setzero_si128();
    int32_t i = 0;
    for (; i + 2 <= count; i += 2) {
        const __m128i p0 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + columns[i].index));
        const __m128i p1 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + columns[i + 1].index));
        const __m128i b0 =
            BlendPair(_mm_unpacklo_epi8(p0, zero), _mm_load_si128(reinterpret_cast<const __m128i*>(&weights[i])));
        const __m128i b1 =
            BlendPair(_mm_unpacklo_epi8(p1, zero), _mm_load_si128(reinterpret_cast<const __m128i*>(&weights[i + 1])));
        const __m128i packed = _mm_packus_epi16(_mm_unpacklo_epi64(b0, b1), zero);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), packed);
    }
    for (; i < count; ++i)
        out[i] = Lerp(row[columns[i].index], row[columns[i].index + 1], columns[i].weight);
}

void BlendRows(const YColor* top, const YColor* bottom, uint32_t v, int32_t count, YColor* out)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i wTop = _mm_set1_epi16(int16_t(255 - v));
    const __m128i wBottom = _mm_set1_epi16(int16_t(v));
    int32_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + i));
        const __m128i lo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(t, zero), wTop),
                                                        _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), wBottom)),
                                          8);
        const __m128i hi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(t, zero), wTop),
                                                        _mm_mullo_epi16(_mm_unpackhi_epi8(b, zero), wBottom)),
                                          8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
    }
    for (; i < count; ++i)
        out[i] = Lerp(top[i], bottom[i], v);
}

#else

struct LaneWeights {};

LaneWeights WeightsFor(uint32_t)
{
    return {};
}

void BlendRow(const YColor* row, const ColumnCell* columns, const LaneWeights*, int32_t count, YColor* out)
{
    for (int32_t i = 0; i < count; ++i)
        out[i] = Lerp(row[columns[i].index], row[columns[i].index + 1], columns[i].weight);
}

void BlendRows(const YColor* top, const YColor* bottom, uint32_t v, int32_t count, YColor* out)
{
    for (int32_t i = 0; i < count; ++i)
        out[i] = Lerp(top[i], bottom[i], v);
}

#endif

}  // namespace

namespace {

// The rows of the bilinear scaled copy: buffer (y) is where destination row y may be blended,
// emit (y, samples) gets the row's samples (in that buffer, or in a kept source-row blend when
// the row falls on a source row).
template <class Buffer, class Emit>
void BilinearRows(const ScaledCopyPlan& plan, const YColor* source, int32_t sourceWidth, int32_t sourceHeight,
                  Buffer&& buffer, Emit&& emit)
{
    const int32_t count = plan.dx1 - plan.dx0 + 1;
    std::vector<ColumnCell> columns(static_cast<size_t>(count));
    std::vector<LaneWeights> weights(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        const float sx = plan.SourceX(plan.dx0 + i);
        const int32_t ix = CellIndex(sx, sourceWidth);
        columns[size_t(i)] = ColumnCell{ix, WeightByte(sx - float(ix))};
        weights[size_t(i)] = WeightsFor(columns[size_t(i)].weight);
    }
    // Two blended source rows, each remembered with its row number.
    std::vector<YColor> blended(size_t(count) * 2);
    YColor* slot[2] = {blended.data(), blended.data() + count};
    int32_t slotRow[2] = {-1, -1};
    auto rowBlend = [&](int32_t r) -> const YColor* {
        for (int k = 0; k < 2; ++k)
            if (slotRow[k] == r)
                return slot[k];
        // Keep the slot that holds r - 1: it is this row's partner.
        const int k = slotRow[0] == r - 1 ? 1 : 0;
        BlendRow(source + int64_t(r) * sourceWidth, columns.data(), weights.data(), count, slot[k]);
        slotRow[k] = r;
        return slot[k];
    };
    for (int32_t y = plan.dy0; y <= plan.dy1; ++y) {
        const float sy = plan.SourceY(y);
        const int32_t iy = CellIndex(sy, sourceHeight);
        const uint32_t v = WeightByte(sy - float(iy));
        if (v == 0) {
            emit(y, rowBlend(iy));
        } else if (v == 255) {
            emit(y, rowBlend(iy + 1));
        } else {
            const YColor* top = rowBlend(iy);
            const YColor* bottom = rowBlend(iy + 1);
            YColor* out = buffer(y);
            BlendRows(top, bottom, v, count, out);
            emit(y, out);
        }
    }
}

}  // namespace

void StretchBilinearRows(const ScaledCopyPlan& plan, const YColor* source, int32_t sourceWidth, int32_t sourceHeight,
                         YColor* target, int32_t targetWidth, uint32_t colorAlpha)
{
    const int32_t count = plan.dx1 - plan.dx0 + 1;
    auto rowOf = [&](int32_t y) { return target + int64_t(y) * targetWidth + plan.dx0; };
    BilinearRows(plan, source, sourceWidth, sourceHeight, rowOf, [&](int32_t y, const YColor* samples) {
        YColor* out = rowOf(y);
        if (samples != out)
            std::copy_n(samples, count, out);
        if (colorAlpha != 255) {
            for (int32_t i = 0; i < count; ++i)
                out[i] = (out[i] & 0xFFFFFFu) | ((((out[i] >> 24) + 1) * colorAlpha) >> 8) << 24;
        }
    });
}

void VisitStretchBilinearRows(const ScaledCopyPlan& plan, const YColor* source, int32_t sourceWidth,
                              int32_t sourceHeight, BilinearRowVisit visit, void* context)
{
    const int32_t count = plan.dx1 - plan.dx0 + 1;
    std::vector<YColor> row(static_cast<size_t>(count));
    BilinearRows(
        plan, source, sourceWidth, sourceHeight, [&](int32_t) { return row.data(); },
        [&](int32_t y, const YColor* samples) { visit(context, y, samples, count); });
}

}  // namespace BitmapSamplers
