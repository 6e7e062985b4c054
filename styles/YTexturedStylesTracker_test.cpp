// The textured style's tracker geometry, painting and value-control colour, from a small package
// whose tracker record has flat shapes of their own colours: a track inset by 2 at both ends, a
// value box 60 wide and a pointer 10 wide, so where a value lies is plain arithmetic.

#include "styles/YTexturedStyles.h"

#include "controls/StyleElements.h"
#include "controls/YControl.h"
#include "controls/standard/YTracker.h"
#include "controls/values/FloatingValues.h"
#include "controls/values/IntegerValues.h"
#include "controls/values/ValueTestHelpers.h"
#include "graphics/bitmaps/YBitmap.h"
#include "graphics/fonts/FontTestHelpers.h"
#include "graphics/software/YDrawerToYBitmap.h"
#include "styles/TexturedStyleTestHelpers.h"
#include "text/Colours.h"
#include "text/YElement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using styletest::TestPackage;

YElement& Child(YElement& parent, const char* name)
{
    return *parent.GetOrAddSubItem(YString::FromLatin1(name));
}

YElement& Flat(YElement& set, const char* color)
{
    YElement& state = Child(set, "normal");
    state.SetAttribute("color", YString::FromLatin1(color));
    state.SetAttribute("gradient", 0);
    state.SetAttribute("cornertype", "Normal");
    return set;
}

// An integer 0..100 at the value, owned by the caller.
YIntValue* Percent(int32_t value)
{
    auto made = valuetest::Make<YIntValue>("int", "min=\"0\" max=\"100\"");
    made->Binding.Assign(value);
    made->Clamp();
    return made.release();
}

class TrackerStyleTest : public fonttest::FontTest {
protected:
    void SetUp() override
    {
        fonttest::FontTest::SetUp();
        YElement& tracker = Child(package.root, "tracker");
        tracker.SetAttribute("bordersize", 2);
        tracker.SetAttribute("enablevaluebutton", 1);
        tracker.SetAttribute("enablepointer", 1);
        tracker.SetAttribute("resizepointerx", 0);
        tracker.SetAttribute("resizepointery", 0);
        Flat(Child(tracker, "image"), "B10000").SetAttribute("height", 4);
        Flat(Child(tracker, "selector"), "B20000");
        Flat(Child(tracker, "valuebutton"), "B30000").SetAttribute("width", 60);
        YElement& pointer = Flat(Child(tracker, "pointer"), "B40000");
        pointer.SetAttribute("width", 10);
        pointer.SetAttribute("height", 10);
        package.root.SetAttribute("MainColor3", "0000FFFF");
    }
    void Read()
    {
        style.SetPackage(package.Build());
        style.ReadDefinition(nullptr);
        window.SetWindowStyle(&style);
        window.SetSize(YPoint{400, 100});
    }
    // A tracker of the size on the window; the caller's descriptors are owned by it.
    YTracker& Tracker(YPoint size, YValueDescriptor* value = nullptr, YValueDescriptor* maximum = nullptr)
    {
        trackers.push_back(std::make_unique<YTracker>(&window, YString("t"), value, DescriptorOwnership::Owned, maximum,
                                                      DescriptorOwnership::Owned));
        YTracker& t = *trackers.back();
        t.SetSize(size);
        return t;
    }

    TestPackage package;
    YTexturedStyles style;
    YControl window{nullptr, YString("window")};
    std::vector<std::unique_ptr<YTracker>> trackers;
};

