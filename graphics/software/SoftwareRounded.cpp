// The circle and rounded-rectangle operations of the software drawer.
#include "graphics/bitmaps/YBitmap.h"
#include "graphics/software/BlendRowKernels.h"
#include "graphics/software/BlendRules.h"
#include "graphics/software/SoftwareCircles.h"
#include "graphics/software/SoftwareGuard.h"
#include "graphics/software/SoftwareRoundRect.h"
#include "graphics/software/YDrawerToYBitmap.h"

#include <utility>

// Walks the outline within the target's clip and blends each pixel with its coverage. Nothing is
// painted when DrawTarget gives no bitmap.
void YDrawerToYBitmap::Circle(const YPoint& centre, int32_t radius, YColor color, BlendMode mode)
{
    SoftwareGuard("YDrawerToYBitmap::Circle", [&] {
        YBitmap* target = DrawTarget();
        if (target == nullptr) {
            return;
        }
        // The mode is resolved once, outside the pixel loop; the generic lambda receives the
        // matching rule and the walk runs with it.
        DispatchBlendMode(mode, [&](auto rule) {
            WalkCircleOutline(target->clip, centre.x, centre.y, radius, [&](int32_t x, int32_t y, int32_t coverage) {
                rule.Paint(*target, x, y, color, uint8_t(coverage));
            });
        });
    });
}

// Follows the same path as Circle, but with the filled disc's walk.
void YDrawerToYBitmap::FillCircle(const YPoint& centre, int32_t radius, YColor color, BlendMode mode)
{
    SoftwareGuard("YDrawerToYBitmap::FillCircle", [&] {
        YBitmap* target = DrawTarget();
        if (target == nullptr) {
            return;
        }
        DispatchBlendMode(mode, [&](auto rule) {
            WalkDisc(target->clip, centre.x, centre.y, radius, [&](int32_t x, int32_t y, int32_t coverage) {
                rule.Paint(*target, x, y, color, uint8_t(coverage));
            });
        });
    });
}

// Fills the shape, sending edge pixels through the blend rule and full runs through a row kernel
// where the mode has one. The caller's rectangle comes back with ordered corners.
void YDrawerToYBitmap::FillRoundRectangle(YRect& rect, int32_t radius, YColor color, BlendMode mode)
{
    // The walk paints nothing for reversed corners, so they are swapped first. This happens before
    // the target is looked up, so the caller sees ordered corners even when nothing is drawn.
    if (rect.x0 > rect.x1) {
        std::swap(rect.x0, rect.x1);
    }
    if (rect.y0 > rect.y1) {
        std::swap(rect.y0, rect.y1);
    }
    SoftwareGuard("YDrawerToYBitmap::FillRoundRectangle", [&] {
        YBitmap* target = DrawTarget();
        if (target == nullptr) {
            return;
        }
        const YRect ordered = rect;
        DispatchBlendMode(mode, [&](auto rule) {
            auto plot = [&](int32_t x, int32_t y, int32_t coverage) {
                rule.Paint(*target, x, y, color, uint8_t(coverage));
            };
            // The runs of full coverage a row kernel at a time: a plain store for Copy,
            // PaintPixel<1> at coverage 255 for AlphaBlend (which keeps the target's alpha as the
            // pixel rule does); other modes pixel by pixel.
            if (mode == BlendModeCopy) {
                // Runs arrive clipped, with both ends included, hence the + 1: columns 2 to 27 are
                // 26 pixels.
                WalkRoundRectFill(target->clip, ordered, radius, plot, [&](int32_t y, int32_t xa, int32_t xb) {
                    FillRowCopy(target->Row(y) + xa, xb - xa + 1, color);
                });
            } else if (mode == BlendModeAlphaBlend) {
                // Every pixel of a run has coverage 255, so the effective alpha depends on the
                // colour alone and is computed once for the whole shape.
                const uint32_t a = blend_detail::EffectiveAlpha(ColorAlpha(color), 255);
                WalkRoundRectFill(target->clip, ordered, radius, plot, [&](int32_t y, int32_t xa, int32_t xb) {
                    FillRowAlphaBlend(target->Row(y) + xa, xb - xa + 1, color, a);
                });
            } else {
                // Without a span callback the walk expands its runs into single pixels at coverage
                // 255, so the rule handles the entire shape.
                WalkRoundRectFill(target->clip, ordered, radius, plot);
            }
        });
    });
}

// Draws the outline pixel by pixel in every mode. Unlike the fill it leaves the caller's rectangle
// untouched and orders a copy, since the outline walk also returns early on reversed corners.
void YDrawerToYBitmap::RoundRectangle(const YRect& rect, int32_t radius, YColor color, BlendMode mode)
{
    SoftwareGuard("YDrawerToYBitmap::RoundRectangle", [&] {
        YBitmap* target = DrawTarget();
        if (target == nullptr) {
            return;
        }
        YRect ordered = rect;
        if (ordered.x0 > ordered.x1) {
            std::swap(ordered.x0, ordered.x1);
        }
        if (ordered.y0 > ordered.y1) {
            std::swap(ordered.y0, ordered.y1);
        }
        DispatchBlendMode(mode, [&](auto rule) {
            // The walk limits the radius itself: a negative one gives a plain frame, and one that
            // is too large is cut to half the smaller side.
            WalkRoundRectOutline(target->clip, ordered, radius, [&](int32_t x, int32_t y, int32_t coverage) {
                rule.Paint(*target, x, y, color, uint8_t(coverage));
            });
        });
    });
}
