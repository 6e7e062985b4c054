// The hand-written style definitions (the default package's and the Contrast test package's)
// read through the style's record readers: every element the definition reader takes is there,
// every image a definition names has its art file, every record reads at the scales the
// screenshots use, and the default style's text stays readable on each of its opaque surfaces,
// with and without colour inversion.
#include "core/KeywordSwitch.h"
#include "styles/StyleResources.h"
#include "styles/StyleSettings.h"
#include "styles/images/SelectorRecord.h"
#include "styles/images/ElementValues.h"
#include "styles/images/StateImages.h"
#include "styles/images/StyleImageTestHelpers.h"
#include "styles/images/StyleRecords.h"
#include "text/Colours.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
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
    for (const char* name : StandardFontNames) {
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
    for (const char* name : StandardFontNames) {
        YElement* font = Child(fonts, name);
        ASSERT_NE(font, nullptr) << name;
        YElement* face = Child(*font, "face");
        ASSERT_NE(face, nullptr) << name;
        EXPECT_EQ(TextAttribute(*face, "name"), "DejaVu Serif") << name;
        EXPECT_FALSE(TextAttribute(*font, "id").empty()) << name;
    }
}

// Every image a definition names is one of its art files, and every art file serves the
// definition (a layer, a check mark of "controlcheckbox" or a standard bitmap).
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

// Reads every record of the definition the way the definition reader does, with the forces it
// uses; answers the sets read, for the checks that follow.
struct ReadRecords {
    StateImageSet frames[7];
    StateImageSet captions[7][3];
    StateImageSet value, selector;
    ButtonRecord button, captionButton;
    CheckBoxRecord checkBox, radioButton;
    SelectorRecord tracker, vTracker, progressBar;
    StateImageSet knobSets[8][3];  // knob, rotator and their variants: face, arc, background
    ScrollBarRecord hScrollBar, vScrollBar;
    ItemBarRecord tabSet, menuBar;
    StateImageSet listSelector, listSelectedItem, menuSelector, menuSelectedItem, vSplitter, hSplitter;

    explicit ReadRecords(PackageStyle& package)
    {
        static const char* const FrameNames[7] = {"window", "panel", "control", "display", "editor", "edit", "menu"};
        static const char* const CaptionNames[3] = {"smallcaption", "normalcaption", "largecaption"};
        FakeImageStyle& style = package.style;
        for (int32_t f = 0; f < 7; ++f) {
            YElement* frame = Child(*package.definition, FrameNames[f]);
            if (frame == nullptr)
                continue;  // "display" and "editor" are optional
            frames[f].Read(*frame->GetOrAddSubItem(YString("image")), style, ResampleOversampled);
            const LayerArray& layers = frames[f].images[StateNormal].layers;
            const int32_t o = layers.empty() ? 1 : layers[0]->layout.oversampling;
            for (int32_t c = 0; c < 3; ++c)
                captions[f][c].Read(*frame->GetOrAddSubItem(YString::FromLatin1(CaptionNames[c])), style,
                                    o >= 2 ? ResampleAlways : ResampleOversampled);
        }
        if (YElement* e = Child(*package.definition, "value"))
            value.Read(*e, style, ResampleOversampled);
        if (YElement* e = Child(*package.definition, "selector"))
            selector.Read(*e, style, ResampleOversampled);
        ReadButtonRecord(button, package.Element("button"), style);
        ReadButtonRecord(captionButton, package.Element("captionbutton"), style);
        ReadCheckBoxRecord(radioButton, package.Element("radiobutton"), style);
        ReadCheckBoxRecord(checkBox, package.Element("checkbox"), style);
        ReadSelectorRecord(tracker, package.Element("tracker"), style);
        YElement& vertical = package.Element("vtracker");
        vTracker.vertical = 1;
        if (vertical.firstChild != nullptr || vertical.firstAttribute != nullptr) {
            ReadSelectorRecord(vTracker, vertical, style);
        } else {
            ReadSelectorRecord(vTracker, package.Element("tracker"), style);
            vTracker.image.Rotate90();
            vTracker.selector.Rotate90();
            vTracker.pointer.Rotate90();
        }
        ReadSelectorRecord(progressBar, package.Element("progressbar"), style);
        static const char* const KnobNames[8] = {"knob",    "knobincontrol",    "knobindisplay",    "knobineditor",
                                                 "rotator", "rotatorincontrol", "rotatorindisplay", "rotatorineditor"};
        for (int32_t k = 0; k < 8; ++k) {
            YElement& knob = package.Element(KnobNames[k]);
            if (YElement* face = Child(knob, "image"))
                knobSets[k][0].Read(*face, style, ResampleNever);
            if (IntAttribute(knob, "hasarc", 0) != 0)
                knobSets[k][1].Read(*knob.GetOrAddSubItem(YString("imagearc")), style, ResampleAlways);
            if (IntAttribute(knob, "hasbackground", 0) != 0)
                knobSets[k][2].Read(*knob.GetOrAddSubItem(YString("imagebackground")), style, ResampleAlways);
            if (YElement* pointer = Child(knob, "selector")) {
                StateImageSet pointerSet;
                pointerSet.Read(*pointer, style, ResampleNever);
            }
        }
        ReadScrollBarRecord(hScrollBar, package.Element("hscrollbar"), style);
        ReadScrollBarRecord(vScrollBar, package.Element("vscrollbar"), style);
        ReadItemBarRecord(tabSet, package.Element("tabset"), style);
        ReadItemBarRecord(menuBar, package.Element("menubar"), style);
        YElement& list = package.Element("listcontrol");
        listSelector.Read(*list.GetOrAddSubItem(YString("selector")), style, ResampleOversampled);
        listSelectedItem.Read(*list.GetOrAddSubItem(YString("selecteditem")), style, ResampleOversampled);
        YElement& menu = package.Element("menu");
        menuSelector.Read(*menu.GetOrAddSubItem(YString("selector")), style, ResampleOversampled);
        menuSelectedItem.Read(*menu.GetOrAddSubItem(YString("selecteditem")), style, ResampleOversampled);
        YElement& splitter = package.Element("splitter");
        vSplitter.Read(*splitter.GetOrAddSubItem(YString("vimage")), style, ResampleOversampled);
        hSplitter.Read(*splitter.GetOrAddSubItem(YString("himage")), style, ResampleOversampled);
    }
};

