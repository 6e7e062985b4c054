// The textured style's knobs from a small package: a 20 x 20 face of one colour, a 4 x 4 pointer
// of another, the label and value texts, their measure, and the vertical slider's value box.

#include "styles/YTexturedStyles.h"

#include "controls/standard/YKnob.h"
#include "controls/standard/YVTracker.h"
#include "controls/values/IntegerValues.h"
#include "controls/values/ValueTestHelpers.h"
#include "graphics/bitmaps/YBitmap.h"
#include "graphics/drawing/RecordingDrawer.h"
#include "graphics/fonts/FontTestHelpers.h"
#include "graphics/software/YDrawerToYBitmap.h"
#include "styles/TexturedStyleTestHelpers.h"
#include "text/YElement.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

namespace {

using styletest::TestPackage;

constexpr YColor FaceColor = 0xFF445566u;
constexpr YColor PointerColor = 0xFFFF0000u;  // Red
constexpr YColor Background = 0xFF000000u;

// The pointer's colour, give or take the filtering of its placement.
bool Red(YColor color)
{
    return ((color >> 16) & 0xFF) > 0xE0 && ((color >> 8) & 0xFF) < 0x20 && (color & 0xFF) < 0x20;
}

YElement& Child(YElement& parent, const char* name)
{
    return *parent.GetOrAddSubItem(YString::FromLatin1(name));
}

// A state painted as a flat rectangle of the colour (RRGGBB, opaque).
void Flat(YElement& state, const char* color)
{
    state.SetAttribute("color", YString::FromLatin1(color));
    state.SetAttribute("gradient", 0);
    state.SetAttribute("cornertype", "Normal");
}

// A state drawn from one layer of the resource.
void Layer(YElement& set, const char* id)
{
    Child(Child(set, "normal"), "image").SetAttribute("id", YString::FromLatin1(id));
}

class KnobPaintingTest : public fonttest::FontTest {
protected:
    void SetUp() override
    {
        fonttest::FontTest::SetUp();
        Child(Child(package.root, "fonts"), "large1").SetAttribute("height", 20);
        package.AddResource("face", styletest::SolidTga(20, 20, FaceColor));
        package.AddResource("dot", styletest::SolidTga(4, 4, PointerColor));
        YElement& knob = Child(package.root, "knob");
        knob.SetAttribute("enablepointer", 1);
        Layer(Child(knob, "image"), "face");
        Layer(Child(knob, "selector"), "dot");
        YElement& vertical = Child(package.root, "vtracker");
        vertical.SetAttribute("enablevaluebutton", 1);
        Flat(Child(Child(vertical, "image"), "normal"), "112233");
        Flat(Child(Child(vertical, "selector"), "normal"), "665544");
        YElement& box = Child(vertical, "valuebutton");
        box.SetAttribute("width", 60);
        box.SetAttribute("height", 16);
    }
    void Read(YElement* knobAttributes = nullptr)
    {
        if (knobAttributes != nullptr)
            Child(package.root, "knob").AddContentsOf(*knobAttributes);
        style.SetPackage(package.Build());
        style.ReadDefinition(nullptr);
        window.SetWindowStyle(&style);
        window.SetSize(YPoint{200, 100});
    }
    // A knob of 60 x 40 on an integer 0..10 at the value, labelled.
    std::unique_ptr<YKnob> Knob(int32_t value, const char* label = "Cut")
    {
        auto* descriptor = valuetest::Make<YIntValue>("int", "min=\"0\" max=\"10\"").release();
        descriptor->Binding.Assign(value);
        auto knob = std::make_unique<YKnob>(&window, YString("k"), YString::FromLatin1(label), descriptor,
                                            DescriptorOwnership::Owned);
        knob->SetSize(YPoint{60, 40});
        knob->SetFlag(ControlFlag::UpperCaseText, false);
        return knob;
    }
    YBitmap Painted(YKnob& knob)
    {
        YBitmap target(60, 40);
        target.Fill(Background);
        YDrawerToYBitmap canvas(&target);
        EXPECT_TRUE(style.PaintControl(&knob, knob.Described(), canvas).paintFollows);
        return target;
    }

