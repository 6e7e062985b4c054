/*
 * Drives a combo-edit in a test window with key, click and activation messages, then compares its
 * text, cursor, selection and event counts. Opening the list, choosing a row and closing it finish
 * in queued work, so the tests call Pump between an action and the checks that depend on it. The
 * fixture holds two counters, one for the edit's on-change events and one for the list's closings,
 * which its helpers connect. The list does not exist before the first opening, so the helpers test
 * for null before using it.
 */
#include "controls/standard/YComboEdit.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "controls/RoutingTestHelpers.h"
#include "controls/lists/ListBoxTestHelpers.h"
#include "controls/registry/ControlTreeTestHelpers.h"
#include "controls/standard/StandardControlsTestHelpers.h"
#include "controls/layouts/LineLayouts.h"
#include "controls/layouts/YLineLayouts.h"
#include "controls/standard/YButton.h"
#include "core/YException.h"
#include "gui/VirtualKeys.h"
#include "text/YElement.h"

namespace {

// Ignores the event's arguments, so it proves how often an event arrived and nothing about its
// content.
struct Heard : YEventReceiver {
    void On(ControlEventArgs&) { ++count; }
    int32_t count = 0;
};

class ComboEditTest : public standardtest::StandardControlTest {
protected:
    void SetUp() override
    {
        StandardControlTest::SetUp();
        // A fixed monitor keeps placement predictable: the pointer position 300, 400 used below
        // lies well inside it.
        listtest::UseOneMonitor(Display(), 1920, 1080);
    }
    // A combo-edit of the text and rows filling the shown window.
    YComboEdit* Shown(const char16_t* text, std::vector<YString> rows = {YString("Alpha"), YString("Beta")})
    {
        auto* combo = new YComboEdit(window.get(), YString("combo"), YString(text));
        combo->SetItems(rows);
        window->SetClientControl(combo);
        window->ShowWindow();
        Pump();
        controltree::LayOut(*window, 400, 300);
        // Connected after the rows are set and the queue is pumped, so the counter sees only what
        // a test does afterwards.
        combo->OnChangeEvent.Connect(&changes, &Heard::On);
        return combo;
    }
    // Hands the message straight to the control, without routing, and returns the handler's
    // result, which the tests compare with 1 for a key that was taken.
    int32_t Key(YControl& control, int32_t type, int32_t key)
    {
        ControlMessage message = MakeControlMessage(control.GetWindow(), type, 0, 0, 0, key);
        return control.OnMessage(message);
    }
    // Opens the list (its closings counted from its first opening on).
    YComboList& Open(YComboEdit& combo)
    {
        // Must be read before OpenList, which creates the list. The closing counter is thus
        // connected once per list, not once per opening.
        const bool first = combo.GetList() == nullptr;
        combo.OpenList();
        Pump();
        if (first && combo.GetList() != nullptr)
            combo.GetList()->ClosedEvent.Connect(&closings, &Heard::On);
        return *combo.GetList();
    }
    // Opens the list and chooses the row by the keyboard, as a user does: the keys routed
    // through the list's window.
    void Pick(YComboEdit& combo, int32_t row)
    {
        YComboList& list = Open(combo);
        // Starts from row 0 whatever was selected before, so the number of Down keys equals the
        // row: row 1 takes one Down, row 0 takes none.
        list.SelectItem(0, false);
        for (int32_t i = 0; i < row; ++i)
            RouteControlMessage(&list, MessageKeyDown, 0, 0, 0, vk::Down);
        EXPECT_EQ(list.GetCurrentIndex(), row);
        RouteControlMessage(&list, MessageKeyDown, 0, 0, 0, vk::Enter);
        // The chosen text reaches the edit during this pump, not while Enter is handled, so
        // checking the text earlier would still find the old one.
        Pump();
    }
    bool IsOpen(YComboEdit& combo) { return combo.GetList() != nullptr && system->IsWindowVisible(combo.GetList()); }

    Heard changes;
    Heard closings;
};

}  // namespace

