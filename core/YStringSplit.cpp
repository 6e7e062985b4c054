/*
 * Cuts a text from left to right by repeated searches, adding each piece to the caller's array.
 */
#include "core/YStringSplit.h"

#include "core/YArray.h"

void Split(const YString& text, const YString& separator, YStringArray& out)
{
    const int32_t length = text.Length();
    if (length == 0)
        return;
    // An empty separator would never move the position forward.
    if (separator.IsEmpty()) {
        out.Add(text);
        return;
    }
    int32_t position = 0;
    // The strict bound drops a trailing empty piece: for "a." the position becomes 2, the length,
    // and the loop ends.
    while (position < length) {
        const int32_t found = text.FindNoCase(separator, position);
        if (found < 0) {
            out.Add(text.Mid(position));
            return;
        }
        out.Add(text.Mid(position, found - position));
        position = found + separator.Length();
    }
}
