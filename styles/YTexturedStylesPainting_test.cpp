// The textured style's painting, from a small package read by ReadDefinition: every state image
// is a flat shape of its own colour, so the colours drawn tell which record painted, in which
// state and at which alpha.

#include "styles/YTexturedStyles.h"

#include "controls/YControl.h"
#include "controls/YListBoxItem.h"
#include "controls/standard/YCheckBox.h"
#include "controls/standard/YProgressBar.h"
#include "graphics/bitmaps/YBitmap.h"
#include "graphics/drawing/RecordingDrawer.h"
#include "graphics/software/YDrawerToYBitmap.h"
#include "graphics/fonts/FontTestHelpers.h"
#include "styles/TexturedStyleTestHelpers.h"
#include "text/YElement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using styletest::TestPackage;

// The element's first child of the name, added when missing.
YElement& Child(YElement& parent, const char* name)
{
    return *parent.GetOrAddSubItem(YString::FromLatin1(name));
}

// A state painted as a flat rectangle of the colour (RRGGBB, opaque).
YElement& Flat(YElement& state, const char* color)
{
    state.SetAttribute("color", YString::FromLatin1(color));
    state.SetAttribute("gradient", 0);
    state.SetAttribute("cornertype", "Normal");
    return state;
}

// The colours of the drawing calls, in order (the clip changes left out).
std::vector<YColor> Colors(const RecordingDrawer& drawer)
{
    std::vector<YColor> colors;
    for (const auto& call : drawer.calls)
        if (call.op != "SetClip")
            colors.push_back(call.color);
    return colors;
}

// Keeps the three corners of every triangle.
class TriangleDrawer : public RecordingDrawer {
public:
    void FillTriangle(const YPoint& a, const YPoint& b, const YPoint& c, YColor color, BlendMode mode) override
    {
        RecordingDrawer::FillTriangle(a, b, c, color, mode);
        triangles.push_back({a, b, c});
    }
    std::vector<std::vector<YPoint>> triangles;
};

class PaintingTest : public fonttest::FontTest {
protected:
    void SetUp() override
    {
        fonttest::FontTest::SetUp();
        YElement& root = package.root;
        YElement& frame = Child(Child(root, "window"), "image");
        Flat(Child(frame, "normal"), "100000");
        frame.SetAttribute("borderx", 8);
        frame.SetAttribute("bordery", 6);
        Flat(Child(Child(Child(root, "control"), "image"), "normal"), "200000");
        Flat(Child(Child(Child(root, "edit"), "image"), "normal"), "300000");
        YElement& button = Child(Child(root, "button"), "image");
        Flat(Child(button, "normal"), "400000");
        Flat(Child(button, "clicked"), "410000");
        button.SetAttribute("Disabledalpha", 128);
        button.SetAttribute("inversion", "Inverted");
        YElement& tabs = Child(root, "tabset");
        Flat(Child(Child(tabs, "image"), "normal"), "500000");
        Flat(Child(Child(tabs, "item"), "normal"), "510000");
        Flat(Child(Child(tabs, "selecteditem"), "normal"), "520000");
        YElement& bar = Child(root, "menubar");
        Flat(Child(Child(bar, "item"), "normal"), "610000");
        Flat(Child(Child(bar, "item"), "disabled"), "620000");
        YElement& list = Child(root, "listcontrol");
        Flat(Child(Child(list, "selector"), "normal"), "700000");
        YElement& selected = Child(list, "selecteditem");
        Flat(Child(selected, "normal"), "710000").SetAttribute("inversion", "Inverted");
        Flat(Child(selected, "disabled"), "720000").SetAttribute("inversion", "By the parent");
        YElement& menu = Child(root, "menu");
        Flat(Child(Child(menu, "selector"), "normal"), "800000");
        Flat(Child(Child(menu, "selecteditem"), "normal"), "810000").SetAttribute("inversion", "Not inverted");
        YElement& splitter = Child(root, "splitter");
        Flat(Child(Child(splitter, "vimage"), "normal"), "900000");
        Flat(Child(Child(splitter, "himage"), "normal"), "910000");
        Flat(Child(Child(splitter, "himage"), "clicked"), "920000");
        YElement& progress = Child(root, "progressbar");
        Flat(Child(Child(progress, "image"), "normal"), "A10000");
        Flat(Child(Child(progress, "selector"), "normal"), "A20000");
        Child(root, "controlcheckbox").SetAttribute("alpha", 128);
        package.root.AddChild(YString("colors"))->SetAttribute("disabledalpha", 0.5);
    }

