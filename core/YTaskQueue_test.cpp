/*
 * Checks the queue through a probe task that records its runs, thread and order, and can fail, be
 * unready or call a given body. Tests that need a fixed outcome queue their tasks before any
 * worker exists, use a single worker, or call RunTask directly on a queue without workers. Others
 * start several workers and check only what holds for every schedule, such as one run per task.
 * The last ones cover the id text and the counting of the light semaphore.
 */
#include "core/YTaskQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>
#include <latch>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "core/ProcessorInfo.h"
#include "core/YException.h"
#include "platform/Threads.h"

namespace {

// A task that records where and in which order it ran.
class ProbeTask : public YTask {
public:
    // order and orderLock go together: Run locks orderLock whenever order is set.
    explicit ProbeTask(int id = 0, std::vector<int>* order = nullptr, std::mutex* orderLock = nullptr)
        : id(id), order(order), orderLock(orderLock)
    {
    }
    void Run(YTaskQueue* q, YTaskWorker* w) override
    {
        // Counted before a failure is thrown, so the text of a YException is the number of the
        // run: "1", then "2".
        ++runs;
        ranOn = platform::CurrentThreadId();
        worker = w;
        queue = q;
        if (order) {
            std::lock_guard<std::mutex> lock(*orderLock);
            order->push_back(id);
        }
        // The two kinds of failure reach different handlers in RunTask: a YException adds its own
        // message, anything else a fixed text.
        if (failure == 1)
            throw YException(YString::FromInteger(runs.load()));
        if (failure == 2)
            throw std::runtime_error("foreign");
        if (body)
            body(*this);
    }
    bool IsReady() override { return ready.load(); }

    int id;
    std::vector<int>* order;
    std::mutex* orderLock;
    int failure = 0;
    std::function<void(ProbeTask&)> body;
    // Atomic because the test changes it while a worker may be asking IsReady.
    std::atomic<bool> ready{true};
    std::atomic<int> runs{0};
    std::atomic<uint64_t> ranOn{0};
    YTaskWorker* worker = nullptr;
    YTaskQueue* queue = nullptr;
};

// A plain int is enough, since RunTasks calls the progress handler on the thread that called it.
struct ProgressCount : YEventReceiver {
    int calls = 0;
    void OnProgress(EventArgument&) { ++calls; }
};

YEventHandler ProgressHandler(ProgressCount* p)
{
    YEventHandler h;
    h.receiver = p;
    h.StoreFunction(&ProgressCount::OnProgress);
    h.thunk = &InvokeMemberHandler<ProgressCount, EventArgument>;
    return h;
}

void CountDone(void* context, YTask*)
{
    ++*static_cast<int*>(context);
}

// The pointers are borrowed; the unique_ptrs must outlive their use.
std::vector<YTask*> Pointers(std::vector<std::unique_ptr<ProbeTask>>& tasks)
{
    std::vector<YTask*> p;
    for (auto& t : tasks)
        p.push_back(t.get());
    return p;
}

}  // namespace

TEST(YTaskQueueTest, DefaultWorkerCount)
{
    const struct {
        int logical;
        int workers;
    } cases[] = {{1, 4}, {6, 4}, {7, 5}, {16, 14}};
    for (const auto& c : cases)
        EXPECT_EQ(DefaultWorkerCountFor(c.logical), c.workers) << c.logical;
    EXPECT_EQ(DefaultWorkerCount(), DefaultWorkerCountFor(GetLogicalProcessorCount()));
}

TEST(YTaskQueueTest, WorkerCountIsCappedAtTheDefault)
{
    YTaskQueue queue;
    EXPECT_EQ(queue.GetWorkerCount(), 0);
    // The default is at least 4, so a request of 2 is never capped.
    queue.SetWorkerCount(false, 2);
    EXPECT_EQ(queue.GetWorkerCount(), 2);
    queue.SetWorkerCount(false, 100);
    EXPECT_EQ(queue.GetWorkerCount(), DefaultWorkerCount());
    // Resolves to the default, which is already the count, so the workers stay as they are.
    queue.SetWorkerCount(false, -1);
    EXPECT_EQ(queue.GetWorkerCount(), DefaultWorkerCount());
    queue.SetWorkerCount(false, 0);
    EXPECT_EQ(queue.GetWorkerCount(), 0);
}

