/*
 * Runs whole readings against a definition root with seven font elements and, but for the last
 * test, a package without resources. Each test sets attributes, calls Read and checks the members
 * it fills. Root and set live through a test, so a second Read shows what the first one stored in
 * the root and what it must replace in the set.
 */
#include "styles/StyleResourceSet.h"
#include "styles/TexturedStyleTestHelpers.h"

#include "core/YException.h"
#include "core/YFileStream.h"
#include "graphics/fonts/FontTestHelpers.h"
#include "io/BindCompressionStreams.h"
#include "io/YMemoryResourceLibrary.h"
#include "io/YZlibStream.h"
#include "styles/StyleBitmaps.h"
#include "testsupport/TestData.h"
#include "text/YElement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A compressed square mask with one coverage value throughout. The icon tables point into the
// returned string, so the caller has to keep it alive while icons are decoded.
std::string DeflatedMask(int side, uint8_t coverage)
{
    return styletest::Deflated(styletest::MaskStream(side, side, coverage));
}

class StyleResourceSetTest : public fonttest::FontTest {
protected:
    void SetUp() override
    {
        fonttest::FontTest::SetUp();
        package.BuildEntries();
        YElement* fonts = root.AddChild(YString("fonts"));
        // The eighth font, large4, is left out on purpose of no element: the reader then derives
        // it from large3, which the first test checks.
        for (const char* name : {"normal", "bold", "italic", "small", "large1", "large2", "large3"}) {
            YElement* font = fonts->AddChild(YString::FromLatin1(name));
            font->SetAttribute("height", 10);
            font->AddChild(YString("face"))->SetAttribute("name", "DejaVu Sans");
        }
    }

    YMemoryResourceLibrary package;
    YElement root{YString("style")};
    StyleResourceSet set;
};

TEST_F(StyleResourceSetTest, ScaleDecidesMetricsAndTheIconSet)
{
    // 0.05 lies below the smallest accepted factor of 0.1, so the reading replaces it by 1.0 and
    // writes that back to the root.
    root.SetAttribute("Resize", 0.05);
    set.Read(root, package, 1.0, 1.0);
    EXPECT_EQ(set.resize, 1.0);
    EXPECT_EQ(root.GetRequiredAttribute("Resize").ToDouble(), 1.0) << "the replaced value is stored";
    EXPECT_EQ(set.iconSize, 13);
    EXPECT_FALSE(set.largeIcons);
    EXPECT_EQ(set.fonts[7].description.height, 30) << "large4 from large3";

    // Uses the 1.0 stored by the first reading: 1.0 * 1.5 * 1.0 = 1.5. The icon size 13 * 1.5 =
    // 19.5 rounds to 20, past the limit of 18 for the large set, and the metric 3 * 1.5 = 4.5
    // rounds to the even 4.
    set.Read(root, package, 1.5, 1.0);
    EXPECT_EQ(set.metricScale, 1.5);
    EXPECT_EQ(set.iconSize, 20);
    EXPECT_TRUE(set.largeIcons);
    EXPECT_EQ(set.metrics[24], 4);
    EXPECT_EQ(set.fonts[0].description.height, 15);

    root.SetAttribute("Resize", 2.0);
    // The three factors multiply: 2.0 * 1.0 * 0.75 = 1.5.
    set.Read(root, package, 1.0, 0.75);
    EXPECT_EQ(set.metricScale, 1.5);
}

