/*
 * Reads the state images and sizes of a framed area and its caption strip from a style element,
 * then paints both. The area's images are read first, because the oversampling of their normal
 * state decides how each variant converts its sizes. After reading, the variants hold display
 * sizes, so painting only picks the variant for the caption kind, derives the strip from its image
 * height and draws strip and area in the order its flags ask for.
 */
#include "styles/captions/CaptionFrame.h"

#include "controls/YControl.h"
#include "core/KeywordSwitch.h"
#include "graphics/drawing/DrawerClipGuard.h"
#include "graphics/drawing/StyleVocabulary.h"
#include "styles/images/Colorization.h"
#include "styles/images/ElementValues.h"
#include "styles/images/ImageStyleContext.h"
#include "text/YElement.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace {

using namespace styleimages;

// The strip of a high caption is laid out for a bar this many rows below the area's top.
constexpr int64_t HighCaptionRows = 256;

// Sums and differences of sizes read from a style file may leave the 32-bit range.
int32_t Saturate(int64_t value) noexcept
{
    return int32_t(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Keeps only the low 8 bits, so an attribute of 256 reads as 0 and one of -1 as 255.
uint8_t ReadFlag(const YElement& element, const char* name, int32_t defaultValue)
{
    return static_cast<uint8_t>(ReadInt(element, name, defaultValue) & 0xFF);
}

// A border that includes an inset the caption image gives itself: the inset stays, the rest is
// scaled; a border inside the inset stays as it is.
int32_t ScaleBeyond(int32_t border, int64_t inset, int32_t (ImageStyleContext::*scale)(int32_t) const noexcept,
                    const ImageStyleContext& style)
{
    // With a border of 10, an inset of 4 and a scale of 2 the result is 4 + 2 * 6 = 16; a border
    // of 3 is returned as 3.
    const int64_t rest = int64_t(border) - inset;
    if (rest < 0)
        return border;
    return Saturate(inset + (style.*scale)(Saturate(rest)));
}

}  // namespace

void CaptionVariant::Read(YElement& element, ImageStyleContext& style, int32_t oversampling)
{
    const bool oversampled = oversampling >= 2;
    images.Read(element, style, oversampled ? ResampleAlways : ResampleOversampled);
    blackOrWhiteText = ReadFlag(element, "captiontextcolorbw", 1);
    captionFont = ReadKeywordAttribute(element, YString::FromLiteral("captionfont"), StyleFontKeywords, 0);
    captionHeight = ReadInt(element, "captionheight", 0);
    topBorder = ReadInt(element, "topborder", 0);
    // The default is the height read just before, so the order matters: without an attribute of
    // its own the strip fills the whole caption area.
    captionImageHeight = ReadInt(element, "captionimageheight", captionHeight);
    contentTopBorder = ReadInt(element, "contenttopborder", 0);
    contentBottomBorder = ReadInt(element, "contentbottomborder", 0);
    contentLeftBorder = ReadInt(element, "contentleftborder", 0);
    contentRightBorder = ReadInt(element, "contentrightborder", 0);

    if (oversampled) {
        // The sizes were drawn for the oversampled images and shrink with them.
        const auto y = [&](int32_t v) { return style.ScaleY(v) / oversampling; };
        // Scaling comes before the integer division: 5 at a scale of 1.5 rounds to 8 and gives 4,
        // while 7 at a scale of 1 gives 3.
        const auto x = [&](int32_t v) { return style.ScaleX(v) / oversampling; };
        captionHeight = y(captionHeight);
        topBorder = y(topBorder);
        captionImageHeight = y(captionImageHeight);
        contentTopBorder = y(contentTopBorder);
        contentBottomBorder = y(contentBottomBorder);
        contentLeftBorder = x(contentLeftBorder);
        contentRightBorder = x(contentRightBorder);
    } else {
        // Available only after images.Read. The horizontal offset adds to the left inset and takes
        // from the right one: a border of 3 with an offset of 1 gives insets of 4 and 2.
        const ShapeSettings& n = images.images[StateNormal].shape;
        // Keeps the unscaled strip height, which is still needed to measure the part below once
        // captionImageHeight is overwritten.
        const int32_t imageHeight = captionImageHeight;
        if (ReadInt(element, "resizeleftborder", 1) != 0)
            contentLeftBorder =
                ScaleBeyond(contentLeftBorder, int64_t(n.borderX) + n.offsetX, &ImageStyleContext::ScaleX, style);
        if (ReadInt(element, "resizerightborder", 1) != 0)
            contentRightBorder =
                ScaleBeyond(contentRightBorder, int64_t(n.borderX) - n.offsetX, &ImageStyleContext::ScaleX, style);
        // Works with the content borders as read, so it has to run before they are scaled further
        // down. A strip of 20 with borders 2 and 3 at a scale of 2 becomes 5 + 2 * 15 = 35.
        captionImageHeight = ScaleBeyond(captionImageHeight, int64_t(contentBottomBorder) + contentTopBorder,
                                         &ImageStyleContext::ScaleY, style);
        // The part of the caption area below the strip is scaled on its own.
        const int64_t below = std::max<int64_t>(0, int64_t(captionHeight) - imageHeight);
        // An area of 20 over a strip of 16 at a scale of 1.5 becomes 24 + 6 = 30. If the strip is
        // the higher one, nothing lies below it and the area takes the strip's height.
        captionHeight = Saturate(int64_t(captionImageHeight) + style.ScaleY(Saturate(below)));
        if (ReadInt(element, "resizetopborder", 0) != 0)
            contentTopBorder =
                ScaleBeyond(contentTopBorder, int64_t(n.borderY) + n.offsetY, &ImageStyleContext::ScaleY, style);
        // Scaled as a whole: no inset of the image is kept here, unlike for the other three
        // borders.
        if (ReadInt(element, "resizebottomborder", 0) != 0)
            contentBottomBorder = style.ScaleY(contentBottomBorder);
        topBorder = style.ScaleY(topBorder);
    }

    // Read after both branches, so this offset is neither scaled nor divided.
    captionTextOffset = ReadInt(element, "captiontextoffset", 0);
    backgroundUnderCaption = ReadFlag(element, "backgroundundercaption", 0);
    paintHighCaption = ReadFlag(element, "painthighcaption", 1);
    centerText = ReadFlag(element, "centertext", 1);
}

void CaptionFrame::Reset()
{
    images.Reset();
    small.images.Reset();
    normal.images.Reset();
    large.images.Reset();
}

void CaptionFrame::Read(YElement& element, ImageStyleContext& style)
{
    images.Read(*element.GetOrAddSubItem(YString::FromLiteral("image")), style, ResampleOversampled);
    const LayerArray& layers = images.images[StateNormal].layers;
    // Only the first layer of the normal state is asked; an area without layers counts as not
    // oversampled.
    const int32_t oversampling = layers.empty() ? 1 : layers.front()->layout.oversampling;
    small.Read(*element.GetOrAddSubItem(YString::FromLiteral("smallcaption")), style, oversampling);
    normal.Read(*element.GetOrAddSubItem(YString::FromLiteral("normalcaption")), style, oversampling);
    large.Read(*element.GetOrAddSubItem(YString::FromLiteral("largecaption")), style, oversampling);
}

const CaptionVariant* CaptionFrame::GetVariant(CaptionKind caption) const noexcept
{
    switch (caption) {
    case CaptionKind::Small: return &small;
    case CaptionKind::Normal: return &normal;
    case CaptionKind::Large: return &large;
    default: return nullptr;
    }
}

CaptionVariant* CaptionFrame::GetVariant(CaptionKind caption) noexcept
{
    return const_cast<CaptionVariant*>(std::as_const(*this).GetVariant(caption));
}

void CaptionFrame::Paint(YControl& control, CaptionKind caption, YDrawer& drawer, const YRect& rect, uint8_t drawState)
{
    CaptionVariant* variant = GetVariant(caption);
    if (variant == nullptr) {
        images.Paint(control, drawer, rect, drawState, LayerDrawing::Layout);
        return;
    }
    // The strip and the area below it stay within the rectangle whatever the caption image
    // height: 0 or less gives no strip, one beyond the rectangle no area below it.
    const int32_t stripBottom = std::min(rect.y1, Saturate(int64_t(variant->captionImageHeight) - 1));
    // Coordinates are inclusive: an image height of 24 gives rows 0 to 23.
    const YRect strip{rect.x0, rect.y0, rect.x1, stripBottom};
    if (variant->backgroundUnderCaption != 0) {
        variant->images.Paint(control, drawer, strip, drawState, LayerDrawing::Layout);
        // Starts on the row right after the strip; a negative image height is held at the
        // rectangle's top, so the area then fills all of it.
        const YRect below{rect.x0, std::max(rect.y0, variant->captionImageHeight), rect.x1, rect.y1};
        if (!control.IsCollapsed())
            images.Paint(control, drawer, below, drawState, LayerDrawing::Layout);
        return;
    }
    // The area goes first because it covers the whole rectangle and would otherwise hide the
    // strip.
    images.Paint(control, drawer, rect, drawState, LayerDrawing::Layout);
    const DrawerClipGuard clip(drawer, strip, ClipMode::Intersect);
    if (clip.IsEmpty())
        return;
    // A high caption is laid out down to row 256 while the clip still ends at the strip, so a
    // strip of 24 rows shows rows 0 to 23 of that layout.
    const int32_t bottom = variant->paintHighCaption != 0 ? Saturate(int64_t(rect.y0) + HighCaptionRows) : stripBottom;
    variant->images.Paint(control, drawer, YRect{rect.x0, rect.y0, rect.x1, bottom}, drawState, LayerDrawing::Layout);
}
