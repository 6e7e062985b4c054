#include "graphics/images/TgaImage.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#include "core/YException.h"
#include "core/YStream.h"
#include "graphics/images/ImageRows.h"
#include "io/YResourceLibrary.h"

namespace {

// Images of this many pixels or more are refused (2 GiB of 32-bit pixels).
constexpr int64_t TgaPixelLimit = int64_t(1) << 29;

// The decoder reads most values one at a time; file streams have no buffer of their own, so
// the decoder reads ahead in blocks. A read gives fewer bytes than asked only at the end of
// the data, exactly as the stream would.
class TgaInput {
public:
    explicit TgaInput(YStream& stream) : stream(stream) {}

    int64_t Read(void* target, int64_t count)
    {
        auto* out = static_cast<uint8_t*>(target);
        int64_t done = 0;
        while (done < count) {
            if (next == end && !Refill(count - done))
                break;
            if (next == end) {
                // A large block goes straight to its target.
                int64_t n = stream.Read(out + done, count - done);
                if (n <= 0)
                    break;
                done += n;
                continue;
            }
            int64_t n = std::min<int64_t>(count - done, end - next);
            std::memcpy(out + done, buffer + next, static_cast<size_t>(n));
            next += static_cast<int32_t>(n);
            done += n;
        }
        return done;
    }

    // One value of a fixed size: a short read is the stream read error.
    void ReadValue(void* target, int64_t count)
    {
        if (Read(target, count) != count)
            ThrowStreamReadError();
    }
    uint8_t ReadByte()
    {
        uint8_t b = 0;
        ReadValue(&b, 1);
        return b;
    }
    // A block: a short read is "TGA image file is corrupt.".
    void ReadBlock(void* target, int64_t count)
    {
        if (Read(target, count) != count)
            throw YException(YString("TGA image file is corrupt."));
    }

private:
    // False when the stream has ended. Leaves the buffer empty for a request of a whole block
    // or more, which the caller reads directly.
    bool Refill(int64_t wanted)
    {
        next = end = 0;
        if (wanted >= BlockSize)
            return true;
        int64_t n = stream.Read(buffer, BlockSize);
        if (n <= 0)
            return false;
        end = static_cast<int32_t>(n);
        return true;
    }

    static constexpr int32_t BlockSize = 4096;
    YStream& stream;
    uint8_t buffer[BlockSize];
    int32_t next = 0;
    int32_t end = 0;
};

struct TgaHeader {
    uint8_t idLength;
    uint8_t colorMapType;
    uint8_t imageType;
    int16_t colorMapLength;
    uint8_t colorMapEntrySize;
    uint16_t width;
    uint16_t height;
    uint8_t pixelDepth;
    uint8_t descriptor;

