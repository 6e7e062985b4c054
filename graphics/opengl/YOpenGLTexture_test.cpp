// The texture cache through the recording GL: formats, sizes, padding, tiles, re-uploads and
// the failures that must not draw.

#include "graphics/opengl/YOpenGLTexture.h"

#include "graphics/bitmaps/YAlphaMask.h"
#include "graphics/bitmaps/YBitmap.h"
#include "graphics/opengl/OpenGLDrawerFixture.h"

#include <gtest/gtest.h>

namespace {

// A bitmap whose pixel (x, y) is a colour of its own.
YBitmap Numbered(int32_t w, int32_t h)
{
    // The column goes into the bits from 8 up and the row into bits 0 to 7, so pixels stay
    // distinct while y is below 256: (42, 17) gives 0xFF002A11.
    YBitmap b(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            b.At(x, y) = 0xFF000000u | (uint32_t(x) << 8) | uint32_t(y);
    return b;
}

// Rebuilds one pixel from the recorded upload. The row length comes from the upload's own width
// argument, so padded textures are read with their padded width. Four bytes per texel are assumed,
// which rules out mask uploads. The lowest byte comes first, so the result compares directly with
// YBitmap::At.
uint32_t Texel(const RecordingGl::Call& upload, int32_t x, int32_t y)
{
    const int32_t w = int32_t(upload.args[3]);
    const uint8_t* p = upload.bytes.data() + 4 * (size_t(y) * size_t(w) + size_t(x));
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

// Each test runs inside an open 300 by 200 frame, which TearDown ends before the base fixture
// goes. A test that ends the frame itself has to open another before it returns.
class TextureTest : public OpenGLDrawerTest {
protected:
    void SetUp() override
    {
        OpenGLDrawerTest::SetUp();
        Select();
        Frame(300, 200);
    }
    void TearDown() override
    {
        drawer.EndPaint();
        OpenGLDrawerTest::TearDown();
    }
};

TEST_F(TextureTest, BitmapUploadsAtItsSizeOrPaddedToPowersOfTwo)
{
    YBitmap b = Numbered(100, 50);
    YOpenGLTexture* t = YOpenGLTexture::GetBitmapTexture(b, drawer, false);
    ASSERT_NE(t, nullptr);
    auto uploads = gl.Of("TexImage2D");
    ASSERT_EQ(uploads.size(), 1u);
    // The arguments are recorded in glTexImage2D's order, so args[3] and args[4] are the width and
    // height here and in the tests below.
    EXPECT_EQ(uploads[0].args, (std::vector<double>{GL_TEXTURE_2D, 0, GL_RGBA, 100, 50, 0, GL_BGRA, GL_UNSIGNED_BYTE}));
    EXPECT_EQ(t->extentX, 1.0);
    EXPECT_EQ(t->extentY, 1.0);

    // The switch lives in the shared GL state, not in the bitmap. A second bitmap is needed
    // because the first already has an uploaded descriptor and would not upload again.
    GetOpenGLState().nonPowerOfTwo = false;
    YBitmap c = Numbered(100, 50);
    gl.calls.clear();
    t = YOpenGLTexture::GetBitmapTexture(c, drawer, false);
    uploads = gl.Of("TexImage2D");
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].args[3], 128);
    EXPECT_EQ(uploads[0].args[4], 64);
    // The pixels fill 100 of 128 columns and 50 of 64 rows, and both quotients are 0.78125.
    EXPECT_EQ(t->extentX, 0.78125);
    EXPECT_EQ(t->extentY, 0.78125);
    EXPECT_EQ(Texel(uploads[0], 42, 17), c.At(42, 17));
    EXPECT_EQ(Texel(uploads[0], 127, 17), c.At(99, 17));  // the last column repeats
    EXPECT_EQ(Texel(uploads[0], 42, 63), c.At(42, 49));   // the last row repeats
    EXPECT_EQ(Texel(uploads[0], 127, 63), c.At(99, 49));
    const auto wrap = gl.Of("TexParameteri");
    ASSERT_EQ(wrap.size(), 4u);
    EXPECT_EQ(wrap[2].args[2], GL_CLAMP_TO_EDGE);
}

TEST_F(TextureTest, MaskUploadsAsAlphaOfAtLeastFourByFour)
{
    YAlphaMask m;
    m.SetSize(3, 1);
    m.At(0, 0) = 10;
    m.At(1, 0) = 20;
    m.At(2, 0) = 30;
    YOpenGLTexture* t = YOpenGLTexture::GetMaskTexture(m, drawer);
    ASSERT_NE(t, nullptr);
    const auto uploads = gl.Of("TexImage2D");
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].args, (std::vector<double>{GL_TEXTURE_2D, 0, GL_ALPHA, 4, 4, 0, GL_ALPHA, GL_UNSIGNED_BYTE}));
    // Three of four columns and one of four rows hold the mask. The rest repeats the last column
    // (30) and the only row, so all four uploaded rows are equal.
    EXPECT_EQ(t->extentX, 0.75);
    EXPECT_EQ(t->extentY, 0.25);
    const std::vector<uint8_t> row{10, 20, 30, 30};
    // Alpha textures take one byte per texel, so row y starts at byte 4 * y.
    for (int y = 0; y < 4; ++y)
        EXPECT_EQ(std::vector<uint8_t>(uploads[0].bytes.begin() + 4 * y, uploads[0].bytes.begin() + 4 * y + 4), row);
    // Drawn again: no second upload.
    EXPECT_EQ(YOpenGLTexture::GetMaskTexture(m, drawer), t);
    EXPECT_EQ(gl.Count("TexImage2D"), 1);
}

