// The main window by keyboard, headless in the built-in style: every Tab stop of each page shows
// the style's focus ring (a control that cannot show focus is no Tab stop), the tab set is one of
// them and switches pages with Left and Right, the tile grid is one stop whose tiles the arrow
// keys walk and Space or Enter press, and a button disabled while it has the focus (Install /
// Change during a run) leaves the focus nowhere and gets it back when enabled again.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/ui/MainWindowControls.h"
#include "app/ui/MainWindowTestSupport.h"
#include "controls/lists/YTabSet.h"
#include "controls/standard/YButton.h"
#include "gui/WindowSystem.h"
#include "graphics/bitmaps/YBitmap.h"
#include "graphics/fonts/FontLibrary.h"
#include "graphics/fonts/FontTestHelpers.h"
#include "gui/VirtualKeys.h"
#include "styles/BuiltInStyleTestHelpers.h"
#include "styles/YTexturedStyles.h"
#include "graphics/testsupport/ContrastRatio.h"

namespace {

// Five plug-ins in rows of three: Aurora Basalt Cobalt / Dolomite Ember.
const char* const FiveSynthsDefinition = R"xml(<root>
  <category name="Synths" columns="3"><item name="Aurora"/><item name="Basalt"/><item name="Cobalt"/>
    <item name="Dolomite"/><item name="Ember"/></category>
</root>)xml";

class MainWindowKeyboardTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        fonttest::FontSet::Get();
        fontlibrary::Start();
        styletest::LoadBuiltInStyleBlock();
        builtIn = std::make_unique<YTexturedStyles>();
        builtIn->ReadDefinition(module.get());
        window->SetWindowStyle(builtIn.get());
    }
    void TearDown() override
    {
        MainWindowTest::TearDown();
        builtIn.reset();
        fontlibrary::Stop();
    }

    void Key(int32_t key, uint8_t keyState = 0)
    {
        PressKey(*window, key, keyState);
        Pump();
    }
    YBitmap Shot()
    {
        YBitmap shot;
        system->TakeScreenshot(window.get(), shot);
        return shot;
    }
    // The pixels around and on the control (3 pixels out, where rings lie) that changed by at
    // least 3:1 between the two pictures.
    static int64_t ChangedAround(YControl& control, const YBitmap& before, const YBitmap& after)
    {
        const YPoint origin = control.GetWindowOrigin(), size = control.GetEffectiveSize();
        int64_t changed = 0;
        for (int32_t y = std::max(0, origin.y - 3); y < std::min(after.height, origin.y + size.y + 3); ++y)
            for (int32_t x = std::max(0, origin.x - 3); x < std::min(after.width, origin.x + size.x + 3); ++x)
                changed += testsupport::ContrastRatio(before.At(x, y), after.At(x, y)) >= 3.0;
        return changed;
    }
    // The tile that holds the focused control (the tile itself or its web button), or -1.
    int32_t FocusedTile()
    {
        for (size_t i = 0; i < manager->pluginRecords.size(); ++i) {
            const PluginTileParts& parts = Tile(i);
            if (window->GetFocusedControl() == parts.tile ||
                window->GetFocusedControl() == static_cast<YControl*>(parts.web))
                return static_cast<int32_t>(i);
        }
        return -1;
    }
    bool Selected(size_t index) { return window->IsTileSelected(&Record(index)); }
    // Tab round the window's whole ring from where the focus is: the stops in their order, each
    // handed to the visit as it gets the focus; the walk ends where it began (at most 80 stops).
    std::vector<YControl*> WalkTabRing(const std::function<void(YControl&)>& visit = {})
    {
        std::vector<YControl*> stops;
        for (int32_t i = 0; i < 80; ++i) {
            Key(vk::Tab);
            YControl* focused = window->GetFocusedControl();
            if (focused == nullptr) {
                ADD_FAILURE() << "Tab left the focus nowhere";
                break;
            }
            if (!stops.empty() && focused == stops.front())
                break;
            stops.push_back(focused);
            if (visit)
                visit(*focused);
        }
        return stops;
    }

    std::unique_ptr<YTexturedStyles> builtIn;
};

}  // namespace

