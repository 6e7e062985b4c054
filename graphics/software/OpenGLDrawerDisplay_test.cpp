// The OpenGL drawer on a real X display (Xvfb with Mesa's software GL): each scene is drawn by
// the OpenGL drawer into a mapped window and read back, and drawn by the software drawer into a
// bitmap of the same size and background; the two images are compared on red, green and blue
// (the GL frame has no alpha). Every scene writes the GL image, the software image and their
// difference as PNGs under the build tree's test-output/gl/ for a person to look at.
// These tests need a display: they fail, never skip, when no context can be made.

#include "graphics/bitmaps/YBitmap.h"
#include "graphics/fonts/FontTestHelpers.h"
#include "graphics/fonts/YFont.h"
#include "graphics/images/ImageFiles.h"
#include "graphics/opengl/OpenGLState.h"
#include "graphics/opengl/OpenGLTestHelpers.h"
#include "graphics/opengl/YDrawerOpenGL.h"
#include "graphics/software/BlendRules.h"
#include "graphics/software/YDrawerToYBitmap.h"
#include "platform/GlxTestWindow.h"

#include <gtest/gtest.h>

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace {

constexpr int32_t W = 160;
constexpr int32_t H = 120;

int Channel(YColor c, int shift)
{
    return int((c >> shift) & 0xFF);
}

int MaxDifference(YColor a, YColor b)
{
    return std::max({std::abs(Channel(a, 16) - Channel(b, 16)), std::abs(Channel(a, 8) - Channel(b, 8)),
                     std::abs(Channel(a, 0) - Channel(b, 0))});
}

// Sums the distance from the background over all pixels and colour channels: a measure of how much
// was drawn that does not depend on where.
int64_t Ink(const YBitmap& image, YColor background)
{
    int64_t ink = 0;
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x)
            for (int shift : {16, 8, 0})
                ink += std::abs(Channel(image.At(x, y), shift) - Channel(background, shift));
    return ink;
}

