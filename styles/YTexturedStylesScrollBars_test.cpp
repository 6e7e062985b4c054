// The textured style's scroll bars, from a small package whose bar and thumb images are flat
// shapes of their own colours: the colours and rectangles drawn tell which set painted where.

#include "styles/YTexturedStyles.h"

#include "controls/ControlInternals.h"
#include "controls/standard/YScrollBar.h"
#include "graphics/drawing/RecordingDrawer.h"
#include "graphics/fonts/FontTestHelpers.h"
#include "styles/TexturedStyleTestHelpers.h"
#include "text/YElement.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Asking again for the same name gives back the same element, so the successive Flat calls in
// SetUp fill one record instead of adding several.
YElement& Child(YElement& parent, const char* name)
{
    return *parent.GetOrAddSubItem(YString::FromLatin1(name));
}

// Builds the path record / set / "normal" and makes it one flat colour, so a single fill with a
// known colour stands for that set in the recorded calls.
void Flat(YElement& record, const char* set, const char* color)
{
    YElement& normal = Child(Child(record, set), "normal");
    normal.SetAttribute("color", YString::FromLatin1(color));
    normal.SetAttribute("gradient", 0);
    normal.SetAttribute("cornertype", "Normal");
}

// Members are destroyed in reverse order, so the window and the bars it owns go before the style
// they point to. Keep the style declared above the window.
class ScrollBarStyleTest : public fonttest::FontTest {
protected:
    void SetUp() override
    {
        fonttest::FontTest::SetUp();
        YElement& horizontal = Child(package.root, "hscrollbar");
        Flat(horizontal, "image", "A00000");
        Flat(horizontal, "locator", "A10000");
        Flat(horizontal, "imagedark", "A20000");
        Flat(horizontal, "locatordark", "A30000");
        horizontal.SetAttribute("arrowsize", 15);
        YElement& vertical = Child(package.root, "vscrollbar");
        // This record gets no dark sets on purpose: the dark parent test relies on them falling
        // back to the light ones.
        Flat(vertical, "image", "B00000");
        Flat(vertical, "locator", "B10000");
        vertical.SetAttribute("arrowsize", 20);
        // The element tree has to be complete before Build, and the definition read before a bar
        // is painted. The window carries the style because its bars paint through it and take the
        // parent's shape colour from it.
        style.SetPackage(package.Build());
        style.ReadDefinition(nullptr);
        window.SetWindowStyle(&style);
        window.SetSize(YPoint{200, 200});
    }

    // Values 0 to 99 with the position at 25 and a page of 50: the thumb covers the track from
    // 25/100 to 75/100. Both orientations are 100 pixels long, so only the arrow length makes
    // their positions differ.
    YScrollBar& Bar(ScrollOrientation orientation)
    {
        auto* bar = new YScrollBar(&window, YString("bar"), orientation, 0, 99, 25, 50);  // the window owns it
        bar->SetSize(orientation == ScrollOrientation::Horizontal ? YPoint{100, 16} : YPoint{16, 100});
        return *bar;
    }

    // The colour and rectangle of each fill.
    std::vector<std::pair<YColor, YRect>> Fills()
    {
        std::vector<std::pair<YColor, YRect>> fills;
        // Clip changes are skipped but other drawing calls are kept, so a size of 2 also shows
        // that nothing besides track and thumb was drawn.
        for (const auto& call : drawer.calls)
            if (call.op != "SetClip")
                fills.emplace_back(call.color, call.rect);
        return fills;
    }

    styletest::TestPackage package;
    YTexturedStyles style;
    YControl window{nullptr, YString("window")};
    RecordingDrawer drawer;
};

}  // namespace

TEST_F(ScrollBarStyleTest, TheTrackThenTheThumbFromTheOrientationsRecord)
{
    const int32_t locatorX = style.hScrollBar.minLocatorX;
    const int32_t locatorY = style.vScrollBar.minLocatorY;
    // The minimum lengths must stay below the thumb's natural size, otherwise they would stretch
    // it and the positions below would no longer follow from the range alone.
    ASSERT_LT(locatorX, 35);
    ASSERT_LT(locatorY, 30);

    // Horizontal: arrows of 15, a 69-pixel track, the thumb over its second quarter to its third.
    YScrollBar& horizontal = Bar(ScrollOrientation::Horizontal);
    // 128 is the lowest brightness that counts as light, so the light sets are painted.
    style.resources.colors[StyleNumber(StyleColor::Shape)] = 0xFF808080;
    const ControlPaint across = style.PaintControl(&horizontal, horizontal.Described(), drawer);
    EXPECT_TRUE(across.paintFollows);
    ASSERT_EQ(Fills().size(), 2u);
    EXPECT_EQ(Fills()[0].first, 0xFFA00000u);
    EXPECT_EQ(Fills()[1].first, 0xFFA10000u);
    ASSERT_TRUE(across.thumb);
    // 15 + 69 x 0.25 = 32.25 rounds to 32, and 15 + 69 x 0.75 = 66.75 rounds to 67.
    EXPECT_EQ(across.thumb->start, 32);
    EXPECT_EQ(across.thumb->end, 67);

    // Vertical: arrows of 20, a 59-pixel track.
    drawer.calls.clear();
    YScrollBar& vertical = Bar(ScrollOrientation::Vertical);
    vertical.PaintBackground(drawer);  // the bar keeps the thumb its style placed
    ASSERT_EQ(Fills().size(), 2u);
    EXPECT_EQ(Fills()[0].first, 0xFFB00000u);
    EXPECT_EQ(Fills()[1].first, 0xFFB10000u);
    EXPECT_EQ(vertical.GetThumbStart(), 35);  // 20 + 14.75
    EXPECT_EQ(vertical.GetThumbEnd(), 64);    // 20 + 44.25
}

