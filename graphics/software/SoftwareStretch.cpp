// The stretched, rotated and arc blits of the software drawer, each a switch over the mode
// calling its worker (SoftwareStretch.h). "Copy" of StretchBlt and RotatedBlt is the bitmap's
// own StretchCopy and RotatedCopy, which share the workers' geometry.

#include "graphics/software/SoftwareStretch.h"

#include "graphics/bitmaps/YBitmapSamplers.h"
#include "graphics/software/BlendRowKernels.h"
#include "graphics/software/BlendRules.h"
#include "graphics/software/SoftwareGuard.h"
#include "graphics/software/YDrawerToYBitmap.h"

namespace {

// Puts the alpha in the top byte and leaves the three colour channels at 255: 0x80 gives
// 0x80FFFFFF. The cast has to come before the shift, since a uint8_t would be promoted to int and
// a value of 128 or more would reach the sign bit.
constexpr YColor GlobalAlphaColor(uint8_t alpha) noexcept
{
    return (YColor(alpha) << 24) | 0x00FFFFFFu;
}

// Refuses a source with a palette as well as one without pixels.
bool Readable(const YBitmap& source) noexcept
{
    return source.paletted == 0 && source.HasPixels();
}

// "AlphaBlend" of a bilinear stretch from a source of at least 2 x 2, a row at a time: the
// bitmaps' bilinear rows (the scaled copy's column cells and source-row blends, worked out once
// and kept) hand over each destination row's samples, the row kernel blends them. The worker's
// bytes.
void StretchAlphaBlendRows(YBitmap& target, const YRect& dest, const YBitmap& source, float sx0, float sy0, float sx1,
                           float sy1, uint8_t alpha)
{
    ScaledCopyPlan plan;
    // A false result means that no plan was made, and the call ends without drawing.
    if (!PlanScaledCopy(target.clip, dest, source.width, source.height, sx0, sy0, sx1, sy1, plan))
        return;
    // The row callback is a lambda without captures, so its state travels through the void
    // pointer. This struct lives on the stack and is valid only while the visit runs.
    struct Rows {
        YBitmap& target;
        int32_t x0;
        uint32_t alpha;
    } rows{target, plan.dx0, alpha};
    BitmapSamplers::VisitStretchBilinearRows(
        plan, source.pixels, source.width, source.height,
        [](void* context, int32_t y, const YColor* samples, int32_t count) {
            Rows& r = *static_cast<Rows*>(context);
            // The samples begin at the plan's first destination column, kept as x0, so the target
            // row is entered there and not at its start.
            BlendRowAlphaBlend(r.target.Row(y) + r.x0, samples, count, r.alpha);
        },
        &rows);
}

}  // namespace

void YDrawerToYBitmap::StretchBlt(const YRect& dest, YBitmap& source, const YRect& sourceRect, uint8_t alpha,
                                  BlendMode mode)
{
    SoftwareGuard("YDrawerToYBitmap::StretchBlt", [&] {
        YBitmap* target = DrawTarget();
        // The order matters: Readable looks at the source only after PrepareBitmap has accepted
        // it. If either one fails, or there is no target, the call leaves the target as it was.
        if (!PrepareBitmap(source) || !Readable(source) || target == nullptr)
            return;
        // The workers take source positions as float, which holds whole numbers exactly up to
        // 16,777,216.
        const float sx0 = float(sourceRect.x0), sy0 = float(sourceRect.y0);
        const float sx1 = float(sourceRect.x1), sy1 = float(sourceRect.y1);
        if (mode == BlendModeCopy) {
            target->StretchCopy(dest, source, sx0, sy0, sx1, sy1, GlobalAlphaColor(alpha), StretchFilterBilinear);
            return;
        }
        // Narrower sources go to the general worker, as the row path needs two columns and two
        // rows to blend between. So does a bitmap drawn onto itself: source rows blended earlier
        // and kept would not show pixels written in the meantime.
        if (mode == BlendModeAlphaBlend && source.width >= 2 && source.height >= 2 && &source != target) {
            StretchAlphaBlendRows(*target, dest, source, sx0, sy0, sx1, sy1, alpha);
            return;
        }
        DispatchBlendMode(mode, [&](auto rule) {
            StretchBltWorker(*target, dest, source, sx0, sy0, sx1, sy1, GlobalAlphaColor(alpha), StretchFilterBilinear,
                             rule);
        });
    });
}

