// The Presets window in a headless window system over preset files made at test time: what it
// is built of in each mode, how it opens and closes, its stored state against the manager's
// current preset, and its refresh after the tree changed.
#include "presets/window/PresetsWindow.h"

#include <gtest/gtest.h>

#include <string>

#include "controls/YControlAttachment.h"
#include "controls/standard/YButton.h"
#include "controls/standard/YEdit.h"
#include "core/YException.h"
#include "presets/window/PresetWindowTestHelpers.h"
#include "text/YElement.h"

namespace {

using presetwindowtest::Names;
using presetwindowtest::ScopedSecretFeatures;

// Opens the Presets window over small XML files and checks it through its own controls and through
// what the manager records. A test opens the window with the fixture's helpers, acts on it and
// closes it through the manager, so a later window starts from the state the earlier one stored.
// The manager owns the element tree and the current preset, while the window shows folders and
// presets of that tree. Whoever changes the tree directly must therefore rebuild or refresh the
// window before reading its rows again.
class PresetsWindowBuildTest : public presetwindowtest::PresetsWindowTest {};

// One preset in the root, two in Bass, one in Keys and one in the nested Old, so tests can tell
// the levels apart by list contents. Only Top and Soft carry an info text, and the information
// field tests depend on Worn having none.
constexpr const char* NamedSet = "<ytestpresets><preset name='Top' A='1' info='first'/>"
                                 "<Directory Name='Bass'><preset name='Deep' A='2'/><preset name='Round' A='3'/>"
                                 "</Directory><Directory Name='Keys'><preset name='Soft' A='4' info='mellow'/>"
                                 "<Directory Name='Old'><preset name='Worn' A='5'/></Directory></Directory>"
                                 "</ytestpresets>";
// The second preset has a name and the set still counts as unnamed, so one name further down is
// not enough to bring up the controls for named sets.
constexpr const char* UnnamedSet = "<ytestpresets><preset A='1'/><preset name='Later' A='2'/></ytestpresets>";

TEST_F(PresetsWindowBuildTest, TheControlsOfEachModeAreThereOrNot)
{
    struct Case {
        const char* xml;
        bool secret;
        bool named;
    } cases[] = {
        {NamedSet, false, true}, {NamedSet, true, true}, {UnnamedSet, false, false}, {UnnamedSet, true, false}};
    for (const Case& c : cases) {
        // Set before the window is opened, because the controls are chosen while it is built; the
        // guard lives for one pass, so each case has its own setting.
        ScopedSecretFeatures secret(c.secret);
        PresetsWindow& window = Open(c.xml);
        SCOPED_TRACE(std::string(c.named ? "named" : "unnamed") + (c.secret ? ", secret features" : ""));
        EXPECT_EQ(window.GetId().ToUTF8StdString(), "Presets_ytest");
        EXPECT_EQ(window.GetCaptionText().ToUTF8StdString(), "Presets");
        EXPECT_EQ(window.IsNamed(), c.named);
        YControl& tree = *window.folderTree;
        YControl& list = *window.presetList;
        EXPECT_EQ(tree.FindById(YString("importall")) != nullptr, c.secret);
        EXPECT_EQ(tree.FindById(YString("authors")) != nullptr, c.secret);
        // These two need both conditions: with the unnamed set and secret features on, importall
        // and authors are there but randomrename and sort are not.
        EXPECT_EQ(list.FindById(YString("randomrename")) != nullptr, c.secret && c.named);
        EXPECT_EQ(list.FindById(YString("sort")) != nullptr, c.secret && c.named);
        EXPECT_EQ(list.FindById(YString("rename")) != nullptr, c.named);
        EXPECT_NE(list.FindById(YString("replace")), nullptr);
        EXPECT_NE(list.FindById(YString("delete")), nullptr);
        EXPECT_EQ(window.FindById(YString("Search")) != nullptr, c.named);
        EXPECT_EQ(window.FindById(YString("SearchLabel")) != nullptr, c.named);
        EXPECT_EQ(window.FindById(YString("info")) != nullptr, c.named);
        EXPECT_EQ(Item(list, "Favourite") != nullptr, c.named);
        EXPECT_EQ(Item(list, "ShowFavourite") != nullptr, c.named);
        EXPECT_EQ(Item(list, "Sort") != nullptr, c.named);
        for (const char* id : {"RandomPreset", "Previous", "Next"})
            EXPECT_NE(Item(list, id), nullptr) << id;
        for (const char* id : {"AutoOpen", "OpenAll", "CloseAll"})
            EXPECT_NE(Item(tree, id), nullptr) << id;
        EXPECT_NE(Item(window, "Backup"), nullptr);
        EXPECT_NE(Item(window, "Restore"), nullptr);

        // Two "add" buttons with secret features; only the Random ones, Clear and Close keep
        // their tab stop among the rows.
        int32_t adds = 0;
        // Both buttons share the id "add", so only their order among the children tells them
        // apart. The count goes up before it is compared: the first "add" gives 1 and must have no
        // tab stop, the second gives 2 and must have one.
        for (int32_t i = 0; i < list.GetChildren().GetCount(); ++i) {
            auto* button = dynamic_cast<YButton*>(list.GetChildren()[i]);
            if (button == nullptr)
                continue;
            adds += button->GetId().EqualsNoCase(YString("add")) ? 1 : 0;
            const bool random = button->GetId().EqualsNoCase(YString("randomrename")) ||
                                (button->GetId().EqualsNoCase(YString("add")) && adds == 2);
            EXPECT_EQ(button->TestFlag(ControlFlag::tabstop), random) << button->GetId().ToUTF8StdString();
        }
        EXPECT_EQ(adds, c.secret ? 2 : 1);
        EXPECT_FALSE(tree.FindById(YString("export"))->TestFlag(ControlFlag::tabstop));
        if (c.named) {
            EXPECT_TRUE(window.FindById(YString("Clear"))->TestFlag(ControlFlag::tabstop));
            EXPECT_TRUE(window.informationField->IsCollapsed()) << "the information starts collapsed";
        }
        manager->ClosePresetsWindow();
    }
}

TEST_F(PresetsWindowBuildTest, TwentyFoldersOpenInAutoOpenModeNineteenDoNot)
{
    for (int32_t folders : {19, 20}) {
        std::string xml = "<ytestpresets><preset name='P' A='1'/>";
        xml += "<Directory Name='Outer'>";
        // Starts at 1 because Outer is itself a folder: for 20 the loop adds F1 to F19, which
        // makes 20 with Outer. The root is not counted.
        for (int32_t i = 1; i < folders; ++i)
            xml += "<Directory Name='F" + std::to_string(i) + "'/>";
        xml += "</Directory></ytestpresets>";
        ForgetWindowState();  // the switch's stored state would hold the last window's mode
        PresetsWindow& window = Open(xml.c_str());
        EXPECT_EQ(window.autoOpen, folders == 20) << folders;
        EXPECT_EQ(window.folderTree->IsAutoOpen(), folders == 20);
        // With 20 folders the rows are the root and Outer, so 2. With 19 they are the root, Outer
        // and F1 to F18, so 20.
        EXPECT_EQ(window.folderTree->GetRowCount(), folders == 20 ? 2 : folders + 1)
            << "in auto-open mode only the root's direct children show";
        manager->ClosePresetsWindow();
    }
}

TEST_F(PresetsWindowBuildTest, ASecondOpenWhileShownClosesAThirdOpensANewWindow)
{
    PresetsWindow* first = &Open(NamedSet);
    EXPECT_TRUE(first->IsShownInTree(true));
    // The same call that opens the window closes it when it is already shown, and the manager's
    // pointer is null as soon as the call returns.
    manager->OpenPresetsWindow(main.get(), false);
    EXPECT_EQ(manager->presetsWindow, nullptr) << "the second call closes";
    PresetsWindow& third = Reopen();
    EXPECT_TRUE(third.IsShownInTree(true));
    EXPECT_EQ(third.GetOwner(), main.get());

    // A window closed by its own Close button is built anew by the next call.
    third.CloseWindow();
    Pump();
    PresetsWindow& fourth = Reopen();
    EXPECT_TRUE(fourth.IsShownInTree(true));

    // A new target empties the tree the window shows: the window goes with it; so it does with
    // the manager.
    manager->SetTarget(&settings, YString("other"), main.get(), YString());
    EXPECT_EQ(manager->presetsWindow, nullptr);
    // Back to the first target and its file, so that a window is open again when the manager is
    // destroyed.
    manager->SetTarget(&settings, YString("ytest"), main.get(), PathFromSystemBytes(FilePath()));
    Reopen();
    // Comes last, as nothing can be opened without the manager. No expectation follows: the step
    // passes when destroying the manager under an open window and handling the remaining events
    // both complete.
    manager.reset();
    Pump();
}

TEST_F(PresetsWindowBuildTest, AFolderWithoutNameFailsTheOpenAndNothingIsShown)
{
    WriteFile("<ytestpresets><preset name='A' A='1'/><Directory><preset name='B' A='2'/></Directory></ytestpresets>");
    // The exception leaves the open call itself, and the manager must not keep a half-built
    // window, even though the preset before the bad folder is valid.
    EXPECT_THROW(manager->OpenPresetsWindow(main.get(), false), YException);
    EXPECT_EQ(manager->presetsWindow, nullptr);
}

TEST_F(PresetsWindowBuildTest, AnEmptyTreeShowsOnlyTheRootUnnamed)
{
    PresetsWindow& window = Open("<ytestpresets/>");
    EXPECT_FALSE(window.IsNamed());
    EXPECT_FALSE(window.autoOpen);
    EXPECT_EQ(TreeRows(), (Names{"Root (0)"}));
    EXPECT_TRUE(ListNames().empty());
    // In an unnamed window these fields are null, not merely hidden, so code using them has to
    // check first.
    EXPECT_EQ(window.searchField, nullptr);
    EXPECT_EQ(window.informationField, nullptr);
    EXPECT_FALSE(window.loadButton->TestFlag(ControlFlag::Enabled));
}

TEST_F(PresetsWindowBuildTest, TheCurrentPresetWinsOverTheStoredFolder)
{
    PresetsWindow& window = Open(NamedSet);
    SelectFolder("Bass");
    // Index 1 is Round, not the first row, so finding it selected later shows that the selection
    // was restored.
    window.presetList->SetSelected(YValueBinding<int32_t>(1), false);
    manager->ClosePresetsWindow();  // the state is written

    // Without a current preset the stored folder and list selection come back.
    PresetsWindow& again = Reopen();
    EXPECT_EQ(SelectedFolder(), "Bass");
    EXPECT_EQ(ListNames(), (Names{"Deep", "Round"}));
    EXPECT_EQ(again.GetSelectedPreset(), Preset("Round"));
    manager->ClosePresetsWindow();

    // The manager's current preset names "Soft" in Keys: its folder and the preset win.
    manager->currentPreset->CurrentPresetID = YString("Keys~Soft");
    // The stored state still says Bass and Round, so landing on Keys and Soft can only come from
    // the reference, whose folder and preset names are joined by '~'.
    PresetsWindow& third = Reopen();
    EXPECT_EQ(SelectedFolder(), "Keys");
    EXPECT_EQ(third.GetSelectedPreset(), Preset("Soft"));
    EXPECT_EQ(third.informationField->GetText().ToUTF8StdString(), "mellow");
    // Null again once the preset is selected, so the pointer cannot outlast the element it refers
    // to.
    EXPECT_EQ(third.presetToSelect, nullptr);
}

TEST_F(PresetsWindowBuildTest, RebuildingTheFoldersSelectsTheRoot)
{
    PresetsWindow& window = Open(NamedSet);
    SelectFolder("Keys/Old");
    ASSERT_EQ(ListNames(), (Names{"Worn"}));
    manager->tree.AddChild(FolderElementName)->SetAttribute(FolderNameKey, YVariant(YString("Added")));
    window.RebuildFolderTree();
    // Keys/Old still exists after the rebuild, yet the selection is not carried over: it goes back
    // to the root, and the list follows with Top.
    EXPECT_EQ(SelectedFolder(), "(root)");
    EXPECT_EQ(ListNames(), (Names{"Top"}));
    EXPECT_NE(Folder("Added"), nullptr);
}

TEST_F(PresetsWindowBuildTest, ATreeReadAgainIsNeverWalkedThroughTheOldNodes)
{
    PresetsWindow& window = Open(NamedSet);
    SelectFolder("Keys");
    ASSERT_EQ(ListNames(), (Names{"Soft"}));
    // Another writer's file: the manager reads it, every old element is gone.
    WriteFileOnly("<ytestpresets><Directory Name='New'><preset name='Fresh' A='9'/></Directory></ytestpresets>");
    manager->ReloadPresets();
    // Must run before anything reads the tree or list, since until then the window still has nodes
    // made for the old elements. Keys is gone from the new file, so the root is selected, and it
    // has no presets of its own.
    window.Actualise();
    EXPECT_EQ(SelectedFolder(), "(root)");
    EXPECT_TRUE(ListNames().empty());
    SelectFolder("New");
    EXPECT_EQ(ListNames(), (Names{"Fresh"}));
}

TEST_F(PresetsWindowBuildTest, SetCurrentPresetRecordsTheReferenceAndTheName)
{
    PresetsWindow& window = Open(NamedSet);
    window.SetCurrentPreset(*Preset("Worn"));
    // The reference holds the folder path without the root, then the preset's name; the name field
    // holds the last part alone.
    EXPECT_EQ(manager->currentPreset->CurrentPresetID.ToUTF8StdString(), "Keys~Old~Worn");
    EXPECT_EQ(manager->currentPreset->CurrentPresetName.ToUTF8StdString(), "Worn");
}

TEST_F(PresetsWindowBuildTest, TheInformationFieldFollowsTheSelectionAndKeepsItsTextWithoutOne)
{
    PresetsWindow& window = Open(NamedSet);
    window.SelectPreset(*Preset("Top"));
    EXPECT_EQ(window.informationField->GetText().ToUTF8StdString(), "first");
    SelectFolder("Keys/Old");
    // Opening the folder selects Worn, and its missing info replaces "first" with an empty text.
    EXPECT_EQ(window.informationField->GetText().ToUTF8StdString(), "") << "a preset without info";
    window.informationField->SetText(YString("kept"));
    // Bass is the first folder element in the file. It is emptied before being selected, so its
    // list is built without rows and no preset is there to supply a text.
    manager->tree.FindSubItem(FolderElementName)->ReleaseContent();  // Bass loses its presets
    SelectFolder("Bass");
    EXPECT_TRUE(ListNames().empty());
    EXPECT_EQ(window.informationField->GetText().ToUTF8StdString(), "kept");
}

}  // namespace
