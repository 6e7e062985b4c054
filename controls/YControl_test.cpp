/*
 * Builds small control trees and reads them back through the public accessors, so the rules of
 * construction, tree moves and state flags are checked without a GUI module. A child made with
 * plain new joins the parent given to its constructor and is deleted with that tree, which is why
 * the tests hold raw pointers to children but a unique_ptr to a window. The last test turns to the
 * style interface and calls its base implementations through a TestStyle object.
 */
#include "controls/YControl.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "controls/TestStyle.h"
#include "core/YException.h"
#include "core/testsupport/TextConversions.h"

using testsupport::Utf8;

namespace {

// A window without GUI module, deleted with its tree.
std::unique_ptr<YControl> MakeWindow(const YString& id = "window")
{
    return std::make_unique<YControl>(nullptr, id);
}

}  // namespace

TEST(YControlConstruction, UnderTheRootAControlIsItsOwnWindowInNoChildList)
{
    std::unique_ptr<YControl> root(new YControl(nullptr, "Root"));
    // The flag must be set before the next control is built, since construction alone decides here
    // whether the new control joins the child list.
    root->SetFlag(ControlFlag::IsRoot, true);
    // The root does not list this control and so will not delete it; the test owns it, and as the
    // later local it goes before the root.
    auto top = std::make_unique<YControl>(root.get(), "top");
    EXPECT_TRUE(top->IsWindow());
    EXPECT_EQ(top->GetParent(), nullptr);
    EXPECT_EQ(root->GetChildren().GetCount(), 0);
}

TEST(YControlConstruction, ChildrenAppendWithPowerOfTwoCapacitiesAndTakeTheParentsColorize)
{
    auto window = MakeWindow();
    // Set before the loop, because each child takes the value over while it is constructed.
    window->SetColorize(0x123456);
    // Expected capacity after each append: the third child outgrows 2 and gets 4, the fourth still
    // fits, the fifth doubles 4 to 8.
    const int32_t capacities[] = {1, 2, 4, 4, 8};
    for (int32_t i = 0; i < 5; ++i) {
        auto* child = new YControl(window.get(), "c");
        EXPECT_EQ(window->GetChildren().capacity, capacities[i]) << i;
        EXPECT_EQ(window->GetChildren()[window->GetChildren().GetCount() - 1], child);
        EXPECT_EQ(child->GetWindow(), window.get());
        EXPECT_EQ(child->GetParent(), window.get());
        EXPECT_EQ(child->GetColorizeSetting(), 0x123456u);
    }
}

TEST(YControlConstruction, DefaultsOfTheDataModel)
{
    YControl control(nullptr, YString());
    control.ResetToDefaults();
    EXPECT_EQ(Utf8(control.GetId()), "IDNotDefined");
    EXPECT_EQ(control.Kind(), ControlKind::Control);
    EXPECT_EQ(control.GetCaptionButtons(), 0x1F);
    // The largest int32_t, so a fresh control sets no smaller upper bound on either axis.
    EXPECT_EQ(control.GetMaximalSize(LayoutAxis::X), 2147483647);
    EXPECT_EQ(control.GetMaximalSize(LayoutAxis::Y), 2147483647);
    EXPECT_EQ(control.GetLayoutRatio(), (YPoint{100, 100}));
    EXPECT_EQ(control.GetLayoutPlacement(), 1);
    EXPECT_EQ(control.GetResizeBorderWidth(), 24);
    // An unbound control points at its own collapse state. The pointer leads into the object
    // itself, so a plain copy of the binding would still refer to the first control's field.
    EXPECT_EQ(control.GetCollapsedBinding().value, &control.GetCollapsedBinding().own);
    EXPECT_TRUE(control.GetCollapsedBinding().set);
    EXPECT_FALSE(control.IsCollapsed());
    EXPECT_EQ(control.GetFlags(), ControlFlags::Defaults(false));
    EXPECT_EQ(control.GetActiveArea(), NoRect);
    EXPECT_EQ(control.GetResizeBorderWidth(), 24);
}

TEST(YControlConstruction, TheIdArgumentMayBeTheControlsOwnId)
{
    auto window = MakeWindow("settings");
    YControl same(nullptr, window->GetId());
    EXPECT_EQ(Utf8(same.GetId()), "settings");
}

