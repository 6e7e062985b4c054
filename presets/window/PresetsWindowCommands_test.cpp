// The Presets window's commands as its controls run them, headless, answered through recording
// dialogs: what each changes in the window and in the preset file.
#include <gtest/gtest.h>

#include <string>

#include "presets/PresetBindings.h"
#include "presets/PresetDialogsTestHelpers.h"
#include "presets/window/PresetFolderTree.h"
#include "presets/window/PresetWindowTestHelpers.h"
#include "presets/window/PresetsWindow.h"
#include "text/YElement.h"
#include "windows/dialogs/EditDialogs.h"

namespace {

using presetwindowtest::Names;

// Runs the handlers directly, without real mouse events. Answers are queued in the recorder before
// a command and used up in order; what the command asked or reported is read from it afterwards.
// The recorder lives for the whole test, so its counts go on growing when a test opens a second
// window.
class PresetsWindowCommandTest : public presetwindowtest::PresetsWindowTest {
protected:
    // The window over the tree, its commands answered by the recording dialogs.
    PresetsWindow& OpenRecorded(const char* xml)
    {
        PresetsWindow& window = Open(xml);
        // Replaces the window's own dialogs. A window opened later in a test needs this again,
        // which is why some tests set the pointer by hand.
        window.dialogs = &dialogs;
        return window;
    }
    // The names of the tree's rows as the nodes hold them (the root as "(root)").
    Names RowNames()
    {
        // Only rows on display are listed, so a folder inside a closed one is missing here. That
        // makes the result a measure of the open states.
        Names rows;
        YPresetFolderTree& tree = *Window().folderTree;
        for (int32_t i = 0; i < tree.GetRowCount(); ++i) {
            PresetFolderNode* node = tree.GetRowNode(i);
            rows.push_back(node->IsRoot() ? "(root)" : node->name.ToUTF8StdString());
        }
        return rows;
    }