// A smooth source: gradients in every channel, opaque.
YBitmap SmoothBitmap(int32_t w, int32_t h)
{
    // std::max(w - 1, 1) keeps a bitmap one pixel wide or high from dividing by zero; in larger
    // ones the last column and row reach exactly 255.
    YBitmap b(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            b.At(x, y) = MakeColor(255, uint8_t(x * 255 / std::max(w - 1, 1)), uint8_t(y * 255 / std::max(h - 1, 1)),
                                   uint8_t(std::min(255, 100 + x + y)));
    return b;
}

// A bitmap of sharp, distinct pixels.
YBitmap CheckerBitmap(int32_t w, int32_t h, uint8_t alpha)
{
    // The products wrap modulo 256 when cut to a byte. Neighbouring pixels differ clearly, so a
    // blit that is off by one pixel shows in an exact comparison.
    YBitmap b(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            b.At(x, y) = MakeColor(alpha, uint8_t(x * 37), uint8_t(y * 53), uint8_t((x ^ y) * 29));
    return b;
}

// Within3 and Antialiased both allow a difference of 3; Antialiased also leaves out pixels near an
// edge and compares the total ink.
enum class Tolerance { Exact, Within1, Within3, Within8, Antialiased };

using Scene = std::function<void(YDrawer&)>;

}  // namespace

// Holds one X connection, window and GL context per test. Compare runs a scene through DrawGl and
// DrawSoftware, saves the pictures and then judges them. A scene is therefore called twice, with a
// different drawer each time, and has to draw the same both times.
class OpenGLDrawerDisplay : public ::testing::Test {
protected:
    platform::XDisplay* display = nullptr;
    platform::XId window = 0;
    platform::XId colormap = 0;
    FakeDrawerWindow control;
    YDrawerOpenGL drawer;
    // The window lies almost wholly beyond the screen's bottom-right corner, where it covers no
    // other test's window; GL draws and reads its own buffers whole all the same.
    YPoint position{1280 - 10, 800 - 10};

    // A failed ASSERT ends SetUp and skips the test body, but GoogleTest still calls TearDown,
    // which is why display starts as null and is tested there.
    void SetUp() override
    {
        SetRealOpenGLApi();
        display = platform::OpenTestDisplay();
        ASSERT_NE(display, nullptr) << "no X display";
        platform::GlxConfig config = platform::ChooseGlxConfig(display);
        ASSERT_NE(config, nullptr);
        window = platform::CreateMappedGlxWindow(display, config, position.x, position.y, W, H, colormap);
        ASSERT_NE(window, 0u);
        ASSERT_TRUE(drawer.CreateContext(display, window)) << drawer.lastError.ToUTF8StdString();
        drawer.SelectOpenGLContext(control);
    }
    // Works backwards through SetUp: the context goes before its window, and the X error text is
    // read after the window is destroyed but before the connection closes, so an error raised by
    // the clean-up also fails the test.
    void TearDown() override
    {
        drawer.ReleaseContext();
        YDrawerOpenGL::ReleaseOpenGL();
        if (display != nullptr) {
            platform::DestroyMappedGlxWindow(display, window, colormap);
            EXPECT_EQ(platform::TakeXErrorText(display), "");
            platform::CloseTestDisplay(display);
        }
    }

    // The scene through the OpenGL drawer on the background, read back.
    YBitmap DrawGl(YColor background, const Scene& scene)
    {
        YBitmap shot;
        EXPECT_TRUE(drawer.BeginPaint(W, H, 1.0, 1.0));
        static bool logged = false;
        if (!logged) {
            std::printf("GL_RENDERER: %s\n", reinterpret_cast<const char*>(RealGlApi().GetString(GL_RENDERER)));
            logged = true;
        }
        YRect all{0, 0, W - 1, H - 1};
        // The copy fill covers the whole frame, so nothing of an earlier one shows through, and
        // the scene starts as it does after image.Fill in DrawSoftware.
        drawer.FillRectangle(all, background, BlendModeCopy);
        scene(drawer);
        drawer.EndPaint();
        // Taken after EndPaint, so the shot also holds what the drawer adds when it finishes a
        // frame, such as the cover in InactiveCoverAtHalfAlpha.
        drawer.GetScreenShot(shot);
        return shot;
    }
    YBitmap DrawSoftware(YColor background, const Scene& scene)
    {
        YBitmap image(W, H);
        image.Fill(background);
        YDrawerToYBitmap software(&image);
        scene(software);
        return image;
    }

    static void Save(const std::string& name, const YBitmap& gl, const YBitmap& sw)
    {
        const std::filesystem::path folder = std::filesystem::path(QUARRIO_BINARY_DIR) / "test-output" / "gl";
        std::filesystem::create_directories(folder);
        YBitmap diff(W, H);
        for (int32_t y = 0; y < H; ++y)
            for (int32_t x = 0; x < W; ++x) {
                // The eightfold gain makes small differences visible: 3 becomes 24, and from 32 on
                // the pixel is white.
                const int d = std::min(255, MaxDifference(gl.At(x, y), sw.At(x, y)) * 8);
                diff.At(x, y) = MakeColor(255, uint8_t(d), uint8_t(d), uint8_t(d));
            }
        auto path = [&](const char* kind) { return YString::FromLatin1((folder / (name + kind)).string().c_str()); };
        SavePNGFile(gl, path("-gl.png"));
        SavePNGFile(sw, path("-sw.png"));
        SavePNGFile(diff, path("-diff.png"));
    }

    // A failed ASSERT returns from Compare alone, so later scenes of the same test still run. The
    // pictures are saved before any pixel is judged, so a failing scene leaves them behind.
    void Compare(const std::string& name, YColor background, Tolerance tolerance, const Scene& scene)
    {
        SCOPED_TRACE(name);
        const YBitmap gl = DrawGl(background, scene);
        const YBitmap sw = DrawSoftware(background, scene);
        ASSERT_EQ(gl.width, W);
        ASSERT_EQ(gl.height, H);
        Save(name, gl, sw);
        int worst = 0, wx = 0, wy = 0;
        for (int32_t y = 0; y < H; ++y)
            for (int32_t x = 0; x < W; ++x) {
                if (tolerance == Tolerance::Antialiased && !UniformAround(sw, x, y))
                    continue;
                const int d = MaxDifference(gl.At(x, y), sw.At(x, y));
                if (d > worst) {
                    worst = d;
                    wx = x;
                    wy = y;
                }
            }
        const int allowed = tolerance == Tolerance::Exact     ? 0
                            : tolerance == Tolerance::Within1 ? 1
                            : tolerance == Tolerance::Within8 ? 8
                                                              : 3;
        EXPECT_LE(worst, allowed) << "at " << wx << ", " << wy << ": GL " << std::hex << gl.At(wx, wy) << ", software "
                                  << sw.At(wx, wy);
        if (tolerance == Tolerance::Antialiased) {
            // Skipping edges alone would let a missing thin line pass, because its pixels all lie
            // near an edge. So the GL ink must come within a quarter of the software ink, which
            // must not be zero, or two empty pictures would agree.
            const double inkGl = double(Ink(gl, background)), inkSw = double(Ink(sw, background));
            EXPECT_GT(inkSw, 0);
            EXPECT_NEAR(inkGl, inkSw, 0.25 * inkSw) << "ink";
        }
    }

    // True when the 5 by 5 block around the pixel has one colour, alpha ignored. The block is cut
    // off at the image borders, so a corner pixel looks at 3 by 3.
    static bool UniformAround(const YBitmap& image, int32_t x, int32_t y)
    {
        const YColor c = image.At(x, y) & 0xFFFFFF;
        for (int32_t j = std::max(0, y - 2); j <= std::min(H - 1, y + 2); ++j)
            for (int32_t i = std::max(0, x - 2); i <= std::min(W - 1, x + 2); ++i)
                if ((image.At(i, j) & 0xFFFFFF) != c)
                    return false;
        return true;
    }
};

TEST_F(OpenGLDrawerDisplay, ExactScenes)
{
    const YBitmap opaque = CheckerBitmap(40, 30, 255);
    const YBitmap pattern = CheckerBitmap(7, 5, 255);
    Compare("fill-opaque", 0xFF204060, Tolerance::Exact, [](YDrawer& d) {
        YRect r{10, 12, 70, 50};
        d.FillRectangle(r, 0xFFC08040, BlendModeAlphaBlend);
    });
    // From source point 3, 2 on, 37 by 28 pixels of the bitmap are left, while the target is 88 by
    // 94, so both drawers must treat the part without a source alike.
    Compare("bitblt-copy", 0xFF204060, Tolerance::Exact, [&](YDrawer& d) {
        YRect r{13, 7, 100, 100};
        d.BitBlt(r, const_cast<YBitmap&>(opaque), YPoint{3, 2}, 255, BlendModeCopy);
    });
    // The target is 86 by 62 and the tile 7 by 5: twelve whole tiles fit each way, with two
    // columns and two rows left over, so the cut tiles are compared along with the phase.
    Compare("patblt-phase", 0xFF204060, Tolerance::Exact, [&](YDrawer& d) {
        d.PatBlt(YRect{5, 9, 90, 70}, const_cast<YBitmap&>(pattern), YRect{0, 0, 6, 4}, 255, BlendModeCopy);
    });
    Compare("clip", 0xFF204060, Tolerance::Exact, [](YDrawer& d) {
        d.SetClip(YRect{20, 30, 59, 69});
        YRect r{0, 0, W - 1, H - 1};
        d.FillRectangle(r, 0xFFFFFFFF, BlendModeCopy);
        // The GL drawer lives on after the scene, so the clip is set back to the full window.
        d.SetClip(YRect{0, 0, W - 1, H - 1});
    });
}

TEST_F(OpenGLDrawerDisplay, InactiveCoverAtHalfAlpha)
{
    FakeCoverStyle style;
    style.cover = 0x80000000;
    control.style = &style;
    control.active = false;
    // The scene draws nothing; the cover comes from the drawer itself because control is inactive.
    // The software side paints the same colour by hand: at a = 128 a channel of 192 becomes 192 *
    // 127 >> 8 = 95.
    const YBitmap gl = DrawGl(0xFFC0A080, [](YDrawer&) {});
    control.active = true;
    YBitmap sw(W, H);
    sw.Fill(0xFFC0A080);
    YDrawerToYBitmap software(&sw);
    YRect all{0, 0, W - 1, H - 1};
    software.FillRectangle(all, 0x80000000, BlendModeAlphaBlend);
    Save("cover", gl, sw);
    for (int32_t y = 0; y < H; y += 7)
        for (int32_t x = 0; x < W; x += 7)
            ASSERT_LE(MaxDifference(gl.At(x, y), sw.At(x, y)), 1) << x << ", " << y;
}

TEST_F(OpenGLDrawerDisplay, OneToOneBlitsAndFillsInTheModesWithAGlForm)
{
    const YBitmap half = CheckerBitmap(50, 40, 200);
    const YBitmap full = CheckerBitmap(50, 40, 255);
    YAlphaMask mask;
    mask.SetSize(50, 40);
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 50; ++x)
            mask.At(x, y) = uint8_t((x * 5 + y * 3) & 0xFF);
    struct Mode {
        const char* name;
        BlendMode mode;
        // Serves the two blits, while the mask and the fill go by the alpha byte of colour; each
        // row keeps the two equal.
        uint8_t alpha;
        YColor colour;
    };
    const Mode modes[] = {{"alpha255", BlendModeAlphaBlend, 255, 0xFF40C080},
                          {"alpha128", BlendModeAlphaBlend, 128, 0x8040C080},
                          {"alpha0", BlendModeAlphaBlend, 0, 0x0040C080},
                          {"copy", BlendModeCopy, 255, 0xFF40C080},
                          {"add", BlendModeAdd, 255, 0xFF402010},
                          {"modulate", BlendModeModulate, 255, 0xFF80C0FF}};
    for (const Mode& m : modes) {
        // GL's Modulate multiplies by the source colour alone: its sources are opaque.
        YBitmap& source = const_cast<YBitmap&>(m.mode == BlendModeModulate ? full : half);
        Compare(std::string("blits-") + m.name, 0xFF605040, Tolerance::Within3, [&](YDrawer& d) {
            YRect r{4, 4, 60, 50};
            d.BitBlt(r, source, YPoint{0, 0}, m.alpha, m.mode);
            // The tile is a block of 18 by 15 from inside the source, so the repeat has to wrap at
            // the tile's edges and not at the bitmap's.
            d.PatBlt(YRect{70, 4, 150, 50}, source, YRect{3, 3, 20, 17}, m.alpha, m.mode);
            YRect k{4, 60, 60, 110};
            // nor by a mask's coverage.
            if (m.mode != BlendModeModulate)
                d.AlphaMask(k, mask, YPoint{0, 0}, m.colour, m.mode);
            YRect f{70, 60, 150, 110};
            d.FillRectangle(f, m.colour, m.mode);
        });
    }
    Compare("invert-white", 0xFF605040, Tolerance::Within3, [](YDrawer& d) {
        YRect f{20, 20, 120, 90};
        d.FillRectangle(f, 0xFFFFFFFF, BlendModeInvert);
    });
}

