// The knob, the value button and the vertical slider: what each class sets on the knob family,
// its label, where a click edits, its help, its creators and CreateKnob's grid.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/layouts/YGridLayout.h"
#include "controls/registry/ControlTreeTestHelpers.h"
#include "controls/standard/YKnob.h"
#include "controls/standard/YVTracker.h"
#include "controls/standard/YValueButton.h"
#include "controls/values/ValueControlTestHelpers.h"
#include "graphics/drawing/RecordingDrawer.h"
#include "gui/VirtualKeys.h"
#include "text/YElement.h"

namespace {

using keystate::LeftButton;
using valuetest::IntValue;
using valuetest::Str;
using valuetest::ValueControlTest;

// The style's value box of every vertical slider.
class BoxStyle : public valuetest::ValueStyle {
public:
    // Both ends are inclusive, so the box is 30 wide and 20 high. It is relative to the slider,
    // not to the window.
    YRect box = YRect{0, 60, 29, 79};
    YRect GetVTrackerRect(YControl*) override { return box; }
};

// Tests reach a control in two ways: constructed directly, with a descriptor and its ownership, or
// through Build, which runs the registered creator on a node. Controls that are local variables
// are destroyed at the end of the test body, before the fixture tears its window down.
class KnobControlsTest : public ValueControlTest {
protected:
    // The point is relative to the control. The control only supplies its origin for the
    // conversion to window coordinates; the message itself goes through the window's routing, as
    // real input does, and not straight to the control.
    int32_t Send(YControl& control, int32_t type, YPoint at, uint8_t keys = 0)
    {
        ControlMessage message = MakeControlMessage(window.get(), type, at.x + control.GetWindowOrigin().x,
                                                    at.y + control.GetWindowOrigin().y, keys, 0);
        return window->RouteMessage(message);
    }
    // A control built from the node's text under the window, through the real creators.
    YControl* Build(const std::string& xml)
    {
        YElement node;
        controltree::LoadXml(node, xml);
        // A node name without a creator gives null, and so does Build. The callers therefore
        // assert their cast before they use the result.
        ControlCreator* creator = registry.Get().FindControlType(node);
        if (creator == nullptr)
            return nullptr;
        creator->Create(*window, node, false);
        // Create returns nothing, so the new control is picked up as the window's last child. This
        // holds because the creator has just added it there.
        return window->GetChildren()[window->GetChildren().GetCount() - 1];
    }