// Source columns are passed as float and source rows as integers, so fractional positions are
// possible only along x. There is no branch for "Copy": it takes the worker like the other modes.
void YDrawerToYBitmap::StretchBltH(const YRect& dest, YBitmap& source, const YRect& sourceRect, uint8_t alpha,
                                   BlendMode mode)
{
    SoftwareGuard("YDrawerToYBitmap::StretchBltH", [&] {
        YBitmap* target = DrawTarget();
        if (!PrepareBitmap(source) || !Readable(source) || target == nullptr)
            return;
        DispatchBlendMode(mode, [&](auto rule) {
            StretchBltHWorker(*target, dest, source, float(sourceRect.x0), sourceRect.y0, float(sourceRect.x1),
                              sourceRect.y1, GlobalAlphaColor(alpha), rule);
        });
    });
}

// The counterpart along y: here the rows are float and the columns stay integers.
void YDrawerToYBitmap::StretchBltV(const YRect& dest, YBitmap& source, const YRect& sourceRect, uint8_t alpha,
                                   BlendMode mode)
{
    SoftwareGuard("YDrawerToYBitmap::StretchBltV", [&] {
        YBitmap* target = DrawTarget();
        if (!PrepareBitmap(source) || !Readable(source) || target == nullptr)
            return;
        DispatchBlendMode(mode, [&](auto rule) {
            StretchBltVWorker(*target, dest, source, sourceRect.x0, float(sourceRect.y0), sourceRect.x1,
                              float(sourceRect.y1), GlobalAlphaColor(alpha), rule);
        });
    });
}

void YDrawerToYBitmap::RotatedBlt(const YRect& dest, YBitmap& source, const YRect& sourceRect, float angle,
                                  uint8_t alpha, BlendMode mode)
{
    SoftwareGuard("YDrawerToYBitmap::RotatedBlt", [&] {
        YBitmap* target = DrawTarget();
        if (!PrepareBitmap(source) || !Readable(source) || target == nullptr)
            return;
        const float sx0 = float(sourceRect.x0), sy0 = float(sourceRect.y0);
        const float sx1 = float(sourceRect.x1), sy1 = float(sourceRect.y1);
        // "Copy" leaves before the dispatch, as in StretchBlt, but "AlphaBlend" has no row path
        // here and is blended by the worker.
        if (mode == BlendModeCopy) {
            target->RotatedCopy(dest, source, sx0, sy0, sx1, sy1, angle, GlobalAlphaColor(alpha));
            return;
        }
        DispatchBlendMode(mode, [&](auto rule) {
            RotatedBltWorker(*target, dest, source, sx0, sy0, sx1, sy1, angle, GlobalAlphaColor(alpha), rule);
        });
    });
}

// Both angles go to the worker unchanged, neither ordered nor brought into a range here. The
// source corners are all float, and every mode, "Copy" included, goes through the dispatch.
void YDrawerToYBitmap::StretchBltArc(const YRect& dest, YBitmap& source, const YRect& sourceRect, double angle1,
                                     double angle2, uint8_t alpha, BlendMode mode)
{
    SoftwareGuard("YDrawerToYBitmap::StretchBltArc", [&] {
        YBitmap* target = DrawTarget();
        if (!PrepareBitmap(source) || !Readable(source) || target == nullptr)
            return;
        DispatchBlendMode(mode, [&](auto rule) {
            StretchBltArcWorker(*target, dest, source, float(sourceRect.x0), float(sourceRect.y0), float(sourceRect.x1),
                                float(sourceRect.y1), angle1, angle2, GlobalAlphaColor(alpha), rule);
        });
    });
}
