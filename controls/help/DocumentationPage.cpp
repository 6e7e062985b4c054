/*
 * Writes the HTML page of a window's documentation to the context's stream, piece by piece in page
 * order, and keeps a sorted list of titles. The caller supplies the window's own section as a
 * callback that shares the same context; the mode and the window's role decide which macros and
 * sections surround it.
 */
#include "controls/help/DocumentationPage.h"

#include <algorithm>

#include "controls/help/HelpHtml.h"
#include "core/YModule.h"
#include "core/YStream.h"

namespace {

void Line(DocumentationContext& context, const YString& text)
{
    context.stream->WriteTextUTF8(text);
}

void Macro(DocumentationContext& context, const YString& name)
{
    Line(context, ExpandTripleBraces(name));
}

}  // namespace

// Keeps the titles sorted without regard to case, which the binary search relies on. A title
// differing only in case from a stored one is rejected with false, and the first spelling stays.
bool DocumentationContext::AddTitle(const YString& title)
{
    const auto position =
        std::lower_bound(titles.begin(), titles.end(), title,
                         [](const YString& entry, const YString& t) { return entry.CompareNoCase(t) < 0; });
    if (position != titles.end() && position->CompareNoCase(title) == 0)
        return false;
    titles.insert(position, title);
    return true;
}

void WriteDocumentationPage(DocumentationContext& context, const DocumentationPage& page,
                            const std::function<void(DocumentationContext&)>& writeWindowSection)
{
    Line(context, "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">");
    Line(context, "<html xmlns=\"http://www.w3.org/1999/xhtml\">");
    Line(context, "<head>");
    Line(context, "<meta charset=\"utf-8\">");
    // The name comes from captions or ids, so characters with a meaning in HTML are escaped.
    Line(context, YString("<title>") + EscapeHtml(page.name) + YString("</title>"));
    Macro(context, "DTAGS");
    Line(context, "</head>");
    Line(context, "<body>");
    if (page.docMode != 0)
        Macro(context, "DBEGIN");
    if (page.docMode == 1 && page.mainWindow)
        Macro(context, "DBEGINMAIN");

    // Runs before usedControls is read, so blocks the callback adds there still reach the list
    // below.
    writeWindowSection(context);

    if (page.docMode != 2 && !page.hasOwner) {
        Line(context, YString());
        Line(context, "<div class=\"container1\"><h2>Used controls</h2>");
        Line(context, YString());
        Line(context,
             "<p>Here we discuss the general properties of all application controls. As a most important rule you "
             "should note, that you can always use any question mark button or F1 (or Ctrl+F1 or Ctrl+H) key with "
             "the mouse cursor over a specified control to get detailed information about what it does and how to "
             "use it.</p>");
        context.usedControls.ForEach([&](const YString&, const YString& block) {
            Line(context, block);
            Line(context, YString());
            Line(context, YString());
        });
        Line(context, "</div>");
    }
    // In mode 0 this macro follows the controls, whereas in mode 1 it precedes the window section;
    // mode 2 omits it.
    if (page.docMode == 0 && page.mainWindow)
        Macro(context, "DBEGINMAIN");
    if (page.docMode != 2 && page.mainWindow) {
        Macro(context, "DENDMAIN");
        Macro(context, "DEND");
    }
    Line(context, "</body>");
}
