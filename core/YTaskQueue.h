#pragma once
// The task queue: background tasks in five priority lists, run by a pool of worker threads
// that wake on a counting semaphore; a caller can also hand over a batch and help run it.

#include <atomic>
#include <cstdint>

#include "core/YArray.h"
#include "core/YEvent.h"
#include "core/YLock.h"
#include "core/YString.h"
#include "core/YThread.h"
#include "platform/Threads.h"

class YTaskQueue;
class YTaskWorker;

// Task states.
enum : int32_t {
    TaskIdle = 0,
    TaskQueued = 1,    // in a priority list
    TaskRunning = 2,   // taken by a worker or by a helping caller
    TaskReserved = 3,  // part of a batch that is being set up
};

constexpr int32_t TaskPriorityCount = 5;  // priorities 0..4; 4 is taken first

// The base of every task. A task must stay alive while it is queued or running.
class YTask {
public:
    YTask() = default;
    virtual ~YTask() = default;
    YTask(const YTask&) = delete;
    YTask& operator=(const YTask&) = delete;

    // The work; worker is null when the task runs on a helping caller's thread.
    virtual void Run(YTaskQueue* queue, YTaskWorker* worker) = 0;
    // A task that is not ready is skipped for now and looked at again later.
    virtual bool IsReady() { return true; }
    // The task's address as 16 upper-case hexadecimal digits.
    virtual YString GetIdText() const;

    // Sets the task to queue when this one has finished (itself: it runs again). Null clears
    // it; the same successor again changes nothing; a different one while one is set throws
    // "Next task already set.". Call under the queue's lock when the task may be running.
    void SetNextTask(YTask* successor, int32_t priority);
    // Returns when the task is idle (state 0), spinning as long as needed.
    void Wait(bool spin);

    // Asks that the task be skipped when it is about to run (cleared when it is queued).
    void Cancel() { cancelled.store(1); }
    int32_t GetState() const { return state.load(); }

    // Links of the priority list that holds the task.
    YTask* previous = nullptr;
    YTask* next = nullptr;
    std::atomic<int32_t> cancelled{0};
    std::atomic<int32_t> state{TaskIdle};
    YTask* successor = nullptr;
    int32_t successorPriority = 0;
    // Posted on the global dispatcher after every run (also a skipped one): {dispatcher, task, 0}.
    YEvent<EventArgument> Finished;
    // The messages of failed runs, one per line.
    YString errorText;
};

// Semaphores of the queue.
class YSemaphore {
public:
    YSemaphore() = default;
    virtual ~YSemaphore() = default;
    YSemaphore(const YSemaphore&) = delete;
    YSemaphore& operator=(const YSemaphore&) = delete;

    // wait = true waits without limit, false only tries; true when signalled.
    virtual bool Wait(bool wait);
    virtual void Post();

protected:
    platform::CountingSemaphore m_semaphore{0};
};

// A semaphore that reaches the system semaphore only when a thread actually has to sleep.
class YLightSemaphore : public YSemaphore {
public:
    bool Wait(bool wait) override;
    void Post() override;
    int32_t GetCount() const { return m_count.load(); }

private:
    std::atomic<int32_t> m_count{0};
};

// A worker thread of a queue.
class YTaskWorker : public YThread {
public:
    explicit YTaskWorker(YTaskQueue* queue) : queue(queue) {}
    ~YTaskWorker() override;
    int32_t Run() override;

    YTaskQueue* queue;
    YTask* currentTask = nullptr;  // under the queue's lock
};

// Per-task callback of RunTasks: called on the calling thread once for every task of the
// batch when it is done (a progress bar's step, for example).
using TaskDoneCallback = void (*)(void* context, YTask* task);

// The ready-made progress handler: runs event processing (which drains queued calls only
// on the GUI thread).
YEventHandler ProcessEventsHandler();

