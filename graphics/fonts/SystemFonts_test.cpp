/*
 * Checks how font requests are answered, on a real installed DejaVu set and real cache files in a
 * user folder. A request passes through the in-memory answers, the lookup cache file and the
 * scanned font list, and the tests tell these stages apart by checking the cache files, the list
 * and the names returned. Several tests stop and start the library between two requests, which
 * empties its memory but leaves the files on disk. The others check the cache key, the sort order
 * and the descriptor's own storage format.
 */
#include "graphics/fonts/SystemFonts.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/CoreTestHelpers.h"
#include "core/YFileStream.h"
#include "graphics/fonts/FontTestHelpers.h"
#include "text/YElement.h"

namespace {

using coretest::ExpectThrows;
using fonttest::FontSet;

class SystemFontsTest : public fonttest::FontTest {
protected:
    YFontDescriptor Find(const char* family, bool bold, bool italic, bool fallback = true)
    {
        // Errors of the lookup pass straight through, which the ExpectThrows checks rely on.
        YFontDescriptor d;
        GetSystemFontDescriptor(YString::FromLatin1(family), bold, italic, fallback, d);
        return d;
    }
    // The lookup cache file's answer for a key, or "" when it has none.
    std::string CachedAnswer(const char* key)
    {
        // A missing or unreadable cache file gives the same "" as a missing key, so a test
        // expecting "" accepts both.
        YElement tree;
        try {
            YFileStream file(UserFile("SystemFonts11.cache"), YFileStream::OpenRead);
            tree.Load(file);
        } catch (const YException&) {
            return "";
        }
        return tree.GetAttributeText(YKey(YString::FromLatin1(key))).ToUTF8StdString();
    }
    void WriteLookupCache(const char* key, const YString& path)
    {
        // Writing any file creates its folder, so the user folder is there before the cache is
        // saved into it.
        data.Write("user/.made", "");
        YElement tree(YString("YSystemFontCache"));
        tree.SetAttribute(YKey(YString::FromLatin1(key)), YVariant(path));
        tree.Save(UserFile("SystemFonts11.cache"), false);
    }
    // Stops and starts the library: the state of a new process, the cache files kept.
    static void NewProcess()
    {
        fontlibrary::Stop();
        fontlibrary::Start();
    }
};

TEST_F(SystemFontsTest, CacheKeysKeepLettersAndDigitsAndTheStyle)
{
    struct Case {
        const char* family;
        bool bold, italic;
        const char* key;
    } cases[] = {
        {"D-Din", true, false, "DDinB0"},
        {"DDin", true, false, "DDinB0"},
        {"DejaVu Sans", false, true, "DejaVuSans0I"},
        {" A\tb.c_9 ", true, true, "Abc9BI"},
        {"", false, false, "00"},
        {"Caf\xe9", false, false, "Caf00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FontCacheKey(YString::FromLatin1(c.family), c.bold, c.italic).ToUTF8StdString(), c.key) << c.family;
}

TEST_F(SystemFontsTest, FamiliesAreFoundThroughFontconfigAndAnswersAreCached)
{
    const YFontDescriptor regular = Find("DejaVu Sans", false, false);
    EXPECT_EQ(FileName(regular.Path), "DejaVuSans.ttf");
    EXPECT_EQ(regular.Face.ToUTF8StdString(), "DejaVu Sans Book");
    EXPECT_FALSE(regular.Bold);
    EXPECT_EQ(CachedAnswer("DejaVuSans00"), regular.Path.ToUTF8StdString());

    // The family is matched without regard to case, and the bold style selects another file.
    const YFontDescriptor bold = Find("dejavu SANS", true, false);
    EXPECT_EQ(FileName(bold.Path), "DejaVuSans-Bold.ttf");
    EXPECT_TRUE(bold.Bold);
    EXPECT_EQ(FileName(Find("DejaVu Sans Mono", true, false).Path), "DejaVuSansMono-Bold.ttf");
    EXPECT_EQ(FileName(Find("DejaVu Serif", false, false).Path), "DejaVuSerif.ttf");

    // A later request in another spelling is answered from the in-memory cache, with the
    // family and the style asked for.
    const YFontDescriptor again = Find("dejavusans", false, false);
    EXPECT_EQ(again.Path, regular.Path);
    // Face is now the name asked for, not the "DejaVu Sans Book" of the first answer, so callers
    // can't rely on it being the file's own name.
    EXPECT_EQ(again.Face.ToUTF8StdString(), "dejavusans");
}

TEST_F(SystemFontsTest, AMissingStyleFallsBackOnlyWhenAllowed)
{
    const YFontDescriptor italic = Find("DejaVu Sans", false, true);
    EXPECT_EQ(FileName(italic.Path), "DejaVuSans.ttf");
    EXPECT_FALSE(italic.Italic) << "the file's own style";
    // With fallback off the upright file is not accepted, and the refused request must leave no
    // entry in the lookup cache.
    ExpectThrows([&] { Find("DejaVu Serif", false, true, false); },
                 "Font DejaVu Serif was not found in the system with correct styles.", 0);
    EXPECT_EQ(CachedAnswer("DejaVuSerif0I"), "");
}

TEST_F(SystemFontsTest, FamiliesNotInstalledAreNotFoundAndSubstitutesNeverCount)
{
    // Fontconfig offers a nearest match for names it doesn't have, and "Sans" and "monospace" are
    // generic aliases, so a lookup that took its first offer would succeed here.
    for (const char* family : {"Roboto", "D-Din", "Arial", "Tahoma", "Sans", "monospace"}) {
        ExpectThrows([&] { Find(family, false, false); },
                     std::string("Font ") + family + " was not found in the system.", 0);
        EXPECT_EQ(CachedAnswer(FontCacheKey(YString::FromLatin1(family), false, false).ToUTF8StdString().c_str()), "");
    }
}

TEST_F(SystemFontsTest, TheSortedListStartsWithTheBoldSansWhenOnlyTheCoreSetIsInstalled)
{
    EnsureInstalledFontsScanned();
    const InstalledFontArray& list = GetInstalledFontList();
    // An assertion rather than an expectation, because the lines below index into the list.
    ASSERT_EQ(list.size(), 6u);
    EXPECT_EQ(FileName(list[0]->Path), "DejaVuSans-Bold.ttf");
    // The bold file's name carries no style word, so it is a prefix of "DejaVu Sans Book" and
    // sorts before it although it is bold.
    EXPECT_EQ(list[0]->Face.ToUTF8StdString(), "DejaVu Sans");
    EXPECT_EQ(list[1]->Face.ToUTF8StdString(), "DejaVu Sans Book");
    for (size_t i = 1; i < list.size(); ++i)
        EXPECT_LE(list[i - 1]->Face.CompareNoCase(list[i]->Face), 0);
}

TEST_F(SystemFontsTest, SortingKeepsUprightAndRegularFirstAndEqualOnesInOrder)
{
    // The list is filled by hand without a scan, so it holds just these six entries.
    InstalledFontArray& list = GetInstalledFontList();
    auto add = [&](const char* face, bool italic, bool bold, const char* path) {
        auto d = std::make_unique<YFontDescriptor>();
        d->Face = YString::FromLatin1(face);
        d->Italic = italic;
        d->Bold = bold;
        d->Path = YString::FromLatin1(path);
        list.push_back(std::move(d));
    };
    add("b", true, true, "1");
    add("B", false, true, "2");
    add("a", false, false, "3");
    add("b", false, false, "4");
    add("b", true, false, "5");
    add("B", false, true, "6");
    SortInstalledFonts();
    std::string order;
    for (const auto& d : list)
        order += d->Path.ToUTF8StdString();
    // "a" (3) comes first; among the b's, compared without case, the upright regular one (4)
    // leads, then the upright bold ones in the order added (2, 6), then italic (5) and bold italic
    // (1).
    EXPECT_EQ(order, "342651");
}

TEST_F(SystemFontsTest, ANewProcessAnswersFromTheCacheFilesWithoutOpeningFonts)
{
    const YFontDescriptor first = Find("DejaVu Serif", true, false);
    NewProcess();
    // The lookup cache answers without a scan.
    const YFontDescriptor second = Find("DejaVu Serif", true, false);
    EXPECT_EQ(second.Path, first.Path);
    // An empty list proves that no scan took place.
    EXPECT_TRUE(GetInstalledFontList().empty());

    // The all-fonts cache is trusted for files it lists: a file replaced by another font under
    // the same name keeps its recorded family.
    const std::string mono = testsupport::ReadFileBytes(FontSet::Get().File("DejaVuSansMono.ttf"));
    // Both files are read before either is overwritten, since these bytes are needed to restore
    // the original.
    const std::string serif = testsupport::ReadFileBytes(FontSet::Get().File("DejaVuSerif.ttf"));
    {
        YFileStream out(FontSet::Get().Path("DejaVuSerif.ttf"), YFileStream::OpenCreate);
        out.Write(mono.data(), static_cast<int64_t>(mono.size()));
    }
    NewProcess();
    EnsureInstalledFontsScanned();
    // The result waits in a flag so that the font file is put back before it is checked. It also
    // stays false if the file is not listed at all.
    bool listedAsSerif = false;
    for (const auto& d : GetInstalledFontList())
        if (FileName(d->Path) == "DejaVuSerif.ttf")
            listedAsSerif = d->Face.ToUTF8StdString() == "DejaVu Serif Book";
    {
        YFileStream out(FontSet::Get().Path("DejaVuSerif.ttf"), YFileStream::OpenCreate);
        out.Write(serif.data(), static_cast<int64_t>(serif.size()));
    }
    EXPECT_TRUE(listedAsSerif);
}

TEST_F(SystemFontsTest, CachedPathsThatAreNoRegularFilesAreDropped)
{
    testsupport::TempFolder folder;
    folder.Write("folder.ttf/inside", "");
    // A path with no file, a folder named like a font, and a device that opens but never reaches
    // an end of file.
    const YString paths[] = {PathFromSystem(folder / "removed.ttf"), PathFromSystem(folder / "folder.ttf"),
                             YString("/dev/zero")};
    for (const YString& stale : paths) {
        WriteLookupCache("DejaVuSans00", stale);
        // Without the restart an answer still in memory could hide the entry just written.
        NewProcess();
        const YFontDescriptor d = Find("DejaVu Sans", false, false);
        EXPECT_EQ(FileName(d.Path), "DejaVuSans.ttf") << stale.ToUTF8StdString();
        // The stale entry is also replaced in the file, not just passed over.
        EXPECT_EQ(CachedAnswer("DejaVuSans00"), d.Path.ToUTF8StdString());
    }
}

TEST_F(SystemFontsTest, TheAllFontsCacheForgetsRemovedFilesAndSkipsFilesThatAreNoFonts)
{
    // A machine-wide font folder with one font and one file that is no font.
    data.Write("machine/Fonts/Copy.TTF", testsupport::ReadFileBytes(FontSet::Get().File("DejaVuSans.ttf")));
    data.Write("machine/Fonts/broken.otf", "not a font");
    EnsureInstalledFontsScanned();
    // Six core fonts and Copy.TTF, which counts although its content equals DejaVuSans.ttf;
    // broken.otf adds nothing.
    EXPECT_EQ(GetInstalledFontList().size(), 7u);

    YElement tree;
    YFileStream file(UserFile("SystemFonts11all.cache"), YFileStream::OpenRead);
    tree.Load(file);
    int32_t fonts = 0;
    for (YElement* e = tree.firstChild; e; e = e->nextSibling)
        ++fonts;
    EXPECT_EQ(fonts, 7);

    // A file removed since leaves the list and, with the next new file, the cache file.
    const std::string copy = testsupport::ReadFileBytes(data / "machine/Fonts/Copy.TTF");
    std::remove((data / "machine/Fonts/Copy.TTF").c_str());
    data.Write("machine/Fonts/Again.ttf", copy);
    NewProcess();
    EnsureInstalledFontsScanned();
    std::string names;
    for (const auto& d : GetInstalledFontList())
        names += FileName(d->Path) + " ";
    EXPECT_EQ(names.find("Copy.TTF"), std::string::npos) << names;
    EXPECT_NE(names.find("Again.ttf"), std::string::npos) << names;
    YElement after;
    YFileStream again(UserFile("SystemFonts11all.cache"), YFileStream::OpenRead);
    after.Load(again);
    // Seven less the removed file plus the new one; an entry kept for Copy.TTF would make it
    // eight.
    EXPECT_EQ(after.childCount, 7);
}

TEST_F(SystemFontsTest, DescriptorsRoundTripThroughTheirElement)
{
    YFontDescriptor d;
    d.Path = YString("/x/y.ttf");
    d.Face = YString("Family Light");
    d.Bold = true;
    YElement e(YString("Font"));
    YElementIO write{YElementIO::WriteFlag, &e};
    d.Serialize(write);
    // A flag that is false is not written at all.
    EXPECT_FALSE(e.HasAttribute(YKey("I")));
    YFontDescriptor back;
    // Set beforehand so that reading has to clear it: a missing attribute must mean false, not
    // "leave as it is".
    back.Italic = true;
    YElementIO read{0, &e};
    back.Serialize(read);
    EXPECT_EQ(back.Path, d.Path);
    EXPECT_EQ(back.Face, d.Face);
    EXPECT_TRUE(back.Bold);
    EXPECT_FALSE(back.Italic);
}

}  // namespace
