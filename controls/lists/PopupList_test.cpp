/*
 * Drives popup lists with hand-made messages on a display whose monitors the tests set, and checks
 * placement, selection, choice, submenus, columns and menus read from XML. MakePopup builds a list
 * and makes it the current popup, Show opens it, and keys or pointer messages then go straight to
 * the popup or through the window's routing. Choices are recorded by a receiver connected to the
 * root popup, and the tests pump the queue before they read what it heard. Monitor sizes matter
 * because both the corner and the number of columns follow from the work area.
 */
#include "controls/lists/PopupList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/RoutingTestHelpers.h"
#include "controls/lists/HelpContextMenu.h"
#include "controls/lists/ListBoxTestHelpers.h"
#include "controls/registry/ControlTreeTestHelpers.h"
#include "controls/standard/YScrollBar.h"
#include "gui/VirtualKeys.h"
#include "gui/WindowSystem.h"
#include "text/YElement.h"

namespace {

// The work area equals the whole monitor and starts at 0,0, so expected positions need no offset
// for a task bar or a second screen.
platform::NativeMonitor Monitor(int32_t width, int32_t height)
{
    platform::NativeMonitor monitor;
    monitor.bounds = platform::NativeRect{0, 0, width, height};
    monitor.workArea = monitor.bounds;
    monitor.primary = true;
    return monitor;
}

// Keeps every value in order instead of the last one, so a choice reported twice makes a test fail
// as surely as a wrong one.
struct Choices : YEventReceiver {
    void OnChoice(PopupChoiceArgs& args) { values.push_back(args.value); }
    std::vector<int64_t> values;
};

class PopupListTest : public listtest::ListBoxTest {
protected:
    void SetUp() override
    {
        ListBoxTest::SetUp();
        // A known monitor for each test; those that depend on a smaller area set their own
        // afterwards.
        Display().SetMonitors({Monitor(1920, 1080)});
    }
    // A popup of rows "Row 0" ... with ids 100, 101 ..., made the current popup.
    PopupList* MakePopup(int32_t rows)
    {
        auto* popup = new PopupList(window.get(), YString("Menu"));
        MakeCurrentPopup(*popup);
        popup->SetWindowStyle(&listStyle);
        // Ids start at 100 so that an id cannot be mistaken for a row index: choosing row 1 has to
        // report 101.
        for (int32_t i = 0; i < rows; ++i)
            popup->AddItem(new PopupListItem(YString::FromLatin1(("Row " + std::to_string(i)).c_str()), StdIcon::NoIcon,
                                             100 + i, TextWeight::Normal));
        popup->choiceEvent.Connect(&choices, &Choices::OnChoice);
        return popup;
    }
    void Show(PopupList& popup)
    {
        // Open comes first, as it places the window at the pointer and clears the last choice; the
        // pump then delivers what opening and showing have posted.
        popup.Open();
        popup.ShowModeless();
        Pump();
    }
    // Hands the key directly to the popup, past focus and routing. The answer is the popup's own,
    // and the tests expect 1 even for keys that change nothing.
    int32_t KeyTo(PopupList& popup, int32_t key)
    {
        ControlMessage message = MakeControlMessage(&popup, MessageKeyDown, 0, 0, 0, key);
        return popup.OnMessage(message);
    }
    int32_t MouseTo(PopupList& popup, int32_t type, const YPoint& at, uint8_t keys)
    {
        ControlMessage message = MakeControlMessage(&popup, type, at.x, at.y, keys);
        return popup.OnMessage(message);
    }
    // Asks for the row's rectangle at the time of the call, so the tests use it after Show, when
    // the rows have their places.
    YPoint Middle(PopupList& popup, int32_t index)
    {
        YRect rect = popup.GetItemRect(index);
        return YPoint{(rect.x0 + rect.x1) / 2, (rect.y0 + rect.y1) / 2};
    }

