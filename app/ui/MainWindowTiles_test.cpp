#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/ui/MainWindowControls.h"
#include "app/ui/MainWindowTestSupport.h"
#include "controls/lists/YTabSet.h"
#include "controls/standard/YButton.h"
#include "controls/standard/YEdit.h"
#include "io/ProgressState.h"

namespace {

// Three shown plug-ins in three categories (one free, one in a hidden category); the skipped
// item takes no position.
const char* const Definition = R"xml(<root>
  <category name="Synths" columns="3">
    <item name="Basalt" namevisual="Basalt Bass" postfix="(new)"/>
    <item name="Skipped" released="0"/>
    <item name="Cobalt" free="1"/>
  </category>
  <category name="Nothing shown" columns="0"><item name="Never" released="0"/></category>
  <category name="Tools" columns="2" hidden="0"><item name="Ghost"/></category>
</root>)xml";

class MainWindowTilesTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        savedOffline = offlineMode.load();
        offlineMode = false;
    }
    void TearDown() override
    {
        offlineMode = savedOffline;
        GetProgressState().AbortRequested = false;
        MainWindowTest::TearDown();
    }
    std::vector<bool> Selected()
    {
        std::vector<bool> on;
        for (size_t i = 0; i < manager->pluginRecords.size(); ++i)
            on.push_back(window->IsTileSelected(manager->pluginRecords[i].get()));
        return on;
    }
    std::vector<bool> TilesShown()
    {
        std::vector<bool> shown;
        for (size_t i = 0; i < manager->pluginRecords.size(); ++i)
            shown.push_back(Tile(i).tile->IsVisible());
        return shown;
    }
    std::vector<bool> LabelsShown()
    {
        std::vector<bool> shown;
        for (YLabel* label : window->categoryLabels)
            shown.push_back(label->IsVisible());
        return shown;
    }
    void Search(const std::string& text)
    {
        window->searchEdit->SetText(Y(text));
        window->ApplySearchFilter();
    }
    void Press(const char* button)
    {
        auto* control = dynamic_cast<YButton*>(window->FindById(YString::FromLatin1(button)));
        ASSERT_NE(control, nullptr) << button;
        ControlEventArgs args;
        args.sender = control;
        control->ClickEvent.ExecuteImmediately(args);
    }

    bool savedOffline = false;
};

TEST_F(MainWindowTilesTest, OneTilePerRecordByPositionAndOneLabelPerCategory)
{
    BuildFrom(Definition);
    ASSERT_EQ(manager->pluginRecords.size(), 3u);
    EXPECT_EQ(window->categoryLabels.size(), 3u);
    ASSERT_EQ(window->tileGrid->categories.size(), 3u);
    EXPECT_EQ(window->tileGrid->categories[1].columns, 1);
    EXPECT_EQ(window->tileGrid->categories[2].columns, 2);
    const char* ids[] = {"Basalt Bass", "Cobalt", "Ghost"};
    const char* names[] = {"Basalt", "Cobalt", "Ghost"};
    const int32_t categories[] = {0, 0, 2};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(window->IndexOf(&Record(i)), static_cast<int32_t>(i));
        EXPECT_EQ(U(Tile(i).tile->Id), ids[i]);
        EXPECT_EQ(U(Tile(i).tile->Text), names[i]);
        EXPECT_EQ(window->tileGrid->tiles[i].category, categories[i]);
        EXPECT_TRUE(window->HasTile(&Record(i)));
        EXPECT_TRUE(window->IsTileSelectable(&Record(i)));
    }
    EXPECT_EQ(window->TileAt(3), nullptr);
    EXPECT_EQ(window->tabSet->GetTabCount(), 2) << "Plugins, then Settings";
    EXPECT_EQ(SelectedCount(), "0");
    EXPECT_TRUE(window->IsRunning());  // the tick
}

