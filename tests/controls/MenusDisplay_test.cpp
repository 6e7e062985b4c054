// The person's check of a popup menu (icons, a hint, a separator, check marks, a disabled row and
// a submenu mark), of the same popup with its submenu open over its window, of a long popup
// spread into columns, and of menu bars in the states normal, hover, pressed, focused and
// disabled, against their goldens under testdata/golden/lists/ at scales 1.0, 1.5 and 2.0. Then the menus
// driven by xdotool at scales 1.0 and 1.5 on the X11 system of a private server: a
// popup menu opened over a window (the keyboard choosing a row, Escape closing it, a submenu
// opened by hovering and chosen by a click), a button menu of two sections closed by a click on
// a button, and a menu bar walked by a click, the arrow keys and Escape.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/layouts/YLineLayouts.h"
#include "controls/lists/PopupList.h"
#include "controls/lists/YButtonMenu.h"
#include "controls/lists/YMenuBar.h"
#include "controls/registry/ControlTreeTestHelpers.h"
#include "controls/standard/YButton.h"
#include "tests/controls/StandardControlsDisplayTest.h"
#include "testsupport/DisplayWait.h"
#include "text/YElement.h"

namespace {

using namespace controlsdisplay;

// Rows with ids 3 and 4, then "More" with a submenu holding "Deeper" (id 9).
constexpr const char* MenuRows = "<menu><item text=\"Copy\" id=\"3\"/><item text=\"Paste\" id=\"4\"/>"
                                 "<item text=\"More\"><item text=\"Deeper\" id=\"9\"/></item></menu>";

// "File" (Open 1, Save 2) and "Edit" (Cut 11, Paste 12).
constexpr const char* MenuBar =
    "<menubar><item text=\"File\"><item text=\"Open\" id=\"1\"/>"
    "<item text=\"Save\" id=\"2\"/></item><item text=\"Edit\"><item text=\"Cut\" id=\"11\"/>"
    "<item text=\"Paste\" id=\"12\"/></item></menubar>";

struct Choices : YEventReceiver {
    void OnChoice(PopupChoiceArgs& args) { values.push_back(args.value); }
    void OnValue(PopupValueArgs& args) { values.push_back(args.value); }
    void OnCommand(MenuBarCommandArgs& args) { values.push_back(args.item != nullptr ? args.item->id : -1); }
    std::vector<int64_t> values;
};

class MenusDisplay : public StandardControlsDisplayTest {
protected:
    // A live window with the pointer in its middle.
    void ShowOwner(double dpi)
    {
        MakeWindow("owner", YPoint{400, 300}, dpi);
        Show();
    }
    // The live owner, focused, with the pointer in its middle, and no choice recorded yet.
    void StartOwner(double dpi)
    {
        choices.values.clear();
        ASSERT_NO_FATAL_FAILURE(StartLive(dpi, [&] { ShowOwner(dpi); }));
        ASSERT_NO_FATAL_FAILURE(Xdotool(MoveTo(window->GetSize().x / 2, window->GetSize().y / 2)));
    }
    // Waits for the first choice to arrive.
    bool Chosen()
    {
        return testsupport::WaitUntil([&] { return !choices.values.empty(); }, [&](int32_t) { Pump(); });
    }
    // Waits until the popup's native window is on the screen.
    void WaitShown(YControl& popup)
    {
        const auto id = static_cast<unsigned long>(x11->GetNativeHandle(&popup));
        ASSERT_NE(id, 0u);
        ASSERT_TRUE(
            testsupport::WaitUntil([&] { return testsupport::IsShownOnScreen(x, id); }, [&](int32_t) { Pump(); }));
    }
    // The menu of MenuRows at the mouse, made the current popup and shown.
    PopupMenu* OpenMenu()
    {
        auto* menu = new PopupMenu(window.get(), Id("Menu"));
        MakeCurrentPopup(*menu);
        YElement node;
        controltree::LoadXml(node, MenuRows);
        menu->LoadProperties(node);
        menu->choiceEvent.Connect(&choices, &Choices::OnChoice);
        menu->Open();
        menu->ShowModeless();
        Pump();
        return menu;
    }
    // Whether the popup's native window is on the screen.
    bool IsOpen(YControl& popup)
    {
        const auto id = static_cast<unsigned long>(x11->GetNativeHandle(&popup));
        return id != 0 && testsupport::IsShownOnScreen(x, id);
    }
    // Waits until the popup has left the screen.
    bool Closes(YControl& popup)
    {
        return testsupport::WaitUntil([&] { return !IsOpen(popup); }, [&](int32_t) { Pump(); });
    }

