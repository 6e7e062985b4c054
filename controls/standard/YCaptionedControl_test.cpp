/*
 * Checks how a captioned control measures itself, renders its caption, shares its content and
 * paints. The fixture's helpers look at the stored content through ContentHandle, so a test can
 * tell a mask from a text without triggering a rendering. Measure is the usual trigger: it calls
 * GetContentSize, which renders a pending caption as long as a report flag is set. Painting goes
 * to a RecordingDrawer, whose recorded calls and clip are then compared.
 */
#include "controls/standard/YCaptionedControl.h"

#include <gtest/gtest.h>

#include "controls/standard/StandardControlsTestHelpers.h"
#include "graphics/drawing/RecordingDrawer.h"

namespace {

using standardtest::StandardControlTest;

class CaptionedControlTest : public StandardControlTest {
protected:
    YCaptionedControl* NewControl(const YTextPainterPtr& content)
    {
        return new YCaptionedControl(window.get(), YString("captioned"), content);
    }
    static bool ShowsMask(YCaptionedControl& control)
    {
        const YTextPainterPtr& shown = control.ContentHandle();
        // The empty check comes first, because an empty handle has no painter to look into.
        return !shown.IsEmpty() && shown->iconKind == YTextPainter::IconMask &&
               (shown->flags & YTextPainter::HasIcon) != 0;
    }
    static bool ShowsText(YCaptionedControl& control, const char* text)
    {
        return !ShowsMask(control) && control.ContentHandle().GetText() == YString::FromLatin1(text);
    }
    static YPoint Measure(YCaptionedControl& control)
    {
        // A measured side is not negative, so one that still reads -7 was not written.
        YPoint size{-7, -7};
        control.GetContentSize(size.x, size.y);
        return size;
    }
};

}  // namespace

TEST_F(CaptionedControlTest, ReportFlagsChooseTheSidesWritten)
{
    YCaptionedControl* control = NewControl(MakeTextPainter("Level", TextLayout::SingleLineVCenter));
    control->ReportFlags = YCaptionedControl::ReportWidth | YCaptionedControl::ReportHeight;
    const YPoint natural = Measure(*control);
    ASSERT_GT(natural.x, 10);
    ASSERT_GT(natural.y, 5);

    struct Case {
        uint8_t flags;
        YPoint expected;
    } cases[] = {
        {0, {-7, -7}},
        {YCaptionedControl::ReportWidth, {natural.x, -7}},
        {YCaptionedControl::ReportHeight, {-7, natural.y}},
    };
    for (const Case& c : cases) {
        control->ReportFlags = c.flags;
        EXPECT_EQ(Measure(*control), c.expected) << int(c.flags);
    }
    // Without a report flag nothing is measured, so the caption is not rendered either.
    control->SetCaption(YString("Caption"), CaptionDirection::BottomToTop);
    control->ReportFlags = 0;
    Measure(*control);
    EXPECT_TRUE(ShowsText(*control, "Level"));
}

TEST_F(CaptionedControlTest, TheCaptionIsRenderedTurnedAndCachedUntilCaptionStyleOrLineHeightChange)
{
    YCaptionedControl* control = NewControl(MakeTextPainter("Text", TextLayout::SingleLineVCenter));
    control->SetCaption(YString("A long caption"), CaptionDirection::BottomToTop);
    EXPECT_TRUE(ShowsText(*control, "Text"));  // stored only

    const YPoint turned = Measure(*control);
    ASSERT_TRUE(ShowsMask(*control));
    EXPECT_GT(turned.y, 3 * turned.x);  // the text runs along the height

    // Content set after a rendering stays through measuring and painting.
    const YTextPainterPtr replacement = MakeTextPainter("Other", TextLayout::SingleLineVCenter);
    control->SetContent(replacement);
    control->SetClientArea(YRect{0, 0, 99, 199});
    RecordingDrawer drawer;
    // Painting takes the same caching path as measuring: the mask has an area and the line height
    // is unchanged, so RenderCaptionHeld returns before it touches the content.
    control->Paint(drawer);
    Measure(*control);
    EXPECT_TRUE(ShowsText(*control, "Other"));

    // Each of the three changes renders the caption again at the next measurement.
    struct Change {
        const char* name;
        std::function<void()> apply;
    } changes[] = {
        {"line height", [&] { fontStyle.font = &large; }},
        {"style", [&] { control->DetachStyle(); }},
        {"caption", [&] { control->SetCaption(control->GetCaptionText(), CaptionDirection::TopToBottom); }},
    };
    // Each round starts from the plain text, applies one change and measures twice. The changes
    // add up: the large font set in the first round stays for the later ones, while the caption
    // round passes the same text back and alters only its direction.
    for (const Change& change : changes) {
        control->SetContent(replacement);
        change.apply();
        // The change alone leaves the content as it was; the rendering waits for the next
        // measurement.
        EXPECT_TRUE(ShowsText(*control, "Other")) << change.name;
        Measure(*control);
        EXPECT_TRUE(ShowsMask(*control)) << change.name;
        // Setting the text again after the rendering shows whether the cache holds: if the second
        // measurement rendered once more, the mask would replace "Other".
        control->SetContent(replacement);
        Measure(*control);
        EXPECT_TRUE(ShowsText(*control, "Other")) << change.name << ": rendered twice";
    }
    // The larger font turned a larger mask.
    control->SetCaption(control->GetCaptionText(), CaptionDirection::BottomToTop);
    const YPoint larger = Measure(*control);
    EXPECT_GT(larger.x, turned.x);
    EXPECT_GT(larger.y, turned.y);
}