TEST(YControlConstruction, BaseOperationsAnswerTheirDefaults)
{
    auto window = MakeWindow();
    auto* child = new YControl(window.get(), "c");
    // Nonzero start values show that the call writes both outputs.
    int32_t w = 5, h = 7;
    child->GetContentSize(w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(child->GetTourIndex(), -1);
    EXPECT_FALSE(child->DragOver(nullptr, YString(), YPoint{}));
    EXPECT_FALSE(child->AcceptFiles(YStringArray()));
    YRect out;
    child->AdjustDragRect(out, YRect{1, 2, 3, 4});
    EXPECT_EQ(out, (YRect{1, 2, 3, 4}));
    // A try block instead of EXPECT_THROW, because the message text is compared too. FAIL returns
    // from the test and throws nothing, so the handler cannot swallow it.
    try {
        child->ComputePlasticSize(0, 10);
        FAIL() << "no exception";
    } catch (const YException& e) {
        EXPECT_EQ(Utf8(e.message), "Service \"compute plastic control size\" is not implemented.");
    }
}

TEST(YControlConstruction, TaggedDataRefusesASeventeenthTag)
{
    auto window = MakeWindow();
    // Sixteen distinct tags, 0 to 15, fill the set. Tag 99 below is new, so it needs a slot of its
    // own and cannot pass as a repeat.
    for (uint32_t tag = 0; tag < 16; ++tag)
        window->GetTaggedData().Insert(tag, HashSetValue{1, nullptr, 0});
    try {
        window->GetTaggedData().Insert(99, HashSetValue{1, nullptr, 0});
        FAIL() << "no exception";
    } catch (const YException& e) {
        EXPECT_EQ(Utf8(e.message), "The hash set is full.");
    }
}

TEST(YControlTree, SetParentMovesTheSubtreeAndNullMakesAWindow)
{
    auto window = MakeWindow();
    auto other = MakeWindow("other");
    auto* panel = new YControl(window.get(), "panel");
    auto* inner = new YControl(panel, "inner");
    // The focus inside the panel is the witness for the next call: it must survive setting the
    // parent the panel already has.
    window->GetControlWindow()->SetFocusedControl(inner);
    panel->SetParent(window.get());  // the current parent: nothing changes
    EXPECT_EQ(window->GetFocusedControl(), inner);

    // Only the panel is moved, yet its child must report the new window as well.
    panel->SetParent(other.get());
    EXPECT_EQ(window->GetChildren().GetCount(), 0);
    EXPECT_EQ(other->GetChildren()[0], panel);
    EXPECT_EQ(inner->GetWindow(), other.get());

    panel->SetParent(nullptr);
    // After the move to null no child list holds the panel, so the test has to own it. Taking
    // ownership any earlier would delete it twice, once here and once with its parent.
    std::unique_ptr<YControl> owned(panel);
    EXPECT_TRUE(panel->IsWindow());
    EXPECT_EQ(inner->GetWindow(), panel);
    EXPECT_EQ(other->GetChildren().GetCount(), 0);
}

TEST(YControlTree, FindByIdIgnoresCaseAndSearchesDepthFirst)
{
    auto window = MakeWindow("w");
    auto* a = new YControl(window.get(), "a");
    auto* deep = new YControl(a, "Target");
    new YControl(window.get(), "target");
    // Both the control below "a" and the later direct child match. The subtree of "a" is searched
    // before its sibling, so the deeper one wins; a search level by level would return the other.
    EXPECT_EQ(window->FindById("TARGET"), deep);
    EXPECT_EQ(window->FindById("missing"), nullptr);
    // The two children and the one grandchild; the window itself is not counted.
    EXPECT_EQ(window->CountDescendants(), 3);
}

TEST(YControlTree, GetIdPathCutsEachIdAndJoinsFromTheWindowDown)
{
    auto window = MakeWindow("settings");
    auto* unnamed = new YControl(window.get(), YString());
    auto* button = new YControl(unnamed, "button");
    // With a limit of 3, "settings" gives "set" and "button" gives "but". The unnamed control
    // between them adds neither text nor a second underscore.
    EXPECT_EQ(Utf8(button->GetIdPath(3)), "set_but");
}

TEST(YControlTree, RemoveChildrenKeepsKeptOnClearChildrenFromAnIndexOn)
{
    auto window = MakeWindow();
    for (int32_t i = 0; i < 4; ++i)
        new YControl(window.get(), "c");
    window->GetChildren()[2]->SetFlag(ControlFlag::KeptOnClear, true);
    YControl* kept = window->GetChildren()[2];
    YControl* focused = window->GetChildren()[3];
    // The focused child is about to be deleted, so the window must drop its pointer to it.
    window->GetControlWindow()->SetFocusedControl(focused);
    // Starting at 2 leaves children 0 and 1 alone, spares child 2 for its flag and deletes child
    // 3, so three remain.
    EXPECT_TRUE(window->RemoveChildren(2));
    ASSERT_EQ(window->GetChildren().GetCount(), 3);
    EXPECT_EQ(window->GetChildren()[2], kept);
    EXPECT_EQ(window->GetFocusedControl(), nullptr);
    // From index 0 on, even the child marked KeptOnClear goes, and the answer changes to false.
    EXPECT_FALSE(window->RemoveChildren(0));
    EXPECT_EQ(window->GetChildren().GetCount(), 0);
}

TEST(YControlTree, ClientControlAndAcceptsFiles)
{
    auto window = MakeWindow();
    auto* a = new YControl(window.get(), "a");
    auto* b = new YControl(a, "b");
    // The return value is the previous client control: none at first, then b when it is replaced
    // by null. The flag on the control follows both changes.
    EXPECT_EQ(a->SetClientControl(b), nullptr);
    EXPECT_TRUE(b->TestFlag(ControlFlag::IsClientControl));
    EXPECT_EQ(a->SetClientControl(nullptr), b);
    EXPECT_FALSE(b->TestFlag(ControlFlag::IsClientControl));

    EXPECT_FALSE(window->UpdateAcceptsFiles());
    b->SetFlag(ControlFlag::AcceptsFiles, true);
    // Called on the middle control, the update finds the flag on the child below and also passes
    // it up to the window.
    EXPECT_TRUE(a->UpdateAcceptsFiles());
    EXPECT_TRUE(window->TestFlag(ControlFlag::AcceptsFiles));
}

TEST(YControlState, EnabledFollowsTheCompanionAndTheParentsSubControlFlag)
{
    auto window = MakeWindow();
    auto* panel = new YControl(window.get(), "panel");
    auto* child = new YControl(panel, "child");
    auto* companion = new YControl(window.get(), "companion");
    // The companion is a sibling, not a child, so it can only be disabled through this link.
    panel->SetCompanion(companion);
    EXPECT_TRUE(child->IsEffectivelyEnabled());
    panel->SetEnabled(false);
    EXPECT_FALSE(companion->TestFlag(ControlFlag::Enabled));
    EXPECT_FALSE(child->IsEffectivelyEnabled());
    child->SetFlag(ControlFlag::InputOverride, true);
    EXPECT_FALSE(child->IsEffectivelyEnabled());  // the parent itself is disabled
    panel->SetEnabled(true);
    // The panel is enabled again and holds back its children by this flag alone. InputOverride,
    // still set on the child, lifts that block; clearing it below brings the block back.
    panel->SetFlag(ControlFlag::EnabledSubControls, false);
    EXPECT_TRUE(child->IsEffectivelyEnabled());
    child->SetFlag(ControlFlag::InputOverride, false);
    EXPECT_FALSE(child->IsEffectivelyEnabled());
}

TEST(YControlState, BoundControlsCollapseTogether)
{
    auto window = MakeWindow();
    auto* a = new YControl(window.get(), "a");
    auto* b = new YControl(window.get(), "b");
    CollapsedBinding bind;
    // The binding carries the address of a's state, so afterwards b reads and writes that field
    // and a toggle on either control shows in both.
    bind.value = a->GetCollapsedBinding().value;
    b->SetCollapsedSource(bind);
    EXPECT_EQ(b->GetCollapsedBinding().value, &a->GetCollapsedBinding().own);
    b->ToggleCollapsed();
    EXPECT_TRUE(a->IsCollapsed());
    EXPECT_TRUE(b->IsCollapsed());
    a->ToggleCollapsed();
    EXPECT_FALSE(b->IsCollapsed());

    CollapsedBinding unbind;
    // This address belongs to a local that ends with the test. With set false, b must go back to
    // its own field and not keep the pointer it was given.
    unbind.value = &unbind.own;
    unbind.set = false;
    b->SetCollapsedSource(unbind);
    EXPECT_EQ(b->GetCollapsedBinding().value, &b->GetCollapsedBinding().own);
}

TEST(YStylesDefaults, TheInterfaceAnswersItsDefaults)
{
    TestStyle style;
    // The qualified calls below bypass virtual dispatch, so they reach the implementations in
    // YStyles whatever TestStyle overrides.
    YStyles& base = style;
    EXPECT_EQ(base.YStyles::GetScale(), 1.0);
    EXPECT_EQ(base.YStyles::GetDefaultLayoutBorders(nullptr), (YPoint{0, 0}));
    int32_t w = 3, h = 4;
    base.YStyles::GetKnobTextSize(nullptr, w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(base.YStyles::GetValueControlColor(nullptr), 0u);
    EXPECT_EQ(base.YStyles::GetSelectorColor(nullptr), 0u);
    EXPECT_EQ(base.YStyles::GetBarMeterColor(nullptr), 0u);
    EXPECT_EQ(base.YStyles::GetScaledStyle(nullptr), &style);
    EXPECT_EQ(base.YStyles::CreateConfigurationWindow(nullptr), nullptr);
    try {
        base.YStyles::Clone();
        FAIL() << "no exception";
    } catch (const YException& e) {
        EXPECT_EQ(Utf8(e.message), "Service \"Clone style\" is not implemented.");
        EXPECT_EQ(e.code, 1);
    }
    // From here the calls go to TestStyle itself: 8 at scale 1.5 gives 12.
    style.scale = 1.5;
    EXPECT_EQ(style.ScaleX(8), 12);
    EXPECT_EQ(style.GetMetric(StyleMetric::DefGridLayoutSpace), 12);
    EXPECT_EQ(style.GetMetric(StyleMetric::DefLayoutSpace), 2);
}
