/*
 * Checks a textured style from the outside: a small package is built in memory, handed over with
 * SetPackage or written to a temporary folder for Load, then ReadDefinition fills the style's
 * tables and the tests compare their entries. Failures are compared as message texts, so a test
 * can tell which error came out and not just that one did. The style tests share a fixture holding
 * an editable package tree and a folder, and edits to the tree count from the next Build or Bytes
 * call. A second fixture restarts the font library under an empty font configuration, so that
 * fonts can come from a package alone.
 */
#include "styles/YTexturedStyles.h"

#include "core/YException.h"
#include "core/YFileStream.h"
#include "graphics/fonts/FontTestHelpers.h"
#include "io/BindCompressionStreams.h"
#include "io/YMemoryResourceLibrary.h"
#include "platform/FontConfig.h"
#include "styles/StyleBitmaps.h"
#include "styles/default/BuiltInStyle.h"
#include "styles/TexturedStyleTestHelpers.h"
#include "testsupport/TestData.h"
#include "core/testsupport/TextConversions.h"
#include "text/YElement.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <cstdlib>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using styletest::TestPackage;

// Turns the outcome of an action into a text that can be compared. The marker for no exception
// doubles as the expected value where an action has to succeed, so a failing test prints the real
// message. An exception that is not a YException passes through to the test framework.
std::string MessageOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const YException& e) {
        return e.message.ToUTF8StdString();
    }
    return "(nothing thrown)";
}

// The style's entry for a control kind.
const ControlTypeStyle& Entry(const YTexturedStyles& style, ControlKind kind)
{
    // The table is indexed by the kind's number, the same numbers the control type table test
    // below uses directly.
    return style.controlTypeStyles[KindNumber(kind)];
}

using testsupport::FromUtf8;

class TexturedStyleTest : public fonttest::FontTest {
protected:
    // A package file of the fixture whose root carries "which" = the file name.
    void WritePackage(const std::string& file) { WritePackage(folder, file); }
    // The name goes into the root before the bytes are taken, so each file carries its own path
    // although they are made from one tree. The path is relative to the folder and may contain
    // subfolders, as in "styles/sub/Inner.ystyle".
    void WritePackage(const testsupport::TempFolder& into, const std::string& file)
    {
        fixture.root.SetAttribute("which", YString::FromLatin1(file.c_str()));
        into.Write(file, fixture.Bytes());
    }
    // Tells which file on disk was really loaded, independently of the style name the style
    // reports.
    std::string Which(YTexturedStyles& style)
    {
        return style.GetPackage().GetAttributeText(YKey("which")).ToUTF8StdString();
    }
    // The style with the folder as its styles folder.
    std::unique_ptr<YTexturedStyles> NewStyle()
    {
        // Nothing is loaded yet; a test can still point stylesFolder elsewhere before it calls
        // Load.
        auto style = std::make_unique<YTexturedStyles>();
        style->stylesFolder = FromUtf8(folder.Path());
        return style;
    }

    // The test framework makes a new fixture object for each test, so changes to this tree do not
    // reach the next test. Within one test they add up.
    TestPackage fixture;
    testsupport::TempFolder folder{"quarrio-styles-"};
};

TEST_F(TexturedStyleTest, WithoutAPackageEveryPackageUseFails)
{
    YTexturedStyles style;
    // The description has to be available without a package, unlike the three uses tried below.
    const StyleDescription description = style.GetDescription();
    EXPECT_EQ(description.kind, 0);
    EXPECT_TRUE(description.available);
    EXPECT_EQ(description.name.ToUTF8StdString(), "YTexturedStyle");
    EXPECT_EQ(description.description.ToUTF8StdString(), "Universal textured style using XML definition");
    EXPECT_EQ(description.author.ToUTF8StdString(), "Corvanta");

    YMemoryStream out;
    YElement settings;
    // Each use runs in its own MessageOf call, so one that fails to throw does not keep the others
    // from being tried.
    for (const auto& use : std::initializer_list<std::function<void()>>{
             [&] { style.GetPackage(); },
             [&] { style.SavePackage(out); },
             [&] { style.StoreSettings(settings); },
         })
        EXPECT_EQ(MessageOf(use), "Style resources have not been loaded.");
}

