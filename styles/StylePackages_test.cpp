/*
 * Exercises the lookup, listing and choice of style packages on real files in temporary folders.
 * PackageBytes marks a package with a "which" attribute and Loader reads that mark back, so a test
 * can tell from the recorded list which files were tried, in which order, and which of them
 * failed. ChooseStylePackage gets the Loader's functions as its callbacks. A requested name
 * without a package leaves no entry in that list, while a missing default package leaves a failed
 * one.
 */
#include "styles/StylePackages.h"

#include "core/YException.h"
#include "core/YFileStream.h"
#include "core/testsupport/TextConversions.h"
#include "io/BindCompressionStreams.h"
#include "io/YMemoryResourceLibrary.h"
#include "testsupport/TestData.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using testsupport::FromUtf8;
using testsupport::TempFolder;

// A package in stream form whose definition root carries the attribute "which".
std::string PackageBytes(const char* which)
{
    BindCompressionStreams();
    YMemoryResourceLibrary library;
    library.SetAttribute("which", YString::FromLatin1(which));
    library.BuildEntries();
    YMemoryStream stream;
    library.SaveToStream(stream);
    return std::string(reinterpret_cast<const char*>(stream.GetData()), size_t(stream.GetLength()));
}

const std::string Corrupt = "\x00\x00\x00\x00\xff\xff\xff\x7f broken";

// The loads of a choice: the "which" of every package read, "!" for one that failed.
struct Loader {
    std::vector<std::string> loaded;
    int applied = 0;
    bool failApply = false;
    // The function holds this Loader's address, so a Loader must not be copied or moved: the
    // copy's function would still write to the first one.
    std::function<void(const YString&)> load = [this](const YString& path) {
        YMemoryResourceLibrary library;
        try {
            library.LoadFile(path);
        } catch (const YException&) {
            loaded.push_back("!");
            throw;
        }
        loaded.push_back(library.GetAttributeText("which").ToUTF8StdString());
    };
    std::function<void()> apply = [this] {
        // Counted before the throw, so a failing call counts as well. The flag is cleared at once,
        // so that the settings of the fallback style succeed.
        ++applied;
        if (failApply) {
            failApply = false;
            throw YException(YString("settings"));
        }
    };
};

YString Folder(const TempFolder& folder)
{
    return FromUtf8(folder.Path());
}

int CountOpenDescriptors()
{
    // The count includes "." and ".." and the descriptor opened for the listing itself. These are
    // the same each time, so only the difference of two counts means anything. Where the folder
    // cannot be opened the answer is 0.
    int count = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (readdir(dir) != nullptr)
            ++count;
        closedir(dir);
    }
    return count;
}

TEST(StylePackagesTest, StyleNamesThatAreNotFileNamesNeverReachAPath)
{
    TempFolder root;
    root.Write("canary.ystyle", PackageBytes("canary"));
    root.Write("styles/Zazi.ystyle18", PackageBytes("zazi18"));
    root.Write("styles/a/b.ystyle", PackageBytes("nested"));
    const YString folder = FromUtf8(root / "styles");
    // Two of these would meet a real file if they were joined into a path: "../canary" the one
    // beside the folder, "a/b" the one nested in it.
    const char* const refused[] = {"../canary", "/etc/passwd", "a/b", "..", ".", "a\\b", "", "x\ny"};
    for (const char* name : refused) {
        EXPECT_FALSE(IsStyleName(YString::FromLatin1(name))) << name;
        EXPECT_TRUE(FindStylePackage(folder, YString::FromLatin1(name)).IsEmpty()) << name;
        EXPECT_TRUE(GetPackagePath(folder, YString::FromLatin1(name)).IsEmpty()) << name;
        Loader loader;
        EXPECT_EQ(ChooseStylePackage(folder, YString::FromLatin1(name), loader.load, loader.apply), YString("Zazi"));
        EXPECT_EQ(loader.loaded, std::vector<std::string>{"zazi18"}) << name << ": the canary stays unread";
    }
    EXPECT_FALSE(IsStyleName(YString(u"a\u0000b", 3)));
    EXPECT_TRUE(IsStyleName(YString("Dark Blue")));
    EXPECT_TRUE(IsStyleName(YString("...")));
}

TEST(StylePackagesTest, NamesResolveByListingWithoutCase)
{
    // The "Darker" files show that the whole base name is compared, not its beginning, and
    // "Dark.yrf" that a resource library does not answer to a style name.
    const struct {
        std::vector<const char*> files;
        const char* name;
        const char* found;  // file name, "" for none
    } cases[] = {
        {{"Zazi.ystyle18"}, "zazi", "Zazi.ystyle18"},
        {{"zazi.ystyle"}, "ZAZI", "zazi.ystyle"},
        {{"Dark.ystyle", "Dark.ystyle18"}, "dark", "Dark.ystyle18"},  // ".ystyle18" first
        {{"dark.YSTYLE", "Darker.ystyle18"}, "Dark", "dark.YSTYLE"},  // extensions without case too
        {{"Dark.yrf", "Darker.ystyle"}, "Dark", ""},
    };
    for (const auto& c : cases) {
        TempFolder root;
        for (const char* file : c.files)
            root.Write(file, PackageBytes(file));
        const YString found = FindStylePackage(Folder(root), YString::FromLatin1(c.name));
        if (*c.found == 0) {
            EXPECT_TRUE(found.IsEmpty()) << c.name;
            EXPECT_EQ(GetPackagePath(Folder(root), YString::FromLatin1(c.name)).ToUTF8StdString(),
                      root.Path() + "/" + c.name + ".ystyle");
        } else {
            EXPECT_EQ(found.ToUTF8StdString(), root / c.found) << c.name;
        }
    }
}

