// The spotlight painted into bitmaps: compared with goldens (testdata/golden/windows/tour-*.png)
// and checked pixel by pixel for the rules a golden alone would not name.

#include "windows/tour/TourSpotlight.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/bitmaps/YBitmap.h"
#include "graphics/software/YDrawerToYBitmap.h"
#include "graphics/testsupport/GoldenImages.h"

namespace {

constexpr YColor Background = 0xFFE0E8F0u;
constexpr YColor Border = 0xFF2080FFu;

// A software drawer whose style colour 2 is the border colour.
class BorderColorDrawer : public YDrawerToYBitmap {
public:
    explicit BorderColorDrawer(YBitmap* target) : YDrawerToYBitmap(target) {}
    YColor GetColor(StyleColor index) override { return index == StyleColor::Red ? Border : 0xFF000000u; }
};

// The background under the dark colour.
YColor Darkened()
{
    YBitmap one(1, 1);
    one.At(0, 0) = Background;
    BorderColorDrawer drawer(&one);
    YRect r{0, 0, 0, 0};
    drawer.FillRectangle(r, SpotlightDarkColor, BlendMode::AlphaBlend);
    return one.At(0, 0);
}

struct Painted {
    YBitmap bitmap;
    Painted(int32_t width, int32_t height, const std::vector<YRect>& holes, const SpotlightMetrics& metrics,
            YRect update = NoRect)
        : bitmap(width, height)
    {
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                bitmap.At(x, y) = Background;
        if (update.IsEmpty())
            update = YRect{0, 0, width - 1, height - 1};
        BorderColorDrawer drawer(&bitmap);
        PaintOverlay(holes, metrics, drawer, update);
    }
    YColor At(int32_t x, int32_t y) const { return bitmap.At(x, y); }
};

void Golden(const Painted& painted, const std::string& name)
{
    testsupport::CompareWithGolden(painted.bitmap, "windows", "tour-" + name);
}

bool Inside(const YRect& r, int32_t x, int32_t y)
{
    return x >= r.x0 && x <= r.x1 && y >= r.y0 && y <= r.y1;
}

TEST(TourSpotlight, WithoutHolesTheWholeUpdateRectangleIsDarkened)
{
    const Painted painted(40, 30, {}, SpotlightMetrics{});
    const YColor dark = Darkened();
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 40; ++x)
            ASSERT_EQ(painted.At(x, y), dark) << x << "," << y;
}

TEST(TourSpotlight, OneHoleIsFramedWithRoundedCornersAtEachScale)
{
    struct Case {
        const char* name;
        SpotlightMetrics metrics;
    };
    for (const Case& c : {Case{"one-hole-1x", {2, 8}}, Case{"one-hole-2x", {4, 16}}}) {
        SCOPED_TRACE(c.name);
        const YRect hole{10, 8, 69, 47};
        const Painted painted(80, 56, {hole}, c.metrics);
        Golden(painted, c.name);
        const YColor dark = Darkened();
        // The corner pixel lies outside the circle; the middle of each edge is border; the
        // inside and the outside are untouched and dark.
        EXPECT_EQ(painted.At(hole.x0, hole.y0), dark);
        EXPECT_EQ(painted.At(hole.x1, hole.y1), dark);
        EXPECT_EQ(painted.At(40, hole.y0), Border);
        EXPECT_EQ(painted.At(40, hole.y0 + c.metrics.borderWidth - 1), Border);
        EXPECT_EQ(painted.At(40, hole.y0 + c.metrics.borderWidth), Background);
        EXPECT_EQ(painted.At(hole.x0, 28), Border);
        EXPECT_EQ(painted.At(40, 28), Background);
        EXPECT_EQ(painted.At(hole.x0 - 1, 28), dark);
    }
}

TEST(TourSpotlight, TwoOverlappingHolesAreLitAsOneAreaAtEachScale)
{
    struct Case {
        const char* name;
        SpotlightMetrics metrics;
    };
    for (const Case& c : {Case{"overlapping-1x", {2, 8}}, Case{"overlapping-2x", {4, 16}}}) {
        SCOPED_TRACE(c.name);
        const std::vector<YRect> holes{{8, 8, 59, 39}, {40, 24, 91, 63}};
        const Painted painted(100, 72, holes, c.metrics);
        Golden(painted, c.name);
        const int32_t bw = c.metrics.borderWidth;
        // No border and no dark pixel of one hole inside the other's lit inside.
        for (size_t i = 0; i < holes.size(); ++i) {
            const YRect& other = holes[1 - i];
            const YRect inner{other.x0 + bw, other.y0 + bw, other.x1 - bw, other.y1 - bw};
            const YRect shared = IntersectRect(inner, holes[i]);
            ASSERT_FALSE(shared.IsEmpty());
            for (int32_t y = shared.y0; y <= shared.y1; ++y)
                for (int32_t x = shared.x0; x <= shared.x1; ++x)
                    ASSERT_EQ(painted.At(x, y), Background) << x << "," << y;
        }
        // The outline of the union is framed, also in the square where the two edges cross.
        EXPECT_EQ(painted.At(59 + 1, 24 - 1), Darkened());
        EXPECT_EQ(painted.At(59 - bw + 1, 16), Border);
        EXPECT_EQ(painted.At(59, 24), Border);
        EXPECT_EQ(painted.At(45, 39 + 1), Background);
    }
}

