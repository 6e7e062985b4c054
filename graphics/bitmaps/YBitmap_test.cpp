// The bitmap's content, geometry and clip functions.

#include "graphics/bitmaps/YBitmap.h"

#include "graphics/bitmaps/YAlphaMask.h"
#include "graphics/bitmaps/YGdiBitmap.h"

#include <gtest/gtest.h>

#include <cstring>

// A repeated size keeps the buffer and its contents yet still marks the bitmap modified; a new
// size fills white again.
TEST(YBitmapTest, SetSizeFillsWhiteOnlyForANewSize)
{
    YBitmap b(3, 2);
    EXPECT_EQ(b.clip, (YRect{0, 0, 2, 1}));
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(b.pixels[i], 0xFFFFFFFFu);
    b.pixels[4] = 0x12345678;
    b.ClearModified();
    uint32_t* before = b.pixels;
    b.SetSize(3, 2);
    EXPECT_EQ(b.pixels, before);
    EXPECT_EQ(b.pixels[4], 0x12345678u);
    EXPECT_TRUE(b.IsModified());
    b.SetSize(4, 2);
    // Index 4 is x 1, y 1 at width 3 but x 0, y 1 at width 4; the marker is gone because the new
    // size is filled anew.
    EXPECT_EQ(b.pixels[4], 0xFFFFFFFFu);
    EXPECT_EQ(b.clip, (YRect{0, 0, 3, 1}));
}

TEST(YBitmapTest, ASideBelowOneGivesAnEmptyUnmarkedBitmap)
{
    // Each pair has one side below 1, and the result drops the other side too: 10 x 0 ends as 0 x
    // 0, not as 10 wide.
    for (auto [w, h] : {std::pair{0, 10}, std::pair{10, 0}, std::pair{-3, 4}}) {
        YBitmap b(5, 5);
        b.ClearModified();
        b.SetSize(w, h);
        EXPECT_EQ(b.width, 0);
        EXPECT_EQ(b.height, 0);
        EXPECT_EQ(b.pixels, nullptr);
        EXPECT_EQ(b.clip, (YRect{0, 0, -1, -1}));
        EXPECT_FALSE(b.IsModified());
    }
}

TEST(YBitmapTest, SetClipRectClampsButTheSystemBitmapKeepsTheRequest)
{
    YBitmap b;
    b.SetSizeAsDIBSection(100, 50);
    b.SetClipRect(YRect{-5, -5, 1000, 1000});
    EXPECT_EQ(b.clip, (YRect{0, 0, 99, 49}));
    ASSERT_NE(b.dibSection, nullptr);
    EXPECT_EQ(b.dibSection->clip, (YRect{-5, -5, 1000, 1000}));
    // Brings the section's clip back to the full area, so the unclamped request does not outlive
    // the reset.
    b.ResetClipRect();
    EXPECT_EQ(b.dibSection->clip, (YRect{0, 0, 99, 49}));
}

TEST(YBitmapTest, ClipRectIntersectsInPlace)
{
    YBitmap b(100, 100);
    b.SetClipRect(YRect{10, 10, 89, 89});
    // Left 0 rises to 10 and bottom 200 falls to 89, while top 20 and right 50 already lie inside;
    // false means that something remains.
    YRect r{0, 20, 50, 200};
    EXPECT_FALSE(b.ClipRect(r));
    EXPECT_EQ(r, (YRect{10, 20, 50, 89}));
    YRect outside{90, 0, 95, 5};
    EXPECT_TRUE(b.ClipRect(outside));
}

