#pragma once
// Names for presets made without asking: two words drawn from the word lists WORDLIST1.txt
// (the first word) and WORDLIST2.txt (the second) in the per-user data folder, joined by a
// space, lowered, and the first letter raised ("Shining garden"). Without usable lists the
// name is the local date and time ("2024-05-07 12:30:45").
//
// A word costs one seek and two line reads whatever the list's length: a position is drawn
// (FrameworkRandom), the rest of the line it falls into is skipped and the next line is the
// word. So the first line is never chosen, and a position in the last line finds no word.

#include <cstdint>

#include "core/YString.h"

// Never fails.
YString RandomPresetName();
// One entry of "WORDLIST<n>.txt", trimmed. Throws YException when the list cannot be opened or
// read, is empty, or the position falls into its last line.
YString PickRandomWord(int32_t listNumber);
