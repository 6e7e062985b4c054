// The file list over fixture folders in a headless window: which files each set of file types
// lets through and how they are shown, the order, deleting and renaming with the boxes and the
// edit dialog answered as a user would, refused names, missing folders and long folders.

#include "windows/browser/YFileListBox.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <deque>
#include <memory>
#include <filesystem>
#include <string>
#include <vector>

#include "controls/RoutingTestHelpers.h"
#include "controls/YFileListItem.h"
#include "controls/registry/ControlTreeTestHelpers.h"
#include "controls/registry/ControlTypeRegistry.h"
#include "controls/standard/YButton.h"
#include "core/PathCodec.h"
#include "core/Paths.h"
#include "core/YFormatter.h"
#include "testsupport/TestData.h"
#include "gui/VirtualKeys.h"
#include "windows/StandardWindows.h"
#include "windows/browser/BrowserTestHelpers.h"
#include "windows/browser/PathIcons.h"
#include "windows/dialogs/EditDialogs.h"
#include "windows/dialogs/MessageBoxes.h"
#include "windows/dialogs/StandardWindowsTestSupport.h"

using browsertest::FixtureTree;

namespace {

using Names = std::vector<std::string>;

// Owns one window and at most one list, and answers modal dialogs from a script. Calls such as
// RenameSelected return only when their dialog has closed, so the answers must be queued with
// Expect before the call, and StartAnswering must have run.
class FileListBoxTest : public StandardWindowsTest {
protected:
    void SetUp() override
    {
        StandardWindowsTest::SetUp();
        window = ShowMainWindow();
    }
    void TearDown() override
    {
        // Cleared first, so that a Tick still queued returns without touching dialogs or queuing
        // another. The list goes before the window that is its parent.
        answering = false;
        delete list;
        list = nullptr;
        window.reset();
        StandardWindowsTest::TearDown();
    }
    // Replaces the list of an earlier call, so pointers to that list or its items are invalid
    // afterwards. The types are borrowed by the list and must stay alive while it uses them.
    YFileListBox* Build(const std::string& relative, const NamedStringLists* types, bool showFolders = false,
                        bool showIcons = false)
    {
        delete list;
        list = new YFileListBox(window.get(), YString("files"), {.showFolders = showFolders, .showIcons = showIcons});
        // The list gets a size and a visual state before it is filled, so SetFolder works on a
        // list that is already laid out.
        list->SetSize(YPoint{200, 150});
        window->UpdateVisualState();
        list->UpdateVisualState();
        list->SetFolder(fixture.Path(relative), types);
        return list;
    }
    // Reads the shown texts, not the names, as system path bytes; a dropped extension is therefore
    // missing here too.
    std::vector<std::string> Rows()
    {
        std::vector<std::string> rows;
        for (int32_t i = 0; i < list->GetCount(); ++i) {
            std::string bytes;
            PathToSystem(list->GetFileItem(i)->displayText, bytes);
            rows.push_back(bytes);
        }
        return rows;
    }
    // Takes the shown text, so a list with one extension needs "a" rather than "a.xml". An unknown
    // text fails the test but does not stop it.
    void Select(const char* displayText)
    {
        for (int32_t i = 0; i < list->GetCount(); ++i) {
            if (list->GetFileItem(i)->displayText == YString::FromLatin1(displayText)) {
                list->SelectItem(i, false);
                return;
            }
        }
        ADD_FAILURE() << "no row " << displayText;
    }
    std::string Current()
    {
        YFileListItem* item = list->GetFileItem(list->GetCurrentIndex());
        // No valid current row gives "(none)" instead of reading a null item.
        return item == nullptr ? "(none)" : item->displayText.ToUTF8StdString();
    }
    // Hands the message straight to the list, so the result does not depend on which control has
    // the focus.
    void Key(int32_t key)
    {
        ControlMessage message = MakeControlMessage(window.get(), MessageKeyDown, 0, 0, 0, key);
        list->OnMessage(message);
    }
    bool Exists(const std::string& relative) { return std::filesystem::exists(fixture.Sys(relative)); }

