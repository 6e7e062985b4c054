#pragma once
// Keys of the X keyboard as virtual-key numbers: the numbers the window procedure expects in its
// key messages (the Windows VK_ codes), taken from a key's level-0 keysym (the symbol without
// Shift or other levels). Keys outside the table give no key message. Nothing here fails.

#include <cstdint>

namespace platform {

// The virtual-key number of a keysym, 0 when the table has none. Letters give 'A'..'Z' in
// either case, digits '0'..'9', F1-F24 0x70-0x87; editing, navigation, modifier, keypad and the
// punctuation keys of the US layout give their VK_ codes (both Shift keys VK_SHIFT, both Control
// keys VK_CONTROL, both Alt keys and AltGr VK_MENU).
uint32_t VirtualKeyFromKeysym(unsigned long keysym);

}  // namespace platform
