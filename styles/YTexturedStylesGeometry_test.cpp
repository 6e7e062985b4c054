#include "styles/YTexturedStyles.h"

#include "controls/YControl.h"
#include "styles/captions/CaptionFrame.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace {

// A style whose records and tables the tests set by hand, and a window with one control of it.
class GeometryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.SetWindowStyle(&style);
        style.panelFrame.normal.captionHeight = 20;
        style.panelFrame.normal.topBorder = 3;
    }

    void SetBorders(ControlKind kind, int32_t x, int32_t y)
    {
        style.controlTypeStyles[KindNumber(kind)].borderX = x;
        style.controlTypeStyles[KindNumber(kind)].borderY = y;
    }

    // A control of the type with the caption kind and size.
    YControl& Control(ControlKind type, CaptionKind caption = CaptionKind::None, YPoint size = {100, 60})
    {
        controls.push_back(std::make_unique<YControl>(&window, YString("c")));
        YControl& control = *controls.back();
        control.SetControlType(type);
        control.SetCaptionType(caption);
        control.SetSize(size);
        return control;
    }

    YTexturedStyles style;
    YControl window{nullptr, YString("window")};
    std::vector<std::unique_ptr<YControl>> controls;
};

TEST_F(GeometryTest, CaptionHeightsAndTheCaptionBand)
{
    EXPECT_EQ(style.GetCaptionHeight(ControlKind::Panel, CaptionKind::Normal, false), 23);
    EXPECT_EQ(style.GetCaptionHeight(ControlKind::Panel, CaptionKind::Normal, true), 20);
    EXPECT_EQ(style.GetCaptionVariant(ControlKind::Panel, CaptionKind::Normal), &style.panelFrame.normal);
    EXPECT_EQ(style.GetCaptionVariant(ControlKind::Display, CaptionKind::Small), &style.controlFrame.small)
        << "displays use the control frame";
    for (int32_t kind : {0, 1, 2, 3, 4})
        EXPECT_EQ(style.GetCaptionVariant(ControlKind::Static, CaptionKind(kind)), nullptr)
            << "a static control has no caption " << kind;
    EXPECT_EQ(style.GetCaptionVariant(ControlKind::Panel, CaptionKind(4)), nullptr);
    EXPECT_EQ(style.GetCaptionVariant(static_cast<ControlKind>(25), CaptionKind::Normal), nullptr);

    YControl& panel = Control(ControlKind::Panel, CaptionKind::Normal);
    YRect rect{0, 5, 99, 59};
    style.AdjustRectForCaption(&panel, rect);
    EXPECT_EQ(rect, (YRect{0, 23, 99, 59}));
    EXPECT_TRUE(style.IsInCaption(&panel, YPoint{0, 22}));
    EXPECT_FALSE(style.IsInCaption(&panel, YPoint{0, 23}));

    panel.SetFlag(ControlFlag::WindowFrame, true);
    style.AdjustRectForCaption(&panel, rect);
    EXPECT_EQ(rect.y0, 20) << "a window-frame control has no top border";
    EXPECT_TRUE(style.IsInCaption(&panel, YPoint{0, 22})) << "the caption test never takes the plain height";

    // Without a caption kind the rectangle stays and the caption test takes the type's border.
    SetBorders(ControlKind::Panel, 2, 5);
    YControl& plain = Control(ControlKind::Panel, CaptionKind::None);
    style.AdjustRectForCaption(&plain, rect);
    EXPECT_EQ(rect.y0, 20);
    EXPECT_TRUE(style.IsInCaption(&plain, YPoint{0, 4}));
    EXPECT_FALSE(style.IsInCaption(&plain, YPoint{0, 5}));
}

TEST_F(GeometryTest, CaptionSizes)
{
    SetBorders(ControlKind::Panel, 2, 5);
    YControl& panel = Control(ControlKind::Panel, CaptionKind::Normal);
    EXPECT_EQ(style.GetCaptionSize(&panel), (YPoint{0, 25})) << "the caption and the border below it";
    style.panelFrame.normal.backgroundUnderCaption = 1;
    EXPECT_EQ(style.GetCaptionSize(&panel), (YPoint{0, 20}));
    EXPECT_EQ(style.YTexturedStylesBase::GetCaptionSize(&panel), (YPoint{0, 23}));
    panel.SetCaptionType(CaptionKind::None);
    EXPECT_EQ(style.GetCaptionSize(&panel), (YPoint{0, 10}));
    EXPECT_EQ(style.YTexturedStylesBase::GetCaptionSize(&panel), (YPoint{0, 10}));
}

