// The person's check of the tree control in the built-in style: trees with lines, open and
// closed boxes and check boxes in all three states, with and without their root row, each in
// the states normal, hover, pressed, focused and disabled side by side, at scales 1.0, 1.5 and
// 2.0. Each window is painted on the X11 system (software painter) of a private server,
// captured and compared with its golden under testdata/golden/lists/ (QUARRIO_UPDATE_GOLDEN=1
// rewrites them); the same window painted headless gives the same pixels; every capture goes on
// test-output/lists/contact-sheet.png. Then xdotool and the keyboard drive a live tree at scales
// 1.0 and 1.5, and a closed and reopened window gets its path and open branches back.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/WindowTestSupport.h"
#include "controls/layouts/YGridLayout.h"
#include "controls/lists/YTreeControl.h"
#include "controls/registry/ControlTreeTestHelpers.h"
#include "testsupport/StyledDisplayTest.h"
#include "text/YElement.h"

namespace {

constexpr DrawState Enabled = DrawStateFlag::Enabled;

struct Column {
    const char* name;
    uint8_t state;
};
constexpr Column Columns[] = {
    {"normal", Enabled},
    {"hover", Enabled | DrawStateFlag::Highlighted},
    {"pressed", Enabled | DrawStateFlag::Highlighted | DrawStateFlag::Pressed},
    {"focused", Enabled | DrawStateFlag::Focused},
    {"disabled", 0},
};

// The live trees paint in their own draw state.
constexpr uint8_t OwnState = 0xFF;

// A tree painted in a fixed draw state (its own with OwnState).
class StatedTree : public YElementTreeControl {
public:
    StatedTree(uint8_t drawState, YControl* parent, const YString& id)
        : YElementTreeControl(parent, id), state(drawState)
    {
    }
    uint8_t GetDrawState() override { return state == OwnState ? YElementTreeControl::GetDrawState() : state; }
    uint8_t state;
};

// Branches open and closed, checks off, on and grayed, a disabled item and the current one.
constexpr const char* Hierarchy = "<item text=\"Bank\">"
                                  "<item text=\"Keys\"><item text=\"Pad\" check=\"1\" selected=\"1\"/>"
                                  "<item text=\"Lead\" check=\"2\"/><item text=\"Bass\" enabled=\"0\"/></item>"
                                  "<item text=\"FX\" open=\"0\"><item text=\"Reverb\"/></item>"
                                  "<item text=\"Kit\"/></item>";

std::string TreeNode(bool showRoot, bool checks)
{
    return std::string("<treecontrol showroot=\"") + (showRoot ? "1" : "0") + "\" checkboxes=\"" +
           (checks ? "1" : "0") + "\">" + Hierarchy + "</treecontrol>";
}

class TreeControlDisplay : public testsupport::StyledDisplayTest {
protected:
    void ReleaseWindows() override { window.reset(); }

    static double Scale(double dpi) { return dpi / 96.0; }

    YTreeControl* AddTree(YGridLayout& grid, uint8_t state, bool showRoot, bool checks, const std::string& id)
    {
        auto* tree = new StatedTree(state, window.get(), YString::FromLatin1(id.c_str()));
        YElement node;
        controltree::LoadXml(node, TreeNode(showRoot, checks));
        tree->LoadProperties(node);
        tree->minVisibleRows = 7;
        tree->SetEnabled(state != 0);
        grid.AddControl(tree);
        return tree;
    }
    // Rows: check boxes without the root row, then the root row without check boxes.
    void ShowTrees(double dpi)
    {
        const double scale = Scale(dpi);
        const YPoint size{int32_t(600 * scale), int32_t(360 * scale)};
        window = MakeTestWindow(Root(), *style, YString("trees"), YPoint{20, 20}, size, size);
        auto* grid = new YGridLayout(window.get(), int32_t(std::size(Columns)));
        for (int32_t row = 0; row < 2; ++row)
            for (const Column& column : Columns)
                AddTree(*grid, column.state, row == 1, row == 0, std::string(column.name) + std::to_string(row));
        window->ShowWindow();
        Pump();
    }

    // A live tree with check boxes filling a window.
    YTreeControl* ShowLiveTree(double dpi)
    {
        const double scale = Scale(dpi);
        const YPoint size{int32_t(260 * scale), int32_t(220 * scale)};
        window = MakeTestWindow(Root(), *style, YString("live"), YPoint{20, 20}, size, size);
        auto* grid = new YGridLayout(window.get(), 1);
        YTreeControl* tree = AddTree(*grid, OwnState, true, true, "tree");
        window->ShowWindow();
        Pump();
        return tree;
    }
    // xdotool's arguments that move to a point of the control in its window's pixels.
    std::vector<std::string> MoveTo(YControl& control, YPoint point)
    {
        const YPoint origin = control.GetWindowOrigin();
        return {"mousemove", "--window", WindowId(*window), std::to_string(origin.x + point.x),
                std::to_string(origin.y + point.y)};
    }
    static int32_t Middle(const YRect& rect) { return (rect.y0 + rect.y1) / 2; }
    // The x of the item's open/close box and of its check box, relative to the tree.
    static YPoint ExpanderOf(YTreeControl& tree, int32_t row)
    {
        const YRect box = tree.GetCheckBoxRect(row);
        return YPoint{box.x0 - int32_t(tree.GetStyle()->ScaleX(9)), Middle(tree.GetRowRect(row))};
    }
    static YPoint CheckOf(YTreeControl& tree, int32_t row)
    {
        const YRect box = tree.GetCheckBoxRect(row);
        return YPoint{(box.x0 + box.x1) / 2, (box.y0 + box.y1) / 2};
    }
    static YPoint TextOf(YTreeControl& tree, int32_t row)
    {
        const YRect box = tree.GetCheckBoxRect(row);
        return YPoint{box.x1 + 20, Middle(tree.GetRowRect(row))};
    }