    Choices choices;
};

// The menu bars of the goldens: MenuBar with its second entry current, one per state.
const Group MenuBars{"menubars",
                     1,
                     600,
                     80,
                     [](YControl& window, YGridLayout& grid, const Column& column, int32_t) {
                         auto* bar = new Stated<YMenuBar>(column.state, &window, Id(column.name));
                         YElement node;
                         controltree::LoadXml(node, MenuBar);
                         bar->LoadProperties(node);
                         bar->SetEnabled(column.state != 0);
                         grid.AddControl(bar);
                         if (column.state != 0)
                             bar->SetCurrentEntry(1);
                     },
                     UnswitchedColumns};

class MenuPicturesDisplay : public MenusDisplay {
protected:
    // A popup of every kind of row, checks shown, the second row current, opened over a window.
    PopupMenu* ShowPopup(double dpi)
    {
        MakeWindow("owner", YPoint{400, 300}, dpi);
        Show();
        auto* menu = new PopupMenu(window.get(), Id("Menu"));
        MakeCurrentPopup(*menu);
        menu->listFlags |= YListControl::ItemChecks;
        menu->AddItem(new PopupListItem(YString("Copy"), StdIcon::Duplicate, 3, TextWeight::Normal));
        menu->AddItem(new PopupListItem(YString("Paste"), StdIcon::Report, 4, TextWeight::Bold));
        menu->AddSeparator();
        menu->AddItem(
            new PopupListItem(YString("Help"), YString("Displays information about the control."), StdIcon::Help, 2));
        auto* locked = new PopupListItem(YString("Locked"), StdIcon::NoIcon, 5, TextWeight::Normal);
        locked->SetEnabled(false);
        menu->AddItem(locked);
        auto* more = new PopupListItem(YString("More"), StdIcon::NoIcon, 6, TextWeight::Normal);
        submenu = new PopupMenu(window.get(), Id("More"));
        submenu->AddItem(new PopupListItem(YString("Deeper"), StdIcon::NoIcon, 9, TextWeight::Normal));
        more->SetSubmenu(submenu, SubmenuOwnership::Owned);
        menu->AddItem(more);
        menu->GetItem(0)->SetCheckState(1);
        menu->GetItem(1)->SetCheckState(2);
        menu->Open();
        menu->ShowModeless();
        Pump();
        menu->SelectItem(1, false);
        Pump();
        return menu;
    }
    // A popup moved to its place over the owner, the same on every system (it opens at the
    // pointer, which only X11 has).
    void PlaceOverOwner(PopupList& popup, double dpi)
    {
        const YRect owner = System()->GetWindowRect(window.get());
        popup.MoveWindowTo(YPoint{owner.x0 + Scaled(150, dpi), owner.y0 + Scaled(40, dpi)});
        Pump();
    }

