// The knob strips of the packages the build made: the style's layer reader, given the package,
// undoes the tool's coding and gets back every frame exactly as the rasteriser drew it.
#include "core/YException.h"
#include "io/BindCompressionStreams.h"
#include "io/YMemoryResourceLibrary.h"
#include "styles/YTexturedStyles.h"
#include "styles/images/ImageLayers.h"
#include "text/YElement.h"
#include "tools/stylegen/ArtFormat.h"
#include "tools/stylegen/ImageStreams.h"
#include "tools/stylegen/PackageWriter.h"
#include "tools/stylegen/Rasterizer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using namespace stylegen;

struct KnobPackage {
    const char* name;
    const char* art;      // the knob face's art file, below the source tree
    const char* package;  // the package, below the build tree
    int32_t compression;
};

const KnobPackage Packages[] = {
    {"default", "styles/default/art/knobface.xml", "styles/default/Default.ystyle18", 1},
    {"Contrast", "styles/testdata/contrast/art/knobface.xml", "styles/testdata/Contrast.ystyle18", 2},
};

std::unique_ptr<YMemoryResourceLibrary> LoadPackage(const std::string& path)
{
    auto package = std::make_unique<YMemoryResourceLibrary>();
    package->LoadFile(YString::FromLatin1(path.c_str()));
    return package;
}

// The pixel of the drawn strip as the bitmap holds it.
YColor DrawnPixel(const RgbaImage& image, int32_t x, int32_t y)
{
    const uint8_t* p = &image.pixels[(size_t(y) * size_t(image.width) + size_t(x)) * 4];
    return MakeColor(p[3], p[0], p[1], p[2]);
}

// The layer the definition names, read from the package: its coding undone, nothing else.
YBitmap ReadKnobFace(std::unique_ptr<YMemoryResourceLibrary> package, int32_t compression)
{
    YTexturedStyles style;
    style.SetPackage(std::move(package));
    YElement element(YString("image"));
    element.SetAttribute("id", "knobface");
    element.SetAttribute("knobcompression", compression);
    LayerRecord layer;
    ReadLayer(layer, element, style, ImageLayout{});
    return std::move(layer.bitmap);
}

TEST(KnobStripTest, TheLayerReaderGetsBackEveryDrawnFrame)
{
    BindCompressionStreams();
    for (const KnobPackage& source : Packages) {
        SCOPED_TRACE(source.name);
        const ArtDocument document = ReadArtFile(std::string(QUARRIO_SOURCE_DIR) + "/" + source.art);
        ASSERT_EQ(document.knobCompression, source.compression);
        const RgbaImage drawn = RenderArt(document, document.width, document.height);
        ASSERT_GE(drawn.height, 3 * drawn.width) << "enough frames to tell the codings apart";

        auto package = LoadPackage(std::string(QUARRIO_BINARY_DIR) + "/" + source.package);
        EXPECT_EQ(package->Contains(YString("knobfacealpha")), source.compression == 2);
        const YBitmap face = ReadKnobFace(std::move(package), source.compression);
        ASSERT_EQ(face.width, drawn.width);
        ASSERT_EQ(face.height, drawn.height);
        int64_t wrong = 0;
        for (int32_t y = 0; y < drawn.height; ++y) {
            for (int32_t x = 0; x < drawn.width; ++x) {
                if (face.Row(y)[x] != DrawnPixel(drawn, x, y) && ++wrong <= 3)
                    ADD_FAILURE() << "pixel " << x << ", " << y << " of frame " << y / drawn.width;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

// The codings on a strip small enough to follow by hand: three frames of one pixel whose bytes
// rise, fall and wrap, so that coding against the frame above and against the first differ.
TEST(KnobStripTest, FramesAreCodedAsTheStyleUndoesThem)
{
    RgbaImage strip;
    strip.width = 1;
    strip.height = 3;
    strip.pixels = {10, 1, 128, 0, 20, 255, 0, 255, 15, 0, 255, 16};  // R, G, B, A a frame
    RgbaImage framed = strip;
    EncodeFrameDifferences(framed, 1);
    EXPECT_EQ(framed.pixels, (std::vector<uint8_t>{10, 1, 128, 0, 138, 126, 0, 127, 123, 129, 127, 145}));
    EXPECT_EQ(FrameDifferenceAlphaPlane(strip, 1), std::string("\x00\x7f\x90", 3));
    // One frame, or frames as tall as the strip: nothing below the first frame to code.
    RgbaImage whole = strip;
    EncodeFrameDifferences(whole, 3);
    EXPECT_EQ(whole.pixels, strip.pixels);
    EXPECT_EQ(FrameDifferenceAlphaPlane(strip, 3), std::string("\x00\xff\x10", 3));
}

// A strip of mode 2 becomes the colours as drawn and the coded alpha plane beside them; mode 1
// one coded image.
TEST(KnobStripTest, ModeTwoAddsTheAlphaPlaneResource)
{
    const std::string art = "<art width=\"2\" height=\"2\" frames=\"3\" kind=\"image\" knobcompression=\"MODE\">"
                            "<rect x=\"0\" y=\"0\" w=\"0:1:2\" h=\"2\" fill=\"336699C0\"/></art>";
    std::string two = art;
    two.replace(two.find("MODE"), 4, "2");
    const ArtDocument document = ReadArtText(two, "strip");
    const RgbaImage drawn = RenderArt(document, 2, 2);
    const std::vector<NamedBytes> resources = ArtPackageResources(document, "strip");
    ASSERT_EQ(resources.size(), 2u);
    EXPECT_EQ(resources[0].id, "strip");
    EXPECT_TRUE(resources[0].bytes == TgaStream(drawn));
    EXPECT_EQ(resources[1].id, "stripalpha");
    EXPECT_EQ(resources[1].bytes, FrameDifferenceAlphaPlane(drawn, 2));

    std::string one = art;
    one.replace(one.find("MODE"), 4, "1");
    RgbaImage framed = drawn;
    EncodeFrameDifferences(framed, 2);
    const std::vector<NamedBytes> single = ArtPackageResources(ReadArtText(one, "strip"), "strip");
    ASSERT_EQ(single.size(), 1u);
    EXPECT_TRUE(single[0].bytes == TgaStream(framed));
    EXPECT_FALSE(single[0].bytes == TgaStream(drawn));
}

}  // namespace