TEST_F(TextureTest, ModifiedBitmapUploadsAgainIntoTheSameNameAndDropsItsTiles)
{
    YBitmap b = Numbered(40, 40);
    // Rectangles include their last column and row: 10 to 19 is 10 columns, 10 to 29 is 20 rows.
    YRect pattern{10, 10, 19, 29};
    YOpenGLTexture* tile = YOpenGLTexture::Get(b, pattern, drawer, true);
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(pattern, (YRect{10, 10, 19, 29}));  // a pattern's rectangle is not rewritten
    YRect again{10, 10, 19, 29};
    EXPECT_EQ(YOpenGLTexture::Get(b, again, drawer, true), tile);
    // The same descriptor owns the tile made above, although the whole bitmap is only asked for
    // here.
    YOpenGLTexture* d = YOpenGLTexture::GetBitmapTexture(b, drawer, false);
    ASSERT_EQ(d->tiles.size(), 1u);
    const uint32_t name = d->name;
    gl.calls.clear();
    b.At(0, 0) = 0;
    b.SetModified();
    // The descriptor survives the reset, so d stays valid, but the tile pointer taken earlier does
    // not: its owner has dropped it.
    EXPECT_EQ(YOpenGLTexture::GetBitmapTexture(b, drawer, false), d);
    EXPECT_EQ(d->name, name);
    EXPECT_TRUE(d->tiles.empty());
    ASSERT_EQ(gl.Count("TexImage2D"), 1);
    EXPECT_EQ(gl.Of("BindTexture")[0].args[1], name);
}

TEST_F(TextureTest, PatternTileIsResampledToPowersOfTwoOrUploadedAsItIs)
{
    for (bool exact : {false, true}) {
        SCOPED_TRACE(exact);
        GetOpenGLState().nonPowerOfTwo = exact;
        YBitmap b = Numbered(40, 40);
        gl.calls.clear();
        YRect pattern{10, 10, 19, 29};
        YOpenGLTexture* tile = YOpenGLTexture::Get(b, pattern, drawer, true);
        ASSERT_NE(tile, nullptr);
        // The one upload is the tile's own; asking for a tile does not upload the whole bitmap as
        // well.
        const auto uploads = gl.Of("TexImage2D");
        ASSERT_EQ(uploads.size(), 1u);
        // Without the free sizes, 10 by 20 becomes 16 by 32. The extent stays 1 in both passes
        // because the pattern is stretched over the whole texture; padding would show up between
        // the repeats.
        EXPECT_EQ(uploads[0].args[3], exact ? 10 : 16);
        EXPECT_EQ(uploads[0].args[4], exact ? 20 : 32);
        EXPECT_EQ(tile->extentX, 1.0);
        EXPECT_EQ(gl.Of("TexParameteri")[2].args[2], GL_REPEAT);
    }
}