TEST_F(TexturedStyleTest, AHandedInPackageIsFixedAndRead)
{
    YTexturedStyles style;
    style.SetPackage(fixture.Build());
    YElement settings;
    settings.SetAttribute("Style", "Other");
    style.Load(settings);
    // The settings name another style, so a Load that did take them would leave at least one
    // attribute in storedSettings.
    EXPECT_EQ(style.storedSettings.attributeCount, 0) << "Load after SetPackage changes nothing";
    EXPECT_TRUE(style.IsPackageFixed());

    style.ReadDefinition(nullptr);
    EXPECT_EQ(style.checkIconOn.width, 4);
    EXPECT_EQ(style.checkIconOn.At(1, 1), 255);
    EXPECT_EQ(style.checkIconGrayed.At(0, 0), 128);
    EXPECT_EQ(style.checkIconAlpha, 255);
    EXPECT_EQ(style.treeParentCrossOffset, 3);
    // The choices are pointers to the style's own members, so comparing addresses shows which
    // frame was picked, even where two frames would look alike.
    EXPECT_EQ(style.valueChoice, &style.editFrame.images);
    EXPECT_EQ(style.displayChoice, &style.controlFrame);
    EXPECT_EQ(style.vTracker.vertical, 1);

    // The program's built-in icons and cursors.
    const YAlphaMask* ok = style.GetStdIcon(StdIcon::Ok, nullptr, 1);
    EXPECT_EQ(ok->width, 13);
    EXPECT_EQ(ok->height, 13);
    const StyleCursor* ibeam = style.GetCursor(StdCursor::IBeam, nullptr);
    ASSERT_NE(ibeam->bitmap, nullptr);
    EXPECT_EQ(ibeam->hotSpotX, 13);
    EXPECT_EQ(ibeam->hotSpotY, 19);

    YMemoryStream saved;
    style.SavePackage(saved);
    // Writing leaves the stream at its end, so it is rewound before the second style reads it. The
    // same holds for the broken stream further down.
    saved.Seek(0, 0);
    YTexturedStyles again;
    again.LoadPackage(saved);
    // A package read through LoadPackage is replaceable, whereas one handed in through SetPackage
    // is fixed; the same content gives a different answer depending on the way it came in.
    EXPECT_FALSE(again.IsPackageFixed());
    EXPECT_TRUE(again.GetPackage().Contains(YString("grayed")));

    // A broken package: the reader's exception goes on and the style is left without one.
    YMemoryStream broken;
    // The length is given because the text starts with zero bytes, at which a plain C string would
    // end: 4 + 4 + 5 characters make 13.
    const std::string junk("\0\0\0\0\xff\xff\xff\x7f junk", 13);
    broken.Write(junk.data(), int64_t(junk.size()));
    broken.Seek(0, 0);
    EXPECT_THROW(again.LoadPackage(broken), YException);
    // This style held a good package until the failed load, so the check also shows that the
    // earlier package is dropped and not kept as a fallback.
    EXPECT_FALSE(again.HasPackage());
}

// A 32-bit TGA of the pixels (0xAARRGGBB), rows from the top.
std::string PixelTga(int32_t width, const std::vector<uint32_t>& pixels)
{
    // SolidTga supplies the header and the size, and the loop then overwrites its pixels, which
    // begin after the 18 header bytes. The lowest byte goes first, so 0xFF336699 is stored as 99
    // 66 33 FF. The number of pixels has to be a multiple of the width, since the height is their
    // quotient.
    std::string tga = styletest::SolidTga(width, int32_t(pixels.size()) / width, 0);
    for (size_t i = 0; i < pixels.size(); ++i)
        for (int32_t b = 0; b < 4; ++b)
            tga[18 + 4 * i + b] = char((pixels[i] >> (8 * b)) & 0xFF);
    return tga;
}

