#pragma once
// StyleCursor: a cursor image that a style owns. The window system turns the image into a
// display cursor at its first use and keeps that cursor in the record's cells under "W3CD"
// (owned), so it lives as long as the image.

#include <cstdint>

#include "core/YArray.h"

class YBitmap;

struct StyleCursor {
    YBitmap* bitmap = nullptr;  // 32-bit 0xAARRGGBB pixels; not owned
    int16_t hotSpotX = 0;
    int16_t hotSpotY = 0;
    uint8_t alphaThreshold = 0;  // pixels with a lower alpha are transparent
    FixedHashSet8 cells;
};
