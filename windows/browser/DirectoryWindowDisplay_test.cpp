// The person's check of the directory window and the path selector in the built-in style on the
// X11 window system of a private server (software painter), at scales 1.0, 1.5 and 2.0: the
// window over a fixture folder with a folder open and current, a button pressed and one
// disabled; path selectors normal, pressed, focused and disabled side by side. (Hover follows the
// real pointer, which the two window systems would place apart: the live checks move it over
// the rows and buttons.) Each
// capture is compared with its golden under testdata/golden/browser/ (QUARRIO_UPDATE_GOLDEN=1
// rewrites them) and goes on test-output/browser/contact-sheet.png; the same window painted
// headless gives the same pixels. No shown text depends on the temporary folder: the root row
// reads "Root" and the fields hold relative paths. Then xdotool and the keyboard alone choose
// a folder through ChooseFolder at scales 1.0 and 1.5.

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "controls/layouts/YGridLayout.h"
#include "controls/standard/YButton.h"
#include "controls/standard/YEdit.h"
#include "core/PathCodec.h"
#include "windows/browser/BrowserTestHelpers.h"
#include "windows/browser/DirectoryWindow.h"
#include "windows/browser/YDirectoryTree.h"
#include "windows/browser/YPathSelector.h"
#include "windows/dialogs/StandardWindowsTestSupport.h"
// The display fixture last: it brings Xlib, whose macros would break the headers above.
#include "tests/controls/StandardControlsDisplayTest.h"

namespace {

using browsertest::FixtureTree;
using browsertest::SettingsForm;
using namespace controlsdisplay;

constexpr const char* Area = "browser";
constexpr Column SelectorColumns[] = {Columns[0], Columns[2], Columns[3], Columns[4]};

// "Library": "Keys" (its own icon) holding "Lead" and "Pad", "Drums" (bold, ranked first)
// holding "Snare", and the empty "Vocals".
void MakeLibrary(const FixtureTree& fixture)
{
    for (const char* folder : {"Library/Keys/Lead", "Library/Keys/Pad", "Library/Drums/Snare", "Library/Vocals"})
        fixture.Folder(folder);
    fixture.DirSettings("Library/Drums", SettingsForm::Xml, {{"priority", "-1"}, {"font", "BOLD"}});
    fixture.DirectoryIcon("Library/Keys", 16, 0xFF30A050);
}

class DirectoryWindowDisplayBase : public StandardControlsDisplayTest {
protected:
    void SetUp() override
    {
        StandardControlsDisplayTest::SetUp();
        MakeLibrary(fixture);
        // The directory window at scale 2 is taller than the usual screen.
        screen.width = 2560;
        screen.height = 1600;
    }
    void ReleaseWindows() override
    {
        directory.reset();
        StandardControlsDisplayTest::ReleaseWindows();
    }
    // The pointer rests in the screen's last pixel, over no window: no hover but what is set.
    void ParkPointer()
    {
        if (x == nullptr)
            return;
        XWarpPointer(x, None, DefaultRootWindow(x), 0, 0, 0, 0, screen.width - 1, screen.height - 1);
        XSync(x, False);
    }
    // The focused edits show their cursor and the others none, painted now: the blink follows
    // the wall clock, so a capture would otherwise catch either phase.
    void StillCursors(YControl& root)
    {
        if (auto* edit = dynamic_cast<YEdit*>(&root))
            edit->BlinkPhase = root.GetWindow() != nullptr && root.GetWindow()->GetFocusedControl() == edit ? 1 : 0;
        for (int32_t i = 0; i < root.GetChildren().GetCount(); ++i)
            StillCursors(*root.GetChildren()[i]);
    }
    void PaintNow(YControl& shown)
    {
        shown.InvalidateTree();
        shown.UpdateWindow();
        Pump();
    }

