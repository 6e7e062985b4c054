/*
 * Checks the colour schemes of a style from the type name through saving, loading and captions to
 * the lookup by number. One textured style serves as both source and destination: a test puts
 * values into its resources, runs a save or load, and compares the resources again. Scheme files
 * are either written by a manager or laid down as text in the temporary folder. The last test goes
 * another way, calling ApplySettingsToPackage on plain elements instead of using the style.
 */
#include "presets/style/YStyleSettingsPresetManager.h"

#include <gtest/gtest.h>

#include <string>

#include "core/Utf8.h"
#include "core/YFile.h"
#include "graphics/bitmaps/YBitmap.h"
#include "graphics/text/TextPainter.h"
#include "graphics/text/TextPainterPtr.h"
#include "presets/PresetBindings.h"
#include "presets/PresetTestHelpers.h"
#include "styles/StyleSettings.h"
#include "styles/YTexturedStyles.h"
#include "text/Colours.h"

namespace {

using presettest::Utf8;

class StyleSchemesTest : public presettest::PresetHomeTest {
protected:
    void TearDown() override
    {
        // Runs after each test, including those that never bind, and comes before the base class
        // takes its own set-up down.
        presettest::UnbindPresetHooks();
        presettest::PresetHomeTest::TearDown();
    }
    void SetColors(const YColor (&colors)[StyleMainColorCount], bool invert, bool upperCase)
    {
        // Only the configured colours are set. The effective ones keep their old values, so
        // ExpectColors after a load also shows that the load wrote them.
        for (int32_t i = 0; i < StyleMainColorCount; ++i)
            style.resources.configuredMainColors[i] = colors[i];
        style.resources.invertColors = invert;
        style.resources.enableUpperCase = upperCase;
    }
    void ExpectColors(const YColor (&colors)[StyleMainColorCount])
    {
        for (int32_t i = 0; i < StyleMainColorCount; ++i) {
            EXPECT_EQ(style.resources.configuredMainColors[i], colors[i]) << i;
            EXPECT_EQ(style.resources.effectiveMainColors[i], colors[i]) << i;
        }
    }
    // The scheme file of the style "Zazi" holding the presets (single quotes for double ones).
    void WriteZaziSchemes(std::string presets)
    {
        // Lets the XML stand in C++ literals without escapes; an apostrophe inside a value would
        // be turned into a double quote too.
        for (char& c : presets)
            if (c == '\'')
                c = '"';
        // The root element is named after the preset type with "presets" appended, and the file
        // name carries the same type.
        temp.Write("share/Corvanta/StyleSettings_Zazi.presets",
                   "<StyleSettings_Zazipresets>" + presets + "</StyleSettings_Zazipresets>");
    }

    YTexturedStyles style;
};

TEST_F(StyleSchemesTest, TheTypeNamesTheStyleByItsLettersAndDigits)
{
    YStyleSettingsPresetManager schemes;
    EXPECT_EQ(Utf8(schemes.typeName), "StyleSettings");
    EXPECT_EQ(schemes.target, &schemes.presetable);
    EXPECT_EQ(schemes.window, nullptr);
    EXPECT_TRUE(schemes.explicitFile.IsEmpty());
    EXPECT_EQ(schemes.presetable.style, nullptr);
    EXPECT_EQ(schemes.presetable.cellWidth, 24);
    EXPECT_EQ(schemes.presetable.cellHeight, 24);
    // In the last name Ü, ï, ö, é, the underscore and the space all drop out, which leaves n, c, d
    // and 7.
    const std::pair<const char*, const char*> names[] = {{"Zazi", "StyleSettings_Zazi"},
                                                         {"Dark Blue-2", "StyleSettings_DarkBlue2"},
                                                         {"", "StyleSettings_"},
                                                         {"Ünï_cödé 7", "StyleSettings_ncd7"}};
    for (const auto& [name, type] : names) {
        schemes.SetStyleName(DecodeUTF8(std::string_view(name)));
        EXPECT_EQ(Utf8(schemes.typeName), type) << name;
    }
    schemes.SetStyleName(YString("Zazi"));
    EXPECT_EQ(Utf8(schemes.GetPresetFileName()), "StyleSettings_Zazi.presets");
    EXPECT_EQ(schemes.target, &schemes.presetable);
}

TEST_F(StyleSchemesTest, MissingAttributesLoadTheirDefaults)
{
    // The text is RRGGBBAA and the value is AARRGGBB, so '11223344' becomes 0x44112233, and six
    // digits get alpha FF. A missing colour is the grey 7F7F7F, except the fifth, which takes the
    // fourth's RGB with alpha 0: A0B0C0 gives 0x00A0B0C0. In the last case 256 and 512 both have a
    // low byte of 0, so upper case is off although its default is on.
    struct Case {
        const char* title;
        const char* xml;
        YColor colors[StyleMainColorCount];
        bool invert;
        bool upperCase;
    } cases[] = {
        {"nothing", "<preset/>", {0xFF7F7F7F, 0xFF7F7F7F, 0xFF7F7F7F, 0xFF7F7F7F, 0x007F7F7F}, false, true},
        {"six digits, no fifth",
         "<preset MainColor0='11223344' MainColor3='A0B0C0'/>",
         {0x44112233, 0xFF7F7F7F, 0xFF7F7F7F, 0xFFA0B0C0, 0x00A0B0C0},
         false,
         true},
        {"switches",
         "<preset InvertColors='1' EnableUpperCase='0' MainColor4='01020304'/>",
         {0xFF7F7F7F, 0xFF7F7F7F, 0xFF7F7F7F, 0xFF7F7F7F, 0x04010203},
         true,
         false},
        {"a switch as a byte",
         "<preset InvertColors='256' EnableUpperCase='512'/>",
         {0xFF7F7F7F, 0xFF7F7F7F, 0xFF7F7F7F, 0xFF7F7F7F, 0x007F7F7F},
         false,
         false},
    };
    YStyleSettingsPresetable presetable;
    presetable.style = &style;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // Both switches start as the opposite of what is expected, so a load that leaves one
        // untouched fails the case.
        style.resources.invertColors = !c.invert;
        style.resources.enableUpperCase = !c.upperCase;
        YElement preset;
        presettest::FromXml(preset, c.xml);
        EXPECT_TRUE(presetable.LoadPreset(preset, nullptr));
        ExpectColors(c.colors);
        EXPECT_EQ(style.resources.invertColors, c.invert);
        EXPECT_EQ(style.resources.enableUpperCase, c.upperCase);
    }
}

