/*
 * Keeps tasks in linked lists by priority and runs them on worker threads or on the thread of a
 * helping caller. Enqueue links a task under m_lock and posts one unit of m_semaphore; a woken
 * worker unlinks the first ready task and passes it to RunTask, which runs it, posts Finished and
 * then queues it again or makes it idle and queues its successor. RunTasks sends a whole batch
 * through the same lists and helps with it. The list links change under m_lock, and m_workersLock
 * guards the worker array.
 */
#include "core/YTaskQueue.h"

#include <memory>

#include "core/ProcessorInfo.h"
#include "core/YException.h"

// --- YTask ------------------------------------------------------------------------------------

YString YTask::GetIdText() const
{
    return YString::FromInteger(static_cast<int64_t>(reinterpret_cast<uintptr_t>(this)), 16, 16, u'0');
}

void YTask::SetNextTask(YTask* next, int32_t priority)
{
    if (!next) {
        successor = nullptr;
        return;
    }
    // The earlier priority stays: a successor set with 1 and then again with 4 is still queued
    // with 1.
    if (successor == next)
        return;
    if (successor)
        ThrowException("Next task already set.", 0);
    successor = next;
    successorPriority = priority;
}

void YTask::Wait(bool spin)
{
    while (!SpinWait(state, TaskIdle, spin)) {
    }
}

// --- semaphores -------------------------------------------------------------------------------

bool YSemaphore::Wait(bool wait)
{
    return m_semaphore.Wait(wait);
}

void YSemaphore::Post()
{
    m_semaphore.Post();
}

bool YLightSemaphore::Wait(bool wait)
{
    if (!wait) {
        // Take a unit only when one is there, so a refused try leaves the count as it was.
        int32_t c = m_count.load();
        // A failed exchange reloads c, so the loop tests the fresh count and gives up once another
        // thread has taken the last unit.
        while (c > 0)
            if (m_count.compare_exchange_weak(c, c - 1))
                return true;
        return false;
    }
    // Below zero the count tells how many threads sleep or are about to. From 2 a wait leaves 1
    // and returns at once; from 0 it leaves -1 and goes on to the system semaphore.
    if (m_count.fetch_sub(1) - 1 >= 0)
        return true;
    return m_semaphore.Wait(true);
}

void YLightSemaphore::Post()
{
    if (m_count.fetch_add(1) < 0)
        m_semaphore.Post();
}

// --- workers ----------------------------------------------------------------------------------

YTaskWorker::~YTaskWorker()
{
    // The run uses this worker's members: end it before they go.
    StopAndWait();
}

// One unit wakes the worker, but it may then run up to 32 tasks before it looks at the stop
// counter again. Tasks taken on another's unit, or by TakeReadyTask, leave units behind, so a
// wake-up can find the lists empty; the worker then just waits again.
int32_t YTaskWorker::Run()
{
    while (stopCounter.load() < 1) {
        queue->m_semaphore.Wait(true);
        // StopWorkers posts units only to wake the threads, so the stop is checked before a task
        // is looked for.
        if (stopCounter.load() > 0)
            break;
        for (int pass = 0; pass < 32; ++pass) {
            YTask* task = nullptr;
            try {
                ScopedLock lock(queue->m_lock);
                bool sawQueued = false;
                task = queue->FindReadyLocked(sawQueued);
                if (task) {
                    // Unlinking and the running state happen under one hold of the lock, so no
                    // other worker can find the task and Enqueue sees it either queued or running.
                    queue->UnlinkLocked(task);
                    currentTask = task;
                    task->state.store(TaskRunning);
                } else if (sawQueued) {
                    // Only unready tasks: keep the wake-up for a later look.
                    queue->m_semaphore.Post();
                }
            } catch (const YException&) {
                task = nullptr;
            } catch (...) {
                ReportSystemException("YTaskWorker::Run");
                task = nullptr;
            }
            if (!task)
                break;
            queue->RunTask(task, this);
        }
    }
    return 1;
}

// --- the progress handler and worker counts ---------------------------------------------------

