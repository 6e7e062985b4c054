/*
 * Exercises YThread on real system threads, from creation through start, stop request and reaping
 * to destruction. ProbeThread and FinishedLog record what happened on the new thread, and
 * AwaitResult lets a test see a run's result. The order is Start, then AwaitResult, then Wait,
 * because Wait replaces the exit code with ThreadNotRunning. Atomics and latches fix the
 * interleaving where a check depends on it.
 */
#include "core/YThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <stdexcept>
#include <thread>

#include <sched.h>
#include <sys/resource.h>

#include "core/YException.h"
#include "platform/Threads.h"

namespace {

// Returns once the thread's run has ended (its exit code is no longer ThreadRunning).
void AwaitResult(const YThread& t)
{
    // Use only after Start, which stores ThreadRunning before it returns. ThreadProc stores the
    // result last, so OnFinished and the Finished post are done when this loop ends. It would spin
    // forever after a foreign exception or a stop that came before the run began, since both leave
    // ThreadRunning in place.
    while (t.GetExitCode() == ThreadRunning)
        platform::YieldProcessor();
}

class ProbeThread : public YThread {
public:
    // Joins while the members that Run writes still exist. The base destructor's own StopAndWait
    // then finds no handle and returns.
    ~ProbeThread() override { StopAndWait(); }
    int32_t Run() override
    {
        ran = true;
        ranOn = platform::CurrentThreadId();
        errno = 0;
        // On Linux the nice value belongs to each thread, so the thread's id is passed, not the
        // process's.
        nice = getpriority(PRIO_PROCESS, static_cast<id_t>(ranOn.load()));
        if (behaviour == 1)
            throw YException("run failed");
        if (behaviour == 2)
            throw std::runtime_error("foreign");
        return result;
    }
    void OnFinished() override { finishedHook = true; }

    // 0 returns result, 1 throws a YException, 2 throws a foreign exception.
    int behaviour = 0;
    int32_t result = 7;
    std::atomic<bool> ran{false};
    std::atomic<bool> finishedHook{false};
    std::atomic<uint64_t> ranOn{0};
    // Starts outside the nice range -20..19, so an unset value cannot pass for a reading.
    std::atomic<int> nice{-100};
};

// The fields are plain because the accesses are ordered: OnStarted writes on the new thread before
// the exit code is stored, and OnFinished runs inside Drain on the test's thread.
struct FinishedLog : YEventReceiver {
    int finished = 0;
    int started = 0;
    uint64_t startedOn = 0;
    void OnFinished(YThreadEventArgs&) { ++finished; }
    void OnStarted(YThreadEventArgs&)
    {
        ++started;
        startedOn = platform::CurrentThreadId();
    }
};

}  // namespace

TEST(YThreadTest, FreshThreadIsNotRunningAndWaitReturnsAtOnce)
{
    YThread t;
    EXPECT_EQ(t.GetExitCode(), ThreadNotRunning);
    EXPECT_TRUE(t.Wait(0));
    EXPECT_TRUE(t.Wait(-1));
    EXPECT_FALSE(t.HasSystemThread());
}

TEST(YThreadTest, ResultStaysUntilWaitReapsTheThread)
{
    YThread t;
    t.function = [] { return 7; };
    t.Start();
    AwaitResult(t);
    EXPECT_EQ(t.GetExitCode(), 7);
    EXPECT_TRUE(t.HasSystemThread());
    EXPECT_TRUE(t.Wait(-1));
    EXPECT_EQ(t.GetExitCode(), ThreadNotRunning);
    EXPECT_FALSE(t.HasSystemThread());

    // Started again after the wait, it runs anew.
    t.function = [] { return 3; };
    // Wait has cleared the handle, so this start creates a second system thread.
    t.Start();
    EXPECT_TRUE(t.Wait(-1));
    EXPECT_EQ(t.GetExitCode(), ThreadNotRunning);
}

TEST(YThreadTest, DefaultRunWithoutFunctionGivesMinusOne)
{
    YThread t;
    t.Start();
    AwaitResult(t);
    EXPECT_EQ(t.GetExitCode(), -1);
}