    PopupMenu* submenu = nullptr;  // the "More" row's, owned by its row
};

TEST_F(MenuPicturesDisplay, APopupMenuAtEachScale)
{
    for (double dpi : Dpis)
        StyledDisplayTest::ExpectTheGolden([&]() -> YControl& { return *ShowPopup(dpi); }, dpi, "lists",
                                           Name("popup", dpi));
}

// The popup over its owner with the submenu of "More" open beside it, the row of "More" current.
TEST_F(MenuPicturesDisplay, AnOpenSubmenuAtEachScale)
{
    for (double dpi : Dpis)
        ExpectTheGoldenOfWindows(
            [&]() -> std::vector<YControl*> {
                PopupMenu* menu = ShowPopup(dpi);
                PlaceOverOwner(*menu, dpi);
                menu->SelectItem(5, false);
                menu->OpenItemSubmenu(5);
                Pump();
                EXPECT_EQ(menu->openSubmenu, submenu);
                return {window.get(), menu, submenu};
            },
            dpi, "lists", Name("popup-submenu", dpi));
}

// Thirty rows in a work area a hundred and fifty logical pixels high spread into columns
// side by side, the rows running across them, with the "Close" row still inside the area.
TEST_F(MenuPicturesDisplay, APopupSpreadIntoColumnsAtEachScale)
{
    for (double dpi : Dpis) {
        workArea = {0, 0, long(screen.width), long(Scaled(150, dpi))};
        ExpectTheGoldenOfWindows(
            [&]() -> std::vector<YControl*> {
                MakeWindow("owner", YPoint{200, 100}, dpi);
                Show();
                auto* menu = new PopupMenu(window.get(), Id("Menu"));
                MakeCurrentPopup(*menu);
                for (int32_t i = 1; i <= 30; ++i) {
                    const std::string text = "Preset " + std::to_string(i);
                    menu->AddItem(
                        new PopupListItem(YString::FromLatin1(text.c_str()), StdIcon::NoIcon, i, TextWeight::Normal));
                }
                menu->Open();
                menu->ShowModeless();
                Pump();
                PlaceOverOwner(*menu, dpi);
                return {window.get(), menu};
            },
            dpi, "lists", Name("popup-columns", dpi));
    }
}

TEST_F(MenuPicturesDisplay, MenuBarsInEveryStateAtEachScale)
{
    for (double dpi : Dpis)
        StyledDisplayTest::ExpectTheGolden(
            [&]() -> YControl& {
                ShowGroup(MenuBars, dpi);
                return *window;
            },
            dpi, "lists", Name("menubar", dpi));
}

}  // namespace

// Down and Enter choose a row and post its id once; a new menu closed by Escape ends with
// result 2 and posts nothing.
TEST_F(MenusDisplay, ThePopupMenuTakesDownEnterAndEscape)
{
    for (double dpi : LiveDpis) {
        SCOPED_TRACE(dpi);
        ASSERT_NO_FATAL_FAILURE(StartOwner(dpi));
        PopupMenu* menu = OpenMenu();
        ASSERT_NO_FATAL_FAILURE(WaitShown(*menu));
        const YPoint corner = menu->GetPosition();
        EXPECT_EQ(menu->GetCurrentIndex(), 0) << "the first row is current";
        ASSERT_NO_FATAL_FAILURE(KeyIn(*menu, "Down"));
        EXPECT_EQ(menu->GetCurrentIndex(), 1);
        ASSERT_NO_FATAL_FAILURE(KeyIn(*menu, "Return"));
        EXPECT_TRUE(Chosen());
        EXPECT_EQ(choices.values, (std::vector<int64_t>{4}));
        EXPECT_EQ(menu->GetModalResult(), ModalOk);
        EXPECT_TRUE(Closes(*menu));
        EXPECT_GE(corner.x, window->GetPosition().x) << "the menu opened at the mouse, inside the owner";

        menu = OpenMenu();
        ASSERT_NO_FATAL_FAILURE(WaitShown(*menu));
        ASSERT_NO_FATAL_FAILURE(KeyIn(*menu, "Escape"));
        EXPECT_EQ(menu->GetModalResult(), ModalCancel);
        EXPECT_TRUE(Closes(*menu));
        Pump();
        EXPECT_EQ(choices.values, (std::vector<int64_t>{4})) << "Escape chooses nothing";
        StopGui();
    }
}

