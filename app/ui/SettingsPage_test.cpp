// The settings page over a manager on the headless window system: the rows and their bindings,
// what Browse and Default pass to the folder settings and store, and the format check boxes.

#include "app/ui/SettingsPage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "app/ui/SettingsTestHelpers.h"
#include "controls/standard/YButton.h"
#include "controls/standard/YCheckBox.h"
#include "controls/standard/YEdit.h"
#include "controls/standard/YPanel.h"
#include "app/catalog/PackageItem.h"
#include "app/catalog/PluginRecord.h"
#include "core/KeywordSwitch.h"
#include "core/YFile.h"
#include "io/ProgressState.h"
#include "platform/Environment.h"
#include "testsupport/TestProcess.h"

namespace {

using SettingsPageTest = SettingsTest;

// Reads what the field displays, not the manager's string behind it, so a test can check the two
// sides of the binding apart.
std::string FieldText(YPathSelector* selector)
{
    return U(selector->PathField->GetText());
}

TEST_F(SettingsPageTest, ThePanelHoldsTheFolderRowsAndTheFormatsBoundToTheManager)
{
    // Set before the page is built, which writes the help texts. The VST3 hosts are left unset on
    // purpose: the check further down expects that list to be empty.
    manager->installerDefinition.SetAttribute("hostsVST", YString("Reaper, Bitwig"));
    SettingsPage& settings = MakePage();

    // An ASSERT, because the lines below dereference the pointer; an EXPECT would go on and crash
    // on null.
    ASSERT_NE(settings.settingsPanel, nullptr);
    EXPECT_EQ(U(settings.settingsPanel->GetId()), "PluginSettingsPanel");
    EXPECT_EQ(U(settings.settingsPanel->GetCaptionText()), "Plugin settings");
    EXPECT_EQ(settings.settingsPanel->GetParent(), page->Inner);
    EXPECT_EQ(rows, 5) << "two folders, formats, additional, application";
    EXPECT_TRUE(page->Options & ScrollerContainer::WheelWithoutModifier);
    EXPECT_EQ(page->Allowed, ScrollerContainer::AllowVertical);

    // The fields show the manager's shown folders and write into them.
    EXPECT_EQ(FieldText(settings.vstFolderSelector), env.home + "/.vst");
    // Compares addresses, not texts: a field holding its own copy would show the same folder yet
    // leave the manager unchanged after a choice. The bound strings belong to the manager, so it
    // has to outlive the page.
    EXPECT_EQ(settings.vstFolderSelector->PathField->Text, &manager->vstFolder);
    EXPECT_EQ(settings.vst3FolderSelector->PathField->Text, &manager->effectiveVst3Folder);
    EXPECT_TRUE(settings.vstFolderSelector->PathField->IsReadOnly());
    EXPECT_TRUE(settings.vst3FolderSelector->PathField->IsReadOnly());
    for (YPathSelector* selector : {settings.vstFolderSelector, settings.vst3FolderSelector}) {
        EXPECT_EQ(U(selector->SelectButton->ContentHandle().GetText()), "Browse");
        EXPECT_EQ(selector->SelectButton->ContentHandle()->GetStdIcon(), StdIcon::Search);
    }

    // The help texts name the standard folders and the definition's hosts.
    EXPECT_NE(U(settings.vstDefaultButton->GetHelpText()).find(env.home + "/.vst."), std::string::npos);
    // The full stop marks where the folder name ends. Without it the check for "/.vst" above would
    // also accept a help text that names "/.vst3".
    EXPECT_NE(U(settings.vst3DefaultButton->GetHelpText()).find(env.home + "/.vst3."), std::string::npos);
    EXPECT_NE(U(settings.vstCheck->GetHelpText()).find("VST is supported by: Reaper, Bitwig"), std::string::npos);
    const std::string vst3Help = U(settings.vst3Check->GetHelpText());
    // The tail "VST3 is supported by: " has 22 characters, counting its closing space, so nothing
    // may follow the colon but that space. A help text shorter than 22 characters would wrap the
    // unsigned position and make substr throw, which also fails the test.
    EXPECT_EQ(vst3Help.substr(vst3Help.size() - 22), "VST3 is supported by: ") << "no hosts";
    for (YCheckBox* box : {settings.vstCheck, settings.vst3Check, settings.aaxCheck})
        EXPECT_EQ(U(box->GetParent()->GetId()), "Formats");
    // Two separate finds, so the wording between these phrases may change without breaking the
    // test.
    const std::string gpuHelp = U(settings.gpuCheck->GetHelpText());
    EXPECT_NE(gpuHelp.find("lets CorvantaManager draw"), std::string::npos);
    EXPECT_NE(gpuHelp.find("only CorvantaManager, not the plugins"), std::string::npos);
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
    // Stops here when the chooser was not asked, since choices[0] would then read past the end.
    ASSERT_EQ(choices.size(), 1u);
    EXPECT_EQ(choices[0].title, "Select path");
    EXPECT_EQ(choices[0].start, standard);
    // "(no file)" means that nothing has been stored yet. It differs from the empty text expected
    // after Default, which is a stored value.
    EXPECT_EQ(Stored("VST3CustomPath"), "(no file)");
    EXPECT_TRUE(view.boxes.empty());

    // A folder other than the one in effect goes the whole way: it is stored, becomes the
    // manager's setting, shows in the field and is logged.
    const std::string other = env.home + "/plugins/vst3";
    chosenFolders = {other};
    Click(*settings.vst3FolderSelector->SelectButton);
    EXPECT_EQ(Stored("VST3CustomPath"), other);
    EXPECT_EQ(U(manager->vst3Folder), other);
    EXPECT_EQ(FieldText(settings.vst3FolderSelector), other);
    EXPECT_TRUE(log.Contains("VST3 folder set to " + other));

    // Setting and display part here: vst3Folder becomes empty while the field shows the standard
    // folder. Storing the standard path itself would look the same in the field, so the stored key
    // and vst3Folder are checked as well.
    Click(*settings.vst3DefaultButton);
    EXPECT_EQ(Stored("VST3CustomPath"), "");
    EXPECT_TRUE(manager->vst3Folder.IsEmpty());
    EXPECT_EQ(FieldText(settings.vst3FolderSelector), standard);
    EXPECT_TRUE(view.boxes.empty());
}

// Default goes through the same folder setting as Browse, so the outcome depends on the folder in
// effect: the same folder stores nothing, a different one is replaced and stored.
TEST_F(SettingsPageTest, TheVstRowsDefaultPassesTheStandardFolderAndNothingWhenInEffect)
{
    const std::string standard = env.home + "/.vst";
    SettingsPage& settings = MakePage();
    Click(*settings.vstDefaultButton);
    EXPECT_EQ(Stored("VST64PluginsPath"), "(no file)") << "already the folder in effect";

    // Puts another folder into effect without going through the page. Both strings are moved so
    // that the folder in effect and the shown one agree; otherwise the click would start from a
    // mixed state.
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

    // A folder the setting refuses: one error box naming it, then manager, field and stored key
    // are as before. The field has to be put back because the choice was already written into it.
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
    // Still the one box from the refused folder; the list is not emptied in between, so a second
    // box would show up as 2.
    EXPECT_EQ(view.errorBoxes.size(), 1u);
    EXPECT_EQ(Stored("VST64PluginsPath"), chosen);
    EXPECT_EQ(U(manager->startVstFolder), chosen);
}

// Runs the page constructor once per row. The row {7, -1, 0} shows "1,1,0": a stored value other
// than 0 counts as checked, a missing key too, and 0 as unchecked. All three at 0 load as they
// are, without the message that unchecking the last box by hand brings.
TEST_F(SettingsPageTest, TheFormatBoxesLoadTheirKeysWithoutAMessage)
{
    const struct {
        int32_t vst, vst3, aax;  // -1: key absent
        bool silent;
        const char* shown;
        const char* copied;  // the format bytes ("9,9,9": left alone)
    } cases[] = {
        {-1, -1, -1, false, "1,1,1", "1,1,1"}, {0, 1, 0, false, "0,1,0", "0,1,0"}, {0, 0, 0, false, "0,0,0", "0,0,0"},
        {7, -1, 0, false, "1,1,0", "1,1,0"},   {0, 0, 1, true, "0,0,1", "9,9,9"},
    };
    for (const auto& c : cases) {
        StoreFlags({{"CheckVST", c.vst}, {"CheckVST3", c.vst3}, {"CheckAAX", c.aax}});
        SilentRun = c.silent;
        // 9 is neither of the values a check box yields, so a byte still at 9 was not written. The
        // silent row relies on this: its boxes show "0,0,1" while the bytes stay "9,9,9".
        manager->formatVst = manager->formatVst3 = manager->formatAax = 9;
        // The keys are read when the page is built, so a new page is needed after StoreFlags; the
        // old one would keep showing the states of the row before.
        RemakePage();
        SettingsPage& settings = MakePage();
        const std::string at = std::to_string(c.vst) + "," + std::to_string(c.vst3) + "," + std::to_string(c.aax);
        EXPECT_EQ(StatesOf({settings.vstCheck, settings.vst3Check, settings.aaxCheck}), c.shown) << at;
        EXPECT_EQ(std::to_string(manager->formatVst) + "," + std::to_string(manager->formatVst3) + "," +
                      std::to_string(manager->formatAax),
                  c.copied)
            << at;
        EXPECT_TRUE(view.boxes.empty()) << at;
    }
}

// The states go from 1,1,1 over 0,1,1 to 0,1,0 without a message. The third toggle would give
// 0,0,0, so the information box comes and VST3 returns to 1.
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
    // The box is checked again by the handler, and that must not disturb the other two: they stay
    // unchecked, and the single box above shows that the message is not repeated.
    EXPECT_EQ(settings.vst3Check->GetState(), 1);
    EXPECT_EQ(settings.vstCheck->GetState(), 0);
    EXPECT_EQ(settings.aaxCheck->GetState(), 0);