TEST_F(TextureTest, TilesAreFoundAgainInLongLists)
{
    YBitmap b = Numbered(64, 64);
    std::vector<YOpenGLTexture*> made;
    // The tiles are made from the highest x0 down, so each new one belongs in front of all earlier
    // ones and simple appending would fail the order check below.
    for (int i = 9; i >= 0; --i) {
        YRect r{i, 2 * i, i + 5, 2 * i + 5};
        made.push_back(YOpenGLTexture::Get(b, r, drawer, true));
    }
    YOpenGLTexture* d = static_cast<YOpenGLTexture*>(b.texture);
    ASSERT_EQ(d->tiles.size(), 10u);
    for (size_t i = 1; i < d->tiles.size(); ++i)
        EXPECT_LT(d->tiles[i - 1]->rect.x0, d->tiles[i]->rect.x0);
    gl.calls.clear();
    for (int i = 0; i < 10; ++i) {
        YRect r{i, 2 * i, i + 5, 2 * i + 5};
        // Tile i was made as number 9 - i: the search for i = 0 must return made[9]. The pointers
        // also show that later insertions move only the owners, not the tiles.
        EXPECT_EQ(YOpenGLTexture::Get(b, r, drawer, true), made[size_t(9 - i)]);
    }
    EXPECT_EQ(gl.Count("TexImage2D"), 0);
}

// A GL error left by an earlier drawing call is not taken for the upload's.
TEST_F(TextureTest, ErrorLeftPendingByADrawIsNotTheUploads)
{
    // This error is queued before anything is drawn, so the drain ahead of the upload has to
    // consume it.
    gl.errors.push_back(GL_INVALID_ENUM);
    YBitmap b = Numbered(100, 50);
    YRect d{0, 0, 99, 49};
    drawer.BitBlt(d, b, YPoint{0, 0}, 255, BlendMode::AlphaBlend);
    const auto uploads = gl.Of("TexImage2D");
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].args[3], 100);
    EXPECT_EQ(uploads[0].args[4], 50);
    YOpenGLTexture* t = static_cast<YOpenGLTexture*>(b.texture);
    EXPECT_EQ(t->extentX, 1.0);
    // Had the old error been charged to the upload, this switch would be off and the texture 128
    // by 64, as in the next test.
    EXPECT_TRUE(GetOpenGLState().nonPowerOfTwo);
    EXPECT_EQ(CountPrimitives(gl, GL_QUADS), 1);
    // The next frame texture keeps the logical size.
    drawer.EndPaint();
    // The size limit is set before the second context is created and its first frame begins.
    gl.integers[GL_MAX_TEXTURE_SIZE] = 8192;
    YDrawerOpenGL framed;
    ASSERT_TRUE(framed.CreateContext(RecordingGlx::Display(), 0x43));
    framed.SelectOpenGLContext(window);
    ASSERT_TRUE(framed.BeginPaint(100, 50, 1.0, 1.0));
    EXPECT_EQ(framed.frameTextureWidth, 100);
    EXPECT_EQ(framed.frameTextureHeight, 50);
    framed.EndPaint();
    framed.ReleaseContext();
    // Reopens the fixture drawer's frame, which was ended above, for TearDown to end.
    Frame(300, 200);
}

