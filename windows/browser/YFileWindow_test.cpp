// The file selection window over a fixture folder on the headless window system, run modally as
// a caller runs it and used from inside its loop: the checks before it closes, the typed name and
// its extension, the rewrite question, the filter, the path field and the stored state.

#include "windows/browser/YFileWindow.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "controls/YFileListItem.h"
#include "controls/standard/YButton.h"
#include "controls/standard/YEdit.h"
#include "controls/lists/PopupList.h"
#include "core/PathCodec.h"
#include "platform/Process.h"
#include "testsupport/DisplayWait.h"
#include "core/Paths.h"
#include "text/YElement.h"
#include "windows/browser/BrowserTestHelpers.h"
#include "windows/browser/YDirectoryTree.h"
#include "windows/browser/YFileListBox.h"
#include "windows/browser/YFileSelector.h"
#include "windows/dialogs/StandardWindowsTestSupport.h"

using browsertest::FixtureTree;

namespace {

// Gives each test its own fixture folder, an owner window and two sets of file types: one with a
// single type and extension, and one with a second type of two extensions, which brings the filter
// button.
class FileWindowTest : public StandardWindowsTest {
protected:
    void SetUp() override
    {
        StandardWindowsTest::SetUp();
        owner = ShowMainWindow();
        // "Proj": "a.ext", "b.ext", "c.txt" and "Sub" holding "d.ext".
        for (const char* name : {"a.ext", "b.ext", "c.txt", "Sub/d.ext"})
            fixture.File(std::string("Proj/") + name, "x");
        types.Add(YString("Ext files"), YString("ext"));
        twoTypes.Add(YString("Ext files"), YString("ext"));
        twoTypes.Add(YString("Text"), YString("txt;md"));
    }
    void TearDown() override
    {
        // The owner goes before the base class's TearDown, as it is a window of the system set up
        // there. Windows made by Make are locals of the tests and are already gone.
        owner.reset();
        StandardWindowsTest::TearDown();
    }
    // The name picks the state file, so two windows made with the same name in one test share
    // their stored state.
    std::unique_ptr<YFileWindow> Make(FileWindowMode mode, const NamedStringLists* fileTypes, const char* name = "Test",
                                      bool freeRoot = false)
    {
        return std::make_unique<YFileWindow>(*owner, YString::FromLatin1(name), mode, YString("Pick"), fileTypes,
                                             freeRoot ? YString() : fixture.Path("Proj"), YFileSelector::StandardFlags);
    }
    // Runs the window modally; inside runs from its loop (and may end it); a window still open
    // afterwards is cancelled with Esc.
    int32_t Run(YFileWindow& window, const std::function<void(YFileWindow&)>& inside)
    {
        // The callback is queued before ShowModal because that call returns only when the window
        // has ended.
        RunSoon([this, &window, inside] {
            inside(window);
            for (int32_t i = 0; i < 3; ++i)
                Pump();
            if (window.TestFlag(ControlFlag::WindowOpen))
                PressKey(window, vk::Escape);
        });
        return window.ShowModal();
    }
    static void Select(YFileWindow& window, const char* folder, const char* file)
    {
        window.selector->Navigate(YString::FromLatin1(folder), YString::FromLatin1(file));
    }
    // Runs the click handlers at once, without mouse input, so a test can look at their effect on
    // the next line.
    static void Press(YButton& button)
    {
        ControlEventArgs args;
        args.sender = &button;
        button.ClickEvent.ExecuteImmediately(args);
    }
    static void DoubleClick(YFileWindow& window)
    {
        ControlEventArgs args;
        args.sender = window.selector->GetFileList();
        window.selector->GetFileList()->LeftDoubleClickEvent.ExecuteImmediately(args);
    }
    // Gives "" for "Proj" itself and "Sub" for the folder below it, so the expected values do not
    // depend on where the fixture lies.
    std::string Relative(const YString& path) { return MakeRelativePath(path, fixture.Path("Proj")).ToUTF8StdString(); }

    std::unique_ptr<YControl> owner;
    FixtureTree fixture;
    NamedStringLists types;
    NamedStringLists twoTypes;
};

}  // namespace

