// The OpenGL drawer's blits and shapes through the recording GL: the primitives, their
// vertices and colours, and the disc masks.

#include "graphics/opengl/YDrawerOpenGL.h"

#include "graphics/bitmaps/YBitmap.h"
#include "graphics/opengl/OpenGLDrawerFixture.h"
#include "graphics/opengl/YOpenGLTexture.h"

#include <gtest/gtest.h>

#include <cmath>

// Checks what the drawer sends to OpenGL by drawing into a recording GL and comparing the
// primitives that come back. The fixture keeps one 400 x 400 frame open from SetUp to TearDown, so
// a test body only draws. Take turns the recorded calls into primitives and empties the record, so
// its result covers just the drawing since the last call, and a test that wants the raw calls must
// read them first. Expected corners often lie half a pixel outside the rectangle, because whole
// coordinates stand for pixel centres. The disc mask test at the end of the mask group uses no
// drawer at all.
class OpenGLShapesTest : public OpenGLDrawerTest {
protected:
    void SetUp() override
    {
        // The base set-up has to come first; Select then readies the drawer for the window, and
        // Frame begins the paint that the shape calls need.
        OpenGLDrawerTest::SetUp();
        Select();
        Frame(400, 400);
    }
    void TearDown() override
    {
        // Closes the frame opened in SetUp while the drawer still has its context, before the base
        // class takes things down.
        drawer.EndPaint();
        OpenGLDrawerTest::TearDown();
    }
    std::vector<GlPrimitive> Take()
    {
        auto p = Primitives(gl);
        // Without this the next Take would return the earlier primitives again, and size checks
        // such as one primitive per call would fail.
        gl.calls.clear();
        return p;
    }
};

TEST_F(OpenGLShapesTest, BitBltIsNarrowedToTheBitmapAndWritesTheRectangleBack)
{
    // Source column 4 of a 10 wide bitmap leaves 6 columns, so the destination's right edge comes
    // back as 5 and its bottom as 9. The quad reaches half a pixel further on each side, and its
    // texture runs from 4/10 to 10/10.
    YBitmap b(10, 10);
    YRect d{0, 0, 99, 99};
    drawer.BitBlt(d, b, YPoint{4, 0}, 255, BlendMode::AlphaBlend);
    EXPECT_EQ(d, (YRect{0, 0, 5, 9}));
    auto p = Take();
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].vertices[0], std::make_pair(-0.5f, -0.5f));
    EXPECT_EQ(p[0].vertices[2], std::make_pair(5.5f, 9.5f));
    EXPECT_FLOAT_EQ(p[0].texCoords[0].first, 0.4f);
    EXPECT_FLOAT_EQ(p[0].texCoords[2].first, 1.0f);
    // A negative source position moves the destination instead; nothing left draws nothing.
    YRect e{0, 0, 99, 99};
    // Three columns and two rows before the bitmap are skipped by starting at (3, 2). All 10 x 10
    // pixels still fit, which puts the last one at (12, 11).
    drawer.BitBlt(e, b, YPoint{-3, -2}, 255, BlendMode::AlphaBlend);
    EXPECT_EQ(e, (YRect{3, 2, 12, 11}));
    p = Take();
    ASSERT_EQ(p.size(), 1u);
    EXPECT_FLOAT_EQ(p[0].texCoords[0].first, 0.0f);
    YRect f{0, 0, 99, 99};
    // Source column 12 lies past the last column, 9, so no width is left.
    drawer.BitBlt(f, b, YPoint{12, 0}, 255, BlendMode::AlphaBlend);
    EXPECT_TRUE(Take().empty());
}

TEST_F(OpenGLShapesTest, AlphaMaskOutsideTheClipDrawsNothingAndKeepsTheRectangle)
{
    YAlphaMask m;
    m.SetSize(4, 4);
    m.Fill(255);
    drawer.SetClip(YRect{0, 0, 9, 9});
    // This destination shares no pixel with the clip. The drawer leaves before narrowing the
    // rectangle to the 4 x 4 mask, which would have given (20, 20, 23, 23).
    YRect d{20, 20, 40, 40};
    drawer.AlphaMask(d, m, YPoint{0, 0}, 0xFF102030, BlendMode::AlphaBlend);
    EXPECT_EQ(d, (YRect{20, 20, 40, 40}));
    EXPECT_TRUE(Take().empty());
    // Here the mask starts inside the clip, so the rectangle is narrowed to the mask's size: 2 + 4
    // - 1 = 5.
    YRect in{2, 2, 40, 40};
    drawer.AlphaMask(in, m, YPoint{0, 0}, 0xFF102030, BlendMode::AlphaBlend);
    EXPECT_EQ(in, (YRect{2, 2, 5, 5}));
    EXPECT_EQ(Take().size(), 1u);
}

