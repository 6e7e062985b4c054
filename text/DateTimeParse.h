#pragma once
// Reading the text form of YDateTime ("2024-05-07 12:30:45", optionally ".<microseconds>" after
// the seconds). The reading lives here, above the value type, because it goes through the
// format-directed scanner.

#include "core/YDateTime.h"
#include "core/YString.h"

// The whole form: the value becomes 1980-01-01 00:00:00, the text is trimmed of characters up
// to code 32 at both ends and split at its first blank into a date and a time text. A text
// without a blank (the empty text included) throws "Invalid datetime format." (code 0) and
// leaves the value at that default.
void ParseDateTime(YDateTime& value, const YString& text);
YDateTime ParseDateTime(const YString& text);

// The date fields by "{0:04}-{1:02}-{2:02}", starting from 1980-01-01; fields the text does
// not give keep their start. No failure.
void ParseDate(YDateTime& value, const YString& text);

// The time fields by "{0:02}:{1:02}:{2:02}.{3}" (the fourth field is a count of microseconds,
// optional), starting from all zeros. No failure.
void ParseTime(YDateTime& value, const YString& text);