TEST_F(TextureTest, AFailedUploadThatIsNotForMemorySwitchesToPowersOfTwo)
{
    gl.errors.assign({GL_NO_ERROR, GL_INVALID_VALUE});  // the drain, then the upload's own
    YBitmap b = Numbered(100, 50);
    YOpenGLTexture* t = YOpenGLTexture::GetBitmapTexture(b, drawer, false);
    // The refused size turns the switch off for the shared state, and the same call retries at 128
    // by 64. That makes two TexImage2D calls and a drawable texture.
    EXPECT_FALSE(GetOpenGLState().nonPowerOfTwo);
    EXPECT_TRUE(t->IsDrawable());
    EXPECT_EQ(t->textureWidth, 128);
    EXPECT_EQ(gl.Count("TexImage2D"), 2);
}

// A quad with a texture that holds no pixels would show a box of the current colour.
TEST_F(TextureTest, ATextureWhoseUploadFailedIsNotDrawnUntilItsImageChanges)
{
    YBitmap wide(5000, 100);
    YRect whole{0, 0, 4999, 99};
    drawer.BitBlt(whole, wide, YPoint{0, 0}, 255, BlendMode::AlphaBlend);
    EXPECT_EQ(CountPrimitives(gl, GL_QUADS), 0);
    YRect again{0, 0, 4999, 99};
    drawer.BitBlt(again, wide, YPoint{0, 0}, 255, BlendMode::AlphaBlend);
    EXPECT_EQ(CountPrimitives(gl, GL_QUADS), 0);
    // The count covers both draws: the 5000-pixel width is turned down before any pixels are
    // handed to GL.
    EXPECT_EQ(gl.Count("TexImage2D"), 0);  // tried again only after a change

    gl.calls.clear();
    YRect part{200, 0, 299, 99};
    YOpenGLTexture* tile = YOpenGLTexture::Get(wide, part, drawer, false);
    ASSERT_NE(tile, nullptr);
    // The tile starts at column 200, so 200 to 299 becomes 0 to 99. The tile is usable even though
    // the descriptor that owns it is marked failed.
    EXPECT_EQ(part, (YRect{0, 0, 99, 99}));
    EXPECT_EQ(tile->sourceWidth, 100);
    YRect into{0, 0, 99, 99};
    // Takes a fresh source rectangle in bitmap coordinates, since part now holds the tile's
    // coordinates.
    drawer.StretchBlt(into, wide, YRect{200, 0, 299, 99}, 255, BlendMode::AlphaBlend);
    EXPECT_EQ(CountPrimitives(gl, GL_QUADS), 1);

    // A mask whose upload failed is not drawn either, and uploads again once rewritten.
    gl.calls.clear();
    YAlphaMask m;
    m.SetSize(4, 4);
    m.Fill(255);
    gl.errors.assign({GL_NO_ERROR, GL_OUT_OF_MEMORY});
    YRect d{0, 0, 3, 3};
    drawer.AlphaMask(d, m, YPoint{0, 0}, 0xFF000000, BlendMode::AlphaBlend);
    EXPECT_EQ(CountPrimitives(gl, GL_QUADS), 0);
    // The queued errors are used up by now, so the upload that this mark allows succeeds.
    m.SetModified();
    drawer.AlphaMask(d, m, YPoint{0, 0}, 0xFF000000, BlendMode::AlphaBlend);
    EXPECT_EQ(CountPrimitives(gl, GL_QUADS), 1);
}