// Without a value box the track runs 2..197 of a 200-pixel tracker and the values from 7 to 192
// (half a pointer in); the value box takes the right 60 pixels (x 139..199) when the tracker shows
// it and is at least 78 (1.3 x 60) wide.
TEST_F(TrackerStyleTest, TheValueAtAPointIsTheFractionOfTheTrackNotLimited)
{
    Read();
    struct Case {
        const char* name;
        int32_t width;
        bool valueBox;
        int32_t x;
        double value;
    };
    const Case cases[] = {
        {"start", 200, false, 7, 0.0},
        {"end", 200, false, 192, 1.0},
        {"a quarter", 200, false, 53, 46.0 / 185.0},
        {"left of the track", 200, false, 0, -7.0 / 185.0},
        {"right of the track", 200, false, 250, 243.0 / 185.0},
        {"end before the value box", 200, true, 131, 1.0},
        {"the value box asked but too narrow", 70, true, 62, 1.0},
        {"a track of no length", 14, false, 7, 0.0},
        {"a track inside out", 6, false, 3, 0.0},
        {"no extent", 0, false, 5, 0.0},
    };
    for (const Case& c : cases) {
        YTracker& t = Tracker({c.width, 20});
        t.ShowsValueBox = c.valueBox;
        const double value = t.GetValueAt(YPoint{c.x, 10});
        EXPECT_FALSE(std::isnan(value)) << c.name;
        EXPECT_DOUBLE_EQ(value, c.value) << c.name;
    }
}

TEST_F(TrackerStyleTest, TheValueBoxIsTheContentOfATrackerThatShowsIt)
{
    Read();
    YTracker& t = Tracker({200, 20});
    YRect frame, content;
    style.GetContentRects(&t, frame, content);
    const YRect plain = content;
    EXPECT_TRUE(style.GetTrackerRect(&t).IsEmpty()) << "no value box asked";

    t.ShowsValueBox = true;
    EXPECT_EQ(style.GetTrackerRect(&t), (YRect{139, 0, 199, 19}));
    style.GetContentRects(&t, frame, content);
    EXPECT_EQ(frame, (YRect{139, 0, 199, 19}));
    EXPECT_EQ(content, (YRect{139, 0, 199, 19}));

    // Too narrow for the box: the common rectangles.
    YTracker& narrow = Tracker({70, 20});
    narrow.ShowsValueBox = true;
    EXPECT_TRUE(style.GetTrackerRect(&narrow).IsEmpty());
    style.GetContentRects(&narrow, frame, content);
    EXPECT_EQ(content.x1, 69 - plain.x0);

    // A record without a value box ignores the control's flag.
    package.root.FindSubItem(YString("tracker"))->SetAttribute("enablevaluebutton", 0);
    Read();
    YTracker& off = Tracker({200, 20});
    off.ShowsValueBox = true;
    EXPECT_TRUE(style.GetTrackerRect(&off).IsEmpty());
    style.GetContentRects(&off, frame, content);
    EXPECT_EQ(content, plain);
}

// The track, the fill to the value (between a range's values), then the control's own painting,
// then a pointer per value; the control's painting is then done, so PaintControl answers false.
TEST_F(TrackerStyleTest, TrackersPaintTrackFillAndOnePointerPerValue)
{
    Read();
    struct Case {
        const char* name;
        int32_t value;
        int32_t maximum;  // -1: a single value
        int32_t pointers[2];
        int32_t fill[2];
    };
    // Value v lies at 7 + trunc(v / 100 x 184).
    const Case cases[] = {
        {"a single value at 50", 50, -1, {99, -1}, {2, 99}},
        {"a single value at 0", 0, -1, {7, -1}, {2, 7}},
    };
    for (const Case& c : cases) {
        YTracker& t = Tracker({200, 20}, Percent(c.value), c.maximum >= 0 ? Percent(c.maximum) : nullptr);
        YBitmap target(200, 20);
        target.Fill(0xFF000000u);
        YDrawerToYBitmap canvas(&target);
        EXPECT_FALSE(style.PaintControl(&t, t.Described(), canvas).paintFollows)
            << c.name << ": the control painted before the pointer";
        for (int32_t p : c.pointers) {
            if (p >= 0) {
                EXPECT_EQ(target.At(p, 10), 0xFFB40000u) << c.name << " pointer at " << p;
            }
        }
        // Along the track's row outside the pointers: the fill within, the track without.
        for (int32_t x : {3, 30, 60, 120, 160, 196}) {
            const bool underPointer = std::any_of(std::begin(c.pointers), std::end(c.pointers),
                                                  [&](int32_t p) { return p >= 0 && std::abs(x - p) <= 5; });
            if (underPointer)
                continue;
            const bool filled = x >= c.fill[0] && x <= c.fill[1];
            EXPECT_EQ(target.At(x, 10), filled ? 0xFFB20000u : 0xFFB10000u) << c.name << " at " << x;
        }
        EXPECT_EQ(canvas.GetClip(), (YRect{0, 0, 199, 19})) << c.name << ": the clip is given back";
    }
    // No descriptor: the track filled whole and no pointer; the control paints after the style.
    YTracker& empty = Tracker({200, 20});
    YBitmap target(200, 20);
    target.Fill(0xFF000000u);
    YDrawerToYBitmap canvas(&target);
    EXPECT_TRUE(style.PaintControl(&empty, empty.Described(), canvas).paintFollows);
    for (int32_t x : {2, 100, 197})
        EXPECT_EQ(target.At(x, 10), 0xFFB20000u) << x;
    // The value box is painted where it is shown.
    YTracker& boxed = Tracker({200, 20}, Percent(100));
    boxed.ShowsValueBox = true;
    target.Fill(0xFF000000u);
    style.PaintControl(&boxed, boxed.Described(), canvas);
    EXPECT_EQ(target.At(190, 2), 0xFFB30000u);
    EXPECT_EQ(target.At(131, 10), 0xFFB40000u) << "the value 1 at the track's end before the box";
}

