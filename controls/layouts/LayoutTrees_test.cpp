// Trees of controls and layouts built from XML through LoadProperties and the registry, laid out
// with TestStyle ("DefLayoutSpace" 1, "DefGridLayoutSpace" 8, no borders), and the rectangles
// the layouts gave the controls.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "controls/TestStyle.h"
#include "controls/YControl.h"
#include "controls/YLayout.h"
#include "controls/layouts/YFrameLayouts.h"
#include "controls/layouts/YGridLayout.h"
#include "controls/layouts/YLineLayouts.h"
#include "controls/registry/ControlTreeTestHelpers.h"
#include "core/YException.h"
#include "core/testsupport/TextConversions.h"

using controltree::BuildWindow;
using controltree::LayOut;
using testsupport::Utf8;

namespace {

// Both members are constructed before the test body runs and destroyed after it. A window local to
// a test is therefore gone before the style it was given a pointer to.
class LayoutTrees : public ::testing::Test {
protected:
    controltree::TestRegistry registry;
    TestStyle style;

    YControl& Control(YControl& window, const char* id)
    {
        YControl* found = window.FindById(YString::FromLatin1(id));
        // Throwing rather than returning null makes a mistyped id end the test with the id in the
        // message, not with a null dereference.
        if (found == nullptr)
            throw std::runtime_error(std::string("no control ") + id);
        return *found;
    }
    YRect Rect(YControl& window, const char* id) { return Control(window, id).GetRect(); }

    // Runs the action and returns the message of the YException it threw, so a test can compare
    // text. Other exception types are not caught here and end the test.
    std::string Thrown(const std::function<void()>& action)
    {
        try {
            action();
        } catch (const YException& e) {
            return Utf8(e.message);
        }
        // This text differs from the messages the tests expect, so an action that fails to throw
        // shows up as a readable mismatch.
        return "(nothing thrown)";
    }
};

// Turns a rectangle into "x0,y0,x1,y1" so that a failed comparison prints the coordinates. The
// second corner is inclusive: "0,0,99,99" is 100 by 100.
std::string Show(const YRect& r)
{
    return std::to_string(r.x0) + "," + std::to_string(r.y0) + "," + std::to_string(r.x1) + "," + std::to_string(r.y1);
}

// One laid-out tree and the rectangles expected of its controls.
struct TreeCase {
    const char* what;
    const char* xml;
    int32_t width;
    int32_t height;
    // Pairs of control id and expected rectangle. Controls not listed are not checked: the overlay
    // case lists b and leaves out both the hidden a and the visible c.
    std::vector<std::pair<const char*, YRect>> rects;
};

}  // namespace

