/*
 * Checks the natural text order and the listing of folders against fixed expectations. The
 * comparison tests send one table of pairs through the 8-bit, 16-bit and string forms, so that
 * these have to agree. The folder tests build a small tree in the fixture's temporary folder and
 * read it back, either entry by entry through the finder or through the calls that fill a whole
 * list. Comparisons with a complete list also pin its order; elsewhere the names are sorted first
 * or compared by position.
 */
#include "core/FolderList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/CoreTestHelpers.h"
#include "core/Paths.h"
#include "core/YException.h"
#include "core/YFile.h"
#include "core/testsupport/TextConversions.h"

using testsupport::Utf8Items;

namespace {

// Going through unsigned char keeps a byte of 0x80 or more from being sign-extended: 0xE9 becomes
// 0x00E9, not 0xFFE9 where char is signed.
std::u16string Widen(const char* s)
{
    std::u16string w;
    while (*s)
        w += static_cast<char16_t>(static_cast<unsigned char>(*s++));
    return w;
}

// Just the sign of a comparison is held against the table, so a result of any size will do.
int Sign(int v)
{
    return v < 0 ? -1 : v > 0 ? 1 : 0;
}

class FolderList : public coretest::TempFolderTest {
protected:
    YString Root() const { return PathFromSystemBytes(dir); }
    void Write(const std::string& name) const { Put(name, "x"); }
    // A failing ASSERT leaves this helper, not the test that called it. mkdir makes a single
    // level, so a parent has to be made before its child.
    void Folder(const std::string& name) const { ASSERT_EQ(mkdir(Sys(name).c_str(), 0777), 0); }
};

}  // namespace

TEST(NaturalOrder, AllFourWidths)
{
    struct Row {
        const char* a;
        const char* b;
        int sign;
    };
    // Leading zeros carry no weight, so "10" equals "010". A minus does not reverse the order
    // either: "-1" stays before "-2".
    const Row rows[] = {
        {"file 2", "file 10", -1},
        {"file2", "file10", 1},  // a number after a letter compares by characters
        {"abc", "ABC", 0},
        {"a", "ab", -1},
        {"10", "010", 0},
        {"x 5", "x 5 y", -1},
        {"-1", "-2", -1},  // runs read as -29 and -28
        {"+1", "1", -1},
        {"Track 9", "Track 10", -1},
        {"Track9", "Track10", 1},
        {"2 b", "10 a", -1},
        {"", "", 0},
        {"", "a", -1},
        {"b", "a", 1},
        {"a 10 b", "a 10 c", -1},
        {"a\t2", "a\t10", -1},
    };
    for (const Row& r : rows) {
        std::u16string wa = Widen(r.a), wb = Widen(r.b);
        const int32_t all = YString::WholeText;
        EXPECT_EQ(Sign(CompareNatural(r.a, r.b, all)), r.sign) << r.a << " / " << r.b << " 8/8";
        EXPECT_EQ(Sign(CompareNatural(r.a, wb.c_str(), all)), r.sign) << r.a << " / " << r.b << " 8/16";
        EXPECT_EQ(Sign(CompareNatural(wa.c_str(), r.b, all)), r.sign) << r.a << " / " << r.b << " 16/8";
        EXPECT_EQ(Sign(CompareNatural(wa.c_str(), wb.c_str(), all)), r.sign) << r.a << " / " << r.b << " 16/16";
        // The same texts as strings, one literal and one wide.
        YString sa = YString::FromLiteral(r.a);
        YString sb(wb);
        EXPECT_EQ(Sign(CompareNaturalStrings(sa, sb)), r.sign) << r.a << " / " << r.b;
        // Swapped operands have to flip the sign; a row with 0 stays 0.
        EXPECT_EQ(Sign(CompareNaturalStrings(sb, sa)), -r.sign) << r.b << " / " << r.a;
    }
}

