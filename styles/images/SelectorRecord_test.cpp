/*
 * Checks how a track with a fill, an optional pointer and an optional value box is read from a
 * style definition, laid out and painted. Tests build an element tree with the helpers below, read
 * it through a FakeImageStyle, and compare geometry numbers, painted pixels or recorded draw calls
 * with values worked out by hand. Rectangles have inclusive corners, so YRect{0, 0, 99, 9} covers
 * 100 by 10 pixels, and the expected numbers build on that. Bitmaps and the metric scale go into
 * the fake style before ReadSelectorRecord runs, because the read takes them from there.
 */
#include "styles/images/SelectorRecord.h"

#include "graphics/drawing/RecordingDrawer.h"
#include "graphics/software/YDrawerToYBitmap.h"
#include "styles/images/StyleImageTestHelpers.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// A set whose normal state is a flat rectangle of the colour and size.
void AddFlatSet(YElement& parent, const char* name, const char* color, const char* width = "0",
                const char* height = "0")
{
    // The attributes sit on the set element itself, not on a "normal" child, so the normal state
    // gets them as inherited defaults. With the default "0" sizes the set has a colour but asks
    // for no extent of its own.
    YElement* set = parent.GetOrAddSubItem(YString::FromLatin1(name));
    set->SetAttribute(YKey("color"), YVariant(YString::FromLatin1(color)));
    set->SetAttribute(YKey("gradient"), YVariant(0));
    set->SetAttribute(YKey("cornertype"), YVariant(YString("Normal")));
    set->SetAttribute(YKey("width"), YVariant(YString::FromLatin1(width)));
    set->SetAttribute(YKey("height"), YVariant(YString::FromLatin1(height)));
}

// A bitmap layer of the style's bitmap in the normal state of the set.
void AddNormalLayer(YElement& set, const char* id)
{
    // The id is the key under which the test stored the bitmap in style.bitmaps, so the two
    // strings must match.
    YElement* layer = YElement::New(YString("image"));
    layer->SetAttribute(YKey("id"), YVariant(YString::FromLatin1(id)));
    set.GetOrAddSubItem(YString("normal"))->AppendChild(layer);
}

// Colours are laid out as alpha, red, green, blue. The background is opaque black, so a pixel that
// nothing painted can be told from track, fill and pointer.
constexpr YColor Red = 0xFFFF0000, Green = 0xFF00FF00, Blue = 0xFF0000FF, Background = 0xFF000000;

YColor ColorAt(const YBitmap& bitmap, int32_t x, int32_t y)
{
    return bitmap.At(x, y);
}

TEST(SelectorTest, TrackAndFillMeetAtTheValue)
{
    FakeImageStyle style;
    auto element = MakeElement("tracker", {});
    AddFlatSet(*element, "image", "FF0000");
    AddFlatSet(*element, "selector", "00FF00");
    SelectorRecord record;
    ReadSelectorRecord(record, *element, style);

    YBitmap target(100, 10);
    target.Fill(Background);
    YDrawerToYBitmap drawer(&target);
    SelectorPaint paint;
    // Only the second value is set, so the fill runs from the start of the track to this value.
    paint.second = 0.5;
    PaintSelector(record, drawer, YRect{0, 0, 99, 9}, paint);
    EXPECT_EQ(ColorAt(target, 0, 5), Green);
    EXPECT_EQ(ColorAt(target, 49, 5), Green);  // 0 + trunc(0.5 * 98)
    EXPECT_EQ(ColorAt(target, 50, 5), Red);
    EXPECT_EQ(ColorAt(target, 99, 9), Red);
    // Painting may narrow the clip on its way, but has to hand the drawer back with the clip it
    // came with, here the whole target.
    EXPECT_EQ(drawer.GetClip(), (YRect{0, 0, 99, 9}));

    // A range: the fill lies between the two values.
    target.Fill(Background);
    // Both products are cut to whole pixels: 0.25 * 98 = 24.5 gives 24 and 0.75 * 98 = 73.5 gives
    // 73. Both end pixels belong to the fill, so red begins at 23 and 74.
    paint.first = 0.25;
    paint.second = 0.75;
    PaintSelector(record, drawer, YRect{0, 0, 99, 9}, paint);
    EXPECT_EQ(ColorAt(target, 23, 5), Red);
    EXPECT_EQ(ColorAt(target, 24, 5), Green);
    EXPECT_EQ(ColorAt(target, 73, 5), Green);
    EXPECT_EQ(ColorAt(target, 74, 5), Red);
}

