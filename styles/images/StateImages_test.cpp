/*
 * Checks how state image sets are read, chosen, painted, turned, cached and judged for inversion.
 * Elements built from attribute lists go through StateImageSet::Read or ReadImageRecord with a
 * FakeImageStyle, which serves bitmaps by id and sets the metric scale; some tests fill the
 * records by hand instead. Painting goes to a RecordingDrawer, whose logged calls tell which
 * bitmap and which source rows were used, while the corner test paints into a real YBitmap and
 * counts pixels. Rectangles include their right and bottom edges, so a right edge of 39 from 0
 * means 40 pixels.
 */
#include "styles/images/StateImages.h"

#include "controls/TestStyle.h"
#include "controls/YControl.h"
#include "core/KeywordSwitch.h"
#include "graphics/drawing/RecordingDrawer.h"
#include "graphics/drawing/StyleVocabulary.h"
#include "graphics/software/YDrawerToYBitmap.h"
#include "styles/images/StyleImageTestHelpers.h"
#include "text/Colours.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The drawing calls, without the clip changes around them.
std::vector<RecordingDrawer::Call> Draws(const RecordingDrawer& drawer)
{
    // SetClip calls would hide that nothing was painted, so the tests for emptiness and for the
    // first draw use this filtered list. It is a copy and stays valid after drawer.calls is
    // cleared.
    std::vector<RecordingDrawer::Call> draws;
    for (const auto& call : drawer.calls)
        if (call.op != "SetClip")
            draws.push_back(call);
    return draws;
}

TEST(StateImageSetTest, ReadsStatesAlphasAndBorders)
{
    FakeImageStyle style;
    style.metricScale = 1.5;
    style.bitmaps["b"] = Solid(8, 8, 0xFF102030);

    // The names are in mixed case on purpose: "Clickedalpha" and the child "CLICKED" below must
    // still reach the pressed state.
    auto set = MakeElement("button", {{"Clickedalpha", "300"}, {"borderx", "4"}, {"Oversampling", "2"}});
    AddImage(*AddChild(*set, "normal", {}), {{"id", "b"}, {"Oversampling", "2"}});
    AddChild(*set, "CLICKED", {});
    StateImageSet images;
    images.Read(*set, style, ResampleOversampled);
    // An alpha keeps only its low eight bits: 300 - 256 = 44.
    EXPECT_EQ(images.alphas[StatePressed], 44);
    EXPECT_EQ(images.alphas[StateNormal], 255);
    EXPECT_EQ(images.borderX, 3);  // 1.5 * 4 = 6, over the oversampling 2
    // No "bordery" is given, so the 2 in this sum is the default border, and the half left by 3 /
    // 2 is dropped.
    EXPECT_EQ(images.borderY, 1);  // 1.5 * 2 = 3, over 2
    EXPECT_EQ(images.images[StateNormal].defined, 1);
    // The "CLICKED" child has no attributes and no layers; being there is enough to define the
    // state.
    EXPECT_EQ(images.images[StatePressed].defined, 1);
    EXPECT_EQ(images.images[StatePressed].layout.oversampling, 1);  // never inherited
    EXPECT_EQ(images.images[StateFocused].defined, 0);
    ASSERT_EQ(images.images[StateNormal].layers.size(), 1u);
    EXPECT_EQ(images.images[StateNormal].layers[0]->bitmap.width, 6);  // 8 / 2, scaled by 1.5

    // Without oversampling the borders stay as read; without "normal" the set's own attributes
    // still give a normal state.
    auto plain = MakeElement("button", {{"borderx", "4"}, {"color", "FF0000"}});
    StateImageSet other;
    other.Read(*plain, style, ResampleOversampled);
    // The metric scale is still 1.5 here, yet the border is 4 and not 6: without oversampling the
    // reader does not scale it.
    EXPECT_EQ(other.borderX, 4);
    EXPECT_EQ(other.images[StateNormal].defined, 1);
    // Six hex digits carry no alpha, and the colour comes out opaque.
    EXPECT_EQ(other.images[StateNormal].shape.color, 0xFFFF0000u);
    EXPECT_EQ(other.images[StateNormal].naturalWidth, 1);
}