TEST_F(LayoutTrees, ControlsGetTheRectanglesTheirLayoutsCompute)
{
    // The expected numbers follow from sharing what the gaps leave, with the rounding remainder
    // going to later controls. Stack of 301 with two gaps of 1: 299 is split into 99, 100 and 100.
    // Left strip of 403 with one gap: 402 is split by 100 to 300 into 100 and 302, so b runs from
    // 101 to 402. Grid of 108 with a column gap of 8: two columns of 50, at 0 to 49 and 58 to 107.
    // A right placement with border 5 ends at 99 - 5 = 94 and, being 30 wide, starts at 65.
    const std::vector<TreeCase> cases = {
        // Placement in a rectangle: a lone control of a stack gets the whole area.
        {"aspect 4:3 in 100 x 100",
         "<w><vertical><control id=\"a\" minclientsizex=\"4\" minclientsizey=\"3\" layoutsaveratiox=\"1\" "
         "layoutsaveratioy=\"1\"/></vertical></w>",
         100,
         100,
         {{"a", {0, 11, 99, 85}}}},
        {"fixed width 30 right,center with border 5",
         "<w><vertical><control id=\"a\" sizex=\"30\" sizey=\"10\" layoutratiox=\"0\" layoutratioy=\"0\" "
         "layoutplacement=\"right,center\" layoutborderx=\"5\"/></vertical></w>",
         100,
         100,
         {{"a", {65, 45, 94, 54}}}},
        {"centred ignores the border",
         "<w><vertical><control id=\"a\" sizex=\"30\" sizey=\"10\" layoutratiox=\"0\" layoutratioy=\"0\" "
         "layoutplacement=\"center,center\" layoutborderx=\"5\"/></vertical></w>",
         100,
         100,
         {{"a", {35, 45, 64, 54}}}},
        // Side layouts.
        {"left strip: ratios 100 and 300 in 403 px",
         "<w><left><control id=\"a\" sizex=\"10\" layoutratiox=\"0\"/>"
         "<control id=\"b\" sizex=\"10\" layoutratiox=\"0\" layoutratioy=\"300\"/></left></w>",
         50,
         403,
         {{"a", {0, 0, 9, 99}}, {"b", {0, 101, 9, 402}}}},
        {"a lone control takes the strip",
         "<w><top><control id=\"a\" sizex=\"20\" sizey=\"15\" layoutratiox=\"0\" "
         "layoutplacement=\"right,center\"/></top>"
         "<vertical><control id=\"rest\"/></vertical></w>",
         200,
         100,
         {{"a", {180, 0, 199, 14}}, {"rest", {0, 16, 199, 99}}}},
        // Stack layout.
        {"stack: 99, 100, 100 in 301 px",
         "<w><vertical><control id=\"a\"/><control id=\"b\"/><control id=\"c\"/></vertical></w>",
         40,
         301,
         {{"a", {0, 0, 39, 98}}, {"b", {0, 100, 39, 199}}, {"c", {0, 201, 39, 300}}}},
        {"layoutspace -5 gives gap 0",
         "<w><vertical layoutspace=\"-5\"><control id=\"a\"/><control id=\"b\"/></vertical></w>",
         40,
         200,
         {{"a", {0, 0, 39, 99}}, {"b", {0, 100, 39, 199}}}},
        // Grid layout: two columns filled row by row; column gap 8, row gap 1.
        {"grid: A, B in row 0, C in row 1",
         "<w><grid><control id=\"A\" sizey=\"10\" layoutratioy=\"0\"/><control id=\"B\" sizey=\"10\" "
         "layoutratioy=\"0\"/>"
         "<control id=\"C\" sizey=\"10\" layoutratioy=\"0\"/></grid></w>",
         108,
         100,
         {{"A", {0, 0, 49, 9}}, {"B", {58, 0, 107, 9}}, {"C", {0, 11, 49, 20}}}},
        {"grid: hspan 2 fills its row",
         "<w><grid><control id=\"wide\" hspan=\"2\" sizey=\"10\" layoutratioy=\"0\"/>"
         "<control id=\"next\" sizey=\"10\" layoutratioy=\"0\"/></grid></w>",
         108,
         100,
         {{"wide", {0, 0, 107, 9}}, {"next", {0, 11, 99, 20}}}},
        {"grid: vertical fill 100 and 300 in 401 px",
         "<w><grid columns=\"1\" verticalfill=\"1\"><control id=\"a\"/><control id=\"b\" "
         "layoutratioy=\"300\"/></grid></w>",
         50,
         401,
         {{"a", {0, 0, 49, 99}}, {"b", {0, 101, 49, 400}}}},
        // Corner, overlay and absolute layouts.
        {"corner0 20 x 10, the inner area after the gap",
         "<w><corner><control id=\"c\" target=\"corner0\" minclientsizex=\"20\" minclientsizey=\"10\" "
         "layoutratiox=\"0\" "
         "layoutratioy=\"0\"/></corner><vertical><control id=\"inner\"/></vertical></w>",
         100,
         100,
         {{"c", {0, 0, 19, 9}}, {"inner", {21, 11, 99, 99}}}},
        {"corner target Top is the top edge",
         "<w><corner><control id=\"t\" target=\"Top\" sizey=\"12\" layoutratioy=\"0\"/></corner>"
         "<vertical><control id=\"inner\"/></vertical></w>",
         100,
         100,
         {{"t", {0, 0, 99, 11}}, {"inner", {0, 13, 99, 99}}}},
        {"overlay: the first visible control gets the area",
         "<w><overlay><control id=\"a\" visible=\"0\"/><control id=\"b\"/><control id=\"c\"/></overlay></w>",
         60,
         40,
         {{"b", {0, 0, 59, 39}}}},
        {"occupyborder 10 / 10",
         "<w><occupyborder x1=\"10\" x2=\"10\"/><vertical><control id=\"a\"/></vertical></w>",
         200,
         50,
         {{"a", {10, 0, 189, 49}}}},
        {"occupyborder narrower than its borders leaves width 1",
         "<w><occupyborder x1=\"10\" x2=\"10\"/><vertical><control id=\"a\"/></vertical></w>",
         15,
         50,
         {{"a", {10, 0, 10, 49}}}},
    };
    for (const TreeCase& c : cases) {
        // Each case builds its own window, so sizes left by one layout pass cannot influence the
        // next case.
        auto window = BuildWindow(c.xml, style);
        LayOut(*window, c.width, c.height);
        for (const auto& [id, rect] : c.rects)
            EXPECT_EQ(Show(Rect(*window, id)), Show(rect)) << c.what << ": " << id;
    }
}