namespace {

void InvokeProcessEvents(YEventReceiver*, const YEventHandler*, void*)
{
    ProcessEvents();
}

// The range start .. end of a list of count tasks, cut to the list.
void ClampTaskRange(int32_t count, int32_t& start, int32_t& end)
{
    // With count 1, the range 0 .. 5 becomes 0 .. 1. A start at or past the end is left so, and
    // the callers' loops treat it as empty.
    if (end > count)
        end = count;
    if (start < 0)
        start = 0;
}

// An exception from the handler stops here, because RunTasks still has to wait for the rest of its
// batch.
void CallProgress(const YEventHandler* progress)
{
    if (!progress)
        return;
    EventArgument zero;
    try {
        progress->Invoke(&zero);
    } catch (const YException&) {
    } catch (...) {
        ReportSystemException("YTaskQueue::RunTasks");
    }
}

}  // namespace

YEventHandler ProcessEventsHandler()
{
    YEventHandler h;
    h.thunk = &InvokeProcessEvents;
    return h;
}

int32_t DefaultWorkerCountFor(int32_t logicalProcessors)
{
    return logicalProcessors < 7 ? 4 : logicalProcessors - 2;
}

int32_t DefaultWorkerCount()
{
    return DefaultWorkerCountFor(GetLogicalProcessorCount());
}

// --- YTaskQueue -------------------------------------------------------------------------------

YTaskQueue::YTaskQueue() = default;

// The workers end first, so none of them takes a task while the lists are emptied. The states are
// written here, so tasks still queued must be alive.
YTaskQueue::~YTaskQueue()
{
    StopWorkers();
    ScopedLock lock(m_lock);
    for (TaskList& list : m_lists) {
        while (YTask* task = list.head) {
            UnlinkLocked(task);
            task->state.store(TaskIdle);
        }
    }
}

int32_t YTaskQueue::ClampPriority(int32_t priority)
{
    if (priority < 0)
        return 0;
    if (priority >= TaskPriorityCount)
        return TaskPriorityCount - 1;
    return priority;
}

void YTaskQueue::SetWorkerCount(bool usePerformanceCores, int32_t requested)
{
    ScopedLock lock(m_workersLock);
    int32_t def = DefaultWorkerCount();
    // With 16 logical processors def is 14: requests of -1 and 100 both give 14, 3 gives 3, and 0
    // leaves no workers.
    int32_t wanted = requested < 0 ? def : (requested < def ? requested : def);
    if (wanted == m_workers.count)
        return;
    // StopWorkers takes m_workersLock again on this thread, so that lock must be re-entrant.
    StopWorkers();
    const bool pin = usePerformanceCores && GetUsePerformanceCores();
    for (int32_t i = 0; i < wanted; ++i) {
        auto worker = std::make_unique<YTaskWorker>(this);
        worker->usePerformanceCores = pin;
        worker->Start();
        m_workers.Add(worker.release());
    }
    const int32_t level = m_priority.load();
    for (int32_t i = 0; i < m_workers.count; ++i)
        m_workers[i]->SetPriority(level);
}

int32_t YTaskQueue::GetWorkerCount() const
{
    ScopedLock lock(m_workersLock);
    return m_workers.count;
}

void YTaskQueue::SetPriority(int32_t level)
{
    ScopedLock lock(m_workersLock);
    m_priority.store(level);
    for (int32_t i = 0; i < m_workers.count; ++i)
        m_workers[i]->SetPriority(level);
}

void YTaskQueue::StopWorkers()
{
    ScopedLock lock(m_workersLock);
    // The stop is signalled to all workers before the first post, so a woken one sees it. Each
    // then takes at most one more unit, so one post per worker is enough, whichever thread gets
    // it.
    for (int32_t i = 0; i < m_workers.count; ++i)
        AtomicIncrementCounter(m_workers[i]);
    for (int32_t i = 0; i < m_workers.count; ++i)
        m_semaphore.Post();
    for (int32_t i = 0; i < m_workers.count; ++i)
        m_workers[i]->Wait(-1);
    for (int32_t i = 0; i < m_workers.count; ++i)
        delete m_workers[i];
    m_workers.Clear();
}

// Appending at the tail while scans start at the head keeps first in, first out within a priority.
// The caller sets the state and posts the semaphore.
void YTaskQueue::AppendLocked(YTask* task, int32_t priority)
{
    TaskList& list = m_lists[ClampPriority(priority)];
    task->next = nullptr;
    task->previous = list.tail;
    if (list.tail)
        list.tail->next = task;
    else
        list.head = task;
    list.tail = task;
    ++list.count;
}

