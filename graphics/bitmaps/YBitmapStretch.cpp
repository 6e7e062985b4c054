// The bilinear scaled copy over whole rows: the column cells and weights are the same for every
// row and the row cell and weight the same along a row, so both are worked out once, and each
// source row is blended horizontally once for the destination rows that use it. The results
// equal the per-pixel sampler bit for bit. The blends across and down are the row kernels of
// BilinearRowKernels.h.

#include "graphics/bitmaps/YBitmapSamplers.h"

#include "graphics/bitmaps/BilinearRowKernels.h"

#include <algorithm>
#include <vector>

namespace BitmapSamplers {

namespace {

// The rows of the bilinear scaled copy: buffer (y) is where destination row y may be blended,
// emit (y, samples) gets the row's samples (in that buffer, or in a kept source-row blend when
// the row falls on a source row).
template <class Buffer, class Emit>
void BilinearRows(const ScaledCopyPlan& plan, const YColor* source, int32_t sourceWidth, int32_t sourceHeight,
                  Buffer&& buffer, Emit&& emit)
{
    const int32_t count = plan.dx1 - plan.dx0 + 1;
    std::vector<int32_t> cells(static_cast<size_t>(count));
    std::vector<uint32_t> weights(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        const float sx = plan.SourceX(plan.dx0 + i);
        const int32_t ix = CellIndex(sx, sourceWidth);
        cells[size_t(i)] = ix;
        weights[size_t(i)] = WeightByte(sx - float(ix));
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
        BlendBilinearColumns(source + int64_t(r) * sourceWidth, cells.data(), weights.data(), count, slot[k]);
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
            BlendBilinearRows(top, bottom, v, count, out);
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
