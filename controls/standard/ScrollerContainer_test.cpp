/*
 * Checks ScrollerContainer's bar ranges, scroll offsets and input handling through real layouts in
 * a 400 x 300 window. The fixture gives that window a style with bars of known thickness, hangs a
 * scroller with content of a chosen size in it and pumps the queue, so expectations can be exact
 * pixel numbers. Input then arrives through the window's message routing, through the bars'
 * setters or through EnsureVisible. The later tests count measuring and layout passes, and compare
 * the placements found after a scroll with those of a forced pass over the tree.
 */
#include "controls/standard/ScrollerContainer.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "controls/PassCountingControl.h"
#include "controls/RoutingTestHelpers.h"
#include "controls/layouts/YLineLayouts.h"
#include "controls/standard/StandardControlsTestHelpers.h"
#include "controls/standard/YPanel.h"
#include "controls/standard/YScrollBar.h"
#include "gui/GuiSettings.h"
#include "gui/VirtualKeys.h"
#include "text/YElement.h"

namespace {

using standardtest::StandardControlTest;

// The pixel expectations below build on this and a gap of 1: the room beside both bars is 400 - 16
// - 1 = 383 by 300 - 16 - 1 = 283, and the scroller's own minimum is 16 + 1 + 16 = 33 each way.
constexpr int32_t BarThickness = 16;

// Scroll bars 16 pixels thick, as a style's outer size makes them.
class BarStyle : public standardtest::FontStyle {
public:
    // Raises both sides of a bar to at least 16, so a content of 0 x 40 becomes 16 x 40. Other
    // controls get their content size back with no border added, which is why a block's size
    // reaches the bars' ranges unchanged.
    YPoint GetOuterSize(YControl* control, const YPoint& content, bool) override
    {
        const bool bar = control->Kind() == ControlKind::HScrollBar || control->Kind() == ControlKind::VScrollBar;
        return bar ? YPoint{std::max(content.x, BarThickness), std::max(content.y, BarThickness)} : content;
    }
};

// A control of a fixed minimal size.
YControl* Block(YControl* parent, const char* id, YPoint minimal)
{
    // The parent given here places the block in the tree; making it a client control or adding it
    // to a layout is left to the caller.
    auto* block = new YControl(parent, YString::FromLatin1(id));
    block->SetFlag(ControlFlag::FixedMinimalSize, true);
    block->SetMinimalSize(minimal);
    return block;
}

// A control of a fixed content size that counts how often it is measured.
class CountedBlock : public YControl {
public:
    CountedBlock(YControl* parent, YPoint content) : YControl(parent, YString("counted")), content(content) {}
    void GetContentSize(int32_t& width, int32_t& height) override
    {
        // Counts calls and is not reset, so a test keeps the earlier value and compares: an equal
        // count afterwards means nobody measured the block in between.
        ++measures;
        width = content.x;
        height = content.y;
    }
    // Left changeable so that a test can let the content grow after the first layout. The change
    // alone tells no one; the test has to request a layout.
    YPoint content;
    int32_t measures = 0;
};

class ScrollerTest : public StandardControlTest {
protected:
    void SetUp() override
    {
        // The base runs first, since the window used below has to exist. The style comes before
        // the size because setting it measures the window, and that measurement must not replace
        // the 400 x 300 set last.
        StandardControlTest::SetUp();
        barStyle.font = &small;
        window->SetWindowStyle(&barStyle);                    // measures the empty window: 50 x 40
        window->SetFlag(ControlFlag::SizeFromLayout, false);  // a fixed size from here on
        window->SetSize(400, 300);
    }
    void TearDown() override
    {
        // The setting is a global that outlives the fixture; left on, it would let the plain wheel
        // scroll in tests that run later.
        EnableScrollingWithoutCtrl = false;
        StandardControlTest::TearDown();
    }
    // A scroller filling the 400 x 300 window, its inner panel holding a block of the size.
    ScrollerContainer* Shown(uint8_t allowed, YPoint content, uint8_t options = ScrollerContainer::ScrollingOn)
    {
        // The options are set before the first layout, so the bars and the inner panel are
        // arranged once under the options being tested. With options 0 the same steps give a
        // scroller that does not scroll.
        auto* scroller = new ScrollerContainer(window.get(), YString("scroller"), allowed, ControlKind::NoBackground);
        scroller->Options = options;
        window->SetClientControl(scroller);
        block = Block(scroller->Inner, "content", content);
        scroller->Inner->SetClientControl(block);
        window->ShowWindow();
        // Tests call Shown repeatedly on one window. ShowWindow alone would not measure a scroller
        // that was put into a window already on show, so the layout is requested here and Pump
        // carries it out before the caller reads any size.
        window->InvalidateLayout();  // measured again when the window was shown before
        Pump();
        return scroller;
    }
    int32_t Wheel(int32_t delta, uint8_t keyState)
    {
        // The point (100, 100) lies over the inner panel, clear of the bars that start at 383 and
        // 283. The message enters at the window, so the test covers the routing down to the
        // scroller as well as its own handler.
        ControlMessage message = MakeControlMessage(window.get(), MessageWheel, 100, 100, keyState);
        message.wheelDelta = delta;
        return window->RouteMessage(message);
    }
    // A vertical scroller that the plain wheel scrolls, filling the window; its inner panel holds
    // the column, whose stack holds 60 rows of 300 x 40, each holding a mark that holds a dot.
    template <class Column>
    Column* RowsInScroller(ScrollerContainer*& scroller, std::vector<YControl*>& rows)
    {
        // Both results go out through the references, and the rows are appended from top to
        // bottom. Column can be any control type built from a parent and an id, which lets one
        // test use a pass counter and another a plain control.
        scroller = new ScrollerContainer(window.get(), YString("scroller"), ScrollerContainer::AllowVertical,
                                         ControlKind::NoBackground);
        scroller->Options = ScrollerContainer::ScrollingOn | ScrollerContainer::WheelWithoutModifier;
        window->SetClientControl(scroller);
        auto* column = new Column(scroller->Inner, YString("column"));
        scroller->Inner->SetClientControl(column);
        auto* stack = new YStackLayout(column, StackVertical);
        // Sixty rows of 40 need at least 2400 pixels against a page of 300, so the last rows stay
        // far out of sight after a few notches. The nesting of row, mark and dot gives origins at
        // three depths to follow.
        for (int32_t i = 0; i < 60; ++i) {
            YControl* row = Block(column, "row", YPoint{300, 40});
            stack->AddControl(row);
            YControl* mark = Block(row, "mark", YPoint{10, 10});
            row->SetClientControl(mark);
            mark->SetClientControl(Block(mark, "dot", YPoint{4, 4}));
            rows.push_back(row);
        }
        window->ShowWindow();
        window->InvalidateLayout();
        Pump();
        return column;
    }
    BarStyle barStyle;
    YControl* block = nullptr;
};

}  // namespace