TEST_F(OpenGLShapesTest, PatternsAndStretchesSpanTheirTextureCoordinates)
{
    YBitmap pattern(8, 8);
    // The destination is 20 pixels wide and the pattern 8, and 20 / 8 gives the coordinate 2.5. A
    // pattern keeps its scale and repeats, where the stretch below ends at 1.0 whatever the
    // destination's size.
    drawer.PatBlt(YRect{0, 0, 19, 19}, pattern, YRect{0, 0, 7, 7}, 255, BlendMode::AlphaBlend);
    auto p = Take();
    ASSERT_EQ(p.size(), 1u);
    EXPECT_FLOAT_EQ(p[0].texCoords[2].first, 2.5f);  // two and a half repeats
    EXPECT_FLOAT_EQ(p[0].texCoords[2].second, 2.5f);

    YBitmap b(10, 10);
    drawer.StretchBlt(YRect{0, 0, 19, 19}, b, YRect{0, 0, 9, 9}, 255, BlendMode::AlphaBlend);
    const auto stretched = Take();
    ASSERT_EQ(stretched.size(), 1u);
    EXPECT_EQ(stretched[0].vertices[2], std::make_pair(19.5f, 19.5f));
    EXPECT_FLOAT_EQ(stretched[0].texCoords[2].first, 1.0f);
    // A rotation by zero must give exactly the stretched quad. The pairs are compared without a
    // tolerance, so even a small rounding difference in the rotation would show.
    drawer.RotatedBlt(YRect{0, 0, 19, 19}, b, YRect{0, 0, 9, 9}, 0.0f, 255, BlendMode::AlphaBlend);
    const auto rotated = Take();
    ASSERT_EQ(rotated.size(), 1u);
    EXPECT_EQ(rotated[0].vertices, stretched[0].vertices);
    EXPECT_EQ(rotated[0].texCoords, stretched[0].texCoords);
}

TEST_F(OpenGLShapesTest, StretchBltArcFans)
{
    YBitmap b(10, 10);
    const YRect d{0, 0, 20, 20};
    // Equal angles are an empty sweep.
    drawer.StretchBltArc(d, b, YRect{0, 0, 9, 9}, 1.0, 1.0, 255, BlendMode::AlphaBlend);
    EXPECT_TRUE(Take().empty());
    // 0 to a half turn: the left half, from the bottom middle over the left edge to the top.
    drawer.StretchBltArc(d, b, YRect{0, 0, 9, 9}, M_PI, 0.0, 255, BlendMode::AlphaBlend);
    auto p = Take();
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].mode, GLenum(GL_TRIANGLE_FAN));
    ASSERT_EQ(p[0].vertices.size(), 7u);  // centre, start, four corners, end
    // The destination's pixels 0 to 20 have their middle at 10 and their outer edges at -0.5 and
    // 20.5; the points after the centre lie on those edges.
    EXPECT_EQ(p[0].vertices[0], std::make_pair(10.0f, 10.0f));
    EXPECT_EQ(p[0].vertices[1], std::make_pair(10.5f, 20.5f));
    EXPECT_EQ(p[0].vertices[2], std::make_pair(-0.5f, 20.5f));
    EXPECT_EQ(p[0].vertices[4], std::make_pair(-0.5f, -0.5f));
    EXPECT_NEAR(p[0].vertices[6].first, 9.5f, 1e-4);
    EXPECT_EQ(p[0].vertices[6].second, -0.5f);
    // The two angles point the same way, as in the empty sweep above, but a difference of a full
    // turn has to draw the whole picture.
    drawer.StretchBltArc(d, b, YRect{0, 0, 9, 9}, 0.0, 2 * M_PI, 255, BlendMode::AlphaBlend);
    p = Take();
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].vertices.size(), 10u);  // every corner but the closing one, then the start again
}