TEST(YTaskQueueTest, BatchOfOneRunsOnTheCallerWithoutTheProgressHandler)
{
    YTaskQueue queue;
    queue.SetWorkerCount(false, 2);
    ProbeTask task;
    YTask* tasks[] = {&task};
    ProgressCount progress;
    YEventHandler handler = ProgressHandler(&progress);
    int done = 0;
    // The end of 5 is cut to the count of 1, which leads to the path for a single task.
    queue.RunTasks(tasks, 1, 2, 0, 5, &handler, &CountDone, &done);
    EXPECT_EQ(task.runs.load(), 1);
    EXPECT_EQ(task.ranOn.load(), platform::CurrentThreadId());
    EXPECT_EQ(task.worker, nullptr);
    EXPECT_EQ(task.queue, &queue);
    EXPECT_EQ(task.GetState(), TaskIdle);
    EXPECT_EQ(progress.calls, 0);
    EXPECT_EQ(done, 1);
}

TEST(YTaskQueueTest, BatchRunsEveryTaskOnceWithTheCallersHelp)
{
    YTaskQueue queue;
    queue.SetWorkerCount(false, 3);
    std::vector<std::unique_ptr<ProbeTask>> tasks;
    for (int i = 0; i < 40; ++i)
        tasks.push_back(std::make_unique<ProbeTask>(i));
    // One failing task in the middle shows that the rest of the batch still runs and that its own
    // callback still comes.
    tasks[3]->failure = 1;
    std::vector<YTask*> p = Pointers(tasks);
    ProgressCount progress;
    YEventHandler handler = ProgressHandler(&progress);
    int done = 0;
    queue.RunTasks(p.data(), static_cast<int32_t>(p.size()), 1, 0, 40, &handler, &CountDone, &done);
    for (auto& t : tasks) {
        EXPECT_EQ(t->runs.load(), 1) << t->id;
        EXPECT_EQ(t->GetState(), TaskIdle);
    }
    // The caller keeps the first ready task out of the lists, so its thread is certain even with
    // three workers running.
    EXPECT_EQ(tasks[0]->ranOn.load(), platform::CurrentThreadId());  // the first ready one
    EXPECT_EQ(tasks[3]->errorText.ToUTF8StdString(), "1");
    EXPECT_EQ(done, 40);
    // One call after the first run and 40 from the waits make 41; each further task the caller
    // takes adds one.
    EXPECT_GE(progress.calls, 41);  // the first run here, then once per idle task at least
    for (int pr = 0; pr < TaskPriorityCount; ++pr)
        EXPECT_EQ(queue.GetQueuedCount(pr), 0);
}

TEST(YTaskQueueTest, FailuresAreCollectedInTheErrorText)
{
    YTaskQueue queue;
    ProbeTask failing;
    failing.failure = 1;
    queue.RunTask(&failing, nullptr);
    queue.RunTask(&failing, nullptr);
    // The second failure is joined to the first by a line break, as the text is not cleared
    // between runs.
    EXPECT_EQ(failing.errorText.ToUTF8StdString(), "1\n2");

    ProbeTask foreign;
    foreign.failure = 2;
    queue.RunTask(&foreign, nullptr);
    EXPECT_EQ(foreign.errorText.ToUTF8StdString(), "TASK ERROR : Unknown exception");
    EXPECT_EQ(foreign.GetState(), TaskIdle);
}

TEST(YTaskQueueTest, CancelledTaskIsSkippedButStillReportsFinished)
{
    bool started = IsLibraryStarted();
    SetLibraryStarted(true);
    {
        YTaskQueue queue;
        ProbeTask task;
        ProgressCount finished;
        task.Finished.Connect(&finished, &ProgressCount::OnProgress);
        // Queuing clears the cancel flag, so Cancel has to follow it, and with no worker yet the
        // task cannot start in between.
        ASSERT_TRUE(queue.Enqueue(&task, 2, false));
        task.Cancel();
        queue.SetWorkerCount(false, 1);  // the worker takes it now
        task.Wait(false);
        EXPECT_EQ(task.runs.load(), 0);
        EXPECT_EQ(task.GetState(), TaskIdle);
        // Finished is posted before the task turns idle, so the entry is sure to be there once
        // Wait has returned.
        EXPECT_EQ(task.Finished.GetPendingCount(), 1);
        task.Finished.ClearPending();
    }
    SetLibraryStarted(started);
}