    void Read()
    {
        style.SetPackage(package.Build());
        style.ReadDefinition(nullptr);
        window.SetWindowStyle(&style);
        window.SetSize(YPoint{200, 100});
    }

    YControl& Control(ControlKind type, YPoint size = {40, 20})
    {
        controls.push_back(std::make_unique<YControl>(&window, YString("c")));
        YControl& control = *controls.back();
        control.SetControlType(type);
        control.SetSize(size);
        return control;
    }

    TestPackage package;
    YTexturedStyles style;
    YControl window{nullptr, YString("window")};
    std::vector<std::unique_ptr<YControl>> controls;
    RecordingDrawer drawer;
};

TEST_F(PaintingTest, ControlTypesPaintTheirRecords)
{
    Read();
    struct Case {
        ControlKind type;
        std::vector<YColor> colors;
    };
    const Case cases[] = {
        {ControlKind::Empty, {}},
        {ControlKind::NoBackground, {}},
        {ControlKind::Static, {}},
        {ControlKind::Control, {0xFF200000}},
        {ControlKind::Display, {0xFF200000}},  // no "display": the control frame
        {ControlKind::Editor, {0xFF200000}},
        {ControlKind::Edit, {0xFF300000}},
        {ControlKind::Value, {0xFF300000}},  // no "value": the edit frame's images
        {ControlKind::Switcher, {0xFF300000}},
        {ControlKind::Selector, {0xFF300000}},
        {ControlKind::Button, {0xFF400000}},
        {ControlKind::TabSet, {0xFF500000}},
        // Painted by the standard controls' part of the style: nothing yet.
        {ControlKind::CheckBox, {}},
        {ControlKind::Tracker, {}},
        {ControlKind::Rotator, {}},
        {ControlKind::Knob, {}},
        {ControlKind::HScrollBar, {}},
        {ControlKind::VScrollBar, {}},
        {ControlKind::ProgressBar, {}},
    };
    for (const Case& c : cases) {
        drawer.calls.clear();
        EXPECT_TRUE(style.PaintControl(&Control(c.type), Control(c.type).Described(), drawer).paintFollows);
        EXPECT_EQ(Colors(drawer), c.colors) << "type " << KindNumber(c.type);
    }
}

// The bar is filled from its start to the value's place, start + trunc(fraction x (length - 2)),
// as a tracker's value lies.
TEST_F(PaintingTest, ProgressBarsFillToTheirFraction)
{
    Read();
    struct Case {
        const char* value;
        int32_t lastFilled;  // -1: nothing filled
    };
    const Case cases[] = {{"0", 0}, {"37", 36}, {"100", 98}, {"-10", -1}, {"150", 99}, {"nan", 0}};
    for (const Case& c : cases) {
        YProgressBar bar(&window, YString("bar"), 0, 100);
        bar.SetSize(YPoint{100, 10});
        YElement node(YString("progressbar"));
        node.SetAttribute("value", YString::FromLatin1(c.value));
        bar.LoadProperties(node);
        YBitmap target(100, 10);
        target.Fill(0xFF000000u);
        YDrawerToYBitmap canvas(&target);
        EXPECT_TRUE(style.PaintControl(&bar, bar.Described(), canvas).paintFollows) << c.value;
        for (int32_t x : {0, 36, 37, 98, 99}) {
            const YColor expected = x <= c.lastFilled ? 0xFFA20000u : 0xFFA10000u;
            EXPECT_EQ(target.At(x, 5), expected) << "value " << c.value << " at x " << x;
        }
        EXPECT_EQ(canvas.GetClip(), (YRect{0, 0, 99, 9})) << "the clip is given back";
    }
}