// Tab from the window's start round the whole ring of each page: every stop shows a ring of at
// least half its perimeter at 3:1 or more, the ring reaches the tab set and exactly one tile.
TEST_F(MainWindowKeyboardTest, EveryTabStopOfEachPageShowsTheFocusRing)
{
    BuildFrom(FiveSynthsDefinition);
    for (const int32_t page : {0, 1}) {
        SCOPED_TRACE(page == 0 ? "plug-ins page" : "settings page");
        window->SelectTab(page);
        Pump();
        YBitmap before = Shot();
        int32_t walked = 0;
        const std::vector<YControl*> stops = WalkTabRing([&](YControl& focused) {
            const YBitmap after = Shot();
            const YPoint size = focused.GetEffectiveSize();
            EXPECT_GE(ChangedAround(focused, before, after), size.x + size.y)
                << "stop " << ++walked << " (" << focused.GetId().ToUTF8StdString() << ", type "
                << KindNumber(focused.Kind()) << ") shows no focus ring";
            before = after;
        });
        ASSERT_FALSE(stops.empty());
        EXPECT_EQ(window->GetFocusedControl(), stops.front()) << "the ring closes";
        const auto count = [&](auto match) {
            int32_t n = 0;
            for (YControl* stop : stops)
                n += match(stop) ? 1 : 0;
            return n;
        };
        EXPECT_EQ(count([](YControl* c) { return dynamic_cast<YTabSet*>(c) != nullptr; }), 1);
        EXPECT_EQ(count([](YControl* c) { return dynamic_cast<YClickablePanel*>(c) != nullptr; }), page == 0 ? 1 : 0);
    }
}

// The caption's buttons are Tab stops in their order on the screen, and on both pages every pair of
// stops that Tab walks one after the other within a row (their heights overlap) goes left to
// right: a row's controls are reached as they are read, the Settings page's folder rows with
// Default before Browse, which stands right of it.
TEST_F(MainWindowKeyboardTest, TabWalksTheCaptionAndEveryRowFromLeftToRight)
{
    BuildFrom(FiveSynthsDefinition);
    for (const int32_t page : {0, 1}) {
        SCOPED_TRACE(page == 0 ? "plug-ins page" : "settings page");
        window->SelectTab(page);
        Pump();
        const std::vector<YControl*> stops = WalkTabRing();
        // The window's own caption (a panel's caption has its own), from its first button on.
        std::vector<std::string> caption;
        for (YControl* stop : stops)
            if (stop->GetParent() != nullptr && stop->GetParent()->GetId() == YString("CaptionPanel") &&
                stop->GetParent()->GetParent() == window.get())
                caption.push_back(stop->GetId().ToUTF8StdString());
        const auto first = std::find(caption.begin(), caption.end(), "ScaleDown");
        std::rotate(caption.begin(), first, caption.end());
        EXPECT_EQ(caption, (std::vector<std::string>{"ScaleDown", "ScaleUp", "SignIn", "Tour", "Help"}));
        for (size_t i = 0; i + 1 < stops.size(); ++i) {
            YControl& a = *stops[i];
            YControl& b = *stops[i + 1];
            const YPoint ao = a.GetWindowOrigin(), as = a.GetEffectiveSize();
            const YPoint bo = b.GetWindowOrigin(), bs = b.GetEffectiveSize();
            const bool oneRow = ao.y < bo.y + bs.y && bo.y < ao.y + as.y;
            if (oneRow) {
                EXPECT_LT(ao.x, bo.x) << a.GetId().ToUTF8StdString() << " then " << b.GetId().ToUTF8StdString()
                                      << ": Tab goes right to left in a row";
            }
        }
    }
}

