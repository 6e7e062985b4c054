#pragma once
// The help mark-up in HTML pages: the help tags turned into HTML spans and headings, the icon
// tags that a page cannot show removed, and outside text (captions, ids, class names) escaped
// so that it shows as text. Pure text functions; they never throw beyond allocation.
//
//     ConvertHelpToHtml("<name>Gain</name><p>Turn it.")  // <span class="name">Gain</span><br />Turn it.
//     EscapeHtml("<script>")                             // &lt;script&gt;

#include "core/YString.h"

// Replaces the help and styled-text tags by their HTML forms (every occurrence, ASCII case
// ignored, in a fixed order); every other mark-up stays as it is.
YString ConvertHelpToHtml(const YString& text);
// Deletes every "<img icon ...>" tag. A tag not followed (after blanks) by a capital letter or a
// digit stood for the subject of a sentence and becomes the word "This".
void RemoveIconTags(YString& text);
// '&', '<', '>' and '"' as character references.
YString EscapeHtml(const YString& text);
// The text between the first "<name>" and the following "</name>" (ASCII case ignored); empty
// when either is missing.
YString FindHelpName(const YString& help);