TEST(SelectorTest, VerticalTrackRunsUpwards)
{
    SelectorRecord record;
    // The geometry is checked first on a record filled by hand. In a height of 100 the border of 2
    // leaves rows 2 to 97, and start is the larger number because the value grows upwards.
    record.vertical = 1;
    record.borderSize = 2;
    const SelectorGeometryResult g = SelectorGeometry(record, YRect{0, 0, 9, 99}, true, 16);
    EXPECT_EQ(g.start, 97);
    EXPECT_EQ(g.end, 2);

    FakeImageStyle style;
    auto element = MakeElement("vtracker", {{"bordersize", "2"}});
    AddFlatSet(*element, "image", "FF0000");
    AddFlatSet(*element, "selector", "00FF00");
    // The read takes the border from "bordersize" and is expected to leave vertical at 1, or the
    // paints below would run sideways.
    ReadSelectorRecord(record, *element, style);
    YBitmap target(10, 100);
    target.Fill(Background);
    YDrawerToYBitmap drawer(&target);
    SelectorPaint paint;
    paint.second = 0.0;  // value 0 at the bottom: all track
    PaintSelector(record, drawer, YRect{0, 0, 9, 99}, paint);
    EXPECT_EQ(ColorAt(target, 5, 96), Red);
    EXPECT_EQ(ColorAt(target, 5, 97), Green);  // the bottom end is filled
    EXPECT_EQ(ColorAt(target, 5, 3), Red);
    paint.second = 1.0;
    // The target is not refilled before this second paint, so the background still found in row 1
    // shows that neither paint touched the border.
    PaintSelector(record, drawer, YRect{0, 0, 9, 99}, paint);
    EXPECT_EQ(ColorAt(target, 5, 2), Green);
    EXPECT_EQ(ColorAt(target, 5, 1), Background);  // the border stays unpainted
}

TEST(SelectorTest, ValueButtonNeedsRoomAndAWidthOfSixty)
{
    FakeImageStyle style;
    // The bitmap is only 40 wide, so the 60 expected below comes from the minimum width of the
    // value button and not from the picture.
    style.bitmaps["vb"] = YBitmap(40, 12);
    auto element = MakeElement("tracker", {{"enablevaluebutton", "1"}});
    AddNormalLayer(*element->GetOrAddSubItem(YString("valuebutton")), "vb");
    SelectorRecord record;
    ReadSelectorRecord(record, *element, style);
    EXPECT_EQ(record.valueButton.images[StateNormal].shape.width, 60);
    EXPECT_EQ(record.valueButton.images[StateNormal].layers[0]->layout.minWidth, 60);

    const SelectorGeometryResult narrow = SelectorGeometry(record, YRect{0, 0, 76, 19}, true, 16);
    EXPECT_TRUE(narrow.valueButton.IsEmpty());  // 77 < 60 * 1.3
    const SelectorGeometryResult wide = SelectorGeometry(record, YRect{0, 0, 199, 19}, true, 16);
    // The box takes its width off the right end: 199 - 60 = 139. The track then stops one pixel
    // before it, at 138.
    EXPECT_EQ(wide.valueButton, (YRect{139, 0, 199, 19}));
    EXPECT_EQ(wide.end, 138);
    EXPECT_TRUE(SelectorGeometry(record, YRect{0, 0, 199, 19}, false, 16).valueButton.IsEmpty());

    // Changing the width in the record shows that the room needed follows the record and is not
    // fixed at 78: 80 * 1.3 = 104.
    record.valueButton.images[StateNormal].shape.width = 80;
    EXPECT_TRUE(SelectorGeometry(record, YRect{0, 0, 99, 19}, true, 16).valueButton.IsEmpty());  // 100 < 104
}

