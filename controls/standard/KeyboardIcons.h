#pragma once
// The small icons of the text entry: the keyboard symbol of the edit's keyboard button (19 x 11)
// and the return arrow (24 x 12) and left arrow (20 x 5) of the on-screen keyboard's Enter and
// Backspace keys. Their coverage is kept in the program as uncompressed mask streams and read
// as any mask stream is, so the icons follow the window's scale like the style's own.
//
//     YAlphaMask icon;
//     LoadKeyboardIcon(icon, KeyboardIcon::Enter);

class YAlphaMask;

enum class KeyboardIcon { Keyboard, Enter, Backspace };

// Replaces the mask with the icon.
void LoadKeyboardIcon(YAlphaMask& mask, KeyboardIcon icon);
