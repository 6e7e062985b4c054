/*
 * Compares the tile texts as exact strings, using one table of cases for the status line, one for
 * the tag, and a single direct check of the whole name mark-up.
 */
#include "app/ui/TileTexts.h"

#include <gtest/gtest.h>

#include <string>

#include "app/catalog/CatalogTestSupport.h"

namespace {

TEST(TileTexts, StatusLineFollowsPendingInstalledVersionManualAndData)
{
    // Leading blanks count: six before Installing and Installed, eight in the other two texts.
    struct Case {
        bool pending, installed;
        const char* version;
        bool manual, noData;
        const char* text;
    } cases[] = {
        {false, false, "", false, false, "        "},
        {false, false, "", false, true, "        No inst. data"},
        {true, false, "", false, false, "      Installing"},
        {true, true, "2.1", false, true, "      Installing v2.1"},  // a pending change keeps the old version
        {false, true, "2.1", false, false, "      Installed v2.1"},
        {false, true, "2.1", true, true, "      Installed v2.1 (manual)"},  // installed wins over missing data
        {false, true, "", true, false, "      Installed (manual)"},
        {true, false, "", true, false, "      Installing (manual)"},
    };
    // The expected text differs in each row, so it also serves to name the failing one.
    for (const Case& c : cases)
        EXPECT_EQ(U(FormatPluginStatus(c.pending, c.installed, Y(c.version), c.manual, c.noData)), c.text) << c.text;
}

TEST(TileTexts, TagRulesCompareTheWholePostfixIgnoringCase)
{
    // Rows with two matching rules fix their order: "(alpha)" in "Free effects" must stay blue,
    // while "v2" on a free plug-in gives way to FREE.
    struct Case {
        const char* postfix;
        bool free;
        const char* category;
        const char* tag;
    } cases[] = {
        {"(new)", false, "Synths", "<cgreen>(new)</cgreen>"},
        {"(NEW)", false, "Synths", "<cgreen>(NEW)</cgreen>"},  // shown as written
        {"(Beta)", true, "Synths", "<cblue>(Beta)</cblue>"},   // free, still blue
        {"(alpha)", false, "Free effects", "<cblue>(alpha)</cblue>"},
        {"(new) ", false, "Synths", "(new) "},  // not the whole text
        {"v2", true, "Synths", "<cred>FREE</cred>"},
        {"", false, "Free effects", "<cred>FREE</cred>"},
        {"", false, "Synths", ""},
        {"<b>&", false, "Synths", "&lt;b&gt;&amp;"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(U(FormatPluginTag(Y(c.postfix), c.free, Y(c.category))), c.tag) << c.postfix;
}

// Outside texts enter the mark-up as text: a name with tags and an ampersand shows literally.
TEST(TileTexts, NameMarkupEscapesTheDisplayName)
{
    // The name's brackets must become entities while the tags added around it stay mark-up, so
    // escaping the composed string as a whole would fail here.
    EXPECT_EQ(U(FormatPluginNameMarkup(YString("<b>A</b>&"), YString("(NEW)"), false, YString("Synths"))),
              "<center><l1>&lt;b&gt;A&lt;/b&gt;&amp;</l1><spacer><spacer><i><cgreen>(NEW)</cgreen></i>");
}

}  // namespace
