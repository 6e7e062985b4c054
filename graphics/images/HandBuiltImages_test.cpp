// Readers and the PNG writer on files built byte by byte: the TGA variants that ImageMagick does
// not write, YIMG images of every type, the chunks that SavePNG writes, and the loader's choice
// of reader by extension.

#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/YException.h"
#include "core/YFileStream.h"
#include "graphics/bitmaps/YBitmap.h"
#include "graphics/images/ImageFiles.h"
#include "graphics/images/ImageTestHelpers.h"
#include "graphics/images/PngImage.h"
#include "graphics/images/TgaImage.h"
#include "graphics/images/YimgImage.h"
#include "testsupport/TestData.h"

namespace {

// Byte strings take the place of files: Le16 and Le32 put the low byte first (0x7FFF gives FF 7F),
// and the header builders join such fields into TGA and YIMG headers, to which a test appends
// pixel data. ReadTga and ReadYimg run a reader over the bytes and turn a YException into its
// message, so one comparison covers both success (empty) and refusal. For PNG the path runs the
// other way: Save writes a bitmap, Chunks and Names take the result apart, and the reader brings
// it back. Tests that need real files or ImageMagick work in a TempFolder of their own.
std::string Le16(uint32_t v)
{
    return std::string{char(v), char(v >> 8)};
}

std::string Le32(uint32_t v)
{
    return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
}

// The defaults describe an uncompressed true-colour image (type 2) of 32 bits, so a test sets only
// what it varies. Width and height start at 0 and must be set for any image with pixels.
struct TgaFields {
    uint8_t idLength = 0;
    uint8_t colorMapType = 0;
    uint8_t imageType = 2;
    int16_t colorMapLength = 0;
    uint8_t colorMapEntrySize = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t pixelDepth = 32;
    // In the TGA descriptor the low four bits count the alpha bits (8 here) and bit 0x20 puts the
    // first stored row at the top. Without that bit, as in 0x08, rows are stored from the bottom
    // up.
    uint8_t descriptor = 0x28;
};

// The fields add up to the 18 bytes of a TGA header: three single bytes, 5 for the colour map, 8
// for origin and size, then depth and descriptor. Adding, dropping or reordering a line shifts all
// that follows.
std::string TgaHeader(const TgaFields& f)
{
    std::string h;
    h += char(f.idLength);
    h += char(f.colorMapType);
    h += char(f.imageType);
    // The index of the first colour map entry, fixed at 0; the map's length and entry size follow
    // it.
    h += Le16(0);
    h += Le16(uint16_t(f.colorMapLength));
    h += char(f.colorMapEntrySize);
    h += Le16(0) + Le16(0);
    h += Le16(f.width) + Le16(f.height);
    h += char(f.pixelDepth);
    h += char(f.descriptor);
    return h;
}

// Reads bytes with LoadTGA; the message of a failure, empty on success.
std::string ReadTga(YBitmap& bitmap, const std::string& bytes, bool expand = false, int32_t* code = nullptr)
{
    // The stream takes a non-const pointer, hence the cast. The bytes must outlive the stream,
    // which they do here because both last until the return.
    YMemoryStream stream(const_cast<char*>(bytes.data()), int64_t(bytes.size()));
    try {
        LoadTGA(bitmap, stream, expand);
    } catch (const YException& e) {
        // The code is stored only on a failure. Callers start it at a value they do not expect,
        // such as -1, so that a load that succeeds by mistake is noticed too.
        if (code)
            *code = e.code;
        return e.message.ToUTF8StdString();
    }
    return std::string();
}

TEST(TgaReader, HeaderOnlyWithWidthZeroIsAnEmptyImage)
{
    TgaFields f;
    f.height = 5;
    // The bitmap starts at 3 x 3 so that the test shows the old pixels being dropped; a bitmap
    // that was empty from the start would pass even if the reader left it alone.
    YBitmap bitmap(3, 3);
    EXPECT_EQ(ReadTga(bitmap, TgaHeader(f)), "");
    EXPECT_EQ(bitmap.width, 0);
    EXPECT_EQ(bitmap.pixels, nullptr);
}

TEST(TgaReader, TopDownRowsStayAndBottomUpRowsAreReversed)
{
    TgaFields f;
    f.width = 2;
    f.height = 2;
    // Four different pixels in file order: the first two form the first stored row, the last two
    // the second. Top down, (0, 0) is 0x11223344; bottom up, the second stored row comes first and
    // (0, 0) is 0x99AABBCC.
    const std::string pixels = Le32(0x11223344) + Le32(0x55667788) + Le32(0x99AABBCC) + Le32(0xDDEEFF00);
    YBitmap top;
    ASSERT_EQ(ReadTga(top, TgaHeader(f) + pixels), "");
    EXPECT_EQ(top.At(0, 0), 0x11223344u);
    EXPECT_EQ(top.At(1, 1), 0xDDEEFF00u);
    // For a 2 x 2 image the clip ends at 1, 1: its last two values are the size less one, not the
    // size.
    EXPECT_EQ(top.clip, (YRect{0, 0, 1, 1}));

    f.descriptor = 0x08;
    YBitmap bottom;
    ASSERT_EQ(ReadTga(bottom, TgaHeader(f) + pixels), "");
    EXPECT_EQ(bottom.At(0, 0), 0x99AABBCCu);
    EXPECT_EQ(bottom.At(1, 1), 0x55667788u);
    EXPECT_TRUE(bottom.IsModified());
}

TEST(TgaReader, SixteenBitPixelsTakeAlpha128FromTheTopBit)
{
    TgaFields f;
    f.width = 2;
    f.height = 1;
    f.pixelDepth = 16;
    YBitmap bitmap;
    // Each colour has five bits, moved up by three: 31 becomes 31 * 8 = 248 = 0xF8, with the low
    // bits left at 0. The two values differ only in the top bit, which gives alpha 0 or 0x80,
    // never 0xFF.
    ASSERT_EQ(ReadTga(bitmap, TgaHeader(f) + Le16(0x7FFF) + Le16(0xFFFF)), "");
    EXPECT_EQ(bitmap.At(0, 0), 0x00F8F8F8u);
    EXPECT_EQ(bitmap.At(1, 0), 0x80F8F8F8u);
}

TEST(TgaReader, AnImageIdOf255BytesIsReadPast)
{
    TgaFields f;
    // 255 is the largest length the byte can hold. A reader that took it as a signed char would
    // see -1 and start the pixels at the wrong place.
    f.idLength = 255;
    f.width = 1;
    f.height = 1;
    f.pixelDepth = 24;
    YBitmap bitmap;
    // TGA stores blue, green, red, so the bytes 01 02 03 become 0xFF030201, with an opaque alpha
    // filled in for the 24-bit pixel.
    ASSERT_EQ(ReadTga(bitmap, TgaHeader(f) + std::string(255, 'x') + "\x01\x02\x03"), "");
    EXPECT_EQ(bitmap.At(0, 0), 0xFF030201u);
}

TEST(TgaReader, AShortColourMapLeavesTheOtherEntriesWhite)
{
    TgaFields f;
    f.colorMapType = 1;
    f.imageType = 1;
    f.colorMapLength = 2;
    f.colorMapEntrySize = 24;
    f.width = 3;
    f.height = 1;
    f.pixelDepth = 8;
    // The map holds two entries in blue, green, red order, and the pixels are the indices 0, 1 and
    // 7. The explicit length is needed because the index string starts with a zero byte. Index 7
    // lies past the map and must come out white rather than fail.
    const std::string file = TgaHeader(f) + "\x10\x20\x30" + "\x40\x50\x60" + std::string("\x00\x01\x07", 3);
    YBitmap paletted;
    ASSERT_EQ(ReadTga(paletted, file), "");
    ASSERT_TRUE(paletted.paletted);
    EXPECT_EQ(imagetest::ToRgba(paletted), std::string("\x30\x20\x10\xFF\x60\x50\x40\xFF\xFF\xFF\xFF\xFF", 12));
    YBitmap expanded;
    // With expand set, the same file must give a true-colour bitmap showing the same colours,
    // including the white of the missing entry.
    ASSERT_EQ(ReadTga(expanded, file, true), "");
    EXPECT_FALSE(expanded.paletted);
    EXPECT_EQ(imagetest::ToRgba(expanded), imagetest::ToRgba(paletted));
}

TEST(TgaReader, ARunPastTheLastPixelEndsTheImage)
{
    TgaFields f;
    f.imageType = 10;
    f.width = 3;
    f.height = 1;
    f.pixelDepth = 24;
    // A raw packet of one pixel, then a run of 128 that only two pixels take.
    YBitmap bitmap;
    // In a packet byte the top bit marks a run and the low seven bits hold the count less one:
    // 0x00 is one raw pixel, 0xFF a run of 127 + 1 = 128. Two pixels remain of the three, so 126
    // repeats are dropped without an error.
    ASSERT_EQ(ReadTga(bitmap, TgaHeader(f) + std::string("\x00\x01\x02\x03\xFF\x04\x05\x06", 8)), "");
    EXPECT_EQ(bitmap.At(0, 0), 0xFF030201u);
    EXPECT_EQ(bitmap.At(1, 0), 0xFF060504u);
    EXPECT_EQ(bitmap.At(2, 0), 0xFF060504u);
}

// Each header is meant to fail at one check, so the message tells which check refused it. The code
// tells kinds of failure apart as well: 256 for most cases, 0 for a 32-bit pixel block that ends
// early.
TEST(TgaReader, RefusedHeadersGiveTheirMessages)
{
    struct Case {
        const char* what;
        TgaFields fields;
        std::string tail;
        const char* message;
        int32_t code;
    };
    TgaFields mapped16;
    mapped16.colorMapType = 1;
    mapped16.colorMapLength = 2;
    mapped16.colorMapEntrySize = 16;
    mapped16.width = mapped16.height = 1;
    mapped16.pixelDepth = 8;
    // Copied from mapped16 with the entry size changed to an accepted 24 bits; otherwise the
    // colour map would be refused first and the depth of the indices would not be reached.
    TgaFields deepIndices = mapped16;
    deepIndices.colorMapEntrySize = 24;
    deepIndices.pixelDepth = 16;
    TgaFields longMap = mapped16;
    longMap.colorMapLength = 257;
    longMap.colorMapEntrySize = 24;
    TgaFields huge;
    huge.width = 65535;
    // 65535 x 8193 pixels of 4 bytes are 2,147,713,020 bytes, just above 2^31, so a byte count
    // kept in a signed 32-bit integer would overflow.
    huge.height = 8193;
    TgaFields depth15;
    depth15.width = depth15.height = 1;
    depth15.pixelDepth = 15;
    TgaFields shortPixels;
    // A 2 x 2 image needs 16 bytes at 32 bits and 12 at 24 bits, and both cases supply only 7. The
    // messages differ between the two depths, and the table pins both.
    shortPixels.width = shortPixels.height = 2;
    TgaFields short24 = shortPixels;
    short24.pixelDepth = 24;
    const Case cases[] = {
        {"16-bit colour map", mapped16, "", "Invalid file contents. Invalid TGA header.", 256},
        {"colour map of 257", longMap, "", "Invalid file contents. Invalid TGA header.", 256},
        {"16-bit indices", deepIndices, "", "Invalid file contents. Unsupported TGA pixel format.", 256},
        {"15-bit pixels", depth15, "", "Invalid file contents. Unsupported TGA pixel format.", 256},
        {"65535 x 8193", huge, "", "Invalid file contents. TGA image is too large.", 256},
        {"32-bit block cut off", shortPixels, "abcdefg", "TGA image file is corrupt.", 0},
        {"24-bit value cut off", short24, "abcdefg", "Could not read the required data from stream.", 256},
    };
    for (const Case& c : cases) {
        YBitmap bitmap;
        int32_t code = -1;
        EXPECT_EQ(ReadTga(bitmap, TgaHeader(c.fields) + c.tail, false, &code), c.message) << c.what;
        EXPECT_EQ(code, c.code) << c.what;
    }
    YBitmap bitmap;
    int32_t code = -1;
    // 17 bytes are one short of a header, so the reader must refuse them before it looks at any
    // field.
    EXPECT_EQ(ReadTga(bitmap, std::string(17, '\0'), false, &code), "Invalid file contents. No TGA header present.");
    EXPECT_EQ(code, 256);
}

// 16384 x 16384 is 2^28 pixels, or 1 GiB at 4 bytes each, so this test needs a lot of memory. The
// message about corrupt data, instead of the one about size, shows that the size check let the
// image through, and the width shows that the bitmap was sized before its pixels were read.
TEST(TgaReader, TheLargestAcceptedSizeIsReadUntilTheDataEnds)
{
    TgaFields f;
    f.width = 16384;
    f.height = 16384;
    YBitmap bitmap;
    EXPECT_EQ(ReadTga(bitmap, TgaHeader(f) + "abcd"), "TGA image file is corrupt.");
    EXPECT_EQ(bitmap.width, 16384);
}

// --- YIMG --------------------------------------------------------------------------------------

std::string Deflate(const std::string& plain)
{
    // compress2 needs room for the worst case and reports the real length through size, so the
    // buffer starts at compressBound and is cut afterwards. Without the cut, zero bytes would
    // follow the stream and spoil the part sizes that a type 2 header gives.
    uLongf size = compressBound(uLong(plain.size()));
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(plain.data()),
              uLong(plain.size()), 9);
    out.resize(size);
    return out;
}

