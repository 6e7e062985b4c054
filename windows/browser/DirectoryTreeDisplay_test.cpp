// The person's check of the directory tree in the built-in style on the X11 window system of a
// private server (software painter): trees over a fixture folder with lines, openers, check
// boxes in every state, per-folder fonts and icons and the current row, with the root hidden and
// with the root shown as "Root", each in the states normal, hover, pressed, focused and disabled
// side by side, at scales 1.0, 1.5 and 2.0. Each capture is compared with its golden under
// testdata/golden/browser/ (QUARRIO_UPDATE_GOLDEN=1 rewrites them) and goes on
// test-output/browser/contact-sheet.png; the same window painted headless gives the same pixels.
// No shown text depends on the temporary folder: the root row reads "Root" or is hidden. Then
// xdotool and the keyboard drive a live tree at scales 1.0 and 1.5.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/layouts/YGridLayout.h"
#include "controls/standard/YScrollBar.h"
#include "windows/browser/BrowserTestHelpers.h"
#include "windows/browser/YDirectoryTree.h"
// The display fixture last: it brings Xlib, whose macros would break the headers above.
#include "tests/controls/StandardControlsDisplayTest.h"

namespace {

using browsertest::FixtureTree;
using browsertest::SettingsForm;
using namespace controlsdisplay;

constexpr const char* Area = "browser";

// "Bank": "Keys" (bold, ranked first) holding "Pad", "Lead" and "Bass"; "FX" (its own icon)
// holding "Reverb"; the empty "Kit"; "Drums" holding "Snare".
void MakeBank(const FixtureTree& fixture, const std::string& at)
{
    for (const char* folder : {"Keys/Pad", "Keys/Lead", "Keys/Bass", "FX/Reverb", "Kit", "Drums/Snare"})
        fixture.Folder(at + "/" + folder);
    fixture.DirSettings(at + "/Keys", SettingsForm::Xml, {{"priority", "-1"}, {"font", "BOLD"}});
    fixture.DirectoryIcon(at + "/FX", 16, 0xFFC05030);
}

using StatedTree = Stated<YDirectoryTree>;

class DirectoryTreeDisplayBase : public StandardControlsDisplayTest {
protected:
    void SetUp() override
    {
        StandardControlsDisplayTest::SetUp();
        MakeBank(fixture, "Bank");
        // The trees' window at scale 2 is wider than the usual screen: the server gets room for it.
        screen.width = 2560;
        screen.height = 1600;
    }

    // A tree over "Bank" with settings and icons: "Keys" open with "Lead" current, "Pad"
    // checked, "Bass" grayed and "FX" closed.
    YDirectoryTree* AddTree(YControl& parent, uint8_t state, bool showRoot, bool checks, const std::string& id)
    {
        auto* tree =
            new StatedTree(state, &parent, Id(id), fixture.Path("Bank"), DirectoryScanOptions{.loadSettings = true});
        if (!showRoot)
            tree->treeFlags &= uint8_t(~YTreeControl::ShowRoot);
        if (checks)
            tree->listFlags |= YListControl::ItemChecks;
        tree->minVisibleRows = 8;
        tree->SetEnabled(state != 0);
        tree->SelectPath(YString("Keys/Lead"), false);
        tree->FindNode(YString("Keys/Pad"), false)->SetCheckState(1);
        tree->FindNode(YString("Keys/Bass"), false)->SetCheckState(2);
        return tree;
    }
    // Rows: check boxes without the root row, then the root row without check boxes.
    YControl& ShowTrees(double dpi)
    {
        MakeWindow("trees", YPoint{760, 380}, dpi);
        auto* grid = new YGridLayout(window.get(), int32_t(UnswitchedColumns.size()));
        for (int32_t row = 0; row < 2; ++row)
            for (const Column& column : UnswitchedColumns)
                grid->AddControl(
                    AddTree(*window, column.state, row == 1, row == 0, std::string(column.name) + std::to_string(row)));
        Show();
        return *window;
    }