// An interval's text goes into the value box at the right end, widened to the text where it
// asks for more than the record's 60 pixels: the track, the bar between the values and both
// pointers lie left of the box, and a pointer's x maps onto that shorter track.
TEST_F(TrackerStyleTest, AnIntervalShowsItsTextInABoxBesideItsTrackAndBar)
{
    Read();
    auto fraction = [](double value) {
        auto made = valuetest::Make<YDoubleValue>("double", "min=\"0\" max=\"1\" default=\"0\"");
        made->Binding.Assign(value);
        made->Clamp();
        return made.release();
    };
    struct Case {
        const char* name;
        YValueDescriptor* value;
        YValueDescriptor* maximum;
        double first, second;  // display positions
    };
    const Case cases[] = {
        {"a short text in the record's box", Percent(25), Percent(75), 0.25, 0.75},
        {"a long text in a wider box", fraction(0.25), fraction(0.75), 0.25, 0.75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        YTracker& t = Tracker({200, 20}, c.value, c.maximum);
        const YRect box = style.GetTrackerRect(&t);
        ASSERT_FALSE(box.IsEmpty());
        EXPECT_EQ(box.x1, 199);
        EXPECT_LE(box.x0, 139) << "at least the record's width";
        EXPECT_EQ((YRect{box.x0, 0, 199, 19}), box);
        YRect frame, content;
        style.GetContentRects(&t, frame, content);
        EXPECT_EQ(content, box) << "the text is the box's content";
        t.SetClientArea(content);
        ElementTexts texts;
        t.DescribeTexts(TextsRequest{.refreshDisplay = true, .content = true}, texts);
        ASSERT_FALSE(texts.content.IsEmpty());
        int32_t textWidth = 0, textHeight = 0;
        YBitmap target(200, 20);
        target.Fill(0xFF000000u);
        YDrawerToYBitmap canvas(&target);
        texts.content->GetSize(texts.content, canvas, textWidth, textHeight);
        EXPECT_GE(box.x1 - box.x0 + 1, textWidth) << "the box holds the text";

        // The track 2 .. box.x0 - 3 (its border of 2), the values half a pointer further in.
        const int32_t start = 7, end = box.x0 - 1 - 2 - 5;
        EXPECT_DOUBLE_EQ(t.GetValueAt(YPoint{end, 10}), 1.0);
        EXPECT_DOUBLE_EQ(t.GetValueAt(YPoint{start, 10}), 0.0);
        const int32_t a = start + int32_t(c.first * (end - start - 1));
        const int32_t b = start + int32_t(c.second * (end - start - 1));
        EXPECT_FALSE(style.PaintControl(&t, t.Described(), canvas).paintFollows);
        EXPECT_EQ(target.At(a, 10), 0xFFB40000u) << "the bottom pointer at " << a;
        EXPECT_EQ(target.At(b, 10), 0xFFB40000u) << "the top pointer at " << b;
        // A pointer 10 wide covers its centre - 5 .. + 4.
        ASSERT_GT(b - 6, a + 5) << "room for the bar between the pointers";
        for (int32_t x = a + 5; x <= b - 6; ++x)
            EXPECT_EQ(target.At(x, 10), 0xFFB20000u) << "the bar at " << x;
        EXPECT_EQ(target.At(3, 10), 0xFFB10000u) << "the track before the bar";
        EXPECT_EQ(target.At(box.x0 - 3, 10), 0xFFB10000u) << "the track after the bar, before the box";
        EXPECT_EQ(target.At(box.x0, 1), 0xFFB30000u) << "the box";
    }
}

TEST_F(TrackerStyleTest, WithoutAPointerTheControlPaintsAfterTheStyle)
{
    package.root.FindSubItem(YString("tracker"))->SetAttribute("enablepointer", 0);
    Read();
    YTracker& t = Tracker({200, 20}, Percent(50));
    YBitmap target(200, 20);
    YDrawerToYBitmap canvas(&target);
    EXPECT_TRUE(style.PaintControl(&t, t.Described(), canvas).paintFollows);
}

// The colorization toward main colour 3 and the opacity of a value control, with the metrics
// 37 "ValueButtonColorize" and 36 "ValueButtonAlpha" (50 by default) standing in for negatives.
TEST_F(TrackerStyleTest, TheValueControlColourTintsAndScalesTheShapeColour)
{
    Read();
    YTracker& t = Tracker({200, 20}, Percent(50));
    const YColor shape = t.GetColor(StyleColor::Shape);
    struct Case {
        const char* name;
        int16_t opacity;
        int16_t colorization;
        int32_t alpha;
        bool tinted;
    };
    const Case cases[] = {
        {"opacity 0 keeps the alpha", 0, 0, int32_t(ColorAlpha(shape)), false},
        {"the default opacity is metric 36", -1, 0, ((ColorAlpha(shape) + 1) * 50) >> 8, false},
        {"opacity 128", 128, 0, ((ColorAlpha(shape) + 1) * 128) >> 8, false},
        {"full colorization", 255, 255, ((ColorAlpha(shape) + 1) * 255) >> 8, true},
        {"colorization by metric 37 (0 here)", 255, -1, ((ColorAlpha(shape) + 1) * 255) >> 8, false},
    };
    for (const Case& c : cases) {
        t.BarOpacity = c.opacity;
        t.BarColorization = c.colorization;
        const YColor color = style.GetValueControlColor(&t);
        EXPECT_EQ(int32_t(ColorAlpha(color)), c.alpha) << c.name;
        if (!c.tinted) {
            EXPECT_EQ(color & 0x00FFFFFFu, shape & 0x00FFFFFFu) << c.name;
            continue;
        }
        // Blue at the brightness of the shape colour (at least 64).
        const uint32_t brightness =
            std::max<uint32_t>(64, std::max({ColorRed(shape), ColorGreen(shape), ColorBlue(shape)}));
        EXPECT_EQ(ColorRed(color), 0u) << c.name;
        EXPECT_LE(ColorGreen(color), 4u) << c.name << ": at most the rounding of the hue";
        EXPECT_EQ(ColorBlue(color), brightness) << c.name;
    }
    // A control that is no value control takes both metrics.
    YControl other(&window, YString("other"));
    other.SetControlType(ControlKind::Value);
    EXPECT_EQ(int32_t(ColorAlpha(style.GetValueControlColor(&other))),
              int32_t((ColorAlpha(other.GetColor(StyleColor::Shape)) + 1) * 50) >> 8);
}

}  // namespace
