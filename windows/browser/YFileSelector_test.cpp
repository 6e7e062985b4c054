// The file selector over fixture trees in a headless window: the tree and the list kept in step,
// the step and random buttons, file types, dropped files, the selected files and the saved state.

#include "windows/browser/YFileSelector.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/YFileListItem.h"
#include "controls/registry/ControlTreeTestHelpers.h"
#include "controls/registry/ControlTypeRegistry.h"
#include "controls/standard/YButton.h"
#include "core/PathCodec.h"
#include "core/Paths.h"
#include "text/FrameworkRandom.h"
#include "text/YElement.h"
#include "windows/StandardWindows.h"
#include "windows/browser/BrowserTestHelpers.h"
#include "windows/browser/YDirectoryTree.h"
#include "windows/browser/YFileListBox.h"
#include "windows/dialogs/StandardWindowsTestSupport.h"

using browsertest::FixtureTree;

namespace {

// One counter for each of the selector's events, so a test can tell a chosen file from a mere
// change. Posted events must be delivered before Reset, or leftovers of the preparation count
// toward the test.
struct SelectorEvents : YEventReceiver {
    void OnFolder(ControlEventArgs&) { ++folders; }
    void OnFile(ControlEventArgs&) { ++files; }
    void OnChosen(ControlEventArgs&) { ++chosen; }
    void OnChange(ControlEventArgs&) { ++changes; }
    void Reset() { folders = files = chosen = changes = 0; }
    int32_t folders = 0;
    int32_t files = 0;
    int32_t chosen = 0;
    int32_t changes = 0;
};

// Gives each test its own window, folder tree and event counters. Tests build the selector
// themselves, since its root, types and flags vary, and may rebuild it several times.
class FileSelectorTest : public StandardWindowsTest {
protected:
    void SetUp() override
    {
        StandardWindowsTest::SetUp();
        window = ShowMainWindow();
        // "Songs": "Live" holding "b.wav" and "a.wav", "Studio" holding "take.flac", and beside
        // them "one.wav", "two.wav" and "notes.txt".
        fixture.File("Songs/Live/b.wav", "RIFF");
        // Written after "b.wav", so a list in order of creation would fail the tests that expect
        // "a.wav" first.
        fixture.File("Songs/Live/a.wav", "RIFF");
        fixture.File("Songs/Studio/take.flac", "fLaC");
        for (const char* name : {"one.wav", "two.wav", "notes.txt"})
            fixture.File(std::string("Songs/") + name, "x");
    }
    void TearDown() override
    {
        // The selector goes before the window that is its parent, and both before the base class
        // takes down its part. A test that built none passes null here, which delete accepts.
        delete selector;
        selector = nullptr;
        window.reset();
        StandardWindowsTest::TearDown();
    }
    // Replaces any selector of an earlier call, which lets table tests build a new one for each
    // case. Step buttons are in the default flags because Press looks them up by id.
    YFileSelector* Build(const YString& root, const NamedStringLists* types,
                         uint16_t flags = YFileSelector::StandardFlags | YFileSelector::StepButtons)
    {
        delete selector;
        selector = new YFileSelector(window.get(), YString("selector"), root, types, flags);
        selector->SetSize(YPoint{380, 260});
        window->SetClientControl(selector);
        window->InvalidateWindow();
        // The counters are connected after construction, and what is still queued then is
        // delivered and wiped out below. Each test therefore starts from zero.
        selector->OnFolderSelected.Connect(&events, &SelectorEvents::OnFolder);
        selector->OnFileSelected.Connect(&events, &SelectorEvents::OnFile);
        selector->OnFileChosen.Connect(&events, &SelectorEvents::OnChosen);
        selector->OnChangeEvent.Connect(&events, &SelectorEvents::OnChange);
        Settle();
        events.Reset();
        return selector;
    }
    YFileSelector* BuildSongs(const NamedStringLists* types = nullptr,
                              uint16_t flags = YFileSelector::StandardFlags | YFileSelector::StepButtons)
    {
        return Build(fixture.Path("Songs"), types, flags);
    }
    YFileListBox& List() { return *selector->GetFileList(); }
    // Reads the text shown, not the file name. With types of a single extension the two differ:
    // "one.wav" is shown as "one".
    std::vector<std::string> Rows()
    {
        std::vector<std::string> rows;
        for (int32_t i = 0; i < List().GetCount(); ++i)
            rows.push_back(List().GetFileItem(i)->displayText.ToUTF8StdString());
        return rows;
    }
    // Reads the file name, so it keeps the extension even where the row hides it. An index with no
    // item, such as -1, gives "(none)".
    std::string Selected()
    {
        YFileListItem* item = List().GetFileItem(List().GetCurrentIndex());
        return item == nullptr ? "(none)" : item->name.ToUTF8StdString();
    }
    // Relative to the fixture's folder, one level above the selector's root: what Navigate calls
    // "Live" reads "Songs/Live" here.
    std::string Folder() { return MakeRelativePath(selector->GetCurrentFolder(), fixture.Path()).ToUTF8StdString(); }
    // Events that forward posted events need a round of the queue each.
    void Settle()
    {
        // When the tree's selection is posted, one round runs the selector's PostChange, which
        // posts the change event, and it takes another round to reach the counters.
        for (int32_t i = 0; i < 3; ++i)
            Pump();
    }
    // Runs the click handler directly, without the mouse. A failed assertion leaves only this
    // helper, so the test that called it goes on.
    void Press(const char* id)
    {
        auto* button = dynamic_cast<YButton*>(selector->FindById(YString::FromLatin1(id)));
        ASSERT_NE(button, nullptr) << id;
        ControlEventArgs args;
        // OnStepButton compares the sender with the Previous button, so without it every press
        // would step forward.
        args.sender = button;
        button->ClickEvent.ExecuteImmediately(args);
        Settle();
    }
    // Carries no row: the handler takes the list's current one, which the test has to set
    // beforehand.
    void DoubleClickList()
    {
        ControlEventArgs args;
        args.sender = &List();
        List().LeftDoubleClickEvent.ExecuteImmediately(args);
        Settle();
    }
    std::vector<std::string> SelectedFiles()
    {
        // Starts empty, so the result holds just what this one call appended.
        YStringArray paths;
        selector->GetSelectedFiles(paths);
        std::vector<std::string> out;
        for (int32_t i = 0; i < paths.GetCount(); ++i)
            out.push_back(MakeRelativePath(paths[i], fixture.Path()).ToUTF8StdString());
        return out;
    }