TEST_F(OpenGLDrawerDisplay, ScaledSmoothSourcesAndGradients)
{
    // Neighbouring source pixels are close in value, so small differences in filtering stay small;
    // the sharp checker would magnify them.
    const YBitmap smooth = SmoothBitmap(40, 32);
    Compare("stretch", 0xFF000000, Tolerance::Within8, [&](YDrawer& d) {
        d.StretchBlt(YRect{0, 0, 79, 63}, const_cast<YBitmap&>(smooth), YRect{0, 0, 39, 31}, 255, BlendModeCopy);
        d.StretchBltH(YRect{80, 0, 159, 63}, const_cast<YBitmap&>(smooth), YRect{0, 0, 39, 31}, 255, BlendModeCopy);
        d.StretchBltV(YRect{0, 64, 79, 119}, const_cast<YBitmap&>(smooth), YRect{0, 0, 39, 31}, 255, BlendModeCopy);
    });
    Compare("gradients", 0xFF000000, Tolerance::Within8, [](YDrawer& d) {
        d.FillRectangleGradient(YRect{0, 0, 159, 49}, 0xFF000000, 0xFFFFFFFF, 1, BlendModeCopy);
        d.FillRectangleGradient(YRect{0, 50, 79, 119}, 0xFF0000FF, 0xFFFF8000, 2, BlendModeCopy);
    });
}

