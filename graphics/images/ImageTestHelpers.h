#pragma once
// What the image reader tests share: pixel patterns written as raw RGBA, ImageMagick's convert
// run on them (a missing convert fails the test that needs it), a bitmap's pixels as RGBA
// bytes for comparison, a stream that fails after a given number of bytes, and a PNG header
// that claims a size.

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/YException.h"
#include "core/YStream.h"
#include "graphics/bitmaps/YBitmap.h"
#include "testsupport/TestData.h"

namespace imagetest {

// width x height pixels of R, G, B, A from a fixed generator.
inline std::string RandomRgba(int32_t width, int32_t height, uint32_t seed)
{
    return testsupport::PatternBytes(size_t(width) * height * 4, seed);
}

// The same with 16 bits a sample (big-endian, as ImageMagick's raw input reads it).
inline std::string RandomRgba16(int32_t width, int32_t height, uint32_t seed)
{
    return testsupport::PatternBytes(size_t(width) * height * 8, seed);
}

// width x height pixels, each one of the colours (0xAARRGGBB) picked by the generator.
inline std::string PaletteRgba(int32_t width, int32_t height, const std::vector<uint32_t>& colours, uint32_t seed)
{
    const std::string picks = testsupport::PatternBytes(size_t(width) * height, seed);
    std::string rgba;
    for (unsigned char pick : picks) {
        uint32_t c = colours[pick % colours.size()];
        rgba.push_back(char(c >> 16));
        rgba.push_back(char(c >> 8));
        rgba.push_back(char(c));
        rgba.push_back(char(c >> 24));
    }
    return rgba;
}

// Runs "convert <arguments>"; false (with a test failure) when convert is missing or fails.
// The arguments are paths of a temporary folder and fixed options: nothing needs quoting.
inline bool Convert(const std::string& arguments)
{
    if (std::system("command -v convert >/dev/null 2>&1") != 0) {
        ADD_FAILURE() << "ImageMagick's convert is needed for the image fixtures";
        return false;
    }
    const std::string command = "convert " + arguments + " 2>/dev/null";
    if (std::system(command.c_str()) != 0) {
        ADD_FAILURE() << "failed: " << command;
        return false;
    }
    return true;
}

// ImageMagick's own decoding of an image file as RGBA of 8 (or 16, big-endian) bits a sample,
// turned upright (ImageMagick keeps a TGA file's bottom-up origin as an orientation attribute).
inline std::string DecodeWithImageMagick(const testsupport::TempFolder& dir, const std::string& image, int depth = 8)
{
    const std::string raw = dir / "decoded.rgba";
    if (!Convert(image + " -auto-orient -endian MSB -depth " + std::to_string(depth) + " rgba:" + raw))
        return std::string();
    return testsupport::ReadFileBytes(raw);
}

// The bitmap's pixels as R, G, B, A bytes, paletted bitmaps through their palette.
inline std::string ToRgba(const YBitmap& bitmap)
{
    std::string rgba;
    if (bitmap.width < 1 || bitmap.height < 1)
        return rgba;
    rgba.reserve(size_t(bitmap.width) * bitmap.height * 4);
    for (int32_t y = 0; y < bitmap.height; ++y) {
        for (int32_t x = 0; x < bitmap.width; ++x) {
            uint32_t c =
                bitmap.paletted ? bitmap.Palette()[bitmap.Indices()[int64_t(y) * bitmap.width + x]] : bitmap.At(x, y);
            rgba.push_back(char(c >> 16));
            rgba.push_back(char(c >> 8));
            rgba.push_back(char(c));
            rgba.push_back(char(c >> 24));
        }
    }
    return rgba;
}

// Every alpha byte of RGBA bytes set to 255.
inline std::string Opaque(std::string rgba)
{
    for (size_t i = 3; i < rgba.size(); i += 4)
        rgba[i] = char(255);
    return rgba;
}

// The first pixel where two RGBA texts differ by more than the tolerance, or -1.
inline int64_t FirstDifference(const std::string& a, const std::string& b, int tolerance = 0)
{
    if (a.size() != b.size())
        return 0;
    for (size_t i = 0; i < a.size(); ++i) {
        int d = int(static_cast<unsigned char>(a[i])) - int(static_cast<unsigned char>(b[i]));
        if (d > tolerance || d < -tolerance)
            return int64_t(i / 4);
    }
    return -1;
}

// The two pixels at a difference found by FirstDifference, for failure messages.
inline std::string DescribeDifference(const std::string& ours, const std::string& expected, int tolerance = 0)
{
    const int64_t i = FirstDifference(ours, expected, tolerance);
    if (i < 0)
        return "equal";
    if (ours.size() != expected.size())
        return "sizes " + std::to_string(ours.size()) + " and " + std::to_string(expected.size());
    auto pixel = [i](const std::string& rgba) {
        std::string text;
        for (int k = 0; k < 4; ++k)
            text +=
                std::to_string(int(static_cast<unsigned char>(rgba[size_t(i) * 4 + size_t(k)]))) + (k < 3 ? "," : "");
        return text;
    };
    return "pixel " + std::to_string(i) + ": ours " + pixel(ours) + ", expected " + pixel(expected);
}

// A stream over bytes that throws after `limit` bytes have been read or written: a YException
// ("Could not read the required data from stream.") or, with Kind::OutOfMemory, std::bad_alloc.
class FailingStream : public YStream {
public:
    enum class Kind { StreamError, OutOfMemory };

    FailingStream(std::string bytes, int64_t limit, Kind kind = Kind::StreamError)
        : bytes(std::move(bytes)), limit(limit), kind(kind)
    {
    }

    int64_t Read(void* buffer, int64_t count) override
    {
        if (position + count > limit)
            Fail();
        int64_t n = std::min<int64_t>(count, int64_t(bytes.size()) - position);
        if (n <= 0)
            return 0;
        std::memcpy(buffer, bytes.data() + position, size_t(n));
        position += n;
        return n;
    }
    void Write(const void* data, int64_t count) override
    {
        if (position + count > limit)
            Fail();
        bytes.replace(size_t(position), size_t(count), static_cast<const char*>(data), size_t(count));
        position += count;
    }
    int64_t Seek(int64_t offset, int32_t origin) override
    {
        int64_t base = origin == FromStart ? 0 : origin == FromCurrent ? position : int64_t(bytes.size());
        position = std::clamp<int64_t>(base + offset, 0, int64_t(bytes.size()));
        return position;
    }
    int64_t GetPosition() override { return position; }
    int64_t GetSize() override { return int64_t(bytes.size()); }
    void Flush() override {}
    bool IsOpen() override { return true; }

    std::string bytes;

private:
    [[noreturn]] void Fail()
    {
        if (kind == Kind::OutOfMemory)
            throw std::bad_alloc();
        ThrowStreamReadError();
    }

    int64_t limit;
    Kind kind;
    int64_t position = 0;
};

inline std::string Be32(uint32_t v)
{
    return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

inline std::string PngChunk(const std::string& type, const std::string& data)
{
    const std::string body = type + data;
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()));
    return Be32(uint32_t(data.size())) + body + Be32(uint32_t(crc));
}

// A PNG header claiming the size, with a bit of image data so that the header is read whole.
inline std::string PngClaiming(uint32_t width, uint32_t height)
{
    const std::string ihdr = Be32(width) + Be32(height) + std::string("\x08\x06\x00\x00\x00", 5);
    return std::string("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", ihdr) + PngChunk("IDAT", "x") + PngChunk("IEND", "");
}

}  // namespace imagetest
