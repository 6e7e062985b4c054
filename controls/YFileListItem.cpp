/*
 * Supplies what the list needs from an entry: a painter for its row, a height, which the inherited
 * measuring rule takes from that same GetPainter, and the name comparison.
 */
#include "controls/YFileListItem.h"

#include "core/FolderList.h"

int32_t YFileListItem::GetHeightForWidth(YControl* list, int32_t width, uint8_t state)
{
    return MeasureHeightForWidth(list, width, state);
}

YTextPainterPtr YFileListItem::GetPainter(YControl*, uint8_t)
{
    YTextPainterPtr painter = MakeTextPainter(displayText, TextLayout::SingleLineVCenter);
    // The painter keeps the picture's address, so the bitmap must outlive it.
    if (iconSource != nullptr)
        painter.Edit().SetBitmap(iconSource);
    else if (image.HasPixels())
        painter.Edit().SetBitmap(&image);
    else if (IsFolder())
        painter.Edit().SetStdBitmap(FolderBitmap);
    return painter;
}

int32_t YFileListItem::CompareText(const YString& text)
{
    return CompareNaturalStrings(name, text);
}