    FixtureTree fixture;
};

class DirectoryTreeDisplay : public DirectoryTreeDisplayBase {};

TEST_F(DirectoryTreeDisplay, TreesInEveryStateAtEachScale)
{
    for (double dpi : Dpis)
        testsupport::StyledDisplayTest::ExpectTheGolden([&]() -> YControl& { return ShowTrees(dpi); }, dpi, Area,
                                                        Name("tree", dpi));
}

// The live tree: "Live" holds the bank's folders and twenty takes, so that it scrolls.
class DirectoryTreeInputDisplay : public DirectoryTreeDisplayBase {
protected:
    void SetUp() override
    {
        DirectoryTreeDisplayBase::SetUp();
        MakeBank(fixture, "Live");
        for (int32_t i = 1; i <= 20; ++i)
            fixture.Folder("Live/Take " + std::to_string(i));
    }

    // A tree with check boxes and the root row filling a window.
    void ShowLiveTree(double dpi)
    {
        MakeWindow("live", YPoint{260, 220}, dpi);
        auto* grid = new YGridLayout(window.get(), 1);
        tree = new YDirectoryTree(window.get(), YString("tree"), fixture.Path("Live"), {.loadSettings = true});
        tree->listFlags |= YListControl::ItemChecks;
        tree->minVisibleRows = 9;
        grid->AddControl(tree);
        Show();
    }
    void ReleaseWindows() override
    {
        tree = nullptr;
        DirectoryTreeDisplayBase::ReleaseWindows();
    }

    // xdotool's arguments that move to a point of the tree (its own pixels).
    std::vector<std::string> OnTree(YPoint point)
    {
        const YPoint origin = tree->GetWindowOrigin();
        return MoveTo(origin.x + point.x, origin.y + point.y);
    }
    static int32_t Middle(const YRect& rect) { return (rect.y0 + rect.y1) / 2; }
    YPoint OpenerOf(int32_t row)
    {
        const YRect box = tree->GetCheckBoxRect(row);
        return YPoint{box.x0 - int32_t(tree->GetStyle()->ScaleX(9)), Middle(tree->GetRowRect(row))};
    }
    YPoint CheckOf(int32_t row)
    {
        const YRect box = tree->GetCheckBoxRect(row);
        return YPoint{(box.x0 + box.x1) / 2, (box.y0 + box.y1) / 2};
    }
    YPoint TextOf(int32_t row)
    {
        const YRect box = tree->GetCheckBoxRect(row);
        return YPoint{box.x1 + 30, Middle(tree->GetRowRect(row))};
    }
    int32_t RowOf(const char* relative) { return tree->RowOf(tree->FindNode(YString::FromLatin1(relative), false)); }
    std::string Current()
    {
        DirectoryNode* node = tree->GetCurrentNode();
        if (node == nullptr)
            return "(none)";
        return node->parent == nullptr ? "(root)" : GetRelativeDirectoryPath(node).ToUTF8StdString();
    }
    bool IsOpen(const char* relative) { return tree->FindNode(YString::FromLatin1(relative), false)->IsOpen(); }

