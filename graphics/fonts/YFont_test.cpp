/*
 * Checks how a font takes, shares and releases its face, how it measures and breaks text, and what
 * it draws. The fixture holds one DejaVu Sans font at height 12, and its shared face is the
 * baseline for the reference counts and for the expected pixel widths. Measuring is checked
 * against fixed numbers, drawing against a paragraph that FreeType renders separately, and
 * rotation against the same text drawn flat.
 */
#include "graphics/fonts/YFont.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/CoreTestHelpers.h"
#include "core/YFileStream.h"
#include "graphics/bitmaps/YAlphaMask.h"
#include "graphics/fonts/FontTestHelpers.h"
#include "graphics/fonts/TextLayout.h"

namespace {

using coretest::ExpectThrows;
using fonttest::FontSet;

class YFontTest : public fonttest::FontTest {
protected:
    void SetUp() override
    {
        FontTest::SetUp();
        sans.SetDescription(Describe("DejaVu Sans", 12));
    }
    void TearDown() override
    {
        // The font is a member and would otherwise keep its face until after the base class has
        // torn down.
        sans.Clear();
        FontTest::TearDown();
    }
    YFont sans;
};

// Follows the reference count through each step: 1 for the fixture's font, 2 once a second font
// takes the same description, still 2 after a failed lookup, and 1 again after Clear.
TEST_F(YFontTest, TheDescriptionTakesASharedFaceOnceAndKeepsTheOldFaceWhenTheFamilyIsMissing)
{
    ASSERT_NE(sans.face, nullptr);
    YFontFace* face = sans.face;
    EXPECT_EQ(sans.GetTextWidth(YString("Hag")), 24);
    // Differs from the fixture's description only in the case of the family and by less than the
    // size tolerance, so it must count as unchanged.
    sans.SetDescription(Describe("dejavu sans", 12 + 1e-12));
    EXPECT_EQ(sans.face, face) << "an unchanged description does nothing";
    EXPECT_EQ(face->GetReferenceCount(), 1);

    YFont second;
    second.SetDescription(Describe("DejaVu Sans", 12));
    EXPECT_EQ(second.face, face);
    EXPECT_EQ(face->GetReferenceCount(), 2);

    ExpectThrows([&] { second.SetDescription(Describe("Roboto", 12)); }, "Font Roboto was not found in the system.", 0);
    EXPECT_EQ(second.face, face);
    // The description is taken over before the lookup throws, so it names the missing family while
    // the face is still the old one.
    EXPECT_EQ(second.description.family.ToUTF8StdString(), "Roboto");
    second.Clear();
    EXPECT_EQ(second.face, nullptr);
    EXPECT_EQ(face->GetReferenceCount(), 1);

    YFont bold;
    bold.SetDescription(Describe("DejaVu Serif", 12, true, true));
    EXPECT_TRUE(bold.face->Bold && bold.face->Italic);
}

TEST_F(YFontTest, AFaceFromAStreamIsPrivate)
{
    const std::string bytes = testsupport::ReadFileBytes(FontSet::Get().File("DejaVuSans.ttf"));
    YMemoryStream stream(const_cast<char*>(bytes.data()), static_cast<int64_t>(bytes.size()));
    YFont embedded;
    embedded.SetFaceFromStream(stream, true, false, 12, 0);
    ASSERT_NE(embedded.face, nullptr);
    EXPECT_FALSE(embedded.face->IsListed());
    // 720 / 64 is 11 in whole pixels, against 576 / 64 = 9 for the plain 'H', which shows that the
    // bold style was applied to a file that lacks it.
    EXPECT_EQ(embedded.CharacterAdvance(u'H'), 720 / 64);
    EXPECT_EQ(GetSharedFontFaceCount(), 1);  // the fixture's font only

    std::string notAFont(3000, 'q');
    YMemoryStream bad(notAFont.data(), static_cast<int64_t>(notAFont.size()));
    ExpectThrows([&] { embedded.SetFaceFromStream(bad, false, false, 12, 0); },
                 "Invalid file contents. Unknown font file format.", 256);
    // The new face is stored before its bytes are read, so a failed load leaves a face object with
    // no font in it. Measuring must still work on it and give zero widths and glyphs without a
    // mask.
    ASSERT_NE(embedded.face, nullptr);
    EXPECT_FALSE(embedded.face->HasFreeTypeFace());
    EXPECT_EQ(embedded.GetTextWidth(YString("abc")), 0);
    EXPECT_EQ(embedded.face->GetGlyph(u'a')->mask, nullptr);
}

TEST_F(YFontTest, FacesOnSharedBytesMeasureAsCopiesAndKeepTheBytesAlive)
{
    const std::string file = testsupport::ReadFileBytes(FontSet::Get().File("DejaVuSans.ttf"));
    YMemoryStream copied(const_cast<char*>(file.data()), static_cast<int64_t>(file.size()));
    YFont fromStream;
    fromStream.SetFaceFromStream(copied, true, false, 12, 0);

    auto bytes = std::make_shared<YMemoryStream>();
    bytes->Write(file.data(), static_cast<int64_t>(file.size()));
    std::shared_ptr<const YMemoryStream> shared = bytes;
    // Drops the writable reference, so that the use count below consists of the test's own
    // reference and one for each face.
    bytes.reset();
    YFont first;
    YFont second;
    first.SetFaceFromSharedBytes(shared, true, false, 12, 0);
    second.SetFaceFromSharedBytes(shared, false, true, 20, 0);
    ASSERT_NE(first.face, nullptr);
    EXPECT_FALSE(first.face->IsListed());
    // One reference here and one in each of the two faces; a face that copied the bytes would not
    // raise the count.
    EXPECT_EQ(shared.use_count(), 3);
    const YString text("Quarrio Hag");
    EXPECT_EQ(first.GetTextWidth(text), fromStream.GetTextWidth(text));
    EXPECT_EQ(first.face->lineHeight, fromStream.face->lineHeight);
    EXPECT_TRUE(second.face->Italic);
    EXPECT_GT(second.GetTextWidth(text), first.GetTextWidth(text));

    // The bytes outlive the reference given away, and go with the last face on them.
    const YMemoryStream* held = shared.get();
    // The weak pointer sees when the bytes go without keeping them alive itself. After the reset
    // below, only the two faces hold them, so the raw pointer stays valid until both fonts are
    // cleared.
    std::weak_ptr<const YMemoryStream> watch = shared;
    shared.reset();
    EXPECT_EQ(first.GetTextWidth(text), fromStream.GetTextWidth(text));
    EXPECT_EQ(held->GetLength(), static_cast<int64_t>(file.size()));
    first.Clear();
    EXPECT_FALSE(watch.expired());
    second.Clear();
    EXPECT_TRUE(watch.expired());

    auto notAFont = std::make_shared<YMemoryStream>();
    notAFont->Write(std::string(3000, 'q').data(), 3000);
    ExpectThrows([&] { first.SetFaceFromSharedBytes(notAFont, false, false, 12, 0); },
                 "Invalid file contents. Unknown font file format.", 256);
    ASSERT_NE(first.face, nullptr);
    EXPECT_FALSE(first.face->HasFreeTypeFace());
    EXPECT_EQ(notAFont.use_count(), 1) << "a face that did not open keeps no bytes";
}

TEST_F(YFontTest, CharacterMappingAndSpacing)
{
    sans.upperCase = true;
    EXPECT_EQ(sans.GetTextWidth(YString("a")), sans.GetTextWidth(YString("A")));
    EXPECT_EQ(sans.GetTextWidth(YString("{")), sans.GetTextWidth(YString("{")));
    // '{' is 0x7B, one past the mapped range; mapped by mistake it would become 0x5B, which is
    // '['. The backquote, 0x60, tests the other edge.
    EXPECT_NE(sans.MapCode(u'{'), u'[');
    EXPECT_EQ(sans.MapCode(u'`'), u'`');
    sans.upperCase = false;

    // 'H' advances 576/64: a spacing of -600 gives (576 - 600) / 64 = 0 toward zero, -700 gives -1.
    sans.letterSpacing = -600;
    EXPECT_EQ(sans.GetTextWidth(YString("H")), 0);
    sans.letterSpacing = -700;
    // Each character is truncated on its own before the sum: (576 - 700) / 64 gives -1, twice -2.
    // Truncating the total instead, -248 / 64, would give -3.
    EXPECT_EQ(sans.GetTextWidth(YString("HH")), -2);
    sans.letterSpacing = 0;
    EXPECT_EQ(sans.GetTextWidth(YString(" ")), 4);
}

TEST_F(YFontTest, FittingAndLineBreaks)
{
    const int32_t h = sans.GetTextWidth(YString("H"));  // 9
    const int32_t space = sans.GetTextWidth(YString(" "));
    int32_t used = -1;
    // Both functions run on the same text and width, but the used widths differ at a blank. For
    // "HH HH" in 27 pixels both return 3 characters; the line break reports 18 without its ending
    // blank, the fitting length 22 with the blank's 4.
    struct Case {
        const char16_t* text;
        int32_t width;
        int32_t breakAt, breakUsed;
        int32_t fitting, fittingUsed;
    } cases[] = {
        {u"HHHH", 3 * h, 3, 3 * h, 3, 3 * h},           // no blank: what fits
        {u"HHHH", 100, 4, 4 * h, 4, 4 * h},             // fits whole
        {u"HH\nHH", 100, 3, 2 * h, 2, 2 * h},           // stops after the line feed
        {u"HH HH", 3 * h, 3, 2 * h, 3, 2 * h + space},  // ends after the blank
        {u"H\x01\x02H", 2 * h, 4, 2 * h, 4, 2 * h},     // control characters: no width
        {u"", 10, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const YString text(c.text);
        EXPECT_EQ(sans.GetLineBreak(text, c.width, &used), c.breakAt) << text.ToUTF8StdString();
        EXPECT_EQ(used, c.breakUsed) << text.ToUTF8StdString();
        EXPECT_EQ(sans.GetFittingLength(text, c.width, &used), c.fitting) << text.ToUTF8StdString();
        EXPECT_EQ(used, c.fittingUsed) << text.ToUTF8StdString();
        // From a start inside a longer text: the same line, counted from the start.
        const YString longer = YString(u"H \nH") + text;
        // The prefix has 4 characters, so start 4 is where the text begins. The blank and the line
        // feed before it must not influence the break.
        EXPECT_EQ(sans.GetLineBreak(longer, 4, c.width, &used), c.breakAt) << text.ToUTF8StdString();
        EXPECT_EQ(used, c.breakUsed) << text.ToUTF8StdString();
    }
    // A start at or past the end has no line; one before the text starts at its beginning.
    EXPECT_EQ(sans.GetLineBreak(YString("HH"), 2, 100, &used), 0);
    EXPECT_EQ(sans.GetLineBreak(YString("HH"), 7, 100, &used), 0);
    EXPECT_EQ(used, 0);
    EXPECT_EQ(sans.GetLineBreak(YString("HH"), -3, 100, &used), 2);
}

TEST_F(YFontTest, Extents)
{
    EXPECT_EQ(sans.GetTextExtent(YString()), std::make_pair(0, 0));
    // One line is 15 pixels high, so the line feed in the next case doubles the height to 30,
    // while the width stays that of the wider line.
    EXPECT_EQ(sans.GetTextExtent(YString("Hag")), std::make_pair(24, 15));
    EXPECT_EQ(sans.GetTextExtent(YString(u"Hag\nH")), std::make_pair(24, 30));
    YFont none;
    EXPECT_EQ(none.GetTextExtent(YString("Hag")).first, 0);
}

// The mask a paragraph must give, built straight from FreeType's glyph bitmaps: each line
// starts at x 0, its baseline at the line top + the ascender; each glyph's bitmap goes at
// (pen + bitmap_left, baseline - bitmap_top) and adds up saturating; the pen moves by
// advance / 64; lines are the face's line height apart.
std::vector<uint8_t> FreeTypeParagraph(const std::string& file, const std::vector<std::u16string>& lines, int32_t w,
                                       int32_t h)
{
    FT_Library library;
    FT_Init_FreeType(&library);
    FT_Face face;
    EXPECT_EQ(FT_New_Face(library, file.c_str(), 0, &face), 0);
    // A character width of 0 means the same as the height, and resolutions of 0 mean 72 dots per
    // inch, so 12 * 64 units of 1/64 point are 12 pixels.
    FT_Set_Char_Size(face, 0, 12 * 64, 0, 0);
    const int ascender = static_cast<int>(face->size->metrics.ascender / 64);
    // The descender is negative below the baseline, so the subtraction adds its depth. The larger
    // value is taken, so that lines never lie closer than ascender plus descender.
    const int lineHeight = std::max<int>(static_cast<int>(face->size->metrics.height / 64),
                                         ascender - static_cast<int>(face->size->metrics.descender / 64));
    std::vector<uint8_t> out(static_cast<size_t>(w) * h, 0);
    int top = 0;
    for (const std::u16string& line : lines) {
        int pen = 0;
        for (char16_t c : line) {
            // Hinting changes both the bitmaps and the advances, so these load flags have to give
            // the same glyphs as the font's face for the pixels to match.
            FT_Load_Char(face, c, FT_LOAD_RENDER | FT_LOAD_FORCE_AUTOHINT);
            const FT_Bitmap& b = face->glyph->bitmap;
            for (unsigned y = 0; y < b.rows; ++y)
                for (unsigned x = 0; x < b.width; ++x) {
                    const int ox = pen + face->glyph->bitmap_left + static_cast<int>(x);
                    const int oy = top + ascender - face->glyph->bitmap_top + static_cast<int>(y);
                    // Skips pixels outside the w x h buffer, since a negative bitmap_left or a
                    // tall glyph can reach past its edges.
                    if (ox < 0 || oy < 0 || ox >= w || oy >= h)
                        continue;
                    uint8_t& d = out[static_cast<size_t>(oy) * w + ox];
                    d = static_cast<uint8_t>(std::min(255, d + b.buffer[y * b.pitch + x]));
                }
            pen += static_cast<int>(face->glyph->advance.x / 64);
        }
        top += lineHeight;
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return out;
}

TEST_F(YFontTest, ATwoLineParagraphEqualsFreeTypesGlyphsPlacedByHand)
{
    const int32_t w = 200, h = 40;
    YAlphaMask mask;
    mask.SetSize(w, h);
    mask.Fill(0);
    // Wrapped at the blank after "fox": the blank ends the first line and is not drawn.
    RenderTextToMask(mask, YRect{0, 0, 119, h - 1}, YString(u"Quick jumpy fox, lazy dog"), sans, TextLayout::Left, 255);
    const std::vector<uint8_t> expected =
        FreeTypeParagraph(FontSet::Get().File("DejaVuSans.ttf"), {u"Quick jumpy fox,", u"lazy dog"}, w, h);
    // Differences are counted and checked once, so a mismatch gives one failure with a total and
    // not one for each of up to 8000 pixels.
    int32_t differing = 0;
    for (int32_t i = 0; i < w * h; ++i)
        differing += mask.coverage[i] != expected[static_cast<size_t>(i)];
    EXPECT_EQ(differing, 0);
    // Confirms that the chosen words really wrap where the expected lines are split: the first
    // line fits the 120 pixels of the box 0 to 119, and with "lazy" added it no longer does.
    EXPECT_EQ(sans.GetTextWidth(YString(u"Quick jumpy fox,")) <= 120, true);
    EXPECT_GT(sans.GetTextWidth(YString(u"Quick jumpy fox, lazy")), 120);
}

TEST_F(YFontTest, RotatedTextIsTheHorizontalTextTurned)
{
    const YString text(u"Hag");
    const auto [w, h] = sans.GetTextExtent(text);
    YAlphaMask flat;
    flat.SetSize(w, h);
    flat.Fill(0);
    // Uses the same extent, box and flags as RenderRotatedText does for its horizontal mask, so
    // only the turning can make a difference.
    RenderTextToMask(flat, YRect{0, 0, w - 1, h - 1}, text, sans, TextLayout::SingleLineCentered, 255);
    YAlphaMask cw, ccw;
    sans.RenderRotatedText(text, cw, false);
    sans.RenderRotatedText(text, ccw, true);
    // The sizes are asserted first because the loop indexes the turned masks with swapped
    // coordinates.
    ASSERT_EQ(cw.width, h);
    ASSERT_EQ(cw.height, w);
    ASSERT_EQ(ccw.width, h);
    int32_t mismatches = 0;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            // For a flat text 24 wide and 15 high, the top left pixel (0, 0) lands at (14, 0)
            // clockwise, the top right, and at (0, 23) counterclockwise, the bottom left.
            mismatches += cw.At(h - 1 - y, x) != flat.At(x, y);
            mismatches += ccw.At(y, w - 1 - x) != flat.At(x, y);
        }
    EXPECT_EQ(mismatches, 0);
}

}  // namespace
