/*
 * Drives YCheckBox and YRadioGroup through their public calls and checks the state, the repaints,
 * the change events and the context menu after each step. The fixture builds boxes in a test
 * window, with a box subclass counting Invalidate and Actualise and one shared receiver counting
 * the change events of every box NewBox makes. Messages go straight into OnMessage, so the
 * window's routing takes no part. Counters run on through a test, so loops either zero the event
 * count or compare with a repaint count taken just before the step. The right-click setting and
 * the dialog bindings are global, so whatever a test changes there has to be put back.
 */
#include "controls/standard/YCheckBox.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/ClickRulesTestCases.h"
#include "controls/ControlDialogs.h"
#include "controls/ControlInternals.h"
#include "controls/RoutingTestHelpers.h"
#include "controls/lists/PopupList.h"
#include "controls/standard/StandardControlsTestHelpers.h"
#include "core/YException.h"
#include "graphics/drawing/RecordingDrawer.h"
#include "graphics/text/StmlDocument.h"
#include "graphics/text/StmlElements.h"
#include "gui/GuiSettings.h"
#include "gui/VirtualKeys.h"
#include "text/YElement.h"
#include "text/YVariant.h"

namespace {

using standardtest::StandardControlTest;

constexpr int32_t Enter = 13;
constexpr int32_t Space = 32;

// A box that counts its repaints and Actualise calls.
class CountedBox : public YCheckBox {
public:
    using YCheckBox::YCheckBox;
    // Counts requests to repaint, not paints: two calls before the window draws count as two. The
    // base call keeps the box's normal behaviour.
    void Invalidate() override
    {
        ++repaints;
        YCheckBox::Invalidate();
    }
    void Actualise() override
    {
        ++actualised;
        YCheckBox::Actualise();
    }
    int32_t repaints = 0;
    int32_t actualised = 0;
};

// Connected to OnChangeEvent. Boxes in one test share a single receiver, so its count also shows
// when a box that was not operated wrongly runs its event.
struct Changes : YEventReceiver {
    void On(ControlEventArgs&) { ++count; }
    int32_t count = 0;
};

class CheckBoxTest : public StandardControlTest {
protected:
    void TearDown() override
    {
        // RightClickDefault is a global that the matrix test leaves at its last case's value;
        // without this line later tests would get the menu where they expect the reset, or the
        // reverse.
        RightClickDefault = false;
        StandardControlTest::TearDown();
    }
    // A 60 x 20 box at the window's origin whose on-change events are counted.
    CountedBox* NewBox(const YBinding<int8_t>& binding = YBinding<int8_t>(), uint8_t flags = 0)
    {
        auto* box = new CountedBox(window.get(), YString("box"), MakeTextPainter("Loop", TextLayout::SingleLineVCenter),
                                   binding);
        // Flags are set after construction, so the constructor's limiting of the state does not
        // depend on them: a plain box can start at 2.
        box->BoxFlags = flags;
        box->SetSize(YPoint{60, 20});
        // The corners of the area are inclusive: 0 to 59 gives 60 columns and 0 to 19 gives 20
        // rows, matching the size above.
        box->SetVisibleArea(YRect{0, 0, 59, 19});
        box->SetFlag(ControlFlag::Visible, true);
        box->OnChangeEvent.Connect(&changes, &Changes::On);
        return box;
    }
    // Returns the box's own answer, 1 for a handled message. The box sits at the window's origin,
    // so window coordinates are box coordinates here.
    int32_t Send(YCheckBox& box, int32_t type, int32_t x = 5, int32_t y = 5, uint8_t keyState = 0, int32_t key = 0)
    {
        ControlMessage message = MakeControlMessage(window.get(), type, x, y, keyState, key);
        return box.OnMessage(message);
    }
    // Null when no popup is open and also when the open popup is not a PopupMenu; the matrix test
    // relies on the second case to get rid of a menu.
    PopupMenu* OpenMenu() { return dynamic_cast<PopupMenu*>(module->popupWindow); }
    // Without an open menu the list is empty, so comparing it with the expected ids also fails
    // when the menu did not open.
    std::vector<int64_t> MenuIds()
    {
        std::vector<int64_t> ids;
        if (PopupMenu* menu = OpenMenu())
            for (int32_t i = 0; i < menu->GetItems()->GetCount(); ++i)
                ids.push_back(menu->GetItems()->At(i)->id);
        return ids;
    }
    // The name of the standard icon each row's document shows, in menu order ("" for none).
    std::vector<std::string> MenuIcons()
    {
        std::vector<std::string> icons;
        if (PopupMenu* menu = OpenMenu())
            for (int32_t i = 0; i < menu->GetItems()->GetCount(); ++i) {
                // A row's painter may have no document; such a row still adds an empty string,
                // which keeps the names in step with the rows.
                const YStmlDocument* document = menu->GetItems()->At(i)->painter->document.get();
                const char* name = document != nullptr ? StdIconName(IconOf(*document)) : nullptr;
                icons.push_back(name != nullptr ? name : "");
            }
        return icons;
    }
    // The first standard icon an image of the document shows.
    static StdIcon IconOf(const StmlElement& element)
    {
        // Searches depth first. A paragraph's own segments are tried before anything nested, and
        // sourceNumber is read as an icon only when the image's source kind says it is one.
        if (const auto* paragraph = dynamic_cast<const StmlParagraph*>(&element))
            for (const StmlSegment& segment : paragraph->segments)
                if (const auto* image = dynamic_cast<const StmlImage*>(segment.element.get());
                    image != nullptr && image->sourceKind == StmlImage::StdIconSource)
                    return FromStyleNumber<StdIcon>(int32_t(image->sourceNumber));
        // Blocks and table rows keep their children under different members, so both are gathered
        // into one list and searched the same way. Any other element leaves the list empty, which
        // ends the recursion with NoIcon.
        std::vector<const StmlElement*> inside;
        if (const auto* block = dynamic_cast<const StmlBlock*>(&element))
            for (const auto& child : block->children)
                inside.push_back(child.get());
        if (const auto* row = dynamic_cast<const StmlTableRow*>(&element))
            for (const auto& cell : row->cells)
                inside.push_back(cell.get());
        for (const StmlElement* part : inside)
            if (const StdIcon icon = IconOf(*part); icon != StdIcon::NoIcon)
                return icon;
        return StdIcon::NoIcon;
    }
    Changes changes;
};

}  // namespace

