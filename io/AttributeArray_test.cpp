/*
 * Follows the pool's live count through growth, clearing, detaching and destruction of one array,
 * to show who owns the nodes at each step.
 */
#include "io/AttributeArray.h"

#include <gtest/gtest.h>

TEST(HttpHeaders, AttributeArrayGrowsByPowersOfTwoAndReturnsNodes)
{
    // The pool is shared by the process, so all later counts are taken relative to this one.
    int64_t live = AttributeNodePool::GetLiveCount();
    {
        AttributeArray array;
        int32_t capacities[9] = {};
        for (int32_t i = 0; i < 9; ++i) {
            array.Add(YString("n"), YVariant(static_cast<int32_t>(i)));
            capacities[i] = array.GetCapacity();
        }
        // Storage grows only when full: the third node raises 2 to 4, the fifth 4 to 8 and the
        // ninth 8 to 16.
        const int32_t expected[9] = {1, 2, 4, 4, 8, 8, 8, 8, 16};
        for (int32_t i = 0; i < 9; ++i)
            EXPECT_EQ(capacities[i], expected[i]) << i;
        EXPECT_EQ(AttributeNodePool::GetLiveCount(), live + 9);
        array.Clear({.freeStorage = false});
        EXPECT_EQ(array.GetCount(), 0);
        EXPECT_EQ(array.GetCapacity(), 16);
        EXPECT_EQ(AttributeNodePool::GetLiveCount(), live);
        array.Add(YString("a"), YVariant(YString("b")));
        array.Add(YString("c"), YVariant(YString("d")));
        // Detaching leaves the nodes to whoever holds them.
        AttributeNode* kept = array.GetNode(1);
        array.Clear({.keepObjects = true});
        EXPECT_EQ(array.GetCapacity(), 0);
        // Both detached nodes still count as live; deleting the kept one leaves one more than at
        // the start.
        EXPECT_EQ(AttributeNodePool::GetLiveCount(), live + 2);
        AttributeNode::Delete(kept);
        array.Add(YString("e"), YVariant(YString("f")));
    }
    // The destructor returned the last node; the detached "a" node went with nobody.
    EXPECT_EQ(AttributeNodePool::GetLiveCount(), live + 1);
}
