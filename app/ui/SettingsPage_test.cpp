// The settings page over a manager on the headless window system: the rows and their bindings,
// what Browse and Default pass to the folder settings and store, and the format check boxes.

#include "app/ui/SettingsPage.h"

#include <gtest/gtest.h>

#include <string>

#include "app/ui/SettingsTestHelpers.h"
#include "controls/standard/YButton.h"
#include "controls/standard/YCheckBox.h"
#include "controls/standard/YEdit.h"
#include "controls/standard/YPanel.h"
#include "core/YFile.h"

namespace {

using SettingsPageTest = SettingsTest;

std::string FieldText(FolderSelector* selector)
{
    return U(selector->Field->GetText());
}

TEST_F(SettingsPageTest, ThePanelHoldsTheFolderRowsAndTheFormatsBoundToTheManager)
{
    manager->installerDefinition.SetAttribute("hostsVST", YString("Reaper, Bitwig"));
    SettingsPage& settings = MakePage();

    ASSERT_NE(settings.settingsPanel, nullptr);
    EXPECT_EQ(U(settings.settingsPanel->Id), "PluginSettingsPanel");
    EXPECT_EQ(U(settings.settingsPanel->Caption), "Plugin settings");
    EXPECT_EQ(settings.settingsPanel->Parent, page->Inner);
    EXPECT_EQ(rows, 3);
    EXPECT_TRUE(page->Options & ScrollerContainer::WheelWithoutModifier);
    EXPECT_EQ(page->Allowed, ScrollerContainer::AllowVertical);

    // The fields show the manager's shown folders and write into them.
    EXPECT_EQ(FieldText(settings.vstFolderSelector), env.home + "/.vst");
    EXPECT_EQ(settings.vstFolderSelector->Field->Text, &manager->vstFolder);
    EXPECT_EQ(settings.vst3FolderSelector->Field->Text, &manager->effectiveVst3Folder);
    EXPECT_TRUE(settings.vstFolderSelector->Field->IsReadOnly());
    EXPECT_TRUE(settings.vst3FolderSelector->Field->IsReadOnly());

    // The help texts name the standard folders and the definition's hosts.
    EXPECT_NE(U(settings.vstDefaultButton->HelpText).find(env.home + "/.vst."), std::string::npos);
    EXPECT_NE(U(settings.vst3DefaultButton->HelpText).find(env.home + "/.vst3."), std::string::npos);
    EXPECT_NE(U(settings.vstCheck->HelpText).find("VST is supported by: Reaper, Bitwig"), std::string::npos);
    const std::string vst3Help = U(settings.vst3Check->HelpText);
    EXPECT_EQ(vst3Help.substr(vst3Help.size() - 22), "VST3 is supported by: ") << "no hosts";
    for (YCheckBox* box : {settings.vstCheck, settings.vst3Check, settings.aaxCheck})
        EXPECT_EQ(U(box->Parent->Id), "Formats");
}

// An empty "VST3CustomPath" shows the standard folder; another chosen folder is stored, and
// Default stores an empty text again, which the next start reads as the standard folder.
TEST_F(SettingsPageTest, TheVst3RowShowsTheStandardFolderForAnEmptyKeyAndDefaultStoresEmpty)
{
    const std::string standard = env.home + "/.vst3";
    SettingsPage& settings = MakePage();
    EXPECT_EQ(FieldText(settings.vst3FolderSelector), standard);
    EXPECT_EQ(U(manager->effectiveVst3Folder), standard);

    // The same folder again changes nothing: no change, nothing stored.
    chosenFolders = {standard};
    Click(*settings.vst3FolderSelector->SelectButton);
    ASSERT_EQ(choices.size(), 1u);
    EXPECT_EQ(choices[0].title, "Select path");
    EXPECT_EQ(choices[0].start, standard);
    EXPECT_EQ(Stored("VST3CustomPath"), "(no file)");
    EXPECT_TRUE(view.boxes.empty());

    const std::string other = env.home + "/plugins/vst3";
    chosenFolders = {other};
    Click(*settings.vst3FolderSelector->SelectButton);
    EXPECT_EQ(Stored("VST3CustomPath"), other);
    EXPECT_EQ(U(manager->vst3Folder), other);
    EXPECT_EQ(FieldText(settings.vst3FolderSelector), other);
    EXPECT_TRUE(log.Contains("VST3 folder set to " + other));

    Click(*settings.vst3DefaultButton);
    EXPECT_EQ(Stored("VST3CustomPath"), "");
    EXPECT_TRUE(manager->vst3Folder.IsEmpty());
    EXPECT_EQ(FieldText(settings.vst3FolderSelector), standard);
    EXPECT_TRUE(view.boxes.empty());
}

TEST_F(SettingsPageTest, TheVstRowsDefaultPassesTheStandardFolderAndNothingWhenInEffect)
{
    const std::string standard = env.home + "/.vst";
    SettingsPage& settings = MakePage();
    Click(*settings.vstDefaultButton);
    EXPECT_EQ(Stored("VST64PluginsPath"), "(no file)") << "already the folder in effect";

    manager->startVstFolder = Y(env.home + "/elsewhere");
    manager->vstFolder = manager->startVstFolder;
    Click(*settings.vstDefaultButton);
    EXPECT_EQ(Stored("VST64PluginsPath"), standard);
    EXPECT_EQ(U(manager->startVstFolder), standard);
    EXPECT_EQ(FieldText(settings.vstFolderSelector), standard);
    EXPECT_TRUE(view.boxes.empty());
}

// Browse puts the chosen folder into the field and the folder settings refuse or take it; a
// refused one shows the folder in effect again, Cancel changes nothing.
TEST_F(SettingsPageTest, BrowseFeedsTheVstFolderSettingWhichMayRefuseIt)
{
    const std::string inEffect = env.home + "/.vst";
    SettingsPage& settings = MakePage();

    Click(*settings.vstFolderSelector->SelectButton);  // no folder chosen
    EXPECT_EQ(FieldText(settings.vstFolderSelector), inEffect);
    EXPECT_TRUE(view.boxes.empty());

    chosenFolders = {"/etc/vst"};
    Click(*settings.vstFolderSelector->SelectButton);
    ASSERT_EQ(view.errorBoxes.size(), 1u);
    EXPECT_NE(view.errorBoxes[0].find("/etc/vst"), std::string::npos);
    EXPECT_EQ(U(manager->vstFolder), inEffect);
    EXPECT_EQ(FieldText(settings.vstFolderSelector), inEffect);
    EXPECT_EQ(Stored("VST64PluginsPath"), "(no file)");

    const std::string chosen = env.home + "/vst-plugins";
    chosenFolders = {chosen};
    Click(*settings.vstFolderSelector->SelectButton);
    EXPECT_EQ(view.errorBoxes.size(), 1u);
    EXPECT_EQ(Stored("VST64PluginsPath"), chosen);
    EXPECT_EQ(U(manager->startVstFolder), chosen);
}

TEST_F(SettingsPageTest, TheFormatBoxesLoadTheirKeysWithoutAMessage)
{
    const struct {
        int32_t vst, vst3, aax;  // -1: key absent
        bool silent;
        int8_t shown[3];
        uint8_t copied[3];
    } cases[] = {
        {-1, -1, -1, false, {1, 1, 1}, {1, 1, 1}}, {0, 1, 0, false, {0, 1, 0}, {0, 1, 0}},
        {0, 0, 0, false, {0, 0, 0}, {0, 0, 0}},    {7, -1, 0, false, {1, 1, 0}, {1, 1, 0}},
        {0, 0, 1, true, {0, 0, 1}, {9, 9, 9}},
    };
    for (const auto& c : cases) {
        manager->packageSettings.Clear();
        for (const auto& [key, value] : {std::pair{"CheckVST", c.vst}, {"CheckVST3", c.vst3}, {"CheckAAX", c.aax}})
            if (value >= 0)
                SetSetting(key, value);
        SilentRun = c.silent;
        manager->formatVst = manager->formatVst3 = manager->formatAax = 9;
        view.page = nullptr;
        settings.reset();
        page = CreateSettingsScroller(window.get());
        window->SetClientControl(page);
        SettingsPage& settings = MakePage();
        const std::string at = std::to_string(c.vst) + "," + std::to_string(c.vst3) + "," + std::to_string(c.aax);
        EXPECT_EQ(settings.vstCheck->GetState(), c.shown[0]) << at;
        EXPECT_EQ(settings.vst3Check->GetState(), c.shown[1]) << at;
        EXPECT_EQ(settings.aaxCheck->GetState(), c.shown[2]) << at;
        EXPECT_EQ(manager->formatVst, c.copied[0]) << at;
        EXPECT_EQ(manager->formatVst3, c.copied[1]) << at;
        EXPECT_EQ(manager->formatAax, c.copied[2]) << at;
        EXPECT_TRUE(view.boxes.empty()) << at;
    }
}

TEST_F(SettingsPageTest, TheLastCheckedFormatCannotBeUnchecked)
{
    SettingsPage& settings = MakePage();
    settings.vstCheck->Toggle();
    settings.aaxCheck->Toggle();
    EXPECT_TRUE(view.boxes.empty()) << "another box stays checked";
    EXPECT_EQ(settings.vstCheck->GetState(), 0);

    settings.vst3Check->Toggle();
    ASSERT_EQ(view.boxes.size(), 1u);
    EXPECT_EQ(view.boxes[0].kind, "informationOk");
    EXPECT_EQ(view.boxes[0].content,
              "Invalid plugin interface configuration detected. At least one interface must be selected.");
    EXPECT_EQ(settings.vst3Check->GetState(), 1);
    EXPECT_EQ(settings.vstCheck->GetState(), 0);
    EXPECT_EQ(settings.aaxCheck->GetState(), 0);

    // What the window's view answers and enables through the page.
    EXPECT_TRUE(view.IsOptionChecked(YString("VST3")));
    EXPECT_FALSE(view.IsOptionChecked(YString("vst")));
    view.EnableControl(YString("vst3FolderSelector"), false);
    EXPECT_FALSE(settings.vst3FolderSelector->IsEffectivelyEnabled());
    EXPECT_FALSE(settings.EnableControl(YString("installChangeButton"), false));
}

}  // namespace
