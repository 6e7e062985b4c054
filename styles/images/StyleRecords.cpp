/*
 * Fills the records of buttons, check boxes, scroll bars and item bars from style elements, and
 * clears or copies their image sets. The readers pass the named children to StateImageSet::Read
 * one after another and then take the few plain numbers from the element itself. In the scroll bar
 * the order counts: the dark sets may be copied from the plain ones, and the smallest locator size
 * is derived from the locator just read.
 */
#include "styles/images/StyleRecords.h"

#include "styles/images/ElementValues.h"
#include "styles/images/ImageStyleContext.h"
#include "text/YElement.h"

namespace {

using styleimages::ReadInt;

void ReadChild(StateImageSet& set, YElement& element, const char* name, ImageStyleContext& style, int32_t force)
{
    set.Read(*element.GetOrAddSubItem(YString::FromLiteral(name)), style, force);
}

// The dark variant from its own child, else a copy of the plain set.
void ReadDarkChild(StateImageSet& dark, const StateImageSet& plain, YElement& element, const char* name,
                   ImageStyleContext& style)
{
    // A dark child that exists is read by itself, and nothing it leaves out is taken from the
    // plain set. The copy needs plain to be read already.
    if (YElement* child = element.FindSubItem(YString::FromLiteral(name)))
        dark.Read(*child, style, ResampleAlways);
    else
        CopyStateImageSet(dark, plain);
}

}  // namespace

void ResetFourSets(CheckBoxRecord& record)
{
    record.image.Reset();
    record.on.Reset();
    record.off.Reset();
    record.grayed.Reset();
}

void ResetFourSets(ScrollBarRecord& record)
{
    record.image.Reset();
    record.locator.Reset();
    record.imageDark.Reset();
    record.locatorDark.Reset();
}

void ResetThreeSets(ItemBarRecord& record)
{
    record.image.Reset();
    record.item.Reset();
    record.selectedItem.Reset();
}

void ReadButtonRecord(ButtonRecord& record, YElement& element, ImageStyleContext& style)
{
    ReadChild(record.image, element, "image", style, ResampleOversampled);
    record.contentMoveX = ReadInt(element, "contentmovex", 0);
    record.contentMoveY = ReadInt(element, "contentmovey", 0);
}

void ReadCheckBoxRecord(CheckBoxRecord& record, YElement& element, ImageStyleContext& style)
{
    ReadChild(record.image, element, "image", style, ResampleOversampled);
    ReadChild(record.on, element, "on", style, ResampleAlways);
    ReadChild(record.off, element, "off", style, ResampleAlways);
    ReadChild(record.grayed, element, "grayed", style, ResampleAlways);
    record.contentSpace = ReadInt(element, "contentspace", 2);
}

void ReadScrollBarRecord(ScrollBarRecord& record, YElement& element, ImageStyleContext& style)
{
    ReadChild(record.image, element, "image", style, ResampleAlways);
    ReadChild(record.locator, element, "locator", style, ResampleAlways);
    ReadDarkChild(record.imageDark, record.image, element, "imagedark", style);
    ReadDarkChild(record.locatorDark, record.locator, element, "locatordark", style);
    // Read once and scaled for both axes: the default 16 at scale 1.5 gives 24 and 24.
    const int32_t arrow = ReadInt(element, "arrowsize", 16);
    record.arrowSizeX = style.ScaleX(arrow);
    record.arrowSizeY = style.ScaleY(arrow);

    int32_t w = 0, h = 0;
    const ImageRecord& thumb = record.locator.images[StateNormal];
    // Without layers w and h stay 0, and the lower bound below takes over.
    if (!thumb.layers.empty()) {
        w = thumb.naturalWidth;
        // A locator with a value is a strip of square frames, so one frame is as high as the strip
        // is wide: 32 x 320 counts as 32, not 320.
        h = thumb.value != nullptr ? thumb.naturalWidth : thumb.naturalHeight;
    }
    // Anything up to 16 becomes 16 before scaling, so an empty locator still gets a size that can
    // be grabbed.
    record.minLocatorX = style.ScaleX(w < 17 ? 16 : w);
    record.minLocatorY = style.ScaleY(h < 17 ? 16 : h);
    record.barSize = style.ScaleX(ReadInt(element, "scrollbarsize", 12));
}

void ReadItemBarRecord(ItemBarRecord& record, YElement& element, ImageStyleContext& style)
{
    ReadChild(record.image, element, "image", style, ResampleOversampled);
    ReadChild(record.item, element, "item", style, ResampleOversampled);
    ReadChild(record.selectedItem, element, "selecteditem", style, ResampleOversampled);
}

void CopyStateImageSet(StateImageSet& target, const StateImageSet& source)
{
    // Without this check CopyLayerArray would get the same array as target and source.
    if (&target == &source)
        return;
    // Undefined states are copied too, which clears whatever the target held there. The fields are
    // listed one by one, so a new field of the record or set has to be added here or the target
    // keeps its old value.
    for (int32_t i = 0; i < StateCount; ++i) {
        ImageRecord& to = target.images[i];
        const ImageRecord& from = source.images[i];
        to.layout = from.layout;
        to.shape = from.shape;
        to.defined = from.defined;
        to.naturalWidth = from.naturalWidth;
        to.naturalHeight = from.naturalHeight;
        // Only the pointers are copied. Both sets then follow the same numbers, which must outlive
        // them both.
        to.value = from.value;
        to.startValue = from.startValue;
        to.arc = from.arc;
        to.rotate = from.rotate;
        to.angleMargin = from.angleMargin;
        CopyLayerArray(to.layers, from.layers);
        target.alphas[i] = source.alphas[i];
    }
    target.borderX = source.borderX;
    target.borderY = source.borderY;
    target.contentOffsetX = source.contentOffsetX;
    target.contentOffsetY = source.contentOffsetY;
    target.defLayoutBorderX = source.defLayoutBorderX;
    target.defLayoutBorderY = source.defLayoutBorderY;
    target.invertClicked = source.invertClicked;
}