TEST_F(PaintingTest, ButtonStatesAndTheirAlphas)
{
    Read();
    YControl& button = Control(ControlKind::Button);
    button.SetFlag(ControlFlag::ShowsPressedState, true);
    button.SetFlag(ControlFlag::LeftPressed, true);
    style.PaintControl(&button, button.Described(), drawer);
    EXPECT_EQ(Colors(drawer), (std::vector<YColor>{0xFF410000}));

    // Disabled without a disabled image: the normal image at the disabled alpha.
    drawer.calls.clear();
    button.SetFlag(ControlFlag::Enabled, false);
    style.PaintControl(&button, button.Described(), drawer);
    EXPECT_EQ(Colors(drawer), (std::vector<YColor>{0x80400000}));
}

TEST_F(PaintingTest, WindowSizeGrip)
{
    Read();
    window.SetControlType(ControlKind::Window);
    TriangleDrawer grip;
    style.PaintControl(&window, window.Described(), grip);
    ASSERT_EQ(grip.triangles.size(), 1u);
    EXPECT_EQ(grip.Of("FillTriangle")[0].color, 0xFF000000u);
    EXPECT_EQ(grip.Of("FillTriangle")[0].mode, BlendMode::AlphaBlend);
    // 6 * 15 / 10 = 9, at least the line width 1 + 5; one pixel inside the frame line.
    EXPECT_EQ(grip.triangles[0], (std::vector<YPoint>{{190, 97}, {197, 97}, {197, 90}}));

    grip.calls.clear();
    window.SetFlag(ControlFlag::ResizableX, false);
    window.SetFlag(ControlFlag::ResizableY, false);
    style.PaintControl(&window, window.Described(), grip);
    EXPECT_EQ(grip.Count("FillTriangle"), 0) << "a window of fixed size has no grip";

    grip.calls.clear();
    YControl& panel = Control(ControlKind::Window, {200, 100});
    style.PaintControl(&panel, panel.Described(), grip);
    EXPECT_EQ(grip.Count("FillTriangle"), 0) << "only a top-level window has one";
}

TEST_F(PaintingTest, InversionFromTheBackground)
{
    Read();
    // A control without a background takes its parent's flag.
    YControl& label = Control(ControlKind::Static);
    window.SetInvertedContent(true);
    EXPECT_EQ(style.GetContentInversion(label.Described()), true);
    window.SetInvertedContent(false);
    EXPECT_EQ(style.GetContentInversion(label.Described()), false);

    YControl& button = Control(ControlKind::Button);
    EXPECT_EQ(style.GetContentInversion(button.Described()), true);

    // The caption strip keeps the flag the caption painter gives it.
    YControl& strip = Control(ControlKind::Static);
    strip.SetCaptionStrip(true);
    window.SetInvertedContent(true);
    EXPECT_EQ(style.GetContentInversion(strip.Described()), std::nullopt);
}

// A pressed control of a type with "invertclicked" swaps its colour set; the flag counts only
// while pressed and only for its own type.
TEST_F(PaintingTest, PressedControlsOfAnInvertClickedTypeSwapTheirColours)
{
    Child(Child(package.root, "button"), "image").SetAttribute("invertclicked", 1);
    Read();
    YControl& button = Control(ControlKind::Button);
    YControl& panel = Control(ControlKind::Control);
    const uint8_t E = DrawState(DrawStateFlag::Enabled), EP = DrawStateFlag::Enabled | DrawStateFlag::Pressed;
    const struct {
        YControl* control;
        bool invertedContent;
        uint8_t state;
        bool inverted;
    } cases[] = {
        {&button, false, E, false}, {&button, false, EP, true}, {&button, true, E, true},
        {&button, true, EP, false}, {&panel, false, EP, false}, {&panel, true, EP, true},
    };
    ASSERT_NE(style.resources.colors[StyleNumber(StyleColor::Red)],
              style.resources.colors[StyleNumber(StyleColor::InvertedRed)]);
    for (const auto& c : cases) {
        c.control->SetInvertedContent(c.invertedContent);
        EXPECT_EQ(style.IsInverted(c.control, c.state), c.inverted)
            << KindNumber(c.control->Kind()) << " " << c.invertedContent << " " << int(c.state);
        EXPECT_EQ(style.GetColor(StyleColor::Red, c.control, c.state), style.resources.colors[c.inverted ? 7 : 2]);
    }
}

