/*
 * Runs StyleFontReader and ReadFontSize on real font files: sizes, the order in which a font's
 * sources are tried, a missing large4, letter spacing, and package fonts inflated on worker
 * threads. Each test passes a small "fonts" element to the code and looks at what it fills in. The
 * package belongs to the fixture because the reader keeps a reference to it, so it must outlive
 * the readers declared in the test bodies. The worker tests read one element with and without
 * StartInflating and compare what the fonts show.
 */
#include "styles/StyleFonts.h"

#include "core/KeywordSwitch.h"
#include "core/YException.h"
#include "graphics/drawing/StyleVocabulary.h"
#include "graphics/fonts/FontFace.h"
#include "graphics/fonts/FontTestHelpers.h"
#include "graphics/fonts/YFont.h"
#include "io/YMemoryResourceLibrary.h"
#include "styles/TexturedStyleTestHelpers.h"
#include "testsupport/TestData.h"
#include "text/YElement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// Converting NaN or infinity straight to an integer is undefined in C++, so the cases that use
// these need a fixed answer: NaN becomes 0, an infinity the end of the int32_t range on its side.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

class StyleFontsTest : public fonttest::FontTest {
protected:
    // A package whose one resource "fonts/sans" holds DejaVu Sans.
    void SetUp() override
    {
        fonttest::FontTest::SetUp();
        const std::string bytes = testsupport::ReadFileBytes(fonttest::FontSet::Get().File("DejaVuSans.ttf"));
        // The entry is written by hand: offset 0 and the full byte count make the one resource
        // cover the whole data block. BuildEntries comes last, once both the attributes and the
        // data are there.
        YElement* resource = package.GetOrAddSubItem(YString("resources"))->AddChild(YString("resource"));
        resource->SetAttribute("id", "fonts/sans");
        resource->SetAttribute("offset", 0);
        resource->SetAttribute("size", int32_t(bytes.size()));
        package.SetData(bytes.data(), int64_t(bytes.size()));
        package.BuildEntries();
    }

    // "fonts" with the eight children, each of height 10 and the given face.
    static void AllFonts(YElement& fonts, const char* face)
    {
        // The names stand in ReadFont's index order, 0 for normal to 7 for large4. A null face
        // leaves the elements without children, so that a test can add its own.
        for (const char* name : {"normal", "bold", "italic", "small", "large1", "large2", "large3", "large4"}) {
            YElement* font = fonts.AddChild(YString::FromLatin1(name));
            font->SetAttribute("height", 10);
            if (face != nullptr)
                font->AddChild(YString("face"))->SetAttribute("name", YString::FromLatin1(face));
        }
    }

    YMemoryResourceLibrary package;
};

TEST_F(StyleFontsTest, SizesScaleAndWidthFollowsHeight)
{
    // A width of 0 means that the attribute is left out. With factor 3, 10.9 becomes 32.7 and then
    // 32, where truncating before the factor would give 30. With scale 1.5, 10 and 6 become 15 and
    // 9. Infinity ends at INT32_MAX even under scale 2.
    const struct {
        double height, width, factor, scale;
        double wantWidth, wantHeight;
    } cases[] = {
        {10, 0, 1, 1, 10, 10},   {10, 0.5, 1, 1, 10, 10}, {10, 6, 1, 1.5, 9, 15},
        {10.9, 0, 3, 1, 32, 32}, {NaN, 0, 1, 1, 0, 0},    {Inf, 0, 1, 2, INT32_MAX, INT32_MAX},
    };
    for (const auto& c : cases) {
        YElement element(YString("normal"));
        element.SetAttribute("height", c.height);
        if (c.width != 0)
            element.SetAttribute("width", c.width);
        double width = -1, height = -1;
        ReadFontSize(element, c.factor, c.scale, width, height);
        EXPECT_EQ(width, c.wantWidth) << c.height;
        EXPECT_EQ(height, c.wantHeight) << c.height;
    }
    // Without a height the scale must not apply either: 3 and 12 stay and do not become 6 and 24.
    YElement none(YString("normal"));
    double width = 3, height = 12;
    ReadFontSize(none, 1, 2, width, height);
    EXPECT_EQ(width, 3);
    EXPECT_EQ(height, 12);
}

