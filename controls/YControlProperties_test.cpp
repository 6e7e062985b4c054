// YControl::LoadProperties over element nodes, and the creators of the core's type names.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "controls/TestStyle.h"
#include "controls/YControl.h"
#include "controls/YDisplay.h"
#include "controls/YLayout.h"
#include "controls/layouts/YFrameLayouts.h"
#include "controls/layouts/YGridLayout.h"
#include "controls/layouts/YLineLayouts.h"
#include "controls/registry/ControlTreeTestHelpers.h"
#include "controls/registry/CoreControlTypes.h"
#include "core/testsupport/TextConversions.h"

using controltree::BuildWindow;
using testsupport::Utf8;

namespace {

// Googletest constructs a new fixture for each test, so no test sees another's registry or style.
// The registry is declared first and is therefore built before the style and destroyed after it.
class ControlProperties : public ::testing::Test {
protected:
    controltree::TestRegistry registry;
    TestStyle style;

    // The one child built from "<w><control .../></w>".
    YControl& Child(YControl& window, int32_t index = 0) { return *window.GetChildren()[index]; }
};

}  // namespace

// Runs a table of attribute texts through the whole path from markup to control. Each row gets its
// own window, so a value set by one row cannot make a later one pass.
TEST_F(ControlProperties, EachAttributeSetsItsField)
{
    // The attributes are pasted into a button node as they stand, so quotes belong to the text;
    // holds then judges the control built from it.
    struct Case {
        const char* attributes;
        std::function<bool(YControl&)> holds;
    };
    // Several rows pin down the fallbacks: an unknown or empty controltype becomes Window, an
    // unknown font Normal, and an unknown captiontype None. The tabstop value "true" reads as
    // false, unlike a number other than zero. A caption alone gets the type Normal; with
    // captiontype "small" beside it the result is Small, because LoadProperties reads captiontype
    // after caption.
    const std::vector<Case> cases = {
        {"",
         [](YControl& c) {
             // With no attributes the help button bit 8 is still set, because an absent showhelp
             // counts as a wish for it. The kind Button comes from the node's creator, not from
             // LoadProperties.
             return (c.GetCaptionButtons() & 8) != 0 && c.Kind() == ControlKind::Button && c.GetId().IsEmpty();
         }},
        {"id=\"ok\"", [](YControl& c) { return Utf8(c.GetId()) == "ok"; }},
        {"visible=\"0\"", [](YControl& c) { return !c.IsVisible(); }},
        {"controltype=\"Panel\"", [](YControl& c) { return c.Kind() == ControlKind::Panel; }},
        {"controltype=\"widget\"", [](YControl& c) { return c.Kind() == ControlKind::Window; }},
        {"controltype=\"\"", [](YControl& c) { return c.Kind() == ControlKind::Window; }},
        {"enabled=\"0\"", [](YControl& c) { return !c.TestFlag(ControlFlag::Enabled); }},
        {"tabstop=\"0\"", [](YControl& c) { return !c.TestFlag(ControlFlag::tabstop); }},
        {"tabstop=\"true\"", [](YControl& c) { return !c.TestFlag(ControlFlag::tabstop); }},
        {"font=\"LARGE2\"", [](YControl& c) { return c.GetOwnFont() == StyleFont::Large2; }},
        {"font=\"huge\"", [](YControl& c) { return c.GetOwnFont() == StyleFont::Normal; }},
        {"colorize=\"ff8000\"", [](YControl& c) { return c.GetColorizeSetting() == 0xFFFF8000u; }},
        {"posx=\"-5\" posy=\"10\" sizex=\"30\" sizey=\"20\"",
         [](YControl& c) {
             // Positions may be negative, so -5 stays. Sizes go through Extent, which raises a
             // negative value to 0, as the next row shows with -4 and -1.
             return c.GetPosition() == YPoint{-5, 10} && c.GetSize() == YPoint{30, 20};
         }},
        {"sizex=\"-4\" minclientsizey=\"-1\"",
         [](YControl& c) { return c.GetSize().x == 0 && c.GetMinClientSize().y == 0; }},
        {"minclientsizex=\"7\" minclientsizey=\"8\"",
         [](YControl& c) {
             return c.GetMinClientSize() == YPoint{7, 8};
         }},
        {"autodetectminimalsize=\"0\"",
         [](YControl& c) {
             // One attribute drives both flags, so width and height cannot be set apart through
             // the markup.
             return !c.TestFlag(ControlFlag::AutoMinimalWidth) && !c.TestFlag(ControlFlag::AutoMinimalHeight);
         }},
        {"overlaycontrol=\"1\" plastic=\"1\" plasticadaptsize=\"1\" collapsable=\"1\"",
         [](YControl& c) {
             return c.TestFlag(ControlFlag::overlaycontrol) && c.TestFlag(ControlFlag::plastic) &&
                    c.TestFlag(ControlFlag::plasticadaptsize) && c.TestFlag(ControlFlag::collapsable);
         }},
        {"collapsed=\"1\"", [](YControl& c) { return c.IsCollapsed(); }},
        {"layoutratiox=\"0\" layoutratioy=\"300\" layoutborderx=\"3\" layoutbordery=\"4\"",
         [](YControl& c) {
             // A ratio of 0 is a real value and is stored, not taken as absent. The row after it
             // gives a number too large for 32 bits, which must end no higher than
             // MaxLayoutNodeValue. In the placement rows "right,bottom" gives 10, its index in the
             // keyword list, and "bottom" alone gives 0, the value an unknown text also takes.
             return c.GetLayoutRatio() == YPoint{0, 300} && c.GetLayoutBorder() == YPoint{3, 4};
         }},
        {"layoutratiox=\"99999999999\"", [](YControl& c) { return c.GetLayoutRatio().x <= MaxLayoutNodeValue; }},
        {"layoutplacement=\"right,bottom\"", [](YControl& c) { return c.GetLayoutPlacement() == 10; }},
        {"layoutplacement=\"bottom\"", [](YControl& c) { return c.GetLayoutPlacement() == 0; }},
        {"layoutsaveratiox=\"1\" layoutsaveratioy=\"1\"",
         [](YControl& c) {
             return c.TestFlag(ControlFlag::layoutsaveratiox) && c.TestFlag(ControlFlag::layoutsaveratioy);
         }},
        {"caption=\"Size\"",
         [](YControl& c) { return Utf8(c.GetCaptionText()) == "Size" && c.GetCaptionType() == CaptionKind::Normal; }},
        {"caption=\"Size\" captiontype=\"small\"",
         [](YControl& c) { return c.GetCaptionType() == CaptionKind::Small; }},
        {"captiontype=\"nonsense\"", [](YControl& c) { return c.GetCaptionType() == CaptionKind::None; }},
        {"help=\"Turn it.\"",
         [](YControl& c) { return Utf8(c.GetHelpText()) == "Turn it." && !c.TestFlag(ControlFlag::UseParentHelp); }},
        {"useparenthelp=\"1\" help=\"\"",
         [](YControl& c) { return c.TestFlag(ControlFlag::UseParentHelp) && c.GetHelpText().IsEmpty(); }},
        {"closeonescape=\"0\" movetoscreencenter=\"0\" autosavestate=\"0\" savewindowpos=\"0\" savewindowsize=\"0\" "
         "enablesavestate=\"0\" savesubcontrolstate=\"0\"",
         [](YControl& c) {
             // A single flag still set fails the row; the failure message then shows the attribute
             // text, not which flag it was.
             for (ControlFlag f : {ControlFlag::closeonescape, ControlFlag::movetoscreencenter,
                                   ControlFlag::autosavestate, ControlFlag::savewindowpos, ControlFlag::savewindowsize,
                                   ControlFlag::enablesavestate, ControlFlag::savesubcontrolstate})
                 if (c.TestFlag(f))
                     return false;
             return true;
         }},
    };
    for (const Case& c : cases) {
        auto window = BuildWindow(std::string("<w><button ") + c.attributes + "/></w>", style);
        // An ASSERT, since Child indexes the list in the next line. It ends the whole test, so
        // rows after a failing one are not run.
        ASSERT_EQ(window->GetChildren().GetCount(), 1) << c.attributes;
        EXPECT_TRUE(c.holds(Child(*window))) << c.attributes;
    }
}

