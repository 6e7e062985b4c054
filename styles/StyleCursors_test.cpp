/*
 * Checks a cursor record through its public Get: one test reads back the fields filled from a good
 * entry, the other feeds entries that can't be decoded. Images are built in memory as compressed
 * TGA data, so no built-in cursor table is needed.
 */
#include "styles/StyleCursors.h"
#include "styles/TexturedStyleTestHelpers.h"

#include "core/YFileStream.h"
#include "graphics/bitmaps/YBitmap.h"
#include "io/BindCompressionStreams.h"
#include "io/YZlibStream.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A zlib-compressed 32-bit top-down TGA of one colour.
std::string CursorImage(int w, int h, uint32_t color)
{
    return styletest::Deflated(styletest::SolidTga(w, h, color));
}

EmbeddedCursor Entry(const std::string& bytes, int32_t x, int32_t y)
{
    // The entry points into the string's own buffer, so the string must outlive the Get call. A
    // temporary passed inside the call's arguments lives until the full expression ends, which is
    // long enough.
    return EmbeddedCursor{x, y, EmbeddedImage{uint32_t(bytes.size()), reinterpret_cast<const uint8_t*>(bytes.data())}};
}

TEST(StyleCursorsTest, AFullRecordFromItsTableEntry)
{
    const std::string image = CursorImage(48, 48, 0xC0112233u);
    StyleCursorRecord record;
    StyleCursor* cursor = record.Get(9, Entry(image, 35, 0x10021));
    ASSERT_NE(cursor->bitmap, nullptr);
    EXPECT_EQ(cursor->bitmap->width, 48);
    EXPECT_EQ(cursor->bitmap->Row(35)[35], 0xC0112233u);
    EXPECT_EQ(cursor->hotSpotX, 35);
    EXPECT_EQ(cursor->hotSpotY, 0x21) << "only the low 16 bits";
    EXPECT_EQ(cursor->alphaThreshold, 50);
    const HashSetSlot* slot = cursor->cells.Find(CursorIndexTag);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->kind, 1);
    EXPECT_EQ(reinterpret_cast<intptr_t>(slot->pointer), 9);
    EXPECT_EQ(slot->owned, 0);
    // Decoded once: a later request keeps the image, whatever the entry.
    YBitmap* first = cursor->bitmap;
    EXPECT_EQ(record.Get(9, Entry(std::string("junk"), 0, 0))->bitmap, first);
}

TEST(StyleCursorsTest, AnImageThatDoesNotDecodeLeavesTheRecordWithout)
{
    const std::string image = CursorImage(4, 4, 0xFFFFFFFFu);
    const std::string cut = image.substr(0, image.size() / 2);
    // Three ways to fail: no bytes, bytes that are no zlib stream, and a stream cut in half.
    for (const std::string& bad : {std::string(), std::string("junk"), cut}) {
        // A new record for each case, since an image kept from the previous round would be
        // returned without decoding.
        StyleCursorRecord record;
        EXPECT_EQ(record.Get(1, Entry(bad, 1, 1))->bitmap, nullptr);
        EXPECT_FALSE(record.HasImage());
        // A later good entry still decodes.
        EXPECT_NE(record.Get(1, Entry(image, 1, 1))->bitmap, nullptr);
    }
}

}  // namespace
