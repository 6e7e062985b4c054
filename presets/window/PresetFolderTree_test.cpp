// The Presets window's folder tree over preset trees written as XML: the nodes and their order,
// the hidden Randomizer folders, the keys and presses of the tree on its nodes, and the window
// state kept by folder names.
#include "presets/window/PresetFolderTree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/RoutingTestHelpers.h"
#include "controls/standard/StandardControlsTestHelpers.h"
#include "core/YException.h"
#include "gui/GuiSettings.h"
#include "gui/VirtualKeys.h"
#include "presets/PresetTestHelpers.h"
#include "presets/window/PresetWindowTestHelpers.h"
#include "text/YElement.h"

namespace {

using Names = std::vector<std::string>;

using presetwindowtest::ScopedSecretFeatures;

// Folder names of a node's subtree: name[children], comma-separated.
std::string Shape(const PresetFolderNode& node)
{
    // A node without children gets no brackets, and the comma is put before each child after the
    // first, so A holding Deep, followed by c, gives "A[Deep],c".
    std::string out;
    for (int32_t i = 0; i < node.GetChildCount(); ++i) {
        const PresetFolderNode* child = node.GetChild(i);
        if (!out.empty())
            out += ',';
        out += child->name.ToUTF8StdString();
        if (child->GetChildCount() > 0)
            out += "[" + Shape(*child) + "]";
    }
    return out;
}

// Each test gets a window holding one tree view, and may call Build several times. Every Build
// replaces the root and so deletes the nodes of the one before; node pointers taken earlier must
// not be used after it.
class PresetFolderTreeTest : public standardtest::StandardControlTest {
protected:
    void SetUp() override
    {
        StandardControlTest::SetUp();
        fontStyle.metrics[StyleMetric::DefaultTreeItemHeight] = 14;
        view = new YPresetFolderTreeView(window.get(), YString("tree"));
        // The height is 5 * 16 + 4 = 84, which makes the five visible rows that the paging cases
        // count on.
        view->SetSize(YPoint{200, 5 * 16 + 4});
    }
    void TearDown() override
    {
        // The window goes first, while the base fixture is still set up. The view pointer must not
        // be used after this.
        window.reset();
        StandardControlTest::TearDown();
    }
    // A new root built from the XML tree, installed and laid out.
    void Build(const char* xml)
    {
        // This replaces the elements while the previous root is still installed. Its nodes keep
        // pointers to the old elements until SetRoot deletes them, so nothing in between may
        // follow those pointers.
        presettest::FromXml(tree, xml);
        auto* root = new PresetFolderNode;
        root->BuildChildren(tree);
        view->SetRoot(root);
        window->UpdateVisualState();
        view->UpdateVisualState();
    }
    Names Rows()
    {
        Names names;
        // The root has an empty name and is told apart by its missing parent, hence the "(root)"
        // label.
        for (int32_t i = 0; i < view->GetRowCount(); ++i)
            names.push_back(view->GetRowNode(i)->IsRoot() ? "(root)" : view->GetRowNode(i)->name.ToUTF8StdString());
        return names;
    }
    std::string Selected()
    {
        PresetFolderNode* node = view->GetSelectedNode();
        return node == nullptr ? "(none)" : node->IsRoot() ? "(root)" : node->name.ToUTF8StdString();
    }
    // Walks down from the root by exact, case-sensitive names, so "b/b2" finds b and then its
    // child b2. A missing step records a test failure and returns the last node found instead of
    // null, so callers can use the result directly. It needs an installed root.
    PresetFolderNode* Node(const char* path)
    {
        PresetFolderNode* node = view->GetRoot();
        for (const std::string& name : Split(path)) {
            PresetFolderNode* next = nullptr;
            for (int32_t i = 0; i < node->GetChildCount() && next == nullptr; ++i)
                if (node->GetChild(i)->name.ToUTF8StdString() == name)
                    next = node->GetChild(i);
            EXPECT_NE(next, nullptr) << name;
            if (next == nullptr)
                return node;
            node = next;
        }
        return node;
    }
    // For "A/Deep" the first slash is at 1, which gives "A" and moves start to 2. No further slash
    // is found, so end is 6, "Deep" is added, and start becomes 7, past the size, which ends the
    // loop. Empty parts are dropped, so an empty path gives no names and Node returns the root.
    static std::vector<std::string> Split(const std::string& path)
    {
        std::vector<std::string> parts;
        size_t start = 0;
        while (start <= path.size()) {
            const size_t slash = path.find('/', start);
            const size_t end = slash == std::string::npos ? path.size() : slash;
            if (end > start)
                parts.push_back(path.substr(start, end - start));
            start = end + 1;
        }
        return parts;
    }
    int32_t Key(int32_t key)
    {
        ControlMessage message = MakeControlMessage(window.get(), MessageKeyDown, 0, 0, 0, key);
        return view->OnMessage(message);
    }
    void PressRow(int32_t row)
    {
        // The point is derived from the view's own row rectangle, so the row height is not
        // repeated here. The row list must be up to date for the index to mean the expected
        // folder.
        const YRect rect = view->GetRowRect(row);
        ControlMessage message =
            MakeControlMessage(window.get(), MessageLeftDown, rect.x1 - 4, (rect.y0 + rect.y1) / 2, 0x01);
        view->OnMessage(message);
    }

