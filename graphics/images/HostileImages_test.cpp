// Outside data that tries to break the readers: images that claim huge sizes are refused before
// anything is allocated, and streams that fail part way (a stream error or out of memory) end
// each reader and the writer with an exception, never by unwinding through the C libraries.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "core/YException.h"
#include "core/YFileStream.h"
#include "graphics/bitmaps/YBitmap.h"
#include "graphics/images/GifImage.h"
#include "graphics/images/ImageTestHelpers.h"
#include "graphics/images/JpegImage.h"
#include "graphics/images/PngImage.h"
#include "graphics/images/TgaImage.h"
#include "graphics/images/TiffImage.h"
#include "graphics/images/YimgImage.h"
#include "testsupport/TestData.h"

namespace {

// The low byte comes first and bits above 16 are dropped, so 16385 (0x4001) gives the bytes 01 40.
// The braces build the string from a list of characters, which keeps zero bytes.
std::string Le16(uint32_t v)
{
    return std::string{char(v), char(v >> 8)};
}

std::string Le32(uint32_t v)
{
    return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
}

using imagetest::PngClaiming;

// A GIF whose screen and first image claim the size (global map of two colours).
std::string GifClaiming(uint32_t width, uint32_t height)
{
    // The explicit length keeps the zero bytes: a plain literal would end at the first of them.
    std::string g = "GIF89a" + Le16(width) + Le16(height) + std::string("\x80\x00\x00", 3) + std::string(6, '\x7F');
    // The image data is the same few bytes whatever size is claimed, so the file stays tiny while
    // its header promises up to 65535 x 65535 pixels.
    g += "\x2C" + Le16(0) + Le16(0) + Le16(width) + Le16(height) + std::string("\x00\x02\x02\x4C\x01\x00\x3B", 7);
    return g;
}

// The defaults agree with each other: 4 x 2 grey pixels fill the 8 bytes of the strip, which
// starts after the 8-byte header. stripOffset and stripBytes go into the directory as given and
// are not derived from strip, so a test can make the directory disagree with the data.
struct TiffFields {
    uint32_t width = 4;
    uint32_t height = 2;
    uint16_t compression = 1;
    uint16_t photometric = 1;
    std::string strip = std::string(8, '\x40');
    uint32_t stripOffset = 8;
    uint32_t stripBytes = 8;
};

// A little-endian TIFF of 8-bit grey: the strip right after the header, the directory behind it.
std::string Tiff(const TiffFields& f)
{
    struct Entry {
        uint16_t tag, type;
        uint32_t value;
    };
    // TIFF wants directory entries in ascending order of tag, so a new entry has to go in at its
    // place.
    const Entry entries[] = {
        {256, 4, f.width},       {257, 4, f.height},      {258, 3, 8}, {259, 3, f.compression},
        {262, 3, f.photometric}, {273, 4, f.stripOffset}, {277, 3, 1}, {278, 4, f.height},
        {279, 4, f.stripBytes},
    };
    // The header points at the directory behind the strip: with the default strip that is 8 + 8 =
    // 16. A strip of another length moves the directory along with it.
    std::string t = "II" + Le16(42) + Le32(uint32_t(8 + f.strip.size())) + f.strip;
    t += Le16(uint32_t(std::size(entries)));
    // Each entry takes 12 bytes: tag, type, a count of one and a four-byte value field. A 16-bit
    // value (type 3) fills the first two bytes of that field and zeros pad the rest.
    for (const Entry& e : entries)
        t += Le16(e.tag) + Le16(e.type) + Le32(1) + (e.type == 3 ? Le16(e.value) + Le16(0) : Le32(e.value));
    // A next-directory offset of zero ends the chain, so the file holds one image.
    return t + Le32(0);
}

std::string TgaClaiming(uint32_t width, uint32_t height)
{
    // The result is the 18-byte header alone, without any pixel data, so a reader that accepts the
    // size must still fail for lack of data.
    return std::string("\x00\x00\x02\x00\x00\x00\x00\x00\x00\x00\x00\x00", 12) + Le16(width) + Le16(height) +
           "\x20\x28";
}

std::string YimgClaiming(int32_t width, int32_t height)
{
    // ValidFiles uses this header too, with real compressed pixels appended.
    return "YIMG" + Le32(uint32_t(width)) + Le32(uint32_t(height)) + Le32(0) + Le32(0) + Le32(0) + Le32(0) +
           std::string(8, '\0');
}

// A JPEG made by ImageMagick whose frame header is then made to claim the size.
std::string JpegClaiming(uint32_t width, uint32_t height)
{
    testsupport::TempFolder dir;
    // 8 x 8 pixels of RGBA are 256 bytes; the first 192 are just enough for 8 x 8 pixels of three
    // bytes, which is what the rgb: input reads.
    const std::string raw = dir.Write("p.rgb", imagetest::RandomRgba(8, 8, 3).substr(0, 192));
    const std::string jpeg = dir / "p.jpg";
    // An empty string reports that the file could not be made; the test asserts that its bytes are
    // not empty before it reads them.
    if (!imagetest::Convert("-size 8x8 -depth 8 rgb:" + raw + " " + jpeg))
        return std::string();
    std::string bytes = testsupport::ReadFileBytes(jpeg);
    const size_t sof = bytes.find("\xFF\xC0");
    if (sof == std::string::npos)
        return std::string();
    // Behind the two marker bytes come a two-byte length and one byte of precision, so the height
    // starts at offset 5 and the width at 7. Both are stored high byte first: 16385 becomes 40 01.
    bytes[sof + 5] = char(height >> 8);
    bytes[sof + 6] = char(height);
    bytes[sof + 7] = char(width >> 8);
    bytes[sof + 8] = char(width);
    return bytes;
}

using Reader = std::function<void(YBitmap&, YStream&)>;

struct Format {
    const char* name;
    Reader read;
};

// The order matters: the tests pick readers by index (3 is TIFF, 4 is TGA), and ValidFiles returns
// its files in the same order.
const Format Formats[] = {
    {"PNG", LoadPNG},
    {"JPEG", LoadJPEG},
    {"GIF", LoadGIF},
    {"TIFF", [](YBitmap& b, YStream& s) { LoadTIFF(b, s, YString("test.tif")); }},
    {"TGA", [](YBitmap& b, YStream& s) { LoadTGA(b, s, false); }},
    {"YIMG", LoadYIMG},
};

// Turns the outcome into a string that tests can compare: "loaded" or the text of the YException.
// Any other exception passes through to the caller.
std::string ReadBytes(const Reader& read, YBitmap& bitmap, const std::string& bytes)
{
    YMemoryStream stream(const_cast<char*>(bytes.data()), int64_t(bytes.size()));
    try {
        read(bitmap, stream);
    } catch (const YException& e) {
        return e.message.ToUTF8StdString();
    }
    return "loaded";
}

TEST(HostileImages, HugeSizesAreRefusedBeforeAnythingIsAllocated)
{
    struct Case {
        const char* what;
        int format;  // index into Formats
        std::string bytes;
        const char* message;  // empty: any refusal
    };
    // The cases keep pointers into this string, so it has to outlive them.
    const std::string tooLarge = "Invalid file contents. Image is too large.";
    TiffFields t16385;
    t16385.width = t16385.height = 16385;
    TiffFields t65535 = t16385;
    t65535.width = t65535.height = 65535;
    TiffFields t2g;
    // 2^31 is one more than int32_t can hold, while a height of 1 keeps the pixel count itself at
    // 2^31.
    t2g.width = 0x80000000u;
    t2g.height = 1;
    const Case cases[] = {
        {"PNG 16385", 0, PngClaiming(16385, 16385), tooLarge.c_str()},
        {"PNG 65535", 0, PngClaiming(65535, 65535), tooLarge.c_str()},
        {"JPEG 16385", 1, JpegClaiming(16385, 16385), tooLarge.c_str()},
        // libjpeg itself refuses sides above 65500.
        {"JPEG 65535", 1, JpegClaiming(65535, 65535), ""},
        {"GIF 16385", 2, GifClaiming(16385, 16385), tooLarge.c_str()},
        {"GIF 65535", 2, GifClaiming(65535, 65535), tooLarge.c_str()},
        {"TIFF 16385", 3, Tiff(t16385), tooLarge.c_str()},
        {"TIFF 65535", 3, Tiff(t65535), tooLarge.c_str()},
        {"TIFF 2^31 x 1", 3, Tiff(t2g), ""},
        {"TGA 65535", 4, TgaClaiming(65535, 65535), "Invalid file contents. TGA image is too large."},
        {"YIMG 16385", 5, YimgClaiming(16385, 16385), "YIMG file is corrupt."},
        {"YIMG 65535", 5, YimgClaiming(65535, 65535), "YIMG file is corrupt."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.bytes.empty());
        // The bitmap starts with pixels of its own, so the checks for zero width and null pixels
        // show that a refusal empties it.
        YBitmap bitmap(2, 2);
        const std::string message = ReadBytes(Formats[c.format].read, bitmap, c.bytes);
        EXPECT_NE(message, "loaded");
        if (*c.message) {
            EXPECT_EQ(message, c.message);
        }
        EXPECT_EQ(bitmap.width, 0);
        EXPECT_EQ(bitmap.pixels, nullptr);
    }
    // TGA keeps its own limit of 2^29 pixels: 16385 x 16385 is refused only for its missing data.
    YBitmap tga;
    // 16385 x 16385 is 268468225 pixels, below 2^29 = 536870912, so the size check lets it through
    // and the message differs from that of the 65535 case.
    EXPECT_EQ(ReadBytes(Formats[4].read, tga, TgaClaiming(16385, 16385)), "TGA image file is corrupt.");
}

// A small valid file of each format.
std::vector<std::string> ValidFiles(const testsupport::TempFolder& dir)
{
    const std::string raw = dir.Write("p.rgba", imagetest::RandomRgba(40, 30, 9));
    const std::string input = "-size 40x30 -depth 8 rgba:" + raw + " ";
    // The prefixes name the output format because the files f0, f1 and so on have no extension.
    // They follow the order of Formats, and the null pointer ends the loop.
    const char* outputs[] = {"PNG32:", "JPEG:", "GIF:", "TIFF:", "TGA:", nullptr};
    std::vector<std::string> files;
    for (int i = 0; outputs[i]; ++i) {
        const std::string path = dir / ("f" + std::to_string(i));
        const std::string options = i == 1 ? "-alpha off -interlace JPEG " : i == 3 ? "-compress LZW " : "";
        if (!imagetest::Convert(input + options + outputs[i] + path))
            return {};
        files.push_back(testsupport::ReadFileBytes(path));
    }
    YBitmap bitmap(40, 30);
    // compress2 takes the room available in size and puts the length actually used there, so the
    // string is cut to it afterwards.
    uLongf size = compressBound(40 * 30 * 4);
    std::string deflated(size, '\0');
    compress2(reinterpret_cast<Bytef*>(deflated.data()), &size, reinterpret_cast<const Bytef*>(bitmap.pixels),
              40 * 30 * 4, 6);
    deflated.resize(size);
    files.push_back(YimgClaiming(40, 30) + deflated);
    return files;
}

TEST(HostileImages, AStreamFailingPartWayEndsEveryReaderWithAnException)
{
    testsupport::TempFolder dir;
    const std::vector<std::string> files = ValidFiles(dir);
    // Also catches a failed conversion, for which ValidFiles returns an empty list.
    ASSERT_EQ(files.size(), std::size(Formats));
    for (size_t f = 0; f < files.size(); ++f) {
        SCOPED_TRACE(Formats[f].name);
        const std::string& bytes = files[f];
        {
            YBitmap whole;
            // The undamaged file has to load first; otherwise the failures below could come from
            // the file and not from the stream.
            ASSERT_EQ(ReadBytes(Formats[f].read, whole, bytes), "loaded");
        }
        int failures = 0;
        // The step keeps the work to at most 97 limits per file: 4000 bytes give a step of 42, and
        // files under 97 bytes are cut at every length.
        for (int64_t limit = 0; limit < int64_t(bytes.size()); limit += 1 + int64_t(bytes.size()) / 97) {
            YBitmap bitmap;
            imagetest::FailingStream stream(bytes, limit);
            try {
                Formats[f].read(bitmap, stream);
            } catch (const YException& e) {
                ++failures;
                // JPEG passes the stream's own exception on unchanged.
                if (std::string(Formats[f].name) == "JPEG") {
                    EXPECT_EQ(e.message.ToUTF8StdString(), "Could not read the required data from stream.");
                }
            }
            YBitmap other;
            imagetest::FailingStream outOfMemory(bytes, limit, imagetest::FailingStream::Kind::OutOfMemory);
            try {
                Formats[f].read(other, outOfMemory);
            } catch (const std::bad_alloc&) {
                // passes unchanged
            } catch (const YException&) {
                // A reader may also fail on what it has read before the stream gave out.
            }
        }
        // Only one failure is required, since a reader that is done before it reaches the limit
        // returns normally.
        EXPECT_GT(failures, 0);
    }
}

TEST(HostileImages, AFailingStreamEndsSavePNG)
{
    YBitmap bitmap(50, 40);
    for (int32_t i = 0; i < 2000; ++i)
        bitmap.pixels[i] = uint32_t(i) * 2654435761u;
    // A complete save gives the length from which the later limits are taken; the last one lets
    // everything through but the final byte.
    YMemoryStream whole;
    SavePNG(bitmap, whole);
    for (int64_t limit : {int64_t(0), int64_t(8), int64_t(40), whole.GetLength() / 2, whole.GetLength() - 1}) {
        imagetest::FailingStream stream(std::string(), limit);
        try {
            SavePNG(bitmap, stream);
            ADD_FAILURE() << limit;
        } catch (const YException& e) {
            EXPECT_EQ(e.message.ToUTF8StdString(), "Error loading a PNG file.");
        }
        imagetest::FailingStream outOfMemory(std::string(), limit, imagetest::FailingStream::Kind::OutOfMemory);
        // Running out of memory must arrive as std::bad_alloc and not be turned into the
        // YException expected above.
        EXPECT_THROW(SavePNG(bitmap, outOfMemory), std::bad_alloc);
    }
}

TEST(HostileImages, TwoThreadsReadingDamagedTiffFilesEachGetTheirOwnMessage)
{
    TiffFields shortStrip;
    shortStrip.stripOffset = 100000;  // beyond the end of the file
    TiffFields badLzw;
    badLzw.compression = 5;
    badLzw.strip = std::string(8, '\xFF');
    const std::string files[2] = {Tiff(shortStrip), Tiff(badLzw)};
    std::string expected[2];
    for (int i = 0; i < 2; ++i) {
        YBitmap bitmap;
        // The messages are recorded on one thread first, as the reference for the concurrent
        // rounds.
        expected[i] = ReadBytes(Formats[3].read, bitmap, files[i]);
        ASSERT_NE(expected[i], "loaded");
    }
    // With equal messages, one thread receiving the other's text would go unnoticed.
    ASSERT_NE(expected[0], expected[1]);
    std::atomic<int> mismatches{0};
    auto worker = [&](int i) {
        for (int round = 0; round < 200; ++round) {
            YBitmap bitmap;
            // Each round has its own bitmap and stream; the threads share only the input strings,
            // the expected messages and the atomic counter.
            if (ReadBytes(Formats[3].read, bitmap, files[i]) != expected[i])
                ++mismatches;
        }
    };
    std::thread a(worker, 0);
    std::thread b(worker, 1);
    // The worker refers to locals of this test, so both threads must end before it returns.
    a.join();
    b.join();
    EXPECT_EQ(mismatches.load(), 0);
}

}  // namespace