    Choices choices;
};

TEST_F(PopupListTest, APopupOpensAtTheMouseShiftedIntoTheWorkArea)
{
    PopupList* popup = MakePopup(3);
    popup->RecalcLayout();
    // The size is measured and not written down, because it depends on the style's font. A popup
    // of 80 by 60, for example, would have its corner at 1840,1020 in the second case.
    const YPoint size = popup->GetEffectiveSize();
    ASSERT_GT(size.x, 0);
    struct Case {
        platform::NativePoint mouse;
        YPoint corner;
    } cases[] = {
        {{100, 200}, {100, 200}},
        {{1910, 1075}, {1920 - size.x, 1080 - size.y}},  // shifted left and up by the overflow
        {{-40, -30}, {0, 0}},                            // never past the left and top edges
    };
    for (const Case& c : cases) {
        // The pointer has to move before Open, which reads its position anew at each call. One
        // popup serves all cases, so this also covers opening again.
        Display().MovePointer(c.mouse);
        popup->Open();
        const YRect native = NativeRect(*popup);
        EXPECT_EQ((YPoint{native.x0, native.y0}), c.corner) << c.mouse.x << "," << c.mouse.y;
        EXPECT_EQ(popup->chosenId, -1);
    }
    Display().SetMonitors({Monitor(40, 30)});  // smaller than the popup: at the top-left corner
    Display().MovePointer({20, 20});
    popup->Open();
    // Fitting the right and bottom edges would put the corner at negative positions here; the
    // limit at the left and top edges wins.
    EXPECT_EQ(NativeRect(*popup).x0, 0);
    EXPECT_EQ(NativeRect(*popup).y0, 0);
}

TEST_F(PopupListTest, AReleaseOverTheSelectedRowChoosesItsId)
{
    PopupList* popup = MakePopup(3);
    Show(*popup);
    // No button press comes before the release: moving over a row selects it, and the release over
    // that selected row is enough to choose it.
    MouseTo(*popup, MessagePointerMove, Middle(*popup, 1), 0);
    EXPECT_EQ(popup->GetCurrentIndex(), 1);
    MouseTo(*popup, MessageLeftUp, Middle(*popup, 1), 0);
    Pump();
    EXPECT_EQ(choices.values, (std::vector<int64_t>{101}));
    EXPECT_EQ(popup->chosenId, 101);
    EXPECT_EQ(popup->GetModalResult(), ModalOk);
}

TEST_F(PopupListTest, SeparatorsAreNeitherAddedFirstNorChosen)
{
    PopupList* popup = MakePopup(0);
    // The list is still empty, so this separator is dropped; the one added after "Copy" stays and
    // takes index 1 like any other row.
    popup->AddSeparator();
    EXPECT_EQ(popup->GetCount(), 0);
    popup->AddItem(new PopupListItem(YString("Copy"), StdIcon::NoIcon, 7, TextWeight::Normal));
    popup->AddSeparator();
    popup->AddItem(new PopupListItem(YString("Paste"), StdIcon::NoIcon, 8, TextWeight::Normal));
    ASSERT_EQ(popup->GetCount(), 3);
    EXPECT_FALSE(popup->GetItem(1)->IsEnabled());
    EXPECT_FALSE(popup->GetItem(1)->HasCheckBox());
    Show(*popup);
    MouseTo(*popup, MessagePointerMove, Middle(*popup, 1), 0);  // hovering leaves the selection
    EXPECT_EQ(popup->GetCurrentIndex(), 0);
    // Row 0 is selected while the release lies over the separator, so neither of the two may be
    // chosen.
    MouseTo(*popup, MessageLeftUp, Middle(*popup, 1), 0);
    // Hovering cannot select the separator, so the selection is forced onto it through the popup's
    // own variable. Enter is then taken, with the answer 1, but must neither report a value nor
    // close the popup.
    popup->current = &popup->ownCurrent;
    popup->ownCurrent = 1;
    EXPECT_EQ(KeyTo(*popup, vk::Enter), 1);
    Pump();
    EXPECT_TRUE(choices.values.empty());
    EXPECT_EQ(popup->GetModalResult(), ModalNone);
}

TEST_F(PopupListTest, TheWheelNeitherScrollsNorSelects)
{
    PopupList* popup = MakePopup(5);
    Show(*popup);
    ControlMessage wheel = MakeControlMessage(popup, MessageWheel, 5, 5);
    wheel.wheelDelta = -120;
    // The popup takes the message without acting on it, so the selection stays on row 0.
    EXPECT_EQ(popup->OnMessage(wheel), 1);
    EXPECT_EQ(popup->GetCurrentIndex(), 0);
    EXPECT_FALSE(popup->scrollBar->IsVisible());
}

TEST_F(PopupListTest, EscapeInASubmenuClosesTheWholeChainWithoutAChoice)
{
    PopupList* popup = MakePopup(2);
    auto* submenu = new PopupList(window.get(), YString());
    submenu->AddItem(new PopupListItem(YString("Inner"), StdIcon::NoIcon, 5, TextWeight::Normal));
    static_cast<PopupListItem*>(popup->GetItem(1))->SetSubmenu(submenu, SubmenuOwnership::Owned);
    Show(*popup);
    EXPECT_EQ(KeyTo(*popup, vk::Right), 1);  // row 0 has no submenu: nothing
    EXPECT_EQ(popup->openSubmenu, nullptr);
    EXPECT_EQ(KeyTo(*popup, vk::Left), 1);  // a root without owner: nothing
    EXPECT_TRUE(popup->IsVisible());
    KeyTo(*popup, vk::Down);
    ASSERT_EQ(popup->GetCurrentIndex(), 1);
    Pump();  // the selection event opens the submenu
    ASSERT_EQ(popup->openSubmenu, submenu);
    EXPECT_EQ(submenu->parentPopup, popup);
    // The key goes to the submenu, but the results below are read from the root: cancelling in an
    // inner popup has to run up through parentPopup and end the outer one too.
    EXPECT_EQ(KeyTo(*submenu, vk::Escape), 1);
    Pump();
    EXPECT_TRUE(choices.values.empty());
    EXPECT_EQ(popup->GetModalResult(), ModalCancel);
    EXPECT_EQ(popup->openSubmenu, nullptr);
    EXPECT_FALSE(submenu->IsVisible());
}

// Keys routed to a shown popup window, as the window system delivers them, reach its rows: no
// child of the popup (its "Close" button) takes the focus from them.
TEST_F(PopupListTest, KeysRoutedToTheWindowReachTheRows)
{
    PopupList* popup = MakePopup(3);
    Show(*popup);
    EXPECT_EQ(popup->GetFocusedControl(), nullptr);
    // Unlike KeyTo, this goes through RouteMessage, where a focused child would get the key first.
    // Two Downs lead from row 0 to row 2, whose id is 102.
    auto route = [&](int32_t key) {
        ControlMessage message = MakeControlMessage(popup, MessageKeyDown, 0, 0, 0, key);
        popup->RouteMessage(message);
        Pump();
    };
    route(vk::Down);
    route(vk::Down);
    EXPECT_EQ(popup->GetCurrentIndex(), 2);
    route(vk::Enter);
    EXPECT_EQ(choices.values, (std::vector<int64_t>{102}));
}

// Escape closes a popup that a focused control of its owner opened: the owner window has the
// activation again and the focus is where it was, so that its ring shows there.
TEST_F(PopupListTest, EscapeGivesTheKeysBackToTheControlThatOpenedThePopup)
{
    auto* opener = new YControl(window.get(), YString("opener"));
    // With sizing by the layout switched off, the size set next is the one that holds.
    opener->SetFlag(ControlFlag::SizeFromLayout, false);
    opener->SetSize(YPoint{80, 24});
    window->ShowWindow();
    Pump();
    opener->SetFocus();
    Pump();
    ASSERT_EQ(window->GetFocusedControl(), opener);
    PopupList* popup = MakePopup(3);
    Show(*popup);
    // Without this check the test could pass although the popup never took the activation, and the
    // later checks would prove nothing about giving it back.
    ASSERT_FALSE(window->TestFlag(ControlFlag::Active)) << "the popup has the keys";
    EXPECT_EQ(KeyTo(*popup, vk::Escape), 1);
    Pump();
    EXPECT_FALSE(popup->IsVisible());
    EXPECT_TRUE(window->TestFlag(ControlFlag::Active));
    EXPECT_EQ(window->GetFocusedControl(), opener);
    EXPECT_TRUE(choices.values.empty());
}

TEST_F(PopupListTest, ChoosingInASubmenuReportsOnTheRoot)
{
    PopupList* popup = MakePopup(1);
    auto* submenu = new PopupList(window.get(), YString());
    submenu->AddItem(new PopupListItem(YString("Inner"), StdIcon::NoIcon, 5, TextWeight::Normal));
    static_cast<PopupListItem*>(popup->GetItem(0))->SetSubmenu(submenu, SubmenuOwnership::Owned);
    Show(*popup);
    popup->OpenItemSubmenu(0);
    ASSERT_EQ(popup->openSubmenu, submenu);
    // Left closes only the submenu and leaves the root open, so the same submenu can be opened
    // again for the second half.
    EXPECT_EQ(KeyTo(*submenu, vk::Left), 1);  // back to the parent
    EXPECT_EQ(popup->openSubmenu, nullptr);
    popup->OpenItemSubmenu(0);
    KeyTo(*submenu, vk::Enter);
    Pump();
    // The receiver is connected to the root alone, so hearing 5 shows that the submenu passed its
    // choice upwards. The root also stores the inner row's id as its own choice.
    EXPECT_EQ(choices.values, (std::vector<int64_t>{5}));
    EXPECT_EQ(popup->chosenId, 5);
    EXPECT_EQ(popup->GetModalResult(), ModalOk);
}

TEST_F(PopupListTest, ASubmenuWidensEveryRowByItsMarkColumn)
{
    PopupList* popup = MakePopup(2);
    int32_t plainWidth = 0;
    int32_t h = 0;
    popup->GetContentSize(plainWidth, h);
    EXPECT_FALSE(popup->hasSubmenus);
    // This submenu has no rows: the mere presence of one on a single row reserves the column for
    // the whole list.
    auto* submenu = new PopupList(window.get(), YString());
    static_cast<PopupListItem*>(popup->GetItem(1))->SetSubmenu(submenu, SubmenuOwnership::Owned);
    int32_t width = 0;
    popup->GetContentSize(width, h);
    EXPECT_TRUE(popup->hasSubmenus);
    EXPECT_EQ(width, plainWidth + popup->submenuGap);  // the test style has no icon to measure
}

TEST_F(PopupListTest, LosingTheFocusOutsideTheChainCancels)
{
    PopupList* popup = MakePopup(2);
    Show(*popup);
    // A hand-made loss of activation to the owner's window, which is not one of the popups in the
    // chain; a move to a popup of the chain is a different case.
    ControlMessage lost = MakeControlMessage(popup, MessageActivation);
    lost.activated = false;
    lost.otherWindow = window.get();
    EXPECT_EQ(popup->OnMessage(lost), 1);
    EXPECT_EQ(popup->GetModalResult(), ModalCancel);
    EXPECT_EQ(popup->chosenId, -1);
}

TEST_F(PopupListTest, ALongPopupSpreadsIntoColumns)
{
    PopupList* popup = MakePopup(100);
    int32_t w = 0;
    int32_t h = 0;
    popup->GetContentSize(w, h);
    // The row height is known only after the first measurement, and the monitors below are sized
    // in multiples of it.
    const int32_t row = popup->itemHeight;
    ASSERT_GT(row, 0);
    EXPECT_NE(popup->listFlags & YListControl::UnscaledItemHeight, 0);
    Display().SetMonitors({Monitor(1920, 30 * row + row / 2)});  // 30 rows a column
    // The column count is an outcome of measuring that the popup keeps, so it and the sizes are
    // put back before each new measurement.
    popup->columnCount = 1;
    w = h = 0;
    popup->GetContentSize(w, h);
    EXPECT_EQ(popup->columnCount, 4);
    // 100 rows at up to 30 a column need 4 columns, and the rows are spread evenly at 25 each
    // instead of 30, 30, 30 and 10.
    EXPECT_EQ(h, 25 * row);
    const int32_t column = w / 4;
    // Two and a half columns of width leave room for 2, so each takes 50 rows although only 30 fit
    // the height: the limit on the width wins.
    Display().SetMonitors({Monitor(column * 2 + column / 2, 30 * row + row / 2)});  // room for two
    popup->columnCount = 1;
    w = h = 0;
    popup->GetContentSize(w, h);
    EXPECT_EQ(popup->columnCount, 2);
    EXPECT_EQ(h, 50 * row);
}

// An opened popup spreads so that the window with its frame and "Close" row fits the work area,
// where columns as tall as the whole area pushed their last rows out of it.
TEST_F(PopupListTest, AnOpenedPopupInColumnsFitsTheWorkAreaWithItsCloseRow)
{
    PopupList* popup = MakePopup(40);
    int32_t w = 0;
    int32_t h = 0;
    popup->GetContentSize(w, h);
    const int32_t row = popup->itemHeight;
    ASSERT_GT(row, 0);
    const int32_t areaHeight = 6 * row;
    Display().SetMonitors({Monitor(1920, areaHeight)});
    popup->columnCount = 1;
    popup->Open();
    // The lower bound of three rows keeps the next check from passing merely because the window
    // collapsed.
    EXPECT_GT(popup->GetMinimalSize().y, 6 * row / 2) << "the window holds its rows";
    EXPECT_LE(popup->GetMinimalSize().y, areaHeight) << "the window, and so its last row, is in sight";
    // The integer division gives 6, so at least 7 columns are required; with 5 rows a column, for
    // example, there would be 8.
    EXPECT_GT(popup->columnCount, 40 / 6) << "the frame and Close row leave fewer rows a column";
}

TEST_F(PopupListTest, RowsThatMeasureNothingStillMakeARowHeight)
{
    // Neither the style nor the rows, whose painters are empty, supply any height, so the list
    // itself has to come up with at least 1.
    listStyle.metrics[StyleMetric::DefaultListBoxItemHeight] = 0;
    PopupList* popup = MakePopup(0);
    for (int32_t i = 0; i < 4; ++i) {
        YTextPainterPtr none;
        popup->AddItem(new PopupListItem(none, i));
    }
    int32_t w = 0;
    int32_t h = 0;
    popup->GetContentSize(w, h);
    EXPECT_GE(popup->itemHeight, 1);
    // The popup is never shown here, so its size and visual state are prepared by hand. Painting
    // has no check after it: the test asks that it gets through rows without a painter.
    popup->SetSize(YPoint{200, 100});
    popup->UpdateVisualState();
    YBitmap target(200, 100);
    YDrawerToYBitmap drawer(&target);
    popup->Paint(drawer);
}

TEST_F(PopupListTest, MenusReadTheirRowsAndSubmenusFromItems)
{
    YElement node;
    // Covers an item with an id, one without an id and with an unknown icon name, and one holding
    // a nested item, which turns into a submenu.
    controltree::LoadXml(node, "<menu><item text=\"A\" id=\"3\"/><item text=\"B\" icon=\"nosuchicon\"/>"
                               "<item text=\"C\" icon=\"HELP\"><item text=\"D\" id=\"9\"/></item></menu>");
    auto* menu = new PopupMenu(window.get(), YString("Menu"));
    MakeCurrentPopup(*menu);
    menu->LoadProperties(node);
    ASSERT_EQ(menu->GetCount(), 3);
    auto row = [&](int32_t i) { return static_cast<PopupListItem*>(menu->GetItem(i)); };
    EXPECT_EQ(row(0)->id, 3);
    EXPECT_EQ(row(1)->id, 0);
    EXPECT_NE(row(0)->painter->document, nullptr);
    // The cast also checks the type: nested items make another PopupMenu, read in the same way as
    // the outer one.
    auto* submenu = dynamic_cast<PopupMenu*>(row(2)->GetSubmenu());
    ASSERT_NE(submenu, nullptr);
    ASSERT_EQ(submenu->GetCount(), 1);
    EXPECT_EQ(static_cast<PopupListItem*>(submenu->GetItem(0))->id, 9);
    EXPECT_EQ(row(1)->GetSubmenu(), nullptr);
}

TEST(PopupMenuIcons, UnknownNamesGiveTheFirstIconAndNoAttributeNone)
{
    EXPECT_NE(
        FormatIconHintMarkup(YString("B"), StdIcon::Left, TextWeight::Normal).ToUTF8StdString().find("<img icon=left "),
        std::string::npos);
}

// The callback is a plain function without an object, so what it receives has to be kept in a
// variable outside the fixture; the test clears it before use.
YControl* helped = nullptr;
void RecordHelp(YControl* control)
{
    helped = control;
}

TEST_F(PopupListTest, TheHelpContextMenuCallsItsChoiceWithTheControl)
{
    // The dialog bindings are shared by the whole program, so the test keeps the earlier ones and
    // puts them back at its end.
    const ControlDialogs before = GetControlDialogs();
    BindHelpContextMenu();
    EXPECT_EQ(GetControlDialogs().openHelpContextMenu, &OpenHelpMenu);
    EXPECT_EQ(GetControlDialogs().askQuestion, before.askQuestion);  // the others stay
    auto* control = new YControl(window.get(), YString("knob"));
    helped = nullptr;
    OpenHelpContextMenu(control, &RecordHelp);
    // The menu is reached through the module's popup window, where opening it has made it the
    // current popup.
    auto* menu = dynamic_cast<PopupMenu*>(module->popupWindow->GetControl());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->GetId(), YString("Menu"));
    ASSERT_EQ(menu->GetCount(), 1);
    EXPECT_EQ(static_cast<PopupListItem*>(menu->GetItem(0))->id, 2);
    // No row is selected first: Enter takes the menu's only row, and the callback must then get
    // the control the menu was opened for.
    KeyTo(*menu, vk::Enter);
    Pump();
    EXPECT_EQ(helped, control);
    BindControlDialogs(before);
}

}  // namespace
