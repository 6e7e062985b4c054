/*
 * Drives the folder commands with scripted dialogs against a small preset tree stored in a
 * temporary home. Each test queues the answers, calls a command, then checks three things: the
 * texts the dialogs recorded, the rebuilds the window counted, and the tree. The tree is mostly
 * compared through Saved, which reads the file with a second manager, so a change that stayed in
 * memory would show up as a failure. In the outlines a folder is written as its name with its
 * contents in brackets.
 */
#include "presets/window/PresetImportExport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/YFileStream.h"
#include "presets/PresetDialogsTestHelpers.h"
#include "presets/PresetTestHelpers.h"
#include "presets/PresetTree.h"
#include "presets/YPresetManager.h"
#include "text/YElement.h"

using presettest::Attribute;
using presettest::FromXml;
using presettest::Outline;
using presettest::RecordingDialogs;

namespace {

class PresetFolders : public presettest::PresetHomeTest {
protected:
    // The base class is set up first because Store below needs the user folder it provides. The
    // starting outline is P1,F[P2],Target[Old], and only P1 has an "info".
    void SetUp() override
    {
        PresetHomeTest::SetUp();
        manager.SetTarget(&target, YString("ytest"), nullptr, YString());
        Store("<ytestpresets><preset name='P1' info='one'/><Directory Name='F'><preset name='P2'/></Directory>"
              "<Directory Name='Target'><preset name='Old'/></Directory></ytestpresets>");
    }
    // The tree as the manager's file, loaded.
    void Store(const std::string& xml)
    {
        YElement tree;
        FromXml(tree, xml);
        tree.Save(Y(UserFile("ytest.presets")), false);
        manager.ReloadPresets();
    }
    // The file as the next start reads it.
    std::string Saved()
    {
        // A new manager has nothing in memory, so the outline can only come from the file.
        YPresetManager fresh;
        fresh.SetTarget(&target, YString("ytest"), nullptr, YString());
        fresh.LoadPresets();
        return Outline(fresh.tree);
    }
    // Looks at the top level only and returns the first match; with two folders of one name the
    // later one must be reached by position.
    YElement& FolderNamed(const char* name)
    {
        for (YElement* child = manager.tree.firstChild; child; child = child->nextSibling)
            if (IsPresetFolder(*child) && Attribute(*child, "Name") == name)
                return *child;
        // A missing folder ends the test with its name instead of handing out a null reference.
        throw std::runtime_error(name);
    }
    std::string File(const char* name) const { return temp / name; }

