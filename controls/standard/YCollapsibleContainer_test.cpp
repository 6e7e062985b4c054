/*
 * Exercises the folding container inside the fixture's window. Shown builds a laid-out container,
 * Toggle plays a click and pumps the events, and the tests then compare visibility, client
 * control, window size and event count. Setting Options to 0 takes the window resize out of tests
 * about other effects. Loaded states and bound flags are followed by Actualise, because they
 * change only the request.
 */
#include "controls/standard/YCollapsibleContainer.h"

#include <gtest/gtest.h>

#include "controls/layouts/LineLayouts.h"
#include "controls/layouts/YLineLayouts.h"
#include "controls/lists/YSplitter.h"
#include "controls/standard/StandardControlsTestHelpers.h"
#include "controls/standard/YButton.h"
#include "controls/standard/YPanel.h"
#include "core/YEvent.h"
#include "text/YElement.h"

namespace {

using standardtest::StandardControlTest;

// A control of a fixed minimal size.
YControl* Block(YControl* parent, const char* id, YPoint minimal)
{
    auto* block = new YControl(parent, YString::FromLatin1(id));
    block->SetFlag(ControlFlag::FixedMinimalSize, true);
    block->SetMinimalSize(minimal);
    return block;
}

// Also an event receiver, so that ChangedEvent can be connected to the fixture itself.
class CollapsibleTest : public StandardControlTest, public YEventReceiver {
protected:
    // A vertical container with its collapse button on top, holding a 200 x 150 block, as the
    // window's client; the window sizes itself from its layout.
    YCollapsibleContainer* Shown(YControl* expandParent = nullptr, YLayout* expandLayout = nullptr)
    {
        auto* group = new YCollapsibleContainer(window.get(), YString("group"), YString("Tools"), SideTop, 2,
                                                expandParent, expandLayout, {.onCollapse = true, .onExpand = true});
        // The window's minimal size has to follow its content, because the shrink tests measure
        // how far it falls on a collapse.
        window->SetFlag(ControlFlag::FixedMinimalSize, false);
        window->SetFlag(ControlFlag::AutoMinimalWidth, true);
        window->SetFlag(ControlFlag::AutoMinimalHeight, true);
        window->SetClientControl(group);
        Block(group->Inner, "content", YPoint{200, 150});
        // The block is the only child of Inner at this point, so index 0 is the block.
        group->Inner->SetClientControl(group->Inner->GetChildren()[0]);
        // Connected before the window shows, so an event posted by the first layout would also be
        // counted and upset the expected numbers.
        group->ChangedEvent.Connect(this, &CollapsibleTest::OnChanged);
        window->ShowWindow();
        // The first layout lets the container save its own ratios, which a later collapse and
        // expansion switch between.
        window->InvalidateLayout();
        Pump();
        return group;
    }
    // Calls the handler directly instead of going through a button. Pumping afterwards delivers
    // the posted change event before the test looks at the counter.
    void Toggle(YCollapsibleContainer& group)
    {
        ControlEventArgs args;
        group.OnToggleClicked(args);
        Pump();
    }
    void OnChanged(ControlEventArgs& args)
    {
        ++changes;
        lastSender = args.sender;
    }
    int32_t changes = 0;
    void* lastSender = nullptr;
};

}  // namespace

TEST_F(CollapsibleTest, BuildsTheInnerPanelAndBothButtons)
{
    YCollapsibleContainer* group = Shown();
    EXPECT_EQ(group->Inner->GetId(), YString("groupContainer"));
    EXPECT_EQ(group->GetClientControl(), group->Inner);
    EXPECT_EQ(group->CollapseButton->GetId(), YString("Collapse"));
    EXPECT_EQ(group->ExpandButton->GetId(), YString("Expand"));
    EXPECT_EQ(group->CollapseButton->GetParent(), group);
    EXPECT_EQ(group->ExpandButton->GetParent(), group);
    EXPECT_FALSE(group->CollapseButton->TestFlag(ControlFlag::UpperCaseText));
    EXPECT_FALSE(group->CollapseButton->TestFlag(ControlFlag::UseParentHelp));
    EXPECT_FALSE(group->TestFlag(ControlFlag::tabstop));
    EXPECT_TRUE(group->TestFlag(ControlFlag::HelpRoot));
    EXPECT_TRUE(group->Inner->TestFlag(ControlFlag::UseParentHelp));
    // Direction 2 is not below 2, so the fold is vertical.
    EXPECT_FALSE(group->Horizontal);
    EXPECT_TRUE(group->CollapseButton->IsVisible());
    EXPECT_TRUE(group->Inner->IsVisible());
    EXPECT_FALSE(group->ExpandButton->IsVisible());
    // The first layout is no expansion: growth is recorded only in the click handler, so the
    // marker for "none recorded" is still there.
    EXPECT_EQ(group->WindowGrowth, (YPoint{-1, -1}));
}