    // Answers the boxes and dialogs as they open, each by the next expected answer of its kind.
    // A window that opens with no answer left is answered too (its first button, or Esc for a
    // dialog) and recorded, so that Answered() shows every window that appeared.
    enum class Kind { Box, Edit };
    void Expect(Kind kind, const DialogAnswer& answer) { script.push_back({kind, answer}); }
    void StartAnswering()
    {
        // Tick queues itself again, so a second start would set a second chain running beside the
        // first.
        if (!answering) {
            answering = true;
            RunSoon([this] { Tick(); });
        }
    }
    // Runs from the message queue, also while a dialog's own loop is blocking the test body. That
    // is how a dialog gets its answer although the call that opened it has not returned.
    void Tick()
    {
        if (!answering)
            return;
        if (YControl* dialog = FindOpenDialog()) {
            // Whatever is not a message box counts as an edit dialog.
            const Kind kind = dynamic_cast<MessageBoxWindow*>(dialog) != nullptr ? Kind::Box : Kind::Edit;
            if (!script.empty() && script.front().kind == kind) {
                // The step is copied and removed before it is used, so the script already stands
                // at the next step when the answer takes effect.
                const DialogAnswer answer = script.front().answer;
                script.pop_front();
                Answer(answer);
            } else if (script.empty()) {
                Answer(kind == Kind::Box ? DialogAnswer::Press("Button0") : DialogAnswer::Escape());
            }
        }
        // Queued whether or not a dialog was found, since the next one may open at any later time.
        // Only clearing the flag ends the chain.
        RunSoon([this] { Tick(); });
    }
    // Error boxes and questions answered since the start, by their messages.
    std::vector<std::string> BoxMessages()
    {
        std::vector<std::string> messages;
        for (const AnsweredDialog& dialog : Answered())
            messages.push_back(dialog.title.ToUTF8StdString() + ": " + dialog.message.ToUTF8StdString());
        return messages;
    }

