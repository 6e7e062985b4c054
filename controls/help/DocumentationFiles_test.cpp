/*
 * Checks the documentation file functions against real files in temporary folders: how names are
 * reduced, how the page folder is prepared, and how the external converter is started. Files and
 * links are planted first, the function under test is called, and the file system is then
 * inspected, often without following links. A small shell script stands in for the converter,
 * recording what it receives and changing its behaviour when marker files exist. The last test
 * changes an environment variable of the process and puts it back.
 */
#include "controls/help/DocumentationFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/YException.h"
#include "core/testsupport/TextConversions.h"
#include "testsupport/TestData.h"

using testsupport::FromUtf8;
using testsupport::Utf8;
namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as an empty text, so a comparison with non-empty content also
// proves that the file exists.
std::string ReadText(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Returns the message of a YException, or a fixed text when the action completes, so that a
// missing throw fails the comparison with a readable result.
std::string Thrown(const std::function<void()>& action)
{
    try {
        action();
    } catch (const YException& e) {
        return Utf8(e.message);
    }
    return "(nothing thrown)";
}

}  // namespace

TEST(DocumentationFiles, NamesBecomeOnePathComponent)
{
    struct Case {
        const char* text;
        const char* name;
    };
    // Each refused character becomes one underscore, so the length is kept: "a\b:c*?" turns into
    // "a_b_c__". The multiplication sign is replaced although it lies among the accented letters,
    // and Cyrillic passes because it lies above U+00C0. "..", "." and the empty text are replaced
    // as a whole.
    for (const Case& c : {
             Case{"Main window", "Main window"},
             Case{"../../x", ".._.._x"},
             Case{"a/b", "a_b"},
             Case{"a\\b:c*?", "a_b_c__"},
             Case{"..", "Documentation"},
             Case{".", "Documentation"},
             Case{"", "Documentation"},
             Case{"Größe × Übung", "Größe _ Übung"},
             Case{"Синтезатор 2.0", "Синтезатор 2.0"},
             Case{"tab\tnew\nline", "tab_new_line"},
         })
        EXPECT_EQ(Utf8(MakeDocumentationName(FromUtf8(c.text))), c.name) << c.text;
}

TEST(DocumentationFiles, PageAndPdfNamesDropTheCompanyName)
{
    // The company name is found regardless of case, and the blank left at the end of the caption
    // is trimmed.
    EXPECT_EQ(Utf8(MakeDocumentationPageName("MainWindow", "YOSTREL Mixer ", false)), "Mixer");
    EXPECT_EQ(Utf8(MakeDocumentationPageName("MainWindow", "Mixer", true)), "MainWindow");
    // With an empty caption the id is used even for a control that is not top-level.
    EXPECT_EQ(Utf8(MakeDocumentationPageName(" Yostrel Options", "", false)), "Options");
    EXPECT_EQ(Utf8(MakeDocumentationPdfName("Yostrel Manager", 1)), "Manager.pdf");
    EXPECT_EQ(Utf8(MakeDocumentationPdfName("Manager", 2)), "Manager_intro.pdf");
    // The slashes become underscores before the extension is added, which leaves a single file
    // name.
    EXPECT_EQ(Utf8(MakeDocumentationPdfName("../etc/passwd", 0)), ".._etc_passwd.pdf");
}

TEST(DocumentationFiles, ThePageFolderStaysBelowTheRootAndLinksAreNotFollowed)
{
    testsupport::TempFolder dir;
    const std::string outside = dir.Write("outside/keep.txt", "keep");
    fs::create_directories(dir / "root");
    const YString root = FromUtf8(dir / "root");

    // The captions reduce to ".._.._x", "a_b" and "Documentation", each a direct child of the
    // root.
    for (const char* caption : {"../../x", "a/b", ".."}) {
        const YString folder = PrepareDocumentationFolder(root, FromUtf8(caption));
        EXPECT_EQ(fs::path(Utf8(folder)).parent_path(), fs::path(dir / "root")) << caption;
        EXPECT_TRUE(fs::is_directory(Utf8(folder) + "/images")) << caption;
    }
    EXPECT_EQ(fs::directory_iterator(dir / "root") != fs::directory_iterator(), true);
    EXPECT_FALSE(fs::exists(dir / "x"));

    // "images" as a link to a folder outside: the link goes, the folder and its file stay.
    fs::create_directories(dir / "root/Page");
    fs::create_directory_symlink(dir / "outside", dir / "root/Page/images");
    PrepareDocumentationFolder(root, "Page");
    // symlink_status looks at the entry itself, so this holds only if the link was replaced by a
    // real folder; a link to a folder would not count.
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(dir / "root/Page/images")));
    EXPECT_EQ(ReadText(outside), "keep");

    // Inside "images": files and links go (never their targets), sub-folders stay.
    dir.Write("root/Page/images/old.png", "png");
    dir.Write("root/Page/images/sub/kept.png", "png");
    fs::create_symlink(outside, dir / "root/Page/images/link.png");
    // A link to a folder has to be treated as a link, not as a sub-folder, or it would be left in
    // place.
    fs::create_directory_symlink(dir / "outside", dir / "root/Page/images/folderlink");
    PrepareDocumentationFolder(root, "Page");
    // Asks about the entry without following it, so that even a link whose target had vanished
    // would still be noticed.
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "root/Page/images/old.png")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "root/Page/images/link.png")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "root/Page/images/folderlink")));
    EXPECT_TRUE(fs::exists(dir / "root/Page/images/sub/kept.png"));
    EXPECT_EQ(ReadText(outside), "keep");

    // A page folder that is a link leading out of the root is refused.
    fs::create_directory_symlink(dir / "outside", dir / "root/Escape");
    // The full message contains temporary paths, so only its fixed part is searched for.
    EXPECT_NE(Thrown([&] { PrepareDocumentationFolder(root, "Escape"); }).find("does not lie inside"),
              std::string::npos);
    // The refusal comes before "images" is created, so nothing may have appeared behind the link.
    EXPECT_FALSE(fs::exists(dir / "outside/images"));
}