TEST_F(StyleFontsTest, FacesThenPackageFontThenFallbacks)
{
    YElement fonts(YString("fonts"));
    AllFonts(fonts, nullptr);
    // Each font stops at a different point: normal at its second face, bold at the package after a
    // failed face, italic at the package directly, small at a fallback after both its face and its
    // id fail.
    YElement* normal = fonts.FindSubItem(YString("normal"));
    normal->AddChild(YString("face"))->SetAttribute("name", "No Such Family");
    normal->AddChild(YString("face"))->SetAttribute("name", "DejaVu Serif");
    YElement* bold = fonts.FindSubItem(YString("bold"));
    bold->AddChild(YString("face"))->SetAttribute("name", "No Such Family");
    // The id differs from italic's in case alone. The count of 1 below holds only if both
    // spellings find the resource and also share one inflated copy.
    bold->SetAttribute("id", "FONTS/SANS");
    bold->SetAttribute("bold", 1);
    fonts.FindSubItem(YString("italic"))->SetAttribute("id", "fonts/sans");
    YElement* small = fonts.FindSubItem(YString("small"));
    small->AddChild(YString("face"))->SetAttribute("name", "No Such Family");
    small->SetAttribute("id", "fonts/missing");

    StyleFontReader reader(package, 1.0);
    YFont font[4];
    for (int32_t i = 0; i < 4; ++i)
        reader.ReadFont(fonts, i, font[i]);
    ASSERT_NE(font[0].face, nullptr);
    EXPECT_EQ(font[0].description.family, YString("DejaVu Serif"));
    ASSERT_NE(font[1].face, nullptr);
    EXPECT_FALSE(font[1].face->IsListed()) << "a private face from the package";
    EXPECT_NE(font[2].face, nullptr);
    EXPECT_EQ(reader.GetInflatedCount(), 1) << "one package font read once for both fonts";
    // Neither the face nor the package font: a fallback family, else the first system font.
    ASSERT_NE(font[3].face, nullptr);
    EXPECT_TRUE(font[3].description.family.EqualsNoCase(YString("DejaVu Sans")))
        << font[3].description.family.ToUTF8StdString();
    EXPECT_GT(font[3].GetTextWidth(YString("Hag")), 0);
}

TEST_F(StyleFontsTest, Large4ComesFromLarge3AtThreeTimesItsSize)
{
    YElement fonts(YString("fonts"));
    AllFonts(fonts, "DejaVu Sans");
    // An absent large4 is no error, unlike the absent normal below. The elements give no width, so
    // it follows the height: 10 x 3 = 30 for both.
    fonts.FindSubItem(YString("large4"))->Delete();
    StyleFontReader reader(package, 1.0);
    YFont large3, large4;
    reader.ReadFont(fonts, 6, large3);
    reader.ReadFont(fonts, 7, large4);
    EXPECT_EQ(large3.description.height, 10);
    EXPECT_EQ(large4.description.height, 30);
    EXPECT_EQ(large4.description.width, 30);

    fonts.FindSubItem(YString("normal"))->Delete();
    YFont normal;
    try {
        reader.ReadFont(fonts, 0, normal);
        FAIL() << "normal is required";
    } catch (const YException& e) {
        EXPECT_EQ(e.message, YString("Could not find required subitem (normal)."));
    }
}

TEST_F(StyleFontsTest, LetterSpacingIsChecked)
{
    // The finite cases show a unit of 1/64: 0.5 x 64 = 32 and -0.25 x 64 = -16. 1e300 is finite
    // but far beyond int32_t, so it must end at the limit as infinity does.
    const struct {
        double spacing;
        int32_t letterSpacing;
    } cases[] = {{0.5, 32}, {-0.25, -16}, {NaN, 0}, {Inf, INT32_MAX}, {-Inf, INT32_MIN}, {1e300, INT32_MAX}};
    for (const auto& c : cases) {
        // Each case needs a new element, since AllFonts appends its children and a second call
        // would leave two of each name.
        YElement fonts(YString("fonts"));
        AllFonts(fonts, "DejaVu Sans");
        YElement* normal = fonts.FindSubItem(YString("normal"));
        normal->SetAttribute("spacebetweenchars", c.spacing);
        normal->SetAttribute("verticalshift", 2);
        StyleFontReader reader(package, 1.0);
        YFont font;
        reader.ReadFont(fonts, 0, font);
        EXPECT_EQ(font.letterSpacing, c.letterSpacing) << c.spacing;
        EXPECT_EQ(font.verticalShift, 2);
        EXPECT_EQ(font.verticalSpace, 0);
    }
}

