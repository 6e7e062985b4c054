// The Presets window's commands as its controls run them, headless, answered through recording
// dialogs: what each changes in the window and in the preset file.
#include <gtest/gtest.h>

#include <string>

#include "presets/PresetDialogsTestHelpers.h"
#include "presets/window/PresetFolderTree.h"
#include "presets/window/PresetWindowTestHelpers.h"
#include "presets/window/PresetsWindow.h"
#include "text/YElement.h"

namespace {

using presetwindowtest::Names;

class PresetsWindowCommandTest : public presetwindowtest::PresetsWindowTest {
protected:
    // The window over the tree, its commands answered by the recording dialogs.
    PresetsWindow& OpenRecorded(const char* xml)
    {
        PresetsWindow& window = Open(xml);
        window.dialogs = &dialogs;
        return window;
    }
    // The names of the tree's rows as the nodes hold them (the root as "(root)").
    Names RowNames()
    {
        Names rows;
        YPresetFolderTree& tree = *Window().folderTree;
        for (int32_t i = 0; i < tree.GetRowCount(); ++i) {
            PresetFolderNode* node = tree.GetRowNode(i);
            rows.push_back(node->IsRoot() ? "(root)" : node->name.ToUTF8StdString());
        }
        return rows;
    }

    presettest::RecordingDialogs dialogs;
    ControlEventArgs click;
    EventArgument press;
};

constexpr const char* Folders = "<ytestpresets><preset name='Top' A='1'/>"
                                "<Directory Name='Bass'><preset name='Deep' A='2'/>"
                                "<Directory Name='Sub'><preset name='Low' A='3'/></Directory></Directory>"
                                "<Directory Name='Keys'><preset name='Soft' A='4'/></Directory></ytestpresets>";

TEST_F(PresetsWindowCommandTest, AddRenameAndDeleteFolderChangeTheTreeTheFileAndTheSelection)
{
    PresetsWindow& window = OpenRecorded(Folders);
    SelectFolder("Keys");
    dialogs.texts = {"New folder "};
    window.OnAddFolder(click);
    EXPECT_EQ(dialogs.prompts, (std::vector<std::string>{"Enter the name of the new folder|New folder "}));
    EXPECT_EQ(SelectedFolder(), "New folder ");
    EXPECT_EQ(FileOutline(), "Top,Bass[Deep,Sub[Low]],Keys[Soft,New folder []]");
    EXPECT_EQ(ListNames(), Names{});

    dialogs.texts = {"Renamed"};
    window.OnRenameFolder(click);
    EXPECT_EQ(dialogs.prompts.back(), "Enter the new name of the folder|New folder ");
    EXPECT_EQ(SelectedFolder(), "Renamed");
    EXPECT_EQ(FileOutline(), "Top,Bass[Deep,Sub[Low]],Keys[Soft,Renamed[]]");

    // No keeps everything; Yes deletes the folder with its presets and selects the parent.
    SelectFolder("Bass");
    dialogs.answers = {false, true};
    window.OnDeleteFolder(click);
    EXPECT_EQ(FileOutline(), "Top,Bass[Deep,Sub[Low]],Keys[Soft,Renamed[]]");
    window.OnDeleteFolder(click);
    EXPECT_EQ(dialogs.questions.size(), 2u);
    EXPECT_EQ(FileOutline(), "Top,Keys[Soft,Renamed[]]");
    EXPECT_EQ(SelectedFolder(), "(root)");
    EXPECT_EQ(ListNames(), Names{"Top"});
    EXPECT_EQ(Window().rootNode->GetChildCount(), 1);

    // The root is neither renamed nor deleted, and nothing is asked.
    SelectFolder("");
    window.OnRenameFolder(click);
    window.OnDeleteFolder(click);
    EXPECT_EQ(dialogs.questions.size(), 2u);
    EXPECT_EQ(dialogs.prompts.size(), 2u);
    EXPECT_EQ(FileOutline(), "Top,Keys[Soft,Renamed[]]");
    EXPECT_TRUE(dialogs.errors.empty());
}

TEST_F(PresetsWindowCommandTest, ExportOfTheRootImportedWithReplaceIntoASubFolderCopiesEverythingBelowIt)
{
    PresetsWindow& window = OpenRecorded(Folders);
    const std::string exported = temp / "all.ypresets";
    SelectFolder("");
    dialogs.files = {exported};
    window.OnExport(click);

    SelectFolder("Keys");
    dialogs.files = {exported};
    dialogs.choices = {2};
    window.OnImport(click);
    EXPECT_EQ(dialogs.informations, (std::vector<std::string>{"The contents have been replaced with 4 new presets."}));
    EXPECT_EQ(FileOutline(), "Top,Bass[Deep,Sub[Low]],Keys[Top,Bass[Deep,Sub[Low]],Keys[Soft]]");
    // The folder tree is made again from the new tree, the root selected.
    EXPECT_EQ(SelectedFolder(), "(root)");
    EXPECT_NE(Folder("Keys/Bass/Sub"), nullptr);

    // Import all of a folder without preset files adds none, yet saves and rebuilds.
    SelectFolder("Bass");
    dialogs.folders = {temp / "nothing-here"};
    window.OnImportAll(click);
    EXPECT_EQ(dialogs.informations.back(), "0 new presets have been added.");
    EXPECT_EQ(SelectedFolder(), "(root)");
}

TEST_F(PresetsWindowCommandTest, OpenAllAndCloseAllKeepTheDeeperFoldersStates)
{
    PresetsWindow& window = OpenRecorded(Folders);
    window.OnOpenAll(press);
    EXPECT_EQ(RowNames(), (Names{"(root)", "Bass", "Sub", "Keys"}));
    window.OnCloseAll(press);
    EXPECT_EQ(RowNames(), (Names{"(root)", "Bass", "Keys"}));
    // Bass opened again shows Sub as it was.
    Folder("Bass")->SetOpen(true);
    window.folderTree->Actualise();
    EXPECT_EQ(RowNames(), (Names{"(root)", "Bass", "Sub", "Keys"}));

    window.autoOpen = true;
    window.OnAutoOpenChange(press);
    EXPECT_TRUE(window.folderTree->IsAutoOpen());
    window.autoOpen = false;
    window.OnAutoOpenChange(press);
    EXPECT_FALSE(window.folderTree->IsAutoOpen());
}

TEST_F(PresetsWindowCommandTest, BackupRestoreAndTheExchangeReportThroughTheDialogsAndRebuildTheTree)
{
    PresetsWindow& window = OpenRecorded(Folders);
    window.OnBackup(press);  // the file window cancelled
    ASSERT_EQ(dialogs.fileWindows.size(), 1u);
    EXPECT_EQ(dialogs.fileWindows[0].substr(0, 14), "BackupPresets|");

    // A pack that cannot be read: the error, then the tree read again and rebuilt.
    SelectFolder("Keys");
    dialogs.files = {temp / "missing.presetbackup"};
    dialogs.answers = {true};
    window.OnRestore(press);
    EXPECT_EQ(dialogs.errors.size(), 1u);
    EXPECT_EQ(SelectedFolder(), "(root)");

    // A preset that came from the exchange is not submitted; the window is rebuilt.
    WriteFile("<ytestpresets><Directory Name='ONLINE EXCHANGE'><preset name='Theirs' ExchangeIndex='5'/>"
              "</Directory></ytestpresets>");
    PresetsWindow& again = Reopen();
    again.dialogs = &dialogs;
    SelectFolder("ONLINE EXCHANGE");
    again.presetList->SetSelected(YValueBinding<int32_t>(0), false);
    again.OnSubmitPreset(click);
    ASSERT_EQ(dialogs.errors.size(), 2u);
    EXPECT_NE(dialogs.errors[1].find("your own new preset"), std::string::npos);
    EXPECT_EQ(SelectedFolder(), "(root)");
}

TEST_F(PresetsWindowCommandTest, APresetIsMovedOntoAFolderOnlyWithinTheLevelLimit)
{
    // Folders down to level 1000 (the root is level 1): a preset would land on level 1001.
    std::string xml = "<ytestpresets><preset name='Mover' A='1'/>";
    for (int i = 0; i < 999; ++i)
        xml += "<Directory Name='D'>";
    for (int i = 0; i < 999; ++i)
        xml += "</Directory>";
    xml += "<Directory Name='Near'/></ytestpresets>";
    PresetsWindow& window = OpenRecorded(xml.c_str());
    PresetFolderNode* deepest = Window().rootNode;
    while (deepest->GetChildCount() > 0 && deepest->GetChild(0)->name.ToUTF8StdString() == "D")
        deepest = deepest->GetChild(0);
    ASSERT_EQ(deepest->level, 999);
    const std::string before = FileOutline();

    SelectFolder("");
    window.presetList->SetSelected(YValueBinding<int32_t>(0), false);
    window.MovePresetToFolder(deepest);
    EXPECT_EQ(dialogs.errors, (std::vector<std::string>{"The preset folders are nested too deeply."}));
    EXPECT_EQ(FileOutline(), before);

    window.MovePresetToFolder(Folder("Near"));
    EXPECT_EQ(dialogs.errors.size(), 1u);
    EXPECT_EQ(FileOutline().substr(0, 2), "D[");
    EXPECT_NE(FileOutline().find("Near[Mover]"), std::string::npos);
}

}  // namespace