// Two types in save mode bring every optional control. One type in open mode brings neither the
// name field nor the filter button, and their members then stay null.
TEST_F(FileWindowTest, TheWindowIsNamedAndOwnedAndBuiltForItsMode)
{
    auto save = Make(FileWindowMode::Save, &twoTypes, "Export");
    EXPECT_EQ(save->GetId(), YString("File_Export"));
    EXPECT_TRUE(save->IsWindow());
    EXPECT_EQ(save->GetOwner(), owner.get());
    EXPECT_EQ(save->GetCaptionText(), YString("Pick"));
    EXPECT_EQ(save->GetMinClientSize().x, 600);
    EXPECT_FALSE(save->TestFlag(ControlFlag::savesubcontrolstate));
    EXPECT_EQ(save->GetClientControl(), save->selector);
    for (const char* id : {"path", "fileselector", "filename", "filenamelabel", "filter", "custom", "ok", "cancel"})
        EXPECT_NE(save->FindById(YString::FromLatin1(id)), nullptr) << id;
    EXPECT_EQ(save->selector->GetTree()->minVisibleRows, 16);
    EXPECT_EQ(save->cancelButton->ModalValue, ModalCancel);

    auto open = Make(FileWindowMode::Open, &types);
    EXPECT_EQ(open->fileNameField, nullptr);
    EXPECT_EQ(open->filterButton, nullptr) << "one type: no filter button";
    EXPECT_EQ(open->FindById(YString("filename")), nullptr);

    YFileWindow unowned(*Root(), YString("Free"), FileWindowMode::Open, YString(), nullptr, fixture.Path("Proj"),
                        YFileSelector::StandardFlags);
    EXPECT_EQ(unowned.GetOwner(), nullptr) << "made by the GUI's root: no owner window";
}

// In the empty folder no file is selected, so GetFileName gives "" and the joined path is the
// folder itself, which OnOk refuses with the box.
TEST_F(FileWindowTest, OkWithoutAFileExplainsAndStaysOpen)
{
    fixture.Folder("Proj/Empty");
    auto window = Make(FileWindowMode::Open, &types);
    bool stayed = false;
    const int32_t result = Run(*window, [&](YFileWindow& w) {
        Select(w, "Empty", "");
        // The answer is queued first because the box opens inside Press, and that call comes back
        // only when the box is closed.
        AnswerNext(DialogAnswer::Press("Button0"));
        Press(*w.okButton);
        // Read at this point because Run afterwards cancels the open window with Esc, which is
        // also where the expected ModalCancel comes from.
        stayed = !w.IsModalEndRequested();
    });
    EXPECT_TRUE(stayed);
    EXPECT_EQ(result, ModalCancel);
    ASSERT_EQ(Answered().size(), 1u);
    EXPECT_EQ(Answered()[0].message, YString("You have to select a file."));
}

// The folder and name are read after ShowModal has returned, as callers do, so the controls must
// keep their state past the closing.
TEST_F(FileWindowTest, OkWithAFileClosesWithItsName)
{
    auto window = Make(FileWindowMode::Open, &types);
    const int32_t result = Run(*window, [&](YFileWindow& w) {
        Select(w, "Sub", "d.ext");
        Press(*w.okButton);
    });
    EXPECT_EQ(result, ModalOk);
    EXPECT_EQ(window->GetFileName(), YString("d.ext"));
    EXPECT_EQ(Relative(JoinPath(window->GetFolder(), window->GetFileName())), "Sub/d.ext");
}

// The ending is compared as a whole: "test." ends with "est.", not ".ext", so it becomes
// "test..ext", and "test.ext.bak" ends with ".bak". "test.EXT" matches without regard to case and
// keeps its letters as typed.
TEST_F(FileWindowTest, ATypedNameGetsTheSingleExtensionOnce)
{
    struct Case {
        const char* typed;
        const char* name;
    } cases[] = {
        {"test", "test.ext"},
        {"test.EXT", "test.EXT"},
        {"test.ext.bak", "test.ext.bak.ext"},
        {"test.", "test..ext"},
        {"", ""},
    };
    auto window = Make(FileWindowMode::Save, &types);
    for (const Case& c : cases) {
        window->fileNameField->SetText(YString::FromLatin1(c.typed));
        EXPECT_EQ(window->GetFileName().ToUTF8StdString(), c.name) << c.typed;
    }
    auto several = Make(FileWindowMode::Save, &twoTypes);
    several->currentType = 1;
    several->fileNameField->SetText(YString("notes"));
    EXPECT_EQ(several->GetFileName(), YString("notes")) << "two extensions: nothing appended";
}

