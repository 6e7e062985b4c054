/*
 * Drives the colour box with simulated presses, drags and paints and checks the resulting
 * components, bitmaps and recorded drawing calls. ShownBox puts a box into the fixture's window
 * and connects the event counter; because ChangedEvent is posted, the tests call Pump before
 * reading the count. Expected colours come from Hsv, which uses the same conversion as the box, so
 * the tests check where colours go and not the conversion itself.
 */
#include "windows/editors/YColorBox.h"

#include <gtest/gtest.h>

#include "graphics/drawing/RecordingDrawer.h"
#include "text/Colours.h"
#include "windows/editors/EditorTestHelpers.h"

namespace {

using editortest::EditorTest;

YColor Hsv(uint8_t h, uint8_t s, uint8_t v)
{
    YColor c = 0xFF000000u;
    HSVToRGB(c, h, s, v);
    return c;
}

class ColorBoxTest : public EditorTest {
protected:
    YColorBox* ShownBox()
    {
        auto* box = Show(new YColorBox(window.get(), YString("field")));
        changes.Connect(box->ChangedEvent);
        return box;
    }
    EventCounter changes;
};

// Runs in the default hue mode from hue 0 and saturation and value 128. A press at y 100 gives the
// level 255 - 100 = 155, which goes to the hue on the bar side and to the value on the field side,
// where x sets the saturation.
TEST_F(ColorBoxTest, PressRightOfTheGapMiddleSetsTheBarAndLeftOfItTheField)
{
    struct Case {
        int32_t px;
        uint8_t hue, saturation, value;
    } cases[] = {
        {263, 0, 255, 155},  // still the field: x clamped to 255
        {264, 155, 128, 128},
        {0, 0, 0, 155},
        {311, 155, 128, 128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.px);
        YColorBox* box = ShownBox();
        Press(*box, c.px, 100);
        Release(*box, c.px, 100);
        EXPECT_EQ(box->Hue, c.hue);
        EXPECT_EQ(box->Saturation, c.saturation);
        EXPECT_EQ(box->Value, c.value);
        Pump();
        EXPECT_EQ(changes.count, 1);
        EXPECT_EQ(changes.last.sender, static_cast<void*>(static_cast<YControl*>(box)));
        changes.count = 0;
        // Takes the box out of the window before the delete, so that the window does not keep a
        // pointer to it.
        window->SetClientControl(nullptr);
        delete box;
    }
}

TEST_F(ColorBoxTest, DragsAboveAndBelowClampToTheEnds)
{
    YColorBox* box = ShownBox();
    Press(*box, 10, 10);
    Drag(*box, 10, -40);
    EXPECT_EQ(box->Value, 255);
    Drag(*box, 10, 300);
    EXPECT_EQ(box->Value, 0);
    Drag(*box, 290, -5);
    EXPECT_EQ(box->Hue, 255);
    Drag(*box, 290, 999);
    EXPECT_EQ(box->Hue, 0);
    Release(*box, 290, 999);
    Move(*box, 10, 10);  // no button: nothing changes
    EXPECT_EQ(box->Value, 0);
    EXPECT_EQ(box->Saturation, 10);
    Pump();
    // One press and four drags; the release and the move without a button add nothing.
    EXPECT_EQ(changes.count, 5);
}

TEST_F(ColorBoxTest, MarkerIsBlackFromLuma128AndWhiteBelow)
{
    // A grey of value v has luma v - 1: the field's left column at saturation 0 holds them.
    struct Case {
        uint8_t value;
        uint32_t luma;
        YColor marker;
    } cases[] = {{129, 128, 0xFF000000u}, {128, 127, 0xFFFFFFFFu}, {255, 254, 0xFF000000u}, {0, 0, 0xFFFFFFFFu}};
    YColorBox* box = ShownBox();
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.value));
        box->Saturation = 0;
        box->Value = c.value;
        box->UpdateField();
        // In hue mode column 0 is saturation 0 and row 255 - value holds that value, so this is
        // the very pixel Paint puts the marker on.
        const YColor under = box->GetFieldBitmap().Row(255 - c.value)[0];
        ASSERT_EQ(YColorBox::Luma(under), c.luma);
        RecordingDrawer drawer;
        drawer.colors[StyleColor::Shape] = 0xFF102030u;
        box->Paint(drawer);
        ASSERT_EQ(drawer.Count("Circle"), 1);
        const auto circle = drawer.Of("Circle")[0];
        EXPECT_EQ(circle.color, c.marker);
        EXPECT_EQ(circle.value, 4);
    }
}

