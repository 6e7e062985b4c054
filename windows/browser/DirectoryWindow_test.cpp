// The directory window, ChooseFolder and the path selector over fixture trees in a headless
// window system, each window answered from inside its modal loop as a user would: the folder
// chosen, the state kept per name, the start folder that wins over it, and the selector's text
// and change events.

#include "windows/browser/DirectoryWindow.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/standard/YButton.h"
#include "controls/standard/YEdit.h"
#include "controls/standard/YPanel.h"
#include "core/PathCodec.h"
#include "core/Paths.h"
#include "core/YFile.h"
#include "text/YElement.h"
#include "windows/browser/BrowserTestHelpers.h"
#include "windows/browser/YDirectoryTree.h"
#include "windows/browser/YPathSelector.h"
#include "windows/dialogs/StandardWindowsTestSupport.h"

using browsertest::FixtureTree;
namespace fs = std::filesystem;

namespace {

// A path's system bytes, as the fixture names its folders.
std::string Bytes(const YString& path)
{
    std::string bytes;
    // The check is EXPECT, since gtest's ASSERT cannot be used in a function that returns a value.
    // A path that does not convert marks the test failed, and the call still returns what bytes
    // holds.
    EXPECT_TRUE(PathToSystem(path, bytes));
    return bytes;
}

// Counts the events it is connected to and keeps the last sender as a bare address, which the
// tests compare and do not follow. A null sender is also the starting value, so it says something
// only together with count.
struct Changes : YEventReceiver {
    void OnChange(ControlEventArgs& args)
    {
        ++count;
        sender = args.sender;
    }
    int32_t count = 0;
    void* sender = nullptr;
};

struct Failures : YEventReceiver {
    void OnFailed(CreateFailedArgs& args)
    {
        ++count;
        // The event carries a pointer, so the text is copied to stay readable after the event. A
        // null pointer becomes "(null)", which makes the later path comparison fail instead of
        // crashing here.
        path = args.path != nullptr ? *args.path : YString("(null)");
    }
    int32_t count = 0;
    YString path;
};

// Gives a test the folders "lib" and "other" side by side, so that one can serve as a root and the
// other as a place outside it, and a shown main window as the parent of the directory windows.
class DirectoryWindowTest : public StandardWindowsTest {
protected:
    void SetUp() override
    {
        StandardWindowsTest::SetUp();
        for (const char* folder : {"lib/Rock/Live", "lib/Rock/Studio", "lib/Jazz", "other/Deep/Er"})
            fixture.Folder(folder);
        main = ShowMainWindow();
    }
    void TearDown() override
    {
        // The main window goes before the base's tear-down. Left to the member's destructor it
        // would outlive that tear-down, because gtest destroys the fixture object after TearDown.
        main.reset();
        StandardWindowsTest::TearDown();
    }

