/*
 * Checks the path functions of Paths.h as pure text operations, mostly through tables of input and
 * expected result. Most tables run each row through both storage forms of YString, with Wide
 * making the 16-bit copy, and compare the results as UTF-8. Only the test of the one-argument
 * NormalizePath depends on the process, through its working folder. The last test crosses to
 * system bytes and back, where the round trip must be exact.
 */
#include "core/Paths.h"
#include "core/testsupport/TextConversions.h"

#include <gtest/gtest.h>

#include <string>

using testsupport::Utf8;

namespace {

// Each case runs twice: with the texts as 8-bit literals and as 16-bit copies, since the
// operations read both storage forms.
YString Wide(const char* ascii)
{
    // FromLatin1 takes one character per byte, so the texts passed here must stay ASCII to equal
    // their literal twins.
    YString s = YString::FromLatin1(ascii);
    // Called for its effect on the storage of s; the returned pointer is not needed.
    s.GetWideChars();
    return s;
}

// The order of a and b follows the parameters of the function under test: path and working folder,
// folder and name, or path and base folder.
struct Case2 {
    const char* a;
    const char* b;
    const char* expected;
};

struct Case1 {
    const char* a;
    const char* expected;
};

}  // namespace

TEST(Paths, NormalizePathAgainstAFolder)
{
    // Only the ends are trimmed and only backslashes are rewritten: "//srv/share" keeps its double
    // slash and "a/./../b" keeps its dots. The folder is normalized first, so "\w\" becomes "/w"
    // before "x/y" is added.
    const Case2 cases[] = {
        {"", "/w", ""},
        {"/a\\b\\", "/w", "/a/b"},
        {"\\\\srv\\share", "/w", "//srv/share"},
        {"x", "/w", "/w/x"},
        {"x", "/", "/x"},
        {"x\\y", "\\w\\", "/w/x/y"},
        {"/", "/w", "/"},
        {"\\", "/w", "/"},
        {"//", "/w", "/"},
        {"a//", "/w", "/w/a"},  // no trailing separator but the root's
        {"/a\\//", "/w", "/a"},
        {"a/./../b", "/w", "/w/a/./../b"},
        {"x", "", "x"},  // no known working folder: the path stays relative
    };
    for (const Case2& c : cases) {
        EXPECT_EQ(Utf8(NormalizePath(YString::FromLiteral(c.a), YString::FromLiteral(c.b))), c.expected)
            << c.a << " in " << c.b;
        EXPECT_EQ(Utf8(NormalizePath(Wide(c.a), Wide(c.b))), c.expected) << c.a << " in " << c.b;
    }
}

TEST(Paths, NormalizePathUsesTheWorkingFolder)
{
    YString abs = NormalizePath(YString("x"));
    // Guards the index below: an empty result would have no first character to read.
    ASSERT_GE(abs.Length(), 2);
    EXPECT_EQ(abs[0], u'/');
    // The working folder differs from run to run, so only the start and the end of the result can
    // be fixed.
    EXPECT_TRUE(abs.EndsWith(YString("/x")));
    EXPECT_EQ(Utf8(NormalizePath(YString("/a/b/"))), "/a/b");
}

TEST(Paths, JoinPath)
{
    // Each leading ".." removes one folder component until none is left or the last one is itself
    // "..". "/a" with "../../x" first becomes "/" with "../x"; the root has nothing to give up, so
    // the second step stays and gives "/../x". "/a/b" with ".." uses up the whole name and leaves
    // "/a/", including the slash.
    const Case2 cases[] = {
        {"/a/", "/b", "/a/b"},
        {"/", "b", "/b"},
        {"\\", "b", "/b"},
        {"/", "", "/"},
        {"/a", "", "/a"},
        {"/a", "/", "/a"},
        {"", "b", "b"},
        {"a", "b", "a/b"},
        {"a\\", "b", "a\\/b"},  // a trailing '\\' does not count as the separator
        {"/a/b", "../x", "/a/x"},
        {"a", "../x", "x"},
        {"../", "../x", "../../x"},
        {"..", "..", "../.."},
        {"/a", "../../x", "/../x"},
        {"a/b", "../../x", "x"},
        {"/a/b", "..", "/a/"},
        {"a/../", "../x", "a/../../x"},
    };
    for (const Case2& c : cases) {
        EXPECT_EQ(Utf8(JoinPath(YString::FromLiteral(c.a), YString::FromLiteral(c.b))), c.expected)
            << c.a << " + " << c.b;
        EXPECT_EQ(Utf8(JoinPath(Wide(c.a), Wide(c.b))), c.expected) << c.a << " + " << c.b;
    }
}