TEST_F(OpenGLShapesTest, LineRunsShadeAndKeepTheirFirstWidth)
{
    // The first point opens the run and sets the width from its pen. OpenGL refuses a width change
    // between glBegin and glEnd, so the third pen's width of 1 has no effect, while its colour can
    // still be given for its own vertex.
    drawer.LineTo(YPoint{0, 0}, YPen{0xFFFF0000, 3, BlendMode::AlphaBlend});
    drawer.LineTo(YPoint{10, 0}, YPen{0xFFFF0000, 3, BlendMode::AlphaBlend});
    drawer.LineTo(YPoint{10, 10}, YPen{0xFF0000FF, 1, BlendMode::AlphaBlend});
    drawer.EndLineTo();
    // Read before Take, which empties the record.
    EXPECT_EQ(gl.Count("LineWidth"), 1);
    EXPECT_EQ(gl.Of("LineWidth")[0].args[0], 3);
    const auto p = Take();
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].mode, GLenum(GL_LINE_STRIP));
    EXPECT_EQ(p[0].vertices.size(), 3u);
    // With no run open, ending one must not send a stray glEnd.
    drawer.EndLineTo();
    EXPECT_TRUE(gl.calls.empty());
}

TEST_F(OpenGLShapesTest, RectanglesOrderTheirCorners)
{
    // Both corners are swapped on both axes; the drawer puts them in order and writes them back
    // through the reference.
    YRect r{10, 10, 5, 5};
    drawer.Rectangle(r, 0xFF000000, BlendMode::AlphaBlend);
    EXPECT_EQ(r, (YRect{5, 5, 10, 10}));
    auto p = Take();
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].mode, GLenum(GL_LINE_LOOP));
    // An outline runs through the pixel centres, so its corners are whole numbers. The filled
    // rectangle below covers whole pixels instead, so 1 to 3 becomes 0.5 to 3.5.
    EXPECT_EQ(p[0].vertices, (std::vector<std::pair<float, float>>{{5, 5}, {10, 5}, {10, 10}, {5, 10}}));
    YRect f{3, 4, 1, 2};
    drawer.FillRectangle(f, 0xFF000000, BlendMode::AlphaBlend);
    EXPECT_EQ(f, (YRect{1, 2, 3, 4}));
    p = Take();
    EXPECT_EQ(p[0].vertices,
              (std::vector<std::pair<float, float>>{{0.5f, 1.5f}, {3.5f, 1.5f}, {3.5f, 4.5f}, {0.5f, 4.5f}}));
}

TEST_F(OpenGLShapesTest, VertexCountsOfRoundedShapesAndCircles)
{
    // The 20 vertices are 5 for each corner at radius 3, and the 48 below are 12 for each corner
    // at radius 10, even though that radius is larger than the 5 x 5 rectangle.
    drawer.RoundRectangle(YRect{0, 0, 20, 20}, 3, 0xFF000000, BlendMode::AlphaBlend);
    auto p = Take();
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].vertices.size(), 20u);
    drawer.RoundRectangle(YRect{0, 0, 4, 4}, 10, 0xFF000000, BlendMode::AlphaBlend);  // not reduced
    EXPECT_EQ(Take()[0].vertices.size(), 48u);
    // Radius 0 leaves the four plain corners.
    drawer.RoundRectangle(YRect{0, 0, 20, 20}, 0, 0xFF000000, BlendMode::AlphaBlend);
    EXPECT_EQ(Take()[0].vertices.size(), 4u);

    YRect big{0, 0, 300, 300};
    // A radius of 65 is drawn as a single strip rather than from corner masks as in the next test.
    // Its 264 vertices are 4 x (65 + 1).
    drawer.FillRoundRectangle(big, 65, 0xFF000000, BlendMode::AlphaBlend);
    p = Take();
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].mode, GLenum(GL_TRIANGLE_STRIP));
    EXPECT_EQ(p[0].vertices.size(), 264u);

    // A large disc is a solid polygon of radius 99.5 with 4 x (100 + 1) = 404 vertices, then a rim
    // of 405 pairs, the last pair closing the ring. Within a pair the alpha goes from 255 to 0,
    // which softens the edge.
    drawer.FillCircle(YPoint{200, 200}, 100, 0xFF000000, BlendMode::AlphaBlend);
    p = Take();
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0].mode, GLenum(GL_POLYGON));
    EXPECT_EQ(p[0].vertices.size(), 404u);
    EXPECT_NEAR(p[0].vertices[0].second, 200 - 99.5, 1e-4);
    EXPECT_EQ(p[1].vertices.size(), 810u);
    ASSERT_EQ(p[1].colors.size(), 4u * 810u);
    // Colours are stored as four bytes per vertex, so bytes 3 and 7 are the alphas of the first
    // two vertices.
    EXPECT_EQ(p[1].colors[3], 255);
    EXPECT_EQ(p[1].colors[7], 0);

    drawer.Circle(YPoint{50, 50}, 1, 0xFF000000, BlendMode::AlphaBlend);
    p = Take();
    ASSERT_EQ(p[0].vertices.size(), 8u);
    // Vertices start at the top and go clockwise on screen. With 8 of them the step is an eighth
    // of a turn, so the second lies near (50.707, 49.293).
    EXPECT_NEAR(p[0].vertices[1].first, 50 + std::sin(M_PI / 4), 1e-5);
    EXPECT_NEAR(p[0].vertices[1].second, 50 - std::cos(M_PI / 4), 1e-5);
}