TEST(StateImageSetTest, ChoosesRecordsAlongTheFallbacksWithTheRealStatesAlpha)
{
    StateImageSet images;
    // The alphas are 10 plus the state's index, so the number returned names the state that was
    // really asked for, even where the record is borrowed from another state. An alpha of 12 with
    // the normal record means index 2 fell back to normal.
    for (int32_t i = 0; i < StateCount; ++i)
        images.alphas[i] = static_cast<uint8_t>(10 + i);
    images.images[StateNormal].defined = 1;
    images.images[StateFocused].defined = 1;
    images.images[StatePressed].defined = 1;

    struct Case {
        uint8_t state;
        int32_t record;
        uint8_t alpha;
    };
    const uint8_t E = DrawState(DrawStateFlag::Enabled), F = DrawState(DrawStateFlag::Focused),
                  H = DrawState(DrawStateFlag::Highlighted), P = DrawState(DrawStateFlag::Pressed);
    const Case cases[] = {
        {0, StateNormal, 16},  // disabled, no disabled record
        {E, StateNormal, 10},
        {uint8_t(E | H), StateNormal, 12},  // highlighted not defined
        {uint8_t(E | F | H), StateFocused, 13},
        {uint8_t(E | P | H), StatePressed, 15},
        {uint8_t(E | P), StatePressed, 14},
    };
    for (const Case& c : cases) {
        // Starts at 0, outside the range set above, so a Choose that left alpha alone would fail.
        uint8_t alpha = 0;
        const ImageRecord& chosen = images.Choose(c.state, alpha);
        // Addresses are compared because the records are otherwise alike. The state is printed as
        // int, since a uint8_t would be streamed as a character.
        EXPECT_EQ(&chosen, &images.images[c.record]) << int(c.state);
        EXPECT_EQ(alpha, c.alpha) << int(c.state);
    }
    // With the pressed record gone the choice moves on to the focused one. The alpha stays 15,
    // that of pressed and highlighted, and the focus flag has no say in it.
    images.images[StatePressed].defined = 0;
    uint8_t alpha = 0;
    EXPECT_EQ(&images.Choose(E | F | H | P, alpha), &images.images[StateFocused]);
    EXPECT_EQ(alpha, 15);
}

TEST(ImageRecordPaintTest, FirstFittingLayerInDocumentOrder)
{
    FakeImageStyle style;
    style.bitmaps["a"] = Solid(4, 4, 0xFFFF0000);
    style.bitmaps["b"] = Solid(4, 4, 0xFF00FF00);
    auto state = MakeElement("normal", {});
    AddImage(*state, {{"id", "a"}, {"minw", "40"}});
    AddImage(*state, {{"id", "b"}, {"minw", "0"}});
    ImageRecord record;
    ReadImageRecord(record, *state, style, ImageRecord{}, ResampleOversampled);
    // The drawer logs the address of the bitmap it was given, so these pointers tell which layer
    // was painted. They hold as long as the record keeps its layers.
    const YBitmap* wide = &record.layers[0]->bitmap;
    const YBitmap* narrow = &record.layers[1]->bitmap;

    RecordingDrawer drawer;
    // 0 to 39 is 40 pixels wide, exactly the minimum of layer "a", so the limit itself still fits.
    // One pixel less, below, passes on to "b".
    PaintImageRecord(record, 0, drawer, YRect{0, 0, 39, 9}, 255, LayerDrawing::Layout);
    ASSERT_FALSE(Draws(drawer).empty());
    EXPECT_EQ(Draws(drawer)[0].object, wide);
    drawer.calls.clear();
    PaintImageRecord(record, 0, drawer, YRect{0, 0, 38, 9}, 255, LayerDrawing::Layout);
    ASSERT_FALSE(Draws(drawer).empty());
    EXPECT_EQ(Draws(drawer)[0].object, narrow);

    // The other order: the layer of minimum 0 comes first and serves every rectangle.
    auto reversed = MakeElement("normal", {});
    AddImage(*reversed, {{"id", "b"}, {"minw", "0"}});
    AddImage(*reversed, {{"id", "a"}, {"minw", "40"}});
    ImageRecord first;
    ReadImageRecord(first, *reversed, style, ImageRecord{}, ResampleOversampled);
    // Widths of 1, 39, 40 and 401. The last two would also suit the layer with minimum 40, but the
    // search stops at the first layer that fits.
    for (int32_t right : {0, 38, 39, 400}) {
        drawer.calls.clear();
        PaintImageRecord(first, 0, drawer, YRect{0, 0, right, 9}, 255, LayerDrawing::Layout);
        ASSERT_FALSE(Draws(drawer).empty()) << right;
        EXPECT_EQ(Draws(drawer)[0].object, &first.layers[0]->bitmap) << right;
    }
}

