// The directory tree over fixture trees in a headless window: rows and columns, openers where
// folders have something to open, lazy reading and re-reading, the keys and clicks, paths,
// links, odd names and long folders.

#include "windows/browser/YDirectoryTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "controls/RoutingTestHelpers.h"
#include "controls/registry/ControlTreeTestHelpers.h"
#include "controls/registry/ControlTypeRegistry.h"
#include "controls/standard/StandardControlsTestHelpers.h"
#include "controls/standard/YScrollBar.h"
#include "core/PathCodec.h"
#include "graphics/bitmaps/YBitmap.h"
#include "graphics/software/YDrawerToYBitmap.h"
#include "gui/VirtualKeys.h"
#include "windows/StandardWindows.h"
#include "windows/browser/BrowserTestHelpers.h"

using browsertest::FixtureTree;

namespace {

// The font style that records the openers and rows it is asked to paint.
class RecordingStyle : public standardtest::FontStyle {
public:
    // Draws nothing and returns an empty paint result. Counting the calls is enough for the tests
    // that bound how many rows one paint may touch.
    ItemPaint PaintListItem(YControl*, YDrawer&, const YRect&, ElementState) override
    {
        ++rowsPainted;
        return {};
    }
    // Keeps the left edge and the open state of each opener in paint order, so a test can index
    // them from the top row down.
    void PaintTreeExpander(YControl*, YDrawer&, const YRect& rect, int32_t, int32_t, ElementState state) override
    {
        openers.push_back({rect.x0, state.Has(ElementFlag::Open)});
    }
    struct Opener {
        int32_t x;
        bool open;
    };
    std::vector<Opener> openers;
    int32_t rowsPainted = 0;
};

// Counts what the tree reports. The tests call Pump() before they rely on a new event having
// arrived, because the tree posts its events instead of calling the receiver at once.
struct TreeEvents : YEventReceiver {
    void OnSelection(ControlEventArgs&) { ++selections; }
    void OnOpen(TreeItemArgs& args) { opened.push_back(args.item); }
    int32_t selections = 0;
    // Compared by address only. An item may be gone once its parent has been closed, so the
    // pointers are not to be followed.
    std::vector<YTreeItem*> opened;
};

class DirectoryTreeTest : public standardtest::StandardControlTest {
protected:
    void SetUp() override
    {
        StandardControlTest::SetUp();
        // Fixed font and sizes, so that the pixel positions the tests work out do not depend on
        // the style's own defaults.
        style.font = &small;
        style.metrics[StyleMetric::DefaultTreeItemHeight] = 14;
        style.metrics[StyleMetric::TreeItemCheckBoxSize] = 8;
        window->SetWindowStyle(&style);
    }
    // The order matters: the tree was built on the window, and the window was given the address of
    // the style member. Members of this class are destroyed before those of the base, so a window
    // left to the base would outlive its style.
    void TearDown() override
    {
        delete tree;
        tree = nullptr;
        window.reset();
        StandardControlTest::TearDown();
    }
    // Replaces the tree, so nodes taken from an earlier one must not be used after a second call.
    // The event records restart at zero too, and counts in a test refer to the latest tree.
    YDirectoryTree* Build(const std::string& relative, bool showRoot = true, YPoint size = YPoint{200, 150})
    {
        delete tree;
        tree = new YDirectoryTree(window.get(), YString("tree"), fixture.Path(relative), DirectoryScanOptions{});
        // The complement is computed as an int with its high bits set. The cast cuts the mask back
        // to eight bits, so the root's flag is cleared and the other flags stay.
        if (!showRoot)
            tree->treeFlags &= uint8_t(~YTreeControl::ShowRoot);
        tree->SetSize(size);
        events.selections = 0;
        events.opened.clear();
        tree->selectionEvent.Connect(&events, &TreeEvents::OnSelection);
        tree->openEvent.Connect(&events, &TreeEvents::OnOpen);
        window->UpdateVisualState();
        tree->UpdateVisualState();
        return tree;
    }
    // Hands the message straight to the tree, so the window's own routing to its children plays no
    // part in these tests.
    int32_t Send(int32_t type, int32_t x = 0, int32_t y = 0, uint8_t keyState = 0, int32_t key = 0)
    {
        ControlMessage message = MakeControlMessage(window.get(), type, x, y, keyState, key);
        return tree->OnMessage(message);
    }
    void Key(int32_t key) { Send(MessageKeyDown, 0, 0, 0, key); }
    // Left edge of a row's content: a margin of 2, then 14 pixels for each level of depth. The
    // shown root has depth 1 and starts at 16 from the client edge, a folder below it at 30. The
    // row's opener lies in the 14 pixels before that edge.
    int32_t ColumnLeft(int32_t row)
    {
        return tree->GetClientArea().x0 + 2 + tree->GetDepth(tree->GetRowItem(row)) * 14;
    }
    // A press at an x relative to the row's content column.
    void PressAt(int32_t row, int32_t dx, int32_t type = MessageLeftDown)
    {
        // The vertical middle of the row is pressed, so the press hits it whatever the row height
        // is.
        const YRect rect = tree->GetRowRect(row);
        Send(type, ColumnLeft(row) + dx, (rect.y0 + rect.y1) / 2, 0x01);
    }
    // Names come as the file system's bytes, not as UTF-8, so that a name that is not valid UTF-8
    // can be compared as well. The node without a parent is written as "(root)", which spares the
    // tests its real name.
    std::vector<std::string> Rows()
    {
        std::vector<std::string> names;
        for (int32_t i = 0; i < tree->GetRowCount(); ++i) {
            std::string bytes;
            PathToSystem(tree->GetRowNode(i)->name, bytes);
            names.push_back(tree->GetRowNode(i)->parent == nullptr ? "(root)" : bytes);
        }
        return names;
    }
    // Searches the listed rows from the top: a name that occurs at several depths gives the
    // uppermost row, and a folder inside a closed one gives -1.
    int32_t RowOfName(const char* name)
    {
        for (int32_t i = 0; i < tree->GetRowCount(); ++i) {
            if (tree->GetRowNode(i)->name == PathFromSystem(name))
                return i;
        }
        return -1;
    }
    std::string Current()
    {
        DirectoryNode* node = tree->GetCurrentNode();
        if (node == nullptr)
            return "(none)";
        return node->parent == nullptr ? "(root)" : node->name.ToUTF8StdString();
    }
    // Paints into a bitmap of the tree's size. The records are cleared first, so they describe
    // this one paint.
    void Paint()
    {
        style.openers.clear();
        style.rowsPainted = 0;
        YBitmap target(tree->GetSize().x, tree->GetSize().y);
        YDrawerToYBitmap drawer(&target);
        tree->Paint(drawer);
    }

