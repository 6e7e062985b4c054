// The geometry, the shared painting services and the painting by control type of the textured
// style, as the style interface answers them by default: no borders, no caption, the whole
// control as frame and content, nothing painted. The style's own geometry and painting replace
// this file.

#include "controls/YControl.h"
#include "styles/YTexturedStyles.h"

// ----- geometry and shared painting services ---------------------------------------------------

void YTexturedStylesBase::AdjustRectForCaption(YControl*, YRect&) {}

// Returns the length as given, whatever the flag; RemoveBorders does the same, so adding and then
// removing borders gives back the starting length. A change to one needs the matching change in
// the other.
int32_t YTexturedStylesBase::AddBorders(YControl*, bool, int32_t length)
{
    return length;
}

int32_t YTexturedStylesBase::RemoveBorders(YControl*, bool, int32_t length)
{
    return length;
}

void YTexturedStylesBase::GetContentRects(YControl* control, YRect& frame, YRect& content)
{
    const YPoint size = control->Size;
    // Corners are inclusive, hence the minus one: a 200 x 100 control gives {0, 0, 199, 99}. A
    // size of zero gives a far corner of -1, before the near one.
    frame = YRect{0, 0, size.x - 1, size.y - 1};
    content = frame;
}

bool YTexturedStylesBase::IsInCaption(YControl*, const YPoint&)
{
    // No point counts as a hit, which agrees with the zero size from GetCaptionSize; the two have
    // to change together.
    return false;
}

YPoint YTexturedStylesBase::GetBorderOverhang(YControl*)
{
    return YPoint{0, 0};
}

YPoint YTexturedStylesBase::GetDefaultLayoutBorders(YControl* control)
{
    // The qualified name runs the YStyles body directly; without it the call would come back to
    // this method and recurse without end.
    return YStyles::GetDefaultLayoutBorders(control);
}

YPoint YTexturedStylesBase::GetCaptionSize(YControl*)
{
    return YPoint{0, 0};
}

void YTexturedStylesBase::ResetWindowHeight(YControl* window)
{
    // Both heights are cleared together and the widths stay as they were. The pointer is used
    // unchecked, so it must not be null.
    window->Size.y = 0;
    window->MinimalSize.y = 0;
}

YPoint YTexturedStylesBase::GetOuterSize(YControl*, const YPoint& contentSize, bool)
{
    // Content of 200 x 100 stays 200 x 100, the counterpart of GetContentRects, where content
    // equals frame.
    return contentSize;
}

YColor YTexturedStylesBase::GetBarMeterColor(YControl* control)
{
    return YStyles::GetBarMeterColor(control);
}

YPoint YTexturedStylesBase::GetTypeBorders(int32_t, bool)
{
    return YPoint{0, 0};
}

const CaptionVariant* YTexturedStyles::GetCaptionVariant(int32_t, int32_t) const noexcept
{
    // Null comes back for every pair of arguments, so a caller has to test the result before using
    // it.
    return nullptr;
}

int32_t YTexturedStyles::GetCaptionHeight(int32_t, int32_t, bool)
{
    return 0;
}

void YTexturedStyles::GetContentRects(YControl* control, YRect& frame, YRect& content)
{
    YTexturedStylesBase::GetContentRects(control, frame, content);
}

YPoint YTexturedStyles::GetCaptionSize(YControl* control)
{
    return YTexturedStylesBase::GetCaptionSize(control);
}

YPoint YTexturedStyles::GetOuterSize(YControl* control, const YPoint& contentSize, bool borderVariant)
{
    // The flag is handed on, but the base body ignores it.
    return YTexturedStylesBase::GetOuterSize(control, contentSize, borderVariant);
}

void YTexturedStyles::PaintCheckIcon(YControl*, YDrawer&, int32_t, const YRect&) {}

void YTexturedStyles::PaintListItem(YControl*, YDrawer&, const YRect&, uint8_t, bool) {}

void YTexturedStyles::PaintTreeExpander(YControl*, YDrawer&, const YRect&, int32_t, int32_t, bool) {}

void YTexturedStyles::PaintTreeLine(YControl*, YDrawer&, int32_t, int32_t, int32_t, int32_t) {}

void YTexturedStyles::PaintTabItem(YControl*, YDrawer&, const YRect&, bool) {}

void YTexturedStyles::PaintMenuBarItem(YControl*, YDrawer&, const YRect&, bool, bool) {}

void YTexturedStyles::PaintSplitter(YControl*, YDrawer&, const YRect&, int32_t, bool) {}

// ----- painting by control type ----------------------------------------------------------------

void YTexturedStyles::UpdateInversion(YControl* control)
{
    YStyles::UpdateInversion(control);
}

bool YTexturedStyles::PaintControl(YControl*, YDrawer&)
{
    return true;
}