TEST(ImageRecordPaintTest, FrameStripsAndTheirBadNumbers)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        int32_t width, height;
        double value;
        int32_t sourceTop;  // -1: nothing drawn
    };
    // A 32 x 320 bitmap is a column of ten square frames, numbered 0 to 9. The value picks frame
    // round(value * 9), and the source starts at frame * 32: 0.6 * 9 = 5.4 gives frame 5 and row
    // 160. Values beyond the range end at the first or last frame, and NaN gives frame 0.
    const Case cases[] = {
        {32, 320, 0.5, 128},  // 4.5 rounds to the even frame 4
        {32, 320, 0.6, 160}, {32, 320, 1.0, 288},   {32, 320, nan, 0}, {32, 320, inf, 288},
        {32, 320, -inf, 0},  {32, 320, 1e300, 288}, {32, 16, 1.0, 0},  // wider than high: one frame
        {0, 16, 0.5, -1},                                              // no width: nothing
    };
    for (const Case& c : cases) {
        ImageRecord record;
        record.layers.push_back(std::make_unique<LayerRecord>());
        // The case of width 0 keeps the bitmap as constructed, so painting meets a layer with no
        // pixels.
        if (c.width > 0)
            record.layers[0]->bitmap.SetSize(c.width, c.height);
        double value = c.value;
        // The record holds a pointer to the number, not the number, so the local must live until
        // painting is done.
        record.value = &value;
        RecordingDrawer drawer;
        PaintImageRecord(record, 0, drawer, YRect{0, 0, 39, 39}, 255, LayerDrawing::Layout);
        const auto draws = Draws(drawer);
        if (c.sourceTop < 0) {
            EXPECT_TRUE(draws.empty());
            continue;
        }
        ASSERT_FALSE(draws.empty()) << c.value;
        EXPECT_EQ(draws[0].source.y0, c.sourceTop) << c.value;
        // The bottom row is inclusive. For the 32 x 16 bitmap a full square frame would end at row
        // 31, so it has to be cut to row 15.
        EXPECT_LE(draws[0].source.y1, c.height - 1) << c.value;
    }

    // An arc over the whole range is a plain stretched frame.
    ImageRecord arc;
    arc.layers.push_back(std::make_unique<LayerRecord>());
    arc.layers[0]->bitmap.SetSize(32, 320);
    double start = 0, end = 1;
    arc.value = &end;
    arc.startValue = &start;
    arc.arc = 1;
    RecordingDrawer drawer;
    PaintImageRecord(arc, 0, drawer, YRect{0, 0, 31, 31}, 255, LayerDrawing::Layout);
    EXPECT_EQ(drawer.Count("StretchBlt"), 1);
    // Changing the number behind the pointer is enough; the next painting reads it afresh. The log
    // is not cleared in between, but the two paintings are counted under different operations.
    end = 0.5;
    PaintImageRecord(arc, 0, drawer, YRect{0, 0, 31, 31}, 255, LayerDrawing::Layout);
    EXPECT_EQ(drawer.Count("StretchBltArc"), 1);
}