TEST_F(ScrollerTest, ALargerContentGetsBothBarsAndScrollsWithThem)
{
    ScrollerContainer* scroller =
        Shown(ScrollerContainer::AllowHorizontal | ScrollerContainer::AllowVertical, YPoint{600, 500});
    // An assertion that stops the test, because every number after it presumes the scroller fills
    // the window.
    ASSERT_EQ(scroller->GetSize(), (YPoint{400, 300}));
    // The scrolled panel does not make the container as large as itself: the bars and the gap.
    EXPECT_EQ(scroller->GetMinimalSize(), (YPoint{33, 33}));
    // The room left of the vertical bar and above the horizontal one, a layout gap apart:
    // 383 x 283.
    YScrollBar& h = *scroller->HorizontalBar;
    YScrollBar& v = *scroller->VerticalBar;
    EXPECT_TRUE(h.IsVisible());
    EXPECT_TRUE(v.IsVisible());
    // Rectangles include their last pixel: 0 to 382 is 383 wide, and 283 to 298 is the bar's
    // thickness of 16.
    EXPECT_EQ(h.GetRect(), (YRect{0, 283, 382, 298}));
    EXPECT_EQ(v.GetRect(), (YRect{383, 0, 398, 282}));
    // A bar's maximum is the inner panel's size and its page is the room, along that bar's axis.
    EXPECT_EQ(h.GetMaximum(), 600);
    EXPECT_EQ(h.GetPageSize(), 383);
    EXPECT_EQ(v.GetMaximum(), 500);
    EXPECT_EQ(v.GetPageSize(), 283);
    EXPECT_TRUE(h.IsEffectivelyEnabled());
    EXPECT_TRUE(v.IsEffectivelyEnabled());
    EXPECT_EQ(scroller->Inner->GetSize(), (YPoint{600, 500}));
    EXPECT_EQ(scroller->Inner->GetVisibleArea(), (YRect{0, 0, 382, 282}));

    // A user's scroll shifts the inner panel at once.
    h.SetPosition(100, ChangeNotification::On);
    // Far beyond the range on purpose. The bar limits it to 500 - 283 + 1 = 218, so the visible
    // area below ends at the panel's last row, 499, and is 282 rows high instead of 283.
    v.SetPosition(1000, ChangeNotification::On);
    EXPECT_EQ(v.GetScrollPosition(), 218);
    EXPECT_EQ(scroller->Inner->GetScrollOffset(), (YPoint{-100, -218}));
    EXPECT_EQ(block->GetWindowOrigin(), (YPoint{-100, -218}));
    EXPECT_EQ(scroller->Inner->GetVisibleArea(), (YRect{100, 218, 482, 499}));
}