    presettest::RecordingDialogs dialogs;
    // Both argument objects stay empty, because the handlers that receive them do not read them.
    ControlEventArgs click;
    EventArgument press;
};

// Four presets in three folders, with Sub nested inside Bass. The import test relies on these
// numbers.
constexpr const char* Folders = "<ytestpresets><preset name='Top' A='1'/>"
                                "<Directory Name='Bass'><preset name='Deep' A='2'/>"
                                "<Directory Name='Sub'><preset name='Low' A='3'/></Directory></Directory>"
                                "<Directory Name='Keys'><preset name='Soft' A='4'/></Directory></ytestpresets>";

TEST_F(PresetsWindowCommandTest, AddRenameAndDeleteFolderChangeTheTreeTheFileAndTheSelection)
{
    PresetsWindow& window = OpenRecorded(Folders);
    SelectFolder("Keys");
    // The trailing space is deliberate: the expectations below show it kept in the selection and
    // in the file.
    dialogs.texts = {"New folder "};
    window.OnAddFolder(click);
    // A prompt is recorded as the question, a bar and the proposed text.
    EXPECT_EQ(dialogs.prompts, (std::vector<std::string>{"Enter the name of the new folder|New folder "}));
    EXPECT_EQ(SelectedFolder(), "New folder ");
    EXPECT_EQ(FileOutline(), "Top,Bass[Deep,Sub[Low]],Keys[Soft,New folder []]");
    // The new folder is selected and has no presets, so the list must be empty although Keys holds
    // one.
    EXPECT_EQ(ListNames(), Names{});

    dialogs.texts = {"Renamed"};
    // No folder is selected first: the rename works on the selection that adding has left, and so
    // tests that as well.
    window.OnRenameFolder(click);
    EXPECT_EQ(dialogs.prompts.back(), "Enter the new name of the folder|New folder ");
    EXPECT_EQ(SelectedFolder(), "Renamed");
    EXPECT_EQ(FileOutline(), "Top,Bass[Deep,Sub[Low]],Keys[Soft,Renamed[]]");

    // No keeps everything; Yes deletes the folder with its presets and selects the parent.
    SelectFolder("Bass");
    // The first deletion takes the No, the second the Yes.
    dialogs.answers = {false, true};
    window.OnDeleteFolder(click);
    EXPECT_EQ(FileOutline(), "Top,Bass[Deep,Sub[Low]],Keys[Soft,Renamed[]]");
    window.OnDeleteFolder(click);
    EXPECT_EQ(dialogs.questions.size(), 2u);
    // Sub and its preset Low go together with Bass.
    EXPECT_EQ(FileOutline(), "Top,Keys[Soft,Renamed[]]");
    EXPECT_EQ(SelectedFolder(), "(root)");
    EXPECT_EQ(ListNames(), Names{"Top"});
    // Checks the nodes separately from the file: the deleted folder's node must be gone as well,
    // leaving Keys alone.
    EXPECT_EQ(Window().rootNode->GetChildCount(), 1);

    // The root is neither renamed nor deleted, and nothing is asked.
    SelectFolder("");
    window.OnRenameFolder(click);
    window.OnDeleteFolder(click);
    // Both counts are unchanged from before, which shows that the root was turned away before any
    // dialog.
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
    // The same path answers the export's file window here and the import's below.
    dialogs.files = {exported};
    window.OnExport(click);

    SelectFolder("Keys");
    dialogs.files = {exported};
    // This choice replaces the folder's contents: Soft, which stood directly in Keys, is
    // afterwards found only inside the imported Keys.
    dialogs.choices = {2};
    window.OnImport(click);
    // The four are Top, Deep, Low and Soft. The folders that came with them are not counted.
    EXPECT_EQ(dialogs.informations, (std::vector<std::string>{"The contents have been replaced with 4 new presets."}));
    EXPECT_EQ(FileOutline(), "Top,Bass[Deep,Sub[Low]],Keys[Top,Bass[Deep,Sub[Low]],Keys[Soft]]");
    // The folder tree is made again from the new tree, the root selected.
    EXPECT_EQ(SelectedFolder(), "(root)");
    EXPECT_NE(Folder("Keys/Bass/Sub"), nullptr);

    // Import all of a folder without preset files adds none, yet saves and rebuilds.
    SelectFolder("Bass");
    // Nothing in the test creates this folder; the command reports zero presets for it.
    dialogs.folders = {temp / "nothing-here"};
    window.OnImportAll(click);
    EXPECT_EQ(dialogs.informations.back(), "0 new presets have been added.");
    // Bass was selected before the command, so the return to the root is the sign of the rebuild.
    EXPECT_EQ(SelectedFolder(), "(root)");
}

TEST_F(PresetsWindowCommandTest, OpenAllAndCloseAllKeepTheDeeperFoldersStates)
{
    PresetsWindow& window = OpenRecorded(Folders);
    window.OnOpenAll(press);
    // The rows run depth first, each folder directly before its sub-folders.
    EXPECT_EQ(RowNames(), (Names{"(root)", "Bass", "Sub", "Keys"}));
    window.OnCloseAll(press);
    // Sub is missing because its parent Bass is closed.
    EXPECT_EQ(RowNames(), (Names{"(root)", "Bass", "Keys"}));
    // Bass opened again shows Sub as it was.
    Folder("Bass")->SetOpen(true);
    // The rows are brought up to date after the node's state has changed, in the same order as the
    // handlers do it.
    window.folderTree->Actualise();
    EXPECT_EQ(RowNames(), (Names{"(root)", "Bass", "Sub", "Keys"}));

    // Both directions are tried, so that a handler which could merely switch the option on would
    // fail.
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
    // The prefix has 14 characters with the bar. The rest of the record is not compared.
    EXPECT_EQ(dialogs.fileWindows[0].substr(0, 14), "BackupPresets|");

    // A pack that cannot be read: the error, then the tree read again and rebuilt.
    SelectFolder("Keys");
    dialogs.files = {temp / "missing.presetbackup"};
    // Agrees to the question that comes before a restore.
    dialogs.answers = {true};
    window.OnRestore(press);
    EXPECT_EQ(dialogs.errors.size(), 1u);
    // Keys was selected before, so this selection can only come from the rebuilt tree.
    EXPECT_EQ(SelectedFolder(), "(root)");

    // A preset that came from the exchange is not submitted; the window is rebuilt.
    WriteFile("<ytestpresets><Directory Name='ONLINE EXCHANGE'><preset name='Theirs' ExchangeIndex='5'/>"
              "</Directory></ytestpresets>");
    PresetsWindow& again = Reopen();
    // The recorder still holds the first error, which is why two are expected below.
    again.dialogs = &dialogs;
    SelectFolder("ONLINE EXCHANGE");
    again.presetList->SetSelected(YValueBinding<int32_t>(0), false);
    again.OnSubmitPreset(click);
    // An ASSERT, since the next line reads the second entry and must not run without it.
    ASSERT_EQ(dialogs.errors.size(), 2u);
    EXPECT_NE(dialogs.errors[1].find("your own new preset"), std::string::npos);
    EXPECT_EQ(SelectedFolder(), "(root)");
}

// Checks the limit through both ways a preset can arrive, by moving and by adding, and then that a
// move within the limit still works.
TEST_F(PresetsWindowCommandTest, APresetIsMovedOntoAFolderOnlyWithinTheLevelLimit)
{
    // Folders down to level 1000 (the root is level 1): a preset would land on level 1001.
    std::string xml = "<ytestpresets><preset name='Mover' A='1'/>";
    // 999 nested folders below the root on level 1 put the innermost one on level 1000.
    for (int i = 0; i < 999; ++i)
        xml += "<Directory Name='D'>";
    for (int i = 0; i < 999; ++i)
        xml += "</Directory>";
    // Near follows the closed chain and is therefore a direct child of the root, far from the
    // limit.
    xml += "<Directory Name='Near'/></ytestpresets>";
    PresetsWindow& window = OpenRecorded(xml.c_str());
    PresetFolderNode* deepest = Window().rootNode;
    // Follows the first child down. Near is the root's second folder node, so it does not get in
    // the way.
    while (deepest->GetChildCount() > 0 && deepest->GetChild(0)->name.ToUTF8StdString() == "D")
        deepest = deepest->GetChild(0);
    // The nodes count the root as level 0, so 999 here is level 1000 in the count used above.
    ASSERT_EQ(deepest->level, 999);
    // The outline is kept for comparison, as a literal with 999 brackets would be unreadable.
    const std::string before = FileOutline();

    SelectFolder("");
    window.presetList->SetSelected(YValueBinding<int32_t>(0), false);
    window.MovePresetToFolder(deepest);
    EXPECT_EQ(dialogs.errors, (std::vector<std::string>{"The preset folders are nested too deeply."}));
    EXPECT_EQ(FileOutline(), before);

    // A new preset there is refused alike.
    Window().folderTree->SelectNode(deepest);
    Window().Actualise();
    // The command has already put its element into the tree when the depth check refuses it. The
    // unchanged outline shows that nothing of it reached the file.
    window.OnAddRandomPreset(click);
    EXPECT_EQ(dialogs.errors.size(), 2u);
    EXPECT_EQ(FileOutline(), before);

    SelectFolder("");
    window.presetList->SetSelected(YValueBinding<int32_t>(0), false);
    window.MovePresetToFolder(Folder("Near"));
    // Still two errors: the third attempt was accepted.
    EXPECT_EQ(dialogs.errors.size(), 2u);
    // Mover was the first entry at the top. An outline that begins with the folder chain shows
    // that it has left that place.
    EXPECT_EQ(FileOutline().substr(0, 2), "D[");
    EXPECT_NE(FileOutline().find("Near[Mover]"), std::string::npos);
}

// Row i holds the name P and the value A, both with the number i + 1, so the loaded preset can be
// recognised from either.
constexpr const char* Five = "<ytestpresets><preset name='P1' A='1'/><preset name='P2' A='2'/>"
                             "<preset name='P3' A='3'/><preset name='P4' A='4'/><preset name='P5' A='5'/>"
                             "</ytestpresets>";

TEST_F(PresetsWindowCommandTest, PreviousNextAndRandomWrapSelectAndLoad)
{
    // The cases cover a start without a selection, the wrap at both ends, and one step each way in
    // the middle.
    const struct {
        int32_t selected;
        int32_t step;  // -1 Previous, +1 Next
        int32_t expected;
    } cases[] = {{-1, +1, 0}, {0, -1, 4}, {4, +1, 0}, {2, +1, 3}, {2, -1, 1}};
    PresetsWindow& window = OpenRecorded(Five);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.selected) + " by " + std::to_string(c.step));
        // The state without a selection is written straight into the list's current index, whereas
        // real rows go through SetSelected.
        if (c.selected >= 0)
            window.presetList->SetSelected(YValueBinding<int32_t>(c.selected), false);
        else
            *window.presetList->current = -1;  // nothing selected
        if (c.step < 0)
            window.OnPreviousPreset(press);
        else
            window.OnNextPreset(press);
        EXPECT_EQ(window.presetList->GetCurrentIndex(), c.expected);
        // Three traces of one step: the settings show that the preset was applied, the name that
        // it became the current one, and the flag that the window knows about it.
        EXPECT_EQ(settings.a, c.expected + 1);
        EXPECT_EQ(manager->currentPreset->CurrentPresetName.ToUTF8StdString(), "P" + std::to_string(c.expected + 1));
        EXPECT_TRUE(window.presetLoaded);
    }
    // The draw is random, so the loop checks only what holds for any result: the row is in range,
    // and it is the one that was loaded.
    for (int i = 0; i < 20; ++i) {
        window.OnRandomPreset(press);
        const int32_t index = window.presetList->GetCurrentIndex();
        ASSERT_GE(index, 0);
        ASSERT_LT(index, 5);
        EXPECT_EQ(settings.a, index + 1);
    }
    EXPECT_TRUE(dialogs.errors.empty());

    // An empty list: nothing happens.
    Open("<ytestpresets><Directory Name='Empty'/></ytestpresets>").dialogs = &dialogs;
    // A value that no preset here stores, so any load would be noticed.
    settings.a = 99;
    // Asks for the window anew, since the reference above was taken from the one opened before.
    Window().OnNextPreset(press);
    Window().OnRandomPreset(press);
    EXPECT_EQ(settings.a, 99);
}

