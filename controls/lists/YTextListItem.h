#pragma once
// YTextListItem: the usual row of a list box: a text painter (text, icon or styled text, font,
// colours, borders) plus the item state, and two values a builder attaches to the row. Rows are
// found and sorted by the painter's text, ignoring case.
//
//     auto* item = new YTextListItem;
//     item->painter.SetText(YString("Preset 04711"));
//     item->firstValue = ListItemValue::Plain(42);
//     items->Add(item);                  // the list's item array deletes it
//
// GUI thread only.

#include <cstdint>

#include "controls/YListBoxItem.h"
#include "core/YArray.h"

class YElement;

// A value attached to a row: nothing, a plain number, or an object (deleted with the row when
// owned).
struct ListItemValue {
    enum Kind : int32_t { Empty = 0, Value = 1, Object = 2 };
    int32_t kind = Empty;
    int64_t value = 0;
    YOwnedObject* object = nullptr;
    bool owned = false;

    static ListItemValue Plain(int64_t number) { return ListItemValue{Value, number, nullptr, false}; }
    static ListItemValue Owning(YOwnedObject* taken) { return ListItemValue{Object, 0, taken, true}; }
    // Deletes an owned object; the kind becomes Empty.
    void Release();
};

class YTextListItem : public YListBoxItem {
public:
    // An empty single-line text, left-aligned and vertically centred; the default state.
    YTextListItem();
    // The row shows the painter as it is (shared); the default state.
    explicit YTextListItem(const YTextPainterPtr& content) : painter(content) {}
    ~YTextListItem() override;

    // The painter's properties ("stml", "text", "icon" or "bitmap", "font", "alignment",
    // "borderx", "bordery", "spacebetweentextandbitmap"), then "check", "hascheckbox",
    // "enabled" and "selected", each only when present.
    virtual void LoadProperties(YElement& node);

    // The painter's natural height for a width below 1, else its height at the width, in the
    // list's style.
    int32_t GetHeightForWidth(YControl* list, int32_t width, uint8_t state) override;
    YTextPainterPtr GetPainter(YControl* list, uint8_t state) override;
    YString GetText() override;
    // The texts compared ignoring case.
    int32_t CompareItem(YListBoxItem& other) override;
    int32_t CompareText(const YString& text) override;

    YTextPainterPtr painter;
    ListItemValue firstValue;
    ListItemValue secondValue;
};
