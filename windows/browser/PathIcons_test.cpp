// Path icons over fixture trees: icon files shared down a subtree, their scale, the limits on
// what is decoded, the special folders compared exactly, the file kinds by extension.

#include "windows/browser/PathIcons.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "core/Paths.h"
#include "core/YFile.h"
#include "graphics/bitmaps/YBitmap.h"
#include "windows/browser/BrowserTestHelpers.h"
#include "windows/browser/DirectoryNode.h"

using browsertest::FixtureTree;

TEST(PathIcons, TheBuiltInIconsAreDistinct32By32AtHalfSize)
{
    for (int32_t i = 0; i < PathIconCount; ++i) {
        YBitmap* icon = GetBuiltInPathIcon(PathIconKind(i));
        ASSERT_NE(icon, nullptr) << i;
        EXPECT_EQ(icon->width, 32) << i;
        EXPECT_EQ(icon->height, 32) << i;
        EXPECT_EQ(icon->density, 2) << i;
        EXPECT_EQ(GetBuiltInPathIcon(PathIconKind(i)), icon) << "decoded once";
        for (int32_t j = 0; j < i; ++j)
            EXPECT_NE(std::memcmp(GetBuiltInPathIcon(PathIconKind(j))->pixels, icon->pixels, 32 * 32 * 4), 0)
                << j << " and " << i << " look the same";
    }
    EXPECT_EQ(GetBuiltInPathIcon(PathIconKind(PathIconCount)), nullptr);
}

TEST(PathIcons, AFolderIconServesItsSubtreeAtItsScale)
{
    FixtureTree tree;
    tree.DirectoryIcon("Music", 32);
    tree.Folder("Music/Rock/Live");
    tree.DirectoryIcon("Music/Small", 16);
    tree.Folder("Music/Small/Below");
    tree.File("Music/Rock/song.wav", "RIFF");
    YBitmap* music = GetPathIcon(tree.Path("Music"));
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->width, 32);
    EXPECT_EQ(music->density, 2);
    EXPECT_EQ(GetPathIcon(tree.Path("Music/Rock/Live")), music);
    YBitmap* small = GetPathIcon(tree.Path("Music/Small/Below"));
    ASSERT_NE(small, nullptr);
    EXPECT_NE(small, music);
    EXPECT_EQ(small->width, 16);
    EXPECT_EQ(small->density, 1);
    // Files get their kind's icon even inside a folder with an icon file.
    EXPECT_EQ(GetPathIcon(tree.Path("Music/Rock/song.wav")), GetBuiltInPathIcon(PathIconKind::Audio));
    // The nodes of a tree with settings carry the same objects.
    DirectoryNode root(tree.Path("Music"), {.loadSettings = true}, 0);
    root.EnsureScanned();
    ASSERT_EQ(root.GetChildCount(), 2);
    EXPECT_EQ(root.GetChild(0)->icon, music);
    EXPECT_EQ(root.GetChild(1)->icon, small);
    DirectoryNode plain(tree.Path("Music"), DirectoryScanOptions{}, 0);
    plain.EnsureScanned();
    EXPECT_EQ(plain.GetChild(0)->icon, nullptr);
}

TEST(PathIcons, BrokenAndOversizedIconFilesGiveNoIconAndAreTriedAgain)
{
    FixtureTree tree;
    tree.CorruptDirectoryIcon("corrupt");
    tree.Folder("corrupt/below");
    tree.DeclaredSizeDirectoryIcon("huge", 4096);
    tree.Folder("huge/below");
    tree.DeclaredSizeDirectoryIcon("edge", IconSideLimit);  // allowed, but only a header
    tree.Folder("large");
    tree.File("large/.directoryicon", std::string(size_t(IconFileLimit) + 1, 'x'));
    for (const char* path : {"corrupt", "corrupt/below", "huge", "huge/below", "edge", "large"})
        EXPECT_EQ(GetPathIcon(tree.Path(path)), nullptr) << path;
    // The huge folder still lists like any other.
    tree.Folder("huge/sub");
    DirectoryNode root(tree.Path("huge"), {.loadSettings = true}, 0);
    root.EnsureScanned();
    EXPECT_EQ(root.GetChildCount(), 2);
    // Nothing was cached: a mended file shows at the next call.
    tree.DirectoryIcon("corrupt", 32);
    YBitmap* mended = GetPathIcon(tree.Path("corrupt/below"));
    ASSERT_NE(mended, nullptr);
    EXPECT_EQ(mended->width, 32);
}

// A read icon file is kept by its path: a replaced file shows only once the cache is forgotten.
TEST(PathIcons, AReplacedIconFileShowsAfterTheCacheIsForgotten)
{
    FixtureTree tree;
    tree.DirectoryIcon("Kit", 32);
    ASSERT_NE(GetPathIcon(tree.Path("Kit")), nullptr);
    tree.DirectoryIcon("Kit", 16);
    EXPECT_EQ(GetPathIcon(tree.Path("Kit"))->width, 32) << "read once";
    ForgetDirectoryIcons();
    YBitmap* replaced = GetPathIcon(tree.Path("Kit"));
    ASSERT_NE(replaced, nullptr);
    EXPECT_EQ(replaced->width, 16);
    EXPECT_EQ(replaced->density, 1);
}

