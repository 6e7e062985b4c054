// The hand-written style definitions (the default package's and the Contrast test package's):
// every element the definition reader takes is there, every image a definition names has its art
// file, the textured style reads every record at the scales the screenshots use with the
// fallbacks each definition means, and the default style's text stays readable on each of its
// opaque surfaces, with and without colour inversion.
#include "controls/YControl.h"
#include "core/KeywordSwitch.h"
#include "graphics/drawing/StyleVocabulary.h"
#include "graphics/fonts/FontTestHelpers.h"
#include "graphics/software/YDrawerToYBitmap.h"
#include "styles/StyleResources.h"
#include "styles/StyleSettings.h"
#include "styles/TexturedStyleTestHelpers.h"
#include "styles/YTexturedStyles.h"
#include "styles/images/ElementValues.h"
#include "styles/images/StyleImageTestHelpers.h"
#include "testsupport/TestData.h"
#include "text/Colours.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct StylePackageSource {
    const char* name;
    const char* folder;  // below the source tree
};

const StylePackageSource Packages[] = {
    {"default", "styles/default"},
    {"Contrast", "styles/testdata/contrast"},
};

fs::path SourcePath(const char* folder)
{
    return fs::path(QUARRIO_SOURCE_DIR) / folder;
}

std::string ReadText(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::unique_ptr<YElement> LoadXmlFile(const fs::path& path)
{
    const std::string text = ReadText(path);
    EXPECT_FALSE(text.empty()) << path;
    auto root = std::make_unique<YElement>(YString("root"));
    std::string bytes = text;
    YMemoryStream stream(bytes.data(), int64_t(bytes.size()));
    root->LoadXML(stream);
    return root;
}

YElement* Child(YElement& parent, const char* name)
{
    return parent.FindSubItem(YString::FromLatin1(name));
}

int32_t IntAttribute(const YElement& element, const char* name, int32_t otherwise)
{
    return styleimages::ReadInt(element, name, otherwise);
}

std::string TextAttribute(const YElement& element, const char* name)
{
    const YVariant* value = styleimages::Find(element, name);
    return value ? value->ToText().ToUTF8StdString() : std::string();
}

// Every layer ("image" with an "id") of the definition, with its "knobcompression".
void CollectLayers(YElement& element, std::vector<std::pair<std::string, int32_t>>& layers)
{
    for (YElement* child = element.firstChild; child != nullptr; child = child->nextSibling) {
        if (child->GetName().EqualsNoCase(YString("image")) && styleimages::Find(*child, "id") != nullptr)
            layers.emplace_back(TextAttribute(*child, "id"), IntAttribute(*child, "knobcompression", 0));
        CollectLayers(*child, layers);
    }
}

// A stand-in style holding, for every art file of the package, a bitmap of the art's size (frames
// stacked), and for a strip read with "knobcompression" 2 its alpha resource; the main colours
// and colour inversion as the definition root gives them (the settings' InvertColors aside).
struct PackageStyle {
    FakeImageStyle style;
    std::unique_ptr<YElement> root;
    YElement* definition = nullptr;

    PackageStyle(const StylePackageSource& package, double scale, bool invertColors)
    {
        root = LoadXmlFile(SourcePath(package.folder) / "definition.xml");
        definition = root.get();  // the document element itself
        style.metricScale = scale;
        style.invertColors = invertColors;
        YColor main[StyleMainColorCount];
        ReadMainColors(*definition, main);
        for (int32_t i = 0; i < StyleMainColorCount; ++i)
            style.mainColors[i] = invertColors ? InvertColorValue(main[i]) : main[i];
        for (const auto& entry : fs::directory_iterator(SourcePath(package.folder) / "art")) {
            if (entry.path().extension() != ".xml")
                continue;
            auto art = LoadXmlFile(entry.path());
            const YElement& canvas = *art;
            const int32_t width = IntAttribute(canvas, "width", 0);
            const int32_t height = IntAttribute(canvas, "height", 0) * IntAttribute(canvas, "frames", 1);
            style.bitmaps[entry.path().stem().string()] = Solid(width, height, 0xFF808080);
        }
        std::vector<std::pair<std::string, int32_t>> layers;
        CollectLayers(*definition, layers);
        for (const auto& [id, compression] : layers) {
            if (compression != 2)
                continue;
            const YBitmap& strip = style.bitmaps[id];
            style.resources[id + "alpha"] = Deflate(std::string(size_t(strip.width) * size_t(strip.height), char(128)));
        }
    }

    YElement& Element(const char* name) { return *definition->GetOrAddSubItem(YString::FromLatin1(name)); }
};

// The element names of the definition reader, in its order ("menu" is read twice).
const char* const ReaderElements[] = {
    "window",
    "panel",
    "control",
    "display",
    "editor",
    "edit",
    "value",
    "selector",
    "menu",
    "button",
    "captionbutton",
    "radiobutton",
    "checkbox",
    "tracker",
    "vtracker",
    "progressbar",
    "knob",
    "knobincontrol",
    "knobindisplay",
    "knobineditor",
    "rotator",
    "rotatorincontrol",
    "rotatorindisplay",
    "rotatorineditor",
    "hscrollbar",
    "vscrollbar",
    "tabset",
    "menubar",
    "controlcheckbox",
    "listcontrol",
    "menu",
    "treecontrol",
    "splitter",
};
static_assert(sizeof(ReaderElements) / sizeof(ReaderElements[0]) == 33);

TEST(StyleDefinitionsTest, TheDefaultDefinitionWritesEveryElementAndPackageFonts)
{
    PackageStyle package(Packages[0], 1.0, false);
    for (const char* name : ReaderElements)
        EXPECT_NE(Child(*package.definition, name), nullptr) << name;
    EXPECT_NE(Child(*package.definition, "contentrendering"), nullptr);

    // Each font from the package's own files, so the style needs no installed font.
    YElement& fonts = package.Element("fonts");
    for (const char* name : StyleFontNames) {
        YElement* font = Child(fonts, name);
        ASSERT_NE(font, nullptr) << name;
        EXPECT_EQ(Child(*font, "face"), nullptr) << name;
        const std::string id = TextAttribute(*font, "id");
        EXPECT_TRUE(id == "fonts/DejaVuSans.ttf" || id == "fonts/DejaVuSans-Bold.ttf") << name << ": " << id;
    }
}

TEST(StyleDefinitionsTest, TheContrastDefinitionNamesAnInstalledFamilyBeforeItsPackageFont)
{
    PackageStyle package(Packages[1], 1.0, true);
    EXPECT_EQ(IntAttribute(*package.definition, "InvertColors", 0), 1);
    YElement& fonts = package.Element("fonts");
    for (const char* name : StyleFontNames) {
        YElement* font = Child(fonts, name);
        ASSERT_NE(font, nullptr) << name;
        YElement* face = Child(*font, "face");
        ASSERT_NE(face, nullptr) << name;
        EXPECT_EQ(TextAttribute(*face, "name"), "DejaVu Serif") << name;
        EXPECT_FALSE(TextAttribute(*font, "id").empty()) << name;
    }
}

// Every image a definition names is one of its art files, and every art file serves the
// definition (a layer, a check mark of "controlcheckbox", the window's size grip or a standard
// bitmap).
TEST(StyleDefinitionsTest, EveryNamedImageHasItsArtAndEveryArtIsNamed)
{
    for (const StylePackageSource& source : Packages) {
        SCOPED_TRACE(source.name);
        PackageStyle package(source, 1.0, false);
        std::set<std::string> named;
        std::vector<std::pair<std::string, int32_t>> layers;
        CollectLayers(*package.definition, layers);
        for (const auto& layer : layers)
            named.insert(layer.first);
        for (const char* icon : {"iconon", "iconoff", "icongrayed"})
            named.insert(TextAttribute(package.Element("controlcheckbox"), icon));
        if (const std::string grip = TextAttribute(package.Element("window"), "sizegrip"); !grip.empty())
            named.insert(grip);
        for (const char* bitmap : StdBitmapNames)
            named.insert(std::string("bitmap") + bitmap);

        std::set<std::string> art;
        for (const auto& entry : fs::directory_iterator(SourcePath(source.folder) / "art"))
            if (entry.path().extension() == ".xml")
                art.insert(entry.path().stem().string());
        for (const std::string& id : named) {
            if (id.rfind("bitmap", 0) != 0) {
                EXPECT_EQ(art.count(id), 1u) << id << " has no art file";
            }
        }
        for (const std::string& id : art) {
            EXPECT_EQ(named.count(id), 1u) << id << ".xml serves nothing";
        }
    }
}

// The package as the tool makes it, with stand-ins for the art: each image a bitmap of its
// canvas size (frames stacked) in one colour, each mask fully covered, the alpha of a strip read
// with "knobcompression" 2 as its own resource, and the two DejaVu Sans fonts.
std::unique_ptr<YMemoryResourceLibrary> BuildPackage(const StylePackageSource& source, double resize)
{
    PackageStyle package(source, 1.0, false);
    package.definition->SetAttribute("Resize", resize);
    styletest::TestPackage builder;
    builder.root.Assign(*package.definition);
    builder.resources.clear();
    for (const auto& entry : fs::directory_iterator(SourcePath(source.folder) / "art")) {
        if (entry.path().extension() != ".xml")
            continue;
        auto art = LoadXmlFile(entry.path());
        const int32_t width = IntAttribute(*art, "width", 0);
        const int32_t height = IntAttribute(*art, "height", 0) * IntAttribute(*art, "frames", 1);
        const std::string id = entry.path().stem().string();
        if (TextAttribute(*art, "kind") == "mask")
            builder.AddResource(id.c_str(), styletest::MaskStream(width, height, 255), true);
        else
            builder.AddResource(id.c_str(), styletest::SolidTga(width, height, 0xFF808080), true);
    }
    std::vector<std::pair<std::string, int32_t>> layers;
    CollectLayers(*package.definition, layers);
    std::set<std::string> alphas;
    for (const auto& [id, compression] : layers) {
        if (compression != 2 || !alphas.insert(id).second)
            continue;
        const YBitmap& strip = package.style.bitmaps[id];
        builder.AddResource((id + "alpha").c_str(), std::string(size_t(strip.width) * size_t(strip.height), char(128)),
                            true);
    }
    for (const char* font : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"})
        builder.AddResource((std::string("fonts/") + font).c_str(),
                            testsupport::ReadFileBytes(fonttest::FontSet::Get().File(font)), true);
    return builder.Build();
}

class StyleDefinitionReadTest : public fonttest::FontTest {};

// The textured style reads each package at both screenshot scales, taking the records and the
// fallbacks the definition means.
TEST_F(StyleDefinitionReadTest, TheStyleReadsEveryRecordAtBothScreenshotScales)
{
    for (const StylePackageSource& source : Packages) {
        const bool contrast = source.name == std::string("Contrast");
        for (const double scale : {1.0, 1.5}) {
            SCOPED_TRACE(std::string(source.name) + " at " + std::to_string(scale));
            YTexturedStyles style;
            style.SetPackage(BuildPackage(source, scale));
            ASSERT_NO_THROW(style.ReadDefinition(nullptr));
            EXPECT_DOUBLE_EQ(style.GetMetricScale(), scale);

            EXPECT_EQ(style.displayChoice, contrast ? &style.controlFrame : &style.displayFrame);
            EXPECT_EQ(style.editorChoice, contrast ? &style.controlFrame : &style.editorFrame);
            EXPECT_EQ(style.valueChoice, contrast ? &style.editFrame.images : &style.valueImages);
            EXPECT_EQ(style.selectorChoice, contrast ? &style.editFrame.images : &style.selectorImages);
            EXPECT_EQ(style.knobInDisplayChoice, contrast ? &style.knob : &style.knobInDisplay);
            EXPECT_EQ(style.knobInControlChoice, &style.knob);
            EXPECT_EQ(style.rotatorInDisplayChoice, &style.rotator);
            EXPECT_TRUE(style.knob.hasArc);

            // The check box marks are sized by the scale: the default's drawn shapes by their
            // "width", the Contrast package's marks from art at twice their size on screen.
            const int32_t mark = ScaleLength(scale, 16);
            for (const CheckBoxRecord* box : {&style.checkBox, &style.radioButton}) {
                for (const StateImageSet* set : {&box->on, &box->off, &box->grayed}) {
                    EXPECT_EQ(set->images[StateNormal].shape.width, mark);
                    for (const auto& layer : set->images[StateNormal].layers) {
                        EXPECT_EQ(layer->bitmap.width, mark);
                    }
                }
            }
            // Every framed area and every control that shows text keeps its content off its
            // edges.
            for (const int32_t type : {2, 3, 4, 5, 6, 8, 17, 19, 20, 23}) {
                EXPECT_GT(style.controlTypeStyles[type].borderX, 0) << type;
                EXPECT_NE(style.controlTypeStyles[type].background, nullptr) << type;
            }
            const int32_t bar =
                IntAttribute(*style.GetPackage().FindSubItem(YString("hscrollbar")), "scrollbarsize", 12);
            EXPECT_EQ(style.hScrollBar.barSize, ScaleLength(scale, bar));
            EXPECT_EQ(style.checkIconOn.width, ScaleLength(scale, 16));
        }
    }
}

// The pixels of every control type, enabled and disabled, with a normal caption, painted by the
// style as it stands.
std::vector<YColor> PaintEveryType(YTexturedStyles& style)
{
    YControl window(nullptr, YString("window"));
    window.SetWindowStyle(&style);
    window.SetSize(YPoint{64, 48});
    YControl control(&window, YString("control"));
    control.SetSize(YPoint{64, 48});
    control.SetCaptionType(CaptionKind::Normal);
    std::vector<YColor> pixels;
    for (int32_t type = 0; type < ControlKindCount; ++type) {
        for (const bool enabled : {true, false}) {
            control.SetControlType(static_cast<ControlKind>(type));
            control.SetFlag(ControlFlag::Enabled, enabled);
            YBitmap target(64, 48);
            target.Fill(0);
            YDrawerToYBitmap drawer(&target);
            if (const std::optional<bool> inverted = style.GetContentInversion(control.Described()))
                control.SetInvertedContent(*inverted);
            const ControlPaint painted = style.PaintControl(&control, control.Described(), drawer);
            pixels.insert(pixels.end(), target.pixels, target.pixels + 64 * 48);
            pixels.push_back(painted.inverted.value_or(control.GetInvertedContent()) ? 1u : 0u);
        }
    }
    return pixels;
}

// Reading the same package again gives the same records and tables: every control paints the
// same pixels and takes the same inversion.
TEST_F(StyleDefinitionReadTest, ReadingThePackageAgainPaintsEveryControlTheSame)
{
    for (const StylePackageSource& source : Packages) {
        SCOPED_TRACE(source.name);
        YTexturedStyles style;
        style.SetPackage(BuildPackage(source, 1.0));
        style.ReadDefinition(nullptr);
        const std::vector<YColor> first = PaintEveryType(style);
        EXPECT_NE(std::count(first.begin(), first.end(), 0u), std::ptrdiff_t(first.size())) << "something is painted";
        style.ReadDefinition(nullptr);
        EXPECT_TRUE(PaintEveryType(style) == first);
    }
}

uint32_t Luma(YColor c) noexcept
{
    return (ColorRed(c) * 19595u + ColorGreen(c) * 38469u + ColorBlue(c) * 7471u) >> 16;
}

// The default style's text on each opaque surface that decides its own inversion: the surface's
// colour (tinted toward the main colours as read) chooses the normal or the inverted text
// colour by the style's automatic rule, and that text differs enough in lightness from it. With
// colour inversion the main colours and the definition's greys turn, and the rule must still
// hold.
TEST_F(StyleDefinitionReadTest, DefaultTextStaysReadableOnEveryOpaqueSurface)
{
    for (const bool invertColors : {false, true}) {
        SCOPED_TRACE(invertColors ? "InvertColors" : "plain");
        auto package = BuildPackage(Packages[0], 1.0);
        package->SetAttribute("InvertColors", invertColors ? 1 : 0);
        YTexturedStyles style;
        style.SetPackage(std::move(package));
        style.ReadDefinition(nullptr);
        const YColor* colors = style.resources.colors;
        const int32_t limit = style.resources.metrics[StyleNumber(StyleMetric::AutoColorInvertLimit)];

        struct Surface {
            const char* what;
            const ImageRecord& record;
        };
        const Surface surfaces[] = {
            {"window", style.windowFrame.images.images[StateNormal]},
            {"window caption", style.windowFrame.normal.images.images[StateNormal]},
            {"panel", style.panelFrame.images.images[StateNormal]},
            {"panel caption", style.panelFrame.normal.images.images[StateNormal]},
            {"control", style.controlFrame.images.images[StateNormal]},
            {"display", style.displayFrame.images.images[StateNormal]},
            {"display caption", style.displayFrame.normal.images.images[StateNormal]},
            {"editor", style.editorFrame.images.images[StateNormal]},
            {"edit", style.editFrame.images.images[StateNormal]},
            {"menu", style.menuFrame.images.images[StateNormal]},
            {"value", style.valueImages.images[StateNormal]},
            {"value pressed", style.valueImages.images[StatePressed]},
            {"selector", style.selectorImages.images[StateNormal]},
            {"button", style.button.image.images[StateNormal]},
            {"button highlighted", style.button.image.images[StateHighlighted]},
            {"button pressed", style.button.image.images[StatePressed]},
            {"menu chosen item", style.menuSelectedItem.images[StateNormal]},
            {"list chosen row", style.listSelectedItem.images[StateNormal]},
            {"tab bar", style.tabSet.image.images[StateNormal]},
            {"chosen tab", style.tabSet.selectedItem.images[StateNormal]},
            {"menu bar", style.menuBar.image.images[StateNormal]},
            {"menu bar chosen item", style.menuBar.selectedItem.images[StateNormal]},
            {"tracker value box", style.tracker.valueButton.images[StateNormal]},
        };
        for (const Surface& surface : surfaces) {
            const ShapeSettings& shape = surface.record.shape;
            ASSERT_EQ(surface.record.defined, 1) << surface.what;
            ASSERT_EQ(ColorAlpha(shape.color), 255) << surface.what;
            ASSERT_EQ(shape.inversion, InvertedAutomatic) << surface.what;
            const bool inverted = int32_t(Luma(shape.color)) >= limit;
            const YColor text = colors[StyleNumber(inverted ? StyleColor::InvertedText : StyleColor::Text)];
            const int32_t contrast = std::abs(int32_t(Luma(text)) - int32_t(Luma(shape.color)));
            EXPECT_GE(contrast, 100) << surface.what << ": text " << std::hex << text << " on " << shape.color;
        }
    }
}

}  // namespace