// A font gives upper-case text only when the style enables it and the asking control (if any)
// wants it; the flag is the latest request's.
TEST_F(PaintingTest, FontsAreUpperCaseWhenTheStyleAndTheControlAgree)
{
    Read();
    YControl& plain = Control(ControlKind::Static);
    YControl& lower = Control(ControlKind::Static);
    lower.SetFlag(ControlFlag::UpperCaseText, false);
    const struct {
        bool enabled;
        YControl* control;
        bool upperCase;
    } cases[] = {
        {true, nullptr, true},   {true, &plain, true},   {true, &lower, false},
        {false, nullptr, false}, {false, &plain, false}, {true, nullptr, true},
    };
    for (const auto& c : cases) {
        style.resources.enableUpperCase = c.enabled;
        YFont* font = style.GetFont(StyleFont::Bold, c.control, DrawState(DrawStateFlag::Enabled));
        ASSERT_EQ(font, &style.resources.fonts[StyleNumber(StyleFont::Bold)]);
        EXPECT_EQ(font->upperCase, c.upperCase) << c.enabled << " " << (c.control == &lower);
    }
    EXPECT_EQ(style.GetFont(FromStyleNumber<StyleFont>(8), nullptr, 0), nullptr);
}

TEST_F(PaintingTest, KnobsTakeTheInversionOfTheirPanelsVariant)
{
    YElement& knob = Child(package.root, "knob");
    knob.SetAttribute("enablevaluebutton", 1);
    Child(knob, "valuebutton").SetAttribute("inversion", "Not inverted");
    YElement& inDisplay = Child(package.root, "knobindisplay");
    inDisplay.SetAttribute("enabled", 1);
    inDisplay.SetAttribute("enablevaluebutton", 1);
    Child(inDisplay, "valuebutton").SetAttribute("inversion", "Inverted");
    YElement& inControl = Child(package.root, "knobincontrol");  // present, but not enabled
    inControl.SetAttribute("enablevaluebutton", 1);
    Child(inControl, "valuebutton").SetAttribute("inversion", "Inverted");
    Read();
    struct Case {
        ControlKind panelType;
        bool inverted;
    };
    for (const Case& c :
         {Case{ControlKind::Display, true}, Case{ControlKind::Control, false}, Case{ControlKind::Panel, false}}) {
        YControl& panel = Control(c.panelType);
        YControl* control = new YControl(&panel, YString("knob"));  // the panel owns it
        control->SetControlType(ControlKind::Knob);
        EXPECT_EQ(style.GetContentInversion(control->Described()), c.inverted) << KindNumber(c.panelType);
        EXPECT_TRUE(style.PaintControl(control, control->Described(), drawer).paintFollows);
    }
    EXPECT_TRUE(drawer.calls.empty()) << "knobs are painted by the knob control's part of the style";
}