TEST_F(OpenGLShapesTest, SmallRoundedRectanglesAndDiscsUseTheirMasks)
{
    // The radius of 10 is cut to 2, half of bottom minus top (5 / 2) rounded down. The mask for a
    // radius sits at index radius - 1, and a corner mask is twice the radius wide, hence 4 at
    // index 1.
    YRect r{0, 0, 9, 5};
    drawer.FillRoundRectangle(r, 10, 0xFF000000, BlendMode::AlphaBlend);
    EXPECT_EQ(drawer.roundCornerBank[1].width, 4);
    auto p = Take();
    ASSERT_EQ(p.size(), 7u);  // four corners, three bands
    // The top band covers columns 2 to 7 of rows 0 and 1, between the corners; the last band
    // covers rows 2 and 3 at full width.
    EXPECT_EQ(p[4].vertices[0], std::make_pair(1.5f, -0.5f));
    EXPECT_EQ(p[4].vertices[2], std::make_pair(7.5f, 1.5f));
    EXPECT_EQ(p[6].vertices[0], std::make_pair(-0.5f, 1.5f));
    EXPECT_EQ(p[6].vertices[2], std::make_pair(9.5f, 3.5f));

    drawer.FillCircle(YPoint{50, 50}, 1, 0xFF000000, BlendMode::AlphaBlend);
    // A disc mask has a middle pixel, so its width is 2 x 1 + 1 = 3, and its quad starts at 50 - 1
    // - 0.5.
    ASSERT_EQ(drawer.circleBank[0].width, 3);
    p = Take();
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].vertices[0], std::make_pair(48.5f, 48.5f));
    // Radius 0 has no mask and becomes a single point.
    drawer.FillCircle(YPoint{50, 50}, 0, 0xFF000000, BlendMode::AlphaBlend);
    p = Take();
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].mode, GLenum(GL_POINTS));
}

TEST(OpenGLDiscMasks, EveryRadiusIsSymmetricAndSolidInside)
{
    for (int32_t r = 1; r <= 64; ++r) {
        YAlphaMask disc;
        disc.SetSize(2 * r + 1, 2 * r + 1);
        disc.Fill(0);
        disc.FillDisc(YPoint{r, r}, r, 255);
        EXPECT_EQ(disc.At(r, r), 255) << r;
        for (int32_t y = 0; y <= 2 * r; ++y)
            for (int32_t x = 0; x <= 2 * r; ++x) {
                ASSERT_EQ(disc.At(x, y), disc.At(2 * r - x, y)) << r;
                ASSERT_EQ(disc.At(x, y), disc.At(x, 2 * r - y)) << r;
                const double d = std::hypot(x - r, y - r);
                // Pixels at least one inside the radius must be solid, and those more than one
                // outside must be empty. The ring between is left free here, since that is where
                // the edge is softened.
                if (d <= r - 1) {
                    ASSERT_EQ(disc.At(x, y), 255) << r << " " << x << " " << y;
                }
                if (d > r + 1) {
                    ASSERT_EQ(disc.At(x, y), 0) << r;
                }
            }
        if (r == 1) {
            // The corner pixel is 1.414 from the centre, between the solid and the empty range, so
            // it is only partly covered; 255 x (2 - 1.414) comes to 149.
            EXPECT_EQ(disc.At(0, 0), 149);
            EXPECT_EQ(disc.At(1, 0), 255);
        }
        YAlphaMask corner;
        // The corner mask has an even side and no middle pixel. Its four quarters meet directly,
        // so it is compared with itself turned by half a turn.
        corner.SetSize(2 * r, 2 * r);
        corner.Fill(0);
        corner.FillRoundRect(YRect{0, 0, 2 * r - 1, 2 * r - 1}, r, 255);
        for (int32_t y = 0; y < 2 * r; ++y)
            for (int32_t x = 0; x < 2 * r; ++x)
                ASSERT_EQ(corner.At(x, y), corner.At(2 * r - 1 - x, 2 * r - 1 - y)) << r;
        // The disc reaches all four edges of its mask.
        EXPECT_GT(corner.At(r, 0), 0) << r;
        // Only the top and left edges are read; the half-turn symmetry just checked carries the
        // result to the bottom and right.
        EXPECT_GT(corner.At(0, r), 0) << r;
        EXPECT_TRUE(corner.IsModified());
    }
}

