/*
 * Checks the font faces against real DejaVu files: their metrics and glyph records, sharing by
 * name, style and size, synthetic styles, refused sizes and files, and the life of FreeType around
 * its start and stop. The fixture's helpers build a descriptor and ask GetShared for a face, and
 * each face obtained must be released by the test. Several tests end by counting the shared list,
 * which shows whether a reference or a failed face was left behind.
 */
#include "graphics/fonts/FontFace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/CoreTestHelpers.h"
#include "graphics/bitmaps/YAlphaMask.h"
#include "graphics/fonts/FontTestHelpers.h"

namespace {

using coretest::ExpectThrows;
using fonttest::FontSet;

class FontFaceTest : public fonttest::FontTest {
protected:
    static YFontDescriptor Descriptor(const char* file, const char* face, bool bold = false, bool italic = false)
    {
        YFontDescriptor d;
        d.Path = FontSet::Get().Path(file);
        d.Face = YString::FromLatin1(face);
        d.Bold = bold;
        d.Italic = italic;
        return d;
    }
    // Uses the name SetFromFace builds for this file, family plus the style "Book". Width 0 lets
    // FreeType take the width from the height. The caller owns one reference.
    static YFontFace* Sans(double height, bool bold = false, bool italic = false)
    {
        return YFontFace::GetShared(Descriptor("DejaVuSans.ttf", "DejaVu Sans Book", bold, italic), height, 0);
    }
};

TEST_F(FontFaceTest, DejaVuSansAtTwelveHasTheKnownMetrics)
{
    YFontFace* face = Sans(12);
    EXPECT_EQ(face->ascender, 12);
    EXPECT_EQ(face->descender, 3);
    EXPECT_EQ(face->lineHeight, 15);  // the size's height is 14, below ascender + descender
    EXPECT_EQ(face->Face.ToUTF8StdString(), "DejaVu Sans Book");
    EXPECT_FALSE(face->Bold);
    EXPECT_FALSE(face->Italic);

    const GlyphRecord* h = face->GetGlyph(u'H');
    EXPECT_TRUE(h->valid);
    // Advances are in 1/64 pixel: 576 is 9 pixels, and the 256 of the space is 4.
    EXPECT_EQ(h->advanceX, 576);
    ASSERT_NE(h->mask, nullptr);
    EXPECT_GT(h->mask->width, 0);
    EXPECT_EQ(h->top, 9);

    const GlyphRecord* space = face->GetGlyph(u' ');
    EXPECT_TRUE(space->valid);
    EXPECT_EQ(space->advanceX, 256);
    EXPECT_EQ(space->mask, nullptr);

    // Glyph index 0 makes RenderGlyph return before it reads an advance, so all but the valid flag
    // stays zero.
    const GlyphRecord* missing = face->GetGlyph(u'\u4E00');
    EXPECT_TRUE(missing->valid);
    EXPECT_EQ(missing->glyphIndex, 0);
    EXPECT_EQ(missing->advanceX, 0);
    EXPECT_EQ(missing->mask, nullptr);
    EXPECT_EQ(face->GetGlyph(u'\u4E00'), missing) << "a missing glyph is cached too";
    face->Release();
}

TEST_F(FontFaceTest, GlyphRecordsStayWhereTheyWereCachedAcrossTheTableAndTheHash)
{
    YFontFace* face = Sans(12);
    // 255 is the last code of the direct table and 256 the first of the hash; a code cut to 8 bits
    // would mix up 0 and 256.
    EXPECT_NE(face->GetGlyph(0), face->GetGlyph(256));
    EXPECT_EQ(face->GetGlyph(255), face->GetGlyph(255));
    // Many codes of one bucket (code & 31 equal): the bucket leaves its inline room and grows.
    std::vector<const GlyphRecord*> first;
    // The low five bits of these codes are all 0, as are those of 256 above, so one bucket takes
    // 41 entries and grows from 4 through 8, 16 and 32 to 64.
    for (int k = 0; k < 40; ++k)
        first.push_back(face->GetGlyph(static_cast<char16_t>(0x400 + 32 * k)));
    for (int k = 39; k >= 0; --k)
        EXPECT_EQ(face->GetGlyph(static_cast<char16_t>(0x400 + 32 * k)), first[k]) << k;
    EXPECT_GT(face->GetGlyph(u'\u0416')->advanceX, 0);  // Cyrillic Zhe, in DejaVu Sans
    face->Release();
}

TEST_F(FontFaceTest, FacesAreSharedByFamilyStyleAndSize)
{
    YFontFace* a = Sans(12);
    // A difference of 5e-5 is within the tolerance of 1e-4.
    YFontFace* b = Sans(12 + 5e-5);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->GetReferenceCount(), 2);
    YFontFace* c = Sans(13);
    EXPECT_NE(a, c);
    EXPECT_EQ(GetSharedFontFaceCount(), 2);
    // The path is not compared: the same family and style from another path is the same face.
    YFontDescriptor other = Descriptor("DejaVuSansMono.ttf", "dejavu sans book");
    // The name matches without regard to case, which is enough even though the path differs.
    YFontFace* d = YFontFace::GetShared(other, 12, 0);
    EXPECT_EQ(d, a);
    d->Release();
    b->Release();
    EXPECT_EQ(a->GetReferenceCount(), 1);
    a->Release();
    c->Release();
    EXPECT_EQ(GetSharedFontFaceCount(), 0);
}

