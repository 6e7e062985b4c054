/*
 * Gives the list box an item array of its own at construction and fills it from the node's
 * children while the properties load, so that settings which refer to the items are read once
 * these exist.
 */
#include "controls/lists/YCheckListBox.h"

#include "controls/YListItemSource.h"
#include "controls/lists/YTextListItem.h"
#include "text/YElement.h"

YCheckListBox::YCheckListBox(YControl* parent, const YString& id) : YListBox(parent, id)
{
    itemSource = new YListItemArray(new PtrArray<YListBoxItem>, ListItemOwnership::Owned);
    listBoxFlags |= OwnsItemSource;
}

YCheckListBox::~YCheckListBox() = default;

YListItemArray* YCheckListBox::GetItemArray()
{
    // Unchecked cast: it holds only while itemSource is the array made by the constructor or
    // another YListItemArray.
    return static_cast<YListItemArray*>(itemSource);
}

void YCheckListBox::LoadProperties(YElement& node)
{
    YListBox::LoadProperties(node);
    listBoxFlags |= OwnsItemSource;
    YListItemArray* array = GetItemArray();
    for (YElement* child = node.firstChild; child != nullptr; child = child->nextSibling) {
        if (child->name.CompareNoCase(YString("item")) != 0)
            continue;
        auto* item = new YTextListItem;
        array->items->Add(item);
        item->LoadProperties(*child);
    }
    // On a first load the base met this attribute with an empty array, so no index could pass its
    // range check.
    if (node.HasAttribute(YKey("selected"))) {
        const int32_t index = node.GetAttribute().ToInt();
        if (index >= 0 && index < GetCount())
            SetSelected(YValueBinding<int32_t>(index), false);
    }
    if (node.HasAttribute(YKey("checkboxes"))) {
        // A 2 clears the bit even where "itemchecks" has set it.
        if ((node.GetAttribute().ToInt() & 1) != 0)
            listFlags |= ItemChecks;
        else
            listFlags &= uint8_t(~ItemChecks);
    }
}
