#pragma once
// The virtual-key numbers of key messages (ControlMessage::key, types 13 and 14) and the bits of
// their key state (ControlMessage::keyState), by name. The key-state bits are the native
// messages' own (platform/NativeDisplay.h), which the window system passes on unchanged.
//
//     if (message.key == vk::PageDown && (message.keyState & keystate::Shift) != 0) ...

#include <cstdint>

#include "platform/NativeDisplay.h"

namespace vk {

constexpr int32_t Backspace = 8;
constexpr int32_t Tab = 9;
constexpr int32_t Enter = 13;
constexpr int32_t Escape = 27;
constexpr int32_t Space = 32;
constexpr int32_t PageUp = 33;
constexpr int32_t PageDown = 34;
constexpr int32_t End = 35;
constexpr int32_t Home = 36;
constexpr int32_t Left = 37;
constexpr int32_t Up = 38;
constexpr int32_t Right = 39;
constexpr int32_t Down = 40;
constexpr int32_t Delete = 46;
// The context-menu key.
constexpr int32_t Apps = 0x5D;
constexpr int32_t A = 0x41;
constexpr int32_t C = 0x43;
constexpr int32_t H = 0x48;
constexpr int32_t V = 0x56;
constexpr int32_t F1 = 0x70;
constexpr int32_t F4 = 0x73;
constexpr int32_t F10 = 0x79;

}  // namespace vk

namespace keystate {

constexpr uint8_t LeftButton = platform::KeyStateLeftButton;
constexpr uint8_t MiddleButton = platform::KeyStateMiddleButton;
constexpr uint8_t RightButton = platform::KeyStateRightButton;
constexpr uint8_t Ctrl = platform::KeyStateControl;
constexpr uint8_t Alt = platform::KeyStateAlt;
constexpr uint8_t Shift = platform::KeyStateShift;
constexpr uint8_t Modifiers = Ctrl | Alt | Shift;

}  // namespace keystate
