/*
 * Tests the scroll bar's arithmetic and input on bars placed by hand, usually 100 pixels long,
 * under a style with fixed arrow and thumb sizes. A test sets a range, sends messages straight to
 * the bar, then compares position, page, thumb and the counts of repaints and on-change runs. The
 * bar learns where its thumb is only from a paint, so the helpers paint before each pointer
 * message; a test that calls GetCursorAt or routes messages through the window has to do this
 * itself. Counters run on until they are cleared, so tests clear them after their setup steps.
 */
#include "controls/standard/YScrollBar.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>
#include <vector>

#include "controls/ControlInternals.h"
#include "controls/RoutingTestHelpers.h"
#include "controls/StyleElements.h"
#include "controls/registry/ControlTreeTestHelpers.h"
#include "controls/standard/StandardControlsTestHelpers.h"
#include "graphics/drawing/RecordingDrawer.h"
#include "gui/VirtualKeys.h"
#include "text/YElement.h"

namespace {

using standardtest::StandardControlTest;

// With these arrows a bar of length 100 has a track of 100 - 2 * 15 = 70 pixels, from 15 to 84.
// The pixel numbers in the tests below are worked out from this value and the next, so changing
// either one changes them too.
constexpr int32_t Arrow = 15;
// A page of 10 in 1000 values would cover less than one of the 70 track pixels; the thumb is grown
// to this length instead.
constexpr int32_t MinimumThumb = 20;

using namespace vk;

// A style whose scroll bars have 15-pixel arrows. Its paint draws nothing and answers the thumb
// placed for those arrows, or the one a test chose.
class BarStyle : public standardtest::FontStyle {
public:
    // The answer carries the arrow length along with the part, so the bar needs no arrow size of
    // its own. The part is looked up in the thumb held by the passed description, not in a newly
    // placed one.
    ScrollBarHit HitTestScrollBar(const ScrollBarElement& bar, int64_t along) override
    {
        return ScrollBarHit{ScrollBarPartAt(bar, Arrow, along), Arrow};
    }
    ControlPaint PaintControl(YControl*, const ControlElement& element, YDrawer&) override
    {
        // Stays default-made for controls whose description has no scroll range, as this style
        // also paints the window and plain controls.
        ControlPaint painted;
        if (element.scrollRange)
            painted.thumb = chosenThumb.value_or(PlaceScrollBarThumb(*element.scrollRange, Arrow, MinimumThumb));
        return painted;
    }
    // While empty, the thumb follows the range by PlaceScrollBarThumb. A test sets it to prove
    // that the bar takes over whatever the paint answers.
    std::optional<ThumbSpan> chosenThumb;
};

// Paints the bar's background, so that it keeps the thumb its style placed for its next hit
// test.
void PlaceThumb(YScrollBar& bar)
{
    // What is drawn does not matter here, so the recording is dropped; the wanted effect is the
    // thumb that PaintBackground stores in the bar.
    RecordingDrawer drawer;
    bar.PaintBackground(drawer);
}

// A bar that counts its invalidations and on-change runs (and whether it was enabled then).
class CountingBar : public YScrollBar {
public:
    // Starts at 0 of 0..100 with page 10. The handler is connected after the base constructor has
    // run, so nothing done during construction is counted.
    CountingBar(YControl* parent, ScrollOrientation orientation)
        : YScrollBar(parent, YString("bar"), orientation, 0, 100, 0, 10)
    {
        OnChangeEvent.Connect(this, &CountingBar::OnChanged);
    }
    // Counts the call and then passes it on, so the bar behaves as it would without the counter.
    // Tests ask for exactly one invalidation per move, but only for at least one after SetRange or
    // LoadWindowState.
    void Invalidate() override
    {
        ++invalidations;
        YScrollBar::Invalidate();
    }
    void OnChanged(ControlEventArgs&)
    {
        ++changes;
        // Read during the event, because the state afterwards can differ: Reset disables the bar
        // only once the handlers have run.
        enabledAtChange = IsEffectivelyEnabled();
    }
    // Clears the two counters only; enabledAtChange keeps the value of the last on-change run.
    void Forget()
    {
        invalidations = 0;
        changes = 0;
    }
    int32_t invalidations = 0;
    int32_t changes = 0;
    bool enabledAtChange = false;
};

// Gives each test a window with the bar style, plus helpers that place a bar and send it input
// without any layout pass.
class ScrollBarTest : public StandardControlTest {
protected:
    void SetUp() override
    {
        StandardControlTest::SetUp();
        // The style gets its font before the window is given the style, so the window never holds
        // a style without one.
        barStyle.font = &small;
        window->SetWindowStyle(&barStyle);
    }
    // A bar placed by hand at the window's origin: length along its axis, 16 pixels across.
    CountingBar* NewBar(ScrollOrientation orientation, int32_t length)
    {
        // Created with the window as its parent; no test deletes a bar.
        auto* bar = new CountingBar(window.get(), orientation);
        Place(*bar, length);
        return bar;
    }
    // Sets by hand what the tests need from a layout: size, visible area, active area and the
    // visible flag. It can be called again on a live bar, which is how one test shrinks a bar in
    // the middle of its input.
    static void Place(YScrollBar& bar, int32_t length)
    {
        bar.SetSize(bar.IsHorizontal() ? YPoint{length, 16} : YPoint{16, length});
        // The corners of the area are inclusive, hence the - 1: a length of 100 covers pixels 0 to
        // 99.
        bar.SetVisibleArea(YRect{0, 0, bar.GetSize().x - 1, bar.GetSize().y - 1});
        bar.SetActiveArea(bar.GetVisibleArea());
        bar.SetFlag(ControlFlag::Visible, true);
    }
    // A message at the offset along the bar's axis, dispatched through the control core (so
    // that its pressed marks follow), after the thumb was measured as the style's paint does.
    static void Send(YScrollBar& bar, int32_t type, int32_t along, uint8_t keyState = 0)
    {
        // A move changes the position but not the stored thumb. After paging from 500 to 340, for
        // example, the thumb belongs at 34 to 53, while the bar would still test against 46 to 65
        // without this paint.
        PlaceThumb(bar);
        // 8 is the middle of the bar's 16 pixels across, so only the offset along the axis varies
        // between messages.
        const YPoint at = bar.IsHorizontal() ? YPoint{along, 8} : YPoint{8, along};
        ControlMessage message = MakeControlMessage(bar.GetWindow(), type, at.x, at.y, keyState);
        bar.DispatchMessage(message, false);
    }
    // Needs no paint first, since a key has no pointer position to test against the thumb.
    static void Key(YScrollBar& bar, int32_t type, int32_t key)
    {
        ControlMessage message = MakeControlMessage(bar.GetWindow(), type, 0, 0, 0, key);
        bar.DispatchMessage(message, false);
    }
    static void Wheel(YScrollBar& bar, int32_t delta)
    {
        ControlMessage message = MakeControlMessage(bar.GetWindow(), MessageWheel);
        // Set separately because MakeControlMessage is not given the delta here.
        message.wheelDelta = delta;
        bar.DispatchMessage(message, false);
    }
    BarStyle barStyle;
};

// One range in the order of SetRange's parameters, position before page. Some case tables below
// list the page first.
struct Numbers {
    int32_t minimum;
    int32_t maximum;
    int32_t position;
    int32_t pageSize;
};

// Labels a failing case, for example "0..100 at 95 page 10".
std::string Spell(const Numbers& n)
{
    return std::to_string(n.minimum) + ".." + std::to_string(n.maximum) + " at " + std::to_string(n.position) +
           " page " + std::to_string(n.pageSize);
}

// The rules every stored range keeps after SetRange and LoadWindowState.
void ExpectRangeInvariants(const YScrollBar& bar, const std::string& where)
{
    SCOPED_TRACE(where);
    // Widened to 64 bits so that high - low + 1 cannot overflow: for INT_MIN..INT_MAX it is
    // 4294967296, which no int32 holds.
    const int64_t low = bar.GetMinimum();
    const int64_t high = bar.GetMaximum();
    EXPECT_GE(bar.GetPageSize(), 1);
    EXPECT_GE(bar.GetScrollPosition(), bar.GetMinimum());
    if (high >= low) {
        EXPECT_LE(bar.GetPageSize(), high - low + 1);
        // The last page ends exactly on the maximum: with 0..100 and page 10 the highest position
        // is 91, showing 91 to 100.
        EXPECT_LE(bar.GetScrollPosition(), high - bar.GetPageSize() + 1);
    } else {
        // An empty range has no room for a page, so both numbers are fixed and the inequalities
        // above do not apply.
        EXPECT_EQ(bar.GetPageSize(), 1);
        EXPECT_EQ(bar.GetScrollPosition(), bar.GetMinimum());
    }
}

// The rule every move keeps, also from numbers stored as read: never below the minimum, and
// within the range when it is not empty.
void ExpectPositionInRange(const YScrollBar& bar, const std::string& where)
{
    // Leaves the page size unchecked on purpose. LoadProperties can store a page of INT_MIN or one
    // larger than the range, and moves do not correct it, so the stricter check above would fail
    // on such bars.
    SCOPED_TRACE(where);
    EXPECT_GE(bar.GetScrollPosition(), bar.GetMinimum());
    if (bar.GetMaximum() >= bar.GetMinimum())
        EXPECT_LE(bar.GetScrollPosition(), bar.GetMaximum());
    else
        EXPECT_EQ(bar.GetScrollPosition(), bar.GetMinimum());
}

}  // namespace