TEST_F(LayoutTrees, MinimalSizesComeFromTheLayoutsMeasures)
{
    struct Case {
        const char* what;
        const char* xml;
        YPoint minimal;
    };
    // The last two cases differ by one pixel on purpose. Both lines hold a control 30 wide plus a
    // gap of 1, which makes 31. The side strip records the unneeded gap as a margin, which comes
    // off again and leaves 30; the stack sets the margins to 0, so its 31 stays.
    const std::vector<Case> cases = {
        // The largest of all three, shown or hidden, at the larger of both extents.
        {"overlay as large as its largest control",
         "<w><overlay><control minclientsizex=\"30\" minclientsizey=\"5\" visible=\"0\"/>"
         "<control minclientsizex=\"10\" minclientsizey=\"40\"/><control minclientsizex=\"20\"/></overlay></w>",
         {30, 40}},
        // A top strip of height 0 needing width 20, then a left strip of width 20.
        {"occupyborder adds its borders to the fixed width", "<w><occupyborder x1=\"10\" x2=\"10\"/></w>", {20, 0}},
        // A left strip: its width plus the gap, less the gap no content needs.
        {"left strip without content drops its trailing gap",
         "<w><left><control minclientsizex=\"30\" minclientsizey=\"8\"/></left></w>",
         {30, 8}},
        {"vertical stack keeps its trailing gap",
         "<w><vertical><control minclientsizex=\"30\" minclientsizey=\"8\"/></vertical></w>",
         {31, 8}},
    };
    for (const Case& c : cases) {
        auto window = BuildWindow(c.xml, style);
        // Measuring alone is enough here: the minimal size is ready without the window being given
        // a rectangle.
        window->RecalcLayout();
        EXPECT_EQ(window->GetMinimalSize(), c.minimal) << c.what;
    }
}

