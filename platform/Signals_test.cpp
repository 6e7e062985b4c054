#include "platform/Signals.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <signal.h>
#include <unistd.h>

namespace {

// A write to a pipe without a reader must fail with EPIPE instead of killing the process.
TEST(SignalsTest, WriteToClosedPipeFailsWithEpipe)
{
    platform::IgnoreSigpipe();
    platform::IgnoreSigpipe();  // idempotent

    struct sigaction current = {};
    ASSERT_EQ(sigaction(SIGPIPE, nullptr, &current), 0);
    EXPECT_EQ(current.sa_handler, SIG_IGN);

    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    close(fds[0]);
    errno = 0;
    EXPECT_EQ(write(fds[1], "x", 1), -1);
    EXPECT_EQ(errno, EPIPE);
    close(fds[1]);
}

}  // namespace
