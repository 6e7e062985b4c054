// Directory nodes over real fixture trees: what a folder lists and in which order, the settings a
// folder's ".dirsettings" gives in every encoding, the lazy leaf test, paths, links and names
// that are not UTF-8.

#include "windows/browser/DirectoryNode.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/Paths.h"
#include "core/SpecialFolders.h"
#include "testsupport/TestProcess.h"
#include "windows/browser/BrowserTestHelpers.h"

namespace fs = std::filesystem;
using browsertest::FixtureTree;
using browsertest::SettingsForm;

namespace {

// The system bytes of a path or name (names that are not UTF-8 come back as they were).
std::string Bytes(const YString& text)
{
    std::string out;
    // EXPECT and not ASSERT, because ASSERT returns without a value and so works only in void
    // functions. A failed conversion marks the test failed, and the caller still gets whatever was
    // written to the string.
    EXPECT_TRUE(PathToSystem(text, out));
    return out;
}

std::vector<std::string> ChildNames(DirectoryNode& node)
{
    // Does nothing on a node that has been read already, so a folder made on disk after the first
    // call shows up only once ForgetChildren has cleared the node.
    node.EnsureScanned();
    std::vector<std::string> names;
    for (int32_t i = 0; i < node.GetChildCount(); ++i)
        names.push_back(Bytes(node.GetChild(i)->name));
    return names;
}

// A root over a folder of the tree: folders only, settings loaded.
DirectoryNode MakeRoot(const FixtureTree& tree, const std::string& relative, bool listFiles = false)
{
    // The node is built directly in the caller's variable, never copied or moved, so the address
    // its children later hold as their parent stays valid.
    return DirectoryNode(tree.Path(relative), {.listFiles = listFiles, .loadSettings = true}, 0);
}

// The name matches as FindByName does, exactly or else in natural order, and nullptr means no
// match. The result belongs to the node's children and is gone once they are cleared.
DirectoryNode* Child(DirectoryNode& node, const char* name)
{
    node.EnsureScanned();
    const int32_t i = DirectoryNodeList::FindByName(node, PathFromSystem(name));
    return i < 0 ? nullptr : node.GetChild(i);
}

}  // namespace

TEST(DirectoryNodes, DotFoldersAreHiddenAndNamesSortNaturally)
{
    FixtureTree tree;
    tree.DotFolders("dots");
    tree.NaturalNames("songs");
    DirectoryNode dots = MakeRoot(tree, "dots");
    EXPECT_EQ(ChildNames(dots), (std::vector<std::string>{"Music"}));
    DirectoryNode songs = MakeRoot(tree, "songs");
    // Case is ignored and the number counts by value, so 2 stands between 1 and 10. Plain
    // character order would give "Take 1", "Take 10", "take 2".
    EXPECT_EQ(ChildNames(songs), (std::vector<std::string>{"Take 1", "take 2", "Take 10"}));
    // Files come only in a tree that lists them: before the folders, in natural order (a number
    // counts by value where it begins a name or follows a blank, so "track10" sorts by its
    // characters before "track2").
    DirectoryNode withFiles = MakeRoot(tree, "songs", true);
    EXPECT_EQ(ChildNames(withFiles),
              (std::vector<std::string>{"a.wav", "B.wav", "track10.wav", "track2.wav", "Take 1", "take 2", "Take 10"}));
    // The sibling chain follows the sorted order.
    EXPECT_EQ(songs.GetChild(0)->previousSibling, nullptr);
    // The links are checked in both directions and at both ends, because sorting the child array
    // alone would leave the siblings chained in the listing's order.
    EXPECT_EQ(songs.GetChild(0)->nextSibling, songs.GetChild(1));
    EXPECT_EQ(songs.GetChild(2)->previousSibling, songs.GetChild(1));
    EXPECT_EQ(songs.GetChild(2)->nextSibling, nullptr);
    EXPECT_EQ(songs.GetChild(1)->level, 1);
    EXPECT_EQ(songs.GetChild(1)->GetParent(), &songs);
    EXPECT_EQ(songs.GetChild(1)->flags, DirectoryNode::InitialFlags);
}