TEST_F(OpenGLDrawerDisplay, AntialiasedShapes)
{
    for (YColor colour : {0xFF2060C0u, 0x802060C0u}) {
        // The alpha in decimal becomes part of the picture names, so the second round does not
        // overwrite the first.
        const std::string a = colour >> 24 == 255 ? "-255" : "-128";
        auto shapes = [&](const char* name, const Scene& scene) {
            Compare(name + a, 0xFFF0E8D0, Tolerance::Antialiased, scene);
        };
        shapes("lines", [&](YDrawer& d) {
            d.Line(YPoint{10, 10}, YPoint{150, 40}, YPen{colour, 1, BlendModeAlphaBlend});
            d.Line(YPoint{10, 100}, YPoint{80, 20}, YPen{colour, 1, BlendModeAlphaBlend});
            YRect r{100, 60, 150, 110};
            d.Rectangle(r, colour, BlendModeAlphaBlend);
        });
        shapes("rounded", [&](YDrawer& d) {
            YRect small{10, 10, 70, 60};
            d.FillRoundRectangle(small, 12, colour, BlendModeAlphaBlend);
            // Two radii of 70 need 140 rows but the rectangle has 120, so this compares how the
            // drawers handle a radius larger than fits.
            YRect large{0, 0, 159, 119};
            d.FillRoundRectangle(large, 70, colour, BlendModeAlphaBlend);
            d.RoundRectangle(YRect{90, 70, 150, 110}, 8, colour, BlendModeAlphaBlend);
        });
        shapes("discs", [&](YDrawer& d) {
            d.FillCircle(YPoint{40, 40}, 30, colour, BlendModeAlphaBlend);
            // This disc reaches from 40 to 180 across and from -10 to 130 down, past the window on
            // three sides, so clipping is compared as well.
            d.FillCircle(YPoint{110, 60}, 70, colour, BlendModeAlphaBlend);
            d.Circle(YPoint{40, 95}, 20, colour, BlendModeAlphaBlend);
        });
        shapes("polygons", [&](YDrawer& d) {
            d.FillTriangle(YPoint{10, 10}, YPoint{70, 15}, YPoint{20, 60}, colour, BlendModeAlphaBlend);
            YPointArray convex;
            for (YPoint p : {YPoint{90, 10}, YPoint{150, 20}, YPoint{140, 60}, YPoint{95, 50}})
                convex.Add(p);
            d.FillPolygon(convex, colour, BlendModeAlphaBlend, YPoint{0, 0});
            // The point at 40, 90 pushes the top edge inward. A plain fan of triangles from the
            // first corner would fill that notch, so this outline needs more than the convex one
            // does.
            YPointDArray concave;
            for (YPointD p : {YPointD{10, 70}, YPointD{40, 90}, YPointD{70, 70}, YPointD{70, 110}, YPointD{10, 110}})
                concave.Add(p);
            d.FillPolygon(concave, colour, BlendModeAlphaBlend, YPoint{0, 0});
        });
        shapes("graphs", [&](YDrawer& d) {
            YPointDArray curve, lower;
            for (int i = 0; i <= 70; ++i) {
                curve.Add(YPointD{5.0 + i, 30 + 20 * std::sin(i / 10.0)});
                lower.Add(YPointD{85.0 + i, 100 + 10 * std::sin(i / 7.0)});
            }
            TwoColorSource colours(colour, colour);
            d.PaintHorizontalGraph(curve, 110, colours, BlendModeAlphaBlend, YPoint{0, 0});
            YPointDArray upper;
            for (int i = 0; i <= 70; ++i)
                upper.Add(YPointD{85.0 + i, 40 + 10 * std::cos(i / 9.0)});
            d.PaintHorizontalIntervalGraph(upper, lower, colour, BlendModeAlphaBlend, YPoint{0, 0});
        });
    }
}