TEST_F(StyleResourceSetTest, ColoursFromTheMainColoursAndTheirInversion)
{
    root.SetAttribute("NoColor2ForTextAndShapes", 0);
    // Hex colours carry the alpha last, so this is 0xFF404040 and the next one has alpha 0x40.
    // Value 64 is dark, which makes colour 0 the white contrast and colour 5 the main colour
    // itself.
    root.SetAttribute("MainColor2", "404040FF");
    root.SetAttribute("MainColor4", "10203040");
    YElement* colors = root.AddChild(YString("colors"));
    colors->SetAttribute("red", "FF0000");
    colors->SetAttribute("disabledalpha", 0.5);
    set.Read(root, package, 1.0, 1.0);
    EXPECT_EQ(set.colors[0], 0xFFFFFFFFu);
    EXPECT_EQ(set.colors[5], 0xFF404040u);
    EXPECT_EQ(set.colors[2], 0xFFFF0000u);
    EXPECT_EQ(set.colors[7], 0xFF800000u);
    EXPECT_EQ(set.GetColor(StyleColor::Red, false, false, 0), 0xFFFF0000u) << "without a control the state is ignored";
    // Draw state 0 lacks Enabled, so the disabled alpha applies: 255 * 0.5 = 127.5, cut to 0x7F.
    EXPECT_EQ(set.GetColor(StyleColor::Red, true, false, 0), 0x7FFF0000u) << "disabled";
    // Inverted content takes entry 7 in place of 2; with Enabled set the factor is 1 and the alpha
    // stays.
    EXPECT_EQ(set.GetColor(StyleColor::Red, true, true, DrawState(DrawStateFlag::Enabled)), 0xFF800000u) << "inverted";
    EXPECT_EQ(set.GetInactiveOverlayColor(), 0x20102030u);  // (64 * 128 + 128) >> 8 = 32

    root.SetAttribute("InvertColors", 1);
    root.SetAttribute("MainColor2", "808080FF");
    set.Read(root, package, 1.0, 1.0);
    EXPECT_EQ(set.configuredMainColors[2], 0xFF808080u);
    // The largest channel 128 becomes 255 - 128 = 127, while the configured entry keeps 128.
    EXPECT_EQ(set.effectiveMainColors[2], 0xFF7F7F7Fu);
    EXPECT_EQ(set.effectiveMainColors[0], 0xFF808080u) << "default grey 7F7F7F inverted";
}

TEST_F(StyleResourceSetTest, TextShadowAlphasPerControlType)
{
    YElement* rendering = root.AddChild(YString("contentrendering"));
    // 300 does not fit a byte: 300 - 256 = 44 is what remains.
    rendering->AddChild(YString("button"))->SetAttribute("textshadowalpha", 300);
    // The element name is matched without regard to case.
    rendering->AddChild(YString("MENUBAR"))->SetAttribute("textshadowalpha", 7);
    set.Read(root, package, 1.0, 1.0);
    EXPECT_EQ(set.textShadowAlphas[8], 44) << "the low 8 bits";
    EXPECT_EQ(set.textShadowAlphas[24], 7);
    EXPECT_EQ(set.textShadowAlphas[3], 0);
}

TEST_F(StyleResourceSetTest, IconsDecodeOnRequestAndAgainAfterEachReading)
{
    const std::string small = DeflatedMask(16, 255);
    // The two sets differ in coverage, 255 against 128, so a decoded pixel tells which table it
    // came from.
    const std::string large = DeflatedMask(32, 128);
    std::vector<EmbeddedImage> smallTable(StdIconCount, EmbeddedImage{0, nullptr});
    std::vector<EmbeddedImage> largeTable(StdIconCount, EmbeddedImage{0, nullptr});
    smallTable[StyleNumber(StdIcon::Close)] = {uint32_t(small.size()), reinterpret_cast<const uint8_t*>(small.data())};
    largeTable[StyleNumber(StdIcon::Close)] = {uint32_t(large.size()), reinterpret_cast<const uint8_t*>(large.data())};
    const StdIconTables tables{smallTable.data(), largeTable.data()};

    set.Read(root, package, 1.0, 1.0);
    YAlphaMask* icon = set.GetStdIcon(StdIcon::Close, tables);
    EXPECT_EQ(icon->width, 13);
    EXPECT_EQ(icon->At(6, 6), 255);
    EXPECT_FALSE(set.GetStdIcon(StdIcon::Left, tables)->HasPixels()) << "an entry without bytes stays empty";
    // The icon already has a size, so the tables are not consulted and null ones do no harm.
    EXPECT_TRUE(set.GetStdIcon(StdIcon::Close, StdIconTables{})->HasPixels()) << "cached until the next reading";

    set.Read(root, package, 1.5, 1.0);
    // The reading emptied the icon, so it has to be requested again for the decoding to happen,
    // even though the address is the same.
    icon = set.GetStdIcon(StdIcon::Close, tables);
    EXPECT_EQ(icon->width, 20);
    EXPECT_EQ(icon->At(10, 10), 128) << "from the large set";
    set.Read(root, package, 1.0, 1.0);
    // Without a table GetStdIcon still returns the address of the emptied icon, not null.
    EXPECT_FALSE(set.GetStdIcon(StdIcon::Close, StdIconTables{})->HasPixels()) << "no tables registered: empty";
}