TEST_F(ScrollBarTest, TheConstructorSetsTheBarsSettingsAndClampsOnlyThePosition)
{
    // The highest position would be 100 - 500 + 1 = -399, which lies below the minimum, so the
    // position becomes 0 rather than a negative number.
    auto* horizontal = new YScrollBar(window.get(), YString("h"), ScrollOrientation::Horizontal, 0, 100, 500, 500);
    EXPECT_EQ(horizontal->Kind(), ControlKind::HScrollBar);
    EXPECT_EQ(horizontal->GetLayoutRatio(), (YPoint{100, 0}));
    EXPECT_EQ(horizontal->GetPageSize(), 500);      // not limited here
    EXPECT_EQ(horizontal->GetScrollPosition(), 0);  // clamped with the unlimited page: the minimum
    EXPECT_FALSE(horizontal->TestFlag(ControlFlag::tabstop));
    EXPECT_TRUE(horizontal->TestFlag(ControlFlag::ShowsHoverState));
    EXPECT_TRUE(horizontal->TestFlag(ControlFlag::UseParentHelp));
    EXPECT_EQ(horizontal->GetLayoutPlacement(), 0);
    // Enabled although the page is larger than the range: unlike SetRange, the constructor does
    // not derive the enabled state from the numbers.
    EXPECT_TRUE(horizontal->IsEffectivelyEnabled());

    auto* vertical = new YScrollBar(window.get(), YString("v"), ScrollOrientation::Vertical, 0, 100, 95, 10);
    EXPECT_EQ(vertical->Kind(), ControlKind::VScrollBar);
    EXPECT_EQ(vertical->GetLayoutRatio(), (YPoint{0, 100}));
    // 95 is past the last full page, which starts at 100 - 10 + 1 = 91.
    EXPECT_EQ(vertical->GetScrollPosition(), 91);
    EXPECT_FALSE(vertical->IsDragging());
}