    std::unique_ptr<YControl> window;
    FixtureTree fixture;
    YFileSelector* selector = nullptr;
    SelectorEvents events;
};

// Each entry is a name and its extensions, separated by semicolons: "wav;flac" makes one list of
// two extensions.
std::unique_ptr<NamedStringLists> Types(std::initializer_list<std::pair<const char*, const char*>> entries)
{
    auto types = std::make_unique<NamedStringLists>();
    for (const auto& [name, extensions] : entries)
        types->Add(YString::FromLatin1(name), YString::FromLatin1(extensions));
    return types;
}

using Names = std::vector<std::string>;

}  // namespace

// Follows the folder through each way of changing it: the tree's own selection, Navigate and
// SelectPath.
TEST_F(FileSelectorTest, TheTreeChoosesTheFolderAndTheListFollows)
{
    const auto wav = Types({{"Audio", "wav;flac"}});
    BuildSongs(wav.get());
    EXPECT_EQ(Folder(), "Songs") << "no current node: the root's folder";
    // "notes.txt" lies in the same folder, so its absence shows that the types are applied.
    EXPECT_EQ(Rows(), (Names{"one.wav", "two.wav"})) << "the root's files through the types";

    // True lets the tree raise its selection event, as a user's pick would. The list is filled by
    // the handler of that event, so the queue has to run before the rows are compared.
    selector->GetTree()->SelectPath(YString("Live"), true);
    Settle();
    EXPECT_EQ(Folder(), "Songs/Live");
    EXPECT_EQ(Rows(), (Names{"a.wav", "b.wav"}));
    EXPECT_EQ(events.folders, 1) << "the tree's selection goes to the owner";
    // Not an exact count, because the selection events of the tree and of the list both feed the
    // change event.
    EXPECT_GE(events.changes, 1) << "and is a change of the selector";

    // Navigate fills the list itself, so folder and file are checked without running the queue.
    selector->Navigate(YString("Studio"), YString("take.flac"));
    EXPECT_EQ(Folder(), "Songs/Studio");
    EXPECT_EQ(Selected(), "take.flac");
    EXPECT_TRUE(selector->GetTree()->FindNode(YString("Studio"), false) == selector->GetTree()->GetCurrentNode());
    // Gives a wrongly posted event the time to arrive; without it the unchanged count below would
    // prove nothing.
    Settle();
    EXPECT_EQ(events.folders, 1) << "navigating posts no selection";

    selector->Navigate(YString("Studio/Missing/Deeper"), YString());
    EXPECT_EQ(Folder(), "Songs/Studio") << "a missing folder leads to the deepest existing one";

    selector->SelectPath(fixture.Path("Songs/Live/b.wav"));
    EXPECT_EQ(Folder(), "Songs/Live");
    EXPECT_EQ(Selected(), "b.wav");
    selector->SelectPath(fixture.Path("Songs/Studio"));
    EXPECT_EQ(Folder(), "Songs/Studio");
    EXPECT_EQ(List().GetCurrentIndex(), 0) << "a folder opens with no file named: the list's first row";

    // The folder is already current, so this takes the short way through Navigate that does not
    // refill the list.
    selector->Navigate(YString("Studio"), YString("take.flac"));
    EXPECT_EQ(Selected(), "take.flac") << "the same folder only selects the file";
}

