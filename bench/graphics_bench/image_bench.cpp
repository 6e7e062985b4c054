// Decoding a 1024 x 768 photograph-like image from memory: our PNG and JPEG readers (a stream
// and a bitmap's rows around the library) against the same libraries called through their plain
// interfaces into one BGRA buffer.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdio>  // jpeglib.h needs FILE and size_t declared first

#include <jpeglib.h>
#include <png.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/YFileStream.h"
#include "graphics/bitmaps/YBitmap.h"
#include "graphics/images/JpegImage.h"
#include "graphics/images/PngImage.h"

namespace {

constexpr int Width = 1024, Height = 768;

// Smooth gradients with some noise, opaque.
const YBitmap& Picture()
{
    // Built by the first call and kept, so both encoders compress the very same pixels.
    static const YBitmap picture = [] {
        YBitmap b(Width, Height);
        // The fixed seed gives the same noise, and so the same compressed input, on every run.
        std::mt19937 random(2);
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x) {
                // One draw from 0 to 7 is shared by the three channels of a pixel, so the noise
                // changes brightness rather than hue.
                const uint32_t noise = random() & 7;
                // The mask keeps each sum within a byte: at x = 1023 the red gradient is 254, and
                // noise 7 makes 261, which wraps to 5. Blue peaks at 232 + 7 = 239 and never
                // wraps.
                const uint32_t r = (x * 255 / Width + noise) & 255, g = (y * 255 / Height + noise) & 255,
                               bl = ((x + 2 * y) / 11 + noise) & 255;
                // Alpha is the top byte, so on a little-endian machine the bytes lie as B, G, R,
                // A, the order JCS_EXT_BGRA expects in JpegFile.
                b.At(x, y) = 0xFF000000u | r << 16 | g << 8 | bl;
            }
        return b;
    }();
    return picture;
}

const std::string& PngFile()
{
    static const std::string file = [] {
        YMemoryStream stream;
        SavePNG(Picture(), stream);
        return std::string(reinterpret_cast<const char*>(stream.GetData()), size_t(stream.GetLength()));
    }();
    return file;
}

// The picture compressed by libjpeg at quality 90.
const std::string& JpegFile()
{
    static const std::string file = [] {
        jpeg_compress_struct info;
        jpeg_error_mgr errors;
        // The error handler has to be in place before jpeg_create_compress, which already reports
        // failures through it.
        info.err = jpeg_std_error(&errors);
        jpeg_create_compress(&info);
        // A null buffer and zero size make jpeg_mem_dest allocate and grow the memory itself; the
        // caller then owns it and releases it with free.
        unsigned char* buffer = nullptr;
        unsigned long size = 0;
        jpeg_mem_dest(&info, &buffer, &size);
        info.image_width = Width;
        info.image_height = Height;
        info.input_components = 4;
        // Set before jpeg_set_defaults, which picks the file's colour space from it; the quality
        // call follows because the defaults would reset it.
        info.in_color_space = JCS_EXT_BGRA;
        jpeg_set_defaults(&info);
        jpeg_set_quality(&info, 90, TRUE);
        jpeg_start_compress(&info, TRUE);
        const YBitmap& picture = Picture();
        while (info.next_scanline < info.image_height) {
            // libjpeg takes non-const rows but only reads them when compressing.
            JSAMPROW row = reinterpret_cast<JSAMPROW>(const_cast<uint32_t*>(picture.Row(int32_t(info.next_scanline))));
            jpeg_write_scanlines(&info, &row, 1);
        }
        // Finishing flushes the last bytes and stores the final buffer address and size, so both
        // are read only after it.
        jpeg_finish_compress(&info);
        jpeg_destroy_compress(&info);
        std::string bytes(reinterpret_cast<const char*>(buffer), size);
        std::free(buffer);
        return bytes;
    }();
    return file;
}

