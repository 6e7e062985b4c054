#pragma once
// The rows of popup lists and menus: PopupListItem, a YListBoxItem showing a text painter (most
// often a table row of an icon cell and a text cell, made by FormatIconHintMarkup or, with a
// hint line under the text, FormatIconTextHintMarkup), with the command id the popup reports
// when the row is chosen and an optional submenu opened beside it; and PopupItemArray, the
// item source of a popup list, which owns its items.
//
//     auto* items = new PopupItemArray;
//     items->Add(new PopupListItem(YString("Copy"), StdIcon::Duplicate, 3, TextWeight::Normal));
//     items->Add(new PopupListItem(YString("Help"), YString("Displays information about the control."), StdIcon::Help,
//                                  2));
//
// Mark-up rules: the text is always escaped (EscapeXmlText); the hint is put in as it stands, so
// a hint may carry mark-up: a caller showing outside text as a hint escapes it first. An icon
// that names no standard icon (StdIcon::NoIcon among them) leaves the icon cell empty and unfilled:
// the column keeps its width, and nothing is drawn in it.
// GUI thread only.

#include <cstdint>

#include "controls/YControl.h"
#include "controls/YListBoxItem.h"
#include "controls/YListItemSource.h"
#include "core/YArray.h"
#include "core/YEvent.h"
#include "graphics/drawing/StdIcon.h"

enum class TextWeight : bool { Normal = false, Bold = true };

// A table row with an icon cell as wide as the style's MaxStdIconSizeX and the escaped text,
// bold when asked.
YString FormatIconHintMarkup(const YString& text, StdIcon icon, TextWeight weight);
// The same row with the text in bold over a second line showing the hint at half opacity.
YString FormatIconTextHintMarkup(const YString& text, const YString& hint, StdIcon icon, TextWeight weight);

enum class SubmenuOwnership : bool { Borrowed = false, Owned = true };

class PopupListItem : public YEventReceiver, public YListBoxItem {
public:
    // The mark-up of FormatIconHintMarkup, borders 0 by 0.
    PopupListItem(const YString& text, StdIcon icon, int64_t id, TextWeight weight);
    // The hint form: the mark-up of FormatIconTextHintMarkup (not bold), borders 0 by 0.
    PopupListItem(const YString& text, const YString& hint, StdIcon icon, int64_t id);
    // Takes the caller's painter over unchanged; the caller's handle is left empty.
    PopupListItem(YTextPainterPtr& painter, int64_t id);
    // The owned submenu goes first, then the attachments, the event and the painter.
    ~PopupListItem() override;

    // The painter's natural height in the list's style; width and state do not matter.
    int32_t GetHeightForWidth(YControl* list, int32_t width, uint8_t state) override;
    YTextPainterPtr GetPainter(YControl* list, uint8_t state) override;
    // Popup rows have no text of their own to be found by.
    bool HasText() override { return false; }
    YString GetText() override { return YString(); }

    // The popup opened beside the row (a popup list); an owned one that it replaces is deleted.
    void SetSubmenu(YControl* menu, SubmenuOwnership ownership);
    YControl* GetSubmenu() const { return submenu; }

    int64_t id = 0;
    YTextPainterPtr painter;
    YEvent<ControlEventArgs> chosenEvent;  // the sender is the item
    FixedHashSet8 attachments;             // for the application; released with the item

private:
    YControl* submenu = nullptr;
    bool ownsSubmenu = false;
};

// The items of a popup list, in display order: an item array that owns its items and holds only
// popup items (Add is the one way in).
class PopupItemArray : public YListItemArray {
public:
    PopupItemArray();

    // Appends the item, taken over; the array grows to the next power of two.
    void Add(PopupListItem* item) { items->Add(item); }
    // The popup item at a valid index.
    PopupListItem* At(int32_t index) { return static_cast<PopupListItem*>((*items)[index]); }
};