// Checks first that a layout pass does not overwrite the stored height of a collapsed control,
// then which of its sizes the two extent queries read.
TEST_F(LayoutTrees, ACollapsedControlKeepsItsHeightAndMeasuresByItsCollapsedSize)
{
    auto window =
        BuildWindow("<w><vertical><control id=\"c\" sizex=\"50\" sizey=\"40\" layoutratioy=\"0\" collapsed=\"1\"/>"
                    "<control id=\"d\"/></vertical></w>",
                    style);
    LayOut(*window, 100, 200);
    YControl& collapsed = Control(*window, "c");
    EXPECT_TRUE(collapsed.IsCollapsed());
    EXPECT_EQ(collapsed.GetSize().y, 40);

    // Size and collapsed size differ on both axes, so each result below shows which one it came
    // from. The minimal size is set to 0 so that it cannot raise any of them.
    collapsed.SetSize(YPoint{50, 40});
    collapsed.SetCollapsedSize(YPoint{30, 20});
    collapsed.SetMinimalSize(YPoint{0, 0});
    // The preferred width still comes from the full size (50), while the preferred height comes
    // from the collapsed size (20).
    EXPECT_EQ(PreferredExtents().Width(collapsed), 50);
    EXPECT_EQ(PreferredExtents().Height(collapsed), 20);
    // The minimum width, unlike the preferred one, is the collapsed width.
    EXPECT_EQ(MinimumExtents().Width(collapsed), 30);
}

// An index below 0 is treated as 0: inserting at -3 puts the new control before a and b and moves
// them up by one.
TEST_F(LayoutTrees, InsertingAtANegativeIndexPutsTheControlFirst)
{
    auto window = BuildWindow("<w><horizontal><control id=\"a\"/><control id=\"b\"/></horizontal></w>", style);
    auto* extra = new YControl(window.get(), "extra");
    YLayout& layout = *window->GetLayouts()[0];
    layout.InsertControlAt(-3, extra);
    // An assertion, not an expectation: with a shorter list the indexing below would go out of
    // bounds.
    ASSERT_EQ(layout.controls.GetCount(), 3);
    EXPECT_EQ(layout.controls[0], extra);
    EXPECT_EQ(Utf8(layout.controls[1]->GetId()), "a");
    // Inserting also makes the layout the owner of the control, with no separate call.
    EXPECT_EQ(extra->GetOwnerLayout(), &layout);
}

// The strip is filled from the right when reversed, so the second control in the list, cancel,
// ends up at the right edge and ok to its left.
TEST_F(LayoutTrees, ReverseOrderPlacesTheFirstControlAtTheFarEnd)
{
    auto window =
        BuildWindow("<w><bottom><control id=\"ok\" sizex=\"40\" sizey=\"12\" layoutratiox=\"0\"/>"
                    "<control id=\"cancel\" sizex=\"50\" sizey=\"12\" layoutratiox=\"0\" space=\"3\"/></bottom></w>",
                    style);
    // The flag is set on the built layout before the layout pass reads it. The cast relies on the
    // bottom node having created a YSideLayout.
    static_cast<YSideLayout*>(window->GetLayouts()[0])->reverseOrder = true;
    LayOut(*window, 200, 100);
    // 50 wide at the right end of 200 gives 150 to 199; 12 high at the bottom of 100 gives 88 to
    // 99. For ok, the free space ends at 149, less 1 and 3 is 145, and 40 pixels back from there
    // is 106.
    EXPECT_EQ(Show(Rect(*window, "cancel")), Show({150, 88, 199, 99}));
    // Left of it by the gap (1) and the space of the control placed before it (3).
    EXPECT_EQ(Show(Rect(*window, "ok")), Show({106, 88, 145, 99}));
}

// A side outside the four known ones is accepted by the constructor and refused when the layout is
// used with at least one control.
TEST_F(LayoutTrees, AnInvalidSideThrowsFromMeasureAndArrange)
{
    auto window = std::make_unique<YControl>(nullptr, YString("w"));
    window->SetWindowStyle(&style);
    // Constructing the layout with the window also enters it in the window's list: RecalcLayout
    // below reaches it without any further call.
    auto* layout = new YSideLayout(window.get(), 7);
    LayoutAccumulators accumulators;
    // The side is checked after the test for an empty line, so the same layout that throws below
    // passes here.
    EXPECT_NO_THROW(layout->Measure(window.get(), accumulators, MinimumExtents()));  // empty: nothing
    layout->AddControl(new YControl(window.get(), "a"));
    EXPECT_EQ(Thrown([&] { window->RecalcLayout(); }), "Invalid side-layout direction.");
    // Arrange is called directly because going through the window would measure first and throw
    // there, leaving the check in Arrange untested.
    EXPECT_EQ(Thrown([&] { layout->Arrange(window.get(), YRect{0, 0, 99, 99}); }), "Invalid side-layout direction.");
}