// The knob strips, which the reading inflates ahead on worker threads: the pixels the frame
// decoding gives, and, for a strip that does not read, the error that reading it gives.
TEST_F(TexturedStyleTest, KnobStripsReadAheadGiveTheirPixelsAndTheirErrors)
{
    // Three frames of 4 x 4: the first stored plainly, the later ones as differences to the
    // frame above, each byte biased by 128.
    constexpr int32_t Side = 4;
    std::vector<uint32_t> decoded(Side * Side * 3);
    // Gives neighbouring pixels and frames different colours, so a pixel decoded from the wrong
    // place shows up. From i = 26 on the product needs more than 24 bits, but the excess falls
    // into the alpha byte, which the OR holds at FF.
    for (size_t i = 0; i < decoded.size(); ++i)
        decoded[i] = 0xFF000000u | (uint32_t(i * 0x0A0B0C) ^ uint32_t(i << 3));
    std::vector<uint32_t> stored(decoded.size());
    for (size_t i = 0; i < decoded.size(); ++i) {
        stored[i] = decoded[i];
        if (i < size_t(Side * Side))
            continue;
        // The pixel at the same place one frame up, 16 entries back. It is taken from the decoded
        // frames and not from the stored ones, so a decoder has to build each frame on the result
        // of the one before.
        const uint32_t above = decoded[i - Side * Side];
        stored[i] = 0;
        // Each byte is handled by itself modulo 256; borrows from the higher bits vanish in the
        // mask. For i = 16 the pixel is FFA0B040 and the one above is FF000000, so the stored
        // value is 802030C0: equal alpha bytes give 80, and A0 + 80 wraps to 20.
        for (int32_t b = 0; b < 32; b += 8)
            stored[i] |= (((decoded[i] >> b) - (above >> b) + 128) & 0xFF) << b;
    }
    // The variable first stands for the knob element, which carries the multi-image switch, and
    // then for the innermost image of its normal state, which carries the resource id and the
    // compression flag.
    YElement* layer = fixture.root.AddChild(YString("knob"));
    layer->SetAttribute("enablemultiimage", 1);
    layer = layer->AddChild(YString("image"))->AddChild(YString("normal"))->AddChild(YString("image"));
    layer->SetAttribute("id", "strip");
    layer->SetAttribute("knobcompression", 1);
    fixture.AddResource("strip", PixelTga(Side, stored), true);
    {
        YTexturedStyles style;
        style.SetPackage(fixture.Build());
        style.ReadDefinition(nullptr);
        // These checks end the test on a mismatch, because the lines after them index the layer
        // list and the 48 expected pixels.
        ASSERT_EQ(style.knob.image.images[StateNormal].layers.size(), 1u);
        const YBitmap& strip = style.knob.image.images[StateNormal].layers[0]->bitmap;
        ASSERT_EQ(strip.width, Side);
        ASSERT_EQ(strip.height, Side * 3);
        for (int32_t y = 0; y < strip.height; ++y)
            for (int32_t x = 0; x < Side; ++x)
                ASSERT_EQ(strip.Row(y)[x], decoded[size_t(y * Side + x)]) << x << ", " << y;
    }

    const std::string deflated = styletest::Deflated(PixelTga(Side, stored));
    std::string corrupt = deflated;
    // An exclusive or with a value other than zero is certain to change the byte, whatever the
    // compressed data holds there.
    corrupt[corrupt.size() / 2] = char(corrupt[corrupt.size() / 2] ^ 0x5A);
    const struct {
        const char* what;
        std::string bytes;
    } broken[] = {{"corrupt", corrupt},
                  {"short", deflated.substr(0, deflated.size() / 2)},
                  {"no image", styletest::Deflated("neither TGA nor JPEG")}};
    for (const auto& c : broken) {
        // Replaces the bytes of the resource added last, which is the strip. A resource added
        // after it would be broken in its place.
        std::get<1>(fixture.resources.back()) = c.bytes;
        const std::unique_ptr<YMemoryResourceLibrary> package = fixture.Build();
        // The expected message comes from reading the same bytes directly, so no wording of the
        // decoder is fixed here; reading ahead must report exactly what a direct read does.
        const std::string expected = MessageOf([&] {
            YBitmap bitmap;
            ReadStyleBitmap(*package, bitmap, YString("strip"), false, 1.0);
        });
        // Without this check the comparison below would also pass if neither way of reading threw,
        // since both would then give the same marker.
        EXPECT_NE(expected, "(nothing thrown)") << c.what;
        YTexturedStyles style;
        style.SetPackage(fixture.Build());
        EXPECT_EQ(MessageOf([&] { style.ReadDefinition(nullptr); }), expected) << c.what;
    }
}