    // Declared before the manager, which is given its address, and therefore destroyed after it.
    presettest::TwoSettings target;
    YPresetManager manager;
    RecordingDialogs dialogs;
    presettest::CountingWindow host;
};

TEST_F(PresetFolders, AddRenameAndDeleteSaveAtOnce)
{
    // Each prompt uses up one queued text; with none left the dialog counts as cancelled, which
    // the end of this test relies on.
    dialogs.texts = {"New folder "};
    YElement* made = AddPresetFolder(dialogs, manager, FolderNamed("F"), host);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(dialogs.prompts.back(), "Enter the name of the new folder|New folder ");
    EXPECT_EQ(Attribute(*made, "Name"), "New folder ");
    // The trailing blank of the proposed name is kept: nothing trims it on the way to the file.
    EXPECT_EQ(Saved(), "P1,F[P2,New folder []],Target[Old]");

    // The new name is already taken by the next folder, so two folders named Target exist from
    // here on.
    dialogs.texts = {"Target"};
    EXPECT_TRUE(RenamePresetFolder(dialogs, manager, FolderNamed("F"), host));
    EXPECT_EQ(dialogs.prompts.back(), "Enter the new name of the folder|F");
    EXPECT_EQ(Saved(), "P1,Target[P2,New folder []],Target[Old]");  // names are not checked

    // The first deletion is declined and the second confirmed. Both address the renamed folder by
    // position, as the second child of the root.
    dialogs.answers = {false, true};
    EXPECT_FALSE(DeletePresetFolder(dialogs, manager, *manager.tree.firstChild->nextSibling, host));
    EXPECT_TRUE(DeletePresetFolder(dialogs, manager, *manager.tree.firstChild->nextSibling, host));
    EXPECT_EQ(dialogs.questions.back(), "Are you sure you want to delete the selected folder <cred>Target</cred> "
                                        "including all its presets and sub-folders?");
    EXPECT_EQ(Saved(), "P1,Target[Old]");
    // The root is never deleted, nor asked about.
    EXPECT_FALSE(DeletePresetFolder(dialogs, manager, manager.tree, host));
    // Still the two questions from above, so the root was turned down before asking.
    EXPECT_EQ(dialogs.questions.size(), 2u);
    // Cancel changes nothing.
    EXPECT_EQ(AddPresetFolder(dialogs, manager, manager.tree, host), nullptr);
    EXPECT_FALSE(RenamePresetFolder(dialogs, manager, manager.tree, host));
    EXPECT_EQ(Saved(), "P1,Target[Old]");
    // On success these commands leave updating the window to their caller; a rebuild here would
    // mean the failure path was taken.
    EXPECT_EQ(host.rebuilds, 0);
}

// The file is written before the import, so it holds the whole starting tree, including Target
// with Old. Replacing Target's contents with it nests a second F and a second Target below Target,
// and the three presets counted are P1, P2 and Old.
TEST_F(PresetFolders, TheRootExportedAndImportedWithReplaceLandsBelowTheFolder)
{
    dialogs.files = {File("all.ypresets")};
    ExportPresetFolder(dialogs, manager.tree);
    EXPECT_EQ(dialogs.fileWindows.back(), "ExportPresets|Export a preset directory|Preset files|ypresets|save");
    dialogs.files = {File("all.ypresets")};
    dialogs.choices = {2};
    dialogs.infoText = "Shared: ";
    ImportPresetFolder(dialogs, manager, FolderNamed("Target"), host);
    EXPECT_EQ(dialogs.fileWindows.back(), "ExportPresets|Import a preset directory|Preset files|ypresets|open|info");
    EXPECT_EQ(dialogs.questions.back(), "Do you want to replace the contents of the selected folder or add the "
                                        "imported presets next to existing presets?");
    EXPECT_EQ(dialogs.informations, std::vector<std::string>{"The contents have been replaced with 3 new presets."});
    EXPECT_EQ(Saved(), "P1,F[P2],Target[P1,F[P2],Target[Old]]");
    YElement& replaced = FolderNamed("Target");
    EXPECT_EQ(Attribute(*replaced.firstChild, "info"), "Shared: one");
    // P2 has no information, so only the prefix remains and its trailing blank is trimmed.
    EXPECT_EQ(Attribute(*replaced.firstChild->nextSibling->firstChild, "info"), "Shared:");
    // The P1 outside the imported folder keeps its text, which shows that the prefix went to the
    // copies.
    EXPECT_EQ(Attribute(*manager.tree.firstChild, "info"), "one");
    EXPECT_EQ(host.rebuilds, 1);

    // Add merges next to the presets there; Cancel and any other answer change nothing.
    for (int32_t answer : {3, 0}) {
        // Queued anew in each round, since the file window comes before the question and uses up
        // its entry even when the answer is Cancel.
        dialogs.files = {File("all.ypresets")};
        dialogs.choices = {answer};
        ImportPresetFolder(dialogs, manager, FolderNamed("F"), host);
    }
    dialogs.files = {File("all.ypresets")};
    dialogs.choices = {1};
    // Emptied because the prefix from the first import would otherwise be applied again.
    dialogs.infoText.clear();
    ImportPresetFolder(dialogs, manager, FolderNamed("F"), host);
    EXPECT_EQ(dialogs.informations.back(), "3 new presets have been added.");
    EXPECT_EQ(Saved(), "P1,F[P2,P1,F[P2],Target[Old]],Target[P1,F[P2],Target[Old]]");
    // One for the replacement and one for the merge; the two cancelled rounds added none.
    EXPECT_EQ(host.rebuilds, 2);
}

// Loading fails before the folder is touched, yet the failure path still runs and rebuilds once. A
// single error means that the reload itself went through.
TEST_F(PresetFolders, AFailedImportShowsTheErrorAndRebuildsFromTheFile)
{
    std::string garbage = File("bad.ypresets");
    temp.Write("bad.ypresets", "no element file");
    dialogs.files = {garbage};
    ImportPresetFolder(dialogs, manager, FolderNamed("F"), host);
    ASSERT_EQ(dialogs.errors.size(), 1u);
    EXPECT_EQ(host.rebuilds, 1);
    EXPECT_EQ(Outline(manager.tree), "P1,F[P2],Target[Old]");
}

TEST_F(PresetFolders, ImportAllMergesEveryFileIntoCategories)
{
    YElement drums;
    FromXml(drums, "<x><Directory Name='My drum kits'><preset name='K1'/></Directory><preset name='R'/></x>");
    // The placeholder is there for its directory, which the element file is saved into next; its
    // name does not match the file filter.
    temp.Write("import/.keep", "");
    drums.Save(Y(temp / "import/a.ypresets"), true);
    YElement pads;
    FromXml(pads, "<x><Directory Name='Arp lines'><preset name='L1'/><preset name='L2'/></Directory></x>");
    temp.Write("import/sub/.keep", "");
    // Lies one directory deeper and has its extension in capitals; its presets arrive only if the
    // search recurses and ignores case.
    pads.Save(Y(temp / "import/sub/b.YPRESETS"), true);
    temp.Write("import/c.txt", "not a preset file");
    temp.Write("import/d.ypresets", "damaged");
    dialogs.folders = {temp / "import"};
    ImportAllPresetFiles(dialogs, manager, FolderNamed("Target"), host);
    EXPECT_EQ(dialogs.fileWindows.back(), "ImportAllFiles|Import all files from a directory");
    EXPECT_EQ(dialogs.errors.size(), 1u);  // the damaged file, skipped
    // K1 and R from the first file, L1 and L2 from the second.
    EXPECT_EQ(dialogs.informations, std::vector<std::string>{"4 new presets have been added."});
    // Categorising turns "My drum kits" into Drums and "Arp lines" into Arp, while R, which lay
    // outside any folder, goes straight into Target.
    EXPECT_EQ(Saved(), "P1,F[P2],Target[Old,R,Drums[K1],Arp[L1,L2]]");
    EXPECT_EQ(host.rebuilds, 1);

    // No file found: 0, saved and rebuilt all the same.
    temp.Write("nothing/.keep", "");
    dialogs.folders = {temp / "nothing"};
    ImportAllPresetFiles(dialogs, manager, FolderNamed("F"), host);
    EXPECT_EQ(dialogs.informations.back(), "0 new presets have been added.");
    EXPECT_EQ(host.rebuilds, 2);
}

TEST_F(PresetFolders, ImportsAndFoldersBeyondTheLevelLimitAreRefused)
{
    // 1000 levels below a file's root: one level too many below the tree's root.
    YElement deep(YString("x"));
    YElement* at = &deep;
    for (int i = 0; i < MaximumPresetTreeLevels; ++i) {
        at = at->AddChild(YString("Directory"));
        at->SetAttribute(FolderNameKey, YVariant(YString("D")));
    }
    deep.Save(Y(File("deep.ypresets")), true);
    // Add and Replace are both refused, as the depth is checked before the two ways part.
    for (int32_t answer : {1, 2}) {
        dialogs.files = {File("deep.ypresets")};
        dialogs.choices = {answer};
        ImportPresetFolder(dialogs, manager, manager.tree, host);
    }
    dialogs.folders = {temp.Path()};
    ImportAllPresetFiles(dialogs, manager, manager.tree, host);
    // Two refusals from the single imports and one from importing the directory.
    EXPECT_EQ(dialogs.errors, std::vector<std::string>(3, "The preset folders are nested too deeply."));
    EXPECT_EQ(Saved(), "P1,F[P2],Target[Old]");

    // A folder at level 1000 takes no sub-folder.
    YElement* level = &manager.tree;
    // The root is level 1, so counting starts at 1 and the loop ends on the folder at level 1000.
    for (int i = 1; i < MaximumPresetTreeLevels; ++i)
        level = level->AddChild(YString("Directory"));
    // A name is supplied so that the null result comes from the limit and not from a cancelled
    // prompt.
    dialogs.texts = {"Too deep"};
    EXPECT_EQ(AddPresetFolder(dialogs, manager, *level, host), nullptr);
    EXPECT_EQ(dialogs.errors.size(), 4u);
    EXPECT_EQ(level->firstChild, nullptr);
}

TEST(PresetInformationPrefix, GoesBeforeEveryPresetsInformation)
{
    YElement tree;
    FromXml(tree, "<r><preset name='A' info='old'/><Directory Name='D'><preset name='B'/></Directory>"
                  "<PRESET name='C' info='  x '/></r>");
    PrefixPresetInformation(tree, YString(" New "));
    EXPECT_EQ(Attribute(*tree.firstChild, "info"), "New old");
    EXPECT_EQ(Attribute(*tree.firstChild->nextSibling->firstChild, "info"), "New");
    // " New " and "  x " join to " New   x "; only the outer blanks go and the three inner ones
    // stay. The element name in capitals counts as a preset too.
    EXPECT_EQ(Attribute(*tree.lastChild, "info"), "New   x");
    YElement untouched;
    FromXml(untouched, "<r><preset name='A'/></r>");
    PrefixPresetInformation(untouched, YString());
    // An empty prefix must not even create the attribute.
    EXPECT_EQ(untouched.firstChild->FindAttribute(YKey("info")), nullptr);
}

}  // namespace
