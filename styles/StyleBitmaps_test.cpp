/*
 * Builds small packages and icon entries in memory, reads them through the three image functions
 * and checks size, pixels and the scalable mark. The package tests fill a library with MakePackage
 * first and then read by id; the icon test hands over its bytes directly.
 */
#include "styles/StyleBitmaps.h"
#include "styles/TexturedStyleTestHelpers.h"

#include "core/YException.h"
#include "core/YFileStream.h"
#include "graphics/bitmaps/YAlphaMask.h"
#include "graphics/bitmaps/YBitmap.h"
#include "io/BindCompressionStreams.h"
#include "io/YMemoryResourceLibrary.h"
#include "io/YZlibStream.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// A package holding the resources as stored entries.
void MakePackage(YMemoryResourceLibrary& package, const std::vector<std::pair<const char*, std::string>>& resources)
{
    // The resource list and the joined bytes are both complete before BuildEntries runs at the
    // end.
    std::string data;
    YElement* list = package.GetOrAddSubItem(YString("resources"));
    for (const auto& [id, bytes] : resources) {
        YElement* resource = list->AddChild(YString("resource"));
        resource->SetAttribute("id", YString::FromLatin1(id));
        // The offset is the length of the data before this resource is appended: after a first one
        // of 100 bytes, the second starts at 100.
        resource->SetAttribute("offset", int32_t(data.size()));
        resource->SetAttribute("size", int32_t(bytes.size()));
        data += bytes;
    }
    package.SetData(data.data(), int64_t(data.size()));
    package.BuildEntries();
}

TEST(StyleBitmapsTest, BitmapsResampleOnlyOutsideOneToOneAndAHalf)
{
    YMemoryResourceLibrary package;
    MakePackage(package, {{"bitmapyes", styletest::SolidTga(8, 4, 0xFF102030u)}, {"junk", "neither TGA nor JPEG"}});
    // 1.4999 and 1.5 sit on either side of the upper limit: the first keeps 8 x 4, the second
    // gives 12 x 6. The last row shows that a cleared flag wins over the scale.
    const struct {
        double scale;
        bool flag;
        int32_t w, h;
    } cases[] = {{1.0, true, 8, 4}, {1.25, true, 8, 4}, {1.4999, true, 8, 4}, {1.5, true, 12, 6},
                 {0.5, true, 4, 2}, {2.0, true, 16, 8}, {2.0, false, 8, 4}};
    for (const auto& c : cases) {
        YBitmap bitmap;
        // The id differs in case from the stored "bitmapyes", so this also needs a lookup that
        // ignores case.
        ReadStyleBitmap(package, bitmap, YString("BitmapYes"), c.flag, c.scale);
        EXPECT_EQ(bitmap.width, c.w) << c.scale;
        EXPECT_EQ(bitmap.height, c.h) << c.scale;
        EXPECT_FALSE(bitmap.IsScalable());
        EXPECT_EQ(bitmap.Row(0)[0], 0xFF102030u);
    }
    YBitmap missing;
    ReadStyleBitmap(package, missing, YString("bitmapno"), true, 2.0);
    EXPECT_EQ(missing.width, 2);  // 1 x 1 transparent, then scaled
    EXPECT_EQ(missing.Row(0)[0], 0u);

    YBitmap junk;
    // Both readers refuse these bytes. The message must name JPEG, because the failure of the
    // second reader is the one that passes on.
    try {
        ReadStyleBitmap(package, junk, YString("junk"), true, 1.0);
        FAIL() << "not an image";
    } catch (const YException& e) {
        EXPECT_NE(e.message.ToUTF8StdString().find("JPEG"), std::string::npos) << e.message.ToUTF8StdString();
    }
}

TEST(StyleBitmapsTest, AHugeResizeIsRefusedNotAllocated)
{
    YMemoryResourceLibrary package;
    MakePackage(package,
                {{"bitmapyes", styletest::SolidTga(8, 4, 0xFF102030u)}, {"icon", styletest::MaskStream(4, 4, 200)}});
    YBitmap bitmap;
    // A width of 8 at this scale would be 8e12 pixels, far more than an int32_t holds.
    EXPECT_THROW(ReadStyleBitmap(package, bitmap, YString("bitmapyes"), true, 1e12), YException);
    YAlphaMask mask;
    EXPECT_THROW(ReadStyleMask(package, mask, YString("icon"), true, 1e12), YException);
}

TEST(StyleBitmapsTest, MasksAlwaysResampleWhenAsked)
{
    YMemoryResourceLibrary package;
    MakePackage(package, {{"icon", styletest::MaskStream(4, 4, 200)}});
    // 1.25 tells masks from bitmaps: 4 x 1.25 is 5, so the mask is resampled where a bitmap would
    // keep its size.
    const struct {
        double scale;
        bool flag;
        int32_t side;
    } cases[] = {{1.0, true, 4}, {1.25, true, 5}, {1.25, false, 4}, {0.5, true, 2}};
    for (const auto& c : cases) {
        YAlphaMask mask;
        ReadStyleMask(package, mask, YString("ICON"), c.flag, c.scale);
        EXPECT_EQ(mask.width, c.side) << c.scale;
        EXPECT_EQ(mask.height, c.side) << c.scale;
        EXPECT_FALSE(mask.IsScalable());
    }
    YAlphaMask missing;
    // Sized beforehand, so that the absent resource has to empty the mask and not merely leave it
    // alone.
    missing.SetSize(3, 3);
    ReadStyleMask(package, missing, YString("absent"), true, 2.0);
    EXPECT_FALSE(missing.HasPixels());
}

TEST(StyleBitmapsTest, IconsDecodeFromTheirTableOrStayEmpty)
{
    const std::string good = styletest::Deflated(styletest::MaskStream(16, 16, 255));
    const std::string plain = styletest::MaskStream(16, 16, 255);
    const std::string truncated = good.substr(0, good.size() / 2);
    // The temporary string of the "empty" row lives as long as the array, since a reference member
    // bound in a braced initializer extends its lifetime.
    const struct {
        const char* title;
        const std::string& bytes;
        int32_t size;
        bool pixels;
    } cases[] = {
        {"small", good, 13, true},           {"large", good, 20, true},           {"not compressed", plain, 13, true},
        {"truncated", truncated, 13, false}, {"empty", std::string(), 13, false},
    };
    for (const auto& c : cases) {
        const EmbeddedImage entry{uint32_t(c.bytes.size()), reinterpret_cast<const uint8_t*>(c.bytes.data())};
        YAlphaMask mask;
        DecodeStdIcon(entry, c.size, mask);
        EXPECT_EQ(mask.HasPixels(), c.pixels) << c.title;
        // Size and mark are checked only for icons that decode, as a failed one skips the
        // resampling.
        if (c.pixels) {
            EXPECT_EQ(mask.width, c.size) << c.title;
            // Every source pixel is 255, so the centre must stay 255 at either size.
            EXPECT_EQ(mask.At(c.size / 2, c.size / 2), 255) << c.title;
            EXPECT_FALSE(mask.IsScalable());
        }
    }
}

}  // namespace