TEST_F(CaptionedControlTest, AnEmptyCaptionNeverReplacesTheContent)
{
    YCaptionedControl* control = NewControl(MakeTextPainter("Kept", TextLayout::SingleLineVCenter));
    control->SetCaption(YString(), CaptionDirection::BottomToTop);
    Measure(*control);
    control->SetClientArea(YRect{0, 0, 49, 19});
    RecordingDrawer drawer;
    control->Paint(drawer);
    EXPECT_TRUE(ShowsText(*control, "Kept"));
}

TEST_F(CaptionedControlTest, SettingTheContentSharesItAndPreparesIt)
{
    struct Preparing : YCaptionedControl {
        using YCaptionedControl::YCaptionedControl;
        void PrepareContent(YTextPainterPtr& handle) override
        {
            ++prepared;
            handle.Edit().layoutFlags = TextLayout::SingleLineCentered;
        }
        int32_t prepared = 0;
    };
    auto* control =
        new Preparing(window.get(), YString("prepared"), MakeTextPainter("One", TextLayout::SingleLineVCenter));
    YTextPainterPtr given = MakeTextPainter("Two", TextLayout::SingleLineVCenter);
    control->SetContentShared(given);
    EXPECT_EQ(control->prepared, 1);
    // The preparation changed a private copy: the caller's painter is untouched.
    EXPECT_EQ(given->layoutFlags, TextLayout::SingleLineVCenter);
    EXPECT_EQ(control->ContentHandle()->layoutFlags, TextLayout::SingleLineCentered);
    // Both painters say "Two", yet their layouts differ since the preparation, and the test
    // expects this not to count as the same plain text. Otherwise SetContent would return early
    // and prepared would stay 1.
    control->SetContent(given);
    EXPECT_EQ(control->prepared, 2);
    // A copy from GetContent shares the stored painter.
    YTextPainterPtr copy = control->GetContent(nullptr, 0, 0);
    EXPECT_EQ(&*copy, &*control->ContentHandle());
}

TEST_F(CaptionedControlTest, PaintingOutsideTheClipDrawsNothingAndKeepsTheClip)
{
    YCaptionedControl* control = NewControl(MakeTextPainter("Text", TextLayout::SingleLineVCenter));
    control->SetClientArea(YRect{0, 0, 49, 19});
    RecordingDrawer drawer;
    drawer.fonts[StyleFont::Normal] = &small;
    // The client area ends at 49 x 19 and this clip starts at 100, so the intersection is empty
    // and Paint returns before drawing.
    drawer.clip = YRect{100, 100, 199, 199};
    control->Paint(drawer);
    EXPECT_TRUE(drawer.calls.empty());
    EXPECT_EQ(drawer.clip, (YRect{100, 100, 199, 199}));

    // The same control under a wide clip does draw, which shows that the empty list above came
    // from the clip.
    drawer.clip = YRect{0, 0, 999, 999};
    control->Paint(drawer);
    EXPECT_FALSE(drawer.calls.empty());
    EXPECT_EQ(drawer.clip, (YRect{0, 0, 999, 999}));
}

TEST(CaptionedControlContrast, TheContrastColourOfAColour)
{
    // The samples include the borders: 0xFF800000 has a channel of exactly 128 and turns black,
    // 0xFF000000 turns white, and 0xFF010203 is scaled by 255 / 3 to 0x55, 0xAA and 0xFF.
    // 0x00008000 shows that an alpha of 0 is kept too.
    struct Case {
        YColor color, expected;
    } cases[] = {
        {0xFF000000, 0xFFFFFFFF}, {0xFF282828, 0xFFFFFFFF}, {0xFF000064, 0xFF0000FF}, {0x80102040, 0x803F7FFF},
        {0xFF800000, 0xFF000000}, {0xFFFFFFFF, 0xFF000000}, {0x00008000, 0x00000000}, {0xFF010203, 0xFF55AAFF},
    };
    for (const Case& c : cases)
        EXPECT_EQ(YCaptionedControl::ContrastColor(c.color), c.expected) << std::hex << c.color;
}

TEST_F(CaptionedControlTest, TheBackgroundOfPlainTypesIsFilledOnlyWhenHighlighted)
{
    YCaptionedControl* control = NewControl(MakeTextPainter("Item", TextLayout::SingleLineVCenter));
    control->SetSize(YPoint{30, 12});
    RecordingDrawer drawer;
    // The blue channel 0x64 is scaled to 0xFF and the alpha 0xC0 stays, hence the expected fill
    // 0xC00000FF.
    drawer.colors[StyleColor::Shape] = 0xC0000064;
    for (ControlKind type : {ControlKind::Empty, ControlKind::NoBackground}) {
        control->SetControlType(type);
        control->Highlighted = false;
        drawer.calls.clear();
        EXPECT_TRUE(control->PaintBackground(drawer));
        EXPECT_TRUE(drawer.calls.empty()) << KindNumber(type);

        control->Highlighted = true;
        control->PaintBackground(drawer);
        auto fills = drawer.Of("FillRectangle");
        ASSERT_EQ(fills.size(), 1u) << KindNumber(type);
        EXPECT_EQ(fills[0].color, 0xC00000FFu);
        EXPECT_EQ(fills[0].rect, (YRect{0, 0, 29, 11}));
    }
    // Other types take the style's frame (the test style counts its paints).
    control->SetControlType(ControlKind::Window);
    drawer.calls.clear();
    // Compared as a difference, so paints counted earlier do not matter.
    const int32_t before = fontStyle.paintCalls;
    control->PaintBackground(drawer);
    EXPECT_EQ(fontStyle.paintCalls, before + 1);
}