TEST(PathIcons, SpecialFoldersExactlyAndFilesByExtension)
{
    FixtureTree tree;
    browsertest::ScopedUserFolders user(tree.Sys("home/u"));
    tree.Folder("home/u/Documents/Letters");
    tree.Folder("home/u/documents");  // differs only in case: another folder
    for (const char* file : {"Song.WAV", "Cover.Png", "Notes.txt", "setup.exe", "README", "take.flac"})
        tree.File(std::string("files/") + file, "x");
    struct Row {
        YString path;
        PathIconKind kind;
    } rows[] = {
        {tree.Path("home/u"), PathIconKind::Home},
        {tree.Path("home/u/Documents"), PathIconKind::Documents},
        {tree.Path("home/u/Downloads"), PathIconKind::Downloads},
        {tree.Path("home/u/Desktop"), PathIconKind::Desktop},
        {tree.Path("home/u/Documents/Letters"), PathIconKind::Folder},
        {tree.Path("home/u/documents"), PathIconKind::Folder},
        {YString(), PathIconKind::Folder},
        {tree.Path("files/Song.WAV"), PathIconKind::Audio},
        {tree.Path("files/take.flac"), PathIconKind::Audio},
        {tree.Path("files/Cover.Png"), PathIconKind::Image},
        {tree.Path("files/Notes.txt"), PathIconKind::Text},
        {tree.Path("files/setup.exe"), PathIconKind::File},
        {tree.Path("files/README"), PathIconKind::File},
        {tree.Path("files/missing.wav"), PathIconKind::Audio},  // not a folder: taken as a file
    };
    for (const Row& r : rows)
        EXPECT_EQ(GetPathIcon(r.path), GetBuiltInPathIcon(r.kind)) << r.path.ToUTF8StdString();
    // A listed file's icon by its name alone is the one its path gives.
    for (const Row& r : rows) {
        if (!r.path.IsEmpty() && !YFile::FolderExists(r.path)) {
            EXPECT_EQ(GetFileIcon(GetFileNamePart(r.path)), GetPathIcon(r.path)) << r.path.ToUTF8StdString();
        }
    }
}

// A scan answers each entry's icon and settings once per folder; every child must carry what the
// questions one by one give its path: folders with and without icon files of their own, below
// an icon file above the scanned folder, special folders, links (also to a folder outside, a
// loop, a dangling one), files, a name that is not UTF-8 and folders with settings.
TEST(PathIcons, AScanGivesEveryEntryWhatItsPathGivesAlone)
{
    FixtureTree tree;
    browsertest::ScopedUserFolders user(tree.Sys("top/home"));
    tree.DirectoryIcon("top/iconed", 32);
    tree.Folder("top/iconed/inner/x");
    tree.DirectoryIcon("top/iconed/inner/own", 16);
    tree.DirectoryIcon("top/own", 16);
    tree.Folder("top/plain/below");
    tree.DirSettings("top/ranked", browsertest::SettingsForm::Xml, {{"priority", "3"}, {"font", "bold"}});
    tree.Links("top");
    tree.ByteFFFolder("top");
    tree.File("top/song.wav", "RIFF");
    tree.File("top/README", "x");
    for (const char* scanned : {"top", "top/home", "top/plain", "top/iconed/inner"}) {
        DirectoryNode root(tree.Path(scanned), {.listFiles = true, .loadSettings = true}, 0);
        root.EnsureScanned();
        ASSERT_GT(root.GetChildCount(), 0) << scanned;
        for (int32_t i = 0; i < root.GetChildCount(); ++i) {
            const DirectoryNode* node = root.GetChild(i);
            const YString path = GetDirectoryPath(node);
            YFileFinder::Entry entry;
            entry.name = node->name;
            entry.isFolder = node->isFolder;
            const DirectoryNode alone(tree.Path(scanned), {.listFiles = true, .loadSettings = true}, entry);
            EXPECT_EQ(node->icon, GetPathIcon(path)) << path.ToUTF8StdString();
            EXPECT_EQ(node->icon, alone.icon) << path.ToUTF8StdString();
            EXPECT_EQ(node->rank, alone.rank) << path.ToUTF8StdString();
            EXPECT_EQ(node->font, alone.font) << path.ToUTF8StdString();
        }
    }
}

// What a scan learns of the icon files above the folder serves that scan only: an icon file made
// above the folder shows in its children at the next scan, and one removed is gone at the next.
TEST(PathIcons, IconFilesAboveTheFolderAreReadAgainAtEachScan)
{
    FixtureTree tree;
    tree.Folder("up/scanned/a");
    tree.Folder("up/scanned/b");
    DirectoryNode root(tree.Path("up/scanned"), {.loadSettings = true}, 0);
    root.EnsureScanned();
    ASSERT_EQ(root.GetChildCount(), 2);
    EXPECT_EQ(root.GetChild(1)->icon, GetBuiltInPathIcon(PathIconKind::Folder));
    tree.DirectoryIcon("up", 32);
    root.ForgetChildren();
    root.EnsureScanned();
    ASSERT_EQ(root.GetChildCount(), 2);
    YBitmap* made = GetPathIcon(tree.Path("up"));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(root.GetChild(0)->icon, made);
    EXPECT_EQ(root.GetChild(1)->icon, made);
    std::filesystem::remove(tree.Sys("up/.directoryicon"));
    root.ForgetChildren();
    root.EnsureScanned();
    ASSERT_EQ(root.GetChildCount(), 2);
    EXPECT_EQ(root.GetChild(0)->icon, GetBuiltInPathIcon(PathIconKind::Folder));
    EXPECT_EQ(root.GetChild(1)->icon, GetBuiltInPathIcon(PathIconKind::Folder));
    ForgetDirectoryIcons();
}
