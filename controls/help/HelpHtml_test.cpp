/*
 * Checks the help text functions with small tables of input and expected output. Each table row is
 * converted to the string type, run through one function and compared as UTF-8, with the input
 * printed when a row fails.
 */
#include "controls/help/HelpHtml.h"

#include <gtest/gtest.h>

#include <string>

#include "core/testsupport/TextConversions.h"

using testsupport::FromUtf8;
using testsupport::Utf8;

TEST(HelpHtml, ConvertsTheHelpTagsOnly)
{
    struct Case {
        const char* help;
        const char* html;
    };
    // The rows mix upper and lower case and include tags that must survive. The icon tag in the
    // row with "<i>" stays because removing it is the job of RemoveIconTags. The last row shows
    // that a closing paragraph tag vanishes even without an opening one.
    for (const Case& c : {
             Case{"<name>Gain</name><P>Turn it.</P>", "<span class=\"name\">Gain</span><br />Turn it."},
             Case{"<SHORTCUT>F1</shortcut> <shortcutnop>x</shortcutnop>",
                  "<span class=\"shortcut\">F1</span> <span class=\"shortcutnop\">x</span>"},
             Case{"<l1>A</l1><l2>B</l2><L3>C</L3><header1>D</header1><header2>E</header2>",
                  "<h3>A</h3><h2>B</h2><h2>C</h2><h3>D</h3><h2>E</h2>"},
             Case{"<cred>r</cred><cblue>b</cblue><cgreen>g</cgreen><module>m</module>",
                  "<span class=\"cred\">r</span><span class=\"cblue\">b</span><span class=\"cgreen\">g</span>"
                  "<span class=\"module\">m</span>"},
             Case{"<value>1</value><range>2</range><reference>3</reference><symbol>4</symbol><example>5</example>"
                  "<control>6</control>",
                  "<span class=\"value\">1</span><span class=\"range\">2</span><span class=\"reference\">3</span>"
                  "<span class=\"symbol\">4</span><span class=\"example\">5</span><span class=\"control\">6</span>"},
             Case{"<i>it</i><b>b</b><s/><img icon=5>", "<i>it</i><b>b</b><s/><img icon=5>"},
             Case{"</p></p>", ""},
         })
        EXPECT_EQ(Utf8(ConvertHelpToHtml(YString::FromLatin1(c.help))), c.html) << c.help;
}

TEST(HelpHtml, IconTagsBecomeTheSubjectOrVanish)
{
    struct Case {
        const char* text;
        const char* result;
    };
    // What follows the tag decides. A capital C or the digit 7 leaves just the gap, so "Press"
    // keeps both blanks around the removed tag. A small letter, a comma or the end of the text
    // gives "This", and no blank is added, hence "Thisx".
    for (const Case& c : {
             Case{"<img icon=help> button opens help.", "This button opens help."},
             Case{"Press <IMG ICON=3> Close.", "Press  Close."},
             Case{"<img icon=1>  7 steps", "  7 steps"},
             Case{"At the end <img icon=2>", "At the end This"},
             Case{"<img icon=1>, <img icon=2>x", "This, Thisx"},
             Case{"<img icon=9 no end", "<img icon=9 no end"},
             Case{"<img src=\"a.png\"/> stays", "<img src=\"a.png\"/> stays"},
         }) {
        // The function edits its argument, so each row needs its own copy.
        YString text = YString::FromLatin1(c.text);
        RemoveIconTags(text);
        EXPECT_EQ(Utf8(text), c.result) << c.text;
    }
}

TEST(HelpHtml, OutsideTextIsEscapedAndNamesAreFound)
{
    // Single quotes and non-ASCII letters pass through unchanged.
    EXPECT_EQ(Utf8(EscapeHtml(FromUtf8("<script>alert(\"x\") & 'Größe'</script>"))),
              "&lt;script&gt;alert(&quot;x&quot;) &amp; 'Größe'&lt;/script&gt;");
    // The tag is found in upper case, while the name keeps its own case.
    EXPECT_EQ(Utf8(FindHelpName("Intro <NAME>Gain</name> rest")), "Gain");
    // A missing closing tag gives an empty name, not the rest of the text.
    EXPECT_EQ(Utf8(FindHelpName("<name>open")), "");
    EXPECT_EQ(Utf8(FindHelpName("no name")), "");
}
