/*
 * Builds the help popup's page by appending mark-up in a fixed order: the control's own text, the
 * sub-controls' help with the hint, then the general usage part. Headings appear only when there
 * is a usage part, and the first one only when something stands before it. The tag sets are put in
 * front last, once the body is complete.
 */
#include "controls/help/HelpPage.h"

#include "core/YFormatter.h"
#include "text/YElement.h"

const YString HelpTagSets = "<tagset name=\"name\"><l1><cred></tagset>"
                            "<tagset name=\"shortcut\"><p><cgreen></tagset>"
                            "<tagset name=\"shortcutnop\"><cgreen></tagset>"
                            "<tagset name=\"control\"><cgreen></tagset>"
                            "<tagset name=\"value\"><cgreen></tagset>"
                            "<tagset name=\"reference\"><cred><i></tagset>"
                            "<tagset name=\"symbol\"><cgreen></tagset>"
                            "<tagset name=\"example\"><i></tagset>"
                            "<tagset name=\"range\"><cgreen></tagset>"
                            "<tagset name=\"module\"><b><cred></tagset>";

const YString HelpHintText =
    "Move mouse cursor on a control and press F1 to get detailed info about it. If the F1 key is captured by "
    "another application, try using Ctrl+F1 or Ctrl+H.";

const YString NoHelpText = "Sorry, no help is defined for this control.";

HelpPage ComposeHelpPage(const YElement& help, const YString& subControlHelp)
{
    YString body;
    // The attribute's presence counts, not its text: an empty "info" still writes "<p><s/>" and
    // makes the page count as content.
    const AttributeNode* info = help.FindAttribute("info");
    if (info != nullptr)
        body = YString("<p><s/>") + info->value.ToText();
    body += subControlHelp;
    if (!subControlHelp.IsEmpty())
        body += YString("<p/><p><i><cgreen>") + HelpHintText + YString("</cgreen></i>");

    const AttributeNode* usage = help.FindAttribute("control");
    bool hasItems = false;
    // Looks ahead for a single item, because the usage heading must be written before the items
    // and is needed even when only items exist.
    for (const YElement* child = help.firstChild; child != nullptr && !hasItems; child = child->nextSibling)
        hasItems = child->name.CompareNoCase("controlitem") == 0;
    const bool usagePart = usage != nullptr || hasItems;
    if (usagePart) {
        // The heading belongs in front of text already collected, so the body is rebuilt around
        // it. With usage alone this is skipped and the page starts at the usage heading.
        if (info != nullptr || !subControlHelp.IsEmpty())
            body = YString("<center invert=1 singleline=1><l2>Control meaning</l2></center><left>") + body +
                   YString("<p/>");
        body += "<center invert=1 singleline=1><l2>General control usage</l2></center><tr><td><left>";
        if (usage != nullptr)
            body += usage->value.ToText();
        for (const YElement* child = help.firstChild; child != nullptr; child = child->nextSibling) {
            // The item's text is an argument and not the format, so braces in it stay as written.
            // Children with other names are passed over.
            if (child->name.CompareNoCase("controlitem") == 0)
                body += FormatText("<li>{0}</li>", child->value.ToText());
        }
        body += "</td></tr>";
    }
    HelpPage result;
    result.page = HelpTagSets + body;
    // Computed from the parts, because the page itself is never empty: it holds the tag sets even
    // when there is no help.
    result.hasContent = info != nullptr || !subControlHelp.IsEmpty() || usagePart;
    return result;
}