    // From inside the next modal loop: the open directory window is looked at (and may be
    // changed), then ended with the answer.
    void WhileOpen(std::function<void(DirectoryWindow&)> inside, const DialogAnswer& answer)
    {
        // Has to be called before the call that opens the window: ShowModal, ChooseFolder and
        // OnSelect return after the window has ended. What inside captures by reference must
        // therefore live until that call returns.
        InspectThenAnswer<DirectoryWindow>(std::move(inside), answer);
    }
    // The open window's current folder relative to the fixture ("(root)" for the tree's root,
    // "(none)" without a current node).
    std::string Current(DirectoryWindow& window)
    {
        const DirectoryNode* node = window.Tree->GetCurrentNode();
        if (node == nullptr)
            return "(none)";
        // Compared as nodes before a path is made, so the root reads "(root)" whichever folder it
        // stands for.
        if (node == window.Tree->GetRoot())
            return "(root)";
        // Relative to the fixture and not to the tree's root: with the tree over "lib" and "Live"
        // current the answer is "lib/Rock/Live", not "Rock/Live".
        return Bytes(MakeRelativePath(GetDirectoryPath(node), fixture.Path()));
    }
    // The "Root" and "Path" of the name's state file ("-" for an attribute that is missing).
    std::pair<std::string, std::string> Stored(const char* name)
    {
        YElement root;
        // The file is named after the window's id, which is "Directory_" + name: "Offline" is read
        // from user/Window_Directory_Offline.winstate.
        root.LoadFile(PathFromSystem(temp / (std::string("user/Window_Directory_") + name + ".winstate")));
        const auto text = [&](const char* key) {
            AttributeNode* attribute = root.FindAttribute(YKey(YString::FromLatin1(key)));
            // "-" keeps a missing attribute apart from one stored as "", which is what a tree over
            // the drive list writes for its root.
            return attribute != nullptr ? Bytes(attribute->value.ToText()) : std::string("-");
        };
        return {text("Root"), text("Path")};
    }
    // Runs a window of the name over the root, choosing the folder (absolute; none: "") and
    // ending it with "Ok".
    void ChooseIn(const char* name, const YString& root, const YString& folder)
    {
        // The window lives for this call alone, so a test that reads Stored afterwards sees the
        // file as it is once the window has closed and been destroyed.
        DirectoryWindow window(*main, YString::FromLatin1(name), YString("Pick"), root, WithOkCancel::Yes);
        WhileOpen(
            [&](DirectoryWindow& open) {
                // Runs after the stored state was applied on showing, so the folder given here
                // wins over a stored one. With "" the tree stays where showing the window left it.
                if (!folder.IsEmpty())
                    open.Tree->SelectAbsolutePath(folder, false);
            },
            DialogAnswer::Press("Ok"));
        // A failed ASSERT leaves this helper but not the test that called it, which goes on with
        // its own checks.
        ASSERT_EQ(window.ShowModal(), ModalOk);
    }

    FixtureTree fixture;
    std::unique_ptr<YControl> main;
};

}  // namespace

// ----- the window ------------------------------------------------------------------------------

