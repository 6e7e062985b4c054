#include "graphics/images/GifImage.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstdint>
#include <exception>

#include "core/YException.h"
#include "core/YStream.h"
#include "graphics/images/ImageRows.h"
#include "text/Colours.h"

// giflib reports failures by return values. The input procedure catches what the stream
// throws, keeps it and reports a short read (0), so nothing throws across giflib's frames.

namespace {

struct GifInput {
    YStream* stream = nullptr;
    std::exception_ptr failure;
};

int InputProcedure(GifFileType* gif, GifByteType* buffer, int count)
{
    auto* input = static_cast<GifInput*>(gif->UserData);
    try {
        return static_cast<int>(input->stream->Read(buffer, count));
    } catch (...) {
        input->failure = std::current_exception();
        return 0;
    }
}

struct GifFile {
    GifFileType* gif = nullptr;
    ~GifFile()
    {
        int error = 0;
        if (gif)
            DGifCloseFile(gif, &error);
    }
};

// The message of the reader; a kept exception that is not a YException (out of memory) passes.
[[noreturn]] void ThrowGifFailure(const GifInput& input, const char* message)
{
    if (input.failure) {
        try {
            std::rethrow_exception(input.failure);
        } catch (const YException&) {
            // A failing stream shows as the reader's own message.
        }
    }
    throw YException(YString::FromLiteral(message));
}

// Skips extension records until the first image descriptor, which it reads.
void FindFirstImage(GifFileType* gif, const GifInput& input)
{
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR)
            ThrowGifFailure(input, "Error loading GIF image.");
        switch (type) {
        case EXTENSION_RECORD_TYPE: {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &code, &block) == GIF_ERROR)
                ThrowGifFailure(input, "Error loading GIF image.");
            while (block) {
                if (DGifGetExtensionNext(gif, &block) == GIF_ERROR)
                    ThrowGifFailure(input, "Error loading GIF image.");
            }
            break;
        }
        case IMAGE_DESC_RECORD_TYPE:
            if (DGifGetImageDesc(gif) == GIF_ERROR)
                ThrowGifFailure(input, "Error loading GIF image.");
            return;
        case TERMINATE_RECORD_TYPE: throw YException(YString("No images found in the GIF file."));
        default: break;
        }
    }
}

void FillPalette(const GifFileType* gif, uint32_t* palette)
{
    const ColorMapObject* map = gif->Image.ColorMap ? gif->Image.ColorMap : gif->SColorMap;
    if (!map) {
        FillWebPalette(palette);
        return;
    }
    std::fill_n(palette, 256, 0xFFFFFFFFu);
    const int count = std::min(map->ColorCount, 256);
    for (int i = 0; i < count && map->Colors; ++i) {
        const GifColorType& c = map->Colors[i];
        palette[i] = 0xFF000000u | uint32_t(c.Red) << 16 | uint32_t(c.Green) << 8 | c.Blue;
    }
}

}  // namespace

void LoadGIF(YBitmap& bitmap, YStream& stream)
{
    GifInput input;
    input.stream = &stream;
    GifFile file;
    int error = 0;
    file.gif = DGifOpen(&input, InputProcedure, &error);
    if (!file.gif)
        ThrowGifFailure(input, "Error initiating GIF input.");
    GifFileType* gif = file.gif;
    FindFirstImage(gif, input);

    const int width = gif->Image.Width;
    const int height = gif->Image.Height;
    CheckImageSize(bitmap, width, height);
    uint32_t palette[256];
    FillPalette(gif, palette);
    SizePaletted(bitmap, width, height, palette);
    if (bitmap.width < 1 || bitmap.height < 1)
        return;

    // Interlaced rows come in four passes: every 8th row from 0, every 8th from 4, every 4th
    // from 2, every 2nd from 1.
    static constexpr int Starts[4] = {0, 4, 2, 1};
    static constexpr int Steps[4] = {8, 8, 4, 2};
    const int passes = gif->Image.Interlace ? 4 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        const int start = passes == 1 ? 0 : Starts[pass];
        const int step = passes == 1 ? 1 : Steps[pass];
        for (int y = start; y < height; y += step) {
            if (DGifGetLine(gif, IndexRow(bitmap, y), width) == GIF_ERROR)
                ThrowGifFailure(input, "Error loading GIF image data.");
        }
    }
}