TEST(ImageRecordPaintTest, ShapeColoursGradientAndAlphas)
{
    // The strongest channel moves by the amount and the others keep their ratio to it, rounded
    // down: 96 + 16 = 112, 64 * 112 / 96 = 74, 32 * 112 / 96 = 37.
    EXPECT_EQ(GradientEndColor(MakeColor(255, 32, 64, 96), 16), MakeColor(255, 37, 74, 112));
    // A bright colour gets darker instead: 192 - 16 = 176, 128 * 176 / 192 = 117, 64 * 176 / 192 =
    // 58.
    EXPECT_EQ(GradientEndColor(MakeColor(255, 192, 128, 64), 16), MakeColor(255, 176, 117, 58));
    // Black has no ratio to keep, so the three channels all become 16. The alpha of 9 passes
    // through unchanged.
    EXPECT_EQ(GradientEndColor(MakeColor(9, 0, 0, 0), 16), MakeColor(9, 16, 16, 16));
    EXPECT_EQ(GradientEndColor(0xFF102030, 0), 0xFF102030u);

    ImageRecord record;
    // White with alpha 0: the alpha alone decides whether the fill is drawn, whatever the other
    // channels hold. An alpha of 1, set further down, is already enough.
    record.shape.color = 0x00FFFFFF;
    record.shape.rectangleColor = 0;
    RecordingDrawer drawer;
    PaintImageRecord(record, 0, drawer, YRect{0, 0, 9, 9}, 255, LayerDrawing::Layout);
    EXPECT_TRUE(Draws(drawer).empty());
    record.shape.rectangleColor = 0x01000000;
    PaintImageRecord(record, 0, drawer, YRect{0, 0, 9, 9}, 255, LayerDrawing::Layout);
    EXPECT_FALSE(Draws(drawer).empty());

    // Borders that turn the shape inside out draw nothing.
    drawer.calls.clear();
    // 6 pixels off both sides of a rectangle 10 wide would put the left edge at 6 and the right
    // edge at 3.
    record.shape.borderX = 6;
    PaintImageRecord(record, 0, drawer, YRect{0, 0, 9, 9}, 255, LayerDrawing::Layout);
    EXPECT_TRUE(Draws(drawer).empty());
    EXPECT_EQ(drawer.GetClip(), (YRect{0, 0, 999, 999}));  // restored
}

TEST(ImageRecordPaintTest, BadCornersNeverPaintOutsideTheRectangle)
{
    const YColor background = 0xFF203040;
    // One size below zero, one far larger than the rectangles, and one ordinary size as a control.
    for (const char* corner : {"-5", "1000", "4"}) {
        FakeImageStyle style;
        style.bitmaps["c"] = Solid(16, 16, 0xFFFFFFFF);
        auto state = MakeElement("normal", {{"color", "FF0000"},
                                            {"rectanglecolor", "0000FF"},
                                            {"cornertype", "Triangle"},
                                            {"cornersize", corner},
                                            {"linewidth", corner}});
        AddImage(*state, {{"id", "c"}, {"hcorner", corner}, {"vcorner", corner}, {"fill", "Pattern"}});
        for (double scale : {1.0, 1.5}) {
            style.metricScale = scale;
            // Read anew for both scales, because the metric scale is applied while reading, not
            // while painting.
            ImageRecord record;
            ReadImageRecord(record, *state, style, ImageRecord{}, ResampleAlways);
            // Sizes 1 x 1, 10 x 10 and 200 x 50. In the 300 x 150 target they leave at least 50
            // pixels free on every side, so paint that spills over lands on pixels that get
            // counted.
            for (const YRect rect : {YRect{50, 50, 50, 50}, YRect{50, 50, 59, 59}, YRect{50, 50, 249, 99}}) {
                YBitmap target = Solid(300, 150, background);
                // A software drawer is needed here: the recorded calls would show what was
                // requested, not which pixels changed.
                YDrawerToYBitmap drawer(&target);
                PaintImageRecord(record, 0xFF00FF00, drawer, rect, 255, LayerDrawing::Layout);
                int32_t outside = 0, inside = 0;
                for (int32_t y = 0; y < target.height; ++y)
                    for (int32_t x = 0; x < target.width; ++x) {
                        const bool in = x >= rect.x0 && x <= rect.x1 && y >= rect.y0 && y <= rect.y1;
                        if (target.At(x, y) != background)
                            ++(in ? inside : outside);
                    }
                EXPECT_EQ(outside, 0) << corner << " " << scale << " " << rect.x1;
                // Guards the check above, which painting nothing at all would also pass.
                EXPECT_GT(inside, 0) << corner << " " << scale << " " << rect.x1;
            }
        }
    }
}