// A default border given on the layout replaces the control's own value axis by axis, and 0 counts
// as given.
TEST_F(LayoutTrees, DefaultBordersOverrideTheControlsOwn)
{
    auto window =
        BuildWindow("<w><vertical deflayoutborderx=\"0\"><control id=\"a\" layoutborderx=\"7\" layoutbordery=\"4\"/>"
                    "</vertical><horizontal><control id=\"b\" layoutborderx=\"7\"/></horizontal></w>",
                    style);
    // x takes the layout's 0 in place of 7; no default was set for y, so the control's 4 stays.
    EXPECT_EQ(Control(*window, "a").GetLayoutBorder(), (YPoint{0, 4}));
    // The default belongs to the vertical layout alone: the control in the horizontal one keeps
    // its 7.
    EXPECT_EQ(Control(*window, "b").GetLayoutBorder(), (YPoint{7, 0}));
}

// A layout node inside another does not nest. It becomes a further layout of the same window, and
// controls that follow it inside the outer node go to the new one, as b2 does.
TEST_F(LayoutTrees, ANestedLayoutNodeTakesTheSiblingsAfterIt)
{
    auto window = BuildWindow("<w><vertical><control id=\"b1\"/><horizontal><control id=\"label\"/></horizontal>"
                              "<control id=\"b2\"/><unknownname/></vertical></w>",
                              style);
    // Stops the test here if a layout is absent, since index 1 is read below.
    ASSERT_EQ(window->GetLayouts().GetCount(), 2);
    EXPECT_EQ(Control(*window, "b1").GetOwnerLayout(), window->GetLayouts()[0]);
    EXPECT_EQ(Control(*window, "label").GetOwnerLayout(), window->GetLayouts()[1]);
    EXPECT_EQ(Control(*window, "b2").GetOwnerLayout(), window->GetLayouts()[1]);
    // The three named controls are children of the window; the unknown node added no child and
    // raised no error.
    EXPECT_EQ(window->GetChildren().GetCount(), 3);
}

// Loading settings into a grid that already holds controls rebuilds its cell table. The table is
// emptied while the list of controls stays, so the two must not be assumed to match afterwards.
TEST_F(LayoutTrees, ReadingColumnsAgainEmptiesTheCells)
{
    auto window = BuildWindow("<w><grid><control id=\"a\"/><control id=\"b\"/><control id=\"c\"/></grid></w>", style);
    auto* grid = static_cast<YGridLayout*>(window->GetLayouts()[0]);
    // Two columns by default: a and b fill row 0 and c starts row 1, hence two rows and c in cell
    // (1, 0).
    EXPECT_EQ(grid->cells.GetRows(), 2);
    // The cells hold LayoutItem pointers, so the control is cast to that base to compare like with
    // like.
    EXPECT_EQ(grid->cells.GetCell(1, 0), static_cast<LayoutItem*>(&Control(*window, "c")));
    YElement node("grid");
    node.SetAttribute("columns", 3);
    grid->LoadSettings(node);
    EXPECT_EQ(grid->cells.GetColumns(), 3);
    for (int32_t r = 0; r < grid->cells.GetRows(); ++r)
        for (int32_t c = 0; c < 3; ++c)
            EXPECT_EQ(grid->cells.GetCell(r, c), nullptr);
    // The controls are still listed although no cell refers to them; the layout pass that follows
    // has to cope with that.
    EXPECT_EQ(grid->controls.GetCount(), 3);
    // Unplaced controls keep what they had.
    LayOut(*window, 100, 100);
}