// Hovering the row with a submenu opens it beside the row; a click in the submenu chooses its row,
// reported by the root, and closes the chain.
TEST_F(MenusDisplay, HoveringOpensASubmenuAndAClickThereChooses)
{
    for (double dpi : LiveDpis) {
        SCOPED_TRACE(dpi);
        ASSERT_NO_FATAL_FAILURE(StartOwner(dpi));
        PopupMenu* menu = OpenMenu();
        ASSERT_NO_FATAL_FAILURE(WaitShown(*menu));
        ASSERT_NO_FATAL_FAILURE(Xdotool(ToRow(*menu, 2)));
        ASSERT_TRUE(testsupport::WaitUntil([&] { return menu->openSubmenu != nullptr; }, [&](int32_t) { Pump(); }));
        PopupList* submenu = menu->openSubmenu;
        ASSERT_NO_FATAL_FAILURE(WaitShown(*submenu));
        EXPECT_GT(submenu->GetPosition().x, menu->GetPosition().x) << "the submenu opens beside its row";
        ASSERT_NO_FATAL_FAILURE(Xdotool(ToRow(*submenu, 0)));
        ASSERT_NO_FATAL_FAILURE(Xdotool({"click", "1"}));
        EXPECT_TRUE(Chosen());
        EXPECT_EQ(choices.values, (std::vector<int64_t>{9}));
        EXPECT_TRUE(Closes(*menu));
        EXPECT_TRUE(Closes(*submenu));
        StopGui();
    }
}

// A button menu of two sections: a click on a button closes it and posts that button's value.
TEST_F(MenusDisplay, AClickOnAButtonMenuPostsItsValue)
{
    for (double dpi : LiveDpis) {
        SCOPED_TRACE(dpi);
        ASSERT_NO_FATAL_FAILURE(StartOwner(dpi));
        auto* menu = new YButtonMenu(window.get(), YString());
        MakeCurrentPopup(*menu);
        menu->AddSection(MakeTextPainter(YString("Version"), TextLayout::SingleLineVCenter));
        menu->AddButton(MakeTextPainter(YString("Reinstall"), TextLayout::SingleLineVCenter), 3);
        menu->AddSection(MakeTextPainter(YString("Presets"), TextLayout::SingleLineVCenter));
        menu->AddButton(MakeTextPainter(YString("Import"), TextLayout::SingleLineVCenter), 7);
        YButton* remove = menu->AddButton(MakeTextPainter(YString("Remove"), TextLayout::SingleLineVCenter), 8);
        menu->valueEvent.Connect(&choices, &Choices::OnValue);
        menu->ShowModelessAtMouse();
        Pump();
        ASSERT_NO_FATAL_FAILURE(WaitShown(*menu));
        const YRect button = PixelRect(*remove);
        ASSERT_NO_FATAL_FAILURE(
            Xdotool({"mousemove", "--window", WindowId(*menu), std::to_string((button.x0 + button.x1) / 2),
                     std::to_string((button.y0 + button.y1) / 2)}));
        ASSERT_NO_FATAL_FAILURE(Xdotool({"click", "1"}));
        EXPECT_TRUE(Chosen());
        EXPECT_EQ(choices.values, (std::vector<int64_t>{8}));
        EXPECT_TRUE(Closes(*menu));
        StopGui();
    }
}

class MenuBarDisplay : public MenusDisplay {
protected:
    YMenuBar* ShowBar(double dpi)
    {
        MakeWindow("bar", YPoint{400, 240}, dpi);
        auto* column = new YStackLayout(window.get(), StackVertical);
        auto* bar = new YMenuBar(window.get(), Id("menu"));
        YElement node;
        controltree::LoadXml(node, MenuBar);
        bar->LoadProperties(node);
        column->AddControl(bar);
        bar->commandEvent.Connect(&choices, &Choices::OnCommand);
        Show();
        return bar;
    }
    // xdotool's arguments that move to the middle of an entry.
    std::vector<std::string> ToEntry(YMenuBar& bar, int32_t index)
    {
        const YRect box = bar.GetEntryBox(index);
        const YPoint origin = bar.GetWindowOrigin();
        return MoveTo(origin.x + (box.x0 + box.x1) / 2, origin.y + (box.y0 + box.y1) / 2);
    }
    bool MenuShown(YMenuBar& bar, int32_t index)
    {
        PopupMenu* popup = bar.GetEntry(index)->GetPopup();
        return popup != nullptr && IsOpen(*popup);
    }
};