TEST_F(TexturedStyleTest, ADefinitionWithoutControlCheckBoxFails)
{
    // The definition has no fallback for this element, and the message names the first attribute
    // that is missed, not the element.
    fixture.root.RemoveSubItemsNamed(YString("controlcheckbox"));
    YTexturedStyles style;
    style.SetPackage(fixture.Build());
    EXPECT_EQ(MessageOf([&] { style.ReadDefinition(nullptr); }), "Could not find required attribute (iconon).");
}

TEST_F(TexturedStyleTest, LoadChoosesThePackageWithItsFallbacks)
{
    struct Case {
        std::vector<std::string> files;
        const char* style;  // null: no "Style"
        std::string loaded;
        std::string name;
    };
    // A file ending in ystyle18 wins over one ending in ystyle for the same name. Without a usable
    // name Zazi is preferred, even beside Dark, which sorts before it, and a lone package of
    // another name is taken if Zazi is absent. Names match without regard to case.
    const std::vector<Case> cases = {
        {{"Zazi.ystyle18", "Dark.ystyle"}, nullptr, "Zazi.ystyle18", "Zazi"},
        {{"Zazi.ystyle", "Dark.ystyle"}, "Dark", "Dark.ystyle", "Dark"},
        {{"Zazi.ystyle", "Dark.ystyle", "Dark.ystyle18"}, "Dark", "Dark.ystyle18", "Dark"},
        {{"Zazi.ystyle18"}, "zazi", "Zazi.ystyle18", "zazi"},
        {{"Zazi.ystyle", "Dark.ystyle"}, "Missing", "Zazi.ystyle", "Zazi"},
        {{"Beta.ystyle"}, nullptr, "Beta.ystyle", "Beta"},
        {{"Library.yrf"}, nullptr, "Library.yrf", "Library"},
        // Names that are not plain file names never reach a file outside the folder.
        {{"Zazi.ystyle"}, "../outside", "Zazi.ystyle", "Zazi"},
        {{"Zazi.ystyle"}, "/etc/passwd", "Zazi.ystyle", "Zazi"},
        {{"Zazi.ystyle"}, "sub/Inner", "Zazi.ystyle", "Zazi"},
        {{"Zazi.ystyle"}, "..", "Zazi.ystyle", "Zazi"},
    };
    for (const Case& c : cases) {
        testsupport::TempFolder parent{"quarrio-styles-"};
        for (const std::string& file : c.files)
            WritePackage(parent, "styles/" + file);
        WritePackage(parent, "styles/sub/Inner.ystyle");
        // This package and the one in sub really exist, so "../outside" and "sub/Inner" would load
        // something if the name were followed as a path. Falling back to Zazi therefore shows that
        // the name was refused, not that a file was lacking.
        WritePackage(parent, "outside.ystyle");
        auto style = NewStyle();
        style->stylesFolder = FromUtf8(parent / "styles");
        YElement settings;
        // A null name leaves the attribute out altogether, which is not the same as setting it to
        // an empty text.
        if (c.style != nullptr)
            settings.SetAttribute("Style", YString::FromLatin1(c.style));
        style->Load(settings);
        EXPECT_EQ(Which(*style), "styles/" + c.loaded) << (c.style ? c.style : "(none)");
        // The name keeps the spelling of the settings when it matched: "zazi" stays "zazi"
        // although the file is Zazi.ystyle18. After a fallback it is the name of the package
        // actually loaded.
        EXPECT_EQ(style->styleName.ToUTF8StdString(), c.name) << (c.style ? c.style : "(none)");
        // The settings carry none of these three keys, so the root has to read as scale 1, no
        // inversion and upper case enabled after a plain Load.
        YElement& root = style->GetPackage();
        EXPECT_EQ(root.GetAttributeText(YKey("Resize")).ToUTF8StdString(), "1");
        EXPECT_EQ(root.GetAttributeText(YKey("InvertColors")).ToUTF8StdString(), "0");
        EXPECT_EQ(root.GetAttributeText(YKey("EnableUpperCase")).ToUTF8StdString(), "1");
    }
}