// Builds 36 bytes: the magic, six 32-bit fields and 8 closing bytes. The fields are signed so that
// tests can pass negative sizes. The closing bytes are 0xFF, and the loads that succeed with them
// show that the reader does not insist on zeros there.
std::string YimgHeader(int32_t width, int32_t height, int32_t bandRows, int32_t type, int32_t jpegSize = 0,
                       int32_t alphaSize = 0)
{
    return "YIMG" + Le32(uint32_t(width)) + Le32(uint32_t(height)) + Le32(uint32_t(bandRows)) + Le32(uint32_t(type)) +
           Le32(uint32_t(jpegSize)) + Le32(uint32_t(alphaSize)) + std::string(8, '\xFF');
}

// The counterpart of ReadTga for YIMG, with the same result: empty on success, else the message,
// and the code only on a failure.
std::string ReadYimg(YBitmap& bitmap, const std::string& bytes, int32_t* code = nullptr)
{
    try {
        LoadYIMGFromMemory(bitmap, bytes.data(), uint32_t(bytes.size()));
    } catch (const YException& e) {
        if (code)
            *code = e.code;
        return e.message.ToUTF8StdString();
    }
    return std::string();
}

// A JPEG of the size made by ImageMagick from a grey ramp.
std::string MakeJpeg(const testsupport::TempFolder& dir, int32_t width, int32_t height)
{
    std::string raw;
    // One grey value for all three channels. The value wraps at 256: pixel 7 gives 280, stored as
    // 24.
    for (int32_t i = 0; i < width * height; ++i)
        raw += std::string(3, char(40 * i));
    const std::string input = dir.Write("ramp.rgb", raw);
    const std::string output = dir / "ramp.jpg";
    if (!imagetest::Convert("-size " + std::to_string(width) + "x" + std::to_string(height) + " -depth 8 rgb:" + input +
                            " -quality 100 " + output))
        return std::string();
    return testsupport::ReadFileBytes(output);
}