// A click opens an entry's menu below it; Right and Left walk to the neighbouring menu; Escape
// closes the menus; Down and Enter in a menu choose a row, reported by the bar.
TEST_F(MenuBarDisplay, AClickTheArrowsAndEscapeWalkTheMenus)
{
    for (double dpi : LiveDpis) {
        SCOPED_TRACE(dpi);
        choices.values.clear();
        YMenuBar* bar = nullptr;
        ASSERT_NO_FATAL_FAILURE(StartLive(dpi, [&] { bar = ShowBar(dpi); }));
        ASSERT_NO_FATAL_FAILURE(Xdotool(ToEntry(*bar, 0)));
        ASSERT_NO_FATAL_FAILURE(Xdotool({"click", "1"}));
        ASSERT_TRUE(testsupport::WaitUntil([&] { return MenuShown(*bar, 0); }, [&](int32_t) { Pump(); }));
        EXPECT_EQ(bar->GetCurrentEntry(), 0);
        PopupMenu* file = bar->GetEntry(0)->GetPopup();
        PopupMenu* edit = bar->GetEntry(1)->GetPopup();
        ASSERT_NO_FATAL_FAILURE(WaitShown(*file));
        EXPECT_GT(file->GetPosition().y, window->GetPosition().y + bar->GetWindowOrigin().y)
            << "the menu hangs below its entry";

        ASSERT_NO_FATAL_FAILURE(KeyIn(*file, "Right"));
        ASSERT_TRUE(testsupport::WaitUntil([&] { return MenuShown(*bar, 1); }, [&](int32_t) { Pump(); }));
        EXPECT_EQ(bar->GetCurrentEntry(), 1);
        EXPECT_FALSE(MenuShown(*bar, 0));
        ASSERT_NO_FATAL_FAILURE(WaitShown(*edit));
        ASSERT_NO_FATAL_FAILURE(KeyIn(*edit, "Left"));
        ASSERT_TRUE(testsupport::WaitUntil([&] { return MenuShown(*bar, 0); }, [&](int32_t) { Pump(); }));
        EXPECT_EQ(bar->GetCurrentEntry(), 0);
        EXPECT_FALSE(MenuShown(*bar, 1));

        ASSERT_NO_FATAL_FAILURE(WaitShown(*file));
        ASSERT_NO_FATAL_FAILURE(KeyIn(*file, "Escape"));
        EXPECT_TRUE(testsupport::WaitUntil([&] { return !MenuShown(*bar, 0); }, [&](int32_t) { Pump(); }));
        EXPECT_FALSE(bar->AreMenusOpen());
        EXPECT_TRUE(choices.values.empty());

        ASSERT_NO_FATAL_FAILURE(Xdotool({"click", "1"}));
        ASSERT_TRUE(testsupport::WaitUntil([&] { return MenuShown(*bar, 0); }, [&](int32_t) { Pump(); }));
        ASSERT_NO_FATAL_FAILURE(WaitShown(*file));
        ASSERT_NO_FATAL_FAILURE(KeyIn(*file, "Down"));
        ASSERT_NO_FATAL_FAILURE(KeyIn(*file, "Return"));
        EXPECT_TRUE(Chosen());
        EXPECT_EQ(choices.values, (std::vector<int64_t>{2}));
        EXPECT_FALSE(MenuShown(*bar, 0));
        StopGui();
    }
}