TEST_F(PresetsWindowCommandTest, FavouriteTogglesAndSortOrdersFoldersAndPresetsTogether)
{
    PresetsWindow& window =
        OpenRecorded("<ytestpresets><preset name='b' A='1'/><Directory Name='A'/><preset name='c' A='2'/>"
                     "<preset name='B2' A='3'/></ytestpresets>");
    window.presetList->SetSelected(YValueBinding<int32_t>(0), false);
    window.OnFavourite(press);
    EXPECT_EQ(presettest::Attribute(*Preset("b"), "Favourite"), "1");
    // Selected again, so that the second toggle does not depend on what the refresh did with the
    // selection.
    window.presetList->SetSelected(YValueBinding<int32_t>(0), false);
    window.OnFavourite(press);
    EXPECT_EQ(Preset("b")->FindAttribute("Favourite"), nullptr);
    // The file is read into an element of its own, which shows that the removal was saved and not
    // just made in memory. Before the sort, b is still its first child.
    YElement saved;
    saved.LoadFile(PathFromSystemBytes(FilePath()));
    EXPECT_EQ(saved.firstChild->FindAttribute("Favourite"), nullptr);

    window.OnSortPresets(click);
    // Case is ignored, which puts b before B2, and the folder A is sorted by its Name among the
    // presets.
    EXPECT_EQ(FileOutline(), "A[],b,B2,c");
    EXPECT_EQ(ListNames(), (Names{"b", "B2", "c"}));
}