TEST_F(TexturedStyleTest, AFolderWithoutPackagesHasNoStyle)
{
    // The folder is not empty, so the error is about finding no package in it and not about an
    // empty folder.
    folder.Write("notes.txt", "not a style");
    auto style = NewStyle();
    YElement settings;
    EXPECT_EQ(MessageOf([&] { style->Load(settings); }), "No styles are available. Please reinstall the software.");
    EXPECT_FALSE(style->HasPackage());
}

TEST_F(TexturedStyleTest, StyleNamesAreListedOnceEachSortedWithoutCase)
{
    // Every file gets valid package bytes, readme.txt included, so it is the file's extension that
    // keeps it off the list. Zazi and zazi differ in case alone and count as one name.
    for (const char* file : {"Zazi.ystyle", "zazi.ystyle18", "Dark.ystyle", "readme.txt"})
        WritePackage(file);
    YStringArray names;
    NewStyle()->GetStyleNames(names);
    ASSERT_EQ(names.GetCount(), 2);
    EXPECT_EQ(names[0].ToUTF8StdString(), "Dark");
    // Compared without case because the test leaves open which of the two spellings is kept.
    EXPECT_EQ(names[1].CompareNoCase(YString("Zazi")), 0);
}

TEST_F(TexturedStyleTest, SettingsAreStoredAndMatchedAsApplied)
{
    WritePackage("Zazi.ystyle18");
    auto style = NewStyle();
    YElement settings;
    settings.SetAttribute("Style", "Zazi");
    settings.SetAttribute("MainColor1", "FF0000");
    style->Load(settings);
    style->ReadDefinition(nullptr);

    YElement stored;
    style->StoreSettings(stored);
    EXPECT_EQ(stored.GetAttributeText(YKey("Style")).ToUTF8StdString(), "Zazi");
    EXPECT_EQ(stored.GetAttributeText(YKey("ColorScheme")).ToUTF8StdString(), "0") << "an absent scheme reads as 0";
    // The colour is stored with its alpha: six digits come back as eight, with FF for opaque. The
    // comparison below therefore has to treat both forms as the same colour.
    EXPECT_EQ(stored.GetAttributeText(YKey("MainColor1")).ToUTF8StdString(), "FF0000FF");
    EXPECT_EQ(stored.GetRequiredAttribute(YKey("Resize")).ToDouble(), 1.0);
    EXPECT_TRUE(style->MatchesSettings(stored));

    struct Case {
        const char* key;
        const char* value;
        bool matches;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"Style", "ZAZI", true},
             {"Style", "Dark", false},
             {"Resize", "1.5", false},
             {"InvertColors", "1", false},
             {"EnableUpperCase", "0", false},
             {"MainColor1", "FF0000", true},
             {"MainColor1", "00FF00", false},
         }) {
        // Starts from the matching style name and changes one key; for the key "Style" the second
        // call replaces the first value. Keys left out do not count as differences: {"Style",
        // "ZAZI"} matches although the applied red is not mentioned.
        YElement other;
        other.SetAttribute("Style", "Zazi");
        other.SetAttribute(YKey(YString::FromLatin1(c.key)), YString::FromLatin1(c.value));
        EXPECT_EQ(style->MatchesSettings(other), c.matches) << c.key << " " << c.value;
    }

    // Clone hands over a raw pointer that the caller must delete. The copy is of the same class
    // but starts without a package or a style name.
    std::unique_ptr<GuiStyle> clone(style->Clone());
    auto* empty = dynamic_cast<YTexturedStyles*>(clone.get());
    ASSERT_NE(empty, nullptr);
    EXPECT_FALSE(empty->HasPackage());
    EXPECT_TRUE(empty->styleName.IsEmpty());
}

