#pragma once
// The in-place reading of an XML document that lies whole in memory: the bytes are read where
// they lie, straight into the tree, with the results of the tokenizer and the markup engine of
// text/XmlReader.h. LoadXmlDocument tries it first for a plain memory stream; where it declines,
// the document is read again by the tokenizer and the engine.

#include <cstdint>

class YElement;

// The document in memory read in place into the element (already cleared); false, with the
// element in any state, when the tokenizer must read it instead.
bool LoadXmlInPlace(YElement& element, const uint8_t* bytes, int64_t size);
