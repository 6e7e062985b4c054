// The stretched, rotated and arc blits of the software drawer, each a switch over the mode
// calling its worker (SoftwareStretch.h). "Copy" of StretchBlt and RotatedBlt is the bitmap's
// own StretchCopy and RotatedCopy, which share the workers' geometry.

#include "graphics/software/SoftwareStretch.h"

#include "graphics/software/BlendRules.h"
#include "graphics/software/SoftwareGuard.h"
#include "graphics/software/YDrawerToYBitmap.h"

namespace {

constexpr YColor GlobalAlphaColor(uint8_t alpha) noexcept
{
    return (YColor(alpha) << 24) | 0x00FFFFFFu;
}

bool Readable(const YBitmap& source) noexcept
{
    return source.paletted == 0 && source.HasPixels();
}

}  // namespace

void YDrawerToYBitmap::StretchBlt(const YRect& dest, YBitmap& source, const YRect& sourceRect, uint8_t alpha,
                                  int32_t mode)
{
    SoftwareGuard("YDrawerToYBitmap::StretchBlt", [&] {
        YBitmap* target = DrawTarget();
        if (!PrepareBitmap(source) || !Readable(source) || target == nullptr)
            return;
        const float sx0 = float(sourceRect.x0), sy0 = float(sourceRect.y0);
        const float sx1 = float(sourceRect.x1), sy1 = float(sourceRect.y1);
        if (mode == BlendModeCopy) {
            target->StretchCopy(dest, source, sx0, sy0, sx1, sy1, GlobalAlphaColor(alpha), StretchFilterBilinear);
            return;
        }
        DispatchBlendMode(mode, [&](auto rule) {
            StretchBltWorker(*target, dest, source, sx0, sy0, sx1, sy1, GlobalAlphaColor(alpha), StretchFilterBilinear,
                             rule);
        });
    });
}

void YDrawerToYBitmap::StretchBltH(const YRect& dest, YBitmap& source, const YRect& sourceRect, uint8_t alpha,
                                   int32_t mode)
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

void YDrawerToYBitmap::StretchBltV(const YRect& dest, YBitmap& source, const YRect& sourceRect, uint8_t alpha,
                                   int32_t mode)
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
                                  uint8_t alpha, int32_t mode)
{
    SoftwareGuard("YDrawerToYBitmap::RotatedBlt", [&] {
        YBitmap* target = DrawTarget();
        if (!PrepareBitmap(source) || !Readable(source) || target == nullptr)
            return;
        const float sx0 = float(sourceRect.x0), sy0 = float(sourceRect.y0);
        const float sx1 = float(sourceRect.x1), sy1 = float(sourceRect.y1);
        if (mode == BlendModeCopy) {
            target->RotatedCopy(dest, source, sx0, sy0, sx1, sy1, angle, GlobalAlphaColor(alpha));
            return;
        }
        DispatchBlendMode(mode, [&](auto rule) {
            RotatedBltWorker(*target, dest, source, sx0, sy0, sx1, sy1, angle, GlobalAlphaColor(alpha), rule);
        });
    });
}

void YDrawerToYBitmap::StretchBltArc(const YRect& dest, YBitmap& source, const YRect& sourceRect, double angle1,
                                     double angle2, uint8_t alpha, int32_t mode)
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
