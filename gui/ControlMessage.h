#pragma once
// ControlMessage: the record the window system hands to the control core's routing
// (GuiControl::RouteMessage and DispatchMessage). Every record starts zero-filled; the window
// system writes the fields its message type names.

#include <cstdint>

class GuiControl;

// The message types the window system writes; the control core's own types (11, 12, 16, 17 and
// above 18) are its business.
enum ControlMessageType : int32_t {
    MessageLeftDown = 0,
    MessageRightDown = 1,
    MessageMiddleDown = 2,
    MessageLeftUp = 3,
    MessageRightUp = 4,
    MessageMiddleUp = 5,
    MessageLeftDoubleClick = 6,
    MessageRightDoubleClick = 7,
    MessageMiddleDoubleClick = 8,
    MessagePointerMove = 9,
    MessageWheel = 10,
    MessageKeyDown = 13,
    MessageKeyUp = 14,
    MessageCharacter = 15,
    MessageFocusLost = 17,
    MessageActivation = 18,
};

struct ControlMessage {
    GuiControl* target = nullptr;  // the window control that receives the message
    int32_t type = 0;
    int32_t x = 0;  // pointer position in the window's client coordinates
    int32_t y = 0;
    // Bit 0 left button, bit 1 middle, bit 2 right, bit 4 Ctrl, bit 5 Alt, bit 6 Shift.
    uint8_t keyState = 0;
    int32_t key = 0;                    // virtual-key number (types 13 and 14)
    uint16_t character = 0;             // one UTF-16 code unit (type 15)
    uint16_t reserved = 0;              // not written by the window system
    int32_t wheelDelta = 0;             // 120 a notch, signed (type 10)
    int32_t touchPoint = 0;             // 0 for the mouse; touch slot + 1 for touch input
    bool activated = false;             // type 18: gaining (true) or losing the focus
    GuiControl* otherWindow = nullptr;  // type 18 when losing: our window that gains the focus
};
