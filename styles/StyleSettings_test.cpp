/*
 * Checks the settings routines on small hand-made elements, without a real package or presets
 * file. Two stand-alone functions take the place of the scheme lookup, one answering from fixed
 * presets and one throwing, and a log sink collects what is logged. Lookup and sink are
 * process-wide, so the fixture binds the sink and empties the collected lines before each test and
 * unbinds both afterwards; a test that needs schemes binds its own lookup.
 */
#include "styles/StyleSettings.h"

#include "core/Upward.h"
#include "core/YException.h"
#include "text/YElement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Filled by CollectLog, a plain function with no test object to write to, hence at namespace
// scope.
std::vector<std::string> LogLines;

void CollectLog(const YString& text)
{
    LogLines.push_back(text.ToUTF8StdString());
}

// Presets of the fixture: style "Zazi" has schemes 0 and 1.
bool FixtureSchemes(const YString& styleName, int32_t scheme, YElement& preset)
{
    // Any other style or number is a missing scheme, which is not a failure and must not be
    // logged.
    if (!styleName.EqualsNoCase(YString("Zazi")) || scheme < 0 || scheme > 1)
        return false;
    preset.SetAttribute("MainColor0", scheme == 0 ? "112233FF" : "445566FF");
    // The preset gives one colour and one switch only; a merge leaves the other settings as they
    // were.
    preset.SetAttribute("InvertColors", 1);
    return true;
}

bool CorruptPresets(const YString&, int32_t, YElement&)
{
    // Stands for a lookup that fails while reading, as opposed to one that answers false.
    throw YException(YString("Resource library file is corrupt."));
}

class StyleSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        LogLines.clear();
        BindLogSink(CollectLog);
    }
    void TearDown() override
    {
        // Without this, a lookup bound by one test would still answer in the next.
        BindColorSchemeLookup(nullptr);
        BindLogSink(nullptr);
    }
};

TEST_F(StyleSettingsTest, StyleAloneGivesThePackageDefaults)
{
    YElement settings(YString("StyleConfiguration"));
    settings.SetAttribute("Style", "Dark");
    YElement root(YString("style"));
    root.SetAttribute("MainColor2", "ABCDEFFF");
    // The absent "ColorScheme" reads as an empty text, which parses to 0.
    EXPECT_EQ(ApplySettingsToPackage(settings, root), 0);
    EXPECT_EQ(root.GetAttributeText("Resize"), YString("1"));
    EXPECT_EQ(root.GetRequiredAttribute("InvertColors").ToInt(), 0);
    EXPECT_EQ(root.GetRequiredAttribute("EnableUpperCase").ToInt(), 1);
    EXPECT_EQ(root.GetAttributeText("MainColor2"), YString("ABCDEFFF")) << "the package's own colour stays";
    // "Style" and "ColorScheme" steer the routine but are not copied into the root.
    EXPECT_EQ(root.FindAttribute("Style"), nullptr);
    EXPECT_EQ(root.FindAttribute("ColorScheme"), nullptr);

    // The second application goes to the same root, so it also shows that earlier values are
    // overwritten. "SetDefaultColors" is absent, so "-3x" is only parsed and no scheme is looked
    // up.
    settings.SetAttribute("Resize", 1.25);
    settings.SetAttribute("MainColor2", "00FF00");
    settings.SetAttribute("InvertColors", true);
    settings.SetAttribute("ColorScheme", "-3x");
    EXPECT_EQ(ApplySettingsToPackage(settings, root), -3);
    EXPECT_EQ(root.GetRequiredAttribute("Resize").ToDouble(), 1.25);
    EXPECT_EQ(root.GetAttributeText("MainColor2"), YString("00FF00"));
    EXPECT_EQ(root.GetRequiredAttribute("InvertColors").ToInt(), 1);
}

TEST_F(StyleSettingsTest, ColorSchemeTexts)
{
    const struct {
        const char* text;
        int32_t value;
    } cases[] = {{"-3x", -3},
                 {"abc", 0},
                 {"", 0},
                 {"12", 12},
                 {"-", 0},
                 {"99999999999", INT32_MAX},
                 {"-99999999999", INT32_MIN}};
    // The last two texts exceed 32 bits and must stop at the limits instead of wrapping.
    for (const auto& c : cases)
        EXPECT_EQ(ParseColorScheme(YString::FromLatin1(c.text)), c.value) << c.text;
}

TEST_F(StyleSettingsTest, StoredSettingsWriteTheAppliedValues)
{
    StyleSettingValues values;
    values.configuredMainColors[0] = 0xFF112233u;
    values.resize = 1.5;
    values.colorScheme = 0;  // an absent "ColorScheme" applied reads as 0
    YElement stored(YString("StyleConfiguration"));
    StoreStyleSettings(values, stored);
    // The colour value holds alpha in its top byte, the text holds it last: 0xFF112233 is written
    // as "112233FF".
    EXPECT_EQ(stored.GetAttributeText("MainColor0"), YString("112233FF"));
    EXPECT_EQ(stored.GetAttributeText("MainColor4"), YString("00000000"));
    EXPECT_EQ(stored.GetRequiredAttribute("ColorScheme").ToInt(), 0);
    EXPECT_EQ(stored.GetRequiredAttribute("Resize").ToDouble(), 1.5);
    EXPECT_EQ(stored.GetRequiredAttribute("EnableUpperCase").ToInt(), 1);

    values.colorScheme = -1;
    // A fresh element, since the first one already holds a "ColorScheme" that storing a negative
    // number would not remove.
    YElement none(YString("StyleConfiguration"));
    StoreStyleSettings(values, none);
    EXPECT_EQ(none.FindAttribute("ColorScheme"), nullptr);
}

