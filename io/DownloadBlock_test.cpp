#include "io/DownloadBlock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

TEST(HttpBlocks, KeptBlockStorageIsBoundedAndOfOneSize)
{
    // A size no download uses: handing such blocks back drops what other tests left kept.
    constexpr int64_t Odd = 12347;
    for (int i = 0; i < DownloadBlock::MaxSpares + 2; ++i) {
        DownloadBlock block;
        block.Reserve(Odd);
        block.Append("x", 1);
        block.GiveSpare();
        EXPECT_EQ(block.Data(), nullptr);
        EXPECT_EQ(block.Size(), 0);
    }
    int taken = 0;
    std::vector<DownloadBlock> blocks(DownloadBlock::MaxSpares + 2);
    for (DownloadBlock& block : blocks) {
        EXPECT_FALSE(block.TakeSpare(Odd + 1));
        if (block.TakeSpare(Odd)) {
            ++taken;
            EXPECT_NE(block.Data(), nullptr);
            EXPECT_EQ(block.Size(), 0);
            // The kept storage is the full capacity: filling it does not move it.
            const uint8_t* before = block.Data();
            block.Append(std::string(static_cast<size_t>(Odd), 'y').data(), Odd);
            EXPECT_EQ(block.Data(), before);
        }
    }
    EXPECT_EQ(taken, DownloadBlock::MaxSpares);
    // A block with storage of its own takes nothing.
    DownloadBlock owned;
    owned.Reserve(10);
    EXPECT_FALSE(owned.TakeSpare(Odd));
}
