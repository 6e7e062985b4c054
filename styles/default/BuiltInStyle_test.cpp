#include "styles/default/BuiltInStyle.h"

#include "core/KeywordSwitch.h"
#include "graphics/bitmaps/YAlphaMask.h"
#include "graphics/bitmaps/YBitmap.h"
#include "graphics/fonts/FontLibrary.h"
#include "io/BindCompressionStreams.h"
#include "io/YMemoryResourceLibrary.h"
#include "controls/YControl.h"
#include "styles/BuiltInStyleTestHelpers.h"
#include "styles/StyleResourceSet.h"
#include "styles/YTexturedStyles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

std::string FileBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    EXPECT_TRUE(file) << path;
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

std::string ReadAll(YStream& stream)
{
    std::string bytes;
    char buffer[65536];
    for (int64_t n; (n = stream.Read(buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, size_t(n));
    return bytes;
}

// The ids of the art files directly in the folder.
std::vector<std::string> ArtIds(const std::string& folder)
{
    std::vector<std::string> ids;
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".xml") == 0)
                ids.push_back(name.substr(0, name.size() - 4));
        }
        closedir(dir);
    }
    return ids;
}

// A package holds its definition, every top-level art file of its folder as a compressed
// resource (and the alpha planes of its knob strips of mode 2 beside them), and the two fonts
// and their licence unmodified.
void ExpectPackage(YMemoryResourceLibrary& package, const std::string& folder,
                   const std::vector<std::string>& alphaPlanes = {})
{
    EXPECT_NE(package.FindSubItem(YString("fonts")), nullptr);
    std::vector<std::string> ids = ArtIds(folder + "/art");
    EXPECT_FALSE(ids.empty());
    ids.insert(ids.end(), alphaPlanes.begin(), alphaPlanes.end());
    for (const std::string& id : ids) {
        ASSERT_TRUE(package.Contains(YString::FromLatin1(id.c_str()))) << id;
        EXPECT_TRUE(package.Find(YString::FromLatin1(id.c_str())).IsCompressed()) << id;
    }
    EXPECT_EQ(package.GetEntryCount(), int32_t(ids.size()) + 3);
    EXPECT_TRUE(ReadAll(package.Find(YString("fonts/DejaVuSans.ttf")).GetStream()) == FileBytes(QUARRIO_DEJAVU_SANS));
    EXPECT_TRUE(ReadAll(package.Find(YString("fonts/DejaVuSans-Bold.ttf")).GetStream()) ==
                FileBytes(QUARRIO_DEJAVU_SANS_BOLD));
    EXPECT_EQ(ReadAll(package.Find(YString("fonts/LICENSE")).GetStream()), FileBytes(QUARRIO_DEJAVU_COPYRIGHT));
}

TEST(BuiltInStyleTest, TheEmbeddedLibraryHoldsTheDefaultPackage)
{
    BindCompressionStreams();
    ASSERT_GT(BuiltInResourceBlockSize, 0);
    EXPECT_LT(BuiltInResourceBlockSize, 1500000) << "fonts included, well under a megabyte and a half";
    YMemoryStream block(const_cast<uint64_t*>(BuiltInResourceBlock), BuiltInResourceBlockSize);
    YMemoryResourceLibrary library;
    library.LoadFromMemory(block);
    ASSERT_EQ(library.GetEntryCount(), 1);
    ResourceEntry& style = library.Find(YString("ystyle"));
    EXPECT_FALSE(style.IsCompressed());
    const std::string bytes = ReadAll(style.GetStream());
    EXPECT_TRUE(bytes == FileBytes(QUARRIO_BINARY_DIR "/styles/default/Default.ystyle18"));

    YMemoryResourceLibrary package;
    YMemoryStream stream(const_cast<char*>(bytes.data()), int64_t(bytes.size()));
    package.LoadFromStream(stream);
    ExpectPackage(package, QUARRIO_SOURCE_DIR "/styles/default");
}

