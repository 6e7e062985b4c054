// The attachment slots and the base's teardown, through the two raster kinds.

#include "graphics/bitmaps/YAlphaMask.h"
#include "graphics/bitmaps/YBitmap.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// An owned object that counts its deletions into a shared log.
struct Tracked : YOwnedObject {
    std::vector<int>* log;
    int id;
    Tracked(std::vector<int>* l, int i) : log(l), id(i) {}
    ~Tracked() override { log->push_back(id); }
};

void Put(YBitmapBase& image, int slot, uint32_t tag, int32_t kind, YOwnedObject* object, bool owned)
{
    image.attachments[slot] = HashSetSlot{tag, kind, object, uint8_t(owned ? 1 : 0)};
}

}  // namespace

TEST(YBitmapBaseTest, NewRastersAreEmptyWithFreeSlots)
{
    YBitmap bitmap;
    YAlphaMask mask;
    for (const YBitmapBase* image :
         {static_cast<const YBitmapBase*>(&bitmap), static_cast<const YBitmapBase*>(&mask)}) {
        EXPECT_EQ(image->width, 0);
        EXPECT_EQ(image->height, 0);
        EXPECT_EQ(image->clip, (YRect{0, 0, -1, -1}));
        EXPECT_EQ(image->flags, BitmapFlagScalable);
        EXPECT_EQ(image->density, 1);
        EXPECT_EQ(image->texture, nullptr);
        for (const HashSetSlot& slot : image->attachments) {
            EXPECT_EQ(slot.key, HashSetFreeKey);
            EXPECT_EQ(slot.kind, 0);
            EXPECT_EQ(slot.pointer, nullptr);
            EXPECT_EQ(slot.owned, 0);
        }
    }
}

// Owned objects go exactly once, in the order of the three steps: tagged slots first to last,
// the texture, then the untagged slots from the last to the first. Objects a slot does not own
// stay alive; a kind-2 slot with no object deletes nothing. (A bitmap's Clear deletes its
// texture before the base's steps run.)
TEST(YBitmapBaseTest, TeardownReleasesEachOwnedObjectOnceInOrder)
{
    std::vector<int> log;
    Tracked notOwned(&log, 98);
    Tracked value(&log, 99);
    for (bool asBitmap : {false, true}) {
        log.clear();
        YBitmapBase* raster = asBitmap ? new YBitmap(4, 4) : new YBitmapBase();
        YBitmapBase& bitmap = *raster;
        Put(bitmap, 1, 7, AttachmentObjectKind, new Tracked(&log, 1), true);
        Put(bitmap, 2, HashSetFreeKey, AttachmentObjectKind, new Tracked(&log, 2), true);  // untagged
        Put(bitmap, 3, 9, AttachmentObjectKind, &notOwned, false);
        Put(bitmap, 4, 11, AttachmentObjectKind, nullptr, true);
        Put(bitmap, 5, HashSetFreeKey, AttachmentObjectKind, new Tracked(&log, 5), true);
        Put(bitmap, 6, 12, 1, &value, true);  // kind 1 holds a value, never an owned object
        bitmap.texture = new Tracked(&log, 100);
        delete raster;
        EXPECT_EQ(log, asBitmap ? (std::vector<int>{100, 1, 5, 2}) : (std::vector<int>{1, 100, 5, 2}));
    }
    EXPECT_TRUE(notOwned.id == 98 && value.id == 99);
}

TEST(YBitmapBaseTest, TeardownOfAnUntouchedRasterDeletesNothing)
{
    std::vector<int> log;
    {
        YAlphaMask mask;
    }
    {
        YBitmap bitmap(2, 2);
    }
    EXPECT_TRUE(log.empty());
}
