#pragma once
// YPopupWindow: the top-level window of popup menus and popup lists. It is owned by the window
// of the control that opened it, closes when it loses the activation, has no caption, is never
// centred, moved by dragging or remembered, and reports the value it was closed with through
// its value event (queued, so handlers run after the popup has gone).
//
//     auto* popup = new YPopupWindow(button, "menu");
//     popup->valueEvent.Connect(this, &Panel::OnMenuChoice);
//     ...                                       // fill and lay out the popup
//     popup->PlaceNextTo(button, true);
//     popup->ShowModeless();
//     ...
//     popup->CloseWithValue(3);                 // OnMenuChoice runs with 3 at the next tick
//
// GUI thread only.

#include <cstdint>

#include "controls/YControl.h"

// The value event's record: the popup as sender and the value it was closed with.
struct PopupValueArgs : YEventArgs {
    int32_t value = 0;
};

class YPopupWindow : public YControl {
public:
    // An empty popup under the GUI root, owned by the anchor's window (none when the anchor is
    // the GUI root), with a native window of its own.
    YPopupWindow(YControl* anchor, const YString& id);

    // The value becomes the modal result, the popup is dismissed and the value event posted.
    virtual void CloseWithValue(int32_t value);
    // The handler of the popup's items: CloseWithValue with the value the sending item keeps
    // in its tagged cell 0 (0 when it keeps none).
    void CloseWithItemValue(ControlEventArgs& args);

    YEvent<PopupValueArgs> valueEvent;
};
