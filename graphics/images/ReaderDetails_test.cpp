// The readers' finer rules on files built in the test: GIF frames, positions and colour maps
// (written with giflib's encoder), PNG transparency chunks, JPEG streams that are empty or cut
// off, TIFF pages; and image resources with the framework's table of them.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>  // jpeglib.h needs FILE and size_t declared first

#include <gif_lib.h>
#include <jpeglib.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/Upward.h"
#include "core/YException.h"
#include "core/YFileStream.h"
#include "graphics/bitmaps/YBitmap.h"
#include "graphics/images/GifImage.h"
#include "graphics/images/ImageResource.h"
#include "graphics/images/ImageTestHelpers.h"
#include "graphics/images/JpegImage.h"
#include "graphics/images/PngImage.h"
#include "graphics/images/TiffImage.h"
#include "graphics/images/YimgImage.h"
#include "testsupport/TestData.h"

namespace {

// Runs one stream reader over the bytes and turns its outcome into text: the message of a
// YException, or an empty string when the reader returns normally. Tests therefore compare with ""
// to demand success. Other exception types are not caught and fail the test through gtest.
std::string Read(void (*read)(YBitmap&, YStream&), YBitmap& bitmap, const std::string& bytes)
{
    YMemoryStream stream(const_cast<char*>(bytes.data()), int64_t(bytes.size()));
    try {
        read(bitmap, stream);
    } catch (const YException& e) {
        return e.message.ToUTF8StdString();
    }
    return std::string();
}

// --- GIF -------------------------------------------------------------------------------------

int WriteToString(GifFileType* gif, const GifByteType* bytes, int count)
{
    // giflib hands back the pointer given to EGifOpen as UserData, here the output string. The
    // return value is the number of bytes written; giflib takes a different count as a write
    // error.
    static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(bytes), size_t(count));
    return count;
}

// One image of a file under construction. The rows together must hold width * height indices,
// because giflib ends the compressed data when that many pixels have arrived. Setting interlace
// changes the descriptor and leaves the row order to the test.
struct GifImage {
    int left = 0, top = 0, width = 0, height = 0;
    bool interlace = false;
    std::vector<uint32_t> localColours;      // none: the global map
    std::vector<std::vector<uint8_t>> rows;  // in the order they are stored
};

ColorMapObject* MakeMap(const std::vector<uint32_t>& colours)
{
    // A null map tells giflib to write no colour map. Otherwise the number of colours must be a
    // power of two, since GifMakeMapObject returns null for other counts; the tests use 2, 4, 8
    // and 16.
    if (colours.empty())
        return nullptr;
    std::vector<GifColorType> entries;
    // Colours are 0xRRGGBB, and the casts keep the low byte of each shift: 0x336699 gives 0x33,
    // 0x66, 0x99.
    for (uint32_t c : colours)
        entries.push_back(GifColorType{uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)});
    return GifMakeMapObject(int(colours.size()), entries.data());
}

// A GIF with the screen, the global colours (none: no global map) and the images.
std::string MakeGif(int screenWidth, int screenHeight, const std::vector<uint32_t>& globalColours,
                    const std::vector<GifImage>& images)
{
    std::string out;
    int error = 0;
    // The encoder keeps the address of the string and appends to it on each write, so the string
    // has to outlive the encoder.
    GifFileType* gif = EGifOpen(&out, WriteToString, &error);
    ColorMapObject* global = MakeMap(globalColours);
    // giflib makes its own copy of a map passed to a descriptor call, which is why the maps made
    // here are freed separately, the local ones inside the loop.
    EGifPutScreenDesc(gif, screenWidth, screenHeight, 8, 0, global);
    for (const GifImage& image : images) {
        ColorMapObject* local = MakeMap(image.localColours);
        EGifPutImageDesc(gif, image.left, image.top, image.width, image.height, image.interlace, local);
        // Rows go out in the order given. giflib does not rearrange them for an interlaced image,
        // so the caller supplies them already in pass order.
        for (const auto& row : image.rows)
            EGifPutLine(gif, const_cast<GifPixelType*>(row.data()), int(row.size()));
        GifFreeMapObject(local);
    }
    GifFreeMapObject(global);
    // Closing writes the terminator byte and frees the encoder, so it must come before the string
    // is returned.
    EGifCloseFile(gif, &error);
    return out;
}