// A child is made by another constructor than its root (a listed one, a hidden one revealed on
// the root's path in effect): each takes the root's scan options as they were, for every pair.
TEST(DirectoryNodes, ChildrenKeepTheRootsScanOptions)
{
    FixtureTree tree;
    tree.DotFolders("dots");
    const YString hidden = JoinPath(tree.Path("dots"), YString(".config"));
    for (const DirectoryScanOptions scan : {DirectoryScanOptions{.listFiles = false, .loadSettings = false},
                                            DirectoryScanOptions{.listFiles = true, .loadSettings = false},
                                            DirectoryScanOptions{.listFiles = false, .loadSettings = true},
                                            DirectoryScanOptions{.listFiles = true, .loadSettings = true}}) {
        SCOPED_TRACE(std::string("listFiles ") + (scan.listFiles ? "on" : "off") + ", loadSettings " +
                     (scan.loadSettings ? "on" : "off"));
        DirectoryNode root(tree.Path("dots"), scan, 0);
        // A lambda returning void lets ASSERT_NE guard the pointer. When it fails, only the lambda
        // ends, and the loop goes on with the remaining checks and option pairs.
        const auto expectScan = [&](const DirectoryNode* node) {
            ASSERT_NE(node, nullptr);
            EXPECT_EQ(node->ScanOptions().listFiles, scan.listFiles);
            EXPECT_EQ(node->ScanOptions().loadSettings, scan.loadSettings);
        };
        expectScan(&root);
        expectScan(Child(root, "Music"));
        // Set only after Child has read the root, so ".config" was left out of that listing and
        // RevealChild has to make the node now, through a path other than the scan.
        root.pathInEffect = hidden;
        expectScan(root.RevealChild(YString(".config")));
    }
}

TEST(DirectoryNodes, FindByNameTakesTheExactNameFirst)
{
    FixtureTree tree;
    for (const char* name : {"take 1", "Take 1", "Take 01x"})
        tree.Folder(std::string("f/") + name);
    DirectoryNode root = MakeRoot(tree, "f");
    // FindByName takes a const node and searches the children it already has, so the folder must
    // be read first.
    root.EnsureScanned();
    // "TAKE 1" and "Take 01" name no folder exactly, so the first natural match answers. Both rows
    // rest on "take 1" standing before "Take 1" among the children; the two have equal sort keys
    // and keep the listing's order.
    struct Row {
        const char* name;
        const char* found;  // nullptr: none
    } rows[] = {{"Take 1", "Take 1"},  {"take 1", "take 1"}, {"TAKE 1", "take 1"},
                {"Take 01", "take 1"}, {"Take 2", nullptr},  {"Take 01x", "Take 01x"}};
    for (const Row& r : rows) {
        const int32_t i = DirectoryNodeList::FindByName(root, PathFromSystem(r.name));
        if (r.found == nullptr) {
            EXPECT_EQ(i, -1) << r.name;
            continue;
        }
        // Stops the test here, since a missing name gives -1, which is no index for GetChild
        // below.
        ASSERT_GE(i, 0) << r.name;
        EXPECT_EQ(Bytes(root.GetChild(i)->name), r.found) << r.name;
    }
}

TEST(DirectoryNodes, SettingsGiveRankAndFontInEveryEncoding)
{
    const SettingsForm forms[] = {SettingsForm::Xml, SettingsForm::Ybx, SettingsForm::DeflatedYbx,
                                  SettingsForm::DeflatedXml, SettingsForm::Base64};
    // The rank is a signed 8-bit number: "300" wraps to 300 - 256 = 44, and a word gives 0. Font
    // names ignore case. An unknown or empty font name gives Normal, while a folder without the
    // attribute keeps Own, the tree's font.
    struct Row {
        const char* folder;
        std::vector<std::pair<std::string, std::string>> attributes;
        int8_t rank;
        StyleFont font;
    } rows[] = {
        {"minus", {{"priority", "-1"}}, -1, StyleFont::Own},    {"one", {{"priority", "1"}}, 1, StyleFont::Own},
        {"wraps", {{"priority", "300"}}, 44, StyleFont::Own},   {"word", {{"priority", "high"}}, 0, StyleFont::Own},
        {"bold", {{"font", "BOLD"}}, 0, StyleFont::Bold},       {"large", {{"font", "large4"}}, 0, StyleFont::Large4},
        {"unknown", {{"font", "fancy"}}, 0, StyleFont::Normal}, {"empty", {{"font", ""}}, 0, StyleFont::Normal},
        {"none", {{"other", "x"}}, 0, StyleFont::Own},
    };
    // A new fixture for each form lets the same folder names be used again without settings left
    // from the form before.
    for (SettingsForm form : forms) {
        FixtureTree tree;
        for (const Row& r : rows)
            tree.DirSettings("f/" + std::string(r.folder), form, r.attributes);
        tree.Folder("f/plain");
        DirectoryNode root = MakeRoot(tree, "f");
        for (const Row& r : rows) {
            DirectoryNode* node = Child(root, r.folder);
            ASSERT_NE(node, nullptr) << r.folder;
            EXPECT_EQ(node->rank, r.rank) << r.folder << " form " << int(form);
            EXPECT_EQ(node->font, r.font) << r.folder << " form " << int(form);
        }
        // -1 before the rank-0 folders, 1 and 44 after them.
        const std::vector<std::string> names = ChildNames(root);
        // Only the ends are compared, because the rank-0 folders, "plain" without a settings file
        // among them, fill the middle in name order. From the back, 44 comes last and 1 just
        // before it.
        EXPECT_EQ(names.front(), "minus");
        EXPECT_EQ(names[names.size() - 2], "one");
        EXPECT_EQ(names.back(), "wraps");
    }
}