    // What the window's view answers and enables through the page.
    EXPECT_TRUE(view.IsOptionChecked(YString("VST3")));
    // False is the state of the VST box, unchecked at the start of this test. By the rule for
    // names, ASCII case makes no difference, so "vst" means that box.
    EXPECT_FALSE(view.IsOptionChecked(YString("vst")));
    view.EnableControl(YString("vst3FolderSelector"), false);
    EXPECT_FALSE(settings.vst3FolderSelector->IsEffectivelyEnabled());
    // This control is not one of the page's, so the page answers false and changes nothing, which
    // lets the caller look for the name elsewhere.
    EXPECT_FALSE(settings.EnableControl(YString("installChangeButton"), false));
}

}  // namespace

namespace {

using SettingsOptionsTest = SettingsTest;

// The answers: the restart question, then the close request.
TEST_F(SettingsOptionsTest, TheGpuSwitchStoresAtOnceAndRestartsOnlyOnceTheCloseIsAccepted)
{
    // In the row "Yes, close refused" the box starts at 1 and the toggle stores "0" at once. The
    // refusal cancels the restart, not the stored value. In "work running" the toggle is undone
    // before anything is stored or asked.
    const struct {
        const char* name;
        int32_t stored;  // -1: no "GPUEnabled"
        bool machineDefault;
        bool busy;
        bool restartYes;
        bool closes;
        int8_t startState;
        const char* storedAfter;
        int questions;
        bool restart;
    } cases[] = {
        {"ARM machine, first run", -1, false, false, false, true, 0, "1", 1, false},
        {"on by default, No", -1, true, false, false, true, 1, "0", 1, false},
        {"stored off, Yes, closed", 0, true, false, true, true, 0, "1", 1, true},
        {"Yes, close refused", 1, true, false, true, false, 1, "0", 1, false},
        {"work running", 1, true, true, true, true, 1, "1", 0, false},
    };
    for (const auto& c : cases) {
        // Without this the value stored by the row before would remain, and a row with -1 would
        // not test the machine's default.
        manager->packageSettings.Clear();
        if (c.stored >= 0)
            SetSetting("GPUEnabled", c.stored);
        manager->packageWorkBusy = c.busy ? 1 : 0;
        gpuDefault = c.machineDefault;
        view.questionAnswers = {c.restartYes};
        view.boxes.clear();
        view.dismissals.clear();
        // Captures the row by reference; the table lives until the end of the test body, longer
        // than the clicks that call this.
        canCloseAnswer = [&c] { return c.closes; };
        // Both flags lie outside the page and outlast it. The row "stored off, Yes, closed" sets
        // them, and the next row expects them clear, so they are reset before each page.
        RestartRequested = false;
        GetProgressState().AbortRequested = false;
        RemakePage();
        SettingsPage& settings = MakePage();

        EXPECT_EQ(settings.gpuCheck->GetState(), c.startState) << c.name;
        settings.gpuCheck->Toggle();
        // 1 - startState is the flipped state. With work running the handler puts the box back, so
        // the start state is expected again.
        EXPECT_EQ(settings.gpuCheck->GetState(), c.busy ? c.startState : 1 - c.startState) << c.name;
        // Looks at the settings in memory; the check below looks at what was saved. A change has
        // to reach both.
        EXPECT_EQ(Setting("GPUEnabled"), c.busy ? std::to_string(c.stored) : c.storedAfter) << c.name;
        // With work running nothing is saved, so the saved value would say nothing about that row.
        if (!c.busy) {
            EXPECT_EQ(Stored("GPUEnabled"), c.storedAfter) << c.name;
        }
        EXPECT_EQ(int(view.boxes.size()), c.questions) << c.name;
        if (c.questions > 0) {
            EXPECT_NE(view.boxes[0].content.find("CorvantaManager has to be restarted"), std::string::npos) << c.name;
            EXPECT_NE(view.boxes[0].content.find("next time you start CorvantaManager."), std::string::npos) << c.name;
        }
        // The restart flag, the abort flag and the dismissal of the window go together: the agreed
        // close sets all three, and a No, a refusal or running work leaves all three untouched.
        EXPECT_EQ(RestartRequested.load(), c.restart) << c.name;
        EXPECT_EQ(GetProgressState().AbortRequested, c.restart) << c.name;
        // The braces make a list with the single entry 2, not a list of two entries.
        EXPECT_EQ(view.dismissals, c.restart ? std::vector<int32_t>{2} : std::vector<int32_t>{}) << c.name;
    }
    // The last row leaves the work counter at 1. Both values are put back so that teardown and
    // later tests do not find work running or an abort pending.
    manager->packageWorkBusy = 0;
    GetProgressState().AbortRequested = false;
}

// A check box bound to a setting shows the setting: a saved window state in which every box was
// ticked does not tick them again once their settings are off.
TEST_F(SettingsOptionsTest, TheWindowStateLeavesTheSettingsBoxesAsTheirSettingsSay)
{
    // "CheckVST" is missing from the list of keys on purpose: a missing key counts as checked, so
    // one format stays on when the others are turned off below.
    manager->packageSettings.Clear();
    for (const char* key : {"GPUEnabled", "CheckVST3", "CheckAAX", "CheckAutoPkgUpdate", "CheckAutoSelfUpdate",
                            "CheckAutoClearPkgs", "CheckOffInstallerPC", "CheckOffInstallerMac", "CheckOffAllVersions"})
        SetSetting(key, 1);
    OfflinePanel& ticked = MakeOfflinePanel();
    // Makes sure the saved state really contains ticked boxes. If they were off already, the final
    // checks would pass without proving anything.
    ASSERT_EQ(ticked.offInstallerMacCheck->GetState(), 1);
    YElement state;
    ASSERT_TRUE(window->SaveWindowState(state));

    for (const char* key : {"GPUEnabled", "CheckVST3", "CheckAAX", "CheckAutoPkgUpdate", "CheckAutoSelfUpdate",
                            "CheckAutoClearPkgs", "CheckOffInstallerPC", "CheckOffInstallerMac", "CheckOffAllVersions"})
        SetSetting(key, 0);
    // The new page reads the zeros first and the old window state is loaded afterwards. This order
    // is the point of the test: the later load is what could tick the boxes again.
    RemakePage();
    OfflinePanel& offline = MakeOfflinePanel();
    window->LoadWindowState(state);
    // Handles pending events before the boxes are read, so a tick that arrives late would be
    // noticed too.
    Pump();
    const struct {
        const char* name;
        YCheckBox* box;
    } boxes[] = {{"GPU", settings->gpuCheck},
                 {"VST3", settings->vst3Check},
                 {"AAX", settings->aaxCheck},
                 {"Auto plugin updates", settings->autoPkgUpdateCheck},
                 {"Auto installer updates", settings->autoSelfUpdateCheck},
                 {"Auto clear packages", settings->autoClearPkgsCheck},
                 {"PC installer", offline.offInstallerPcCheck},
                 {"macOS installer", offline.offInstallerMacCheck},
                 {"All plugin versions", offline.offAllVersionsCheck}};
    for (const auto& b : boxes)
        EXPECT_EQ(b.box->GetState(), 0) << b.name;
    // This 1 comes from the missing "CheckVST" key and not from the loaded window state.
    EXPECT_EQ(settings->vstCheck->GetState(), 1) << "the last format stays";
}

// Going back to the first value is a change as well, because the switch is compared with the
// stored setting: 1 to 0 stores "0" and asks, then 0 to 1 stores "1" and asks again, although the
// window has been drawn the same way throughout.
TEST_F(SettingsOptionsTest, ASecondChangeAfterNoStoresThePreviousValueAndAsksAgain)
{
    SettingsPage& settings = MakePage();
    view.questionAnswers = {false, false};
    settings.gpuCheck->Toggle();
    EXPECT_EQ(Stored("GPUEnabled"), "0");
    settings.gpuCheck->Toggle();
    EXPECT_EQ(Stored("GPUEnabled"), "1");
    EXPECT_EQ(view.boxes.size(), 2u);
    // A No ends the handler before it makes the close request, so the window's questions about
    // running work do not appear.
    EXPECT_EQ(closeRequests, 0);
    EXPECT_FALSE(RestartRequested.load());
}

// Where the OpenGL is a software rasteriser the switch cannot change how the window is drawn: the
// box still shows the stored switch (a computer with a GPU would use it), and its help says so.
TEST_F(SettingsOptionsTest, OnASoftwareRasteriserTheGpuBoxShowsTheSwitchAndSaysItHasNoEffect)
{
    const struct {
        bool software;
        int32_t stored;
    } cases[] = {{false, 1}, {false, 0}, {true, 1}, {true, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "software " << c.software << ", stored " << c.stored);
        manager->packageSettings.Clear();
        SetSetting("GPUEnabled", c.stored);
        // Set before the page is built, since the help text is put together then.
        SoftwareRasteriserOnly = c.software;
        RemakePage();
        SettingsPage& settings = MakePage();
        EXPECT_EQ(settings.gpuCheck->GetState(), c.stored);
        const std::string help = U(settings.gpuCheck->GetHelpText());
        EXPECT_NE(help.find("lets CorvantaManager draw its window"), std::string::npos);
        // Compares two truth values, so the sentence has to be missing on a machine with a GPU as
        // well as present on a software rasteriser.
        EXPECT_EQ(help.find("On this computer the setting has no effect") != std::string::npos, c.software);
    }
    // A program-wide flag; left at true it would change the help text in later tests.
    SoftwareRasteriserOnly = false;
}

// The window's close asks while work started under the restart question: refused, the restart
// flag stays clear, so the later ordinary close does not restart the program.
TEST_F(SettingsOptionsTest, ARefusedCloseLeavesNoRestartForALaterClose)
{
    SettingsPage& settings = MakePage();
    // The answers are used up in order: Yes for the restart question, then No for the question
    // that the close request below shows.
    view.questionAnswers = {true, false};
    // Raises the work counter inside the close request, after the page's own check for running
    // work has passed. This is the gap in which a flag set too early would survive a refused
    // close.
    canCloseAnswer = [this] {
        manager->packageWorkBusy = 1;  // the worker began meanwhile
        return view.ShowQuestionBox(YString("An (un)installation is in progress."), false, YString());
    };
    settings.gpuCheck->Toggle();
    EXPECT_EQ(closeRequests, 1);
    // One box is the restart question, the other the question of the close request.
    EXPECT_EQ(view.boxes.size(), 2u);
    EXPECT_FALSE(RestartRequested.load());
    EXPECT_TRUE(view.dismissals.empty());
    EXPECT_FALSE(GetProgressState().AbortRequested);
    manager->packageWorkBusy = 0;
}

TEST_F(SettingsOptionsTest, TheAutomaticOptionsAreCheckedOnAFirstRunAndFollowTheirKeys)
{
    SettingsPage& first = MakePage();
    for (const char* name : {"Auto plugin updates", "Auto installer updates", "Auto clear packages"})
        EXPECT_TRUE(view.IsOptionChecked(Y(name))) << name;
    // The id and the visible text differ: the view finds this box by "Auto plugin updates", while
    // its id is "AutoPkgUpdate".
    EXPECT_EQ(U(first.autoPkgUpdateCheck->GetId()), "AutoPkgUpdate");

    // Two of the three keys are set to 0 and "CheckAutoSelfUpdate" stays missing, so the new page
    // must show 0, 1, 0. A mix-up of the keys would show.
    SetSetting("CheckAutoPkgUpdate", 0);
    SetSetting("CheckAutoClearPkgs", 0);
    RemakePage();
    SettingsPage& again = MakePage();
    EXPECT_EQ(again.autoPkgUpdateCheck->GetState(), 0);
    EXPECT_EQ(again.autoSelfUpdateCheck->GetState(), 1);
    EXPECT_EQ(again.autoClearPkgsCheck->GetState(), 0);
    EXPECT_FALSE(view.IsOptionChecked(YString("Auto clear packages")));
}

// Packages in the cache, each with its trusted MD5 list, linked to one record each.
class ClearPackagesTest : public SettingsTest {
protected:
    // Builds one plug-in record and one package that points to it, both marked as present,
    // together with the files on disk. Record and item are heap objects of their own, so the
    // returned reference stays valid when later calls make the lists grow.
    PackageItem& AddPackage(const std::string& name, bool installed = false)
    {
        YElement* definition = manager->installerDefinition.AddChild(YString("category"))->AddChild(YString("item"));
        definition->SetAttribute("name", Y(name));
        YElement* pluginState = manager->pluginSettings.GetOrAddSubItemWithAttribute(YString("item"), "name", Y(name));
        manager->pluginRecords.push_back(
            std::make_unique<PluginRecord>(manager.get(), definition, pluginState, YString("Effects"), 0));
        PluginRecord& record = *manager->pluginRecords.back();
        record.Installed = installed;
        record.OfflineData = true;

        YElement* files = manager->installerDefinition.AddChild(YString("files"));
        YElement* state = manager->packageSettings.GetOrAddSubItemWithAttribute(YString("item"), "name", Y(name));
        manager->packageItems.push_back(std::make_unique<PackageItem>(manager.get(), files, state, nullptr, Y(name),
                                                                      Y("CVPKG/" + name), YString()));
        PackageItem& item = *manager->packageItems.back();
        item.Version = YString("1.0");
        item.Plugin = &record;
        item.Downloaded = true;
        // For "Alpha" this gives "Alpha/Alpha_1.0.pkgm", where 1.0 repeats the Version set above.
        // The package and its MD5 list use the same relative path below two different roots, so a
        // change of the name or version has to reach both.
        const std::string file = name + "/" + name + "_1.0.pkgm";
        Put(env.userData + "/CVPKG/" + file, "package");
        Put(env.machineData + "/MD5/Packages/CVPKG/" + file + ".md5", "md5");
        return item;
    }
    std::string StateOf(const PackageItem& item, const char* key)
    {
        // Reads the settings element and not the item's field, so it shows what would be saved.
        // "(missing)" keeps an absent attribute apart from a stored "0".
        return U(item.StateElement->GetAttributeText(YKey(YString::FromLatin1(key)), YString("(missing)")));
    }
    std::string Cache() { return env.userData + "/CVPKG"; }
    static void Put(const std::string& path, const std::string& bytes)
    {
        // The stream does not create folders, so they have to exist before it opens. It is a
        // temporary that closes at the end of its statement, so the bytes are written when Put
        // returns.
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
};

// No package is added, so the cache folder does not exist. The handler has to notice this before
// it asks, as there would be nothing to confirm.
TEST_F(ClearPackagesTest, NoPackageFolderIsReportedWithoutAQuestion)
{
    SettingsPage& settings = MakePage();
    Click(*settings.clearPackagesButton);
    EXPECT_EQ(view.errorBoxes,
              std::vector<std::string>{"Nothing to delete, plugin installation packages have already been cleared."});
    EXPECT_TRUE(styledQuestions.empty());
}

TEST_F(ClearPackagesTest, ClearingDeletesTheCacheAndEveryPackageCountsAsNotDownloaded)
{
    PackageItem& a = AddPackage("Alpha");
    PackageItem& b = AddPackage("Beta");
    SettingsPage& settings = MakePage();

    // No comes first, on the same page and cache, to show that the question alone deletes nothing;
    // the second click then finds the cache complete.
    styledAnswer = false;
    Click(*settings.clearPackagesButton);
    ASSERT_EQ(styledQuestions.size(), 1u);
    // Comparing with position 0 demands that the question begins with this text; finding it later
    // on is not enough.
    EXPECT_EQ(styledQuestions[0].find("Are you sure you want to delete all <b>plugin</b> installation packages?"), 0u);
    EXPECT_NE(styledQuestions[0].find("re-downloading"), std::string::npos);
    EXPECT_TRUE(YFile::Exists(Y(Cache())));

    styledAnswer = true;
    Click(*settings.clearPackagesButton);
    EXPECT_FALSE(YFile::Exists(Y(Cache())));
    ASSERT_EQ(view.boxes.size(), 1u);
    EXPECT_EQ(view.boxes[0].content, "All packages have been successfully deleted.");
    // The fact is kept in three places: the item's field, its stored attribute and the offline
    // mark of the plug-in. One left behind would offer a package whose file is gone.
    for (PackageItem* item : {&a, &b}) {
        EXPECT_FALSE(item->Downloaded);
        EXPECT_EQ(StateOf(*item, "Downloaded"), "0");
        EXPECT_FALSE(item->Plugin->OfflineData);
    }
    EXPECT_TRUE(view.selectableTiles.empty()) << "online: the tiles stay selectable";

    Click(*settings.clearPackagesButton);
    EXPECT_EQ(view.errorBoxes.size(), 1u) << "already cleared";
}

// Without a question of the window's own, the standard question box shows the mark-up styled.
TEST_F(ClearPackagesTest, TheStandardQuestionBoxAsksWhenTheWindowGivesNoQuestion)
{
    AddPackage("Alpha");
    SettingsPageServices services = Services();
    // Empties the std::function, which makes the page fall back to the standard question box.
    services.askStyledQuestion = nullptr;
    SettingsPage& settings = MakePage(std::move(services));

    // The answer is laid ready first, because the question is shown and answered within the click.
    // "Button1" is No here and "Button0" further down is Yes, as the cache shows after each.
    AnswerNext(DialogAnswer::Press("Button1"));
    Click(*settings.clearPackagesButton);
    ASSERT_EQ(Answered().size(), 1u);
    EXPECT_EQ(U(Answered()[0].title), "Question");
    EXPECT_TRUE(YFile::Exists(Y(Cache()))) << "No keeps the packages";

    AnswerNext(DialogAnswer::Press("Button0"));
    Click(*settings.clearPackagesButton);
    EXPECT_FALSE(YFile::Exists(Y(Cache())));
    EXPECT_TRUE(styledQuestions.empty());
}

// A folder without write permission keeps its package, which root would delete all the same:
// the click runs in a child as nobody then (testsupport::RunUnprivileged, a plain child
// otherwise), and the child reports what the page and the records show.
TEST_F(ClearPackagesTest, AFailedDeletionLeavesTheStatesOfTheFilesThatExist)
{
    // Beta's folder will refuse the deletion. Alpha and Gamma must go all the same, which shows
    // that the deletion continues past a failure.
    PackageItem& a = AddPackage("Alpha");
    PackageItem& b = AddPackage("Beta");
    PackageItem& c = AddPackage("Gamma");
    namespace fs = std::filesystem;
    // Every file of the test's own folder is open to the child; only Beta's folder refuses it.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(env.temp.Path()))
        fs::permissions(entry.path(), fs::perms::all, fs::perm_options::add);
    // The recursive iterator yields what lies inside the folder but not the folder itself.
    fs::permissions(env.temp.Path(), fs::perms::all, fs::perm_options::add);
    const fs::path kept = Cache() + "/Beta";
    // Removing a file needs write permission on the folder that holds it, not on the file. This
    // comes after the loop, which would otherwise grant the permission again.
    fs::permissions(kept, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    SettingsPage& settings = MakePage();

    const std::string report = env.tempFolder + "/clear-report.txt";
    std::string reason;
    // What the child changes in the manager and the view stays in its own process. It therefore
    // writes its findings to a file, and the parent compares that file with the expected lines.
    const int result = testsupport::RunUnprivileged(
        [&] {
            Click(*settings.clearPackagesButton);
            std::ofstream out(report);
            out << "error boxes " << view.errorBoxes.size() << "\n";
            for (const std::string& box : view.errorBoxes)
                out << "names the failure "
                    << (box.rfind("Unable to delete plugin installation packages, error: ", 0) == 0) << "\n";
            out << "boxes " << view.boxes.size() << "\n";
            for (PackageItem* item : {&a, &b, &c})
                out << U(item->Name) << " Downloaded " << StateOf(*item, "Downloaded") << ", offline data "
                    << item->Plugin->OfflineData << ", stored "
                    << U(item->Plugin->StateElement->GetAttributeText(YKey("OfflineData"), YString("(missing)")))
                    << "\n";
            // A report that could not be written in full becomes a failed result instead of a
            // puzzling difference between the lines.
            return out.good() ? 0 : 1;
        },
        &reason);
    // Restored before the ASSERT, which may leave the test, so that the temporary folder can be
    // removed in either case.
    fs::permissions(kept, fs::perms::owner_write, fs::perm_options::add);
    ASSERT_EQ(result, 0) << reason;

    std::vector<std::string> lines;
    std::ifstream in(report);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    // Beta's file still exists, so its three values are 1, while Alpha and Gamma get 0. Marking
    // everything as gone after a click on Yes would fail on Beta, keeping the old marks after an
    // error would fail on the other two.
    const std::vector<std::string> expected = {
        "error boxes 1",
        "names the failure 1",
        "boxes 1",  // no success box
        "Alpha Downloaded 0, offline data 0, stored 0",
        "Beta Downloaded 1, offline data 1, stored 1",
        "Gamma Downloaded 0, offline data 0, stored 0",
    };
    EXPECT_EQ(lines, expected);
    EXPECT_FALSE(fs::exists(Cache() + "/Alpha"));
    EXPECT_TRUE(fs::exists(kept / "Beta_1.0.pkgm"));
    EXPECT_FALSE(fs::exists(Cache() + "/Gamma"));
}

// Offline, a plug-in without its package cannot be installed, so clearing also affects the
// selection. Alpha is installed and stays selected, Beta is not and is deselected.
TEST_F(ClearPackagesTest, OfflineTheSelectionOfWhatIsNotInstalledGoesAndNothingCanBeSelected)
{
    offlineMode = true;
    offlineDataLoaded = true;
    PackageItem& installed = AddPackage("Alpha", true);
    PackageItem& missing = AddPackage("Beta");
    view.selectedTiles = {installed.Plugin, missing.Plugin};
    SettingsPage& settings = MakePage();

    Click(*settings.clearPackagesButton);
    ASSERT_EQ(styledQuestions.size(), 1u);
    EXPECT_NE(styledQuestions[0].find("Since you are in offline mode"), std::string::npos);
    EXPECT_EQ(view.tileCalls, std::vector<std::string>{"deselect Beta"});
    // Checked before the loop, which would pass without a single comparison if the list were
    // empty.
    ASSERT_EQ(view.selectableTiles.size(), 2u);
    for (const auto& [record, selectable] : view.selectableTiles)
        EXPECT_FALSE(selectable) << U(record->Name);
    EXPECT_FALSE(offlineDataLoaded.load());
    // at() throws for a name that was not touched, so a missing call fails the test instead of
    // reading as false.
    EXPECT_FALSE(view.enabledControls.at("installChangeButton"));
    // Loading offline data is the way on from here, so this button has to be usable while the
    // install button is disabled.
    EXPECT_TRUE(view.enabledControls.at("loadOfflineDataButton"));
}

}  // namespace