    FixtureTree fixture;
    RecordingStyle style;
    TreeEvents events;
    // Owned by the test: Build() and TearDown() delete it, and a test that makes its own tree
    // deletes the old one first.
    YDirectoryTree* tree = nullptr;
};

using Names = std::vector<std::string>;

}  // namespace

TEST_F(DirectoryTreeTest, ColumnsWithTheRootShownAndHidden)
{
    fixture.Folder("f/A/A1");
    fixture.Folder("f/B");
    Build("f");
    EXPECT_EQ(Rows(), (Names{"(root)", "A", "B"}));
    EXPECT_EQ(tree->GetDepth(tree->GetRowItem(0)), 1);
    EXPECT_EQ(tree->GetDepth(tree->GetRowItem(1)), 2);
    Paint();
    // The root's opener in the first indent column, A's one column further; B is a leaf.
    ASSERT_EQ(style.openers.size(), 2u);
    // The root's opener is at 3 from the client edge and A's at 17, one indent of 14 further.
    EXPECT_EQ(style.openers[0].x, tree->GetClientArea().x0 + 2 + 5 - 4);
    EXPECT_TRUE(style.openers[0].open);
    EXPECT_EQ(style.openers[1].x, tree->GetClientArea().x0 + 2 + 14 + 5 - 4);
    EXPECT_FALSE(style.openers[1].open);

    // With the root hidden everything moves one level up: A goes from depth 2 to depth 1, its
    // opener takes the place the root's had, and A, now the first row, is current.
    Build("f", false);
    EXPECT_EQ(Rows(), (Names{"A", "B"}));
    EXPECT_EQ(tree->GetDepth(tree->GetRowItem(0)), 1);
    Paint();
    ASSERT_EQ(style.openers.size(), 1u);
    EXPECT_EQ(style.openers[0].x, tree->GetClientArea().x0 + 2 + 5 - 4);
    EXPECT_EQ(Current(), "A");
}