TEST_F(FontFaceTest, MissingStylesAreSynthesisedAndSharedStylesOfTheFileAreKept)
{
    YFontFace* bold1 = Sans(12, true);
    YFontFace* bold2 = Sans(12, true);
    EXPECT_EQ(bold1, bold2);
    EXPECT_TRUE(bold1->Bold);
    // The stretch of 1.25 turns 576 into 720. The slant alone moves pixels sideways by their
    // height and leaves the advance at 576.
    EXPECT_EQ(bold1->GetGlyph(u'H')->advanceX, 720);
    YFontFace* italic = Sans(12, false, true);
    EXPECT_TRUE(italic->Italic);
    EXPECT_FALSE(italic->Bold);
    EXPECT_EQ(italic->GetGlyph(u'H')->advanceX, 576);
    YFontFace* both = Sans(12, true, true);
    EXPECT_TRUE(both->Italic && both->Bold);
    EXPECT_EQ(both->GetGlyph(u'H')->advanceX, 720);

    // A bold file asked for upright regular stays bold, so the request never finds it again.
    YFontDescriptor boldFile = Descriptor("DejaVuSans-Bold.ttf", "DejaVu Sans");
    YFontFace* first = YFontFace::GetShared(boldFile, 12, 0);
    YFontFace* second = YFontFace::GetShared(boldFile, 12, 0);
    EXPECT_TRUE(first->Bold);
    EXPECT_NE(first, second);
    // bold1 and bold2 are one face with two references, so it has to be released twice.
    for (YFontFace* f : {bold1, bold2, italic, both, first, second})
        f->Release();
}

TEST_F(FontFaceTest, SizesInPixelsAndRejectedSizes)
{
    // A negative height asks for whole pixels, and the face keeps the sign in its stored height.
    YFontFace* pixels = Sans(-12);
    EXPECT_GT(pixels->lineHeight, 0);
    EXPECT_EQ(pixels->GetHeight(), -12);
    pixels->Release();

    // FreeType takes sizes below 65536 pixels: each rejected height is retried at 90 % (the
    // single-precision 0.9), here four times.
    YFontFace* large = Sans(100000);
    double expected = 100000;
    // Follows SetSize's own steps: 90000, 81000, 72900 and 65610 are still too large, and the loop
    // stops near 59049.
    while (expected >= 65536)
        expected *= static_cast<double>(0.9f);
    EXPECT_DOUBLE_EQ(large->GetHeight(), expected);
    large->Release();

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // The first three are not finite; the others times 64 do not fit in 32 bits, as 4e7 gives
    // 2.56e9. They fail before FreeType is asked.
    for (double bad : {nan, infinity, -infinity, 4e7, -4e7, 1e300}) {
        ExpectThrows([&] { Sans(bad); }, "Unable to accept required font size.", 0);
        // Sans fixes the width at 0, so a private face is needed to try the bad value as a width.
        YFontFace* face = YFontFace::CreatePrivate();
        face->LoadFile(FontSet::Get().Path("DejaVuSans.ttf"));
        ExpectThrows([&] { face->SetSize(12, bad); }, "Unable to accept required font size.", 0);
        face->Release();
    }
    EXPECT_EQ(GetSharedFontFaceCount(), 0) << "a face that failed is not listed";
}