    YDirectoryTree* tree = nullptr;
};

// Clicks on an opener and a check box, a double click opening a branch, then the wheel.
TEST_F(DirectoryTreeInputDisplay, ClicksDoubleClicksAndTheWheelByXdotool)
{
    for (double dpi : LiveDpis) {
        SCOPED_TRACE(dpi);
        ASSERT_NO_FATAL_FAILURE(StartLive(dpi, [&] { ShowLiveTree(dpi); }));
        tree->SetFocus();
        Pump();
        ASSERT_EQ(RowOf("Keys"), 1) << "the ranked folder first, below the root";
        ASSERT_FALSE(IsOpen("Keys"));

        ASSERT_NO_FATAL_FAILURE(Xdotool(OnTree(OpenerOf(1))));
        ASSERT_NO_FATAL_FAILURE(Xdotool({"click", "1"}));
        EXPECT_TRUE(IsOpen("Keys")) << "the opener opens the folder";
        EXPECT_EQ(tree->GetRowNode(2)->name.ToUTF8StdString(), "Bass") << "its folders are read and shown";

        ASSERT_NO_FATAL_FAILURE(Xdotool(OnTree(CheckOf(RowOf("Keys/Lead")))));
        ASSERT_NO_FATAL_FAILURE(Xdotool({"click", "1"}));
        EXPECT_EQ(tree->FindNode(YString("Keys/Lead"), false)->GetCheckState(), 1);
        ASSERT_NO_FATAL_FAILURE(Xdotool({"click", "1"}));
        EXPECT_EQ(tree->FindNode(YString("Keys/Lead"), false)->GetCheckState(), 0) << "a second click unchecks";

        ASSERT_NO_FATAL_FAILURE(Xdotool(OnTree(OpenerOf(1))));
        ASSERT_NO_FATAL_FAILURE(Xdotool({"click", "1"}));
        EXPECT_FALSE(IsOpen("Keys")) << "the opener closes the folder again";

        const int32_t drums = RowOf("Drums");
        ASSERT_GT(drums, 0);
        ASSERT_NO_FATAL_FAILURE(Xdotool(OnTree(TextOf(drums))));
        ASSERT_NO_FATAL_FAILURE(Xdotool({"click", "--repeat", "2", "--delay", "80", "1"}));
        EXPECT_EQ(Current(), "Drums");
        EXPECT_TRUE(IsOpen("Drums")) << "a double click opens the branch";
        EXPECT_EQ(tree->GetRowNode(drums + 1)->name.ToUTF8StdString(), "Snare");

        ASSERT_EQ(tree->scrollBar->GetScrollPosition(), 0);
        ASSERT_NO_FATAL_FAILURE(Xdotool({"click", "--repeat", "3", "5"}));  // wheel down
        const int32_t scrolled = tree->scrollBar->GetScrollPosition();
        EXPECT_GT(scrolled, 0) << "the wheel scrolls down";
        EXPECT_EQ(Current(), "Drums") << "without moving the current row";
        ASSERT_NO_FATAL_FAILURE(Xdotool({"click", "--repeat", "3", "4"}));  // wheel up
        EXPECT_LT(tree->scrollBar->GetScrollPosition(), scrolled);
        StopGui();
    }
}

// Keyboard only: the tree's keys move the current row, Enter and Space open and check; Right and
// Left are no keys of the tree and change nothing.
TEST_F(DirectoryTreeInputDisplay, TheKeyboardAlone)
{
    for (double dpi : LiveDpis) {
        SCOPED_TRACE(dpi);
        ASSERT_NO_FATAL_FAILURE(StartLive(dpi, [&] { ShowLiveTree(dpi); }));
        tree->SetFocus();
        Pump();
        ASSERT_NO_FATAL_FAILURE(Key("Home"));
        EXPECT_EQ(Current(), "(root)");
        ASSERT_NO_FATAL_FAILURE(Key("Down"));
        EXPECT_EQ(Current(), "Keys");
        ASSERT_NO_FATAL_FAILURE(Key("Return"));
        EXPECT_TRUE(IsOpen("Keys"));
        ASSERT_NO_FATAL_FAILURE(Key("Down"));
        EXPECT_EQ(Current(), "Keys/Bass");
        ASSERT_NO_FATAL_FAILURE(Key("space"));
        EXPECT_EQ(tree->GetCurrentNode()->GetCheckState(), 1) << "Space checks";
        ASSERT_NO_FATAL_FAILURE(Key("Right"));
        ASSERT_NO_FATAL_FAILURE(Key("Left"));
        EXPECT_EQ(Current(), "Keys/Bass");
        EXPECT_TRUE(IsOpen("Keys"));
        ASSERT_NO_FATAL_FAILURE(Key("Up"));
        EXPECT_EQ(Current(), "Keys");

        ASSERT_NO_FATAL_FAILURE(Key("Next"));  // Page Down
        const int32_t pageRows = tree->scrollBar->GetPageSize() / tree->rowHeight;
        EXPECT_EQ(tree->RowOf(tree->GetCurrentNode()), 1 + pageRows);
        ASSERT_NO_FATAL_FAILURE(Key("End"));
        EXPECT_EQ(Current(), "Take 20") << "the last folder in natural order";
        EXPECT_EQ(tree->RowOf(tree->GetCurrentNode()), tree->GetRowCount() - 1);
        const YRect last = tree->GetRowRect(tree->GetRowCount() - 1);
        EXPECT_LE(last.y1, tree->GetClientArea().y1 + 1) << "scrolled into view";
        ASSERT_NO_FATAL_FAILURE(Key("Down"));
        EXPECT_EQ(Current(), "Take 20") << "Down on the last row stays";
        ASSERT_NO_FATAL_FAILURE(Key("Home"));
        EXPECT_EQ(Current(), "(root)");
        EXPECT_EQ(tree->scrollBar->GetScrollPosition(), 0);
        ASSERT_NO_FATAL_FAILURE(Key("Up"));
        EXPECT_EQ(Current(), "(root)") << "Up on the first row stays";
        StopGui();
    }
}

}  // namespace
