/*
 * Reads PNG streams into paletted or 32-bit bitmaps and writes such bitmaps back, both through
 * libpng. Loading has two guarded steps: ReadPngLayout takes the header and fixes the row format,
 * then LoadPNG checks the size, allocates the bitmap and lets ReadPngRows decode straight into its
 * rows. Saving collects palette and row pointers first and does all its output in one guarded
 * call. An exception from the stream is parked in PngStream by the callback and picked up by
 * ThrowPngFailure once the guarded function has returned false.
 */
#include "graphics/images/PngImage.h"

#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <exception>
#include <vector>

#include "core/YException.h"
#include "core/YStream.h"
#include "graphics/images/ImageRows.h"

// libpng reports its errors by a longjmp to the return point set in the calling function. So
// that no C++ frame is skipped by the jump, every function below that sets a return point holds
// only trivially destructible locals and calls nothing that throws; C++ objects live in the
// callers. The stream procedures catch everything, keep the exception and report libpng's own
// failure (png_error) from a frame that holds no destructors.

namespace {

// The io pointer that libpng hands back to the callbacks. Both callers declare it before the
// libpng structs, so it outlives them.
struct PngStream {
    YStream* stream = nullptr;
    std::exception_ptr failure;
};

// The Part's message replaces a YException; anything else (out of memory) passes unchanged.
[[noreturn]] void ThrowPngFailure(const std::exception_ptr& failure, const char* message)
{
    // The pointer is empty when libpng itself found the error or a read came up short; rethrowing
    // an empty pointer is undefined, hence the test.
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const YException&) {
            // Replaced by the reader's own message below, as for every libpng error.
        }
    }
    throw YException(YString::FromLiteral(message));
}

void ReadProcedure(png_structp png, png_bytep data, size_t length)
{
    auto* io = static_cast<PngStream*>(png_get_io_ptr(png));
    bool complete = false;
    try {
        // A short read is a failure too: 5 bytes for a request of 8 raises the libpng error with
        // no exception kept.
        complete = io->stream->Read(data, static_cast<int64_t>(length)) == static_cast<int64_t>(length);
    } catch (...) {
        io->failure = std::current_exception();
    }
    // Raised after the try statement has ended, because a jump out of the catch block would leave
    // the caught exception still active.
    if (!complete)
        png_error(png, "read error");
}

void WriteProcedure(png_structp png, png_bytep data, size_t length)
{
    auto* io = static_cast<PngStream*>(png_get_io_ptr(png));
    bool written = false;
    try {
        // Write returns no count, so an exception is the only sign of failure and the flag is set
        // just after it.
        io->stream->Write(data, static_cast<int64_t>(length));
        written = true;
    } catch (...) {
        io->failure = std::current_exception();
    }
    if (!written)
        png_error(png, "write error");
}

void FlushProcedure(png_structp png)
{
    auto* io = static_cast<PngStream*>(png_get_io_ptr(png));
    bool flushed = false;
    try {
        io->stream->Flush();
        flushed = true;
    } catch (...) {
        io->failure = std::current_exception();
    }
    if (!flushed)
        png_error(png, "flush error");
}

// What the reader learns from the header, after the transformations are set.
struct PngLayout {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int colorType = 0;
    size_t rowBytes = 0;
    bool paletted = false;  // grey and palette images: one index byte per pixel
    int paletteCount = 0;
    // Copies of libpng's own arrays. Entries from the matching count onwards are left unset and
    // must not be read.
    png_color palette[256];
    int transparencyCount = 0;
    png_byte transparency[256];
};

