/*
 * Decodes a YIMG container into a bitmap. LoadYIMG takes the fixed header from the stream, checks
 * it and hands the payload that follows to the path for its type: inflated pixels, a plain JPEG,
 * or a JPEG with a separate alpha plane. The alpha helpers are shared with ReadBandedAlphaPlane
 * and work in place on the fourth byte of each pixel, so the bitmap must be 32-bit before they
 * run, and the plane must be read before its bands are decoded.
 */
#include "graphics/images/YimgImage.h"

#include <algorithm>
#include <cstring>

#include "core/YException.h"
#include "core/YFileStream.h"
#include "core/YStream.h"
#include "graphics/images/ImageRows.h"
#include "graphics/images/JpegImage.h"
#include "io/YSizeStream.h"
#include "io/YZlibStream.h"

namespace {

constexpr int32_t HeaderSize = 36;
constexpr int32_t MaximumSide = 262144;
constexpr int32_t PlaneChunk = 4096;

struct YimgHeader {
    char magic[4] = {'Y', 'I', 'M', 'G'};
    int32_t width = 0;
    int32_t height = 0;
    int32_t bandRows = 0;
    int32_t type = 0;
    int32_t jpegSize = 0;
    int32_t alphaSize = 0;
};

// Assembled from unsigned bytes, so the host's byte order does not matter and the top shift cannot
// overflow an int. 24 00 00 00 (hex) gives 36; four FF bytes give -1, which the callers' range
// checks refuse.
int32_t ReadInt32(const uint8_t* p)
{
    return static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

YimgHeader ReadHeader(YStream& stream)
{
    uint8_t bytes[HeaderSize];
    // The fields end at byte 28, but all 36 bytes are consumed so that the stream stands at the
    // payload.
    if (stream.Read(bytes, HeaderSize) != HeaderSize)
        ThrowStreamReadError();
    YimgHeader h;
    std::memcpy(h.magic, bytes, 4);
    h.width = ReadInt32(bytes + 4);
    h.height = ReadInt32(bytes + 8);
    h.bandRows = ReadInt32(bytes + 12);
    h.type = ReadInt32(bytes + 16);
    h.jpegSize = ReadInt32(bytes + 20);
    h.alphaSize = ReadInt32(bytes + 24);
    return h;
}

[[noreturn]] void ThrowCorrupt()
{
    throw YException(YString("YIMG file is corrupt."));
}

// Reads width x height bytes into the alpha bytes of the pixels, in chunks that must arrive
// whole.
void ReadAlphaPlane(YBitmap& bitmap, YStream& stream)
{
    const int64_t total = int64_t(bitmap.width) * bitmap.height;
    if (total <= 0)
        return;
    // Pixel i has its alpha at alpha[i * 4], which relies on the rows following each other without
    // gaps from row 0.
    uint8_t* alpha = reinterpret_cast<uint8_t*>(PixelRow(bitmap, 0)) + 3;
    uint8_t chunk[PlaneChunk];
    for (int64_t done = 0; done < total;) {
        // The last chunk takes the rest: 10000 pixels arrive as 4096, 4096 and 1808 bytes.
        const int64_t n = std::min<int64_t>(PlaneChunk, total - done);
        if (stream.Read(chunk, n) != n)
            ThrowStreamReadError();
        for (int64_t i = 0; i < n; ++i)
            alpha[(done + i) * 4] = chunk[i];
        done += n;
    }
}

// Undoes the band coding of the alpha bytes: bandBytes pixels a band, over the first `total`
// pixels; every band is coded against the first.
void DecodeAlphaBands(YBitmap& bitmap, int64_t bandPixels, int64_t total)
{
    uint8_t* alpha = reinterpret_cast<uint8_t*>(PixelRow(bitmap, 0)) + 3;
    // The first band is never written here, so each later byte sees its final values. Stored 28
    // against 50 gives -50, which wraps to 206. bandPixels must be above 0 whenever the loop runs,
    // or the modulo divides by zero.
    for (int64_t j = bandPixels; j < total; ++j)
        alpha[j * 4] = static_cast<uint8_t>(alpha[j * 4] + alpha[(j % bandPixels) * 4] - 128);
}

void LoadPixels(YBitmap& bitmap, YStream& stream, const YimgHeader& header)
{
    SizeTrueColor(bitmap, header.width, header.height);
    // Widened before multiplying, because the byte count can exceed 32 bits.
    const int64_t bytes = int64_t(header.width) * header.height * 4;
    if (bytes == 0)
        return;
    YZlibStream inflater(&stream, false, 100);
    if (inflater.Read(PixelRow(bitmap, 0), bytes) != bytes)
        ThrowStreamReadError();
}

void LoadJpegWithAlpha(YBitmap& bitmap, YStream& stream, const YimgHeader& header)
{
    const int64_t jpegStart = stream.GetPosition();
    {
        // Limits the JPEG reader to its own part; the block ends the wrapper before the shared
        // stream is moved.
        YSizeStream jpegPart;
        jpegPart.Init(&stream, header.jpegSize, {.seekable = true});
        LoadJPEG(bitmap, jpegPart);
    }
    // The JPEG reader may stop anywhere in its part, so the start of the alpha part is computed,
    // not taken from the current position.
    stream.Seek(jpegStart + header.jpegSize, YStream::FromStart);
    YSizeStream alphaPart;
    alphaPart.Init(&stream, header.alphaSize, {.seekable = true});
    YZlibStream inflater(&alphaPart, false, 100);
    bitmap.ConvertToTrueColor();
    ReadAlphaPlane(bitmap, inflater);
    // The band pass stays within the header's size and the bitmap's (the JPEG's) size.
    const int64_t bandPixels = int64_t(header.bandRows) * header.width;
    // With a header of 100 x 50 and a JPEG of 100 x 40, total is 4000, so decoding ends with the
    // bitmap's last pixel.
    const int64_t total = std::min(int64_t(header.width) * header.height, int64_t(bitmap.width) * bitmap.height);
    if (header.bandRows > 0 && bandPixels < total)
        DecodeAlphaBands(bitmap, bandPixels, total);
}

}  // namespace

void LoadYIMG(YBitmap& bitmap, YStream& stream)
{
    const YimgHeader header = ReadHeader(stream);
    if (std::memcmp(header.magic, "YIMG", 4) != 0 || header.width < 0 || header.height < 0 ||
        header.width > MaximumSide || header.height > MaximumSide)
        ThrowCorrupt();
    // Sides that the format allows but whose pixels the size rule refuses: nothing is left of a
    // previous image.
    if (!IsAcceptedImageSize(header.width, header.height)) {
        bitmap.Clear();
        ThrowCorrupt();
    }
    switch (header.type) {
    case 0: LoadPixels(bitmap, stream, header); return;
    case 1: LoadJPEG(bitmap, stream); return;
    case 2:
        // Only this type uses the part sizes; the other types ignore them.
        if (header.jpegSize < 0 || header.alphaSize < 0)
            ThrowCorrupt();
        LoadJpegWithAlpha(bitmap, stream, header);
        return;
    default: throw YException(YString("Unknown YIMG file type. Please update the software."));
    }
}

void LoadYIMGFromMemory(YBitmap& bitmap, const void* block, uint32_t size)
{
    // The block is borrowed and must outlive the call.
    YMemoryStream stream(const_cast<void*>(block), size);
    LoadYIMG(bitmap, stream);
}

void ReadBandedAlphaPlane(YBitmap& bitmap, int32_t bandRows, YStream& stream)
{
    bitmap.ConvertToTrueColor();
    bitmap.SetModified();
    ReadAlphaPlane(bitmap, stream);
    // With bandRows at the height or above, the whole plane is the first band, which is stored as
    // it is.
    if (bandRows < 1 || bandRows >= bitmap.height)
        return;
    DecodeAlphaBands(bitmap, int64_t(bandRows) * bitmap.width, int64_t(bitmap.width) * bitmap.height);
}