// What a font shows of the face it was given: enough to tell a wrong file, a wrong style or a
// fallback from the right font.
struct FontTraits {
    bool hasFace = false;
    bool listed = false;
    std::string family;
    int32_t ascender = 0;
    int32_t lineHeight = 0;
    int32_t textWidth = 0;

    bool operator==(const FontTraits&) const = default;
};

FontTraits TraitsOf(const YFont& font)
{
    FontTraits t;
    // A font without a face gives the default traits. Two such fonts compare equal, which is why
    // the worker test also checks hasFace for the fallbacks.
    if (font.face == nullptr)
        return t;
    t.hasFace = true;
    t.listed = font.face->IsListed();
    t.family = font.description.family.ToUTF8StdString();
    t.ascender = font.face->ascender;
    t.lineHeight = font.face->lineHeight;
    t.textWidth = font.GetTextWidth(YString("Hamburgefonstiv 0123"));
    return t;
}

// Package fonts stored in every way a package may hold them, intact and broken, read with the
// fonts inflated on worker threads and read by ReadFont itself: the same fonts either way.
class PackageFontWorkersTest : public fonttest::FontTest {
protected:
    void SetUp() override
    {
        fonttest::FontTest::SetUp();
        const std::string sans = testsupport::ReadFileBytes(fonttest::FontSet::Get().File("DejaVuSans.ttf"));
        const std::string bold = testsupport::ReadFileBytes(fonttest::FontSet::Get().File("DejaVuSans-Bold.ttf"));
        std::string corrupt = styletest::Deflated(sans);
        // XOR with a nonzero value always changes the byte, so the deflated stream is damaged in
        // its middle while its length stays the same.
        corrupt[corrupt.size() / 2] = char(corrupt[corrupt.size() / 2] ^ 0x5A);
        const std::string deflated = styletest::Deflated(sans);
        styletest::TestPackage content(styletest::TestPackage::Empty);
        content.AddResource("fonts/sans", sans, true);
        content.AddResource("fonts/bold", bold, true);
        // These bytes are deflated already, so they go into the list directly, while AddResource
        // is given the plain font. The short one ends halfway through its stream.
        content.resources.emplace_back("fonts/corrupt", corrupt, true);
        content.resources.emplace_back("fonts/short", deflated.substr(0, deflated.size() / 2), true);
        content.AddResource("fonts/plain", bold);
        package = content.Build();

        // Which resource each of the eight fonts names (large4 is missing: large3 at three
        // times its size).
        const struct {
            const char* name;
            const char* id;
            bool bold;
        } table[] = {{"normal", "fonts/sans", false},   {"bold", "FONTS/BOLD", true},
                     {"italic", "fonts/sans", false},   {"small", "fonts/corrupt", false},
                     {"large1", "fonts/short", false},  {"large2", "fonts/plain", true},
                     {"large3", "fonts/missing", false}};
        for (const auto& row : table) {
            YElement* font = fonts.AddChild(YString::FromLatin1(row.name));
            font->SetAttribute("height", 11);
            font->SetAttribute("id", YString::FromLatin1(row.id));
            if (row.bold)
                font->SetAttribute("bold", 1);
        }
    }

    // The eight fonts as one reader reads them, and how many package fonts it inflated.
    std::vector<FontTraits> ReadAll(bool onWorkers, int32_t& inflatedCount, int32_t& workerCount)
    {
        // Each call has a reader of its own, so neither the inflated fonts nor the counts carry
        // over from the other reading.
        StyleFontReader reader(*package, 1.0);
        if (onWorkers)
            reader.StartInflating(fonts);
        std::vector<FontTraits> traits;
        for (int32_t i = 0; i < StyleFontCount; ++i) {
            YFont font;
            reader.ReadFont(fonts, i, font);
            traits.push_back(TraitsOf(font));
        }
        inflatedCount = reader.GetInflatedCount();
        workerCount = reader.GetWorkerCount();
        return traits;
    }

