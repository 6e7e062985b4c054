/*
 * Builds tree controls from XML inside a test window, feeds them presses, keys and wheel messages,
 * and compares the rows, current item, check states, recorded events, painted parts and saved
 * window state with what is expected. Build replaces the fixture's tree and lays it out; Send, Key
 * and PressAt then hand messages straight to its OnMessage. The tests read the rows and the
 * current item from the tree itself, but call Pump before they compare what TreeEvents has
 * recorded. Painting goes to a bitmap through TreeStyle, whose records Paint empties before each
 * pass.
 */
#include "controls/lists/YTreeControl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/RoutingTestHelpers.h"
#include "controls/lists/ListTestHelpers.h"
#include "controls/registry/ControlTreeTestHelpers.h"
#include "controls/standard/StandardControlsTestHelpers.h"
#include "controls/standard/YScrollBar.h"
#include "graphics/bitmaps/YBitmap.h"
#include "graphics/software/YDrawerToYBitmap.h"
#include "gui/VirtualKeys.h"
#include "text/YElement.h"

namespace {

// The font style that records the tree parts it is asked to paint.
class TreeStyle : public standardtest::FontStyle {
public:
    struct Row {
        YRect rect;
        ElementState state;
        bool current;
    };
    struct Expander {
        YRect rect;
        bool open;
    };
    // These vectors fill in paint order, so an index is a row's place among the painted rows and
    // not among all rows of a scrolled tree.
    std::vector<Row> rows;
    std::vector<int32_t> checks;
    std::vector<Expander> expanders;
    int32_t lines = 0;
    ItemPaint PaintListItem(YControl*, YDrawer&, const YRect& rect, ElementState state) override
    {
        rows.push_back(Row{rect, state, state.Has(ElementFlag::Current)});
        return {};
    }
    // Only the state is kept, one entry per box painted. A row without a check box leaves no gap,
    // so later entries move up by one against the rows.
    void PaintCheckIcon(YControl*, YDrawer&, int32_t state, const YRect&) override { checks.push_back(state); }
    void PaintTreeExpander(YControl*, YDrawer&, const YRect& rect, int32_t, int32_t, ElementState state) override
    {
        expanders.push_back(Expander{rect, state.Has(ElementFlag::Open)});
    }
    void PaintTreeLine(YControl*, YDrawer&, int32_t, int32_t, int32_t, int32_t) override { ++lines; }
};

struct TreeEvents : YEventReceiver {
    void OnSelection(ControlEventArgs&) { ++selections; }
    void OnCheck(TreeItemArgs& args) { checked.push_back(args.item); }
    void OnOpen(TreeItemArgs& args) { opened.push_back(args.item); }
    // Connects to the events of one tree object. Build makes a new tree, so a test that builds
    // again and wants events has to call this again.
    void Listen(YTreeControl& tree)
    {
        tree.selectionEvent.Connect(this, &TreeEvents::OnSelection);
        tree.checkEvent.Connect(this, &TreeEvents::OnCheck);
        tree.openEvent.Connect(this, &TreeEvents::OnOpen);
    }
    int32_t selections = 0;
    std::vector<YTreeItem*> checked;
    std::vector<YTreeItem*> opened;
};

// Rows with "showroot": Root, Synths, Pad, Lead, Effects (closed), Plain, Off.
constexpr const char* Presets = "<treecontrol checkboxes=\"1\"><item text=\"Root\">"
                                "<item text=\"Synths\"><item text=\"Pad\"/><item text=\"Lead\" check=\"2\"/></item>"
                                "<item text=\"Effects\" open=\"0\"><item text=\"Reverb\"/></item>"
                                "<item text=\"Plain\" hascheckbox=\"0\"/><item text=\"Off\" enabled=\"0\"/>"
                                "</item></treecontrol>";

class TreeControlTest : public standardtest::StandardControlTest {
protected:
    void SetUp() override
    {
        StandardControlTest::SetUp();
        treeStyle.font = &small;
        treeStyle.metrics[StyleMetric::DefaultTreeItemHeight] = 14;
        // The press cases rely on this size: offsets 0 to 8 from the row's column hit the box and
        // 9 is already past it.
        treeStyle.metrics[StyleMetric::TreeItemCheckBoxSize] = 8;
        window->SetWindowStyle(&treeStyle);
    }
    void TearDown() override
    {
        // The window holds the address of treeStyle, and members of this class are destroyed
        // before those of the base class, so the window has to go while the style still exists.
        window.reset();
        StandardControlTest::TearDown();
    }
    YElementTreeControl* Build(const char* xml, YPoint size = YPoint{200, 150})
    {
        // Deletes the tree of an earlier Build; on the first call the pointer is null and nothing
        // happens. A test that makes its own tree stores it in the same member so that it is
        // deleted here too.
        delete tree;
        YElement node;
        controltree::LoadXml(node, xml);
        auto* built = new YElementTreeControl(window.get(), YString("tree"));
        // Must be set before LayOut below, which updates the control through this member.
        tree = built;
        built->LoadProperties(node);
        built->SetSize(size);
        LayOut();
        return built;
    }
    void LayOut()
    {
        // Parent first, in the same order as a layout pass over a whole window; the tree's rows
        // are read only after its own update.
        window->UpdateVisualState();
        tree->UpdateVisualState();
    }
    int32_t Send(int32_t type, int32_t x = 0, int32_t y = 0, uint8_t keyState = 0, int32_t key = 0)
    {
        ControlMessage message = MakeControlMessage(window.get(), type, x, y, keyState, key);
        return tree->OnMessage(message);
    }
    int32_t Key(int32_t key) { return Send(MessageKeyDown, 0, 0, 0, key); }
    // A left press on a row at an x relative to the row's column L + d × 14.
    void PressAt(int32_t row, int32_t dx, int32_t type = MessageLeftDown)
    {
        // The vertical middle of the row is used, so dx alone decides which part of the row is
        // hit. The row number counts the rows as they are now, after earlier branches were opened
        // or closed.
        const YRect rect = tree->GetRowRect(row);
        Send(type, ColumnLeft(row) + dx, (rect.y0 + rect.y1) / 2, 0x01);
    }
    int32_t ColumnLeft(int32_t row)
    {
        // Depth 1 gives the client's left edge + 2 + 14 = 16, which leaves a column of 14 pixels
        // before the item for its open/close box. Negative offsets in PressAt reach that column.
        return tree->GetClientArea().x0 + 2 + tree->GetDepth(tree->GetRowItem(row)) * 14;
    }
    void Paint()
    {
        treeStyle.rows.clear();
        treeStyle.checks.clear();
        treeStyle.expanders.clear();
        treeStyle.lines = 0;
        // A tree without a size still gets a bitmap of at least 1 by 1.
        YBitmap target(tree->GetSize().x > 0 ? tree->GetSize().x : 1, tree->GetSize().y > 0 ? tree->GetSize().y : 1);
        YDrawerToYBitmap drawer(&target);
        tree->Paint(drawer);
    }
    std::vector<std::string> RowTexts()
    {
        std::vector<std::string> texts;
        // Goes through all rows of open branches, including those scrolled out of view; children
        // of closed branches have no row and are missing.
        for (int32_t i = 0; i < tree->GetRowCount(); ++i)
            texts.push_back(tree->GetRowItem(i)->GetText().ToUTF8StdString());
        return texts;
    }
    // The "(none)" text lets a comparison fail with a readable message when there is no current
    // item, instead of reading through a null pointer.
    std::string CurrentText() { return tree->current ? tree->current->GetText().ToUTF8StdString() : "(none)"; }
    // The same index names another item once a branch above it opens or closes: row 2 of Presets
    // is Pad, but Effects after Synths is closed.
    YTreeItem* Row(int32_t row) { return tree->GetRowItem(row); }