TEST_F(ScrollBarTest, SetRangeLimitsPageAndPositionAndAlwaysReports)
{
    // Expected results beside the given numbers. A bar ends up disabled when its page covers the
    // whole range (0..9 with page 10) or the range is empty (5..-5). With INT_MIN..INT_MAX and a
    // page of INT_MAX, the highest position is INT_MAX - INT_MAX + 1 = 1. A page of INT_MAX on
    // 0..100 is cut to the range's 101 values.
    struct Case {
        Numbers given;
        int32_t pageSize;
        int32_t position;
        bool enabled;
    } cases[] = {
        {{0, 100, 95, 10}, 10, 91, true},
        {{0, 9, 0, 10}, 10, 0, false},
        {{0, 100, -5, 10}, 10, 0, true},
        {{0, 100, 50, 0}, 1, 50, true},
        {{0, 100, 50, 1}, 1, 50, true},
        {{5, -5, 0, 3}, 1, 5, false},
        {{INT_MIN, INT_MAX, 0, 10}, 10, 0, true},
        {{INT_MIN, INT_MAX, INT_MAX, INT_MAX}, INT_MAX, 1, true},
        {{INT_MIN, INT_MAX, INT_MIN, INT_MIN}, 1, INT_MIN, true},
        {{0, 100, INT_MIN, INT_MAX}, 101, 0, false},
        {{INT_MAX, INT_MIN, INT_MAX, INT_MAX}, 1, INT_MAX, false},
    };
    // One bar serves all cases, so each one also shows that nothing is left over from the range
    // before it, such as a disabled state.
    CountingBar* bar = NewBar(ScrollOrientation::Vertical, 100);
    for (const Case& c : cases) {
        const std::string where = Spell(c.given);
        bar->Forget();
        bar->SetRange(c.given.minimum, c.given.maximum, c.given.position, c.given.pageSize, ChangeNotification::On);
        EXPECT_EQ(bar->GetMinimum(), c.given.minimum) << where;
        EXPECT_EQ(bar->GetMaximum(), c.given.maximum) << where;
        EXPECT_EQ(bar->GetPageSize(), c.pageSize) << where;
        EXPECT_EQ(bar->GetScrollPosition(), c.position) << where;
        EXPECT_EQ(bar->IsEffectivelyEnabled(), c.enabled) << where;
        // Exactly one run even where the position stayed the same: with notification on, SetRange
        // reports every call, unlike SetPosition.
        EXPECT_EQ(bar->changes, 1) << where;
        EXPECT_GE(bar->invalidations, 1) << where;
        ExpectRangeInvariants(*bar, where);

        // The same range again without notification: invalidated all the same, nothing run.
        bar->Forget();
        bar->SetRange(c.given.minimum, c.given.maximum, c.given.position, c.given.pageSize, ChangeNotification::Off);
        EXPECT_EQ(bar->changes, 0) << where;
        EXPECT_GE(bar->invalidations, 1) << where;
    }
}

TEST_F(ScrollBarTest, TheStepIsASixteenthOfThePageAndAtLeastOne)
{
    CountingBar* bar = NewBar(ScrollOrientation::Vertical, 100);
    // Pairs of page size and expected step. The division drops the remainder, so 40 / 16 gives 2
    // and 100 / 16 gives 6, while 10 / 16 gives 0 and is raised to 1. None of the pages exceeds
    // the 101 values of the range, so SetRange stores them unchanged.
    const int32_t pages[][2] = {{10, 1}, {40, 2}, {100, 6}, {1, 1}, {16, 1}, {32, 2}};
    for (const auto& row : pages) {
        bar->SetRange(0, 100, 50, row[0], ChangeNotification::Off);
        EXPECT_EQ(bar->GetStep(), row[1]) << row[0];
    }
}

