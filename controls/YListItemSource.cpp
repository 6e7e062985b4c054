/*
 * Forwards the move and drag questions to the item at an index, and reorders or, when it owns
 * them, destroys the items of a pointer array.
 */
#include "controls/YListItemSource.h"

#include <algorithm>

#include "controls/YListBoxItem.h"

bool YListItemSource::CanMove(int32_t index)
{
    return GetItem(index)->CanMove();
}

bool YListItemSource::CanDrag(int32_t index)
{
    return GetItem(index)->CanDrag();
}

YListItemArray::YListItemArray(PtrArray<YListBoxItem>* array, ListItemOwnership ownership)
    : items(array), ownsItems(ownership == ListItemOwnership::Owned)
{
}

YListItemArray::~YListItemArray()
{
    if (!ownsItems || items == nullptr)
        return;
    for (int32_t i = 0; i < items->GetCount(); ++i)
        delete (*items)[i];
    delete items;
}

int32_t YListItemArray::Move(int32_t from, int32_t to)
{
    int32_t count = GetCount();
    if (count == 0)
        return -1;
    from = std::clamp(from, 0, count - 1);
    to = std::clamp(to, 0, count - 1);
    if (from == to)
        return to;
    YListBoxItem* moving = (*items)[from];
    items->RemoveAt(from, false);
    // The target is the final index, counted after the removal: moving 0 to 2 in a, b, c leaves b,
    // c, then inserts a at the end.
    items->InsertAt(to, moving);
    return to;
}
