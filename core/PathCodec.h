#pragma once

// The path codec: how names pass between our texts and the system (paths, program arguments,
// environment values, link targets).
//
// Decoding: well-formed UTF-8 decodes normally; every byte 0x80-0xFF that is not part of a
// well-formed sequence becomes the unit U+DC80 + (byte - 0x80), so no name is lost.
// Encoding: U+DC80-U+DCFF that is not the second half of a surrogate pair turns back into its byte,
// everything else into UTF-8. U+0000 and any other unpaired surrogate cannot be encoded.
// For every byte string without a zero byte, decoding and then encoding gives the same bytes.
//
// (File contents use the UTF-8 decoder instead, which turns faults into U+0001.)

#include <string>
#include <string_view>

class YString;

// The system bytes of a text. False (out cleared) when the text holds U+0000 or an unpaired
// surrogate outside U+DC80-U+DCFF; callers report that as an invalid byte sequence (EILSEQ).
bool PathToSystem(const YString& text, std::string& out);

// The text of system bytes (never fails; a zero byte decodes to U+0000).
YString PathFromSystem(std::string_view bytes);
