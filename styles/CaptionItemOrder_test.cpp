/*
 * Sorts short tables of keys and two long generated lists through pointers. Each item's id is its
 * index before the sort, so the ids in sorted order show stability too.
 */
#include "styles/CaptionItemOrder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Item {
    uint8_t orderKey;  // stored unsigned, compared as a signed key
    int32_t id;
};

std::vector<int32_t> SortedIds(std::vector<Item>& items)
{
    // Only the pointers are reordered. The items stay put, so a returned id still indexes the
    // caller's vector.
    std::vector<Item*> pointers;
    for (Item& item : items)
        pointers.push_back(&item);
    SortByOrderKey(pointers.data(), int32_t(pointers.size()));
    std::vector<int32_t> ids;
    for (Item* item : pointers)
        ids.push_back(item->id);
    return ids;
}

TEST(CaptionItemOrderTest, SignedKeysSortStably)
{
    // In the last row 255 is -1 as a signed key, so id 6 leads; the equal 1s follow as 3, 4.
    const struct {
        std::vector<uint8_t> keys;
        std::vector<int32_t> order;
    } cases[] = {
        {{0, uint8_t(-100), 0, 5}, {1, 0, 2, 3}},
        {{156, 0, 5}, {0, 1, 2}},  // 156 is -100
        {{5}, {0}},
        {{}, {}},
        {{3, 3, 3, 1, 1, 2, 255}, {6, 3, 4, 5, 0, 1, 2}},
    };
    for (const auto& c : cases) {
        std::vector<Item> items;
        for (size_t i = 0; i < c.keys.size(); ++i)
            items.push_back(Item{c.keys[i], int32_t(i)});
        EXPECT_EQ(SortedIds(items), c.order);
    }
}

TEST(CaptionItemOrderTest, ListsBeyondTheStackScratchSortTheSameWay)
{
    // 25599 items still use the stack scratch, 25603 take the heap one.
    for (int32_t n : {CaptionSortStackItems - 1, CaptionSortStackItems + 3}) {
        std::vector<Item> items;
        for (int32_t i = 0; i < n; ++i)
            items.push_back(Item{uint8_t((i * 37) % 7), i});
        const std::vector<int32_t> ids = SortedIds(items);
        ASSERT_EQ(int32_t(ids.size()), n);
        for (int32_t i = 1; i < n; ++i) {
            const Item& a = items[size_t(ids[size_t(i - 1)])];
            const Item& b = items[size_t(ids[size_t(i)])];
            ASSERT_TRUE(int8_t(a.orderKey) < int8_t(b.orderKey) || (a.orderKey == b.orderKey && a.id < b.id)) << i;
        }
    }
}

}  // namespace