    controltree::TestRegistry registry;
    BoxStyle boxStyle;  // outlives the entry windows, which go at the tear-down's pump
};

// The divider is derived from the descriptor that is present during construction, so the test
// compares direct construction with controls whose descriptor arrives afterwards.
TEST_F(KnobControlsTest, TheDragResolutionComesFromTheStepCountOfTheConstructorsValue)
{
    YKnob tenSteps(window.get(), YString("k"), YString("K"), IntValue(0, 9, 0), DescriptorOwnership::Owned);
    // The range 0 to 9 has ten values. The expected numbers here fit 1000 divided by the step
    // count in whole numbers, but at least 1: 10 steps give 100, 3 steps give 333, and 5000 steps
    // give 1.
    EXPECT_EQ(tenSteps.GetDragDivider(), 100);
    EXPECT_EQ(tenSteps.GetResolutionOverride(), 0);
    YKnob manySteps(window.get(), YString("k"), YString("K"), IntValue(0, 4999, 0), DescriptorOwnership::Owned);
    EXPECT_EQ(manySteps.GetDragDivider(), 1);
    YValueButton threeSteps(window.get(), YString("b"), IntValue(0, 2, 0), DescriptorOwnership::Owned);
    EXPECT_EQ(threeSteps.GetDragDivider(), 333);
    // Without a descriptor there is no step count to divide by, and the divider is 1.
    YValueButton none(window.get(), YString("b"), nullptr, DescriptorOwnership::Borrowed);
    EXPECT_EQ(none.GetDragDivider(), 1);
    // Built from nodes, the value child binds later: one unit a step stays.
    for (const char* type : {"knob", "rotator", "valuebutton", "vtracker"}) {
        // The four names are built by different classes, so the cast goes to their common base. It
        // also gives null when Build found no creator.
        auto* made = dynamic_cast<YKnobBase*>(
            Build(std::string("<") + type + "><value type=\"int\" min=\"0\" max=\"9\"/></" + type + ">"));
        ASSERT_NE(made, nullptr) << type;
        ASSERT_NE(made->GetValueDescriptor(), nullptr) << type;
        // The step count shows that the value child really was bound with its range; the divider
        // of 1 below is therefore not just the result of a missing descriptor.
        EXPECT_EQ(made->GetValueDescriptor()->GetStepCount(), 10) << type;
        EXPECT_EQ(made->GetDragDivider(), 1) << type;
        // The control is still a child of the window, so it is deleted before the next name is
        // built.
        delete made;
    }
}

// Checks two rules of the drag: pixels that do not yet make up a step are carried to the next
// move, and one move changes the value by at most one step, however long it is.
TEST_F(KnobControlsTest, ATenValueKnobMovesOneValuePerTwentyFivePixels)
{
    // The rectangle is 170 rows high, which leaves room for the 100 pixel drag below to stay
    // inside the control.
    auto* knob = Place(new YKnob(window.get(), YString("k"), YString(), IntValue(0, 9, 0), DescriptorOwnership::Owned),
                       YRect{10, 10, 109, 179});
    auto value = [&] { return static_cast<YIntValue*>(knob->GetValueDescriptor())->GetValue(); };
    // The drag starts at y 40 and goes up, which raises the value. At y 16 it has covered 24
    // pixels, and at y 15 it has covered 25.
    Send(*knob, MessageLeftDown, YPoint{20, 40}, LeftButton);
    ASSERT_TRUE(knob->IsDragging());
    Send(*knob, MessagePointerMove, YPoint{20, 16}, LeftButton);  // 24 pixels
    EXPECT_EQ(value(), 0);
    Send(*knob, MessagePointerMove, YPoint{20, 15}, LeftButton);  // the 25th
    EXPECT_EQ(value(), 1);
    Send(*knob, MessageLeftUp, YPoint{20, 15});
    // A single move of 100 pixels is one value, not four.
    Send(*knob, MessageLeftDown, YPoint{20, 140}, LeftButton);
    // From y 140 to y 40 is 100 pixels, four times the distance of a step, yet the value goes only
    // from 1 to 2.
    Send(*knob, MessagePointerMove, YPoint{20, 40}, LeftButton);
    EXPECT_EQ(value(), 2);
    Send(*knob, MessageLeftUp, YPoint{20, 40});
}

// Pins the defaults of each class, first on directly constructed controls and then on controls
// from nodes, so that a creator that sets another control type or leaves a default out shows up
// here.
TEST_F(KnobControlsTest, EachClassMakesItsOwnSettings)
{
    YKnob knob(window.get(), YString("k"), YString("Cutoff"), IntValue(0, 9, 0), DescriptorOwnership::Owned);
    EXPECT_EQ(knob.Kind(), ControlKind::Knob);
    EXPECT_TRUE(knob.TestFlag(ControlFlag::ShowsPressedState));
    EXPECT_EQ(knob.GetLayoutRatio(), (YPoint{100, 0}));
    EXPECT_EQ(knob.Options, YKnob::ShowsValue);
    EXPECT_EQ(knob.GetResizableFlags(), 1);
    EXPECT_EQ(knob.Bar, BarDirection::Horizontal);

    YValueButton button(window.get(), YString("b"), IntValue(0, 9, 0), DescriptorOwnership::Owned);
    EXPECT_EQ(button.Kind(), ControlKind::Value);
    EXPECT_TRUE(button.TestFlag(ControlFlag::ShowsPressedState));
    EXPECT_EQ(button.GetLayoutRatio().y, 0);
    EXPECT_EQ(button.BarOpacity, -1);
    EXPECT_EQ(button.TextOpacityMetric, StyleMetric::UnitAlphaValueButton);
    EXPECT_EQ(button.TextColorMetric, StyleMetric::UnitColorizeValueButton);
    EXPECT_EQ(button.ContentAlpha, 180);
    EXPECT_EQ(button.Angle, 180);
    EXPECT_EQ(button.ValueIndex, -1);
    EXPECT_EQ(button.GetResizableFlags(), 1);
    // Unlike the knob's label and the slider's value box, the value button's corner does not open
    // the text entry on a plain click.
    EXPECT_FALSE(button.IsEditArea(YPoint{0, 0}));

    // The rotator is a YKnob as well; what sets it apart here is the control type and the larger
    // font that it gets on the way through its creator.
    auto* rotator = dynamic_cast<YKnob*>(Build("<rotator label=\"Pan\"/>"));
    ASSERT_NE(rotator, nullptr);
    EXPECT_EQ(rotator->Kind(), ControlKind::Rotator);
    EXPECT_EQ(rotator->GetOwnFont(), StyleFont::Large1);
    EXPECT_EQ(Str(rotator->GetTitleContent().GetText()), "Pan");
    delete rotator;
    auto* plain = dynamic_cast<YKnob*>(Build("<knob/>"));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->Kind(), ControlKind::Knob);
    // The node has no value child, so nothing is bound and the descriptor stays null.
    EXPECT_EQ(plain->GetValueDescriptor(), nullptr);
    delete plain;