TEST_F(DirectoryTreeTest, ClosingForgetsTheChildrenAndReopeningReadsTheFolderAgain)
{
    fixture.Folder("f/A/A1/deep");
    fixture.Folder("f/B");
    Build("f");
    // This pointer stays good through the whole test: closing A deletes the nodes below it, not A
    // itself.
    DirectoryNode* a = tree->GetRowNode(RowOfName("A"));
    tree->ToggleOpen(a);
    Pump();
    EXPECT_EQ(Rows(), (Names{"(root)", "A", "A1", "B"}));
    EXPECT_EQ(events.opened, (std::vector<YTreeItem*>{a}));
    tree->SelectRow(RowOfName("A1"), true);
    EXPECT_EQ(Current(), "A1");
    // Made while A is open, so the children already read do not include it. It can appear only if
    // reopening reads the folder again.
    fixture.Folder("f/A/A2");
    tree->ToggleOpen(a);
    EXPECT_EQ(Current(), "A") << "the closed folder holding the current node becomes current";
    EXPECT_EQ(a->GetChildCount(), 0);
    // No children alone could also mean a folder that was read and found empty. The cleared scan
    // mark is what makes the next opening read the disk.
    EXPECT_FALSE(a->IsScanned());
    tree->ToggleOpen(a);
    EXPECT_EQ(Rows(), (Names{"(root)", "A", "A1", "A2", "B"})) << "a folder made meanwhile is listed";
    // A leaf does not toggle: no event.
    Pump();
    // The count is taken after pending events were delivered. Otherwise those of the earlier
    // toggles could arrive in the next Pump() and pass for an event from B.
    const size_t before = events.opened.size();
    tree->ToggleOpen(tree->GetRowNode(RowOfName("B")));
    Pump();
    EXPECT_EQ(events.opened.size(), before);
}

TEST_F(DirectoryTreeTest, OpeningALongFolderKeepsItsRowVisible)
{
    fixture.Folder("f/before");
    fixture.ManyFolders("f/long", 100);
    Build("f", true, YPoint{200, 100});
    const int32_t row = RowOfName("long");
    ASSERT_GE(row, 0);
    tree->SelectRow(row, false);
    tree->ToggleOpen(tree->GetRowNode(row));
    // The root, "before" and "long" make 3 rows, and the 100 children bring them to 103.
    EXPECT_EQ(tree->GetRowCount(), 103);
    // Pixel offset of the folder's row in the whole list. The two checks below hold its first and
    // last pixel inside the page that is scrolled into view.
    const int64_t top = int64_t(row) * tree->rowHeight;
    const int32_t position = tree->scrollBar->GetScrollPosition();
    EXPECT_LE(position, top);
    EXPECT_GE(position + tree->scrollBar->GetPageSize(), top + tree->rowHeight - 1);
    EXPECT_GT(position, 0) << "scrolled to show children below the folder";
    // Painting touches only the visible rows.
    Paint();
    // The whole rows that fit into a height of 100, plus one cut off at each edge. Rows of 14
    // pixels, for example, would allow 7 + 2 = 9 of the 103.
    EXPECT_LE(style.rowsPainted, 100 / tree->rowHeight + 2);
}