TEST_F(TexturedStyleTest, OptionalElementsFallBackAndReadingTwiceGivesTheSameTables)
{
    fixture.AddResource("frame", styletest::SolidTga(8, 8, 0xFF336699));
    for (const char* frame : {"control", "panel"}) {
        YElement* image = fixture.root.AddChild(YString::FromLatin1(frame))->AddChild(YString("image"));
        image->SetAttribute("borderx", 3);
        image->SetAttribute("bordery", 2);
        image->AddChild(YString("normal"))->AddChild(YString("image"))->SetAttribute("id", "frame");
    }
    // Makes the panel differ from the control frame in this one attribute, so that the different
    // borders after scaling can be put down to it.
    fixture.root.FindSubItem(YString("panel"))
        ->FindSubItem(YString("image"))
        ->FindSubItem(YString("normal"))
        ->FindSubItem(YString("image"))
        ->SetAttribute("Oversampling", 2);
    fixture.root.AddChild(YString("vtracker"));
    YElement* tracker = fixture.root.AddChild(YString("tracker"));
    // The groove is deliberately not square: turned by a quarter it is 6 wide, while an unturned
    // copy would be 20 wide.
    fixture.AddResource("groove", styletest::SolidTga(20, 6, 0xFF808080));
    tracker->AddChild(YString("image"))
        ->AddChild(YString("normal"))
        ->AddChild(YString("image"))
        ->SetAttribute("id", "groove");
    fixture.root.AddChild(YString("knobincontrol"))->SetAttribute("labelfont", 3);
    fixture.root.AddChild(YString("rotatorindisplay"))->SetAttribute("enabled", 1);

    YTexturedStyles style;
    style.SetPackage(fixture.Build());
    style.ReadDefinition(nullptr);
    for (ControlKind kind : {ControlKind::Display, ControlKind::Editor}) {
        EXPECT_EQ(Entry(style, kind).borderX, Entry(style, ControlKind::Control).borderX);
        EXPECT_EQ(Entry(style, kind).background, &style.controlFrame.images) << KindNumber(kind);
    }
    EXPECT_EQ(Entry(style, ControlKind::Control).borderX, 3);
    EXPECT_EQ(Entry(style, ControlKind::Value).background, &style.editFrame.images);
    EXPECT_EQ(Entry(style, ControlKind::Static).background, nullptr);
    EXPECT_EQ(style.knobInControlChoice, &style.knob) << "a variant without enabled";
    EXPECT_EQ(style.rotatorInDisplayChoice, &style.rotatorInDisplay);
    ASSERT_FALSE(style.vTracker.image.images[StateNormal].layers.empty());
    EXPECT_EQ(style.vTracker.image.images[StateNormal].layers.front()->bitmap.width, 6)
        << "an empty vtracker turns the tracker's images";

    // At a metric scale of 1.5 the scale rule makes 12 of 8: frames drawn at one scale grow
    // by 4, the oversampled panel keeps the borders its reading gave it.
    style.GetPackage().SetAttribute("Resize", 1.5);
    style.ReadDefinition(nullptr);
    // The borders were 3 and 2 in the definition, so adding 4 gives 7 and 6. Multiplying them by
    // 1.5 would give other values.
    EXPECT_EQ(Entry(style, ControlKind::Control).borderX, 7);
    EXPECT_EQ(Entry(style, ControlKind::Control).borderY, 6);
    EXPECT_EQ(Entry(style, ControlKind::Panel).borderX, style.panelFrame.images.borderX);
    EXPECT_EQ(Entry(style, ControlKind::Panel).borderY, style.panelFrame.images.borderY);

    std::vector<int32_t> first;
    for (const ControlTypeStyle& entry : style.controlTypeStyles)
        first.insert(first.end(),
                     {entry.borderX, entry.borderY, entry.contentOffsetX, entry.contentOffsetY, entry.invertClicked});
    // Reads once more into tables that are already filled, with the scale unchanged. If the
    // reading added to old entries, the control's border would go from 7 to 11 here.
    style.ReadDefinition(nullptr);
    std::vector<int32_t> second;
    for (const ControlTypeStyle& entry : style.controlTypeStyles)
        second.insert(second.end(),
                      {entry.borderX, entry.borderY, entry.contentOffsetX, entry.contentOffsetY, entry.invertClicked});
    EXPECT_EQ(first, second);
}