// "a" becomes "a.ext", which the fixture holds, so Ok asks. In the "No" pass the window stays and
// Run ends it with Esc. "new.ext" is not on disk, so the count of answered boxes stays at 2.
TEST_F(FileWindowTest, SavingOverAnExistingFileAsksFirst)
{
    for (bool yes : {false, true}) {
        SCOPED_TRACE(yes);
        auto window = Make(FileWindowMode::Save, &types);
        bool stayed = false;
        const int32_t result = Run(*window, [&](YFileWindow& w) {
            w.fileNameField->SetText(YString("a"));
            AnswerNext(DialogAnswer::Press(yes ? "Button0" : "Button1"));
            Press(*w.okButton);
            stayed = !w.IsModalEndRequested();
        });
        EXPECT_EQ(stayed, !yes) << "\"No\" keeps the window";
        EXPECT_EQ(result, yes ? ModalOk : ModalCancel);
    }
    ASSERT_EQ(Answered().size(), 2u);
    EXPECT_EQ(Answered()[0].title, YString("Question"));

    auto fresh = Make(FileWindowMode::Save, &types);
    const int32_t result = Run(*fresh, [&](YFileWindow& w) {
        w.fileNameField->SetText(YString("new"));
        Press(*w.okButton);
    });
    EXPECT_EQ(result, ModalOk) << "a new file closes without a question";
    EXPECT_EQ(Answered().size(), 2u);
}

// "../x" becomes "../x.ext", which is no existing folder, so the first test in OnOk lets it
// through and the name rule refuses it. The message shows the name with the extension added.
TEST_F(FileWindowTest, ANameThatLeavesTheFolderIsRefused)
{
    auto window = Make(FileWindowMode::Save, &types);
    bool stayed = false;
    Run(*window, [&](YFileWindow& w) {
        w.fileNameField->SetText(YString("../x"));
        AnswerNext(DialogAnswer::Press("Button0"));
        Press(*w.okButton);
        stayed = !w.IsModalEndRequested();
    });
    EXPECT_TRUE(stayed);
    ASSERT_EQ(Answered().size(), 1u);
    EXPECT_EQ(Answered()[0].message, YString("\"../x.ext\" is not a valid file name."));
}

// The list's click goes through the selector to FillFileName, which shows "b.ext" as "b";
// GetFileName then puts the extension back.
TEST_F(FileWindowTest, AClickFillsTheNameWithoutTheExtensionAllSelected)
{
    auto window = Make(FileWindowMode::Save, &types);
    Run(*window, [&](YFileWindow& w) {
        Select(w, "", "b.ext");
        ControlEventArgs args;
        args.sender = w.selector->GetFileList();
        w.selector->GetFileList()->LeftClickEvent.ExecuteImmediately(args);
        for (int32_t i = 0; i < 3; ++i)
            Pump();
        EXPECT_EQ(w.fileNameField->GetText(), YString("b"));
        EXPECT_TRUE(w.fileNameField->HasSelection());
        EXPECT_EQ(w.fileNameField->GetSelectionRange(), std::make_pair(0, 0)) << "all of it selected";
        EXPECT_EQ(w.GetFileName(), YString("b.ext"));
    });
}

// Opening asks nothing, as the SaveMode bit is missing from options. When saving, the double click
// first fills the field from "a.ext", and since that file exists Finish asks; "Button0" is "Yes".
TEST_F(FileWindowTest, ADoubleClickClosesWithOneAfterTheQuestionWhenSaving)
{
    auto open = Make(FileWindowMode::Open, &types);
    EXPECT_EQ(Run(*open,
                  [&](YFileWindow& w) {
                      Select(w, "", "a.ext");
                      DoubleClick(w);
                  }),
              ModalOk);
    EXPECT_TRUE(Answered().empty());

    auto save = Make(FileWindowMode::Save, &types);
    EXPECT_EQ(Run(*save,
                  [&](YFileWindow& w) {
                      Select(w, "", "a.ext");
                      AnswerNext(DialogAnswer::Press("Button0"));
                      DoubleClick(w);
                  }),
              ModalOk);
    ASSERT_EQ(Answered().size(), 1u);
    EXPECT_EQ(Answered()[0].title, YString("Question"));
    EXPECT_EQ(save->GetFileName(), YString("a.ext"));
}