TEST_F(DirectoryTreeTest, KeysMoveWithinTheRowsAndSpaceOpensWithoutCheckBoxes)
{
    fixture.ManyFolders("f", 30);
    // Gives "folder 1" something to open; the other 29 folders are leaves.
    fixture.Folder("f/folder 1/inside");
    Build("f", true, YPoint{200, 100});
    const int32_t last = tree->GetRowCount() - 1;
    Key(vk::Up);
    EXPECT_EQ(tree->RowOf(tree->current), 0) << "Up on the first row does nothing";
    Key(vk::End);
    EXPECT_EQ(tree->RowOf(tree->current), last);
    Key(vk::Down);
    EXPECT_EQ(tree->RowOf(tree->current), last) << "Down on the last row does nothing";
    // Page Up first leaves the last row, so that Page Down has a way to go back.
    Key(vk::PageUp);
    Key(vk::PageDown);
    EXPECT_EQ(tree->RowOf(tree->current), last) << "Page Down on the last page goes to the last row";
    Key(vk::Home);
    EXPECT_EQ(tree->RowOf(tree->current), 0);
    Key(vk::Down);
    EXPECT_EQ(Current(), "folder 1");
    Key(vk::Space);
    // Row 0 is the root and row 1 "folder 1", so row 2 tells its state: "inside" when open, the
    // next sibling when closed. That sibling is "folder 2" and not "folder 10", because numbers in
    // names sort by value.
    EXPECT_EQ(Rows()[2], "inside") << "Space without check boxes opens";
    Key(vk::Space);
    EXPECT_EQ(Rows()[2], "folder 2");
    Key(vk::Enter);
    EXPECT_EQ(Rows()[2], "inside");
}

TEST_F(DirectoryTreeTest, ClicksOnOpenersRowsAndDoubleClicksOnLeaves)
{
    fixture.Folder("f/A/A1");
    fixture.Folder("f/B");
    Build("f");
    const int32_t b = RowOfName("B");
    PressAt(b, 2, MessageLeftDoubleClick);
    EXPECT_EQ(Current(), "B");
    EXPECT_EQ(Rows(), (Names{"(root)", "A", "B"})) << "a double click on a leaf only selects";
    Pump();
    EXPECT_TRUE(events.opened.empty());
    EXPECT_EQ(events.selections, 1);
    // Seven pixels left of the content is the middle of the 14 pixel opener column. A press there
    // opens A but leaves B current.
    PressAt(RowOfName("A"), -7);  // A's opener column
    EXPECT_EQ(Rows(), (Names{"(root)", "A", "A1", "B"}));
    EXPECT_EQ(Current(), "B");
    // On the content of a folder with children, a double click both selects it and toggles it,
    // here from open to closed.
    PressAt(RowOfName("A"), 20, MessageLeftDoubleClick);
    EXPECT_EQ(Current(), "A");
    EXPECT_EQ(Rows(), (Names{"(root)", "A", "B"}));
    StyleCursor* cursor = nullptr;
    const YRect rowA = tree->GetRowRect(RowOfName("A"));
    EXPECT_EQ(tree->GetCursorAt(YPoint{ColumnLeft(RowOfName("A")) - 7, rowA.y0 + 2}, cursor), StdCursor::Link);
    const YRect rowB = tree->GetRowRect(RowOfName("B"));
    // The same spot beside a leaf has no opener, so it must not show the link cursor.
    EXPECT_NE(tree->GetCursorAt(YPoint{ColumnLeft(RowOfName("B")) - 7, rowB.y0 + 2}, cursor), StdCursor::Link);
}

TEST_F(DirectoryTreeTest, PathsSelectAndFind)
{
    fixture.Folder("Music/Rock/Live");
    fixture.Folder("Music/Take 1");
    fixture.Folder("Music/take 1x");
    Build("Music");
    EXPECT_EQ(tree->GetRootPath(), fixture.Path("Music"));
    EXPECT_EQ(tree->GetPath(nullptr), fixture.Path("Music"));
    tree->SelectPath(YString("Rock/Live"), true);
    Pump();
    EXPECT_EQ(Current(), "Live");
    EXPECT_EQ(tree->GetPath(tree->GetCurrentNode()), fixture.Path("Music/Rock/Live"));
    // The path passes through Rock, yet the selection is reported once, for the final folder.
    EXPECT_EQ(events.selections, 1);
    tree->SelectPath(YString("Rock/Live"), true);
    Pump();
    EXPECT_EQ(events.selections, 1) << "selecting the current node again posts nothing";
    EXPECT_EQ(tree->FindNode(YString("Rock/Missing"), false), nullptr);
    // With true as the second argument the search settles for the deepest folder that exists; with
    // false the whole path must be there.
    EXPECT_EQ(tree->FindNode(YString("Rock/Missing"), true)->name.ToUTF8StdString(), "Rock");
    // No folder is spelled this way. The match ignores letter case and the leading zero of the
    // number, and must not fall on "take 1x".
    EXPECT_EQ(tree->FindNode(YString("take 01"), false)->name.ToUTF8StdString(), "Take 1");
    tree->SelectAbsolutePath(fixture.Path("Music/Rock"), false);
    EXPECT_EQ(Current(), "Rock");
    tree->SetRootPath(fixture.Path("Music/Rock"), {.notify = true, .showPath = true});
    EXPECT_EQ(tree->GetRootPath(), fixture.Path("Music/Rock"));
    EXPECT_EQ(Rows(), (Names{"(root)", "Live"}));
    EXPECT_EQ(Current(), "(root)");
    EXPECT_EQ(tree->GetItemPainter(tree->GetRoot(), 0).GetText(), fixture.Path("Music/Rock"));
    tree->SetRootPath(fixture.Path("Music"), {.notify = false, .showPath = false});
    EXPECT_EQ(tree->GetItemPainter(tree->GetRoot(), 0).GetText().ToUTF8StdString(), "Root");
}