TEST_F(CollapsibleTest, CollapseAndExpandSwapTheGroupAndTheExpandButtonAndPostTheChange)
{
    YCollapsibleContainer* group = Shown();
    group->Options = 0;  // the window keeps its size
    Toggle(*group);
    EXPECT_TRUE(group->IsRequestedCollapsed());
    EXPECT_TRUE(group->IsAppliedCollapsed());
    EXPECT_FALSE(group->Inner->IsVisible());
    EXPECT_FALSE(group->CollapseButton->IsVisible());
    EXPECT_TRUE(group->ExpandButton->IsVisible());
    // The expand button takes over as client because it lives in the container itself; with
    // another parent the client would be null.
    EXPECT_EQ(group->GetClientControl(), group->ExpandButton);
    EXPECT_EQ(changes, 1);
    // The sender is the container, not the button.
    EXPECT_EQ(lastSender, group);

    Toggle(*group);
    EXPECT_FALSE(group->IsAppliedCollapsed());
    EXPECT_TRUE(group->Inner->IsVisible());
    EXPECT_TRUE(group->CollapseButton->IsVisible());
    EXPECT_FALSE(group->ExpandButton->IsVisible());
    EXPECT_EQ(group->GetClientControl(), group->Inner);
    EXPECT_EQ(changes, 2);
}

TEST_F(CollapsibleTest, TheFirstCollapseShrinksTheWindowByTheDropOfItsMinimalSize)
{
    YCollapsibleContainer* group = Shown();
    // Larger than the minimal size, so the full drop can be taken off without reaching a limit.
    window->SetSize(500, 400);
    const YPoint minimalBefore = window->GetMinimalSize();
    Toggle(*group);
    // The group's 200 x 166 (the block and the collapse button) became the expand button's 15 x 33.
    EXPECT_EQ(minimalBefore, (YPoint{200, 166}));
    EXPECT_EQ(window->GetMinimalSize(), (YPoint{15, 33}));
    // The drop is 200 - 15 = 185 wide and 166 - 33 = 133 high, which leaves 315 x 267.
    EXPECT_EQ(window->GetSize(), (YPoint{500 - 185, 400 - 133}));
}

TEST_F(CollapsibleTest, TheShrinkNeverMakesTheWindowNegative)
{
    YCollapsibleContainer* group = Shown();
    // A planted growth is taken as recorded, so the minimal sizes are not consulted. It is meant
    // to exceed the window, and the subtraction has to stop at 0.
    group->WindowGrowth = YPoint{5000, 7000};
    Toggle(*group);
    EXPECT_GE(window->GetSize().x, 0);
    EXPECT_GE(window->GetSize().y, 0);
}

TEST_F(CollapsibleTest, ASecondCollapseShrinksByExactlyWhatTheExpansionAdded)
{
    YCollapsibleContainer* group = Shown();
    Toggle(*group);  // collapse
    const YPoint collapsedSize = window->GetSize();
    Toggle(*group);  // expand: the relayout grows the window to hold the group again
    const YPoint expandedSize = window->GetSize();
    EXPECT_EQ(expandedSize, (YPoint{200, 166}));
    EXPECT_EQ(group->WindowGrowth,
              (YPoint{std::max(expandedSize.x - collapsedSize.x, 0), std::max(expandedSize.y - collapsedSize.y, 0)}));
    // The extra 40 x 30 must survive the collapse. If the collapsed window was 15 x 33, the growth
    // is 185 x 133, and 240 x 196 ends at 55 x 63.
    window->SetSize(expandedSize.x + 40, expandedSize.y + 30);  // the user widened it meanwhile
    Toggle(*group);                                             // collapse again
    EXPECT_EQ(window->GetSize(),
              (YPoint{expandedSize.x + 40 - group->WindowGrowth.x, expandedSize.y + 30 - group->WindowGrowth.y}));
}

TEST_F(CollapsibleTest, WithTheExpandButtonElsewhereTheWholeContainerHides)
{
    // The bar sits beside the container in the window and is built first, since the constructor
    // needs the button's parent and layout. It stays visible when the container hides, which the
    // expand button depends on.
    auto* bar = new YPanel(window.get(), YString("bar"), PanelFrame::None);
    auto* row = new YSideLayout(bar, SideLeft);
    auto* side = new YSideLayout(window.get(), SideTop);
    side->AddControl(bar);
    YCollapsibleContainer* group = Shown(bar, row);
    EXPECT_TRUE(group->ExpandElsewhere);
    EXPECT_EQ(group->ExpandButton->GetParent(), bar);
    EXPECT_EQ(group->ExpandButton->GetOwnerLayout(), row);
    EXPECT_FALSE(group->ExpandButton->IsVisible());

    Toggle(*group);
    EXPECT_FALSE(group->IsVisible());
    EXPECT_TRUE(group->ExpandButton->IsVisible());
    EXPECT_EQ(group->GetClientControl(), nullptr);

    // The other parent's button expands it again.
    ControlEventArgs args;
    // Fires the button's own event, so the connection made in the constructor is covered too;
    // Toggle bypasses it.
    group->ExpandButton->ClickEvent.ExecuteImmediately(args);
    Pump();
    EXPECT_TRUE(group->IsVisible());
    EXPECT_FALSE(group->ExpandButton->IsVisible());
    EXPECT_EQ(group->GetClientControl(), group->Inner);
}