// Reads the header and sets the transformations. False when libpng reported an error.
bool ReadPngLayout(png_structp png, png_infop info, PngLayout* layout)
{
    // A libpng error brings control back here with a non-zero value. Each guarded function sets
    // its own return point, since jumping into a function that has already returned is undefined.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_info(png, info);
    int bitDepth = 0;
    int interlace = 0;
    png_get_IHDR(png, info, &layout->width, &layout->height, &bitDepth, &layout->colorType, &interlace, nullptr,
                 nullptr);
    const int type = layout->colorType;
    // Grey samples can serve as indices into a grey ramp. Grey with alpha cannot, as one index
    // byte has no room for the alpha, so it becomes a 32-bit image.
    layout->paletted = type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_PALETTE;
    // Grey samples are stretched to the full range to match that ramp: 2-bit values 0 to 3 become
    // 0, 85, 170 and 255.
    if (type == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    // Palette indices must keep their values, so they are only spread to one per byte: 0x1B at 2
    // bits gives 0, 1, 2, 3.
    if (type == PNG_COLOR_TYPE_PALETTE && bitDepth < 8)
        png_set_packing(png);
    // Rounds to 8 bits instead of dropping the low byte: 0x00FF becomes 1, not 0.
    if (bitDepth > 8)
        png_set_scale_16(png);
    if (type == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    // The filler applies only to images without alpha; RGBA rows already have four bytes and keep
    // their own alpha.
    if (!layout->paletted) {
        // Rows arrive as B, G, R, A: the bitmap's own byte order, so they go straight in.
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
        png_set_bgr(png);
    }
    // Must precede the update below, which fixes the transformations for the rows that follow.
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // Only after the update does this describe the transformed row: an 8-bit RGB image 10 pixels
    // wide gives 40, not 30.
    layout->rowBytes = png_get_rowbytes(png, info);
    if (type == PNG_COLOR_TYPE_PALETTE) {
        png_colorp colors = nullptr;
        if (png_get_PLTE(png, info, &colors, &layout->paletteCount) == PNG_INFO_PLTE) {
            for (int i = 0; i < layout->paletteCount && i < 256; ++i)
                layout->palette[i] = colors[i];
        } else {
            layout->paletteCount = 0;
        }
        png_bytep alphas = nullptr;
        int count = 0;
        if (png_get_tRNS(png, info, &alphas, &count, nullptr) == PNG_INFO_tRNS && alphas) {
            layout->transparencyCount = count < 256 ? count : 256;
            for (int i = 0; i < layout->transparencyCount; ++i)
                layout->transparency[i] = alphas[i];
        }
    }
    return true;
}

// Reads every row (all passes of an interlaced image) into the row pointers.
bool ReadPngRows(png_structp png, png_bytepp rows)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_image(png, rows);
    return true;
}

void FillPalette(const PngLayout& layout, uint32_t* palette)
{
    // An index beyond the file's palette thus still has a defined colour, opaque white.
    for (int i = 0; i < 256; ++i)
        palette[i] = 0xFFFFFFFFu;
    if (layout.colorType == PNG_COLOR_TYPE_GRAY) {
        for (uint32_t i = 0; i < 256; ++i)
            palette[i] = 0xFF000000u + i * 0x010101u;
        return;
    }
    // LoadPNG refuses counts above 256 before calling, which keeps i inside both arrays.
    for (int i = 0; i < layout.paletteCount; ++i) {
        const png_color& c = layout.palette[i];
        palette[i] = 0xFF000000u | uint32_t(c.red) << 16 | uint32_t(c.green) << 8 | c.blue;
    }
    // The alpha list may be shorter than the palette; later entries stay opaque. Alpha 0x40 turns
    // 0xFF102030 into 0x40102030.
    for (int i = 0; i < layout.transparencyCount; ++i)
        palette[i] = (palette[i] & 0x00FFFFFFu) | uint32_t(layout.transparency[i]) << 24;
}

// Frees the libpng objects on every way out, throws included. libpng accepts a null png here, and
// info is still null if its creation failed.
struct PngReadStructs {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~PngReadStructs() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

struct PngWriteStructs {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~PngWriteStructs() { png_destroy_write_struct(&png, info ? &info : nullptr); }
};

// Writes the whole image; the rows and the palette are ready in the arguments.
bool WritePngImage(png_structp png, png_infop info, const YBitmap* bitmap, png_bytepp rows, png_colorp colors,
                   png_bytep alphas, bool withAlphas)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    // The strongest and slowest zlib setting; it affects size and time, not the pixels.
    png_set_compression_level(png, 9);
    png_set_IHDR(png, info, static_cast<png_uint_32>(bitmap->width), static_cast<png_uint_32>(bitmap->height), 8,
                 bitmap->paletted ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (bitmap->paletted) {
        // The full 256 entries are written, so every possible index byte refers to an existing
        // colour.
        png_set_PLTE(png, info, colors, 256);
        if (withAlphas)
            png_set_tRNS(png, info, alphas, 256, nullptr);
    } else {
        png_set_bgr(png);
    }
    // Header, palette and transparency must be set before this call, which writes them ahead of
    // the image data.
    png_write_info(png, info);
    for (int32_t y = 0; y < bitmap->height; ++y)
        png_write_row(png, rows[y]);
    png_write_end(png, info);
    return true;
}

}  // namespace

void LoadPNG(YBitmap& bitmap, YStream& stream)
{
    bitmap.Clear();
    PngStream io;
    io.stream = &stream;
    PngReadStructs structs;
    // Null handlers keep libpng's default error handling, which ends in the jump that the guarded
    // functions rely on.
    structs.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!structs.png)
        throw YException(YString("Could not initialize libpng."));
    structs.info = png_create_info_struct(structs.png);
    if (!structs.info)
        throw YException(YString("Could not initialize libpng info structure."));
    png_set_read_fn(structs.png, &io, ReadProcedure);

    PngLayout layout;
    if (!ReadPngLayout(structs.png, structs.info, &layout))
        ThrowPngFailure(io.failure, "Error loading a PNG file.");
    if (layout.paletteCount > 256)
        throw YException(YString("Error loading PNG palette."));
    const size_t pixelBytes = layout.paletted ? 1 : 4;
    // Comes before the row table and the pixels are allocated, because a tiny file can claim huge
    // sides: 20000 x 20000 is 400,000,000 pixels, above the limit of 268,435,456.
    CheckImageSize(bitmap, layout.width, layout.height);
    // libpng writes rowBytes into each row, so a larger value would run past the bitmap's row. A
    // width of 100 needs exactly 100 bytes paletted or 400 in colour.
    if (layout.rowBytes != size_t(layout.width) * pixelBytes)
        throw YException(YString("Error loading a PNG file."));

    // Filled only after the bitmap has its final size; the pointers go straight into its storage,
    // so it must not be resized until the rows are read.
    std::vector<png_bytep> rows(layout.height);
    if (layout.paletted) {
        uint32_t palette[256];
        FillPalette(layout, palette);
        SizePaletted(bitmap, layout.width, layout.height, palette);
        for (png_uint_32 y = 0; y < layout.height; ++y)
            rows[y] = IndexRow(bitmap, static_cast<int32_t>(y));
    } else {
        SizeTrueColor(bitmap, layout.width, layout.height);
        for (png_uint_32 y = 0; y < layout.height; ++y)
            rows[y] = reinterpret_cast<png_bytep>(PixelRow(bitmap, static_cast<int32_t>(y)));
    }
    // A failure here leaves the bitmap at its new size with whatever rows were decoded.
    if (layout.width > 0 && layout.height > 0 && !ReadPngRows(structs.png, rows.data()))
        ThrowPngFailure(io.failure, "Error loading a PNG file.");
}

