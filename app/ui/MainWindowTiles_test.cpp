#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/ui/MainWindowControls.h"
#include "app/ui/MainWindowTestSupport.h"
#include "controls/ControlInternals.h"
#include "graphics/fonts/FontLibrary.h"
#include "gui/VirtualKeys.h"
#include "gui/WindowSystem.h"
#include "io/BindCompressionStreams.h"
#include "styles/BuiltInStyleTestHelpers.h"
#include "styles/YTexturedStyles.h"
#include "controls/lists/YTabSet.h"
#include "controls/standard/YButton.h"
#include "controls/standard/YEdit.h"
#include "controls/standard/YScrollBar.h"
#include "core/YFile.h"
#include "graphics/images/ImageFiles.h"
#include "io/ProgressState.h"
#include "text/YElement.h"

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
        EXPECT_EQ(U(Tile(i).tile->GetId()), ids[i]);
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

// A plug-in listed under two categories is one plug-in: one record, one selection and one state,
// shown by a tile in each category; whichever tile is used, both follow, and the count, the
// search and the selection buttons count the plug-in once.
TEST_F(MainWindowTilesTest, APlugInUnderTwoCategoriesIsOneSelectionAndOneState)
{
    BuildFrom(R"xml(<root>
  <category name="Free effects" columns="3"><item name="Cobalt" free="1"/></category>
  <category name="Instruments" columns="3"><item name="Cobalt" namevisual="Cobalt FX"/><item name="Aurora"/></category>
</root>)xml");
    ASSERT_EQ(manager->pluginRecords.size(), 2u);
    ASSERT_EQ(window->tileGrid->tiles.size(), 3u);
    const PluginTileParts& first = Tile(0);
    ASSERT_EQ(first.twins.size(), 1u);
    const PluginTileParts& twin = first.twins[0];
    EXPECT_EQ(U(twin.tile->GetId()), "Cobalt FX");
    // The grid keeps the definition's order: the second Cobalt first among the instruments.
    ASSERT_EQ(window->tileGrid->tiles[1].tile, twin.tile);
    EXPECT_EQ(window->tileGrid->tiles[1].category, 1);
    EXPECT_EQ(window->tileGrid->tiles[2].tile, Tile(1).tile);
    auto bothOn = [&] { return std::vector<bool>{first.tile->On, twin.tile->On}; };

    twin.tile->Press(false);  // the second category's tile
    EXPECT_EQ(bothOn(), (std::vector<bool>{true, true}));
    EXPECT_EQ(SelectedCount(), "1");
    first.tile->Press(false);
    EXPECT_EQ(bothOn(), (std::vector<bool>{false, false}));
    Press("SelectAll");
    EXPECT_EQ(SelectedCount(), "2") << "two plug-ins";
    Press("SelectNone");
    EXPECT_EQ(bothOn(), (std::vector<bool>{false, false}));

    // A stored state shows on every tile of the plug-in.
    PluginRecord& cobalt = Record(0);
    cobalt.Installed = true;
    cobalt.Version = Y("1.0");
    cobalt.StoreState();
    window->OnTimer();
    EXPECT_EQ(U(twin.status->ContentHandle().GetText()), StatusText(0));
    EXPECT_NE(StatusText(0).find("Installed v1.0"), std::string::npos);
    EXPECT_EQ(bothOn(), (std::vector<bool>{true, true}));

    Search("cob");
    EXPECT_TRUE(first.tile->IsVisible());
    EXPECT_TRUE(twin.tile->IsVisible());
    EXPECT_FALSE(Tile(1).tile->IsVisible());
    EXPECT_EQ(LabelsShown(), (std::vector<bool>{true, true}));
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
    // Every tile of the grid (Cobalt's second one among them).
    const auto widths = [&] {
        std::vector<int32_t> found;
        for (const PluginTileGrid::Tile& entry : window->tileGrid->tiles)
            found.push_back(entry.tile->GetSize().x);
        return found;
    };
    const int32_t width = Tile(1).tile->GetSize().x;
    ASSERT_GT(width, 0);
    EXPECT_EQ(widths(), std::vector<int32_t>(4, width));
    EXPECT_EQ(Tile(0).tile->GetPosition().x, Tile(1).tile->GetPosition().x);
    Search("Aurora");
    Pump();
    Search("");
    Pump();
    EXPECT_EQ(widths(), std::vector<int32_t>(4, width));
    // The empty cells beside the lone tile take no focus (the tiles' own Tab stop is the grid's
    // current tile).
    for (int32_t i = 0; i < window->tileGrid->Inner->GetChildren().GetCount(); ++i) {
        YControl* child = window->tileGrid->Inner->GetChildren()[i];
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

TEST_F(MainWindowTilesTest, ASearchOrASelectionButtonLaysTheGridOutAsOftenWhateverTheTileCount)
{
    // Counts the areas computed for the panel that holds the tiles: one for each of its layout
    // passes.
    class CountingStyle : public TestStyle {
    public:
        void GetContentRects(YControl* control, YRect& frame, YRect& content) override
        {
            if (control == counted)
                ++passes;
            TestStyle::GetContentRects(control, frame, content);
        }
        YControl* counted = nullptr;
        int32_t passes = 0;
    };
    const auto definitionOf = [](int32_t count) {
        std::string definition = "<root><category name=\"Many\" columns=\"4\">";
        for (int32_t i = 0; i < count; ++i)
            definition += "<item name=\"Extra" + std::to_string(i) + "\"/>";
        return definition + "<item name=\"Basalt\"/></category></root>";
    };
    std::vector<std::vector<int32_t>> passesBySize;
    for (const int32_t count : {8, 800}) {
        SCOPED_TRACE(count);
        CountingStyle counting;
        window = std::make_unique<QuarriosMainWindow>(Root(), *manager);
        manager->pluginRecords.clear();
        window->SetWindowStyle(&counting);
        window->pictureSettings = [] {
            TilePictureSettings settings = TilePictureSettings::OfThisRun();
            settings.offline = true;
            return settings;
        };
        manager->BindView(window.get());
        BuildFrom(definitionOf(count));
        counting.counted = window->tileGrid->Inner;
        std::vector<int32_t> passes;
        const auto countPasses = [&](const std::function<void()>& action) {
            counting.passes = 0;
            action();
            Pump();
            passes.push_back(counting.passes);
        };
        const auto shownCount = [&] {
            const std::vector<bool> shown = TilesShown();
            return std::count(shown.begin(), shown.end(), true);
        };
        countPasses([&] { Search("bas"); });  // all tiles but one hidden
        EXPECT_EQ(TilesShown().back(), true);
        EXPECT_EQ(shownCount(), 1);
        countPasses([&] { Search(""); });
        EXPECT_EQ(shownCount(), count + 1);
        countPasses([&] { Press("SelectAll"); });
        EXPECT_EQ(SelectedCount(), std::to_string(count + 1));
        countPasses([&] { Press("SelectNone"); });
        EXPECT_EQ(SelectedCount(), "0");
        passesBySize.push_back(passes);
        window.reset();
    }
    EXPECT_EQ(passesBySize[0], passesBySize[1]);
    EXPECT_LE(passesBySize[1][0], 4);
}

// The window's state brings back the last search: it filters the tiles as typed text does.
TEST_F(MainWindowTilesTest, ARestoredSearchFiltersTheTiles)
{
    BuildFrom(Definition);
    YElement state;
    state.SetAttribute(YKey("text"), YVariant(Y("cob")));
    window->searchEdit->LoadWindowState(state);
    EXPECT_EQ(U(window->searchEdit->GetText()), "cob");
    EXPECT_EQ(TilesShown(), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(LabelsShown(), (std::vector<bool>{true, false, false}));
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
    Display().SetPointerKeyState(keystate::Modifiers);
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

// --- the looks in the built-in style -----------------------------------------------------------

double Channel(uint32_t c8)
{
    const double c = c8 / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// WCAG 2's contrast ratio of two opaque colours.
double Ratio(YColor a, YColor b)
{
    const auto luminance = [](YColor c) {
        return 0.2126 * Channel((c >> 16) & 0xFF) + 0.7152 * Channel((c >> 8) & 0xFF) + 0.0722 * Channel(c & 0xFF);
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The window painted headless in the built-in style.
class MainWindowLooksTest : public MainWindowTilesTest {
protected:
    void SetUp() override
    {
        MainWindowTilesTest::SetUp();
        builtIn.Start(*module, *window);
    }
    void TearDown() override
    {
        MainWindowTilesTest::TearDown();
        builtIn.Stop();
    }
    YBitmap Shot()
    {
        Pump();
        YBitmap shot;
        system->TakeScreenshot(window.get(), shot);
        return shot;
    }
    // The control's rectangle in the window's picture.
    static YRect Area(YControl& control)
    {
        const YPoint at = control.GetWindowOrigin();
        const YPoint size = control.GetEffectiveSize();
        return YRect{at.x, at.y, at.x + size.x - 1, at.y + size.y - 1};
    }
    // The most frequent colour of the rectangle: the fill under whatever is drawn there.
    static YColor Fill(const YBitmap& shot, const YRect& r)
    {
        std::map<YColor, int32_t> counts;
        for (int32_t y = std::max(r.y0, 0); y <= std::min(r.y1, shot.height - 1); ++y)
            for (int32_t x = std::max(r.x0, 0); x <= std::min(r.x1, shot.width - 1); ++x)
                ++counts[shot.At(x, y) | 0xFF000000u];
        YColor best = 0;
        int32_t most = -1;
        for (const auto& [color, count] : counts)
            if (count > most)
                best = color, most = count;
        return best;
    }
    // The strongest contrast of a pixel of the rectangle against its fill: the text drawn there.
    static double Ink(const YBitmap& shot, const YRect& r)
    {
        const YColor fill = Fill(shot, r);
        double best = 1;
        for (int32_t y = std::max(r.y0, 0); y <= std::min(r.y1, shot.height - 1); ++y)
            for (int32_t x = std::max(r.x0, 0); x <= std::min(r.x1, shot.width - 1); ++x)
                best = std::max(best, Ratio(shot.At(x, y) | 0xFF000000u, fill));
        return best;
    }

    BuiltInWindowStyle builtIn;
};

// An installed plug-in's status reads at 4.5:1 on its tile, selected or not; the pointer over a
// selectable tile (over one of its parts too) shows as a fill of its own, selected or not.
TEST_F(MainWindowLooksTest, TheStatusReadsOnEveryLookAndTheHoveredTileShowsIt)
{
    BuildFrom(TwoSynthsDefinition);
    for (size_t i = 0; i < 2; ++i) {
        Record(i).Installed = true;
        Record(i).Version = Y("1.0");
        Record(i).StoreState();
    }
    window->OnTimer();
    Tile(1).tile->Press(false);  // Cobalt stays installed but no longer selected
    ASSERT_TRUE(Tile(0).tile->On);
    ASSERT_FALSE(Tile(1).tile->On);
    YBitmap shot = Shot();
    for (size_t i = 0; i < 2; ++i)
        EXPECT_GE(Ink(shot, Area(*Tile(i).status)), 4.5) << (i == 0 ? "selected" : "unselected");

    // The tiles' own fill, beside their parts: a corner inside the tile's border.
    const auto corner = [](const PluginTileParts& parts) {
        const YRect r = Area(*parts.tile);
        return YRect{r.x0 + 2, r.y1 - 5, r.x0 + 5, r.y1 - 2};
    };
    const YColor selected = Fill(shot, corner(Tile(0)));
    const YColor unselected = Fill(shot, corner(Tile(1)));
    for (size_t i = 0; i < 2; ++i) {
        const YPoint over = Tile(i).name->GetWindowOrigin();
        window->UpdateHoverAt(YPoint{over.x + 2, over.y + 2}, nullptr);
        ASSERT_TRUE(Tile(i).tile->TestFlag(ControlFlag::Hovered)) << i;
        shot = Shot();
        EXPECT_GE(Ratio(Fill(shot, corner(Tile(i))), i == 0 ? selected : unselected), 1.3) << i;
        EXPECT_EQ(Fill(shot, corner(Tile(1 - i))), i == 0 ? unselected : selected) << "only the tile under the pointer";
    }
}

// At the window's smallest height (where its default size starts too), the grid holds whole
// rows: no tile is cut by the grid's lower edge; a search that hides tiles leaves the minimum.
TEST_F(MainWindowLooksTest, TheSmallestWindowShowsWholeRowsOfTiles)
{
    BuildFrom(R"xml(<root>
  <category name="Free effects" columns="3"><item name="Cobalt"/></category>
  <category name="Instruments" columns="3"><item name="A1"/><item name="A2"/><item name="A3"/>
    <item name="A4"/><item name="A5"/><item name="A6"/><item name="A7"/></category>
</root>)xml");
    const auto cutTiles = [&] {
        const PluginTileGrid& grid = *window->tileGrid;
        const int32_t shown = grid.GetClientArea().y1 - grid.GetClientArea().y0 + 1;
        int32_t cut = 0, whole = 0;
        for (const PluginTileGrid::Tile& entry : grid.tiles) {
            const int32_t top = entry.tile->GetPosition().y + grid.Inner->GetScrollOffset().y;
            const int32_t bottom = top + entry.tile->GetSize().y;
            cut += top < shown && bottom > shown ? 1 : 0;
            whole += bottom <= shown ? 1 : 0;
        }
        return std::pair<int32_t, int32_t>{cut, whole};
    };
    for (int round = 0; round < 3; ++round) {
        window->SetSize(1100, window->GetMinimalSize().y);
        Pump();
    }
    const int32_t minimum = window->GetMinimalSize().y;
    const auto [cut, whole] = cutTiles();
    EXPECT_EQ(cut, 0);
    EXPECT_GE(whole, 4) << "the first category's tile and a row of the second";
    Search("A7");
    Pump();
    EXPECT_EQ(window->GetMinimalSize().y, minimum);
    Search("");
    Pump();
    EXPECT_EQ(window->GetMinimalSize().y, minimum);
}

// A status text too long for the row ends at a word with "..." and leaves the window's width and
// minimum as they were.
TEST_F(MainWindowLooksTest, ALongStatusEndsAtAWordAndLeavesTheWindowsWidth)
{
    BuildFrom(TwoSynthsDefinition);
    const YPoint size = window->GetSize();
    const int32_t minimum = window->GetMinimalSize().x;
    std::string text = "Install/change of selected plugins finished, but some parts are missing:";
    for (int i = 0; i < 40; ++i)
        text += " Extra" + std::to_string(i);
    window->SetStatusLabel(Y(text));
    Pump();
    EXPECT_EQ(window->GetSize(), size);
    EXPECT_EQ(window->GetMinimalSize().x, minimum);
    controlinternals::MeasuringDrawer measuring(*window->statusLabel);
    const YRect client = window->statusLabel->GetClientArea();
    auto* label = static_cast<YCaptionedControl*>(window->statusLabel);
    const std::string shown =
        U(label->GetContent(&measuring.Get(), client.x1 - client.x0 + 1, client.y1 - client.y0 + 1).GetText());
    ASSERT_GT(shown.size(), 3u);
    EXPECT_EQ(shown.substr(shown.size() - 3), "...");
    const std::string kept = shown.substr(0, shown.size() - 3);
    EXPECT_EQ(text.compare(0, kept.size(), kept), 0) << shown;
    EXPECT_EQ(text[kept.size()], ' ') << "cut at a word: " << shown;
}

}  // namespace

// A tile's picture stays decoded only while its tile is on the grid's screen or a few rows from
// it: at the top the last rows' pictures are released, at the end the first rows', and back at
// the top the first rows' pictures are read again and look as they did.
TEST_F(MainWindowLooksTest, OnlyThePicturesOnTheScreenOrNearItStayDecoded)
{
    constexpr int32_t Count = 90;
    const std::string folder = U(UserDataFolder) + "/PluginPictures";
    YFile::CreatePath(Y(folder));
    std::string items;
    for (int32_t i = 0; i < Count; ++i) {
        const std::string name = "P" + std::to_string(i);
        YBitmap picture(160, 96);
        picture.Fill(0xFF000000u | uint32_t(i * 0x020305));
        SavePNGFile(picture, Y(folder + "/" + name + ".png"));
        items += "<item name=\"" + name + "\"/>";
    }
    BuildFrom("<root><category name=\"Many\" columns=\"5\">" + items + "</category></root>");
    PluginTileGrid& grid = *window->tileGrid;
    const auto decoded = [&] {
        std::vector<bool> on;
        for (int32_t i = 0; i < Count; ++i)
            on.push_back(Tile(size_t(i)).keptPicture->IsDecoded());
        return on;
    };
    // Rows of the tile from the grid's screen: 0 on it, else how many tile heights away.
    const auto rowsAway = [&](int32_t i) {
        const YControl& tile = *Tile(size_t(i)).tile;
        const int32_t top = tile.GetPosition().y + grid.Inner->GetScrollOffset().y;
        const int32_t bottom = top + tile.GetSize().y;
        const int32_t shown = grid.GetClientArea().y1 - grid.GetClientArea().y0 + 1;
        if (bottom > 0 && top < shown)
            return 0;
        return 1 + (top >= shown ? top - shown : -bottom) / tile.GetSize().y;
    };
    const auto expectNearOnly = [&](const char* where) {
        const std::vector<bool> on = decoded();
        for (int32_t i = 0; i < Count; ++i) {
            if (rowsAway(i) == 0) {
                EXPECT_TRUE(on[size_t(i)]) << where << ": on the screen " << i;
            } else if (rowsAway(i) > KeptPictureRows + 1) {
                EXPECT_FALSE(on[size_t(i)]) << where << ": far from the screen " << i;
            }
        }
        return std::count(on.begin(), on.end(), true);
    };

    const YBitmap top = Shot();
    ASSERT_GT(rowsAway(Count - 1), KeptPictureRows + 1) << "the grid reaches well below the screen";
    EXPECT_LT(expectNearOnly("top"), Count / 2);
    grid.VerticalBar->ScrollToEnd(ChangeNotification::On);
    Shot();
    EXPECT_LT(expectNearOnly("end"), Count / 2);
    EXPECT_FALSE(Tile(0).keptPicture->IsDecoded());
    grid.VerticalBar->ScrollToStart(ChangeNotification::On);
    const YBitmap again = Shot();
    ASSERT_EQ(std::make_pair(again.width, again.height), std::make_pair(top.width, top.height));
    EXPECT_EQ(std::memcmp(again.pixels, top.pixels, size_t(top.width) * size_t(top.height) * 4), 0);
    EXPECT_FALSE(Tile(Count - 1).keptPicture->IsDecoded());
}
