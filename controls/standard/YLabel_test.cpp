/*
 * Checks the passive labels, the colour swatch and the labelled-row helper through the
 * StandardControlTest fixture, whose window is the parent of the controls built here. Layout
 * defaults, measured sizes and cursors are read straight from the controls, without a layout pass
 * or a real screen. Painting goes to a RecordingDrawer, which keeps its calls in order, so a test
 * can tell what was drawn first and where. Style values such as metrics, colours and fonts are set
 * by the test beforehand, because the expected numbers derive from them.
 */
#include "controls/standard/YLabel.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "controls/layouts/YGridLayout.h"
#include "controls/layouts/YLineLayouts.h"
#include "controls/standard/StandardControlsTestHelpers.h"
#include "graphics/drawing/RecordingDrawer.h"

namespace {

using standardtest::StandardControlTest;

class LabelTest : public StandardControlTest {
protected:
    YCaptionedControl* Label(const char* text)
    {
        return new YLabel(window.get(), YString("label"),
                          MakeTextPainter(YString::FromLatin1(text), TextLayout::SingleLineVCenter),
                          LabelWidth::Natural);
    }
};

}  // namespace

TEST_F(LabelTest, EveryLabelKindIsPassiveWithItsOwnLayoutDefaults)
{
    // One row per label kind. Each is built by a function, so a control is created only when the
    // loop reaches its row.
    struct Case {
        const char* name;
        std::function<YCaptionedControl*()> make;
        ControlKind type;
        uint8_t alpha;
        YPoint ratio;
        uint8_t placement;
        TextLayout layoutFlags;
    } cases[] = {
        {"static", [&] { return Label(""); }, ControlKind::Static, 180, {0, 100}, 1, TextLayout::SingleLineVCenter},
        {"stretched",
         [&] {
             return new YLabel(window.get(), YString("s"), MakeTextPainter("", TextLayout::SingleLineVCenter),
                               LabelWidth::Stretch);
         },
         ControlKind::Static,
         180,
         {100, 100},
         1,
         TextLayout::SingleLineVCenter},
        {"label",
         [&] {
             return new YMultilineLabel(window.get(), YString("l"), MakeTextPainter("", TextLayout::SingleLineVCenter));
         },
         ControlKind::Static,
         180,
         {0, 0},
         1,
         TextLayout::SingleLineVCenter},
        {"multilinestatic",
         [&] { return MakeMultilineStatic(window.get(), YString("m")); },
         ControlKind::Static,
         180,
         {100, 100},
         1,
         TextLayout::VCenter},
        {"swatch",
         [&] { return new YColorLabel(window.get(), YString("c")); },
         ControlKind::NoBackground,
         255,
         {100, 100},
         1,
         TextLayout::SingleLineVCenter},
    };
    for (const Case& c : cases) {
        YCaptionedControl* control = c.make();
        EXPECT_FALSE(control->TestFlag(ControlFlag::tabstop)) << c.name;
        EXPECT_FALSE(control->TestFlag(ControlFlag::ShowsHoverState)) << c.name;
        EXPECT_TRUE(control->TestFlag(ControlFlag::ParentCursor)) << c.name;
        EXPECT_EQ(control->Kind(), c.type) << c.name;
        EXPECT_EQ(control->ContentAlpha, c.alpha) << c.name;
        EXPECT_EQ(control->GetLayoutRatio(), c.ratio) << c.name;
        EXPECT_EQ(control->GetLayoutPlacement(), c.placement) << c.name;
        EXPECT_EQ(control->ContentHandle()->layoutFlags, c.layoutFlags) << c.name;
        // The swatch row has the kind NoBackground and so skips this check; the four Static rows
        // must all leave the text's case alone.
        if (c.type == ControlKind::Static) {
            EXPECT_FALSE(control->TestFlag(ControlFlag::UpperCaseText)) << c.name;
        }
    }
}

TEST_F(LabelTest, ARowLabelMeasuresTheGapMetricWider)
{
    // Set before either label is measured, since the row label's expected extra width is this 9.
    fontStyle.metrics[StyleMetric::LabelSpace] = 9;
    YCaptionedControl* plain = Label("Frequency");
    auto* row =
        new YMultilineLabel(window.get(), YString("row"), MakeTextPainter("Frequency", TextLayout::SingleLineVCenter));
    YPoint a, b;
    plain->GetContentSize(a.x, a.y);
    row->GetContentSize(b.x, b.y);
    // Shows that the text really was measured; the comparison below would also hold if the plain
    // label reported a width of 0.
    EXPECT_GT(a.x, 20);
    EXPECT_EQ(b.x, a.x + 9);
    EXPECT_EQ(b.y, a.y);
    // A width the caller keeps gets nothing added.
    row->ReportFlags = YCaptionedControl::ReportHeight;
    // Only the height is reported now, so the incoming width must come back as 5 and not as 5 + 9
    // = 14.
    YPoint kept{5, 0};
    row->GetContentSize(kept.x, kept.y);
    EXPECT_EQ(kept.x, 5);
}

