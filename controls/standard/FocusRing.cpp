/*
 * Draws the ring as nested outlines from the outside inward, stopping early when a small rectangle
 * is used up.
 */
#include "controls/standard/FocusRing.h"

#include "graphics/drawing/YDrawer.h"
#include "graphics/software/BlendRules.h"

void PaintFocusRing(YDrawer& drawer, const YRect& rect, int32_t cornerSize)
{
    const YColor blue = drawer.GetColor(StyleColor::Blue);
    // Clearing each channel's lowest bit before the shift keeps it out of the channel below. A
    // channel of 0x00 becomes 0x7F, and 0xFF becomes 0x7F + 0x7F = 0xFE, so no sum carries over.
    const YColor ring = 0xFF000000u | (((blue & 0x00FEFEFEu) >> 1) + 0x007F7F7Fu);
    for (int32_t i = 0; i < FocusRingWidth; ++i) {
        YRect r{rect.x0 + i, rect.y0 + i, rect.x1 - i, rect.y1 - i};
        if (r.x1 < r.x0 || r.y1 < r.y0)
            break;
        if (cornerSize - i > 0)
            drawer.RoundRectangle(r, cornerSize - i, ring, BlendModeAlphaBlend);
        else
            drawer.Rectangle(r, ring, BlendModeAlphaBlend);
    }
}