    bool IsRunLength() const { return (imageType & 8) != 0; }
    bool IsColorMapped() const { return colorMapType != 0; }
    bool IsTopDown() const { return (descriptor & 0x20) != 0; }
};

TgaHeader ParseHeader(const uint8_t* b)
{
    TgaHeader h;
    h.idLength = b[0];
    h.colorMapType = b[1];
    h.imageType = b[2];
    h.colorMapLength = static_cast<int16_t>(b[5] | b[6] << 8);
    h.colorMapEntrySize = b[7];
    h.width = static_cast<uint16_t>(b[12] | b[13] << 8);
    h.height = static_cast<uint16_t>(b[14] | b[15] << 8);
    h.pixelDepth = b[16];
    h.descriptor = b[17];
    return h;
}

// The pixel of a 16-bit value: five bits each of blue, green and red, the top bit alpha 128.
uint32_t Pixel16(uint32_t v)
{
    uint32_t b = (v & 0x1F) << 3;
    uint32_t g = ((v >> 5) & 0x1F) << 3;
    uint32_t r = ((v >> 10) & 0x1F) << 3;
    uint32_t a = (v & 0x8000) ? 128 : 0;
    return a << 24 | r << 16 | g << 8 | b;
}

// Reads one pixel value of a true-colour or grey image.
uint32_t ReadPixel(TgaInput& input, uint8_t depth)
{
    switch (depth) {
    case 8: {
        uint32_t g = input.ReadByte();
        return 0xFF000000u | g << 16 | g << 8 | g;
    }
    case 16: {
        uint8_t v[2];
        input.ReadValue(v, 2);
        return Pixel16(uint32_t(v[0]) | uint32_t(v[1]) << 8);
    }
    case 24: {
        uint32_t b = input.ReadByte();
        uint32_t g = input.ReadByte();
        uint32_t r = input.ReadByte();
        return 0xFF000000u | r << 16 | g << 8 | b;
    }
    default: {
        uint32_t b = input.ReadByte();
        uint32_t g = input.ReadByte();
        uint32_t r = input.ReadByte();
        uint32_t a = input.ReadByte();
        return a << 24 | r << 16 | g << 8 | b;
    }
    }
}

void ReadColorMap(TgaInput& input, const TgaHeader& header, uint32_t* palette)
{
    std::fill_n(palette, 256, 0xFFFFFFFFu);
    for (int32_t i = 0; i < header.colorMapLength; ++i) {
        uint32_t b = input.ReadByte();
        uint32_t g = input.ReadByte();
        uint32_t r = input.ReadByte();
        uint32_t a = header.colorMapEntrySize == 32 ? input.ReadByte() : 255;
        palette[i] = a << 24 | r << 16 | g << 8 | b;
    }
}

// Run-length packets over `total` values: each run calls fill (first, count, value source),
// each raw packet raw (first, count). Packets are cut at the last value.
template <typename Run, typename Raw>
void ForEachPacket(TgaInput& input, int64_t total, Run run, Raw raw)
{
    int64_t done = 0;
    while (done < total) {
        uint8_t h = input.ReadByte();
        int64_t count = std::min<int64_t>((h & 0x7F) + 1, total - done);
        if (h & 0x80)
            run(done, count);
        else
            raw(done, count);
        done += count;
    }
}

void ReadIndices(YBitmap& bitmap, TgaInput& input, const TgaHeader& header, const uint32_t* palette)
{
    const int64_t total = int64_t(header.width) * header.height;
    SizePaletted(bitmap, header.width, header.height, palette, TgaPixelLimit);
    uint8_t* indices = IndexRow(bitmap, 0);
    if (!header.IsRunLength()) {
        input.ReadBlock(indices, total);
        return;
    }
    ForEachPacket(
        input, total, [&](int64_t first, int64_t count) { std::fill_n(indices + first, count, input.ReadByte()); },
        [&](int64_t first, int64_t count) { input.ReadBlock(indices + first, count); });
}

void ReadExpandedIndices(YBitmap& bitmap, TgaInput& input, const TgaHeader& header, const uint32_t* palette)
{
    const int64_t total = int64_t(header.width) * header.height;
    SizeTrueColor(bitmap, header.width, header.height, TgaPixelLimit);
    uint32_t* pixels = PixelRow(bitmap, 0);
    if (!header.IsRunLength()) {
        uint8_t chunk[4096];
        for (int64_t done = 0; done < total;) {
            int64_t n = std::min<int64_t>(4096, total - done);
            input.ReadBlock(chunk, n);
            for (int64_t i = 0; i < n; ++i)
                pixels[done + i] = palette[chunk[i]];
            done += n;
        }
        return;
    }
    ForEachPacket(
        input, total,
        [&](int64_t first, int64_t count) { std::fill_n(pixels + first, count, palette[input.ReadByte()]); },
        [&](int64_t first, int64_t count) {
            for (int64_t i = 0; i < count; ++i)
                pixels[first + i] = palette[input.ReadByte()];
        });
}

void ReadTrueColor(YBitmap& bitmap, TgaInput& input, const TgaHeader& header)
{
    const int64_t total = int64_t(header.width) * header.height;
    SizeTrueColor(bitmap, header.width, header.height, TgaPixelLimit);
    uint32_t* pixels = PixelRow(bitmap, 0);
    const uint8_t depth = header.pixelDepth;
    if (!header.IsRunLength()) {
        if (depth == 32) {
            // B, G, R, A in the file is the bitmap's own byte order.
            input.ReadBlock(pixels, total * 4);
            return;
        }
        for (int64_t i = 0; i < total; ++i)
            pixels[i] = ReadPixel(input, depth);
        return;
    }
    ForEachPacket(
        input, total,
        [&](int64_t first, int64_t count) { std::fill_n(pixels + first, count, ReadPixel(input, depth)); },
        [&](int64_t first, int64_t count) {
            for (int64_t i = 0; i < count; ++i)
                pixels[first + i] = ReadPixel(input, depth);
        });
}

// Swaps row i with row height - 1 - i.
void FlipRows(uint8_t* rows, int64_t rowBytes, int32_t height)
{
    for (int32_t i = 0; i < height / 2; ++i)
        std::swap_ranges(rows + i * rowBytes, rows + (i + 1) * rowBytes, rows + int64_t(height - 1 - i) * rowBytes);
}

}  // namespace

void LoadTGA(YBitmap& bitmap, YStream& stream, bool expand)
{
    bitmap.Clear();
    auto input = std::make_unique<TgaInput>(stream);
    uint8_t bytes[18];
    if (input->Read(bytes, 18) != 18)
        ThrowInvalidContents("No TGA header present.");
    const TgaHeader header = ParseHeader(bytes);
    // The image ID is read past, not sought: built-in images come through inflating streams.
    uint8_t id[255];
    input->ReadValue(id, header.idLength);
    if (header.IsColorMapped() && (header.colorMapLength > 256 || header.colorMapEntrySize <= 23))
        ThrowInvalidContents("Invalid TGA header.");
    if (header.width == 0 || header.height == 0)
        return;
    if (int64_t(header.width) * header.height >= TgaPixelLimit)
        ThrowInvalidContents("TGA image is too large.");

    if (header.IsColorMapped()) {
        if (header.pixelDepth != 8 || (header.colorMapEntrySize != 24 && header.colorMapEntrySize != 32))
            ThrowInvalidContents("Unsupported TGA pixel format.");
        uint32_t palette[256];
        ReadColorMap(*input, header, palette);
        if (expand)
            ReadExpandedIndices(bitmap, *input, header, palette);
        else
            ReadIndices(bitmap, *input, header, palette);
    } else {
        const uint8_t d = header.pixelDepth;
        if (d != 8 && d != 16 && d != 24 && d != 32)
            ThrowInvalidContents("Unsupported TGA pixel format.");
        ReadTrueColor(bitmap, *input, header);
    }

    if (!header.IsTopDown()) {
        if (bitmap.paletted)
            FlipRows(IndexRow(bitmap, 0), bitmap.width, bitmap.height);
        else
            FlipRows(reinterpret_cast<uint8_t*>(PixelRow(bitmap, 0)), int64_t(bitmap.width) * 4, bitmap.height);
        bitmap.SetModified();
    }
    bitmap.ResetClipRect();
}

void LoadTGAFromResource(YBitmap& bitmap, YResourceLibrary& library, YElement& entry, bool expand)
{
    std::unique_ptr<LayeredMemoryStream> stream = library.OpenFileEntry(entry);
    LoadTGA(bitmap, *stream, expand);
}