    struct Step {
        Kind kind;
        DialogAnswer answer;
    };
    // Parent of the list. The list is held by a plain pointer and deleted by Build or TearDown.
    std::unique_ptr<YControl> window;
    FixtureTree fixture;
    YFileListBox* list = nullptr;
    // Used from the front: steps are answered in the order in which Expect added them.
    std::deque<Step> script;
    bool answering = false;
};

// Each pair is a type's name and its extensions, separated by semicolons; an empty second text
// makes a type without extensions. The caller must keep the result, because the list stores only a
// pointer to it.
std::unique_ptr<NamedStringLists> Types(std::initializer_list<std::pair<const char*, const char*>> entries)
{
    auto types = std::make_unique<NamedStringLists>();
    for (const auto& [name, extensions] : entries)
        types->Add(YString::FromLatin1(name), YString::FromLatin1(extensions));
    return types;
}

// The messages of the file services end with the system's error text.
bool StartsWith(const YString& text, const YString& start)
{
    const std::string bytes = text.ToUTF8StdString();
    const std::string prefix = start.ToUTF8StdString();
    // A text shorter than the prefix compares as different, so it needs no length check of its
    // own.
    return bytes.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

TEST_F(FileListBoxTest, FileTypesSelectTheFilesAndOneExtensionInAllIsDropped)
{
    // "b.XML" is there to show that an extension matches whatever its letter case.
    for (const char* name : {"a.xml", "b.XML", "c.wav", "d.txt", "noextension"})
        fixture.File(std::string("f/") + name, "x");
    // The extension totals are 1 here, then 2, and 2 + 0 for the last set. Only the first set
    // makes the list drop extensions.
    const auto oneXml = Types({{"XML files", "xml"}});
    const auto twoTypes = Types({{"XML files", "xml"}, {"Audio", "wav"}});
    const auto withAll = Types({{"XML files", "xml;xsd"}, {"All files", ""}});
    struct Case {
        const char* what;
        const NamedStringLists* types;
        Names rows;
    } cases[] = {
        {"one type with one extension: shown without it", oneXml.get(), {"a", "b"}},
        {"two extensions in all: names keep them", twoTypes.get(), {"a.xml", "b.XML", "c.wav"}},
        {"an entry without extensions lets every file through",
         withAll.get(),
         {"a.xml", "b.XML", "c.wav", "d.txt", "noextension"}},
        {"no types: every file", nullptr, {"a.xml", "b.XML", "c.wav", "d.txt", "noextension"}},
    };
    // No row is selected by hand: the path check relies on the first row, a form of "a.xml" in
    // every case, being current after SetFolder.
    for (const Case& c : cases) {
        Build("f", c.types);
        EXPECT_EQ(Rows(), c.rows) << c.what;
        // The name is always the file's whole name.
        EXPECT_EQ(GetFileNamePart(list->GetSelectedFilePath()).ToUTF8StdString().substr(0, 1), "a") << c.what;
    }
}

TEST_F(FileListBoxTest, FilesComeFirstThenFoldersEachInNaturalOrder)
{
    // Supplies the names expected below that are not created here, the three folders among them.
    fixture.NaturalNames("f");
    fixture.File("f/track 10.wav");
    fixture.File("f/track 2.wav");
    // Digits compare by value at a name's start and after a blank; inside a word they compare as
    // characters, so "track10" comes before "track2".
    Build("f", nullptr);
    EXPECT_EQ(Rows(), (Names{"a.wav", "B.wav", "track 2.wav", "track 10.wav", "track10.wav", "track2.wav"}));
    Build("f", nullptr, true);
    EXPECT_EQ(Rows(), (Names{"a.wav", "B.wav", "track 2.wav", "track 10.wav", "track10.wav", "track2.wav", "Take 1",
                             "take 2", "Take 10"}));
    // Rows 0 to 5 are the six files, so 5 is the last file and 6 the first folder.
    EXPECT_TRUE(list->GetFileItem(6)->IsFolder());
    EXPECT_FALSE(list->GetFileItem(5)->IsFolder());
    list->SelectItem(6, false);
    EXPECT_TRUE(list->GetSelectedFilePath().IsEmpty()) << "a folder is no file";
}

TEST_F(FileListBoxTest, SortingIsStableAndWorksPastTheStackScratch)
{
    // Equal names (letter case ignored) keep their order, in both scratch forms.
    for (int32_t count : {4, FileListStackSortLimit + 11}) {
        // Numbers are added from high to low. For 4 items that is 3, 2, 1, 0 with 3 and 0 as
        // folders, so the sorted order must be 2, 1, 3, 0.
        PtrArray<YListBoxItem> items;
        for (int32_t i = count - 1; i >= 0; --i) {
            auto* item = new YFileListItem;
            // The texts differ only in letter case and count as equal, which leaves the order to
            // stability alone. The name carries the number by which the original place is
            // recognised.
            item->displayText = YString::FromLatin1(i % 2 == 0 ? "Same" : "same");
            item->name = YString::FromInteger(i);
            item->entryFlags = i % 3 == 0 ? YFileListItem::FolderEntry : 0;
            items.Add(item);
        }
        SortFileListBoxItems(items);
        bool folders = false;
        // One entry for files and one for folders, starting above every number made. Within each
        // group the numbers must keep falling, as they were added.
        int32_t previous[2] = {count, count};
        for (int32_t i = 0; i < items.GetCount(); ++i) {
            auto* item = static_cast<YFileListItem*>(items[i]);
            // Once a folder has been seen, a file may no longer follow.
            ASSERT_FALSE(folders && !item->IsFolder()) << "a file after a folder at " << i;
            folders = item->IsFolder();
            const int32_t made = std::stoi(item->name.ToUTF8StdString());
            ASSERT_LT(made, previous[folders ? 1 : 0]) << "the listing's order is lost at " << i;
            previous[folders ? 1 : 0] = made;
        }
        // The array does not free its items here, so the test does it.
        for (int32_t i = 0; i < items.GetCount(); ++i)
            delete items[i];
    }
}

TEST_F(FileListBoxTest, IconsOnlyWhenAskedForButAlwaysForFolders)
{
    fixture.File("f/song.wav");
    fixture.Folder("f/sub");
    // Folders on, icons off: the file must have no icon while the folder still gets one.
    Build("f", nullptr, true, false);
    ASSERT_EQ(Rows(), (Names{"song.wav", "sub"}));
    EXPECT_EQ(list->GetFileItem(0)->iconSource, nullptr);
    EXPECT_EQ(list->GetFileItem(1)->iconSource, GetPathIcon(fixture.Path("f/sub")));
    EXPECT_NE(list->GetFileItem(1)->iconSource, nullptr);
    Build("f", nullptr, true, true);
    // The list takes a file's icon from the extension alone. The two checks show that this gives
    // the icon of the audio kind, and the same one that a look-up by path returns.
    EXPECT_EQ(list->GetFileItem(0)->iconSource, GetBuiltInPathIcon(PathIconKind::Audio));
    EXPECT_EQ(list->GetFileItem(0)->iconSource, GetPathIcon(fixture.Path("f/song.wav")));
    EXPECT_GE(list->itemHeight, YFileListBox::IconItemHeight);
}

TEST_F(FileListBoxTest, DeleteAsksAndOnlyYesDeletes)
{
    fixture.Folder("empty");
    fixture.Folder("onlyfolder/sub");
    fixture.File("f/a.wav", "a");
    fixture.File("f/b.wav", "b");
    StartAnswering();

    // Nothing selected, or a folder: no question at all.
    Build("empty", nullptr);
    Key(vk::Delete);
    // The only row is a folder, so the selected path is empty and the key does nothing.
    Build("onlyfolder", nullptr, true);
    Key(vk::Delete);
    // Lets queued ticks run, so that a window opened by mistake would be answered and recorded
    // before the count is checked.
    Pump();
    EXPECT_TRUE(Answered().empty());
    EXPECT_TRUE(Exists("onlyfolder/sub"));

    Build("f", nullptr);
    Select("a.wav");
    Expect(Kind::Box, DialogAnswer::Press("Button1"));  // "No"
    Key(vk::Delete);
    // The key message returns only after the box has closed, so the result can be checked at once.
    EXPECT_TRUE(Exists("f/a.wav"));
    EXPECT_EQ(Rows(), (Names{"a.wav", "b.wav"}));
    ASSERT_EQ(Answered().size(), 1u);
    EXPECT_EQ(Answered()[0].title, YString("Question"));

    Expect(Kind::Box, DialogAnswer::Press("Button0"));  // "Yes"
    list->DeleteSelected();
    EXPECT_FALSE(Exists("f/a.wav"));
    EXPECT_TRUE(Exists("f/b.wav"));
    EXPECT_EQ(Rows(), (Names{"b.wav"}));
    // Removing row 0 moves "b.wav" up into it, and the selection must be on that row.
    EXPECT_EQ(Current(), "b.wav");
    EXPECT_EQ(Answered().size(), 2u) << "no error box";
}

TEST_F(FileListBoxTest, ADeleteThatFailsShowsTheMessageAndKeepsTheItem)
{
    fixture.File("f/gone.wav");
    Build("f", nullptr);
    // The list still shows the file, so the question appears as usual and only the deletion itself
    // fails.
    std::filesystem::remove(fixture.Sys("f/gone.wav"));  // behind the list's back
    StartAnswering();
    // Two boxes open in turn, the question and then the error, so two answers are queued.
    Expect(Kind::Box, DialogAnswer::Press("Button0"));  // "Yes"
    Expect(Kind::Box, DialogAnswer::Press("Button0"));  // the error box's "Close"
    list->DeleteSelected();
    ASSERT_EQ(Answered().size(), 2u);
    EXPECT_EQ(Answered()[1].title, YString("Error"));
    EXPECT_TRUE(
        StartsWith(Answered()[1].message, FormatText("Could not delete file \"{0}\".", fixture.Path("f/gone.wav"))))
        << Answered()[1].message.ToUTF8StdString();
    // The failed deletion throws before the row is removed, so the row stays although the file is
    // gone.
    EXPECT_EQ(Rows(), (Names{"gone.wav"}));
}

TEST_F(FileListBoxTest, RenameTrimsTheNameAndGivesBackTheOneExtension)
{
    for (const char* name : {"f/a.xml", "f/b.xml", "g/a.xml", "g/b.wav"})
        fixture.File(name, name);
    const auto oneXml = Types({{"XML files", "xml"}});
    const auto twoTypes = Types({{"XML files", "xml"}, {"Audio", "wav"}});
    StartAnswering();

    Build("f", oneXml.get());
    Select("a");
    // The blanks are trimmed and the extension added: " c " becomes "c" and then "c.xml" on disk.
    Expect(Kind::Edit, DialogAnswer::Press("Ok").Typing(YString(" c ")));
    list->RenameSelected();
    ASSERT_EQ(Answered().size(), 1u);
    EXPECT_EQ(Answered()[0].title, YString("Rename file \"a\" to"));
    EXPECT_EQ(Answered()[0].message, YString("a")) << "the dialog starts with the shown name";
    EXPECT_FALSE(Exists("f/a.xml"));
    EXPECT_TRUE(Exists("f/c.xml"));
    // The renamed row moves from 0 to 1, behind "b", and the selection must move with it.
    EXPECT_EQ(Rows(), (Names{"b", "c"}));
    EXPECT_EQ(Current(), "c");
    // The row shows "c", but the item's name must hold the extension, since later paths are built
    // from it.
    EXPECT_EQ(list->GetFileItem(1)->name, YString("c.xml"));

    // Two extensions in all: the typed text is the new name as it stands.
    Build("g", twoTypes.get());
    Select("b.wav");
    // Trimmed to "0 first.wav", which sorts before "a.xml", so this row moves up from 1 to 0.
    Expect(Kind::Edit, DialogAnswer::Press("Ok").Typing(YString(" 0 first.wav")));
    list->RenameSelected();
    EXPECT_TRUE(Exists("g/0 first.wav"));
    EXPECT_EQ(Rows(), (Names{"0 first.wav", "a.xml"}));
    EXPECT_EQ(Current(), "0 first.wav");

    // Cancel changes nothing.
    Expect(Kind::Edit, DialogAnswer::Press("Cancel").Typing(YString("z.xml")));
    list->RenameSelected();
    EXPECT_TRUE(Exists("g/0 first.wav"));
    // Two completed renames and the cancelled one; a fourth window would be an error box.
    EXPECT_EQ(Answered().size(), 3u);
}

TEST_F(FileListBoxTest, RenameToTheSameNameTouchesNothing)
{
    fixture.File("f/a.xml", "keep");
    const auto oneXml = Types({{"XML files", "xml"}});
    // The inode would differ if the file were replaced by another, and the status change time if
    // it were touched. Comparing both shows more than comparing the content.
    struct stat before {};
    ASSERT_EQ(stat(fixture.Sys("f/a.xml").c_str(), &before), 0);
    StartAnswering();
    Build("f", oneXml.get());
    // "a" gets its extension back, so source and target are the same path. This must not be
    // reported as an existing file.
    Expect(Kind::Edit, DialogAnswer::Press("Ok").Typing(YString("a")));
    list->RenameSelected();
    struct stat after {};
    ASSERT_EQ(stat(fixture.Sys("f/a.xml").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_ctim.tv_nsec, before.st_ctim.tv_nsec);
    EXPECT_EQ(after.st_ctim.tv_sec, before.st_ctim.tv_sec);
    EXPECT_EQ(Rows(), (Names{"a"}));
    EXPECT_EQ(Answered().size(), 1u) << "no error box";
}

TEST_F(FileListBoxTest, RenameOntoAnExistingFileShowsTheMessageAndKeepsBoth)
{
    fixture.File("f/a.wav", "first");
    fixture.File("f/b.wav", "second");
    StartAnswering();
    Build("f", nullptr);
    Select("a.wav");
    // The target exists, so the rename fails and an error box follows the edit dialog.
    Expect(Kind::Edit, DialogAnswer::Press("Ok").Typing(YString("b.wav")));
    Expect(Kind::Box, DialogAnswer::Press("Button0"));
    list->RenameSelected();
    ASSERT_EQ(Answered().size(), 2u);
    EXPECT_EQ(Answered()[1].title, YString("Error"));
    EXPECT_TRUE(StartsWith(Answered()[1].message, FormatText("Could not rename file \"{0}\" to \"{1}\".",
                                                             fixture.Path("f/a.wav"), fixture.Path("f/b.wav"))))
        << Answered()[1].message.ToUTF8StdString();
    // The rename throws before the item is changed, so rows and selection stay as they were.
    EXPECT_EQ(Rows(), (Names{"a.wav", "b.wav"}));
    EXPECT_EQ(Current(), "a.wav");
    // The contents show that neither file was overwritten or exchanged for the other.
    EXPECT_EQ(testsupport::ReadFileBytes(fixture.Sys("f/a.wav")), "first");
    EXPECT_EQ(testsupport::ReadFileBytes(fixture.Sys("f/b.wav")), "second");
}

// A typed name that is no plain file name would move the file elsewhere: refused with the
// trimmed name before the extension is added.
TEST_F(FileListBoxTest, NamesThatAreNoPlainFileNamesAreRefused)
{
    fixture.File("f/a.wav", "a");
    // Gives " a/b " a real folder to land in: without the check the file could end up as
    // "f/a/b.wav".
    fixture.Folder("f/a");
    const auto oneWav = Types({{"Audio", "wav"}});
    StartAnswering();
    Build("f", oneWav.get());
    // Covers steps to other folders, a trailing dot, blanks only and characters that the name rule
    // refuses.
    const char* refused[] = {"../x", " a/b ", "x.", "..", "   ", "a\\b", "a:b", "what?", "a|b"};
    for (const char* typed : refused) {
        Expect(Kind::Edit, DialogAnswer::Press("Ok").Typing(YString::FromLatin1(typed)));
        Expect(Kind::Box, DialogAnswer::Press("Button0"));
        list->RenameSelected();
        // The message must quote the trimmed text without the extension, so three blanks are
        // reported as an empty name.
        YString trimmed = YString::FromLatin1(typed);
        trimmed.Trim();
        // Stops the test before back() is called on an empty list.
        ASSERT_FALSE(Answered().empty());
        EXPECT_EQ(Answered().back().message.ToUTF8StdString(),
                  FormatText("\"{0}\" is not a valid file name.", trimmed).ToUTF8StdString())
            << typed;
        EXPECT_TRUE(Exists("f/a.wav")) << typed;
        EXPECT_EQ(Rows(), (Names{"a"})) << typed;
    }
    // An edit dialog and an error box for each of the 9 names, 18 windows in all.
    EXPECT_EQ(Answered().size(), 2 * std::size(refused));
    // The places where "../x", " a/b " and "x." would have put the file, with the extension added.
    EXPECT_FALSE(Exists("x.wav"));
    EXPECT_FALSE(Exists("f/a/b.wav"));
    EXPECT_FALSE(Exists("f/x..wav"));
}

TEST_F(FileListBoxTest, AMissingFolderListsNothing)
{
    fixture.File("f/a.wav");
    Build("f", nullptr);
    // Makes sure there is a row to lose, so that the empty list below comes from the second
    // SetFolder.
    ASSERT_EQ(list->GetCount(), 1);
    StartAnswering();
    list->SetFolder(fixture.Path("missing"), nullptr);
    EXPECT_EQ(list->GetCount(), 0);
    EXPECT_TRUE(list->GetSelectedFilePath().IsEmpty());
    // Without a selected file the method returns before its dialog opens.
    list->RenameSelected();
    Pump();
    EXPECT_TRUE(Answered().empty()) << "no message";
}

TEST_F(FileListBoxTest, TenThousandFilesInNaturalOrderAndEndSelectsTheLast)
{
    fixture.ManyFiles("many", 10000, "wav");
    const auto oneWav = Types({{"Audio", "wav"}});
    // 10000 items stay below the limit of 25600, so this sort uses the stack scratch array.
    Build("many", oneWav.get(), false, true);
    // Row 0 must be "name 1" and row 9 "name 10"; compared character by character, "name 10" would
    // come before "name 2".
    ASSERT_EQ(list->GetCount(), 10000);
    for (int32_t i = 0; i < 10000; ++i)
        ASSERT_EQ(list->GetFileItem(i)->displayText, FormatText("name {0}", i + 1)) << i;
    Key(vk::End);
    EXPECT_EQ(list->GetCurrentIndex(), 9999);
    // The rows hide the one extension, but the path must contain it.
    EXPECT_EQ(list->GetSelectedFilePath(), fixture.Path("many/name 10000.wav"));
}

TEST_F(FileListBoxTest, TheButtonsRunRenameAndDelete)
{
    fixture.File("f/a.wav");
    for (bool flat : {false, true}) {
        // Each round starts with a new list, as the old one takes its buttons with it. The list
        // with flat buttons is the one used after the loop.
        Build("f", nullptr);
        list->AddRenameDeleteButtons(nullptr, flat);
        for (const char* id : {"rename", "delete"}) {
            // The search starts at the list and not at the window, because the buttons are its
            // children.
            auto* button = dynamic_cast<YButton*>(list->FindById(YString::FromLatin1(id)));
            ASSERT_NE(button, nullptr) << id;
            EXPECT_EQ(button->Kind(), flat ? ControlKind::NoBackground : ControlKind::Button) << id;
        }
    }
    StartAnswering();
    Expect(Kind::Box, DialogAnswer::Press("Button1"));  // "No"
    ControlEventArgs args;
    // Runs the connected handler directly, without mouse input, and returns once the question has
    // been answered.
    dynamic_cast<YButton*>(list->FindById(YString("delete")))->ClickEvent.ExecuteImmediately(args);
    Expect(Kind::Edit, DialogAnswer::Press("Cancel"));
    dynamic_cast<YButton*>(list->FindById(YString("rename")))->ClickEvent.ExecuteImmediately(args);
    Pump();
    ASSERT_EQ(Answered().size(), 2u);
    EXPECT_EQ(Answered()[0].title, YString("Question"));
    EXPECT_EQ(Answered()[1].title, YString("Rename file \"a.wav\" to"));
}

TEST_F(FileListBoxTest, TheTypeNameMakesAListWithIconsWithoutFolders)
{
    // Has to run before the look-up, which finds the creator by the element's name in the
    // registry.
    BindStandardWindows();
    YElement node;
    controltree::LoadXml(node, "<filelistbox/>");
    ControlCreator* creator = GetControlTypeRegistry().FindControlType(node);
    ASSERT_NE(creator, nullptr);
    creator->Create(*window, node, false);
    // The new control is the window's last child. It is not stored in the fixture's list pointer,
    // which stays null in this test.
    auto* made = dynamic_cast<YFileListBox*>(window->GetChildren()[window->GetChildren().GetCount() - 1]);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->showIcons);
    EXPECT_FALSE(made->showFolders);
    EXPECT_GE(made->itemHeight, YFileListBox::IconItemHeight);
    // No SetFolder has run yet, so the list must exist without any items.
    EXPECT_EQ(made->GetCount(), 0);
}