TEST_F(PresetsWindowCommandTest, ADragInTheListGroupsTheSubFoldersFirstThenMovesThePreset)
{
    // Folders and presets alternate on purpose, so that a list row and a child position differ: P2
    // is row 1 but child 2.
    PresetsWindow& window = OpenRecorded(
        "<ytestpresets><Directory Name='F'><preset name='P1' A='1'/><Directory Name='D1'/><preset name='P2' A='2'/>"
        "<Directory Name='D2'/><preset name='P3' A='3'/></Directory></ytestpresets>");
    SelectFolder("F");
    ASSERT_EQ(ListNames(), (Names{"P1", "P2", "P3"}));
    ListItemMoveArgs moved;
    moved.from = 0;
    moved.to = 2;
    window.OnPresetMoved(moved);
    EXPECT_EQ(FileOutline(), "F[D1[],D2[],P2,P3,P1]");
    // The list is compared too, as it must follow the new order without being reopened.
    EXPECT_EQ(ListNames(), (Names{"P2", "P3", "P1"}));
    // Moves the preset back. The children are grouped already, so row 2 to row 0 is child 4 to
    // child 2. The presets regain their order, while the folders stay in front.
    moved.from = 2;
    moved.to = 0;
    window.OnPresetMoved(moved);
    EXPECT_EQ(FileOutline(), "F[D1[],D2[],P1,P2,P3]");
}