// The folder vanishes while it is the current one; the list learns of it when RefreshFiles looks
// at the disk again.
TEST_F(FileSelectorTest, AMissingFolderDisablesAndEmptiesTheList)
{
    BuildSongs();
    ASSERT_TRUE(List().IsEffectivelyEnabled());
    selector->GetTree()->SelectPath(YString("Live"), false);
    std::filesystem::remove_all(fixture.Sys("Songs/Live"));
    selector->RefreshFiles(YString());
    // Tests the list's own flag, which RefreshFiles sets, and not the effective state, which can
    // also depend on the parents.
    EXPECT_FALSE(List().TestFlag(ControlFlag::Enabled));
    EXPECT_EQ(List().GetCount(), 0);
    // The tree still has "Live" as its current folder, so "Studio" counts as a move and the refill
    // enables the list.
    selector->Navigate(YString("Studio"), YString());
    EXPECT_TRUE(List().TestFlag(ControlFlag::Enabled)) << "another folder enables it again";
    EXPECT_EQ(Rows(), (Names{"take.flac"}));
}

// Each case runs on a new selector and compares the file selected afterwards with the number of
// chosen events. At the ends of "Live" the index is clamped and the same file is chosen again,
// while folders of one file or none raise nothing.
TEST_F(FileSelectorTest, TheStepButtonsChooseTheNeighbouringFile)
{
    struct Case {
        const char* what;
        const char* folder;  // relative to "Songs"
        const char* select;  // "" selects nothing
        const char* button;
        const char* expected;  // the selected file afterwards
        int32_t chosen;        // chosen events
    } cases[] = {
        {"Next with nothing selected takes the first", "Live", "", "Next", "a.wav", 1},
        {"Next moves on", "Live", "a.wav", "Next", "b.wav", 1},
        {"Next on the last stays and still chooses", "Live", "b.wav", "Next", "b.wav", 1},
        {"Previous on the first stays and still chooses", "Live", "a.wav", "Previous", "a.wav", 1},
        {"Previous moves back", "Live", "b.wav", "Previous", "a.wav", 1},
        {"one file: Next does nothing", "Studio", "take.flac", "Next", "take.flac", 0},
        {"one file: Previous does nothing", "Studio", "take.flac", "Previous", "take.flac", 0},
        {"one file: Random does nothing", "Studio", "take.flac", "Random", "take.flac", 0},
        {"no file: Next does nothing", "Empty", "", "Next", "(none)", 0},
    };
    // Made before any selector is built, so the tree can find it.
    fixture.Folder("Songs/Empty");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BuildSongs();
        selector->Navigate(YString::FromLatin1(c.folder), YString::FromLatin1(c.select));
        // A filled list takes its first row by itself, so "nothing selected" has to be forced by
        // hand.
        if (*c.select == 0)
            List().ownCurrent = -1;
        // Drops the events of the preparation, so that only those of the button press are counted.
        Settle();
        events.Reset();
        Press(c.button);
        EXPECT_EQ(Selected(), c.expected);
        EXPECT_EQ(events.chosen, c.chosen);
        // The change event must come exactly when a file was chosen; its number is left open.
        EXPECT_EQ(events.changes >= 1, c.chosen > 0);
    }
}