// The control type table: each type's set gives the borders, offsets, invert flag and default
// layout borders; the check box's content starts right of its mark; a tracker with a value
// button takes it as its background; window and menu keep no default layout borders.
TEST_F(TexturedStyleTest, TheControlTypeTableTakesEachTypesSet)
{
    // Finds the element or creates it, so several calls with the same names edit the same element.
    // A null child stands for the parent element itself.
    auto set = [this](const char* element, const char* child) -> YElement& {
        YElement* parent = fixture.root.GetOrAddSubItem(YString::FromLatin1(element));
        return child == nullptr ? *parent : *parent->GetOrAddSubItem(YString::FromLatin1(child));
    };
    YElement& box = set("checkbox", "image");
    box.SetAttribute("borderx", 3);
    box.SetAttribute("contentoffsetx", 1);
    set("checkbox", "on").GetOrAddSubItem(YString("normal"))->SetAttribute("width", 13);
    set("checkbox", nullptr).SetAttribute("contentspace", 4);
    YElement& button = set("button", "image");
    button.SetAttribute("bordery", 5);
    button.SetAttribute("contentoffsety", 2);
    button.SetAttribute("invertclicked", 1);
    button.SetAttribute("deflayoutborderx", 6);
    set("window", "image").SetAttribute("deflayoutborderx", 7);
    set("menu", "image").SetAttribute("deflayoutborderx", 7);
    set("tracker", nullptr).SetAttribute("enablevaluebutton", 1);

    YTexturedStyles style;
    style.SetPackage(fixture.Build());
    style.ReadDefinition(nullptr);
    const ControlTypeStyle* table = style.controlTypeStyles;
    // The mark and its space take 13 + 4 = 17 pixels, and half of that, rounded up, is 9. It is
    // added to the border, 3 + 9 = 12, and to the offset, 1 + 9 = 10. Inset and shift together
    // move the content's left edge by 18, past the mark, while on the right they cancel out.
    EXPECT_EQ(table[10].borderX, 3 + (13 + 4 + 1) / 2);
    EXPECT_EQ(table[10].contentOffsetX, 1 + 9);
    EXPECT_EQ(table[10].background, &style.checkBox.image);
    EXPECT_EQ(table[8].borderY, 5);
    EXPECT_EQ(table[8].contentOffsetY, 2);
    EXPECT_EQ(table[8].invertClicked, 1);
    EXPECT_EQ(style.defaultLayoutBorders[8], (YPoint{6, 0}));
    // Both sets ask for 7 above, so a zero here means that the request was ignored and not that it
    // was absent.
    for (int32_t type : {2, 23})
        EXPECT_EQ(style.defaultLayoutBorders[type], (YPoint{0, 0})) << type;
    EXPECT_EQ(table[11].background, &style.tracker.valueButton);
    EXPECT_EQ(table[12].background, &style.vTracker.valueButton) << "the vertical tracker read from the tracker";
    EXPECT_EQ(table[21].background, &style.progressBar.image);
    for (int32_t type : {0, 1, 7}) {
        EXPECT_EQ(table[type].background, nullptr) << type;
        EXPECT_EQ(table[type].borderX, 0) << type;
    }
}