TEST(TourSpotlight, ASixPixelHoleHasCornersOfRadiusThree)
{
    EXPECT_EQ(SpotlightCornerRadius(YRect{0, 0, 5, 29}, 8), 3);
    EXPECT_EQ(SpotlightCornerRadius(YRect{0, 0, 5, 29}, 2), 2);
    EXPECT_EQ(SpotlightCornerRadius(YRect{0, 0, 0, 0}, 8), 0);
    const YRect hole{4, 4, 9, 33};
    const Painted painted(14, 38, {hole}, SpotlightMetrics{2, 8});
    Golden(painted, "six-pixels");
    const YColor dark = Darkened();
    // Radius 3, border 2: rows from the outer edge have 1, 0, 0 dark pixels.
    EXPECT_EQ(painted.At(4, 4), dark);
    EXPECT_EQ(painted.At(5, 4), Border);
    EXPECT_EQ(painted.At(4, 5), Border);
    EXPECT_EQ(painted.At(9, 33), dark);
    EXPECT_EQ(painted.At(6, 18), Background);
    EXPECT_EQ(painted.At(7, 18), Background);
}

TEST(TourSpotlight, ACornerInsideAnotherHoleIsSquare)
{
    // The second hole's top-left corner (42, 20) lies inside the first hole, on its right border;
    // the first hole's bottom-right corner (43, 35) lies inside the second.
    const std::vector<YRect> holes{{4, 4, 43, 35}, {42, 20, 85, 51}};
    const Painted painted(90, 56, holes, SpotlightMetrics{2, 8});
    Golden(painted, "square-corner");
    const YColor dark = Darkened();
    // Free corners are round: their corner pixel is dark.
    EXPECT_EQ(painted.At(4, 4), dark);
    EXPECT_EQ(painted.At(85, 51), dark);
    EXPECT_EQ(painted.At(42, 51), dark);
    // A square corner's border runs to the corner: just outside the first hole the second hole's
    // top border starts at once, where a round corner would leave dark pixels.
    EXPECT_EQ(painted.At(44, 20), Border);
    EXPECT_EQ(painted.At(44, 21), Border);
    EXPECT_EQ(painted.At(43, 35), Border);
    EXPECT_EQ(painted.At(40, 35), Border);
}

TEST(TourSpotlight, NothingOutsideTheUpdateRectangleChanges)
{
    const std::vector<YRect> holes{{8, 8, 59, 39}, {40, 24, 91, 63}};
    const YRect update{30, 12, 70, 50};
    const Painted whole(100, 72, holes, SpotlightMetrics{2, 8});
    const Painted part(100, 72, holes, SpotlightMetrics{2, 8}, update);
    Golden(part, "update-rectangle");
    for (int32_t y = 0; y < 72; ++y)
        for (int32_t x = 0; x < 100; ++x) {
            const YColor want = Inside(update, x, y) ? whole.At(x, y) : Background;
            ASSERT_EQ(part.At(x, y), want) << x << "," << y;
        }
    // A hole outside the update rectangle frames nothing and changes nothing.
    const Painted away(100, 72, {{70, 50, 95, 68}}, SpotlightMetrics{2, 8}, YRect{0, 0, 40, 30});
    for (int32_t y = 31; y < 72; ++y)
        for (int32_t x = 41; x < 100; ++x)
            ASSERT_EQ(away.At(x, y), Background);
}

TEST(TourSpotlight, FillRectMinusHolesSkipsTheNamedEntryAndEmptyEntries)
{
    YBitmap bitmap(20, 10);
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 20; ++x)
            bitmap.At(x, y) = 0;
    BorderColorDrawer drawer(&bitmap);
    const std::vector<YRect> list{{2, 2, 5, 5}, NoRect, {10, 0, 12, 9}};
    FillRectMinusHoles(YRect{0, 0, 19, 9}, list, 0, 0, 0xFFFFFFFFu, YRect{0, 0, 19, 9}, drawer);
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 20; ++x)
            EXPECT_EQ(bitmap.At(x, y) != 0, !(x >= 10 && x <= 12)) << x << "," << y;
}

}  // namespace