    // The nodes point into this tree. As a member it lives until after TearDown has destroyed the
    // window.
    YElement tree;
    YPresetFolderTreeView* view = nullptr;
};

// Six folders and the root make seven rows. The presets, one beside the folders and one inside A,
// must not become nodes.
constexpr const char* Library = "<p><preset name='x'/>"
                                "<Directory Name='b'><Directory Name='b2'/><Directory Name='B1'/></Directory>"
                                "<Directory Name='A'><preset name='y'/><Directory Name='Deep'/></Directory>"
                                "<Directory Name='c'/></p>";

TEST_F(PresetFolderTreeTest, FoldersAreNodesSortedByNameIgnoringCaseInStableOrder)
{
    Build(Library);
    PresetFolderNode* root = view->GetRoot();
    EXPECT_EQ(Shape(*root), "A[Deep],b[B1,b2],c") << "'b', 'A', 'c' in element order are shown as A, b, c";
    EXPECT_EQ(root->folder, &tree);
    EXPECT_TRUE(root->name.IsEmpty());
    // Rows run depth first, each folder followed by its children, so A is row 1, Deep 2, b 3 and c
    // 6.
    EXPECT_EQ(Rows(), (Names{"(root)", "A", "Deep", "b", "B1", "b2", "c"})) << "new nodes are open";
    EXPECT_EQ(Selected(), "(root)");

    PresetFolderNode* a = Node("A");
    PresetFolderNode* b = Node("b");
    PresetFolderNode* c = Node("c");
    EXPECT_EQ(a->previousSibling, nullptr);
    EXPECT_EQ(a->nextSibling, b);
    EXPECT_EQ(b->nextSibling, c);
    EXPECT_EQ(c->previousSibling, b);
    EXPECT_EQ(c->nextSibling, nullptr);
    // Levels count from 0 at the root: b is at 1 and b2 at 2.
    EXPECT_EQ(Node("b/b2")->level, 2);
    EXPECT_EQ(a->flags, 0x34) << "a check box, open, enabled, check state 0";
    EXPECT_EQ(Node("b/B1")->folder->GetAttributeText(YKey("Name")).ToUTF8StdString(), "B1");

    EXPECT_EQ(root->FindByElement(Node("A/Deep")->folder), Node("A/Deep"));
    EXPECT_EQ(root->FindByElement(&tree), root);
    EXPECT_EQ(root->FindByElement(tree.firstChild), nullptr) << "a preset is no folder";

    // Equal names keep their element order.
    Build("<p><Directory Name='same'><preset name='1'/></Directory><Directory Name='SAME'/>"
          "<Directory Name='Same'/></p>");
    EXPECT_EQ(Shape(*view->GetRoot()), "same,SAME,Same");
    // The element pointer proves which folder came first, independent of the spelling of its name.
    EXPECT_EQ(view->GetRoot()->GetChild(0)->folder, tree.firstChild);
}

TEST_F(PresetFolderTreeTest, AFolderWithoutNameStopsTheBuildWithTheMissingAttributeError)
{
    // The second folder throws when its name is read, before its children are visited, so "inner"
    // gets no node.
    presettest::FromXml(tree, "<p><Directory Name='ok'/><Directory><Directory Name='inner'/></Directory></p>");
    PresetFolderNode root;
    EXPECT_THROW(root.BuildChildren(tree), YException);
    EXPECT_EQ(Shape(root), "ok") << "the nodes made before the failure stay, to be deleted with the root";
}

TEST_F(PresetFolderTreeTest, RandomizerFoldersAtAnyDepthShowOnlyWithSecretFeatures)
{
    // The names are compared whole, so "Randomizer X" is an ordinary folder and stays visible in
    // both cases. The lower-case "randomizer multi" one level down covers both the case rule and
    // the depth.
    constexpr const char* xml = "<p><Directory Name='Randomizer'><Directory Name='r1'/></Directory>"
                                "<Directory Name='Keys'><Directory Name='randomizer multi'>"
                                "<Directory Name='inside'/></Directory><Directory Name='Soft'/></Directory>"
                                "<Directory Name='Randomizer X'/></p>";
    {
        // The setting is read while the nodes are built, so Build has to run inside this scope.
        // Changing the setting later does not alter nodes that already exist.
        ScopedSecretFeatures off(false);
        Build(xml);
        EXPECT_EQ(Shape(*view->GetRoot()), "Keys[Soft],Randomizer X");
    }
    {
        ScopedSecretFeatures on(true);
        Build(xml);
        EXPECT_EQ(Shape(*view->GetRoot()), "Keys[randomizer multi[inside],Soft],Randomizer[r1],Randomizer X");
    }
}

TEST_F(PresetFolderTreeTest, RemovingAChildRelinksItsSiblingsAndDeletesItUnlessKept)
{
    Build(Library);
    PresetFolderNode* root = view->GetRoot();
    view->SetRoot(root);  // the same root changes nothing
    ASSERT_EQ(view->GetRoot(), root);
    view->DeleteRoot();
    EXPECT_EQ(view->GetRoot(), nullptr);
    EXPECT_EQ(view->GetSelectedNode(), nullptr);
    EXPECT_EQ(view->GetRowCount(), 0);

    PresetFolderNode owner;
    // DeleteRoot removed the view's nodes but not the elements, so a second set of nodes can be
    // built from the same tree.
    owner.BuildChildren(tree);
    PresetFolderNode* a = owner.GetChild(0);
    PresetFolderNode* b = owner.GetChild(1);
    PresetFolderNode* c = owner.GetChild(2);
    owner.RemoveChildAt(1, RemovedChild::Detach, ChildStorage::Shrink);
    ASSERT_EQ(owner.GetChildCount(), 2);
    EXPECT_EQ(a->nextSibling, c);
    EXPECT_EQ(c->previousSibling, a);
    EXPECT_EQ(b->parent, nullptr);
    EXPECT_EQ(b->nextSibling, nullptr);
    EXPECT_EQ(Shape(*b), "B1,b2") << "a kept child keeps its own children";
    // Once detached, b no longer belongs to owner, so the test has to delete it.
    delete b;
    // Indexes outside the list, here 5 and -1 with two children left, change nothing.
    owner.RemoveChildAt(5, RemovedChild::Delete, ChildStorage::Shrink);
    owner.RemoveChildAt(-1, RemovedChild::Delete, ChildStorage::Shrink);
    EXPECT_EQ(owner.GetChildCount(), 2);
    // This deletes A, so the pointer a must not be used from here on.
    owner.RemoveChildAt(0, RemovedChild::Delete, ChildStorage::Keep);
    EXPECT_EQ(Shape(owner), "c");
    owner.DeleteChildren();
    EXPECT_EQ(owner.GetChildCount(), 0);
}

TEST_F(PresetFolderTreeTest, KeysAtTheEndsAndClosingAroundTheSelection)
{
    Build(Library);  // 7 rows, 5 visible
    // A page is five rows: PageDown from 0 lands on 5 and PageUp from 6 on 1. At either end the
    // move stops at the last or first row.
    struct Case {
        int32_t start;
        int32_t key;
        int32_t expectedRow;
    } cases[] = {
        {6, vk::PageDown, 6}, {6, vk::Down, 6}, {0, vk::Up, 0},  {0, vk::PageDown, 5},
        {6, vk::PageUp, 1},   {3, vk::Home, 0}, {2, vk::End, 6}, {2, vk::Down, 3},
    };
    for (const Case& c : cases) {
        // Each case selects its own start row, so it does not depend on where the previous key
        // left the selection.
        view->SelectRow(c.start, false);
        // The key counts as handled even when the selection is already at the end and stays there.
        EXPECT_EQ(Key(c.key), 1);
        EXPECT_EQ(view->RowOf(view->current), c.expectedRow) << "from " << c.start << " key " << c.key;
    }

    view->SelectNode(Node("b/b2"));
    // Closing b takes the rows of B1 and b2 away, and the selected b2 with them, leaving five of
    // the seven rows.
    view->ToggleOpen(Node("b"));
    EXPECT_EQ(Selected(), "b") << "closing a folder that holds the selection selects the folder";
    EXPECT_EQ(Rows(), (Names{"(root)", "A", "Deep", "b", "c"}));
}

TEST_F(PresetFolderTreeTest, AutoOpenClosesTheOtherTopLevelFoldersAndOpensThePathOfAPress)
{
    Build("<p><Directory Name='One'><Directory Name='Inner'><Directory Name='Deepest'/></Directory></Directory>"
          "<Directory Name='Two'><Directory Name='Sub'/></Directory></p>");
    view->SetAutoOpen(true);
    ASSERT_TRUE(view->IsAutoOpen());
    Node("One/Inner")->SetOpen(false);
    // SetOpen changes the node; the row list follows when it is rebuilt here. Row 2 is then Inner,
    // the row pressed below.
    view->Actualise();
    ASSERT_EQ(Rows(), (Names{"(root)", "One", "Inner", "Two", "Sub"}));
    PressRow(2);
    EXPECT_EQ(Selected(), "Inner");
    EXPECT_EQ(Rows(), (Names{"(root)", "One", "Inner", "Deepest", "Two"})) << "Two closed, Inner opened";
}

TEST_F(PresetFolderTreeTest, TheStateKeepsFolderNamesAndComesBackInANewTree)
{
    Build(Library);
    Node("b")->SetOpen(false);
    view->Actualise();
    view->SelectNode(Node("A/Deep"));
    // A caption with counts must not reach the state: the names do.
    Node("A")->painter.SetText(YString("A (3)"));
    YElement state(YString("tree"));
    view->SaveWindowState(state);
    YElement* selected = state.FindSubItem(YString("selected"));
    ASSERT_NE(selected, nullptr);
    // The path is stored as one element per level, from the top folder to the selected one. The
    // root is not part of it, so the first id is "A".
    EXPECT_EQ(presettest::Attribute(*selected->firstChild, "id"), "A");
    EXPECT_EQ(presettest::Attribute(*selected->lastChild, "id"), "Deep");

    // Another tree of the same folders, all open, selection on the root: the state gives back
    // the closed "b" and the selection; ids are matched ignoring case.
    Build("<p><Directory Name='B'><Directory Name='b2'/></Directory><Directory Name='a'>"
          "<Directory Name='DEEP'/></Directory><Directory Name='c'/></p>");
    // A fresh tree starts with the root selected and its folders open, so what differs after
    // loading must come from the state.
    ASSERT_EQ(Selected(), "(root)");
    view->LoadWindowState(state);
    EXPECT_EQ(Selected(), "DEEP");
    // The closed "b" was matched to "B", which is why b2 has no row.
    EXPECT_EQ(Rows(), (Names{"(root)", "a", "DEEP", "B", "c"}));
    YElement again(YString("tree"));
    view->SaveWindowState(again);
    // Saving writes the names of the present tree, not the ids that were loaded, so "Deep" has
    // become "DEEP".
    EXPECT_EQ(presettest::Attribute(*again.FindSubItem(YString("selected"))->lastChild, "id"), "DEEP");

    // Folders whose names differ only in case keep their own states.
    Build("<p><Directory Name='Keys'><Directory Name='k1'/></Directory><Directory Name='keys'>"
          "<Directory Name='k2'/></Directory></p>");
    // The two folders are told apart by exact name. Matching by case-insensitive name alone could
    // give the closed state of "Keys" to "keys" and hide k2.
    Node("Keys")->SetOpen(false);
    view->Actualise();
    view->SelectNode(Node("keys/k2"));
    YElement twins(YString("tree"));
    view->SaveWindowState(twins);
    Build("<p><Directory Name='Keys'><Directory Name='k1'/></Directory><Directory Name='keys'>"
          "<Directory Name='k2'/></Directory></p>");
    view->LoadWindowState(twins);
    EXPECT_EQ(Rows(), (Names{"(root)", "Keys", "keys", "k2"}));
    EXPECT_EQ(Selected(), "k2");

    // A stored path whose second id is gone selects the first folder of the path.
    Build("<p><Directory Name='A'><Directory Name='Other'/></Directory></p>");
    // This is still the first saved state, with the path A, Deep. A exists here but Deep does not,
    // so the selection stops at A.
    view->LoadWindowState(state);
    EXPECT_EQ(Selected(), "A");

    // In auto-open mode only the path to the selected folder is open after loading.
    Build(Library);
    // The mode is set before loading, since it affects which folders the load leaves open.
    view->SetAutoOpen(true);
    view->LoadWindowState(state);
    EXPECT_EQ(Selected(), "Deep");
    EXPECT_EQ(Rows(), (Names{"(root)", "A", "Deep", "b", "c"}));
}

}  // namespace