    std::unique_ptr<YControl> window;
};

std::string Name(double dpi)
{
    const double scale = dpi / 96.0;
    return std::string("tree") + (scale == 1.0 ? "-1" : scale == 1.5 ? "-1.5" : "-2");
}

std::string Text(YTreeItem* item)
{
    return item != nullptr ? item->GetText().ToUTF8StdString() : "(none)";
}

}  // namespace

TEST_F(TreeControlDisplay, TreesInEveryStateAtEachScale)
{
    for (double dpi : {96.0, 144.0, 192.0})
        ExpectTheGolden(
            [&]() -> YControl& {
                ShowTrees(dpi);
                return *window;
            },
            dpi, "lists", Name(dpi));
}

// Clicks on an open/close box and a check box, a double click opening a branch.
TEST_F(TreeControlDisplay, ClicksOfALiveTreeByXdotool)
{
    for (double dpi : {96.0, 144.0}) {
        SCOPED_TRACE(dpi);
        ASSERT_NO_FATAL_FAILURE(StartX11(dpi));
        MakeBuiltInStyle();
        YTreeControl* tree = ShowLiveTree(dpi);
        ASSERT_NO_FATAL_FAILURE(Xdotool({"windowfocus", "--sync", WindowId(*window)}));
        ASSERT_EQ(Text(tree->GetRowItem(1)), "Keys");
        YTreeItem* synths = tree->GetRowItem(1);

        ASSERT_NO_FATAL_FAILURE(Xdotool(MoveTo(*tree, ExpanderOf(*tree, 1))));
        ASSERT_NO_FATAL_FAILURE(Xdotool({"click", "1"}));
        EXPECT_FALSE(synths->IsOpen()) << "the box closes the branch";
        EXPECT_EQ(Text(tree->current), "Keys") << "its current descendant moved up";

        ASSERT_NO_FATAL_FAILURE(Xdotool(MoveTo(*tree, CheckOf(*tree, 3))));  // "Kit"
        ASSERT_NO_FATAL_FAILURE(Xdotool({"click", "1"}));
        EXPECT_EQ(tree->GetRowItem(3)->GetCheckState(), 1);

        ASSERT_NO_FATAL_FAILURE(Xdotool(MoveTo(*tree, TextOf(*tree, 2))));  // "FX"
        ASSERT_NO_FATAL_FAILURE(Xdotool({"click", "--repeat", "2", "--delay", "80", "1"}));
        EXPECT_EQ(Text(tree->current), "FX");
        EXPECT_TRUE(tree->GetRowItem(2)->IsOpen()) << "a double click opens the branch";
        EXPECT_EQ(Text(tree->GetRowItem(3)), "Reverb");
        StopGui();
    }
}

// Keyboard only: Down, Up, Enter and Space.
TEST_F(TreeControlDisplay, TheKeyboardMovesOpensAndChecks)
{
    ASSERT_NO_FATAL_FAILURE(StartX11(96));
    MakeBuiltInStyle();
    YTreeControl* tree = ShowLiveTree(96);
    const std::string id = WindowId(*window);
    ASSERT_NO_FATAL_FAILURE(Xdotool({"windowfocus", "--sync", id}));
    tree->SetFocus();
    Pump();
    ASSERT_EQ(Text(tree->current), "Pad");
    ASSERT_NO_FATAL_FAILURE(Xdotool({"key", "--window", id, "Down"}));
    EXPECT_EQ(Text(tree->current), "Lead");
    ASSERT_NO_FATAL_FAILURE(Xdotool({"key", "--window", id, "space"}));
    EXPECT_EQ(tree->current->GetCheckState(), 0) << "grayed becomes off";
    ASSERT_NO_FATAL_FAILURE(Xdotool({"key", "--window", id, "Down", "Down"}));
    EXPECT_EQ(Text(tree->current), "FX");
    ASSERT_NO_FATAL_FAILURE(Xdotool({"key", "--window", id, "Return"}));
    EXPECT_TRUE(tree->current->IsOpen());
    ASSERT_NO_FATAL_FAILURE(Xdotool({"key", "--window", id, "Up"}));
    EXPECT_EQ(Text(tree->current), "Bass");
}

// A window closed and made again restores the tree's path, open branches and checks.
TEST_F(TreeControlDisplay, AReopenedWindowRestoresThePathAndBranches)
{
    ASSERT_NO_FATAL_FAILURE(StartHeadless(96));
    MakeBuiltInStyle();
    YTreeControl* tree = ShowLiveTree(96);
    tree->ToggleOpen(tree->GetRowItem(1));   // Keys closed
    tree->ToggleOpen(tree->GetRowItem(2));   // FX opened
    tree->SelectRow(3, false);               // Reverb
    tree->ToggleCheck(tree->GetRowItem(4));  // Kit checked
    YElement state(YString("state"));
    window->SaveWindowState(state);
    window.reset();

    tree = ShowLiveTree(96);
    window->LoadWindowState(state);
    Pump();
    EXPECT_EQ(Text(tree->current), "Reverb");
    std::vector<std::string> rows;
    for (int32_t i = 0; i < tree->GetRowCount(); ++i)
        rows.push_back(Text(tree->GetRowItem(i)));
    EXPECT_EQ(rows, (std::vector<std::string>{"Bank", "Keys", "FX", "Reverb", "Kit"}));
    EXPECT_EQ(tree->GetRowItem(4)->GetCheckState(), 1);
    EXPECT_EQ(tree->FindChildByText(tree->GetRowItem(1), YString("Lead"))->GetCheckState(), 1)
        << "a grayed check comes back checked";
}