void BM_LoadPNG(benchmark::State& state)
{
    // Fetched before the loop, so drawing and encoding the picture stay out of the timing.
    const std::string& file = PngFile();
    YBitmap bitmap;
    for (auto _ : state) {
        // A new stream for each iteration, so no read position carries over from the previous
        // decode.
        YMemoryStream stream(const_cast<char*>(file.data()), int64_t(file.size()));
        LoadPNG(bitmap, stream);
        benchmark::DoNotOptimize(bitmap.pixels);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * Width * Height);
}
BENCHMARK(BM_LoadPNG)->Unit(benchmark::kMillisecond);

// The read cursor that libpng hands back to ReadFromMemory; it borrows the file bytes and does not
// own them.
struct MemoryInput {
    const std::string* file;
    size_t position;
};

void ReadFromMemory(png_structp png, png_bytep data, size_t length)
{
    auto* input = static_cast<MemoryInput*>(png_get_io_ptr(png));
    // libpng expects exactly the requested length. On a shortfall png_error jumps to the setjmp
    // point and does not return, so the copy below is never reached.
    if (input->position + length > input->file->size())
        png_error(png, "read error");
    std::memcpy(data, input->file->data() + input->position, length);
    input->position += length;
}

void BM_LibpngDecode(benchmark::State& state)
{
    const std::string& file = PngFile();
    std::vector<uint8_t> pixels(size_t(Width) * Height * 4);
    std::vector<png_bytep> rows(Height);
    for (int y = 0; y < Height; ++y)
        rows[size_t(y)] = pixels.data() + size_t(y) * Width * 4;
    for (auto _ : state) {
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        MemoryInput input{&file, 0};
        // Errors raised by the libpng calls below land here with a nonzero result; the structs are
        // freed before the loop is left.
        if (setjmp(png_jmpbuf(png))) {
            png_destroy_read_struct(&png, &info, nullptr);
            state.SkipWithError("libpng failed");
            break;
        }
        png_set_read_fn(png, &input, ReadFromMemory);
        png_read_info(png, info);
        // Transformations go between png_read_info and png_read_update_info. The filler gives RGB
        // pixels a fourth byte of 0xFF, matching the rows' stride of 1024 * 4 = 4096 bytes.
        png_set_bgr(png);
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
        png_read_update_info(png, info);
        png_read_image(png, rows.data());
        png_destroy_read_struct(&png, &info, nullptr);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * Width * Height);
}
BENCHMARK(BM_LibpngDecode)->Unit(benchmark::kMillisecond);

void BM_LoadJPEG(benchmark::State& state)
{
    const std::string& file = JpegFile();
    YBitmap bitmap;
    for (auto _ : state) {
        YMemoryStream stream(const_cast<char*>(file.data()), int64_t(file.size()));
        LoadJPEG(bitmap, stream);
        benchmark::DoNotOptimize(bitmap.pixels);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * Width * Height);
}
BENCHMARK(BM_LoadJPEG)->Unit(benchmark::kMillisecond);

void BM_LibjpegTurboDecode(benchmark::State& state)
{
    const std::string& file = JpegFile();
    std::vector<uint8_t> pixels(size_t(Width) * Height * 4);
    for (auto _ : state) {
        jpeg_decompress_struct info;
        jpeg_error_mgr errors;
        info.err = jpeg_std_error(&errors);
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(file.data()), file.size());
        jpeg_read_header(&info, TRUE);
        // jpeg_read_header sets a default output colour space, so the choice has to come after it
        // and before jpeg_start_decompress.
        info.out_color_space = JCS_EXT_BGRA;
        jpeg_start_decompress(&info);
        while (info.output_scanline < info.output_height) {
            JSAMPROW row = pixels.data() + size_t(info.output_scanline) * Width * 4;
            jpeg_read_scanlines(&info, &row, 1);
        }
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * Width * Height);
}
BENCHMARK(BM_LibjpegTurboDecode)->Unit(benchmark::kMillisecond);

}  // namespace