TEST_F(MainWindowTilesTest, AnEmptyDefinitionLeavesTheGridEmptyAndTheBodyBuilt)
{
    BuildFrom("<root/>");
    EXPECT_TRUE(window->categoryLabels.empty());
    EXPECT_TRUE(window->tileGrid->tiles.empty());
    EXPECT_NE(window->pluginsTab, nullptr);
    EXPECT_NE(window->closeButton, nullptr);
    EXPECT_NE(window->FindById(YString("PluginBundlesPanel")), nullptr);
    EXPECT_NE(window->FindById(YString("Search")), nullptr);
    EXPECT_NE(window->FindById(YString("SelectAll")), nullptr);
}

// The status line and the look come from the record each time it is stored.
TEST_F(MainWindowTilesTest, RefreshShowsTheRecordsStateAndTheUninstallMarkWins)
{
    BuildFrom(Definition);
    struct Case {
        const char* label;
        bool install, installed, uninstall, pending, offline, data;
        const char* version;
        const char* manual;
        const char* text;
        bool selected;
    } cases[] = {
        {"nothing", false, false, false, false, false, false, "", "", "        ", false},
        {"offline without data", false, false, false, false, true, false, "", "", "        No inst. data", false},
        {"offline with data", false, false, false, false, true, true, "", "", "        ", false},
        {"requested", true, false, false, false, false, false, "", "", "      Installing", true},
        {"installed and requested again", true, true, false, false, false, false, "1.2", "", "      Installed v1.2",
         true},
        {"version change", true, true, false, true, false, false, "1.2", "1.1", "      Installing v1.2 (manual)", true},
        {"installed offline without data", false, true, false, false, true, false, "1.2", "", "      Installed v1.2",
         true},
        {"installed, marked for uninstall", false, true, true, false, false, false, "1.2", "", "      Installed v1.2",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        offlineMode = c.offline;
        PluginRecord& record = Record(1);
        window->SetTileSelected(&record, false);
        record.InstallRequested = c.install;
        record.Installed = c.installed;
        record.UninstallRequested = c.uninstall;
        record.VersionChangePending = c.pending;
        record.OfflineData = c.data;
        record.Version = Y(c.version);
        record.ManualVersion = Y(c.manual);
        record.StoreState();
        EXPECT_EQ(StatusText(1), c.text);
        EXPECT_EQ(window->IsTileSelected(&record), c.selected);
        EXPECT_EQ(Tile(1).tile->FillOpacity, c.selected ? 55 : 16);
        EXPECT_EQ(SelectedCount(), c.selected ? "1" : "0");
    }
}

// Another thread's refresh waits for the tick, which applies it on the GUI thread.
TEST_F(MainWindowTilesTest, RefreshFromAnotherThreadWaitsForTheTick)
{
    BuildFrom(Definition);
    PluginRecord& record = Record(0);
    record.InstallRequested = true;
    std::thread worker([&record] { record.StoreState(); });
    worker.join();
    EXPECT_EQ(StatusText(0), "        ");
    EXPECT_FALSE(window->IsTileSelected(&record));
    window->OnTimer();
    EXPECT_EQ(StatusText(0), "      Installing");
    EXPECT_TRUE(window->IsTileSelected(&record));
}

TEST_F(MainWindowTilesTest, OfflineClickOnANameWithoutDataShowsWhyThenTheBackgroundToggles)
{
    BuildFrom(Definition);
    offlineMode = true;
    window->SetTileSelectable(&Record(0), false);
    // Not selectable: a press on the tile only tells why.
    AnswerNext(DialogAnswer::Press("Button0"));
    Tile(0).tile->Press(false);
    ControlEventArgs args;
    args.sender = Tile(0).name;
    AnswerNext(DialogAnswer::Press("Button0"));
    window->OnTilePartClicked(args);
    ASSERT_EQ(Answered().size(), 2u);
    EXPECT_EQ(U(Answered()[0].message),
              "The Basalt plugin  has no available offline installation data.\nTo install this plugin in offline "
              "mode, load offline installation data for this plugin.");
    EXPECT_EQ(U(Answered()[1].message),
              "The Basalt plugin has no available offline installation data.\nTo install this plugin in offline "
              "mode, load offline installation data for this plugin.");
    EXPECT_FALSE(window->IsTileSelected(&Record(0)));
    // The part's click made the tile selectable: the background now toggles it.
    Tile(0).tile->Press(false);
    EXPECT_TRUE(window->IsTileSelected(&Record(0)));
    EXPECT_EQ(SelectedCount(), "1");
    // With data, a part's click toggles at once.
    Record(2).OfflineData = true;
    args.sender = Tile(2).status;
    window->OnTilePartClicked(args);
    EXPECT_TRUE(window->IsTileSelected(&Record(2)));
    EXPECT_EQ(Answered().size(), 2u);
}

// A plug-in alone in a category of three columns gets the width of a tile in a full row, at
// the first arrangement and after a search has hidden and shown the full row; what fills its
// row takes no focus.
TEST_F(MainWindowTilesTest, ATileAloneInItsCategoryIsAsWideAsTheOthers)
{
    BuildFrom(R"xml(<root>
  <category name="Free effects" columns="3"><item name="Cobalt"/></category>
  <category name="Instruments" columns="3"><item name="Aurora"/><item name="Basalt"/><item name="Cobalt"/></category>
</root>)xml");
    const auto widths = [&] {
        std::vector<int32_t> found;
        for (size_t i = 0; i < 4; ++i)
            found.push_back(Tile(i).tile->Size.x);
        return found;
    };
    const int32_t width = Tile(1).tile->Size.x;
    ASSERT_GT(width, 0);
    EXPECT_EQ(widths(), std::vector<int32_t>(4, width));
    EXPECT_EQ(Tile(0).tile->Position.x, Tile(1).tile->Position.x);
    Search("Aurora");
    Pump();
    Search("");
    Pump();
    EXPECT_EQ(widths(), std::vector<int32_t>(4, width));
    // The empty cells beside the lone tile take no focus (the tiles' own Tab stop is the grid's
    // current tile).
    for (int32_t i = 0; i < window->tileGrid->Inner->Children.GetCount(); ++i) {
        YControl* child = window->tileGrid->Inner->Children[i];
        if (dynamic_cast<YClickablePanel*>(child) == nullptr) {
            EXPECT_FALSE(child->CanTakeFocus()) << i;
        }
    }
}

TEST_F(MainWindowTilesTest, SearchShowsMatchingTilesAndTheirCategoryLabels)
{
    BuildFrom(Definition);
    struct Case {
        const char* text;
        std::vector<bool> tiles;
        std::vector<bool> labels;
    } cases[] = {
        {"bas", {true, false, false}, {true, false, false}},
        {"OBA", {false, true, false}, {true, false, false}},  // in the middle, ASCII case ignored
        {"host", {false, false, true}, {false, false, true}},
        {"Basalt Cobalt", {false, false, false}, {false, false, false}},  // one text, blanks included
        {"zzz", {false, false, false}, {false, false, false}},            // the hidden plug-in is left out
        {"", {true, true, true}, {true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Search(c.text);
        EXPECT_EQ(TilesShown(), c.tiles);
        EXPECT_EQ(LabelsShown(), c.labels);
    }
    // Clear empties the field and shows everything again.
    Search("Cob");
    Press("Clear");
    EXPECT_TRUE(window->searchEdit->GetText().IsEmpty());
    EXPECT_EQ(TilesShown(), (std::vector<bool>{true, true, true}));
    EXPECT_EQ(LabelsShown(), (std::vector<bool>{true, true, true}));
}

TEST_F(MainWindowTilesTest, LettersOutsideAsciiKeepTheirCase)
{
    BuildFrom(R"(<root><category name="A" columns="3"><item name="Tête"/><item name="ÉCHO"/></category></root>)");
    Search("tête");
    EXPECT_EQ(TilesShown(), (std::vector<bool>{true, false}));
    Search("écho");
    EXPECT_EQ(TilesShown(), (std::vector<bool>{false, false}));
    Search("TÊTE");
    EXPECT_EQ(TilesShown(), (std::vector<bool>{false, false}));
    // With no match and no hidden category, the last label stays.
    EXPECT_EQ(LabelsShown(), (std::vector<bool>{true}));
}

TEST_F(MainWindowTilesTest, SelectionButtonsSkipDisabledHiddenAndOfflineTiles)
{
    BuildFrom(Definition);
    Press("SelectAll");
    EXPECT_EQ(Selected(), (std::vector<bool>{true, true, true}));
    EXPECT_EQ(SelectedCount(), "3");
    Press("SelectNone");
    EXPECT_EQ(Selected(), (std::vector<bool>{false, false, false}));

    // A tile hidden by the search is skipped by "Select all", taken by "Select free" and cleared
    // by "Select none"; a disabled one is never changed.
    Search("Basalt");
    Press("SelectAll");
    EXPECT_EQ(Selected(), (std::vector<bool>{true, false, false}));
    Press("SelectFree");
    EXPECT_EQ(Selected(), (std::vector<bool>{true, true, false}));
    Press("SelectNone");
    EXPECT_EQ(Selected(), (std::vector<bool>{false, false, false}));
    Search("");
    Tile(1).tile->SetEnabled(false);
    Press("SelectAll");
    Press("SelectFree");
    EXPECT_EQ(Selected(), (std::vector<bool>{true, false, true}));
    Tile(1).tile->SetEnabled(true);
    window->SetTileSelected(&Record(1), true);
    Tile(1).tile->SetEnabled(false);
    Press("SelectNone");
    EXPECT_EQ(Selected(), (std::vector<bool>{false, true, false}));
    Tile(1).tile->SetEnabled(true);
    Press("SelectNone");

    // Offline, only plug-ins with data are selected.
    offlineMode = true;
    Record(2).OfflineData = true;
    Press("SelectAll");
    EXPECT_EQ(Selected(), (std::vector<bool>{false, false, true}));
}

// Ctrl, Shift and Alt on "Select all" bring back the hidden category's tiles and select nothing.
TEST_F(MainWindowTilesTest, SelectAllWithTheDeveloperKeysShowsHiddenTiles)
{
    BuildFrom(Definition);
    Search("zzz");
    Display().SetPointerKeyState(16 | 32 | 64);
    Press("SelectAll");
    Display().SetPointerKeyState(0);
    EXPECT_EQ(TilesShown(), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(LabelsShown(), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(Selected(), (std::vector<bool>{false, false, false}));
}

TEST_F(MainWindowTilesTest, CloseAsksOnlyWhileWorkIsQueuedOrRunning)
{
    BuildFrom(Definition);
    // Nothing queued: no question.
    EXPECT_TRUE(window->CanClose());
    EXPECT_TRUE(Answered().empty());

    // Busy: one question; the work is not cancelled either way.
    manager->packageWorkBusy = 1;
    manager->pluginJobMode = 1;
    Record(0).InstallRequested = true;
    AnswerNext(DialogAnswer::Press("Button1"));
    EXPECT_FALSE(window->CanClose());
    AnswerNext(DialogAnswer::Press("Button0"));
    EXPECT_TRUE(window->CanClose());
    ASSERT_EQ(Answered().size(), 2u);
    EXPECT_EQ(U(Answered()[0].message).rfind("An (un)installation is in progress.", 0), 0u);
    EXPECT_TRUE(Record(0).InstallRequested);

    // A plan only: No keeps it, Yes cancels the requests and stores them.
    manager->packageWorkBusy = 0;
    AnswerNext(DialogAnswer::Press("Button1"));
    EXPECT_FALSE(window->CanClose());
    EXPECT_TRUE(Record(0).InstallRequested);
    AnswerNext(DialogAnswer::Press("Button0"));
    EXPECT_TRUE(window->CanClose());
    ASSERT_EQ(Answered().size(), 4u);
    EXPECT_EQ(U(Answered()[2].message),
              "Plugin (un)installation is in progress. Do you really want to cancel the whole (un)installaion "
              "process? ");
    EXPECT_FALSE(Record(0).InstallRequested);
    EXPECT_EQ(U(Record(0).StateElement->GetAttributeText("Install")), "0");

    // Offline data being made; the caption's close asks the same.
    manager->pluginJobMode = 0;
    manager->offlineDataMode = 2;
    AnswerNext(DialogAnswer::Press("Button1"));
    EXPECT_FALSE(window->QueryClose());
    EXPECT_EQ(U(Answered().back().message).rfind("Download of offline installation data is in progress.", 0), 0u);
}

// The Close button: a refused close changes nothing; an accepted one stops the transfer and ends
// the modal loop with 2.
TEST_F(MainWindowTilesTest, CloseButtonStopsTheTransferAndEndsTheLoop)
{
    BuildFrom(Definition);
    manager->pluginJobMode = 1;
    RunSoon([this] {
        AnswerNext(DialogAnswer::Press("Button1"));
        ControlEventArgs args;
        window->OnCloseClicked(args);
        EXPECT_FALSE(GetProgressState().AbortRequested);
        manager->pluginJobMode = 0;
        window->OnCloseClicked(args);
    });
    EXPECT_EQ(window->ShowModal(), 2);
    EXPECT_TRUE(GetProgressState().AbortRequested);
}

}  // namespace

namespace {

// The first-time tour starts once, when it is due and the window is shown and idle, and only
// while "TourVersion" is 0 or less.
TEST_F(MainWindowTilesTest, TheFirstTimeTourWaitsForADueIdleShownWindow)
{
    int64_t now = 50000;
    manager->clock.now = [&now] { return now; };
    int32_t begun = 0;
    window->beginTour = [&begun] { ++begun; };
    BuildFrom(Definition);
    ASSERT_TRUE(window->tourPending);
    EXPECT_EQ(window->tourDueTime, 51500);
    manager->packageSettings.SetAttribute(YKey("TourVersion"), YVariant(int32_t(0)));

    struct Case {
        const char* label;
        std::function<void()> arrange;
        std::function<void()> undo;
    } waits[] = {
        {"not due", [&now] { now = 51499; }, [&now] { now = 51500; }},
        {"a plan exists", [this] { manager->pluginJobMode = 1; }, [this] { manager->pluginJobMode = 0; }},
        {"offline data are made", [this] { manager->offlineDataMode = 2; }, [this] { manager->offlineDataMode = 0; }},
        {"hidden", [this] { window->HideWindow(); }, [this] { window->ShowWindow(); }},
    };
    now = 51500;
    for (const Case& c : waits) {
        SCOPED_TRACE(c.label);
        c.arrange();
        window->TourTick();
        EXPECT_EQ(begun, 0);
        EXPECT_TRUE(window->tourPending);
        c.undo();
    }
    // A box over the window keeps the tour waiting.
    RunSoon([this, &begun] {
        window->TourTick();
        EXPECT_EQ(begun, 0);
        EXPECT_TRUE(window->tourPending);
        Answer(DialogAnswer::Press("Button0"));
    });
    window->ShowInformationOkBox(YString("A box first."), YString());

    window->TourTick();
    EXPECT_EQ(begun, 1);
    EXPECT_FALSE(window->tourPending);
    window->TourTick();
    EXPECT_EQ(begun, 1);
}

TEST_F(MainWindowTilesTest, AStoredTourVersionOrALaunchFromAPluginKeepsTheTourFromStarting)
{
    int32_t begun = 0;
    window->beginTour = [&begun] { ++begun; };
    manager->clock.now = [] { return int64_t(100000); };
    LaunchedFromPlugin = true;
    BuildFrom(Definition);
    LaunchedFromPlugin = false;
    EXPECT_FALSE(window->tourPending);
    window->TourTick();
    EXPECT_EQ(begun, 0);

    // Pending, but the tour was shown before: the mark goes and nothing starts.
    window->tourPending = true;
    window->tourDueTime = 0;
    manager->packageSettings.SetAttribute(YKey("TourVersion"), YVariant(int32_t(1)));
    window->TourTick();
    EXPECT_EQ(begun, 0);
    EXPECT_FALSE(window->tourPending);
}

}  // namespace