TEST_F(OpenGLShapesTest, TrianglesMoveTheirVerticesOutByHalfAPixel)
{
    // Each vertex moves half a pixel along both of its edges, away from the other two vertices. At
    // (10, 0) the directions are (1, 0) and (0.707, -0.707), and half their sum is (0.854,
    // -0.354).
    drawer.FillTriangle(YPoint{0, 0}, YPoint{10, 0}, YPoint{0, 10}, 0xFF000000, BlendMode::AlphaBlend);
    const auto p = Take();
    ASSERT_EQ(p.size(), 1u);
    ASSERT_EQ(p[0].vertices.size(), 3u);
    EXPECT_NEAR(p[0].vertices[0].first, -0.5, 1e-3);
    EXPECT_NEAR(p[0].vertices[0].second, -0.5, 1e-3);
    EXPECT_NEAR(p[0].vertices[1].first, 10.854, 1e-3);
    EXPECT_NEAR(p[0].vertices[1].second, -0.354, 1e-3);
    EXPECT_NEAR(p[0].vertices[2].first, -0.354, 1e-3);
    EXPECT_NEAR(p[0].vertices[2].second, 10.854, 1e-3);
}

TEST_F(OpenGLShapesTest, ConvexPolygonsAreOnePolygonOthersAreTessellated)
{
    YPointArray square;
    for (YPoint q : {YPoint{0, 0}, YPoint{10, 0}, YPoint{10, 10}, YPoint{0, 10}})
        square.Add(q);
    // The offset is added to the vertices as they are sent, so the first one arrives at (5, 5).
    // The count check makes sure no closing point was added to the caller's array.
    drawer.FillPolygon(square, 0xFF000000, BlendMode::AlphaBlend, YPoint{5, 5});
    auto p = Take();
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].mode, GLenum(GL_POLYGON));
    EXPECT_EQ(p[0].vertices[0], std::make_pair(5.0f, 5.0f));
    EXPECT_EQ(square.count, 4);

    YPointDArray arrow;  // concave: a notch in the top edge
    for (YPointD q : {YPointD{0, 0}, YPointD{5, 5}, YPointD{10, 0}, YPointD{10, 10}, YPointD{0, 10}})
        arrow.Add(q);
    // GL_POLYGON is only defined for convex outlines, so the notch forces a split into separate
    // triangles.
    drawer.FillPolygon(arrow, 0xFF000000, BlendMode::AlphaBlend, YPoint{0, 0});
    p = Take();
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].mode, GLenum(GL_TRIANGLES));
    EXPECT_EQ(p[0].vertices.size(), 9u);  // three triangles cover five corners

    YPointDArray star;  // a pentagram turns one way but winds twice: non-zero fills its centre
    for (int i = 0; i < 5; ++i) {
        // Each step is 144 degrees, so five steps make two full turns. All the corners bend the
        // same way, so a test of the bends alone would take the star for convex.
        const double a = i * 4 * M_PI / 5;
        star.Add(YPointD{50 + 40 * std::sin(a), 50 - 40 * std::cos(a)});
    }
    drawer.FillPolygon(star, 0xFF000000, BlendMode::AlphaBlend, YPoint{0, 0});
    p = Take();
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].mode, GLenum(GL_TRIANGLES));
    double area = 0;
    // Three vertices make one triangle, and half the cross product of two sides is its area.
    for (size_t i = 0; i + 2 < p[0].vertices.size(); i += 3) {
        const auto& a = p[0].vertices[i];
        const auto& b = p[0].vertices[i + 1];
        const auto& c = p[0].vertices[i + 2];
        area +=
            std::fabs((b.first - a.first) * (c.second - a.second) - (c.first - a.first) * (b.second - a.second)) / 2;
    }
    // The whole star covers about 1796 and its five points alone about 1241, so 1500 tells a
    // filled centre from an empty one.
    EXPECT_GT(area, 1500);  // the whole star with its pentagon, not only the five points
}