    auto* vertical = dynamic_cast<YVTracker*>(Build("<vtracker/>"));
    ASSERT_NE(vertical, nullptr);
    EXPECT_EQ(vertical->Kind(), ControlKind::VTracker);
    EXPECT_TRUE(vertical->TestFlag(ControlFlag::ShowsPressedState));
    EXPECT_EQ(vertical->GetLayoutRatio().x, 0);
    EXPECT_EQ(vertical->GetMinClientSize().y, 80);
    EXPECT_TRUE(vertical->ShowsValueBox);
    delete vertical;
    auto* box = dynamic_cast<YValueButton*>(Build("<valuebutton/>"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Kind(), ControlKind::Value);
    EXPECT_EQ(box->ContentAlpha, 180);
    delete box;
}

// The knob keeps a painter of its own for the label, because it forces its own layout style on it.
// Setting that style on a shared painter would change the text of whoever passed it in.
TEST_F(KnobControlsTest, TheLabelIsTheKnobsOwnInLayoutStyleTwentyFive)
{
    YKnob knob(window.get(), YString("k"), YString("Cutoff"), IntValue(0, 9, 0), DescriptorOwnership::Owned);
    EXPECT_EQ(Str(knob.GetTitleContent().GetText()), "Cutoff");
    EXPECT_EQ(knob.GetTitleContent()->layoutFlags, TextLayout::SingleLineCentered);
    EXPECT_EQ(Str(knob.GetEntryPrompt(ValueEnd::Value)), "Enter new value : Cutoff");

    // A shared painter is copied: the caller's keeps its flags and text.
    YTextPainterPtr given = MakeTextPainter(YString("Q"), TextLayout::SingleLineVCenter);
    knob.SetLabel(given);
    EXPECT_EQ(given->layoutFlags, TextLayout::SingleLineVCenter);
    // The addresses of the painters are compared, not their texts: equal texts would not show that
    // a copy was made.
    EXPECT_NE(&*given, &*knob.GetLabelHandle());
    EXPECT_EQ(Str(knob.GetLabelHandle().GetText()), "Q");
    EXPECT_EQ(knob.GetLabelHandle()->layoutFlags, TextLayout::SingleLineCentered);
    // The caller's painter is changed after the copy, and the knob has to go on showing "Q".
    given.SetText(YString("changed"));
    EXPECT_EQ(Str(knob.GetTitleContent().GetText()), "Q");
    // A missing painter gives an empty label.
    knob.SetLabel(YTextPainterPtr());
    // Even without a painter the knob holds one with an empty text, so code that reads the label
    // through the handle needs no test for null.
    ASSERT_FALSE(knob.GetLabelHandle().IsEmpty());
    EXPECT_EQ(Str(knob.GetTitleContent().GetText()), "");
    // With an empty label the prompt loses the separator too, and does not end in " : ".
    EXPECT_EQ(Str(knob.GetEntryPrompt(ValueEnd::Value)), "Enter new value");

    // A node's "label" shows in style 25, not the node texts' 24.
    auto* fromNode = dynamic_cast<YKnob*>(Build("<knob label=\"Resonance\"/>"));
    ASSERT_NE(fromNode, nullptr);
    EXPECT_EQ(Str(fromNode->GetTitleContent().GetText()), "Resonance");
    EXPECT_EQ(fromNode->GetTitleContent()->layoutFlags, TextLayout::SingleLineCentered);
    delete fromNode;
    // The other value controls answer an empty one-line title.
    YValueButton button(window.get(), YString("b"), nullptr, DescriptorOwnership::Borrowed);
    // The title can be dereferenced although the class has no label: it is a painter with an empty
    // text, not an empty handle.
    EXPECT_EQ(button.GetTitleContent()->layoutFlags, TextLayout::SingleLineVCenter);
    EXPECT_EQ(Str(button.GetTitleContent().GetText()), "");
}

// The style asks for the texts where it paints or measures them: the display is brought up to
// date only when asked, so that it is rebuilt at the moment the style's paint always rebuilt it.
TEST_F(KnobControlsTest, EachControlDescribesTheTextsItsStyleAsksFor)
{
    // An empty handle and an empty text both come out as "", so the table below can write "" for a
    // text that was not asked for.
    const auto text = [](const YTextPainterPtr& p) { return p.IsEmpty() ? std::string() : Str(p.GetText()); };
    // The knob owns the descriptor. The raw pointer is kept only to change the value directly and
    // is valid as long as the knob lives.
    YIntValue* value = IntValue(0, 9, 3);
    YKnob knob(window.get(), YString("k"), YString("Cutoff"), value, DescriptorOwnership::Owned);
    value->SetStep(7);  // behind the knob's back: its display still shows the 3
    struct Case {
        const char* what;
        TextsRequest request;
        const char* content;
        const char* title;
    } cases[] = {
        {"the label alone", {.title = true}, "", "Cutoff"},
        {"the display as it stands", {.content = true}, "3", ""},
        {"the display brought up to date", {.refreshDisplay = true, .content = true, .title = true}, "7", "Cutoff"},
    };
    // The order of the cases matters, as they share one knob. The second expects the old "3" and
    // the third refreshes the display to "7"; the other way round, the second would find the "7"
    // already there.
    for (const Case& c : cases) {
        // Fresh texts for each case, so that a text left from the case before cannot pass for an
        // answer.
        ElementTexts texts;
        knob.DescribeTexts(c.request, texts);
        EXPECT_EQ(text(texts.content), c.content) << c.what;
        EXPECT_EQ(text(texts.title), c.title) << c.what;
    }

    // The knob's value text counts in its size only while it shows its value.
    EXPECT_EQ(knob.Described().valueText, ValueTextRoom::Sized);
    knob.Options = 0;
    EXPECT_EQ(knob.Described().valueText, ValueTextRoom::Clipped);
    YValueButton button(window.get(), YString("b"), nullptr, DescriptorOwnership::Borrowed);
    EXPECT_EQ(button.Described().valueText, ValueTextRoom::Clipped);

    // A captioned control has its content but no title; a plain control has neither.
    YCaptionedControl label(window.get(), YString("l"),
                            MakeTextPainter(YString("Name"), TextLayout::SingleLineVCenter));
    YControl plain(window.get(), YString("p"));
    // Everything is asked for, so an empty title below means that the control has none and not
    // that the request left it out.
    const TextsRequest all{.refreshDisplay = true, .content = true, .title = true};
    ElementTexts labelTexts, plainTexts;
    label.DescribeTexts(all, labelTexts);
    plain.DescribeTexts(all, plainTexts);
    EXPECT_EQ(text(labelTexts.content), "Name");
    EXPECT_TRUE(labelTexts.title.IsEmpty());
    EXPECT_TRUE(plainTexts.content.IsEmpty() && plainTexts.title.IsEmpty());
    EXPECT_EQ(label.Described().valueText, ValueTextRoom::None);
    EXPECT_EQ(plain.Described().valueText, ValueTextRoom::None);
}

// Checks IsEditArea on both sides of each edge, and then that real clicks follow it: inside the
// area a click opens the text entry, outside it the press starts a drag.
TEST_F(KnobControlsTest, TheKnobsLabelAndTheSlidersValueBoxEditByAClick)
{
    // A knob 120 x 40: the face is the square at the left, the label right of x 40.
    auto* knob =
        Place(new YKnob(window.get(), YString("k"), YString("L"), IntValue(0, 999, 0), DescriptorOwnership::Owned),
              YRect{10, 10, 129, 49});
    // The client area covers rows 5 to 34 of the 40, and the label's edit area keeps to it: rows 5
    // and 34 edit, rows 4 and 35 do not. Across, the square face ends at x 40, so 41 is the first
    // column that edits and 119 the last.
    knob->SetClientArea(YRect{0, 5, 119, 34});
    struct Case {
        YPoint point;
        bool edits;
    } cases[] = {{{40, 20}, false}, {{41, 20}, true}, {{119, 20}, true}, {{120, 20}, false},
                 {{60, 5}, true},   {{60, 4}, false}, {{60, 34}, true},  {{60, 35}, false}};
    for (const Case& c : cases)
        EXPECT_EQ(knob->IsEditArea(c.point), c.edits) << c.point.x << ", " << c.point.y;

    // A click on the label opens the text entry at the release; one on the face drags.
    Send(*knob, MessageLeftDown, YPoint{80, 20}, LeftButton);
    // The press alone does neither: no drag starts and no entry is open until the button is
    // released.
    EXPECT_FALSE(knob->IsDragging());
    EXPECT_EQ(knob->GetOpenPopup(), nullptr);
    Send(*knob, MessageLeftUp, YPoint{80, 20});
    EXPECT_NE(knob->GetOpenPopup(), nullptr);
    Send(*knob, MessageLeftDown, YPoint{20, 20}, LeftButton);
    EXPECT_TRUE(knob->IsDragging());
    Send(*knob, MessageLeftUp, YPoint{20, 20});
    // Without click editing the label drags too.
    knob->ClickEditing = false;
    // The same point as in the first click, so only the changed setting can make the difference.
    Send(*knob, MessageLeftDown, YPoint{80, 20}, LeftButton);
    EXPECT_TRUE(knob->IsDragging());
    Send(*knob, MessageLeftUp, YPoint{80, 20});

    // The slider's edit area comes from the window's style, so the style with the fixed box has to
    // be set before the slider is asked.
    window->SetWindowStyle(&boxStyle);
    // The slider is 30 wide and 80 high, so the box from row 60 to row 79 is its lowest quarter.
    auto* vertical = Place(new YVTracker(window.get(), YString("v")), YRect{150, 10, 179, 89});
    vertical->SetValueDescriptor(IntValue(0, 99, 0), DescriptorOwnership::Owned);
    // Two opposite corners of the box count as inside; one row above it and one column to its
    // right are outside.
    for (const Case& c : {Case{{0, 60}, true}, Case{{29, 79}, true}, Case{{15, 59}, false}, Case{{30, 70}, false}})
        EXPECT_EQ(vertical->IsEditArea(c.point), c.edits) << c.point.x << ", " << c.point.y;
    Send(*vertical, MessageLeftDown, YPoint{10, 70}, LeftButton);
    EXPECT_FALSE(vertical->IsDragging());
    Send(*vertical, MessageLeftUp, YPoint{10, 70});
    EXPECT_NE(vertical->GetOpenPopup(), nullptr);
    Send(*vertical, MessageLeftDown, YPoint{10, 20}, LeftButton);
    EXPECT_TRUE(vertical->IsDragging());
    Send(*vertical, MessageLeftUp, YPoint{10, 20});
    // Shift and click edits anywhere, as on every knob.
    Send(*vertical, MessageLeftDown, YPoint{10, 20}, LeftButton | keystate::Shift);
    // The same point started a drag a moment ago without Shift, so it lies outside the value box.
    EXPECT_FALSE(vertical->IsDragging());
}

TEST_F(KnobControlsTest, AValueButtonPaintsItsBarAndThenItsTextAtAlpha180)
{
    auto* button = Place(new YValueButton(window.get(), YString("b"), IntValue(0, 10, 5), DescriptorOwnership::Owned));
    RecordingDrawer drawer;
    button->Paint(drawer);
    auto fills = drawer.Of("FillRectangle");
    // An assertion, because the next lines index the first fill.
    ASSERT_EQ(fills.size(), 1u);
    // The value 5 lies half-way between 0 and 10, and the bar's right end stands at 50. The rows 0
    // to 19 are the full height of a button 20 high.
    EXPECT_EQ(fills[0].rect, (YRect{0, 0, 50, 19}));
    EXPECT_EQ(fills[0].color, valueStyle.barColor);
    EXPECT_EQ(Str(button->ContentHandle().GetText()), "5");
    // The knob paints nothing itself: the style draws face, label and value.
    auto* knob =
        Place(new YKnob(window.get(), YString("k"), YString("L"), IntValue(0, 10, 5), DescriptorOwnership::Owned));
    RecordingDrawer knobDrawer;
    knob->Paint(knobDrawer);
    // No recorded call at all is expected, so a fill or a text added to the knob's own Paint would
    // fail here.
    EXPECT_TRUE(knobDrawer.calls.empty());
}

TEST_F(KnobControlsTest, EachClassNamesItselfInItsHelpAfterTheUsageLines)
{
    struct Case {
        const char* name;
        YKnobBase* control;
        const char* controlName;
        const char* start;
    };
    YKnob knob(window.get(), YString("k"), YString("L"), IntValue(0, 9, 0), DescriptorOwnership::Owned);
    YValueButton button(window.get(), YString("b"), IntValue(0, 9, 0), DescriptorOwnership::Owned);
    YVTracker vertical(window.get(), YString("v"));
    const Case cases[] = {
        {"knob", &knob, "Knob", "Knob simulates physical knobs"},
        {"value button", &button, "Value button", "Value button is an alternative to the knobs"},
        {"vertical slider", &vertical, "Vertical slider", "Vertical slider is used in special cases"},
    };
    for (const Case& c : cases) {
        // A new element for each control, since the usage lines are counted below and would add up
        // in a shared one.
        YElement help;
        c.control->BuildHelpText(help);
        EXPECT_EQ(Str(help.GetAttributeText(YKey("controlname"))), c.controlName) << c.name;
        // Searching backwards from position 0 can match only at the very start, so this tests a
        // prefix. The rest of the help text may change freely.
        EXPECT_EQ(Str(help.GetAttributeText(YKey("control"))).rfind(c.start, 0), 0u) << c.name;
        // The count comes from the common base, so each class must keep the inherited usage lines
        // and add no further item of that name.
        EXPECT_EQ(help.CountDescendants(YString("controlitem")), YKnobBase::UsageLineCount) << c.name;
    }
}

// Follows CreateKnob through its two cases: a parent without layouts, which gets a grid, and a
// parent that already has one, which is reused.
TEST_F(KnobControlsTest, CreateKnobPlacesKnobsIntoOneTwoColumnGridEachSpanningBoth)
{
    YControl panel(window.get(), YString("panel"));
    ASSERT_EQ(panel.GetLayouts().GetCount(), 0);
    YKnob* first = CreateKnob(&panel, MakeTextPainter(YString("Attack"), TextLayout::SingleLineVCenter), YString("a"),
                              IntValue(0, 9, 0), DescriptorOwnership::Owned);
    YKnob* second = CreateKnob(&panel, MakeTextPainter(YString("Decay"), TextLayout::SingleLineVCenter), YString("d"),
                               IntValue(0, 2, 0), DescriptorOwnership::Owned);
    // Two knobs but one layout: the first call made the grid and the second found it.
    ASSERT_EQ(panel.GetLayouts().GetCount(), 1);
    auto* grid = dynamic_cast<YGridLayout*>(panel.GetLayouts()[0]);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->cells.GetColumns(), 2);
    EXPECT_EQ(grid->controls.GetCount(), 2);
    EXPECT_EQ(first->GetParent(), &panel);
    EXPECT_EQ(Str(first->GetTitleContent().GetText()), "Attack");
    EXPECT_EQ(first->GetDragDivider(), 100);
    // The range 0 to 2 has three values, hence 333; the descriptor has reached the constructor and
    // was not bound later.
    EXPECT_EQ(second->GetDragDivider(), 333);
    for (YKnob* knob : {first, second}) {
        EXPECT_EQ(GetColumnSpan(*knob), 2);
        EXPECT_EQ(GetRowSpan(*knob), 1);
    }
    // The cells are given as row and column. Each knob spans both columns and so fills a row,
    // which puts the second knob at the start of row 1.
    EXPECT_EQ(grid->cells.GetCell(0, 0), first);
    EXPECT_EQ(grid->cells.GetCell(1, 0), second);
    // A parent with a layout keeps it and takes the knob into its last one.
    YKnob* third = CreateKnob(&panel, YTextPainterPtr(), YString("s"), nullptr, DescriptorOwnership::Borrowed);
    EXPECT_EQ(panel.GetLayouts().GetCount(), 1);
    EXPECT_EQ(grid->controls.GetCount(), 3);
    // Neither a label nor a descriptor is required: the knob is still placed, with the divider of
    // a control without a value.
    EXPECT_EQ(third->GetDragDivider(), 1);
}

}  // namespace
