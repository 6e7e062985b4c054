// The alpha-mask operations that text rendering needs: adding one mask into another, adding the
// glyphs of a layout, and the quarter turns of rotated text.

#include <algorithm>
#include <cstring>

#include "graphics/bitmaps/YAlphaMask.h"
#include "graphics/fonts/TextLayout.h"

// Clips everything up front, then adds row by row, so the inner loop needs no bounds checks.
// Rectangle corners are inclusive. With dest.x0 = -3, clip.x0 = 0 and a source 10 wide read from
// column 0, x0 becomes 0, sx becomes 3 and x1 is at most 6.
void YAlphaMask::AddMask(const YRect& dest, const YAlphaMask& source, const YPoint& sourcePoint, uint8_t intensity,
                         bool invert)
{
    if (!coverage || !source.coverage)
        return;
    // Clip to this mask's clip rectangle and to the source's size, moving the source point along.
    int64_t x0 = dest.x0, y0 = dest.y0, x1 = dest.x1, y1 = dest.y1;
    int64_t sx = sourcePoint.x, sy = sourcePoint.y;
    if (x0 < clip.x0) {
        sx += clip.x0 - x0;
        x0 = clip.x0;
    }
    if (y0 < clip.y0) {
        sy += clip.y0 - y0;
        y0 = clip.y0;
    }
    // A negative source point lies outside the source, so the destination start moves in by the
    // same amount: sx = -2 shifts x0 right by 2.
    if (sx < 0) {
        x0 -= sx;
        sx = 0;
    }
    if (sy < 0) {
        y0 -= sy;
        sy = 0;
    }
    x1 = std::min<int64_t>({x1, clip.x1, x0 + (source.width - sx) - 1});
    y1 = std::min<int64_t>({y1, clip.y1, y0 + (source.height - sy) - 1});
    if (x1 < x0 || y1 < y0)
        return;
    // With the shift by 8, intensity 255 gives factor 256 and keeps values unchanged, 128 turns
    // 255 into 128, and 0 adds nothing.
    const int32_t factor = intensity + 1;
    auto addRow = [&](int64_t y, int64_t first, int64_t last) {
        uint8_t* d = coverage + y * width;
        // Offset by -x0 so that the destination column x indexes both rows.
        const uint8_t* s = source.coverage + (sy + (y - y0)) * source.width + sx - x0;
        for (int64_t x = first; x <= last; ++x) {
            const int32_t value = invert ? 255 - s[x] : s[x];
            d[x] = static_cast<uint8_t>(std::min(255, d[x] + ((value * factor) >> 8)));
        }
    };
    // Spans let the empty stretches be skipped. Inverting would turn those gaps into full
    // coverage, so an inverted source takes whole rows. Both loops below rely on the spans being
    // ordered by row.
    if (source.spanList && !invert) {
        const YMaskSpanList& list = *source.spanList;
        const int64_t firstRow = sy, lastRow = sy + (y1 - y0);
        int32_t i = 0;
        while (i < list.count && list.spans[i].row < firstRow)
            ++i;
        for (; i < list.count && list.spans[i].row <= lastRow; ++i) {
            const YMaskSpan& span = list.spans[i];
            const int64_t first = std::max<int64_t>(x0, x0 + span.first - sx);
            const int64_t last = std::min<int64_t>(x1, x0 + span.last - sx);
            if (first <= last)
                addRow(y0 + (span.row - sy), first, last);
        }
    } else {
        for (int64_t y = y0; y <= y1; ++y)
            addRow(y, x0, x1);
    }
    SetModified();
}

void YAlphaMask::DrawTextLayout(YTextLayout& layout, uint8_t intensity)
{
    LayoutItem item;
    while (layout.NextGlyph(item)) {
        if (!item.mask)
            continue;
        const YAlphaMask& glyph = *item.mask;
        AddMask(YRect{item.glyphX, item.glyphY, item.glyphX + glyph.width - 1, item.glyphY + glyph.height - 1}, glyph,
                YPoint{0, 0}, intensity, false);
    }
}

// Source (x, y) goes to column h - 1 - y, row x. In a 3 by 2 mask, (0, 0) lands at column 1, row
// 0, the top right.
void YAlphaMask::RotateClockwise(YAlphaMask& target) const
{
    const int32_t w = width, h = height;
    target.SetSize(h, w);
    if (!target.coverage || !coverage)
        return;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            target.coverage[int64_t(x) * h + (h - 1 - y)] = coverage[int64_t(y) * w + x];
    target.SetModified();
}

// Source (x, y) goes to column y, row w - 1 - x. In a 3 by 2 mask, (0, 0) lands at column 0, row
// 2, the bottom left.
void YAlphaMask::RotateCounterClockwise(YAlphaMask& target) const
{
    const int32_t w = width, h = height;
    target.SetSize(h, w);
    if (!target.coverage || !coverage)
        return;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            target.coverage[int64_t(w - 1 - x) * h + y] = coverage[int64_t(y) * w + x];
    target.SetModified();
}