    FixtureTree fixture;
    std::unique_ptr<DirectoryWindow> directory;
};

class DirectoryWindowDisplay : public DirectoryWindowDisplayBase {
protected:
    // The window over "Library" shown without a modal loop (the pixels are the same), "Keys"
    // open with "Lead" current, "Rename" pressed and "Delete" disabled; the tree has the focus.
    YControl& ShowDirectoryWindow(double dpi)
    {
        ParkPointer();
        MakeWindow("owner", YPoint{200, 150}, dpi);
        Show();
        directory = std::make_unique<DirectoryWindow>(*window, YString("Library"), YString("Select sample root path"),
                                                      fixture.Path("Library"), WithOkCancel::Yes);
        YDirectoryTree& tree = *directory->Tree;
        tree.SelectPath(YString("Keys/Lead"), false);
        tree.FindById(YString("delete"))->SetEnabled(false);
        directory->ShowWindow();
        Pump();
        dynamic_cast<YButton*>(tree.FindById(YString("rename")))->ButtonFlags |= YButton::HeldByMouse;
        PaintNow(*directory);
        return *directory;
    }
};

TEST_F(DirectoryWindowDisplay, TheWindowAtEachScale)
{
    for (double dpi : Dpis)
        testsupport::StyledDisplayTest::ExpectTheGolden([&]() -> YControl& { return ShowDirectoryWindow(dpi); }, dpi,
                                                        Area, Name("directory-window", dpi));
}

class PathSelectorDisplay : public DirectoryWindowDisplayBase {
protected:
    // One selector over "Library" holding "Keys/Lead" per state: the button pressed, the field
    // focused, the whole selector disabled.
    YControl& ShowSelectors(double dpi)
    {
        ParkPointer();
        MakeWindow("selectors", YPoint{720, 70}, dpi);
        auto* grid = new YGridLayout(window.get(), int32_t(std::size(SelectorColumns)));
        YEdit* focused = nullptr;
        std::vector<YPathSelector*> selectors;
        for (const Column& column : SelectorColumns) {
            auto* selector = new YPathSelector(window.get(), Id(column.name), fixture.Path("Library"));
            selector->PathField->SetText(YString("Keys/Lead"));
            if ((column.state & Focused) != 0)
                focused = selector->PathField;
            selector->SetEnabled(column.state != 0);
            grid->AddControl(selector);
            selectors.push_back(selector);
        }
        Show();
        focused->SetFocus();
        Pump();
        for (size_t i = 0; i < selectors.size(); ++i) {
            if ((SelectorColumns[i].state & Pressed) != 0)
                selectors[i]->SelectButton->ButtonFlags |= YButton::HeldByMouse;
        }
        StillCursors(*window);
        PaintNow(*window);
        return *window;
    }
};

TEST_F(PathSelectorDisplay, SelectorsInEveryStateAtEachScale)
{
    for (double dpi : Dpis)
        testsupport::StyledDisplayTest::ExpectTheGolden([&]() -> YControl& { return ShowSelectors(dpi); }, dpi, Area,
                                                        Name("path-selector", dpi));
}

// ChooseFolder live over the owner: the window opens on "Library" inside the drive list, and
// input reaches it from inside its modal loop.
class DirectoryWindowInputDisplay : public DirectoryWindowDisplayBase {
protected:
    // Runs ChooseFolder on "Library"; once its window is on the screen, inside runs with it from
    // its loop. A window still open afterwards is ended with a result no input gives. The
    // answer of ChooseFolder comes back.
    YString RunChooseFolder(double dpi, const std::function<void(DirectoryWindow&)>& inside)
    {
        MakeWindow("owner", YPoint{200, 150}, dpi);
        Show();
        FocusWindow();
        auto timer = std::make_shared<uint64_t>(0);
        *timer = x11->StartTimer(0, 0, 1, [this, timer, inside] {
            x11->StopTimer(*timer);
            auto* open = dynamic_cast<DirectoryWindow*>(FindNewestOpenDialog());
            if (open == nullptr || !AppearsOnScreen(NativeId(*open))) {
                ADD_FAILURE() << "the directory window did not open";
                return;
            }
            Pump();
            inside(*open);
            if (open->TestFlag(ControlFlag::WindowOpen))
                open->EndModal(EndedByTheTest);
        });
        return ChooseFolder(*window, YString("Pick"), YString("Choose a folder"), fixture.Path("Library"));
    }
    // Input to the directory window, which takes the keyboard focus first.
    void Click(DirectoryWindow& open, YPoint point, const char* button = "1")
    {
        ASSERT_NO_FATAL_FAILURE(
            Xdotool({"mousemove", "--window", WindowId(open), std::to_string(point.x), std::to_string(point.y)}));
        ASSERT_NO_FATAL_FAILURE(Xdotool({"click", button}));
    }
    void DoubleClick(DirectoryWindow& open, YPoint point)
    {
        ASSERT_NO_FATAL_FAILURE(
            Xdotool({"mousemove", "--window", WindowId(open), std::to_string(point.x), std::to_string(point.y)}));
        ASSERT_NO_FATAL_FAILURE(Xdotool({"click", "--repeat", "2", "--delay", "80", "1"}));
    }
    void Keys(DirectoryWindow& open, const std::vector<std::string>& keys)
    {
        ASSERT_NO_FATAL_FAILURE(Xdotool({"windowfocus", "--sync", WindowId(open)}));
        for (const std::string& key : keys)
            ASSERT_NO_FATAL_FAILURE(Xdotool({"key", "--window", WindowId(open), key}));
    }
    // Waits until the window was ended by the input.
    bool Ends(DirectoryWindow& open)
    {
        return testsupport::WaitUntil([&] { return open.IsModalEndRequested(); }, [&](int32_t ms) { Take(ms); }, 3000);
    }
    // The middle of the row text of "Library" or of a folder inside it, in the window's pixels.
    YPoint RowText(DirectoryWindow& open, const std::string& relative)
    {
        YDirectoryTree& tree = *open.Tree;
        const std::string path = relative.empty() ? "Library" : "Library/" + relative;
        const int32_t row = tree.RowOf(tree.FindNode(fixture.Path(path), false));
        EXPECT_GE(row, 0) << relative;
        const YRect box = tree.GetCheckBoxRect(row);
        const YRect rect = tree.GetRowRect(row);
        const YPoint origin = tree.GetWindowOrigin();
        return YPoint{origin.x + box.x1 + 30, origin.y + (rect.y0 + rect.y1) / 2};
    }
    YPoint Centre(YControl& control)
    {
        const YRect r = PixelRect(control);
        return YPoint{(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2};
    }
    // The current folder relative to "Library" ("(none)" outside it).
    std::string Current(DirectoryWindow& open)
    {
        const DirectoryNode* node = open.Tree->GetCurrentNode();
        const YString library = fixture.Path("Library");
        const YString path = node != nullptr ? GetDirectoryPath(node) : YString();
        if (path == library)
            return "(library)";
        if (path.Left(library.Length() + 1) != library + YString("/"))
            return "(none)";
        return path.Mid(library.Length() + 1).ToUTF8StdString();
    }
    static constexpr int32_t EndedByTheTest = 7;
};

// A click on a folder and on "Ok" chooses it; a double click opens a branch, whose folder a
// click then chooses; "Cancel" answers "".
TEST_F(DirectoryWindowInputDisplay, PickAFolderByXdotool)
{
    for (double dpi : LiveDpis) {
        SCOPED_TRACE(dpi);
        ASSERT_NO_FATAL_FAILURE(StartX11(dpi));
        MakeBuiltInStyle();
        std::string opened;
        YString chosen = RunChooseFolder(dpi, [&](DirectoryWindow& open) {
            opened = Current(open);
            ASSERT_NO_FATAL_FAILURE(DoubleClick(open, RowText(open, "")));
            EXPECT_TRUE(open.Tree->FindNode(fixture.Path("Library"), false)->IsOpen()) << "a double click opens it";
            ASSERT_NO_FATAL_FAILURE(Click(open, RowText(open, "Vocals")));
            EXPECT_EQ(Current(open), "Vocals");
            ASSERT_NO_FATAL_FAILURE(Click(open, Centre(*open.FindById(YString("Ok")))));
            EXPECT_TRUE(Ends(open));
        });
        EXPECT_EQ(opened, "(library)") << "opened on the start folder";
        EXPECT_EQ(chosen, fixture.Path("Library/Vocals"));

        chosen = RunChooseFolder(dpi, [&](DirectoryWindow& open) {
            ASSERT_NO_FATAL_FAILURE(DoubleClick(open, RowText(open, "")));
            ASSERT_NO_FATAL_FAILURE(DoubleClick(open, RowText(open, "Keys")));
            EXPECT_TRUE(open.Tree->FindNode(fixture.Path("Library/Keys"), false)->IsOpen());
            ASSERT_NO_FATAL_FAILURE(Click(open, RowText(open, "Keys/Pad")));
            EXPECT_EQ(Current(open), "Keys/Pad");
            ASSERT_NO_FATAL_FAILURE(Click(open, Centre(*open.FindById(YString("Ok")))));
            EXPECT_TRUE(Ends(open));
        });
        EXPECT_EQ(chosen, fixture.Path("Library/Keys/Pad"));

        chosen = RunChooseFolder(dpi, [&](DirectoryWindow& open) {
            ASSERT_NO_FATAL_FAILURE(DoubleClick(open, RowText(open, "")));
            ASSERT_NO_FATAL_FAILURE(Click(open, RowText(open, "Vocals")));
            ASSERT_NO_FATAL_FAILURE(Click(open, Centre(*open.FindById(YString("Cancel")))));
            EXPECT_TRUE(Ends(open));
        });
        EXPECT_EQ(chosen, YString()) << "Cancel chooses nothing";
        StopGui();
    }
}

// The keyboard alone: the tree's keys choose a folder, Tab walks the folder buttons to "Ok" and
// "Cancel", Enter presses the focused one, Esc cancels.
TEST_F(DirectoryWindowInputDisplay, TheKeyboardAlone)
{
    for (double dpi : LiveDpis) {
        SCOPED_TRACE(dpi);
        ASSERT_NO_FATAL_FAILURE(StartX11(dpi));
        MakeBuiltInStyle();
        std::vector<std::string> order;
        YString chosen = RunChooseFolder(dpi, [&](DirectoryWindow& open) {
            ASSERT_EQ(open.GetFocusedControl(), open.Tree) << "the tree has the focus";
            EXPECT_EQ(Current(open), "(library)");
            ASSERT_NO_FATAL_FAILURE(Keys(open, {"Return"}));
            EXPECT_TRUE(open.Tree->FindNode(fixture.Path("Library"), false)->IsOpen());
            ASSERT_NO_FATAL_FAILURE(Keys(open, {"Down"}));
            EXPECT_EQ(Current(open), "Drums") << "the ranked folder first";
            ASSERT_NO_FATAL_FAILURE(Keys(open, {"Return", "Down"}));
            EXPECT_EQ(Current(open), "Drums/Snare");
            YControl* ok = open.FindById(YString("Ok"));
            for (int32_t i = 0; i < 20 && open.GetFocusedControl() != ok; ++i) {
                ASSERT_NO_FATAL_FAILURE(Keys(open, {"Tab"}));
                order.push_back(open.GetFocusedControl() != nullptr
                                    ? open.GetFocusedControl()->GetId().ToUTF8StdString()
                                    : "(none)");
            }
            ASSERT_NO_FATAL_FAILURE(Keys(open, {"Tab"}));
            EXPECT_EQ(open.GetFocusedControl(), open.FindById(YString("Cancel")));
            ASSERT_NO_FATAL_FAILURE(Keys(open, {"shift+Tab", "Return"}));
            EXPECT_TRUE(Ends(open));
        });
        EXPECT_EQ(order, (std::vector<std::string>{"create", "rename", "delete", "Root", "Home", "Desktop", "Documents",
                                                   "Downloads", "Drives", "Favourites", "Ok"}));
        EXPECT_EQ(chosen, fixture.Path("Library/Drums/Snare"));

        chosen = RunChooseFolder(dpi, [&](DirectoryWindow& open) {
            ASSERT_NO_FATAL_FAILURE(Keys(open, {"Down", "Escape"}));
            EXPECT_TRUE(Ends(open));
        });
        EXPECT_EQ(chosen, YString()) << "Esc cancels";
        StopGui();
    }
}

}  // namespace