TEST_F(ScrollBarTest, MovesByCodeActOnlyOnAChangeAndReportOnlyWhenAsked)
{
    CountingBar* bar = NewBar(ScrollOrientation::Vertical, 100);
    bar->SetRange(0, 100, 20, 10, ChangeNotification::Off);
    bar->Forget();
    // Already at 20, so even with notification on the call does nothing and returns false.
    EXPECT_FALSE(bar->SetPosition(20, ChangeNotification::On));
    EXPECT_EQ(bar->invalidations, 0);
    EXPECT_EQ(bar->changes, 0);
    // The return value tells of a changed position, not of an exact hit: 1000 ends at 91 and still
    // gives true.
    EXPECT_TRUE(bar->SetPosition(1000, ChangeNotification::Off));
    EXPECT_EQ(bar->GetScrollPosition(), 91);
    EXPECT_EQ(bar->invalidations, 1);
    EXPECT_EQ(bar->changes, 0);
    EXPECT_FALSE(bar->SetPosition(95, ChangeNotification::On));  // clamps to the same 91
    EXPECT_TRUE(bar->SetPosition(-3, ChangeNotification::On));
    EXPECT_EQ(bar->GetScrollPosition(), 0);
    EXPECT_EQ(bar->changes, 1);

    // Each move: its call, the position it leaves, from position 20.
    struct Case {
        const char* name;
        // A plain function pointer is enough, as none of the lambdas captures anything. In the
        // ScrollIntoView cases the page shows 20 to 30. The span 40 to 45 fits into a page and
        // moves to 45 - 10 = 35; 25 to 60 does not fit, so its start wins; 95 to 120 would start
        // at 95 and is clamped to 91.
        void (*move)(YScrollBar&);
        int32_t position;
    } cases[] = {
        {"page back", [](YScrollBar& b) { b.PageBack(ChangeNotification::On); }, 10},
        {"page forward", [](YScrollBar& b) { b.PageForward(ChangeNotification::On); }, 30},
        {"start", [](YScrollBar& b) { b.ScrollToStart(ChangeNotification::On); }, 0},
        {"end", [](YScrollBar& b) { b.ScrollToEnd(ChangeNotification::On); }, 91},
        {"inside", [](YScrollBar& b) { b.ScrollIntoView(22, 30, ChangeNotification::On); }, 20},
        {"before", [](YScrollBar& b) { b.ScrollIntoView(5, 8, ChangeNotification::On); }, 5},
        {"after", [](YScrollBar& b) { b.ScrollIntoView(40, 45, ChangeNotification::On); }, 35},
        {"longer than a page", [](YScrollBar& b) { b.ScrollIntoView(25, 60, ChangeNotification::On); }, 25},
        {"past the end", [](YScrollBar& b) { b.ScrollIntoView(95, 120, ChangeNotification::On); }, 91},
    };
    for (const Case& c : cases) {
        // Every case starts from 20 again, and the counters are cleared after this return move so
        // that its invalidation is not counted.
        bar->SetPosition(20, ChangeNotification::Off);
        bar->Forget();
        c.move(*bar);
        EXPECT_EQ(bar->GetScrollPosition(), c.position) << c.name;
        // "inside" leaves the position at 20, so it must neither invalidate nor report, although
        // it asks for notification.
        const int32_t moved = c.position != 20 ? 1 : 0;
        EXPECT_EQ(bar->changes, moved) << c.name;
        EXPECT_EQ(bar->invalidations, moved) << c.name;
    }
}

// Checks the order inside Reset: the range is stored and reported first, and the bar is disabled
// last. A handler that reads the enabled state during the event therefore sees an enabled bar.
TEST_F(ScrollBarTest, ResetReportsWhileEnabledAndLeavesTheBarDisabled)
{
    CountingBar* bar = NewBar(ScrollOrientation::Horizontal, 100);
    bar->SetRange(-50, 500, 300, 20, ChangeNotification::Off);
    bar->Forget();
    bar->Reset(ChangeNotification::On);
    EXPECT_EQ(bar->changes, 1);
    EXPECT_TRUE(bar->enabledAtChange);
    EXPECT_FALSE(bar->IsEffectivelyEnabled());
    EXPECT_EQ(bar->GetScrollPosition(), 0);
    EXPECT_EQ(bar->GetPageSize(), 100);
    EXPECT_EQ(bar->GetMinimum(), 0);
    EXPECT_EQ(bar->GetMaximum(), 100);
    // The second call stores the same numbers on a disabled bar; without notification the count
    // stays at 1.
    bar->Reset(ChangeNotification::Off);
    EXPECT_EQ(bar->changes, 1);
}

TEST_F(ScrollBarTest, TheThumbCoversItsShareOfTheTrackAndGrowsToTheMinimum)
{
    // Thumb ends are inclusive pixels, so 65 to 84 is 20 pixels long. At either end of the range
    // the grown thumb stays on the track: it starts on pixel 15 at position 0 and ends on pixel 84
    // at the last position.
    struct Case {
        Numbers numbers;
        int32_t start;
        int32_t end;
    } cases[] = {
        {{0, 999, 990, 10}, 65, 84},                             // grown to 20 pixels, ending on the last track pixel
        {{0, 999, 0, 10}, 15, 34},   {{0, 99, 25, 50}, 32, 67},  // 17.25 .. 51.75 of a 69-pixel track
        {{0, 99, 0, 100}, 15, 84},   {{10, 5, 10, 1}, 15, 84},   // an empty range fills the track
    };
    CountingBar* bar = NewBar(ScrollOrientation::Vertical, 100);
    for (const Case& c : cases) {
        bar->SetRange(c.numbers.minimum, c.numbers.maximum, c.numbers.position, c.numbers.pageSize,
                      ChangeNotification::Off);
        // SetRange leaves the stored thumb alone; without this paint the getters would still
        // return the thumb of the case before.
        PlaceThumb(*bar);
        EXPECT_EQ(bar->GetThumbStart(), c.start) << Spell(c.numbers);
        EXPECT_EQ(bar->GetThumbEnd(), c.end) << Spell(c.numbers);
    }
}

