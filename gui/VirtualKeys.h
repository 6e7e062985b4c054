#pragma once
// The virtual-key numbers of key messages (ControlMessage::key, types 13 and 14) and the bits of
// their key state (ControlMessage::keyState), by name.
//
//     if (message.key == vk::PageDown && (message.keyState & keystate::Shift) != 0) ...

#include <cstdint>

namespace vk {

constexpr int32_t Backspace = 8;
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
constexpr int32_t A = 0x41;

}  // namespace vk

namespace keystate {

constexpr uint8_t LeftButton = 0x01;
constexpr uint8_t MiddleButton = 0x02;
constexpr uint8_t RightButton = 0x04;
constexpr uint8_t Ctrl = 0x10;
constexpr uint8_t Alt = 0x20;
constexpr uint8_t Shift = 0x40;

}  // namespace keystate
