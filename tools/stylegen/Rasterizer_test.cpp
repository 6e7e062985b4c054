#include "tools/stylegen/Rasterizer.h"

#include "core/YException.h"
#include "tools/stylegen/ArtFormat.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace stylegen;

RgbaImage Render(const std::string& shapes, int32_t canvas, int32_t output, const char* kind = "mask",
                 int32_t frames = 1)
{
    const std::string xml =
        "<art width=\"" + std::to_string(canvas) + "\" height=\"" + std::to_string(canvas) + "\" kind=\"" + kind +
        "\"" + (frames > 1 ? " frames=\"" + std::to_string(frames) + "\"" : std::string()) + ">" + shapes + "</art>";
    return RenderArt(ReadArtText(xml, "test"), output, output);
}

uint8_t Alpha(const RgbaImage& image, int32_t x, int32_t y)
{
    return image.pixels[(size_t(y) * size_t(image.width) + size_t(x)) * 4 + 3];
}

// Coverage is the exact count of the 16 x 16 samples inside, (n * 255 + 128) / 256; the
// expected values are counted by hand from the sample positions (2i + 1) / 32.
TEST(RasterizerTest, CoverageOfSmallShapesIsExact)
{
    const char* white = " fill=\"FFFFFFFF\"/>";
    const struct {
        std::string shape;
        int32_t x, y;
        uint8_t alpha;
    } cases[] = {
        {std::string("<rect x=\"1\" y=\"1\" w=\"2\" h=\"2\"") + white, 1, 1, 255},
        {std::string("<rect x=\"1\" y=\"1\" w=\"2\" h=\"2\"") + white, 0, 0, 0},
        {std::string("<rect x=\"1\" y=\"1\" w=\"2\" h=\"2\"") + white, 3, 2, 0},
        // Half a pixel on each side: 8 of 16 columns.
        {std::string("<rect x=\"0.5\" y=\"0\" w=\"1\" h=\"1\"") + white, 0, 0, 128},
        {std::string("<rect x=\"0.5\" y=\"0\" w=\"1\" h=\"1\"") + white, 1, 0, 128},
        // A quarter: 64 samples.
        {std::string("<rect x=\"0\" y=\"0\" w=\"0.25\" h=\"1\"") + white, 0, 0, 64},
        // Nothing for a negative width, however wide the outline.
        {std::string("<rect x=\"3\" y=\"0\" w=\"-2\" h=\"4\" fill=\"FFFFFFFF\"/>"), 1, 1, 0},
        // Round corner of radius 2: 81 samples of the corner pixel lie in the disc.
        {std::string("<rect x=\"0\" y=\"0\" w=\"4\" h=\"4\" corner=\"2\"") + white, 0, 0, 81},
        {std::string("<rect x=\"0\" y=\"0\" w=\"4\" h=\"4\" corner=\"2\"") + white, 1, 1, 255},
        // Cut corner: x + y >= 2, so the pixel beside the corner keeps i + j >= 15 (136).
        {std::string("<rect x=\"0\" y=\"0\" w=\"4\" h=\"4\" corner=\"2\" cornertype=\"cut\"") + white, 0, 0, 0},
        {std::string("<rect x=\"0\" y=\"0\" w=\"4\" h=\"4\" corner=\"2\" cornertype=\"cut\"") + white, 1, 0, 135},
        {std::string("<circle cx=\"2\" cy=\"2\" r=\"2\"") + white, 0, 0, 81},
        {std::string("<circle cx=\"2\" cy=\"2\" r=\"2\"") + white, 3, 3, 81},
        {std::string("<circle cx=\"2\" cy=\"2\" r=\"2\"") + white, 1, 2, 255},
        // A band from radius 1 to 2.
        {std::string("<circle cx=\"2\" cy=\"2\" r=\"1.5\" line=\"1\" outline=\"FFFFFFFF\"/>"), 1, 1, 53},
        {std::string("<ellipse cx=\"2\" cy=\"2\" rx=\"2\" ry=\"1\"") + white, 0, 1, 156},
        // The triangle below x + y = 4: i + j <= 14 on the diagonal (120 samples).
        {std::string("<polygon points=\"0,0 4,0 0,4\"") + white, 0, 0, 255},
        {std::string("<polygon points=\"0,0 4,0 0,4\"") + white, 1, 2, 120},
        {std::string("<polygon points=\"0,0 4,0 0,4\"") + white, 3, 3, 0},
        // Nonzero winding: a square drawn twice the same way stays filled.
        {std::string("<polygon points=\"0,0 4,0 4,4 0,4 0,0 4,0 4,4 0,4\"") + white, 2, 2, 255},
        // Poly-lines of width 2 along y = 2: flat ends stop at x = 1, round ones add a quarter disc.
        {"<polyline points=\"1,2 3,2\" line=\"2\" outline=\"FFFFFFFF\" cap=\"butt\"/>", 1, 1, 255},
        {"<polyline points=\"1,2 3,2\" line=\"2\" outline=\"FFFFFFFF\" cap=\"butt\"/>", 0, 1, 0},
        {"<polyline points=\"1,2 3,2\" line=\"2\" outline=\"FFFFFFFF\"/>", 0, 1, 202},
        // Arcs: the quarter from the right counter-clockwise to the top, and its 270-degree rest.
        {std::string("<arc cx=\"2\" cy=\"2\" rx=\"2\" ry=\"2\" x0=\"4\" y0=\"2\" x1=\"2\" y1=\"0\"") + white, 2, 1,
         255},
        {std::string("<arc cx=\"2\" cy=\"2\" rx=\"2\" ry=\"2\" x0=\"4\" y0=\"2\" x1=\"2\" y1=\"0\"") + white, 1, 1, 0},
        {std::string("<arc cx=\"2\" cy=\"2\" rx=\"2\" ry=\"2\" x0=\"4\" y0=\"2\" x1=\"2\" y1=\"0\"") + white, 2, 2, 0},
        {std::string("<arc cx=\"2\" cy=\"2\" rx=\"2\" ry=\"2\" x0=\"2\" y0=\"0\" x1=\"4\" y1=\"2\"") + white, 2, 1, 0},
        {std::string("<arc cx=\"2\" cy=\"2\" rx=\"2\" ry=\"2\" x0=\"2\" y0=\"0\" x1=\"4\" y1=\"2\"") + white, 1, 1,
         255},
        {std::string("<arc cx=\"2\" cy=\"2\" rx=\"2\" ry=\"2\" x0=\"2\" y0=\"0\" x1=\"4\" y1=\"2\"") + white, 2, 2,
         255},
        // Both ends one direction: an empty arc (a value arc at its start).
        {std::string("<arc cx=\"2\" cy=\"2\" rx=\"2\" ry=\"2\" x0=\"4\" y0=\"2\" x1=\"3\" y1=\"2\"") + white, 2, 1, 0},
        // Half alpha twice: 128, then 128 over 128 gives 192.
        {"<rect x=\"0\" y=\"0\" w=\"4\" h=\"4\" fill=\"FFFFFF80\"/><rect x=\"0\" y=\"0\" w=\"2\" h=\"4\" "
         "fill=\"FFFFFF80\"/>",
         0, 0, 192},
        {"<rect x=\"0\" y=\"0\" w=\"4\" h=\"4\" fill=\"FFFFFF80\"/><rect x=\"0\" y=\"0\" w=\"2\" h=\"4\" "
         "fill=\"FFFFFF80\"/>",
         3, 0, 128},
    };
    for (const auto& c : cases) {
        const RgbaImage image = Render(c.shape, 4, 4);
        EXPECT_EQ(Alpha(image, c.x, c.y), c.alpha) << c.shape << " at " << c.x << ", " << c.y;
    }
}