// Works out the expected row from the generator's next state, the way the selector does, and so
// also pins how many numbers a press uses.
TEST_F(FileSelectorTest, RandomDrawsFromTheFrameworkGenerator)
{
    // Five files, to match the remainder by 5 taken below.
    for (int32_t i = 0; i < 5; ++i)
        fixture.File("Songs/Many/f" + std::to_string(i) + ".wav", "x");
    BuildSongs();
    selector->Navigate(YString("Many"), YString());
    FrameworkRandom::SetState(12345);
    // Computes the state after one draw from the same start without touching the generator itself.
    const uint64_t next = FrameworkRandom::Step(12345);
    // The drawn number is the state shifted down by 16 bits and cut to 32. A remainder leaves
    // numbers below 5 as they are, so this agrees with SelectRandom, which skips it for them.
    const auto expected = int32_t(uint32_t(next >> 16) % 5u);
    Press("Random");
    EXPECT_EQ(List().GetCurrentIndex(), expected);
    EXPECT_EQ(FrameworkRandom::GetState(), next) << "one draw";
    EXPECT_EQ(events.chosen, 1);
}

// Two rules meet here: the types alone decide whether names lose their extension, while types and
// flags together decide the icons. The second case keeps the short names and yet has icons,
// because NoIconsForOneExtension is not set.
TEST_F(FileSelectorTest, OneTypeOfOneExtensionShowsNamesWithoutItAndNoIcons)
{
    const auto oneWav = Types({{"Wave", "wav"}});
    const auto twoExtensions = Types({{"Audio", "wav;flac"}});
    struct Case {
        const char* what;
        const NamedStringLists* types;
        uint16_t flags;
        Names rows;
        bool icons;
    } cases[] = {
        {"one extension, standard flags", oneWav.get(), YFileSelector::StandardFlags, {"one", "two"}, false},
        {"one extension, icons always", oneWav.get(), YFileSelector::FileIcons, {"one", "two"}, true},
        {"two extensions", twoExtensions.get(), YFileSelector::StandardFlags, {"one.wav", "two.wav"}, true},
        {"every file", nullptr, YFileSelector::StandardFlags, {"notes.txt", "one.wav", "two.wav"}, true},
        {"no icon flag", nullptr, YFileSelector::DirectoryButtons, {"notes.txt", "one.wav", "two.wav"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BuildSongs(c.types, c.flags);
        EXPECT_EQ(Rows(), c.rows);
        EXPECT_EQ(List().showIcons, c.icons);
        // Looks at a row as well as at the list's switch, so the setting is shown to reach the
        // items.
        EXPECT_EQ(List().GetFileItem(0)->iconSource != nullptr, c.icons);
    }
}

// A dropped file that the list does not show is refused and chooses nothing, so the file selected
// before is not taken for it; the view still goes to the file's folder.
TEST_F(FileSelectorTest, ADroppedFileTheListDoesNotShowChoosesNothing)
{
    const auto wave = Types({{"Wave", "wav"}});
    // Three ways to be missing from the list: another type in the folder shown, a file that does
    // not exist, and another type in a different folder.
    for (const char* dropped : {"Songs/notes.txt", "Songs/gone.wav", "Songs/Studio/take.flac"}) {
        SCOPED_TRACE(dropped);
        BuildSongs(wave.get());
        // Selects a file that is listed, so there is an older selection that could be mistaken for
        // the dropped file.
        selector->Navigate(YString(), YString("two.wav"));
        Settle();
        events.Reset();
        YStringArray files;
        files.Add(fixture.Path(dropped));
        EXPECT_FALSE(selector->AcceptFiles(files));
        Settle();
        EXPECT_EQ(events.chosen, 0);
        EXPECT_EQ(Folder(), MakeRelativePath(GetFolderPart(fixture.Path(dropped)), fixture.Path()).ToUTF8StdString());
        // In the first two cases the folder stays the same and the name is not found, so the old
        // selection is left alone. In "Studio" the only file is filtered out, and no row remains
        // to compare.
        if (Folder() == "Songs") {
            EXPECT_EQ(Selected(), "two.wav");
        }
    }
}

// Switches between type lists that do and do not include the selected "two.wav".
TEST_F(FileSelectorTest, ATypeChangeKeepsTheSelectedFileWhenStillListed)
{
    const auto audio = Types({{"Audio", "wav;flac"}});
    // A different set that still holds "wav", so the file survives although the list is filled
    // anew.
    const auto wave = Types({{"Wave", "wav;rf64"}});
    const auto text = Types({{"Text", "txt"}});
    BuildSongs(audio.get());
    selector->Navigate(YString(), YString("two.wav"));
    ASSERT_EQ(Selected(), "two.wav");
    selector->SetFileTypes(wave.get());
    EXPECT_EQ(Selected(), "two.wav");
    selector->SetFileTypes(text.get());
    // "txt" is the only extension now, so the row shows the name without it.
    EXPECT_EQ(Rows(), (Names{"notes"}));
    EXPECT_EQ(List().GetCurrentIndex(), 0) << "the list's own rule for a file that left";
    selector->SetFileTypes(nullptr);
    EXPECT_EQ(Rows(), (Names{"notes.txt", "one.wav", "two.wav"}));
}

// The three files lie in three different folders, so the folder shown afterwards tells which of
// them was used.
TEST_F(FileSelectorTest, DroppedFilesSelectTheFirstAndChooseItOnce)
{
    BuildSongs();
    YStringArray three;
    for (const char* name : {"Songs/Live/b.wav", "Songs/Studio/take.flac", "Songs/one.wav"})
        three.Add(fixture.Path(name));
    EXPECT_TRUE(selector->AcceptFiles(three));
    Settle();
    EXPECT_EQ(Folder(), "Songs/Live");
    EXPECT_EQ(Selected(), "b.wav");
    EXPECT_EQ(events.chosen, 1);

    YStringArray folder;
    folder.Add(fixture.Path("Songs/Studio"));
    EXPECT_TRUE(selector->AcceptFiles(folder));
    EXPECT_EQ(Folder(), "Songs/Studio") << "a dropped folder opens";

    EXPECT_FALSE(selector->AcceptFiles(YStringArray()));
    // The folder drop posted events of its own; they are delivered here so that the reset below
    // clears them and the zero at the end speaks for the refused drop alone.
    Settle();
    selector->SetEnabled(false);
    events.Reset();
    EXPECT_FALSE(selector->AcceptFiles(three)) << "a disabled selector refuses drops";
    Settle();
    EXPECT_EQ(Folder(), "Songs/Studio");
    EXPECT_EQ(events.chosen, 0);
    // Disabling leaves the flags as they are; the refusal comes from AcceptFiles itself.
    EXPECT_TRUE(selector->TestFlag(ControlFlag::AcceptsFiles));
    EXPECT_TRUE(window->TestFlag(ControlFlag::AcceptsFiles)) << "the window takes dropped files for it";
}

// Goes through the sources of the answer in turn: the current file, no current row, a folder row,
// and several selected rows.
TEST_F(FileSelectorTest, TheSelectedFilesAreFullPaths)
{
    BuildSongs();
    selector->Navigate(YString("Live"), YString("b.wav"));
    EXPECT_EQ(SelectedFiles(), (Names{"Songs/Live/b.wav"})) << "a single selection";
    List().ownCurrent = -1;
    EXPECT_EQ(SelectedFiles(), Names{}) << "nothing selected";

    // A folder row made by hand, since none of the fixture's lists contains one.
    auto* folder = new YFileListItem;
    folder->name = YString("Sub");
    folder->displayText = folder->name;
    folder->entryFlags = YFileListItem::FolderEntry;
    List().items->Add(folder);
    List().Actualise();
    // Makes the added row the current one; GetSelectedFiles skips it because it is a folder.
    List().SelectItem(List().GetCount() - 1, false);
    EXPECT_EQ(SelectedFiles(), Names{}) << "a folder row";

    // From here on the selected rows are collected in list order, and since they yield paths the
    // current row is no longer asked.
    List().listBoxFlags |= YListBox::MultiSelect;
    List().SetItemSelected(0, true, SelectionNotice::None);
    List().SetItemSelected(1, true, SelectionNotice::None);
    EXPECT_EQ(SelectedFiles(), (Names{"Songs/Live/a.wav", "Songs/Live/b.wav"})) << "a multiple selection";
}

// The second double click has no current row, so the count staying at 1 shows that it added
// nothing.
TEST_F(FileSelectorTest, ADoubleClickOnAFileChoosesIt)
{
    BuildSongs();
    selector->Navigate(YString("Live"), YString("a.wav"));
    DoubleClickList();
    EXPECT_EQ(events.chosen, 1);
    List().ownCurrent = -1;
    DoubleClickList();
    EXPECT_EQ(events.chosen, 1) << "nothing selected: nothing chosen";
}

// Two builds with nearly opposite flags, each checking the parts it should have and the parts it
// should lack.
TEST_F(FileSelectorTest, ListOnlyHidesTheTreeAndCaptionsNameBothParts)
{
    BuildSongs(nullptr, YFileSelector::ListOnly);
    EXPECT_FALSE(selector->GetTree()->IsVisible());
    EXPECT_EQ(selector->GetClientControl(), &List());
    EXPECT_EQ(selector->FindById(YString("splitter")), nullptr);
    EXPECT_EQ(selector->FindById(YString("rename")), nullptr);
    // The hidden tree still supplies the root folder, so the list is filled as usual.
    EXPECT_EQ(Rows(), (Names{"notes.txt", "one.wav", "two.wav"}));

    BuildSongs(nullptr, YFileSelector::Captions | YFileSelector::RenameDeleteButtons);
    EXPECT_NE(selector->FindById(YString("splitter")), nullptr);
    EXPECT_EQ(selector->GetTree()->GetCaptionText(), YString("Directory tree"));
    EXPECT_EQ(List().GetCaptionText(), YString("Available files"));
    // Looked up within the list rather than the selector, because the buttons are added to the
    // list.
    EXPECT_NE(List().FindById(YString("rename")), nullptr);
    EXPECT_EQ(selector->FindById(YString("Next")), nullptr);
}

TEST_F(FileSelectorTest, AMissingRootIsMadeAndAnEmptyRootIsFree)
{
    // Neither "New" nor "Root" exists yet, so both levels have to be made.
    Build(fixture.Path("New/Root"), nullptr);
    EXPECT_TRUE(std::filesystem::is_directory(fixture.Sys("New/Root")));
    EXPECT_FALSE(selector->HasFreeRoot());
    Build(YString(), nullptr);
    EXPECT_TRUE(selector->HasFreeRoot());
    EXPECT_TRUE(selector->GetTree()->GetRootPath().IsEmpty());

    selector->SetRootPath(fixture.Path("Songs"), true);
    // No queue run is needed: SetRootPath keeps the tree quiet and fills the list itself.
    EXPECT_EQ(Rows(), (Names{"notes.txt", "one.wav", "two.wav"}));
    DirectoryNode* root = selector->GetTree()->GetRoot();
    selector->SetRootPath(fixture.Path("Songs"), true);
    // Comparing the node's address shows that the tree was not built again, which equal paths
    // alone could not tell.
    EXPECT_EQ(selector->GetTree()->GetRoot(), root) << "the same root is kept";
}

// "b.wav" is the second row of "Live". Had the list's state been loaded before the folder's, the
// list would stand on its first row, "a.wav", instead.
TEST_F(FileSelectorTest, TheSavedStateBringsBackTheFolderThenTheFile)
{
    BuildSongs();
    selector->Navigate(YString("Live"), YString("b.wav"));
    YElement state(YString("state"));
    ASSERT_TRUE(selector->SaveWindowState(state));

    // A new selector starts at the root, so the folder and the file found later can only come from
    // the saved state.
    BuildSongs();
    ASSERT_EQ(Folder(), "Songs");
    selector->LoadWindowState(state);
    EXPECT_EQ(Folder(), "Songs/Live");
    EXPECT_EQ(Selected(), "b.wav") << "the list's selection names a file of the restored folder";
    // Both parts have saving switched off for one pass of the load, so both flags are checked for
    // having come back.
    EXPECT_TRUE(List().TestFlag(ControlFlag::enablesavestate));
    EXPECT_TRUE(selector->GetTree()->TestFlag(ControlFlag::enablesavestate));
}

// Only the opening of the long text is pinned, which leaves the rest free to be reworded.
TEST_F(FileSelectorTest, HelpNamesTheSelector)
{
    BuildSongs();
    YElement help(YString("help"));
    selector->BuildHelpText(help);
    EXPECT_EQ(help.GetAttributeText(YKey(YString("controlname"))), YString("File selector"));
    EXPECT_TRUE(
        help.GetAttributeText(YKey(YString("control"))).ToUTF8StdString().starts_with("File selector contains"));
}

// The selector is made by the registry from an element and not by Build, so the fixture's own
// pointer stays null and the counters are not connected.
TEST_F(FileSelectorTest, TheTypeNameMakesASelectorOfTheDriveList)
{
    // Registers the control types first; the lookup by element name below depends on it.
    BindStandardWindows();
    YElement node;
    controltree::LoadXml(node, "<fileselector/>");
    ControlCreator* creator = GetControlTypeRegistry().FindControlType(node);
    ASSERT_NE(creator, nullptr);
    creator->Create(*window, node, false);
    // The new control is taken from the end of the window's children, and the cast confirms its
    // type.
    auto* made = dynamic_cast<YFileSelector*>(window->GetChildren()[window->GetChildren().GetCount() - 1]);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->GetTree()->GetRootPath().IsEmpty());
    EXPECT_TRUE(made->HasFreeRoot());
    EXPECT_EQ(made->GetFlags(), YFileSelector::StandardFlags);
    EXPECT_EQ(made->GetFileTypes(), nullptr);
    // The standard flags include the rename and delete buttons, so finding one shows that the
    // flags were acted on and not just stored.
    EXPECT_NE(made->FindById(YString("delete")), nullptr);
}