// The Menu key and Shift+F10 on the focused tile open its menu over the tile; Down walks the
// menu's buttons from Close (which has the focus first) down its entries, each with a ring,
// Escape closes the menu and the tile has the focus and its ring again.
TEST_F(MainWindowKeyboardTest, TheMenuKeyOpensTheTileMenuWhoseButtonsTheArrowsWalkWithTheirRing)
{
    // Basalt's package offers 1.0, 1.1 and the latest, 1.2.
    BuildFrom(R"xml(<root>
  <category name="Synths" columns="3"><item name="Aurora"/><item name="Basalt"/></category>
  <files path="CVPKG/Basalt" flags="global"/>
</root>)xml");
    YElement* packages = manager->installerDatabase.AddChild(YString("packages"));
    packages->SetAttribute("name", YString("Basalt"));
    for (const char* version : {"1.0", "1.1", "1.2"})
        packages->AddChild(YString("package"))->SetAttribute("version", YString::FromLatin1(version));
    manager->LoadPackagesAndArchitecture();
    manager->LinkPackagesToPlugins();
    manager->FindGlobalPackageOfPlugin(&Record(1))->UpdateVersion = YString("1.2");
    const auto openMenu = [&]() -> YControl* {
        YControl* popup =
            window->GetGuiModule() != nullptr ? static_cast<YControl*>(window->GetGuiModule()->popupWindow) : nullptr;
        return popup != nullptr && popup->TestFlag(ControlFlag::WindowOpen) ? popup : nullptr;
    };
    YControl* tile = Tile(1).tile;
    for (const auto& [key, keyState] : {std::pair<int32_t, uint8_t>{vk::Apps, 0}, {vk::F10, keystate::Shift}}) {
        SCOPED_TRACE(key == vk::Apps ? "Menu" : "Shift+F10");
        window->tileGrid->SetCurrentTile(tile);
        tile->SetFocus();
        Pump();
        const YBitmap tileFocused = Shot();
        Key(key, keyState);
        YControl* menu = openMenu();
        ASSERT_NE(menu, nullptr) << "no menu";
        EXPECT_EQ(window->menuPluginIndex, 1);
        const YRect at = system->GetWindowRect(menu), of = system->GetWindowRect(window.get());
        const YPoint t = tile->GetWindowOrigin(), ts = tile->GetEffectiveSize();
        EXPECT_TRUE(at.x0 <= of.x0 + t.x + ts.x && of.x0 + t.x <= at.x1 && at.y0 <= of.y0 + t.y + ts.y &&
                    of.y0 + t.y <= at.y1)
            << "the menu opened away from the tile";

        // The entries by their ids: Latest (1.2), Version 1.1, Version 1.0.
        std::vector<int64_t> walked;
        YBitmap before;
        system->TakeScreenshot(menu, before);
        for (int32_t i = 0; i < 3; ++i) {
            PressKey(*menu, vk::Down);
            Pump();
            YControl* focused = menu->GetFocusedControl();
            ASSERT_NE(focused, nullptr);
            const HashSetSlot* value = focused->GetTaggedData().Find(0);
            walked.push_back(value != nullptr ? int64_t(reinterpret_cast<intptr_t>(value->pointer)) : -1);
            YBitmap after;
            system->TakeScreenshot(menu, after);
            const YPoint size = focused->GetEffectiveSize();
            EXPECT_GE(ChangedAround(*focused, before, after), size.x + size.y)
                << "entry " << walked.back() << " shows no focus ring";
            before = after;
        }
        EXPECT_EQ(walked, (std::vector<int64_t>{2, 5, 6}));

        PressKey(*menu, vk::Escape);
        Pump();
        EXPECT_EQ(openMenu(), nullptr) << "Escape leaves the menu open";
        EXPECT_EQ(window->GetFocusedControl(), tile);
        EXPECT_EQ(ChangedAround(*tile, tileFocused, Shot()), 0) << "the tile's ring does not come back";
    }
}

