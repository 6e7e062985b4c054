// The directory tree's folder actions and menus over fixture trees in a headless window, with the
// boxes and dialogs they open answered as a user would: names checked before anything is made or
// renamed, folders the tree must never rename or delete, links deleted as links, the node that
// becomes current when one goes, and the favourites file kept whole when it cannot be read.

#include "windows/browser/YDirectoryTree.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "controls/lists/PopupList.h"
#include "controls/standard/YButton.h"
#include "controls/standard/YScrollBar.h"
#include "core/PathCodec.h"
#include "core/Paths.h"
#include "core/SpecialFolders.h"
#include "core/YFile.h"
#include "text/YElement.h"
#include "graphics/fonts/FontLibrary.h"
#include "graphics/fonts/FontTestHelpers.h"
#include "styles/BuiltInStyleTestHelpers.h"
#include "styles/YTexturedStyles.h"
#include "windows/browser/BrowserTestHelpers.h"
#include "windows/dialogs/StandardWindowsTestSupport.h"

using browsertest::FixtureTree;
namespace fs = std::filesystem;

namespace {

// Stands in for an owner of the tree that handles failed creates. The handler runs inside
// OnCreateDirectory, through ExecuteImmediately, so whatever `repair` makes on disk is already
// there when that method goes on to check whether the folder exists.
struct FailedCreates : YEventReceiver {
    void OnFailed(CreateFailedArgs& args)
    {
        trees.push_back(args.tree);
        // The text is copied, not the pointer kept: the pointer leads to the tree's failedPath,
        // which the next failed create overwrites, so two recorded failures would otherwise read
        // the same.
        paths.push_back(args.path != nullptr ? *args.path : YString("(null)"));
        // An empty std::function throws when called, so a test that sets no repair gets a handler
        // that only records.
        if (repair)
            repair();
    }
    std::vector<YDirectoryTree*> trees;
    std::vector<YString> paths;
    std::function<void()> repair;
};

// Selection events are posted, not run at once, so the count is right only after a Pump; Run does
// one at its end. The count also runs on across trees, which is why tests set it to zero just
// before the step they measure.
struct Selections : YEventReceiver {
    void OnSelection(ControlEventArgs&) { ++count; }
    int32_t count = 0;
};

std::string ReadBytes(const std::string& path)
{
    // Read as raw bytes, not parsed, so that a comparison also notices a file that was rewritten
    // with the same meaning. A file that cannot be opened gives an empty string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Tests call the tree's handlers directly and let Run play the user for the dialogs these open.
// The usual order is: make folders in the fixture, Build the tree over them, Select a node, Run
// the action, then look at both the disk and the tree.
class DirectoryActionsTest : public StandardWindowsTest {
protected:
    void SetUp() override
    {
        StandardWindowsTest::SetUp();
        window = ShowMainWindow();
    }
    void TearDown() override
    {
        // The tree goes while its parent window and the base class's environment still exist. A
        // test that never called Build deletes null here, which does nothing.
        delete tree;
        tree = nullptr;
        window.reset();
        StandardWindowsTest::TearDown();
    }
    // Replaces the tree of an earlier call, so node pointers taken before a second Build are dead
    // after it. The path may be empty, which gives the drive list.
    YDirectoryTree* Build(const YString& rootPath)
    {
        delete tree;
        tree = new YDirectoryTree(window.get(), YString("tree"), rootPath, DirectoryScanOptions{});
        // A lower bound for the row height, since ComputeTreeRowMetrics takes the larger of this,
        // the font's line and the style's height. It is set before the visual state is updated.
        tree->itemHeight = 16;
        tree->SetSize(YPoint{300, 280});
        // Connected after construction, so nothing the constructor may raise is counted. The
        // receiver is a member of the fixture and outlives the tree, which TearDown deletes.
        tree->selectionEvent.Connect(&selections, &Selections::OnSelection);
        window->UpdateVisualState();
        tree->UpdateVisualState();
        return tree;
    }
    YDirectoryTree* BuildAt(const std::string& relative) { return Build(fixture.Path(relative)); }
    void Select(const std::string& relative)
    {
        // Passes notify as false, so preparing a selection does not add to the selection count.
        tree->SelectPath(PathFromSystem(relative), false);
        // SelectPath settles for the deepest node it finds, so a misspelt or unread folder would
        // leave an ancestor current and the test would act on the wrong folder. A fatal failure
        // here ends this helper only, not the test that called it.
        ASSERT_EQ(GetRelativeDirectoryPath(tree->GetCurrentNode()), PathFromSystem(relative));
    }

    // Runs the action, giving each box or dialog that opens the next answer; a window beyond the
    // answers is a failure and is cancelled. What the answered windows showed comes back.
    std::vector<AnsweredDialog> Run(const std::function<void()>& action, std::vector<DialogAnswer> answers = {})
    {
        // The list of answered windows grows through the whole test, so the start is remembered.
        // If an earlier Run answered two windows, this one returns the entries from index 2 on.
        const size_t before = Answered().size();
        // Queue and last handle are shared with the timer's callback, which holds its captures by
        // value: both sides must see the same queue for the check on leftover answers to mean
        // anything.
        auto queue = std::make_shared<std::deque<DialogAnswer>>(answers.begin(), answers.end());
        auto last = std::make_shared<platform::NativeWindow>(0);
        // The action does not return until its dialogs are closed, so no code after the call could
        // answer them. The timer ticks while a dialog waits and does it from there.
        const uint64_t timer = system->StartTimer(0, 0, 1, [this, queue, last] {
            YControl* open = FindOpenDialog();
            // A dialog can still be open on the ticks after its answer. Comparing with the handle
            // answered last keeps one dialog from using up the answer meant for the next.
            if (open == nullptr || Native(*open) == *last)
                return;  // nothing open, or the answered window has not closed yet
            *last = Native(*open);
            // Without the cancel an unexpected dialog would wait for ever and hang the test; so
            // the action returns and the failure names the window.
            if (queue->empty()) {
                ADD_FAILURE() << "a window no answer was given for: " << open->GetCaptionText().ToUTF8StdString();
                open->EndModal(ModalCancel);
                return;
            }
            // Taken off the queue before it is given, so a tick that comes while Answer is still
            // running finds the next answer, not this one again.
            const DialogAnswer answer = queue->front();
            queue->pop_front();
            Answer(answer);
        });
        action();
        // The timer stops before the last Pump. That Pump delivers the events the action posted,
        // such as the selection event, so callers can check their counts directly after Run.
        system->StopTimer(timer);
        Pump();
        // Catches the opposite mistake to the one in the timer: a dialog the test expected that
        // never opened.
        EXPECT_TRUE(queue->empty()) << queue->size() << " answers were not asked for";
        return std::vector<AnsweredDialog>(Answered().begin() + long(before), Answered().end());
    }
    // The text goes through PathFromSystem, the same conversion the tests use for names on disk,
    // so typed names and fixture names compare alike.
    static DialogAnswer Type(const char* utf8) { return DialogAnswer::Press("Ok").Typing(PathFromSystem(utf8)); }
    static DialogAnswer Yes() { return DialogAnswer::Press("Button0"); }
    static DialogAnswer No() { return DialogAnswer::Press("Button1"); }
    // The same button as Yes: error and information boxes are closed with their first button. The
    // separate name tells the reader which kind of window is expected.
    static DialogAnswer Close() { return DialogAnswer::Press("Button0"); }

    void Create()
    {
        ControlEventArgs args;
        tree->OnCreateDirectory(args);
    }
    void Rename()
    {
        ControlEventArgs args;
        tree->OnRenameDirectory(args);
    }
    void Delete()
    {
        ControlEventArgs args;
        tree->OnDeleteDirectory(args);
    }
    // The id is either one of the two command ids or an index into the tree's menuList. An index
    // therefore needs OpenFavourites first, as that fills the list; the commands work on the
    // current node and do not.
    void Favourite(int64_t id)
    {
        PopupChoiceArgs args;
        args.value = id;
        tree->OnFavouriteChosen(args);
    }
    void OpenFavourites()
    {
        ControlEventArgs args;
        tree->OnFavouritesButton(args);
    }
    // Null when no popup is open or when the open one is not a PopupList.
    PopupList* OpenPopup() { return dynamic_cast<PopupList*>(module->popupWindow); }

    // This must be the place the tree's own lookup of the user data folder leads to in the test
    // environment, because files written here are meant to be read by the tree and the other way
    // round.
    std::string FavouritesFile() const { return temp / "user/FavouritePaths.xml"; }
    void WriteFavourites(const std::string& bytes) const { temp.Write("user/FavouritePaths.xml", bytes); }
    // The paths are put in as they are, without XML escaping, so only paths free of characters
    // such as '&' and '<' may be passed.
    static std::string FavouritesXml(const std::vector<std::string>& paths)
    {
        std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<FavouritePaths>";
        for (const std::string& path : paths)
            text += "<Path>" + path + "</Path>";
        return text + "</FavouritePaths>\n";
    }
    // The "Path" values of the file as it is on disk.
    std::vector<std::string> StoredFavourites() const
    {
        // Reads from disk, past the tree, and keeps the file's order, whereas the menu sorts. It
        // is meant for whole files: one that does not load throws.
        YElement root;
        root.LoadFile(PathFromSystem(FavouritesFile()));
        std::vector<std::string> paths;
        for (YElement* child = root.firstChild; child != nullptr; child = child->nextSibling) {
            // Other elements are passed over, so a test may add foreign content to the file and
            // still compare the plain list of paths.
            if (child->IsNamed(YString("Path")))
                paths.push_back(child->value.ToText().ToUTF8StdString());
        }
        return paths;
    }

    FixtureTree fixture;
    Selections selections;
    std::unique_ptr<YControl> window;
    // Owned by the fixture through this raw pointer; Build and TearDown are the places that delete
    // it.
    YDirectoryTree* tree = nullptr;
};

// The refusal text shared by create and rename. The argument is the name after trimming, since
// both handlers trim before they check: typing "  x.  " must show "x.".
YString Invalid(const char* name)
{
    return PathFromSystem(std::string("\"") + name + "\" is not a valid directory name.");
}

}  // namespace

// ----- create ------------------------------------------------------------------------------------

TEST_F(DirectoryActionsTest, CreateOnTheDriveListActsOnlyWithAnEntrySelected)
{
    // Set up before the tree is built, so that the drive list read by Build offers the fixture's
    // home and not that of the user running the test.
    browsertest::ScopedUserFolders folders(fixture.Sys("home"));
    Build(YString());
    // A new tree has its root current, and the drive list's root has an empty path, so
    // OnCreateDirectory returns before it asks for a name. Run gets no answers and would report
    // any dialog.
    ASSERT_EQ(tree->GetCurrentNode(), tree->GetRoot());
    EXPECT_TRUE(Run([&] { Create(); }).empty()) << "the drive list holds no folders of its own";

    tree->SelectAbsolutePath(fixture.Path("home"), false);
    ASSERT_EQ(tree->GetPath(tree->GetCurrentNode()), fixture.Path("home"));
    Run([&] { Create(); }, {Type("Made")});
    EXPECT_TRUE(fs::is_directory(fixture.Sys("home/Made")));
    EXPECT_EQ(tree->GetPath(tree->GetCurrentNode()), fixture.Path("home/Made"));
}

TEST_F(DirectoryActionsTest, NewFolderNamesStayInsideTheFolder)
{
    fixture.Folder("f");
    // An absolute name, but one inside the fixture: if it were accepted, the folder would appear
    // where the test can look for it and where it does no harm.
    const std::string outside = fixture.Sys("abs/x");
    struct Case {
        std::string typed;
        const char* shown;  // the trimmed name in the error box
    };
    // "a/../../x" enters a, returns to f and then climbs out of it, so checking the start of the
    // name alone would not do. "." and "./." lead to no new folder, and blanks alone trim to
    // nothing. The entry for the absolute path points into `outside`, which has to live as long as
    // the table.
    const Case refused[] = {{"../x", "../x"},
                            {"a/../../x", "a/../../x"},
                            {outside, outside.c_str()},
                            {".", "."},
                            {"", ""},
                            {"   ", ""},
                            {"  ../y  ", "../y"},
                            {"./.", "./."}};
    for (const Case& c : refused) {
        SCOPED_TRACE(c.typed);
        // A new tree for each name puts the current node back on f, so "../x" would always land at
        // the x checked below.
        BuildAt("f");
        const auto answered = Run([&] { Create(); }, {Type(c.typed.c_str()), Close()});
        // Stops the test before the entries are indexed, in case the error box did not come.
        ASSERT_EQ(answered.size(), 2u);
        EXPECT_EQ(answered[0].title, YString("Enter new directory name"));
        EXPECT_EQ(answered[1].title, YString("Error"));
        EXPECT_EQ(answered[1].message, Invalid(c.shown));
        EXPECT_TRUE(fs::is_empty(fixture.Sys("f"))) << "nothing is made inside";
        EXPECT_FALSE(fs::exists(fixture.Sys("x")));
        EXPECT_FALSE(fs::exists(fixture.Sys("y")));
        EXPECT_FALSE(fs::exists(outside));
    }

    // "a/b" makes both levels and selects the deeper one; blanks around a name go.
    BuildAt("f");
    // Trimmed to "a/b" and joined to the root's path, which makes f/a and f/a/b. The deeper folder
    // becomes current, so the next create works below f/a/b and not below f.
    Run([&] { Create(); }, {Type("  a/b ")});
    EXPECT_TRUE(fs::is_directory(fixture.Sys("f/a/b")));
    EXPECT_EQ(GetRelativeDirectoryPath(tree->GetCurrentNode()), YString("a/b"));
    // A typed name that is not ASCII reaches the system as its UTF-8 bytes.
    Run([&] { Create(); }, {Type("Gr\xC3\xB6\xC3\x9F"
                                 "e \xE9\x9F\xB3")});
    // The literal is split because a hexadecimal escape takes all hex digits that follow: the "e"
    // of the name would otherwise be read as part of the escape before it.
    EXPECT_TRUE(fs::is_directory(fixture.Sys("f/a/b/Gr\xC3\xB6\xC3\x9F"
                                             "e \xE9\x9F\xB3")));
    // Cancel makes nothing.
    Run([&] { Create(); }, {DialogAnswer::Press("Cancel").Typing(YString("never"))});
    // The text was typed before Cancel was pressed, so this shows that the dialog's result decides
    // and not whether a name is there.
    EXPECT_FALSE(fs::exists(fixture.Sys("f/a/b/never")));
}

TEST_F(DirectoryActionsTest, AFailedCreateShowsTheErrorUnlessAHandlerTakesIt)
{
    // A file in the middle of the wanted path makes CreatePath fail, whatever rights the test runs
    // with.
    fixture.File("f/blocker", "a file where a folder is wanted");
    BuildAt("f");
    auto answered = Run([&] { Create(); }, {Type("blocker/sub"), Close()});
    ASSERT_EQ(answered.size(), 2u);
    EXPECT_EQ(answered[1].title, YString("Error"));
    // Only the start of the message is compared; what follows it is left open.
    EXPECT_EQ(answered[1].message.Find(YString("Could not create path")), 0) << answered[1].message.ToUTF8StdString();
    // Without a handler the tree is read again even after the failure. "blocker" is a file and has
    // no node in this tree, so the search for blocker/sub ends at the root.
    EXPECT_EQ(tree->GetCurrentNode(), tree->GetRoot()) << "the deepest existing folder of the path";

    // With a handler no box is shown; a handler that makes nothing leaves the tree unread.
    FailedCreates handler;
    tree->createFailedEvent.Connect(&handler, &FailedCreates::OnFailed);
    // Kept to show that nothing was read again: the handler made no folder, so OnCreateDirectory
    // returns before RereadAndSelect, and neither the children nor the selection event may change.
    const DirectoryNode* rootBefore = tree->GetRoot();
    const int32_t childrenBefore = tree->GetRoot()->GetChildCount();
    selections.count = 0;
    answered = Run([&] { Create(); }, {Type("blocker/sub")});
    ASSERT_EQ(answered.size(), 1u) << "only the name dialog";
    ASSERT_EQ(handler.paths.size(), 1u);
    EXPECT_EQ(handler.trees[0], tree);
    EXPECT_EQ(handler.paths[0], fixture.Path("f/blocker/sub"));
    EXPECT_EQ(tree->GetRoot(), rootBefore);
    EXPECT_EQ(tree->GetRoot()->GetChildCount(), childrenBefore);
    EXPECT_EQ(selections.count, 0);

    // A handler that makes the folder gets it read and selected.
    handler.repair = [&] {
        // The blocking file has to go first, as a folder cannot be made below it. The failed
        // create itself is not tried again; the tree only finds that the folder now exists.
        fs::remove(fixture.Sys("f/blocker"));
        fs::create_directories(fixture.Sys("f/blocker/sub"));
    };
    Run([&] { Create(); }, {Type("blocker/sub")});
    EXPECT_EQ(handler.paths.size(), 2u);
    EXPECT_EQ(GetRelativeDirectoryPath(tree->GetCurrentNode()), YString("blocker/sub"));
}

// ----- rename ------------------------------------------------------------------------------------

TEST_F(DirectoryActionsTest, RenameRefusesInvalidNamesWithTheTrimmedName)
{
    // The inner folder shows that the renamed folder is the old one with its content, not a new
    // empty one.
    fixture.Folder("f/Old/inside");
    BuildAt("f");
    Select("Old");
    struct Case {
        const char* typed;
        const char* shown;
    };
    // The dialog starts with the old name selected: typed blanks replace it with an empty name.
    const Case refused[] = {{"x.", "x."},     {"   ", ""},      {"a:b", "a:b"}, {"  x.  ", "x."},
                            {"a/b", "a/b"},   {"a\\b", "a\\b"}, {"a*b", "a*b"}, {"a?b", "a?b"},
                            {"a\"b", "a\"b"}, {"<a>", "<a>"},   {"a|b", "a|b"}, {"..", ".."}};
    // One tree serves all the names: a refusal returns before the disk or the node is touched, so
    // "Old" stays current for the next round, as the checks in the loop confirm.
    for (const Case& c : refused) {
        SCOPED_TRACE(c.typed);
        const auto answered = Run([&] { Rename(); }, {Type(c.typed), Close()});
        ASSERT_EQ(answered.size(), 2u);
        EXPECT_EQ(answered[0].title, YString("Rename directory \"Old\" to"));
        EXPECT_EQ(answered[0].message, YString("Old")) << "the dialog starts with the old name";
        EXPECT_EQ(answered[1].message, Invalid(c.shown));
        EXPECT_TRUE(fs::is_directory(fixture.Sys("f/Old/inside")));
        EXPECT_EQ(tree->GetCurrentNode()->name, YString("Old"));
    }

    // A valid name, blanks trimmed: the folder and the node take it, the node keeps its children.
    selections.count = 0;
    Run([&] { Rename(); }, {Type("  New name ")});
    EXPECT_TRUE(fs::is_directory(fixture.Sys("f/New name/inside")));
    EXPECT_FALSE(fs::exists(fixture.Sys("f/Old")));
    EXPECT_EQ(tree->GetCurrentNode()->name, YString("New name"));
    EXPECT_EQ(tree->GetCurrentNode()->displayText, YString("New name"));
    // A node's path is put together from the names on the way to it, so setting the node's name is
    // enough for the path to follow.
    EXPECT_EQ(tree->GetPath(tree->GetCurrentNode()), fixture.Path("f/New name"));
    // OnRenameDirectory posts the event once at its end, although the current node is still the
    // same object.
    EXPECT_EQ(selections.count, 1);
    // The same name again touches nothing; an existing name shows the rename's error.
    Run([&] { Rename(); }, {Type("New name")});
    EXPECT_TRUE(fs::is_directory(fixture.Sys("f/New name/inside")));
    // Made on disk after the tree was read, so only the file system can object. The folder is
    // empty, and the plain POSIX rename replaces an empty folder, so this also shows that
    // YFile::Rename refuses a name that is taken.
    fixture.Folder("f/Taken");
    const auto answered = Run([&] { Rename(); }, {Type("Taken"), Close()});
    ASSERT_EQ(answered.size(), 2u);
    EXPECT_EQ(answered[1].message.Find(YString("Could not rename file")), 0) << answered[1].message.ToUTF8StdString();
    // Rename throws before the node's name is assigned, so tree and disk still agree.
    EXPECT_EQ(tree->GetCurrentNode()->name, YString("New name"));
    EXPECT_TRUE(fs::is_directory(fixture.Sys("f/New name/inside")));
}

// One rule for a new folder name and a new file name. What an edit cannot type (control
// characters) is refused by the rule itself.
TEST(DirectoryNames, TheRuleOfANewFolderOrFileName)
{
    // The rule judges the name exactly as given. "x. " ends in a blank and passes here, but typed
    // into the dialog it is trimmed first and then refused as "x.". The entry with "\t" holds a
    // tab followed by "here".
    struct Case {
        const char16_t* name;
        bool valid;
    } cases[] = {
        {u"song", true},
        {u"take 2.wav", true},
        {u"a.b", true},
        {u".hidden", true},
        {u"x. ", true},
        {u"a b", true},
        {u"Gr\u00f6\u00dfe \u97f3", true},
        {u"", false},
        {u"x.", false},
        {u"..", false},
        {u"a/b", false},
        {u"a\\b", false},
        {u"tab\there", false},
        {u"a\x01", false},
        {u"\x1f", false},
        {u"\"quoted\"", false},
        {u"a*", false},
        {u"a:b", false},
        {u"<a>", false},
        {u"a?", false},
        {u"a|b", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsValidDirectoryName(YString(c.name)), c.valid) << YString(c.name).ToUTF8StdString();
}

TEST_F(DirectoryActionsTest, RootsDriveRootsAndDriveListEntriesAreNeverRenamedOrDeleted)
{
    browsertest::ScopedUserFolders folders(fixture.Sys("home"));
    fixture.Folder("f/inner");
    struct Case {
        const char* what;
        YString root;
        YString selected;  // absolute; empty: the root itself
    };
    // The cases reach CanModify's refusals by different ways: the node is the root itself, it is a
    // direct child of the drive list, or its path is a drive root. A mount point below the root
    // "/" is stopped only by the last, because that root's path is not empty.
    std::vector<Case> cases = {{"a folder tree's root", fixture.Path("f"), YString()},
                               {"the drive list", YString(), YString()},
                               {"\"/\" in the drive list", YString(), YString("/")},
                               {"home in the drive list", YString(), fixture.Path("home")},
                               {"the root \"/\"", YString("/"), YString()}};
    // Which of these are mount points depends on the machine. The first that is one gets tested,
    // and where none is, the case is left out.
    for (const char* mount : {"/proc", "/dev", "/sys"}) {
        if (YFile::IsDriveRoot(YString::FromLatin1(mount))) {
            cases.push_back({"a mount point", YString("/"), YString::FromLatin1(mount)});
            break;
        }
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Build(c.root);
        if (!c.selected.IsEmpty())
            tree->SelectAbsolutePath(c.selected, false);
        DirectoryNode* node = tree->GetCurrentNode();
        ASSERT_NE(node, nullptr);
        // SelectAbsolutePath stops at the deepest node it finds, so this makes sure the wanted
        // folder is current before its refusal is tested.
        ASSERT_EQ(tree->GetPath(node), c.selected.IsEmpty() ? c.root : c.selected);
        EXPECT_FALSE(tree->CanModify(node));
        // An empty result with no answers given means the handler returned before it opened a
        // dialog.
        EXPECT_TRUE(Run([&] { Rename(); }).empty());
        EXPECT_TRUE(Run([&] { Delete(); }).empty());
    }
    EXPECT_TRUE(fs::is_directory(fixture.Sys("f/inner")));
    EXPECT_TRUE(fs::is_directory(fixture.Sys("home")));
    // Below a drive list entry, folders are the user's again.
    fixture.Folder("home/Documents/Letters");
    // Letters is two levels below the home entry. Its parent is not the drive list's root, so the
    // rule for entries does not hold it back.
    Build(YString());
    tree->SelectAbsolutePath(fixture.Path("home/Documents/Letters"), false);
    ASSERT_EQ(tree->GetPath(tree->GetCurrentNode()), fixture.Path("home/Documents/Letters"));
    EXPECT_TRUE(tree->CanModify(tree->GetCurrentNode()));
    EXPECT_FALSE(tree->CanModify(nullptr));
}

// ----- delete and the node that takes over ------------------------------------------------------

TEST_F(DirectoryActionsTest, DeleteAsksThenRemovesTheFolderAndTheRowAboveBecomesCurrent)
{
    fixture.Folder("f/A/A1");
    fixture.Folder("f/A/A2");
    fixture.File("f/B/file.txt", "x");
    fixture.Folder("f/B/B1");
    BuildAt("f");
    // FindNode reads folders but does not open them. A has to be open for A1 and A2 to be rows,
    // since the node that takes over is looked for only among open ones; with A closed it would be
    // A.
    tree->ToggleOpen(tree->FindNode(YString("A"), false));
    Select("B");

    auto answered = Run([&] { Delete(); }, {No()});
    ASSERT_EQ(answered.size(), 1u);
    EXPECT_EQ(answered[0].title, YString("Question"));
    EXPECT_TRUE(fs::exists(fixture.Sys("f/B/file.txt")));

    selections.count = 0;
    Run([&] { Delete(); }, {Yes()});
    EXPECT_FALSE(fs::exists(fixture.Sys("f/B")));
    EXPECT_EQ(tree->FindNode(YString("B"), false), nullptr);
    EXPECT_EQ(GetRelativeDirectoryPath(tree->GetCurrentNode()), YString("A/A2")) << "the row shown above B";
    // OnDeleteDirectory calls RemoveNode without notify and posts the event itself. Passing true
    // there would make this count 2.
    EXPECT_EQ(selections.count, 1);

    // A first child gives way to its parent.
    Select("A/A1");
    Run([&] { Delete(); }, {Yes()});
    EXPECT_FALSE(fs::exists(fixture.Sys("f/A/A1")));
    EXPECT_EQ(GetRelativeDirectoryPath(tree->GetCurrentNode()), YString("A"));
    ASSERT_EQ(tree->FindNode(YString("A"), false)->GetChildCount(), 1);
    // A2 was the second child and is now the first, so its link to the deleted A1 must be gone; a
    // later search for the row above would follow it.
    EXPECT_EQ(tree->FindNode(YString("A"), false)->GetChild(0)->previousSibling, nullptr);
}

TEST_F(DirectoryActionsTest, RemoveNodeMovesACurrentNodeInsideToTheRowAbove)
{
    // With A and A2 open and B/B1 current, removing B walks from B's previous sibling A to its
    // last child A2 and on to its last child "deep".
    fixture.Folder("f/A/A1");
    fixture.Folder("f/A/A2/deep");
    fixture.Folder("f/B/B1");
    fixture.Folder("f/C");
    BuildAt("f");
    tree->ToggleOpen(tree->FindNode(YString("A"), false));
    tree->ToggleOpen(tree->FindNode(YString("A/A2"), false));
    Select("B/B1");
    // Delivers events still waiting from the preparation, so they do not arrive after the count is
    // set to zero.
    Pump();
    selections.count = 0;
    tree->RemoveNode(tree->FindNode(YString("B"), false), true);
    Pump();
    EXPECT_EQ(GetRelativeDirectoryPath(tree->GetCurrentNode()), YString("A/A2/deep"));
    EXPECT_EQ(selections.count, 1);
    EXPECT_TRUE(fs::is_directory(fixture.Sys("f/B/B1"))) << "a node goes, not its folder";
    // The rows hold pointers into the tree, so they are dropped before the subtree is deleted;
    // this walks the rebuilt ones.
    for (int32_t i = 0; i < tree->GetRowCount(); ++i)
        EXPECT_NE(tree->GetRowNode(i)->name, YString("B"));

    // A node that holds no current node leaves it where it is; no event.
    selections.count = 0;
    tree->RemoveNode(tree->FindNode(YString("C"), false), true);
    Pump();
    EXPECT_EQ(GetRelativeDirectoryPath(tree->GetCurrentNode()), YString("A/A2/deep"));
    EXPECT_EQ(selections.count, 0);

    // The root: no root, no current node, the event when asked.
    tree->RemoveNode(tree->GetRoot(), true);
    // The event comes because a node was current before. From here on the tree has no root, and
    // the test only looks at it and lets it go.
    Pump();
    EXPECT_EQ(tree->GetRoot(), nullptr);
    EXPECT_EQ(tree->GetCurrentNode(), nullptr);
    EXPECT_EQ(tree->GetRowCount(), 0);
    EXPECT_EQ(selections.count, 1);
}

TEST_F(DirectoryActionsTest, RemoveChildAtKeepsTheSiblingsLinkedAndShrinks)
{
    fixture.ManyFolders("f", 20);
    // A root on the stack, outside any tree control, so that the child list is tested alone. Its
    // children are read only when EnsureScanned asks for them.
    DirectoryNode root(fixture.Path("f"), DirectoryScanOptions{}, 0);
    root.EnsureScanned();
    ASSERT_EQ(root.GetChildCount(), 20);
    // Valid indexes are 0 to 19, so 20 is the first one past the end.
    DirectoryNodeList::RemoveChildAt(root, 20, RemovedChild::Delete, ChildStorage::Shrink);
    DirectoryNodeList::RemoveChildAt(root, -1, RemovedChild::Delete, ChildStorage::Shrink);
    EXPECT_EQ(root.GetChildCount(), 20) << "outside the children nothing happens";
    // Detaching index 1 hands this node to the test, which deletes it below. The former third
    // child moves to index 1 and must be linked with the first in both directions.
    DirectoryNode* kept = root.GetChild(1);
    DirectoryNodeList::RemoveChildAt(root, 1, RemovedChild::Detach, ChildStorage::Shrink);
    EXPECT_EQ(kept->parent, nullptr);
    EXPECT_EQ(root.GetChild(0)->nextSibling, root.GetChild(1));
    EXPECT_EQ(root.GetChild(1)->previousSibling, root.GetChild(0));
    delete kept;
    // 19 of 32 places are in use, more than the quarter (8) at which the storage shrinks, so
    // removing one child leaves it alone.
    EXPECT_EQ(root.children.capacity, 32);
    while (root.GetChildCount() > 2)
        DirectoryNodeList::RemoveChildAt(root, 0, RemovedChild::Delete, ChildStorage::Shrink);
    EXPECT_EQ(root.GetChild(0)->previousSibling, nullptr);
    EXPECT_EQ(root.children.capacity, 2) << "the storage follows once a quarter or less is in use";
    DirectoryNodeList::RemoveChildAt(root, 1, RemovedChild::Delete, ChildStorage::Keep);
    EXPECT_EQ(root.children.capacity, 2) << "without shrink the storage stays";
    // The removed child was the last, so the one that is left must not point to it any more.
    EXPECT_EQ(root.GetChild(0)->nextSibling, nullptr);
}

TEST_F(DirectoryActionsTest, LinksAndNamesThatAreNotUtf8)
{
    fixture.Links("f");
    fixture.ByteFFFolder("f");
    BuildAt("f");
    // Deleting a link to a folder outside removes the link; the folder it led to keeps its files.
    Select("toOutside");
    Run([&] { Delete(); }, {Yes()});
    // symlink_status looks at the link itself. Asking for the plain path would follow the link and
    // answer for the folder it leads to.
    EXPECT_FALSE(fs::exists(fs::symlink_status(fixture.Sys("f/toOutside"))));
    EXPECT_TRUE(fs::exists(fixture.Outside().Sys("target/outside.wav")));
    EXPECT_TRUE(fs::is_directory(fixture.Outside().Sys("target/Outside Sub")));

    // Renaming the loop link "a" (to ".") renames the link itself.
    Select("a");
    Run([&] { Rename(); }, {Type("loop")});
    EXPECT_TRUE(fs::is_symlink(fixture.Sys("f/loop")));
    // The target is still ".", so the link was moved as a link and neither followed nor made anew
    // from its folder.
    EXPECT_EQ(fs::read_symlink(fixture.Sys("f/loop")), fs::path("."));
    EXPECT_FALSE(fs::exists(fs::symlink_status(fixture.Sys("f/a"))));

    // The 0xFF folder is renamed and deleted by its bytes.
    Select(browsertest::ByteFFName);
    const auto answered = Run([&] { Rename(); }, {Type("plain")});
    // One window only, the name dialog: an error box would have been a second one. The old name is
    // not valid UTF-8 and still has to lead back to the right folder.
    ASSERT_EQ(answered.size(), 1u);
    EXPECT_TRUE(fs::is_directory(fixture.Sys("f/plain/inner")));
    EXPECT_FALSE(fs::exists(fixture.Sys("f/" + browsertest::ByteFFName)));
    fixture.ByteFFFolder("f");
    // The folder was made again on disk behind the tree's back, and renaming does not read the
    // parent again. A new root for the same path forgets the old nodes, so the folder can be
    // found.
    tree->SetRootPath(fixture.Path("f"), {.notify = false, .showPath = false});
    Select(browsertest::ByteFFName);
    Run([&] { Delete(); }, {Yes()});
    EXPECT_FALSE(fs::exists(fixture.Sys("f/" + browsertest::ByteFFName)));
}

// ----- buttons and menus -------------------------------------------------------------------------

TEST_F(DirectoryActionsTest, ButtonsAndShortcutsOfTheDriveList)
{
    browsertest::ScopedUserFolders folders(fixture.Sys("home"));
    fixture.Folder("f");
    BuildAt("f");
    // With no layout given the tree makes its own at the bottom. The drive list's extra buttons
    // are left out because this root has a path.
    tree->AddDirectoryButtons(nullptr, false);
    for (const char* id : {"create", "rename", "delete"}) {
        auto* button = dynamic_cast<YButton*>(tree->FindById(YString::FromLatin1(id)));
        ASSERT_NE(button, nullptr) << id;
        EXPECT_EQ(button->Kind(), ControlKind::Button);
    }
    EXPECT_EQ(tree->FindById(YString("Home")), nullptr) << "only the drive list gets shortcuts";
    // The buttons run their actions.
    auto* create = dynamic_cast<YButton*>(tree->FindById(YString("create")));
    Run(
        [&] {
            // The Pump belongs inside the action. The dialog must open while the answer timer
            // still runs; Run's own Pump comes after the timer has stopped, and a dialog opened
            // there would get no answer.
            create->Click(YPoint{1, 1});
            Pump();
        },
        {Type("By button")});
    EXPECT_TRUE(fs::is_directory(fixture.Sys("f/By button")));

    Build(YString());
    tree->AddDirectoryButtons(nullptr, true);
    EXPECT_EQ(dynamic_cast<YButton*>(tree->FindById(YString("create")))->Kind(), ControlKind::NoBackground);
    // The order matters: each shortcut button stores its index into shortcutPaths, so a path at
    // another place would send a button to the wrong folder.
    const std::pair<const char*, YString> shortcuts[] = {{"Root", YString()},
                                                         {"Home", fixture.Path("home")},
                                                         {"Desktop", fixture.Path("home/Desktop")},
                                                         {"Documents", fixture.Path("home/Documents")},
                                                         {"Downloads", fixture.Path("home/Downloads")}};
    ASSERT_EQ(tree->shortcutPaths.GetCount(), 5);
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(tree->shortcutPaths[i], shortcuts[i].second) << shortcuts[i].first;
    ASSERT_NE(tree->FindById(YString("Drives")), nullptr);
    EXPECT_EQ(tree->FindById(YString("Drives"))->GetColorizeSetting(), YColor(0xFF007F1B));
    ASSERT_NE(tree->FindById(YString("Favourites")), nullptr);
    EXPECT_EQ(tree->FindById(YString("Favourites"))->GetColorizeSetting(), YColor(0xFF7F0000));

    // A click on "Documents" makes it the root, its row showing the path; "Root" goes back.
    dynamic_cast<YButton*>(tree->FindById(YString("Documents")))->Click(YPoint{1, 1});
    Pump();
    EXPECT_EQ(tree->GetRootPath(), fixture.Path("home/Documents"));
    EXPECT_EQ(tree->GetItemPainter(tree->GetRoot(), 0).GetText(), fixture.Path("home/Documents"));
    // The "Root" button's stored path is the empty one, which SetRootPath takes as the drive list.
    dynamic_cast<YButton*>(tree->FindById(YString("Root")))->Click(YPoint{1, 1});
    Pump();
    EXPECT_EQ(tree->GetRootPath(), YString());
}

// The button row (and the drive list's shortcut column) stands outside the tree's frame in the
// built-in style: the frame, the rows and the scroll bar end before the buttons start.
TEST_F(DirectoryActionsTest, TheButtonsStandOutsideTheFrameOfTheRows)
{
    browsertest::ScopedUserFolders folders(fixture.Sys("home"));
    fixture.Folder("f");
    fonttest::FontSet::Get();
    // Paired with Stop at the end of the test. The layout is measured with the built-in style and
    // fonts, since the positions compared below come from real button and row sizes.
    fontlibrary::Start();
    styletest::LoadBuiltInStyleBlock();
    YTexturedStyles builtIn;
    builtIn.ReadDefinition(module.get());
    std::unique_ptr<YControl> styled =
        MakeTestWindow(Root(), builtIn, YString("styled"), YPoint{100, 100}, YPoint{400, 300}, YPoint{50, 40});
    styled->ShowWindow();
    Pump();
    for (const bool driveList : {false, true}) {
        SCOPED_TRACE(driveList ? "drive list" : "folder");
        auto shown = std::make_unique<YDirectoryTree>(
            styled.get(), YString("tree"), driveList ? YString() : fixture.Path("f"), DirectoryScanOptions{});
        shown->AddDirectoryButtons(nullptr, false);
        shown->RecalcLayout();
        shown->SetSize(YPoint{300, 200});  // inside the window, so only the tree clips its children
        shown->ComputeAreas();
        const YRect frame = shown->GetFrameRect();
        const YControl& create = *shown->FindById(YString("create"));
        const YControl& bar = *shown->scrollBar;
        ASSERT_GT(create.GetSize().y, 0);
        EXPECT_LT(frame.y1, create.GetPosition().y) << "the frame runs round the buttons";
        EXPECT_LT(shown->GetClientArea().y1, create.GetPosition().y);
        // Rectangles here include their last pixel, while position plus size is the first pixel
        // after it, hence the 1 taken off. A bar at 10 with a height of 20 ends at 29.
        EXPECT_LT(bar.GetPosition().y + bar.GetSize().y - 1, create.GetPosition().y)
            << "the scroll bar runs down beside them";
        // Both sides are positions after the last pixel, so equality is allowed: in a tree 200
        // high, a button at 170 with a height of 30 just fits.
        EXPECT_LE(create.GetPosition().y + create.GetSize().y, shown->GetSize().y);
        // Compares two truth values, so it checks both rounds: a frame moved right for the drive
        // list, and one starting at the left edge for the folder.
        EXPECT_EQ(frame.x0 > 0, driveList) << "only the drive list has a column at the left";
        // Every button of the row shows whole, the last one up to the control's right edge.
        shown->UpdateVisualState();
        for (const char* id : {"create", "rename", "delete"}) {
            YControl& button = *shown->FindById(YString::FromLatin1(id));
            button.UpdateVisualState();
            EXPECT_EQ(button.GetVisibleRect(), (YRect{0, 0, button.GetSize().x - 1, button.GetSize().y - 1})) << id;
        }
        if (driveList) {
            const YControl& home = *shown->FindById(YString("Home"));
            EXPECT_LT(home.GetPosition().x + home.GetSize().x - 1, frame.x0);
            EXPECT_LT(home.GetPosition().x + home.GetSize().x - 1, shown->GetClientArea().x0);
        }
    }
    // The window uses the style and the fonts, so it has to go before the font library is stopped;
    // leaving it to the end of the scope would be too late.
    styled.reset();
    fontlibrary::Stop();
}

TEST_F(DirectoryActionsTest, TheDrivesMenuListsTheDrivesAndAChoiceBecomesTheRoot)
{
    Build(YString());
    ControlEventArgs click;
    tree->OnDrivesButton(click);
    YStringArray drives;
    // Asked for independently of the tree, so the test holds on a machine with any set of drives.
    YFile::GetDriveList(drives);
    ASSERT_EQ(tree->menuList.GetCount(), drives.GetCount());
    PopupList* menu = OpenPopup();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->GetId(), YString("Menu"));
    ASSERT_EQ(menu->GetItems()->GetCount(), drives.GetCount());
    for (int32_t i = 0; i < drives.GetCount(); ++i)
        EXPECT_EQ(menu->GetItems()->At(i)->id, i);
    // The choice's value is the item's id, which is the index into menuList, so 0 means the first
    // drive.
    PopupChoiceArgs chosen;
    chosen.value = 0;
    tree->OnDriveChosen(chosen);
    EXPECT_EQ(tree->GetRootPath(), drives[0]);
}

// ----- favourites --------------------------------------------------------------------------------

TEST_F(DirectoryActionsTest, TheFavouritesMenuIsSortedWithoutCase)
{
    // Written out of order, so the order seen in the menu can only come from the sort. The folders
    // need not exist: the menu lists what the file says, and existence is checked when one is
    // chosen.
    WriteFavourites(FavouritesXml({"/srv/b", "/srv/A", "/srv/c"}));
    Build(YString());
    OpenFavourites();
    ASSERT_EQ(tree->menuList.GetCount(), 3);
    EXPECT_EQ(tree->menuList[0], YString("/srv/A"));
    EXPECT_EQ(tree->menuList[1], YString("/srv/b"));
    EXPECT_EQ(tree->menuList[2], YString("/srv/c"));
    PopupList* menu = OpenPopup();
    ASSERT_NE(menu, nullptr);
    // Three favourites, the separator, then the two commands.
    ASSERT_EQ(menu->GetItems()->GetCount(), 6);
    // The id is the favourite's index in menuList. The command ids start at 10000 to stay apart
    // from these.
    EXPECT_EQ(menu->GetItems()->At(2)->id, 2);
    EXPECT_EQ(menu->GetItems()->At(4)->id, YDirectoryTree::AddFavouriteId);
    EXPECT_EQ(menu->GetItems()->At(5)->id, YDirectoryTree::RemoveFavouriteId);

    // Without a file: only the commands.
    fs::remove(FavouritesFile());
    OpenFavourites();
    EXPECT_EQ(tree->menuList.GetCount(), 0);
    // With no favourites the separator is left out as well, so the two commands are all there is.
    EXPECT_EQ(OpenPopup()->GetItems()->GetCount(), 2);
}

TEST_F(DirectoryActionsTest, AddingAndRemovingFavourites)
{
    // Two names that differ only in case, both on disk, so the exact comparison is tested in
    // selecting the node as well as in searching the file.
    fixture.Folder("f/Music");
    fixture.Folder("f/music");
    fixture.Folder("f/Other");
    BuildAt("f");
    // A missing file starts empty.
    Select("Music");
    Run([&] { Favourite(YDirectoryTree::AddFavouriteId); });
    EXPECT_EQ(StoredFavourites(), (std::vector<std::string>{fixture.Sys("f/Music")}));

    // The same folder again is reported and changes nothing; other letter case is another folder.
    const std::string once = ReadBytes(FavouritesFile());
    auto answered = Run([&] { Favourite(YDirectoryTree::AddFavouriteId); }, {Close()});
    ASSERT_EQ(answered.size(), 1u);
    EXPECT_EQ(answered[0].title, YString("Information"));
    EXPECT_EQ(answered[0].message,
              YString("Directory '") + fixture.Path("f/Music") + YString("' already is in the Favourites."));
    // The duplicate is found before anything is saved, so the file is not even rewritten.
    EXPECT_EQ(ReadBytes(FavouritesFile()), once);
    Select("music");
    Run([&] { Favourite(YDirectoryTree::AddFavouriteId); });
    EXPECT_EQ(StoredFavourites(), (std::vector<std::string>{fixture.Sys("f/Music"), fixture.Sys("f/music")}));

    // Removing one rewrites the file without it and keeps everything else it holds.
    WriteFavourites("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<FavouritePaths owner=\"me\"><Path>" +
                    fixture.Sys("f/Music") + "</Path><Note kind=\"x\">kept</Note><Path>" + fixture.Sys("f/music") +
                    "</Path></FavouritePaths>\n");
    Select("Music");
    Run([&] { Favourite(YDirectoryTree::RemoveFavouriteId); });
    // Removal edits the loaded elements and writes them all back, which is why the attribute on
    // the root and the "Note" between the two paths survive.
    EXPECT_EQ(StoredFavourites(), (std::vector<std::string>{fixture.Sys("f/music")}));
    YElement root;
    root.LoadFile(PathFromSystem(FavouritesFile()));
    EXPECT_EQ(root.GetAttributeText(YKey("owner")), YString("me"));
    ASSERT_NE(root.FindSubItem(YString("Note")), nullptr);
    EXPECT_EQ(root.FindSubItem(YString("Note"))->value.ToText(), YString("kept"));
    EXPECT_EQ(root.FindSubItem(YString("Note"))->GetAttributeText(YKey("kind")), YString("x"));

    // A folder that is not listed is reported.
    Select("Other");
    const std::string before = ReadBytes(FavouritesFile());
    answered = Run([&] { Favourite(YDirectoryTree::RemoveFavouriteId); }, {Close()});
    ASSERT_EQ(answered.size(), 1u);
    EXPECT_EQ(answered[0].message,
              YString("Directory '") + fixture.Path("f/Other") + YString("' is not present in the Favourites."));
    EXPECT_EQ(ReadBytes(FavouritesFile()), before);
}

TEST_F(DirectoryActionsTest, AFavouriteTheFileCannotHoldIsRefused)
{
    fixture.ByteFFFolder("f");
    BuildAt("f");
    Select(browsertest::ByteFFName);
    auto answered = Run([&] { Favourite(YDirectoryTree::AddFavouriteId); }, {Close()});
    ASSERT_EQ(answered.size(), 1u);
    EXPECT_EQ(answered[0].title, YString("Information"));
    EXPECT_EQ(answered[0].message, YString("Directory '") + fixture.Path("f/" + browsertest::ByteFFName) +
                                       YString("' cannot be stored in the Favourites."));
    // The test that the path survives a round trip through XML comes before the file is opened, so
    // a refusal does not leave an empty favourites file behind.
    EXPECT_FALSE(fs::exists(FavouritesFile()));
    // Also below it: the whole path has to survive the file.
    tree->SelectPath(PathFromSystem(browsertest::ByteFFName + "/inner"), false);
    WriteFavourites(FavouritesXml({"/srv/kept"}));
    const std::string before = ReadBytes(FavouritesFile());
    Run([&] { Favourite(YDirectoryTree::AddFavouriteId); }, {Close()});
    EXPECT_EQ(ReadBytes(FavouritesFile()), before);
}

TEST_F(DirectoryActionsTest, AFavouritesFileThatDoesNotLoadIsNeverReplaced)
{
    fixture.Folder("f/New");
    BuildAt("f");
    Select("New");
    const std::string whole = FavouritesXml({"/srv/one", "/srv/two"});
    // Half of the 115 characters is 57: the declaration line takes 39 and the root's opening tag
    // 16, so the text breaks off two characters into the first "Path" tag and the root is never
    // closed.
    const std::string truncated = whole.substr(0, whole.size() / 2);
    WriteFavourites(truncated);
    // The menu opens all the same, listing nothing.
    OpenFavourites();
    EXPECT_EQ(tree->menuList.GetCount(), 0);
    // Both commands load the file before changing it and stop when that fails. If either took the
    // failed load for an empty list and saved it, the remaining bytes would be lost.
    for (const int64_t command : {YDirectoryTree::AddFavouriteId, YDirectoryTree::RemoveFavouriteId}) {
        SCOPED_TRACE(command);
        const auto answered = Run([&] { Favourite(command); }, {Close()});
        ASSERT_EQ(answered.size(), 1u);
        EXPECT_EQ(answered[0].title, YString("Error"));
        EXPECT_FALSE(answered[0].message.IsEmpty());
        EXPECT_EQ(ReadBytes(FavouritesFile()), truncated);
    }
}

TEST_F(DirectoryActionsTest, ChoosingAFavouriteOpensItOrOffersToForgetIt)
{
    fixture.Folder("f/Kept/deeper");
    WriteFavourites(FavouritesXml({fixture.Sys("gone"), fixture.Sys("f/Kept/deeper")}));
    BuildAt("f");
    OpenFavourites();
    ASSERT_EQ(tree->menuList.GetCount(), 2);
    // The menu is sorted and the fixture's location varies, so the index is looked up, not
    // assumed. With two entries the other one is 1 - gone.
    const int32_t gone = tree->menuList[0] == fixture.Path("gone") ? 0 : 1;

    // A folder that exists: the drive list again, opened down to it.
    Favourite(1 - gone);
    // The favourite lies below the old root, yet the tree goes back to the drive list first and
    // then opens its way down by the absolute path.
    EXPECT_EQ(tree->GetRootPath(), YString());
    EXPECT_EQ(tree->GetPath(tree->GetCurrentNode()), fixture.Path("f/Kept/deeper"));

    // One that is gone: "No" keeps it, "Yes" rewrites the file without it.
    OpenFavourites();
    auto answered = Run([&] { Favourite(gone); }, {No()});
    ASSERT_EQ(answered.size(), 1u);
    EXPECT_EQ(answered[0].title, YString("Question"));
    EXPECT_EQ(answered[0].message, YString("Directory '") + fixture.Path("gone") +
                                       YString("' doesn't exist. Do you want to remove it from the favourites?"));
    EXPECT_EQ(StoredFavourites().size(), 2u);
    // The earlier "No" left menuList as it was, so the index still names the missing folder
    // without opening the menu again.
    Run([&] { Favourite(gone); }, {Yes()});
    EXPECT_EQ(StoredFavourites(), (std::vector<std::string>{fixture.Sys("f/Kept/deeper")}));
}
