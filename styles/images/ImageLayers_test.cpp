/*
 * Checks the reading of layers and the copying of layer arrays. The reading tests put solid or
 * patterned bitmaps into a fake style, run ReadLayer through LayerFixture and compare single
 * pixels, layout values or thrown errors. The shared artwork test compares a reading that uses a
 * LayerArtCache with separate readings that do not, and counts how often the style was asked for a
 * bitmap. The copy tests build arrays with MakeLayers and look at capacities, contents and
 * independence from the source.
 */
#include "core/YException.h"
#include "core/YFileStream.h"
#include "io/YZlibStream.h"
#include "styles/images/ImageLayers.h"
#include "styles/images/StyleImageTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

// Reads one layer from an "image" element over a FakeImageStyle.
struct LayerFixture {
    FakeImageStyle style;
    ImageLayout defaults;
    // One record serves repeated Read calls, so a later reading has to replace the layout and
    // bitmap of the earlier one.
    LayerRecord layer;

    void Read(YElement& element) { ReadLayer(layer, element, style, defaults); }
    void Read(AttributeList attributes)
    {
        const auto element = MakeElement("image", attributes);
        Read(*element);
    }
};

TEST(ReadLayerTest, CornersMinimalSizeAndTheRequiredId)
{
    LayerFixture f;
    f.style.bitmaps["k"] = Solid(16, 16, 0xFF000000);
    // The corner of 5 fits the 16 pixel bitmap, and 2 * 5 >= 8 raises the minimal width to 11. The
    // height of 100 is already larger than two corners of 8 and stays.
    f.Read({{"id", "k"}, {"hcorner", "5"}, {"minw", "8"}, {"vcorner", "1000"}, {"minh", "100"}});
    EXPECT_EQ(f.layer.layout.minWidth, 11);
    EXPECT_EQ(f.layer.layout.vCorner, 8);  // at most half the bitmap
    EXPECT_EQ(f.layer.layout.minHeight, 100);

    // A missing resource gives a transparent pixel.
    f.Read({{"id", "absent"}});
    EXPECT_EQ(f.layer.bitmap.width, 1);
    EXPECT_EQ(f.layer.bitmap.At(0, 0), 0u);

    try {
        // The read must throw; reaching FAIL means that the missing attribute was accepted.
        f.Read({{"minw", "3"}});
        FAIL() << "a layer without id was read";
    } catch (const YException& e) {
        // The message has to name the missing attribute in parentheses.
        EXPECT_NE(e.message.ToUTF8StdString().find("(id)"), std::string::npos);
    }
}

TEST(ReadLayerTest, ContrastBrightnessAndInversion)
{
    struct Case {
        const char* contrast;
        const char* brightness;
        bool invert;
        YColor in;
        YColor out;
    };
    // Brightness 0.5 adds 127, as 127.5 is truncated, and 0xF0 + 127 is cut to 255. Contrast 0
    // moves the colour channels to 127 and leaves the alpha. Inversion works on the HSV value and
    // not on each channel: red has the full value, so it turns black and not cyan.
    const Case cases[] = {
        {"1", "0", false, 0x80102030, 0x80102030},
        {"1", "0.5", false, 0x80102030, MakeColor(0x80, 0x10 + 127, 0x20 + 127, 0x30 + 127)},
        {"1", "0.5", false, 0xFFF0F0F0, 0xFFFFFFFF},
        {"0", "0", false, 0x40FF0010, 0x407F7F7F},
        {"1", "0", true, 0xFF000000, 0xFFFFFFFF},
        {"1", "0", true, 0xFFFF0000, 0xFF000000},
    };
    for (const Case& c : cases) {
        LayerFixture f;
        f.style.invertColors = c.invert;
        f.style.bitmaps["b"] = Solid(3, 2, c.in);
        f.Read({{"id", "b"}, {"changecontrast", c.contrast}, {"changebrightness", c.brightness}});
        // The last pixel is read, so a loop that stops one column or row early would show.
        EXPECT_EQ(f.layer.bitmap.At(2, 1), c.out) << c.contrast << " " << c.brightness;
    }
}