// Text: one mask blit per glyph, through the same layout in both drawers.
class OpenGLTextDisplay : public OpenGLDrawerDisplay {
protected:
    // The font comes before the window: if its face is missing, the base SetUp is not reached,
    // display stays null and there is no window to destroy.
    void SetUp() override
    {
        fonttest::FontSet::Get();
        fonts.SetUp();
        font.SetDescription(Fonts::Describe("DejaVu Sans", 14));
        ASSERT_NE(font.face, nullptr);
        OpenGLDrawerDisplay::SetUp();
    }
    // The drawer and window go while the font is still set, and the font is cleared before the
    // fonts it came from.
    void TearDown() override
    {
        OpenGLDrawerDisplay::TearDown();
        font.Clear();
        fonts.TearDown();
    }
    // Turns a test fixture into a plain member: TestBody is pure virtual in GoogleTest and needs a
    // body, and the using lines make the inherited methods callable from outside.
    struct Fonts : fonttest::FontTest {
        void TestBody() override {}
        using fonttest::FontTest::Describe;
        using fonttest::FontTest::SetUp;
        using fonttest::FontTest::TearDown;
    } fonts;
    YFont font;
};

TEST_F(OpenGLTextDisplay, TextInTheModesWithAGlForm)
{
    for (YColor colour : {0xFF203040u, 0x80203040u, 0xFFF0F0F0u}) {
        for (BlendMode mode : {BlendModeAlphaBlend, BlendModeAdd}) {
            Compare("text-" + std::to_string(BlendModeNumber(mode)) + "-" + std::to_string(colour >> 24), 0xFF90A0B0,
                    Tolerance::Within3, [&](YDrawer& d) {
                        // Each drawer must report a positive result, since two frames without any
                        // text would also compare equal.
                        EXPECT_GT(d.AlignedTextOutDirect(font, YRect{4, 4, 155, 40}, YString(u"Quarrio Hg 0123"),
                                                         TextLayout::Left, colour, mode),
                                  0);
                        d.AlignedTextOutDirect(font, YRect{4, 50, 155, 110}, YString(u"ab x \u00E9\u00DF"),
                                               TextLayout::Left, colour, mode);
                    });
        }
    }
}