TEST_F(PaintingTest, ListAndMenuItems)
{
    Read();
    const YRect row{0, 0, 39, 9};
    struct Case {
        ControlKind type;
        ElementState state;
        std::vector<YColor> colors;
        std::optional<bool> inverted;  // the parent's is true; empty: the list's own
    };
    const ElementState E = ElementFlag::Enabled, S = ElementFlag::Selected, C = ElementFlag::Current;
    const Case cases[] = {
        {ControlKind::Control, E | S | C, {0xFF710000, 0xFF700000}, true},  // the selected item, the selector on top
        {ControlKind::Control, E | S, {0xFF710000}, true},
        {ControlKind::Control, E | C, {0xFF700000}, true},  // the inversion follows the selected item's look
        {ControlKind::Control, E, {}, std::nullopt},        // nothing painted: the list's own
        {ControlKind::Menu, E | S | C, {0xFF810000, 0xFF800000}, false},
    };
    for (const Case& c : cases) {
        YControl& list = Control(c.type);
        window.SetInvertedContent(true);
        drawer.calls.clear();
        EXPECT_EQ(style.PaintListItem(&list, drawer, row, c.state).inverted, c.inverted) << int(c.state);
        EXPECT_EQ(Colors(drawer), c.colors) << int(c.state);
    }

    // An item without the enabled flag uses the disabled images at the disabled alpha; a
    // disabled list's selected item follows its surroundings: the list's own inversion, not its
    // parent's.
    YControl& list = Control(ControlKind::Control);
    list.SetFlag(ControlFlag::Enabled, false);
    window.SetInvertedContent(true);
    drawer.calls.clear();
    EXPECT_EQ(style.PaintListItem(&list, drawer, row, S).inverted, std::nullopt);
    EXPECT_EQ(Colors(drawer), (std::vector<YColor>{0xFF720000}));
}

TEST_F(PaintingTest, TabMenuBarItemsAndSplitters)
{
    Read();
    YControl& tabs = Control(ControlKind::TabSet);
    const YRect rect{0, 0, 19, 9};
    style.PaintTabItem(&tabs, drawer, rect, ElementFlag::Selected);
    style.PaintTabItem(&tabs, drawer, rect, ElementState());
    style.PaintMenuBarItem(&tabs, drawer, rect, ElementFlag::Enabled);
    style.PaintMenuBarItem(&tabs, drawer, rect, ElementState());
    style.PaintSplitter(&tabs, drawer, rect, 2, ElementState());
    style.PaintSplitter(&tabs, drawer, rect, 1, ElementState());
    style.PaintSplitter(&tabs, drawer, rect, 1, ElementFlag::Pressed);
    drawer.state = DrawStateFlag::Enabled | DrawStateFlag::Pressed;
    style.PaintSplitter(&tabs, drawer, rect, 1, ElementState());
    EXPECT_EQ(Colors(drawer), (std::vector<YColor>{0xFF520000, 0xFF510000, 0xFF610000, 0xFF620000, 0xFF900000,
                                                   0xFF910000, 0xFF920000, 0xFF910000}));
}

TEST_F(PaintingTest, CheckIcons)
{
    Read();
    drawer.colors[StyleColor::Shape] = 0xFF112233;
    struct Case {
        int32_t checkState;
        const YAlphaMask* mask;
    };
    const Case cases[] = {
        {0, &style.checkIconOff}, {1, &style.checkIconOn}, {2, &style.checkIconGrayed},
        {3, &style.checkIconOn},  {5, &style.checkIconOn},  // only the two low bits count
    };
    for (const Case& c : cases) {
        drawer.calls.clear();
        style.PaintCheckIcon(nullptr, drawer, c.checkState, YRect{0, 0, 15, 15});
        ASSERT_EQ(drawer.calls.size(), 1u) << c.checkState;
        EXPECT_EQ(drawer.calls[0].object, c.mask) << c.checkState;
        EXPECT_EQ(drawer.calls[0].color, 0x80112233u) << c.checkState;  // "alpha" 128
    }
    // The drawer's state scales the style's alpha before it applies to the colour.
    drawer.calls.clear();
    drawer.state = 0;
    style.PaintCheckIcon(nullptr, drawer, 1, YRect{0, 0, 15, 15});
    ASSERT_EQ(drawer.calls.size(), 1u);
    EXPECT_EQ(drawer.calls[0].color, 0x40112233u);
}