// Loads two nodes into the same control, one after the other, so the second starts from the state
// the first left behind.
TEST_F(ControlProperties, ANodeWithoutAttributesChangesNothingButTheHelpButton)
{
    auto window = std::make_unique<YControl>(nullptr, YString("w"));
    auto* control = new YControl(window.get(), "keep");
    // A bit other than the help button's, to show that the load adds to the buttons and does not
    // replace them: 0x10 with 0x08 gives 0x18.
    control->SetCaptionButtons(0x10);
    const ControlFlags before = control->GetFlags();
    YElement empty("control");
    control->LoadProperties(empty);
    EXPECT_EQ(control->GetCaptionButtons(), 0x18);
    EXPECT_EQ(control->GetFlags(), before);
    // The id given to the constructor survives, because the node has no id attribute to overwrite
    // it.
    EXPECT_EQ(Utf8(control->GetId()), "keep");

    // "showhelp" 0 leaves a set help button alone; an empty help text changes no flag.
    YElement node("control");
    // With showhelp present and 0 the bit is neither added nor removed, so the 0x18 from the first
    // load must still be there.
    node.SetAttribute("showhelp", 0);
    node.SetAttribute("help", YString());
    control->LoadProperties(node);
    EXPECT_EQ(control->GetCaptionButtons(), 0x18);
    EXPECT_EQ(control->GetFlags(), before);
}