// A GL error left by an earlier call does not spoil the next upload.
TEST_F(OpenGLDrawerDisplay, AnErrorLeftPendingDoesNotSpoilTheNextUpload)
{
    const YBitmap bitmap = CheckerBitmap(100, 50, 255);
    Compare("pending-error", 0xFF000000, Tolerance::Exact, [&](YDrawer& d) {
        // The scene runs for both drawers; the address check raises the error for the GL one
        // alone.
        if (&d == &drawer)
            RealGlApi().Enable(0x12345);  // GL_INVALID_ENUM, left pending
        YRect r{10, 10, 109, 59};
        d.BitBlt(r, const_cast<YBitmap&>(bitmap), YPoint{0, 0}, 255, BlendModeCopy);
    });
    // The bitmap's sides, 100 and 50, are not powers of two. The stale error must not be taken as
    // a sign that such textures fail and so clear this flag.
    EXPECT_TRUE(GetOpenGLState().nonPowerOfTwo);
}

// A mask rewritten in place shows its new coverage.
TEST_F(OpenGLDrawerDisplay, AMaskRewrittenInPlaceShowsItsNewCoverage)
{
    YAlphaMask mask;
    mask.SetSize(40, 40);
    mask.Fill(40);
    auto draw = [&](YDrawer& d) {
        YRect r{10, 10, 49, 49};
        d.AlphaMask(r, mask, YPoint{0, 0}, 0xFFFFFFFF, BlendModeAlphaBlend);
    };
    // Shows the drawer the mask at coverage 40; the picture itself is not needed. Were that
    // coverage used again, the next one would hold 255 * 40 >> 8 = 39 instead of 255 * 220 >> 8 =
    // 219, far outside the tolerance of 1.
    DrawGl(0xFF000000, draw);
    mask.Fill(220);
    Compare("mask-fill", 0xFF000000, Tolerance::Within1, draw);
    YAlphaMask dot;
    dot.SetSize(20, 20);
    dot.Fill(30);
    // Changes just a 20 by 20 corner, and by another method than Fill, so a partial change has to
    // be noticed too.
    mask.AddMask(YRect{0, 0, 19, 19}, dot, YPoint{0, 0}, 255, false);
    Compare("mask-add", 0xFF000000, Tolerance::Within1, draw);
}

