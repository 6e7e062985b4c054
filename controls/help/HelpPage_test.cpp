/*
 * Checks the composed help page as one string for the combinations of own text, sub-control help,
 * usage text and usage items. A fixture describes the help element, Fill builds it, and the
 * expected body is joined from the same fixed fragments in each case. The tag sets are compared in
 * front of every body, including the empty one.
 */
#include "controls/help/HelpPage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/testsupport/TextConversions.h"
#include "text/YElement.h"

using testsupport::Utf8;

namespace {

struct HelpFixture {
    const char* info = nullptr;     // the "info" attribute, when given
    const char* control = nullptr;  // the "control" attribute, when given
    std::vector<const char*> items;
};

// A null pointer leaves the attribute out, while an empty string creates an empty attribute. The
// case with the empty "info" depends on that difference.
void Fill(YElement& help, const HelpFixture& f)
{
    if (f.info != nullptr)
        help.SetAttribute("info", YString::FromLatin1(f.info));
    if (f.control != nullptr)
        help.SetAttribute("control", YString::FromLatin1(f.control));
    for (const char* item : f.items)
        help.AddChild("controlitem")->value = YString::FromLatin1(item);
}

const std::string Hint = "<p/><p><i><cgreen>" + Utf8(HelpHintText) + "</cgreen></i>";
// The "<left>" belongs to this fragment because it switches the text after the centred heading;
// the composed body follows directly.
const std::string Meaning = "<center invert=1 singleline=1><l2>Control meaning</l2></center><left>";
const std::string Usage = "<center invert=1 singleline=1><l2>General control usage</l2></center><tr><td><left>";

}  // namespace

TEST(HelpPage, TheFixedTextsHaveTheirLengths)
{
    EXPECT_EQ(HelpTagSets.Length(), 400);
    // 39 characters are the first tag set alone: 20 for its opening tag, 10 for the two tags
    // inside and 9 for the closing tag.
    EXPECT_EQ(Utf8(HelpTagSets).substr(0, 39), "<tagset name=\"name\"><l1><cred></tagset>");
    EXPECT_EQ(HelpHintText.Length(), 153);
    EXPECT_EQ(Utf8(NoHelpText), "Sorry, no help is defined for this control.");
}

TEST(HelpPage, CompositionCases)
{
    struct Case {
        const char* what;
        HelpFixture help;
        const char* subControls;
        std::string body;
        bool content;
    };
    // In the full case the own text gets the meaning heading, "<p/>" separates it from the usage
    // heading, and the items follow the usage text before the cell closes. With sub-controls and
    // usage, the hint ends the meaning part and so comes before that "<p/>". Cases without own or
    // sub-control help have no meaning heading.
    const std::vector<Case> cases = {
        {"own text only", {"Sets the gain.", nullptr, {}}, "", "<p><s/>Sets the gain.", true},
        {"sub-controls only",
         {nullptr, nullptr, {}},
         "<p><s/><left>A<p><s/><left>B",
         "<p><s/><left>A<p><s/><left>B" + Hint,
         true},
        {"own text, usage and items",
         {"Turns.", "Drag it.", {"Wheel", "Keys"}},
         "",
         Meaning + "<p><s/>Turns.<p/>" + Usage + "Drag it.<li>Wheel</li><li>Keys</li></td></tr>",
         true},
        {"usage without own or sub-control help", {nullptr, "Drag it.", {}}, "", Usage + "Drag it.</td></tr>", true},
        {"items only", {nullptr, nullptr, {"Click"}}, "", Usage + "<li>Click</li></td></tr>", true},
        {"sub-controls and usage",
         {nullptr, "Drag it.", {}},
         "<p><s/><left>A",
         Meaning + "<p><s/><left>A" + Hint + "<p/>" + Usage + "Drag it.</td></tr>",
         true},
        {"an empty info attribute still counts", {"", nullptr, {}}, "", "<p><s/>", true},
        {"nothing", {nullptr, nullptr, {}}, "", "", false},
    };
    for (const Case& c : cases) {
        // A new element for each case, so that no attribute or item carries over from the previous
        // one.
        YElement help;
        Fill(help, c.help);
        const HelpPage page = ComposeHelpPage(help, YString::FromLatin1(c.subControls));
        EXPECT_EQ(Utf8(page.page), Utf8(HelpTagSets) + c.body) << c.what;
        EXPECT_EQ(page.hasContent, c.content) << c.what;
    }
}

TEST(HelpPage, UsageItemsKeepTheirBracesAndOrder)
{
    YElement help;
    // "{0}" in an item looks like a format placeholder and must come out unchanged.
    Fill(help, {nullptr, nullptr, {"{0} and {1}", "second"}});
    // Only children named "controlitem" are usage items, so this one must leave no trace in the
    // page.
    help.AddChild("other")->value = YString("ignored");
    EXPECT_EQ(Utf8(ComposeHelpPage(help, YString()).page),
              Utf8(HelpTagSets) + Usage + "<li>{0} and {1}</li><li>second</li></td></tr>");
}
