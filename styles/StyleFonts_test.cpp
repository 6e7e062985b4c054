#include "styles/StyleFonts.h"

#include "core/YException.h"
#include "graphics/fonts/FontTestHelpers.h"
#include "graphics/fonts/YFont.h"
#include "io/YMemoryResourceLibrary.h"
#include "testsupport/TestData.h"
#include "text/YElement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

class StyleFontsTest : public fonttest::FontTest {
protected:
    // A package whose one resource "fonts/sans" holds DejaVu Sans.
    void SetUp() override
    {
        fonttest::FontTest::SetUp();
        const std::string bytes = testsupport::ReadFileBytes(fonttest::FontSet::Get().File("DejaVuSans.ttf"));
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
    YElement* normal = fonts.FindSubItem(YString("normal"));
    normal->AddChild(YString("face"))->SetAttribute("name", "No Such Family");
    normal->AddChild(YString("face"))->SetAttribute("name", "DejaVu Serif");
    YElement* bold = fonts.FindSubItem(YString("bold"));
    bold->AddChild(YString("face"))->SetAttribute("name", "No Such Family");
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
    const struct {
        double spacing;
        int32_t letterSpacing;
    } cases[] = {{0.5, 32}, {-0.25, -16}, {NaN, 0}, {Inf, INT32_MAX}, {-Inf, INT32_MIN}, {1e300, INT32_MAX}};
    for (const auto& c : cases) {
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

}  // namespace