TEST_F(DirectoryWindowTest, TheWindowHoldsOneTreeWithItsButtonsAndAnEmptyPanel)
{
    struct Case {
        const char* label;
        YString root;
        WithOkCancel buttons;
        // True where the root is empty. The button "Favourites" stands for the whole group in the
        // check below.
        bool shortcuts;  // a tree of the drive list gets the shortcut buttons
    };
    const Case cases[] = {{"drive list with buttons", YString(), WithOkCancel::Yes, true},
                          {"a root without buttons", fixture.Path("lib"), WithOkCancel::No, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // This window is not shown, so the checks see what the constructor alone built, with no
        // stored state applied.
        DirectoryWindow window(*main, YString("SampleRoot"), YString("Select sample root path"), c.root, c.buttons);
        EXPECT_EQ(window.GetId(), YString("Directory_SampleRoot"));
        EXPECT_EQ(window.GetCaptionText(), YString("Select sample root path"));
        EXPECT_TRUE(window.IsWindow());
        ASSERT_NE(window.Tree, nullptr);
        EXPECT_EQ(window.GetClientControl(), window.Tree);
        EXPECT_EQ(window.Tree->GetId(), YString("tree"));
        EXPECT_EQ(window.Tree->GetRootPath(), c.root);
        EXPECT_EQ(window.Tree->GetMinClientSize(), (YPoint{300, 300}));
        // scanFlags is a set of bits, so one flag is picked out with & and compared with 0. The
        // LoadSettings bit on the next line follows from .loadSettings = true in the window's
        // constructor.
        EXPECT_EQ(window.Tree->GetRoot()->scanFlags & DirectoryNode::ListFiles, 0) << "folders only";
        EXPECT_NE(window.Tree->GetRoot()->scanFlags & DirectoryNode::LoadSettings, 0);
        for (const char* id : {"create", "rename", "delete"})
            EXPECT_NE(window.Tree->FindById(YString::FromLatin1(id)), nullptr) << id;
        EXPECT_EQ(window.Tree->FindById(YString("Favourites")) != nullptr, c.shortcuts);
        ASSERT_NE(window.Custom, nullptr);
        EXPECT_EQ(window.Custom->GetId(), YString("custom"));
        EXPECT_EQ(window.Custom->GetChildren().GetCount(), 0);
        for (const char* id : {"Ok", "Cancel"})
            EXPECT_EQ(window.FindById(YString::FromLatin1(id)) != nullptr, c.buttons == WithOkCancel::Yes) << id;
    }
}

TEST_F(DirectoryWindowTest, TheChosenFolderIsTheCurrentNodeElseTheRoot)
{
    DirectoryWindow window(*main, YString("Pick"), YString("Pick"), fixture.Path("lib"), WithOkCancel::Yes);
    // The window has not been shown and nothing was selected, so GetChosenFolder hands a null node
    // to the tree's GetPath, which answers with the root's path.
    EXPECT_EQ(window.GetChosenFolder(), fixture.Path("lib")) << "no current node: the root";
    // SelectPath takes a path relative to the tree's root, here "lib"; SelectAbsolutePath, used
    // elsewhere in these tests, is given the full path.
    window.Tree->SelectPath(YString("Rock/Live"), false);
    EXPECT_EQ(window.GetChosenFolder(), fixture.Path("lib/Rock/Live"));
}

// ----- its state -------------------------------------------------------------------------------

TEST_F(DirectoryWindowTest, AWindowReopenedUnderItsNameComesBackAtItsRootAndFolder)
{
    ChooseIn("Offline", fixture.Path("lib"), fixture.Path("lib/Rock/Studio"));
    // Both values are stored as absolute paths, which lets the next window take them over although
    // it is made on another root.
    EXPECT_EQ(Stored("Offline"), std::make_pair(fixture.Sys("lib"), fixture.Sys("lib/Rock/Studio")));

    // The stored root replaces the one the new window is made with.
    DirectoryWindow again(*main, YString("Offline"), YString("Pick"), fixture.Path("other"), WithOkCancel::Yes);
    std::string seen, root;
    WhileOpen(
        [&](DirectoryWindow& open) {
            seen = Current(open);
            root = Bytes(open.Tree->GetRootPath());
            // LoadWindowState clears the flag as its last step, so a later load returns before it
            // reads "Root" and "Path" and cannot move the tree away from the user's choice.
            EXPECT_FALSE(open.Tree->TestFlag(ControlFlag::enablesavestate)) << "applied once, then off";
        },
        DialogAnswer::Press("Cancel"));
    EXPECT_EQ(again.ShowModal(), ModalCancel);
    EXPECT_EQ(root, fixture.Sys("lib"));
    EXPECT_EQ(seen, "lib/Rock/Studio");

    // Another name keeps its own state.
    DirectoryWindow other(*main, YString("Else"), YString("Pick"), fixture.Path("other"), WithOkCancel::Yes);
    WhileOpen([&](DirectoryWindow& open) { seen = Current(open); }, DialogAnswer::Press("Cancel"));
    other.ShowModal();
    // "Else" has no state file, so the tree keeps the root it was made with. The answer is
    // "(root)" and not "(none)": once shown, the tree has its root as the current node.
    EXPECT_EQ(seen, "(root)");
    EXPECT_EQ(Bytes(other.Tree->GetRootPath()), fixture.Sys("other"));
}

// The state files are written by hand, because a window stores the root and folder it really
// stands on and would not produce these values itself.
TEST_F(DirectoryWindowTest, StoredFoldersThatAreGoneOrUnusable)
{
    struct Case {
        const char* label;
        std::string root;  // the stored "Root" (system bytes)
        std::string path;  // the stored "Path"
        std::string expectedRoot;
        const char* expectedCurrent;
    };
    // The two attributes are judged separately. In the first case "lib" is accepted and the path
    // is followed as far as "lib/Rock". In the second the root fails FolderExists, and
    // "vanished/x" is not under "other", so the root stays current. In the third "lib" does not
    // begin with '/' and is refused, yet "other/Deep" is still selected under the window's own
    // root. In the fourth the root is replaced, and "other/Deep" lies outside it.
    const Case cases[] = {
        {"a deleted folder selects its deepest existing part", fixture.Sys("lib"), fixture.Sys("lib/Rock/Gone/Deeper"),
         fixture.Sys("lib"), "lib/Rock"},
        {"a vanished root keeps the window's own", fixture.Sys("vanished"), fixture.Sys("vanished/x"),
         fixture.Sys("other"), "(root)"},
        {"a relative root is no root", "lib", fixture.Sys("other/Deep"), fixture.Sys("other"), "other/Deep"},
        {"a folder outside the root", fixture.Sys("lib"), fixture.Sys("other/Deep"), fixture.Sys("lib"), "(root)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        YElement state(YString("ControlState"));
        state.SetAttribute(YKey("Root"), YVariant(PathFromSystem(c.root)));
        state.SetAttribute(YKey("Path"), YVariant(PathFromSystem(c.path)));
        // The folder may not exist yet when the file is written before a window has saved
        // anything. Later turns find it there, which create_directories accepts.
        fs::create_directories(temp / "user");
        // Written again in each turn and before the window is shown, since the turn before used
        // the same name and its window may have left a state of its own.
        state.Save(PathFromSystem(temp / "user/Window_Directory_Stale.winstate"), true);

        // Made over "other", so the root seen afterwards tells what happened: "lib" means the
        // stored root was taken, "other" that it was refused.
        DirectoryWindow window(*main, YString("Stale"), YString("Pick"), fixture.Path("other"), WithOkCancel::Yes);
        std::string seen;
        WhileOpen([&](DirectoryWindow& open) { seen = Current(open); }, DialogAnswer::Press("Cancel"));
        window.ShowModal();
        EXPECT_EQ(Bytes(window.Tree->GetRootPath()), c.expectedRoot);
        EXPECT_EQ(seen, c.expectedCurrent);
    }
}

TEST_F(DirectoryWindowTest, AFolderTheStateFileCannotNameIsStoredAsItsParent)
{
    fixture.ByteFFFolder("lib");
    ChooseIn("Bytes", fixture.Path("lib"), fixture.Path("lib/" + browsertest::ByteFFName + "/inner"));
    // StorablePathOf climbs from "inner": its path fails the round trip through UTF-8, so does its
    // parent's, and "lib" is the first that passes. The root "lib" is storable itself, so both
    // attributes are written.
    EXPECT_EQ(Stored("Bytes"), std::make_pair(fixture.Sys("lib"), fixture.Sys("lib")));

    // Here the unstorable folder is the root. SaveWindowState returns before setting either
    // attribute, as a "Path" without its "Root" would be applied to whatever root the next window
    // has. The separate name keeps the state written above out of the check.
    ChooseIn("BytesRoot", fixture.Path("lib/" + browsertest::ByteFFName), YString());
    EXPECT_EQ(Stored("BytesRoot"), std::make_pair(std::string("-"), std::string("-")))
        << "a root the file cannot name is not stored";
}

TEST_F(DirectoryWindowTest, AWindowThatIsNotShownAnswersCancel)
{
    // The owner is made after the restart and used in place of main, which belongs to the window
    // system from before it.
    RestartWithoutNativeWindows();
    auto owner = NewWindow("owner", YPoint{200, 200});
    // No answer is prepared, because no modal loop runs to take it. ShowModal returns something
    // other than ModalOk, and ChooseFolder turns that into "", not into the start folder.
    EXPECT_EQ(ChooseFolder(*owner, YString("Never"), YString("Pick"), fixture.Path("lib")), YString());
}

// ----- ChooseFolder ----------------------------------------------------------------------------

TEST_F(DirectoryWindowTest, ChooseFolderStartsAtItsStartFolderAndAnswersTheChoice)
{
    // A stored folder of the name is there to be ignored.
    ChooseIn("Start", YString(), fixture.Path("other/Deep"));

    struct Case {
        const char* label;
        DialogAnswer answer;
        std::string expected;
    };
    const Case cases[] = {{"Ok", DialogAnswer::Press("Ok"), fixture.Sys("lib/Rock/Live")},
                          {"Cancel", DialogAnswer::Press("Cancel"), ""},
                          {"Esc", DialogAnswer::Escape(), ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // "(not open)" makes the check against "" below fail if the window did not open; an empty
        // default would pass for the drive list.
        std::string seen, root = "(not open)";
        WhileOpen(
            [&](DirectoryWindow& open) {
                seen = Current(open);
                root = Bytes(open.Tree->GetRootPath());
                EXPECT_NE(open.FindById(YString("Ok")), nullptr);
            },
            c.answer);
        const YString chosen = ChooseFolder(*main, YString("Start"), YString("Pick"), fixture.Path("lib/Rock/Live"));
        EXPECT_EQ(Bytes(chosen), c.expected);
        EXPECT_EQ(root, "") << "the drive list";
        // OpenDirectoryWindowOn turned enablesavestate off before the window was shown, so
        // LoadWindowState returned without reading the stored "other/Deep".
        EXPECT_EQ(seen, "lib/Rock/Live") << "the start folder, not the stored one";
    }

    // Another folder chosen inside the window.
    WhileOpen([&](DirectoryWindow& open) { open.Tree->SelectAbsolutePath(fixture.Path("lib/Jazz"), false); },
              DialogAnswer::Press("Ok"));
    // This answer also becomes the stored folder of "Start", and the next step relies on it:
    // "lib/Jazz" comes back there, not the "other/Deep" stored at the beginning.
    EXPECT_EQ(ChooseFolder(*main, YString("Start"), YString("Pick"), fixture.Path("lib/Rock")),
              fixture.Path("lib/Jazz"));

    // Without a start folder the name's stored folder comes back.
    std::string seen;
    WhileOpen([&](DirectoryWindow& open) { seen = Current(open); }, DialogAnswer::Press("Ok"));
    EXPECT_EQ(ChooseFolder(*main, YString("Start"), YString("Pick"), YString()), fixture.Path("lib/Jazz"));
    EXPECT_EQ(seen, "lib/Jazz");
}

// ----- the path selector -----------------------------------------------------------------------

namespace {

class PathSelectorTest : public DirectoryWindowTest {
protected:
    // Puts a selector over the root into the main window and connects changes to it. The
    // connection stays valid for the whole test, since TearDown releases main while changes still
    // exists.
    YPathSelector* Make(const YString& root)
    {
        auto* selector = new YPathSelector(main.get(), YString("SampleFolder"), root);
        selector->OnChangeEvent.Connect(&changes, &Changes::OnChange);
        main->SetClientControl(selector);
        main->InvalidateWindow();
        Pump();
        return selector;
    }
    // Presses "select"; inside the window the folder (absolute) is chosen before the answer.
    void Select(YPathSelector& selector, const YString& folder, const DialogAnswer& answer, std::string* seen = nullptr)
    {
        WhileOpen(
            [&, seen](DirectoryWindow& open) {
                // The selector names the window after its own id, so selectors with different ids
                // keep separate state files.
                EXPECT_EQ(open.GetCaptionText(), YString("Select path"));
                EXPECT_EQ(open.GetId(), YString("Directory_SampleFolder"));
                if (seen != nullptr)
                    *seen = Current(open);
                // Comes after seen was filled, so seen holds the folder the window opened on and
                // not the one chosen here. An empty folder answers with the tree left as it
                // opened.
                if (!folder.IsEmpty())
                    open.Tree->SelectAbsolutePath(folder, false);
            },
            answer);
        selector.OnSelect();
        // The change event is posted and not run inside OnSelect, so without this the caller would
        // read changes.count too early.
        Pump();
    }

    Changes changes;
};

}  // namespace

TEST_F(PathSelectorTest, TheFieldAndTheSelectButton)
{
    YPathSelector* selector = Make(YString());
    ASSERT_NE(selector->PathField, nullptr);
    EXPECT_EQ(selector->PathField->GetId(), YString("path"));
    EXPECT_EQ(selector->GetClientControl(), selector->PathField);
    EXPECT_EQ(selector->GetPath(), YString());
    ASSERT_NE(selector->SelectButton, nullptr);
    EXPECT_EQ(selector->SelectButton->GetId(), YString("select"));
    EXPECT_EQ(selector->SelectButton->GetLayoutRatio().x, 0);
    EXPECT_EQ(selector->SelectButton->GetMinClientSize().x, 50);
    EXPECT_EQ(selector->FindById(YString("select")), selector->SelectButton);
}

TEST_F(PathSelectorTest, WithAnEmptyRootTheFieldHoldsTheChosenFolderAndChangesOnce)
{
    YPathSelector* selector = Make(YString());
    Select(*selector, fixture.Path("lib/Jazz"), DialogAnswer::Press("Ok"));
    EXPECT_EQ(selector->GetPath(), fixture.Path("lib/Jazz"));
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(changes.sender, selector);

    // Opened again, the window starts at the field's folder; the same folder changes nothing.
    std::string seen;
    // "Ok" is pressed without choosing anything, so the answer is the very path the field already
    // holds.
    Select(*selector, YString(), DialogAnswer::Press("Ok"), &seen);
    EXPECT_EQ(seen, "lib/Jazz");
    EXPECT_EQ(changes.count, 1) << "the same folder again posts nothing";

    // Cancel and Esc leave the field and the events alone.
    Select(*selector, fixture.Path("other/Deep"), DialogAnswer::Press("Cancel"));
    Select(*selector, fixture.Path("other/Deep"), DialogAnswer::Escape());
    EXPECT_EQ(selector->GetPath(), fixture.Path("lib/Jazz"));
    EXPECT_EQ(changes.count, 1);

    // A folder that differs only in letter case is another folder.
    fixture.Folder("lib/jazz");
    // "lib/jazz" now stands beside "lib/Jazz", which needs a file system that tells letter case
    // apart. A comparison ignoring case would leave the field as it was and the count at 1.
    Select(*selector, fixture.Path("lib/jazz"), DialogAnswer::Press("Ok"));
    EXPECT_EQ(selector->GetPath(), fixture.Path("lib/jazz"));
    EXPECT_EQ(changes.count, 2);
}

TEST_F(PathSelectorTest, WithARootTheFieldIsRelativeToIt)
{
    YPathSelector* selector = Make(fixture.Path("lib"));
    Select(*selector, fixture.Path("lib/Rock/Live"), DialogAnswer::Press("Ok"));
    EXPECT_EQ(selector->GetPath(), YString("Rock/Live"));
    EXPECT_EQ(changes.count, 1);

    std::string seen;
    // The window answers with the absolute "lib", which relative to the root is "". The emptied
    // field is thus a real choice and counts as a change, unlike the "" of a cancelled window.
    Select(*selector, fixture.Path("lib"), DialogAnswer::Press("Ok"), &seen);
    EXPECT_EQ(seen, "lib/Rock/Live") << "a relative text opens the tree on that folder";
    EXPECT_EQ(selector->GetPath(), YString()) << "the root itself";
    EXPECT_EQ(changes.count, 2);
}

// A folder chooser takes the window's place: its answer goes into the field as the window's
// would, an empty one is Cancel.
TEST_F(PathSelectorTest, AChooserTakesThePlaceOfTheWindow)
{
    // The texts are copied because the chooser gets them by reference for the length of its call.
    // The owner is kept as an address to compare.
    struct Asked {
        YControl* owner;
        std::string name, title, start;
    };
    std::vector<Asked> asked;
    // The chooser captures this by reference, so the test sets the next answer by assigning here
    // before it calls OnSelect.
    YString answer;
    YPathSelector* selector = Make(fixture.Path("lib"));
    selector->chooseFolder = [&](YControl& owner, const YString& name, const YString& title, const YString& start) {
        asked.push_back({&owner, name.ToUTF8StdString(), title.ToUTF8StdString(), start.ToUTF8StdString()});
        return answer;
    };

    answer = fixture.Path("lib/Rock/Live");
    selector->OnSelect();
    Pump();
    // An ASSERT, because the lines after it index asked[0] and must not run on an empty list.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].owner, selector);
    EXPECT_EQ(asked[0].name, "SampleFolder");
    EXPECT_EQ(asked[0].title, "Select path");
    EXPECT_EQ(asked[0].start, fixture.Path("lib").ToUTF8StdString()) << "the root itself, made absolute";
    // The chooser answers with an absolute path, and the selector cuts its root off:
    // "lib/Rock/Live" under "lib" becomes "Rock/Live".
    EXPECT_EQ(selector->GetPath(), YString("Rock/Live"));
    EXPECT_EQ(changes.count, 1);
    EXPECT_TRUE(Answered().empty()) << "no directory window";

    // Opened at the field's folder; the same folder again, or none, changes nothing.
    selector->OnSelect();
    Pump();
    EXPECT_EQ(asked[1].start, fixture.Path("lib/Rock/Live").ToUTF8StdString());
    EXPECT_EQ(changes.count, 1);
    answer = YString();
    selector->OnSelect();
    Pump();
    EXPECT_EQ(selector->GetPath(), YString("Rock/Live"));
    EXPECT_EQ(changes.count, 1);
}

TEST_F(PathSelectorTest, TheFieldsFolderWinsOverTheWindowsStoredOne)
{
    YPathSelector* selector = Make(YString());
    // Leaves "other/Deep/Er" as the stored folder under the selector's name, so that there is
    // something for the typed path to win over.
    Select(*selector, fixture.Path("other/Deep/Er"), DialogAnswer::Press("Ok"));
    selector->PathField->SetText(fixture.Path("lib/Rock/Gone"));
    std::string seen;
    Select(*selector, YString(), DialogAnswer::Press("Cancel"), &seen);
    EXPECT_EQ(seen, "lib/Rock") << "a typed folder that is gone: its deepest existing part";
}

TEST_F(PathSelectorTest, TypingPostsTheChange)
{
    YPathSelector* selector = Make(YString());
    // The u16string matters: it iterates over two characters, while a loop over the bare literal
    // would also send its terminating zero as a third.
    for (char16_t c : std::u16string(u"/x")) {
        ControlMessage message;
        message.type = MessageCharacter;
        message.character = c;
        // Handed straight to the field, so the test does not depend on which control has the
        // focus.
        selector->PathField->OnMessage(message);
    }
    Pump();
    Pump();  // the field's change, then the selector's
    EXPECT_EQ(selector->GetPath(), YString("/x"));
    EXPECT_EQ(changes.count, 2) << "once for each typed character";
    EXPECT_EQ(changes.sender, selector);

    selector->PathField->SetText(YString("/y"));
    Pump();
    EXPECT_EQ(changes.count, 2) << "the program's own SetText is no change by the user";
}

TEST_F(PathSelectorTest, AFailedCreateGoesToTheSelectorsHandlers)
{
    // A folder cannot be made beneath a plain file, so creating "blocker/sub" is certain to fail.
    fixture.File("lib/blocker", "a file where a folder is wanted");
    YPathSelector* selector = Make(fixture.Path("lib"));
    Failures failures;
    selector->createFailedEvent.Connect(&failures, &Failures::OnFailed);
    WhileOpen(
        [&](DirectoryWindow& open) {
            // "Create" asks for the name in a dialog of its own, answered from its loop.
            AnswerNext(DialogAnswer::Press("Ok").Typing(YString("blocker/sub")));
            ControlEventArgs args;
            // Opens the name dialog in a loop nested in the directory window's and returns when it
            // has ended, which is why its answer is queued first.
            open.Tree->OnCreateDirectory(args);
        },
        DialogAnswer::Press("Cancel"));
    selector->OnSelect();
    Pump();
    EXPECT_EQ(failures.count, 1);
    // The typed name is taken relative to "lib", the folder the tree opened on, and the event
    // reports the full path that could not be made.
    EXPECT_EQ(Bytes(failures.path), fixture.Sys("lib/blocker/sub"));
    ASSERT_EQ(Answered().size(), 2u) << "the name dialog and the directory window; no error box";
    EXPECT_EQ(changes.count, 0);
}

TEST_F(PathSelectorTest, LoadingTheStateRunsTheStateLoadedEventAtOnce)
{
    YPathSelector* selector = Make(YString());
    // A receiver of its own, since changes is connected to the selector's OnChangeEvent and would
    // mix the two counts.
    Changes loaded;
    selector->StateLoadedEvent.Connect(&loaded, &Changes::OnChange);
    selector->PathField->SetText(fixture.Path("lib"));
    YElement state(YString("state"));
    ASSERT_TRUE(selector->SaveWindowState(state));
    // Emptied after saving, so the text found at the end can have come from the state alone.
    selector->PathField->SetText(YString());
    selector->LoadWindowState(state);
    // There is no Pump between the load and this check, so a posted event would still be waiting
    // and the count would be 0.
    EXPECT_EQ(loaded.count, 1) << "run at once, not posted";
    EXPECT_EQ(loaded.sender, nullptr) << "an empty record";
    EXPECT_EQ(selector->GetPath(), fixture.Path("lib")) << "the field's text comes back";
}