TEST(StylePackagesTest, StyleNamesAreListedOnceSortedWithoutCase)
{
    TempFolder root;
    // The files hold no package at all, since listing goes by their names alone.
    for (const char* file : {"Zazi.ystyle", "zazi.ystyle18", "Dark.ystyle", "Other.yrf", "notes.txt"})
        root.Write(file, "x");
    YStringArray names;
    // This entry would sort after Dark; it stays in front because the function sorts its own list
    // and only then appends.
    names.Add(YString("kept"));
    ListStyleNames(Folder(root), names);
    ASSERT_EQ(names.GetCount(), 3);
    EXPECT_EQ(names[0], YString("kept"));
    EXPECT_EQ(names[1], YString("Dark"));
    // Which spelling survives depends on how the sort orders equal names, so the case is left
    // open.
    EXPECT_TRUE(names[2].EqualsNoCase(YString("zazi")));
}

TEST(StylePackagesTest, ChoiceFallsBackInOrder)
{
    // Blue is written first, yet Amber wins by listing order. The "!" before it is the absent
    // Zazi; the requested "Dark" in the last case leaves no mark, as it is never tried.
    const struct {
        const char* title;
        std::vector<std::pair<const char*, std::string>> files;
        const char* requested;
        const char* name;
        std::vector<std::string> loaded;
    } cases[] = {
        {"no Style", {{"Zazi.ystyle", PackageBytes("zazi")}}, "", "Zazi", {"zazi"}},
        {"requested",
         {{"Zazi.ystyle", PackageBytes("zazi")}, {"Dark.ystyle", PackageBytes("dark")}},
         "Dark",
         "Dark",
         {"dark"}},
        {"missing", {{"Zazi.ystyle", PackageBytes("zazi")}}, "Dark", "Zazi", {"zazi"}},
        {"broken", {{"Zazi.ystyle", PackageBytes("zazi")}, {"Dark.ystyle", Corrupt}}, "Dark", "Zazi", {"!", "zazi"}},
        {"first package",
         {{"Blue.ystyle", PackageBytes("blue")},
          {"Amber.ystyle18", PackageBytes("amber")},
          {"Lib.yrf", PackageBytes("lib")}},
         "",
         "Amber",
         {"!", "amber"}},
        {"resource library", {{"Lib.yrf", PackageBytes("lib")}, {"notes.txt", "x"}}, "Dark", "Lib", {"!", "lib"}},
    };
    for (const auto& c : cases) {
        TempFolder root;
        for (const auto& [file, bytes] : c.files)
            root.Write(file, bytes);
        Loader loader;
        EXPECT_EQ(ChooseStylePackage(Folder(root), YString::FromLatin1(c.requested), loader.load, loader.apply),
                  YString::FromLatin1(c.name))
            << c.title;
        EXPECT_EQ(loader.loaded, c.loaded) << c.title;
        // A failed load never reaches the settings, so one call is expected however many packages
        // were tried.
        EXPECT_EQ(loader.applied, 1) << c.title;
    }
}

TEST(StylePackagesTest, SettingsThatFailGiveWayToTheDefaultStyle)
{
    TempFolder root;
    root.Write("Zazi.ystyle", PackageBytes("zazi"));
    root.Write("Dark.ystyle", PackageBytes("dark"));
    Loader loader;
    loader.failApply = true;
    EXPECT_EQ(ChooseStylePackage(Folder(root), YString("Dark"), loader.load, loader.apply), YString("Zazi"));
    EXPECT_EQ(loader.loaded, (std::vector<std::string>{"dark", "zazi"}));
    EXPECT_EQ(loader.applied, 2);

    // A foreign exception is reported, dropped and gives way too.
    Loader foreign;
    int applied = 0;
    const std::function<void()> apply = [&applied] {
        // Throws on the first call only, so the settings of the default style go through.
        if (applied++ == 0)
            throw std::runtime_error("foreign");
    };
    EXPECT_EQ(ChooseStylePackage(Folder(root), YString("Dark"), foreign.load, apply), YString("Zazi"));
    EXPECT_EQ(foreign.loaded, (std::vector<std::string>{"dark", "zazi"}));
    EXPECT_EQ(applied, 2);
}

TEST(StylePackagesTest, NoPackageAtAllFails)
{
    TempFolder root;
    root.Write("Zazi.ystyle", Corrupt);
    root.Write("readme.txt", "x");
    Loader loader;
    try {
        // The folder was never created, so the listing is empty and neither a package nor a
        // library is found.
        ChooseStylePackage(FromUtf8(root / "missing"), YString(), loader.load, loader.apply);
        FAIL() << "an empty folder has no style";
    } catch (const YException& e) {
        EXPECT_EQ(e.message, YString("No styles are available. Please reinstall the software."));
    }
    // A broken "Zazi" that is the folder's only package: its failure passes to the caller.
    EXPECT_THROW(ChooseStylePackage(Folder(root), YString(), loader.load, loader.apply), YException);
    // The loader served both choices above, so this covers the two of them.
    EXPECT_EQ(loader.applied, 0);
}

TEST(StylePackagesTest, CorruptPackagesLeaveNoDescriptorOpen)
{
    TempFolder root;
    root.Write("Zazi.ystyle", Corrupt);
    root.Write("Broken.ystyle18", Corrupt);
    const int before = CountOpenDescriptors();
    for (int i = 0; i < 2000; ++i) {
        Loader loader;
        // Three loads fail in each round: Broken as requested, Zazi as the default, then Broken
        // again as the first of the listing. A descriptor left open by a failed load would show in
        // the count after 2000 rounds.
        EXPECT_THROW(ChooseStylePackage(Folder(root), YString("Broken"), loader.load, loader.apply), YException);
    }
    EXPECT_EQ(CountOpenDescriptors(), before);
}

}  // namespace