// Counts and spans of 0 or less, or beyond the limit, lay out as 1 or as the limit.
TEST_F(LayoutTrees, GridCountsAndSpansFromNodesAreClamped)
{
    struct Case {
        const char* what;
        const char* grid;
        const char* span;
        int32_t columns;
        int32_t columnSpan;
    };
    // The default column count is 2, which is why the span cases expect 2. A vspan of 5000
    // concerns rows alone, so the column span stays 1. Both 100000 columns and an hspan of 5000
    // come down to MaxGridExtent.
    const std::vector<Case> cases = {
        {"columns 0", "columns=\"0\"", "", 1, 1},
        {"columns -3", "columns=\"-3\"", "", 1, 1},
        {"columns 100000", "columns=\"100000\"", "", MaxGridExtent, 1},
        {"hspan 0", "", "hspan=\"0\"", 2, 1},
        {"hspan -1", "", "hspan=\"-1\"", 2, 1},
        {"hspan 5000", "", "hspan=\"5000\"", 2, MaxGridExtent},
        {"vspan 5000", "", "vspan=\"5000\"", 2, 1},
    };
    for (const Case& c : cases) {
        // The two attribute texts are spliced into the node, and an empty one leaves that
        // attribute out so its default applies.
        const std::string xml = std::string("<w><grid ") + c.grid + "><control id=\"a\" " + c.span +
                                "/><control id=\"b\"/><control id=\"c\"/></grid></w>";
        auto window = BuildWindow(xml, style);
        auto* grid = static_cast<YGridLayout*>(window->GetLayouts()[0]);
        EXPECT_EQ(grid->cells.GetColumns(), c.columns) << c.what;
        EXPECT_EQ(GetColumnSpan(Control(*window, "a")), c.columnSpan) << c.what;
        // The exact row span is not compared; it has to be at least 1 in every case, since a span
        // of 0 would cover no cell.
        EXPECT_GE(GetRowSpan(Control(*window, "a")), 1) << c.what;
        LayOut(*window, 300, 200);
        // The window is 300 wide, so 299 is its last pixel column. A span far larger than the two
        // existing columns must not push the control past it.
        EXPECT_LE(Rect(*window, "a").x1, 299) << c.what;
        // At 1 by 1 the gaps alone exceed the space. No rectangle is compared; the pass has to
        // finish without throwing.
        LayOut(*window, 1, 1);
    }
}

// Covers the two ways a target can go wrong: a corner named twice, where the later control wins,
// and a target that is absent or unknown, which throws.
TEST_F(LayoutTrees, CornerTargetsReplaceAndRefuse)
{
    // The targets differ in letter case and still name the same corner, so second takes the place
    // of first.
    auto window = BuildWindow("<w><corner><control id=\"first\" target=\"corner1\"/><control id=\"second\" "
                              "target=\"CORNER1\"/></corner></w>",
                              style);
    auto* corner = static_cast<YCornerLayout*>(window->GetLayouts()[0]);
    YControl& first = Control(*window, "first");
    YControl& second = Control(*window, "second");
    EXPECT_EQ(corner->corners[1], &second);
    // The replaced control loses its owning layout but is not destroyed: the window still finds it
    // by id.
    EXPECT_EQ(first.GetOwnerLayout(), nullptr);
    EXPECT_EQ(corner->controls.GetCount(), 1);
    EXPECT_EQ(second.GetLayoutPlacement(), 0);

    // Destroying a corner control empties its corner.
    delete &second;
    EXPECT_EQ(corner->corners[1], nullptr);
    EXPECT_EQ(corner->controls.GetCount(), 0);
    // A layout pass over the emptied corner must not reach the destroyed control.
    LayOut(*window, 50, 50);

    struct Case {
        const char* xml;
        const char* message;
    };
    for (const Case& c :
         {Case{"<w><corner><control id=\"x\"/></corner></w>", "Could not find required attribute (target)."},
          Case{"<w><corner><control id=\"x\" target=\"middle\"/></corner></w>", "Invalid target for corner layout."}}) {
        // The window is built by hand because loading is expected to throw: it has to exist
        // outside the action so that its state can be examined afterwards.
        auto refused = std::make_unique<YControl>(nullptr, YString("w"));
        refused->SetWindowStyle(&style);
        YElement root;
        controltree::LoadXml(root, c.xml);
        EXPECT_EQ(Thrown([&] { refused->LoadProperties(root); }), c.message);
        // The control stays a child that no layout places.
        YControl& x = Control(*refused, "x");
        EXPECT_EQ(x.GetParent(), refused.get());
        EXPECT_EQ(x.GetOwnerLayout(), nullptr);
        // A refused load must leave the window in a state that can still be laid out.
        LayOut(*refused, 40, 40);
    }
}