TEST(YimgReader, TypeZeroHoldsTheDeflatedPixels)
{
    const std::string pixels = Le32(0x80112233) + Le32(0x00445566) + Le32(0xFF778899);
    YBitmap bitmap;
    ASSERT_EQ(ReadYimg(bitmap, YimgHeader(3, 1, 0, 0) + Deflate(pixels)), "");
    EXPECT_EQ(bitmap.At(0, 0), 0x80112233u);
    EXPECT_EQ(bitmap.At(2, 0), 0xFF778899u);

    YBitmap wide;
    // 262144 is the largest width accepted; BadHeadersAreRefused has 262145 on the other side of
    // the limit.
    ASSERT_EQ(ReadYimg(wide, YimgHeader(262144, 1, 0, 0) + Deflate(std::string(262144 * 4, '\x01'))), "");
    EXPECT_EQ(wide.width, 262144);

    YBitmap empty(2, 2);
    // A width of 0 is a valid empty image even though no deflated data follows the header, and it
    // must clear the 2 x 2 bitmap that was there.
    ASSERT_EQ(ReadYimg(empty, YimgHeader(0, 5, 0, 0)), "");
    EXPECT_EQ(empty.width, 0);

    YBitmap cut;
    int32_t code = 0;
    // The deflated stream itself is whole but holds only 8 of the 12 bytes that three pixels need,
    // so the shortage shows up only while inflating.
    EXPECT_EQ(ReadYimg(cut, YimgHeader(3, 1, 0, 0) + Deflate(pixels.substr(0, 8)), &code),
              "Could not read the required data from stream.");
    EXPECT_EQ(code, 256);
}

