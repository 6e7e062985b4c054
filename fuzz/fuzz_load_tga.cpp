// Fuzzes LoadTGA on arbitrary bytes, the first byte choosing the expand flag (fuzz/FuzzImages.h
// gives the checks). Expanded or not, a colour-mapped image must give the same colours.

#include "fuzz/FuzzImages.h"
#include "graphics/images/TgaImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const bool expand = (data[0] & 1) != 0;
    fuzzimages::RunReader(data + 1, size - 1,
                          [expand](YBitmap& bitmap, YStream& stream) { LoadTGA(bitmap, stream, expand); });
    // Both forms of the same bytes: the expanded pixels are the palette entries of the indices.
    YBitmap paletted;
    YBitmap expanded;
    YMemoryStream a(const_cast<uint8_t*>(data + 1), int64_t(size - 1));
    YMemoryStream b(const_cast<uint8_t*>(data + 1), int64_t(size - 1));
    try {
        LoadTGA(paletted, a, false);
        LoadTGA(expanded, b, true);
    } catch (const YException&) {
        return 0;
    }
    fuzzimages::Check(paletted.width == expanded.width && paletted.height == expanded.height, "both forms' sizes");
    if (!paletted.paletted)
        return 0;
    fuzzimages::Check(!expanded.paletted, "the expanded form is 32-bit");
    const int64_t count = int64_t(paletted.width) * paletted.height;
    for (int64_t i = 0; i < count; ++i)
        fuzzimages::Check(expanded.pixels[i] == paletted.Palette()[paletted.Indices()[i]], "expanded colours");
    return 0;
}