// The list holds "a.ext" and "b.ext" for the first type and only "c.txt" for the second; the
// folder "Sub" is not counted. The second type is added as "txt;md" and shown as "md;txt", so the
// text follows the order of the type's items, not that of the added string.
TEST_F(FileWindowTest, TheFilterShowsTheTypeAndSwitchesTheList)
{
    auto window = Make(FileWindowMode::Open, &twoTypes);
    EXPECT_EQ(window->GetFileTypeText(0), YString("Ext files (ext)"));
    EXPECT_EQ(window->GetFileTypeText(1), YString("Text (md;txt)"));
    EXPECT_EQ(window->GetFileTypeText(2), YString());
    EXPECT_EQ(window->filterButton->ContentHandle().GetText(), YString("Ext files (ext)"));
    EXPECT_EQ(window->selector->GetFileList()->GetCount(), 2);

    // Calls the handler with the value that the menu item of the second type carries, so no popup
    // has to open.
    PopupChoiceArgs choice;
    choice.value = 1;
    window->OnFileTypeChosen(choice);
    EXPECT_EQ(window->filterButton->ContentHandle().GetText(), YString("Text (md;txt)"));
    ASSERT_EQ(window->selector->GetFileList()->GetCount(), 1);
    EXPECT_EQ(window->selector->GetFileList()->GetFileItem(0)->name, YString("c.txt"));
    // The stored index is the position in the caller's list, not in activeTypes, which has a
    // single entry.
    YElement state(YString("state"));
    window->SaveWindowState(state);
    EXPECT_EQ(state.GetAttributeText(YKey(YString("filterindex"))), YString("1"));

    NamedStringLists withAll;
    withAll.Add(YString("Ext files"), YString("ext"));
    withAll.Add(YString("All files"), YString());
    auto all = Make(FileWindowMode::Open, &withAll);
    EXPECT_EQ(all->GetFileTypeText(1), YString("All files"));
}

// The cases share one window, so a refused text must leave the folder of the case before. "Sub/.."
// and "../Proj" are refused for their ".." steps although both lead to "Proj". The fixture's own
// folder lies above the root. "Missing" passes the rules for the text, but SetFolder finds no such
// folder.
TEST_F(FileWindowTest, ThePathFieldTakesFoldersInsideTheRootOnly)
{
    auto window = Make(FileWindowMode::Open, &types);
    struct Case {
        std::string text;
        const char* folder;  // relative to "Proj" afterwards
    } cases[] = {
        {"Sub", "Sub"},     {"", ""},           {fixture.Sys("Proj/Sub"), "Sub"},
        {"Sub/..", "Sub"},  {"../Proj", "Sub"}, {fixture.Sys(), "Sub"},
        {"Missing", "Sub"},
    };
    for (const Case& c : cases) {
        window->pathField->SetText(PathFromSystem(c.text));
        ControlEventArgs args;
        window->OnPathEntered(args);
        EXPECT_EQ(Relative(window->GetFolder()), c.folder) << c.text;
    }
    window->pathField->SetText(fixture.Path("Proj/Sub"));
    ControlEventArgs args;
    window->OnPathEntered(args);
    EXPECT_EQ(window->pathField->GetText(), YString("Sub")) << "the field shows the folder relative to the root";
}