TEST_F(ColorBoxTest, PaintCopiesBothImagesAndMarksTheBarRow)
{
    YColorBox* box = ShownBox();
    // With hue on the bar, the ticks belong 255 - 200 = 55 rows below the top. The bitmaps are not
    // redrawn, as only the drawing calls are checked.
    box->Hue = 200;
    RecordingDrawer drawer;
    drawer.colors[StyleColor::Shape] = 0xFF102030u;
    box->Paint(drawer);
    const auto blits = drawer.Of("BitBlt");
    ASSERT_EQ(blits.size(), 2u);
    EXPECT_EQ(blits[0].mode, BlendModeCopy);
    EXPECT_EQ(blits[1].rect.x0, box->GetClientArea().x0 + 272);
    const auto lines = drawer.Of("Line");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].color, 0xFF102030u);

    box->SetEnabled(false);
    RecordingDrawer faded;
    box->Paint(faded);
    for (const auto& blit : faded.Of("BitBlt")) {
        EXPECT_EQ(blit.mode, BlendModeAlphaBlend);
        EXPECT_LT(blit.value, 255);
    }
}

TEST_F(ColorBoxTest, SaturationModePutsTheSaturationRampOnTheBarAndHueAlongTheField)
{
    YColorBox* box = ShownBox();
    box->Hue = 40;
    box->Saturation = 90;
    box->Value = 200;
    box->Mode = ColorBoxMode::Saturation;
    box->UpdateBar();
    box->UpdateField();
    for (int32_t j : {0, 1, 128, 255}) {
        EXPECT_EQ(box->GetBarBitmap().Row(255 - j)[0], Hsv(40, uint8_t(j), 200)) << j;
        // Column 23 is the bar's last, so this shows that the fill covers the full width.
        EXPECT_EQ(box->GetBarBitmap().Row(255 - j)[23], Hsv(40, uint8_t(j), 200)) << j;
        EXPECT_EQ(box->GetFieldBitmap().Row(255 - j)[170], Hsv(170, 90, uint8_t(j))) << j;
    }
    EXPECT_TRUE(box->GetBarBitmap().IsModified());
    // A press in the bar now sets the saturation, one in the field hue and value.
    Press(*box, 300, 55);
    EXPECT_EQ(box->Saturation, 200);
    // The drag into the field takes the hue from x and the value from y, 255 - 5 = 250, and leaves
    // the saturation from the press as it was.
    Drag(*box, 30, 5);
    EXPECT_EQ(box->Hue, 30);
    EXPECT_EQ(box->Value, 250);
    EXPECT_EQ(box->Saturation, 200);
}

TEST_F(ColorBoxTest, ContentSizeStaysUnscaled)
{
    // This box has no parent and is never shown, so its bitmaps come from the constructor alone.
    // The field's top right corner is hue 0 at full saturation and value, the same colour as the
    // bar's bottom row.
    YColorBox box(nullptr, YString("field"));
    int32_t w = 0;
    int32_t h = 0;
    box.GetContentSize(w, h);
    EXPECT_EQ(w, 312);
    EXPECT_EQ(h, 256);
    EXPECT_EQ(box.GetFieldBitmap().Row(0)[255], Hsv(0, 255, 255));
    EXPECT_EQ(box.GetBarBitmap().Row(255)[0], Hsv(0, 255, 255));
}

}  // namespace