// The child of an occupyborder node goes to the window, not to the layout. It keeps the position
// from its own attributes, and the border of 4 does not shift its x of 3.
TEST_F(LayoutTrees, OccupyborderChildrenAreNotPlacedByAnyLayout)
{
    auto window =
        BuildWindow("<w><occupyborder x1=\"4\"><control id=\"free\" posx=\"3\" posy=\"2\"/></occupyborder></w>", style);
    YControl& free = Control(*window, "free");
    EXPECT_EQ(free.GetParent(), window.get());
    EXPECT_EQ(free.GetOwnerLayout(), nullptr);
    EXPECT_EQ(window->GetLayouts()[0]->controls.GetCount(), 0);
    LayOut(*window, 50, 50);
    EXPECT_EQ(free.GetPosition(), (YPoint{3, 2}));
}

// Uses a grid and a corner layout because these keep pointers to controls in cells and corners
// besides the common list. Deleting them must clear the owner in the controls, or each would point
// at a destroyed layout.
TEST_F(LayoutTrees, DeletingALayoutLeavesItsControlsAliveWithoutOwningLayout)
{
    auto window = BuildWindow(
        "<w><grid><control id=\"a\"/></grid><corner><control id=\"e\" target=\"left\"/></corner></w>", style);
    YControl& a = Control(*window, "a");
    YControl& e = Control(*window, "e");
    EXPECT_NE(a.GetOwnerLayout(), nullptr);
    EXPECT_NE(e.GetOwnerLayout(), nullptr);
    window->DeleteLayouts();
    EXPECT_EQ(a.GetOwnerLayout(), nullptr);
    EXPECT_EQ(e.GetOwnerLayout(), nullptr);
    // The window still has both controls: deleting a layout does not delete what it placed.
    EXPECT_EQ(window->GetChildren().GetCount(), 2);

    // Removing a control that a layout does not list still clears its owning layout.
    auto* stack = new YStackLayout(window.get(), StackVertical);
    // Setting the owner directly, without AddControl, produces a control that names the stack as
    // its owner while the stack's list does not contain it.
    a.SetOwnerLayout(stack);
    stack->RemoveControl(&a);
    EXPECT_EQ(a.GetOwnerLayout(), nullptr);
}

// The scale applies to both limits before they are compared: 400 becomes 500, 200 becomes 250, and
// the smaller one is the result.
TEST_F(LayoutTrees, TheMaximalSizeCapsTheScaledMinimalSize)
{
    // Set before the window is built, so that everything computed for it uses the same scale.
    style.scale = 1.25;
    auto window = BuildWindow(
        "<w><vertical><control id=\"a\" minclientsizex=\"400\" minclientsizey=\"10\"/></vertical></w>", style);
    YControl& a = Control(*window, "a");
    // The setter takes both axes at once, so the current y limit is passed back to leave it as it
    // was.
    a.SetMaximalSize(YPoint{200, a.GetMaximalSize(LayoutAxis::Y)});
    window->RecalcLayout();
    EXPECT_EQ(a.GetMinimalSize().x, 250);
}