TEST_F(ScrollerTest, ASmallerContentResetsTheBarsAndFillsTheRoom)
{
    ScrollerContainer* scroller =
        Shown(ScrollerContainer::AllowHorizontal | ScrollerContainer::AllowVertical, YPoint{200, 100});
    // Content of 200 x 100 fits the room of 383 x 283, yet both bars stay visible and keep their
    // space. A reset bar has a page of 100, the whole of its 0 to 100 range, which leaves nothing
    // to scroll.
    for (YScrollBar* bar : {scroller->HorizontalBar, scroller->VerticalBar}) {
        EXPECT_TRUE(bar->IsVisible());
        EXPECT_FALSE(bar->IsEffectivelyEnabled());
        EXPECT_EQ(bar->GetScrollPosition(), 0);
        EXPECT_EQ(bar->GetPageSize(), 100);
    }
    EXPECT_EQ(scroller->Inner->GetSize(), (YPoint{383, 283}));
    EXPECT_EQ(scroller->Inner->GetScrollOffset(), (YPoint{0, 0}));
}

TEST_F(ScrollerTest, OnlyTheAllowedDirectionScrollsAndTheOtherAsksForTheContent)
{
    ScrollerContainer* scroller = Shown(ScrollerContainer::AllowVertical, YPoint{600, 500});
    EXPECT_FALSE(scroller->HorizontalBar->IsVisible());
    EXPECT_TRUE(scroller->VerticalBar->IsVisible());
    // Only the height follows the content. The width is the room beside the vertical bar, 383,
    // although the content asks for 600.
    EXPECT_EQ(scroller->Inner->GetSize(), (YPoint{383, 500}));
    // The -1 marks an output that was not written: the width comes back as the content's 600,
    // while the height, being the scrolling direction, must still be -1.
    int32_t width = -1;
    int32_t height = -1;
    scroller->GetContentSize(width, height);
    EXPECT_EQ(width, 600);
    EXPECT_EQ(height, -1);

    // Scrolling off: no bars, the inner panel is the client control and fills the container.
    scroller->Options = 0;
    // Options is a plain field, so writing it changes nothing on screen; Refresh applies it, and
    // the checks follow without a Pump.
    scroller->Refresh();
    EXPECT_FALSE(scroller->VerticalBar->IsVisible());
    EXPECT_EQ(scroller->GetClientControl(), scroller->Inner);
    EXPECT_EQ(scroller->Inner->GetScrollOffset(), (YPoint{0, 0}));
    EXPECT_EQ(scroller->Inner->GetRect(), (YRect{0, 0, 399, 299}));
    scroller->GetContentSize(width, height);
    EXPECT_EQ(width, 600);
    EXPECT_EQ(height, 500);
}