// A vertical track ends its own width above the value box under it, so that the box never covers
// the track's end; a track of no width keeps no room, and a horizontal track runs on to the box.
TEST(SelectorTest, AVerticalTrackEndsItsWidthAboveTheValueBox)
{
    // The expected ends follow from the box: 83 - 1 - 4 = 78 with a track 4 wide, 83 - 1 = 82
    // without a width, and 139 - 1 = 138 for the horizontal track, whose height of 4 takes nothing
    // off.
    struct Case {
        const char* name;
        bool vertical;
        const char* trackWidth;
        const char* trackHeight;
        YRect rect;
        YRect box;
        int32_t trackEnd;  // the track's last pixel toward the box
    } cases[] = {
        {"vertical, 4 wide", true, "4", "0", YRect{0, 0, 59, 99}, YRect{0, 83, 59, 99}, 78},
        {"vertical, no width", true, "0", "0", YRect{0, 0, 59, 99}, YRect{0, 83, 59, 99}, 82},
        {"horizontal, 4 high", false, "0", "4", YRect{0, 0, 199, 19}, YRect{139, 0, 199, 19}, 138},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeImageStyle style;
        style.bitmaps["vb"] = YBitmap(40, 12);
        auto element = MakeElement(c.vertical ? "vtracker" : "tracker", {{"enablevaluebutton", "1"}});
        AddFlatSet(*element, "image", "FF0000", c.trackWidth, c.trackHeight);
        AddNormalLayer(*element->GetOrAddSubItem(YString("valuebutton")), "vb");
        SelectorRecord record;
        // The direction is set on the record by hand; the element's name alone is not relied on
        // for it.
        record.vertical = c.vertical ? 1 : 0;
        ReadSelectorRecord(record, *element, style);
        const SelectorGeometryResult g = SelectorGeometry(record, c.rect, true, 16);
        EXPECT_EQ(g.valueButton, c.box);
        EXPECT_EQ(c.vertical ? g.rect.y1 : g.rect.x1, c.trackEnd);
    }
}

// Shapes without bitmaps follow the display scale; a bitmap layer keeps its pixel size.
TEST(SelectorTest, PlainShapesGrowWithTheScaleAndBitmapsKeepTheirSize)
{
    FakeImageStyle style;
    style.bitmaps["dot"] = YBitmap(12, 12);
    for (const double scale : {1.0, 1.5, 2.0}) {
        style.metricScale = scale;
        // With "resizepointery" at 0 the pointer keeps its own scaled size instead of growing with
        // the 30 pixel high rectangle, so pointerWidth can be compared directly.
        auto element = MakeElement("tracker", {{"enablepointer", "1"}, {"resizepointery", "0"}});
        AddFlatSet(*element, "image", "FF0000", "0", "4");
        AddFlatSet(*element, "pointer", "0000FF", "12", "12");
        element->FindSubItem(YString("pointer"))->SetAttribute(YKey("linewidth"), YVariant(2));
        AddFlatSet(*element, "selector", "00FF00");
        // FindSubItem needs the "selector" set to exist already, so AddFlatSet has to come first.
        AddNormalLayer(*element->FindSubItem(YString("selector")), "dot");
        SelectorRecord record;
        ReadSelectorRecord(record, *element, style);
        const int32_t scaled = ScaleLength(scale, 12);
        EXPECT_EQ(record.pointer.images[StateNormal].shape.width, scaled) << scale;
        EXPECT_EQ(record.pointer.images[StateNormal].shape.height, scaled) << scale;
        EXPECT_EQ(record.pointer.images[StateNormal].shape.lineWidth, ScaleLength(scale, 2)) << scale;
        EXPECT_EQ(record.image.images[StateNormal].shape.height, ScaleLength(scale, 4)) << scale;
        EXPECT_EQ(record.selector.images[StateNormal].layers[0]->bitmap.width, 12) << scale;
        const SelectorGeometryResult g = SelectorGeometry(record, YRect{0, 0, 199, 29}, false, 16);
        EXPECT_EQ(g.pointerWidth, scaled) << scale;
    }
}