// The image sits at 0, 0 and has no local colours, so it relies on the global map unless the test
// adds some.
GifImage Filled(int width, int height, uint8_t index)
{
    GifImage image;
    image.width = width;
    image.height = height;
    image.rows.assign(size_t(height), std::vector<uint8_t>(size_t(width), index));
    return image;
}

// The 10 x 10 image at 5, 5 on a 20 x 20 screen tells the image's size from the screen's: a reader
// that composed the screen would give width 20 and another index at the first pixel. The second
// image uses index 1, so reading on to it would show as well.
TEST(GifReader, TheFirstImageAtItsOwnSizeWithItsOwnColours)
{
    GifImage first = Filled(10, 10, 3);
    first.left = first.top = 5;
    first.localColours = {0x000000, 0x111111, 0x222222, 0x336699};
    GifImage second = Filled(20, 20, 1);
    // Without a map of its own, giflib's encoder would lose the first image's map (a leak).
    second.localColours = {0x0000FF, 0x00FF00};
    // Eight global entries against four local ones: entry 4 exists in the global map alone, so a
    // reader that fell back to it would give 0xABCDEF instead of white.
    const std::vector<uint32_t> global(8, 0xABCDEF);
    YBitmap bitmap;
    ASSERT_EQ(Read(LoadGIF, bitmap, MakeGif(20, 20, global, {first, second})), "");
    EXPECT_EQ(bitmap.width, 10);
    EXPECT_EQ(bitmap.height, 10);
    ASSERT_TRUE(bitmap.paletted);
    EXPECT_EQ(bitmap.Indices()[0], 3);
    EXPECT_EQ(bitmap.Palette()[3], 0xFF336699u);
    // Entries past the local map are white even though the global map has more.
    EXPECT_EQ(bitmap.Palette()[4], 0xFFFFFFFFu);
    EXPECT_EQ(bitmap.Palette()[255], 0xFFFFFFFFu);
}

TEST(GifReader, WithoutAnyColourMapThePaletteIsTheWebPalette)
{
    // giflib's encoder insists on a map: the global one is taken out of the file afterwards.
    std::string gif = MakeGif(2, 1, {0, 0}, {Filled(2, 1, 1)});
    // Six signature bytes and two 16-bit screen sizes come first, so offset 10 is the flags byte.
    // Bit 0x80 announces a global map, and the low three bits n give its size as 2^(n + 1)
    // entries.
    const uint8_t flags = uint8_t(gif[10]);
    ASSERT_TRUE(flags & 0x80);
    // The map starts at offset 13, after the signature and the seven-byte screen descriptor. With
    // two colours n is 0, so 3 << 1 = 6 bytes go.
    gif.erase(13, size_t(3) << ((flags & 7) + 1));
    // The flag and the size bits must go together with the map, or the reader would take the image
    // descriptor for colours.
    gif[10] = char(flags & 0x70);
    YBitmap bitmap;
    ASSERT_EQ(Read(LoadGIF, bitmap, gif), "");
    // The web palette has 6 * 6 * 6 = 216 colours in steps of 0x33. Entry 1 is one step of blue,
    // and entry 215, the last of them, is white.
    EXPECT_EQ(bitmap.Palette()[1], 0xFF000033u);
    EXPECT_EQ(bitmap.Palette()[215], 0xFFFFFFFFu);
}

// Nine rows are the fewest for which the first pass, every eighth row from 0, stores two rows. The
// later passes start at rows 4, 2 and 1 with steps of 8, 4 and 2.
TEST(GifReader, InterlacedRowsGoToTheirDisplayPlaces)
{
    GifImage image;
    image.width = 3;
    image.height = 9;
    image.interlace = true;
    // Each row is filled with its own stored number, so the index found at a display row tells
    // which stored row landed there. The values reach 8, hence the 16-entry map.
    for (uint8_t k = 0; k < 9; ++k)
        image.rows.push_back(std::vector<uint8_t>(3, k));
    YBitmap bitmap;
    ASSERT_EQ(Read(LoadGIF, bitmap, MakeGif(3, 9, std::vector<uint32_t>(16, 0), {image})), "");
    // Stored order 0, 8, 4, 2, 6, 1, 3, 5, 7.
    const int displayRowOfStored[9] = {0, 8, 4, 2, 6, 1, 3, 5, 7};
    // The rows are three indices wide without padding: stored row 1 belongs at display row 8, so
    // its first index is at 8 * 3 = 24.
    for (int k = 0; k < 9; ++k)
        EXPECT_EQ(bitmap.Indices()[displayRowOfStored[k] * 3], k) << k;
}