// A mask rewritten in place (Fill drops the texture, AddMask marks it modified) is uploaded
// again before it is drawn.
TEST_F(TextureTest, AMaskRewrittenInPlaceIsUploadedAgain)
{
    YAlphaMask m;
    m.SetSize(8, 8);
    m.Fill(10);
    YRect d{0, 0, 7, 7};
    drawer.AlphaMask(d, m, YPoint{0, 0}, 0xFF000000, BlendMode::AlphaBlend);
    // The recorded calls are not cleared in this test, so the expected counts grow by one with
    // each rewrite, from 1 to 5.
    ASSERT_EQ(gl.Count("TexImage2D"), 1);
    m.Fill(200);
    drawer.AlphaMask(d, m, YPoint{0, 0}, 0xFF000000, BlendMode::AlphaBlend);
    auto uploads = gl.Of("TexImage2D");
    ASSERT_EQ(uploads.size(), 2u);
    EXPECT_EQ(uploads[1].bytes[0], 200);
    YAlphaMask dot;
    dot.SetSize(2, 2);
    dot.Fill(50);
    m.AddMask(YRect{0, 0, 1, 1}, dot, YPoint{0, 0}, 255, false);
    drawer.AlphaMask(d, m, YPoint{0, 0}, 0xFF000000, BlendMode::AlphaBlend);
    uploads = gl.Of("TexImage2D");
    ASSERT_EQ(uploads.size(), 3u);
    // The first texel was 200 and the dot adds 50, giving 250, which stays below the byte's limit
    // and so proves that the new sum was uploaded.
    EXPECT_EQ(uploads[2].bytes[0], 250);
    m.FillDisc(YPoint{4, 4}, 2, 255);
    drawer.AlphaMask(d, m, YPoint{0, 0}, 0xFF000000, BlendMode::AlphaBlend);
    EXPECT_EQ(gl.Count("TexImage2D"), 4);
    m.FillRoundRect(YRect{0, 0, 7, 7}, 2, 255);
    drawer.AlphaMask(d, m, YPoint{0, 0}, 0xFF000000, BlendMode::AlphaBlend);
    EXPECT_EQ(gl.Count("TexImage2D"), 5);
}

TEST_F(TextureTest, EmptyImagesAndEmptyTileRectanglesGiveNoTexture)
{
    YBitmap empty;
    YRect r{0, 0, 3, 3};
    EXPECT_EQ(YOpenGLTexture::Get(empty, r, drawer, false), nullptr);
    YBitmap b(8, 8);
    // The last column and row lie before the first, so the rectangle holds no pixels; the bitmap
    // itself is not empty.
    YRect none{5, 5, 4, 4};
    EXPECT_EQ(YOpenGLTexture::Get(b, none, drawer, true), nullptr);
    YAlphaMask m;
    EXPECT_EQ(YOpenGLTexture::GetMaskTexture(m, drawer), nullptr);
    EXPECT_EQ(gl.Count("TexImage2D"), 0);
}

// Clamped edges would smear the last row over a pattern's repeats.
TEST_F(TextureTest, APatternOfABitmapFirstDrawnClampedGetsARepeatingTile)
{
    YBitmap b = Numbered(40, 32);
    YRect whole{0, 0, 39, 31};
    YOpenGLTexture* d = YOpenGLTexture::Get(b, whole, drawer, false);
    gl.calls.clear();
    YRect pattern{0, 0, 39, 31};
    YOpenGLTexture* t = YOpenGLTexture::Get(b, pattern, drawer, true);
    ASSERT_NE(t, nullptr);
    EXPECT_NE(t, d);
    EXPECT_EQ(gl.Of("TexParameteri")[2].args[2], GL_REPEAT);
    YRect again{0, 0, 39, 31};
    EXPECT_EQ(YOpenGLTexture::Get(b, again, drawer, true), t);
    // Both textures stay in use side by side: the clamped descriptor for plain draws, the tile for
    // patterns. Neither request replaces the other's texture.
    EXPECT_EQ(YOpenGLTexture::Get(b, again, drawer, false), d);
    // First drawn as a pattern, the descriptor itself repeats.
    YBitmap c = Numbered(40, 32);
    YRect all{0, 0, 39, 31};
    YOpenGLTexture* p = YOpenGLTexture::Get(c, all, drawer, true);
    // With repeating edges from its first upload, the descriptor serves the pattern itself and no
    // tile is handed out.
    EXPECT_EQ(p, c.texture);
    EXPECT_EQ(YOpenGLTexture::Get(c, all, drawer, true), p);
}
