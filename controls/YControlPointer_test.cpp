/*
 * Builds small trees of recording controls and checks what they answer about hits, siblings under
 * a point, focus, mouse positions and cursors. MakeWindow gives the root, and AddChild hangs a
 * control below it by place and size. The tree has no native window until GiveNativeWindow is
 * called, which changes the focus, mouse position and window border answers. HitTest,
 * FindSiblingBelowAt and FindChildAt take points in window coordinates, while GetCursorAt takes
 * them relative to the control asked.
 */
#include <gtest/gtest.h>

#include "controls/RoutingTestHelpers.h"
#include "controls/YControl.h"
#include "gui/GuiSettings.h"

namespace {

// A size of 40 by 20 gives the centre (20, 10) and the radius 10, half the shorter side. (30, 10)
// is exactly 10 away and still hits, (31, 10) is 11 away and misses. The corners (0, 0) and (39,
// 19) lie in the rectangle but more than 20 from the centre.
TEST_F(RoutingTest, HitTestOfARoundControlUsesTheInscribedCircle)
{
    RecordingControl* window = MakeWindow();
    RecordingControl* round = AddChild(window, "round", 10, 10, 40, 20);
    round->SetFlag(ControlFlag::Round, true);
    struct Case {
        YPoint local;
        bool hit;
    } cases[] = {{{20, 10}, true}, {{29, 10}, true}, {{30, 10}, true}, {{31, 10}, false},
                 {{20, 0}, true},  {{0, 0}, false},  {{39, 19}, false}};
    for (const Case& c : cases) {
        // HitTest subtracts the control's origin again, so the local point is shifted by the
        // child's place first: {29, 10} goes in as {39, 20}.
        YPoint point{10 + c.local.x, 10 + c.local.y};
        EXPECT_EQ(YControl::HitTest(false, point, round), c.hit) << c.local.x << "," << c.local.y;
    }
}

TEST_F(RoutingTest, HitTestAsksForEnabledAndShownControls)
{
    RecordingControl* window = MakeWindow();
    RecordingControl* child = AddChild(window, "child", 10, 10, 20, 20);
    const YPoint inside{15, 15};
    EXPECT_TRUE(YControl::HitTest(true, inside, child));
    // The child covers 10 to 29 on both axes: 30 becomes local 20, one past the last visible
    // position 19, while {29, 29} becomes {19, 19} and hits.
    EXPECT_FALSE(YControl::HitTest(true, YPoint{30, 15}, child)) << "the visible area is inclusive";
    EXPECT_TRUE(YControl::HitTest(true, YPoint{29, 29}, child));
    child->SetEnabled(false);
    EXPECT_TRUE(YControl::HitTest(false, inside, child));
    EXPECT_FALSE(YControl::HitTest(true, inside, child));
    child->SetEnabled(true);
    // The child itself stays enabled here; the refusal comes from the ancestor, which the
    // effective enabled state takes into account.
    window->SetFlag(ControlFlag::EnabledSubControls, false);
    EXPECT_FALSE(YControl::HitTest(true, inside, child)) << "the parent passes no input on";
    child->SetFlag(ControlFlag::InputOverride2, true);
    EXPECT_TRUE(YControl::HitTest(true, inside, child));
    child->SetFlag(ControlFlag::MouseTransparent, true);
    EXPECT_FALSE(YControl::HitTest(false, inside, child));
    // Cleared again so that the last miss can come only from the Visible flag. Both flags are
    // tested before onlyEnabled matters, so they refuse the point even when it is false.
    child->SetFlag(ControlFlag::MouseTransparent, false);
    child->SetFlag(ControlFlag::Visible, false);
    EXPECT_FALSE(YControl::HitTest(false, inside, child));
}

// The search walks the parent's list from its end and accepts siblings only after it has passed
// the caller, so a control added later counts as lying above.
TEST_F(RoutingTest, FindSiblingBelowAtNeverAnswersASiblingAbove)
{
    RecordingControl* window = MakeWindow();
    RecordingControl* bottom = AddChild(window, "bottom", 0, 0, 50, 50);
    RecordingControl* middle = AddChild(window, "middle", 0, 0, 50, 50);
    RecordingControl* top = AddChild(window, "top", 0, 0, 50, 50);
    const YPoint point{10, 10};
    EXPECT_EQ(top->FindSiblingBelowAt(point, true), middle);
    EXPECT_EQ(middle->FindSiblingBelowAt(point, true), bottom);
    EXPECT_EQ(bottom->FindSiblingBelowAt(point, true), nullptr);
    middle->SetEnabled(false);
    EXPECT_EQ(top->FindSiblingBelowAt(point, true), bottom);
    EXPECT_EQ(top->FindSiblingBelowAt(point, false), middle);
    // The window has no parent and therefore no siblings, so the answer is null before any hit
    // test.
    EXPECT_EQ(window->FindSiblingBelowAt(point, false), nullptr);
}

TEST_F(RoutingTest, ATransparentChildLetsANestedSiblingBelowTakeThePoint)
{
    class Glass : public RecordingControl {
    public:
        using RecordingControl::RecordingControl;
        bool IsTransparentAt(const YPoint&) override { return true; }
    };
    RecordingControl* window = MakeWindow();
    RecordingControl* inside = AddChild(window, "inside", 10, 10, 20, 20);
    RecordingControl* outside = AddChild(window, "outside", 0, 0, 60, 40);  // not inside the glass
    // Glass is created by hand, so the geometry must be set here too. The visible area holds
    // inclusive corners: a size of 40 by 30 ends at 39 and 29.
    auto* glass = new Glass(window, YString("glass"));
    glass->SetPosition(YPoint{5, 5});
    glass->SetSize(YPoint{40, 30});
    glass->SetWindowOrigin(glass->GetPosition());
    glass->SetVisibleArea(YRect{0, 0, 39, 29});
    // The sibling right below does not lie inside the glass, the one further down does.
    EXPECT_EQ(window->FindChildAt(YPoint{15, 15}, true), inside);
    // The glass covers 5 to 44 by 5 to 34 and contains the point. "inside" ends at 29, and
    // "outside" has the point but reaches beyond the glass, so the glass keeps it.
    EXPECT_EQ(window->FindChildAt(YPoint{40, 30}, true), glass) << "no nested sibling under this point";
    (void)outside;
}

TEST_F(RoutingTest, AControlWithoutAreaTakesTheFocusOnlyBeforeItsWindowShows)
{
    RecordingControl* window = MakeWindow();
    RecordingControl* empty = AddChild(window, "empty", 0, 0, 0, 20);
    EXPECT_TRUE(empty->CanTakeFocus()) << "no native window yet";
    GiveNativeWindow(window, false);
    EXPECT_TRUE(empty->CanTakeFocus()) << "the native window is not on screen";
    system->ShowWindow(window);
    // Showing the window may leave messages pending, so they are processed before the next
    // question. The limit of ten rounds keeps the test from hanging if messages keep coming.
    for (int32_t i = 0; i < 10 && system->ProcessPendingMessages() > 0; ++i) {
    }
    EXPECT_FALSE(empty->CanTakeFocus());
    empty->SetSize(YPoint{10, 20});
    EXPECT_TRUE(empty->CanTakeFocus());
    empty->SetFlag(ControlFlag::tabstop, false);
    EXPECT_FALSE(empty->CanTakeFocus());
}

TEST_F(RoutingTest, MousePositionsFollowTheNativeWindow)
{
    RecordingControl* window = MakeWindow();
    RecordingControl* child = AddChild(window, "child", 30, 20, 40, 40);
    EXPECT_EQ(child->GetMousePos(), (YPoint{0, 0})) << "no native window";
    EXPECT_EQ(child->GetScreenOrigin(), (YPoint{30, 20}));
    GiveNativeWindow(window);
    // The screen answers below put the window's client area at (100, 100): the mouse is at 135,
    // 127 on the screen and, less the child's origin (30, 20), at 5, 7 in the child.
    PointAt(window, 35, 27);
    EXPECT_EQ(window->GetMousePosInWindow(), (YPoint{35, 27}));
    EXPECT_EQ(child->GetMousePos(), (YPoint{5, 7}));
    EXPECT_EQ(child->GetScreenMousePos(), (YPoint{135, 127}));
    EXPECT_EQ(child->GetScreenOrigin(), (YPoint{130, 120}));
    // The point is relative to the child: {1, 2} plus the origin (30, 20) is {31, 22} in the
    // window, hence {131, 122} on the screen.
    EXPECT_EQ(child->SetMousePos(YPoint{1, 2}, YPoint{-1, -1}, false), (YPoint{1, 2}));
    EXPECT_EQ(child->GetScreenMousePos(), (YPoint{131, 122}));
    EXPECT_EQ(child->SetMousePos(YPoint{3, 3}, YPoint{-1, -1}, true), (YPoint{-1, -1}));
    TabletMode = true;
    EXPECT_EQ(child->SetMousePos(YPoint{3, 3}, YPoint{-1, -1}, false), (YPoint{-1, -1}));
    EXPECT_EQ(child->GetScreenMousePos(), (YPoint{131, 122})) << "tablet mode leaves the mouse alone";
    // TabletMode outlives this test, so it is put back for whichever test runs next.
    TabletMode = false;
}

TEST_F(RoutingTest, CursorCodesOfControls)
{
    RecordingControl* window = MakeWindow();
    RecordingControl* link = AddChild(window, "link", 30, 30, 40, 40);
    RecordingControl* inner = AddChild(link, "inner", 5, 5, 10, 10);
    StyleCursor* cursor = nullptr;
    EXPECT_EQ(inner->GetCursorAt(YPoint{1, 1}, cursor), StdCursor::Arrow);
    link->SetFlag(ControlFlag::LinkCursor, true);
    EXPECT_EQ(link->GetCursorAt(YPoint{1, 1}, cursor), StdCursor::Link);
    EXPECT_EQ(inner->GetCursorAt(YPoint{1, 1}, cursor), StdCursor::Arrow);
    // Only with this flag does the control pass the question to its parent, with the point moved
    // into the parent's coordinates; the parent's link cursor alone is not inherited.
    inner->SetFlag(ControlFlag::ParentCursor, true);
    EXPECT_EQ(inner->GetCursorAt(YPoint{1, 1}, cursor), StdCursor::Link);
}

TEST_F(RoutingTest, CursorCodesOfWindowBorders)
{
    // The last position inside is (299, 199), which touches the right and the bottom border at
    // once and so gives the corner cursor.
    RecordingControl* window = MakeWindow(300, 200);
    GiveNativeWindow(window);
    StyleCursor* cursor = nullptr;
    EXPECT_EQ(window->GetCursorAt(YPoint{0, 0}, cursor), StdCursor::Size) << "a corner";
    EXPECT_EQ(window->GetCursorAt(YPoint{299, 199}, cursor), StdCursor::Size);
    EXPECT_EQ(window->GetCursorAt(YPoint{299, 100}, cursor), StdCursor::ArrowLeftRight) << "the right border";
    EXPECT_EQ(window->GetCursorAt(YPoint{150, 199}, cursor), StdCursor::ArrowUpDown) << "the bottom border";
    EXPECT_EQ(window->GetCursorAt(YPoint{150, 100}, cursor), StdCursor::Arrow);
}

}  // namespace