TEST(GifReader, BrokenFilesGiveTheirMessages)
{
    const std::string good = MakeGif(4, 4, std::vector<uint32_t>(4, 0), {Filled(4, 4, 2)});
    // Keeps the 13 bytes of signature and screen descriptor and the 4 * 3 = 12 bytes of the map,
    // then puts the terminator where the first image would start.
    const std::string noImage = good.substr(0, 13 + 12) + ";";
    struct Case {
        const char* what;
        std::string bytes;
        const char* message;
    };
    // The cases stop at successive stages: the signature, the search for an image, and the pixel
    // data. The six bytes cut in the last case are the terminator, the empty block that ends the
    // data, and four bytes before them, so the image descriptor still reads well.
    const Case cases[] = {
        {"not a GIF", "PNG", "Error initiating GIF input."},
        {"terminator first", noImage, "No images found in the GIF file."},
        {"cut in the data", good.substr(0, good.size() - 6), "Error loading GIF image data."},
    };
    for (const Case& c : cases) {
        YBitmap bitmap;
        EXPECT_EQ(Read(LoadGIF, bitmap, c.bytes), c.message) << c.what;
    }
}

// --- PNG ----------------------------------------------------------------------------------------

std::string Be32(uint32_t v)
{
    // PNG stores its integers with the high byte first. The explicit char casts are needed because
    // a braced list does not allow narrowing.
    return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

// A chunk is length, type, data and checksum. The length counts the data alone, while the CRC
// covers type and data, which is why those two are joined first.
std::string Chunk(const std::string& type, const std::string& data)
{
    const std::string body = type + data;
    return Be32(uint32_t(data.size())) + body +
           Be32(uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
}

// An 8-bit PNG of one row of the bytes, with the chunks between the header and the data.
std::string Png(uint8_t colourType, const std::string& row, int width, const std::string& chunks)
{
    // A PNG row starts with its filter type; 0 means the bytes are stored unfiltered.
    const std::string raw = std::string(1, '\0') + row;
    uLongf size = compressBound(uLong(raw.size()));
    std::string deflated(size, '\0');
    compress2(reinterpret_cast<Bytef*>(deflated.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
              uLong(raw.size()), 9);
    // compress2 has replaced the size by the number of bytes produced. Without the cut the IDAT
    // chunk would carry unused zero bytes after the compressed stream.
    deflated.resize(size);
    // The 13 header bytes: width, height 1, depth 8, the colour type, then zero for compression,
    // filter and interlace method.
    const std::string ihdr = Be32(uint32_t(width)) + Be32(1) + std::string{8, char(colourType), 0, 0, 0};
    return std::string("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", ihdr) + chunks + Chunk("IDAT", deflated) +
           Chunk("IEND", "");
}

TEST(PngReader, TransparencyApplesToPalettesNotToGrey)
{
    std::string plte;
    for (int i = 0; i < 5; ++i)
        plte += std::string{char(i * 10), char(i * 20), char(i * 30)};
    YBitmap palette;
    // Five colours but three alphas: entries 0 to 2 take 0x00, 0x80 and 0xFE, entry 3 has a colour
    // without an alpha and must be opaque, and entry 5 lies past the PLTE and must be opaque
    // white. Entry 1 is 10, 20, 30 with alpha 0x80, so 0x800A141E. The explicit string lengths
    // keep the leading zero bytes.
    ASSERT_EQ(Read(LoadPNG, palette,
                   Png(3, std::string("\x00\x01\x02\x03\x04", 5), 5,
                       Chunk("PLTE", plte) + Chunk("tRNS", std::string("\x00\x80\xFE", 3)))),
              "");
    ASSERT_TRUE(palette.paletted);
    EXPECT_EQ(palette.Palette()[0], 0x00000000u);
    EXPECT_EQ(palette.Palette()[1], 0x800A141Eu);
    EXPECT_EQ(palette.Palette()[2], 0xFE14283Cu);
    EXPECT_EQ(palette.Palette()[3], 0xFF1E3C5Au);
    EXPECT_EQ(palette.Palette()[5], 0xFFFFFFFFu);

    YBitmap grey;
    // For a grey image tRNS holds one 16-bit sample, here naming grey 7 as transparent. The first
    // pixel has that value, yet its palette entry must stay opaque.
    ASSERT_EQ(Read(LoadPNG, grey, Png(0, std::string("\x07\x40", 2), 2, Chunk("tRNS", std::string("\x00\x07", 2)))),
              "");
    ASSERT_TRUE(grey.paletted);
    EXPECT_EQ(grey.Indices()[0], 7);
    EXPECT_EQ(grey.Palette()[7], 0xFF070707u);
}

// --- JPEG ---------------------------------------------------------------------------------------

TEST(JpegReader, AnEmptyStreamFailsAndACutOffImageLoads)
{
    YBitmap empty;
    const std::string message = Read(LoadJPEG, empty, std::string());
    // rfind with position 0 can match only at the start, so this checks the prefix. The next check
    // demands some text after it without fixing the wording, which belongs to libjpeg.
    EXPECT_EQ(message.rfind("Error loading JPEG file - ", 0), 0u) << message;
    EXPECT_GT(message.size(), std::string("Error loading JPEG file - ").size());

    testsupport::TempFolder dir;
    const std::string raw = dir.Write("p.rgba", imagetest::RandomRgba(64, 64, 4));
    const std::string image = dir / "p.jpg";
    ASSERT_TRUE(imagetest::Convert("-size 64x64 -depth 8 rgba:" + raw + " -alpha off " + image));
    const std::string jpeg = testsupport::ReadFileBytes(image);
    YBitmap cut;
    // libjpeg treats an early end of the data as a warning and completes the image, so no message
    // is expected. The dimensions come from the header in the first half.
    EXPECT_EQ(Read(LoadJPEG, cut, jpeg.substr(0, jpeg.size() / 2)), "");
    EXPECT_EQ(cut.width, 64);
    EXPECT_EQ(cut.height, 64);
}

// libjpeg's plain decoding to RGB, as opaque 0xAARRGGBB pixels.
std::vector<uint32_t> DecodeToRgb(const std::string& jpeg, int32_t& width, int32_t& height)
{
    // The error manager must be in place before jpeg_create_decompress, which may already report
    // through it. The standard manager ends the process on a fatal error, so this helper is meant
    // for well-formed files.
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(jpeg.data()), jpeg.size());
    jpeg_read_header(&info, TRUE);
    // jpeg_read_header chooses a default output space from the file, grey for a grey file, so the
    // override has to stand between it and jpeg_start_decompress. Grey files then also give three
    // bytes per pixel.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    width = int32_t(info.output_width);
    height = int32_t(info.output_height);
    std::vector<uint32_t> pixels;
    std::vector<uint8_t> row(size_t(width) * 3);
    // jpeg_read_scanlines advances output_scanline, which ends the loop.
    while (info.output_scanline < info.output_height) {
        JSAMPROW p = row.data();
        jpeg_read_scanlines(&info, &p, 1);
        for (int32_t x = 0; x < width; ++x)
            pixels.push_back(0xFF000000u | uint32_t(row[size_t(x) * 3]) << 16 | uint32_t(row[size_t(x) * 3 + 1]) << 8 |
                             row[size_t(x) * 3 + 2]);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return pixels;
}

// The reader's pixels must match a plain RGB decode of the same bytes exactly. The options cover
// ordinary colour, grey, progressive and unsubsampled files, and 45 x 29 is no multiple of the
// 8-pixel block, so blocks at the right and bottom edges are partly used.
TEST(JpegReader, DecodingStraightIntoThePixelsEqualsTheRgbPath)
{
    testsupport::TempFolder dir;
    const std::string raw = dir.Write("p.rgba", imagetest::RandomRgba(45, 29, 6));
    for (const char* options : {"-quality 90", "-colorspace Gray", "-interlace JPEG", "-sampling-factor 1x1"}) {
        SCOPED_TRACE(options);
        const std::string image = dir / "p.jpg";
        ASSERT_TRUE(imagetest::Convert("-size 45x29 -depth 8 rgba:" + raw + " -alpha off " + options + " " + image));
        const std::string jpeg = testsupport::ReadFileBytes(image);
        int32_t width = 0, height = 0;
        const std::vector<uint32_t> expected = DecodeToRgb(jpeg, width, height);
        YBitmap bitmap;
        ASSERT_EQ(Read(LoadJPEG, bitmap, jpeg), "");
        // The sizes are asserted first because the comparison below reads width * height pixels
        // from the bitmap.
        ASSERT_EQ(bitmap.width, width);
        ASSERT_EQ(bitmap.height, height);
        EXPECT_EQ(std::vector<uint32_t>(bitmap.pixels, bitmap.pixels + int64_t(width) * height), expected);
    }
}

// --- TIFF ---------------------------------------------------------------------------------------

TEST(TiffReader, OnlyTheFirstPageIsRead)
{
    testsupport::TempFolder dir;
    const std::string a = dir.Write("a.rgba", imagetest::RandomRgba(5, 4, 1));
    const std::string b = dir.Write("b.rgba", imagetest::RandomRgba(3, 2, 2));
    const std::string image = dir / "pages.tif";
    // Two inputs and one .tif output make a file of two pages. Their sizes differ, so a reader
    // that took the second page would already fail on the width.
    ASSERT_TRUE(imagetest::Convert("-size 5x4 -depth 8 rgba:" + a + " -size 3x2 -depth 8 rgba:" + b +
                                   " -compress none " + image));
    YBitmap bitmap;
    // This reader takes a path instead of a stream, so it cannot go through Read; an exception
    // here fails the test directly.
    LoadTIFF(bitmap, YString::FromLatin1(image.c_str()));
    EXPECT_EQ(bitmap.width, 5);
    EXPECT_EQ(bitmap.height, 4);
    EXPECT_EQ(imagetest::ToRgba(bitmap), testsupport::ReadFileBytes(a));
}

// --- image resources ------------------------------------------------------------------------

std::string Le32(uint32_t v)
{
    return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
}

// A type-0 YIMG image of one row.
std::string Yimg(const std::vector<uint32_t>& pixels)
{
    // Low byte first turns 0xAARRGGBB into the bytes B, G, R, A.
    std::string plain;
    for (uint32_t p : pixels)
        plain += Le32(p);
    uLongf size = compressBound(uLong(plain.size()));
    std::string deflated(size, '\0');
    compress2(reinterpret_cast<Bytef*>(deflated.data()), &size, reinterpret_cast<const Bytef*>(plain.data()),
              uLong(plain.size()), 9);
    deflated.resize(size);
    // The compressed pixels follow 36 bytes: the tag, six 32-bit values beginning with width and
    // height, and eight zero bytes.
    return "YIMG" + Le32(uint32_t(pixels.size())) + Le32(1) + Le32(0) + Le32(0) + Le32(0) + Le32(0) +
           std::string(8, '\0') + deflated;
}

// Gives the message of one GetBitmap call, or an empty string if it returns. Tests call it twice
// on a resource to show that the failure is not reported again.
std::string FirstLoadMessage(ImageResource& resource)
{
    try {
        resource.GetBitmap();
    } catch (const YException& e) {
        return e.message.ToUTF8StdString();
    }
    return std::string();
}

TEST(ImageResource, LoadsOnceFromMemoryAndAppliesTheColourSteps)
{
    const std::string data = Yimg({0xFF102030, 0x00FFFFFF, 0xFF405060});
    ImageResource resource;
    // The resource receives a bare pointer, so the string must still exist when GetBitmap loads
    // from it.
    resource.data = data.data();
    resource.dataSize = int32_t(data.size());
    resource.fillTransparent = true;
    resource.colorAdjustment.enabled = 1;
    resource.colorAdjustment.brightness = 0.1;
    YBitmap& bitmap = resource.GetBitmap();
    EXPECT_TRUE(resource.loaded);

    // The expected bitmap goes through the same steps by direct calls, the transparent fill before
    // the colour adjustment, so a load that skips a step or changes the order can show as a
    // difference.
    YBitmap expected;
    LoadYIMGFromMemory(expected, data.data(), uint32_t(data.size()));
    expected.FillTransparentColors();
    expected.AdjustColors(resource.colorAdjustment);
    EXPECT_EQ(imagetest::ToRgba(bitmap), imagetest::ToRgba(expected));
    EXPECT_NE(bitmap.pixels[1] & 0xFFFFFF, 0xFFFFFFu);  // the transparent pixel took a neighbour's colour

    // GetBitmap returns a reference to the resource's bitmap. The marker written through it
    // survives the next call; a second load would overwrite it.
    bitmap.pixels[0] = 1;
    EXPECT_EQ(resource.GetBitmap().pixels[0], 1u);  // not loaded again
}

// A failed load still sets loaded, so the error appears at the first request and later requests
// return the bitmap quietly. The message depends on where the image came from, a path or memory,
// and not on what was wrong with it.
TEST(ImageResource, AFailedLoadReportsOnceAndThenReturnsTheBitmap)
{
    testsupport::TempFolder dir;
    const std::string damaged = dir.Write("damaged.yimg", "YIMG and nothing else of use here");
    const std::string garbage = "YIMX";
    struct Case {
        const char* what;
        ImageResource resource;
        std::string message;
    };
    Case cases[3];
    cases[0].what = "path";
    cases[0].resource.path = YString::FromLatin1(damaged.c_str());
    cases[0].message = "Error loading image " + damaged + ".";
    cases[1].what = "missing path";
    cases[1].resource.path = YString::FromLatin1((dir / "missing.yimg").c_str());
    cases[1].message = "Error loading image " + (dir / "missing.yimg") + ".";
    cases[2].what = "data";
    cases[2].resource.data = garbage.data();
    cases[2].resource.dataSize = int32_t(garbage.size());
    cases[2].message = "Error loading image from a data storage.";
    for (Case& c : cases) {
        EXPECT_EQ(FirstLoadMessage(c.resource), c.message) << c.what;
        EXPECT_TRUE(c.resource.loaded);
        EXPECT_EQ(FirstLoadMessage(c.resource), "") << c.what;
    }
}

// Asking a copy for its bitmap loads the source first, then gives the copy pixels of its own:
// clearing the source's pixel afterwards leaves the copy's unchanged.
TEST(ImageResource, CopiesAreTakenAtTheirFirstRequest)
{
    const std::string data = Yimg({0xFF112233, 0xFF445566});
    ImageResource source;
    source.data = data.data();
    source.dataSize = int32_t(data.size());
    ImageResource copy;
    copy.source = &source;
    EXPECT_EQ(copy.GetBitmap().pixels[1], 0xFF445566u);
    EXPECT_TRUE(source.loaded);
    source.bitmap.pixels[1] = 0;
    EXPECT_EQ(copy.GetBitmap().pixels[1], 0xFF445566u);

    // A source that fails inside the copy's load; a later copy of it gets its empty bitmap.
    const std::string garbage = "nothing";
    ImageResource broken;
    broken.data = garbage.data();
    broken.dataSize = int32_t(garbage.size());
    ImageResource first;
    first.source = &broken;
    // The caller sees the copy's message, not the one about the data storage that the source
    // itself would give.
    EXPECT_EQ(FirstLoadMessage(first), "Error loading image from a copy.");
    ImageResource second;
    second.source = &broken;
    // The order matters: the failed request through the first copy has used up the source's one
    // report, so this copy gets no error and a bitmap of width 0.
    EXPECT_EQ(FirstLoadMessage(second), "");
    EXPECT_EQ(second.bitmap.width, 0);
}

TEST(ImageResourceTable, KeepsGroupsInRegistrationOrderUntilTheLibraryCleansUp)
{
    // The table is given addresses of local objects, so it must not delete them, and it has to be
    // emptied before they go out of scope.
    ImageResource a, b, c;
    // The table is shared by the whole program. Clearing it makes the group numbers start at 0,
    // whatever was registered before.
    ImageResourceTable::Clear();
    EXPECT_EQ(ImageResourceTable::AddGroup({{YString("a"), &a}, {YString("b"), &b}}), 0);
    EXPECT_EQ(ImageResourceTable::AddGroup({{YString("c"), &c}}), 1);
    std::vector<std::string> names;
    ImageResourceTable::ForEach([&](const ImageResourceEntry& e) {
        names.push_back(e.name.ToUTF8StdString());
        EXPECT_NE(e.resource, nullptr);
    });
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c"}));
    // Runs the library's cleanup for named bitmaps directly; it must leave no group behind.
    RunLibraryHook(LibraryHook::NamedBitmaps);
    EXPECT_EQ(ImageResourceTable::GetGroupCount(), 0);
}

}  // namespace