TEST(YThreadTest, StartedRunsOnTheNewThreadAndFinishedIsQueued)
{
    EventDispatcher dispatcher;
    FinishedLog log;
    // Declared after dispatcher and log, so it is destroyed, and its run joined, while both still
    // exist.
    ProbeThread t;
    t.finishedDispatcher = &dispatcher;
    t.Started.Connect(&log, &FinishedLog::OnStarted);
    t.Finished.Connect(&log, &FinishedLog::OnFinished);
    t.Start();
    AwaitResult(t);
    EXPECT_EQ(t.GetExitCode(), 7);
    EXPECT_EQ(log.started, 1);
    EXPECT_EQ(log.startedOn, t.ranOn.load());
    EXPECT_NE(log.startedOn, platform::CurrentThreadId());
    EXPECT_EQ(log.finished, 0);  // queued, runs at the next drain
    dispatcher.Drain();
    EXPECT_EQ(log.finished, 1);
    EXPECT_TRUE(t.Wait(-1));
}

TEST(YThreadTest, ExitCodesOfFailingRuns)
{
    struct Case {
        int behaviour;
        int32_t exitCode;
        bool finishedHook;
        int finishedPosts;
    };
    const Case cases[] = {
        {0, 7, true, 1},               // normal run
        {1, -1, true, 1},              // YException: -1, finish hook and post still run
        {2, ThreadRunning, false, 0},  // foreign exception: the rest is skipped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        EventDispatcher dispatcher;
        FinishedLog log;
        ProbeThread t;
        t.behaviour = c.behaviour;
        t.finishedDispatcher = &dispatcher;
        t.Finished.Connect(&log, &FinishedLog::OnFinished);
        t.Start();
        // A foreign exception never changes the exit code, so AwaitResult would hang. That case
        // watches ran, which is set before the throw.
        if (c.exitCode != ThreadRunning) {
            AwaitResult(t);
        } else {
            while (!t.ran.load())
                platform::YieldProcessor();
        }
        EXPECT_TRUE(t.Wait(-1));
        EXPECT_EQ(t.GetExitCode(), ThreadNotRunning);
        dispatcher.Drain();
        EXPECT_EQ(t.finishedHook.load(), c.finishedHook);
        EXPECT_EQ(log.finished, c.finishedPosts);
    }
}

TEST(YThreadTest, ForeignExceptionLeavesExitCodeRunningUntilWait)
{
    std::latch thrown(1);
    YThread t;
    t.function = [&]() -> int32_t {
        thrown.count_down();
        throw std::runtime_error("foreign");
    };
    t.Start();
    thrown.wait();
    EXPECT_TRUE(t.Wait(-1));
    EXPECT_EQ(t.GetExitCode(), ThreadNotRunning);
}

TEST(YThreadTest, WaitZeroOnARunningThreadChangesNothing)
{
    std::latch release(1);
    YThread t;
    t.function = [&] {
        release.wait();
        return 1;
    };
    t.Start();
    EXPECT_FALSE(t.Wait(0));
    EXPECT_EQ(t.GetExitCode(), ThreadRunning);
    EXPECT_TRUE(t.HasSystemThread());
    // The run polls no stop counter. Without this release the Wait below, or the destructor, would
    // block forever.
    release.count_down();
    EXPECT_TRUE(t.Wait(-1));
}

TEST(YThreadTest, StopRequestIsSeenByTheRunAndTheDestructorWaits)
{
    std::atomic<bool> looping{false};
    std::atomic<int> rounds{0};
    {
        YThread t;
        t.function = [&] {
            looping = true;
            while (t.stopCounter.load() < 1)
                rounds.fetch_add(1);
            return 5;
        };
        t.Start();
        // A stop raised before ThreadProc's first test would skip the function altogether, so the
        // block is left only once the loop is running.
        while (!looping.load())
            platform::YieldProcessor();
    }  // the destructor asks the run to stop and waits for it
    EXPECT_GE(rounds.load(), 0);

    YThread t;
    t.function = [&] {
        while (t.stopCounter.load() < 1)
            platform::YieldProcessor();
        return 5;
    };
    t.Start();
    // Must follow Start, which resets the counter to 0. The request may arrive before the function
    // begins; Wait succeeds either way and puts the counter back to 0.
    AtomicIncrementCounter(t);
    EXPECT_TRUE(t.Wait(-1));
    EXPECT_EQ(t.stopCounter.load(), 0);
}