TEST_F(ScrollBarTest, ArrowsStepPagesPageAndTheThumbDragsToTheEnd)
{
    // 0..999 with page 160: step 10; at 500 the thumb covers pixels 46 to 65 of 100.
    CountingBar* bar = NewBar(ScrollOrientation::Vertical, 100);
    bar->SetRange(0, 999, 500, 160, ChangeNotification::Off);
    bar->Forget();
    // The rows form one sequence, each starting where the last one ended: 500, 490, 500, 340, 500,
    // 490, 500, 660. Every press is followed by its release, which must not move the bar.
    // Reordering or dropping a row changes the positions expected after it.
    struct Case {
        const char* name;
        int32_t type;
        int32_t along;
        int32_t position;
    } presses[] = {
        {"first arrow", MessageLeftDown, 5, 490},   {"its release", MessageLeftUp, 5, 490},
        {"second arrow", MessageLeftDown, 97, 500}, {"its release", MessageLeftUp, 97, 500},
        {"page before", MessageLeftDown, 30, 340},  {"its release", MessageLeftUp, 30, 340},
        {"page after", MessageLeftDown, 70, 500},  // the thumb covers 34 to 53 now
        {"its release", MessageLeftUp, 70, 500},    {"double click", MessageLeftDoubleClick, 5, 490},
        {"its release", MessageLeftUp, 5, 490},     {"second arrow's first pixel", MessageLeftDown, 86, 500},
        {"its release", MessageLeftUp, 86, 500},    {"the pixel before it", MessageLeftDown, 85, 660},
        {"its release", MessageLeftUp, 85, 660},    {"a release alone", MessageLeftUp, 30, 660},
    };
    // Grows only for rows that change the position, so a release that reported without moving the
    // bar would fail on its own row.
    int32_t expectedChanges = 0;
    int32_t last = bar->GetScrollPosition();
    for (const Case& c : presses) {
        Send(*bar, c.type, c.along);
        EXPECT_EQ(bar->GetScrollPosition(), c.position) << c.name;
        expectedChanges += c.position != last ? 1 : 0;
        last = c.position;
        EXPECT_EQ(bar->changes, expectedChanges) << c.name;
        EXPECT_FALSE(bar->IsDragging()) << c.name;
    }

    // Back to 500, where the thumb covers 46 to 65, with the counters cleared so that the drag
    // alone accounts for the two changes below.
    bar->SetPosition(500, ChangeNotification::Off);
    bar->Forget();
    Send(*bar, MessageLeftDown, 50);  // 4 pixels into the thumb
    ASSERT_TRUE(bar->IsDragging());
    Send(*bar, MessagePointerMove, 70, keystate::LeftButton);
    // 50 - 46 = 4 is the grab offset. The thumb start is then at track offset 51, and 51 * 1000 /
    // 70 = 728.57, cut to 728.
    EXPECT_EQ(bar->GetScrollPosition(), 728);  // (70 - 4 - 15) * 1000 / 70
    Send(*bar, MessagePointerMove, 250, keystate::LeftButton);
    // The pointer is far beyond the bar; the same sum gives 3300, which is clamped to 999 - 160 +
    // 1 = 840.
    EXPECT_EQ(bar->GetScrollPosition(), 840);  // maximum - page + 1
    EXPECT_EQ(bar->changes, 2);
    Send(*bar, MessageLeftUp, 250);
    EXPECT_FALSE(bar->IsDragging());
    Send(*bar, MessagePointerMove, 10);  // no longer pressed: the move is not the bar's
    EXPECT_EQ(bar->GetScrollPosition(), 840);
    EXPECT_EQ(bar->changes, 2);
}

// Covers a release the bar never saw. A mouse move that reports no button ends the drag and must
// not move the bar, whereas a touch move carries on without any button.
TEST_F(ScrollBarTest, AMoveWithoutButtonsEndsADragWhoseReleaseWentElsewhere)
{
    CountingBar* bar = NewBar(ScrollOrientation::Horizontal, 100);
    bar->SetRange(0, 999, 500, 160, ChangeNotification::Off);
    Send(*bar, MessageLeftDown, 50);
    ASSERT_TRUE(bar->IsDragging());
    StyleCursor* own = nullptr;
    // Offset 5 lies on the first arrow, which shows the link cursor otherwise; a running drag
    // takes precedence over the part under the pointer.
    EXPECT_EQ(bar->GetCursorAt(YPoint{5, 8}, own), StdCursor::Move) << "over an arrow, while dragging";
    Send(*bar, MessagePointerMove, 70, 0);
    EXPECT_FALSE(bar->IsDragging());
    // Had the move been taken as part of the drag, the position would now be 728.
    EXPECT_EQ(bar->GetScrollPosition(), 500);

    // A touch move without buttons keeps the drag going.
    Send(*bar, MessageLeftDown, 50);
    // Built by hand because Send has no parameter for the touch point, which is what sets this
    // move apart from the one above. The position is still 500, so the grab offset is 4 again and
    // the result is 728.
    ControlMessage touch = MakeControlMessage(bar->GetWindow(), MessagePointerMove, 70, 8);
    touch.touchPoint = 1;
    bar->DispatchMessage(touch, false);
    EXPECT_TRUE(bar->IsDragging());
    EXPECT_EQ(bar->GetScrollPosition(), 728);
}

TEST_F(ScrollBarTest, TheCursorShowsArrowsPageAreaAndThumb)
{
    CountingBar* bar = NewBar(ScrollOrientation::Vertical, 100);
    bar->SetRange(0, 999, 500, 160, ChangeNotification::Off);
    PlaceThumb(*bar);
    using namespace controlinternals;
    // The offsets sit on both sides of every border: first arrow up to 14, thumb from 46 to 65,
    // second arrow from 86. Pixel 85 still counts as page area, which matches the press on it that
    // pages in the test above.
    struct Case {
        int32_t y;
        StdCursor cursor;
    } cases[] = {{0, StdCursor::Link},  {14, StdCursor::Link}, {15, StdCursor::Arrow}, {45, StdCursor::Arrow},
                 {46, StdCursor::Move}, {65, StdCursor::Move}, {66, StdCursor::Arrow}, {85, StdCursor::Arrow},
                 {86, StdCursor::Link}, {99, StdCursor::Link}};
    for (const Case& c : cases) {
        StyleCursor* own = nullptr;
        EXPECT_EQ(bar->GetCursorAt(YPoint{8, c.y}, own), c.cursor) << c.y;
        // The bar answers with standard cursors only and leaves the style cursor it was handed at
        // null.
        EXPECT_EQ(own, nullptr);
    }
}