TEST(StyleDefinitionsTest, EveryRecordReadsAtBothScreenshotScales)
{
    for (const StylePackageSource& source : Packages) {
        for (const double scale : {1.0, 1.5}) {
            SCOPED_TRACE(std::string(source.name) + " at " + std::to_string(scale));
            PackageStyle package(source, scale, source.name == std::string("Contrast"));
            std::unique_ptr<ReadRecords> records;
            ASSERT_NO_THROW(records = std::make_unique<ReadRecords>(package));

            // The check box marks are sized by the scale: drawn shapes by their "width", the
            // Contrast package's marks from art at twice their size on screen.
            const int32_t mark = ScaleLength(scale, 16);
            EXPECT_EQ(records->checkBox.on.images[StateNormal].shape.width, mark);
            EXPECT_EQ(records->radioButton.off.images[StateNormal].shape.width, mark);
            for (const CheckBoxRecord* box : {&records->checkBox, &records->radioButton}) {
                for (const StateImageSet* set : {&box->on, &box->off}) {
                    for (const auto& layer : set->images[StateNormal].layers) {
                        EXPECT_EQ(layer->bitmap.width, mark);
                    }
                }
            }
            // Frames and the controls that show text have their borders.
            for (int32_t f = 0; f < 7; ++f) {
                if (records->frames[f].images[StateNormal].defined) {
                    EXPECT_GT(records->frames[f].borderX, 0) << f;
                }
            }
            EXPECT_GT(records->button.image.borderX, 0);
            EXPECT_EQ(records->hScrollBar.barSize,
                      ScaleLength(scale, IntAttribute(package.Element("hscrollbar"), "scrollbarsize", 12)));
        }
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
TEST(StyleDefinitionsTest, DefaultTextStaysReadableOnEveryOpaqueSurface)
{
    for (const bool invertColors : {false, true}) {
        SCOPED_TRACE(invertColors ? "InvertColors" : "plain");
        PackageStyle package(Packages[0], 1.0, invertColors);
        ReadRecords records(package);
        int32_t metrics[StyleMetricCount];
        ReadStyleMetrics(*package.definition, 1.0, metrics);
        YColor colors[StyleColorCount];
        ReadStyleColors(package.Element("colors"), package.style.mainColors[2], metrics[MetricNoColor2ForTextAndShapes],
                        colors);
        const int32_t limit = metrics[MetricAutoColorInvertLimit];

        struct Surface {
            const char* what;
            const ImageRecord& record;
        };
        const Surface surfaces[] = {
            {"window", records.frames[0].images[StateNormal]},
            {"window caption", records.captions[0][1].images[StateNormal]},
            {"panel", records.frames[1].images[StateNormal]},
            {"panel caption", records.captions[1][1].images[StateNormal]},
            {"control", records.frames[2].images[StateNormal]},
            {"display", records.frames[3].images[StateNormal]},
            {"display caption", records.captions[3][1].images[StateNormal]},
            {"editor", records.frames[4].images[StateNormal]},
            {"edit", records.frames[5].images[StateNormal]},
            {"menu", records.frames[6].images[StateNormal]},
            {"value", records.value.images[StateNormal]},
            {"value pressed", records.value.images[StatePressed]},
            {"selector", records.selector.images[StateNormal]},
            {"button", records.button.image.images[StateNormal]},
            {"button highlighted", records.button.image.images[StateHighlighted]},
            {"button pressed", records.button.image.images[StatePressed]},
            {"menu chosen item", records.menuSelectedItem.images[StateNormal]},
            {"list chosen row", records.listSelectedItem.images[StateNormal]},
            {"tab bar", records.tabSet.image.images[StateNormal]},
            {"chosen tab", records.tabSet.selectedItem.images[StateNormal]},
            {"menu bar", records.menuBar.image.images[StateNormal]},
            {"menu bar item", records.menuBar.item.images[StateHighlighted]},
            {"tracker value box", records.tracker.valueButton.images[StateNormal]},
        };
        for (const Surface& surface : surfaces) {
            const ShapeSettings& shape = surface.record.shape;
            ASSERT_EQ(surface.record.defined, 1) << surface.what;
            ASSERT_EQ(ColorAlpha(shape.color), 255) << surface.what;
            ASSERT_EQ(shape.inversion, InvertedAutomatic) << surface.what;
            const bool inverted = int32_t(Luma(shape.color)) >= limit;
            const YColor text = colors[inverted ? StyleInvertedColorOffset : 0];
            const int32_t contrast = std::abs(int32_t(Luma(text)) - int32_t(Luma(shape.color)));
            EXPECT_GE(contrast, 100) << surface.what << ": text " << std::hex << text << " on " << shape.color;
        }
    }
}

}  // namespace