TEST(BuiltInStyleTest, TheSecondPackageIsInTheBuildTree)
{
    BindCompressionStreams();
    YMemoryResourceLibrary package;
    package.LoadFile(YString(QUARRIO_BINARY_DIR "/styles/testdata/Contrast.ystyle18"));
    ExpectPackage(package, QUARRIO_SOURCE_DIR "/styles/testdata/contrast", {"knobfacealpha"});
    EXPECT_EQ(package.GetAttributeText("InvertColors").ToUTF8StdString(), "1");
}

uint8_t MaxCoverage(const YAlphaMask& mask)
{
    if (!mask.HasPixels())
        return 0;
    return *std::max_element(mask.coverage, mask.coverage + int64_t(mask.width) * mask.height);
}

// Every icon of both sets decodes through the style's icon decoder, at its own size and at the
// sizes a style asks for, and draws something.
TEST(BuiltInStyleTest, EveryIconOfBothSetsDecodesWithCoverage)
{
    BindCompressionStreams();
    const struct {
        const EmbeddedImage* table;
        int32_t size;
    } sets[] = {{BuiltInSmallIcons, 16}, {BuiltInSmallIcons, 13}, {BuiltInLargeIcons, 32}, {BuiltInLargeIcons, 20}};
    for (const auto& set : sets) {
        for (int32_t i = 0; i < StdIconCount; ++i) {
            YAlphaMask icon;
            DecodeStdIcon(set.table[i], set.size, icon);
            ASSERT_EQ(icon.width, set.size) << StdIconNames[i];
            EXPECT_EQ(icon.height, set.size) << StdIconNames[i];
            EXPECT_GE(MaxCoverage(icon), 128) << StdIconNames[i] << " at " << set.size;
        }
    }
}

// The built-in style answers every icon of its set and every cursor from the built-in tables:
// icons with coverage, cursors opaque enough at their hot spots to show there.
class BuiltInStyleClassTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BindCompressionStreams();
        fontlibrary::Start();
        styletest::LoadBuiltInStyleBlock();
    }
    // The style's fonts are let go before the font library stops.
    void TearDown() override { fontlibrary::Stop(); }
};

TEST_F(BuiltInStyleClassTest, TheBuiltInStyleAnswersEveryIconAndCursor)
{
    YTexturedStyles style;
    style.ReadDefinition(nullptr);
    for (int32_t i = 0; i < StdIconCount; ++i) {
        const YAlphaMask* icon = style.GetStdIcon(FromStyleNumber<StdIcon>(i), nullptr, 1);
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->width, 13) << StdIconNames[i];
        EXPECT_GE(MaxCoverage(*icon), 128) << StdIconNames[i];
    }
    for (int32_t i = 0; i < StyleCursorCount; ++i) {
        const StyleCursor* cursor = style.GetCursor(StdCursorFromNumber(i), nullptr);
        ASSERT_NE(cursor->bitmap, nullptr) << i;
        ASSERT_EQ(cursor->bitmap->width, 48) << i;
        ASSERT_EQ(cursor->bitmap->height, 48) << i;
        ASSERT_TRUE(cursor->hotSpotX >= 0 && cursor->hotSpotX < 48 && cursor->hotSpotY >= 0 && cursor->hotSpotY < 48);
        const uint32_t pixel = cursor->bitmap->Row(cursor->hotSpotY)[cursor->hotSpotX];
        EXPECT_GE(pixel >> 24, 50u) << "cursor " << i << " at " << cursor->hotSpotX << ", " << cursor->hotSpotY;
    }
    EXPECT_EQ(BuiltInCursors[14].image.bytes, BuiltInCursors[15].image.bytes);
    EXPECT_EQ(BuiltInCursors[14].image.size, BuiltInCursors[15].image.size);
}