TEST_F(StyleSettingsTest, MatchingIgnoresCaseAndAbsentColours)
{
    StyleSettingValues values;
    // Opaque red: "FF0000" matches because six digits mean full alpha, while "FF000080" reads as
    // 0x80FF0000 and differs.
    values.configuredMainColors[1] = 0xFFFF0000u;
    const struct {
        const char* title;
        const char* style;
        double resize;   // 0: absent
        int32_t invert;  // -1: absent
        const char* color1;
        bool match;
    } cases[] = {
        {"case ignored", "ZAZI", 0, -1, nullptr, true},           {"other style", "Dark", 0, -1, nullptr, false},
        {"resize close", "Zazi", 1.0 + 1e-12, -1, nullptr, true}, {"resize far", "Zazi", 1.001, -1, nullptr, false},
        {"invert differs", "Zazi", 0, 5, nullptr, false},         {"six digits", "Zazi", 0, 0, "FF0000", true},
        {"colour differs", "Zazi", 0, -1, "FF000080", false},
    };
    for (const auto& c : cases) {
        YElement settings(YString("StyleConfiguration"));
        settings.SetAttribute("Style", YString::FromLatin1(c.style));
        // The markers 0, -1 and nullptr leave the attribute out, so the comparison falls back to
        // size 1 and switch off, and skips the colour. An "InvertColors" of 5 counts as on and so
        // differs from the style's false.
        if (c.resize != 0)
            settings.SetAttribute("Resize", c.resize);
        if (c.invert >= 0)
            settings.SetAttribute("InvertColors", c.invert);
        if (c.color1 != nullptr)
            settings.SetAttribute("MainColor1", YString::FromLatin1(c.color1));
        EXPECT_EQ(SettingsMatch(values, YString("Zazi"), settings), c.match) << c.title;
    }
}

TEST_F(StyleSettingsTest, MainColoursAndTheirDefaults)
{
    YElement element(YString("style"));
    element.SetAttribute("MainColor3", "11223344");
    YColor colors[StyleMainColorCount] = {};
    ReadMainColors(element, colors);
    EXPECT_EQ(colors[0], 0xFF7F7F7Fu);
    EXPECT_EQ(colors[2], 0xFF7F7F7Fu);
    // The text's last two digits, 44, become the top byte; the absent fifth colour below is the
    // same value with that byte cleared.
    EXPECT_EQ(colors[3], 0x44112233u);
    EXPECT_EQ(colors[4], 0x00112233u);
    element.SetAttribute("MainColor0", "FF0000");
    ReadMainColors(element, colors);
    EXPECT_EQ(colors[0], 0xFFFF0000u);
}

TEST_F(StyleSettingsTest, ColorSchemesMergeOrFallBackToThePackageColours)
{
    // Scheme 1 merges its preset, scheme 2 is unknown to the fixture and strips the colours, and
    // with the switch off the lookup is not reached, so "FFFFFFFF" stays.
    BindColorSchemeLookup(FixtureSchemes);
    const struct {
        const char* title;
        int32_t scheme;
        bool setDefault;
        const char* color0;  // nullptr: removed
    } cases[] = {
        {"scheme 1", 1, true, "445566FF"},
        {"missing scheme", 2, true, nullptr},
        {"switch off", 1, false, "FFFFFFFF"},
    };
    for (const auto& c : cases) {
        YElement settings(YString("StyleConfiguration"));
        settings.SetAttribute("MainColor0", "FFFFFFFF");
        settings.SetAttribute("MainColor4", "FFFFFFFF");
        settings.SetAttribute("InvertColors", 0);
        settings.SetAttribute("ColorScheme", c.scheme);
        settings.SetAttribute("SetDefaultColors", int32_t(c.setDefault));
        ApplyColorScheme(settings);
        if (c.color0 == nullptr) {
            EXPECT_EQ(settings.FindAttribute("MainColor0"), nullptr) << c.title;
            // The preset never mentions "MainColor4"; it goes because the fallback removes all
            // five colours.
            EXPECT_EQ(settings.FindAttribute("MainColor4"), nullptr) << c.title;
            EXPECT_EQ(settings.FindAttribute("InvertColors"), nullptr) << c.title;
        } else {
            EXPECT_EQ(settings.GetAttributeText("MainColor0"), YString::FromLatin1(c.color0)) << c.title;
        }
        EXPECT_NE(settings.FindAttribute("SetDefaultColors"), nullptr) << "kept for the next application";
    }
    // The missing scheme 2 passed silently; only a lookup that throws writes a line.
    EXPECT_TRUE(LogLines.empty());
}

TEST_F(StyleSettingsTest, AFailingSchemeLookupIsLoggedAndThePackageColoursApply)
{
    // The throw is caught and logged inside the lookup step, then treated as a missing scheme:
    // "MainColor2" leaves the settings, so nothing overwrites the root's "102030FF".
    BindColorSchemeLookup(CorruptPresets);
    YElement settings(YString("StyleConfiguration"));
    settings.SetAttribute("MainColor2", "FFFFFFFF");
    settings.SetAttribute("ColorScheme", 0);
    settings.SetAttribute("SetDefaultColors", 1);
    YElement root(YString("style"));
    root.SetAttribute("MainColor2", "102030FF");
    EXPECT_NO_THROW(ApplySettingsToPackage(settings, root));
    EXPECT_EQ(root.GetAttributeText("MainColor2"), YString("102030FF"));
    // One application makes one lookup, hence exactly one line.
    ASSERT_EQ(LogLines.size(), 1u);
    // Searched for, not compared whole, because the message is wrapped in text naming the scheme
    // and the style.
    EXPECT_NE(LogLines[0].find("Resource library file is corrupt."), std::string::npos) << LogLines[0];
}

}  // namespace