TEST_F(StyleSchemesTest, ASavedSchemeLoadsBackWithoutAName)
{
    // The alphas 80, FF, 01 and 00 show that transparency survives the round trip, even for a
    // colour that is zero throughout.
    const YColor colors[StyleMainColorCount] = {0x80FF0000, 0xFF00FF00, 0x010000FF, 0x00000000, 0xFFFFFFFF};
    SetColors(colors, true, false);
    YStyleSettingsPresetManager schemes;
    schemes.presetable.style = &style;
    schemes.SetStyleName(YString("Zazi"));
    EXPECT_EQ(Utf8(schemes.CreatePreset(nullptr, YString("Night"), PresetNameIsPath::No, SaveFile::Yes)), "Night");

    YElement saved;
    YString name;
    ASSERT_TRUE(schemes.presetable.SavePreset(saved, 0, nullptr, false, name));  // asks nothing
    EXPECT_EQ(saved.FindAttribute(YKey("name")), nullptr);
    EXPECT_EQ(saved.FindAttribute(YKey("info")), nullptr);
    // The alpha byte moves from the front of 0x80FF0000 to the end of the text.
    EXPECT_EQ(Utf8(saved.GetAttributeText(YKey("MainColor0"))), "FF000080");

    // The style gets different colours and the opposite switches, so the checks below can pass
    // only if the load restored them.
    const YColor other[StyleMainColorCount] = {1, 2, 3, 4, 5};
    SetColors(other, false, true);
    // A second manager has no tree from the first one's save, so the scheme has to come from the
    // file.
    YStyleSettingsPresetManager reader;
    reader.presetable.style = &style;
    reader.SetStyleName(YString("Zazi"));
    YElement scheme;
    reader.LoadTopLevelPreset(0, scheme);
    EXPECT_TRUE(reader.ApplyPreset(scheme, nullptr));
    ExpectColors(colors);
    EXPECT_TRUE(style.resources.invertColors);
    EXPECT_FALSE(style.resources.enableUpperCase);
    EXPECT_TRUE(YFile::Exists(Y(UserFile("StyleSettings_Zazi.presets"))));
}