TEST_F(GeometryTest, BordersAndOverhangs)
{
    struct Case {
        int32_t borderX, borderY;
        YPoint overhang;
        int32_t added, removed;  // 10 with the horizontal borders added and the vertical ones removed
    };
    const Case cases[] = {
        {-2, 3, {4, 0}, 6, 4},
        {3, -1, {0, 2}, 16, 12},
        {0, 0, {0, 0}, 10, 10},
        // Sizes beyond the 32-bit range are clamped, never wrapped.
        {2147483647, -2147483647 - 1, {0, 2147483647}, 2147483647, 2147483647},
    };
    YControl& control = Control(ControlKind::Control);
    for (const Case& c : cases) {
        SetBorders(ControlKind::Control, c.borderX, c.borderY);
        EXPECT_EQ(style.GetBorderOverhang(&control), c.overhang) << c.borderX;
        EXPECT_EQ(style.AddBorders(&control, false, 10), c.added) << c.borderX;
        EXPECT_EQ(style.RemoveBorders(&control, true, 10), c.removed) << c.borderX;
    }

    // A window-frame control takes the window border metrics.
    style.resources.metrics[StyleNumber(StyleMetric::WindowBorderSizeX)] = 3;
    style.resources.metrics[StyleNumber(StyleMetric::WindowBorderSizeY)] = -4;
    control.SetFlag(ControlFlag::WindowFrame, true);
    EXPECT_EQ(style.AddBorders(&control, false, 10), 16);
    EXPECT_EQ(style.GetBorderOverhang(&control), (YPoint{0, 8}));

    // Types without an entry in the per-type tables.
    style.defaultLayoutBorders[KindNumber(ControlKind::Button)] = YPoint{5, 6};
    EXPECT_EQ(style.GetDefaultLayoutBorders(&Control(ControlKind::Button)), (YPoint{5, 6}));
    for (ControlKind type : {static_cast<ControlKind>(25), static_cast<ControlKind>(-1)}) {
        YControl& other = Control(type);
        EXPECT_EQ(style.GetBorderOverhang(&other), (YPoint{0, 0}));
        EXPECT_EQ(style.GetDefaultLayoutBorders(&other), (YPoint{0, 0}));
        EXPECT_EQ(style.GetTypeBorders(type, false), (YPoint{0, 0}));
    }
}

TEST_F(GeometryTest, ContentRectsMoveWithTheOffsetAndThePressedButton)
{
    SetBorders(ControlKind::Button, 2, 3);
    style.controlTypeStyles[KindNumber(ControlKind::Button)].contentOffsetX = 1;
    style.button.contentMoveX = 1;
    style.button.contentMoveY = 1;
    YControl& button = Control(ControlKind::Button, CaptionKind::None, {40, 20});
    YRect frame, content;
    style.GetContentRects(&button, frame, content);
    EXPECT_EQ(frame, (YRect{3, 3, 38, 16}));
    EXPECT_EQ(content, frame);

    button.SetFlag(ControlFlag::ShowsPressedState, true);
    button.SetFlag(ControlFlag::LeftPressed, true);
    style.GetContentRects(&button, frame, content);
    EXPECT_EQ(frame, (YRect{4, 4, 39, 17}));
    EXPECT_EQ(content, frame);

    // A panel with a caption: the frame below the caption, the content inside the borders of the
    // type's second variant (the same borders here); a window-frame panel uses the window
    // metrics for both.
    SetBorders(ControlKind::Panel, 2, 2);
    YControl& panel = Control(ControlKind::Panel, CaptionKind::Normal, {100, 60});
    style.GetContentRects(&panel, frame, content);
    EXPECT_EQ(frame, (YRect{2, 23, 97, 57}));
    EXPECT_EQ(content, frame);
    style.resources.metrics[StyleNumber(StyleMetric::WindowBorderSizeX)] = 4;
    style.resources.metrics[StyleNumber(StyleMetric::WindowBorderSizeY)] = 5;
    panel.SetFlag(ControlFlag::WindowFrame, true);
    style.GetContentRects(&panel, frame, content);
    EXPECT_EQ(frame, (YRect{4, 20, 95, 54}));
    EXPECT_EQ(content, frame);

    // Collapsed: the extent is the stored caption size, at least as wide as the control.
    panel.SetFlag(ControlFlag::WindowFrame, false);
    bool collapsed = true;
    panel.SetCollapsedSource(CollapsedBinding{.value = &collapsed});
    panel.SetCollapsedSize(YPoint{80, 24});
    style.GetContentRects(&panel, frame, content);
    EXPECT_EQ(frame, (YRect{2, 23, 97, 21}));
}