// The visible area is given in the child's own coordinates. The part starting at -20 has its first
// 20 columns outside the parent, so it shows x from 20 to 49; in y it spans 10 to 59 of 100 and
// shows in full.
TEST_F(LayoutTrees, AFreeChildIsVisibleOnlyInsideItsParent)
{
    auto window = BuildWindow("<w><control id=\"part\" posx=\"-20\" posy=\"10\" sizex=\"50\" sizey=\"50\"/>"
                              "<control id=\"out\" posx=\"200\" posy=\"0\" sizex=\"50\" sizey=\"50\"/></w>",
                              style);
    LayOut(*window, 100, 100);
    EXPECT_EQ(Show(Control(*window, "part").GetVisibleArea()), Show({20, 0, 49, 49}));
    // Starting at 200 in a parent 100 wide, this child has no pixel inside.
    EXPECT_TRUE(Control(*window, "out").GetVisibleArea().IsEmpty());
}

// Room for an aspect-keeping control is what the row leaves after the minimal widths of the
// controls after it; in a row too short for both it is negative and the width stays 0.
TEST_F(LayoutTrees, AspectControlsInARowTooShortForBothGetNoNegativeSize)
{
    auto window = BuildWindow("<w><horizontal><control id=\"a\" minclientsizex=\"40\" minclientsizey=\"30\" "
                              "layoutsaveratiox=\"1\" layoutsaveratioy=\"1\"/><control id=\"b\" minclientsizex=\"40\" "
                              "minclientsizey=\"30\" layoutsaveratiox=\"1\" layoutsaveratioy=\"1\"/></horizontal></w>",
                              style);
    LayOut(*window, 30, 30);
    // The second control needs 40 and the gap 1, so 30 - 41 = -11 is left for the first, which
    // must come out as 0 and not as a negative size.
    EXPECT_EQ(Control(*window, "a").GetSize(), (YPoint{0, 0}));
    EXPECT_GE(Control(*window, "b").GetSize().x, 0);
    EXPECT_GE(Control(*window, "b").GetSize().y, 0);
    // With room for both, the first keeps 4:3 in what the second leaves it.
    LayOut(*window, 81, 30);
    // 81 - 41 leaves 40, and 40 by 30 is exactly 4:3. The same window is used again, so the zero
    // size from the short row must not stick.
    EXPECT_EQ(Control(*window, "a").GetSize(), (YPoint{40, 30}));
    // The first control covers 0 to 39 and the gap takes 40.
    EXPECT_EQ(Rect(*window, "b").x0, 41);
}

// A control answers its resizable flags from its layouts' controls; a stack asks each of them
// once for both axes, so a nested tree is asked once per control, not twice per level.
TEST_F(LayoutTrees, ResizableFlagsAskEachNestedControlOnce)
{
    // Stands at the bottom of the tree, answers that both axes are resizable and counts how often
    // it was asked.
    struct Counting : YControl {
        using YControl::YControl;
        int32_t calls = 0;
        int32_t GetResizableFlags() override
        {
            ++calls;
            return 3;
        }
    };
    auto window = std::make_unique<YControl>(nullptr, YString("w"));
    window->SetWindowStyle(&style);
    YControl* parent = window.get();
    // Each level is a control holding a stack with one control in it. With the stack added for the
    // leaf there are 25 stacks, so two questions per stack would reach the leaf 2^25 = 33,554,432
    // times.
    for (int32_t depth = 0; depth < 24; ++depth) {
        auto* stack = new YStackLayout(parent, StackVertical);
        auto* child = new YControl(parent, "level");
        stack->AddControl(child);
        parent = child;
    }
    auto* leaf = new Counting(parent, "leaf");
    (new YStackLayout(parent, StackVertical))->AddControl(leaf);
    // Both bits arrive at the top, which shows that each stack on the way passed on x and y.
    EXPECT_EQ(window->GetResizableFlags(), 3);
    EXPECT_EQ(leaf->calls, 1);
}
