/*
 * Supplies the neutral answers of a list row: no own colour, painting or message handling, and
 * equal order against everything. The flags are packed from the state bytes directly, and the
 * height helper measures whatever painter the concrete item returns.
 */
#include "controls/YListBoxItem.h"

#include "controls/ControlInternals.h"
#include "controls/YControl.h"
#include "graphics/software/YDrawerToYBitmap.h"

uint8_t YListBoxItem::GetItemFlags()
{
    // The mask keeps a check state from spilling into the flag bits: -1 reports as 3. A grayed,
    // enabled, unselected item with a check box gives 0x02 + 0x04 + 0x20 = 0x26.
    uint8_t flags = uint8_t(checkState) & ItemFlagCheckMask;
    if (enabled != 0)
        flags |= ItemFlagEnabled;
    if (selected != 0)
        flags |= ItemFlagSelected;
    if (fourthFlag != 0)
        flags |= ItemFlagFourth;
    if (hasCheckBox != 0)
        flags |= ItemFlagHasCheckBox;
    return flags;
}

bool YListBoxItem::GetRowColour(YControl*, uint8_t, const YRect&, YColor&, uint32_t&)
{
    return false;
}

bool YListBoxItem::PaintRow(YControl*, YDrawer&, const YRect&, uint8_t, int32_t)
{
    return false;
}

bool YListBoxItem::OnLeftPressed(YControl*, ControlMessage&)
{
    return false;
}

bool YListBoxItem::OnLeftDoubleClicked(YControl*, ControlMessage&)
{
    return false;
}

bool YListBoxItem::OnRightPressed(YControl*, ControlMessage&)
{
    return false;
}

int32_t YListBoxItem::CompareItem(YListBoxItem&)
{
    return 0;
}

int32_t YListBoxItem::CompareText(const YString&)
{
    return 0;
}

int32_t YListBoxItem::MeasureHeightForWidth(YControl* list, int32_t width, uint8_t state)
{
    // The handle goes out of scope (releasing the painter) after the borrowed drawer went back.
    YTextPainterPtr painter = GetPainter(list, state);
    controlinternals::MeasuringDrawer measuring(*list);
    YDrawer& drawer = measuring.Get();
    // An item without a painter has no content to measure and takes height 0.
    if (painter.IsEmpty())
        return 0;
    if (width < 1)
        return painter->GetHeight(painter, drawer);
    return painter->GetHeightForWidth(painter, drawer, width, nullptr);
}