// Cutting n pixels off the target's left or top moves the source point by the same n, so that the
// remaining pixels keep their source pixels; what is left of the source then limits right and
// bottom.
TEST(YBitmapTest, ClipBlitCases)
{
    struct Case {
        YRect dest;
        YPoint source;
        YRect wantDest;
        YPoint wantSource;
        bool empty;
    };
    // First case: left moves from 0 to 10 and the source point with it, leaving 30 - 10 = 20
    // pixels, 10 to 29. Last case: the source point would be 10 + 2147483648 = 2147483658. It is
    // stored saturated, but the right edge comes from the full value, 10 + 30 - 2147483658 - 1 =
    // -2147483619, so the sums need more than 32 bits.
    const Case cases[] = {
        {{0, 0, 49, 49}, {0, 0}, {10, 10, 29, 29}, {10, 10}, false},
        {{20, 20, 49, 49}, {-5, 0}, {25, 20, 49, 49}, {0, 0}, false},
        {{30, 30, 20, 40}, {0, 0}, {30, 30, 20, 40}, {0, 0}, true},   // already empty: untouched
        {{10, 10, 40, 40}, {30, 0}, {10, 10, 9, 39}, {30, 0}, true},  // source point past its width
        {{-2147483647 - 1, 0, 2147483647, 5}, {0, 0}, {10, 10, -2147483619, 5}, {2147483647, 10}, true},
    };
    YBitmap target(100, 100);
    target.SetClipRect(YRect{10, 10, 99, 99});
    YBitmap source(30, 30);
    for (const Case& c : cases) {
        YRect d = c.dest;
        YPoint s = c.source;
        EXPECT_EQ(target.ClipBlit(d, source, s), c.empty);
        EXPECT_EQ(d, c.wantDest);
        EXPECT_EQ(s, c.wantSource);
    }
}

TEST(YBitmapTest, CopyFromOfAPalettedBitmapWithIndicesInItsSystemBitmap)
{
    YColor palette[256];
    for (int i = 0; i < 256; ++i)
        palette[i] = 0xFF000000u | uint32_t(i);
    YBitmap source;
    source.CreatePaletted(4, 3, palette);
    ASSERT_NE(source.dibSection, nullptr);
    ASSERT_EQ(source.Indices(), source.dibSection->bits);
    for (int i = 0; i < 12; ++i)
        source.Indices()[i] = uint8_t(i * 3);
    source.density = 2;
    source.SetScalable(false);

    YBitmap copy(source);
    EXPECT_EQ(copy.paletted, 1);
    EXPECT_EQ(copy.dibSection, nullptr);
    // Without a section the copy keeps its indices PalettedHeaderBytes after the start of its own
    // `pixels`, whereas the source has them in the section's block.
    EXPECT_EQ(copy.Indices(), reinterpret_cast<uint8_t*>(copy.pixels) + PalettedHeaderBytes);
    EXPECT_EQ(std::memcmp(copy.Indices(), source.Indices(), 12), 0);
    EXPECT_EQ(std::memcmp(copy.Palette(), palette, sizeof palette), 0);
    EXPECT_EQ(copy.clip, (YRect{0, 0, 3, 2}));
    EXPECT_TRUE(copy.IsModified());
    EXPECT_EQ(copy.density, 2);
    EXPECT_FALSE(copy.IsScalable());

    copy.ConvertToTrueColor();
    EXPECT_EQ(copy.paletted, 0);
    // x 1, y 2 at width 4 is index 9, which holds 9 * 3 = 27; palette entry 27 is 0xFF00001B.
    EXPECT_EQ(copy.At(1, 2), 0xFF000000u | 27u);
}

TEST(YBitmapTest, SystemBitmapPixelsAreFreedOnceWithTheSection)
{
    YBitmap b;
    b.SetSizeAsDIBSection(640, 480);
    ASSERT_NE(b.dibSection, nullptr);
    EXPECT_EQ(static_cast<void*>(b.pixels), b.dibSection->bits);
    // A section starts zeroed, unlike the white that SetSize writes.
    EXPECT_EQ(b.pixels[0], 0u);
    YGdiBitmap* section = b.dibSection;
    b.ClearModified();
    b.SetSizeAsDIBSection(640, 480);
    EXPECT_EQ(b.dibSection, section);
    // Asking for the same section size again leaves the modified mark clear, whereas SetSize sets
    // it.
    EXPECT_FALSE(b.IsModified());
    b.SetSize(10, 10);  // deletes the section; ASan reports a second free
    EXPECT_EQ(b.dibSection, nullptr);
    b.SetSizeAsDIBSection(0, 480);
    EXPECT_EQ(b.dibSection, nullptr);
    EXPECT_EQ(b.pixels, nullptr);
}

