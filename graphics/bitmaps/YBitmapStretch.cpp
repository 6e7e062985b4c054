// The bilinear scaled copy over whole rows: the column cells and weights are the same for every
// row and the row cell and weight the same along a row, so both are worked out once, and each
// source row is blended horizontally once for the destination rows that use it. The results
// equal the per-pixel sampler bit for bit.

#include "graphics/bitmaps/YBitmapSamplers.h"

#include <cstdlib>
#include <new>
#include <vector>

namespace BitmapSamplers {

namespace {

struct ColumnCell {
    int32_t index;
    uint32_t weight;
};

void BlendRow(const YColor* row, const ColumnCell* columns, int32_t count, YColor* out)
{
    for (int32_t i = 0; i < count; ++i)
        out[i] = Lerp(row[columns[i].index], row[columns[i].index + 1], columns[i].weight);
}

}  // namespace

void StretchBilinearRows(const ScaledCopyPlan& plan, const YColor* source, int32_t sourceWidth, int32_t sourceHeight,
                         YColor* target, int32_t targetWidth, uint32_t colorAlpha)
{
    const int32_t count = plan.dx1 - plan.dx0 + 1;
    std::vector<ColumnCell> columns(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        const float sx = plan.SourceX(plan.dx0 + i);
        const int32_t ix = CellIndex(sx, sourceWidth);
        columns[size_t(i)] = ColumnCell{ix, WeightByte(sx - float(ix))};
    }
    // Two blended source rows, each remembered with its row number.
    std::vector<YColor> blended(size_t(count) * 2);
    YColor* slot[2] = {blended.data(), blended.data() + count};
    int32_t slotRow[2] = {-1, -1};
    auto rowBlend = [&](int32_t r) -> const YColor* {
        for (int k = 0; k < 2; ++k)
            if (slotRow[k] == r)
                return slot[k];
        // Replace the slot that holds neither r - 1 (the next row's top) nor anything newer.
        const int k = slotRow[0] == r - 1 ? 1 : 0;
        BlendRow(source + int64_t(r) * sourceWidth, columns.data(), count, slot[k]);
        slotRow[k] = r;
        return slot[k];
    };
    for (int32_t y = plan.dy0; y <= plan.dy1; ++y) {
        const float sy = plan.SourceY(y);
        const int32_t iy = CellIndex(sy, sourceHeight);
        const uint32_t v = WeightByte(sy - float(iy));
        YColor* out = target + int64_t(y) * targetWidth + plan.dx0;
        const YColor* top = v == 255 ? nullptr : rowBlend(iy);
        const YColor* bottom = v == 0 ? nullptr : rowBlend(iy + 1);
        if (bottom == nullptr) {
            for (int32_t i = 0; i < count; ++i)
                out[i] = top[i];
        } else if (top == nullptr) {
            for (int32_t i = 0; i < count; ++i)
                out[i] = bottom[i];
        } else {
            for (int32_t i = 0; i < count; ++i)
                out[i] = Lerp(top[i], bottom[i], v);
        }
        if (colorAlpha != 255) {
            for (int32_t i = 0; i < count; ++i)
                out[i] = (out[i] & 0xFFFFFFu) | ((((out[i] >> 24) + 1) * colorAlpha) >> 8) << 24;
        }
    }
}

}  // namespace BitmapSamplers