TEST_F(CheckBoxTest, ConstructionSetsTheCheckBoxDefaults)
{
    CountedBox* box = NewBox();
    EXPECT_EQ(box->Kind(), ControlKind::CheckBox);
    EXPECT_EQ(box->GetLayoutRatio().y, 0);
    EXPECT_TRUE(box->TestFlag(ControlFlag::ShowsHoverState));
    EXPECT_FALSE(box->TestFlag(ControlFlag::UpperCaseText));
    EXPECT_EQ(box->ContentAlpha, 180);
    EXPECT_EQ(box->Group, nullptr);
    EXPECT_EQ(box->BoxFlags, 0);
    StyleCursor* cursor = nullptr;
    EXPECT_EQ(box->GetCursorAt(YPoint{1, 1}, cursor), StdCursor::Link);
}

// Construction limits the state in the storage in use and takes it as the default.
TEST_F(CheckBoxTest, ConstructionLimitsTheStateAndTakesItAsTheDefault)
{
    // Both ends of the limit are tried on both kinds of storage. Negative values become 1, not 0:
    // -5 and -128 both give a checked box, while 7 drops to 2.
    struct Case {
        bool outside;  // bound to a byte, else a stored value
        int8_t given;
        int8_t state;
    } cases[] = {{false, -5, 1}, {false, 7, 2}, {false, 0, 0}, {false, 2, 2},
                 {true, -5, 1},  {true, 7, 2},  {true, 1, 1},  {true, -128, 1}};
    for (const Case& c : cases) {
        // Declared before the box so that it is destroyed after it; the bound box keeps a pointer
        // to this byte for its whole life.
        int8_t byte = c.given;
        YCheckBox box(window.get(), YString("b"), YTextPainterPtr(),
                      c.outside ? YBinding<int8_t>::To(byte) : YBinding<int8_t>(c.given));
        EXPECT_EQ(box.GetState(), c.state) << int(c.given);
        EXPECT_EQ(box.DefaultState, c.state) << int(c.given);
        EXPECT_EQ(box.UsesOwnStorage(), !c.outside);
        if (c.outside) {
            EXPECT_EQ(byte, c.state) << "the owner's byte is limited too";
            EXPECT_EQ(box.GetStateStorage(), &byte);
        }
    }
    YCheckBox own(window.get(), YString("o"), YTextPainterPtr(), YBinding<int8_t>());
    EXPECT_EQ(own.GetState(), 0) << "a box's own storage starts at 0";
    EXPECT_EQ(own.DefaultState, 0);
}