// 4 below 7 logical processors, otherwise the number of logical processors minus 2.
int32_t DefaultWorkerCount();
int32_t DefaultWorkerCountFor(int32_t logicalProcessors);

class YTaskQueue {
public:
    YTaskQueue();
    // Stops the workers and unlinks every task still queued (it becomes idle).
    ~YTaskQueue();
    YTaskQueue(const YTaskQueue&) = delete;
    YTaskQueue& operator=(const YTaskQueue&) = delete;

    // requested < 0 means DefaultWorkerCount; requests are capped at it. Nothing happens when
    // the count equals the current one; otherwise the workers are replaced.
    void SetWorkerCount(bool usePerformanceCores, int32_t requested);
    int32_t GetWorkerCount() const;
    // Stores the level and applies it to every worker.
    void SetPriority(int32_t level);
    int32_t GetPriority() const { return m_priority.load(); }
    void StopWorkers();

    // Runs one task on the calling thread (worker or null); failures go to its error text.
    void RunTask(YTask* task, YTaskWorker* worker);
    // Queues a task: a queued one is left alone (false); a running one gets itself as
    // successor when runAgainWhenRunning (true) or is left alone (false); any other is
    // appended to the priority's list (true).
    bool Enqueue(YTask* task, int32_t priority, bool runAgainWhenRunning);
    // Queues tasks[start .. min(end, count)) except the given one.
    void EnqueueRange(YTask* const* tasks, int32_t count, int32_t priority, int32_t start, int32_t end, YTask* except);
    // Unlinks and returns the first task of the array that is queued and ready (now running).
    YTask* TakeReadyTask(YTask* const* tasks, int32_t count);
    // Removes the task from the priority list that holds it.
    void Unlink(YTask* task);

    // Runs tasks[start .. min(end, count)) with the caller's help and returns when every one
    // is idle. The progress handler (optional) is called after each task run here and after
    // each task is found idle; the callback (optional) once per task when it is done.
    void RunTasks(YTask* const* tasks, int32_t count, int32_t priority, int32_t start, int32_t end,
                  const YEventHandler* progress = nullptr, TaskDoneCallback callback = nullptr,
                  void* context = nullptr);
    template <class T>
    void RunTasks(const PtrArray<T>& tasks, int32_t priority, int32_t start, int32_t end,
                  const YEventHandler* progress = nullptr, TaskDoneCallback callback = nullptr, void* context = nullptr)
    {
        static_assert(std::is_base_of_v<YTask, T>, "tasks derive from YTask");
        if constexpr (std::is_same_v<T, YTask>) {
            RunTasks(tasks.data, tasks.count, priority, start, end, progress, callback, context);
        } else {
            PtrArray<YTask> plain;
            for (int32_t i = 0; i < tasks.count; ++i)
                plain.Add(tasks.data[i]);
            RunTasks(plain.data, plain.count, priority, start, end, progress, callback, context);
        }
    }

    // Number of tasks in a priority list (for diagnostics and tests).
    int32_t GetQueuedCount(int32_t priority) const;
    YCriticalSectionLock& GetLock() { return m_lock; }

private:
    friend class YTaskWorker;

    struct TaskList {
        YTask* head = nullptr;
        YTask* tail = nullptr;
        int32_t count = 0;
        intptr_t reserved[3] = {0, 0, 0};
    };

    static int32_t ClampPriority(int32_t priority);
    void AppendLocked(YTask* task, int32_t priority);
    bool UnlinkLocked(YTask* task);
    // The worker loop's scan: the first ready task from priority 4 down, or null; sawQueued
    // tells whether any task was queued at all.
    YTask* FindReadyLocked(bool& sawQueued);

    TaskList m_lists[TaskPriorityCount];
    mutable YCriticalSectionLock m_lock;
    YLightSemaphore m_semaphore;
    PtrArray<YTaskWorker> m_workers;
    mutable YCriticalSectionLock m_workersLock;  // worker creation and removal
    std::atomic<int32_t> m_priority{3};
};