// A menu opened at the mouse near the bottom-right corner of the work area that the root's
// _NET_WORKAREA names (smaller than the screen) lies wholly inside that area.
TEST_F(MenusDisplay, APopupAtTheCornerStaysInsideTheWorkArea)
{
    const std::vector<long> area{40, 30, 900, 600};
    for (double dpi : LiveDpis) {
        SCOPED_TRACE(dpi);
        ASSERT_NO_FATAL_FAILURE(StartX11(dpi, area));
        MakeBuiltInStyle();
        ShowOwner(dpi);
        ASSERT_NO_FATAL_FAILURE(FocusWindow());
        const int32_t right = int32_t(area[0] + area[2]), bottom = int32_t(area[1] + area[3]);
        ASSERT_NO_FATAL_FAILURE(Xdotool({"mousemove", std::to_string(right - 5), std::to_string(bottom - 5)}));
        PopupMenu* menu = OpenMenu();
        ASSERT_NO_FATAL_FAILURE(WaitShown(*menu));
        XWindowAttributes shown{};
        Window child = 0;
        int rootX = 0, rootY = 0;
        const auto id = static_cast<Window>(x11->GetNativeHandle(menu));
        ASSERT_NE(XGetWindowAttributes(x, id, &shown), 0);
        XTranslateCoordinates(x, id, DefaultRootWindow(x), 0, 0, &rootX, &rootY, &child);
        EXPECT_GE(rootX, area[0]);
        EXPECT_GE(rootY, area[1]);
        EXPECT_LE(rootX + shown.width, right);
        EXPECT_LE(rootY + shown.height, bottom);
        EXPECT_GT(rootX + shown.width, right - shown.width) << "the menu stays near the corner";
        StopGui();
    }
}

// The chain of a menu and its open submenu closes with result 2 and chooses nothing on Escape in
// the submenu and on a click in another window (which a window manager then focuses); a click
// in the submenu on a row that chooses nothing, which that window manager would focus too,
// leaves both open.
TEST_F(MenusDisplay, EscapeAndAClickElsewhereCloseTheChainAClickInTheSubmenuDoesNot)
{
    enum class Ending { EscapeInSubmenu, ClickInOtherWindow };
    for (double dpi : LiveDpis) {
        for (Ending ending : {Ending::EscapeInSubmenu, Ending::ClickInOtherWindow}) {
            SCOPED_TRACE(testing::Message() << dpi << (ending == Ending::EscapeInSubmenu ? " Escape" : " click"));
            ASSERT_NO_FATAL_FAILURE(StartOwner(dpi));
            PopupMenu* menu = OpenMenu();
            auto* more = static_cast<PopupListItem*>(menu->GetItem(2));
            auto* submenu = dynamic_cast<PopupList*>(more->GetSubmenu());
            ASSERT_NE(submenu, nullptr);
            auto* locked = new PopupListItem(YString("Locked"), StdIcon::NoIcon, 10, TextWeight::Normal);
            locked->SetEnabled(false);
            submenu->AddItem(locked);
            ASSERT_NO_FATAL_FAILURE(WaitShown(*menu));
            ASSERT_NO_FATAL_FAILURE(Xdotool(ToRow(*menu, 2)));
            ASSERT_TRUE(testsupport::WaitUntil([&] { return menu->openSubmenu == submenu; }, [&](int32_t) { Pump(); }));
            ASSERT_NO_FATAL_FAILURE(WaitShown(*submenu));
            // Past the window system's guard, which ignores a focus loss soon after a show.
            testsupport::TakeFor(200, [&](int32_t) { Pump(); });

            ASSERT_NO_FATAL_FAILURE(Xdotool(ToRow(*submenu, 1)));
            ASSERT_NO_FATAL_FAILURE(Xdotool({"click", "1"}));
            ASSERT_NO_FATAL_FAILURE(Xdotool({"windowfocus", "--sync", WindowId(*submenu)}));
            testsupport::TakeFor(100, [&](int32_t) { Pump(); });
            EXPECT_TRUE(IsOpen(*menu)) << "a click in the submenu keeps the chain";
            EXPECT_TRUE(IsOpen(*submenu));
            EXPECT_EQ(menu->GetModalResult(), ModalNone);

            if (ending == Ending::EscapeInSubmenu) {
                ASSERT_NO_FATAL_FAILURE(KeyIn(*submenu, "Escape"));
            } else {
                ASSERT_NO_FATAL_FAILURE(Xdotool(MoveTo(10, 10)));
                ASSERT_NO_FATAL_FAILURE(Xdotool({"click", "1"}));
                ASSERT_NO_FATAL_FAILURE(FocusWindow());
            }
            EXPECT_TRUE(Closes(*menu));
            EXPECT_TRUE(Closes(*submenu));
            EXPECT_EQ(menu->GetModalResult(), ModalCancel);
            Pump();
            EXPECT_TRUE(choices.values.empty());
            StopGui();
        }
    }
}