TEST_F(PaintingTest, TreeExpandersAndLines)
{
    package.root.SetAttribute("NoColor2ForTextAndShapes", 1);  // colour 1 white
    Child(package.root, "treecontrol").SetAttribute("invertlinecolor", 1);
    Read();
    YControl& tree = Control(ControlKind::Control);
    const YRect node{0, 0, 10, 10};  // radius 11 / 2 - 2 = 3 around (5, 5)

    style.PaintTreeExpander(&tree, drawer, node, 5, 6, ElementState());
    ASSERT_EQ(drawer.calls.size(), 4u);
    EXPECT_EQ(drawer.calls[0].op, "FillCircle");
    EXPECT_EQ(drawer.calls[0].value, 3);
    EXPECT_EQ(drawer.calls[0].point, (YPoint{5, 5}));
    // A light line colour: a black disc with a white cross.
    const YColor white = 0xFFFFFFFF, black = 0xFF000000;
    EXPECT_EQ(Colors(drawer), (std::vector<YColor>{black, black, white, white}));
    const auto lines = drawer.Of("Line");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rect, (YRect{3, 6, 7, 6}));  // "parentcrossoffset" 3
    EXPECT_EQ(lines[1].rect, (YRect{5, 3, 5, 7}));

    // Open: the same disc with a minus, so the state shows by shape.
    drawer.calls.clear();
    style.PaintTreeExpander(&tree, drawer, node, 5, 6, ElementFlag::Open);
    EXPECT_EQ(Colors(drawer), (std::vector<YColor>{black, black, white}));
    const auto minus = drawer.Of("Line");
    ASSERT_EQ(minus.size(), 1u);
    EXPECT_EQ(minus[0].rect, (YRect{3, 6, 7, 6}));

    drawer.calls.clear();
    style.PaintTreeExpander(&tree, drawer, YRect{0, 0, 4, 4}, 2, 2, ElementState());
    style.PaintTreeExpander(&tree, drawer, YRect{10, 0, 0, 10}, 2, 2, ElementFlag::Open);
    EXPECT_TRUE(drawer.calls.empty()) << "a node with a radius below 1 draws nothing";

    style.PaintTreeLine(&tree, drawer, 1, 2, 3, 4);
    ASSERT_EQ(drawer.calls.size(), 1u);
    EXPECT_EQ(drawer.calls[0].color, black);
}

}  // namespace

// The check box and radio button records: a background of its own colour with borderx 3, and a
// mark per check state of its own colour and size; the style's mark column is the check box
// record's "on" width.
class CheckBoxPaintingTest : public PaintingTest {
protected:
    void SetUp() override
    {
        PaintingTest::SetUp();
        struct Mark {
            const char* record;
            const char* set;
            const char* color;
            int32_t width;
            int32_t height;
        } marks[] = {
            {"checkbox", "on", "B20000", 10, 8},    {"checkbox", "off", "B30000", 10, 8},
            {"checkbox", "grayed", "B40000", 6, 6}, {"radiobutton", "on", "C20000", 8, 8},
            {"radiobutton", "off", "C30000", 8, 8},
        };
        for (const Mark& m : marks) {
            YElement& normal = Flat(Child(Child(Child(package.root, m.record), m.set), "normal"), m.color);
            normal.SetAttribute("width", m.width);
            normal.SetAttribute("height", m.height);
        }
        for (const char* record : {"checkbox", "radiobutton"}) {
            YElement& image = Child(Child(package.root, record), "image");
            Flat(Child(image, "normal"), std::string(record) == "checkbox" ? "B10000" : "C10000");
            image.SetAttribute("borderx", 3);
        }
        Read();
    }
    // The box painted into a 60 x 20 bitmap.
    YBitmap Painted(YCheckBox& box)
    {
        box.SetSize(YPoint{60, 20});
        YBitmap target(60, 20);
        target.Fill(0xFF000000u);
        YDrawerToYBitmap canvas(&target);
        EXPECT_TRUE(style.PaintControl(&box, box.Described(), canvas).paintFollows);
        return target;
    }
    YCheckBox* NewBox(int8_t state, uint8_t flags = 0)
    {
        boxes.push_back(
            std::make_unique<YCheckBox>(&window, YString("box"), YTextPainterPtr(), YBinding<int8_t>(state)));
        boxes.back()->BoxFlags = flags;
        return boxes.back().get();
    }
    std::vector<std::unique_ptr<YCheckBox>> boxes;
};

