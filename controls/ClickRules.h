#pragma once
// The click rules that every control with a default value follows, so the same modifiers do
// the same thing on a knob, a graph, a box or a field.
//
// The right click either resets the value under the pointer to its default or opens the
// control's context menu. Ctrl alone (no Alt, no Shift) picks one, every other combination the
// other: while the GUI setting "RightClickDefault" is off, Ctrl alone resets and a plain click
// opens the menu; the setting swaps the two.
//
//     if (RightClickResets(message.keyState))
//         ResetToDefault();
//     else
//         ShowContextMenu();

#include <cstdint>

// Whether a right click with the key state keyState (ControlMessage::keyState; the button bits
// are ignored) resets to the default rather than opening the context menu, by the setting's
// value at the moment of the call.
bool RightClickResets(uint8_t keyState);