// No font installed at all: fontconfig reads a configuration that names no folder.
class NoSystemFontsTest : public fonttest::FontTest {
protected:
    // The order matters: the font library is stopped before its configuration changes under it,
    // and it starts again after the reset, so that it reads the new file.
    void SetUp() override
    {
        fonttest::FontTest::SetUp();
        fontlibrary::Stop();
        // Kept as a copy, because the pointer getenv returns may no longer hold the old value once
        // setenv has replaced it.
        saved = getenv("FONTCONFIG_FILE");
        setenv("FONTCONFIG_FILE",
               folder
                   .Write("empty.conf", "<?xml version=\"1.0\"?>\n<fontconfig>\n  <cachedir>" + (folder / "cache") +
                                            "</cachedir>\n</fontconfig>\n")
                   .c_str(),
               1);
        platform::ResetFontConfiguration();
        fontlibrary::Start();
    }
    // Undoes the set-up in the same order and before the base class is torn down, so later tests
    // find their usual fonts. The folder is a member and outlives this call, so the configuration
    // file exists as long as it is in use.
    void TearDown() override
    {
        fontlibrary::Stop();
        setenv("FONTCONFIG_FILE", saved.c_str(), 1);
        platform::ResetFontConfiguration();
        fontlibrary::Start();
        fonttest::FontTest::TearDown();
    }

    testsupport::TempFolder folder{"quarrio-nofonts-"};
    std::string saved;
};

TEST_F(NoSystemFontsTest, TheBuiltInAndTheSecondPackageUseTheirEmbeddedFonts)
{
    BindCompressionStreams();
    YMemoryResourceLibrary embedded;
    // The stream's constructor takes a pointer to writable memory, hence the cast; the block is a
    // constant and must not be written through this stream.
    YMemoryStream block(const_cast<uint64_t*>(BuiltInResourceBlock), BuiltInResourceBlockSize);
    embedded.LoadFromMemory(block);
    auto builtIn = std::make_unique<YMemoryResourceLibrary>();
    // The style is a library within a library: the program's resource block holds it as one
    // resource, whose stream is read as a package of its own.
    builtIn->LoadFromStream(embedded.Find(YString("ystyle")).GetStream());

    // The Contrast package's faces name "DejaVu Serif", which is not installed here.
    auto contrast = std::make_unique<YMemoryResourceLibrary>();
    contrast->LoadFile(YString(QUARRIO_BINARY_DIR "/styles/testdata/Contrast.ystyle18"));

    // Goes over pointers to the owners, because SetPackage takes each package over and leaves its
    // owner empty.
    for (auto* package : {&builtIn, &contrast}) {
        YTexturedStyles style;
        style.SetPackage(std::move(*package));
        ASSERT_EQ(MessageOf([&] { style.ReadDefinition(nullptr); }), "(nothing thrown)");
        for (int32_t i = 0; i < StyleFontCount; ++i) {
            const YFont* font = style.GetFont(FromStyleNumber<StyleFont>(i), nullptr, 1);
            ASSERT_NE(font->face, nullptr) << i;
            // Searching backwards from position 0 can match at the start alone, so this asks for a
            // prefix: "DejaVu Sans Bold" passes and "DejaVu Serif" does not.
            EXPECT_EQ(font->face->Face.ToUTF8StdString().rfind("DejaVu Sans", 0), 0u) << i;
            EXPECT_TRUE(font->face->Path.IsEmpty()) << "read from the package, not a file: " << i;
        }
    }
}

// Fonts that name only families and no package font, with no font installed at all.
TEST_F(NoSystemFontsTest, APackageWithoutItsOwnFontsFindsNoneToFallBackOn)
{
    TestPackage fixture;
    YTexturedStyles style;
    style.SetPackage(fixture.Build());
    // Reading the definition has to fail with a clear message here, before a caller could ask for
    // a font that has no face.
    EXPECT_EQ(MessageOf([&] { style.ReadDefinition(nullptr); }), "No fonts are available on the system.");
}

}  // namespace