TEST_F(CheckBoxTest, TogglesStepThroughTheStatesAndAlwaysRunTheChange)
{
    // A plain box goes from any non-zero state to 0, so 2 and 7 both give 0. A three-state box
    // steps up by one and wraps after 2: from -2 it passes through -1, 0 and 1.
    struct Case {
        uint8_t flags;
        int8_t start;
        std::vector<int8_t> steps;
    } cases[] = {
        {0, 0, {1, 0}}, {YCheckBox::ThreeState, 0, {1, 2, 0}},   {0, 2, {0}},
        {0, 7, {0, 1}}, {YCheckBox::ThreeState, -2, {-1, 0, 1}},
    };
    for (const Case& c : cases) {
        CountedBox* box = NewBox(YBinding<int8_t>(), c.flags);
        // The start value goes in through SetState because the constructor would limit it: 7 would
        // arrive as 2 and -2 as 1.
        box->SetState(YBinding<int8_t>(c.start));
        changes.count = 0;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            // SetState has already repainted the box when the start value differed from 0, so each
            // step is measured from the count just before it.
            const int32_t repaints = box->repaints;
            box->Toggle();
            EXPECT_EQ(box->GetState(), c.steps[i]) << int(c.start) << " step " << i;
            EXPECT_EQ(box->repaints, repaints + 1);
        }
        EXPECT_EQ(changes.count, int32_t(c.steps.size()));
        delete box;
    }
}

TEST_F(CheckBoxTest, SetStateBindsStoresAndReturnsToTheOwnStorageWithoutEvents)
{
    // The own storage holds 1 from here on. While the box is bound elsewhere, values go to the
    // outside byte and this 1 stays untouched, which the return to the own storage shows below.
    CountedBox* box = NewBox(YBinding<int8_t>(1));
    int8_t outside = 2;
    box->SetState(YBinding<int8_t>::To(outside));
    EXPECT_EQ(box->GetStateStorage(), &outside);
    EXPECT_EQ(box->GetState(), 2);
    EXPECT_EQ(box->repaints, 1);
    box->SetState(YBinding<int8_t>::To(outside));
    EXPECT_EQ(box->repaints, 1) << "already bound there";

    box->SetState(YBinding<int8_t>(7));
    EXPECT_EQ(outside, 7) << "stored into the storage in use, unlimited";
    EXPECT_EQ(box->repaints, 2);
    box->SetState(YBinding<int8_t>(7));
    EXPECT_EQ(box->repaints, 2) << "the same value again";

    // An empty binding means the own storage, not the value 0. The box is not deleted in this test
    // and so outlives the local byte; going back here also keeps it from pointing at a dead
    // variable.
    box->SetState(YBinding<int8_t>());
    EXPECT_TRUE(box->UsesOwnStorage());
    EXPECT_EQ(box->GetState(), 1) << "the own storage's value is the state again";
    EXPECT_EQ(box->repaints, 3);
    box->SetState(YBinding<int8_t>());
    EXPECT_EQ(box->repaints, 3);
    EXPECT_EQ(changes.count, 0) << "changes by code run no event";
}