TEST_F(PresetsWindowCommandTest, DeleteAsksWithThePlainNameAndRemovesOnlyAfterYes)
{
    // After parsing, the first name contains real tags and one character reference.
    PresetsWindow& window = OpenRecorded(
        "<ytestpresets><preset name='&lt;b&gt;Big&lt;/b&gt; &amp;amp; bold' A='1'/><preset name='Keep' A='2'/>"
        "</ytestpresets>");
    window.presetList->SetSelected(YValueBinding<int32_t>(0), false);
    dialogs.answers = {false, true};
    window.OnDeletePreset(click);
    // After the No, both rows must remain.
    EXPECT_EQ(ListNames().size(), 2u);
    window.OnDeletePreset(click);
    ASSERT_EQ(dialogs.questions.size(), 2u);
    // The tags gone, the reference decoded, then escaped again for the mark-up.
    EXPECT_EQ(dialogs.questions[0],
              "Are you sure you want to delete the selected preset <cred>Big &amp; bold</cred> ?");
    EXPECT_EQ(FileOutline(), "Keep");
    EXPECT_EQ(ListNames(), Names{"Keep"});

    // An unnamed set asks without a name.
    Open("<ytestpresets><preset A='1'/></ytestpresets>").dialogs = &dialogs;
    Window().presetList->SetSelected(YValueBinding<int32_t>(0), false);
    // The earlier answers are used up, so a new Yes is queued for the second window.
    dialogs.answers = {true};
    Window().OnDeletePreset(click);
    EXPECT_EQ(dialogs.questions.back(), "Are you sure you want to delete the selected preset?");
    // With its one preset deleted, the file has an empty outline.
    EXPECT_EQ(FileOutline(), "");
}

TEST_F(PresetsWindowCommandTest, ReplaceKeepsFavouriteNameAndInformationAndTakesTheCurrentSettings)
{
    // Extra belongs to none of the settings; it is there to show that the old contents are
    // cleared.
    PresetsWindow& window = OpenRecorded(
        "<ytestpresets><preset name='Lead' info='mine' Favourite='1' A='1' B='1' Extra='x'/></ytestpresets>");
    window.presetList->SetSelected(YValueBinding<int32_t>(0), false);
    // Both values differ from the stored ones, so the expectations below cannot be met by the old
    // preset.
    settings.a = 7;
    settings.b = 8;
    dialogs.answers = {true};
    window.OnReplacePreset(click);
    EXPECT_EQ(dialogs.questions, (std::vector<std::string>{"Are you sure you want to replace the selected preset "
                                                           "<cred>Lead</cred> ?"}));
    EXPECT_EQ(manager->currentPreset->CurrentPresetName.ToUTF8StdString(), "Lead");
    // The preset as the next start reads it.
    manager->ReloadPresets();
    YElement preset;
    manager->LoadTopLevelPreset(0, preset);
    for (const auto& [key, value] : std::vector<std::pair<const char*, const char*>>{
             {"name", "Lead"}, {"info", "mine"}, {"Favourite", "1"}, {"A", "7"}, {"B", "8"}})
        EXPECT_EQ(presettest::Attribute(preset, key), value) << key;
    EXPECT_EQ(preset.FindAttribute("Extra"), nullptr);
}

