#pragma once
// The XML writer: an element tree as one UTF-8 document (no byte-order mark, line feeds only).
//
// Indented layout (plain XML files): the declaration line, then one tag per line indented with
// tabs (at most 32), attributes in double quotes on the start line, an element's value on lines
// of its own one tab deeper, wrapped at the first space from 60 characters on.
// Compact layout (inside the deflated form): no indentation and no wrapping; a line feed only
// after the declaration and after the elements of depth 0 and 1.
//
//     WriteXmlDocument(root, stream, XmlLayout::Indented);
//     WriteXmlDocument(root, stream, XmlLayout::Deflated);   // compact inside
//     SaveXmlDocumentFile(root, path, false);                // through SafeWriteFile
//
// Names are checked before anything of their element is written: an empty element or attribute
// name throws "XML entity cannot have empty name.", a name with a character of code 32 or less
// or one of ! " / < = >, an element name beginning with '?' or the attribute name "?" throws
// "XML entity name \"{0}\" cannot be written." (code 0), since the reader could not read such a
// file back.

#include <cstdint>

#include "core/YString.h"

class YElement;
class YStream;
enum class XmlLayout : int32_t;  // text/YElement.h
enum class SameBytes : int32_t;  // text/YElement.h

// The 38-character declaration line (without its line feed).
inline constexpr char XmlDeclaration[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";

// Writes the element and everything below it as one document. Deflated, the document goes
// through a deflate stream (quality 100) in the compact layout; otherwise straight into the
// stream.
void WriteXmlDocument(const YElement& element, YStream& stream, XmlLayout layout);
// Encodes the document in memory, then stores it with SafeWriteFile, so a failure leaves the
// old file as it was (SameBytes::Keep: SafeWriteFileIfChanged, which keeps a file that holds
// those bytes already).
void SaveXmlDocumentFile(const YElement& element, const YString& path, bool deflate, SameBytes same);

// Throws as described above when the name cannot be written (element names also refuse a
// leading '?').
void CheckXmlName(const YString& name, bool elementName);