TEST_F(ComboEditTest, TheMenuButtonIsDockedRightAndOpensTheListAtTheMouse)
{
    YComboEdit* combo = Shown(u"");
    ASSERT_NE(combo->MenuButton, nullptr);
    EXPECT_EQ(combo->MenuButton->GetId(), YString("Menu"));
    EXPECT_FALSE(combo->MenuButton->TestFlag(ControlFlag::tabstop));
    EXPECT_TRUE(combo->MenuButton->TestFlag(ControlFlag::UseParentHelp));
    auto* dock = dynamic_cast<YSideLayout*>(combo->MenuButton->GetOwnerLayout());
    ASSERT_NE(dock, nullptr);
    EXPECT_EQ(dock->side, SideRight);
    EXPECT_FALSE(IsOpen(*combo));

    EXPECT_EQ(combo->GetList(), nullptr) << "made at the first opening";

    // The expected corner comes from the pointer, not from the click's point, which is 1, 1 within
    // the button.
    Display().MovePointer({300, 400});
    combo->MenuButton->Click(YPoint{1, 1});
    Pump();
    ASSERT_TRUE(IsOpen(*combo));
    YComboList& list = *combo->GetList();
    EXPECT_EQ(list.GetOwner(), window.get());
    const YRect at = NativeRect(list);
    EXPECT_EQ((YPoint{at.x0, at.y0}), (YPoint{300, 400}));
    // -1 stands for no result: nothing has been chosen yet.
    EXPECT_EQ(list.chosenId, -1);
    ASSERT_EQ(list.GetCount(), 2);
    auto* row = dynamic_cast<ComboListItem*>(list.GetItems()->At(1));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->text, YString("Beta"));
    // The row stands at index 1 but has id 0, so the id is not the row's position.
    EXPECT_EQ(row->id, 0);
    EXPECT_EQ(row->GetSubmenu(), nullptr);
    // New texts while it exists become its rows.
    combo->SetItems({YString("48 <b>")});
    // The list object stays the same while its rows are exchanged, so the row pointer has to be
    // fetched again.
    ASSERT_EQ(list.GetCount(), 1);
    row = dynamic_cast<ComboListItem*>(list.GetItems()->At(0));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->painter.GetText(), YString("48 <b>")) << "plain text, not mark-up";
}