TEST_F(PresetsWindowCommandTest, RenameKeepsAnEmptiedInformationEditStoresIt)
{
    PresetsWindow& window = OpenRecorded("<ytestpresets><preset name='Old' info='old info' A='1'/></ytestpresets>");
    window.presetList->SetSelected(YValueBinding<int32_t>(0), false);
    // Queued before the command, because the dialog opens and closes inside the handler. The
    // function inspects and edits it, then Ok is pressed.
    InspectThenAnswer<EditorDialog>(
        [](EditorDialog& dialog) {
            EXPECT_EQ(dialog.GetCaptionText().ToUTF8StdString(), "Rename preset");
            // An ASSERT in here leaves only this function, not the whole test, but it does keep
            // the lines below from using a missing field.
            ASSERT_NE(dialog.SecondEdit, nullptr);
            EXPECT_EQ(dialog.SecondEdit->GetText().ToUTF8StdString(), "old info");
            dialog.Edit->SetText(YString("New"));
            dialog.SecondEdit->SetText(YString());
        },
        DialogAnswer::Press("Ok"));
    window.OnRenamePreset(click);
    ASSERT_NE(Preset("New"), nullptr);
    // The name has changed while the emptied information has not, although both came from the same
    // dialog.
    EXPECT_EQ(presettest::Attribute(*Preset("New"), "info"), "old info");
    EXPECT_EQ(FileOutline(), "New");

    window.presetList->SetSelected(YValueBinding<int32_t>(0), false);
    InspectThenAnswer<EditorDialog>(
        [](EditorDialog& dialog) {
            EXPECT_EQ(dialog.GetCaptionText().ToUTF8StdString(), "Edit preset information");
            // This dialog carries the information in its first field, where the rename dialog has
            // the name.
            EXPECT_EQ(dialog.Edit->GetText().ToUTF8StdString(), "old info");
            dialog.Edit->SetText(YString());
        },
        DialogAnswer::Press("Ok"));
    window.OnEditInformation(press);
    EXPECT_EQ(presettest::Attribute(*Preset("New"), "info"), "");
    // The field in the window must follow the change without a new selection.
    EXPECT_EQ(window.informationField->GetText().ToUTF8StdString(), "");
    EXPECT_TRUE(dialogs.errors.empty());
}

TEST_F(PresetsWindowCommandTest, AddProposesTheSelectedNameAndACancelAddsNothing)
{
    BindPresets();
    // The destructor undoes the binding however the test ends, including the early return of a
    // failed ASSERT, so that the hooks do not reach later tests.
    struct Unbind {
        ~Unbind() { presettest::UnbindPresetHooks(); }
    } unbind;
    PresetsWindow& window = OpenRecorded("<ytestpresets><preset name='P1' A='1'/><preset name='P2' A='2'/>"
                                         "</ytestpresets>");
    // The second preset is chosen, so that the proposed name cannot be mistaken for that of the
    // first row.
    window.presetList->SetSelected(YValueBinding<int32_t>(1), false);
    AnswerNext(DialogAnswer::Escape());
    window.OnAddPreset(click);
    ASSERT_EQ(Answered().size(), 1u);
    EXPECT_EQ(Answered()[0].message.ToUTF8StdString(), "P2");
    EXPECT_EQ(FileOutline(), "P1,P2");
    // Counts in memory. The file alone would not show an element left behind by a cancelled add,
    // as that path does not save.
    EXPECT_EQ(manager->tree.CountDescendants(YString("preset")), 2);

    settings.a = 9;
    AnswerNext(DialogAnswer::Press("Ok").Typing(YString("Fresh")));
    window.OnAddPreset(click);
    EXPECT_EQ(FileOutline(), "P1,P2,Fresh");
    EXPECT_EQ(manager->currentPreset->CurrentPresetName.ToUTF8StdString(), "Fresh");
    EXPECT_TRUE(dialogs.errors.empty());
}