TEST(ImageRecordTest, FinishSizesAndNearestMark)
{
    FakeImageStyle style;
    style.bitmaps["s"] = Solid(12, 6, 0xFF000000);
    // With "minimalsizebycorners" the width comes from the layers' "minw" (30 here) and the
    // attribute's 99 is overruled. The natural size still follows the 12 x 6 bitmap.
    auto byCorners = MakeElement("normal", {{"minimalsizebycorners", "1"}, {"width", "99"}});
    AddImage(*byCorners, {{"id", "s"}, {"minw", "10"}});
    AddImage(*byCorners, {{"id", "s"}, {"minw", "30"}});
    ImageRecord record;
    ReadImageRecord(record, *byCorners, style, ImageRecord{}, ResampleOversampled);
    EXPECT_EQ(record.shape.width, 30);
    EXPECT_EQ(record.naturalWidth, 12);
    EXPECT_EQ(record.naturalHeight, 6);

    struct Case {
        double scale;
        const char* corner;
        bool nearest;
    };
    // The nearest mark appears when the scale differs from 1, up or down, and the layer has no
    // corner. A corner of 2 prevents it even at 1.25.
    const Case cases[] = {{1.25, "0", true}, {1.0, "0", false}, {0.8, "0", true}, {1.25, "2", false}};
    for (const Case& c : cases) {
        style.metricScale = c.scale;
        auto one = MakeElement("normal", {});
        AddImage(*one, {{"id", "s"}, {"hcorner", c.corner}});
        ImageRecord single;
        ReadImageRecord(single, *one, style, ImageRecord{}, ResampleOversampled);
        EXPECT_EQ((single.layers[0]->bitmap.flags & BitmapFlagNearest) != 0, c.nearest) << c.scale << c.corner;
    }
}

TEST(StateImageSetTest, Rotate90TwiceRestoresTheGeometry)
{
    FakeImageStyle style;
    style.bitmaps["r"] = Solid(8, 4, 0xFF000000);
    // One marked pixel makes the direction of the turn visible; a bitmap of one colour would only
    // show its swapped size.
    style.bitmaps["r"].At(0, 0) = 0xFFFFFFFF;
    auto set = MakeElement("tracker", {{"borderx", "3"}, {"contentoffsety", "5"}});
    AddImage(*AddChild(*set, "normal", {{"minw", "9"}, {"hfill", "HPattern"}, {"width", "20"}, {"rectangleofsx", "2"}}),
             {{"id", "r"}, {"hcorner", "1"}, {"vcorner", "2"}, {"minh", "7"}});
    StateImageSet images;
    images.Read(*set, style, ResampleOversampled);
    // Both references are taken before the turns and read after them, so Rotate90 has to change
    // records and layers in place.
    const ImageRecord& normal = images.images[StateNormal];
    const LayerRecord& layer = *normal.layers[0];

    images.Rotate90();
    EXPECT_EQ(layer.bitmap.width, 4);
    EXPECT_EQ(normal.layout.minHeight, 9);
    // The fill changes axis but keeps its value: FillHPattern arrives in vFill under the same
    // name.
    EXPECT_EQ(normal.layout.vFill, FillHPattern);
    EXPECT_EQ(normal.shape.height, 20);
    EXPECT_EQ(normal.shape.offsetY, 2);
    // The corners 1 and 2 trade places, so a turn that overwrote one before saving the other would
    // show here.
    EXPECT_EQ(layer.layout.hCorner, 2);
    EXPECT_EQ(images.borderY, 3);
    EXPECT_EQ(images.contentOffsetX, 5);

    images.Rotate90();
    EXPECT_EQ(layer.bitmap.width, 8);
    EXPECT_EQ(layer.bitmap.At(7, 3), 0xFFFFFFFFu);  // turned twice: the corner pixel is opposite
    EXPECT_EQ(normal.layout.minWidth, 9);
    EXPECT_EQ(normal.layout.hFill, FillHPattern);
    EXPECT_EQ(normal.shape.width, 20);
    EXPECT_EQ(layer.layout.hCorner, 1);
    EXPECT_EQ(layer.layout.minHeight, 7);
    EXPECT_EQ(images.borderX, 3);
    EXPECT_EQ(images.contentOffsetY, 5);
}

