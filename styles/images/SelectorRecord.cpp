/*
 * Reads the sets and numbers of a linear value control from its style element, lays the control
 * out and paints it. SelectorGeometry cuts the value button and the insets from the rectangle and
 * leaves the track together with the positions of the values 0 and 1; SelectorPosition maps a
 * value between these, and PaintSelector uses both to split the track into a filled and an
 * unfilled part and to place the pointers. Rectangles include both end coordinates, and sums are
 * made in 64 bits and saturated on the way back. The vertical flag is not read here: the caller
 * sets it before layout or painting.
 */
#include "styles/images/SelectorRecord.h"

#include "core/FloatConversion.h"
#include "graphics/drawing/YDrawer.h"
#include "styles/images/ElementValues.h"
#include "styles/images/ImageStyleContext.h"
#include "text/YElement.h"

#include <algorithm>

namespace {

using styleimages::ReadInt;

// Saturates instead of wrapping, so an extreme coordinate stays at its end of the range and does
// not jump to the other side.
int32_t Clamp32(int64_t value) noexcept
{
    return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// The rectangle r limited along the axis to from..to.
YRect AlongAxis(const YRect& r, bool vertical, int32_t from, int32_t to) noexcept
{
    YRect part = r;
    if (vertical) {
        part.y0 = std::max(part.y0, from);
        part.y1 = std::min(part.y1, to);
    } else {
        part.x0 = std::max(part.x0, from);
        part.x1 = std::min(part.x1, to);
    }
    return part;
}

// A span of the size centred across c0..c1.
void CentreAcross(int32_t c0, int32_t c1, int32_t size, int32_t& first, int32_t& last) noexcept
{
    // For 10..19 and a size of 4 this gives (29 - 4 + 1) / 2 = 13 and a last of 16, three pixels
    // free on each side. A size of 0 gives 15..14, an empty span. The ends come in by value, so a
    // caller may pass the same variables as input and result.
    first = Clamp32((int64_t(c0) + c1 - size + 1) / 2);
    last = Clamp32(int64_t(first) + size - 1);
}

// The element holds a bitmap layer, in the set's own attributes or in one of its states.
bool HasLayers(const YElement& set)
{
    for (const YElement* child = set.firstChild; child != nullptr; child = child->nextSibling) {
        if (child->GetName().EqualsNoCase(YString("image")))
            return true;
        for (const YElement* layer = child->firstChild; layer != nullptr; layer = layer->nextSibling)
            if (layer->GetName().EqualsNoCase(YString("image")))
                return true;
    }
    return false;
}

// A set drawn from bitmaps keeps their pixel sizes unless they are oversampled; a set of plain
// shapes has no pixels to keep, so its sizes follow the display scale like every other length.
void ReadSet(StateImageSet& set, YElement& element, ImageStyleContext& style)
{
    set.Read(element, style, HasLayers(element) ? ResampleOversampled : ResampleNever);
}

void PaintClipped(StateImageSet& set, YDrawer& drawer, const YRect& rect, const YRect& clip, const SelectorPaint& paint)
{
    // Leaves the drawer's clip alone for an empty part. Otherwise the clip stays set on return,
    // and the caller has to restore it.
    if (clip.IsEmpty())
        return;
    drawer.SetClip(clip);
    set.Paint(paint.colorize, drawer, rect, paint.drawState, LayerDrawing::Layout);
}

}  // namespace

int32_t SelectorPosition(const SelectorGeometryResult& g, double t) noexcept
{
    // Negative for a vertical track, where start lies below end. From 10 to 109 the length is 98,
    // and 0.5 gives 10 + 49 = 59; from 109 to 10 it is -100, and 0.5 gives 109 - 50 = 59.
    const double length = double(g.end) - double(g.start) - 1;
    return Clamp32(int64_t(g.start) + TruncateToInt32(t * length));
}

void ResetSelectorRecord(SelectorRecord& record)
{
    record.image.Reset();
    record.selector.Reset();
    record.valueButton.Reset();
    record.pointer.Reset();
}

void ReadSelectorRecord(SelectorRecord& record, YElement& element, ImageStyleContext& style)
{
    // Reading may add to the element: a missing child is created empty. The children of the value
    // button and pointer are asked for only when their switch is on.
    ReadSet(record.image, *element.GetOrAddSubItem(YString("image")), style);
    ReadSet(record.selector, *element.GetOrAddSubItem(YString("selector")), style);
    record.selectorOverlay = ReadInt(element, "selectoroverlay", 0);
    // A negative inset would move the track out of the control's rectangle.
    record.borderSize = std::max(0, ReadInt(element, "bordersize", 0));
    record.valueBorderSize = std::max(0, ReadInt(element, "valuebordersize", 0));
    // Only the low byte counts, so 256 reads as off. When off, the set keeps what it held before,
    // and the flag keeps it from being laid out or painted.
    record.valueButtonOn = uint8_t(ReadInt(element, "enablevaluebutton", 0) & 0xFF);
    if (record.valueButtonOn != 0) {
        record.valueButton.Read(*element.GetOrAddSubItem(YString("valuebutton")), style, ResampleOversampled);
        WidenValueButton(record.valueButton, style);
    }
    record.pointerOn = uint8_t(ReadInt(element, "enablepointer", 0) & 0xFF);
    if (record.pointerOn != 0) {
        record.resizePointerX = ReadInt(element, "resizepointerx", 1);
        record.resizePointerY = ReadInt(element, "resizepointery", 1);
        ReadSet(record.pointer, *element.GetOrAddSubItem(YString("pointer")), style);
    }
}

void WidenValueButton(StateImageSet& valueButton, const ImageStyleContext& style)
{
    ImageRecord& normal = valueButton.images[StateNormal];
    if (!normal.layers.empty()) {
        // To be run once after each read, because the result is already scaled: at 1.5 a width of
        // 40 becomes 60 * 1.5 = 90, and a second run would make it 135.
        int32_t& minWidth = normal.layers.front()->layout.minWidth;
        minWidth = style.ScaleX(std::max(minWidth, 60));
    }
    normal.shape.width = style.ScaleX(std::max(normal.shape.width, 60));
}

SelectorGeometryResult SelectorGeometry(const SelectorRecord& record, const YRect& rect, bool valueButtonAllowed,
                                        int32_t minButtonHeight, int32_t buttonWidth)
{
    // The steps build on each other. Take x 0..199, a button of 60, a border of 2, an unresized
    // pointer 10 wide and a value border of 1: the button takes 139..199, the track is 0..138 and
    // then 2..136, the pointer moves start and end to 7 and 131, the value border to 8 and 130.
    SelectorGeometryResult g;
    YRect r = rect;
    const bool vertical = record.vertical != 0;
    if (valueButtonAllowed && record.valueButtonOn != 0) {
        const ShapeSettings& button = record.valueButton.images[StateNormal].shape;
        if (!vertical) {
            const int32_t width = buttonWidth > 0 ? buttonWidth : button.width;
            // A button of 60 needs a control at least 78 wide. In a narrower one the button's
            // rectangle stays NoRect and the track keeps the whole width.
            if (double(r.x1) - r.x0 + 1 >= width * 1.3) {
                g.valueButton = r;
                g.valueButton.x0 = Clamp32(int64_t(r.x1) - width);
                r.x1 = Clamp32(int64_t(g.valueButton.x0) - 1);
            }
        } else {
            // The box spans the control's width right under the track: the track ends its own
            // width above it, so that the box never seems to cover the track's end (nor the
            // pointer at the bottom of the range).
            const int64_t gap = std::max(record.image.images[StateNormal].shape.width, 0);
            const int32_t b = std::max(button.height, minButtonHeight);
            g.valueButton = r;
            // With y 0..199, b = 16 and a gap of 6, the box starts at 183 and the track ends at
            // 176.
            g.valueButton.y0 = Clamp32(int64_t(r.y1) - b);
            r.y1 = Clamp32(int64_t(g.valueButton.y0) - 1 - gap);
        }
    }
    const int64_t border = record.borderSize;
    if (!vertical) {
        r.x0 = Clamp32(r.x0 + border);
        r.x1 = Clamp32(r.x1 - border);
        g.start = r.x0;
        g.end = r.x1;
    } else {
        r.y0 = Clamp32(r.y0 + border);
        r.y1 = Clamp32(r.y1 - border);
        // The value 0 is at the bottom, so start is the larger coordinate and the insets below
        // change their signs.
        g.start = r.y1;
        g.end = r.y0;
    }
    if (record.pointerOn != 0) {
        const ShapeSettings& p = record.pointer.images[StateNormal].shape;
        int64_t pw = p.width, ph = p.height;
        if (!vertical) {
            // Only a pointer lower than the track area is stretched to it; one as high or higher
            // keeps its size.
            if (record.resizePointerY != 0 && ph <= int64_t(r.y1) - r.y0) {
                const int64_t newHeight = int64_t(r.y1) - r.y0 + 1;
                // A pointer of no height has no proportion to keep.
                if (record.resizePointerX != 0 && ph != 0)
                    pw = ((pw + 1) * newHeight - 1) / ph;
                // Set after the width, which is worked out from the old height: 10 x 10 in a
                // height of 20 gives (11 * 20 - 1) / 10 = 21 wide, then 20 high.
                ph = newHeight;
            }
            // Half a pointer is kept free at both ends, so that at the value 0 its edge meets the
            // track's end. Only the value range shrinks; r, the track that is drawn, does not.
            g.start = Clamp32(g.start + pw / 2);
            g.end = Clamp32(g.end - pw / 2);
        } else {
            if (record.resizePointerX != 0 && pw <= int64_t(r.x1) - r.x0) {
                const int64_t newWidth = int64_t(r.x1) - r.x0 + 1;
                if (record.resizePointerY != 0 && pw != 0)
                    ph = ((ph + 1) * newWidth - 1) / pw;
                pw = newWidth;
            }
            g.start = Clamp32(g.start - ph / 2);
            g.end = Clamp32(g.end + ph / 2);
        }
        g.pointerWidth = Clamp32(pw);
        g.pointerHeight = Clamp32(ph);
    }
    const int64_t valueBorder = record.valueBorderSize;
    if (!vertical) {
        g.start = Clamp32(g.start + valueBorder);
        g.end = Clamp32(g.end - valueBorder);
    } else {
        g.start = Clamp32(g.start - valueBorder);
        g.end = Clamp32(g.end + valueBorder);
    }
    g.rect = r;
    return g;
}

void PaintSelector(SelectorRecord& record, YDrawer& drawer, const YRect& rect, const SelectorPaint& paint)
{
    const YRect saved = drawer.GetClip();
    const SelectorGeometryResult g =
        SelectorGeometry(record, rect, paint.valueButtonAllowed, paint.minButtonHeight, paint.valueButtonWidth);
    YRect r = g.rect;
    const bool vertical = record.vertical != 0;
    if (!g.valueButton.IsEmpty())
        record.valueButton.Paint(paint.colorize, drawer, g.valueButton, paint.drawState, LayerDrawing::Layout);

    // a and b bound the filled part in rising coordinates, at first the whole track. Vertical
    // coordinates fall as the value rises, so there the first value sets b and the second sets a:
    // on y 0..99 without insets, a second value of 0.5 fills 49..99.
    int32_t a = vertical ? r.y0 : r.x0;
    int32_t b = vertical ? r.y1 : r.x1;
    const bool hasFirst = paint.first != NoSelectorValue;
    const bool hasSecond = paint.second != NoSelectorValue;
    if (!vertical) {
        if (hasFirst)
            a = SelectorPosition(g, paint.first);
        if (hasSecond)
            b = SelectorPosition(g, paint.second);
    } else {
        if (hasFirst)
            b = SelectorPosition(g, paint.first);
        if (hasSecond)
            a = SelectorPosition(g, paint.second);
    }

    // A pointer that keeps its height runs over a track of its own thickness: a height of 4 in y
    // 10..19 becomes 13..16. The middle hardly moves, so the pointer can still be centred on r
    // below.
    if (record.pointerOn != 0 && record.resizePointerY == 0) {
        const ShapeSettings& track = record.image.images[StateNormal].shape;
        if (!vertical)
            CentreAcross(r.y0, r.y1, track.height, r.y0, r.y1);
        else
            CentreAcross(r.x0, r.x1, track.width, r.x0, r.x1);
    }

    if (!r.IsEmpty()) {
        const YRect inside = IntersectRect(saved, r);
        if (record.selectorOverlay != 0) {
            record.image.Paint(paint.colorize, drawer, r, paint.drawState, LayerDrawing::Layout);
        } else {
            // The track is painted only beside the filled part: with 0..99 filled over 20..59, its
            // pieces are 0..19 and 60..99. Both are given the whole r and cut by the clip alone,
            // so the picture is laid out as if in one piece.
            PaintClipped(record.image, drawer, r, AlongAxis(inside, vertical, INT32_MIN, Clamp32(int64_t(a) - 1)),
                         paint);
            PaintClipped(record.image, drawer, r, AlongAxis(inside, vertical, Clamp32(int64_t(b) + 1), INT32_MAX),
                         paint);
        }
        // If the first value lies beyond the second, this clip is empty and no filled part is
        // painted.
        PaintClipped(record.selector, drawer, r, AlongAxis(inside, vertical, a, b), paint);
        drawer.SetClip(saved);
    }

    if (record.pointerOn == 0 || !paint.pointerAllowed)
        return;
    // Runs under the caller's own clip, over the finished track and under the pointers, and is
    // skipped when no pointer is to be painted.
    if (paint.beforePointer)
        paint.beforePointer();
    // Values beyond the range (or insets larger than the track) would place the pointer outside
    // the control's rectangle.
    const YRect pointerClip = IntersectRect(saved, rect);
    if (pointerClip.IsEmpty())
        return;
    drawer.SetClip(pointerClip);
    const auto paintPointerAt = [&](int32_t centre) {
        YRect p;
        if (!vertical) {
            CentreAcross(r.y0, r.y1, g.pointerHeight, p.y0, p.y1);
            // A centre of 59 and a width of 10 give 54..63.
            p.x0 = Clamp32(int64_t(centre) - g.pointerWidth / 2);
            p.x1 = Clamp32(int64_t(p.x0) + g.pointerWidth - 1);
        } else {
            CentreAcross(r.x0, r.x1, g.pointerWidth, p.x0, p.x1);
            p.y0 = Clamp32(int64_t(centre) - g.pointerHeight / 2);
            p.y1 = Clamp32(int64_t(p.y0) + g.pointerHeight - 1);
        }
        record.pointer.Paint(paint.colorize, drawer, p, paint.drawState, LayerDrawing::Layout);
    };
    // The second value's pointer comes first, so where two pointers meet the first value's lies on
    // top.
    paintPointerAt(vertical ? a : b);
    if (paint.twoValues)
        paintPointerAt(vertical ? b : a);
    drawer.SetClip(saved);
}