TEST_F(OpenGLShapesTest, PolyLinesAndGraphsDrawFromTwoPoints)
{
    // A single point makes no line and no area, and all five calls must accept it and draw
    // nothing.
    YPointDArray one;
    one.Add(YPointD{1, 1});
    YPointArray ione;
    ione.Add(YPoint{1, 1});
    drawer.PolyLine(ione, YPen{0xFF000000, 1, BlendMode::AlphaBlend}, YPoint{0, 0});
    drawer.PolyLineF(one, YPen{0xFF000000, 1, BlendMode::AlphaBlend}, YPoint{0, 0});
    drawer.PaintHorizontalPolyLine(one, YPen{0xFF000000, 3, BlendMode::AlphaBlend}, YPoint{0, 0});
    TwoColorSource colors(0xFFFF0000, 0xFF0000FF);
    drawer.PaintHorizontalGraph(one, 50, colors, BlendMode::AlphaBlend, YPoint{0, 0});
    drawer.PaintHorizontalIntervalGraph(one, one, 0xFF000000, BlendMode::AlphaBlend, YPoint{0, 0});
    EXPECT_TRUE(Take().empty());

    YPointDArray two;
    two.Add(YPointD{0, 10});
    two.Add(YPointD{20, 10});
    drawer.PolyLineF(two, YPen{0xFF000000, 2, BlendMode::AlphaBlend}, YPoint{0, 0});
    auto p = Take();
    ASSERT_EQ(p.size(), 3u);  // two fringes and the core
    // A pen of width 2 on the line y = 10 gets a core from 9.5 to 10.5 and fringes that reach to
    // 11.5, one pixel further out.
    EXPECT_FLOAT_EQ(p[2].vertices[0].second, 10.5f);
    EXPECT_FLOAT_EQ(p[2].vertices[1].second, 9.5f);
    EXPECT_FLOAT_EQ(p[0].vertices[0].second, 11.5f);

    // The strip takes a curve point and then the point below it on the baseline at y = 50, so two
    // points give four vertices.
    drawer.PaintHorizontalGraph(two, 50, colors, BlendMode::AlphaBlend, YPoint{0, 0});
    p = Take();
    ASSERT_EQ(p.size(), 1u);
    ASSERT_EQ(p[0].vertices.size(), 4u);
    EXPECT_EQ(p[0].vertices[1], std::make_pair(0.0f, 50.0f));
    // Curve vertices take the first colour, baseline vertices the second.
    EXPECT_EQ(std::vector<uint8_t>(p[0].colors.begin(), p[0].colors.begin() + 8),
              (std::vector<uint8_t>{255, 0, 0, 255, 0, 0, 255, 255}));
    // Both curves are the same here; a band of no height is still sent.
    drawer.PaintHorizontalIntervalGraph(two, two, 0xFF000000, BlendMode::AlphaBlend, YPoint{0, 0});
    EXPECT_EQ(Take()[0].vertices.size(), 4u);
}

TEST_F(OpenGLShapesTest, SetPixelBlendsWhateverTheLastFunction)
{
    // Copy is set first so that a pixel drawn without choosing its own function would overwrite
    // what lies beneath it, although its alpha is only 0x80.
    drawer.SetGLBlendFunction(BlendMode::Copy);
    gl.calls.clear();
    drawer.SetPixel(YPoint{3, 4}, 0x80FFFFFF);
    const auto blend = gl.Of("BlendFunc");
    ASSERT_EQ(blend.size(), 1u);
    EXPECT_EQ(blend[0].args, (std::vector<double>{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}));
}

TEST_F(OpenGLShapesTest, HugeRadiiStayBounded)
{
    // A vertex count that grew with the radius would overflow here, and the full-range rectangle's
    // width does not fit in 32 bits either.
    drawer.Circle(YPoint{0, 0}, INT32_MAX, 0xFF000000, BlendMode::AlphaBlend);
    drawer.FillCircle(YPoint{0, 0}, INT32_MAX, 0xFF000000, BlendMode::AlphaBlend);
    YRect r{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
    drawer.FillRoundRectangle(r, INT32_MAX, 0xFF000000, BlendMode::AlphaBlend);
    drawer.RoundRectangle(r, INT32_MAX, 0xFF000000, BlendMode::AlphaBlend);
    for (const GlPrimitive& p : Take())
        EXPECT_LE(p.vertices.size(), 8u * (1u << 15) + 10u);
}