// Searches the lists in turn because a task does not record which one holds it. The state is left
// alone, so the caller must set it.
bool YTaskQueue::UnlinkLocked(YTask* task)
{
    for (TaskList& list : m_lists) {
        for (YTask* t = list.head; t; t = t->next) {
            if (t != task)
                continue;
            // A missing neighbour means the task is at that end, so the list's own pointer moves;
            // for a lone task both head and tail become null.
            if (task->previous)
                task->previous->next = task->next;
            else
                list.head = task->next;
            if (task->next)
                task->next->previous = task->previous;
            else
                list.tail = task->previous;
            --list.count;
            task->previous = nullptr;
            task->next = nullptr;
            return true;
        }
    }
    return false;
}

void YTaskQueue::Unlink(YTask* task)
{
    ScopedLock lock(m_lock);
    UnlinkLocked(task);
}

// An unready task does not hold back those behind it or in lower lists. IsReady runs here with
// m_lock held, so a slow one delays all queuing.
YTask* YTaskQueue::FindReadyLocked(bool& sawQueued)
{
    sawQueued = false;
    for (int32_t p = TaskPriorityCount - 1; p >= 0; --p) {
        for (YTask* t = m_lists[p].head; t; t = t->next) {
            sawQueued = true;
            if (t->IsReady())
                return t;
        }
    }
    return nullptr;
}

void YTaskQueue::RunTask(YTask* task, YTaskWorker* worker)
{
    if (!task)
        return;
    // Read once before the run, so that a Cancel arriving during the run is told apart from one
    // that prevented it.
    const int32_t wasCancelled = task->cancelled.load();
    if (wasCancelled == 0) {
        try {
            task->Run(this, worker);
        } catch (const YException& e) {
            if (!task->errorText.IsEmpty())
                task->errorText.AppendChar(u'\n');
            task->errorText.Append(e.message);
        } catch (...) {
            if (!task->errorText.IsEmpty())
                task->errorText.AppendChar(u'\n');
            task->errorText.Append(YString("TASK ERROR : Unknown exception"));
        }
    }
    // Posted before the state turns idle, so a thread that returns from Wait finds the event
    // already queued.
    try {
        EventArgument finished;
        finished.sender = task;
        finished.extra = 0;
        task->Finished.Post(&GetGlobalEventDispatcher(), finished);
    } catch (...) {
        // out of memory while queuing: the task still ends
    }

    bool post = false;
    YTask* next = nullptr;
    int32_t nextPriority = 0;
    {
        ScopedLock lock(m_lock);
        if (worker)
            worker->currentTask = nullptr;
        // Taken out while the task is certain to exist: once it is idle its owner may delete it,
        // so nothing touches it after that store.
        next = task->successor;
        nextPriority = task->successorPriority;
        task->successor = nullptr;
        // A task skipped from the start takes its successor with it: the link is cleared above and
        // nothing is queued.
        if (wasCancelled != 0) {
            task->state.store(TaskIdle);
        } else if (task->cancelled.load() != 0 && next == task) {
            task->state.store(TaskIdle);
        } else if (next == task) {
            task->cancelled.store(0);
            AppendLocked(task, nextPriority);
            task->state.store(TaskQueued);
            post = true;
        } else {
            task->state.store(TaskIdle);
            if (next) {
                try {
                    // Enqueue takes m_lock again on this thread, so this lock must be re-entrant
                    // as well.
                    Enqueue(next, nextPriority, true);
                } catch (const YException&) {
                    // the successor was busy with a successor of its own: it is not queued
                }
            }
        }
    }
    if (post)
        m_semaphore.Post();
}

