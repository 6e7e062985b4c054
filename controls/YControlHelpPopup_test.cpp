/*
 * Checks which help page reaches the help window, without opening one: the fixture binds a lambda
 * that records the call and hands back a preset answer. The tests build small trees of controls
 * under the fixture's window, ask for help through ShowHelpPopup, ShowHelp or HandleHelpKey, and
 * compare the recorded markup. The lambda captures nothing, so the record and the answer are
 * globals of the file, and SetUp resets both to keep the tests independent.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/ControlDialogs.h"
#include "controls/YControl.h"
#include "controls/YControlAttachment.h"
#include "controls/help/HelpPage.h"
#include "core/testsupport/TextConversions.h"
#include "gui/GuiSettings.h"
#include "text/YElement.h"

using testsupport::Utf8;

namespace {

// One recorded call. The window field holds the id of the window the popup was opened for, not of
// the control whose help was asked.
struct ShownHelp {
    std::string window;
    std::string page;
    bool offerTour = false;
};

std::vector<ShownHelp> shown;
// With Closed, ShowHelpPopup returns after showing the page; a test sets StartTour before the call
// to reach that branch.
HelpWindowAnswer nextAnswer = HelpWindowAnswer::Closed;

class HelpPageOfTreeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        shown.clear();
        nextAnswer = HelpWindowAnswer::Closed;
        ControlDialogs dialogs;
        dialogs.showHelpWindow = [](YControl* w, const YString&, const YString& page, bool offerTour) {
            shown.push_back({Utf8(w->GetId()), Utf8(page), offerTour});
            return nextAnswer;
        };
        BindControlDialogs(dialogs);
        window = std::make_unique<YControl>(nullptr, "window");
    }
    void TearDown() override
    {
        // Attachments are added as addresses of locals in a test body, which has ended by now. The
        // array is emptied first so that the window's destruction does not meet them.
        window->GetControlAttachments().Clear();
        window.reset();
        BindControlDialogs({});
    }
    // A non-empty text also turns UseParentHelp off and sets the Help button bit; an empty one
    // leaves both as they were.
    YControl* Child(YControl* parent, const char* id, const char* help)
    {
        auto* child = new YControl(parent, YString::FromLatin1(id));
        child->SetHelpText(YString::FromLatin1(help));
        return child;
    }
    // The page body after the prelude, or "-" when no page was shown.
    std::string Body() const
    {
        if (shown.empty())
            return "-";
        const std::string prelude = Utf8(HelpTagSets);
        EXPECT_EQ(shown.back().page.substr(0, prelude.size()), prelude);
        // The start is capped at the page's length because substr throws beyond it. A page shorter
        // than the prelude then fails the expectation above instead of ending the test with an
        // exception.
        return shown.back().page.substr(std::min(prelude.size(), shown.back().page.size()));
    }

    std::unique_ptr<YControl> window;
};

// A usage part, as control classes add it.
class Knob : public YControl {
public:
    using YControl::YControl;
    void BuildHelpText(YElement& element) override
    {
        // The base class runs first, so the help text set on the control and the usage parts end
        // up in the same element.
        YControl::BuildHelpText(element);
        element.SetAttribute("control", YString("Drag to turn."));
        element.AddChild("controlitem")->value = YString("Wheel: fine steps");
    }
    bool HasOwnHelp(bool) override { return true; }
};

class TouredWindow : public YControl {
public:
    using YControl::YControl;
    // Zero is the lowest index that counts as a tour, since ShowHelpPopup tests for tour >= 0.
    int32_t GetTourIndex() override { return 0; }
    void StartTour(int32_t index) override { started.push_back(index); }
    std::vector<int32_t> started;
};

// Closes the pages here that list sub-controls; a page with just the control's own text comes
// without it.
const std::string Hint = "<p/><p><i><cgreen>" + Utf8(HelpHintText) + "</cgreen></i>";

}  // namespace

TEST_F(HelpPageOfTreeTest, AControlWithOwnTextShowsItAlone)
{
    YControl* knob = Child(window.get(), "knob", "Sets the gain.");
    ShowHelpPopup(knob, false);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].window, "window");
    EXPECT_EQ(Body(), "<p><s/>Sets the gain.");
    EXPECT_FALSE(shown[0].offerTour);
}

// Attachments come before children in the list. The second gain text is dropped by the search that
// ignores case, and a HelpRoot child contributes its contents but not its own text.
TEST_F(HelpPageOfTreeTest, SubControlHelpIsCollectedOnceFromVisibleListedControlsAndAttachments)
{
    YControlAttachment listed("Invert", YTextPainterPtr(), ItemSwitch::Plain, BoolBinding());
    listed.helpText = "Inverts.";
    YControlAttachment excluded("Scale", YTextPainterPtr(), ItemSwitch::Plain, BoolBinding());
    excluded.helpText = "Scales.";
    excluded.flags &= ~0x01u;  // not included in its owner's help
    window->GetControlAttachments().Add(&listed);
    window->GetControlAttachments().Add(&excluded);

    Child(window.get(), "a", "Sets the gain.");
    Child(window.get(), "b", "SETS THE GAIN.");  // the same text in other letter case
    Child(window.get(), "hidden", "Hidden.")->SetFlag(ControlFlag::Visible, false);
    Child(window.get(), "unlisted", "Unlisted.")->SetFlag(ControlFlag::ListedInParentHelp, false);
    YControl* group = Child(window.get(), "group", "The group's own text.");
    group->SetFlag(ControlFlag::HelpRoot, true);
    Child(group, "inner", "Inner.");
    YControl* closedGroup = Child(window.get(), "closed", "");
    closedGroup->SetFlag(ControlFlag::HelpRoot, true);
    // The recursion into this group returns at its first test, so "Never." is not reached.
    closedGroup->SetFlag(ControlFlag::ShowSubControlHelp, false);
    Child(closedGroup, "innerClosed", "Never.");

    ShowHelpPopup(window.get(), false);
    EXPECT_EQ(Body(), "<p><s/><left>Inverts.<p><s/><left>Sets the gain.<p><s/><left>Inner." + Hint);

    // A window that lists nothing of its own sub-controls shows only its own text.
    window->SetHelpText("The window.");
    window->SetFlag(ControlFlag::ShowSubControlHelp, false);
    ShowHelpPopup(window.get(), false);
    EXPECT_EQ(Body(), "<p><s/>The window.");
}

// The usage block has its heading in both cases. A text of the control's own adds the "Control
// meaning" block in front, with a <p/> between the two.
TEST_F(HelpPageOfTreeTest, UsageItemsGetHeadingsOnlyWhenThereIsMeaningToo)
{
    auto* knob = new Knob(window.get(), "knob");
    ShowHelpPopup(knob, false);
    const std::string usage =
        "<center invert=1 singleline=1><l2>General control usage</l2></center><tr><td><left>Drag to turn."
        "<li>Wheel: fine steps</li></td></tr>";
    EXPECT_EQ(Body(), usage);

    knob->SetHelpText("Sets the gain.");
    ShowHelpPopup(knob, false);
    EXPECT_EQ(Body(),
              "<center invert=1 singleline=1><l2>Control meaning</l2></center><left><p><s/>Sets the gain.<p/>" + usage);
}

TEST_F(HelpPageOfTreeTest, UseParentHelpAsksTheAncestorsUpToTheWindow)
{
    window->SetHelpText("The window.");
    YControl* panel = Child(window.get(), "panel", "");
    panel->SetFlag(ControlFlag::UseParentHelp, true);
    auto* knob = new Knob(panel, "knob");
    knob->SetHelpText("Knob text, replaced by the window's.");  // a text of its own turns UseParentHelp off
    // Has to follow SetHelpText, which has just cleared the flag.
    knob->SetFlag(ControlFlag::UseParentHelp, true);
    ShowHelpPopup(knob, false);
    // The window's "info" replaces the knob's; the knob's usage items stay.
    const std::string body = Body();
    EXPECT_NE(body.find("<p><s/>The window.<p/>"), std::string::npos) << body;
    EXPECT_NE(body.find("<li>Wheel: fine steps</li>"), std::string::npos) << body;
    EXPECT_EQ(body.find("Knob text"), std::string::npos) << body;
}

TEST_F(HelpPageOfTreeTest, TheSorryPageComesOnlyFromAHelpButton)
{
    YControl* plain = Child(window.get(), "plain", "");
    ShowHelpPopup(plain, false);  // F1, Ctrl+H, the context menu
    window->ShowHelp(false);
    EXPECT_TRUE(shown.empty());

    window->HandleHelpKey();  // the caption's Help button
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].page, "Sorry, no help is defined for this control.");
    EXPECT_FALSE(shown[0].offerTour);

    // In documentation mode without Ctrl, Alt and Shift (no native window: no modifiers) the
    // Help button still shows the help popup.
    DocumentationMode = 1;
    window->HandleHelpKey();
    // Put back before the assertion below, which leaves the test on failure and would let the
    // global mode leak into later tests.
    DocumentationMode = 0;
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].page, "Sorry, no help is defined for this control.");

    // With help, the Help button shows it.
    plain->SetHelpText("Plain.");
    window->HandleHelpKey();
    EXPECT_EQ(Body(), "<p><s/><left>Plain." + Hint);
}

TEST_F(HelpPageOfTreeTest, ATourIsOfferedOnlyByAWindowThatHasOne)
{
    TouredWindow toured(nullptr, "main");
    toured.SetHelpText("Main.");
    nextAnswer = HelpWindowAnswer::StartTour;
    ShowHelpPopup(&toured, false);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].offerTour);
    EXPECT_EQ(toured.started, std::vector<int32_t>{0});

    // The preset answer is still StartTour, but no tour is offered for this window.
    window->SetHelpText("Plain window.");
    ShowHelpPopup(window.get(), false);
    EXPECT_FALSE(shown.back().offerTour);
}
