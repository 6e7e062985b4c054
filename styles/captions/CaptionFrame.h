#pragma once
// Caption frames: the look of a framed area (a window, a panel, a control panel, a display, an
// editor, an edit field, a menu) with the caption bar at its top. A CaptionFrame holds the
// area's own state images and three caption variants, one per caption kind (small, normal,
// large); a CaptionVariant holds the caption bar's state images, its heights and the borders
// around the caption controls, the caption font and how the caption text is coloured and placed.
//
// Reading throws what the state image reader throws (a layer without "id", ...); every other
// attribute has a default, and a missing variant element reads as an empty one. Painting never
// throws; a caption strip or area that comes out inside out (a negative caption image height, a
// height beyond the rectangle) draws nothing. Frames own their images; they are read once with
// the style definition and only painted afterwards.
//
//     CaptionFrame window;
//     window.Reset();
//     window.Read(*definition.GetOrAddSubItem(YString("window")), style);
//     window.Paint(control, drawer, YRect{0, 0, width - 1, height - 1}, control.GetDrawState());

#include "graphics/base/DrawingTypes.h"
#include "controls/CaptionKind.h"
#include "styles/images/StateImages.h"

#include <cstdint>

class ImageStyleContext;
class YControl;
class YDrawer;
class YElement;

struct CaptionVariant {
    StateImageSet images;                // the caption strip
    uint8_t blackOrWhiteText = 1;        // text black or white by the inversion, not the text colour
    int32_t captionFont = 0;             // the style font 0..7 (StyleFontNames)
    int32_t captionHeight = 0;           // the caption area's height
    int32_t topBorder = 0;               // added to the height except for window-frame controls
    int32_t captionImageHeight = 0;      // the strip the caption images fill
    int32_t contentTopBorder = 0;        // the caption panel's distance from the area's top
    int32_t contentBottomBorder = 0;     // ... from the strip's bottom
    int32_t contentLeftBorder = 0;       // ... from the left edge
    int32_t contentRightBorder = 0;      // ... from the right edge
    int32_t captionTextOffset = 0;       // the text moves down by this, unscaled
    uint8_t backgroundUnderCaption = 0;  // the area image starts below the strip
    uint8_t paintHighCaption = 1;        // the strip shows the top of a 257-row caption image
    uint8_t centerText = 1;              // the text is centred in the caption panel's free area

    // Reads the variant from its element: the element's own attributes are the defaults of its
    // states. oversampling is that of the frame's normal area image: from 2 on the images are
    // resampled and every size is divided by it; below 2 the sizes are scaled to the display,
    // the insets that the normal caption image itself gives kept as they are.
    void Read(YElement& element, ImageStyleContext& style, int32_t oversampling);
};

struct CaptionFrame {
    StateImageSet images;  // the area's own images
    CaptionVariant small;
    CaptionVariant normal;
    CaptionVariant large;

    // Clears the four image sets (records, layers, borders, offsets, invert flag); the alphas
    // and the variants' numbers stay until the next Read sets them.
    void Reset();
    // Reads the area images from the child "image" and the variants from "smallcaption",
    // "normalcaption" and "largecaption" (each added empty when missing).
    void Read(YElement& element, ImageStyleContext& style);
    // The variant of a small, normal or large caption; null for every other kind (no caption).
    const CaptionVariant* GetVariant(CaptionKind caption) const noexcept;
    CaptionVariant* GetVariant(CaptionKind caption) noexcept;
    // Paints the framed area rect (the control's (0, 0, width - 1, height - 1), or its collapsed
    // size) with its caption strip for the caption kind, each image set in the draw state's
    // image and alpha. The caption text is not painted here.
    void Paint(YControl& control, CaptionKind caption, YDrawer& drawer, const YRect& rect, uint8_t drawState);
};