    TreeStyle treeStyle;
    YTreeControl* tree = nullptr;
};

using Texts = std::vector<std::string>;

using listtest::XmlText;

TEST_F(TreeControlTest, ANodeBuildsTheItemsAndTheRowsOfOpenBranches)
{
    Build(Presets);
    EXPECT_EQ(RowTexts(), (Texts{"Root", "Synths", "Pad", "Lead", "Effects", "Plain", "Off"}));
    EXPECT_EQ(CurrentText(), "Root");
    EXPECT_TRUE(tree->ShowsCheckBoxes());
    EXPECT_NE(tree->treeFlags & YTreeControl::OwnsItems, 0);
    EXPECT_EQ(Row(3)->GetCheckState(), 2);
    EXPECT_FALSE(Row(5)->HasCheck());
    EXPECT_FALSE(Row(6)->IsEnabled());
    // Pad lies two steps below Root: Root, Synths, Pad.
    EXPECT_EQ(Row(2)->level, 2);
    EXPECT_EQ(Row(2)->previousSibling, nullptr);
    EXPECT_EQ(Row(2)->nextSibling, Row(3));
    EXPECT_EQ(Row(3)->previousSibling, Row(2));
    // The style's 14 is a lower bound, so the tests multiply by rowHeight wherever the exact
    // height matters.
    EXPECT_GE(tree->rowHeight, 14);
    // The maximum is the last pixel of the content, not its height: seven rows of 14 pixels would
    // give 97.
    EXPECT_EQ(tree->scrollBar->GetMaximum(), 7 * tree->rowHeight - 1);

    Build("<treecontrol showroot=\"0\" open=\"0\">"
          "<item><item text=\"A\"><item text=\"A1\"/></item><item text=\"B\"/></item></treecontrol>");
    EXPECT_EQ(RowTexts(), (Texts{"A", "B"})) << "no root row; \"open\" 0 closes the top level";
    EXPECT_EQ(tree->GetDepth(Row(0)), 1) << "the root's children at the depth the root would have";

    Build("<treecontrol><item text=\"R\"><item text=\"A\" selected=\"1\"/><item text=\"B\" open=\"0\">"
          "<item text=\"B1\" selected=\"1\"/></item></item></treecontrol>");
    EXPECT_EQ(CurrentText(), "B1") << "the later of two selected items, its branch opened";
    EXPECT_EQ(RowTexts(), (Texts{"R", "A", "B", "B1"}));

    Build("<treecontrol/>");
    EXPECT_EQ(RowTexts(), (Texts{""})) << "an empty root of its own";
}

TEST_F(TreeControlTest, ThePressAreasOfACheckBoxAndAnOpenCloseColumn)
{
    struct Case {
        int32_t row;
        int32_t dx;  // from L + d × 14
        // Also the number of check events expected, since each case starts from a new tree in
        // which the pressed item is unchecked.
        int32_t expectedCheck;
        // Items without children have the open flag set as well, so false is expected only where
        // the press closes Synths.
        bool expectedOpen;  // of the row's item
        std::string current;
    } cases[] = {
        {2, 0, 1, true, "Root"},     // the check box's left end
        {2, 8, 1, true, "Root"},     // its right end: the interval includes both
        {2, 9, 0, true, "Pad"},      // past it: selects
        {1, -1, 0, false, "Root"},   // the open/close column of an item with children
        {1, -14, 0, false, "Root"},  // its left end
        {2, -7, 0, true, "Pad"},     // the column of an item without children selects
        {5, 0, 0, true, "Plain"},    // no check box there: selects
        {6, 2, 0, true, "Root"},     // a disabled item's check stays
    };
    for (const Case& c : cases) {
        Build(Presets);
        TreeEvents events;
        events.Listen(*tree);
        // Taken before the press, because the row index could name another item once a branch has
        // closed.
        YTreeItem* item = Row(c.row);
        PressAt(c.row, c.dx);
        Pump();
        EXPECT_EQ(item->GetCheckState(), c.expectedCheck) << c.row << " " << c.dx;
        EXPECT_EQ(item->IsOpen(), c.expectedOpen) << c.row << " " << c.dx;
        EXPECT_EQ(CurrentText(), c.current) << c.row << " " << c.dx;
        EXPECT_EQ(events.checked.size(), size_t(c.expectedCheck)) << c.row << " " << c.dx;
    }
}

TEST_F(TreeControlTest, ClosingOverTheCurrentItemMakesTheBranchCurrent)
{
    Build(Presets);
    TreeEvents events;
    events.Listen(*tree);
    // An offset of 20 is past the check box, so the press selects the row.
    PressAt(3, 20);  // "Lead"
    Pump();
    EXPECT_EQ(CurrentText(), "Lead");
    EXPECT_EQ(events.selections, 1);
    PressAt(1, -7);  // the open/close box of "Synths"
    Pump();
    // Lead loses its row when Synths closes, so the selection moves up to the closed branch. That
    // move counts as the second selection event.
    EXPECT_EQ(CurrentText(), "Synths");
    EXPECT_EQ(RowTexts(), (Texts{"Root", "Synths", "Effects", "Plain", "Off"}));
    EXPECT_EQ(events.opened, (std::vector<YTreeItem*>{Row(1)}));
    EXPECT_EQ(events.selections, 2);
    // A double click on a closed branch opens it.
    PressAt(2, 20, MessageLeftDoubleClick);
    Pump();
    EXPECT_EQ(CurrentText(), "Effects");
    // Row 2 was Effects by then, as Pad and Lead had no rows. The double click both selected it
    // and opened it, which adds Reverb.
    EXPECT_EQ(RowTexts(), (Texts{"Root", "Synths", "Effects", "Reverb", "Plain", "Off"}));
}

TEST_F(TreeControlTest, KeysMoveTheSelectionOpenAndCheck)
{
    // At 60 pixels the seven rows of at least 14 pixels do not fit, so End and the page keys have
    // something to scroll.
    Build(Presets, YPoint{200, 60});
    TreeEvents events;
    events.Listen(*tree);
    // The key is reported as handled even though there is no row above to move to.
    EXPECT_EQ(Key(vk::Up), 1);
    Pump();
    EXPECT_EQ(CurrentText(), "Root") << "Up on the first row";
    EXPECT_EQ(events.selections, 0);
    Key(vk::End);
    EXPECT_EQ(CurrentText(), "Off");
    const int32_t page = tree->scrollBar->GetPageSize();
    // The last scroll position is the maximum less one page, which puts the last row at the bottom
    // of the view.
    EXPECT_EQ(tree->scrollBar->GetScrollPosition(), 7 * tree->rowHeight - 1 - page) << "scrolled into view";
    Pump();
    // Reset after the pump, so that the selection made by End is not counted against the Down key
    // that follows.
    events.selections = 0;
    Key(vk::Down);
    Pump();
    EXPECT_EQ(CurrentText(), "Off") << "Down on the last row";
    EXPECT_EQ(events.selections, 0);
    Key(vk::Space);
    // A disabled item can be current, but Space does not change its check.
    EXPECT_EQ(Row(6)->GetCheckState(), 0) << "a disabled item's check box";
    Key(vk::Home);
    EXPECT_EQ(CurrentText(), "Root");
    EXPECT_EQ(tree->scrollBar->GetScrollPosition(), 0);
    Key(vk::PageDown);
    // A page moves by as many whole rows as fit in it, starting here from row 0: a page of 59
    // pixels over rows of 14 would lead to row 4.
    EXPECT_EQ(tree->RowOf(tree->current), page / tree->rowHeight);
    Key(vk::PageUp);
    EXPECT_EQ(CurrentText(), "Root");

    Key(vk::Down);
    Key(vk::Down);  // "Pad"
    Key(vk::Space);
    EXPECT_EQ(Row(2)->GetCheckState(), 1);
    Key(vk::Down);
    Key(vk::Space);
    EXPECT_EQ(Row(3)->GetCheckState(), 0) << "grayed becomes off";
    Key(vk::Down);  // "Effects"
    Key(vk::Enter);
    // Enter opened the closed branch, so Reverb now lies between Effects and Plain and two Down
    // keys are needed to reach Plain.
    EXPECT_EQ(RowTexts(), (Texts{"Root", "Synths", "Pad", "Lead", "Effects", "Reverb", "Plain", "Off"}));
    Key(vk::Down);
    Key(vk::Down);  // "Plain": no check box, Space opens and closes (nothing without children)
    Key(vk::Space);
    EXPECT_EQ(CurrentText(), "Plain");
    Key(vk::Up);
    Key(vk::Up);  // "Effects"
    Key(vk::Space);
    EXPECT_EQ(Row(4)->GetCheckState(), 1) << "with a check box, Space checks";
    EXPECT_EQ(Send(MessageKeyUp, 0, 0, 0, vk::Down), 1) << "swallowed";
    Pump();
    // One event each for Pad, Lead and Effects. The list is not cleared during the test, so this
    // also shows that Space on Off and on Plain raised none.
    EXPECT_EQ(events.checked.size(), 3u);
}

TEST_F(TreeControlTest, TheWindowStateKeepsThePathOpenBranchesAndChecks)
{
    Build(Presets);
    PressAt(1, -7);  // close "Synths"
    // With Synths closed, Effects has moved from row 4 to row 2, and once it is open Reverb
    // becomes row 3.
    PressAt(2, -7);  // open "Effects"
    PressAt(3, 20);  // select "Reverb"
    ASSERT_EQ(CurrentText(), "Reverb");
    YElement state(YString("tree"));
    state.SetAttribute(YKey("stale"), YVariant(int32_t(1)));
    EXPECT_TRUE(tree->SaveWindowState(state));
    EXPECT_FALSE(state.HasAttribute(YKey("stale"))) << "the element is cleared first";
    YElement* selected = state.FindSubItem(YString("selected"));
    ASSERT_NE(selected, nullptr);
    std::vector<std::string> path;
    // The path is a flat run of siblings, one element per step down from the root, and not a
    // nested chain.
    for (YElement* step = selected->firstChild; step; step = step->nextSibling)
        path.push_back(step->GetAttributeText(YKey("id")).ToUTF8StdString());
    EXPECT_EQ(path, (Texts{"Effects", "Reverb"})) << "the root's own text is not part of the path";

    // A fresh tree takes the state: Synths closed with Lead's grayed check stored as 1.
    Build(Presets);
    tree->LoadWindowState(state);
    EXPECT_EQ(CurrentText(), "Reverb");
    EXPECT_EQ(RowTexts(), (Texts{"Root", "Synths", "Effects", "Reverb", "Plain", "Off"}));
    // Lead has no row while Synths is closed, so it is looked up through the items. The lower-case
    // "synths" finds Synths, as the lookup ignores case.
    YTreeItem* lead = tree->FindChildByText(tree->FindChildByText(tree->root, YString("synths")), YString("Lead"));
    ASSERT_NE(lead, nullptr);
    EXPECT_EQ(lead->GetCheckState(), 1) << "a grayed check is saved as checked";

    YElement again(YString("tree"));
    tree->SaveWindowState(again);
    // The two saves can be equal although the grayed check was lost on the way, because the first
    // save had already written it as 1.
    EXPECT_EQ(XmlText(again), XmlText(state)) << "save, load, save gives the same element";
    EXPECT_NE(XmlText(state).find("<item check=\"1\" open=\"1\" id=\"Lead\"/>"), std::string::npos) << XmlText(state);
}

TEST_F(TreeControlTest, ABrokenSavedPathSelectsTheDeepestMatch)
{
    // Each path is followed one step at a time and ends at the first id without a match. In the
    // first case "Gone" ends it at Synths, so Pad is not reached although it is a child of Synths;
    // in the third the first step already fails and Synths is not tried.
    struct Case {
        const char* path;
        std::string current;
    } cases[] = {
        {"<item id=\"SYNTHS\"/><item id=\"Gone\"/><item id=\"Pad\"/>", "Synths"},
        {"<item id=\"Synths\"/><item id=\"lead\"/>", "Lead"},
        {"<item id=\"Nothing\"/><item id=\"Synths\"/>", "Root"},
        {"", "Root"},
    };
    for (const Case& c : cases) {
        Build(Presets);
        YElement state;
        controltree::LoadXml(state,
                             (std::string("<tree open=\"1\"><selected>") + c.path + "</selected></tree>").c_str());
        tree->LoadWindowState(state);
        EXPECT_EQ(CurrentText(), c.current) << c.path;
    }
}

TEST_F(TreeControlTest, ItemsWithoutANameKeepNoStateAndEndTheSavedPath)
{
    // Rows: Root, X, (unnamed) open, its X, B.
    constexpr const char* unnamed = "<treecontrol><item text=\"Root\"><item text=\"X\"/>"
                                    "<item><item text=\"X\"/></item><item text=\"B\"/></item></treecontrol>";
    Build(unnamed);
    ASSERT_EQ(RowTexts(), (Texts{"Root", "X", "", "X", "B"}));

    // An empty id names no item: neither the selection nor the open flags reach the unnamed one.
    YElement state;
    controltree::LoadXml(state, "<tree open=\"1\"><selected><item id=\"\"/><item id=\"X\"/></selected>"
                                "<item/><item id=\"\" open=\"1\"/></tree>");
    tree->LoadWindowState(state);
    EXPECT_EQ(CurrentText(), "Root");
    // Loading clears the open flags, and no stored element can set that of the unnamed item again,
    // so its X no longer has a row.
    EXPECT_EQ(RowTexts(), (Texts{"Root", "X", "", "B"}));
    YElement saved(YString("tree"));
    tree->SaveWindowState(saved);
    tree->LoadWindowState(saved);
    YElement again(YString("tree"));
    tree->SaveWindowState(again);
    EXPECT_EQ(XmlText(again), XmlText(saved)) << "save, load, save gives the same element";

    // The X under the unnamed item: a path of "X" alone would select the other X.
    Build(unnamed);
    tree->SelectRow(3, true);
    YElement deep(YString("tree"));
    tree->SaveWindowState(deep);
    // A path with an unnamed step could not be followed back to its item, so no selection is
    // written at all.
    EXPECT_EQ(deep.FindSubItem(YString("selected")), nullptr) << XmlText(deep);
    Build(unnamed);
    // B is made current first, so that ending on row 0 shows a change made by the load and not the
    // state the tree was built with.
    tree->SelectRow(4, true);
    tree->LoadWindowState(deep);
    EXPECT_EQ(tree->RowOf(tree->current), 0) << "no stored selection: the first row";
}

TEST_F(TreeControlTest, AHiddenRootStaysOpenUnderAStateThatDoesNotNameIt)
{
    Build("<treecontrol showroot=\"0\"><item><item text=\"A\"><item text=\"A1\"/></item><item text=\"B\"/>"
          "</item></treecontrol>");
    YElement state(YString("tree"));  // an empty state: every open flag cleared
    tree->LoadWindowState(state);
    // A hidden root has no row and so no box to open it with; were it closed by the load, no row
    // would be left. A itself is closed, which is why A1 is missing.
    EXPECT_EQ(RowTexts(), (Texts{"A", "B"}));
    EXPECT_EQ(CurrentText(), "A");
}

TEST_F(TreeControlTest, RowsWithoutARowHeightPaintAndHitNothing)
{
    // Before the first rebuild, and with a style whose tree metrics are 0 and items measuring 0.
    auto* early = new YTreeControl(window.get(), YString("early"));
    // Stored in the fixture so that Paint and Send use this tree and the next Build deletes it.
    tree = early;
    // After Clear there is a root again, to which children can be added at once.
    early->Clear();
    early->root->AddChild()->painter.SetText(YString("A"));
    early->SetSize(YPoint{100, 100});
    Paint();
    EXPECT_TRUE(treeStyle.rows.empty());
    Send(MessageLeftDown, 10, 10, 0x01);
    EXPECT_EQ(early->RowAt(YPoint{10, 10}), -1);
    early->ScrollItemIntoView(early->root->children[0]);
    // Without rows there is no position to scroll to yet, so the item is remembered.
    EXPECT_EQ(early->pendingItem, early->root->children[0]);

    treeStyle.metrics[StyleMetric::DefaultTreeItemHeight] = 0;
    Build(Presets);
    // The height is set to 0 after the build and Actualise works out the rows anew, which is what
    // brings rowHeight to 0.
    tree->itemHeight = 0;
    tree->Actualise();
    EXPECT_EQ(tree->rowHeight, 0);
    Paint();
    EXPECT_TRUE(treeStyle.rows.empty());
    // A page cannot be turned into a number of rows when their height is 0, so this key only has
    // to return. End needs no height, and the press after it must not take the selection away from
    // Off.
    Key(vk::PageDown);
    Key(vk::End);
    PressAt(1, 0);
    EXPECT_EQ(CurrentText(), "Off") << "End still moves; no page, no row hit";
}

TEST_F(TreeControlTest, PaintingDrawsTheVisibleRowsWithLinesBoxesAndChecks)
{
    Build(Presets);
    Paint();
    ASSERT_EQ(treeStyle.rows.size(), 7u);
    EXPECT_TRUE(treeStyle.rows[0].current);
    EXPECT_TRUE(treeStyle.rows[0].state.Has(ElementFlag::Selected));
    EXPECT_FALSE(treeStyle.rows[6].state.Has(ElementFlag::Enabled));
    // Six entries for seven rows; the 2 at index 3 is Lead's grayed check.
    EXPECT_EQ(treeStyle.checks, (std::vector<int32_t>{0, 0, 0, 2, 0, 0})) << "every row but Plain";
    ASSERT_EQ(treeStyle.expanders.size(), 3u);  // Root, Synths, Effects
    EXPECT_TRUE(treeStyle.expanders[1].open);
    EXPECT_FALSE(treeStyle.expanders[2].open);
    const YRect box = treeStyle.expanders[1].rect;
    // Both edges belong to the rectangle, hence the + 1 for its width.
    EXPECT_EQ(box.x1 - box.x0 + 1, 9);
    // The line runs 5 pixels into the column of 14 before the item, so a box 9 wide reaches 4
    // pixels to each side of it.
    EXPECT_EQ((box.x0 + box.x1) / 2, ColumnLeft(1) - 14 + 5) << "centred on the vertical line";
    EXPECT_GT(treeStyle.lines, 14);

    // A short tree scrolled to the end paints from the first visible row.
    Build(Presets, YPoint{200, 3 * 14});
    Key(vk::End);
    Paint();
    // In 42 pixels three rows of 14 fit, and a scrolled view can show parts of rows at both ends,
    // which allows for a fourth.
    EXPECT_LE(treeStyle.rows.size(), 4u);
    EXPECT_EQ(treeStyle.rows.back().current, true);
}

TEST_F(TreeControlTest, PressOpensPathClosesTheOtherBranches)
{
    Build("<treecontrol showroot=\"0\"><item><item text=\"A\"><item text=\"A1\"/></item>"
          "<item text=\"B\"><item text=\"B1\"/></item></item></treecontrol>");
    // Set after the build, so both branches are still open until the first press.
    tree->treeFlags |= YTreeControl::PressOpensPath;
    EXPECT_EQ(RowTexts(), (Texts{"A", "A1", "B", "B1"}));
    PressAt(2, 20);  // "B"
    EXPECT_EQ(CurrentText(), "B");
    // Pressing B closes A, which is not on the path to B, while B stays open.
    EXPECT_EQ(RowTexts(), (Texts{"A", "B", "B1"}));
}

TEST_F(TreeControlTest, HelpAndCursor)
{
    Build(Presets);
    YElement help(YString("help"));
    tree->BuildHelpText(help);
    EXPECT_EQ(help.GetAttributeText(YKey("controlname")), YString("Tree-control"));
    EXPECT_EQ(help.CountDescendants(YString("controlitem")), 5);
    StyleCursor* cursor = nullptr;
    const YRect row = tree->GetRowRect(2);
    const int32_t y = (row.y0 + row.y1) / 2;
    EXPECT_EQ(tree->GetCursorAt(YPoint{ColumnLeft(2) + 1, y}, cursor), StdCursor::Link) << "over a check box";
    // One pixel below the row's top edge, to show that the column counts there too and not just in
    // the middle of the row.
    EXPECT_EQ(tree->GetCursorAt(YPoint{ColumnLeft(1) - 3, tree->GetRowRect(1).y0 + 1}, cursor), StdCursor::Link);
    EXPECT_NE(tree->GetCursorAt(YPoint{ColumnLeft(2) - 3, y}, cursor), StdCursor::Link) << "no children there";
}

TEST_F(TreeControlTest, TheWheelScrollsAndADeepTreeLoadsPaintsAndSaves)
{
    Build(Presets, YPoint{200, 3 * 14});
    ASSERT_GT(tree->scrollBar->GetMaximum(), tree->scrollBar->GetPageSize());
    ControlMessage wheel = MakeControlMessage(window.get(), MessageWheel, 10, 10);
    // A negative delta scrolls towards the end.
    wheel.wheelDelta = -120;
    tree->OnMessage(wheel);
    EXPECT_GT(tree->scrollBar->GetScrollPosition(), 0);
    EXPECT_EQ(CurrentText(), "Root") << "the wheel scrolls without selecting";

    // 1000 levels, as deep as the element readers let a file go.
    std::string xml = "<treecontrol checkboxes=\"1\">";
    for (int32_t i = 0; i < 1000; ++i)
        xml += "<item text=\"L" + std::to_string(i) + "\" check=\"7\">";
    for (int32_t i = 0; i < 1000; ++i)
        xml += "</item>";
    xml += "</treecontrol>";
    Build(xml.c_str());
    EXPECT_EQ(tree->GetRowCount(), 1000);
    // Of the 7 in the XML only the low two bits are kept: 7 & 3 = 3.
    EXPECT_EQ(Row(999)->GetCheckState(), 3) << "two bits of the check";
    Key(vk::End);
    Paint();
    EXPECT_FALSE(treeStyle.rows.empty());
    YElement state(YString("tree"));
    EXPECT_TRUE(tree->SaveWindowState(state));
    tree->LoadWindowState(state);
    // The saved path has 999 steps, L1 to L999, since the root is left out, and loading follows
    // them all.
    EXPECT_EQ(CurrentText(), "L999");
}

TEST_F(TreeControlTest, AnOwningTreeDestroysItsItemsAndTheirObjects)
{
    int32_t deleted = 0;
    Build(Presets);
    // The counter goes up when the object is destroyed, so it shows whether the item took its
    // object along.
    Row(2)->userObject = ListItemValue::Owning(new listtest::CountedObject(deleted));
    tree->Clear();
    EXPECT_EQ(deleted, 1);
    tree->root->AddChild()->userObject = ListItemValue::Owning(new listtest::CountedObject(deleted));
    delete tree;
    // Build deletes whatever this member holds, so it must not keep the address of a deleted tree.
    tree = nullptr;
    EXPECT_EQ(deleted, 2);
}

TEST(TreeControlType, TheTreeNodeBuildsAnElementTree)
{
    // Declared before the window so that it is in place when the XML is read and is destroyed
    // after it; the same goes for the style.
    controltree::TestRegistry registry;
    TestStyle style;
    auto window = controltree::BuildWindow("<w><vertical><treecontrol id=\"t\" showroot=\"0\">"
                                           "<item><item text=\"A\"/><item text=\"B\"/></item></treecontrol>"
                                           "</vertical></w>",
                                           style);
    auto* tree = dynamic_cast<YElementTreeControl*>(window->FindById(YString("t")));
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->GetOwnerLayout(), window->GetLayouts()[0]);
    // The single outer item becomes the tree's root, so A and B are its children. With the root
    // hidden they are also the only two rows.
    EXPECT_EQ(tree->root->children.GetCount(), 2);
    controltree::LayOut(*window, 300, 200);
    EXPECT_EQ(tree->GetRowCount(), 2);
}

}  // namespace