TEST_F(GeometryTest, KnobContentRectsAndOuterSizes)
{
    // A knob face 40 high (80 with an oversampling of 2) at a metric scale of 1.
    auto layer = std::make_unique<LayerRecord>();
    layer->layout.oversampling = 2;
    ImageRecord& face = style.knob.image.images[StateNormal];
    face.layers.push_back(std::move(layer));
    face.naturalWidth = 80;
    face.naturalHeight = 80;
    SetBorders(ControlKind::Knob, 2, 2);
    YControl& knob = Control(ControlKind::Knob, CaptionKind::None, {100, 60});

    struct Case {
        uint8_t valueButton;
        YRect content;
        YPoint outer;  // for a content of 30 x 10
    };
    const Case cases[] = {
        {1, {41, 12, 97, 47}, {74, 40}},
        {0, {2, 12, 97, 47}, {40, 40}},
    };
    for (const Case& c : cases) {
        style.knob.valueButtonOn = c.valueButton;
        YRect frame, content;
        style.GetContentRects(&knob, frame, content);
        EXPECT_EQ(content, c.content);
        EXPECT_EQ(frame, c.content);
        EXPECT_EQ(style.GetOuterSize(&knob, YPoint{30, 10}, false), c.outer);
    }

    // An oversampling below 1 divides by 1; a face without a layer has size 0.
    face.layers[0]->layout.oversampling = 0;
    style.knob.valueButtonOn = 0;
    EXPECT_EQ(style.GetOuterSize(&knob, YPoint{30, 10}, false), (YPoint{80, 80}));
    face.layers.clear();
    EXPECT_EQ(style.GetOuterSize(&knob, YPoint{30, 10}, false), (YPoint{34, 14}));
}

TEST_F(GeometryTest, OuterSizes)
{
    // A scroll bar is at least its bar size and its image; no borders, no caption.
    SetBorders(ControlKind::HScrollBar, 5, 5);
    style.hScrollBar.barSize = 14;
    style.hScrollBar.image.images[StateNormal].shape.width = 10;
    style.hScrollBar.image.images[StateNormal].shape.height = 10;
    YControl& bar = Control(ControlKind::HScrollBar, CaptionKind::Normal);
    EXPECT_EQ(style.GetOuterSize(&bar, YPoint{0, 0}, false), (YPoint{14, 14}));
    EXPECT_EQ(style.GetOuterSize(&bar, YPoint{30, 2}, false), (YPoint{30, 14}));

    // A progress bar: its borders, then at least its image.
    SetBorders(ControlKind::ProgressBar, 1, 1);
    style.progressBar.image.images[StateNormal].shape.width = 50;
    style.progressBar.image.images[StateNormal].shape.height = 8;
    YControl& progress = Control(ControlKind::ProgressBar);
    EXPECT_EQ(style.GetOuterSize(&progress, YPoint{10, 10}, false), (YPoint{50, 12}));

    // A panel: borders on both sides, the caption above and one border below.
    SetBorders(ControlKind::Panel, 2, 4);
    YControl& panel = Control(ControlKind::Panel, CaptionKind::Normal);
    EXPECT_EQ(style.GetOuterSize(&panel, YPoint{10, 10}, false), (YPoint{14, 37}));
    panel.SetCaptionType(CaptionKind::None);
    EXPECT_EQ(style.GetOuterSize(&panel, YPoint{10, 10}, false), (YPoint{14, 18}));
}

TEST_F(GeometryTest, BarMeterColour)
{
    style.resources.colors[StyleNumber(StyleColor::Shape)] = 0xFF404040;
    style.resources.effectiveMainColors[0] = 0xFFFF0000;
    style.resources.metrics[StyleNumber(StyleMetric::BarMeterMinLightness)] = 100;
    YControl& meter = Control(ControlKind::Control);
    EXPECT_EQ(style.GetBarMeterColor(&meter), 0xFF404040u) << "no colorizing";

    // Fully colorized: main colour 0's hue at the lightness raised to the minimum; the alpha
    // is the shape colour's in the control's state.
    style.resources.metrics[StyleNumber(StyleMetric::BarMeterColorize)] = 0x1FF;  // only the low 8 bits count
    EXPECT_EQ(style.GetBarMeterColor(&meter), 0xFF640000u);
    style.resources.stateAlphas.disabled = 0.5f;
    meter.SetFlag(ControlFlag::Enabled, false);
    EXPECT_EQ(style.GetBarMeterColor(&meter), 0x7F640000u);
}

}  // namespace