    std::unique_ptr<YMemoryResourceLibrary> package;
    YElement fonts{YString("fonts")};
};

TEST_F(PackageFontWorkersTest, WorkersGiveTheFontsReadFontGivesItself)
{
    int32_t inflatedAlone = 0, workersAlone = 0;
    const std::vector<FontTraits> alone = ReadAll(false, inflatedAlone, workersAlone);
    int32_t inflated = 0, workers = 0;
    const std::vector<FontTraits> withWorkers = ReadAll(true, inflated, workers);

    EXPECT_EQ(workersAlone, 0);
    // Seven rows name six resources, as normal and italic share sans. The missing one starts no
    // worker, which leaves sans, bold, corrupt, short and plain.
    EXPECT_EQ(workers, 5) << "one worker for each resource the package has, the shared one once";
    EXPECT_EQ(inflated, inflatedAlone);
    EXPECT_EQ(inflated, 3) << "sans, bold and plain; the broken ones are not kept";
    ASSERT_EQ(withWorkers.size(), alone.size());
    for (size_t i = 0; i < alone.size(); ++i)
        EXPECT_EQ(withWorkers[i], alone[i]) << StyleFontNames[i];

    // The package's own fonts where they read, a fallback family for the broken and the missing.
    for (size_t i : {0, 1, 2, 5})
        EXPECT_FALSE(alone[i].listed) << StyleFontNames[i] << ": a private face from the package";
    EXPECT_NE(alone[0].textWidth, alone[1].textWidth) << "the regular and the bold file";
    EXPECT_EQ(alone[1], alone[5]) << "the bold file stored plainly and deflated";
    // Small has the corrupt stream, large1 the cut one and large3 the missing id, which large4
    // takes over from it. Each must still end with a system face.
    for (size_t i : {3, 4, 6, 7}) {
        EXPECT_TRUE(alone[i].hasFace) << StyleFontNames[i];
        EXPECT_TRUE(alone[i].listed) << StyleFontNames[i] << ": a fallback";
    }
    // The heights are 11 and 33, so the line height grows about threefold; asking for more than
    // twice leaves room for rounding.
    EXPECT_GT(alone[7].lineHeight, 2 * alone[6].lineHeight) << "large4 at three times large3";
}

TEST_F(PackageFontWorkersTest, FacesFirstAndUnreadFontsLeaveNothingRunning)
{
    // A font that names a face may never need its package font: it is left to ReadFont.
    fonts.FindSubItem(YString("normal"))->AddChild(YString("face"))->SetAttribute("name", "DejaVu Serif");
    fonts.FindSubItem(YString("italic"))->AddChild(YString("face"))->SetAttribute("name", "");
    {
        StyleFontReader reader(*package, 1.0);
        reader.StartInflating(fonts);
        EXPECT_EQ(reader.GetWorkerCount(), 5) << "italic's face has no name: sans is still inflated";
        YFont normal;
        // Normal is satisfied by its face, so no worker's result is fetched before this reader is
        // destroyed.
        reader.ReadFont(fonts, 0, normal);
        EXPECT_EQ(normal.description.family, YString("DejaVu Serif"));
        // The reader goes with its workers still running or never asked for.
    }
    fonts.FindSubItem(YString("italic"))->Delete();
    StyleFontReader reader(*package, 1.0);
    reader.StartInflating(fonts);
    // With italic gone, sans is named only by normal, which has a face: bold, corrupt, short and
    // plain remain.
    EXPECT_EQ(reader.GetWorkerCount(), 4);
    YFont italic;
    try {
        reader.ReadFont(fonts, 2, italic);
        FAIL() << "italic is required";
    } catch (const YException& e) {
        EXPECT_EQ(e.message, YString("Could not find required subitem (italic)."));
    }
}

}  // namespace
