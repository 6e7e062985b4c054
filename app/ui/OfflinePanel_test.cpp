// The offline panel over a manager on the headless window system: its first-run states and
// stored states, the folder it stores at once, and what its buttons start or refuse.

#include "app/ui/OfflinePanel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/catalog/ApplicationValues.h"
#include "app/engine/OfflineDataCreation.h"
#include "app/startup/OfflineDataLoading.h"
#include "app/ui/SettingsTestHelpers.h"
#include "controls/standard/YButton.h"
#include "controls/standard/YCheckBox.h"
#include "controls/standard/YEdit.h"
#include "controls/standard/YPanel.h"

namespace {

// Gives the tests a known folder and caption. The offline data state is shared outside the
// manager, so it is reset before and after a test; otherwise plugins chosen in one test would
// still be selected in the next.
class OfflinePanelTest : public SettingsTest {
protected:
    void SetUp() override
    {
        // The base class goes first, because the lines below use its manager and env.
        SettingsTest::SetUp();
        ResetOfflineDataState();
        // Both values are set before a test makes its panel, which binds to the folder and reads
        // the caption while it is being built.
        manager->offlineFolder = Y(env.home + "/Downloads/Corvanta");
        manager->offlineButtonCaption = YString("Download offline installation data");
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse order, with the base class last.
        ResetOfflineDataState();
        SettingsTest::TearDown();
    }
};

// No flags are stored here, so the three boxes show the defaults of their settings: 1, 0 and 0.
TEST_F(OfflinePanelTest, OnAFirstRunThePanelIsCollapsedAndOnlyThePcInstallerIsIncluded)
{
    OfflinePanel& panel = MakeOfflinePanel();
    EXPECT_EQ(U(panel.offlinePanel->GetId()), "PluginOfflinePanel");
    EXPECT_EQ(U(panel.offlinePanel->GetCaptionText()), "Offline installation settings");
    EXPECT_EQ(panel.offlinePanel->GetParent(), page->Inner);
    EXPECT_TRUE(panel.offlinePanel->TestFlag(ControlFlag::collapsable));
    EXPECT_TRUE(panel.offlinePanel->IsCollapsed());
    EXPECT_EQ(panel.offInstallerPcCheck->GetState(), 1);
    EXPECT_EQ(panel.offInstallerMacCheck->GetState(), 0);
    EXPECT_EQ(panel.offAllVersionsCheck->GetState(), 0);
    EXPECT_FALSE(panel.loadOfflineDataButton->IsEffectivelyEnabled());
    EXPECT_TRUE(panel.offlineDataButton->IsEffectivelyEnabled());
    // Compares addresses, not texts: the field must point at the manager's own string, or a chosen
    // folder would not reach the manager.
    EXPECT_EQ(panel.offlineFolderSelector->PathField->Text, &manager->offlineFolder);
    EXPECT_TRUE(panel.offlineFolderSelector->PathField->IsReadOnly());
    EXPECT_EQ(rows, 5 + 2) << "the folder row and the include row";
    for (YControl* control :
         {static_cast<YControl*>(panel.offInstallerPcCheck), static_cast<YControl*>(panel.offlinePluginsButton),
          static_cast<YControl*>(panel.offAllVersionsCheck)})
        EXPECT_EQ(U(control->GetParent()->GetId()), "Include");
    EXPECT_EQ(U(panel.offInstallerMacCheck->GetId()), "InstallerMac");

    // The creation reads the boxes through the view.
    EXPECT_TRUE(view.IsOptionChecked(YString("PC installer")));
    EXPECT_FALSE(view.IsOptionChecked(YString("All plugin versions")));
}

TEST_F(OfflinePanelTest, StoredStatesReplaceTheInitialOnes)
{
    // In the second case the PC key is absent and falls back to 1, the stored 5 for the Mac counts
    // as on, and the absent last key falls back to 0, which gives "1,1,0". The first and third
    // cases show that a stored 0 beats the PC default of 1.
    const struct {
        int32_t pc, mac, all;  // -1: key absent
        const char* shown;
    } cases[] = {
        {0, 1, 1, "0,1,1"},
        {-1, 5, -1, "1,1,0"},
        {0, -1, 0, "0,0,0"},
    };
    for (const auto& c : cases) {
        StoreFlags({{"CheckOffInstallerPC", c.pc}, {"CheckOffInstallerMac", c.mac}, {"CheckOffAllVersions", c.all}});
        // The boxes read their settings while they are built, so flags stored afterwards need a
        // new page to show up.
        RemakePage();
        OfflinePanel& panel = MakeOfflinePanel();
        EXPECT_EQ(StatesOf({panel.offInstallerPcCheck, panel.offInstallerMacCheck, panel.offAllVersionsCheck}), c.shown)
            << c.pc << "," << c.mac << "," << c.all;
    }
}

TEST_F(OfflinePanelTest, BrowseStoresTheNormalisedFolderAtOnceAndTheSameFolderChangesNothing)
{
    OfflinePanel& panel = MakeOfflinePanel();
    // Mixes both kinds of slash and ends with one, so the stored path differs from the chosen one
    // unless it was normalised.
    chosenFolders = {env.home + "/offline\\data/"};
    Click(*panel.offlineFolderSelector->SelectButton);
    ASSERT_EQ(choices.size(), 1u);
    EXPECT_EQ(choices[0].start, env.home + "/Downloads/Corvanta");
    // Looks at the saved file, while Setting further down looks at the tree in memory.
    EXPECT_EQ(Stored("OfflineFolderPath"), env.home + "/offline/data");
    EXPECT_EQ(U(panel.offlineFolderSelector->PathField->GetText()), env.home + "/offline/data");

    // With the file gone, any further save would show itself by creating it again.
    std::filesystem::remove(U(manager->packageSettingsPath));
    // This is the normalised form of the current folder, so the selector sees no change and the
    // handler has nothing to store.
    chosenFolders = {env.home + "/offline/data"};
    Click(*panel.offlineFolderSelector->SelectButton);
    EXPECT_EQ(Stored("OfflineFolderPath"), "(no file)") << "no change, nothing saved";

    // A save that fails keeps the folder in the tree for the next save.
    manager->packageSettingsPath = Y(env.home + "/missing/folder/SettingsPackage.xml");
    chosenFolders = {env.home + "/elsewhere"};
    Click(*panel.offlineFolderSelector->SelectButton);
    EXPECT_EQ(Setting("OfflineFolderPath"), env.home + "/elsewhere");
    // The failed save is silent: the user gets no message box.
    EXPECT_TRUE(view.boxes.empty());
}

TEST_F(OfflinePanelTest, OfflineModeEnablesLoadingAndDisablesTheCreation)
{
    OfflinePanel& panel = MakeOfflinePanel();
    // The first call runs while still online and must leave the load button disabled; the second,
    // after the switch, must swap the two buttons.
    UpdateOfflineModeControls(*manager);
    EXPECT_FALSE(panel.loadOfflineDataButton->IsEffectivelyEnabled()) << "online";

    offlineMode = true;
    UpdateOfflineModeControls(*manager);
    EXPECT_TRUE(panel.loadOfflineDataButton->IsEffectivelyEnabled());
    EXPECT_FALSE(panel.offlineDataButton->IsEffectivelyEnabled());
    EXPECT_FALSE(panel.offInstallerPcCheck->IsEffectivelyEnabled());
    EXPECT_FALSE(panel.offlinePluginsButton->IsEffectivelyEnabled());
}

// Follows the plugin list from empty to chosen, then the same button during a running creation.
TEST_F(OfflinePanelTest, TheCreationWithoutAChosenPluginOpensThePluginChoiceFirst)
{
    OfflinePanel& panel = MakeOfflinePanel();
    Click(*panel.offlineDataButton);
    // The list is empty after SetUp, so the creation opens the choice itself. The test view
    // returns no plugin there, which leads to the error box.
    EXPECT_EQ(view.offlineSelections, 1);
    ASSERT_EQ(view.errorBoxes.size(), 1u);
    EXPECT_EQ(view.errorBoxes[0].find("No plugin was selected"), 0u);

    // Sets what the test view answers at the next choice.
    view.offlineSelection = {YString("Basalt")};
    Click(*panel.offlinePluginsButton);
    // The counter runs on: one choice came from the creation and one from the plugins button.
    EXPECT_EQ(view.offlineSelections, 2);
    ASSERT_EQ(GetOfflineDataState().OfflinePlugins.GetCount(), 1);
    EXPECT_EQ(U(GetOfflineDataState().OfflinePlugins[0]), "Basalt");

    // A running creation: its caption, and a press offers to stop it.
    view.SetOfflineButtonCaption(YString("Stop download"));
    EXPECT_EQ(U(panel.offlineDataButton->ContentHandle().GetText()), "Stop download");
    // Marks a creation as running without starting one; the press then asks instead of starting
    // another.
    manager->offlineDataMode = 2;
    // The answer is no, so the press stops nothing.
    view.questionAnswers = {false};
    Click(*panel.offlineDataButton);
    EXPECT_EQ(view.boxes.back().content, "Do you really want to cancel the download of the offline installation data?");
    // Back to idle, so that the fixture is not torn down with a creation marked as running.
    manager->offlineDataMode = 0;
}

TEST_F(OfflinePanelTest, LoadingIsRefusedWhileBusyAndOpensAtAFolderThatHoldsData)
{
    offlineMode = true;
    OfflinePanel& panel = MakeOfflinePanel();
    // The two busy states are set one after the other, never together, so each box below can be
    // traced to one cause.
    manager->addonWorkBusy = 1;
    Click(*panel.loadOfflineDataButton);
    manager->addonWorkBusy = 0;
    manager->pluginJobMode = 1;
    Click(*panel.loadOfflineDataButton);
    manager->pluginJobMode = 0;
    ASSERT_EQ(view.boxes.size(), 2u);
    EXPECT_EQ(view.boxes[0].content, "Please wait until the current addon installation is finished.");
    EXPECT_EQ(view.boxes[1].content,
              "Please wait until the current plugin installation or the download of the offline installation data is "
              "finished.");
    // Both refusals came before the folder choice was opened.
    EXPECT_TRUE(choices.empty());

    Click(*panel.loadOfflineDataButton);  // cancelled: nothing loaded
    ASSERT_EQ(choices.size(), 1u);
    EXPECT_EQ(choices[0].name, "LoadOfflineFolder");
    EXPECT_EQ(choices[0].title, "Select path with offline installation data");
    EXPECT_EQ(choices[0].start, "") << "the offline folder holds no data";
    EXPECT_FALSE(log.Contains("OnLoadOfflineInstallData()"));

    std::filesystem::create_directories(U(manager->offlineFolder));
    // A single character is enough, as the handler checks just that the file exists.
    std::ofstream(U(manager->offlineFolder) + "/" + U(DatabaseFileName)) << "x";
    chosenFolders = {env.home + "/stick"};
    Click(*panel.loadOfflineDataButton);
    ASSERT_EQ(choices.size(), 2u);
    // The offline folder is merely where the choice opens; the folder loaded is the chosen one, as
    // the log line below shows.
    EXPECT_EQ(choices[1].start, U(manager->offlineFolder));
    EXPECT_TRUE(log.Contains("\nOnLoadOfflineInstallData(), path: " + env.home + "/stick"));
}

}  // namespace
