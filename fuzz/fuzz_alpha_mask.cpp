// Alpha-mask streams from arbitrary bytes, plain and through the compressed fallback, then the
// loaded mask resized, stretched into another mask and coloured.
//
// Checks (abort on a mismatch): only YException leaves a load; a loaded mask has at most 2^28
// pixels, the whole-mask clip and, when read plainly, exactly the stream's coverage bytes; the
// resized mask has the asked size.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/YException.h"
#include "graphics/bitmaps/YAlphaMask.h"
#include "graphics/bitmaps/YBitmap.h"

namespace {

void Check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "fuzz_alpha_mask: %s\n", what);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t control = data[0];
    const uint8_t* block = data + 1;
    const int64_t length = int64_t(size) - 1;
    YAlphaMask mask;
    try {
        mask.LoadFromMemory(block, length, (control & 1) != 0);
    } catch (const YException&) {
        return 0;
    }
    const int64_t pixels = int64_t(mask.width) * mask.height;
    Check(pixels <= MaxImagePixels, "oversized mask accepted");
    Check(mask.clip == (YRect{0, 0, mask.width - 1, mask.height - 1}) || pixels == 0, "clip is not the whole mask");
    if ((control & 1) == 0 && pixels > 0) {
        Check(length >= 20 + pixels, "plain mask longer than its stream");
        Check(std::memcmp(mask.coverage, block + 20, size_t(pixels)) == 0, "coverage differs from the stream");
    }
    if (pixels == 0 || pixels > (1 << 20))
        return 0;
    const int32_t w = 1 + (control >> 1) % 40, h = 1 + (control >> 3) % 24, quality = (control >> 6) % 3;
    YAlphaMask other;
    other.ResampleFrom(mask, w, h, quality);
    Check(other.width == w && other.height == h, "resampled mask has another size");
    other.StretchCopy(YRect{-3, -2, w + 5, h + 1}, mask, -1.5f, 0.5f, float(mask.width) + 2, float(mask.height), 200,
                      quality);
    mask.Resize(h, w, quality);
    Check(mask.width == h && mask.height == w, "resized mask has another size");
    const YBitmap* coloured = mask.GetColoredBitmap(0x80FF8040u);
    Check(coloured->width == h && coloured->height == w, "coloured bitmap has another size");
    return 0;
}
