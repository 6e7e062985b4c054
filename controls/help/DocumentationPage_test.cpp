/*
 * Pins the exact text of generated documentation pages and the behaviour of the title list. Write
 * runs the page writer into a memory stream and returns everything it wrote, so each expectation
 * checks the order of the parts as well as their content. Expected pages are joined from the
 * constant head, the page's own title and template lines, and the chapter text. The template
 * macros are added to the library state halfway through the first test, so the expectations with
 * empty template lines have to stay ahead of that point.
 */
#include "controls/help/DocumentationPage.h"

#include <gtest/gtest.h>

#include <string>

#include "core/YFileStream.h"
#include "core/YModule.h"
#include "core/testsupport/TextConversions.h"

using testsupport::FromUtf8;

namespace {

const std::string Head = "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\r\n"
                         "<html xmlns=\"http://www.w3.org/1999/xhtml\">\r\n<head>\r\n<meta charset=\"utf-8\">\r\n";
// Stops before the chapter's closing div, because the blocks of the used controls are written
// between this text and that tag.
const std::string UsedControls =
    "\r\n<div class=\"container1\"><h2>Used controls</h2>\r\n\r\n<p>Here we discuss the general properties of all "
    "application controls. As a most important rule you should note, that you can always use any question mark "
    "button or F1 (or Ctrl+F1 or Ctrl+H) key with the mouse cursor over a specified control to get detailed "
    "information about what it does and how to use it.</p>\r\n";

// The section goes through FromLatin1 and comes back as UTF-8, so only ASCII sections return byte
// for byte.
std::string Write(DocumentationContext& context, const DocumentationPage& page, const char* section = "")
{
    YMemoryStream stream;
    // The pointer is valid only during this call, since the stream is local. A context used for
    // several pages gets a new stream each time.
    context.stream = &stream;
    WriteDocumentationPage(context, page,
                           [&](DocumentationContext& c) { c.stream->WriteText(YString::FromLatin1(section)); });
    // The length is passed explicitly, so the result does not depend on a terminating zero in the
    // stream's buffer.
    return std::string(reinterpret_cast<const char*>(stream.GetData()), size_t(stream.GetLength()));
}

}  // namespace

TEST(DocumentationPage, TheFrameAroundTheWindowSection)
{
    // No template macro defined: each still writes its empty line.
    DocumentationContext context;
    // The section has no line end of its own; the break after SECTION is the one that opens the
    // chapter.
    EXPECT_EQ(Write(context, {FromUtf8("Größe <script>"), 0, false, false}, "SECTION"),
              Head + "<title>Größe &lt;script&gt;</title>\r\n\r\n</head>\r\n<body>\r\nSECTION" + UsedControls +
                  "</div>\r\n</body>\r\n");
    // A window with an owner has no "Used controls" chapter; documentation mode adds DBEGIN.
    EXPECT_EQ(Write(context, {"Options", 1, false, true}),
              Head + "<title>Options</title>\r\n\r\n</head>\r\n<body>\r\n\r\n</body>\r\n");

    // Each template gets a different text, so the expected pages show which one was written where.
    GetLibraryState().AddText("DTAGS", "<style/>");
    GetLibraryState().AddText("DBEGIN", "begin");
    GetLibraryState().AddText("DBEGINMAIN", "main");
    GetLibraryState().AddText("DENDMAIN", "endmain");
    GetLibraryState().AddText("DEND", "end");
    DocumentationContext main;
    // The same context serves the three pages below. The block must still be there for the second
    // one, so writing a page may not empty usedControls.
    main.usedControls.Insert("Knob", "<h3>Knob</h3>");
    EXPECT_EQ(Write(main, {"Manager", 1, true, false}),
              Head + "<title>Manager</title>\r\n<style/>\r\n</head>\r\n<body>\r\nbegin\r\nmain\r\n" + UsedControls +
                  "<h3>Knob</h3>\r\n\r\n\r\n</div>\r\nendmain\r\nend\r\n</body>\r\n");
    // Documentation off: the main-window template comes after the chapter.
    EXPECT_EQ(Write(main, {"Manager", 0, true, false}),
              Head + "<title>Manager</title>\r\n<style/>\r\n</head>\r\n<body>\r\n" + UsedControls +
                  "<h3>Knob</h3>\r\n\r\n\r\n</div>\r\nmain\r\nendmain\r\nend\r\n</body>\r\n");
    // Introduction mode: no chapter and no closing templates.
    EXPECT_EQ(Write(main, {"Manager", 2, true, false}),
              Head + "<title>Manager</title>\r\n<style/>\r\n</head>\r\n<body>\r\nbegin\r\n</body>\r\n");
}

TEST(DocumentationPage, EachTitleIsDocumentedOnce)
{
    DocumentationContext context;
    EXPECT_TRUE(context.AddTitle("Options"));
    EXPECT_TRUE(context.AddTitle("About"));
    // Differs from the first title only in case, so it is refused; the size of 3 below shows that
    // nothing was inserted.
    EXPECT_FALSE(context.AddTitle("OPTIONS"));
    EXPECT_TRUE(context.AddTitle("Zoom"));
    ASSERT_EQ(context.titles.size(), 3u);
    // Sorted order is About, Options, Zoom, although Options was added first.
    EXPECT_EQ(testsupport::Utf8(context.titles[0]), "About");
    EXPECT_EQ(testsupport::Utf8(context.titles[2]), "Zoom");
}