// The brightest channel of the parent's shape colour decides, not an average: 00007F is dark with
// blue at 127, 000080 is light with blue at 128. The colour is looked up at painting time, so one
// bar can serve several cases.
TEST_F(ScrollBarStyleTest, ADarkParentPaintsTheDarkSetsAndTheirCopies)
{
    YScrollBar& horizontal = Bar(ScrollOrientation::Horizontal);
    YScrollBar& vertical = Bar(ScrollOrientation::Vertical);
    struct Case {
        YColor shape;
        YScrollBar* bar;
        YColor track;
        YColor thumb;
    } cases[] = {
        {0xFF7F7F7F, &horizontal, 0xFFA20000, 0xFFA30000}, {0xFF808080, &horizontal, 0xFFA00000, 0xFFA10000},
        {0xFF00007F, &horizontal, 0xFFA20000, 0xFFA30000}, {0xFF000080, &horizontal, 0xFFA00000, 0xFFA10000},
        {0xFF7F7F7F, &vertical, 0xFFB00000, 0xFFB10000},  // without dark sets: copies of the others
    };
    for (const Case& c : cases) {
        style.resources.colors[StyleNumber(StyleColor::Shape)] = c.shape;
        drawer.calls.clear();
        style.PaintControl(c.bar, c.bar->Described(), drawer);
        ASSERT_EQ(Fills().size(), 2u);
        EXPECT_EQ(Fills()[0].first, c.track) << std::hex << c.shape;
        EXPECT_EQ(Fills()[1].first, c.thumb) << std::hex << c.shape;
    }
}

// The arrows are 15 and 20 long, so a point 17 pixels along lies past the horizontal bar's arrow
// but still on the vertical one's. A mix-up of the two records would show in the cursor and in the
// press.
TEST_F(ScrollBarStyleTest, InputAndCursorUseTheArrowOfTheBarsOrientation)
{
    using namespace controlinternals;
    YScrollBar& horizontal = Bar(ScrollOrientation::Horizontal);
    YScrollBar& vertical = Bar(ScrollOrientation::Vertical);
    horizontal.PaintBackground(drawer);
    vertical.PaintBackground(drawer);
    StyleCursor* own = nullptr;
    EXPECT_EQ(horizontal.GetCursorAt(YPoint{17, 8}, own), StdCursor::Arrow);
    EXPECT_EQ(vertical.GetCursorAt(YPoint{8, 17}, own), StdCursor::Link);

    // Each orientation's arrow, whatever the bar's length and thumb.
    const struct {
        bool horizontal;
        // The last pixel of one part and the first of the next. The far arrow begins after length
        // - arrow: 100 - 15 = 85 is still page and 86 is arrow; for the vertical bar the same step
        // is at 80 and 81.
        int64_t along;
        ScrollBarPart part;
    } parts[] = {
        {true, 14, ScrollBarPart::BackArrow},    {true, 15, ScrollBarPart::BackPage},
        {true, 85, ScrollBarPart::ForwardPage},  {true, 86, ScrollBarPart::ForwardArrow},
        {false, 19, ScrollBarPart::BackArrow},   {false, 20, ScrollBarPart::Thumb},
        {false, 80, ScrollBarPart::ForwardPage}, {false, 81, ScrollBarPart::ForwardArrow},
    };
    for (const auto& c : parts) {
        // The thumb's ends are given by hand, 40 to 60 and 20 to 79, so this part does not depend
        // on what was painted before. The vertical thumb touches the first arrow, which leaves no
        // back page between them.
        const ScrollBarElement bar{c.horizontal, 100, c.horizontal ? 40 : 20, c.horizontal ? 60 : 79};
        const ScrollBarHit hit = style.HitTestScrollBar(bar, c.along);
        EXPECT_EQ(hit.part, c.part) << c.horizontal << " " << c.along;
        EXPECT_EQ(hit.arrowLength, c.horizontal ? 15 : 20);
    }

    // A press 17 pixels in: the page area of the horizontal bar, the first arrow of the vertical.
    for (YScrollBar* bar : {&horizontal, &vertical}) {
        ControlMessage press;
        press.type = MessageLeftDown;
        press.x = 17;
        press.y = 17;
        EXPECT_EQ(bar->OnMessage(press), 1);
    }
    // 25 - 50 would be below the range, so the position stops at its minimum.
    EXPECT_EQ(horizontal.GetScrollPosition(), 0);  // a page back from 25
    // The division is whole: 50 / 16 = 3, and 25 - 3 = 22.
    EXPECT_EQ(vertical.GetScrollPosition(), 22);   // a step of 50 / 16 back
}