TEST_F(LabelTest, ASwatchWithoutContentMeasuresOneByOneAndPaintsOnlyItsFill)
{
    auto* swatch = new YColorLabel(window.get(), YString("swatch"));
    // Starting at 50 x 50 shows that both values are overwritten, not merely left alone.
    YPoint size{50, 50};
    swatch->GetContentSize(size.x, size.y);
    EXPECT_EQ(size, (YPoint{1, 1}));

    swatch->SetClientArea(YRect{0, 0, 19, 9});
    swatch->Inset = 2;
    RecordingDrawer drawer;
    // The swatch's own colour has alpha 0 by default, so the fill takes its colour from Shape, the
    // default index.
    drawer.colors[StyleColor::Shape] = 0xFFFFFFFF;
    swatch->Paint(drawer);
    ASSERT_EQ(drawer.calls.size(), 1u);
    EXPECT_EQ(drawer.calls[0].op, "FillRectangle");
    // Each edge of 0, 0, 19, 9 moves in by the inset of 2: the right edge is 19 - 2 = 17, the
    // bottom 9 - 2 = 7.
    EXPECT_EQ(drawer.calls[0].rect, (YRect{2, 2, 17, 7}));

    swatch->CornerRadius = 3;
    drawer.calls.clear();
    swatch->Paint(drawer);
    EXPECT_EQ(drawer.Of("FillRoundRectangle").size(), 1u);

    // A text is measured as a captioned control's and painted over the swatch.
    swatch->SetContent(MakeTextPainter("#FF8000", TextLayout::SingleLineVCenter));
    swatch->GetContentSize(size.x, size.y);
    EXPECT_GT(size.x, 20);
    drawer.fonts[StyleFont::Normal] = &small;
    drawer.calls.clear();
    swatch->Paint(drawer);
    ASSERT_GT(drawer.calls.size(), 1u);
    // The fill has to be the first call, or it would cover the text.
    EXPECT_EQ(drawer.calls[0].op, "FillRoundRectangle");
}

TEST_F(LabelTest, TheSwatchColourScalesItsAlphaByTheOpacityAndStyleColourOne)
{
    // Alphas multiply as fractions of 255. In the second row 0x80 is 128, and 128 * 128 / 255
    // gives 64, or 0x40. In the third 0xC0 is 192, and 192 * 128 / 255 gives 96, or 0x60.
    const standardtest::ColorCase cases[] = {
        {0xFF112233, 255, 0xFF000000, 0xFFFFFFFF, 0xFF112233},
        {0x80112233, 128, 0xFF000000, 0xFFFFFFFF, 0x40112233},
        {0x00FFFFFF, 255, 0xC0445566, 0x80FFFFFF, 0x60445566},  // alpha 0: the index's colour
        {0xFF112233, 0, 0xFF000000, 0xFFFFFFFF, 0x00112233},
    };
    auto* swatch = new YColorLabel(window.get(), YString("swatch"));
    // Moves the index off Shape, whose entry supplies the scaling alpha; with the default index
    // both roles would read the same colour.
    swatch->ColorIndex = StyleColor::Red;
    for (const standardtest::ColorCase& c : cases) {
        RecordingDrawer drawer;
        drawer.colors[StyleColor::Shape] = c.styleOne;
        drawer.colors[StyleColor::Red] = c.indexColor;
        swatch->Color = c.color;
        swatch->Opacity = c.opacity;
        EXPECT_EQ(swatch->SwatchColor(drawer), c.expected) << std::hex << c.color;
    }
}

TEST_F(LabelTest, AClickableSwatchShowsTheLinkCursor)
{
    auto* swatch = new YColorLabel(window.get(), YString("swatch"));
    StyleCursor* cursor = nullptr;
    EXPECT_NE(swatch->GetCursorAt(YPoint{1, 1}, cursor), StdCursor::Link);
    swatch->LabelFlags = YColorLabel::Clickable;
    EXPECT_EQ(swatch->GetCursorAt(YPoint{1, 1}, cursor), StdCursor::Link);
}

TEST_F(LabelTest, ALabeledControlGoesIntoATwoColumnGridOrTheLastLayout)
{
    auto* container = new YControl(window.get(), YString("box"));
    auto* knob = new YControl(container, YString("Gain"));
    // Cleared first, so that the 100 found later can only come from AddLabeledControl.
    knob->SetLayoutRatio(YPoint{0, 0});
    YMultilineLabel* label = AddLabeledControl(*container, YString("Gain"), *knob);
    ASSERT_EQ(container->GetLayouts().GetCount(), 1);
    auto* grid = dynamic_cast<YGridLayout*>(container->GetLayouts()[0]);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->cells.GetCell(0, 0), static_cast<LayoutItem*>(label));
    EXPECT_EQ(grid->cells.GetCell(0, 1), static_cast<LayoutItem*>(knob));
    EXPECT_EQ(label->GetId(), YString("GainLabel"));
    EXPECT_EQ(label->ContentHandle().GetText(), YString("Gain"));
    EXPECT_EQ(label->GetLayoutRatio(), (YPoint{0, 0}));
    EXPECT_EQ(knob->GetLayoutRatio().x, 100);
    // The label follows the control.
    knob->SetEnabled(false);
    // Disabling the knob alone has to reach the label, which shows that the two were linked as
    // companions.
    EXPECT_FALSE(label->TestFlag(ControlFlag::Enabled));

    auto* other = new YControl(window.get(), YString("other"));
    // This layout exists before the call, so the row must join it, label first, and the layout
    // count stays at 1.
    auto* stack = new YStackLayout(other, StackVertical);
    auto* edit = new YControl(other, YString("Name"));
    YMultilineLabel* second = AddLabeledControl(*other, YString("Name"), *edit);
    ASSERT_EQ(other->GetLayouts().GetCount(), 1);
    ASSERT_EQ(stack->controls.GetCount(), 2);
    EXPECT_EQ(stack->controls[0], second);
    EXPECT_EQ(stack->controls[1], edit);
}
