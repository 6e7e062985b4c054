// The Presets window's list over preset files made at test time: the views (plain, recursive,
// search, favourites, sort), the duplicate-name repair and its save, the folder captions and
// counts, the buttons' enabling, and the drags over and onto folders.
#include "presets/window/PresetList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "controls/standard/YButton.h"
#include "controls/standard/YEdit.h"
#include "presets/window/PresetWindowTestHelpers.h"
#include "text/SearchFilter.h"
#include "text/YElement.h"

namespace {

using presetwindowtest::Names;
using presetwindowtest::ScopedSecretFeatures;

// A switch such as autoOpen or sortByName is a plain bool here, so setting it raises no event. A
// test has to call Actualise, SelectFolder or Search afterwards, before it reads the rows.
class PresetListTest : public presetwindowtest::PresetsWindowTest {
protected:
    // Refreshes explicitly, so the result does not depend on SetText raising the change event. The
    // field exists only when the window's first preset carries a name attribute, so the test's
    // file needs one.
    void Search(const char* text)
    {
        Window().searchField->SetText(YString::FromLatin1(text));
        Window().Actualise();
    }
    bool Movable() { return (Window().presetList->listBoxFlags & YListBox::ItemMovable) != 0; }
    bool Enabled(YControl* control) { return control->TestFlag(ControlFlag::Enabled); }
};

TEST_F(PresetListTest, RepeatedNamesInAFolderAreMadeUniqueAndSaved)
{
    Open("<ytestpresets><preset name='Lead' A='1'/><preset name='Lead' A='2'/><preset name='lead' A='3'/>"
         "<preset name='PAD' A='4'/><preset name='PAD' A='5'/><preset name='Drum Z' A='6'/>"
         "<preset name='Drum Z' A='7'/><preset name='' A='8'/><preset name='' A='9'/><preset name='X' A='10'/>"
         "<preset name='' A='11'/><Directory Name='Other'><preset name='Lead' A='12'/></Directory></ytestpresets>");
    // Traced in list order with case ignored: 'lead' repeats 'Lead' and becomes 'lead A', which
    // repeats 'Lead A', so its last letter goes up to 'B'. The first empty name is new and stays;
    // the second becomes 'X'. The stored 'X' then collides and becomes 'Y', and the last empty
    // name passes through 'X' and 'Y' to 'Z'.
    const Names expected{"Lead", "Lead A", "lead B", "PAD", "PAE", "Drum Z", "Drum Z A", "", "X", "Y", "Z"};
    EXPECT_EQ(ListNames(), expected);
    EXPECT_EQ(FileOutline(), "Lead,Lead A,lead B,PAD,PAE,Drum Z,Drum Z A,,X,Y,Z,Other[Lead]")
        << "the repaired names are saved; another folder keeps its own";

    // No repair while searching or in auto-open mode: the names stay as they are.
    Open("<ytestpresets><preset name='Lead' A='1'/><preset name='Lead' A='2'/></ytestpresets>");
    ASSERT_EQ(FileOutline(), "Lead,Lead A");
    // Puts the duplicate back in memory only, so tree and file now differ. A save by one of the
    // next fills would show as 'Lead,Lead' in the file.
    Preset("Lead A")->SetAttribute(PresetNameKey, YVariant(YString("Lead")));
    Search("Lead");
    EXPECT_EQ(ListNames(), (Names{"Lead", "Lead"}));
    // Set before the search is cleared, because a refresh with an empty search and auto-open off
    // is a plain fill and would rename the second 'Lead' again.
    Window().autoOpen = true;
    Search("");
    EXPECT_EQ(ListNames(), (Names{"Lead", "Lead"}));
    EXPECT_EQ(FileOutline(), "Lead,Lead A");
}

TEST_F(PresetListTest, ASearchListsTheSubtreeAndTheCaptionsCountMatchesAndTotals)
{
    ScopedSecretFeatures off(false);
    // Of these eight presets, two at the top and three under 'Bass' make the root's 5. Of those
    // five only 'Bass only' lacks a word, hence 4 of 5; 'Bright' matches through its information
    // alone.
    Open("<ytestpresets><preset name='Dark bass' A='1'/><preset name='Bright' info='bass, dark' A='2'/>"
         "<Directory Name='Bass'><preset name='DARK BASS 2' A='3'/><preset name='Bass only' A='4'/>"
         "<Directory Name='Deep'><preset name='Dark' info='sub bass' A='5'/></Directory></Directory>"
         "<Directory Name='Randomizer'><preset name='dark bass r' A='6'/></Directory>"
         "<Directory Name='Randomizer Multi'><preset name='r2' A='7'/><preset name='dark bass r3' A='8'/>"
         "</Directory></ytestpresets>");
    EXPECT_EQ(TreeRows(), (Names{"Root (5)", "Bass (3)", "Deep (1)"}))
        << "the root leaves out the Randomizer folders, which are not shown";
    Search("dark bass");
    EXPECT_EQ(ListNames(), (Names{"Dark bass", "Bright", "DARK BASS 2", "Dark"}))
        << "every word in the name or the information, case ignored, from the whole subtree";
    EXPECT_EQ(TreeRows(), (Names{"Root (4 of 5)", "Bass (2 of 3)", "Deep (1 of 1)"}));
    EXPECT_FALSE(Movable()) << "a search does not show the stored order of one folder";
    SelectFolder("Bass");
    EXPECT_EQ(ListNames(), (Names{"DARK BASS 2", "Dark"}));

    int32_t total = 0;
    int32_t matching = 0;
    // Written with '&' because this filter is built without the window, whose SearchText turns
    // blanks into that sign. The 6 matches are the root's 4 plus 'dark bass r' and 'dark bass r3'.
    SearchFilter filter(YString("dark&bass"));
    CountFolderPresets(manager->tree, &filter, total, matching);
    EXPECT_EQ(total, 8) << "the plain count takes every preset below the folder";
    EXPECT_EQ(matching, 6);
    CountFolderPresets(manager->tree, nullptr, total, matching);
    EXPECT_EQ(matching, total);
}

TEST_F(PresetListTest, AutoOpenListsASubFoldersWholeSubtreeButOnlyTheRootsOwnPresets)
{
    Open("<ytestpresets><preset name='Top' A='1'/><Directory Name='A'><preset name='a1' A='2'/>"
         "<Directory Name='Inner'><preset name='i1' A='3'/></Directory></Directory></ytestpresets>");
    Window().autoOpen = true;
    SelectFolder("A");
    EXPECT_EQ(ListNames(), (Names{"a1", "i1"}));
    EXPECT_FALSE(Movable()) << "a folder with sub-folders in a recursive view";
    // 'Inner' is filled by the subtree walk too, but with no folder below it the rows equal its
    // stored presets, so the order check passes.
    SelectFolder("A/Inner");
    EXPECT_EQ(ListNames(), (Names{"i1"}));
    EXPECT_TRUE(Movable()) << "a folder without sub-folders shows its presets in stored order";
    SelectFolder("");
    EXPECT_EQ(ListNames(), (Names{"Top"}));
}

TEST_F(PresetListTest, FavouritesAndSortChangeTheViewNotTheStoredOrder)
{
    Open("<ytestpresets><preset name='b' A='1' Favourite='1'/><preset name='C' A='2'/>"
         "<preset name='a' A='3' Favourite='0'/></ytestpresets>");
    EXPECT_EQ(ListNames(), (Names{"b", "C", "a"}));
    EXPECT_TRUE(Movable());
    EXPECT_EQ(Window().presetList->GetPresetItem(0)->painter->iconKind, YTextPainter::IconStdIcon)
        << "a favourite shows the heart";

    Window().favouritesOnly = true;
    Window().Actualise();
    EXPECT_EQ(ListNames(), (Names{"b", "a"})) << "the attribute's presence counts, not its value";
    EXPECT_FALSE(Movable());

    Window().favouritesOnly = false;
    Window().sortByName = true;
    Window().Actualise();
    EXPECT_EQ(ListNames(), (Names{"a", "b", "C"}));
    EXPECT_FALSE(Movable());
    EXPECT_EQ(FileOutline(), "b,C,a") << "sorting the view changes nothing stored";

    // Sorting alone does not forbid moving: Actualise compares the rows with the stored children,
    // and with case ignored 'a', 'B' is the same order in both.
    Open("<ytestpresets><preset name='a' A='1'/><preset name='B' A='2'/></ytestpresets>");
    Window().sortByName = true;
    Window().Actualise();
    EXPECT_TRUE(Movable()) << "already alphabetical: the stored order";
}

TEST_F(PresetListTest, TheButtonsFollowTheFolderAndTheList)
{
    // Has to precede Open, since the window reads the flag while it is built. The sort button is
    // made only with it on and would otherwise be null below.
    ScopedSecretFeatures on(true);
    Open("<ytestpresets><preset name='Top' A='1'/><Directory Name='online exchange'><preset name='x' A='2'/>"
         "</Directory><Directory Name='Empty'/><Directory Name='Parent'><Directory Name='Child'>"
         "<preset name='c' A='3'/></Directory></Directory></ytestpresets>");
    PresetsWindow& window = Window();
    // 'Parent' has no presets of its own, so it needs auto-open to list 'c' from 'Child'. The
    // preset buttons are then on, while sorting stays off because the folder has a sub-folder. The
    // root has sub-folders too, but its direct listing keeps sorting on.
    struct Case {
        const char* folder;
        bool autoOpen;
        bool renameFolder;  // and delete
        bool addFolder;     // and import
        bool presets;       // load, rename, replace, delete, submit
        bool sort;
    } cases[] = {
        {"", false, false, true, true, true},
        {"online exchange", false, true, false, true, true},
        {"Empty", false, true, true, false, false},
        {"Parent", true, true, true, true, false},  // the subtree's presets, not the folder's
    };
    for (const Case& c : cases) {
        window.autoOpen = c.autoOpen;
        SelectFolder(c.folder);
        SCOPED_TRACE(c.folder);
        EXPECT_EQ(Enabled(window.renameFolderButton), c.renameFolder);
        EXPECT_EQ(Enabled(window.deleteFolderButton), c.renameFolder);
        EXPECT_EQ(Enabled(window.addFolderButton), c.addFolder);
        EXPECT_EQ(Enabled(window.importButton), c.addFolder);
        for (YControl* button :
             {static_cast<YControl*>(window.loadButton), static_cast<YControl*>(window.replaceButton),
              static_cast<YControl*>(window.deletePresetButton), static_cast<YControl*>(window.renamePresetButton),
              static_cast<YControl*>(window.submitButton)})
            EXPECT_EQ(Enabled(button), c.presets) << button->GetId().ToUTF8StdString();
        EXPECT_EQ(Enabled(window.sortButton), c.sort);
    }
}

TEST_F(PresetListTest, ACaptionRefusedByTheTargetLeavesThePresetOutButCounted)
{
    // Captions are asked for during the fill, so the refusal must be in place before Open. The
    // count comes from the preset tree and not from the rows, so it still finds 1.
    settings.refuseCaptions = true;
    Open("<ytestpresets><preset name='Hidden' A='1'/></ytestpresets>");
    EXPECT_TRUE(ListNames().empty());
    EXPECT_EQ(TreeRows(), (Names{"Root (1)"}));
}

TEST_F(PresetListTest, DraggingOverFoldersMovesTheHighlightAndADropMovesThePreset)
{
    Open("<ytestpresets><preset name='One' A='1'/><preset name='Two' A='2'/><Directory Name='A'/>"
         "<Directory Name='B'><preset name='b1' A='3'/></Directory></ytestpresets>");
    PresetsWindow& window = Window();
    YPresetFolderTree& tree = *window.folderTree;
    YPresetListBox& list = *window.presetList;
    // Drop moves whichever preset the list has selected, not one named by the drag data, so 'One'
    // must be selected first.
    list.SetSelected(YValueBinding<int32_t>(0), false);
    // Goes through Window() at each call, so it also serves the second window opened further down.
    // The middle of the row's height keeps the point away from the neighbouring rows.
    auto rowPoint = [this](int32_t row) {
        const YRect rect = Window().folderTree->GetRowRect(row);
        return YPoint{rect.x0, (rect.y0 + rect.y1) / 2};
    };
    ASSERT_EQ(tree.GetRowCount(), 3);

    EXPECT_FALSE(tree.DragOver(&list, YString("file"), rowPoint(1))) << "another drag type";
    EXPECT_TRUE(tree.DragOver(&list, YString("PRESET"), rowPoint(1)));
    EXPECT_EQ(SelectedFolder(), "A");
    EXPECT_TRUE(tree.DragOver(&list, PresetDragType, rowPoint(2)));
    EXPECT_EQ(SelectedFolder(), "B");
    EXPECT_EQ(ListNames(), (Names{"One", "Two"})) << "the list stays while dragging";
    EXPECT_FALSE(tree.DragOver(&list, PresetDragType, YPoint{rowPoint(2).x, tree.GetClientArea().y1 - 1}))
        << "below the last row";

    // A cancelled drag gives the highlight back to the shown folder.
    list.DragFinished(nullptr, PresetDragType, YPoint{0, 0}, false);
    EXPECT_EQ(SelectedFolder(), "(root)");
    EXPECT_EQ(ListNames(), (Names{"One", "Two"}));

    // A drop on B moves the selected preset to B's end and saves.
    tree.DragOver(&list, PresetDragType, rowPoint(2));
    EXPECT_TRUE(tree.Drop(&list, PresetDragType, rowPoint(2)));
    // Has to follow the drop: Drop changes the tree and the file, while this call returns the
    // highlight to the root and refills the list.
    list.DragFinished(&tree, PresetDragType, rowPoint(2), true);
    EXPECT_EQ(SelectedFolder(), "(root)");
    EXPECT_EQ(ListNames(), (Names{"Two"}));
    EXPECT_EQ(FileOutline(), "Two,A[],B[b1,One]");

    // A drop on the preset's own folder moves it to the end there.
    Open("<ytestpresets><preset name='One' A='1'/><preset name='Two' A='2'/></ytestpresets>");
    Window().presetList->SetSelected(YValueBinding<int32_t>(0), false);
    EXPECT_TRUE(Window().folderTree->Drop(Window().presetList, PresetDragType, rowPoint(0)));
    Window().presetList->DragFinished(Window().folderTree, PresetDragType, rowPoint(0), true);
    EXPECT_EQ(ListNames(), (Names{"Two", "One"}));
    EXPECT_EQ(FileOutline(), "Two,One");
    EXPECT_FALSE(Window().folderTree->Drop(Window().presetList, PresetDragType, YPoint{-5, -5}))
        << "outside every row nothing moves";
    EXPECT_EQ(FileOutline(), "Two,One");
}

TEST_F(PresetListTest, SortListItemsIsStableByTheItemsComparison)
{
    PtrArray<YListBoxItem> items;
    const char* texts[] = {"b", "A", "a", "B", "c"};
    for (const char* text : texts) {
        auto* item = new PresetListItem;
        item->painter.SetText(YString::FromLatin1(text));
        items.Add(item);
    }
    SortListItems(&items[0], items.GetCount());
    std::string order;
    for (int32_t i = 0; i < items.GetCount(); ++i) {
        order += items[i]->GetText().ToUTF8StdString();
        delete items[i];
    }
    // 'A' at index 1 stays before 'a' at index 2, and 'b' at 0 before 'B' at 3: with case ignored
    // each pair is equal, so the input order decides.
    EXPECT_EQ(order, "AabBc") << "equal texts keep their order";
}

}  // namespace

namespace {

TEST_F(PresetListTest, TheListTakesTheSizesTheFillMeasured)
{
    Open("<ytestpresets><preset name='a' A='1'/><preset name='b' A='2'/><preset name='c' A='3'/></ytestpresets>");
    YPresetListBox& list = *Window().presetList;
    int32_t widest = -1;
    int32_t tallest = -1;
    ASSERT_TRUE(list.GetKnownItemSizes(widest, tallest)) << "a fill measured its captions";
    // Replaces the measured sizes: the row height must become 30 and a column takes 5 + 20 pixels.
    // A client width of 150 would give 150 / 25 = 6 columns, cut to 3 because there are three
    // rows.
    list.SetKnownItemSizes(5, 30);
    list.listBoxFlags |= YListBox::ComputeColumnCount;
    list.Actualise();
    EXPECT_EQ(list.rowHeight, 30);
    EXPECT_EQ(list.GetColumns(),
              std::min(3, std::max(1, (list.GetClientArea().x1 - list.GetClientArea().x0 + 1) / (5 + 20))));
    list.ClearItems();
    EXPECT_FALSE(list.GetKnownItemSizes(widest, tallest)) << "rows of another fill are measured again";
}

}  // namespace