TEST(RasterizerTest, CanvasScalesByTheRatioOfSizes)
{
    // A 32-unit canvas at 16 and at 48 pixels: the left half stays the left half, and a
    // 1-unit line at 16 pixels covers half a pixel.
    const std::string shapes = "<rect x=\"0\" y=\"0\" w=\"16\" h=\"32\" fill=\"FFFFFFFF\"/>"
                               "<rect x=\"16\" y=\"0\" w=\"1\" h=\"32\" fill=\"FFFFFFFF\"/>";
    const RgbaImage small = Render(shapes, 32, 16);
    EXPECT_EQ(Alpha(small, 7, 5), 255);
    EXPECT_EQ(Alpha(small, 8, 5), 128);
    EXPECT_EQ(Alpha(small, 9, 5), 0);
    const RgbaImage large = Render(shapes, 32, 48);
    EXPECT_EQ(Alpha(large, 23, 40), 255);
    EXPECT_EQ(Alpha(large, 24, 40), 255);
    EXPECT_EQ(Alpha(large, 25, 40), 128);  // 1.5 pixels: one whole, one half
    EXPECT_EQ(Alpha(large, 26, 40), 0);
    EXPECT_THROW(Render(shapes, 32, 33 * 64), YException);  // beyond the output limit
    EXPECT_THROW(RenderArt(ReadArtText("<art width=\"32\" height=\"16\" kind=\"mask\"/>", "t"), 32, 32), YException);
}