TEST_F(StyleSchemesTest, TheCaptionIsAStripOfTheFiveColoursKeepingAlpha)
{
    YStyleSettingsPresetable presetable;
    YElement preset;
    presettest::FromXml(preset, "<preset MainColor0='FF000080' MainColor1='00FF00FF' MainColor2='0000FF00' "
                                "MainColor3='FFFFFFFF' MainColor4='12345678'/>");
    // Both pointers share one painter at first; the caption must change only its own copy.
    YTextPainterPtr shared = MakeTextPainter(YString("Night"), TextLayout::Left);
    YTextPainterPtr caption = shared;
    ASSERT_TRUE(presetable.GetPresetCaption(preset, caption, nullptr));
    EXPECT_EQ(Utf8(caption.GetText()), "Night");  // the text stays
    EXPECT_EQ(shared->iconPointer, nullptr);      // the shared painter was copied first
    ASSERT_EQ(caption->iconKind, int32_t(YTextPainter::IconBitmap));
    const auto* strip = static_cast<const YBitmap*>(caption->iconPointer);
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(caption->attached, static_cast<const YOwnedObject*>(strip));
    // Five cells of 24 pixels give a width of 120.
    EXPECT_EQ(strip->width, 120);
    EXPECT_EQ(strip->height, 24);
    const YColor expected[StyleMainColorCount] = {0x80FF0000, 0xFF00FF00, 0x000000FF, 0xFFFFFFFF, 0x78123456};
    // Probes the four corners of each cell, for k = 1 the columns 24 and 47 in rows 0 and 23, so a
    // cell that is one pixel short or spills into its neighbour is caught.
    for (int32_t k = 0; k < StyleMainColorCount; ++k)
        for (int32_t x : {k * 24, k * 24 + 23})
            for (int32_t y : {0, 23})
                EXPECT_EQ(strip->pixels[y * 120 + x], expected[k]) << k << " " << x << "," << y;

    // A second caption into the same painter replaces the strip it owns.
    YElement grey;
    // An element without attributes gives the default colours. Pixel 0 lies in the first cell and
    // pixel 119, the end of the top row, in the fifth, whose default has alpha 0.
    ASSERT_TRUE(presetable.GetPresetCaption(grey, caption, nullptr));
    const auto* second = static_cast<const YBitmap*>(caption->iconPointer);
    EXPECT_EQ(second->pixels[0], 0xFF7F7F7Fu);
    EXPECT_EQ(second->pixels[119], 0x007F7F7Fu);
    EXPECT_EQ(second->width, 120);

    // A pointer that holds no painter yet must get one with the strip and an empty text.
    YTextPainterPtr empty;
    ASSERT_TRUE(presetable.GetPresetCaption(preset, empty, nullptr));
    EXPECT_EQ(Utf8(empty.GetText()), "");
    EXPECT_NE(empty->iconPointer, nullptr);
}

TEST_F(StyleSchemesTest, TheLookupFindsASchemeByItsNumberAndACorruptFileAsNone)
{
    // Needed before ApplySettingsToPackage can look a scheme up; TearDown undoes it.
    BindPresets();
    // Numbers count the top-level presets alone: Day is 0 and Night is 1, although a folder stands
    // between them. Hidden is never counted, so 2 finds nothing.
    const std::string good = "<preset name='Day' MainColor0='FFFFFFFF' InvertColors='0'/>"
                             "<Directory Name='More'><preset name='Hidden' MainColor0='00000001'/></Directory>"
                             "<preset name='Night' MainColor0='102030FF' InvertColors='1'/>";
    // A packed scheme whose stored element is no compressed data.
    const std::string badPack = "<preset name='Broken' compressed='1'>AAAA</preset>";
    // The case for "Dark" still writes the Zazi file, which shows that the schemes of one style
    // are not used for another.
    struct Case {
        const char* title;
        const char* style;  // nullptr: no "Style", which names "Zazi"
        int32_t scheme;
        const char* color0;          // nullptr: not found, the package's colours apply
        const std::string* schemes;  // nullptr: content that is no element file
    } cases[] = {
        {"first", "Zazi", 0, "FFFFFFFF", &good},
        {"second, past the folder", nullptr, 1, "102030FF", &good},
        {"beyond the presets", "Zazi", 2, nullptr, &good},
        {"negative", "Zazi", -1, nullptr, &good},
        {"another style without schemes", "Dark", 0, nullptr, &good},
        {"no element file", "Zazi", 0, nullptr, nullptr},
        {"a packed scheme that cannot be unpacked", "Zazi", 0, nullptr, &badPack},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        if (c.schemes != nullptr)
            WriteZaziSchemes(*c.schemes);
        else
            temp.Write("share/Corvanta/StyleSettings_Zazi.presets", "this is no element file \x01\x02");
        YElement settings(YString("StyleConfiguration"));
        if (c.style != nullptr)
            settings.SetAttribute("Style", YString::FromLatin1(c.style));
        // Three different colours tell the sources apart: AAAAAAAA from the settings, 0A0B0CFF
        // from the package, and the one in the scheme.
        settings.SetAttribute("MainColor0", "AAAAAAAA");
        settings.SetAttribute("InvertColors", 0);
        settings.SetAttribute("ColorScheme", c.scheme);
        settings.SetAttribute("SetDefaultColors", 1);
        YElement root(YString("style"));
        root.SetAttribute("MainColor0", "0A0B0CFF");
        // An unreadable file or a broken pack has to end as "not found", not as an exception.
        EXPECT_NO_THROW(ApplySettingsToPackage(settings, root));
        if (c.color0 == nullptr) {
            // Without a scheme the settings lose their own colour and switch, and the package's
            // root keeps its colour.
            EXPECT_EQ(settings.FindAttribute(YKey("MainColor0")), nullptr);
            EXPECT_EQ(settings.FindAttribute(YKey("InvertColors")), nullptr);
            EXPECT_EQ(Utf8(root.GetAttributeText(YKey("MainColor0"))), "0A0B0CFF");
        } else {
            // A found scheme replaces AAAAAAAA in the settings and also reaches the root; for
            // scheme 1 both then hold 102030FF.
            EXPECT_EQ(Utf8(settings.GetAttributeText(YKey("MainColor0"))), c.color0);
            EXPECT_EQ(Utf8(root.GetAttributeText(YKey("MainColor0"))), c.color0);
        }
    }
}

}  // namespace