TEST(DirectoryNodes, MalformedAndOversizedSettingsAreIgnored)
{
    FixtureTree tree;
    tree.DirSettings("f/corrupt", SettingsForm::Corrupt, {});
    // Twice SettingsFileLimit, which is 1 << 20 bytes. The file is valid, so only its size can
    // keep its values from being used.
    tree.LargeDirSettings("f/large", 2 << 20);     // a valid document, 2 MiB
    tree.LargeDirSettings("f/small", 4096);        // the same below the limit
    tree.Folder("f/settingsFolder/.dirsettings");  // a folder where the file should be
    DirectoryNode root = MakeRoot(tree, "f");
    // "small" leads by its rank of -1, against its name. The other three stay at rank 0 and follow
    // in name order, which shows that nothing was taken from their settings.
    EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"small", "corrupt", "large", "settingsFolder"}));
    for (const char* name : {"corrupt", "large", "settingsFolder"}) {
        EXPECT_EQ(Child(root, name)->rank, 0) << name;
        EXPECT_EQ(Child(root, name)->font, StyleFont::Own) << name;
    }
    EXPECT_EQ(Child(root, "small")->rank, -1);
    EXPECT_EQ(Child(root, "small")->font, StyleFont::Bold);
    // Without settings loaded, nothing is read.
    DirectoryNode plain(tree.Path("f"), DirectoryScanOptions{}, 0);
    // With no settings read, "small" has rank 0 too, and the name alone puts "corrupt" first.
    EXPECT_EQ(ChildNames(plain).front(), "corrupt");
}

TEST(DirectoryNodes, TheDriveListComesFirstThenTheUserFoldersByPath)
{
    FixtureTree tree;
    browsertest::ScopedUserFolders user(tree.Sys("home/u"));
    DirectoryNode drives(YString(), DirectoryScanOptions{}, 0);
    drives.EnsureScanned();
    std::vector<std::string> names, shown;
    std::vector<int> ranks;
    for (int32_t i = 0; i < drives.GetChildCount(); ++i) {
        DirectoryNode* n = drives.GetChild(i);
        names.push_back(Bytes(n->name));
        shown.push_back(Bytes(n->displayText));
        ranks.push_back(n->rank);
        // An entry of the drive list carries its whole absolute path as its name, so path and name
        // agree. The display text is shorter: "u" for the home folder.
        EXPECT_EQ(Bytes(GetDirectoryPath(n)), names.back());
    }
    // "/" and the four user folders make five. The machine's mount points may add any number
    // between them, so the checks below count from the front and from the back, and need this
    // minimum for end() - 4.
    ASSERT_GE(names.size(), 5u);
    EXPECT_EQ(names[0], "/");
    EXPECT_EQ(shown[0], "/");
    const size_t n = names.size();
    EXPECT_EQ(std::vector<std::string>(names.end() - 4, names.end()),
              (std::vector<std::string>{tree.Sys("home/u"), tree.Sys("home/u/Desktop"), tree.Sys("home/u/Documents"),
                                        tree.Sys("home/u/Downloads")}));
    EXPECT_EQ(std::vector<std::string>(shown.end() - 4, shown.end()),
              (std::vector<std::string>{"u", "Desktop", "Documents", "Downloads"}));
    // The last four entries have rank 1 and the others 0. With n = 5, index 0 gives 4 >= 5, false,
    // and index 1 gives 5 >= 5, true.
    for (size_t i = 0; i < n; ++i)
        EXPECT_EQ(ranks[i], i + 4 >= n ? 1 : 0) << names[i];
    // Nothing of the drive list is hidden, and the list and "/" have openers without a read.
    EXPECT_FALSE(drives.GetChild(0)->IsLeaf());
    EXPECT_FALSE(drives.GetChild(0)->IsScanned());
    // A second root, because the first has been scanned and would answer from its children instead
    // of showing that the drive list needs no read.
    DirectoryNode again(YString(), DirectoryScanOptions{}, 0);
    EXPECT_FALSE(again.IsLeaf());
    EXPECT_FALSE(again.IsScanned());
}