TEST_F(CollapsibleTest, ReactivateExpandsWithoutAnEventOrAResize)
{
    YCollapsibleContainer* group = Shown();
    // The collapse runs without a resize, and the option is set again before Reactivate. An
    // unchanged size then shows that Reactivate ignores the option.
    group->Options = 0;
    Toggle(*group);
    ASSERT_EQ(changes, 1);
    const YPoint size = window->GetSize();
    group->Options = YCollapsibleContainer::ResizeWindow;
    group->Reactivate();
    Pump();
    EXPECT_FALSE(group->IsRequestedCollapsed());
    EXPECT_FALSE(group->IsAppliedCollapsed());
    EXPECT_TRUE(group->Inner->IsVisible());
    // Still the one event from the collapse.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(window->GetSize(), size);
}

TEST_F(CollapsibleTest, TheWindowStateKeepsTheRequestAndAnAbsentOneMeansCollapsed)
{
    YCollapsibleContainer* group = Shown();
    YElement saved;
    EXPECT_TRUE(group->SaveWindowState(saved));
    ASSERT_TRUE(saved.HasAttribute(YKey("CollapsedState")));
    EXPECT_FALSE(saved.GetAttribute().ToBool());

    YElement empty;
    // With no attribute the request becomes true, while the controls stay as they were.
    group->LoadWindowState(empty);
    EXPECT_TRUE(group->IsRequestedCollapsed());
    EXPECT_FALSE(group->IsAppliedCollapsed());  // applied by the next Actualise
    group->Actualise();
    EXPECT_TRUE(group->IsAppliedCollapsed());
    EXPECT_FALSE(group->Inner->IsVisible());

    // This state was saved while expanded, so it holds false and undoes the collapse.
    group->LoadWindowState(saved);
    group->Actualise();
    EXPECT_FALSE(group->IsAppliedCollapsed());
    EXPECT_TRUE(group->Inner->IsVisible());
    EXPECT_EQ(changes, 0);  // neither a loaded state nor Actualise posts the change
}

TEST_F(CollapsibleTest, ABoundFlagTakesEffectAtTheNextActualise)
{
    YCollapsibleContainer* group = Shown();
    bool folded = false;
    group->BindCollapsed(&folded);
    // A plain write to the variable notifies nobody, so the container learns of it only when
    // Actualise compares the two states.
    folded = true;
    EXPECT_FALSE(group->IsAppliedCollapsed());
    group->Actualise();
    EXPECT_TRUE(group->IsAppliedCollapsed());
    Toggle(*group);
    EXPECT_FALSE(folded);  // the buttons write through the binding
}

TEST_F(CollapsibleTest, TheOwnRatiosFollowTheStateAlongTheFoldedSide)
{
    YCollapsibleContainer* group = Shown();
    // The expected values below start from this ratio. Only y, the folded direction, drops to 0; x
    // keeps its 100, and the expansion restores the saved pair.
    ASSERT_EQ(group->GetLayoutRatio(), (YPoint{100, 100}));
    group->Options = 0;
    Toggle(*group);
    EXPECT_EQ(group->GetLayoutRatio(), (YPoint{100, 0}));
    Toggle(*group);
    EXPECT_EQ(group->GetLayoutRatio(), (YPoint{100, 100}));
}

TEST_F(CollapsibleTest, ASplitterCellClosesWithTheContainer)
{
    auto* splitter = new YSplitter(window.get(), YString("split"), SplitterBackground::None);
    splitter->SetGridSize(2, 1);
    // Direction 0 folds sideways, and the empty caption leaves the icon on both buttons.
    auto* group = new YCollapsibleContainer(splitter, YString("group"), YString(), SideLeft, 0, nullptr, nullptr,
                                            YCollapsibleContainer::ButtonCaptions{});
    group->Options = 0;
    splitter->SetCellControl(0, 0, group);
    splitter->SetCellControl(1, 0, Block(splitter, "other", YPoint{50, 50}));
    // Placing the control in the cell is not enough: the container has to be told which cell's
    // open flag it drives.
    group->SetSplitterCell(splitter, 0, 0);
    window->SetClientControl(splitter);
    window->ShowWindow();
    window->InvalidateLayout();
    Pump();
    EXPECT_TRUE(group->Horizontal);
    Toggle(*group);
    EXPECT_FALSE(splitter->cells.At(0, 0).open);
    // Column 0 holds only the container's cell and closes with it. Row 0 also holds the other
    // block's open cell, so it stays open.
    EXPECT_FALSE(splitter->columns[0].anyOpen);
    EXPECT_TRUE(splitter->columns[1].anyOpen);
    EXPECT_TRUE(splitter->rows[0].anyOpen);
    Toggle(*group);
    EXPECT_TRUE(splitter->cells.At(0, 0).open);
    EXPECT_TRUE(splitter->columns[0].anyOpen);
}
