/*
 * Checks the tool's output by reading it back through the program's own readers: masks, TGA
 * images, packages and the embedded library are made in memory and decoded again. The fixture
 * gives each test a folder of its own for the sources it writes, and binds the compression streams
 * first, since package resources are stored compressed. The cursor order is checked on plain text
 * files alone.
 */
#include "tools/stylegen/PackageWriter.h"

#include "core/YException.h"
#include "core/YFileStream.h"
#include "graphics/bitmaps/YAlphaMask.h"
#include "graphics/bitmaps/YBitmap.h"
#include "graphics/images/TgaImage.h"
#include "io/BindCompressionStreams.h"
#include "io/YMemoryResourceLibrary.h"
#include "text/YElement.h"
#include "tools/stylegen/ImageStreams.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using namespace stylegen;

// Reads until the stream gives nothing more. An error ends the loop just as the end does, so a
// cut-off stream shows up in the caller's comparison.
std::string ReadAll(YStream& stream)
{
    std::string bytes;
    char buffer[4096];
    for (;;) {
        const int64_t n = stream.Read(buffer, sizeof buffer);
        if (n <= 0)
            return bytes;
        bytes.append(buffer, size_t(n));
    }
}

class PackageWriterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BindCompressionStreams();
        // The test's name is part of the folder name, so tests of this fixture do not meet in one
        // folder.
        folder = std::filesystem::temp_directory_path() /
                 ("stylegen_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that was broken off never reached TearDown, so leftovers are cleared before the
        // folder is made.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::string Write(const std::string& name, const std::string& text)
    {
        const std::filesystem::path path = folder / name;
        // The name may carry sub-folders, as in "art/icons/left.xml".
        std::filesystem::create_directories(path.parent_path());
        // The temporary stream is closed at the end of this statement, so the file is complete
        // when its path is returned.
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    std::filesystem::path folder;
};

TEST_F(PackageWriterTest, StreamsDecodeThroughTheStyleReaders)
{
    const ArtDocument mask = ReadArtText(
        "<art width=\"4\" height=\"2\" kind=\"mask\"><rect x=\"0\" y=\"0\" w=\"2\" h=\"2\" fill=\"FFFFFFFF\"/></art>",
        "t");
    std::string bytes = RenderArtStream(mask, 4, 2);
    // A header of 20 bytes and one coverage byte for each of the 4 x 2 pixels.
    ASSERT_EQ(bytes.size(), 20u + 8u);
    // The length is given because the literal holds zero bytes, at which a plain C string would
    // end.
    EXPECT_EQ(bytes.substr(0, 12), std::string("MASK\x04\0\0\0\x02\0\0\0", 12));
    YMemoryStream maskStream(bytes.data(), int64_t(bytes.size()));
    YAlphaMask decoded;
    decoded.Load(maskStream);
    ASSERT_EQ(decoded.width, 4);
    // The rectangle covers columns 0 and 1, so these two checks stand on either side of its right
    // edge.
    EXPECT_EQ(decoded.At(1, 1), 255);
    EXPECT_EQ(decoded.At(2, 1), 0);

    const ArtDocument image = ReadArtText("<art width=\"3\" height=\"2\" kind=\"image\">"
                                          "<rect x=\"0\" y=\"0\" w=\"1\" h=\"1\" fill=\"11223344\"/>"
                                          "<rect x=\"2\" y=\"1\" w=\"1\" h=\"1\" fill=\"AABBCCFF\"/></art>",
                                          "t");
    std::string tga = RenderArtStream(image, 3, 2);
    YMemoryStream tgaStream(tga.data(), int64_t(tga.size()));
    YBitmap bitmap;
    LoadTGA(bitmap, tgaStream, true);
    ASSERT_EQ(bitmap.width, 3);
    ASSERT_EQ(bitmap.height, 2);
    // The art writes red, green, blue, alpha, and the bitmap holds alpha on top: 11223344 becomes
    // 0x44112233. Premultiplied, red would be about 5 instead of 0x11.
    EXPECT_EQ(bitmap.Row(0)[0], 0x44112233u);  // straight alpha, first row on top
    EXPECT_EQ(bitmap.Row(1)[2], 0xFFAABBCCu);
    EXPECT_EQ(bitmap.Row(1)[0], 0u);
}

TEST_F(PackageWriterTest, PackageHoldsTheDefinitionAndCompressedResourcesInIdOrder)
{
    // The width is 0 in the first frame and 4 in the second, so the frames can be told apart after
    // decoding.
    Write("art/knob.xml", "<art width=\"4\" height=\"4\" frames=\"2\" kind=\"image\">"
                          "<rect x=\"0\" y=\"0\" w=\"0:4\" h=\"4\" fill=\"FF0000FF\"/></art>");
    Write("art/iconon.xml", "<art width=\"2\" height=\"2\" kind=\"mask\">"
                            "<rect x=\"0\" y=\"0\" w=\"2\" h=\"2\" fill=\"FFFFFFFF\"/></art>");
    // Not XML at all: if sub-folders were read, this file would make ArtResources fail.
    Write("art/icons/left.xml", "not a resource");
    Write("art/notes.txt", "not a resource");
    const std::string definitionPath = Write("definition.xml", "<style InvertColors=\"1\"><fonts><normal "
                                                               "id=\"fonts/a.ttf\"/></fonts></style>");
    YElement definition;
    LoadDefinition(definitionPath, definition);
    std::vector<NamedBytes> resources = ArtResources((folder / "art").string());
    // Added last but expected first below, which shows that the package sorts by id.
    resources.push_back(NamedBytes{"fonts/a.ttf", "font bytes"});
    const std::string bytes = BuildPackage(definition, resources);
    // BuildPackage takes the list by value, so passing a named list leaves it whole for the second
    // call.
    EXPECT_EQ(BuildPackage(definition, resources), bytes) << "the same bytes every time";

    YMemoryResourceLibrary package;
    YMemoryStream stream(const_cast<char*>(bytes.data()), int64_t(bytes.size()));
    package.LoadFromStream(stream);
    EXPECT_EQ(package.GetAttributeText("InvertColors").ToUTF8StdString(), "1");
    ASSERT_NE(package.FindSubItem(YString("fonts")), nullptr);
    // Three entries mean that neither the sub-folder's file nor notes.txt was taken in.
    ASSERT_EQ(package.GetEntryCount(), 3);
    EXPECT_EQ(package.GetEntry(0).GetId().ToUTF8StdString(), "fonts/a.ttf");
    EXPECT_EQ(package.GetEntry(1).GetId().ToUTF8StdString(), "iconon");
    EXPECT_EQ(package.GetEntry(2).GetId().ToUTF8StdString(), "knob");
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_TRUE(package.GetEntry(i).IsCompressed()) << i;
    // The entry's stream gives the inflated bytes, although they are stored compressed.
    EXPECT_EQ(ReadAll(package.Find(YString("fonts/a.ttf")).GetStream()), "font bytes");
    YBitmap strip;
    LoadTGA(strip, package.Find(YString("knob")).GetStream(), true);
    EXPECT_EQ(strip.height, 8);  // two frames stacked
    EXPECT_EQ(strip.Row(1)[1], 0u);
    // Row 5 is row 1 of the second frame, which starts at row 4.
    EXPECT_EQ(strip.Row(5)[1], 0xFFFF0000u);
    YAlphaMask mask;
    mask.Load(package.Find(YString("iconon")).GetStream());
    EXPECT_EQ(mask.At(1, 1), 255);

    // The same id is refused even though the bytes differ.
    resources.push_back(NamedBytes{"knob", "twice"});
    EXPECT_THROW(BuildPackage(definition, resources), YException);
    definition.AddChild(YString("resources"));
    // The list still holds the duplicate, so an empty one is passed to leave the definition's own
    // "resources" as the only cause.
    EXPECT_THROW(BuildPackage(definition, {}), YException);
}

TEST_F(PackageWriterTest, EmbeddedLibraryHoldsThePackageAsItIs)
{
    const std::string package = "package bytes, not compressed again";
    const std::string block = BuildEmbeddedLibrary(NamedBytes{"ystyle", package});
    YMemoryResourceLibrary library;
    YMemoryStream stream(const_cast<char*>(block.data()), int64_t(block.size()));
    library.LoadFromMemory(stream);
    ResourceEntry& entry = library.Find(YString("ystyle"));
    // Stored as it is, because the resources inside a package are compressed already.
    EXPECT_FALSE(entry.IsCompressed());
    EXPECT_EQ(ReadAll(entry.GetStream()), package);

    // Nine bytes make two words. The first eight are packed lowest byte first, giving
    // 0x0807060504030201, and the ninth is filled up with zeros. The size constant stays 9, so the
    // filling is not taken for data.
    const std::string source = BlockSource("\x01\x02\x03\x04\x05\x06\x07\x08\x09");
    EXPECT_NE(source.find("0x0807060504030201ull, 0x0000000000000009ull,"), std::string::npos) << source;
    EXPECT_NE(source.find("BuiltInResourceBlockSize = 9;"), std::string::npos) << source;
}

TEST_F(PackageWriterTest, CursorOrderListsSixteenEntriesWithTheLastTwoShared)
{
    // Fifteen names among the things the reader has to skip or trim: a comment, an empty line,
    // blanks around a name and an ".xml" ending.
    const std::string fifteen = "# table order\narrow\nwait.xml\n\n c \nd\ne\nf\ng\nh\ni\nj\nk\nl\nm\nn\nshared\n";
    Write("a/order.txt", fifteen);
    const std::vector<std::string> names = ReadCursorOrder((folder / "a").string());
    ASSERT_EQ(names.size(), 16u);
    EXPECT_EQ(names[1], "wait");
    EXPECT_EQ(names[2], "c");
    // The fifteenth name serves entries 14 and 15.
    EXPECT_EQ(names[15], "shared");
    // Writing the shared name out twice is the other accepted form and must give the same sixteen
    // entries.
    Write("b/order.txt", fifteen + "shared\n");
    EXPECT_EQ(ReadCursorOrder((folder / "b").string()), names);
    // "c" has sixteen names whose last two differ, "d" has a single name and "e" has seventeen.
    const struct {
        const char* dir;
        std::string text;
    } bad[] = {{"c", fifteen + "other\n"}, {"d", "arrow\n"}, {"e", fifteen + "x\ny\n"}, {"f", "../x\n" + fifteen}};
    for (const auto& c : bad) {
        Write(std::string(c.dir) + "/order.txt", c.text);
        EXPECT_THROW(ReadCursorOrder((folder / c.dir).string()), YException) << c.dir;
    }
    // A folder without an order.txt is an error too, not an empty list.
    EXPECT_THROW(ReadCursorOrder((folder / "missing").string()), YException);
}

}  // namespace