TEST(DirectoryNodes, LeafTestReadsOnceAndNeverADriveRoot)
{
    FixtureTree tree;
    tree.Folder("f/empty");
    tree.Folder("f/onlyDots/.git");
    tree.Folder("f/full/sub");
    tree.File("f/full.txt", "x");
    // A mount point reached through a link. The leaf test must count it as a drive root by where
    // the link leads, not by its place in the fixture.
    tree.Link("f/toProc", "/proc");
    DirectoryNode root = MakeRoot(tree, "f", true);
    DirectoryNode* empty = Child(root, "empty");
    EXPECT_TRUE(empty->IsLeaf());
    // Compared as a whole, so that it also shows the Scanned bit clear: the probe looked into the
    // folder without making children.
    EXPECT_EQ(empty->scanState, DirectoryNode::Probed | DirectoryNode::ProbeFoundNone);
    tree.Folder("f/empty/new");
    EXPECT_TRUE(empty->IsLeaf()) << "the probe's answer is kept";
    // The probe left the Scanned bit clear, so this does read the folder and finds "new". From
    // then on the children decide, and the probe's old answer no longer counts.
    empty->EnsureScanned();
    EXPECT_FALSE(empty->IsLeaf()) << "after a scan the children answer";
    EXPECT_TRUE(Child(root, "onlyDots")->IsLeaf());
    EXPECT_FALSE(Child(root, "full")->IsLeaf());
    EXPECT_TRUE(Child(root, "full.txt")->IsLeaf());
    DirectoryNode* proc = Child(root, "toProc");
    EXPECT_FALSE(proc->IsLeaf());
    EXPECT_EQ(proc->scanState, DirectoryNode::Probed);
}

TEST(DirectoryNodes, PathsFromTheRootDown)
{
    FixtureTree tree;
    tree.Folder("Music/Rock/Live");
    DirectoryNode root = MakeRoot(tree, "Music");
    DirectoryNode* live = Child(*Child(root, "Rock"), "Live");
    ASSERT_NE(live, nullptr);
    EXPECT_EQ(GetDirectoryPath(&root), tree.Path("Music"));
    EXPECT_EQ(GetRelativeDirectoryPath(&root), YString());
    EXPECT_EQ(GetDirectoryPath(live), tree.Path("Music/Rock/Live"));
    EXPECT_EQ(GetRelativeDirectoryPath(live).ToUTF8StdString(), "Rock/Live");
    EXPECT_EQ(live->level, 2);
    // A collapse forgets the children; the next reader lists the folder again.
    tree.Folder("Music/Rock/Studio");
    DirectoryNode* rock = Child(root, "Rock");
    // This deletes the node that "live" points to, so that pointer must not be used below.
    // "Studio" was made after "Rock" had been read and can appear only through a new listing.
    rock->ForgetChildren();
    EXPECT_FALSE(rock->IsScanned());
    EXPECT_EQ(ChildNames(*rock), (std::vector<std::string>{"Live", "Studio"}));
}