TEST_F(CheckBoxTest, PropertiesSetFlagsTheDefaultAndTheStoredState)
{
    // The box starts with state 0, default 0 and no flags, so each value checked below must come
    // from the node.
    CountedBox* box = NewBox();
    YElement node(YString("checkbox"));
    node.SetAttribute("threestate", 1);
    node.SetAttribute("default", YString("2"));
    node.SetAttribute("check", YString("7"));
    // Any non-zero number turns the flag on, a negative one included. No group is involved, so
    // IsRadioButton can be true only through this flag.
    node.SetAttribute("radiobutton", YString("-1"));
    box->LoadProperties(node);
    EXPECT_EQ(box->BoxFlags, YCheckBox::ThreeState | YCheckBox::RadioButtonLook);
    EXPECT_EQ(box->DefaultState, 2);
    EXPECT_EQ(box->GetState(), 7) << "\"check\" is stored unlimited";
    EXPECT_TRUE(box->IsRadioButton());
    EXPECT_EQ(changes.count, 0);

    // A present 0 clears its bit while an absent attribute leaves its bit alone: the flags go from
    // 3 to 1, losing ThreeState and keeping RadioButtonLook.
    YElement off(YString("checkbox"));
    off.SetAttribute("threestate", 0);
    off.SetAttribute("check", YString("-5"));
    box->LoadProperties(off);
    EXPECT_EQ(box->BoxFlags, YCheckBox::RadioButtonLook);
    EXPECT_EQ(box->GetState(), -5);
    EXPECT_EQ(box->DefaultState, 2) << "absent attributes leave the defaults";
}

// Three boxes in one group, the first checked.
TEST_F(CheckBoxTest, AGroupChecksOneMemberAndKeepsItChecked)
{
    // The group is a local and goes before its boxes, which stay with the window; its destructor
    // then clears their Group pointers.
    YRadioGroup group;
    CountedBox* boxes[3];
    for (int8_t i = 0; i < 3; ++i) {
        // Only the first box starts at 1, so adding it makes it the current member; the other two
        // are already 0.
        boxes[i] = NewBox(YBinding<int8_t>(int8_t(i == 0 ? 1 : 0)));
        group.Add(boxes[i]);
    }
    EXPECT_EQ(group.GetCurrent(), boxes[0]);
    EXPECT_TRUE(boxes[2]->IsRadioButton());

    // The toggle takes this box from 0 to 1, then the group update writes 0 to the first box and
    // repaints it. The count of 1 shows that the box unchecked by the group runs no event.
    boxes[2]->Toggle();
    EXPECT_EQ(boxes[0]->GetState(), 0);
    EXPECT_EQ(boxes[1]->GetState(), 0);
    EXPECT_EQ(boxes[2]->GetState(), 1);
    EXPECT_EQ(group.GetCurrent(), boxes[2]);
    EXPECT_EQ(boxes[0]->repaints, 1) << "the unchecked member repaints";
    EXPECT_EQ(boxes[1]->repaints, 0) << "an unchanged member does not";
    EXPECT_EQ(changes.count, 1);

    // The toggle first stores 0, then the group update checks the box again. The event follows
    // that update, so a listener reads 1 both before and after such a click.
    boxes[2]->Toggle();
    EXPECT_EQ(boxes[2]->GetState(), 1) << "a radio button cannot be switched off";
    EXPECT_EQ(changes.count, 2) << "the toggle still runs the change";

    boxes[1]->SetState(YBinding<int8_t>(2));
    EXPECT_EQ(boxes[1]->GetState(), 1) << "the group update checks the box whatever its new state";
    EXPECT_EQ(boxes[2]->GetState(), 0);
    EXPECT_EQ(group.GetCurrent(), boxes[1]);
}