TEST_F(FontFaceTest, FilesThatAreNoFontsAreRefused)
{
    testsupport::TempFolder folder;
    // Text has no font signature, so FreeType does not know the format. The first 100 bytes of a
    // real font are recognised but lack the tables they announce, which gives the other message.
    const YString text = PathFromSystem(folder.Write("text.ttf", std::string(5000, 'x')));
    const std::string sans = testsupport::ReadFileBytes(FontSet::Get().File("DejaVuSans.ttf"));
    const YString cut = PathFromSystem(folder.Write("cut.ttf", sans.substr(0, 100)));
    // Writing a file below it makes sub.ttf a folder. Like /dev/zero it is not a regular file and
    // is refused before a byte is read.
    folder.Write("sub.ttf/inside", "");
    const YString subfolder = PathFromSystem(folder / "sub.ttf");

    struct Case {
        YString path;
        const char* message;
        int32_t code;
    } cases[] = {
        {text, "Invalid file contents. Unknown font file format.", 256},
        {cut, "Invalid file contents. Invalid font file format.", 256},
        {subfolder, "Invalid file contents. Invalid font file format.", 256},
        {YString("/dev/zero"), "Invalid file contents. Invalid font file format.", 256},
    };
    for (const Case& c : cases) {
        YFontDescriptor d;
        d.Path = c.path;
        d.Face = YString("Nothing");
        ExpectThrows([&] { YFontFace::GetShared(d, 12, 0); }, c.message, c.code);
    }
    YFontDescriptor missing;
    missing.Path = PathFromSystem(folder / "absent.ttf");
    // An absent file fails the status query, so the error is the file stream's own, with code 257
    // instead of 256.
    EXPECT_EQ(coretest::Thrown([&] { YFontFace::GetShared(missing, 12, 0); }).code, 257);
    EXPECT_EQ(GetSharedFontFaceCount(), 0);
}

TEST_F(FontFaceTest, FreeTypeEndsWithTheLastFaceAfterTheLastStop)
{
    YFontFace* face = Sans(12);
    const GlyphRecord* before = face->GetGlyph(u'x');
    fontlibrary::Stop();
    // The stop took the face off the list, but the reference held here keeps the face and FreeType
    // going.
    ASSERT_TRUE(fontlibrary::IsFreeTypeAlive());
    // The face still renders glyphs it never rendered before.
    EXPECT_GT(face->GetGlyph(u'W')->advanceX, 0);
    EXPECT_EQ(face->GetGlyph(u'x'), before);
    // Release now goes by the count alone; closing this last face ends FreeType, as no start is in
    // force.
    face->Release();
    EXPECT_FALSE(fontlibrary::IsFreeTypeAlive());
    // A start alone makes no handle; the first face makes it, and it stays while started.
    fontlibrary::Start();
    EXPECT_FALSE(fontlibrary::IsFreeTypeAlive());
    YFontFace* again = Sans(12);
    EXPECT_TRUE(fontlibrary::IsFreeTypeAlive());
    EXPECT_GT(again->GetGlyph(u'x')->advanceX, 0);
    again->Release();
    EXPECT_TRUE(fontlibrary::IsFreeTypeAlive());
}

TEST_F(FontFaceTest, APrivateFaceIsNeverListedAndGoesWithItsRelease)
{
    YFontFace* face = YFontFace::CreatePrivate();
    face->LoadFile(FontSet::Get().Path("DejaVuSerif.ttf"));
    // LoadFile leaves the line metrics at 0 and sets no size, so a private face needs this call
    // before it can be used for text.
    face->SetSize(12, 0);
    EXPECT_FALSE(face->IsListed());
    EXPECT_EQ(GetSharedFontFaceCount(), 0);
    EXPECT_EQ(face->Face.ToUTF8StdString(), "DejaVu Serif Book");
    face->Release();  // ASan reports a leak or a double free
}

}  // namespace