// Besides the message, each case checks that the bitmap is still empty, so a header must be
// refused before the bitmap is sized. The case "size before type" has two faults, and its message
// fixes the order of the checks.
TEST(YimgReader, BadHeadersAreRefused)
{
    struct Case {
        const char* what;
        std::string bytes;
        const char* message;
    };
    // The square sizes guard the pixel count: 16385 x 16385 is just above 2^28, and 65535 x 65535
    // would wrap to -131071 in 32 bits, which a plain test for "too large" would let through.
    const Case cases[] = {
        {"magic", "YIMH" + YimgHeader(1, 1, 0, 0).substr(4), "YIMG file is corrupt."},
        {"width 262145", YimgHeader(262145, 1, 0, 0), "YIMG file is corrupt."},
        {"height 262145", YimgHeader(1, 262145, 0, 0), "YIMG file is corrupt."},
        {"negative width", YimgHeader(-1, 1, 0, 0), "YIMG file is corrupt."},
        {"size before type", YimgHeader(-1, 1, 0, 9), "YIMG file is corrupt."},
        {"16385 x 16385", YimgHeader(16385, 16385, 0, 0), "YIMG file is corrupt."},
        {"65535 x 65535", YimgHeader(65535, 65535, 0, 0), "YIMG file is corrupt."},
        {"negative JPEG part", YimgHeader(1, 1, 0, 2, -1, 10), "YIMG file is corrupt."},
        {"negative alpha part", YimgHeader(1, 1, 0, 2, 10, -5), "YIMG file is corrupt."},
        {"type 3", YimgHeader(1, 1, 0, 3), "Unknown YIMG file type. Please update the software."},
        {"35 bytes", YimgHeader(1, 1, 0, 0).substr(0, 35), "Could not read the required data from stream."},
    };
    for (const Case& c : cases) {
        YBitmap bitmap;
        EXPECT_EQ(ReadYimg(bitmap, c.bytes), c.message) << c.what;
        EXPECT_EQ(bitmap.width, 0) << c.what;
    }
}