TEST(DocumentationFiles, TheConverterGetsAnArgumentVectorAndItsOwnFolder)
{
    testsupport::TempFolder dir;
    // A recording converter: its arguments one a line, then its working folder; it writes the
    // PDF named by its last argument unless told to fail.
    const std::string script = dir.Write("convert.sh", "#!/bin/sh\n"
                                                       "for a in \"$@\"; do echo \"$a\"; done > \"" +
                                                           dir / "args.txt" +
                                                           "\"\n"
                                                           "pwd > \"" +
                                                           dir / "pwd.txt" +
                                                           "\"\n"
                                                           "if [ -f \"" +
                                                           dir / "fail" +
                                                           "\" ]; then exit 3; fi\n"
                                                           "if [ -f \"" +
                                                           dir / "nopdf" +
                                                           "\" ]; then exit 0; fi\n"
                                                           "for last; do :; done; echo pdf > \"$last\"\n");
    // The script is started directly as a program and therefore needs the execute permission.
    fs::permissions(script, fs::perms::owner_all);
    const std::string page = dir.Write("html/My Page/index.htm", "<html>");
    // The blank and the quotes would be split or swallowed by a shell. Arriving unchanged on one
    // recorded line, they show that the path was passed as a single argument.
    const std::string pdf = dir / "html/My \"Page\".pdf";
    // Kept to show that the converter's working folder is set for the child process only.
    const fs::path before = fs::current_path();

    ConvertDocumentationToPdf(FromUtf8(script), FromUtf8(page), FromUtf8(pdf));
    EXPECT_EQ(ReadText(dir / "args.txt"),
              "--zoom\n2\n--allow\n" + dir / "html/My Page" + "\n" + page + "\n" + pdf + "\n");
    EXPECT_EQ(ReadText(dir / "pwd.txt"), dir / "html/My Page" + "\n");
    EXPECT_EQ(fs::current_path(), before);
    EXPECT_EQ(ReadText(pdf), "pdf\n");

    // With this marker the script exits with 3 before writing a PDF, while the one from the first
    // run is still there.
    dir.Write("fail", "");
    EXPECT_EQ(Thrown([&] { ConvertDocumentationToPdf(FromUtf8(script), FromUtf8(page), FromUtf8(pdf)); }),
              "Could not convert the documentation to PDF (exit code 3).");
    EXPECT_FALSE(fs::exists(pdf));  // the stale PDF of the first run is gone
    // The script tests "fail" before "nopdf", so the first marker must go for the second to take
    // effect.
    fs::remove(dir / "fail");
    dir.Write("nopdf", "");
    // An exit code of 0 is not enough: without a PDF at the expected path the conversion still
    // counts as failed.
    EXPECT_EQ(Thrown([&] { ConvertDocumentationToPdf(FromUtf8(script), FromUtf8(page), FromUtf8(pdf)); }),
              "Could not convert the documentation to PDF (exit code 0).");

    // A program that cannot be started produces the start's own error instead of an exit code
    // message.
    EXPECT_NE(Thrown([&] {
                  ConvertDocumentationToPdf(FromUtf8(dir / "missing"), FromUtf8(page), FromUtf8(pdf));
              }).find("Could not execute file"),
              std::string::npos);
}

TEST(DocumentationFiles, TheConverterComesFromTheEnvironment)
{
    const char* saved = std::getenv("QUARRIO_WKHTMLTOPDF");
    // Copied because the changes below may invalidate the text that getenv returned; afterwards
    // the pointer is only compared with null.
    const std::string keep = saved != nullptr ? saved : "";
    unsetenv("QUARRIO_WKHTMLTOPDF");
    EXPECT_EQ(Utf8(GetDocumentationConverter()), "/usr/bin/wkhtmltopdf");
    setenv("QUARRIO_WKHTMLTOPDF", "/opt/convert", 1);
    EXPECT_EQ(Utf8(GetDocumentationConverter()), "/opt/convert");
    // Tells a variable that was unset from one that was set but empty, and restores either state.
    // The expectations above do not end the test when they fail, so this is still reached.
    if (saved != nullptr)
        setenv("QUARRIO_WKHTMLTOPDF", keep.c_str(), 1);
    else
        unsetenv("QUARRIO_WKHTMLTOPDF");
}
