// stylegen_preview: an art file rendered as the style will hold it and written as PNG, for a
// person to look at: stylegen_preview ART OUTPUT.png [SIZE [ZOOM]]
//
// The image is rendered by the tool's rasteriser at SIZE (default: the canvas width; strips keep
// their proportions), decoded again through the style's own readers (mask stream or TGA), and
// enlarged ZOOM times (default 1) pixel by pixel. Masks show white on dark grey, images over a
// light and dark checkerboard so that their alpha shows.
#include "core/YException.h"
#include "core/YFileStream.h"
#include "graphics/bitmaps/YAlphaMask.h"
#include "graphics/bitmaps/YBitmap.h"
#include "graphics/images/ImageFiles.h"
#include "graphics/images/TgaImage.h"
#include "io/BindCompressionStreams.h"
#include "tools/stylegen/ArtFormat.h"
#include "tools/stylegen/ImageStreams.h"
#include "core/PathCodec.h"

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace stylegen;

namespace {

uint32_t Over(uint32_t argb, uint32_t background)
{
    const uint32_t a = argb >> 24;
    uint32_t out = 0xFF000000u;
    for (int32_t shift = 0; shift < 24; shift += 8) {
        const uint32_t s = (argb >> shift) & 0xFF, d = (background >> shift) & 0xFF;
        out |= ((s * a + d * (255 - a) + 127) / 255) << shift;
    }
    return out;
}

int32_t Number(const char* text, int32_t high)
{
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 1 || value > high)
        Fail(std::string("\"") + text + "\" is out of range");
    return int32_t(value);
}

void Run(int argc, char** argv)
{
    const ArtDocument document = ReadArtFile(argv[1]);
    const int32_t width = argc > 3 ? Number(argv[3], MaxOutputSide) : document.width;
    const int32_t zoom = argc > 4 ? Number(argv[4], 64) : 1;
    if (int64_t(width) * document.height % document.width != 0)
        Fail("the size does not keep the canvas proportions");
    const int32_t height = int32_t(int64_t(width) * document.height / document.width);
    std::string bytes = RenderArtStream(document, width, height);
    YMemoryStream stream(bytes.data(), int64_t(bytes.size()));
    YBitmap decoded;
    if (document.kind == ArtKind::Mask) {
        YAlphaMask mask;
        mask.Load(stream);
        decoded.SetSize(mask.width, mask.height);
        for (int32_t y = 0; y < mask.height; ++y) {
            for (int32_t x = 0; x < mask.width; ++x)
                decoded.Row(y)[x] = Over(uint32_t(mask.At(x, y)) << 24 | 0xFFFFFFu, 0xFF303030u);
        }
    } else {
        LoadTGA(decoded, stream, true);
        for (int32_t y = 0; y < decoded.height; ++y) {
            for (int32_t x = 0; x < decoded.width; ++x) {
                const bool light = ((x / 4) + (y / 4)) % 2 == 0;
                decoded.Row(y)[x] = Over(decoded.Row(y)[x], light ? 0xFFC8C8C8u : 0xFF808080u);
            }
        }
    }
    YBitmap shown;
    shown.SetSize(decoded.width * zoom, decoded.height * zoom);
    for (int32_t y = 0; y < shown.height; ++y) {
        for (int32_t x = 0; x < shown.width; ++x)
            shown.Row(y)[x] = decoded.Row(y / zoom)[x / zoom];
    }
    SavePNGFile(shown, PathFromSystem(argv[2]));
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || argc > 5) {
        std::fputs("usage: stylegen_preview ART OUTPUT.png [SIZE [ZOOM]]\n", stderr);
        return 2;
    }
    BindCompressionStreams();
    try {
        Run(argc, argv);
    } catch (const YException& error) {
        std::fprintf(stderr, "stylegen_preview: %s\n", error.message.ToUTF8StdString().c_str());
        return 1;
    }
    return 0;
}