TEST_F(ScrollerTest, TheWheelScrollsWithAModifierOrWhereThePlainWheelMay)
{
    constexpr uint8_t V = ScrollerContainer::AllowVertical;
    constexpr uint8_t H = ScrollerContainer::AllowHorizontal;
    constexpr uint8_t On = ScrollerContainer::ScrollingOn;
    // One notch moves a sixteenth of the page, rounded down: 300 / 16 gives 18, 283 / 16 gives 17
    // and 400 / 16 gives 25. The signs differ by axis: a delta of -120 moves the vertical bar
    // forward, while the horizontal case needs +120 to leave position 0.
    struct Case {
        const char* name;
        uint8_t allowed;
        uint8_t options;
        bool settingOn;
        uint8_t keyState;
        int32_t delta;
        int32_t horizontal;  // the positions after the notch
        int32_t vertical;
    } cases[] = {
        // A step is a sixteenth of the page: all 300 or 400 pixels, or 283 beside the other bar.
        {"plain", V, On, false, 0, -120, 0, 0},
        {"with Ctrl", V, On, false, keystate::Ctrl, -120, 0, 18},
        {"the option", V, On | ScrollerContainer::WheelWithoutModifier, false, 0, -120, 0, 18},
        {"the setting", V, On, true, 0, -120, 0, 18},
        {"vertical first", uint8_t(V | H), On, false, keystate::Ctrl, -120, 0, 17},
        {"horizontal only", H, On, false, keystate::Ctrl, 120, 25, 0},
        {"scrolling off", V, 0, false, keystate::Ctrl, -120, 0, 0},
    };
    for (const Case& c : cases) {
        EnableScrollingWithoutCtrl = c.settingOn;
        ScrollerContainer* scroller = Shown(c.allowed, YPoint{900, 900}, c.options);
        Wheel(c.delta, c.keyState);
        EXPECT_EQ(scroller->HorizontalBar->GetScrollPosition(), c.horizontal) << c.name;
        EXPECT_EQ(scroller->VerticalBar->GetScrollPosition(), c.vertical) << c.name;
        // The window lets go of the scroller before it is deleted, so it is not left with a client
        // control that is gone when the next case builds its own.
        window->SetClientControl(nullptr);
        delete scroller;
    }
}

TEST_F(ScrollerTest, EnsureVisibleScrollsToAControlInsideOnly)
{
    ScrollerContainer* scroller =
        Shown(ScrollerContainer::AllowHorizontal | ScrollerContainer::AllowVertical, YPoint{900, 900});
    // A child of the block, which fills the inner panel from its origin, so the position set by
    // hand is also the position in the panel.
    YControl* inside = Block(block, "inside", YPoint{50, 50});
    inside->SetPosition(YPoint{500, 400});
    inside->SetSize(YPoint{50, 50});
    scroller->EnsureVisible(inside);
    // The spans (500, 550) and (400, 450) end with the pages of 383 and 283.
    EXPECT_EQ(scroller->HorizontalBar->GetScrollPosition(), 167);
    // Both axes come to 167 by different sums: 550 - 383 across and 450 - 283 down. The scroll
    // goes just far enough to show the far edge.
    EXPECT_EQ(scroller->VerticalBar->GetScrollPosition(), 167);
    EXPECT_EQ(scroller->Inner->GetScrollOffset(), (YPoint{-167, -167}));

    // A child of the window, not of the inner panel. At (0, 0) it would pull both bars back to 0
    // if it were taken for scrolled content, so the unchanged 167 shows it was ignored.
    YControl* outside = Block(window.get(), "outside", YPoint{10, 10});
    outside->SetPosition(YPoint{0, 0});
    scroller->EnsureVisible(outside);
    EXPECT_EQ(scroller->HorizontalBar->GetScrollPosition(), 167);
    EXPECT_EQ(scroller->VerticalBar->GetScrollPosition(), 167);
}