TEST(NaturalOrder, CountAndFolding)
{
    EXPECT_EQ(CompareNatural("abcX", "abcY", 3), 0);
    // Two characters cover the 12 on both sides, so the letters that differ are not reached. With
    // a count of 0 nothing is compared at all.
    EXPECT_EQ(CompareNatural("12x", "12y", 2), 0);
    EXPECT_EQ(CompareNatural("a", "b", 0), 0);
    EXPECT_EQ(CompareNatural(u"caf\u00e9", u"CAFE", YString::WholeText), 0);  // accents fold, case ignored
    EXPECT_EQ(CompareNatural("caf\xe9", u"cafe", YString::WholeText), 0);     // an 8-bit side as Latin-1
    EXPECT_LT(CompareNatural("a", "b", YString::WholeText), 0);
}

TEST(NaturalOrder, SortsAListStably)
{
    YStringArray list;
    for (const char* s : {"file 10", "ABC", "file 2", "abc", "file 1"})
        list.Add(YString::FromLiteral(s));
    // ABC and abc compare as equal, so their order in the result shows the stability: ABC was
    // added first and has to stay first.
    list.SortWith(CompareNaturalStrings);
    EXPECT_EQ(Utf8Items(list), (std::vector<std::string>{"ABC", "abc", "file 1", "file 2", "file 10"}));
}

TEST_F(FolderList, FinderSkipsDotsAndFiltersOnlyFiles)
{
    Write("a.wav");
    Write("b.txt");
    Folder("sub.txt");
    NamedStringLists filter;
    filter.Add(YString(), YString("wav"));

    YFileFinder finder;
    finder.Open(Root(), {.folders = true, .files = true}, &filter);
    YFileFinder::Entry entry;
    std::vector<std::string> names;
    while (finder.Next(entry)) {
        names.push_back(entry.name.ToUTF8StdString() + (entry.isFolder ? "/" : ""));
        EXPECT_FALSE(entry.isFullPath);
        EXPECT_EQ(entry.priority, 0);
    }
    // The order in which the finder delivers is left open, hence the sort. The slash added above
    // shows that sub.txt passed as a folder, although b.txt with the same ending was filtered out.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.wav", "sub.txt/"}));
    EXPECT_FALSE(finder.Next(entry));
}

TEST_F(FolderList, FinderRefusesWhatIsNoFolder)
{
    Write("file");
    for (const char* name : {"file", "missing"}) {
        YFileFinder finder;
        try {
            finder.Open(P(name), {.folders = true, .files = true}, nullptr);
            FAIL() << "no exception for " << name;
        } catch (const YException& e) {
            std::string fixed = "Could not access path \"" + Sys(name) + "\" to get file list. ";
            std::string m = e.message.ToUTF8StdString();
            // Searching backwards from position 0 can match at the start alone, so this asks
            // whether the message begins with the fixed text. The size check then wants some
            // further text behind it.
            EXPECT_EQ(m.rfind(fixed, 0), 0u) << m;
            EXPECT_GT(m.size(), fixed.size());
        }
    }
}

TEST_F(FolderList, FinderOnTheEmptyPathListsDrivesFirst)
{
    YFileFinder finder;
    finder.Open(YString(), {.folders = true, .files = true}, nullptr);
    YFileFinder::Entry entry;
    ASSERT_TRUE(finder.Next(entry));
    EXPECT_EQ(entry.name.ToUTF8StdString(), "/");
    EXPECT_TRUE(entry.isFolder);
    // One entry has been taken already. The limit of 1000 turns a listing that does not end into a
    // failure instead of a hang.
    int count = 1;
    while (finder.Next(entry) && count < 1000) {
        EXPECT_TRUE(entry.isFolder);
        EXPECT_EQ(entry.name[0], u'/');
        ++count;
    }
    EXPECT_LT(count, 1000);

    YFileFinder withoutFolders;
    withoutFolders.Open(YString(), {.folders = false, .files = true}, nullptr);
    EXPECT_FALSE(withoutFolders.Next(entry));
}

