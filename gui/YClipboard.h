#pragma once
// YClipboard: the system clipboard as blocks of formats, texts and element trees, over the
// active native window system's display (X11: the CLIPBOARD selection; headless: an in-process
// store). Format 13 is a block of UTF-16 units with one zero unit (UTF8_STRING on the display),
// format 1 a block of Latin-1 bytes (STRING; characters beyond U+00FF become '?'); no other
// format can be handed over. Data this process put on the clipboard is read back as it was
// given; other clients' data are decoded (bad UTF-8 gives U+FFFD).
//
// Errors: every failure throws YException (empty title, code 0): what failed (memory, opening or
// reading the clipboard, no data) followed by the system's text of the error. GUI thread only.

#include <cstdint>

#include "core/YShortString.h"
#include "core/YString.h"

class YElement;

constexpr uint32_t ClipboardUnicodeText = 13;
constexpr uint32_t ClipboardText = 1;

class YClipboard {
public:
    // Replaces the clipboard's content by one block of the format; an empty buffer changes
    // nothing.
    static void SetData(uint32_t format, YBuffer buffer);
    // The clipboard's block of the format.
    static void GetData(uint32_t format, YBuffer& buffer);
    static void SetText(const YString& text);
    // The tree as text: "$" and base64 of its compressed form when compact, else its XML.
    static void SetElement(const YElement& element, bool compact);
    // The text (format 13, else format 1) with line breaks made line feeds and control
    // characters other than tab and line feed removed.
    static YString GetText();
    // The clipboard's text read as an element tree; an empty text clears the element.
    static void GetElement(YElement& element);
};

// Each carriage return followed by a line feed becomes one line feed, and each other carriage
// return a line feed.
void NormalizeLineBreaks(YString& text);