// The style places and paints the thumb from the bar's description and leaves it where the bar
// keeps it: the bar's hit tests then find the thumb the style painted.
TEST_F(ScrollBarTest, TheBarHitTestsWithTheThumbItsStylePainted)
{
    CountingBar* bar = NewBar(ScrollOrientation::Vertical, 100);
    bar->SetRange(0, 999, 500, 160, ChangeNotification::Off);
    // The description holds the bar's length besides its four numbers, so a style can place the
    // thumb without asking the bar for anything else.
    const ControlElement element = bar->Described();
    ASSERT_TRUE(element.scrollRange);
    EXPECT_EQ(element.scrollRange->minimum, 0);
    EXPECT_EQ(element.scrollRange->maximum, 999);
    EXPECT_EQ(element.scrollRange->position, 500);
    EXPECT_EQ(element.scrollRange->pageSize, 160);
    EXPECT_EQ(element.scrollRange->length, 100);

    // A thumb unlike the one the bar's own rule places (46 .. 65).
    barStyle.chosenThumb = ThumbSpan{20, 30};
    PlaceThumb(*bar);
    EXPECT_EQ(bar->GetThumbStart(), 20);
    EXPECT_EQ(bar->GetThumbEnd(), 30);
    using namespace controlinternals;
    // 20 and 30 are the inclusive ends of the chosen thumb. Offset 50 would lie on the thumb
    // placed by the rule, so an arrow cursor there shows that the bar has not worked out a thumb
    // of its own.
    struct Case {
        int32_t y;
        StdCursor cursor;
    } cases[] = {{19, StdCursor::Arrow},
                 {20, StdCursor::Move},
                 {30, StdCursor::Move},
                 {31, StdCursor::Arrow},
                 {50, StdCursor::Arrow}};
    for (const Case& c : cases) {
        StyleCursor* own = nullptr;
        EXPECT_EQ(bar->GetCursorAt(YPoint{8, c.y}, own), c.cursor) << c.y;
    }

    // A control of another kind describes no bar.
    YControl plain(window.get(), YString("plain"));
    EXPECT_FALSE(plain.Described().scrollRange);
}

TEST_F(ScrollBarTest, TheWheelMovesBySteps)
{
    // With a step of 10, a delta of 240 moves by 20 and 180 by 15, in proportion, while 60 still
    // moves by a full 10 and 0 not at all. A positive delta lowers the position on a vertical bar
    // and raises it on a horizontal one. The INT_MIN and INT_MAX rows must stop at the ends of the
    // range without overflowing.
    struct Case {
        ScrollOrientation orientation;
        int32_t delta;
        int32_t position;
    } cases[] = {
        {ScrollOrientation::Vertical, 60, 490},     {ScrollOrientation::Vertical, -60, 510},
        {ScrollOrientation::Vertical, 240, 480},    {ScrollOrientation::Vertical, 180, 485},
        {ScrollOrientation::Horizontal, -240, 480}, {ScrollOrientation::Horizontal, 120, 510},
        {ScrollOrientation::Vertical, 0, 500},      {ScrollOrientation::Vertical, INT_MIN, 840},
        {ScrollOrientation::Vertical, INT_MAX, 0},
    };
    for (const Case& c : cases) {
        // A new bar for each case, since the orientation differs between them and every delta is
        // measured from 500.
        CountingBar* bar = NewBar(c.orientation, 100);
        bar->SetRange(0, 999, 500, 160, ChangeNotification::Off);  // step 10
        bar->Forget();
        Wheel(*bar, c.delta);
        EXPECT_EQ(bar->GetScrollPosition(), c.position) << c.delta;
        EXPECT_EQ(bar->changes, c.position != 500 ? 1 : 0) << c.delta;
    }
}

TEST_F(ScrollBarTest, KeysMoveTheBarAndTheirKeyUpsAreSwallowed)
{
    struct Case {
        int32_t key;
        int32_t position;
    } cases[] = {{Right, 490},  {Left, 510},     {Up, 490}, {Down, 510},
                 {PageUp, 340}, {PageDown, 660}, {Home, 0}, {End, 840}};
    // Both orientations use the same table, so what a key does must not depend on the bar's axis.
    for (ScrollOrientation orientation : {ScrollOrientation::Horizontal, ScrollOrientation::Vertical}) {
        for (const Case& c : cases) {
            CountingBar* bar = NewBar(orientation, 100);
            bar->SetRange(0, 999, 500, 160, ChangeNotification::Off);
            bar->Forget();
            Key(*bar, MessageKeyDown, c.key);
            EXPECT_EQ(bar->GetScrollPosition(), c.position) << c.key;
            EXPECT_EQ(bar->changes, 1) << c.key;
            // Passed to OnMessage directly, because the return value is what is tested: 1 marks
            // the key-up as taken, and the position must stay as the key-down left it.
            ControlMessage up = MakeControlMessage(bar->GetWindow(), MessageKeyUp, 0, 0, 0, c.key);
            EXPECT_EQ(bar->OnMessage(up), 1) << c.key;
            EXPECT_EQ(bar->GetScrollPosition(), c.position) << c.key;
        }
    }
}