// A pick sets the text through SetText, whose comparison is exact: a change of case is a change.
TEST_F(ComboEditTest, APickReplacesTheTextAndAChangeOfCaseIsAChange)
{
    // The last field says whether SetText should see a difference. The third case picks the very
    // text the edit already holds.
    struct Case {
        const char16_t* before;
        const char16_t* item;
        bool changes;
    } cases[] = {{u"ABC", u"abc", true}, {u"\u00e9", u"\u00c9", true}, {u"abc", u"abc", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(YString(c.before).ToUTF8StdString());
        // The fixture's counters live through all the cases, so closings starts again from zero
        // for each one.
        closings.count = 0;
        YComboEdit* combo = Shown(c.before, {YString(u"other"), YString(c.item)});
        combo->Cursor = 1;
        combo->SetSelection(0, 1);
        Pick(*combo, 1);
        EXPECT_FALSE(IsOpen(*combo));
        EXPECT_EQ(combo->GetText(), YString(c.item));
        EXPECT_EQ(combo->Cursor, 1);
        // With a changed text SetText collapses the selection at the cursor: end -1, anchor 1.
        // With an equal text it returns at once, so the selection from 0 to 1 set above survives.
        EXPECT_EQ(combo->SelectionEnd, c.changes ? -1 : 1);
        EXPECT_EQ(combo->Anchor, c.changes ? 1 : 0);
        EXPECT_EQ(changes.count, 0) << "a pick posts no on-change";
        EXPECT_EQ(closings.count, 1);
        delete combo;
    }
    YComboEdit* combo = Shown(u"a longer text", {YString("ab")});
    // Position 9 is valid in the 13 characters of the old text but lies beyond the 2 of the new
    // one, which gives 2.
    combo->Cursor = 9;
    Pick(*combo, 0);
    EXPECT_EQ(combo->GetText(), YString("ab"));
    EXPECT_EQ(combo->Cursor, 2) << "clamped, not moved to the end";
}

TEST_F(ComboEditTest, EscapeCloseAndALossOfTheFocusLeaveTheTextAndCloseTheListOnce)
{
    YComboEdit* combo = Shown(u"kept");
    YComboList& list = Open(*combo);
    Key(list, MessageKeyDown, vk::Escape);
    Pump();
    // The opening and closing above only serve to create the list and reach its Close button.
    // Their closing was counted, so the counter is reset before the loop.
    closings.count = 0;
    // The Close button is found as the list's last child, so this test depends on the order in
    // which the list creates its children.
    auto* close = dynamic_cast<YButton*>(list.GetChildren()[list.GetChildren().GetCount() - 1]);
    ASSERT_NE(close, nullptr);
    const std::vector<std::function<void()>> ways = {
        [&] { Key(list, MessageKeyDown, vk::Escape); },
        [&] {
            close->Click(YPoint{1, 1});
        },
        [&] {
            // Imitates the list's window losing activation to the window that owns it.
            ControlMessage lost = MakeControlMessage(&list, MessageActivation);
            lost.activated = false;
            lost.otherWindow = window.get();
            list.OnMessage(lost);
        },
    };
    int32_t closed = 0;
    for (size_t way = 0; way < ways.size(); ++way) {
        SCOPED_TRACE(way);
        // Each opening follows an ended one: the list starts without a result every time.
        Open(*combo);
        ASSERT_TRUE(IsOpen(*combo));
        // A row is selected but not confirmed, so a way of closing that took the selection for a
        // choice would show in chosenId or the text.
        list.SelectItem(1, false);
        ways[way]();
        Pump();
        EXPECT_FALSE(IsOpen(*combo));
        EXPECT_EQ(list.chosenId, -1);
        // The expected total grows by one per way, so both a missing and a doubled closed event
        // fail here.
        EXPECT_EQ(closings.count, ++closed);
        EXPECT_EQ(combo->GetText(), YString("kept"));
    }
    EXPECT_EQ(changes.count, 0);
}

TEST_F(ComboEditTest, UpAndDownOpenTheListWithoutMovingTheCursorEvenInAMultiLineEdit)
{
    for (bool multiLine : {false, true}) {
        SCOPED_TRACE(multiLine);
        YComboEdit* combo = Shown(u"one\ntwo\nthree");
        if (multiLine) {
            combo->EditFlags |= YEdit::MultiLine;
            // The flag is set directly, so the line table has to be built by hand before keys can
            // use it.
            combo->LayoutText();
        }
        // Position 5 is the "w" of the second line, which leaves Up and Down a line to move to in
        // the multi-line case.
        combo->Cursor = 5;
        for (int32_t key : {vk::Down, vk::Up}) {
            EXPECT_EQ(Key(*combo, MessageKeyDown, key), 1);
            EXPECT_EQ(Key(*combo, MessageKeyUp, key), 1);
            Pump();
            EXPECT_TRUE(IsOpen(*combo));
            EXPECT_EQ(combo->Cursor, 5);
            // Closes the list again so that the next key finds it closed and has to open it
            // itself.
            Key(*combo->GetList(), MessageKeyDown, vk::Escape);
            Pump();
        }
        EXPECT_EQ(combo->GetText(), YString(u"one\ntwo\nthree"));
        // Other keys stay the edit's.
        Key(*combo, MessageKeyDown, vk::Home);
        // Home goes to the start of the cursor's line: 4, just after the first line feed, with
        // several lines, and 0 in a single-line edit.
        EXPECT_EQ(combo->Cursor, multiLine ? 4 : 0);
        delete combo;
    }
}

TEST_F(ComboEditTest, TheNodesItemsBecomeTheRowsAndAnItemWithoutTextIsRefused)
{
    auto* combo = new YComboEdit(window.get(), YString("combo"), YString());
    YElement node;
    // "item" and "ITEM" both count while "other" is passed over, and the escaped brackets arrive
    // as plain characters.
    controltree::LoadXml(node, "<comboedit text=\"x\"><items><item text=\"44100\"/><ITEM text=\"48 &lt;b&gt;\"/>"
                               "<other text=\"no\"/></items></comboedit>");
    combo->LoadProperties(node);
    EXPECT_EQ(combo->GetText(), YString("x"));
    EXPECT_EQ(combo->GetItems(), (std::vector<YString>{YString("44100"), YString("48 <b>")}));

    // Without "items" the node gets an empty one and the list is emptied.
    YElement bare;
    controltree::LoadXml(bare, "<comboedit/>");
    combo->LoadProperties(bare);
    EXPECT_NE(bare.FindSubItem(YString("items")), nullptr);
    EXPECT_TRUE(combo->GetItems().empty());

    YElement missing;
    controltree::LoadXml(missing, "<comboedit><items><item text=\"a\"/><item/></items></comboedit>");
    // Caught by hand so that the exception's message can be compared as well as its type.
    try {
        combo->LoadProperties(missing);
        ADD_FAILURE() << "an item without text was taken";
    } catch (const YException& e) {
        EXPECT_EQ(e.message, YString("Could not find required attribute (text)."));
    }
}

TEST_F(ComboEditTest, AnEmptyListOpensAndClosingItChangesNothing)
{
    YComboEdit* combo = Shown(u"same", {});
    combo->Cursor = 2;
    YComboList& list = Open(*combo);
    EXPECT_TRUE(IsOpen(*combo));
    EXPECT_EQ(list.GetCount(), 0);
    Key(list, MessageKeyDown, vk::Enter);
    Pump();
    EXPECT_TRUE(IsOpen(*combo)) << "nothing to choose";
    Key(list, MessageKeyDown, vk::Escape);
    Pump();
    EXPECT_FALSE(IsOpen(*combo));
    EXPECT_EQ(combo->GetText(), YString("same"));
    EXPECT_EQ(combo->Cursor, 2);
    EXPECT_EQ(changes.count, 0);
}

// The rows and the combo-edit may go while a closed event is still queued.
TEST_F(ComboEditTest, RowsReplacedOrTheEditDestroyedBeforeTheClosedEventRunsAreSafe)
{
    YComboEdit* combo = Shown(u"kept");
    Open(*combo).SelectItem(0, false);
    Key(*combo->GetList(), MessageKeyDown, vk::Enter);  // chosen; the closed event is queued
    // Swaps the rows between the choice and the delivery of its closed event.
    combo->SetItems({YString("new")});
    Pump();
    EXPECT_EQ(combo->GetText(), YString("kept")) << "the chosen row went with the old rows";

    Key(Open(*combo), MessageKeyDown, vk::Enter);
    delete combo;  // with its list closed and its closed event queued
    // Pumping is the check itself: the queued event now has to be dealt with although its
    // combo-edit is gone.
    Pump();
    combo = Shown(u"open");
    combo->OpenList();
    Pump();
    delete combo;  // with its list open
    Pump();
}

TEST_F(ComboEditTest, TheHelpKeepsTheEditsLinesAndAddsTheListsOwn)
{
    YComboEdit* combo = Shown(u"");
    YElement help(YString("help"));
    combo->BuildHelpText(help);
    EXPECT_EQ(help.GetAttributeText(YKey("controlname")), YString("Combo-edit"));
    EXPECT_EQ(help.GetAttributeText(YKey("control")),
              YString("Combo-edit control is editable like a normal editor, however you can use button located on "
                      "the right-hand side to show a menu containing the predefined values."));
    std::vector<YString> items;
    for (YElement* child = help.firstChild; child != nullptr; child = child->nextSibling)
        if (child->name == YString("controlitem"))
            items.push_back(child->value.ToText());
    // An assertion that ends the test, since the lines below index up to 5.
    ASSERT_EQ(items.size(), 6u);
    EXPECT_EQ(items[0], YString("<control>Shift+arrows/Home/End</control> modifies selection."));
    EXPECT_EQ(items[5], YString("<control>Up, Down or Space key</control> or a click on the button shows the menu."));
}