TEST(ReadLayerTest, KnobStripsDecodeAgainstTheFrameAbove)
{
    // A 4 x 12 strip of three frames: frame 0 holds pixel values, later rows their differences.
    YBitmap plain(4, 12);
    for (int32_t y = 0; y < 12; ++y)
        for (int32_t x = 0; x < 4; ++x)
            plain.At(x, y) = MakeColor(uint8_t(200 + y), uint8_t(x * 40 + y * 7), uint8_t(y * 19), uint8_t(x + y));
    YBitmap encoded(plain);
    auto* bytes = reinterpret_cast<uint8_t*>(encoded.pixels);
    const auto* source = reinterpret_cast<const uint8_t*>(plain.pixels);
    // One frame is 4 pixels by 4 rows by 4 bytes, 64 of the strip's 192 bytes. The first 64 bytes
    // stay as they are.
    constexpr int32_t frameBytes = 4 * 4 * 4;
    // The differences are taken from the plain strip, so bytes already encoded do not disturb
    // later ones. An alpha of 204 below one of 200 is stored as 204 - 200 + 128 = 132.
    for (int32_t i = frameBytes; i < 4 * 12 * 4; ++i)  // rows 4.. against the row 4 above, biased by 128
        bytes[i] = uint8_t(source[i] - source[i - frameBytes] + 128);

    LayerFixture f;
    f.style.bitmaps["strip"] = encoded;
    f.Read({{"id", "strip"}, {"knobcompression", "1"}});
    for (int32_t y = 0; y < 12; ++y)
        for (int32_t x = 0; x < 4; ++x)
            EXPECT_EQ(f.layer.bitmap.At(x, y), plain.At(x, y)) << x << "," << y;

    // A square bitmap has nothing to decode.
    f.style.bitmaps["square"] = Solid(4, 4, 0x11223344);
    f.Read({{"id", "square"}, {"knobcompression", "1"}});
    EXPECT_EQ(f.layer.bitmap.At(3, 3), 0x11223344u);

    // Mode 2: the alpha plane from the resource "<id>alpha", decoded the same way.
    std::string alpha(4 * 8, '\0');
    // The first frame holds plain alpha values, so the pixel at (2, 1), number 6, gets 60.
    for (int32_t i = 0; i < 16; ++i)
        alpha[size_t(i)] = char(i * 10);
    for (int32_t i = 16; i < 32; ++i)
        alpha[size_t(i)] = char(128 + 1);  // one more than the pixel 4 rows above
    f.style.bitmaps["two"] = Solid(4, 8, 0xFF336699);
    f.style.resources["twoalpha"] = Deflate(alpha);
    f.Read({{"id", "two"}, {"knobcompression", "2"}});
    // The alpha plane replaces the solid 0xFF while the colour channels stay. The pixel at (2, 5)
    // lies one frame below and gets 60 + 1 = 61.
    EXPECT_EQ(f.layer.bitmap.At(2, 1), MakeColor(60, 0x33, 0x66, 0x99));
    EXPECT_EQ(f.layer.bitmap.At(2, 5), MakeColor(61, 0x33, 0x66, 0x99));

    // 20 of the 32 alpha bytes end within the second frame, which must raise an error and not
    // leave a half-decoded layer unnoticed. The last case has no alpha resource at all.
    f.style.resources["twoalpha"] = Deflate(alpha.substr(0, 20));
    EXPECT_THROW(f.Read({{"id", "two"}, {"knobcompression", "2"}}), YException);
    f.style.resources.clear();
    EXPECT_THROW(f.Read({{"id", "two"}, {"knobcompression", "2"}}), YException);
}

// A strip of two 3 x 3 frames whose second frame is stored as differences against the first.
YBitmap EncodedStrip()
{
    // The pattern need not decode to a meaningful picture, because the test compares two decodings
    // of the same bytes with each other.
    YBitmap strip(3, 6);
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 3; ++x)
            strip.At(x, y) = MakeColor(uint8_t(130 + y), uint8_t(x * 50 + y), uint8_t(y * 31), uint8_t(x * y));
    return strip;
}

void ExpectSameBitmap(const YBitmap& a, const YBitmap& b, const char* what)
{
    // Different sizes stop the helper here, before the loops would read pixels that one of the
    // bitmaps lacks.
    ASSERT_EQ(a.width, b.width) << what;
    ASSERT_EQ(a.height, b.height) << what;
    EXPECT_EQ(a.flags, b.flags) << what;
    EXPECT_EQ(a.clip.x0, b.clip.x0) << what;
    EXPECT_EQ(a.clip.y1, b.clip.y1) << what;
    for (int32_t y = 0; y < a.height; ++y)
        for (int32_t x = 0; x < a.width; ++x)
            EXPECT_EQ(a.At(x, y), b.At(x, y)) << what << " " << x << "," << y;
}