TEST(LayerCacheTest, OneCopyPerColourMostRecentFirstAndBounded)
{
    LayerRecord layer;
    layer.bitmap = Solid(2, 2, 0xFF808080);
    ColorizationSettings settings;
    settings.colorizeAmount = 255;
    // The reference is compared again after another colour was added, so cache entries must not
    // move in memory; the cache holds them by pointer.
    YBitmap& red = layer.GetColorized(0xFFFF0000, settings);
    EXPECT_NE(red.At(0, 0), 0xFF808080u);
    layer.GetColorized(0xFF00FF00, settings);
    // Asking again returns the same bitmap and moves its entry to the front, so three requests
    // leave two entries.
    EXPECT_EQ(&layer.GetColorized(0xFFFF0000, settings), &red);
    EXPECT_EQ(layer.cache.size(), 2u);
    EXPECT_EQ(layer.cache.front()->key, 0xFFFF0000u);
    // 40 further colours, the last being 39 = 0x27. Older entries may be dropped on the way, so
    // red must not be used after this loop.
    for (uint32_t i = 0; i < 40; ++i)
        layer.GetColorized(0xFF000000 | i, settings);
    EXPECT_LE(layer.cache.size(), ColorizedCacheLimit + 1);
    EXPECT_EQ(layer.cache.front()->key, 0xFF000027u);
    EXPECT_EQ(layer.bitmap.At(0, 0), 0xFF808080u);  // the layer's own bitmap stays
}

}  // namespace

namespace {

// A style whose automatic inversion limit and lightness rule the test sets.
class InversionStyle : public TestStyle {
public:
    int32_t limit = 128;
    int32_t physical = 0;
    int32_t GetMetric(StyleMetric id) override
    {
        // These two metrics come from the fields, so a test can change them between calls; other
        // ids keep the values of TestStyle.
        if (id == StyleMetric::AutoColorInvertLimit)
            return limit;
        if (id == StyleMetric::AutoColorInvertPhysical)
            return physical;
        return TestStyle::GetMetric(id);
    }
};

TEST(ContentInversionTest, ModesAndTheAutomaticLimit)
{
    InversionStyle style;
    ImageRecord record;

    record.shape.inversion = Inverted;
    // Compared with true or false and not tested with EXPECT_TRUE: the result is an optional, and
    // one that holds false would itself count as true.
    EXPECT_EQ(ContentInversion(record, 0, false, style), true);
    record.shape.inversion = NotInverted;
    EXPECT_EQ(ContentInversion(record, 0, true, style), false);
    record.shape.inversion = InvertedByParent;  // as the surroundings
    EXPECT_EQ(ContentInversion(record, 0, true, style), true);
    EXPECT_EQ(ContentInversion(record, 0, false, style), false);
    record.shape.inversion = 7;  // no mode: nothing decided
    EXPECT_EQ(ContentInversion(record, 0, true, style), std::nullopt);

    record.shape.inversion = InvertedAutomatic;
    struct Case {
        YColor color;
        int32_t physical;
        bool inverted;
    };
    // With physical 0 the largest channel is held against the limit of 128, which itself counts as
    // inverted: 0x80 is, 0x7F is not. With physical 1 the weighted lightness is used, so the same
    // dark red falls to 38 and is not inverted.
    const Case cases[] = {
        {0xFF800000, 0, true},                           // value 128
        {0xFF7F0000, 0, false}, {0xFF800000, 1, false},  // lightness (128 * 19595) >> 16 = 38
        {0xFFFFFFFF, 1, true},  {0xFF00FF00, 1, true},   // (255 * 38469) >> 16 = 149
    };
    for (const Case& c : cases) {
        style.physical = c.physical;
        record.shape.color = c.color;
        // The surroundings are given the opposite of the expected answer, so a result merely taken
        // over from them would fail.
        EXPECT_EQ(ContentInversion(record, 0x808080u, !c.inverted, style), c.inverted)
            << std::hex << c.color << " " << c.physical;
    }
}

}  // namespace
