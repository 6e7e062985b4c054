#include "styles/default/BuiltInStyle.h"

#include "core/KeywordSwitch.h"
#include "graphics/bitmaps/YAlphaMask.h"
#include "graphics/bitmaps/YBitmap.h"
#include "io/BindCompressionStreams.h"
#include "styles/StyleResourceSet.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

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

TEST(BuiltInStyleTest, EveryCursorDecodesOpaqueAtItsHotSpot)
{
    BindCompressionStreams();
    for (int32_t i = 0; i < StyleCursorCount; ++i) {
        StyleCursorRecord record;
        const StyleCursor* cursor = record.Get(i, BuiltInCursors[i]);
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

}  // namespace