// The mark of the state is centred in the column of the style's mark (from borderx, as wide as
// the check box record's "on") and vertically; a grouped or flagged box takes the radio records.
TEST_F(CheckBoxPaintingTest, TheMarkOfTheStateSitsInTheMarkColumn)
{
    struct Case {
        int8_t state;
        uint8_t flags;
        bool grouped;
        YColor background;
        YColor mark;
        YRect rect;  // where the mark lies, inclusive
    } cases[] = {
        {0, 0, false, 0xFFB10000u, 0xFFB30000u, {3, 6, 12, 13}},
        {1, 0, false, 0xFFB10000u, 0xFFB20000u, {3, 6, 12, 13}},
        {2, 0, false, 0xFFB10000u, 0xFFB40000u, {5, 7, 10, 12}},
        {1, YCheckBox::RadioButtonLook, false, 0xFFC10000u, 0xFFC20000u, {4, 6, 11, 13}},
        {0, 0, true, 0xFFC10000u, 0xFFC30000u, {4, 6, 11, 13}},
    };
    YRadioGroup group;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.state) << " flags " << int(c.flags) << " grouped " << c.grouped);
        YCheckBox* box = NewBox(c.state, c.flags);
        if (c.grouped) {
            group.Add(NewBox(1));
            group.Add(box);
        }
        const YBitmap shown = Painted(*box);
        const YRect& r = c.rect;
        for (YPoint inside : {YPoint{r.x0, r.y0}, YPoint{r.x1, r.y1}})
            EXPECT_EQ(shown.At(inside.x, inside.y), c.mark) << inside.x << "," << inside.y;
        for (YPoint outside : {YPoint{r.x0 - 1, r.y0}, YPoint{r.x1 + 1, r.y1}, YPoint{r.x0, r.y0 - 1},
                               YPoint{r.x1, r.y1 + 1}, YPoint{40, 10}})
            EXPECT_EQ(shown.At(outside.x, outside.y), c.background) << outside.x << "," << outside.y;
    }
}

// A box's own image for its state replaces the style's mark, from borderx over at least the
// mark column's width; a box in a state outside 0..2 is not drawn, and painting does not throw.
TEST_F(CheckBoxPaintingTest, AnOwnImageReplacesTheMarkAndAStateOutOfRangeIsNotDrawn)
{
    YAlphaMask wide;
    wide.SetSize(24, 8);
    wide.Fill(255);
    YCheckBox* box = NewBox(1);
    box->SetStateImage(1, MakeTextPainter(YString(), &wide, YTextPainter::IconRight, FitPlacement::Centered));
    RecordingDrawer recorder;
    box->SetSize(YPoint{60, 20});
    style.PaintControl(box, box->Described(), recorder);
    const std::vector<YColor> colors = Colors(recorder);
    EXPECT_EQ(std::count(colors.begin(), colors.end(), 0xFFB20000u), 0) << "no style mark";
    bool maskDrawn = false;
    for (const RecordingDrawer::Call& call : recorder.calls)
        if (call.object == &wide) {
            maskDrawn = true;
            EXPECT_GE(call.rect.x0, 3);
            EXPECT_LE(call.rect.x1, 3 + 24);
            EXPECT_EQ(call.rect.x1 - call.rect.x0 + 1, 24) << "whole: the area widened to the image";
        }
    EXPECT_TRUE(maskDrawn);

    for (int8_t state : {int8_t(3), int8_t(-1), int8_t(7)}) {
        YCheckBox* odd = NewBox(0);
        odd->SetState(YBinding<int8_t>(state));
        const YBitmap shown = Painted(*odd);
        EXPECT_EQ(shown.At(5, 10), 0xFF000000u) << int(state);
        EXPECT_EQ(shown.At(40, 10), 0xFF000000u) << int(state);
    }
}