TEST_F(DirectoryTreeTest, TheDriveListFindsPathsByTheirLongestEntry)
{
    browsertest::ScopedUserFolders user(fixture.Sys("home/u"));
    fixture.Folder("home/u/Documents/Letters");
    delete tree;
    // An empty root path gives the drive list. Build() cannot make this tree, as it puts the
    // fixture's folder before the path.
    tree = new YDirectoryTree(window.get(), YString("tree"), YString(), DirectoryScanOptions{});
    DirectoryNode* letters = tree->FindNode(fixture.Path("home/u/Documents/Letters"), false);
    ASSERT_NE(letters, nullptr);
    EXPECT_EQ(letters->level, 2);
    // Entries of the drive list carry a whole path as their name. Both "/" and the Documents entry
    // lead to this folder; the longer one wins, which puts Letters at level 2. For /etc only the
    // shorter entry fits.
    EXPECT_EQ(letters->GetParent()->name, fixture.Path("home/u/Documents"));
    EXPECT_EQ(tree->GetPath(letters), fixture.Path("home/u/Documents/Letters"));
    DirectoryNode* etc = tree->FindNode(YString("/etc"), false);
    ASSERT_NE(etc, nullptr);
    EXPECT_EQ(etc->GetParent()->name.ToUTF8StdString(), "/");
}

TEST_F(DirectoryTreeTest, LinksNamesAndManyFolders)
{
    fixture.Links("links");
    fixture.ByteFFFolder("links");
    Build("links");
    EXPECT_EQ(Rows(), (Names{"(root)", "a", browsertest::ByteFFName, "toOutside"}));
    // The loop opened level by level, 30 deep, then closed at the top.
    DirectoryNode* node = tree->GetRowNode(1);
    // Each pass opens the current "a" and steps into the "a" inside it, so node ends 30 levels
    // below row 1. Each opening adds three rows, since the loop leads back to the folder with the
    // same three entries: 4 + 90 = 94.
    for (int level = 0; level < 30; ++level) {
        tree->ToggleOpen(node);
        node = tree->FindChildByName(node, YString("a"));
        ASSERT_NE(node, nullptr) << level;
    }
    EXPECT_EQ(tree->GetRowCount(), 4 + 30 * 3);
    tree->SelectRow(tree->RowOf(node), false);
    tree->ToggleOpen(tree->GetRowNode(1));
    EXPECT_EQ(tree->GetRowCount(), 4);
    // Every level of the loop is called "a"; together with the row count of 4 this can only be the
    // top one, which took over the selection from the deleted node.
    EXPECT_EQ(Current(), "a");
    // The 0xFF folder is a row, selected by its path and opened.
    tree->SelectAbsolutePath(fixture.Path("links/" + browsertest::ByteFFName + "/inner"), true);
    std::string bytes;
    PathToSystem(tree->GetPath(tree->GetCurrentNode()), bytes);
    // Compared as bytes, because the path contains a name that is not UTF-8.
    EXPECT_EQ(bytes, fixture.Sys("links/" + browsertest::ByteFFName + "/inner"));

    fixture.ManyFolders("many", 10000);
    Build("many", false);
    EXPECT_EQ(tree->GetRowCount(), 10000);
    Key(vk::End);
    // Numeric order again: sorted as plain text, "folder 9999" would be last.
    EXPECT_EQ(Current(), "folder 10000");
    Paint();
    EXPECT_LE(style.rowsPainted, 150 / tree->rowHeight + 2);
}