// The tab set, reached by Tab, switches the pages with Right and Left.
TEST_F(MainWindowKeyboardTest, TheTabSetReachedByTabSwitchesPagesWithTheArrows)
{
    BuildFrom(FiveSynthsDefinition);
    YTabSet* tabs = nullptr;
    for (int32_t i = 0; i < 40 && tabs == nullptr; ++i) {
        Key(vk::Tab);
        tabs = dynamic_cast<YTabSet*>(window->GetFocusedControl());
    }
    ASSERT_NE(tabs, nullptr) << "Tab reaches the tab set";
    ASSERT_EQ(tabs->GetSelection(), 0);
    Key(vk::Right);
    EXPECT_EQ(tabs->GetSelection(), 1);
    EXPECT_EQ(window->GetFocusedControl(), tabs);
    Key(vk::Left);
    EXPECT_EQ(tabs->GetSelection(), 0);
}

// The grid is one Tab stop; the arrows walk its tiles by their places, Space and Enter press the
// focused tile as a click does, Tab goes on to the tile's web button and then out of the grid,
// and a press on another tile takes the focus along.
TEST_F(MainWindowKeyboardTest, TheArrowsWalkTheTilesAndSpaceOrEnterPressesTheFocusedOne)
{
    BuildFrom(FiveSynthsDefinition);
    YControl* current = window->tileGrid->CurrentTile();
    ASSERT_EQ(current, Tile(0).tile) << "the first tile until another is chosen";
    current->SetFocus();
    Pump();
    struct Step {
        int32_t key;
        int32_t tile;
    } steps[] = {{vk::Right, 1}, {vk::Right, 2}, {vk::Right, 3}, {vk::Up, 0},   {vk::Down, 3},
                 {vk::Right, 4}, {vk::Down, 4},  {vk::Up, 1},    {vk::Left, 0}, {vk::Left, 0}};
    for (const Step& step : steps) {
        Key(step.key);
        EXPECT_EQ(FocusedTile(), step.tile) << "key " << step.key;
        EXPECT_EQ(window->GetFocusedControl(), Tile(size_t(step.tile)).tile);
    }
    ASSERT_FALSE(Selected(0));
    Key(vk::Space);
    EXPECT_TRUE(Selected(0)) << "Space presses the tile";
    Key(vk::Enter);
    EXPECT_FALSE(Selected(0)) << "Enter presses it again";

    Key(vk::Right);
    ASSERT_EQ(FocusedTile(), 1);
    Key(vk::Tab);
    EXPECT_EQ(window->GetFocusedControl(), static_cast<YControl*>(Tile(1).web)) << "the tile's own Tab stop";
    Key(vk::Tab);
    EXPECT_EQ(FocusedTile(), -1) << "then out of the grid, past the other tiles";
    Key(vk::Tab, keystate::Shift);
    Key(vk::Tab, keystate::Shift);
    EXPECT_EQ(window->GetFocusedControl(), Tile(1).tile) << "back into the grid at its current tile";

    ClickOn(*window, YString("Ember"));
    Pump();
    EXPECT_EQ(window->GetFocusedControl(), Tile(4).tile) << "a press takes the grid's focus along";
    EXPECT_TRUE(Selected(4));
}

// Install / Change is disabled while the work it started runs: the focus goes nowhere (so the
// next Enter presses nothing, not Close) and comes back to it when it is enabled again.
TEST_F(MainWindowKeyboardTest, ADisabledButtonLeavesTheFocusNowhereAndGetsItBack)
{
    BuildFrom(FiveSynthsDefinition);
    YControl* install = window->installChangeButton;
    install->SetFocus();
    Pump();
    ASSERT_EQ(window->GetFocusedControl(), install);
    window->EnableControl(YString("installChangeButton"), false);
    Pump();
    EXPECT_EQ(window->GetFocusedControl(), nullptr);
    window->EnableControl(YString("installChangeButton"), true);
    Pump();
    EXPECT_EQ(window->GetFocusedControl(), install);
}