TEST(RasterizerTest, GradientsAndColoursBlendInIntegers)
{
    const RgbaImage image =
        Render("<rect x=\"0\" y=\"0\" w=\"4\" h=\"4\" gradient=\"0,0,4,0,000000FF,FF8000FF\"/>", 4, 4, "image");
    // Colours at the pixel centres 0.5 .. 3.5 of 4: rounded eighths of the way.
    const uint8_t red[] = {32, 96, 159, 223};
    const uint8_t green[] = {16, 48, 80, 112};
    for (int32_t x = 0; x < 4; ++x) {
        EXPECT_EQ(image.pixels[size_t(x) * 4], red[x]) << x;
        EXPECT_EQ(image.pixels[size_t(x) * 4 + 1], green[x]) << x;
        EXPECT_EQ(image.pixels[size_t(x) * 4 + 3], 255) << x;
    }
    // Red at half alpha over opaque blue: straight alpha, colour weighted by the alphas.
    const RgbaImage over = Render("<rect x=\"0\" y=\"0\" w=\"4\" h=\"4\" fill=\"0000FFFF\"/>"
                                  "<rect x=\"0\" y=\"0\" w=\"4\" h=\"4\" fill=\"FF000080\"/>",
                                  4, 4, "image");
    EXPECT_EQ(over.pixels[0], 128);
    EXPECT_EQ(over.pixels[2], 127);
    EXPECT_EQ(over.pixels[3], 255);
}

TEST(RasterizerTest, FramesTakeKeyframesAtTheirValue)
{
    // Width 0, 2, 4 across three frames stacked vertically.
    const RgbaImage strip = Render("<rect x=\"0\" y=\"0\" w=\"0:4\" h=\"4\" fill=\"FFFFFFFF\"/>", 4, 4, "mask", 3);
    ASSERT_EQ(strip.height, 12);
    EXPECT_EQ(Alpha(strip, 0, 1), 0);
    EXPECT_EQ(Alpha(strip, 1, 5), 255);
    EXPECT_EQ(Alpha(strip, 2, 5), 0);
    EXPECT_EQ(Alpha(strip, 3, 9), 255);
    // An arc end travelling round the circle through keyframes: nothing at 0, a half at 0.5.
    const RgbaImage arc = Render("<arc cx=\"2\" cy=\"2\" rx=\"2\" ry=\"2\" x0=\"4\" y0=\"2\" x1=\"4:2:0\" "
                                 "y1=\"2:0:2\" fill=\"FFFFFFFF\"/>",
                                 4, 4, "mask", 3);
    for (int32_t y = 0; y < 4; ++y) {
        for (int32_t x = 0; x < 4; ++x)
            EXPECT_EQ(Alpha(arc, x, y), 0) << x << ", " << y;
    }
    EXPECT_EQ(Alpha(arc, 2, 4 + 1), 255);  // upper right
    EXPECT_EQ(Alpha(arc, 1, 4 + 1), 0);    // upper left: the end lies straight up
    EXPECT_EQ(Alpha(arc, 1, 8 + 1), 255);  // the upper half at 1
    EXPECT_EQ(Alpha(arc, 1, 8 + 2), 0);
}

}  // namespace