TEST_F(DirectoryTreeTest, TheTypeNameMakesATreeOfTheDriveListWithSettings)
{
    BindStandardWindows();
    YElement node;
    controltree::LoadXml(node, "<directorytree showroot=\"0\" itemchecks=\"1\"/>");
    ControlCreator* creator = GetControlTypeRegistry().FindControlType(node);
    ASSERT_NE(creator, nullptr);
    creator->Create(*window, node, false);
    // The creator's result is not used; the new control is found as the window's last child. The
    // cast gives null if the type name made some other kind of control.
    auto* made = dynamic_cast<YDirectoryTree*>(window->GetChildren()[window->GetChildren().GetCount() - 1]);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->GetRootPath().IsEmpty());
    EXPECT_EQ(made->GetRoot()->scanFlags, DirectoryNode::LoadSettings);
    EXPECT_GE(made->itemHeight, 18);
    EXPECT_FALSE(made->ShowsRoot());
    EXPECT_TRUE(made->ShowsCheckBoxes());
}

// The tree asked for a hidden folder (a setting such as "~/.vst3") shows the hidden folders on
// the way to it, also after its parent is closed and opened again, and no other hidden folder;
// the drive list leaves out a standard folder that is not there.
TEST_F(DirectoryTreeTest, TheHiddenFoldersOnThePathInEffectAreShownAndNoOthers)
{
    browsertest::ScopedUserFolders user(fixture.Sys("home/u"));
    fixture.Folder("home/u/.vst3/Aurora");
    fixture.Folder("home/u/.cache/thumbnails");
    fixture.Folder("home/u/Music");
    std::filesystem::remove(fixture.Sys("home/u/Desktop"));
    // Lists the children in memory by the text a user sees. The display text goes first because a
    // drive list entry's name is a whole path.
    const auto children = [](DirectoryNode* node) {
        Names names;
        for (int32_t i = 0; i < node->GetChildCount(); ++i) {
            std::string bytes;
            PathToSystem(node->GetChild(i)->displayText.IsEmpty() ? node->GetChild(i)->name
                                                                  : node->GetChild(i)->displayText,
                         bytes);
            names.push_back(bytes);
        }
        return names;
    };

    Build("home/u");
    EXPECT_EQ(children(tree->GetRoot()), (Names{"Documents", "Downloads", "Music"}));
    tree->SelectAbsolutePath(fixture.Path("home/u/.vst3/Aurora"), false);
    EXPECT_EQ(Current(), "Aurora");
    EXPECT_EQ(tree->GetPath(tree->GetCurrentNode()), fixture.Path("home/u/.vst3/Aurora"));
    EXPECT_EQ(children(tree->GetRoot()), (Names{".vst3", "Documents", "Downloads", "Music"}));
    // The first toggle closes the root and forgets its children, the second reads them anew. The
    // hidden folder has to come back although closing has moved the selection up to the root.
    tree->ToggleOpen(tree->GetRoot());
    tree->ToggleOpen(tree->GetRoot());
    EXPECT_EQ(children(tree->GetRoot()), (Names{".vst3", "Documents", "Downloads", "Music"}));

    delete tree;
    tree = new YDirectoryTree(window.get(), YString("tree"), YString(), DirectoryScanOptions{});
    tree->SelectAbsolutePath(fixture.Path("home/u/.vst3"), false);
    EXPECT_EQ(Current(), ".vst3");
    Names top = children(tree->GetRoot());
    EXPECT_EQ(std::count(top.begin(), top.end(), "Desktop"), 0) << "a desktop that is not there is listed";
    // Shows that the list was filled at all; an empty one would pass the check for the missing
    // desktop too.
    EXPECT_EQ(std::count(top.begin(), top.end(), "Documents"), 1);
}