// Each loaded control with clientlayout makes itself the client control of its parent, so among
// siblings the one loaded last wins and the earlier one must lose its flag.
TEST_F(ControlProperties, TheSecondClientLayoutSiblingBecomesTheClientControl)
{
    auto window = BuildWindow("<w><vertical><control id=\"first\" clientlayout=\"1\"/><control id=\"second\" "
                              "clientlayout=\"1\"/><control id=\"placed\"/></vertical></w>",
                              style);
    YControl& first = *window->FindById("first");
    YControl& second = *window->FindById("second");
    EXPECT_EQ(window->GetClientControl(), &second);
    EXPECT_FALSE(first.TestFlag(ControlFlag::IsClientControl));
    EXPECT_TRUE(second.TestFlag(ControlFlag::IsClientControl));
    // Neither was added to the layout: each was the client control when its creator placed it.
    YLayout& layout = *window->GetLayouts()[0];
    EXPECT_EQ(layout.controls.GetCount(), 1);
    EXPECT_EQ(layout.controls[0], window->FindById("placed"));

    // Without a parent the attribute is ignored.
    auto top = std::make_unique<YControl>(nullptr, YString("top"));
    YElement node("w");
    // The value is not zero, so the missing parent is the only thing that stops the attribute from
    // taking effect.
    node.SetAttribute("clientlayout", 1);
    top->LoadProperties(node);
    EXPECT_FALSE(top->TestFlag(ControlFlag::IsClientControl));
}

// Of the seven nodes under the window four become children: "int", "nosuchtype" and "controltype"
// are skipped without stopping the nodes after them. "Button" finds the creator of "button", so
// type names match without regard to case.
TEST_F(ControlProperties, ChildNodesAreBuiltByTheirCreatorsOrSkipped)
{
    auto window = BuildWindow("<w><int/><Button id=\"b\"/><nosuchtype/><controltype/><display id=\"d\"/>"
                              "<editor id=\"e\"/><control id=\"c\"><control id=\"inner\"/></control></w>",
                              style);
    // The count leaves out "inner", which is a child of "c" and not of the window; FindById
    // reaches it all the same.
    ASSERT_EQ(window->GetChildren().GetCount(), 4);
    EXPECT_EQ(window->GetChildren()[0]->Kind(), ControlKind::Button);  // the test creator of "button"
    YControl* display = window->FindById("d");
    // This also covers a display that was not found, as a dynamic_cast of a null pointer gives
    // null; the lines below may then use the pointer.
    ASSERT_NE(dynamic_cast<YDisplay*>(display), nullptr);
    EXPECT_EQ(display->Kind(), ControlKind::Display);
    EXPECT_EQ(display->HasCaption(), 1);
    EXPECT_EQ(window->FindById("e")->Kind(), ControlKind::Editor);
    EXPECT_EQ(window->FindById("e")->HasCaption(), 0);
    EXPECT_EQ(window->FindById("c")->Kind(), ControlKind::Control);
    EXPECT_EQ(window->FindById("inner")->GetParent(), window->FindById("c"));
    // Control nodes under a control node are placed by no layout.
    for (int32_t i = 0; i < window->GetChildren().GetCount(); ++i)
        EXPECT_EQ(window->GetChildren()[i]->GetOwnerLayout(), nullptr);
}