TEST_F(ScrollBarTest, PropertiesAreStoredAsReadAndTheStateIsStoredByTheRangeRules)
{
    controltree::TestRegistry registry;
    auto built = controltree::BuildWindow("<w><vertical>"
                                          "<scrollbar id=\"v\"/>"
                                          "<scrollbar id=\"h\" vertical=\"0\" mmin=\"10\" mmax=\"20\" "
                                          "pagesize=\"50\" position=\"99\"/>"
                                          "</vertical></w>",
                                          barStyle);
    auto* vertical = dynamic_cast<YScrollBar*>(built->FindById(YString("v")));
    auto* horizontal = dynamic_cast<YScrollBar*>(built->FindById(YString("h")));
    // The cast gives null when the id is not found or the control is of another type; stopping
    // here keeps the lines below from using a null pointer.
    ASSERT_NE(vertical, nullptr);
    ASSERT_NE(horizontal, nullptr);
    EXPECT_EQ(vertical->Kind(), ControlKind::VScrollBar);
    EXPECT_EQ(vertical->GetLayoutRatio(), (YPoint{0, 100}));
    EXPECT_EQ(vertical->GetMinimum(), 0);
    EXPECT_EQ(vertical->GetMaximum(), 100);
    EXPECT_EQ(vertical->GetPageSize(), 10);
    EXPECT_EQ(vertical->GetScrollPosition(), 0);
    EXPECT_EQ(horizontal->Kind(), ControlKind::HScrollBar);
    EXPECT_EQ(horizontal->GetLayoutRatio(), (YPoint{100, 0}));
    EXPECT_EQ(horizontal->GetMinimum(), 10);
    EXPECT_EQ(horizontal->GetMaximum(), 20);
    EXPECT_EQ(horizontal->GetPageSize(), 50);
    // Kept as read, although the range 10..20 with page 50 would allow only position 10.
    EXPECT_EQ(horizontal->GetScrollPosition(), 99);

    YElement state;
    EXPECT_TRUE(horizontal->SaveWindowState(state));
    std::vector<std::string> names;
    // Starts at "mmin" and follows the attributes in the order they were written, so anything the
    // control itself stored before it is skipped, while an extra attribute after "pagesize" would
    // fail the comparison.
    for (AttributeNode* node = state.FindAttribute("mmin"); node != nullptr; node = node->nextNode)
        names.push_back(node->key.GetNameString().ToUTF8StdString());
    EXPECT_EQ(names, (std::vector<std::string>{"mmin", "mmax", "pos", "pagesize"}));

    // Loaded: the page limited to the range's 11 values, the position to 10; no on-change.
    CountingBar* bar = NewBar(ScrollOrientation::Vertical, 100);
    bar->Forget();
    bar->LoadWindowState(state);
    EXPECT_EQ(bar->GetMinimum(), 10);
    EXPECT_EQ(bar->GetMaximum(), 20);
    // 10..20 holds 11 values, so the page of 50 becomes 11, and 99 becomes 20 - 11 + 1 = 10. The
    // page then covers the whole range, which leaves the bar disabled.
    EXPECT_EQ(bar->GetPageSize(), 11);
    EXPECT_EQ(bar->GetScrollPosition(), 10);
    EXPECT_FALSE(bar->IsEffectivelyEnabled());
    EXPECT_EQ(bar->changes, 0);
    EXPECT_GE(bar->invalidations, 1);

    // Absent attributes keep the bar's numbers.
    bar->SetRange(0, 999, 500, 160, ChangeNotification::Off);
    YElement onlyPosition;
    onlyPosition.SetAttribute("pos", YVariant(int32_t(900)));
    bar->LoadWindowState(onlyPosition);
    // 900 is clamped with the page the bar already had: 999 - 160 + 1 = 840.
    EXPECT_EQ(bar->GetScrollPosition(), 840);
    EXPECT_EQ(bar->GetPageSize(), 160);
    EXPECT_TRUE(bar->IsEffectivelyEnabled());
}