    TestPackage package;
    YTexturedStyles style;
    YControl window{nullptr, YString("window")};
};

// The face box is the 20-pixel square in the middle (columns 20..39, rows 10..29); the pointer's
// centre column 29, centre row 19; at value 0.5 it is rint(10 × 0.5) = 5 pixels above the
// centre, at the ends trunc(10 × 0.707) × 0.5 = 3.5, rounded to even 4, left or right and down.
TEST_F(KnobPaintingTest, TheFaceFillsItsBoxAndThePointerTravelsRoundIt)
{
    Read();
    struct Case {
        int32_t value;
        YPoint pointer;  // top-left corner of the 4 x 4 mark
    } cases[] = {{0, {23, 21}}, {5, {27, 12}}, {10, {31, 21}}};
    for (const Case& c : cases) {
        auto knob = Knob(c.value, "");
        knob->Options = 0;
        YBitmap target = Painted(*knob);
        EXPECT_EQ(target.At(20, 10), FaceColor) << c.value;
        EXPECT_EQ(target.At(39, 29), FaceColor) << c.value;
        EXPECT_EQ(target.At(19, 20), Background) << c.value;
        EXPECT_EQ(target.At(40, 20), Background) << c.value;
        EXPECT_TRUE(Red(target.At(c.pointer.x, c.pointer.y))) << c.value;
        EXPECT_TRUE(Red(target.At(c.pointer.x + 3, c.pointer.y + 3))) << c.value;
        EXPECT_FALSE(Red(target.At(c.pointer.x - 1, c.pointer.y - 1))) << c.value;
        EXPECT_FALSE(Red(target.At(c.pointer.x + 4, c.pointer.y + 4))) << c.value;
    }
}

// A file's angle or ratio that is not a number or far out of range misplaces the pointer at worst
// and reaches no plain conversion (UBSan).
TEST_F(KnobPaintingTest, AnglesAndRatiosFromTheFileGoThroughTheCheckedConversion)
{
    for (const char* angle : {"nan", "1e300", "-1e300"}) {
        for (const char* ratio : {"0.5", "nan", "1e300"}) {
            YElement attributes;
            attributes.SetAttribute("baseangle", YString::FromLatin1(angle));
            attributes.SetAttribute("selectorratio", YString::FromLatin1(ratio));
            Read(&attributes);
            auto knob = Knob(5);
            YBitmap target = Painted(*knob);
            EXPECT_EQ(target.At(20, 10), FaceColor) << angle << " " << ratio;
        }
    }
}

TEST_F(KnobPaintingTest, TheLabelTakesTheUpperHalfAndTheValueTheLowerAtAlpha180)
{
    Read();
    auto knob = Knob(7, "Cut");
    RecordingDrawer drawer;
    drawer.fonts[StyleFont::Normal] = style.GetFont(StyleFont::Normal, knob.get(), 1);
    EXPECT_TRUE(style.PaintControl(knob.get(), knob->Described(), drawer).paintFollows);
    auto texts = drawer.Of("AlignedTextOutDirect");
    ASSERT_EQ(texts.size(), 2u);
    YRect frame = NoRect, content = NoRect;
    style.GetContentRects(knob.get(), frame, content);
    const int32_t middle = (content.y0 + content.y1) / 2;
    EXPECT_EQ(texts[0].text, "Cut");
    EXPECT_EQ(texts[0].rect.y0, content.y0);
    EXPECT_EQ(texts[0].rect.y1, middle);
    EXPECT_EQ(texts[0].value, 0x19);
    EXPECT_EQ(texts[1].text, "7");
    EXPECT_EQ(texts[1].rect.y0, middle);
    EXPECT_EQ(texts[1].rect.y1, content.y1);
    const YColor label = texts[0].color, value = texts[1].color;
    EXPECT_EQ(label >> 24, 255u);
    EXPECT_EQ(value >> 24, 180u);
    EXPECT_EQ(value & 0xFFFFFF, label & 0xFFFFFF);
}

TEST_F(KnobPaintingTest, TheTextSizeIsTheLabelsAndTheValuesWhenTheKnobShowsIt)
{
    Read();
    auto knob = Knob(10, "Q");
    int32_t labelOnlyW = 0, labelOnlyH = 0;
    knob->Options = 0;
    style.GetKnobTextSize(knob.get(), labelOnlyW, labelOnlyH);
    EXPECT_GT(labelOnlyW, 0);
    EXPECT_GT(labelOnlyH, 0);
    knob->Options = YKnob::ShowsValue;
    int32_t bothW = 0, bothH = 0;
    style.GetKnobTextSize(knob.get(), bothW, bothH);
    EXPECT_GT(bothW, labelOnlyW) << "\"10\" is wider than \"Q\"";
    int32_t w = 0, h = 0;
    knob->GetContentSize(w, h);
    EXPECT_EQ((YPoint{w, h}), (YPoint{bothW, bothH}));
    // A rotator measures its label in its own record's font, "large1" by default.
    auto rotator = Knob(10, "Q");
    rotator->SetControlType(ControlKind::Rotator);
    rotator->Options = 0;
    int32_t rw = 0, rh = 0;
    style.GetKnobTextSize(rotator.get(), rw, rh);
    EXPECT_NE((YPoint{rw, rh}), (YPoint{labelOnlyW, labelOnlyH}));
}

TEST_F(KnobPaintingTest, TheVerticalSlidersValueBoxIsAtItsBottomWhileShown)
{
    Read();
    YVTracker vertical(&window, YString("v"));
    vertical.SetSize(YPoint{30, 100});
    EXPECT_EQ(style.GetVTrackerRect(&vertical), (YRect{0, 83, 29, 99}));
    YRect frame = NoRect, content = NoRect;
    style.GetContentRects(&vertical, frame, content);
    EXPECT_EQ(content, (YRect{0, 83, 29, 99}));
    vertical.ShowsValueBox = false;
    EXPECT_EQ(style.GetVTrackerRect(&vertical), NoRect);
    style.GetContentRects(&vertical, frame, content);
    EXPECT_NE(content, (YRect{0, 83, 29, 99}));
}

// The track runs from its bottom (the minimum) up; the filled part from the bottom to the value,
// 82 + trunc(0.6 × (0 − 82 − 1)) = 33, above the value box; the control's own paint runs inside,
// so the dispatch paints no more.
TEST_F(KnobPaintingTest, TheVerticalSliderFillsFromTheBottomToItsValue)
{
    Read();
    YVTracker vertical(&window, YString("v"));
    vertical.SetSize(YPoint{30, 100});
    auto* value = valuetest::Make<YIntValue>("int", "min=\"0\" max=\"100\"").release();
    value->Binding.Assign(60);
    vertical.SetValueDescriptor(value, DescriptorOwnership::Owned);
    YBitmap target(30, 100);
    target.Fill(Background);
    YDrawerToYBitmap canvas(&target);
    EXPECT_FALSE(style.PaintControl(&vertical, vertical.Described(), canvas).paintFollows);
    EXPECT_EQ(target.At(15, 10), 0xFF112233u);
    EXPECT_EQ(target.At(15, 32), 0xFF112233u);
    EXPECT_EQ(target.At(15, 33), 0xFF665544u);
    EXPECT_EQ(target.At(15, 82), 0xFF665544u);
    EXPECT_EQ(canvas.GetClip(), (YRect{0, 0, 29, 99}));
}

}  // namespace
