/*
 * Checks the address arithmetic of the guarded array first, then that stray accesses really fault.
 * The first test compares the start or end of each placement with the page size; the second makes
 * its accesses in death tests, whose child process takes the fault.
 */
#include "testsupport/GuardedArray.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <unistd.h>

namespace {

using testsupport::GuardedArray;
using testsupport::Placement;

uintptr_t Address(const void* p)
{
    return reinterpret_cast<uintptr_t>(p);
}

TEST(GuardedArray, PlacesTheArrayAgainstItsGuardPage)
{
    const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    // With 4096-byte pages, 1024 floats are exactly one page and 1025 are one element more; 0
    // checks the placement of an empty array.
    for (size_t count : {size_t{0}, size_t{1}, size_t{7}, size_t{1024}, size_t{1025}, size_t{5000}}) {
        GuardedArray<float> back(count, Placement::Back);
        EXPECT_EQ(Address(back.data() + count) % page, 0u) << count;
        GuardedArray<double> front(count, Placement::Front);
        EXPECT_EQ(Address(front.data()) % page, 0u) << count;
        GuardedArray<float> shifted(count, Placement::FrontPlusOne);
        EXPECT_EQ(Address(shifted.data()) % page, sizeof(float)) << count;
        for (size_t i = 0; i < count; ++i) {
            back[i] = static_cast<float>(i);
            front[i] = static_cast<double>(i);
            shifted[i] = static_cast<float>(i);
        }
        EXPECT_EQ(back.ToVector().size(), count);
    }
    GuardedArray<int> copied(std::vector<int>{4, 5, 6}, Placement::Back);
    EXPECT_EQ(copied.ToVector(), (std::vector<int>{4, 5, 6}));
}

TEST(GuardedArrayDeathTest, AnAccessPastTheArrayFaults)
{
    GuardedArray<float> back(3, Placement::Back);
    GuardedArray<float> front(3, Placement::Front);
    // volatile keeps the compiler from dropping the reads below, whose values nobody uses.
    volatile float* after = back.data() + 3;
    volatile float* before = front.data() - 1;
    volatile float* guard = front.Inaccessible();
    EXPECT_DEATH(*after = 1.0f, "");
    EXPECT_DEATH((void)*before, "");
    EXPECT_DEATH((void)*guard, "");
}

}  // namespace