TEST_F(CheckBoxTest, AddingACheckedBoxToAGroupWithACurrentMemberUnchecksItQuietly)
{
    YRadioGroup group;
    // Both boxes are constructed at 1, which alone they may be; the conflict arises only when the
    // second joins a group that already has a current member.
    CountedBox* first = NewBox(YBinding<int8_t>(1));
    CountedBox* later = NewBox(YBinding<int8_t>(1));
    group.Add(first);
    group.Add(later);
    EXPECT_EQ(later->GetState(), 0);
    EXPECT_EQ(later->repaints, 0);
    EXPECT_EQ(later->Group, &group);
    EXPECT_EQ(group.GetCurrent(), first);
    EXPECT_EQ(group.GetCount(), 2);
    EXPECT_EQ(changes.count, 0);

    // A group may have no current member. It gets one when a box with a non-zero state is added or
    // a member's state changes.
    YRadioGroup empty;
    CountedBox* unchecked = NewBox(YBinding<int8_t>(0));
    empty.Add(unchecked);
    EXPECT_EQ(empty.GetCurrent(), nullptr) << "an unchecked box does not become current";
}

// The right click's modifiers against "RightClickDefault": the menu or the reset.
TEST_F(CheckBoxTest, TheRightClickMatrixOpensTheMenuOrResets)
{
    for (const clickrulestest::RightClickCase& c : clickrulestest::RightClickCases) {
        SCOPED_TRACE(c.Label());
        RightClickDefault = c.setting;
        const bool menu = !c.resets;
        // Constructed at 0 and then set to 1, so the state differs from the default. With the two
        // equal, a reset would do nothing and could not be told from a click that was ignored.
        CountedBox* box = NewBox(YBinding<int8_t>(0));
        box->SetState(YBinding<int8_t>(1));
        changes.count = 0;
        EXPECT_EQ(Send(*box, MessageRightUp, 5, 5, c.keys), 1);
        EXPECT_EQ(OpenMenu() != nullptr, menu);
        EXPECT_EQ(box->GetState(), menu ? 1 : 0);
        EXPECT_EQ(changes.count, menu ? 0 : 1);
        EXPECT_EQ(box->actualised, menu ? 0 : 1);
        // Opening another popup replaces the menu. If it stayed open, the next case would find it
        // and a click that resets would seem to have opened a menu.
        if (OpenMenu() != nullptr)
            MakeCurrentPopup(*new PopupList(window.get(), YString("other")));  // the open menu goes
        delete box;
    }
}

TEST_F(CheckBoxTest, AResetToAnEqualDefaultRunsNothing)
{
    // The constructor takes 1 as the default too, so state and default are equal. With the setting
    // off, Ctrl and a right click choose the reset, which then ends before any repaint, event or
    // Actualise.
    CountedBox* box = NewBox(YBinding<int8_t>(1));
    Send(*box, MessageRightUp, 5, 5, keystate::Ctrl);
    EXPECT_EQ(box->GetState(), 1);
    EXPECT_EQ(changes.count, 0);
    EXPECT_EQ(box->actualised, 0);
    EXPECT_EQ(box->repaints, 0);
}