TEST(YimgReader, TypeOneTakesItsSizeFromTheJpeg)
{
    testsupport::TempFolder dir;
    const std::string jpeg = MakeJpeg(dir, 4, 2);
    ASSERT_FALSE(jpeg.empty());
    YBitmap bitmap;
    // The 100 x 100 size, the 7 band rows and the negative part sizes are all wrong for this JPEG
    // and must be ignored, although negative part sizes are refused for type 2.
    ASSERT_EQ(ReadYimg(bitmap, YimgHeader(100, 100, 7, 1, -3, -3) + jpeg), "");
    EXPECT_EQ(bitmap.width, 4);
    EXPECT_EQ(bitmap.height, 2);
}

TEST(YimgReader, TypeTwoDecodesTheBandsOfItsAlphaPlane)
{
    testsupport::TempFolder dir;
    const std::string jpeg = MakeJpeg(dir, 2, 3);
    ASSERT_FALSE(jpeg.empty());
    // Six alpha values for 2 x 3 pixels. With bands of one row, the second row is a difference
    // biased by 128, modulo 256: 138 + 10 + 128 = 276 gives 20, and 118 + 20 + 128 = 266 gives 10.
    const std::string plane = Deflate(std::string("\x0A\x14\x8A\x76\x80\x80", 6));
    auto alphas = [](const YBitmap& b) {
        std::vector<int> a;
        for (int32_t i = 0; i < b.width * b.height; ++i)
            a.push_back(int(b.pixels[i] >> 24));
        return a;
    };
    struct Case {
        int32_t width, height, bandRows;
        std::vector<int> alphas;
    };
    // Band rows of 0, or of 3 for three rows, leave no band with another above it, so the plane is
    // taken as stored. With a header height of 2 the third row keeps its stored 128s; with 9 the
    // pass must stop at the JPEG's three rows.
    const Case cases[] = {
        {2, 3, 1, {10, 20, 20, 10, 10, 20}},
        {2, 3, 0, {10, 20, 138, 118, 128, 128}},
        {2, 3, 3, {10, 20, 138, 118, 128, 128}},
        // A header that disagrees with its JPEG: the band pass stays within both sizes.
        {2, 2, 1, {10, 20, 20, 10, 128, 128}},
        {2, 9, 1, {10, 20, 20, 10, 10, 20}},
    };
    for (const Case& c : cases) {
        YBitmap bitmap;
        const std::string file =
            YimgHeader(c.width, c.height, c.bandRows, 2, int32_t(jpeg.size()), int32_t(plane.size())) + jpeg + plane;
        ASSERT_EQ(ReadYimg(bitmap, file), "") << c.height << " " << c.bandRows;
        EXPECT_EQ(alphas(bitmap), c.alphas) << c.height << " " << c.bandRows;
    }
}