TEST(Paths, NameParts)
{
    // One row holds the results of five functions for the same path, so their differences show
    // side by side.
    struct Row {
        const char* path;
        const char* folder;
        const char* name;
        const char* extension;
        const char* base;
        const char* withoutExtension;
    };
    // A dot counts only after the last separator, so "/d.x/file" has no extension. "b." has an
    // empty one: the base name drops the dot, while RemoveFileExtension returns the path
    // unchanged. In "//x" the last separator is at index 1, so the folder is the one character
    // before it.
    const Row rows[] = {
        {"file.txt", "", "file.txt", "txt", "file", "file"},
        {"/file.txt", "/", "file.txt", "txt", "file", "/file"},
        {"/d/file.txt", "/d", "file.txt", "txt", "file", "/d/file"},
        {"/d/", "/d", "", "", "", "/d/"},
        {"/", "", "", "", "", "/"},
        {"a\\b", "a", "b", "", "b", "a\\b"},
        {"/d.x/file", "/d.x", "file", "", "file", "/d.x/file"},
        {"x.tar.gz", "", "x.tar.gz", "gz", "x.tar", "x.tar"},
        {".profile", "", ".profile", "profile", "", ""},
        {"b.", "", "b.", "", "b", "b."},
        {"//x", "/", "x", "", "x", "//x"},
    };
    for (const Row& r : rows) {
        for (const YString& p : {YString::FromLiteral(r.path), Wide(r.path)}) {
            EXPECT_EQ(Utf8(GetFolderPart(p)), r.folder) << r.path;
            EXPECT_EQ(Utf8(GetFileNamePart(p)), r.name) << r.path;
            EXPECT_EQ(Utf8(GetFileExtension(p)), r.extension) << r.path;
            EXPECT_EQ(Utf8(GetFileBaseName(p)), r.base) << r.path;
            EXPECT_EQ(Utf8(RemoveFileExtension(p)), r.withoutExtension) << r.path;
        }
    }
}

TEST(Paths, WalkingUpEndsAtTheRoot)
{
    YString p("/a/b/c");
    int steps = 0;
    // The limit of 10 turns a walk that never reaches the empty text into a failed count instead
    // of an endless loop.
    while (!p.IsEmpty() && steps < 10) {
        p = GetFolderPart(p);
        ++steps;
    }
    EXPECT_EQ(steps, 4);  // /a/b, /a, /, ""
}

TEST(Paths, ReplaceExtensionAndSibling)
{
    // Unlike RemoveFileExtension, replacing treats the final dot of "b." as the start of an
    // extension, so no second dot appears in "b.wav". In "a.d\b" the dot belongs to the folder, so
    // a new one is appended.
    const Case2 replace[] = {
        {"a/b.txt", "wav", "a/b.wav"},
        {"a.d/b", "wav", "a.d/b.wav"},
        {"b.", "wav", "b.wav"},
        {"a.d\\b", "wav", "a.d\\b.wav"},
    };
    for (const Case2& c : replace)
        EXPECT_EQ(Utf8(ReplaceFileExtension(Wide(c.a), YString::FromLiteral(c.b))), c.expected) << c.a;
    // The folder part of "b.txt" is empty and JoinPath then returns the name alone, so the sibling
    // stays relative.
    const Case2 sibling[] = {
        {"/a/b.txt", "c", "/a/c"},
        {"/b.txt", "c", "/c"},
        {"b.txt", "c", "c"},
    };
    for (const Case2& c : sibling)
        EXPECT_EQ(Utf8(SiblingPath(YString::FromLiteral(c.a), Wide(c.b))), c.expected) << c.a;
}