// Its window lies apart from every other test's, which the server would draw over it.
class OpenGLScreenshotDisplay : public OpenGLDrawerDisplay {
protected:
    void SetUp() override
    {
        // Set before the base SetUp, which creates the window at position. At 1100, 660 the whole
        // window lies on the 1280 by 800 screen, so its pixels can be read back from the server.
        position = YPoint{1280 - W - 20, 800 - H - 20};
        OpenGLDrawerDisplay::SetUp();
    }
};

TEST_F(OpenGLScreenshotDisplay, ScreenshotEqualsTheWindowsPixels)
{
    const YBitmap shot = DrawGl(0xFF102030, [](YDrawer& d) {
        YRect r{5, 5, 60, 40};
        d.FillRectangle(r, 0xFFE0C0A0, BlendModeCopy);
        d.FillCircle(YPoint{100, 70}, 30, 0xFF40FF80, BlendModeAlphaBlend);
    });
    // Reads the window by a path apart from GetScreenShot. Whole 32-bit values are compared, alpha
    // byte included, and the scene is not symmetric, so a picture returned upside down would fail.
    const std::vector<uint32_t> pixels = platform::ReadWindowPixels(display, window, W, H);
    ASSERT_EQ(pixels.size(), size_t(W) * H);
    for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x)
            ASSERT_EQ(shot.At(x, y), pixels[size_t(y) * W + size_t(x)]) << x << ", " << y;
}

TEST_F(OpenGLDrawerDisplay, FramesStraightToTheWindowWithoutAFrameBuffer)
{
    // The context from SetUp is given up and remade with gpuMode 2. frameBuffer must then be 0,
    // GL's name for the window's own buffer. TearDown releases the new context.
    drawer.ReleaseContext();
    control.gpuMode = 2;
    ASSERT_TRUE(drawer.CreateContext(display, window));
    drawer.SelectOpenGLContext(control);
    EXPECT_EQ(drawer.frameBuffer, 0u);
    const YBitmap opaque = CheckerBitmap(40, 30, 255);
    Compare("direct-bitblt", 0xFF204060, Tolerance::Exact, [&](YDrawer& d) {
        YRect r{13, 7, 100, 100};
        d.BitBlt(r, const_cast<YBitmap&>(opaque), YPoint{0, 0}, 255, BlendModeCopy);
    });
}

// Run alone on an X server without GLX: the context cannot be made, and releasing it leaves
// no failed request behind.
TEST(OpenGLDrawerNoGlxDisplay, CreateContextFailsWithTheLibraryMessage)
{
    SetRealOpenGLApi();
    platform::XDisplay* display = platform::OpenTestDisplay();
    ASSERT_NE(display, nullptr) << "no X display";
    YDrawerOpenGL drawer;
    EXPECT_FALSE(drawer.CreateContext(display, 0));
    // rfind with position 0 can match only at the start, so this tests for a prefix and leaves the
    // rest of the message free.
    EXPECT_EQ(drawer.lastError.ToUTF8StdString().rfind("Error opening OpenGL library. ", 0), 0u)
        << drawer.lastError.ToUTF8StdString();
    drawer.ReleaseContext();
    YDrawerOpenGL::ReleaseOpenGL();
    EXPECT_EQ(platform::TakeXErrorText(display), "");
    platform::CloseTestDisplay(display);
}
