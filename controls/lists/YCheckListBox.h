#pragma once
// YCheckListBox: the list box that element nodes of type "listbox" build. It owns an item
// array of YTextListItems read from the node's "item" children, with their checks, and reads
// the list's check-box switch ("checkboxes") and its current item ("selected") after the items.
//
//     <listbox checkboxes="1" selected="1">
//       <item text="Reverb"/><item text="Delay" check="2" enabled="0"/>
//     </listbox>
//
// GUI thread only.

#include "controls/lists/YListBox.h"

class YListItemArray;

class YCheckListBox : public YListBox {
public:
    // A list box owning an empty item array.
    YCheckListBox(YControl* parent, const YString& id);
    ~YCheckListBox() override;

    // The list box's properties, then one YTextListItem per "item" child, then "selected" (a
    // valid index of the items read) and "checkboxes" (an integer: its lowest bit switches the
    // rows' check boxes, like "itemchecks").
    void LoadProperties(YElement& node) override;

    YListItemArray* GetItemArray();
};