TEST(SelectorTest, PointersAndTheirBadSizes)
{
    FakeImageStyle style;
    auto element = MakeElement("tracker", {{"enablepointer", "1"}, {"resizepointerx", "1"}});
    AddFlatSet(*element, "image", "FF0000", "0", "4");
    AddFlatSet(*element, "pointer", "0000FF", "6", "3");
    SelectorRecord record;
    ReadSelectorRecord(record, *element, style);

    // The pointer grows to the track's height in proportion: (6 + 1) * 10 - 1 over 3.
    SelectorGeometryResult g = SelectorGeometry(record, YRect{0, 0, 99, 9}, true, 16);
    EXPECT_EQ(g.pointerHeight, 10);
    // The division is 69 / 3 = 23. Half of that, 11, is kept free at each end so that the pointer
    // stays inside: start is 11 and end is 99 - 11 = 88.
    EXPECT_EQ(g.pointerWidth, 23);
    EXPECT_EQ(g.start, 11);
    EXPECT_EQ(g.end, 88);

    RecordingDrawer recorder;
    SelectorPaint paint;
    paint.second = 0.5;
    int32_t controlPaints = 0;
    // The callback lets a control draw between the track and the pointer. It is expected once per
    // paint that shows a pointer, and not at all when the pointer is disallowed.
    paint.beforePointer = [&] { ++controlPaints; };
    PaintSelector(record, recorder, YRect{0, 0, 99, 9}, paint);
    EXPECT_EQ(controlPaints, 1);
    // Blue is used by the pointer set alone, so counting blue calls counts pointer drawing. The
    // lambda reads the recorder by reference and sees the calls cleared between paints.
    const auto blueCalls = [&] {
        int32_t n = 0;
        for (const auto& call : recorder.calls)
            n += call.color == Blue ? 1 : 0;
        return n;
    };
    EXPECT_GT(blueCalls(), 0);
    recorder.calls.clear();
    paint.pointerAllowed = false;  // a progress bar
    PaintSelector(record, recorder, YRect{0, 0, 99, 9}, paint);
    EXPECT_EQ(blueCalls(), 0);
    EXPECT_EQ(controlPaints, 1);

    // Without "enablepointer" the resize values of an earlier read stay.
    record.resizePointerX = 0;
    auto plain = MakeElement("tracker", {{"resizepointerx", "1"}});
    ReadSelectorRecord(record, *plain, style);
    EXPECT_EQ(record.resizePointerX, 0);

    // Zero-sized pointers, NaN and huge values, at two scales: no division by zero, no pixel
    // outside the rectangle.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const double scale : {1.0, 1.5}) {
        for (const char* size : {"0", "1000000000"}) {
            style.metricScale = scale;
            auto bad = MakeElement("tracker",
                                   {{"enablepointer", "1"}, {"bordersize", "-7"}, {"valuebordersize", "2000000000"}});
            AddFlatSet(*bad, "image", "FF0000", size, size);
            AddFlatSet(*bad, "selector", "00FF00");
            // A height of 0 is the divisor when a pointer grows in proportion, so this set covers
            // both a zero and a huge width over it.
            AddFlatSet(*bad, "pointer", "0000FF", size, "0");
            SelectorRecord odd;
            ReadSelectorRecord(odd, *bad, style);
            for (const uint8_t vertical : {0, 1}) {
                odd.vertical = vertical;
                // NaN fails every ordered comparison, and 1e300 lies far outside the range of
                // int32_t, so these values exercise the clamping before any conversion to pixels.
                for (const double value : {nan, 1e300, -1e300, 0.5}) {
                    YBitmap target(60, 60);
                    target.Fill(Background);
                    YDrawerToYBitmap drawer(&target);
                    SelectorPaint values;
                    values.first = value;
                    values.second = value;
                    values.twoValues = true;
                    // The rectangle lies at least 10 pixels inside the target on every side, so a
                    // stray pixel lands in the bitmap where the loop can find it.
                    PaintSelector(odd, drawer, YRect{10, 10, 39, 19}, values);
                    for (int32_t y = 0; y < 60; ++y)
                        for (int32_t x = 0; x < 60; ++x)
                            if (x < 10 || x > 39 || y < 10 || y > 19) {
                                // ASSERT ends the test at the first stray pixel, instead of
                                // reporting thousands of them.
                                ASSERT_EQ(target.At(x, y), Background) << x << "," << y << " " << value;
                            }
                }
            }
        }
    }
}

}  // namespace
