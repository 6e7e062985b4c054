#pragma once
// YBX, the compact binary form of an element tree, and the parts of loading and saving that do
// not belong to one format.
//
// A YBX stream is the magic 00 'Y' 'B' 'X' followed by one-byte commands:
//
//   'X' name 00            opens an element: the first names the element being loaded, every
//                          later one appends a child to the current element
//   'A' name 00 value      appends an attribute to the current element
//   'V' value              sets the current element's own value
//   '/'                    closes the current element
//   '~'                    closes the element being loaded and ends the stream
//
// Values are in the binary value form (text/BinaryValue.h). Names are written as UTF-8 (zero
// characters left out, since a zero byte ends a name); a name read back is UTF-8 when it holds a
// byte of 0x80 or more and is well-formed UTF-8, else one character per byte, so the Latin-1
// names of older files read as they did. A whole file may also be one deflate stream.
//
// The members live in text/YElement.h:
//
//     root.Save(path, true);           // deflated YBX (XML while YElement::disableYBX is set)
//     root.SaveYBX(stream, false);     // plain YBX into any stream
//     root.LoadFile(path);             // any form: YBX, XML, deflated or not, '$' + base64
//     root.Load(stream);               // the same from a stream's position
//
// Load throws "Invalid file contents. The data is neither YBX nor XML." (code 256) when no
// form reads, and any failed Load leaves the element empty but for the name it had, so a
// damaged file is never mistaken for an empty one. Trees deeper than YbxMaximumDepth levels
// are refused by the YBX and the XML readers alike.

#include <cstdint>
#include <string>

#include "core/YShortString.h"
#include "core/YString.h"

class BinaryWriter;
class YBuffer;
class YElement;

// The four bytes every YBX stream begins with.
inline constexpr uint8_t YbxMagic[4] = {0x00, 'Y', 'B', 'X'};

// The YBX commands.
enum : uint8_t {
    YbxOpenElement = 'X',
    YbxAttribute = 'A',
    YbxValue = 'V',
    YbxCloseElement = '/',
    YbxEnd = '~',
};

// Deepest nesting a loaded tree may have; the element being loaded counts as level 1. Deeper
// input fails with "Invalid file contents. Elements are nested too deeply." (code 256).
inline constexpr int32_t YbxMaximumDepth = 1024;

// Writes one element and its subtree through the writer: its commands, its children's, then
// '~' when depth is 0 (the saved element) or '/' otherwise. Not recursive, so any depth is
// written.
void WriteYBXElement(const YElement& element, BinaryWriter& writer, int32_t depth);

// Parses the commands that start at the offset into the root (the magic is not part of them).
// Throws "Data range not available.", "YBX data before the first element.", "Incorrect YBX
// command identifier.", "Incorrect YBX ending.", "Unexpected YBX end." (code 0), the name and
// value readers' messages, and the nesting message above. What was read before a failure stays
// in the tree.
void ParseYBX(YElement& root, const YBuffer& bytes, int64_t offset);

// The bytes a name is written as: UTF-8 without zero characters.
void AppendYBXName(std::string& out, const YString& name);
void AppendYBXName(std::string& out, const YShortString& name);
// A name as read back: UTF-8 when it holds a byte of 0x80 or more and is well-formed UTF-8
// (shortest forms, no encoded surrogates, nothing above U+10FFFF), else one character per byte.
YString DecodeYBXName(const uint8_t* bytes, int32_t count);