TEST(YTaskQueueTest, HigherPriorityFirstAndFirstInFirstOutWithinOne)
{
    std::vector<int> order;
    std::mutex orderLock;
    YTaskQueue queue;
    std::vector<std::unique_ptr<ProbeTask>> tasks;
    for (int i = 0; i < 5; ++i)
        tasks.push_back(std::make_unique<ProbeTask>(i, &order, &orderLock));
    // List 4 gets tasks 1 and 4, list 2 gets 3, and list 0 gets 0 and 2, which read from the top
    // gives 1, 4, 3, 0, 2.
    const int priorities[] = {0, 4, 0, 2, 4};
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(queue.Enqueue(tasks[i].get(), priorities[i], false));
    // The refused call also leaves the priority alone: task 0 stays in list 0.
    EXPECT_FALSE(queue.Enqueue(tasks[0].get(), 3, true));  // already queued
    EXPECT_EQ(queue.GetQueuedCount(0), 2);
    EXPECT_EQ(queue.GetQueuedCount(4), 2);
    // A single worker, started after all tasks are queued, makes the order predictable.
    queue.SetWorkerCount(false, 1);
    for (auto& t : tasks)
        t->Wait(false);
    EXPECT_EQ(order, (std::vector<int>{1, 4, 3, 0, 2}));
}

TEST(YTaskQueueTest, UnreadyTaskStaysQueuedUntilReady)
{
    YTaskQueue queue;
    queue.SetWorkerCount(false, 1);
    ProbeTask task;
    task.ready = false;
    ASSERT_TRUE(queue.Enqueue(&task, 1, false));
    // The worker keeps looking; the task waits in its list meanwhile.
    for (int i = 0; i < 1000 && task.runs.load() == 0; ++i)
        platform::YieldProcessor();
    EXPECT_EQ(task.runs.load(), 0);
    EXPECT_NE(task.GetState(), TaskIdle);
    // No new Enqueue is needed: the worker posted its unit back after finding only an unready
    // task, so it looks again.
    task.ready = true;
    task.Wait(false);
    EXPECT_EQ(task.runs.load(), 1);
}

TEST(YTaskQueueTest, SuccessorsAreQueuedWhenATaskEnds)
{
    ProbeTask first(1), second(2), again(3);  // tasks outlive the queue that lists them
    YTaskQueue queue;                         // no workers: the lists can be inspected
    first.SetNextTask(&second, 3);
    first.SetNextTask(&second, 3);  // the same successor again: nothing changes
    try {
        // Even the task itself counts as a different successor while second is set.
        first.SetNextTask(&first, 3);
        ADD_FAILURE() << "a different successor was accepted";
    } catch (const YException& e) {
        EXPECT_EQ(e.message.ToUTF8StdString(), "Next task already set.");
    }
    // RunTask expects its caller to have marked the task as running, as a worker does.
    first.state = TaskRunning;
    queue.RunTask(&first, nullptr);
    EXPECT_EQ(first.GetState(), TaskIdle);
    EXPECT_EQ(second.GetState(), TaskQueued);
    EXPECT_EQ(queue.GetQueuedCount(3), 1);
    EXPECT_EQ(first.successor, nullptr);

    // A running task queued again with the flag becomes its own successor and runs again.
    int rounds = 0;
    // Runs while the state is running, so Enqueue takes its branch for running tasks. The second
    // call returns false for want of the flag, though the repeat is already noted.
    again.body = [&](ProbeTask& self) {
        if (++rounds == 1) {
            EXPECT_TRUE(queue.Enqueue(&self, 1, true));
            EXPECT_FALSE(queue.Enqueue(&self, 1, false));
        }
    };
    again.state = TaskRunning;
    queue.RunTask(&again, nullptr);
    EXPECT_EQ(again.GetState(), TaskQueued);
    EXPECT_EQ(queue.GetQueuedCount(1), 1);

    // Cancelled while it is its own successor: it ends instead.
    queue.Unlink(&again);
    // Unlink took the task out of its list but left its state at queued, so the test sets it
    // again.
    again.state = TaskRunning;
    // The flag was still 0 when RunTask first read it, so the body runs. The second read, after
    // the run, finds 1 with the task as its own successor and ends it.
    again.body = [&](ProbeTask& self) {
        queue.Enqueue(&self, 1, true);
        self.Cancel();
    };
    queue.RunTask(&again, nullptr);
    EXPECT_EQ(again.GetState(), TaskIdle);
    EXPECT_EQ(queue.GetQueuedCount(1), 0);
}

