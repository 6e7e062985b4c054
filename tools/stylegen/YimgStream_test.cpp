// The YIMG writer's images read back through the framework's own YIMG reader, pixel for pixel.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "graphics/bitmaps/YBitmap.h"
#include "graphics/images/YimgImage.h"
#include "io/BindCompressionStreams.h"
#include "tools/stylegen/ImageStreams.h"

using namespace stylegen;

// Each image is written by YimgStream, its header bytes are checked directly, and then the same
// bytes go through the reader, so a mistake shared by header and pixels cannot hide.
TEST(YimgStream, TypeZeroReadsBackPixelForPixel)
{
    BindCompressionStreams();
    // The 3 x 2 image is not square, so a swap of width and height would show; 1 x 1 is the
    // smallest case.
    for (auto [width, height] : {std::pair{3, 2}, std::pair{1, 1}, std::pair{32, 32}}) {
        RgbaImage image;
        image.width = width;
        image.height = height;
        for (int32_t i = 0; i < width * height; ++i) {
            for (uint8_t channel :
                 {uint8_t(i * 7), uint8_t(255 - i), uint8_t(i * 13 + 1), uint8_t(i % 3 == 0 ? 0 : 200)})
                image.pixels.push_back(channel);
        }
        const std::string stream = YimgStream(image);
        // 36 bytes are the four of the signature, four each for width and height, and the 24
        // checked below. The assertion stops the test before a shorter stream is indexed.
        ASSERT_GE(stream.size(), 36u);
        EXPECT_EQ(stream.substr(0, 4), "YIMG");
        EXPECT_EQ(uint8_t(stream[4]), width);
        EXPECT_EQ(uint8_t(stream[8]), height);
        EXPECT_EQ(stream.substr(12, 24), std::string(24, '\0'));  // no bands, type 0, reserved
        YBitmap bitmap;
        LoadYIMGFromMemory(bitmap, stream.data(), uint32_t(stream.size()));
        ASSERT_EQ(bitmap.width, width);
        ASSERT_EQ(bitmap.height, height);
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) {
                const uint8_t* p = &image.pixels[size_t(y * width + x) * 4];
                // The writer takes bytes in the order R, G, B, A, while the bitmap packs alpha on
                // top: pixel 1 is 7, 254, 14, 200 and is expected as 0xC807FE0E.
                const uint32_t expected = uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
                EXPECT_EQ(uint32_t(bitmap.At(x, y)), expected) << x << "," << y;
            }
        }
    }
}
