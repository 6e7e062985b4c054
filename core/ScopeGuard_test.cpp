/*
 * Lets the clean-ups append one character apiece to a string declared outside the guarded scopes,
 * so that the string, compared after a scope has ended, shows which clean-ups ran and in what
 * order.
 */
#include "core/ScopeGuard.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

TEST(ScopeGuard, RunsOnceOnEveryWayOutInReverseOrderUnlessDismissed)
{
    std::string log;
    {
        ScopeGuard first([&] { log += "1"; });
        ScopeGuard second([&] { log += "2"; });
    }
    EXPECT_EQ(log, "21") << "a normal end, the later guard first";

    log.clear();
    EXPECT_THROW(
        {
            ScopeGuard guard([&] { log += "x"; });
            throw std::runtime_error("failed");
        },
        std::runtime_error);
    EXPECT_EQ(log, "x") << "an exception runs the clean-up and goes on";

    log.clear();
    {
        ScopeGuard kept([&] { log += "k"; });
        // Destroyed before kept, yet its letter must be missing.
        ScopeGuard dismissed([&] { log += "d"; });
        dismissed.Dismiss();
    }
    EXPECT_EQ(log, "k");
}

}  // namespace