// An idle wait of an hour ends at the stop request, and answers whether one came; a short wait
// without a request answers false.
TEST(YThreadTest, IdleWaitEndsAtTheStopRequest)
{
    YThread t;
    std::atomic<bool> waiting{false};
    t.function = [&] {
        waiting = true;
        return t.WaitForStopRequest(3600 * 1000) ? 1 : 0;
    };
    t.Start();
    // Ensures that ThreadProc is past its early stop test; otherwise the exit code would stay
    // ThreadRunning and AwaitResult would not return.
    while (!waiting.load())
        platform::YieldProcessor();
    AtomicIncrementCounter(t);
    AwaitResult(t);
    EXPECT_EQ(t.GetExitCode(), 1);
    EXPECT_TRUE(t.Wait(-1));

    YThread idle;
    EXPECT_FALSE(idle.WaitForStopRequest(1));
    EXPECT_FALSE(idle.WaitForStopRequest(-5));
    AtomicIncrementCounter(idle);
    // The counter is already 1, so the predicate holds at the first test and the hour is not
    // slept.
    EXPECT_TRUE(idle.WaitForStopRequest(3600 * 1000));
}

TEST(YThreadTest, ThreadCreatedBySetPriorityButNeverStartedEndsOnDestruction)
{
    FinishedLog log;
    std::atomic<bool> ran{false};
    auto t = std::make_unique<YThread>();
    t->function = [&] {
        ran = true;
        return 0;
    };
    t->Started.Connect(&log, &FinishedLog::OnStarted);
    t->SetPriority(2);
    EXPECT_TRUE(t->HasSystemThread());
    // Only Start stores ThreadRunning; creating the thread at its gate leaves the exit code alone.
    EXPECT_EQ(t->GetExitCode(), ThreadNotRunning);
    EXPECT_TRUE(t->Wait(0));  // nothing to wait for before the start
    t.reset();                // returns: the stopped thread is let through its gate
    EXPECT_FALSE(ran.load());
    EXPECT_EQ(log.started, 0);
}

TEST(YThreadTest, PriorityIsAppliedBeforeTheStart)
{
    ProbeThread t;
    t.SetPriority(0);
    // Finds the handle SetPriority made and opens its gate, so the run happens on the thread whose
    // nice value was set.
    t.Start();
    AwaitResult(t);
    EXPECT_EQ(t.nice.load(), 19);
    EXPECT_TRUE(t.Wait(-1));
}

TEST(YThreadTest, PriorityLevelOutsideTheTableThrows)
{
    YThread t;
    // The nearest values outside 0..6. The system thread is created before the level is checked,
    // so the second pass reuses it and the destructor ends it.
    for (int level : {-1, 7}) {
        try {
            t.SetPriority(level);
            ADD_FAILURE() << level;
        } catch (const YException& e) {
            EXPECT_EQ(e.message.ToUTF8StdString(), "Could not set thread priority.");
        }
    }
}

TEST(YThreadTest, PerformanceCorePinning)
{
    const std::vector<int>& cores = GetPerformanceCoreSet();
    ASSERT_FALSE(cores.empty());
    std::vector<int> seen;
    YThread t;
    // Must be set before Start, because the affinity is applied only when the system thread is
    // created.
    t.usePerformanceCores = true;
    t.function = [&] {
        cpu_set_t set;
        CPU_ZERO(&set);
        sched_getaffinity(0, sizeof(set), &set);
        // Collects the processors in ascending order, so the comparison below also expects the
        // detected set in that order.
        for (int i = 0; i < CPU_SETSIZE; ++i)
            if (CPU_ISSET(i, &set))
                seen.push_back(i);
        return 0;
    };
    t.Start();
    // The join makes it sound to read seen, a plain vector filled by the other thread.
    ASSERT_TRUE(t.Wait(-1));
    EXPECT_EQ(seen, cores);
}
