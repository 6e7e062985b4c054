#include "core/CarvedStorage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/YShortString.h"
#include "core/YString.h"

namespace {

// n characters 'a', 'b', ... written into the string's reserved storage.
void Fill(YShortString& s, int32_t n)
{
    s.Reserve(n);
    char16_t* p = s.GetWritableChars();
    for (int32_t i = 0; i < n; ++i)
        p[i] = static_cast<char16_t>(u'a' + i % 26);
    s.SetLength(n);
}

std::u16string Expected(int32_t n)
{
    std::u16string t;
    for (int32_t i = 0; i < n; ++i)
        t.push_back(static_cast<char16_t>(u'a' + i % 26));
    return t;
}

TEST(CarvedStorageTest, ABlockCarvedForNCharactersHoldsThemAndGrowsIntoAnOrdinaryOne)
{
    struct Case {
        int32_t n;
        bool carved;  // the largest carved block is 4096 bytes: 2042 characters
    };
    const Case cases[] = {{24, true}, {25, true},  {26, true},   {29, true},   {30, true},    {59, true},
                          {60, true}, {300, true}, {1018, true}, {2042, true}, {2043, false}, {5000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        YShortString s;
        {
            CarvingScope carving;
            Fill(s, c.n);
        }
        const int32_t capacity = s.GetBlockCapacity();
        EXPECT_EQ((capacity & 1) != 0, c.carved);
        EXPECT_GE(YStringBlock::CharsFor(capacity), c.n);
        if (c.carved) {
            // Fitted: the zero and the header in at most 16 bytes more than the characters.
            EXPECT_LE(capacity + 1, 2 * c.n + 12 + 15);
        }
        EXPECT_EQ(YString(s).ToU16String(), Expected(c.n));

        // Outside the scope, a copy shares the carved block; appending to either makes its text
        // its own again, in an ordinary block, with the characters it had: copied while the
        // block is shared, moved when the text holds it alone.
        YShortString shared(s);
        EXPECT_EQ(shared.GetRefCount(), 2);
        const std::u16string more(40, u'z');
        s.Append(YString(more));
        EXPECT_EQ(s.GetBlockCapacity() & 1, 0);
        EXPECT_EQ(YString(s).ToU16String(), Expected(c.n) + more);
        YShortString grown(std::move(shared));
        EXPECT_EQ(grown.GetRefCount(), 1);
        grown.Append(YString(more));
        EXPECT_EQ(grown.GetBlockCapacity() & 1, 0);
        EXPECT_EQ(YString(grown).ToU16String(), Expected(c.n) + more);
    }
}

TEST(CarvedStorageTest, ChunksGoBackWhenTheirLastPieceDoesWhoeverHoldsIt)
{
    CarvingScope warm;
    carving::GiveBack(carving::CarveSlot(64), 64);
    const int64_t base = carving::GetLiveChunkCount();
    // Enough slots for several chunks, given back in another order than they were carved.
    std::vector<void*> slots;
    for (int i = 0; i < 4000; ++i)
        slots.push_back(carving::CarveSlot(160));
    for (void* slot : slots)
        EXPECT_TRUE(carving::IsCarvedSlot(slot));
    EXPECT_GE(carving::GetLiveChunkCount(), base + 8);
    for (size_t i = 1; i < slots.size(); i += 2)
        carving::GiveBack(slots[i], 160);
    // Every chunk still holds a piece.
    EXPECT_GE(carving::GetLiveChunkCount(), base + 8);
    for (size_t i = 0; i < slots.size(); i += 2)
        carving::GiveBack(slots[i], 160);
    // The chunk carved from now stays (base counted the one before it).
    EXPECT_LE(carving::GetLiveChunkCount(), base + 1);
}

}  // namespace