TEST_F(FolderList, FileListForms)
{
    Write("file 10");
    Write("file 2");
    Folder("sub");
    Write("sub/inner");

    YStringArray bare;
    YFile::GetFileList({.folders = true, .files = true}, Root(), Root(), bare);
    EXPECT_EQ(Utf8Items(bare), (std::vector<std::string>{"file 2", "file 10", "sub"}));

    // The second argument is the base that results are relative to. Without one the full path
    // remains; with the root as base, a file in sub comes out as "sub/inner".
    YStringArray whole;
    YFile::GetFileList({.files = true}, YString(), Root(), whole);
    EXPECT_EQ(Utf8Items(whole), (std::vector<std::string>{Sys("file 2"), Sys("file 10")}));

    YStringArray relative;
    YFile::GetFileList({.files = true}, Root(), P("sub"), relative);
    EXPECT_EQ(Utf8Items(relative), (std::vector<std::string>{"sub/inner"}));

    YStringArray itself;
    YFile::GetFileList({.files = true}, Root(), P("file 2"), itself);
    EXPECT_EQ(Utf8Items(itself), (std::vector<std::string>{"file 2"}));

    // A missing path gives an empty list here, whereas the finder throws for it.
    YStringArray nothing;
    YFile::GetFileList({.folders = true, .files = true, .recurse = true}, Root(), P("missing"), nothing);
    EXPECT_EQ(nothing.GetCount(), 0);
}

TEST_F(FolderList, RecursionDepthFirst)
{
    Folder("a");
    Folder("a/b");
    Write("a/b/f");
    Write("a/g");
    Write("top");

    YStringArray list;
    YFile::GetFileListRecursed({.folders = true, .files = true, .recurse = true}, Root(), YString(), list);
    std::vector<std::string> v = Utf8Items(list);
    auto at = [&](const std::string& s) { return std::find(v.begin(), v.end(), s) - v.begin(); };
    ASSERT_EQ(v.size(), 5u);
    // A folder has to come before its contents; the order of the siblings "a" and "top" is left
    // open.
    EXPECT_LT(at("a"), at("a/b"));
    EXPECT_LT(at("a/b"), at("a/b/f"));
    EXPECT_LT(at("a"), at("a/g"));

    // Folders entered but not listed.
    YStringArray files;
    YFile::GetFileList({.files = true, .recurse = true}, Root(), Root(), files);
    EXPECT_EQ(Utf8Items(files), (std::vector<std::string>{"a/b/f", "a/g", "top"}));
}

TEST_F(FolderList, LinksToFoldersAreListedNeverEntered)
{
    Folder("a");
    Write("a/f");
    // The target is resolved from the folder that holds the link, so a/up leads to the root.
    // Entering it would produce a/up/a/up and so on without end.
    ASSERT_EQ(symlink("..", Sys("a/up").c_str()), 0);  // a cycle
    ASSERT_EQ(symlink("a", Sys("again").c_str()), 0);

    YStringArray list;
    YFile::GetFileList({.folders = true, .files = true, .recurse = true}, Root(), Root(), list);
    EXPECT_EQ(Utf8Items(list), (std::vector<std::string>{"a", "a/f", "a/up", "again"}));
}

namespace {
struct RefuseNamed : FolderFilter {
    YString refused;
    // The name part alone is compared, so a folder of that name is declined at whatever depth it
    // lies.
    bool AcceptsFolder(const YString& folder) override { return !(GetFileNamePart(folder) == refused); }
};
}  // namespace

TEST_F(FolderList, FolderFilterDeclinesAFolder)
{
    Folder("keep");
    Folder("skip");
    Write("keep/k");
    Write("skip/s");
    RefuseNamed filter;
    filter.refused = YString("skip");
    YStringArray list;
    YFile::GetFileList({.files = true, .recurse = true}, Root(), Root(), list, nullptr, &filter);
    EXPECT_EQ(Utf8Items(list), (std::vector<std::string>{"keep/k"}));
}