bool YTaskQueue::Enqueue(YTask* task, int32_t priority, bool runAgainWhenRunning)
{
    if (!task)
        return false;
    {
        ScopedLock lock(m_lock);
        const int32_t s = task->state.load();
        if (s == TaskQueued)
            return false;
        if (s == TaskRunning) {
            if (!runAgainWhenRunning)
                return false;
            // Only notes the repeat; RunTask appends the task and posts its unit after the current
            // run. This throws to the caller when a different successor is set.
            task->SetNextTask(task, ClampPriority(priority));
            return true;
        }
        // Drops an earlier Cancel, so only one made after queuing has an effect.
        task->cancelled.store(0);
        AppendLocked(task, priority);
        task->state.store(TaskQueued);
    }
    m_semaphore.Post();
    return true;
}

void YTaskQueue::EnqueueRange(YTask* const* tasks, int32_t count, int32_t priority, int32_t start, int32_t end,
                              YTask* except)
{
    if (!tasks)
        return;
    ClampTaskRange(count, start, end);
    int32_t appended = 0;
    {
        ScopedLock lock(m_lock);
        for (int32_t i = start; i < end; ++i) {
            YTask* task = tasks[i];
            if (!task || task == except)
                continue;
            // The state is not tested here, so no task passed in may already be in a list:
            // appending overwrites its links.
            task->cancelled.store(0);
            task->state.store(TaskQueued);
            AppendLocked(task, priority);
            ++appended;
        }
    }
    for (int32_t i = 0; i < appended; ++i)
        m_semaphore.Post();
}

YTask* YTaskQueue::TakeReadyTask(YTask* const* tasks, int32_t count)
{
    if (!tasks)
        return nullptr;
    ScopedLock lock(m_lock);
    for (int32_t i = 0; i < count; ++i) {
        YTask* task = tasks[i];
        if (!task || task->state.load() != TaskQueued)
            continue;
        bool ready = false;
        try {
            ready = task->IsReady();
        } catch (...) {
            ready = false;
        }
        if (!ready)
            continue;
        UnlinkLocked(task);
        task->state.store(TaskRunning);
        return task;
    }
    return nullptr;
}

void YTaskQueue::RunTasks(YTask* const* tasks, int32_t count, int32_t priority, int32_t start, int32_t end,
                          const YEventHandler* progress, TaskDoneCallback callback, void* context)
{
    if (!tasks)
        return;
    ClampTaskRange(count, start, end);
    if (start >= end)
        return;

    if (end - start == 1) {
        // A batch of one runs entirely here; the progress handler is not called.
        YTask* task = tasks[start];
        if (!task)
            return;
        task->state.store(TaskRunning);
        RunTask(task, nullptr);
        if (callback)
            callback(context, task);
        return;
    }

    // Reserved is neither idle nor queued: Wait does not return for such a task and TakeReadyTask
    // passes it over.
    for (int32_t i = start; i < end; ++i)
        if (tasks[i])
            tasks[i]->state.store(TaskReserved);

    YTask* first = nullptr;
    for (int32_t i = start; i < end && !first; ++i) {
        YTask* task = tasks[i];
        if (!task)
            continue;
        try {
            if (task->IsReady())
                first = task;
        } catch (...) {
        }
    }
    if (first) {
        // Marked queued but kept out of the lists, so no worker can find it and the caller is sure
        // to run it. The others are queued before it runs, so workers can start on them meanwhile.
        first->state.store(TaskQueued);
        EnqueueRange(tasks, count, priority, start, end, first);
        first->state.store(TaskRunning);
        RunTask(first, nullptr);
        CallProgress(progress);
    } else {
        EnqueueRange(tasks, count, priority, start, end, nullptr);
    }

    // Ends when no task of the array is both queued and ready; the rest are running on other
    // threads or stay in the lists for the workers.
    while (YTask* task = TakeReadyTask(tasks, count)) {
        RunTask(task, nullptr);
        CallProgress(progress);
    }

    for (int32_t i = start; i < end; ++i) {
        YTask* task = tasks[i];
        if (!task)
            continue;
        // Waiting in array order makes the callbacks come in that order, whatever order the tasks
        // finished in.
        task->Wait(true);
        CallProgress(progress);
        if (callback)
            callback(context, task);
    }
}

int32_t YTaskQueue::GetQueuedCount(int32_t priority) const
{
    // An unknown priority gives 0 here, while Enqueue would clamp it to the nearest list.
    if (priority < 0 || priority >= TaskPriorityCount)
        return 0;
    ScopedLock lock(m_lock);
    return m_lists[priority].count;
}