TEST_F(ScrollerTest, ANodeHidesABarUntilTheNextUpdateDecides)
{
    auto* scroller = new ScrollerContainer(window.get(), YString("s"),
                                           ScrollerContainer::AllowHorizontal | ScrollerContainer::AllowVertical,
                                           ControlKind::NoBackground);
    // Only the horizontal bar is named in the node, so the vertical one must keep its state.
    YElement node;
    node.SetAttribute("hscrollbar", YVariant(int32_t(0)));
    scroller->LoadProperties(node);
    EXPECT_FALSE(scroller->HorizontalBar->IsVisible());
    EXPECT_TRUE(scroller->VerticalBar->IsVisible());
    EXPECT_EQ(scroller->AsScrollerContainer(), scroller);
    EXPECT_EQ(window->AsScrollerContainer(), nullptr);
    // From here a real layout runs, and UpdateVisualState shows a bar for each allowed direction
    // again, overriding what the node said.
    window->SetClientControl(scroller);
    window->ShowWindow();
    Pump();
    EXPECT_TRUE(scroller->HorizontalBar->IsVisible());
}

TEST_F(ScrollerTest, AScrollMovesTheInnerPanelWithoutMeasuringItsContentAgain)
{
    auto* scroller = new ScrollerContainer(window.get(), YString("scroller"), ScrollerContainer::AllowVertical,
                                           ControlKind::NoBackground);
    scroller->Options = ScrollerContainer::ScrollingOn | ScrollerContainer::WheelWithoutModifier;
    window->SetClientControl(scroller);
    auto* counted = new CountedBlock(scroller->Inner, YPoint{300, 900});
    scroller->Inner->SetClientControl(counted);
    window->ShowWindow();
    window->InvalidateLayout();
    Pump();
    ASSERT_GT(counted->measures, 0);
    // Taken after the first layout has settled; the count needed for that does not matter, only
    // that it stays the same through the scroll.
    const int32_t measured = counted->measures;

    Wheel(-120, 0);
    // Read before Pump, so offset, origin and visible area have to be right as soon as the message
    // returns. The Pump further down then runs the queued work, which must not measure either.
    const int32_t offset = scroller->Inner->GetScrollOffset().y;
    EXPECT_LT(offset, 0);
    EXPECT_EQ(counted->GetWindowOrigin().y, offset);
    EXPECT_EQ(scroller->Inner->GetVisibleArea().y0, -offset);
    Pump();
    EXPECT_EQ(counted->measures, measured);

    // A change of the content still reaches the bars through a layout request.
    counted->content.y = 2000;
    // The new height of 2000 is seen only because of this request. The offset survives it, since
    // the old position still lies inside the larger range.
    window->InvalidateLayout();
    Pump();
    EXPECT_GT(counted->measures, measured);
    EXPECT_EQ(scroller->VerticalBar->GetMaximum(), 2000);
    EXPECT_EQ(scroller->Inner->GetScrollOffset().y, offset);
}

