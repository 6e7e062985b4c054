#pragma once
// The workers of the 1:1 blits of the software drawer, one algorithm each, instantiated per
// blend mode through the pixel rule (BlendRules.h: PixelRule<M>, or a test's recording rule):
// - rule.Blend (target, x, y, alphaColor, sample): one sampled source pixel with the global alpha;
// - rule.Paint (target, x, y, color, coverage): the colour with one coverage byte.
// Every worker clips against the target's clip rectangle and reads only inside its source;
// pixels are visited row by row from the top, each row left to right, each once.

#include "graphics/base/DrawingTypes.h"
#include "graphics/bitmaps/YAlphaMask.h"
#include "graphics/bitmaps/YBitmap.h"

#include <algorithm>
#include <cstdint>

// Repeats the tile over dest from the anchor (the destination's unclipped top-left corner):
// pixel (x, y) shows tile pixel ((x - anchor.x) mod tw, (y - anchor.y) mod th). The tile is first
// cut to the source bitmap; an empty tile draws nothing.
template <class Rule>
void PatBltWorker(YBitmap& target, YRect dest, const YBitmap& source, YRect tile, YColor alphaColor, YPoint anchor,
                  const Rule& rule)
{
    tile.x0 = std::max(tile.x0, 0);
    tile.y0 = std::max(tile.y0, 0);
    tile.x1 = std::min(tile.x1, source.width - 1);
    tile.y1 = std::min(tile.y1, source.height - 1);
    if (tile.IsEmpty() || target.ClipRect(dest))
        return;
    const int64_t tw = int64_t(tile.x1) - tile.x0 + 1;
    const int64_t th = int64_t(tile.y1) - tile.y0 + 1;
    // Clipping moves the corner only right and down, so the differences are never negative.
    const int32_t startColumn = tile.x0 + int32_t((int64_t(dest.x0) - anchor.x) % tw);
    int32_t row = tile.y0 + int32_t((int64_t(dest.y0) - anchor.y) % th);
    for (int32_t y = dest.y0; y <= dest.y1; ++y) {
        if (row > tile.y1)
            row = tile.y0;
        const YColor* sourceRow = source.Row(row);
        int32_t column = startColumn;
        for (int32_t x = dest.x0; x <= dest.x1; ++x) {
            rule.Blend(target, x, y, alphaColor, sourceRow[column]);
            column = column == tile.x1 ? tile.x0 : column + 1;
        }
        ++row;
    }
}

// Copies the source from the source point at 1:1 into dest (ClipBlit), each pixel by the rule.
template <class Rule>
void BitBltWorker(YBitmap& target, YRect dest, const YBitmap& source, YPoint sourcePoint, YColor alphaColor,
                  const Rule& rule)
{
    if (target.ClipBlit(dest, source, sourcePoint))
        return;
    for (int32_t y = dest.y0; y <= dest.y1; ++y) {
        const YColor* sourceRow = source.Row(sourcePoint.y + (y - dest.y0)) + sourcePoint.x - dest.x0;
        for (int32_t x = dest.x0; x <= dest.x1; ++x)
            rule.Blend(target, x, y, alphaColor, sourceRow[x]);
    }
}

// Paints the colour through the mask from the mask point into dest (ClipBlit). Without a span
// list every pixel of the clipped rectangle takes the rule, coverage 0 included; with one only
// the pixels inside its spans (spans outside the clipped part, or out of order, are skipped).
template <class Rule>
void AlphaMaskWorker(YBitmap& target, YRect dest, const YAlphaMask& mask, YPoint maskPoint, YColor color,
                     const Rule& rule)
{
    if (target.ClipBlit(dest, mask, maskPoint))
        return;
    const YMaskSpanList* list = mask.spanList;
    if (list == nullptr || list->spans == nullptr) {
        for (int32_t y = dest.y0; y <= dest.y1; ++y) {
            const uint8_t* maskRow = mask.Row(maskPoint.y + (y - dest.y0)) + maskPoint.x - dest.x0;
            for (int32_t x = dest.x0; x <= dest.x1; ++x)
                rule.Paint(target, x, y, color, maskRow[x]);
        }
        return;
    }
    const int32_t lastRow = maskPoint.y + (dest.y1 - dest.y0);
    const int32_t lastColumn = maskPoint.x + (dest.x1 - dest.x0);
    const int32_t ox = dest.x0 - maskPoint.x;
    const int32_t oy = dest.y0 - maskPoint.y;
    int32_t i = 0;
    while (i < list->count && list->spans[i].row < maskPoint.y)
        ++i;
    for (; i < list->count; ++i) {
        const YMaskSpan& span = list->spans[i];
        if (span.row > lastRow)
            break;
        if (span.row < maskPoint.y)
            continue;
        const int32_t c0 = std::max(span.first, maskPoint.x);
        const int32_t c1 = std::min(span.last, lastColumn);
        const uint8_t* maskRow = mask.Row(span.row);
        for (int32_t c = c0; c <= c1; ++c)
            rule.Paint(target, ox + c, oy + span.row, color, maskRow[c]);
    }
}