TEST(ReadLayerTest, LayersOfOneReadingShareTheirDecodedArtwork)
{
    // The brightness of the second layer must not reach the fifth, which copies the same artwork.
    // The third names the strip without decoding and needs an entry of its own. The corner of 4 is
    // cut to 1 by the 3 pixel width, with or without the cache.
    const AttributeList layers[] = {
        {{"id", "strip"}, {"knobcompression", "1"}},
        {{"id", "strip"}, {"knobcompression", "1"}, {"changebrightness", "0.25"}},
        {{"id", "strip"}},
        {{"id", "absent"}},
        {{"id", "strip"}, {"knobcompression", "1"}, {"hcorner", "4"}},
    };
    LayerFixture shared;
    LayerArtCache art;
    shared.style.art = &art;
    shared.style.bitmaps["strip"] = EncodedStrip();
    for (const AttributeList& attributes : layers) {
        // A new fixture for each layer, without an art cache, gives the result the shared reading
        // has to match.
        LayerFixture alone;
        alone.style.bitmaps["strip"] = EncodedStrip();
        alone.Read(attributes);
        shared.Read(attributes);
        ExpectSameBitmap(shared.layer.bitmap, alone.layer.bitmap, attributes.begin()->second);
        EXPECT_EQ(shared.layer.layout.hCorner, alone.layer.layout.hCorner);
        EXPECT_EQ(shared.layer.layout.minWidth, alone.layer.layout.minWidth);
    }
    // The strip once with and once without its decoding, and the missing resource each time.
    EXPECT_EQ(shared.style.bitmapReads, 3);

    // A decoding that fails is not kept: it fails again.
    shared.style.bitmaps["two"] = Solid(4, 8, 0xFF336699);
    // Five bytes are too few for the 32 alpha values of a 4 x 8 bitmap.
    shared.style.resources["twoalpha"] = Deflate(std::string(5, '\0'));
    EXPECT_THROW(shared.Read({{"id", "two"}, {"knobcompression", "2"}}), YException);
    EXPECT_THROW(shared.Read({{"id", "two"}, {"knobcompression", "2"}}), YException);
    // Each failing read fetches the bitmap anew, which takes the count from 3 to 5. An entry
    // stored before the decoding failed would have left it at 4.
    EXPECT_EQ(shared.style.bitmapReads, 5);
}

TEST(ReadLayerTest, FilterNumbersThatAreNotNumbersAreClamped)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* attribute;
        double value;
        YColor out;  // of the pixel 0xFF40C07F
    };
    // With an endless contrast 0x40 lies below 127 and falls to 0, 0xC0 rises to 255 and 0x7F, the
    // centre itself, stays; a negative contrast swaps the two ends. An out of 0 marks a case whose
    // colour is not compared.
    const Case cases[] = {
        {"changecontrast", nan, 0xFF40C07F},  // not a number is no change
        {"changecontrast", inf, 0xFF00FF7F},      {"changecontrast", 1e300, 0xFF00FF7F},
        {"changecontrast", -inf, 0xFFFF007F},     {"changebrightness", inf, 0xFFFFFFFF},
        {"changebrightness", -1e300, 0xFF000000}, {"changebrightness", nan, 0xFF40C07F},  // not a number is no change
        {"changesaturation", -inf, 0xFFC0C0C0},                                           // grey of the pixel's value
        {"multiplysaturation", 1e300, 0},  // any colour: only no fault is asked
        {"multiplysaturation", nan, 0},
    };
    for (const Case& c : cases) {
        LayerFixture f;
        f.style.bitmaps["b"] = Solid(2, 2, 0xFF40C07F);
        const auto element = MakeElement("image", {{"id", "b"}});
        // The number is set as a double, so NaN and infinity reach the filters without passing
        // through text.
        element->SetAttribute(YKey(YString::FromLatin1(c.attribute)), YVariant(c.value));
        f.Read(*element);
        if (c.out != 0) {
            EXPECT_EQ(f.layer.bitmap.At(1, 1), c.out) << c.attribute << " " << c.value;
        }
        // Checked for every case, including those without an expected colour, since the filters
        // must leave the alpha alone.
        EXPECT_EQ(ColorAlpha(f.layer.bitmap.At(1, 1)), 0xFF);
    }

    // "changesaturation" 0.9 adds nothing (it truncates to 0) but still runs the conversion.
    LayerFixture f;
    f.style.bitmaps["b"] = Solid(2, 2, 0xFF40C07F);
    f.Read({{"id", "b"}, {"changesaturation", "0.9"}});
    // The expected pixel comes from the same conversion with neutral arguments, so rounding in the
    // conversion itself does not matter.
    YBitmap converted = Solid(2, 2, 0xFF40C07F);
    converted.ChangeSaturation(0, 1.0f);
    EXPECT_EQ(f.layer.bitmap.At(1, 1), converted.At(1, 1));
}