TEST(DirectoryNodes, LinksAreWhatTheyLeadToAndLoopsOnlyAsDeepAsOpened)
{
    FixtureTree tree;
    tree.Links("links");
    DirectoryNode folders = MakeRoot(tree, "links");
    // Without files listed, the link to a file and the dangling link are missing here. Both appear
    // among the files in the tree below.
    EXPECT_EQ(ChildNames(folders), (std::vector<std::string>{"a", "toOutside"}));
    EXPECT_EQ(ChildNames(*Child(folders, "toOutside")), (std::vector<std::string>{"Outside Sub"}));
    DirectoryNode all = MakeRoot(tree, "links", true);
    EXPECT_EQ(ChildNames(all), (std::vector<std::string>{"dangling", "file.txt", "toFile", "a", "toOutside"}));
    EXPECT_FALSE(Child(all, "dangling")->isFolder);
    EXPECT_TRUE(Child(all, "dangling")->IsLeaf());

    // The loop a -> . opened 50 levels deep. The system resolves at most 40 links in one path,
    // so the levels below that open empty, quietly, like an unreadable folder.
    DirectoryNode* node = &folders;
    int level = 0;
    for (; level < 50; ++level) {
        DirectoryNode* next = Child(*node, "a");
        if (next == nullptr)
            break;
        node = next;
        // Each level adds "a" and a slash between names: at level 2 the path is "a/a/a", 2 * 3 - 1
        // = 5 characters.
        EXPECT_EQ(GetRelativeDirectoryPath(node).Length(), 2 * (level + 1) - 1);
    }
    EXPECT_GE(level, 39);
    // The counter goes up only after a step down, so it equals the depth of the last node reached,
    // whether the loop broke off or ran to 50.
    EXPECT_EQ(node->level, level);
    if (level < 50)
        EXPECT_EQ(node->GetChildCount(), 0);
    else
        EXPECT_EQ(ChildNames(*node), (std::vector<std::string>{"a", "toOutside"}));
    DirectoryNode* top = Child(folders, "a");
    // Drops the whole chain below the first "a", so "node" must not be used after this.
    top->ForgetChildren();
    EXPECT_EQ(top->GetChildCount(), 0);
}

TEST(DirectoryNodes, NamesThatAreNotUtf8KeepTheirBytes)
{
    FixtureTree tree;
    tree.ByteFFFolder("names");
    DirectoryNode root = MakeRoot(tree, "names");
    ASSERT_EQ(ChildNames(root), (std::vector<std::string>{browsertest::ByteFFName}));
    DirectoryNode* odd = root.GetChild(0);
    // Compared as system bytes, because the name has no UTF-8 form. The listing of "inner" below
    // also needs the path to lead back to the same folder.
    EXPECT_EQ(Bytes(GetDirectoryPath(odd)), tree.Sys("names/" + browsertest::ByteFFName));
    EXPECT_EQ(ChildNames(*odd), (std::vector<std::string>{"inner"}));
}

TEST(DirectoryNodes, AnUnreadableFolderOpensEmptyWithoutAMessage)
{
    FixtureTree tree;
    tree.Unreadable("f/closed");
    std::string reason;
    // Run without privileges, because a privileged user can read a folder whatever its permission
    // bits say. The return code tells which check failed: 1 for the listing of "f", 2 for the
    // closed folder.
    const int result = testsupport::RunUnprivileged(
        [&] {
            DirectoryNode root(tree.Path("f"), {.loadSettings = true}, 0);
            root.EnsureScanned();
            if (root.GetChildCount() != 1)
                return 1;
            DirectoryNode* closed = root.GetChild(0);
            closed->EnsureScanned();
            return closed->GetChildCount() == 0 && closed->IsLeaf() ? 0 : 2;
        },
        &reason);
    // A negative result means that the check could not be run, which skips the test with the
    // reason instead of failing it.
    if (result < 0)
        GTEST_SKIP() << reason;
    EXPECT_EQ(result, 0);
}

TEST(DirectoryNodes, TenThousandSubfoldersInNaturalOrder)
{
    FixtureTree tree;
    tree.ManyFolders("many", 10000);
    DirectoryNode root = MakeRoot(tree, "many");
    root.EnsureScanned();
    ASSERT_EQ(root.GetChildCount(), 10000);
    // Names count from 1, so index i holds "folder i+1"; character order would put "folder 10" at
    // index 1. ASSERT stops at the first wrong name, where EXPECT could report thousands.
    for (int32_t i = 0; i < 10000; ++i)
        ASSERT_EQ(Bytes(root.GetChild(i)->name), "folder " + std::to_string(i + 1)) << i;
}