// A delta byte of 0x80 means no change and 0x81 means one more, each byte wrapping on its own with
// no carry into the next. For the last pixel 0x81 + 0x01 + 0x80 = 0x102 gives 0x02; measured
// against the stored 0x80 of the row above it would give 0x81 instead.
TEST(YimgBands, DeltasAreDecodedAgainstTheDecodedBandAbove)
{
    YBitmap bitmap(1, 3);
    bitmap.pixels[0] = 0x01020304;
    bitmap.pixels[1] = 0x80808080;
    bitmap.pixels[2] = 0x81818181;
    bitmap.DecodeBandDeltas(1);
    EXPECT_EQ(bitmap.pixels[1], 0x01020304u);
    EXPECT_EQ(bitmap.pixels[2], 0x02030405u);
    // No band rows, or a band as high as the image, must leave the pixels untouched.
    for (int32_t rows : {0, 3}) {
        YBitmap same(1, 3);
        same.pixels[1] = 0x80808080;
        same.DecodeBandDeltas(rows);
        EXPECT_EQ(same.pixels[1], 0x80808080u);
    }
}

TEST(YimgBands, WideBandsDecodeAsByteByByte)
{
    struct Case {
        int32_t width;
        int32_t height;
        int32_t bandRows;
    };
    // Bands of 32 bytes and more, with and without a last partial block.
    const Case cases[] = {{8, 5, 1}, {9, 7, 1}, {3, 40, 3}, {33, 9, 2}, {64, 67, 64}, {7, 3, 2}};
    // A fixed seed with wrapping 32-bit arithmetic gives the same varied pixels on every run, so a
    // failure can be repeated.
    uint32_t seed = 12345;
    for (const Case& c : cases) {
        YBitmap bitmap(c.width, c.height);
        for (int32_t i = 0; i < c.width * c.height; ++i) {
            seed = seed * 1664525u + 1013904223u;
            bitmap.pixels[i] = seed;
        }
        std::vector<uint8_t> model(reinterpret_cast<const uint8_t*>(bitmap.pixels),
                                   reinterpret_cast<const uint8_t*>(bitmap.pixels) + size_t(c.width) * c.height * 4);
        const size_t band = size_t(c.bandRows) * c.width * 4;
        // The model works upwards in place, so model[i - band] is already decoded when it is used.
        // The first band has nothing above it and stays as it is.
        for (size_t i = band; i < model.size(); ++i)
            model[i] = uint8_t(model[i] + model[i - band] + 128);
        bitmap.DecodeBandDeltas(c.bandRows);
        const auto* decoded = reinterpret_cast<const uint8_t*>(bitmap.pixels);
        EXPECT_EQ(std::vector<uint8_t>(decoded, decoded + model.size()), model)
            << c.width << " x " << c.height << " bands of " << c.bandRows;
    }
}

TEST(YimgBands, ABandedAlphaPlaneIsReadWhole)
{
    YBitmap bitmap(2, 3);
    const std::string plane("\x0A\x14\x8A\x76\x80\x80", 6);
    YMemoryStream stream(const_cast<char*>(plane.data()), int64_t(plane.size()));
    // Here the plane comes straight from the stream, not deflated. Only the top byte of each pixel
    // may change, which the check of the colour bits below confirms.
    ReadBandedAlphaPlane(bitmap, 1, stream);
    std::vector<uint32_t> alphas;
    for (int32_t i = 0; i < 6; ++i)
        alphas.push_back(bitmap.pixels[i] >> 24);
    EXPECT_EQ(alphas, (std::vector<uint32_t>{10, 20, 20, 10, 10, 20}));
    EXPECT_EQ(bitmap.pixels[0] & 0xFFFFFF, 0xFFFFFFu);

    YBitmap cut(2, 3);
    // Five of the six bytes: a plane that ends early must throw instead of leaving the last alpha
    // unset.
    YMemoryStream shortStream(const_cast<char*>(plane.data()), 5);
    EXPECT_THROW(ReadBandedAlphaPlane(cut, 1, shortStream), YException);
}

// --- PNG writer ----------------------------------------------------------------------------------

// The chunk types of a PNG file in order, with the length of each.
std::vector<std::pair<std::string, uint32_t>> Chunks(const std::string& png)
{
    std::vector<std::pair<std::string, uint32_t>> chunks;
    // Starts behind the 8-byte PNG signature. Each chunk takes 12 bytes besides its data: the
    // length, the type and the checksum, which is not verified here. The length is stored high
    // byte first, unlike the fields of TGA and YIMG.
    for (size_t at = 8; at + 8 <= png.size();) {
        const auto* p = reinterpret_cast<const uint8_t*>(png.data() + at);
        const uint32_t length = uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
        chunks.emplace_back(png.substr(at + 4, 4), length);
        at += 12 + length;
    }
    return chunks;
}