void SavePNG(const YBitmap& bitmap, YStream& stream)
{
    if (bitmap.width < 1 || bitmap.height < 1)
        throw YException(YString("Empty image cannot be saved to PNG."));
    PngStream io;
    io.stream = &stream;
    PngWriteStructs structs;
    structs.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!structs.png)
        throw YException(YString("Could not initialize libpng."));
    structs.info = png_create_info_struct(structs.png);
    if (!structs.info)
        throw YException(YString("Could not initialize libpng info structure."));
    // The flush procedure is passed explicitly because libpng's default would treat the io pointer
    // as a C FILE.
    png_set_write_fn(structs.png, &io, WriteProcedure, FlushProcedure);

    YBitmap& source = const_cast<YBitmap&>(bitmap);  // the rows are only read
    std::vector<png_bytep> rows(static_cast<size_t>(bitmap.height));
    // Both arrays stay unset for a 32-bit bitmap, for which WritePngImage does not look at them.
    png_color colors[256];
    png_byte alphas[256];
    bool withAlphas = false;
    if (bitmap.paletted) {
        const uint32_t* palette = source.Palette();
        // Splits 0xAARRGGBB entries: 0x80FF4020 gives red 255, green 64, blue 32 and alpha 128.
        // One alpha other than 255 is enough to have the transparency table written.
        for (int i = 0; i < 256; ++i) {
            colors[i].red = static_cast<png_byte>(palette[i] >> 16);
            colors[i].green = static_cast<png_byte>(palette[i] >> 8);
            colors[i].blue = static_cast<png_byte>(palette[i]);
            alphas[i] = static_cast<png_byte>(palette[i] >> 24);
            withAlphas = withAlphas || alphas[i] != 255;
        }
        for (int32_t y = 0; y < bitmap.height; ++y)
            rows[size_t(y)] = IndexRow(source, y);
    } else {
        for (int32_t y = 0; y < bitmap.height; ++y)
            rows[size_t(y)] = reinterpret_cast<png_bytep>(PixelRow(source, y));
    }
    if (!WritePngImage(structs.png, structs.info, &bitmap, rows.data(), colors, alphas, withAlphas))
        ThrowPngFailure(io.failure, "Error loading a PNG file.");
}
