/*
 * Exercises the control tree without showing a window: collapsing, searching, reordering,
 * reactivating, help lookup and moving subtrees. Most tests build a small tree under a parentless
 * control, change one relation or flag and then check the neighbours that must follow or stay
 * untouched. Children are created with a parent pointer and belong to that tree, while attachments
 * are locals that must be cleared from the window's list before they go. One test instead starts a
 * whole module, to check how windows hang below its root control.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "controls/TestStyle.h"
#include "controls/YControlAttachment.h"
#include "controls/YControl.h"
#include "gui/GuiHooks.h"
#include "gui/GuiTestSupport.h"

// Collapsing the part from 80 to 30 frees 50 pixels, so the window shrinks from 200 to 150. The
// height stays at 100, although the part gets lower too, because only the width flag is set.
TEST(YControlCollapse, CollapsingAControlThatWidenedItsWindowNarrowsItAgain)
{
    TestStyle style;
    auto window = std::make_unique<YControl>(nullptr, "window");
    window->SetWindowStyle(&style);
    auto* part = new YControl(window.get(), "part");
    // Layout must not determine the window size here, as the test sets it by hand and compares it
    // exactly.
    window->SetFlag(ControlFlag::SizeFromLayout, false);
    window->SetSize(YPoint{200, 100});
    part->SetSize(YPoint{80, 40});
    part->SetCollapsedSize(YPoint{30, 10});
    part->SetFlag(ControlFlag::GrewWindowWidth, true);
    window->SetFlag(ControlFlag::WindowLive, true);
    part->ToggleCollapsed();
    EXPECT_EQ(window->GetSize(), (YPoint{150, 100}));

    // Without the grew flags the window keeps its size.
    part->ToggleCollapsed();
    part->SetFlag(ControlFlag::GrewWindowWidth, false);
    part->ToggleCollapsed();
    // The value is still 150, so expanding the part in between did not give the 50 pixels back
    // either.
    EXPECT_EQ(window->GetSize(), (YPoint{150, 100}));
    window->SetFlag(ControlFlag::WindowLive, false);
}

// The two controls form a closed ring, so walking it must stop on returning to the start. Only the
// control that was toggled is notified; the other changes silently, which also keeps a handler
// from setting off a second round.
TEST(YControlCollapse, RingMembersFollowWithoutNotifications)
{
    // Counts notifications so that a silent change can be told from an announced one.
    struct Counting : YControl {
        using YControl::YControl;
        void OnCollapsedChanged(const CollapsedBinding&) override { ++changes; }
        int32_t changes = 0;
    };
    auto window = std::make_unique<YControl>(nullptr, "window");
    auto* a = new Counting(window.get(), "a");
    auto* b = new Counting(window.get(), "b");
    a->SetCollapseRingNext(b);
    b->SetCollapseRingNext(a);
    a->ToggleCollapsed();
    EXPECT_TRUE(b->IsCollapsed());
    EXPECT_EQ(a->changes, 1);
    EXPECT_EQ(b->changes, 0);
    a->ToggleCollapsed();
    // A value request for the value in use changes nothing.
    CollapsedBinding same;
    same.own = false;
    same.value = &same.own;
    same.set = true;
    // The second toggle left the value false and the count at 2. Requesting false again must not
    // raise the count.
    a->SetCollapsedSource(same);
    EXPECT_EQ(a->changes, 2);
}

// A control contains itself and what lies below it, but not its siblings, its ancestors, another
// tree or null.
TEST(YControlTree, ContainsFindsItselfAndEveryDescendantOnly)
{
    auto window = std::make_unique<YControl>(nullptr, "window");
    auto* child = new YControl(window.get(), "child");
    auto* grandchild = new YControl(child, "grandchild");
    auto* sibling = new YControl(window.get(), "sibling");
    auto other = std::make_unique<YControl>(nullptr, "other");
    EXPECT_TRUE(window->Contains(window.get()));
    EXPECT_TRUE(window->Contains(grandchild));
    EXPECT_TRUE(child->Contains(grandchild));
    EXPECT_FALSE(child->Contains(sibling));
    EXPECT_FALSE(grandchild->Contains(child));
    EXPECT_FALSE(window->Contains(other.get()));
    EXPECT_FALSE(window->Contains(nullptr));
    // A control destroyed since is only compared, never followed.
    const YControl* gone = sibling;
    delete sibling;
    EXPECT_FALSE(window->Contains(gone));
}

// The cases share one window and build on each other: the order goes from "abc" to "cab", back to
// "abc", stays there, and then becomes "bca". Reordering or inserting a case changes what the
// following ones must expect.
TEST(YControlTree, MoveChildBeforeReordersOnlyTheParentsOwnChildren)
{
    auto window = std::make_unique<YControl>(nullptr, "window");
    YControl* a = new YControl(window.get(), "a");
    YControl* b = new YControl(window.get(), "b");
    YControl* c = new YControl(window.get(), "c");
    auto other = std::make_unique<YControl>(nullptr, "other");
    const auto order = [&] {
        std::string ids;
        for (int32_t i = 0; i < window->GetChildren().GetCount(); ++i)
            ids += window->GetChildren()[i]->GetId().ToUTF8StdString();
        return ids;
    };
    struct Case {
        YControl* child;
        YControl* before;
        // Tells whether the child belongs to the window, not whether the order changed: moving a
        // control before itself gives true.
        bool moved;
        const char* order;
    };
    const Case cases[] = {
        {c, a, true, "cab"},             // before another child
        {c, nullptr, true, "abc"},       // to the end
        {a, a, true, "abc"},             // before itself: stays
        {a, other.get(), true, "bca"},   // before a control that is no child: to the end
        {other.get(), a, false, "bca"},  // not a child: nothing moves
    };
    for (const Case& step : cases) {
        EXPECT_EQ(window->MoveChildBefore(step.child, step.before), step.moved) << step.order;
        EXPECT_EQ(order(), step.order);
    }
    EXPECT_EQ(b->GetParent(), window.get());
}

// Each setting that could keep the child closed or inactive is applied first, and one call on the
// window must undo them in the child as well.
TEST(YControlTree, ReactivateOpensTheWholeTree)
{
    auto window = std::make_unique<YControl>(nullptr, "window");
    auto* child = new YControl(window.get(), "child");
    child->SetEnabled(false);
    child->ToggleCollapsed();
    child->SetFlag(ControlFlag::EnabledSubControls, false);
    child->SetFlag(ControlFlag::CloseOnDeactivate, true);
    window->Reactivate();
    EXPECT_TRUE(child->TestFlag(ControlFlag::Enabled));
    EXPECT_FALSE(child->IsCollapsed());
    EXPECT_TRUE(child->TestFlag(ControlFlag::EnabledSubControls));
    EXPECT_FALSE(child->TestFlag(ControlFlag::CloseOnDeactivate));
    EXPECT_FALSE(child->TestFlag(ControlFlag::autosavestate));
}

// With true, HasHelp looks at the children whether or not the window is a help root; with false it
// needs the HelpRoot flag. The child keeps its text after being unlisted, so the later checks
// depend on the attachment alone.
TEST(YControlTree, HasHelpLooksAtListedChildrenOfAHelpRoot)
{
    auto window = std::make_unique<YControl>(nullptr, "window");
    auto* child = new YControl(window.get(), "child");
    EXPECT_FALSE(window->HasHelp(true));
    child->SetHelpText("Turns the gain.");
    EXPECT_TRUE(window->HasHelp(true));
    EXPECT_FALSE(window->HasHelp(false));  // not a help root
    window->SetFlag(ControlFlag::HelpRoot, true);
    EXPECT_TRUE(window->HasHelp(false));
    child->SetFlag(ControlFlag::ListedInParentHelp, false);
    EXPECT_FALSE(window->HasHelp(true));

    // An attachment's help counts while it is visible and contributes help.
    YControlAttachment item("Invert", YTextPainterPtr(), ItemSwitch::Plain, BoolBinding());
    item.helpText = "Inverts the picture.";
    window->GetControlAttachments().Add(&item);
    EXPECT_TRUE(window->HasHelp(true));
    item.flags &= ~YControlAttachment::ContributesHelp;
    EXPECT_FALSE(window->HasHelp(true));
    // The item is destroyed before the window, which must not keep a pointer to it.
    window->GetControlAttachments().Clear();
}

class YControlRootTest : public GuiSettingsTest {};

// The root control comes from a factory that has to be bound before InitGUI runs. A control
// created under that root is a window of its own: it gets module and style through the root but is
// not listed among the root's children.
TEST_F(YControlRootTest, TheBoundRootControlMakesWindowsOfTheModule)
{
    BindRootControl();
    auto module = std::make_unique<YWindowsModule>();
    TestStyle* style = new TestStyle();
    module->InitGUI(nullptr, style, std::make_unique<YHeadlessWindowSystem>());
    auto* root = dynamic_cast<YControl*>(module->rootControl);
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(root->TestFlag(ControlFlag::IsRoot));
    EXPECT_EQ(root->GetGuiModule(), module.get());
    {
        // The inner scope destroys this window before the module is reset and its root goes away.
        YControl window(root, "window");
        auto* child = new YControl(&window, "child");
        EXPECT_TRUE(window.IsWindow());
        EXPECT_EQ(root->GetChildren().GetCount(), 0);
        EXPECT_EQ(child->GetGuiModule(), module.get());
        EXPECT_EQ(child->GetStyle(), style);
    }
    module.reset();
    // Removes the binding made at the start, so that it does not carry over into later tests.
    BindRootControlFactory(nullptr);
}

// The old window refers to the subtree in three ways, and its focused control is the button, not
// the moved panel itself. Clearing must therefore cover descendants as well.
TEST(YControlTree, AMovedSubtreeLeavesNoPointerInItsOldWindow)
{
    auto first = std::make_unique<YControl>(nullptr, "first");
    auto second = std::make_unique<YControl>(nullptr, "second");
    auto* panel = new YControl(first.get(), "panel");
    auto* button = new YControl(panel, "button");
    first->GetControlWindow()->SetFocusedControl(button);
    first->SetFocusChild(panel);
    first->SetHoverChild(panel);
    panel->SetFocusChild(button);
    panel->SetParent(second.get());
    // Deleted only after the move, when the panel no longer belongs to the first window. A pointer
    // left there would now dangle.
    delete panel;
    EXPECT_EQ(first->GetFocusedControl(), nullptr);
    EXPECT_EQ(first->GetFocusChild(), nullptr);
    EXPECT_EQ(first->GetHoverChild(), nullptr);
    EXPECT_EQ(second->GetChildren().GetCount(), 0);
}