std::string Save(const YBitmap& bitmap)
{
    YMemoryStream stream;
    SavePNG(bitmap, stream);
    // Copies the bytes out while the stream still exists. An exception from SavePNG passes through
    // to the test.
    return std::string(reinterpret_cast<const char*>(stream.GetData()), size_t(stream.GetLength()));
}

// Joins neighbours of the same type, because image data may be split over several IDAT chunks. A
// type that returns later, after another one, is still listed again.
std::vector<std::string> Names(const std::vector<std::pair<std::string, uint32_t>>& chunks)
{
    std::vector<std::string> names;
    for (const auto& c : chunks)
        if (names.empty() || names.back() != c.first)
            names.push_back(c.first);
    return names;
}

TEST(PngWriter, TrueColourIsColourTypeSixAndReadsBack)
{
    YBitmap bitmap(5, 3);
    for (int32_t i = 0; i < 15; ++i)
        bitmap.pixels[i] = 0x01000000u * uint32_t(i * 17) + 0x030507u * uint32_t(i);
    const std::string png = Save(bitmap);
    EXPECT_EQ(Names(Chunks(png)), (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
    // The IHDR data starts at byte 16, after the signature, length and type. Width and height take
    // 8 bytes; byte 24 is then the bit depth, 25 the colour type and 28 the interlace method.
    EXPECT_EQ(int(png[24]), 8);
    EXPECT_EQ(int(png[25]), 6);
    EXPECT_EQ(int(png[28]), 0);
    YBitmap back;
    YMemoryStream stream(const_cast<char*>(png.data()), int64_t(png.size()));
    LoadPNG(back, stream);
    EXPECT_EQ(imagetest::ToRgba(back), imagetest::ToRgba(bitmap));
}

TEST(PngWriter, PalettedBitmapsWriteTransparencyOnlyWhenNeeded)
{
    YColor palette[256];
    for (uint32_t i = 0; i < 256; ++i)
        palette[i] = 0xFF000000u | i * 0x010203u;
    YBitmap bitmap;
    bitmap.CreatePaletted(4, 2, palette);
    for (int32_t i = 0; i < 8; ++i)
        bitmap.Indices()[i] = uint8_t(i * 30);
    const std::string opaque = Save(bitmap);
    EXPECT_EQ(Names(Chunks(opaque)), (std::vector<std::string>{"IHDR", "PLTE", "IDAT", "IEND"}));
    EXPECT_EQ(Chunks(opaque)[1].second, 768u);
    EXPECT_EQ(int(opaque[25]), 3);

    // The pixels use the indices 0, 30 and so on up to 210, so none of them uses entry 200. The
    // tRNS chunk is expected all the same: the palette decides, not the pixels.
    bitmap.Palette()[200] = 0x40FFFFFF;
    const std::string transparent = Save(bitmap);
    const auto chunks = Chunks(transparent);
    EXPECT_EQ(Names(chunks), (std::vector<std::string>{"IHDR", "PLTE", "tRNS", "IDAT", "IEND"}));
    EXPECT_EQ(chunks[2].second, 256u);
    YBitmap back;
    YMemoryStream stream(const_cast<char*>(transparent.data()), int64_t(transparent.size()));
    LoadPNG(back, stream);
    ASSERT_TRUE(back.paletted);
    EXPECT_EQ(back.Palette()[200], 0x40FFFFFFu);
    EXPECT_EQ(imagetest::ToRgba(back), imagetest::ToRgba(bitmap));
}

TEST(PngWriter, AnEmptyBitmapWritesNothing)
{
    YBitmap bitmap(0, 10);
    YMemoryStream stream;
    try {
        SavePNG(bitmap, stream);
        ADD_FAILURE() << "saved";
    } catch (const YException& e) {
        EXPECT_EQ(e.message.ToUTF8StdString(), "Empty image cannot be saved to PNG.");
    }
    // The refusal must come before the first byte is written, so that the target does not end up
    // with part of a file.
    EXPECT_EQ(stream.GetLength(), 0);
}

TEST(PngReader, AFileCutInsideItsImageDataFails)
{
    YBitmap bitmap(64, 64);
    for (int32_t i = 0; i < 64 * 64; ++i)
        bitmap.pixels[i] = uint32_t(i) * 2654435761u;
    const std::string png = Save(bitmap);
    YBitmap back;
    YMemoryStream stream(const_cast<char*>(png.data()), int64_t(png.size() / 2));
    try {
        LoadPNG(back, stream);
        ADD_FAILURE() << "loaded";
    } catch (const YException& e) {
        EXPECT_EQ(e.message.ToUTF8StdString(), "Error loading a PNG file.");
    }
}

TEST(PngReader, OneBitGreyGivesIndicesZeroAnd255OnTheGreyRamp)
{
    testsupport::TempFolder dir;
    const std::string raw = dir.Write("bits.gray", std::string("\x00\xFF\xFF\x00", 4));
    const std::string image = dir / "bits.png";
    ASSERT_TRUE(imagetest::Convert("-size 4x1 -depth 8 gray:" + raw +
                                   " -define png:bit-depth=1 -define png:color-type=0 PNG:" + image));
    YBitmap bitmap;
    LoadPNGFile(bitmap, YString::FromLatin1(image.c_str()));
    ASSERT_TRUE(bitmap.paletted);
    // The single bit is widened to the full range: a set bit becomes index 255, not 1, so the
    // indices fit a ramp in which entry 128 is the grey 0x80.
    EXPECT_EQ(std::vector<int>(bitmap.Indices(), bitmap.Indices() + 4), (std::vector<int>{0, 255, 255, 0}));
    EXPECT_EQ(bitmap.Palette()[128], 0xFF808080u);
}

// --- loading by extension ----------------------------------------------------------------------

TEST(LoadImageFile, TheExtensionChoosesTheReaderAndTgaIsTheLastTry)
{
    testsupport::TempFolder dir;
    TgaFields f;
    f.width = 1;
    f.height = 1;
    f.pixelDepth = 24;
    const std::string tga = TgaHeader(f) + "\x01\x02\x03";
    YBitmap png(2, 1);
    png.pixels[0] = 0xFF102030;
    const std::string pngBytes = Save(png);
    const std::string jpeg = MakeJpeg(dir, 3, 2);
    ASSERT_FALSE(jpeg.empty());

    struct Case {
        const char* name;
        const std::string* bytes;
        int32_t width;  // 0: "Could not load image"
    };
    // Each sample has its own width (TGA 1, PNG 2, JPEG 3), so the width shows which reader ran.
    // TGA bytes load under any name here, while PNG bytes named .jpg fail: the content does not
    // select the reader. Case is ignored in extensions, and .jpe is not taken as JPEG.
    const Case cases[] = {
        {"a.tga", &tga, 1},       {"noextension", &tga, 1}, {"a.png", &tga, 1},      {"b.PNG", &pngBytes, 2},
        {"photo.JPEG", &jpeg, 3}, {"photo.jpe", &jpeg, 0},  {"x.jpg", &pngBytes, 0}, {"y.Yimg", &tga, 1},
        {"z.tiff", &tga, 1},      {"anim.gif", &tga, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const YString path = YString::FromLatin1(dir.Write(c.name, *c.bytes).c_str());
        YBitmap bitmap;
        // Clearing the flag first makes the check at the end of the loop meaningful. The bitmap
        // must be marked as modified even when the load fails.
        bitmap.ClearModified();
        try {
            LoadImageFile(bitmap, path);
            EXPECT_EQ(bitmap.width, c.width);
        } catch (const YException& e) {
            EXPECT_EQ(c.width, 0);
            // The reader's own message is replaced by one that names the path, with code 0. A file
            // that does not exist gives the same message, as checked after the loop.
            EXPECT_EQ(e.message, YString("Could not load image \"") + path + YString("\"."));
            EXPECT_EQ(e.code, 0);
        }
        EXPECT_TRUE(bitmap.IsModified());
    }
    YBitmap bitmap;
    const YString missing = YString::FromLatin1((dir / "missing.png").c_str());
    try {
        LoadImageFile(bitmap, missing);
        ADD_FAILURE() << "loaded";
    } catch (const YException& e) {
        EXPECT_EQ(e.message, YString("Could not load image \"") + missing + YString("\"."));
    }
}

TEST(SavePNGFile, ReplacesAnExistingFile)
{
    testsupport::TempFolder dir;
    // The old file is far longer than the new one. The size check at the end shows that it was
    // cut; comparing the pixels alone might not notice old bytes left behind the end of the PNG.
    const std::string path = dir.Write("out.png", std::string(100000, 'x'));
    YBitmap bitmap(3, 3);
    SavePNGFile(bitmap, YString::FromLatin1(path.c_str()));
    YBitmap back;
    LoadPNGFile(back, YString::FromLatin1(path.c_str()));
    EXPECT_EQ(imagetest::ToRgba(back), imagetest::ToRgba(bitmap));
    EXPECT_LT(testsupport::ReadFileBytes(path).size(), 1000u);
}

}  // namespace