TEST(ReadLayerTest, MainColourTintsTheBitmap)
{
    LayerFixture f;
    f.style.mainColors[2] = 0xFF0000FF;
    f.style.bitmaps["b"] = Solid(2, 2, 0xFF808080);
    // Main colour 2 is opaque blue and its amount is full, so the grey pixel must turn bluish.
    f.Read({{"id", "b"}, {"changecolortomain2", "255"}, {"colorizewithsaturation", "1"}});
    const YColor tinted = f.layer.bitmap.At(0, 0);
    EXPECT_GT(ColorBlue(tinted), ColorRed(tinted));
    EXPECT_TRUE(f.layer.bitmap.IsModified());
    // No colorize amount is given, so it is derived from the largest main amount, 255.
    EXPECT_EQ(f.layer.layout.colorization.colorizeAmount, 255);
}

// A layer array of n layers, layer i a 2 x 1 bitmap of colour i with i colorized copies.
LayerArray MakeLayers(size_t n)
{
    // Layer i differs from the others in colour, corner and number of cached copies, so a copy put
    // in the wrong place or cut short is noticed.
    LayerArray layers;
    for (size_t i = 0; i < n; ++i) {
        auto layer = std::make_unique<LayerRecord>();
        layer->bitmap = Solid(2, 1, 0xFF000000 | YColor(i));
        // Fresh flags would lack this mark, so it shows whether a copy carries the flags over.
        layer->bitmap.flags |= BitmapFlagNearest;
        layer->layout.hCorner = int32_t(i);
        for (size_t k = 0; k < i; ++k) {
            layer->cache.push_back(std::make_unique<ColorizedBitmap>());
            layer->cache.back()->key = YColor(k);
            layer->cache.back()->bitmap = Solid(1, 1, YColor(k));
        }
        layers.push_back(std::move(layer));
    }
    return layers;
}

TEST(CopyLayerArrayTest, KeepsGrowsOrShrinksTheStorage)
{
    struct Case {
        size_t capacity, count, expected;
    };
    const Case cases[] = {
        {64, 5, 8},                         // 64 / 4 >= 5: shrunk to the next power of two
        {4, 3, 4},                          // kept
        {8, 0, 0},                          // an empty copy frees the storage
        {0, 2, 2},   {1, 5, 8}, {2, 1, 2},  // 2 / 4 < 1: kept
        {16, 4, 4},                         // 16 / 4 >= 4
        {15, 4, 15},                        // 15 / 4 < 4: kept
    };
    for (const Case& c : cases) {
        // Starts with up to three layers, so the copy also has to release former contents and not
        // merely fill an empty array.
        LayerArray destination = MakeLayers(c.capacity < 3 ? c.capacity : 3);
        destination.reserve(c.capacity);
        // The cases rest on exact capacities, while reserve may give more than was asked, so this
        // is confirmed first.
        ASSERT_EQ(destination.capacity(), c.capacity);
        const LayerArray source = MakeLayers(c.count);
        CopyLayerArray(destination, source);
        EXPECT_EQ(destination.size(), c.count) << c.capacity << " " << c.count;
        EXPECT_EQ(destination.capacity(), c.expected) << c.capacity << " " << c.count;
    }
}

TEST(CopyLayerArrayTest, CopiesAreIndependent)
{
    const LayerArray source = MakeLayers(4);
    LayerArray copy;
    CopyLayerArray(copy, source);
    ASSERT_EQ(copy.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        const LayerRecord& from = *source[i];
        const LayerRecord& to = *copy[i];
        EXPECT_NE(&to, &from);
        EXPECT_EQ(to.layout.hCorner, int32_t(i));
        EXPECT_NE(to.bitmap.pixels, from.bitmap.pixels);
        EXPECT_EQ(to.bitmap.At(1, 0), from.bitmap.At(1, 0));
        EXPECT_NE(to.bitmap.flags & BitmapFlagNearest, 0);
        ASSERT_EQ(to.cache.size(), i);
        // Three cached copies ask for the next power of two, 4; counts of 0, 1 and 2 are reserved
        // exactly.
        EXPECT_EQ(to.cache.capacity(), i == 3 ? 4u : i);
        for (size_t k = 0; k < i; ++k) {
            EXPECT_EQ(to.cache[k]->key, YColor(k));
            // Distinct entries and distinct pixel storage show a deep copy; shared pixels would
            // let a change to one array reach the other.
            EXPECT_NE(to.cache[k].get(), from.cache[k].get());
            EXPECT_NE(to.cache[k]->bitmap.pixels, from.cache[k]->bitmap.pixels);
            EXPECT_EQ(to.cache[k]->bitmap.At(0, 0), YColor(k));
        }
    }
    // Painting over the copy must leave the source's colour 0xFF000001 in place.
    copy[1]->bitmap.Fill(0xFFFFFFFF);
    EXPECT_EQ(source[1]->bitmap.At(0, 0), 0xFF000001u);
    CopyLayerArray(copy, copy);  // onto itself: unchanged
    EXPECT_EQ(copy.size(), 4u);
}

}  // namespace