TEST_F(CheckBoxTest, TheContextMenuOffersHelpOnlyWithAHelpText)
{
    CountedBox* box = NewBox(YBinding<int8_t>(0));
    box->ShowContextMenu();
    ASSERT_NE(OpenMenu(), nullptr);
    EXPECT_EQ(OpenMenu()->GetId(), YString("Menu"));
    EXPECT_EQ(MenuIds(), (std::vector<int64_t>{1}));
    EXPECT_EQ(MenuIcons(), (std::vector<std::string>{"reset"}));

    box->SetHelpText(YString("Loops the sample."));
    // Showing the menu again replaces the open one with a menu built from the box as it is now, so
    // the help row appears.
    box->ShowContextMenu();
    EXPECT_EQ(MenuIds(), (std::vector<int64_t>{1, 2}));
    EXPECT_EQ(MenuIcons(), (std::vector<std::string>{"reset", "help"}));

    // "Default value" resets; other commands do nothing.
    box->SetState(YBinding<int8_t>(1));
    // The menu's choice event is run directly, as picking a row would do. 7 is no command of the
    // box and must leave the state at 1; 1 is DefaultValueCommand and brings back the default 0.
    PopupChoiceArgs choice;
    choice.value = 7;
    OpenMenu()->choiceEvent.ExecuteImmediately(choice);
    EXPECT_EQ(box->GetState(), 1);
    choice.value = 1;
    OpenMenu()->choiceEvent.ExecuteImmediately(choice);
    EXPECT_EQ(box->GetState(), 0);
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(box->actualised, 1);
}

// The menu's "Help" shows the box's help text in the help window.
TEST_F(CheckBoxTest, TheHelpCommandShowsTheBoxsHelp)
{
    // Static so that the lambda below can write to it without a capture. It keeps its value
    // between runs of the test in one process, hence the clearing on the next line.
    static YString shownPage;
    shownPage = YString();
    const ControlDialogs saved = GetControlDialogs();
    ControlDialogs recording = saved;
    recording.showHelpWindow = [](YControl*, const YString&, const YString& page, bool) {
        shownPage = page;
        return HelpWindowAnswer::Closed;
    };
    BindControlDialogs(recording);
    CountedBox* box = NewBox(YBinding<int8_t>(0));
    box->SetHelpText(YString("Loops the sample."));
    box->OnMenuCommand(YCheckBox::HelpCommand);
    BindControlDialogs(saved);
    // Find gives -1 when the text is absent. The page is searched and not compared whole, so
    // markup around the help text does not matter.
    EXPECT_NE(shownPage.Find(YString("Loops the sample.")), -1) << shownPage.ToUTF8StdString();
    EXPECT_EQ(box->GetState(), 0);
    EXPECT_EQ(changes.count, 0);
}

TEST_F(CheckBoxTest, MessagesToggleOnThePressAndOnEnter)
{
    CountedBox* box = NewBox(YBinding<int8_t>(0));
    EXPECT_EQ(Send(*box, MessageLeftDown, 5, 5, keystate::LeftButton), 1);
    EXPECT_EQ(box->GetState(), 1) << "the press toggles";
    Send(*box, MessageLeftUp, 5, 5);
    EXPECT_EQ(box->GetState(), 1) << "the release does not";

    // A double click: press, release, double click, release: one toggle for the two presses.
    Send(*box, MessageLeftDown, 5, 5, keystate::LeftButton);
    Send(*box, MessageLeftUp, 5, 5);
    // The second press of a double click arrives as its own message type, not as a left press. The
    // box went from 1 to 0 on the first press and must stay there.
    Send(*box, MessageLeftDoubleClick, 5, 5, keystate::LeftButton);
    Send(*box, MessageLeftUp, 5, 5);
    EXPECT_EQ(box->GetState(), 0);

    // x = 80 lies beyond the 60 pixel width. The box still answers 1, so the return value alone
    // does not tell whether it toggled.
    EXPECT_EQ(Send(*box, MessageLeftDown, 80, 5, keystate::LeftButton), 1) << "handled off the box";
    EXPECT_EQ(box->GetState(), 0) << "but no toggle";

    EXPECT_EQ(Send(*box, MessageKeyDown, 0, 0, 0, Enter), 1);
    EXPECT_EQ(box->GetState(), 1);
    EXPECT_EQ(Send(*box, MessageKeyUp, 0, 0, 0, Enter), 1);
    EXPECT_EQ(box->GetState(), 1);
    Send(*box, MessageKeyDown, 0, 0, 0, Space);
    EXPECT_EQ(box->GetState(), 1) << "Space does not toggle";
    // The three changes are the first press, the first press of the double click and Enter down.
    EXPECT_EQ(changes.count, 3);
}