TEST_F(StyleResourceSetTest, StandardBitmapsAndMissingFonts)
{
    root.SetAttribute("invertbitmaps", 1);
    set.Read(root, package, 1.0, 1.0);
    for (const YBitmap& bitmap : set.bitmaps) {
        EXPECT_EQ(bitmap.width, 1);
        // The inversion turns the colour channels from 0 to 255 and leaves the alpha at 0.
        EXPECT_EQ(bitmap.Row(0)[0], 0x00FFFFFFu) << "transparent 1 x 1, inverted";
    }
    // The earlier reading succeeded with this element, so its removal alone causes the failure
    // below.
    root.FindSubItem(YString("fonts"))->Delete();
    try {
        set.Read(root, package, 1.0, 1.0);
        FAIL() << "fonts are required";
    } catch (const YException& e) {
        EXPECT_EQ(e.message, YString("Could not find required subitem (fonts)."));
    }
}

// With the package fonts inflating on worker threads, a broken bitmap read meanwhile still fails
// the reading with its own error, and the fonts come from the package once the bitmap reads.
TEST_F(StyleResourceSetTest, PackageFontsInflateWhileABrokenBitmapFailsTheReading)
{
    const std::string sans = testsupport::ReadFileBytes(fonttest::FontSet::Get().File("DejaVuSans.ttf"));
    // Each font trades its face name for a resource id, so its data has to come from the package.
    for (const char* name : {"normal", "bold", "italic", "small", "large1", "large2", "large3"}) {
        YElement* font = root.FindSubItem(YString("fonts"))->FindSubItem(YString::FromLatin1(name));
        font->FindSubItem(YString("face"))->Delete();
        font->SetAttribute("id", "fonts/sans");
    }
    // The broken package goes first and both rounds share one set, so the second round also shows
    // that a failed reading does not spoil the next.
    for (const bool broken : {true, false}) {
        styletest::TestPackage content(styletest::TestPackage::Empty);
        content.AddResource("fonts/sans", sans, true);
        content.AddResource(
            "bitmapno", broken ? std::string("neither TGA nor JPEG") : styletest::SolidTga(2, 2, 0xFF00FF00u), true);
        const std::unique_ptr<YMemoryResourceLibrary> library = content.Build();
        if (broken) {
            std::string expected;
            try {
                YBitmap bitmap;
                // Reading the same resource directly supplies the expected message, so the test
                // need not spell out the bitmap reader's wording.
                ReadStyleBitmap(*library, bitmap, YString("bitmapno"), true, 1.0);
            } catch (const YException& e) {
                expected = e.message.ToUTF8StdString();
            }
            // Guards the comparison: had the direct read not thrown, there would be no error to
            // compare with.
            ASSERT_FALSE(expected.empty());
            try {
                set.Read(root, *library, 1.0, 1.0);
                FAIL() << "the broken bitmap fails the reading";
            } catch (const YException& e) {
                EXPECT_EQ(e.message.ToUTF8StdString(), expected);
            }
            continue;
        }
        set.Read(root, *library, 1.0, 1.0);
        // Entry 1 of the standard bitmaps is the one read from "bitmapno".
        EXPECT_EQ(set.bitmaps[1].Row(0)[0], 0xFF00FF00u);
        for (const YFont& font : set.fonts) {
            ASSERT_NE(font.face, nullptr);
            EXPECT_FALSE(font.face->IsListed()) << "the package's own font";
        }
    }
}

}  // namespace