TEST_F(ScrollerTest, AScrollPlacesTheContentAsALayoutWouldWithoutLayingItOut)
{
    ScrollerContainer* scroller = nullptr;
    std::vector<YControl*> rows;
    auto* column = RowsInScroller<PassCountingControl>(scroller, rows);  // counts its passes
    // Takes a copy of the origins and visible areas of the rows and their marks, so that snapshots
    // from different moments can be compared.
    const auto placements = [&] {
        std::vector<std::pair<YPoint, YRect>> all;
        for (YControl* row : rows)
            for (YControl* control : {row, row->GetChildren()[0]})
                all.emplace_back(control->GetWindowOrigin(), control->GetVisibleArea());
        return all;
    };
    const auto before = placements();
    // Drops the passes of the first layout; from here a single pass caused by the wheel would fail
    // the test.
    column->passes = 0;
    for (int32_t notch = 0; notch < 3; ++notch)
        Wheel(-120, 0);
    Pump();
    EXPECT_EQ(column->passes, 0);
    const int32_t offset = scroller->Inner->GetScrollOffset().y;
    // Without a real shift the comparisons below would hold trivially, so the test stops here if
    // nothing moved.
    ASSERT_LT(offset, 0);
    const auto scrolled = placements();
    EXPECT_NE(scrolled, before);
    EXPECT_EQ(rows[0]->GetWindowOrigin().y, before[0].first.y + offset);
    // What a pass over the tree makes of the same offset.
    scroller->InvalidateTree();
    EXPECT_EQ(placements(), scrolled);
}

// The origins below rows out of sight follow a scroll only when asked or when the rows come into
// sight; whatever happens in between (a row laid out again while out of sight, a deep origin
// asked before its row's, a scroll back), every origin and visible area is what a pass over the
// whole tree makes of it.
TEST_F(ScrollerTest, OriginsOutOfSightFollowTheScrollWhenAskedFor)
{
    ScrollerContainer* scroller = nullptr;
    std::vector<YControl*> rows;
    RowsInScroller<YControl>(scroller, rows);
    const auto placements = [&] {
        std::vector<std::pair<YPoint, YRect>> all;
        for (YControl* row : rows)
            for (YControl* control : {row, row->GetChildren()[0], row->GetChildren()[0]->GetChildren()[0]})
                all.emplace_back(control->GetWindowOrigin(), control->GetVisibleArea());
        return all;
    };
    // Row 55 starts at least 2200 pixels down, well below the visible page in every step, so its
    // dot's origin is not brought up to date by coming into sight.
    YControl* deep = rows[55]->GetChildren()[0]->GetChildren()[0];
    struct Step {
        const char* what;
        std::function<void()> act;
    };
    // The steps run on one scroller and build on each other: three, one and one notches down, then
    // five up. Only the second pumps the queue; after the others the placements are read while
    // work may still be waiting.
    const Step steps[] = {
        {"three notches down",
         [&] {
             for (int i = 0; i < 3; ++i)
                 Wheel(-120, 0);
         }},
        {"a notch, then a row out of sight laid out again",
         [&] {
             Wheel(-120, 0);
             rows[50]->GetChildren()[0]->SetMinimalSize(YPoint{24, 24});
             rows[50]->InvalidateLayout();
             Pump();
         }},
        {"a notch, then a deep origin asked before its row's",
         [&] {
             Wheel(-120, 0);
             const YPoint dotAt = deep->GetWindowOrigin();
             const YPoint rowAt = rows[55]->GetWindowOrigin();
             // Asking for the dot first must not leave it a scroll ahead of or behind its row:
             // their distance has to equal the mark's offset in the row plus the dot's offset in
             // the mark.
             EXPECT_EQ(dotAt.y - rowAt.y, deep->GetParent()->GetOffsetInParent().y + deep->GetOffsetInParent().y);
         }},
        {"five notches back up",
         [&] {
             for (int i = 0; i < 5; ++i)
                 Wheel(120, 0);
         }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        // The order matters: these values must be read before InvalidateTree, which recomputes the
        // placements and would hide an origin that had not followed the scroll.
        const auto lazy = placements();
        scroller->InvalidateTree();
        EXPECT_EQ(placements(), lazy);
    }
}
