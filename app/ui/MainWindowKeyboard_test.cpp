// The main window by keyboard, headless in the built-in style: every Tab stop of each page shows
// the style's focus ring (a control that cannot show focus is no Tab stop), the tab set is one of
// them and switches pages with Left and Right, the tile grid is one stop whose tiles the arrow
// keys walk and Space or Enter press, and a button disabled while it has the focus (Install /
// Change during a run) leaves the focus nowhere and gets it back when enabled again.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/ui/MainWindowControls.h"
#include "app/ui/MainWindowTestSupport.h"
#include "controls/lists/YTabSet.h"
#include "controls/standard/YButton.h"
#include "graphics/bitmaps/YBitmap.h"
#include "graphics/fonts/FontLibrary.h"
#include "graphics/fonts/FontTestHelpers.h"
#include "gui/VirtualKeys.h"
#include "styles/BuiltInStyleTestHelpers.h"
#include "styles/YTexturedStyles.h"
#include "testsupport/ContrastRatio.h"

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
            if (window->FocusedControl == parts.tile || window->FocusedControl == static_cast<YControl*>(parts.web))
                return static_cast<int32_t>(i);
        }
        return -1;
    }
    bool Selected(size_t index) { return window->IsTileSelected(&Record(index)); }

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
        std::vector<YControl*> stops;
        YBitmap before = Shot();
        for (int32_t i = 0; i < 80; ++i) {
            Key(vk::Tab);
            YControl* focused = window->FocusedControl;
            ASSERT_NE(focused, nullptr);
            if (!stops.empty() && focused == stops.front())
                break;
            stops.push_back(focused);
            const YBitmap after = Shot();
            const YPoint size = focused->GetEffectiveSize();
            EXPECT_GE(ChangedAround(*focused, before, after), size.x + size.y)
                << "stop " << stops.size() << " (" << focused->Id.ToUTF8StdString() << ", type "
                << KindNumber(focused->ControlType) << ") shows no focus ring";
            before = after;
        }
        ASSERT_FALSE(stops.empty());
        EXPECT_EQ(window->FocusedControl, stops.front()) << "the ring closes";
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

// The tab set, reached by Tab, switches the pages with Right and Left.
TEST_F(MainWindowKeyboardTest, TheTabSetReachedByTabSwitchesPagesWithTheArrows)
{
    BuildFrom(FiveSynthsDefinition);
    YTabSet* tabs = nullptr;
    for (int32_t i = 0; i < 40 && tabs == nullptr; ++i) {
        Key(vk::Tab);
        tabs = dynamic_cast<YTabSet*>(window->FocusedControl);
    }
    ASSERT_NE(tabs, nullptr) << "Tab reaches the tab set";
    ASSERT_EQ(tabs->GetSelection(), 0);
    Key(vk::Right);
    EXPECT_EQ(tabs->GetSelection(), 1);
    EXPECT_EQ(window->FocusedControl, tabs);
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
        EXPECT_EQ(window->FocusedControl, Tile(size_t(step.tile)).tile);
    }
    ASSERT_FALSE(Selected(0));
    Key(vk::Space);
    EXPECT_TRUE(Selected(0)) << "Space presses the tile";
    Key(vk::Enter);
    EXPECT_FALSE(Selected(0)) << "Enter presses it again";

    Key(vk::Right);
    ASSERT_EQ(FocusedTile(), 1);
    Key(vk::Tab);
    EXPECT_EQ(window->FocusedControl, static_cast<YControl*>(Tile(1).web)) << "the tile's own Tab stop";
    Key(vk::Tab);
    EXPECT_EQ(FocusedTile(), -1) << "then out of the grid, past the other tiles";
    Key(vk::Tab, keystate::Shift);
    Key(vk::Tab, keystate::Shift);
    EXPECT_EQ(window->FocusedControl, Tile(1).tile) << "back into the grid at its current tile";

    ClickOn(*window, YString("Ember"));
    Pump();
    EXPECT_EQ(window->FocusedControl, Tile(4).tile) << "a press takes the grid's focus along";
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
    ASSERT_EQ(window->FocusedControl, install);
    window->EnableControl(YString("installChangeButton"), false);
    Pump();
    EXPECT_EQ(window->FocusedControl, nullptr);
    window->EnableControl(YString("installChangeButton"), true);
    Pump();
    EXPECT_EQ(window->FocusedControl, install);
}
