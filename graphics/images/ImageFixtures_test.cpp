// The readers against files that ImageMagick makes at test time from raw RGBA patterns: every
// colour type and depth that a reader takes, and the variants it refuses. Lossless results
// must equal the pattern pixel for pixel, or ImageMagick's own decoding where it quantised the
// pattern; JPEG results must be within 3 of ImageMagick's decoding.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/YException.h"
#include "core/YFileStream.h"
#include "graphics/bitmaps/YBitmap.h"
#include "graphics/images/ImageFiles.h"
#include "graphics/images/ImageTestHelpers.h"
#include "graphics/images/JpegImage.h"
#include "graphics/images/TiffImage.h"
#include "testsupport/TestData.h"

namespace {

using imagetest::Convert;
using imagetest::DecodeWithImageMagick;
using imagetest::DescribeDifference;
using imagetest::FirstDifference;
using imagetest::Opaque;
using imagetest::ToRgba;

constexpr int32_t Width = 37;
constexpr int32_t Height = 23;

enum class Source { Random, Random16, Bilevel, TwoWithTransparent, Four, Sixteen, HalfTransparent };
// Pattern: the pattern itself; PatternOpaque: the pattern with alpha 255; Decoded:
// ImageMagick's decoding; DecodedOpaque: its colours, alpha 255 (GIF drops transparency);
// Near3: within 3 of its decoding; Scaled16: its 16-bit decoding scaled to 8 bits by libpng's
// rounding, round(v * 255 / 65535) (not the high byte); PatternClearTransparent: the pattern
// with fully transparent pixels black (associated alpha cannot keep their colour).
enum class Expect { Pattern, PatternOpaque, Decoded, DecodedOpaque, Near3, Scaled16, PatternClearTransparent };

std::string MakePattern(Source source, uint32_t seed)
{
    switch (source) {
    case Source::Random: return imagetest::RandomRgba(Width, Height, seed);
    case Source::Random16: return imagetest::RandomRgba16(Width, Height, seed);
    case Source::Bilevel: return imagetest::PaletteRgba(Width, Height, {0xFF000000u, 0xFFFFFFFFu}, seed);
    case Source::TwoWithTransparent: return imagetest::PaletteRgba(Width, Height, {0xFFFF0000u, 0x000000FFu}, seed);
    case Source::Four:
        return imagetest::PaletteRgba(Width, Height, {0xFFFF0000u, 0xFF00FF00u, 0x000000FFu, 0xFFFFFFFFu}, seed);
    case Source::HalfTransparent:
        // With associated alpha the half transparent colour is stored as 64, 0, 128, 128.
        return imagetest::PaletteRgba(Width, Height, {0xFFFF0000u, 0x000000FFu, 0x808000FFu}, seed);
    case Source::Sixteen: {
        std::vector<uint32_t> colours;
        for (uint32_t i = 0; i < 16; ++i)
            colours.push_back(0xFF000000u | (i * 0x0F1B2D3Fu & 0xFFFFFFu));
        colours[3] &= 0x00FFFFFFu;  // one transparent colour
        return imagetest::PaletteRgba(Width, Height, colours, seed);
    }
    }
    return std::string();
}

struct Fixture {
    const char* name;  // file name: its extension chooses the reader
    Source source;
    const char* options;  // between the raw input and the output file
    Expect expect;
    bool paletted;
    // PNG only: the header that the fixture must have (bit depth, colour type, interlace), so
    // that a change in ImageMagick cannot quietly test something else; -1 for other formats.
    int pngDepth = -1;
    int pngType = -1;
    int pngInterlace = 0;
    // TGA: ImageMagick writes the pattern's rows from the top and marks the file as stored from
    // the bottom (descriptor bit 5 clear; it keeps that origin as an orientation attribute), so
    // by the descriptor the image is the pattern upside down, as its own decoding turned
    // upright shows.
    bool bottomUp = false;
};

const Fixture Fixtures[] = {
    {"rgb8.png", Source::Random, "-alpha off PNG24:", Expect::PatternOpaque, false, 8, 2},
    {"rgba8.png", Source::Random, "PNG32:", Expect::Pattern, false, 8, 6},
    {"rgb16.png", Source::Random16, "-alpha off PNG48:", Expect::Scaled16, false, 16, 2},
    {"rgba16.png", Source::Random16, "PNG64:", Expect::Scaled16, false, 16, 6},
    {"grey1.png", Source::Bilevel,
     "-alpha off -colorspace Gray -define png:bit-depth=1 -define png:color-type=0 PNG:", Expect::Decoded, true, 1, 0},
    {"grey8.png", Source::Random,
     "-alpha off -colorspace Gray -define png:bit-depth=8 -define png:color-type=0 PNG:", Expect::Decoded, true, 8, 0},
    {"grey16.png", Source::Random16,
     "-alpha off -colorspace Gray -define png:bit-depth=16 -define png:color-type=0 PNG:", Expect::Scaled16, true, 16,
     0},
    {"greyalpha8.png", Source::Random,
     "-colorspace Gray -define png:bit-depth=8 -define png:color-type=4 PNG:", Expect::Decoded, false, 8, 4},
    {"greyalpha16.png", Source::Random16,
     "-colorspace Gray -define png:bit-depth=16 -define png:color-type=4 PNG:", Expect::Scaled16, false, 16, 4},
    {"palette1.png", Source::TwoWithTransparent, "-define png:bit-depth=1 PNG8:", Expect::Pattern, true, 1, 3},
    {"palette2.png", Source::Four, "-define png:bit-depth=2 PNG8:", Expect::Decoded, true, 2, 3},
    {"palette4.png", Source::Sixteen, "-define png:bit-depth=4 PNG8:", Expect::Pattern, true, 4, 3},
    {"palette8.png", Source::Random, "PNG8:", Expect::Decoded, true, 8, 3},
    {"interlaced.png", Source::Random, "-interlace PNG PNG32:", Expect::Pattern, false, 8, 6, 1},
    {"interlaced4.png", Source::Sixteen, "-interlace PNG -define png:bit-depth=4 PNG8:", Expect::Pattern, true, 4, 3,
     1},

    {"rgb.tif", Source::Random, "-alpha off -compress none TIFF:", Expect::PatternOpaque, false},
    {"unassociated.tif", Source::Random, "-define tiff:alpha=unassociated -compress none TIFF:", Expect::Pattern,
     false},
    {"associated.tif", Source::HalfTransparent,
     "-define tiff:alpha=associated -compress none TIFF:", Expect::PatternClearTransparent, false},
    {"grey.tif", Source::Random, "-alpha off -colorspace Gray -compress none TIFF:", Expect::Decoded, false},
    {"whiteiszero.tif", Source::Random,
     "-alpha off -colorspace Gray -define quantum:polarity=min-is-white -compress none TIFF:", Expect::Decoded, false},
    {"palette.tif", Source::Random, "-alpha off -type Palette -depth 8 -compress none TIFF:", Expect::Decoded, true},
    {"lzw.tif", Source::Random, "-compress LZW TIFF:", Expect::Pattern, false},

    {"interlaced.gif", Source::Sixteen, "-interlace GIF GIF:", Expect::DecodedOpaque, true},
    {"transparent.gif", Source::TwoWithTransparent, "GIF:", Expect::DecodedOpaque, true},

    {"uncompressed.tga", Source::Random, "-compress none TGA:", Expect::Pattern, false, -1, -1, 0, true},
    {"rle.tga", Source::Random, "-compress RLE TGA:", Expect::Pattern, false, -1, -1, 0, true},
    {"bottomup24.tga", Source::Random, "-alpha off -compress none TGA:", Expect::PatternOpaque, false, -1, -1, 0, true},
    {"colormapped.tga", Source::Sixteen, "-alpha off -type Palette -compress none TGA:", Expect::Decoded, true, -1, -1,
     0, true},
    {"colormappedrle.tga", Source::Sixteen, "-alpha off -type Palette -compress RLE TGA:", Expect::Decoded, true, -1,
     -1, 0, true},

    {"colour.jpg", Source::Random, "-alpha off -quality 90 JPEG:", Expect::Near3, false},
    {"grey.jpeg", Source::Random, "-alpha off -colorspace Gray JPEG:", Expect::Near3, false},
    {"progressive.JPG", Source::Random, "-alpha off -interlace JPEG JPEG:", Expect::Near3, false},
};

std::string WriteRawInput(const testsupport::TempFolder& dir, Source source, uint32_t seed)
{
    const bool wide = source == Source::Random16;
    const std::string raw = dir.Write(wide ? "pattern16.rgba" : "pattern.rgba", MakePattern(source, seed));
    return "-size " + std::to_string(Width) + "x" + std::to_string(Height) + " -depth " + (wide ? "16" : "8") +
           " rgba:" + raw;
}

// 16-bit big-endian samples to 8 bits as libpng's png_set_scale_16 rounds them.
std::string Scale16(const std::string& wide)
{
    std::string narrow;
    for (size_t i = 0; i + 1 < wide.size(); i += 2) {
        const uint32_t v = uint32_t(uint8_t(wide[i])) << 8 | uint8_t(wide[i + 1]);
        narrow.push_back(char((v * 255 + 32895) >> 16));
    }
    return narrow;
}

std::string FlipRows(const std::string& rgba)
{
    std::string flipped;
    const size_t row = size_t(Width) * 4;
    for (size_t y = rgba.size() / row; y-- > 0;)
        flipped.append(rgba, y * row, row);
    return flipped;
}

void CheckPngHeader(const Fixture& f, const std::string& file)
{
    if (f.pngDepth < 0)
        return;
    ASSERT_GT(file.size(), 29u);
    EXPECT_EQ(int(uint8_t(file[24])), f.pngDepth) << f.name;
    EXPECT_EQ(int(uint8_t(file[25])), f.pngType) << f.name;
    EXPECT_EQ(int(uint8_t(file[28])), f.pngInterlace) << f.name;
}

TEST(ImageFixtures, EveryVariantReadsAsImageMagickMadeIt)
{
    uint32_t seed = 1;
    for (const Fixture& f : Fixtures) {
        SCOPED_TRACE(f.name);
        testsupport::TempFolder dir;
        const std::string input = WriteRawInput(dir, f.source, seed++);
        const std::string image = dir / f.name;
        const std::string options = f.options;
        // The format prefix of the options names the output ("PNG32:" + path).
        const size_t prefix = options.rfind(' ');
        const std::string args = input + " " + options.substr(0, prefix == std::string::npos ? 0 : prefix) + " " +
                                 options.substr(prefix == std::string::npos ? 0 : prefix + 1) + image;
        if (!Convert(args))
            return;
        CheckPngHeader(f, testsupport::ReadFileBytes(image));

        YBitmap bitmap;
        try {
            LoadImageFile(bitmap, YString::FromLatin1(image.c_str()));
        } catch (const YException& e) {
            ADD_FAILURE() << e.message.ToUTF8StdString();
            continue;
        }
        EXPECT_EQ(bitmap.width, Width);
        EXPECT_EQ(bitmap.height, Height);
        EXPECT_EQ(bitmap.paletted != 0, f.paletted);
        const std::string ours = ToRgba(bitmap);
        const std::string pattern = f.source == Source::Random16 ? std::string() : MakePattern(f.source, seed - 1);
        std::string expected;
        switch (f.expect) {
        case Expect::Pattern: expected = pattern; break;
        case Expect::PatternOpaque: expected = Opaque(pattern); break;
        case Expect::Decoded:
        case Expect::Near3: expected = DecodeWithImageMagick(dir, image); break;
        case Expect::DecodedOpaque: expected = Opaque(DecodeWithImageMagick(dir, image)); break;
        case Expect::Scaled16: expected = Scale16(DecodeWithImageMagick(dir, image, 16)); break;
        case Expect::PatternClearTransparent:
            expected = pattern;
            for (size_t i = 0; i < expected.size(); i += 4)
                if (expected[i + 3] == 0)
                    expected.replace(i, 3, 3, '\0');
            break;
        }
        if (f.bottomUp) {
            const std::string file = testsupport::ReadFileBytes(image);
            ASSERT_EQ(uint8_t(file.at(17)) & 0x20, 0) << "the fixture is no longer stored from the bottom";
            if (f.expect == Expect::Pattern || f.expect == Expect::PatternOpaque)
                expected = FlipRows(expected);
        }
        const int tolerance = f.expect == Expect::Near3 ? 3 : 0;
        EXPECT_EQ(FirstDifference(ours, expected, tolerance), -1) << DescribeDifference(ours, expected, tolerance);
    }
}

TEST(ImageFixtures, AnimatedGifGivesItsFirstFrame)
{
    testsupport::TempFolder dir;
    const std::string first = dir.Write("first.rgba", MakePattern(Source::Sixteen, 7));
    const std::string second = dir.Write("second.rgba", MakePattern(Source::Four, 8));
    const std::string size = "-size " + std::to_string(Width) + "x" + std::to_string(Height) + " -depth 8 ";
    const std::string image = dir / "animated.gif";
    ASSERT_TRUE(Convert(size + "rgba:" + first + " " + size + "rgba:" + second + " -loop 0 " + image));
    YBitmap bitmap;
    LoadImageFile(bitmap, YString::FromLatin1(image.c_str()));
    const std::string expected = Opaque(DecodeWithImageMagick(dir, image + "[0]"));
    EXPECT_EQ(FirstDifference(ToRgba(bitmap), expected), -1) << DescribeDifference(ToRgba(bitmap), expected);
}

TEST(ImageFixtures, GreyJpegHasEqualChannels)
{
    testsupport::TempFolder dir;
    const std::string image = dir / "grey.jpg";
    ASSERT_TRUE(Convert(WriteRawInput(dir, Source::Random, 3) + " -alpha off -colorspace Gray " + image));
    YBitmap bitmap;
    LoadImageFile(bitmap, YString::FromLatin1(image.c_str()));
    ASSERT_GT(bitmap.width, 0);
    for (int32_t i = 0; i < bitmap.width * bitmap.height; ++i) {
        uint32_t c = bitmap.pixels[i];
        ASSERT_EQ(c >> 24, 255u);
        ASSERT_EQ((c >> 16) & 255, c & 255);
        ASSERT_EQ((c >> 8) & 255, c & 255);
    }
}

struct Refused {
    const char* name;
    const char* options;
    const char* message;  // the message the reader throws (a prefix for JPEG)
};

const Refused RefusedFixtures[] = {
    {"bottomleft.tif", "-orient BottomLeft -compress none", "Invalid image orientation."},
    {"planar.tif", "-interlace Plane -compress none", "Only planar TIFF files are supported."},
    {"deep.tif", "-depth 16 -compress none", "The image does not have 8 bit-per-sample resolution."},
    {"cmyk.tif", "-alpha off -colorspace CMYK -compress none", "Unsupported TIFF color format."},
    {"cmyk.jpg", "-alpha off -colorspace CMYK", "Error loading JPEG file - "},
};

TEST(ImageFixtures, RefusedVariantsGiveTheirMessage)
{
    for (const Refused& r : RefusedFixtures) {
        SCOPED_TRACE(r.name);
        testsupport::TempFolder dir;
        const std::string image = dir / r.name;
        if (!Convert(WriteRawInput(dir, Source::Random, 5) + " " + r.options + " " + image))
            return;
        YBitmap bitmap;
        // The readers themselves: LoadImageFile would hide the message behind its own.
        YString message;
        try {
            const YString path = YString::FromLatin1(image.c_str());
            if (std::string(r.name).ends_with(".jpg")) {
                YFileStream file(path, YFileStream::OpenRead);
                LoadJPEG(bitmap, file);
            } else {
                LoadTIFF(bitmap, path);
            }
            ADD_FAILURE() << "loaded";
        } catch (const YException& e) {
            message = e.message;
        }
        EXPECT_EQ(message.ToUTF8StdString().rfind(r.message, 0), 0u) << message.ToUTF8StdString();
        // Through the loader by extension, the last try (TGA) fails too.
        EXPECT_THROW(LoadImageFile(bitmap, YString::FromLatin1(image.c_str())), YException);
    }
}

}  // namespace