TEST_F(ControlProperties, LayoutCreatorsBuildTheirKindWithItsArguments)
{
    auto window = BuildWindow("<w><grid/><top/><left/><right/><bottom/><corner/><vertical/><horizontal/><overlay/>"
                              "<occupyborder x1=\"1\" y1=\"2\" x2=\"3\" y2=\"4\"/></w>",
                              style);
    // The layouts stand in the order of their nodes, and the indices below rely on it: 0 is the
    // grid, 1 to 4 the sides, 9 the occupyborder node.
    ASSERT_EQ(window->GetLayouts().GetCount(), 10);
    auto* grid = dynamic_cast<YGridLayout*>(window->GetLayouts()[0]);
    ASSERT_NE(grid, nullptr);
    // The node names no dimensions, so these are the values a plain grid starts with.
    EXPECT_EQ(grid->cells.GetColumns(), 2);
    EXPECT_EQ(grid->cells.GetRows(), 1);
    // The order must match the nodes top, left, right and bottom. For i = 2 the loop takes layout
    // 3 and expects the right side.
    const int32_t sides[] = {SideTop, SideLeft, SideRight, SideBottom};
    for (int32_t i = 0; i < 4; ++i) {
        auto* side = dynamic_cast<YSideLayout*>(window->GetLayouts()[1 + i]);
        ASSERT_NE(side, nullptr);
        EXPECT_EQ(side->side, sides[i]);
        EXPECT_FALSE(side->reverseOrder);
    }
    EXPECT_NE(dynamic_cast<YCornerLayout*>(window->GetLayouts()[5]), nullptr);
    EXPECT_EQ(dynamic_cast<YStackLayout*>(window->GetLayouts()[6])->orientation, StackVertical);
    EXPECT_EQ(dynamic_cast<YStackLayout*>(window->GetLayouts()[7])->orientation, StackHorizontal);
    EXPECT_NE(dynamic_cast<YOverlayLayout*>(window->GetLayouts()[8]), nullptr);
    auto* absolute = dynamic_cast<YAbsoluteLayout*>(window->GetLayouts()[9]);
    ASSERT_NE(absolute, nullptr);
    // Four different numbers, so that two exchanged coordinates would show; as vectors they are
    // compared in one step and printed together on failure.
    EXPECT_EQ((std::vector<int32_t>{absolute->x1, absolute->y1, absolute->x2, absolute->y2}),
              (std::vector<int32_t>{1, 2, 3, 4}));
}

// Shows that controls inside a grid node still become children of the window, while the grid only
// records them in its cells.
TEST_F(ControlProperties, AGridNodeTakesItsControlsWithTheirOwnCellSettings)
{
    auto window = BuildWindow(
        "<w><grid><button id=\"b\" hspan=\"1\" vspan=\"2\"/><label id=\"l\"/><top><zz/></top></grid></w>", style);
    // The grid comes first in the list, although the "top" node nested in it adds a layout of its
    // own to the same window.
    auto* grid = static_cast<YGridLayout*>(window->GetLayouts()[0]);
    YControl& button = *window->FindById("b");
    YControl& label = *window->FindById("l");
    // The cells hold LayoutItem pointers, so the control is cast to that type for the comparison.
    // The controls take successive cells in node order: the button (0, 0), the label (0, 1).
    EXPECT_EQ(grid->cells.GetCell(0, 0), static_cast<LayoutItem*>(&button));
    EXPECT_EQ(grid->cells.GetCell(0, 1), static_cast<LayoutItem*>(&label));
    // The vspan of 2 belongs to the button alone; the label, which names none, spans one row.
    EXPECT_EQ(GetRowSpan(button), 2);
    EXPECT_EQ(GetRowSpan(label), 1);
    // The "top" node with only an unregistered child builds its side layout and nothing else.
    EXPECT_EQ(window->GetLayouts().GetCount(), 2);
    EXPECT_EQ(window->GetLayouts()[1]->controls.GetCount(), 0);
    // Only the button and the label count, as "zz" has no creator and adds no child.
    EXPECT_EQ(window->GetChildren().GetCount(), 2);
}

// The names in the title count from 1, the rows from 0: names 1 to 11 are rows 0 to 10, and 13 and
// 14 are rows 12 and 13. Row 11 is not provided by the core. The comparison includes the order, so
// the provisions must follow the order of the name table.
TEST(CoreControlTypes, TheCoreProvidesNames1To11And13And14)
{
    std::vector<int32_t> rows;
    for (const ControlTypeProvision& provision : GetCoreControlTypeProvisions())
        rows.push_back(FindControlTypeName(YString::FromLatin1(provision.name)));
    EXPECT_EQ(rows, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13}));
}