// Extreme numbers from a node or a state file, then every kind of input on a bar too short for
// its arrows: no overflow, and the rules hold after each step.
TEST_F(ScrollBarTest, ExtremeNumbersKeepTheRulesOnABarShorterThanItsArrows)
{
    // The page comes before the position here, the other way round than in Numbers.
    struct Case {
        int32_t minimum;
        int32_t maximum;
        int32_t pageSize;
        int32_t position;
    } cases[] = {
        {INT_MIN, INT_MAX, 10, 0},
        {0, 100, INT_MIN, INT_MAX},
        {5, -5, 0, 3},
        {INT_MIN, INT_MAX, INT_MAX, INT_MIN},
        {INT_MAX, INT_MAX, INT_MIN, INT_MIN},
    };
    enum class Source { Properties, State };
    for (const Case& c : cases) {
        for (Source source : {Source::Properties, Source::State}) {
            // Swaps the last two values into the order Numbers expects, so that the label names
            // them correctly.
            const std::string where = Spell(Numbers{c.minimum, c.maximum, c.position, c.pageSize}) +
                                      (source == Source::State ? " from a state" : " from a node");
            YElement node;
            node.SetAttribute("mmin", YVariant(c.minimum));
            node.SetAttribute("mmax", YVariant(c.maximum));
            node.SetAttribute("pagesize", YVariant(c.pageSize));
            // The position is called "position" in a node and "pos" in a saved state; the other
            // three names are shared.
            node.SetAttribute(source == Source::State ? YKey("pos") : YKey("position"), YVariant(c.position));
            CountingBar* bar = NewBar(ScrollOrientation::Vertical, 100);
            if (source == Source::State) {
                bar->LoadWindowState(node);
                ExpectRangeInvariants(*bar, where);
            } else {
                bar->LoadProperties(node);
                EXPECT_EQ(bar->GetPageSize(), c.pageSize) << where;
                EXPECT_EQ(bar->GetScrollPosition(), c.position) << where;
                // The state of such a bar holds what a load makes of it, and reads back so.
                CountingBar* copy = NewBar(ScrollOrientation::Vertical, 100);
                // A second bar, so that saving and loading state leaves the first one with its
                // numbers as read for the input below.
                copy->LoadProperties(node);
                YElement saved;
                copy->SaveWindowState(saved);
                copy->LoadWindowState(saved);
                ExpectRangeInvariants(*copy, where + ", its state loaded");
                YElement again;
                copy->SaveWindowState(again);
                // After one load the numbers obey the range rules. Saving them must give the same
                // texts as the first save only if saving already writes the numbers a load would
                // make of them, which is what this compares.
                for (const YKey& key : {YKey("mmin"), YKey("mmax"), YKey("pos"), YKey("pagesize")})
                    EXPECT_EQ(again.GetAttributeText(key), saved.GetAttributeText(key)) << where;
            }

            // A drag begun on the long bar, which then shrinks to two pixels under the arrows.
            bar->SetPosition(bar->GetMinimum(), ChangeNotification::Off);
            Send(*bar, MessageLeftDown, 50);
            Place(*bar, 2);
            // Read after the press, because the press itself can move the bar: a short thumb at
            // the minimum covers only 15 to 34, so offset 50 then lies on the page area and pages.
            const int32_t before = bar->GetScrollPosition();
            Send(*bar, MessagePointerMove, 1, keystate::LeftButton);
            // At length 2 there is no track, as 2 - 2 * 15 is below 1, so the pointer move must be
            // ignored rather than divided by a track of no length.
            EXPECT_EQ(bar->GetScrollPosition(), before) << where;
            Send(*bar, MessageLeftUp, 1);
            ExpectPositionInRange(*bar, where + ", after the drag");

            // 0 and 1 are the bar's only pixels; 2, -5 and 40 lie outside it. Send hands the
            // message to the bar itself, so these offsets are not filtered out by the window.
            for (int32_t along : {0, 1, 2, -5, 40}) {
                Send(*bar, MessageLeftDown, along);
                Send(*bar, MessagePointerMove, along + 1, keystate::LeftButton);
                Send(*bar, MessageLeftUp, along);
                ExpectPositionInRange(*bar, where + ", a press at " + std::to_string(along));
            }
            for (int32_t delta : {120, -120, 60, INT_MAX, INT_MIN, 1}) {
                Wheel(*bar, delta);
                ExpectPositionInRange(*bar, where + ", the wheel " + std::to_string(delta));
            }
            for (int32_t key : {PageUp, PageDown, End, Home, Left, Up, Right, Down}) {
                Key(*bar, MessageKeyDown, key);
                ExpectPositionInRange(*bar, where + ", the key " + std::to_string(key));
            }
            PlaceThumb(*bar);
            StyleCursor* own = nullptr;
            bar->GetCursorAt(YPoint{0, 1}, own);
            // The span is longer than an int32 can hold, and the next call has its end before its
            // start. Neither may overflow or leave the range.
            bar->ScrollIntoView(INT_MIN, INT_MAX, ChangeNotification::On);
            bar->ScrollIntoView(INT_MAX, INT_MIN, ChangeNotification::On);
            ExpectPositionInRange(*bar, where + ", scrolled into view");
        }
    }
}

TEST_F(ScrollBarTest, AThumbDraggedThroughTheWindowFollowsThePointerPastTheBar)
{
    CountingBar* bar = NewBar(ScrollOrientation::Vertical, 100);
    bar->SetRange(0, 999, 500, 160, ChangeNotification::Off);
    // Messages routed through the window do not go through Send, so the thumb is placed here
    // before the first press tests against it.
    PlaceThumb(*bar);
    window->SetFlag(ControlFlag::SizeFromLayout, false);  // the window keeps its 400 x 300
    window->SetSize(400, 300);
    window->ShowWindow();
    Pump();
    // Coordinates are relative to the window. They equal the bar's own because the bar sits at the
    // window's origin.
    const auto route = [&](int32_t type, int32_t x, int32_t y, uint8_t keyState) {
        ControlMessage message = MakeControlMessage(window.get(), type, x, y, keyState);
        window->RouteMessage(message);
    };
    route(MessagePointerMove, 8, 50, 0);
    route(MessageLeftDown, 8, 50, keystate::LeftButton);
    ASSERT_TRUE(bar->IsDragging());
    route(MessagePointerMove, 8, 70, keystate::LeftButton);
    EXPECT_EQ(bar->GetScrollPosition(), 728);
    // x = 200 is outside the bar's 16 pixels and y = 250 beyond its length. The pressed bar must
    // still receive the move, with only the offset along its axis counting.
    route(MessagePointerMove, 200, 250, keystate::LeftButton);  // off the bar, still held
    EXPECT_EQ(bar->GetScrollPosition(), 840);
    // A pointer before the bar gives a negative track offset, which is clamped to the minimum.
    route(MessagePointerMove, 200, -40, keystate::LeftButton);
    EXPECT_EQ(bar->GetScrollPosition(), 0);
    route(MessageLeftUp, 200, -40, 0);
    EXPECT_FALSE(bar->IsDragging());
    // One run for each of the positions 728, 840 and 0; neither the press nor the release adds
    // one.
    EXPECT_EQ(bar->changes, 3);
}