TEST(Paths, RelativeBareAndSafe)
{
    struct Row {
        const char* path;
        bool relative;
        bool bare;
        bool safe;
    };
    // The three checks get stricter in different ways: "" and "." are relative but neither bare
    // nor safe, and "a/b.txt" is safe but not bare. A component of dots and blanks is refused from
    // two dots on, so "..." and ". ." fail, while ". a" passes because it holds a letter. A colon
    // refuses the path wherever it stands.
    const Row rows[] = {
        {"", true, false, false},
        {".", true, false, false},
        {"./.", true, false, false},
        {"a//.", true, false, true},
        {"..", false, false, false},
        {"...", false, false, false},
        {"a/..", false, false, false},
        {"a/../b", false, false, false},
        {"../a", false, false, false},
        {"a/. ./b", false, false, false},
        {"C:x", false, false, false},
        {"C:readme", false, false, false},
        {"\\a", false, false, false},
        {"/a", false, false, false},
        {"a", true, true, true},
        {"readme.txt", true, true, true},
        {"./a", true, false, true},
        {"a/b.txt", true, false, true},
        {"docs/readme.txt", true, false, true},
        {"a\\b", true, false, true},
        {". a", true, true, true},
    };
    for (const Row& r : rows) {
        for (const YString& p : {YString::FromLiteral(r.path), Wide(r.path)}) {
            EXPECT_EQ(IsRelativePath(p), r.relative) << '"' << r.path << '"';
            EXPECT_EQ(IsBareFileName(p), r.bare) << '"' << r.path << '"';
            EXPECT_EQ(IsSafeRelativePath(p), r.safe) << '"' << r.path << '"';
        }
    }
}

TEST(Paths, MakeRelativePath)
{
    // For "/x/y/z" from "/x/w" the empty text before the first slash and "x" agree; one ".."
    // leaves "w" and "y/z" follows. That empty first component is common to absolute paths, which
    // is why "/X" from "/x" gives "../X" and not the path unchanged. The slash at the end of "/x/"
    // must not add a "..".
    const Case2 cases[] = {
        {"/x/y/z", "/x/w", "../y/z"}, {"/x/y", "/x", "y"},
        {"/x/y", "/x/", "y"},         {"/x", "/x", ""},
        {"/x/y", "", "/x/y"},         {"a/b", "c/d", "a/b"},  // nothing in common
        {"/x/Y", "/x/y", "../Y"},                             // components compare exactly
        {"/X", "/x", "../X"},         {"/a/b/c", "/a/d/e", "../../b/c"},
        {"/a", "/a/b/c", "../.."},
    };
    for (const Case2& c : cases) {
        EXPECT_EQ(Utf8(MakeRelativePath(YString::FromLiteral(c.a), YString::FromLiteral(c.b))), c.expected)
            << c.a << " from " << c.b;
        EXPECT_EQ(Utf8(MakeRelativePath(Wide(c.a), Wide(c.b))), c.expected) << c.a << " from " << c.b;
    }
    // Letter case and accents make different names.
    EXPECT_EQ(Utf8(MakeRelativePath(YString(u"/x/caf\u00e9"), YString(u"/x/cafe"))), "../caf\xc3\xa9");
}

TEST(Paths, SystemBytes)
{
    std::string bytes;
    // Starts at a value that success does not produce, so the check for 0 shows that the call
    // wrote it.
    int error = -1;
    ASSERT_TRUE(PathToSystemBytes(YString("sub\\file.txt"), bytes, error));
    EXPECT_EQ(bytes, "sub/file.txt");  // '\\' reaches the system as the separator
    EXPECT_EQ(error, 0);

    // The bytes e9 and ff are not valid UTF-8 here. Linux allows such file names, so they must
    // survive the way through text unchanged.
    const std::string raw = "/t/caf\xe9-\xff";
    YString text = PathFromSystemBytes(raw);
    ASSERT_TRUE(PathToSystemBytes(text, bytes, error));
    EXPECT_EQ(bytes, raw);

    const char16_t withZero[] = {u'a', 0, u'b'};
    // The length is passed because a zero character would otherwise end the text after "a".
    EXPECT_FALSE(PathToSystemBytes(YString(withZero, 3), bytes, error));
    EXPECT_NE(error, 0);
}
