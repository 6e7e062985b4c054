// The 1:1 blits and the text of the software drawer: PatBlt, BitBlt, AlphaMask and
// AlignedTextOutDirect, each a switch over the mode calling its worker (SoftwareBlits.h).

#include "graphics/software/SoftwareBlits.h"

#include "graphics/fonts/TextLayout.h"
#include "graphics/fonts/YFont.h"
#include "graphics/software/BlendRowKernels.h"
#include "graphics/software/BlendRules.h"
#include "graphics/software/SoftwareGuard.h"
#include "graphics/software/YDrawerToYBitmap.h"

#include <climits>

namespace {

constexpr YColor GlobalAlphaColor(uint8_t alpha) noexcept
{
    // The alpha lands in the top byte above a white colour: 128 gives 0x80FFFFFF. The cast to
    // YColor has to come before the shift, since a uint8_t alone is promoted to int, where 128 <<
    // 24 does not fit.
    return (YColor(alpha) << 24) | 0x00FFFFFFu;
}

// A source the blits can read: 32-bit with pixels.
bool Readable(const YBitmap& source) noexcept
{
    return source.paletted == 0 && source.HasPixels();
}

}  // namespace

void YDrawerToYBitmap::PatBlt(const YRect& dest, YBitmap& source, const YRect& sourceRect, uint8_t alpha,
                              BlendMode mode)
{
    SoftwareGuard("YDrawerToYBitmap::PatBlt", [&] {
        // Readable is asked after PrepareBitmap, so it judges the bitmap as that call left it.
        if (!PrepareBitmap(source) || !Readable(source))
            return;
        YBitmap* target = DrawTarget();
        if (target == nullptr)
            return;
        // The worker clips its own copy of dest, so the unclipped corner travels separately to
        // keep the tile in step. With dest.x0 = -3 clipped to 0 and a tile 5 wide, the first
        // painted column is tile column 3.
        const YPoint anchor{dest.x0, dest.y0};
        DispatchBlendMode(mode, [&](auto rule) {
            PatBltWorker(*target, dest, source, sourceRect, GlobalAlphaColor(alpha), anchor, rule);
        });
    });
}

void YDrawerToYBitmap::BitBlt(YRect& dest, YBitmap& source, const YPoint& sourcePosition, uint8_t alpha, BlendMode mode)
{
    SoftwareGuard("YDrawerToYBitmap::BitBlt", [&] {
        YBitmap* target = DrawTarget();
        // Copy branches off before any rule or PrepareBitmap; CopyRect is given no alpha, so 0 and
        // 255 have the same result.
        if (mode == BlendModeCopy) {
            if (target != nullptr && Readable(source))
                target->CopyRect(dest, source, sourcePosition);
            return;
        }
        if (!PrepareBitmap(source) || !Readable(source) || target == nullptr)
            return;
        if (mode == BlendModeAlphaBlend && &source != target) {
            // The worker's clipping and bytes, a row kernel at a time (a blit of the target onto
            // itself keeps the worker's pixel order).
            YRect d = dest;
            // ClipBlit moves both the rectangle and the source point, so it works on copies and
            // the caller's dest stays as it was.
            YPoint s = sourcePosition;
            if (target->ClipBlit(d, source, s))
                return;
            // Both corners belong to the rectangle, hence the + 1: columns 2 to 6 are 5 pixels.
            int32_t width = d.x1 - d.x0 + 1;
            int32_t rows = d.y1 - d.y0 + 1;
            // Whole rows of two bitmaps of one width follow each other in memory: one call.
            if (width == target->width && width == source.width && int64_t(width) * rows <= INT32_MAX) {
                width *= rows;
                rows = 1;
            }
            for (int32_t k = 0; k < rows; ++k)
                BlendRowAlphaBlend(target->Row(d.y0 + k) + d.x0, source.Row(s.y + k) + s.x, width, alpha);
            return;
        }
        DispatchBlendMode(mode, [&](auto rule) {
            BitBltWorker(*target, dest, source, sourcePosition, GlobalAlphaColor(alpha), rule);
        });
    });
}

void YDrawerToYBitmap::AlphaMask(YRect& dest, YAlphaMask& mask, const YPoint& maskPosition, YColor color,
                                 BlendMode mode)
{
    SoftwareGuard("YDrawerToYBitmap::AlphaMask", [&] {
        YBitmap* target = DrawTarget();
        if (target == nullptr || !mask.HasPixels())
            return;
        DispatchBlendMode(mode, [&](auto rule) { AlphaMaskWorker(*target, dest, mask, maskPosition, color, rule); });
    });
}

int32_t YDrawerToYBitmap::AlignedTextOutDirect(YFont& font, const YRect& rect, const YString& text,
                                               TextLayout layoutFlags, YColor color, BlendMode mode)
{
    if (font.face == nullptr)
        return 0;
    // Declared outside the lambda, so the early return below still yields 0.
    int32_t glyphs = 0;
    SoftwareGuard("YDrawerToYBitmap::AlignedTextOut", [&] {
        YBitmap* target = DrawTarget();
        if (target == nullptr)
            return;
        DispatchBlendMode(mode, [&](auto rule) {
            // The layout is built inside the dispatched lambda, so a mode without a rule lays out
            // no text and the count stays 0.
            PlainTextSource source(text, &font);
            YTextLayout layout(source, rect, layoutFlags);
            LayoutItem item;
            while (layout.NextGlyph(item)) {
                // Items such as spaces carry no pixels; they are neither painted nor counted.
                if (item.mask == nullptr || !item.mask->HasPixels())
                    continue;
                const YAlphaMask& glyph = *item.mask;
                // The last column is inclusive: a glyph 9 wide at x 20 ends at 28. The sum is
                // 64-bit because it can pass INT32_MAX before the - 1.
                const YRect box{item.glyphX, item.glyphY, int32_t(int64_t(item.glyphX) + glyph.width - 1),
                                int32_t(int64_t(item.glyphY) + glyph.height - 1)};
                AlphaMaskWorker(*target, box, glyph, YPoint{0, 0}, color, rule);
                // Counts the glyph even if clipping left nothing of it, as the worker reports
                // nothing back.
                ++glyphs;
            }
        });
    });
    return glyphs;
}