TEST(YAlphaMaskTest, ColoredBitmapIsCachedPerColour)
{
    YAlphaMask m;
    m.SetSize(3, 1);
    m.coverage[0] = 255;
    m.coverage[1] = 128;
    m.coverage[2] = 0;
    YBitmap* red = m.GetColoredBitmap(0xFFFF0000u);
    EXPECT_EQ(m.GetColoredBitmap(0xFFFF0000u), red);
    EXPECT_EQ(red->pixels[0], 0xFFFF0000u);
    // Coverage 128 of 255 on an opaque colour gives alpha 128, which is 0x80; the colour bytes
    // stay even where coverage is 0.
    EXPECT_EQ(red->pixels[1], 0x80FF0000u);
    EXPECT_EQ(red->pixels[2], 0x00FF0000u);
    YBitmap* clear = m.GetColoredBitmap(0x0000FF00u);
    EXPECT_EQ(clear->pixels[0], 0x0000FF00u);
    m.Fill(7);
    EXPECT_EQ(m.coloredBitmap, nullptr);
}

TEST(YBitmapTest, CreatePalettedOnAPalettedBitmapOfTheSizeOnlyTakesThePalette)
{
    YColor first[256], second[256];
    for (int i = 0; i < 256; ++i) {
        first[i] = 0xFF000000u | uint32_t(i);
        second[i] = 0xFF000000u | uint32_t(i) << 8;
    }
    YBitmap b;
    b.CreatePaletted(16, 16, first);
    EXPECT_EQ(b.Indices()[0], 0);  // the memory system bitmap starts zeroed
    b.Indices()[17] = 9;
    YGdiBitmap* section = b.dibSection;
    b.ClearModified();
    b.CreatePaletted(16, 16, second);
    EXPECT_EQ(b.dibSection, section);
    // Entry 9 turns from 0xFF000009 into 0xFF000900 while the index byte that refers to it stays.
    EXPECT_EQ(b.Indices()[17], 9);
    EXPECT_EQ(b.Palette()[9], second[9]);
    EXPECT_TRUE(b.IsModified());
    b.CreatePaletted(0, 16, second);
    EXPECT_EQ(b.pixels, nullptr);
    EXPECT_EQ(b.dibSection, nullptr);
}

TEST(YBitmapTest, CreateDIBSectionCopyCopiesThePixelsItDoesNotHold)
{
    YBitmap b(3, 2);
    b.pixels[4] = 0x01020304u;
    b.CreateDIBSectionCopy();
    ASSERT_NE(b.dibSection, nullptr);
    EXPECT_NE(b.dibSection->bits, static_cast<void*>(b.pixels));
    EXPECT_EQ(static_cast<const YColor*>(b.dibSection->bits)[4], 0x01020304u);
    // A section that already is the pixel memory stays: replacing it would free the pixels.
    YBitmap direct;
    direct.SetSizeAsDIBSection(4, 4);
    YGdiBitmap* section = direct.dibSection;
    direct.CreateDIBSectionCopy();
    EXPECT_EQ(direct.dibSection, section);
    EXPECT_EQ(static_cast<void*>(direct.pixels), section->bits);
}

TEST(YAlphaMaskTest, FillDropsTheTextureAndTheSpans)
{
    struct Counted : YOwnedObject {
        int* deletions;
        explicit Counted(int* d) : deletions(d) {}
        ~Counted() override { ++*deletions; }
    };
    // Declared before the mask so that it outlives it: the texture's destructor writes through a
    // pointer to this counter.
    int deletions = 0;
    YAlphaMask m;
    m.SetSize(4, 4);
    m.texture = new Counted(&deletions);
    m.spanList = new YMaskSpanList();
    m.Fill(3);
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(m.texture, nullptr);
    EXPECT_EQ(m.spanList, nullptr);
    EXPECT_EQ(m.At(3, 3), 3);
}
