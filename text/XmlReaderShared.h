#pragma once
// What the XML reader's two ways of reading share (text/XmlReader.cpp, the tokenizer's line
// reading, and text/XmlInPlaceReader.cpp, the in-place reading of a document in memory): both
// keep a byte sequence by the same test, and both know the UTF-8 codec by its address.

#include <cstdint>

#include "text/Codecs.h"

inline bool IsUTF8Codec(const YCodec& codec)
{
    return &codec == &GetUTF8Codec();
}

// Each reader's file has its own copy of the test (internal, as a function of its own file), so
// that the compiler calls it there as it calls its other helpers.
namespace {

// The length of the well-formed sequence at p that a line can keep in place (not a byte-order
// mark), 0 for a sequence that decodes to U+0001 or to nothing, -1 when the bytes end before the
// sequence can be judged.
int32_t KeptSequenceLength(const uint8_t* p, const uint8_t* end) noexcept
{
    const uint32_t b = p[0];
    int32_t length;
    uint32_t minimum;
    uint32_t value;
    if (b >= 0xC0 && b <= 0xDF) {
        length = 2;
        minimum = 0x80;
        value = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3;
        minimum = 0x800;
        value = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF7) {
        length = 4;
        minimum = 0x10000;
        value = b & 0x07;
    } else {
        return 0;
    }
    for (int32_t k = 1; k < length; ++k) {
        if (p + k >= end)
            return -1;
        if ((p[k] & 0xC0) != 0x80)
            return 0;
        value = (value << 6) | (p[k] & 0x3Fu);
    }
    if (value < minimum || value > 0x10FFFF || value == 0xFEFF)
        return 0;
    return length;
}

}  // namespace
