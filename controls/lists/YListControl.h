#pragma once
// YListControl: the base of the item controls (the list box and what is built on it, the tree
// control). A plain control owning a vertical scroll bar docked at its right edge, the height of
// one row as the derived class last computed it, the geometry of the per-row check box, the rows
// it asks room for and an optional fixed item height, and three events for the item controls.
// It knows nothing about items: counting, measuring, painting and input are the derived
// classes'.
//
//     auto* list = new YListBox(panel, "presets");
//     list->listFlags |= YListControl::ItemChecks;   // settings are public
//     list->minVisibleRows = 8;
//
// GUI thread only.

#include <cstdint>

#include "controls/YControl.h"

class YScrollBar;

class YListControl : public YControl {
public:
    // Bits of listFlags.
    enum : uint8_t {
        ItemChecks = 0x01,          // rows show check boxes ("itemchecks")
        UnscaledItemHeight = 0x02,  // the fixed item height is in pixels, not scaled by the style
    };

    // The control with its scroll bar "VScrollBar" (vertical, 0 .. 100, position 0, page 10) in
    // a side layout on the right; its texts are never shown in the style's upper case.
    YListControl(YControl* parent, const YString& id);
    ~YListControl() override;

    // The control core's properties, then "itemchecks", "itemheight" and "minvisiblerows", each
    // only when present.
    void LoadProperties(YElement& node) override;
    // Both directions.
    int32_t GetResizableFlags() override { return 3; }
    // The item controls build their help from their own texts.
    bool HasOwnHelp(bool) override { return true; }

    // A new fixed item height; a list whose window is open is actualised again.
    void SetItemHeight(int32_t height);
    // The row height from the fixed item height (scaled unless UnscaledItemHeight), raised to
    // the line height of the control's font.
    void ApplyFixedItemHeight();

    int32_t rowHeight = 0;  // 0 until the derived class first computes it
    YScrollBar* scrollBar = nullptr;
    YEvent<ControlEventArgs> selectionEvent;  // the current item, the selection or the order changed
    YEvent<ControlEventArgs> secondEvent;     // for the derived classes outside the list box
    YEvent<ControlEventArgs> activateEvent;   // Enter on a single-selection row without check box
    uint8_t listFlags = 0;
    int32_t checkBoxSize = 0;    // computed by the derived class from the style
    int32_t checkBoxMargin = 4;  // before and after the check box in a row
    int32_t minVisibleRows = 2;
    int32_t itemHeight = 0;  // below 1: the derived class measures its items

protected:
    // Posts the event with the control as sender.
    void PostEvent(YEvent<ControlEventArgs>& event);
};
