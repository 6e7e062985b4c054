#pragma once
// Splitting a text at a separator text (version texts, lists from the catalogue).

#include "core/YString.h"

class YStringArray;

// Appends the pieces of the text between occurrences of the separator (found with ASCII case
// ignored) to the array. An empty text appends nothing; two separators in a row give an empty
// piece; a separator at the very end adds no trailing empty piece ("a." gives "a", ".a" gives
// "", "a"). An empty separator appends the whole text as one piece.
void Split(const YString& text, const YString& separator, YStringArray& out);
