#include "gui/WindowSystemHost.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(ClickGuardTest, DropsUntilItsTimeEndsThenClearsItselfAcrossTheClockWrap)
{
    const struct {
        uint32_t hideTime;
        uint32_t duration;
    } cases[] = {{1000, 100}, {0xFFFFFFC0u, 100}, {0xFFFFFFFFu, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hideTime);
        ClickGuard guard;
        EXPECT_FALSE(guard.Drops(c.hideTime));  // not armed
        guard.Arm(c.hideTime, c.duration);
        EXPECT_TRUE(guard.set);
        EXPECT_TRUE(guard.Drops(c.hideTime));
        EXPECT_TRUE(guard.Drops(c.hideTime + c.duration - 1));
        EXPECT_TRUE(guard.set);
        EXPECT_FALSE(guard.Drops(c.hideTime + c.duration));  // the first click after it ends it
        EXPECT_FALSE(guard.set);
        EXPECT_EQ(guard.endTime, 0u);
        EXPECT_FALSE(guard.Drops(c.hideTime));  // cleared: even an earlier time is not dropped
    }
}

}  // namespace
