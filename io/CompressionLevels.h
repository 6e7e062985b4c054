#pragma once
// How the qualities 1 to 100 of the compression streams become compressor settings.

#include <cstdint>

// Deflate level (quality - 1) / 10, clamped to 0..9 (quality 100 gives 9).
inline int32_t DeflateLevelForQuality(int32_t quality)
{
    int64_t level = (static_cast<int64_t>(quality) - 1) / 10;
    return static_cast<int32_t>(level < 0 ? 0 : level > 9 ? 9 : level);
}

// bzip2 block size (in units of 100 kB) (quality - 1) / 10, clamped to 1..9.
inline int32_t Bzip2BlockSizeForQuality(int32_t quality)
{
    int64_t size = (static_cast<int64_t>(quality) - 1) / 10;
    return static_cast<int32_t>(size < 1 ? 1 : size > 9 ? 9 : size);
}