TEST_F(PresetsWindowCommandTest, RandomNewAndRandomRenameNameThePresetAndSave)
{
    PresetsWindow& window = OpenRecorded("<ytestpresets><Directory Name='F'><preset name='Old' A='1'/></Directory>"
                                         "</ytestpresets>");
    SelectFolder("F");
    window.presetList->SetSelected(YValueBinding<int32_t>(0), false);
    window.OnRandomRename(click);
    // Checks just that the old name is gone, as the random one cannot be foreseen.
    EXPECT_EQ(Preset("Old"), nullptr);
    EXPECT_FALSE(ListNames()[0].empty());
    // The expected outline is built from the name in the list, so window and file must agree on
    // it.
    EXPECT_EQ(FileOutline(), "F[" + ListNames()[0] + "]");

    settings.a = 42;
    window.OnAddRandomPreset(click);
    // From here on the preset is read as it was saved, not as the command left it in memory.
    manager->ReloadPresets();
    const YElement& folder = *manager->tree.firstChild;
    ASSERT_EQ(folder.childCount, 2);
    // A new element is appended, so the added preset is the last child.
    const std::string name = presettest::Attribute(*folder.lastChild, "name");
    EXPECT_FALSE(name.empty());
    EXPECT_EQ(manager->currentPreset->CurrentPresetName.ToUTF8StdString(), name);
    // Cleared first, so that the 42 can come only from the stored preset.
    settings.a = 0;
    manager->ApplyPreset(*folder.lastChild, nullptr);
    EXPECT_EQ(settings.a, 42);
}

TEST_F(PresetsWindowCommandTest, AuthorsCountsByTheMarkerAndClearEmptiesTheSearch)
{
    // The character reference gives a real line break in the attribute. The texts vary the
    // marker's case, its place, the end of the author and the case without a marker.
    PresetsWindow& window = OpenRecorded(
        "<ytestpresets><Directory Name='F'><preset name='1' info='Author: A&#10;more text'/>"
        "<preset name='2' info='x author: a&#10;'/><Directory Name='G'><preset name='3' info='Author: b'/>"
        "</Directory><preset name='4' info='none'/></Directory><preset name='5' info='Author: Z'/></ytestpresets>");
    SelectFolder("F");
    window.OnAuthors(click);
    ASSERT_EQ(dialogs.informations.size(), 1u);
    // F holds presets 1 and 2, 3 inside G, and 4, which has no author: four in total. Preset 5
    // lies outside the folder and is not counted. In the dialog's text the line breaks are escaped
    // too.
    EXPECT_EQ(dialogs.informations[0], "Total: 4&#10;Undefined: 1&#10;&#10;A: 2&#10;b: 1");
    EXPECT_EQ(testsupport::Utf8(PresetAuthorsReport(*Folder("F")->folder)), "Total: 4\nUndefined: 1\n\nA: 2\nb: 1");
    EXPECT_EQ(FileOutline(), "F[1,2,G[3],4],5");

    // Setting the text is followed by an explicit refresh, which applies the filter to the list.
    window.searchField->SetText(YString("zzz"));
    window.Actualise();
    EXPECT_EQ(ListNames(), Names{});
    window.OnClearSearch(click);
    EXPECT_EQ(window.searchField->GetText().ToUTF8StdString(), "");
    // The list shows the folder's direct presets, so 3 does not appear, although the report
    // counted it.
    EXPECT_EQ(ListNames(), (Names{"1", "2", "4"}));
}

}  // namespace