TEST_F(CheckBoxTest, ARoundBoxTogglesOnlyInsideItsCircle)
{
    CountedBox* box = NewBox(YBinding<int8_t>(0));
    // Made square so that the circle fills the box. Its centre is near (10, 10) with a radius of
    // about 10; the point (1, 1) is some 12.7 away, inside the rectangle but outside the circle.
    box->SetSize(YPoint{20, 20});
    box->SetVisibleArea(YRect{0, 0, 19, 19});
    box->SetFlag(ControlFlag::Round, true);
    Send(*box, MessageLeftDown, 1, 1, keystate::LeftButton);
    EXPECT_EQ(box->GetState(), 0) << "a corner is outside the circle";
    Send(*box, MessageLeftDown, 10, 10, keystate::LeftButton);
    EXPECT_EQ(box->GetState(), 1);
}

TEST_F(CheckBoxTest, TheWindowStateKeepsTheCheckAsAnInteger)
{
    CountedBox* box = NewBox(YBinding<int8_t>(1), YCheckBox::ThreeState);
    // Moves the state from 1 to 2 while the default stays 1, so the saved value cannot be mistaken
    // for the default.
    box->Toggle();
    YElement saved(YString("box"));
    EXPECT_TRUE(box->SaveWindowState(saved));
    // GetAttribute below takes no name: it reads the attribute this lookup found, so the lookup
    // has to come first.
    ASSERT_TRUE(saved.HasAttribute(YKey("check")));
    EXPECT_EQ(saved.GetAttribute().GetKind(), VariantKind::Int32);
    EXPECT_EQ(saved.GetAttribute().ToInt(), 2);

    changes.count = 0;
    const int32_t repaints = box->repaints;
    // Only the low byte is kept and read as signed: 300 is 256 + 44 and gives 44, and -1 stays -1.
    // Without the attribute the state becomes the default, 1.
    struct Case {
        const char* check;  // null: absent
        int8_t state;
    } cases[] = {{"0", 0}, {nullptr, 1}, {"300", 44}, {"-1", -1}};
    for (const Case& c : cases) {
        YElement node(YString("box"));
        if (c.check != nullptr)
            node.SetAttribute("check", YString::FromLatin1(c.check));
        box->LoadWindowState(node);
        EXPECT_EQ(box->GetState(), c.state) << (c.check ? c.check : "absent");
    }
    // The last case left -1, so this is a real change and causes the one repaint counted below;
    // the loads before it and the reset after it add none.
    box->SetState(YBinding<int8_t>(2));
    box->NotifyStateLoaded();
    EXPECT_EQ(box->GetState(), 1) << "the reset takes the default";
    EXPECT_EQ(box->repaints, repaints + 1) << "only SetState repainted";
    EXPECT_EQ(changes.count, 0);
}

TEST_F(CheckBoxTest, StateImagesAreOptionalAndOtherStatesThrow)
{
    CountedBox* box = NewBox();
    for (int32_t s = 0; s < 3; ++s)
        EXPECT_EQ(box->GetStateImage(s), nullptr);
    const YTextPainterPtr image = MakeTextPainter("X", TextLayout::SingleLineVCenter);
    box->SetStateImage(2, image);
    ASSERT_NE(box->GetStateImage(2), nullptr);
    EXPECT_EQ(box->GetStateImage(2)->GetText(), YString("X"));
    EXPECT_EQ(box->GetStateImage(1), nullptr);
    box->SetStateImage(2, YTextPainterPtr());
    EXPECT_EQ(box->GetStateImage(2), nullptr) << "an empty content clears it";
    // There are images only for 0 to 2. Setting one for another state is silently ignored, while
    // asking for one throws, as the loop below checks.
    box->SetStateImage(5, image);  // ignored
    for (int32_t s : {3, -1, 127}) {
        try {
            box->GetStateImage(s);
            ADD_FAILURE() << s << " did not throw";
        } catch (const YException& e) {
            EXPECT_EQ(e.message, YString("Invalid checkbox state to get image to."));
            EXPECT_EQ(e.code, 0);
        }
    }
}