// Three windows with one name use the same state file in turn, each destroyed before the next is
// made. The first stores "Sub" and "song.ext" through Ok, the second moves to the root and is
// cancelled, and the third must still find the first one's values.
TEST_F(FileWindowTest, TheStateComesBackAfterOkAndStaysAfterCancel)
{
    {
        auto first = Make(FileWindowMode::Save, &twoTypes);
        Run(*first, [&](YFileWindow& w) {
            Select(w, "Sub", "");
            w.fileNameField->SetText(YString("song"));
            Press(*w.okButton);
        });
    }
    {
        auto cancelled = Make(FileWindowMode::Save, &twoTypes);
        Run(*cancelled, [&](YFileWindow& w) {
            EXPECT_EQ(Relative(w.GetFolder()), "Sub");
            EXPECT_EQ(w.fileNameField->GetText(), YString("song"));
            Select(w, "", "");
            PressKey(w, vk::Escape);
        });
    }
    auto again = Make(FileWindowMode::Save, &twoTypes);
    Run(*again, [&](YFileWindow& w) {
        EXPECT_EQ(Relative(w.GetFolder()), "Sub") << "Cancel left the stored folder";
        EXPECT_EQ(w.GetFileName(), YString("song.ext"));
    });

    YElement stored;
    stored.LoadFile(again->GetStateFilePath());
    EXPECT_EQ(stored.FindAttribute(YKey(YString("RootPath"))), nullptr) << "a given root is not stored";
    EXPECT_EQ(stored.GetAttributeText(YKey(YString("Path"))), YString("Sub"));
    EXPECT_NE(stored.FindSubItem(YString("Selector")), nullptr);
}

// LoadWindowState hands the stored path to SetFolder without the ".." test that OnPathEntered
// makes, so this pins down what Navigate does with such a path: the walk ends at the last folder
// before the "..", as "Sub/../.." ends in "Sub".
TEST_F(FileWindowTest, AStoredPathNeverLeadsOutOfTheRoot)
{
    struct Case {
        const char* path;
        const char* folder;  // relative to "Proj" afterwards
    } cases[] = {{"..", ""}, {"../", ""}, {"../Proj", ""}, {"Sub/../..", "Sub"}, {"Sub", "Sub"}};
    for (const Case& c : cases) {
        auto window = Make(FileWindowMode::Save, &twoTypes);
        YElement state(YString("ControlState"));
        state.SetAttribute("Path", YVariant(YString::FromLatin1(c.path)));
        window->LoadWindowState(state);
        EXPECT_EQ(Relative(window->GetFolder()), c.folder) << c.path;
    }
}

// With an empty root the window stores RootPath along with the path. The second window has to take
// the root first, since "Sub" is only found below "Proj".
TEST_F(FileWindowTest, AnEmptyRootIsStoredAndRestored)
{
    {
        auto first = Make(FileWindowMode::Open, &types, "Free", true);
        Run(*first, [&](YFileWindow& w) {
            w.selector->SetRootPath(fixture.Path("Proj"), true);
            Select(w, "Sub", "d.ext");
            Press(*w.okButton);
        });
    }
    auto again = Make(FileWindowMode::Open, &types, "Free", true);
    Run(*again, [&](YFileWindow& w) {
        EXPECT_EQ(w.selector->GetTree()->GetRootPath(), fixture.Path("Proj"));
        EXPECT_EQ(Relative(w.GetFolder()), "Sub");
        EXPECT_EQ(w.GetFileName(), YString("d.ext"));
    });
}

TEST_F(FileWindowTest, LocateHandsTheCurrentFolderToTheOpener)
{
    // The opener writes "<argument count>|<first argument>" into "record", complete or not at all.
    const std::string record = fixture.Sys("record");
    // The rename makes "record" appear only when it is complete, so the wait below can test for
    // its existence alone.
    fixture.File("opener", "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" > \"" + record + ".part\" && mv \"" + record +
                               ".part\" \"" + record + "\"\n");
    std::filesystem::permissions(fixture.Sys("opener"), std::filesystem::perms::owner_all);
    // The opener path is shared by the whole process, so the old one is put back after the wait. A
    // failed EXPECT does not leave the test before that happens.
    const std::string previous = platform::GetOpenerPath();
    platform::SetOpenerPath(fixture.Sys("opener"));
    auto window = Make(FileWindowMode::Open, &types);
    window->SetFolder(YString("Sub"), false);
    ControlEventArgs args;
    window->OnLocate(args);
    EXPECT_TRUE(testsupport::WaitUntil([&] { return std::filesystem::exists(record); }, [&](int32_t) { Pump(); }));
    platform::SetOpenerPath(previous);
    std::ifstream in(record);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "1|" + fixture.Sys("Proj/Sub") + "\n") << "the folder is the opener's one argument";
}
