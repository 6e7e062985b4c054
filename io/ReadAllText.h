#pragma once
// The whole rest of a stream as UTF-8 text.

#include "core/YString.h"

class YStream;

// Seeks to the start first when asked; decodes the rest of the stream as UTF-8 line by line
// through the "utf-8" codec, each line followed by a line feed (carriage returns dropped, a zero
// byte ends a line), then removes every character below 32 other than tab and line feed. A read
// failure of the stream passes on as its YException.
YString ReadAllTextUTF8(YStream& stream, bool fromStart);
void ReadAllTextUTF8(YStream& stream, YString& text, bool fromStart);
