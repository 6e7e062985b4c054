/*
 * Sorts a control's attachment pointers in place, within the list's own array.
 */
#include "styles/CaptionItemOrder.h"

#include "controls/YControlAttachment.h"

void SortCaptionItems(PtrArray<YControlAttachment>& items)
{
    SortByOrderKey(items.data, items.GetCount());
}