// Icon and bitmap numbers come from styled text, cursor codes and colour indices from controls:
// one out of range gets nothing instead of reading past the style's tables.
TEST_F(BuiltInStyleClassTest, IndicesOutOfRangeGetNothing)
{
    YTexturedStyles style;
    style.ReadDefinition(nullptr);
    YControl control(nullptr, YString("c"));
    for (int32_t index : {-1, INT32_MIN, 500, INT32_MAX}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(style.GetStdIcon(FromStyleNumber<StdIcon>(index), nullptr, 1), nullptr);
        EXPECT_EQ(style.GetStdBitmap(index, nullptr, 1), nullptr);
        EXPECT_EQ(style.GetFont(FromStyleNumber<StyleFont>(index), &control, 1), nullptr);
        EXPECT_EQ(style.GetCursor(StdCursorFromNumber(index), nullptr), nullptr);
        EXPECT_EQ(style.GetMetric(FromStyleNumber<StyleMetric>(index)), 0);
        EXPECT_EQ(style.GetColor(FromStyleNumber<StyleColor>(index), &control, 1), 0u);
    }
    // Just past each table.
    EXPECT_EQ(style.GetStdIcon(FromStyleNumber<StdIcon>(StdIconCount), nullptr, 1), nullptr);
    EXPECT_EQ(style.GetStdBitmap(StdBitmapCount, nullptr, 1), nullptr);
    EXPECT_EQ(style.GetFont(FromStyleNumber<StyleFont>(StyleFontCount), &control, 1), nullptr);
    EXPECT_EQ(style.GetCursor(StdCursorFromNumber(StyleCursorCount), nullptr), nullptr);
    EXPECT_EQ(style.GetMetric(FromStyleNumber<StyleMetric>(StyleMetricCount)), 0);
    EXPECT_EQ(style.GetColor(FromStyleNumber<StyleColor>(StyleColorCount), nullptr, 1), 0u);
    EXPECT_NE(style.GetStdIcon(FromStyleNumber<StdIcon>(StdIconCount - 1), nullptr, 1), nullptr);
    EXPECT_NE(style.GetColor(StyleColor::InvertedBlue, &control, 1), 0u);
}

// Both packages read whole, knobs included: the knob face is a strip of square frames whose
// coding the layer reader undid, so every frame is clear in its corners and opaque in its middle
// (coded bytes read as they are would give neither).
TEST_F(BuiltInStyleClassTest, BothPackagesReadTheirKnobFaceStrips)
{
    const struct {
        const char* name;
        int32_t frames;
    } packages[] = {{"default", 33}, {"Contrast", 17}};
    for (const auto& source : packages) {
        SCOPED_TRACE(source.name);
        YTexturedStyles style;
        if (source.name != std::string("default")) {
            auto contrast = std::make_unique<YMemoryResourceLibrary>();
            contrast->LoadFile(YString::FromLatin1(styletest::ContrastPackagePath().c_str()));
            style.SetPackage(std::move(contrast));
        }
        ASSERT_NO_THROW(style.ReadDefinition(nullptr));
        const LayerArray& layers = style.knob.image.images[StateNormal].layers;
        ASSERT_EQ(layers.size(), 1u);
        const YBitmap& face = layers[0]->bitmap;
        const int32_t side = face.width;
        ASSERT_GT(side, 8);
        ASSERT_EQ(face.height, side * source.frames);
        for (int32_t frame = 0; frame < source.frames; ++frame) {
            const YColor* middle = face.Row(frame * side + side / 2);
            EXPECT_EQ(ColorAlpha(middle[side / 2]), 255) << "frame " << frame;
            for (const int32_t y : {frame * side, frame * side + side - 1}) {
                EXPECT_EQ(ColorAlpha(face.Row(y)[0]), 0) << "frame " << frame;
                EXPECT_EQ(ColorAlpha(face.Row(y)[side - 1]), 0) << "frame " << frame;
            }
        }
    }
}

}  // namespace
