#include "platform/Threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <pthread.h>
#include <sys/resource.h>

namespace {

struct Probe {
    std::atomic<bool> ran{false};
    size_t stackBytes = 0;
    int32_t result = 0;
};

int32_t ProbeEntry(void* context)
{
    Probe* p = static_cast<Probe*>(context);
    p->ran = true;
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
        pthread_attr_getstacksize(&attr, &p->stackBytes);
        pthread_attr_destroy(&attr);
    }
    return p->result;
}

}  // namespace

TEST(PlatformThreadsTest, ThreadWaitsAtItsGateUntilOpened)
{
    Probe probe;
    probe.result = 42;
    int error = -1;
    platform::SystemThread* t = platform::SystemThread::Create(&ProbeEntry, &probe, &error);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(error, 0);
    EXPECT_NE(t->GetThreadId(), 0u);
    EXPECT_FALSE(t->IsGateOpen());
    int32_t code = 0;
    EXPECT_FALSE(t->Join(0, &code));  // blocked at the gate: cannot have ended
    EXPECT_FALSE(probe.ran.load());
    t->OpenGate();
    EXPECT_TRUE(t->Join(-1, &code));
    EXPECT_EQ(code, 42);
    EXPECT_TRUE(probe.ran.load());
    EXPECT_GE(probe.stackBytes, platform::kThreadStackBytes);
    EXPECT_TRUE(t->Join(0, &code));  // joining again reports the same end
    delete t;
}

TEST(PlatformThreadsTest, DestroyingAnUnopenedThreadLetsItFinish)
{
    Probe probe;
    platform::SystemThread* t = platform::SystemThread::Create(&ProbeEntry, &probe, nullptr);
    ASSERT_NE(t, nullptr);
    delete t;
    EXPECT_TRUE(probe.ran.load());
}

TEST(PlatformThreadsTest, NiceValuesOfThePriorityLevels)
{
    const int expected[7] = {19, 10, 5, 0, -5, -10, -20};
    for (int level = 0; level < 7; ++level)
        EXPECT_EQ(platform::NiceForPriorityLevel(level), expected[level]);
    EXPECT_EQ(platform::NiceForPriorityLevel(-1), -1000);
    EXPECT_EQ(platform::NiceForPriorityLevel(7), -1000);

    Probe probe;
    platform::SystemThread* t = platform::SystemThread::Create(&ProbeEntry, &probe, nullptr);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->SetNice(10), 0);
    EXPECT_EQ(getpriority(PRIO_PROCESS, static_cast<id_t>(t->GetThreadId())), 10);
    EXPECT_EQ(t->SetNice(-20), 0);  // refused without privilege: ignored
    EXPECT_EQ(t->SetNice(25), EINVAL);
    EXPECT_EQ(t->SetAffinity({}), 0);
    t->OpenGate();
    EXPECT_TRUE(t->Join(-1, nullptr));
    delete t;
}

TEST(PlatformThreadsTest, CountingSemaphoreRange)
{
    platform::CountingSemaphore s;
    EXPECT_FALSE(s.Wait(false));
    EXPECT_TRUE(s.Post());
    EXPECT_EQ(s.Value(), 1);
    EXPECT_TRUE(s.Wait(false));
    EXPECT_FALSE(s.Wait(false));

    platform::CountingSemaphore full(platform::CountingSemaphore::kMaximum);
    EXPECT_FALSE(full.Post());
    EXPECT_EQ(full.Value(), 65535);

    platform::CountingSemaphore handoff;
    std::thread waiter([&] { EXPECT_TRUE(handoff.Wait(true)); });
    EXPECT_TRUE(handoff.Post());
    waiter.join();
}

TEST(PlatformThreadsTest, FirstThreadIsTheProcess)
{
    EXPECT_TRUE(platform::IsProcessFirstThread());
    bool other = true;
    std::thread t([&] { other = platform::IsProcessFirstThread(); });
    t.join();
    EXPECT_FALSE(other);
}