TEST(YTaskQueueTest, ProgressHandlerOnAWorkerLeavesQueuedCallsToTheGuiThread)
{
    bool started = IsLibraryStarted();
    SetLibraryStarted(true);
    {
        YEvent<EventArgument> event;
        struct Where : YEventReceiver {
            std::atomic<uint64_t> ranOn{0};
            void OnEvent(EventArgument&) { ranOn = platform::CurrentThreadId(); }
        } where;
        event.Connect(&where, &Where::OnEvent);
        EventArgument a;
        // Posted from the test's thread and left pending, so the worker has a call it could
        // wrongly deliver.
        ASSERT_TRUE(event.Post(&GetGlobalEventDispatcher(), a));

        YTaskQueue queue;
        queue.SetWorkerCount(false, 1);
        ProbeTask task;
        task.body = [](ProbeTask&) {
            EventArgument zero;
            ProcessEventsHandler().Invoke(&zero);
        };
        ASSERT_TRUE(queue.Enqueue(&task, 2, false));
        task.Wait(false);
        EXPECT_NE(task.ranOn.load(), platform::CurrentThreadId());
        // Still 0, so the handler has not run on any thread, although the worker has processed
        // events.
        EXPECT_EQ(where.ranOn.load(), 0u);
        EXPECT_EQ(event.GetPendingCount(), 1);

        EventArgument zero;
        ProcessEventsHandler().Invoke(&zero);  // the GUI thread's next processing
        EXPECT_EQ(where.ranOn.load(), platform::CurrentThreadId());
    }
    SetLibraryStarted(started);
}

TEST(YTaskQueueTest, DestroyingTheQueueLeavesQueuedTasksIdle)
{
    ProbeTask task;
    {
        // Without workers the task is sure to be still queued when the queue is destroyed.
        YTaskQueue queue;
        ASSERT_TRUE(queue.Enqueue(&task, 0, false));
        EXPECT_EQ(task.GetState(), TaskQueued);
    }
    EXPECT_EQ(task.GetState(), TaskIdle);
    EXPECT_EQ(task.runs.load(), 0);
}

TEST(YTaskQueueTest, IdTextIsTheAddressInSixteenHexDigits)
{
    ProbeTask task;
    char expected[32];
    // The cast to YTask* gives the same address that GetIdText sees as this. The format pads with
    // zeros to 16 upper-case digits.
    std::snprintf(expected, sizeof(expected), "%016llX",
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(static_cast<YTask*>(&task))));
    EXPECT_EQ(task.GetIdText().ToUTF8StdString(), expected);
}

TEST(YTaskQueueTest, LightSemaphoreCountsPostsAndTries)
{
    YLightSemaphore s;
    // A refused try must leave the count at 0; taking a unit first would leave -1, as if a thread
    // were waiting.
    EXPECT_FALSE(s.Wait(false));
    EXPECT_EQ(s.GetCount(), 0);
    s.Post();
    s.Post();
    EXPECT_TRUE(s.Wait(false));
    // The two posts made 2 and the try left 1, so this wait takes the last unit without sleeping.
    EXPECT_TRUE(s.Wait(true));
    EXPECT_EQ(s.GetCount(), 0);
    std::thread waiter([&] { EXPECT_TRUE(s.Wait(true)); });
    // At -1 the waiter has entered the count, so the next Post must go through the system
    // semaphore. That holds even if the thread is not asleep yet, since the semaphore keeps the
    // unit.
    while (s.GetCount() != -1)
        platform::YieldProcessor();
    s.Post();
    waiter.join();
    EXPECT_EQ(s.GetCount(), 0);
}