// A group destroyed before its boxes leaves them plain check boxes, and a box destroyed before
// its group leaves the group.
TEST_F(CheckBoxTest, AGroupAndItsBoxesForgetEachOtherWhenEitherGoes)
{
    // Plain pointers kept outside the inner scope: the boxes belong to the window and live on when
    // the group is destroyed at the closing brace.
    CountedBox* boxes[3];
    {
        YRadioGroup group;
        for (int8_t i = 0; i < 3; ++i) {
            boxes[i] = NewBox(YBinding<int8_t>(int8_t(i == 0 ? 1 : 0)));
            group.Add(boxes[i]);
        }
    }
    RecordingDrawer drawer;
    for (CountedBox* box : boxes) {
        EXPECT_EQ(box->Group, nullptr);
        EXPECT_FALSE(box->IsRadioButton());
        const int8_t before = box->GetState();
        box->Toggle();
        EXPECT_EQ(box->GetState(), before == 0 ? 1 : 0) << "toggles as a plain box";
        box->Toggle();
        EXPECT_EQ(box->GetState(), before) << "and back off: no group checks it again";
        // Flips the state away from the default so that the reset has something to undo. The first
        // box was constructed at 1 and the others at 0, so each default equals the value in
        // before.
        box->SetState(YBinding<int8_t>(int8_t(1 - before)));
        Send(*box, MessageRightUp, 5, 5, keystate::Ctrl);
        EXPECT_EQ(box->GetState(), before) << "the reset";
        // Painting asks for the radio look, which depends on Group, so it must work once the group
        // is gone.
        box->PaintBackground(drawer);
        box->Paint(drawer);
    }

    YRadioGroup group;
    for (CountedBox* box : boxes)
        group.Add(box);
    group.Clear();
    EXPECT_EQ(group.GetCount(), 0);
    for (CountedBox* box : boxes)
        EXPECT_EQ(box->Group, nullptr);

    YRadioGroup kept;
    kept.Add(boxes[0]);
    kept.Add(boxes[1]);
    kept.Add(boxes[2]);
    // Makes this box the current member, so deleting it has to clear both its entry in the list
    // and the current pointer.
    boxes[1]->Toggle();
    EXPECT_EQ(kept.GetCurrent(), boxes[1]);
    delete boxes[1];
    EXPECT_EQ(kept.GetCount(), 2);
    EXPECT_EQ(kept.GetCurrent(), nullptr);
    // The group update writes to every remaining member. An entry left behind for the deleted box
    // would make it write to freed memory.
    boxes[2]->Toggle();  // updates the two that are left
    EXPECT_EQ(boxes[2]->GetState(), 1);
    EXPECT_EQ(boxes[0]->GetState(), 0);

    // A box moved to another group leaves the first, so its destruction reaches both.
    auto other = std::make_unique<YRadioGroup>();
    other->Add(boxes[2]);
    EXPECT_EQ(kept.GetCount(), 1);
    EXPECT_EQ(boxes[2]->Group, other.get());
    delete boxes[2];
    EXPECT_EQ(other->GetCount(), 0);
    // This box never left the first group, so its toggle still updates that group and makes it the
    // current member again.
    boxes[0]->Toggle();
    EXPECT_EQ(kept.GetCurrent(), boxes[0]);
}
